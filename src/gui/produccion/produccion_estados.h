#ifndef PRODUCCION_ESTADOS_H
#define PRODUCCION_ESTADOS_H

// The production window's second chart: per shift of the period, the hours
// in each of the machine's states as a stacked bar (PackML's usual colours,
// informe_pdf_color_estado) on the left axis, and the shift's OEE as a line
// with markers on a 0-100 % axis on the right. A shift whose OEE cannot be
// worked out (no planned time, no run time, no tile) has no marker.

#include <QtCharts/QChartView>

#include <vector>

#include "estados.h"
#include "informe.h"

class QBarCategoryAxis;
class QBarSet;
class QLineSeries;
class QValueAxis;

class ProduccionEstados : public QChartView
{
    Q_OBJECT

public:
    explicit ProduccionEstados(QWidget* padre = nullptr);

    // The shifts shown anew; the same shifts have their bars changed in
    // place, so that a live chart does not blink.
    void mostrar(const std::vector<informe_turno>& turnos);
    void traducir();

    // Hours shift `turno` spent in `estado`; its OEE in % (-1 for none);
    // the category axis's label of the shift ("" where it is left out for room).
    qreal horas(int estado, int turno) const;
    qreal oee(int turno) const;
    QString rotulo(int turno) const;
    int turnos() const;

private:
    QBarSet* conjuntos_[ESTADO_NUM]{};
    QLineSeries* oee_{};
    QBarCategoryAxis* eje_turnos_{};
    QValueAxis* eje_horas_{};
    QValueAxis* eje_oee_{};
    std::vector<long long> inicios_;
    std::vector<qreal> valores_oee_;
};

#endif
