#ifndef PRODUCCION_EVENTOS_H
#define PRODUCCION_EVENTOS_H

// The production window's events table: the journal's events of a period as
// a table model, and the filter the window puts over it (one kind, and the
// words searched for in any column).

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <vector>

#include "informe.h"

class ProduccionEventos : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Columna { HORA, TIPO, RESULTADO, ORIGEN, TEXTO, NUM_COLUMNAS };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int papel = Qt::DisplayRole) const override;

    // All the rows anew, or more of them after the last: a live period grows
    // at its end, and the view keeps its place and its selection.
    void reemplazar(std::vector<informe_evento> eventos);
    void anadir(std::vector<informe_evento> eventos);
    const std::vector<informe_evento>& eventos() const { return eventos_; }

    // A cell as the table shows it (the time as the journal's local time
    // with its offset).
    static QString texto(const informe_evento& e, int columna);

private:
    std::vector<informe_evento> eventos_;
};

class ProduccionFiltro : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProduccionFiltro(QObject* padre = nullptr);

    // One kind by its journal name; empty for all.
    void fijar_tipo(const QString& tipo);
    // Rows that hold the words in any column, whatever their case; empty for all.
    void fijar_busqueda(const QString& texto);

protected:
    bool filterAcceptsRow(int fila, const QModelIndex& padre) const override;

private:
    QString tipo_;
};

#endif
