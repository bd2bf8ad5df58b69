#ifndef PRODUCCION_GRAFICO_H
#define PRODUCCION_GRAFICO_H

// The production window's chart: the tiles of each hour of the period,
// stacked by the grade inspection drew (PRIMERA, SEGUNDA, TERCERA,
// DESCARTE), one bar an hour, labelled with its local start.

#include <QtCharts/QChartView>

#include <vector>

#include "informe.h"

class QBarCategoryAxis;

// What the window's charts share: antialiased and still, the legend below,
// narrow margins, the object's name `nombre`.
void produccion_preparar_grafico(QChartView& vista, const QString& nombre);
// A category appended to an axis's list, made unique (the axis needs each
// once) with invisible marks; an empty one is a blank label.
void produccion_categoria(QStringList& categorias, QString categoria);

class QBarSet;
class QValueAxis;

class ProduccionGrafico : public QChartView
{
    Q_OBJECT

public:
    explicit ProduccionGrafico(QWidget* padre = nullptr);

    // The hours shown anew; a period of the same hours has its bars changed
    // in place, so a live chart does not blink.
    void mostrar(const std::vector<informe_hora>& horas);
    // The titles and the grades' names in the installed language.
    void traducir();

    // A bar's height: tiles of grade `calidad` (0 PRIMERA ... 3 DESCARTE) in hour `hora`.
    qreal valor(int calidad, int hora) const;
    int horas() const;

private:
    QBarSet* conjuntos_[4]{};
    QBarCategoryAxis* eje_horas_{};
    QValueAxis* eje_azulejos_{};
    std::vector<long long> inicios_;
};

#endif
