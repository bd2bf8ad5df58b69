/*
 * Builds the window that shows the charts, the literals of the picked transition and a chronogram
 * of the scans, and keeps the three in step. Each scan is added to the shared history first and
 * then drawn, the drawing being skipped while the window is hidden. The selector decides which
 * charts are shown: other code that wants a chart goes through the selector, whose signal leads
 * back to the code that draws. Zooming, fitting and resizing all end in one reordering step, which
 * reads whether the charts are being fitted to the window. The window's geometry is restored at
 * construction and saved on closing.
 */
#include "ventanagrafcet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

#include "ajustes_fichero.h"
#include "alarmas.h"
#include "diagramas.h"
#include "escaneo.h"
#include "explicacion.h"
#include "plcopen.h"
#include "vistagrafcet.h"

namespace {

constexpr QSize kTamanoPreferido(1280, 900);
// Room the window manager's frame and title take around the window, at most.
constexpr int kMarcoLado = 8, kMarcoArriba = 40;
// Where the window's size and place are remembered.
const char* const kClaveGeometria = "grafcet/geometria";

// Each zoom step, by key or by a notch of the wheel.
constexpr qreal kPasoZoom = 1.25;
constexpr int kMuescaRueda = 120;  // angleDelta of one notch

// Opens the settings anew at each call. The callers use the result as a temporary, so it is
// destroyed at the end of their statement, and QSettings writes any pending change when it is
// destroyed.
QSettings ajustes() { return ajustes_abrir(); }

} // namespace

// Fits a wanted window rectangle into the free area of a screen: first the size is cut to what
// fits, then the position is moved inside. With no valid wanted rectangle the preferred size is
// centred. A free area of 1920 x 1080 at the origin leaves 1904 x 1032 inside the frame, so 1280 x
// 900 stays whole and lands at (320, 106); on 1366 x 768 the height is cut to 720 and the top is
// 40.
QRect ventanagrafcet_geometria(const QRect& disponible, const QRect& deseada)
{
    // The free area less the frame, where the window's own rectangle must lie.
    const QRect cabe = disponible.adjusted(kMarcoLado, kMarcoArriba, -kMarcoLado, -kMarcoLado);
    // With no room left after taking off the frame there is nothing to clamp against, so the
    // preferred size goes at the area's corner.
    if (cabe.isEmpty())
        return QRect(disponible.topLeft(), kTamanoPreferido);
    QRect g = deseada.isValid() ? deseada : QRect(QPoint(), kTamanoPreferido);
    // The size must be cut before the clamps below: std::clamp needs its lower bound not above its
    // upper one, which holds only when the rectangle is no larger than the area.
    g.setSize(g.size().boundedTo(cabe.size()));
    if (!deseada.isValid())
        g.moveCenter(cabe.center());
    // QRect::right() is left + width - 1, hence the + 1 to get the last left edge that still fits.
    // A rectangle that already lies inside is not moved.
    g.moveLeft(std::clamp(g.left(), cabe.left(), cabe.right() + 1 - g.width()));
    g.moveTop(std::clamp(g.top(), cabe.top(), cabe.bottom() + 1 - g.height()));
    return g;
}

// Builds the menus and widgets, then connects the signals, shows all the charts and finally places
// the window. The connected slots use the view, the detail panel and the chronogram, so these must
// exist before anything is shown.
VentanaGrafcet::VentanaGrafcet(HistoriaEscaneos& historia, const FranqueosEscaneo& franqueos,
                               QWidget* parent)
    : QMainWindow(parent), historia_(historia)
{
    setObjectName(QStringLiteral("VentanaGrafcet"));
    setWindowTitle(tr("Grafcet"));

    menu_archivo = menuBar()->addMenu(tr("&Archivo"));
    menu_archivo->setObjectName(QStringLiteral("menuArchivo"));
    QAction* plc = menu_archivo->addAction(tr("Exportar PLCopen XML…"));
    plc->setObjectName(QStringLiteral("actionExportarPLCopen"));
    plc->setToolTip(tr("Escribe los nueve diagramas como proyecto PLCopen TC6 XML"));
    connect(plc, &QAction::triggered, this, [this] {
        const QString fichero = QFileDialog::getSaveFileName(this, tr("Exportar PLCopen XML"),
                                                             QStringLiteral("ziral.xml"),
                                                             tr("PLCopen XML (*.xml);;Todos (*)"));
        // The name is empty when the dialog is cancelled, and then nothing is written.
        if (!fichero.isEmpty())
            ventanagrafcet_exportar_plcopen(fichero);
    });
    menu_archivo->addSeparator();
    QAction* cerrar = menu_archivo->addAction(tr("Cerrar"));
    cerrar->setObjectName(QStringLiteral("actionCerrar"));
    cerrar->setShortcut(QKeySequence::Close);
    connect(cerrar, &QAction::triggered, this, &QWidget::close);
    crear_menu_ver();

    auto* central = new QWidget(this);
    auto* columna = new QVBoxLayout(central);
    columna->setContentsMargins(6, 6, 6, 6);

    auto* arriba = new QHBoxLayout;
    auto* rotulo = new QLabel(tr("Diagrama:"), central);
    selector_ = new QComboBox(central);
    selector_->setObjectName(QStringLiteral("cBDiagrama"));
    // The item data carries the chart's number, with -1 for all of them, and is what the rest of
    // the window looks up and passes on.
    selector_->addItem(tr("Todos"), -1);
    for (int d = 0; d < DIAGRAMA_NUM; ++d) {
        selector_->addItem(QString::fromLatin1(diagramas[d].nombre), d);
        // The first entry shows all the charts, so chart d sits at index d + 1.
        selector_->setItemData(d + 1, plano_proposito(diagramas[d].proposito), Qt::ToolTipRole);
    }
    rotulo->setBuddy(selector_);
    arriba->addWidget(rotulo);
    arriba->addWidget(selector_);
    auto* leyenda = new QLabel(
        tr("Etapa marcada: rellena y con su marca (punto). Transición franqueada en el último "
           "escaneo: barra naranja con flecha. Con la etapa de origen marcada, cada literal lleva "
           "\u2713 si se cumple o \u2717 en negrita si bloquea. Pulse una transición para ver sus "
           "literales."),
        central);
    leyenda->setWordWrap(true);
    arriba->addWidget(leyenda, 1);
    columna->addLayout(arriba);

    auto* divisor = new QSplitter(Qt::Vertical, central);
    auto* horizontal = new QSplitter(Qt::Horizontal, divisor);
    desplazable_ = new QScrollArea(horizontal);
    desplazable_->setObjectName(QStringLiteral("saDiagramas"));
    desplazable_->setBackgroundRole(QPalette::Base);
    vista_ = new VistaGrafcet(franqueos);
    // The scroll area takes ownership of the view here. It is not set resizable, unlike the
    // chronogram's, so the view keeps the size it has at its scale and the area scrolls over it.
    desplazable_->setWidget(vista_);
    // Wheel and resize events of a scroll area arrive at its viewport, so that is where
    // eventFilter has to listen.
    desplazable_->viewport()->installEventFilter(this);
    detalle_ = new QTextBrowser(horizontal);
    detalle_->setObjectName(QStringLiteral("txtDetalle"));
    detalle_->setMinimumWidth(260);
    horizontal->addWidget(desplazable_);
    horizontal->addWidget(detalle_);
    horizontal->setStretchFactor(0, 4);
    horizontal->setStretchFactor(1, 1);

    // The chronogram's rows scroll; its time axis stays under them.
    auto* bajo = new QWidget(divisor);
    auto* pila = new QVBoxLayout(bajo);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(0);
    auto* filas = new QScrollArea(bajo);
    filas->setObjectName(QStringLiteral("saCronograma"));
    filas->setWidgetResizable(true);
    cronograma_ = new Cronograma(historia_);
    filas->setWidget(cronograma_);
    eje_ = new EjeCronograma(*cronograma_, bajo);
    pila->addWidget(filas, 1);
    pila->addWidget(eje_);
    divisor->addWidget(horizontal);
    divisor->addWidget(bajo);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({640, 220});
    columna->addWidget(divisor, 1);
    setCentralWidget(central);

    // Connected after the selector is filled: the first item added to an empty combo box becomes
    // current and would otherwise emit this signal before the window is complete.
    connect(selector_, &QComboBox::currentIndexChanged, this,
            [this](int i) { ventanagrafcet_mostrar(selector_->itemData(i).toInt()); });
    connect(vista_, &VistaGrafcet::vistagrafcet_transicionElegida, this, [this](int d, int t) {
        ventanagrafcet_detalle();
        // Picked by keyboard, it may lie out of view.
        if (const plano_diagrama* p = vista_->vistagrafcet_plano_de(d))
            for (const plano_transicion& pt : p->transiciones)
                if (pt.transicion == t) {
                    // The layout is in page coordinates, while ensureVisible wants the view's
                    // pixels. Half the size plus 20 as margin around the centre brings in the
                    // whole rectangle with some air: a width of 60 gives a margin of 50 on each
                    // side.
                    const QRect r = vista_->vistagrafcet_en_pantalla(pt.sensible);
                    desplazable_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20,
                                                r.height() / 2 + 20);
                }
    });
    nombrar_para_el_teclado(filas);
    // The selector already stands at this entry, so the call goes straight to drawing instead of
    // passing through the signal.
    ventanagrafcet_mostrar(-1);
    colocar();
}

// Tab goes from the chart selector to the charts, the literals and the
// chronogram; each says what it is and how the keys work on it.
void VentanaGrafcet::nombrar_para_el_teclado(QScrollArea* filas)
{
    // The scroll areas pass the focus on to what they show.
    desplazable_->setFocusPolicy(Qt::NoFocus);
    filas->setFocusPolicy(Qt::NoFocus);
    struct Nombre {
        QWidget* widget;
        QString nombre, descripcion;
    };
    const Nombre nombres[] = {
        {selector_, tr("Diagrama"), tr("El diagrama que se muestra, o todos")},
        {vista_, tr("Diagramas Grafcet"),
         tr("Las flechas eligen la transición siguiente o la anterior y muestran sus literales; "
            "Escape no elige ninguna. Ctrl+más y Ctrl+menos cambian el tamaño, Ctrl+0 los "
            "muestra enteros")},
        {detalle_, tr("Literales de la transición"),
         tr("Cada literal de la transición elegida con su valor actual y si se cumple")},
        {cronograma_, tr("Cronograma"),
         tr("Las señales del diagrama en los últimos 30 s. Las flechas llevan el cursor un "
            "escaneo atrás o adelante (con Mayúsculas, diez); Inicio y Fin al primero y al "
            "último; Escape lo quita")},
    };
    for (const Nombre& n : nombres) {
        n.widget->setAccessibleName(n.nombre);
        n.widget->setAccessibleDescription(n.descripcion);
    }
    // Each call puts its second widget right after its first, so the chain has to be built in this
    // order.
    setTabOrder(selector_, vista_);
    setTabOrder(vista_, detalle_);
    setTabOrder(detalle_, cronograma_);
}

// Restores the remembered geometry, or takes the preferred size centred on the screen when there
// is none or it cannot be read. A restored window is fitted again to the screen's free area, which
// may have shrunk since; a maximized or full-screen one is left alone, as its size is not its own
// to choose.
void VentanaGrafcet::colocar()
{
    const QByteArray recordada = ajustes().value(QLatin1String(kClaveGeometria)).toByteArray();
    // What restoreGeometry cannot read leaves the window as it was.
    if (!recordada.isEmpty() && restoreGeometry(recordada)) {
        // On the screen it was on, where that is still there.
        if (!isMaximized() && !isFullScreen())
            setGeometry(ventanagrafcet_geometria(screen()->availableGeometry(), geometry()));
        return;
    }
    setGeometry(ventanagrafcet_geometria(screen()->availableGeometry()));
}

void VentanaGrafcet::recordar_geometria() const
{
    ajustes().setValue(QLatin1String(kClaveGeometria), saveGeometry());
}

void VentanaGrafcet::closeEvent(QCloseEvent* evento)
{
    // Saved while the window still has the geometry the user left it with, before the base class
    // handles the closing.
    recordar_geometria();
    QMainWindow::closeEvent(evento);
}

VentanaGrafcet::~VentanaGrafcet() = default;

// Shows one chart, or all with -1. If the selector stands elsewhere it is moved first, and its
// signal calls this method again with the index already matching, so the drawing below runs once.
// A number the selector does not hold gives index -1 and goes straight to the view.
void VentanaGrafcet::ventanagrafcet_mostrar(int diagrama)
{
    const int i = selector_->findData(diagrama);
    if (i >= 0 && i != selector_->currentIndex()) {
        selector_->setCurrentIndex(i);  // comes back here through the signal
        return;
    }
    vista_->vistagrafcet_mostrar(diagrama);
    // The new charts need their rows set for the current scale or fit before anything is looked up
    // or scrolled to.
    reordenar();
    cronograma_->cronograma_mostrar(diagrama);
    // A picked transition whose chart is no longer on the page is dropped, so that the detail
    // panel does not go on explaining something that cannot be seen.
    if (vista_->vistagrafcet_elegida_diagrama() >= 0 && !vista_->vistagrafcet_plano_de(vista_->vistagrafcet_elegida_diagrama()))
        vista_->vistagrafcet_elegir(-1, -1);
}

// Brings the window forward on the stage behind an alarm, picks a transition that leaves it and
// scrolls the stage into view. Returns false, with nothing changed, for a number out of range or
// an alarm that is not of the stage type. The range is tested first because the definition is
// looked up by that number.
bool VentanaGrafcet::ventanagrafcet_ver_alarma(int alarma)
{
    if (alarma < 0 || alarma >= ALARMAS_NUM || alarmas_definicion(alarma).tipo != ALARMA_ETAPA)
        return false;
    const alarma_definicion& d = alarmas_definicion(alarma);
    show();
    raise();
    activateWindow();
    ventanagrafcet_mostrar(d.diagrama);
    // Needed when the window was already open, since show() then brings no showEvent to refresh
    // the view.
    vista_->vistagrafcet_refrescar();
    const diagrama& g = diagramas[d.diagrama];
    // Takes the first transition that starts at the stage, in table order; a stage with none
    // leaves the pick as it was.
    for (int t = 0; t < g.num_transiciones; ++t)
        if (g.transiciones[t].origen == d.etapa) {
            vista_->vistagrafcet_elegir(d.diagrama, t);
            break;
        }
    if (const plano_diagrama* p = vista_->vistagrafcet_plano_de(d.diagrama))
        for (const plano_etapa& e : p->etapas)
            if (e.etapa == d.etapa) {
                // Done after the pick, so that the alarm's stage has the last say on where the
                // charts are scrolled.
                const QRect r = vista_->vistagrafcet_en_pantalla(VistaGrafcet::vistagrafcet_marco_alarma(e));
                desplazable_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20,
                                            r.height() / 2 + 20);
            }
    vista_->setFocus(Qt::OtherFocusReason);
    return true;
}

// Zoom by keys and menu; Ctrl with the wheel goes through eventFilter.
void VentanaGrafcet::crear_menu_ver()
{
    QMenu* ver = menuBar()->addMenu(tr("&Ver"));
    ver->setObjectName(QStringLiteral("menuVer"));
    struct Orden {
        const char* nombre;
        QString texto;
        QList<QKeySequence> atajos;
        std::function<void()> hacer;
    };
    const Orden ordenes[] = {
        {"actionAmpliar", tr("Ampliar"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         [this] { ventanagrafcet_zoom(kPasoZoom); }},
        {"actionReducir", tr("Reducir"), {QKeySequence::ZoomOut},
         [this] { ventanagrafcet_zoom(1 / kPasoZoom); }},
        {"actionAjustar", tr("Ajustar a la ventana"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
         [this] { ventanagrafcet_ajustar(); }},
        // Ctrl+1 ... Ctrl+5 are the scan speeds, in every window.
        {"actionTamanoReal", tr("Tamaño real"), {},
         [this] { ventanagrafcet_tamano_real(); }},
    };
    // An entry with an empty list of shortcuts is reached by the menu alone.
    for (const Orden& o : ordenes) {
        QAction* a = ver->addAction(o.texto);
        a->setObjectName(QLatin1String(o.nombre));
        a->setShortcuts(o.atajos);
        connect(a, &QAction::triggered, this, o.hacer);
    }
}

// Lays the rows out again for the room there is, either fitted whole or at the current scale. It
// runs after each change of charts, scale, mode or viewport size.
void VentanaGrafcet::reordenar()
{
    if (ajustada) {
        // maximumViewportSize is the room without scroll bars, so it stays the same whether they
        // are showing or not, and fitting cannot set off a chain of resizes.
        vista_->vistagrafcet_encajar(desplazable_->maximumViewportSize());
        return;
    }
    // With room for a vertical scroll bar, so that its coming and going does
    // not move the rows again.
    const int ancho = desplazable_->maximumViewportSize().width() -
                      desplazable_->verticalScrollBar()->sizeHint().width();
    // The row width is wanted in page units, so the pixels are divided by the scale: 800 pixels at
    // 1.25 hold rows 640 wide.
    vista_->vistagrafcet_ordenar(ancho / vista_->vistagrafcet_escala());
}

// Changes the scale by a factor while holding the page point under en, given in viewport pixels; a
// negative x means the centre. With the scroll bar at 300, en at 100 and scale 1, the page point
// is 400; at 1.25 it lies at 500, so the bar goes to 400.
void VentanaGrafcet::ventanagrafcet_zoom(qreal factor, QPoint en)
{
    if (en.x() < 0)
        en = desplazable_->viewport()->rect().center();
    QScrollBar* h = desplazable_->horizontalScrollBar();
    QScrollBar* v = desplazable_->verticalScrollBar();
    const qreal antes = vista_->vistagrafcet_escala();
    const QPointF en_pagina = (QPointF(h->value(), v->value()) + en) / antes;
    // Must be cleared before reordenar, which would otherwise fit the charts again and undo the
    // new scale.
    ajustada = false;
    vista_->vistagrafcet_escalar(antes * factor);
    reordenar();
    // The scale is read back from the view, so the scroll position follows the one really in use.
    // It comes after reordenar because the scroll bars' ranges depend on the new page size.
    const QPointF despues = en_pagina * vista_->vistagrafcet_escala() - en;
    h->setValue(qRound(despues.x()));
    v->setValue(qRound(despues.y()));
}

void VentanaGrafcet::ventanagrafcet_ajustar()
{
    // Fitting is a lasting mode: each later resize fits the charts again, until a zoom ends it.
    ajustada = true;
    reordenar();
}

void VentanaGrafcet::ventanagrafcet_tamano_real()
{
    // The inverse of the current scale as factor brings the scale to 1, and going through the zoom
    // keeps the centre in place and ends the fitting.
    ventanagrafcet_zoom(1 / vista_->vistagrafcet_escala());
}

// Reorders the rows when the charts' viewport is resized and turns Ctrl with the wheel into zoom.
// Resizes and plain wheel turns are passed on, so the scroll area still handles them.
bool VentanaGrafcet::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == desplazable_->viewport()) {
        if (evento->type() == QEvent::Resize) {
            reordenar();
        } else if (evento->type() == QEvent::Wheel) {
            auto* rueda = static_cast<QWheelEvent*>(evento);
            if (rueda->modifiers() & Qt::ControlModifier) {
                // May be a fraction on fine wheels and touchpads. As an exponent it makes small
                // turns add up to whole notches: 120 gives 1.25, 60 gives about 1.118 and -120
                // gives 0.8.
                const qreal muescas = rueda->angleDelta().y() / qreal(kMuescaRueda);
                if (muescas != 0)
                    ventanagrafcet_zoom(std::pow(kPasoZoom, muescas), rueda->position().toPoint());
                // Swallowed even without vertical movement, so that the charts never scroll while
                // Ctrl is held.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(objeto, evento);
}

// The history is emptied first, so that the chronogram restarts from an empty one.
void VentanaGrafcet::ventanagrafcet_vaciar_historia()
{
    historia_.historia_vaciar();
    cronograma_->cronograma_reiniciar();
}

// Writes the charts to the file and reports the outcome through the message signal as well as the
// return value; on failure the message carries the exporter's own text.
bool VentanaGrafcet::ventanagrafcet_exportar_plcopen(const QString& fichero)
{
    std::string error;
    if (!plcopen_exportar(fichero.toStdString(), &error)) {
        emit ventanagrafcet_mensaje(Qt::red, tr("Exportación PLCopen fallida: %1").arg(QString::fromStdString(error)));
        return false;
    }
    emit ventanagrafcet_mensaje(Qt::blue, tr("Diagramas exportados a %1 (PLCopen XML)").arg(fichero));
    return true;
}

// Catches up with the scans that went undrawn while the window was hidden.
void VentanaGrafcet::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    vista_->vistagrafcet_refrescar();
    ventanagrafcet_detalle();
}

void VentanaGrafcet::ventanagrafcet_escaneo()
{
    traza_muestra muestra;
    traza_tomar(muestra);
    ventanagrafcet_escaneo(muestra);
}

// The sample enters the history even when the window is hidden, so the chronogram has no gap for
// that time once it is shown.
void VentanaGrafcet::ventanagrafcet_escaneo(const traza_muestra& muestra)
{
    historia_.historia_anadir(escaneo_actual(), muestra);
    ventanagrafcet_refrescar();
}

void VentanaGrafcet::ventanagrafcet_refrescar()
{
    if (!isVisible())
        return;
    vista_->vistagrafcet_refrescar();
    cronograma_->cronograma_refrescar();
    ventanagrafcet_detalle();
}

// The literals of the transition picked, each with the value it looks at
// now and whether it holds.
void VentanaGrafcet::ventanagrafcet_detalle()
{
    // A negative chart number means nothing is picked, and the panel then shows a hint instead of
    // a table.
    const int id = vista_->vistagrafcet_elegida_diagrama(), t = vista_->vistagrafcet_elegida_transicion();
    QString html;
    if (id < 0) {
        html = tr("<p>Pulse la barra o el texto de una transición para ver sus literales con los "
                  "valores actuales del almacén.</p>");
    } else {
        const explicacion_transicion x = explicacion_calcular(id, t);
        html = tr("<p><b>%1</b>: transición E%2 &rarr; E%3</p>").arg(QString::fromLatin1(diagramas[id].nombre)).arg(x.origen).arg(x.destino);
        html += x.validada ? tr("<p>Validada: la etapa E%1 está marcada.</p>").arg(x.origen)
                           : tr("<p>No validada: la etapa E%1 no está marcada.</p>").arg(x.origen);
        html += tr("<table cellspacing='0' cellpadding='3' border='1'><tr><th>Literal</th><th>Valor "
                   "actual</th><th>Estado</th></tr>");
        for (const explicacion_literal& l : x.literales) {
            QString valor;
            // Each kind of literal shows what it looks at: a cell's name and value, the seconds
            // since activation, or whether a stop was crossed. Timers are numbered from 1 on
            // screen, so index 0 reads TIM1.
            switch (l.literal->tipo) {
            case LITERAL_CELDA:
                valor = QStringLiteral("%1 = %2").arg(QString::fromLatin1(datos_celdas[l.literal->celda].nombre),
                                                       QString::fromStdString(l.valor));
                break;
            case LITERAL_TIEMPO:
                valor = tr("%1 s desde la activación (TIM%2)").arg(l.visto).arg(l.literal->temporizador + 1);
                break;
            case LITERAL_SIN_PARADA:
                valor = l.visto ? tr("parada franqueada en esta evaluación") : tr("ninguna parada");
                break;
            }
            // The texts are escaped because a comparison such as < would be read as markup. All
            // three go in through one arg call, so a % with a digit inside one of them is not
            // taken for a place marker.
            html += QStringLiteral("<tr><td><tt>%1</tt></td><td><tt>%2</tt></td><td>%3</td></tr>")
                        .arg(QString::fromStdString(l.texto).toHtmlEscaped(),
                             valor.toHtmlEscaped(),
                             l.cumple ? tr("<span style='color:#007d28'>\u2713 se cumple</span>")
                                      : tr("<b style='color:#be0000'>\u2717 bloquea</b>"));
        }
        html += QStringLiteral("</table>");
        html += x.cumple ? tr("<p>La receptividad se cumple.</p>") : tr("<p>La receptividad no se cumple.</p>");
    }
    // This runs at every scan while the window is visible, and setHtml replaces the whole
    // document, losing the reader's selection and scroll position. Unchanged text is therefore
    // left alone.
    if (html == texto_detalle)
        return;
    texto_detalle = html;
    detalle_->setHtml(html);
}
