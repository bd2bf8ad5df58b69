/*
 * Keeps the last scans of the machine in a ring and draws them as a timing chart, with a cursor
 * that reads the values of one scan and an axis in seconds and scans. Samples enter through
 * historia_anadir or, when nothing changed, historia_repetir; cronograma_refrescar then decides
 * whether a repaint is worth asking for. Painting first brings lienzo, an image that is itself a
 * ring of columns, up to the last scan, and then lays it over the cached names and stripes. The
 * cursor is drawn on top of both and never into them, so moving it redraws no trace. The axis
 * takes its positions from the chart and follows its signals.
 */
#include "cronograma.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kAltoFila = 18;
constexpr int kAnchoNombres = 118;
constexpr int kMargen = 8;
constexpr int kSegundosMarca = 5;  // between two marks of the axis and lines of the grid
// How many seconds the whole ring covers; the grid and the axis marks stop there.
constexpr int kSegundosHistoria = HistoriaEscaneos::kEscaneos / HistoriaEscaneos::kPorSegundo;
constexpr int kSaltoCursor = 10;   // scans the cursor moves with Shift and an arrow

const QColor kFondo(255, 255, 255);
const QColor kRejilla(190, 194, 202);
const QColor kTraza(0, 70, 160);
const QColor kRelleno(205, 225, 250);
const QColor kEtapa(0, 120, 45);
const QColor kRellenoEtapa(200, 240, 205);
const QColor kFranja(247, 248, 250);
const QColor kBus(250, 250, 236);
const QColor kCursor(200, 40, 140);
const QColor kFondoLectura(255, 255, 255, 230);

} // namespace

// Hands out the slot after the newest sample. Once the ring is full that slot is the oldest
// sample's, so primera moves on by one. The slot still holds its former contents, and the caller
// has to fill in what it needs.
HistoriaEscaneos::Muestra& HistoriaEscaneos::siguiente() const
{
    Muestra& m = muestras[(primera + cuenta) % kEscaneos];
    if (cuenta == kEscaneos)
        primera = (primera + 1) % kEscaneos;
    else
        ++cuenta;
    return m;
}

void HistoriaEscaneos::historia_anadir(long long k, const traza_muestra& muestra)
{
    // Repeats counted but not yet stored belong before this sample, so they are written out first.
    desplegar();
    Muestra& m = siguiente();
    m.scan = k;
    std::memcpy(m.celdas, muestra.celdas, sizeof m.celdas);
    // The steps of all the charts lie end to end in the incoming sample and are split here by
    // chart. With charts of 4 and 3 steps the offsets would be 0, 4 and 7: 4 bytes are copied from
    // 0, then 3 from 4.
    for (int d = 0, primera_etapa = 0; d < DIAGRAMA_NUM; ++d) {
        const int siguiente_etapa = traza_primera_etapa(d + 1);
        std::memcpy(m.etapas[d], muestra.etapas + primera_etapa, siguiente_etapa - primera_etapa);
        primera_etapa = siguiente_etapa;
    }
}

// Records that scan k had the same values as the one before. While the scans follow one another
// this only raises a counter, and the copies are made later, when another sample has to be stored
// behind them.
ZIRAL_CALIENTE void HistoriaEscaneos::historia_repetir(long long k)
{
    // With an empty history there is no sample to repeat, and the call does nothing.
    if (cuenta == 0)
        return;
    const long long ultimo = muestras[(primera + cuenta - 1) % kEscaneos].scan + repetidos;
    // With scan 40 stored and 2 repeats pending the last scan is 42: 43 only makes the repeats 3,
    // while 50 writes out 41 and 42 and then stores a copy numbered 50.
    if (k == ultimo + 1) {
        ++repetidos;
        return;
    }
    desplegar();
    const Muestra copia = muestras[(primera + cuenta - 1) % kEscaneos];
    Muestra& m = siguiente();
    m = copia;
    m.scan = k;
}

// Only the last kEscaneos of them can stay.
void HistoriaEscaneos::desplegar_repetidos() const
{
    // Taken by value, because a long enough run of repeats goes round the ring and overwrites the
    // slot it came from.
    const Muestra ultima = muestras[(primera + cuenta - 1) % kEscaneos];
    const long long n = repetidos;
    repetidos = 0;
    // With room for 300 and 1000 repeats pending, i runs from 701 to 1000: the earlier ones would
    // be overwritten in this same loop.
    for (long long i = n > kEscaneos ? n - kEscaneos + 1 : 1; i <= n; ++i) {
        Muestra& m = siguiente();
        m = ultima;
        m.scan = ultima.scan + i;
    }
}

// Builds the rows of one chart, or of all of them when id is negative: first the cells read, then
// those written but not read, then the charts' registers and, for a single chart, its steps.
std::vector<cronograma_fila> cronograma_filas(int id)
{
    std::vector<cronograma_fila> filas;
    auto lee = [id](int c) {
        for (int d = 0; d < DIAGRAMA_NUM; ++d)
            if ((id < 0 || d == id) && diagrama_lee_celda(diagramas[d], c))
                return true;
        return false;
    };
    // A chart's own register does not count as written, since it gets its row further down.
    auto escribe = [id](int c) {
        for (int d = 0; d < DIAGRAMA_NUM; ++d)
            if ((id < 0 || d == id) && diagrama_escribe_celda(diagramas[d], c) && diagramas[d].registro != c)
                return true;
        return false;
    };
    auto anadir = [&filas](int c) {
        filas.push_back({c, -1, -1, QString::fromLatin1(datos_celdas[c].nombre), datos_es_binaria(c)});
    };
    auto es_registro = [](int c) { return datos_celdas[c].familia == FAMILIA_REGISTRO; };
    // A chart's inputs include the registers of the charts it follows.
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        if (lee(c) && (id >= 0 || !es_registro(c)))
            anadir(c);
    // A cell both read and written already has its row among the inputs.
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        if (escribe(c) && !lee(c) && !es_registro(c))
            anadir(c);
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        if (id < 0 || d == id)
            anadir(diagramas[d].registro);
    // A step's row has no cell (-1) and keeps the step's index in the chart, while its name shows
    // the step's number, which may differ.
    if (id >= 0)
        for (int e = 0; e < diagramas[id].num_etapas; ++e)
            filas.push_back({-1, id, e, QStringLiteral("E%1").arg(diagramas[id].etapas[e].numero), true});
    return filas;
}

Cronograma::Cronograma(const HistoriaEscaneos& h, QWidget* parent) : QWidget(parent), historia(h)
{
    setObjectName(QStringLiteral("cronograma"));
    // Qt no longer clears the widget before painting, so paintEvent has to cover the whole area
    // asked of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setPointSizeF(8.5);
    setFont(f);
    medidas = QFontMetrics(f);
    setFocusPolicy(Qt::StrongFocus);
    // Comes after the font and its metrics are set, and starts with the rows of all the charts.
    cronograma_mostrar(-1);
}

QSize Cronograma::sizeHint() const
{
    return QSize(kAnchoNombres + 600, int(filas.size()) * kAltoFila + 2 * kMargen);
}

void Cronograma::cronograma_mostrar(int diagrama)
{
    filas = cronograma_filas(diagrama);
    // Equal minimum and maximum fix the height to the rows, so that a row keeps its kAltoFila
    // pixels.
    setMinimumHeight(sizeHint().height());
    setMaximumHeight(sizeHint().height());
    quietos = 0;
    // Another set of rows can have the same count and size as the old one, which poner_al_dia
    // could not tell apart; -1 forces the traces to be drawn whole.
    lienzo_ultimo = -1;
    fondo = QPixmap();
    update();
}

// A binary cell is reduced to 1 or 0 by comparing it with DATOS_ON; another cell gives its number
// and a step its stored value. Two samples of a row look the same when these values are equal.
int Cronograma::cronograma_valor(const cronograma_fila& f, const HistoriaEscaneos::Muestra& m)
{
    if (f.celda >= 0)
        return f.celda < DATOS_NUM_BINARIAS ? m.celdas[f.celda] == DATOS_ON : m.celdas[f.celda];
    return m.etapas[f.diagrama][f.etapa];
}

// Called when scans may have been added; returns whether a repaint was asked for. Without a new
// last scan it does nothing.
bool Cronograma::cronograma_refrescar()
{
    const int n = historia.historia_cuenta();
    if (n == 0 || historia.historia_muestra(n - 1).scan == ultimo_visto)
        return false;
    ultimo_visto = historia.historia_muestra(n - 1).scan;
    // With fewer than two samples there is nothing to compare, and that counts as a change.
    bool cambio = n < 2;
    if (!cambio) {
        const HistoriaEscaneos::Muestra& a = historia.historia_muestra(n - 2);
        const HistoriaEscaneos::Muestra& b = historia.historia_muestra(n - 1);
        for (const cronograma_fila& f : filas)
            if (cronograma_valor(f, a) != cronograma_valor(f, b)) {
                cambio = true;
                break;
            }
    }
    // Counts the calls in a row that found no change, to know when the whole window is flat.
    quietos = cambio ? 0 : quietos + 1;
    if (cursor >= 0) {
        // New samples push old ones out of the history, and a cursor on a lost scan is removed.
        if (!muestra_de(cursor))
            cronograma_fijar_cursor(-1);
        else
            emit cronograma_cursorMovido();  // it is further back now
    }
    // A flat window shifted by one scan is the same picture, once the window
    // is full; not so with a cursor, which moves back with its scan.
    if (!cambio && cursor < 0 && quietos > HistoriaEscaneos::kEscaneos && n == HistoriaEscaneos::kEscaneos)
        return false;
    update(zona_trazas());
    return true;
}

void Cronograma::cronograma_reiniciar()
{
    // poner_al_dia notices by itself a history that went back or jumped too far ahead, but not one
    // that restarted and has already passed the last scan drawn. This covers that case as well.
    lienzo_ultimo = -1;
    update();
}

void Cronograma::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    fondo = QPixmap();
    emit cronograma_zonaMovida();
}

// A scan takes a whole number of pixels, at least one, and the traces are aligned to the right.
// With 300 scans, a width of 726 leaves 600 pixels and gives a step of 2; a width of 718 leaves
// 592 and a step of 1, and the spare pixels stay between the names and the traces.
QRect Cronograma::zona_trazas() const
{
    const int ancho_util = std::max(1, width() - kMargen - kAnchoNombres);
    const int paso = std::max(1, ancho_util / HistoriaEscaneos::kEscaneos);
    const int ancho = paso * HistoriaEscaneos::kEscaneos;
    return QRect(width() - kMargen - ancho, kMargen, ancho, int(filas.size()) * kAltoFila);
}

// Where a row shows a scan, in widget coordinates, or an empty rectangle when the row does not
// exist or the scan is outside the window. The last scan has age 0 and ends at the right edge of
// the zone.
QRect Cronograma::cronograma_celda(int fila, long long scan) const
{
    const int n = historia.historia_cuenta();
    if (n == 0 || fila < 0 || fila >= int(filas.size()))
        return QRect();
    const long long ultimo = historia.historia_muestra(n - 1).scan;
    const long long edad = ultimo - scan;
    if (edad < 0 || edad >= n)
        return QRect();
    const QRect zona = zona_trazas();
    const int paso = zona.width() / HistoriaEscaneos::kEscaneos;
    return QRect(zona.right() + 1 - int(edad + 1) * paso, zona.top() + fila * kAltoFila, paso, kAltoFila);
}

// Names and stripes: drawn again only when the size or the rows change.
void Cronograma::pintar_fondo()
{
    fondo = QPixmap(size());
    fondo.fill(kFondo);
    QPainter p(&fondo);
    p.setFont(font());
    const QRect zona = zona_trazas();
    const int abajo = zona.bottom() + 1;
    for (std::size_t r = 0; r < filas.size(); ++r) {
        const int y0 = kMargen + int(r) * kAltoFila;
        if (r % 2 == 1)
            p.fillRect(QRect(0, y0, width(), kAltoFila), kFranja);
        p.setPen(QColor(40, 40, 50));
        p.drawText(QRect(4, y0, kAnchoNombres - 10, kAltoFila), Qt::AlignLeft | Qt::AlignVCenter, filas[r].nombre);
    }
    p.setPen(QColor(180, 184, 192));
    p.drawLine(zona.left() - 1, kMargen, zona.left() - 1, abajo);
}

// Sample i of the history in its column of the traces, which are a ring:
// scan k at column k mod 300. The column before is copied whole; only the
// rows where that is not the picture are drawn: a value that changed (with
// its edge), a value written once its run is long enough.
void Cronograma::pintar_columna(std::optional<QPainter>& p, int i, int paso)
{
    const int N = HistoriaEscaneos::kEscaneos;
    const int W = lienzo.width();
    const HistoriaEscaneos::Muestra& m = historia.historia_muestra(i);
    // The column depends on the scan's number alone, so it stays in place while newer scans are
    // added: with 300 columns and a step of 2, scan 505 is at x = 410.
    const int x = int(m.scan % N) * paso;
    // After a jump in the numbers the column to the left is not the scan before, so nothing is
    // copied and each row starts a new run.
    const bool seguida = i > 0 && historia.historia_muestra(i - 1).scan == m.scan - 1;
    if (seguida) {
        // The first column of the ring follows the last one, hence the wrap.
        const int previa = (x - paso + W) % W;
        for (int y = 0; y < lienzo.height(); ++y) {
            uchar* linea = lienzo.scanLine(y);
            // Four bytes a pixel, as Format_RGB32 has; another image format would break this copy.
            std::memcpy(linea + 4 * x, linea + 4 * previa, std::size_t(4 * paso));
        }
    }
    // The painter is made on first use, since a column where nothing changes is finished by the
    // copy alone.
    auto pintor = [this, &p]() -> QPainter& {
        if (!p) {
            p.emplace(&lienzo);
            p->setFont(font());
        }
        return *p;
    };
    // A stroke at the seam of the ring shows on both of its sides.
    auto rellenar = [&pintor, W](QRect r, const QColor& c) {
        pintor().fillRect(r, c);
        if (r.left() < 0)
            pintor().fillRect(r.translated(W, 0), c);
    };
    for (std::size_t r = 0; r < filas.size(); ++r) {
        const cronograma_fila& f = filas[r];
        const int y0 = int(r) * kAltoFila;
        const int alto = y0 + 3, bajo = y0 + kAltoFila - 4;
        const int v = cronograma_valor(f, m);
        Carrera& c = carreras[r];
        // An edge needs a scan right before it to come from; after a jump the run starts without
        // one.
        const bool cambio = seguida && v != c.valor;
        const bool nueva = !seguida || cambio;
        if (nueva) {
            // A new run starts here without a label. For a number the width of its text is
            // measured once, to know later when it fits.
            c = {v, m.scan, 0, -1};
            if (!f.binaria)
                c.ancho = medidas.horizontalAdvance(QString::fromStdString(datos_texto_valor(f.celda, v)));
        }
        // The column copied may hold the right side of the edge drawn just
        // before, or the end of the value written just before.
        const bool tras_cambio = !nueva && m.scan - c.inicio == 1;
        const bool texto_cerca = c.rotulado_en >= 0 && m.scan - c.rotulado_en < 2;
        // The run's length in pixels, this column included: from scan 100 to 109 with a step of 2
        // it is 20, enough for a text 14 wide with its margin of 6.
        const int largo = int(m.scan - c.inicio + 1) * paso;
        const bool rotular = !f.binaria && c.rotulado_en < 0 && largo >= c.ancho + 6;
        if (!nueva && !tras_cambio && !texto_cerca && !rotular)
            continue;
        const QColor trazo = f.celda < 0 ? kEtapa : kTraza;
        if (nueva || tras_cambio || texto_cerca) {
            QPainter& q = pintor();
            // Wipes what the copy brought along, back to the row's own stripe.
            q.fillRect(QRect(x, y0, paso, kAltoFila), r % 2 == 1 ? kFranja : kFondo);
            if (f.binaria) {
                if (v)
                    q.fillRect(QRect(x, alto, paso, bajo - alto), f.celda < 0 ? kRellenoEtapa : kRelleno);
                q.fillRect(QRect(x, (v ? alto : bajo) - 1, paso, 2), trazo);
                // The edge on the column before, so that this one, copied
                // on, carries none.
                if (cambio)
                    rellenar(QRect(x - 2, alto - 1, 2, bajo - alto + 2), trazo);
                continue;
            }
            // A number: a bus whose lines cross where it changes.
            q.fillRect(QRect(x, alto, paso, bajo - alto), kBus);
            q.fillRect(QRect(x, alto, paso, 1), trazo);
            q.fillRect(QRect(x, bajo, paso, 1), trazo);
            if (cambio) {
                rellenar(QRect(x - 2, alto, 4, bajo - alto + 1), kBus);
                q.setPen(QPen(trazo, 0));
                // The crossing reaches two pixels to either side, so near the left end of the ring
                // it is drawn a second time, W further on, for the part that falls off.
                for (int desplazado : {0, W}) {
                    if (desplazado && x >= 2)
                        break;
                    q.drawLine(x - 2 + desplazado, alto, x + 2 + desplazado, bajo);
                    q.drawLine(x - 2 + desplazado, bajo, x + 2 + desplazado, alto);
                }
            }
        }
        if (rotular) {
            QPainter& q = pintor();
            q.setPen(QColor(30, 30, 30));
            // The box goes back to where the run began, 3 pixels in, over columns drawn earlier;
            // it can start left of the ring's seam, which the second drawText makes up for.
            const QRect caja(x + paso - largo + 3, y0, c.ancho + 2, kAltoFila);
            const QString texto = QString::fromStdString(datos_texto_valor(f.celda, v));
            q.drawText(caja, Qt::AlignLeft | Qt::AlignVCenter, texto);
            if (caja.left() < 0)
                q.drawText(caja.translated(W, 0), Qt::AlignLeft | Qt::AlignVCenter, texto);
            c.rotulado_en = m.scan;
        }
    }
}

// Brings the traces up to the last scan kept, column by column, or whole
// when they cannot follow (new rows or size, the history begun again).
void Cronograma::poner_al_dia()
{
    const QRect zona = zona_trazas();
    const int paso = zona.width() / HistoriaEscaneos::kEscaneos;
    const int n = historia.historia_cuenta();
    const long long ultimo = n ? historia.historia_muestra(n - 1).scan : -1;
    // Also whole when the scans to add are as many as the history holds, because the last column
    // drawn then has no neighbour left in it.
    const bool entero = lienzo.size() != zona.size() || lienzo_ultimo < 0 || ultimo < lienzo_ultimo ||
                        ultimo - lienzo_ultimo >= n || int(carreras.size()) != int(filas.size());
    if (!entero && ultimo == lienzo_ultimo)
        return;
    // With 300 samples, the last being 505, and traces drawn up to 500, it starts at sample 295
    // and adds five columns.
    int desde = n - int(ultimo - lienzo_ultimo);
    if (entero) {
        lienzo = QImage(zona.size(), QImage::Format_RGB32);
        lienzo.fill(kFondo);
        // The runs are forgotten along with the picture, so values get their labels again as the
        // samples are replayed.
        carreras.assign(filas.size(), Carrera{});
        desde = 0;
    }
    std::optional<QPainter> p;
    if (entero) {
        p.emplace(&lienzo);
        p->setFont(font());
        for (std::size_t r = 1; r < filas.size(); r += 2)
            p->fillRect(QRect(0, int(r) * kAltoFila, lienzo.width(), kAltoFila), kFranja);
    }
    for (int i = desde; i < n; ++i)
        pintar_columna(p, i, paso);
    lienzo_ultimo = ultimo;
}

void Cronograma::paintEvent(QPaintEvent* evento)
{
    ++pintados;
    if (fondo.size() != size())
        pintar_fondo();
    // Must come before lienzo_ultimo and the size of lienzo are used below, since it may change
    // both.
    poner_al_dia();
    QPainter p(this);
    const QRect zona = zona_trazas();
    // The traces cover what lies under them.
    if (!zona.contains(evento->rect()))
        p.drawPixmap(evento->rect(), fondo, evento->rect());
    // The ring from the column after the last scan's, the oldest kept.
    const int W = lienzo.width();
    const int paso = W / HistoriaEscaneos::kEscaneos;
    // After scan 505, with 300 columns of 2 pixels, the oldest column is 506 mod 300 = 206, at x =
    // 412: pixels 412 to 599 go on the left and 0 to 411 after them.
    const int inicio = int((lienzo_ultimo + 1) % HistoriaEscaneos::kEscaneos) * paso;
    p.drawImage(zona.topLeft(), lienzo, QRect(inicio, 0, W - inicio, lienzo.height()));
    if (inicio > 0)
        p.drawImage(zona.topLeft() + QPoint(W - inicio, 0), lienzo, QRect(0, 0, inicio, lienzo.height()));
    // The grid every 5 s: a dash in the gap between rows, never over a trace.
    QPen rejilla(kRejilla, 1);
    rejilla.setDashPattern({3.0, double(kAltoFila - 3)});
    rejilla.setDashOffset(kAltoFila - 3);
    p.setPen(rejilla);
    for (int s = kSegundosMarca; s < kSegundosHistoria; s += kSegundosMarca) {
        const int x = zona.right() + 1 - s * HistoriaEscaneos::kPorSegundo * zona.width() / HistoriaEscaneos::kEscaneos;
        p.drawLine(x, zona.top(), x, zona.bottom() + 1);
    }
    pintar_cursor(p);
}

// --- The cursor

long long Cronograma::cronograma_ultimo() const
{
    const int n = historia.historia_cuenta();
    return n ? historia.historia_muestra(n - 1).scan : -1;
}

// Finds a kept sample by its scan, or nullptr. The age gives the index directly when the numbers
// are consecutive; the last comparison rejects a different scan found there after a jump in the
// numbers.
const HistoriaEscaneos::Muestra* Cronograma::muestra_de(long long scan) const
{
    const int n = historia.historia_cuenta();
    if (n == 0 || scan < 0)
        return nullptr;
    const long long edad = cronograma_ultimo() - scan;
    if (edad < 0 || edad >= n)
        return nullptr;
    const HistoriaEscaneos::Muestra& m = historia.historia_muestra(n - 1 - int(edad));
    return m.scan == scan ? &m : nullptr;
}

// A scan the history does not hold, -1 included, removes the cursor. The signal goes out only when
// the position really changes.
void Cronograma::cronograma_fijar_cursor(long long scan)
{
    if (!muestra_de(scan))
        scan = -1;
    if (scan == cursor)
        return;
    cursor = scan;
    update(zona_trazas());
    emit cronograma_cursorMovido();
}

long long Cronograma::cronograma_escaneo_en(int x) const
{
    const QRect zona = zona_trazas();
    const int paso = zona.width() / HistoriaEscaneos::kEscaneos;
    if (x < zona.left() || x > zona.right() || paso <= 0)
        return -1;
    // Counts whole steps back from the right edge: with a step of 2 the last two pixels are the
    // last scan, and the two before them the previous one.
    const long long scan = cronograma_ultimo() - (zona.right() - x) / paso;
    return muestra_de(scan) ? scan : -1;
}

QString Cronograma::texto_valor(const cronograma_fila& f, const HistoriaEscaneos::Muestra& m)
{
    if (f.celda < 0)
        return QString::number(m.etapas[f.diagrama][f.etapa]);
    return QString::fromStdString(datos_texto_valor(f.celda, m.celdas[f.celda]));
}

QStringList Cronograma::cronograma_lectura() const
{
    QStringList lectura;
    // Without a cursor the position is -1, for which muestra_de finds nothing, and the list stays
    // empty.
    if (const HistoriaEscaneos::Muestra* m = muestra_de(cursor))
        for (const cronograma_fila& f : filas)
            lectura << QStringLiteral("%1 = %2").arg(f.nombre, texto_valor(f, *m));
    return lectura;
}

QString Cronograma::cronograma_texto_cursor() const
{
    if (cursor < 0)
        return QString();
    const long long atras = cronograma_ultimo() - cursor;
    // Zero is written apart, so that it shows neither a minus sign nor a decimal.
    const QString segundos = atras == 0 ? QStringLiteral("0")
                                        : QString::number(-double(atras) / HistoriaEscaneos::kPorSegundo, 'f', 1);
    return tr("escaneo %1, %2 s").arg(cursor).arg(segundos);
}

// A line down the cursor's column and, beside it on each row, the value
// there.
void Cronograma::pintar_cursor(QPainter& p)
{
    const HistoriaEscaneos::Muestra* m = muestra_de(cursor);
    if (!m)
        return;
    const QRect zona = zona_trazas();
    const QRect columna = cronograma_celda(0, cursor);
    const int x = columna.center().x();
    p.setPen(QPen(kCursor, 1));
    p.drawLine(x, zona.top(), x, zona.bottom());
    QStringList textos;
    int mas_ancho = 0;
    for (const cronograma_fila& f : filas) {
        textos << texto_valor(f, *m);
        mas_ancho = std::max(mas_ancho, medidas.horizontalAdvance(textos.back()) + 6);
    }
    // All on the right of the line, or all on its left where they would not fit.
    const bool a_la_izquierda = x + 3 + mas_ancho > zona.right();
    for (std::size_t r = 0; r < filas.size(); ++r) {
        const QString& texto = textos[int(r)];
        const int ancho = medidas.horizontalAdvance(texto) + 6;
        QRect caja(x + 3, zona.top() + int(r) * kAltoFila + 2, ancho, kAltoFila - 4);
        if (a_la_izquierda)
            caja.moveRight(x - 3);
        p.fillRect(caja, kFondoLectura);
        p.setPen(kCursor);
        p.drawText(caja, Qt::AlignCenter, texto);
    }
}

void Cronograma::mousePressEvent(QMouseEvent* evento)
{
    if (evento->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(evento);
    // A click outside the traces, or where no scan is kept, gives -1 and so takes the cursor away.
    cronograma_fijar_cursor(cronograma_escaneo_en(evento->position().toPoint().x()));
}

void Cronograma::mouseMoveEvent(QMouseEvent* evento)
{
    if (!(evento->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(evento);
    const long long scan = cronograma_escaneo_en(evento->position().toPoint().x());
    // Unlike a click, dragging outside the traces leaves the cursor at the last scan it reached.
    if (scan >= 0)
        cronograma_fijar_cursor(scan);
}

// Left and Right move the cursor a scan (with Shift ten), Home and End to
// the oldest and the last scan, Escape takes it away.
void Cronograma::keyPressEvent(QKeyEvent* evento)
{
    const int n = historia.historia_cuenta();
    if (n == 0)
        return QWidget::keyPressEvent(evento);
    const long long ultimo = cronograma_ultimo(), primero = historia.historia_muestra(0).scan;
    // Without a cursor the keys start from the last scan: with 505 the last, Shift and Left go to
    // 495. The moves are held between the oldest and the last scan.
    const long long desde = cursor >= 0 ? cursor : ultimo;
    const int salto = evento->modifiers() & Qt::ShiftModifier ? kSaltoCursor : 1;
    switch (evento->key()) {
    case Qt::Key_Left: cronograma_fijar_cursor(std::max(primero, desde - salto)); break;
    case Qt::Key_Right: cronograma_fijar_cursor(std::min(ultimo, desde + salto)); break;
    case Qt::Key_Home: cronograma_fijar_cursor(primero); break;
    case Qt::Key_End: cronograma_fijar_cursor(ultimo); break;
    case Qt::Key_Escape:
        // With no cursor to remove, Escape is passed on, so that a parent can use it.
        if (cursor < 0)
            return QWidget::keyPressEvent(evento);
        cronograma_fijar_cursor(-1);
        break;
    default: return QWidget::keyPressEvent(evento);
    }
}

// --- The axis

EjeCronograma::EjeCronograma(const Cronograma& c, QWidget* parent) : QWidget(parent), cronograma(c)
{
    setObjectName(QStringLiteral("ejeCronograma"));
    setFont(c.font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&c, &Cronograma::cronograma_cursorMovido, this, qOverload<>(&QWidget::update));
    connect(&c, &Cronograma::cronograma_zonaMovida, this, qOverload<>(&QWidget::update));
}

QSize EjeCronograma::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(kAnchoNombres + 600, 4 + 2 * fm.height() + 2);
}

QSize EjeCronograma::minimumSizeHint() const
{
    return QSize(kAnchoNombres, sizeHint().height());
}

// The right edge of the scan's column, in the axis's own coordinates. It goes through global
// coordinates because the two widgets need not share a parent or an origin.
int EjeCronograma::eje_x_de(long long scan) const
{
    const QRect zona = cronograma.cronograma_zona();
    const int paso = zona.width() / HistoriaEscaneos::kEscaneos;
    const long long ultimo = cronograma.cronograma_ultimo();
    const int x = zona.right() + 1 - int(ultimo - scan) * paso;
    return mapFromGlobal(cronograma.mapToGlobal(QPoint(x, 0))).x();
}

std::vector<EjeCronograma::Marca> EjeCronograma::eje_marcas() const
{
    std::vector<Marca> marcas;
    const long long ultimo = std::max(0LL, cronograma.cronograma_ultimo());
    for (int s = 0; s <= kSegundosHistoria; s += kSegundosMarca) {
        const int atras = s * HistoriaEscaneos::kPorSegundo;
        // Both texts count back from the last scan, one in seconds and the other in scans, and not
        // in absolute scan numbers.
        marcas.push_back({eje_x_de(ultimo - atras), s == 0 ? QStringLiteral("0 s") : QStringLiteral("-%1 s").arg(s),
                          s == 0 ? QStringLiteral("0") : QStringLiteral("-%1").arg(atras)});
    }
    return marcas;
}

void EjeCronograma::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kFondo);
    const QFontMetrics fm(font());
    const int linea = fm.height();
    const int izquierda = eje_x_de(cronograma.cronograma_ultimo() - HistoriaEscaneos::kEscaneos + 1) - 1;
    p.setPen(QColor(180, 184, 192));
    p.drawLine(izquierda, 0, width(), 0);
    // What the two lines count, in the names' column.
    p.setPen(QColor(40, 40, 50));
    p.drawText(QRect(4, 4, kAnchoNombres - 10, linea), Qt::AlignLeft | Qt::AlignVCenter, tr("segundos"));
    p.drawText(QRect(4, 4 + linea, kAnchoNombres - 10, linea), Qt::AlignLeft | Qt::AlignVCenter, tr("escaneos"));
    p.setPen(QColor(90, 90, 100));
    for (const Marca& m : eje_marcas()) {
        p.drawLine(m.x, 0, m.x, 3);
        int y = 4;
        for (const QString& t : {m.segundos, m.escaneos}) {
            const int w = fm.horizontalAdvance(t);
            // Labels are centred on their mark but kept inside the right margin, so the one at
            // zero moves to the left of it.
            p.drawText(std::clamp(m.x - w / 2, izquierda - w / 2, width() - kMargen - w), y + fm.ascent(), t);
            y += linea;
        }
    }
    // The cursor's reading, over the marks.
    const QString texto = cronograma.cronograma_texto_cursor();
    if (texto.isEmpty())
        return;
    // One pixel back from the column's right edge, so that the tick falls inside the column.
    const int x = eje_x_de(cronograma.cronograma_cursor()) - 1;
    const int w = fm.horizontalAdvance(texto) + 8;
    const QRect caja(std::clamp(x - w / 2, izquierda, width() - kMargen - w), 3, w, 2 * linea);
    // Filled before the text is drawn, so that the marks underneath do not show through the
    // reading.
    p.fillRect(caja, kFondo);
    p.setPen(kCursor);
    p.drawRect(caja.adjusted(0, 0, -1, -1));
    p.drawLine(x, 0, x, 3);
    p.drawText(caja, Qt::AlignCenter, texto);
}
