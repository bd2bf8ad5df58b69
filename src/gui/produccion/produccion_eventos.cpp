/*
 * Holds the journal's events in a flat table model and narrows them through a proxy filter. The
 * model keeps the events as they came and words each cell only when a view asks for it. Besides
 * the displayed text it hands out the raw kind under Qt::UserRole, which the filter compares, so
 * choosing a kind does not depend on the language. The search, by contrast, runs over the
 * displayed text.
 */
#include "produccion_eventos.h"

#include <QCoreApplication>
#include <QDateTime>

#include "glosario.h"

namespace {

// Only marked for translation here; headerData translates them when asked, so the context must
// stay the class's name and the order that of Columna.
const char* const kCabeceras[] = {
    QT_TRANSLATE_NOOP("ProduccionEventos", "Hora"),
    QT_TRANSLATE_NOOP("ProduccionEventos", "Tipo"),
    QT_TRANSLATE_NOOP("ProduccionEventos", "Resultado"),
    QT_TRANSLATE_NOOP("ProduccionEventos", "Origen"),
    QT_TRANSLATE_NOOP("ProduccionEventos", "Texto"),
};
static_assert(std::size(kCabeceras) == ProduccionEventos::NUM_COLUMNAS, "one heading per column");

// The glossary's word for the origin, followed by address and port only when there is an address,
// and by the line only when it is above 0.
QString origen(const informe_evento& e)
{
    QString s = glosario_evento(e, ProduccionEventos::ORIGEN);
    if (!e.direccion.empty())
        s += QStringLiteral(" %1:%2").arg(QString::fromStdString(e.direccion)).arg(e.puerto);
    if (e.linea > 0)
        s += QCoreApplication::translate("ProduccionEventos", ", línea %1").arg(e.linea);
    return s;
}

} // namespace

int ProduccionEventos::rowCount(const QModelIndex& padre) const
{
    // A table's cells have no children, so a valid parent must give 0.
    return padre.isValid() ? 0 : int(eventos_.size());
}

int ProduccionEventos::columnCount(const QModelIndex& padre) const
{
    return padre.isValid() ? 0 : NUM_COLUMNAS;
}

QString ProduccionEventos::texto(const informe_evento& e, int columna)
{
    switch (columna) {
    case HORA:
        // Uses the offset stored with the event, not the viewer's zone: an offset_min of 120
        // becomes 7200 s, two hours ahead of UTC.
        return QDateTime::fromMSecsSinceEpoch(e.utc_ms, Qt::OffsetFromUTC, e.offset_min * 60)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The journal's codes in the glossary's words.
    case TIPO: return glosario_evento(e, columna);
    case RESULTADO: return glosario_evento(e, columna);
    case ORIGEN: return origen(e);
    case TEXTO: return glosario_evento(e, columna);
    default: return {};
    }
}

QVariant ProduccionEventos::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid() || std::size_t(indice.row()) >= eventos_.size())
        return {};
    const informe_evento& e = eventos_[std::size_t(indice.row())];
    if (papel == Qt::DisplayRole)
        return texto(e, indice.column());
    // The same for whichever column is asked.
    if (papel == Qt::UserRole)
        return QString::fromStdString(e.tipo);
    return {};
}

QVariant ProduccionEventos::headerData(int seccion, Qt::Orientation orientacion, int papel) const
{
    if (orientacion != Qt::Horizontal || papel != Qt::DisplayRole || seccion < 0 || seccion >= NUM_COLUMNAS)
        return QAbstractTableModel::headerData(seccion, orientacion, papel);
    return tr(kCabeceras[seccion]);
}

void ProduccionEventos::reemplazar(std::vector<informe_evento> eventos)
{
    // A reset makes views drop their selection and position; anadir avoids that by announcing only
    // the new rows.
    beginResetModel();
    eventos_ = std::move(eventos);
    endResetModel();
}

void ProduccionEventos::anadir(std::vector<informe_evento> eventos)
{
    if (eventos.empty())
        return;
    const int desde = int(eventos_.size());
    // The last row is inclusive: 3 events after 100 rows announce 100 to 102. An empty batch would
    // give an inverted range, hence the return above.
    beginInsertRows({}, desde, desde + int(eventos.size()) - 1);
    eventos_.insert(eventos_.end(), std::make_move_iterator(eventos.begin()),
                    std::make_move_iterator(eventos.end()));
    endInsertRows();
}

ProduccionFiltro::ProduccionFiltro(QObject* padre) : QSortFilterProxyModel(padre)
{
    // -1 makes the base class search all columns.
    setFilterKeyColumn(-1);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void ProduccionFiltro::fijar_tipo(const QString& tipo)
{
    if (tipo == tipo_)
        return;
    tipo_ = tipo;
    invalidateFilter();
}

void ProduccionFiltro::fijar_busqueda(const QString& texto)
{
    // A fixed string, so characters such as "." or "*" are matched literally.
    setFilterFixedString(texto);
}

bool ProduccionFiltro::filterAcceptsRow(int fila, const QModelIndex& padre) const
{
    // Both conditions must hold: the kind is checked first, then the base class looks for the
    // searched words.
    if (!tipo_.isEmpty()
        && sourceModel()->index(fila, ProduccionEventos::TIPO, padre).data(Qt::UserRole).toString() != tipo_)
        return false;
    return QSortFilterProxyModel::filterAcceptsRow(fila, padre);
}
