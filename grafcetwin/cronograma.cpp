/*
 * Records the data cells and the step marks scan by scan, and paints them as a timing diagram with
 * one row per signal. historia_anadir copies a scan into a ring, while cronograma_filas picks the
 * rows for one chart or for all of them and cronograma_mostrar installs them. cronograma_refrescar
 * looks at the newest samples to decide whether a repaint is worth it, and paintEvent walks the
 * ring from oldest to newest. Both read samples through cronograma_valor, so what counts as a
 * change is what gets drawn as one.
 */
#include "cronograma.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kAltoFila = 18;
constexpr int kAnchoNombres = 118;
constexpr int kAltoEje = 20;
constexpr int kMargen = 8;

const QColor kFondo(255, 255, 255);
const QColor kRejilla(232, 234, 238);
const QColor kTraza(0, 70, 160);
const QColor kRelleno(205, 225, 250);
const QColor kEtapa(0, 120, 45);
const QColor kRellenoEtapa(200, 240, 205);

} // namespace

void HistoriaEscaneos::historia_anadir(long long k)
{
    // While the ring fills, this is the first free slot. Once it is full, primera + cuenta wraps
    // back to primera, so the oldest sample is overwritten and primera moves on. With 5 slots all
    // in use and primera = 3, slot 3 is rewritten and slot 4 becomes the oldest. The slot has to
    // be chosen before either member changes.
    Muestra& m = muestras[(primera + cuenta) % kEscaneos];
    if (cuenta == kEscaneos)
        primera = (primera + 1) % kEscaneos;
    else
        ++cuenta;
    m.scan = k;
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        m.celdas[c] = datos_consultar(c);
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        for (int e = 0; e < diagramas[d].num_etapas; ++e)
            m.etapas[d][e] = *diagramas[d].etapas[e].marca == ETP_MARCADA;
}

// A negative id takes all charts; any other id must be a valid index, because it selects
// diagramas[id] directly. Rows come out as inputs, other written cells, registers and then, for a
// single chart only, its steps.
std::vector<cronograma_fila> cronograma_filas(int id)
{
    std::vector<cronograma_fila> filas;
    auto lee = [id](int c) {
        for (int d = 0; d < DIAGRAMA_NUM; ++d)
            if ((id < 0 || d == id) && diagrama_lee_celda(diagramas[d], c))
                return true;
        return false;
    };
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
    // A cell that is both read and written already has its row among the inputs. Registers wait
    // for the next loop, which would otherwise add them twice.
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        if (escribe(c) && !lee(c) && !es_registro(c))
            anadir(c);
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        if (id < 0 || d == id)
            anadir(diagramas[d].registro);
    if (id >= 0)
        for (int e = 0; e < diagramas[id].num_etapas; ++e)
            filas.push_back({-1, id, e, QStringLiteral("E%1").arg(diagramas[id].etapas[e].numero), true});
    return filas;
}

Cronograma::Cronograma(const HistoriaEscaneos& h, QWidget* parent) : QWidget(parent), historia(h)
{
    setObjectName(QStringLiteral("cronograma"));
    // With this attribute Qt does not clear the background, so paintEvent has to fill the exposed
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setPointSizeF(8.5);
    setFont(f);
    cronograma_mostrar(-1);
}

QSize Cronograma::sizeHint() const
{
    // With 20 rows the height is 20 * 18 + 20 + 2 * 8 = 396.
    return QSize(kAnchoNombres + 600, int(filas.size()) * kAltoFila + kAltoEje + 2 * kMargen);
}

void Cronograma::cronograma_mostrar(int diagrama)
{
    filas = cronograma_filas(diagrama);
    // Equal minimum and maximum pin the height to the row count, leaving only the width free.
    // filas must already be set, since sizeHint() counts it.
    setMinimumHeight(sizeHint().height());
    setMaximumHeight(sizeHint().height());
    // The new rows may have changed anywhere in the window, so the count of flat scans starts
    // again.
    quietos = 0;
    update();
}

int Cronograma::cronograma_valor(const cronograma_fila& f, const HistoriaEscaneos::Muestra& m)
{
    // Binary cells become 1 for DATOS_ON and 0 otherwise, so an active signal is drawn high
    // whatever its stored coding. Rows without a cell carry celda = -1 and read the step mark.
    if (f.celda >= 0)
        return f.celda < DATOS_NUM_BINARIAS ? m.celdas[f.celda] == DATOS_ON : m.celdas[f.celda];
    return m.etapas[f.diagrama][f.etapa];
}

bool Cronograma::cronograma_refrescar()
{
    const int n = historia.historia_cuenta();
    if (n == 0 || historia.historia_muestra(n - 1).scan == ultimo_visto)
        return false;
    ultimo_visto = historia.historia_muestra(n - 1).scan;
    // With a single sample there is nothing to compare, so it counts as a change and gets painted.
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
    // Painting must go on after the last change until its edge has travelled out of the window,
    // hence a count and not just a flag.
    quietos = cambio ? 0 : quietos + 1;
    // A flat window shifted by one scan is the same picture, once the window
    // is full.
    if (!cambio && quietos > HistoriaEscaneos::kEscaneos && n == HistoriaEscaneos::kEscaneos)
        return false;
    update();
    return true;
}

void Cronograma::paintEvent(QPaintEvent* evento)
{
    ++pintados;
    QPainter p(this);
    p.fillRect(evento->rect(), kFondo);
    const QFontMetrics fm(font());
    const int izquierda = kAnchoNombres, derecha = width() - kMargen;
    const int ancho = std::max(1, derecha - izquierda);
    const int n = historia.historia_cuenta();
    const int N = HistoriaEscaneos::kEscaneos;
    // The sample that is age a scans old sits at x(a); each spans one step.
    const double paso = double(ancho) / N;
    // Sample n, one past the newest, falls on the right edge, so a part-filled history hugs that
    // side. With n = N - 10 the first sample starts 10 steps right of the names column.
    auto x_de = [&](int i) { return izquierda + (N - n + i) * paso; };
    const int abajo = kMargen + int(filas.size()) * kAltoFila;

    // Grid every 5 s, the axis below.
    p.setPen(kRejilla);
    // Ten samples make one second: s = 5 lies 50 steps left of the right edge.
    for (int s = 0; s <= 30; s += 5) {
        const int x = int(derecha - s * 10 * paso);
        p.drawLine(x, kMargen, x, abajo);
    }
    p.setPen(QColor(90, 90, 100));
    for (int s = 0; s <= 30; s += 5) {
        const int x = int(derecha - s * 10 * paso);
        p.drawLine(x, abajo, x, abajo + 4);
        const QString t = s == 0 ? QStringLiteral("0 s") : QStringLiteral("-%1 s").arg(s);
        const int w = fm.horizontalAdvance(t);
        p.drawText(std::clamp(x - w / 2, izquierda - w / 2, derecha - w), abajo + 4 + fm.ascent(), t);
    }

    for (std::size_t r = 0; r < filas.size(); ++r) {
        const cronograma_fila& f = filas[r];
        const int y0 = kMargen + int(r) * kAltoFila;
        if (r % 2 == 1)
            p.fillRect(QRect(0, y0, width(), kAltoFila), QColor(247, 248, 250));
        p.setPen(QColor(40, 40, 50));
        p.drawText(QRect(4, y0, kAnchoNombres - 10, kAltoFila), Qt::AlignLeft | Qt::AlignVCenter, f.nombre);
        if (n == 0)
            continue;
        const int alto = y0 + 3, bajo = y0 + kAltoFila - 4;
        // Runs of one value: [inicio, fin) in sample positions.
        int inicio = 0;
        int valor = cronograma_valor(f, historia.historia_muestra(0));
        const QColor trazo = f.celda < 0 ? kEtapa : kTraza;
        const QColor relleno = f.celda < 0 ? kRellenoEtapa : kRelleno;
        // The extra turn at i == n closes the last run without reading past the newest sample.
        // Values 0 0 1 1 give [0, 2) at i = 2 and [2, 4) at i = 4.
        for (int i = 1; i <= n; ++i) {
            const bool fin = i == n;
            const int v = fin ? valor : cronograma_valor(f, historia.historia_muestra(i));
            if (!fin && v == valor)
                continue;
            const double xa = x_de(inicio), xb = x_de(i);
            if (f.binaria) {
                const int y = valor ? alto : bajo;
                if (valor)
                    p.fillRect(QRectF(xa, alto, xb - xa, bajo - alto), relleno);
                p.setPen(QPen(trazo, 1.5));
                p.drawLine(QPointF(xa, y), QPointF(xb, y));
                if (!fin)
                    p.drawLine(QPointF(xb, alto), QPointF(xb, bajo));
            } else {
                // A bus: two lines closing at each change, the value written
                // where it fits.
                p.setPen(QPen(trazo, 1.2));
                // Half the width is the limit, so a very short run shrinks to a diamond instead of
                // crossing its own corners.
                const double e = std::min(2.5, (xb - xa) / 2);
                QPolygonF caja;
                caja << QPointF(xa, (alto + bajo) / 2.0) << QPointF(xa + e, alto) << QPointF(xb - e, alto)
                     << QPointF(xb, (alto + bajo) / 2.0) << QPointF(xb - e, bajo) << QPointF(xa + e, bajo);
                p.setBrush(QColor(250, 250, 236));
                p.drawPolygon(caja);
                p.setBrush(Qt::NoBrush);
                const char* nombre = datos_nombre_valor(f.celda, valor);
                const QString texto = nombre ? QString::fromLatin1(nombre) : QString::number(valor);
                if (fm.horizontalAdvance(texto) + 6 <= xb - xa) {
                    p.setPen(QColor(30, 30, 30));
                    p.drawText(QRectF(xa + 3, y0, xb - xa - 4, kAltoFila), Qt::AlignLeft | Qt::AlignVCenter,
                               texto);
                }
            }
            inicio = i;
            valor = v;
        }
    }
    // Drawn last, because the stripes of the odd rows span the full width and would cover it.
    p.setPen(QColor(180, 184, 192));
    p.drawLine(izquierda, kMargen, izquierda, abajo);
}
