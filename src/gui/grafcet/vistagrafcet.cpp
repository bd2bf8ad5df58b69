/*
 * Draws Grafcet charts live and lets the user pick a transition by mouse or keyboard. Layout
 * happens in page units: the charts are laid out singly in sueltos, arranged in rows in pagina,
 * and turned into widget pixels by escala. After a scan, vistagrafcet_refrescar() reads a new
 * snapshot of each chart, compares it with the one in estado and asks for repaints just where the
 * picture differs; alarms follow the same pattern through prioridad_alarma. Painting works from
 * those snapshots, not from the chart tables' live marks, so a state has to be read into them
 * before it can show. Firings come from FranqueosEscaneo, which holds those of one scan at a time.
 */
#include "vistagrafcet.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "escaneo.h"
#include "regulacion.h"

namespace {

// Every chart shown: rows of charts no wider than this, until the window
// says how wide it is.
constexpr qreal kAnchoPagina = 1500;

// A literal's mark and its text share kCumple or kBloquea; kInactiva serves the purpose line and
// unmarked literals whose origin stage holds no token.
const QColor kFondo(255, 255, 255);
const QColor kMarco(200, 204, 212);
const QColor kFondoDiagrama(250, 251, 253);
const QColor kTinta(25, 25, 30);
const QColor kMarcada(150, 225, 150);
const QColor kDisparada(230, 120, 0);
const QColor kCumple(0, 125, 40);
const QColor kBloquea(190, 0, 0);
const QColor kInactiva(95, 95, 105);

// A fired transition's arrow: under the middle of its own bar, pointing down
// its link the way the token went, narrower than the bar so that it reaches
// no other bar or text.
constexpr qreal kFlechaArriba = 5;   // from the bar's axis to the arrow's base
constexpr qreal kFlechaLargo = 9;
constexpr qreal kFlechaMedia = 5;    // half the base

// A stage in alarm: a square line this far outside its own, clear of a
// marked stage's heavy outline.
constexpr qreal kHolguraMarcoAlarma = 5;
constexpr qreal kGrosorMarcoAlarma = 3;

// Past this many pieces, a repaint's region is painted as one rectangle.
constexpr int kMaxZonasPintadas = 24;

// Draws a tick within the 10 units at the left of r. It leaves its own pen in the painter, so the
// caller sets the text's pen afterwards, and smoothing is the caller's to switch on.
void marca_cumple(QPainter& p, QRectF r)
{
    p.setPen(QPen(kCumple, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF v;
    v << QPointF(r.left() + 2, r.center().y()) << QPointF(r.left() + 5, r.bottom() - 3)
      << QPointF(r.left() + 10, r.top() + 3);
    p.drawPolyline(v);
}

// An 8 by 8 cross starting 2 units in, so it fills the same 10 units as the tick; it too leaves
// its pen set.
void marca_bloquea(QPainter& p, QRectF r)
{
    p.setPen(QPen(kBloquea, 2.2, Qt::SolidLine, Qt::RoundCap));
    const QRectF x(r.left() + 2, r.top() + 3.5, 8, 8);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

} // namespace

// The order matters: the fonts give the line height, and both must be ready before
// vistagrafcet_mostrar() lays out the page. The states and alarms are read first, so the first
// refresh has something to compare with.
VistaGrafcet::VistaGrafcet(const FranqueosEscaneo& franqueos, QWidget* parent)
    : QWidget(parent), ancho_filas(kAnchoPagina), franqueos(franqueos)
{
    setObjectName(QStringLiteral("vistaGrafcet"));
    // Qt does not clear the background under this attribute, so each repaint must cover its whole
    // area itself; pintar_zona() does so with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    // Without focus by Tab and click, keyPressEvent() would not get the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    fuente = font();
    fuente.setPointSizeF(9);
    negrita = fuente;
    negrita.setBold(true);
    titular = fuente;
    titular.setPointSizeF(11);
    titular.setBold(true);
    // Rounded up to a whole number plus one unit of spacing: a font height of 14.3 gives lines of
    // 16.
    medidas.linea = std::ceil(QFontMetricsF(fuente).height()) + 1;
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        estado[d] = leer(d);
    alarmas_vistas = alarmas_cambios();
    prioridad_alarma = leer_alarmas();
    vistagrafcet_mostrar(-1);
}

// The page's size in pixels at the present scale: a page 1500 wide at scale 0.5 asks for 750.
QSize VistaGrafcet::sizeHint() const
{
    return (pagina.tamano.size() * escala).toSize();
}

// A number outside the chart table counts as -1, every chart. The single layouts stay in sueltos,
// so a later change of width or scale rearranges them without calculating each chart again. The
// picked transition is left as it was.
void VistaGrafcet::vistagrafcet_mostrar(int d)
{
    mostrado = d >= 0 && d < DIAGRAMA_NUM ? d : -1;
    sueltos = plano_diagramas_calcular(mostrado, fuente, negrita, medidas);
    pagina = plano_pagina_ordenar(sueltos, ancho_filas);
    disponer();
}

// Rearranges the rows for a new width, in page units. The width is kept even when the arrangement
// comes out the same, since the next vistagrafcet_mostrar() uses it; in that case there is no
// resize and no repaint.
void VistaGrafcet::vistagrafcet_ordenar(qreal ancho)
{
    ancho_filas = ancho;
    plano_pagina nueva = plano_pagina_ordenar(sueltos, ancho);
    if (nueva.tamano == pagina.tamano && nueva.diagramas.size() == pagina.diagramas.size() &&
        std::equal(nueva.diagramas.begin(), nueva.diagramas.end(), pagina.diagramas.begin(),
                   [](const plano_diagrama& a, const plano_diagrama& b) { return a.marco == b.marco; }))
        return;
    pagina = std::move(nueva);
    disponer();
}

// Arranges the charts for the room given and adopts the scale that goes with it, returning the one
// really used. When the clamp raises that scale, the page comes out larger than the room.
qreal VistaGrafcet::vistagrafcet_encajar(QSizeF hueco)
{
    qreal e = 1;
    pagina = plano_pagina_encajar(sueltos, hueco, &e);
    // Later layouts wrap at the width found here, not at the one set before.
    ancho_filas = pagina.tamano.width();
    escala = std::clamp(e, kEscalaMinima, kEscalaMaxima);
    // The cached texts were prepared for the old scale, so they go whenever the scale is set.
    for (auto& t : textos)
        t.clear();
    disponer();
    return escala;
}

// The comparison comes after the clamp, so zooming further at a limit neither empties the text
// cache nor repaints. The rows stay as they are; only their size on screen changes.
void VistaGrafcet::vistagrafcet_escalar(qreal e)
{
    e = std::clamp(e, kEscalaMinima, kEscalaMaxima);
    if (e == escala)
        return;
    escala = e;
    for (auto& t : textos)
        t.clear();
    disponer();
}

// Rounds outwards to whole pixels: 10.2 to 20.4 at scale 1.5 is 15.3 to 30.6 and gives 15 to 31.
// Rounding inwards would leave stale pixels at the edges of a repaint.
QRect VistaGrafcet::vistagrafcet_en_pantalla(const QRectF& r) const
{
    return QRectF(r.topLeft() * escala, r.size() * escala).toAlignedRect();
}

// The fixed size is what a surrounding scroll area follows. The update is asked for as well
// because a new arrangement can have the same size as the old one.
void VistaGrafcet::disponer()
{
    setFixedSize(sizeHint());
    update();
}

// Null for a chart that is not on the page, and so for -1. The pointer goes into pagina and is
// good only until the page is arranged again.
const plano_diagrama* VistaGrafcet::vistagrafcet_plano_de(int d) const
{
    for (const plano_diagrama& p : pagina.diagramas)
        if (p.diagrama == d)
            return &p;
    return nullptr;
}

// Notes that transition t of chart d fired in the current scan. The first firing of a scan wipes
// the record of the earlier one; a scan without firings leaves it untouched. Both indices go
// straight into the table, so they must be valid.
void FranqueosEscaneo::franqueo(int d, int t)
{
    const long long k = escaneo_actual();
    if (k != scan) {
        hechos = {};
        scan = k;
    }
    hechos[d][t] = true;
}

// Takes the snapshot of one chart that painting and comparison work from. Entries past the chart's
// own counts keep their initial values, so two snapshots can be compared whole.
VistaGrafcet::Estado VistaGrafcet::leer(int id) const
{
    const diagrama& d = diagramas[id];
    Estado e;
    // The record may be from an earlier scan: with firings in scan 7 and none in 8, it still says
    // 7, and at scan 8 nothing may show as fired.
    const bool recientes = franqueos.scan == escaneo_actual();
    for (int i = 0; i < d.num_etapas; ++i)
        e.marcadas[i] = *d.etapas[i].marca == ETP_MARCADA;
    for (int t = 0; t < d.num_transiciones; ++t) {
        const diagrama_transicion& tr = d.transiciones[t];
        // Read before the test of the origin stage, because a transition that has just fired has
        // normally taken the token out of it.
        e.disparadas[t] = recientes && franqueos.hechos[id][t];
        // Literals are evaluated only while the origin stage is marked; the others keep their
        // initial value.
        if (!e.marcadas[tr.origen])
            continue;
        for (int i = 0; i < tr.num_literales; ++i)
            e.literales[t][i] = regulacion_literal_cumple(tr.literales[i]) ? LITERAL_CUMPLE : LITERAL_BLOQUEA;
    }
    return e;
}

// Gives each stage the priority of its most pressing active alarm, -1 for none. The lower number
// wins: active alarms of priority 2 and 1 on one stage leave 1.
VistaGrafcet::Prioridades VistaGrafcet::leer_alarmas()
{
    Prioridades r;
    for (auto& d : r)
        d.fill(-1);
    for (int a = 0; a < ALARMAS_NUM; ++a) {
        const alarma_definicion& def = alarmas_definicion(a);
        // The chart and stage are used as indices just below, so alarms of other types must be
        // dropped first.
        if (def.tipo != ALARMA_ETAPA || !alarmas_activa(a))
            continue;
        signed char& p = r[std::size_t(def.diagrama)][std::size_t(def.etapa)];
        if (p < 0 || def.prioridad < p)
            p = static_cast<signed char>(def.prioridad);
    }
    return r;
}

// Sets the function that gives the colour of a priority; with an empty one no alarm frames are
// drawn. The whole widget is repainted, as any frame may change colour.
void VistaGrafcet::vistagrafcet_colores_alarma(ColorAlarma color)
{
    color_alarma = color;
    update();
}

// The line's axis, 5 units outside the box. Being 3 thick, the line covers from 3.5 to 6.5 units
// out, while a marked stage's outline reaches only 1.5.
QRectF VistaGrafcet::vistagrafcet_marco_alarma(const plano_etapa& e)
{
    return e.caja.adjusted(-kHolguraMarcoAlarma, -kHolguraMarcoAlarma, kHolguraMarcoAlarma, kHolguraMarcoAlarma);
}

// Returns whether some stage's priority changed, on the page or not. A change of alarms that
// leaves the priorities equal, such as a less pressing alarm on a stage already in alarm, returns
// false.
bool VistaGrafcet::seguir_alarmas()
{
    // Every scan with no change of any alarm's state costs this comparison.
    if (alarmas_cambios() == alarmas_vistas)
        return false;
    alarmas_vistas = alarmas_cambios();
    const Prioridades nuevas = leer_alarmas();
    bool cambio = false;
    for (int d = 0; d < DIAGRAMA_NUM; ++d) {
        if (nuevas[d] == prioridad_alarma[d])
            continue;
        cambio = true;
        // The area repainted is the frame's axis widened by the line's full thickness, so that the
        // outer half of the line is erased when the alarm goes.
        if (const plano_diagrama* p = vistagrafcet_plano_de(d))
            for (const plano_etapa& e : p->etapas)
                if (nuevas[d][e.etapa] != prioridad_alarma[d][e.etapa])
                    update(vistagrafcet_en_pantalla(vistagrafcet_marco_alarma(e).adjusted(
                        -kGrosorMarcoAlarma, -kGrosorMarcoAlarma, kGrosorMarcoAlarma, kGrosorMarcoAlarma)));
    }
    prioridad_alarma = nuevas;
    return cambio;
}

// Brings the snapshots up to date and returns whether anything changed, charts off the page
// included. These are kept current too, so they are right when next shown.
bool VistaGrafcet::vistagrafcet_refrescar()
{
    bool cambio = seguir_alarmas();
    for (int d = 0; d < DIAGRAMA_NUM; ++d) {
        const Estado nuevo = leer(d);
        if (nuevo == estado[d])
            continue;
        // The old snapshot is kept for the comparisons below. The new one can go in at once,
        // because update() only queues a repaint, which then paints the new state.
        const Estado viejo = estado[d];
        estado[d] = nuevo;
        cambio = true;
        // Only the stages and transitions whose picture changed.
        const plano_diagrama* p = vistagrafcet_plano_de(d);
        if (!p)
            continue;
        // The actions' box changes colour with the mark, so it is repainted with the stage; the 3
        // units around cover the heavier outline.
        for (const plano_etapa& e : p->etapas)
            if (viejo.marcadas[e.etapa] != nuevo.marcadas[e.etapa])
                update(vistagrafcet_en_pantalla(
                    e.caja.united(e.acciones.isNull() ? e.caja : e.acciones).adjusted(-3, -3, 3, 3)));
        // The origin's mark is compared on its own because it sets the bar's thickness, also for a
        // transition without literals.
        for (const plano_transicion& t : p->transiciones) {
            const int origen = diagramas[d].transiciones[t.transicion].origen;
            if (viejo.disparadas[t.transicion] != nuevo.disparadas[t.transicion] ||
                viejo.literales[t.transicion] != nuevo.literales[t.transicion] ||
                viejo.marcadas[origen] != nuevo.marcadas[origen])
                update(vistagrafcet_en_pantalla(zona_transicion(t)));
        }
    }
    return cambio;
}

// Runs from 6 units above the bar to 15 below: the arrow's base lies at 5 and its tip at 14, with
// one more for smoothing. Normalizing allows for a bar whose ends run from right to left.
QRectF VistaGrafcet::zona_barra(const plano_transicion& t)
{
    // The bar, as heavy as a fired one, with the firing's arrow under it.
    return QRectF(t.barra.p1() - QPointF(0, 6), t.barra.p2() + QPointF(0, kFlechaArriba + kFlechaLargo + 1))
        .normalized();
}

// The dashed frame is drawn 3 units outside the sensitive area, so a margin of 5 holds it with its
// line. Both the repaint requests and the painting rely on this area; anything drawn beyond it
// could be left behind.
QRectF VistaGrafcet::zona_transicion(const plano_transicion& t) const
{
    // The bar, the text, the frame of the one picked.
    return t.sensible.united(zona_barra(t)).adjusted(-5, -5, 5, 5);
}

// Picks a transition, or none with -1, -1. Picking the same one again does nothing, so the signal
// tells only real changes.
void VistaGrafcet::vistagrafcet_elegir(int d, int t)
{
    if (d == elegida_d && t == elegida_t)
        return;
    // Both the one left and the one taken are repainted, to erase the old frame and draw the new.
    // A pair not on the page finds no chart or transition and is passed over.
    for (auto [cd, ct] : {std::pair{elegida_d, elegida_t}, std::pair{d, t}})
        if (const plano_diagrama* p = vistagrafcet_plano_de(cd))
            for (const plano_transicion& pt : p->transiciones)
                if (pt.transicion == ct)
                    update(vistagrafcet_en_pantalla(zona_transicion(pt)));
    // Stored before the signal, so a slot that asks for the picked transition gets the new one.
    elegida_d = d;
    elegida_t = t;
    emit vistagrafcet_transicionElegida(d, t);
}

// The position is divided by the scale to compare it with the layout's page units. A press that
// hits no transition, inside a chart or out, drops the present choice.
void VistaGrafcet::mousePressEvent(QMouseEvent* evento)
{
    const QPointF en = evento->position() / escala;
    for (const plano_diagrama& p : pagina.diagramas) {
        if (!p.marco.contains(en))
            continue;
        for (const plano_transicion& t : p.transiciones)
            if (t.sensible.contains(en)) {
                vistagrafcet_elegir(p.diagrama, t.transicion);
                return;
            }
    }
    vistagrafcet_elegir(-1, -1);
}

// By keyboard, the transitions one after another as the page shows them:
// Down or Right the next, Up or Left the one before, Escape none.
void VistaGrafcet::keyPressEvent(QKeyEvent* evento)
{
    std::vector<std::pair<int, int>> orden;
    for (const plano_diagrama& p : pagina.diagramas)
        for (const plano_transicion& t : p.transiciones)
            orden.emplace_back(p.diagrama, t.transicion);
    // The picked transition may belong to a chart no longer on the page; it then counts as none,
    // and the keys start from an end of the list.
    const auto actual = std::find(orden.begin(), orden.end(), std::pair{elegida_d, elegida_t});
    const int i = actual == orden.end() ? -1 : int(actual - orden.begin());
    const int n = int(orden.size());
    int siguiente;
    switch (evento->key()) {
    case Qt::Key_Down:
    // The ends hold, without wrapping round: with 5 transitions, Down on index 4 stays at 4. With
    // none picked, Down takes 0 and Up takes 4.
    case Qt::Key_Right: siguiente = i < 0 ? 0 : std::min(i + 1, n - 1); break;
    case Qt::Key_Up:
    case Qt::Key_Left: siguiente = i < 0 ? n - 1 : std::max(i - 1, 0); break;
    case Qt::Key_Escape:
        // With nothing to drop, Escape goes on to the base class, so that a parent can still use
        // it.
        if (i < 0)
            return QWidget::keyPressEvent(evento);
        vistagrafcet_elegir(-1, -1);
        return;
    default: return QWidget::keyPressEvent(evento);
    }
    // On a page without transitions, siguiente is 0 or -1 and must not be used as an index.
    if (n > 0)
        vistagrafcet_elegir(orden[std::size_t(siguiente)].first, orden[std::size_t(siguiente)].second);
}

// Handles the tooltips: a stage under the pointer gives its number and purpose, the rest of a
// chart the chart's name and purpose. Other events must reach QWidget::event(), which hands them
// to the mouse, key and paint handlers.
bool VistaGrafcet::event(QEvent* evento)
{
    if (evento->type() != QEvent::ToolTip)
        return QWidget::event(evento);
    auto* ayuda = static_cast<QHelpEvent*>(evento);
    const QPointF en = QPointF(ayuda->pos()) / escala;
    for (const plano_diagrama& p : pagina.diagramas) {
        if (!p.marco.contains(en))
            continue;
        const diagrama& d = diagramas[p.diagrama];
        for (const plano_etapa& e : p.etapas)
            if (e.caja.contains(en)) {
                QToolTip::showText(ayuda->globalPos(),
                                   QStringLiteral("E%1: %2").arg(d.etapas[e.etapa].numero)
                                       .arg(plano_proposito(d.etapas[e.etapa].proposito)), this);
                return true;
            }
        QToolTip::showText(ayuda->globalPos(),
                           QStringLiteral("%1: %2").arg(QString::fromLatin1(d.nombre),
                                                        plano_proposito(d.proposito)), this);
        return true;
    }
    // Between the charts, a tip still showing is taken away and the event is marked as not used.
    QToolTip::hideText();
    evento->ignore();
    return true;
}

void VistaGrafcet::paintEvent(QPaintEvent* evento)
{
    ++pintados;
    QPainter p(this);
    // Stages far apart (the frames of an alarm flood) are painted each on its
    // own, not as the whole page between them; a region of many pieces as
    // one.
    const QRegion& region = evento->region();
    if (region.rectCount() > kMaxZonasPintadas) {
        // The bounding rectangle is gone through once, while the clip keeps the drawing to the
        // pieces: 24 are still painted one by one, 25 are not.
        pintar_zona(p, region.boundingRect(), region);
        return;
    }
    for (const QRect& r : region)
        pintar_zona(p, r, QRegion(r));
}

// Paints the rectangle r, limited to the region dentro, both in widget pixels. The clip and the
// background are set before the scaling for that reason; restoring the painter afterwards leaves
// it ready for the next piece.
void VistaGrafcet::pintar_zona(QPainter& p, const QRect& r, const QRegion& dentro) const
{
    p.save();
    p.setClipRegion(dentro);
    p.fillRect(r, kFondo);
    p.scale(escala, escala);
    const QRectF zona(QPointF(r.topLeft()) / escala, QSizeF(r.size()) / escala);
    // Tested against the region and not against r, so a chart lying between two pieces of a joined
    // repaint is skipped.
    for (const plano_diagrama& pd : pagina.diagramas)
        if (dentro.intersects(vistagrafcet_en_pantalla(pd.marco)))
            pintar_diagrama(p, pd, zona);
    p.restore();
}

// Writes with the painter's present pen, centred vertically and, if asked, horizontally. Each text
// is laid out once per font and kept in textos until the scale changes, which spares the text
// layout on each repaint.
void VistaGrafcet::escribir(QPainter& p, const QRectF& caja, bool centrado, const QString& texto, Letra letra) const
{
    const QFont& f = letra == LETRA_NEGRITA ? negrita : letra == LETRA_TITULO ? titular : fuente;
    auto it = textos[letra].find(texto);
    if (it == textos[letra].end()) {
        QStaticText st(texto);
        // Literals may hold signs such as < that automatic detection could take for rich text.
        st.setTextFormat(Qt::PlainText);
        st.prepare(QTransform::fromScale(escala, escala), f);
        it = textos[letra].insert(texto, st);
    }
    const QSizeF tam = it->size();
    const qreal x = centrado ? caja.center().x() - tam.width() / 2 : caja.left();
    p.setFont(f);
    p.drawStaticText(QPointF(x, caja.center().y() - tam.height() / 2), *it);
}

// Draws one chart from its layout and its snapshot, leaving out what zona does not touch. The
// order is the stacking: background, title, links, stages, then transitions, so bars lie over the
// links they cross.
void VistaGrafcet::pintar_diagrama(QPainter& p, const plano_diagrama& pd, const QRectF& zona) const
{
    const diagrama& d = diagramas[pd.diagrama];
    const Estado& e = estado[pd.diagrama];
    // What a repaint of part of the chart does not reach is not drawn.
    const QRectF z = zona.adjusted(-2, -2, 2, 2);
    auto toca = [&z](const QRectF& r) { return z.intersects(r); };

    // A zone at least 8 units inside the frame touches neither its line nor its corners, rounded
    // by 6, so a plain fill does and the costlier smoothed outline is left out.
    if (pd.marco.adjusted(8, 8, -8, -8).contains(z)) {
        p.fillRect(z, kFondoDiagrama);
    } else {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kMarco, 1));
        p.setBrush(kFondoDiagrama);
        p.drawRoundedRect(pd.marco.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    // Title: the chart's name and what it does.
    const QRectF titulo(pd.marco.left() + 10, pd.marco.top() + 4, pd.marco.width() - 20, medidas.linea + 3);
    const QRectF proposito = titulo.translated(0, medidas.linea + 3);
    if (toca(titulo.united(proposito))) {
        p.setPen(kTinta);
        escribir(p, titulo, false, pd.titulo, LETRA_TITULO);
        p.setPen(kInactiva);
        escribir(p, proposito, false, pd.proposito_abreviado, LETRA_NORMAL);
    }

    // Links and the arrows of the return lines.
    // Straight lines on whole pixels, drawn without smoothing: sharp and cheap.
    p.setPen(QPen(kTinta, 1));
    for (const QLineF& l : pd.enlaces)
        if (toca(QRectF(l.p1(), l.p2()).normalized().adjusted(-1, -1, 1, 1)))
            p.drawLine(l);
    p.setPen(Qt::NoPen);
    p.setBrush(kTinta);
    for (const QPointF& f : pd.flechas) {
        if (!toca(QRectF(f.x() - 5, f.y(), 10, 10)))
            continue;
        // The tip is at f and the base 9 units below, so these arrows point up.
        QPolygonF punta;
        punta << f << f + QPointF(-4.5, 9) << f + QPointF(4.5, 9);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawPolygon(punta);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    // Stages: a square with the number, the initial one doubled; a marked
    // one filled, outlined heavier, with the token. Of a stage, only the
    // parts the zone reaches: a frame's repaint seldom reaches the actions.
    for (const plano_etapa& pe : pd.etapas) {
        // Without a colour function each stage counts as having no alarm, whatever
        // prioridad_alarma holds.
        const int alarma = color_alarma ? prioridad_alarma[pd.diagrama][pe.etapa] : -1;
        const bool caja = toca(pe.caja);
        const bool acciones = !pe.acciones.isNull() && toca(pe.acciones);
        const bool marco = alarma >= 0 && toca(vistagrafcet_marco_alarma(pe).adjusted(-2, -2, 2, 2));
        const diagrama_etapa& de = d.etapas[pe.etapa];
        const bool marcada = e.marcadas[pe.etapa];
        if (caja) {
            p.setBrush(marcada ? kMarcada : kFondo);
            p.setPen(QPen(kTinta, marcada ? 3 : 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(pe.caja);
            if (de.inicial) {
                p.setBrush(Qt::NoBrush);
                p.drawRect(pe.caja.adjusted(4, 4, -4, -4));
            }
            p.setPen(kTinta);
            // A marked stage's number moves up to make room for the token. In a box 40 high, the
            // number is centred at 13.5 and the token covers 25.5 to 34.5.
            const QRectF numero = marcada ? pe.caja.adjusted(0, 3, 0, -pe.caja.height() / 2 + 4) : pe.caja;
            escribir(p, numero, true, QString::number(de.numero), LETRA_NEGRITA);
            if (marcada) {
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setPen(Qt::NoPen);
                p.setBrush(kTinta);
                p.drawEllipse(QPointF(pe.caja.center().x(), pe.caja.bottom() - 10), 4.5, 4.5);
                p.setRenderHint(QPainter::Antialiasing, false);
            }
        }
        if (acciones) {
            p.setPen(QPen(kTinta, 1));
            p.setBrush(marcada ? QColor(232, 246, 232) : kFondo);
            p.drawRect(pe.acciones);
            for (int i = 0; i < pe.textos_acciones.size(); ++i)
                escribir(p, QRectF(pe.acciones.left() + 5, pe.acciones.top() + 3 + i * medidas.linea,
                                   pe.acciones.width() - 6, medidas.linea),
                         false, pe.textos_acciones[i], LETRA_NORMAL);
        }
        // Drawn after the stage's own boxes, so that neither covers the frame.
        if (marco) {
            p.setPen(QPen(color_alarma(static_cast<alarma_prioridad>(alarma)), kGrosorMarcoAlarma,
                          Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(vistagrafcet_marco_alarma(pe));
        }
    }

    // Transitions: the bar, and the receptivity one literal a line; only
    // the parts the zone reaches.
    for (const plano_transicion& pt : pd.transiciones) {
        if (!toca(zona_transicion(pt)))
            continue;
        const diagrama_transicion& tr = d.transiciones[pt.transicion];
        const bool disparada = e.disparadas[pt.transicion];
        const bool validada = e.marcadas[tr.origen];
        const bool barra = toca(zona_barra(pt));
        // A firing takes precedence over the look of the bar: it shows in its colour whether or
        // not the origin stage is still marked.
        if (barra && disparada) {
            p.setPen(QPen(kDisparada, 6, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(pt.barra);
            p.setPen(Qt::NoPen);
            p.setBrush(kDisparada);
            const QPointF a = pt.barra.center() + QPointF(0, kFlechaArriba);
            QPolygonF punta;
            punta << a + QPointF(-kFlechaMedia, 0) << a + QPointF(kFlechaMedia, 0)
                  << a + QPointF(0, kFlechaLargo);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawPolygon(punta);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else if (barra) {
            // Without a firing, the thickness tells whether the origin stage is marked: 4 if so, 3
            // if not.
            p.setPen(QPen(kTinta, validada ? 4 : 3, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(pt.barra);
        }
        for (int i = 0; i < pt.literales.size(); ++i) {
            // Row i of the layout is matched with literal i of the snapshot, so both must keep the
            // order of the chart table.
            const QRectF fila(pt.texto.left(), pt.texto.top() + i * medidas.linea, pt.texto.width(),
                              medidas.linea);
            const QRectF marca(fila.left(), fila.top(), medidas.marca, fila.height());
            if (!toca(fila))
                continue;
            const QRectF texto = fila.adjusted(medidas.marca, 0, 0, 0);
            const int estado_literal = e.literales[pt.transicion][i];
            Letra letra = LETRA_NORMAL;
            // Smoothing is wanted for the slanted lines of the marks and is switched off again
            // before the text.
            p.setRenderHint(QPainter::Antialiasing, estado_literal != LITERAL_SIN_MARCA);
            if (estado_literal == LITERAL_CUMPLE) {
                marca_cumple(p, marca);
                p.setPen(kCumple);
            } else if (estado_literal == LITERAL_BLOQUEA) {
                marca_bloquea(p, marca);
                p.setPen(kBloquea);
                letra = LETRA_NEGRITA;
            } else {
                p.setPen(validada ? kTinta : kInactiva);
            }
            p.setRenderHint(QPainter::Antialiasing, false);
            escribir(p, texto, false, pt.literales[i], letra);
        }
        // Comes last in the transition, so the dashed frame lies over its bar and literals.
        if (pd.diagrama == elegida_d && pt.transicion == elegida_t && toca(pt.sensible.adjusted(-4, -4, 4, 4))) {
            p.setPen(QPen(QColor(30, 90, 200), 1.2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(pt.sensible.adjusted(-3, -3, 3, 3), 3, 3);
        }
    }
}
