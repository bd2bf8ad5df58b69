#include "simTDdialog.h"

#include <QAction>
#include <QHideEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <QIcon>
#include <QToolButton>
#include <QVariant>

#include <array>

#include "ajustes_fichero.h"
#include "cache_imagenes.h"
#include "datos.h"
#include "densidad.h"
#include "diario_ventanas.h"
#include "planta.h"
#include "ui_simTDdialog.h"

namespace {

// A bound line: its button on the form and the store cell behind it, read
// and written as the raw 0 (ON) / 1 (OFF) value.
struct LineaTarjeta
{
    QPushButton* Ui::TarjetaDatos::*boton;
    int (*consultar)();
    void (*almacenar)(int valor);
    const char* nombreBoton;
    const char* senal;
};

// Line P<port>.<n> -> button pbP<port><n>, in the refresh order. P1.0, P2.0
// and P2.7 are wired to nothing and stay out.
#define TARJETA_LINEAS(X)                                                                  \
    X(pbP00, sensor_calidad)                                                               \
    X(pbP01, fc1) X(pbP02, fc2) X(pbP03, fc3) X(pbP04, fc4) X(pbP05, fc5) X(pbP06, fc6)    \
    X(pbP07, fc7)                                                                          \
    X(pbP11, fc11) X(pbP12, fc12) X(pbP13, fc13) X(pbP14, fc14) X(pbP15, fc15)             \
    X(pbP16, fc16) X(pbP17, fc17)                                                          \
    X(pbP21, fc21) X(pbP22, fc22) X(pbP23, fc23) X(pbP24, fc24) X(pbP25, fc25)             \
    X(pbP26, fc26)

#define TARJETA_FILA(boton, senal)                                                         \
    {&Ui::TarjetaDatos::boton, []() -> int { return datos_consultar_##senal(); },          \
     [](int valor) { datos_almacenar_##senal(static_cast<senal>(valor)); }, #boton, #senal},

const LineaTarjeta lineas[] = {TARJETA_LINEAS(TARJETA_FILA)};

#undef TARJETA_FILA

// The lines' cells side by side, for the refresh that reads them all five
// times a second, shown or hidden.
#define TARJETA_CELDA(boton, senal) CELDA_##senal,
const int celdas_lineas[] = {TARJETA_LINEAS(TARJETA_CELDA)};
#undef TARJETA_CELDA
static_assert(std::size(celdas_lineas) == std::size(lineas), "one cell per line");

// From the img folder of the working directory through the picture cache,
// never from the bundle.
const char* const LED_VERDE = "./img/led_verde.png";
const char* const LED_ROJO = "./img/led_rojo.png";

// What the last LED refresh showed: the panel, its lines' values, the
// store's count of writes and the picture cache's generation. A refresh that
// would show the same is skipped; a new panel forgets it.
struct UltimoRefresco
{
    const TarjetaDatos* panel = nullptr;
    std::array<int, std::size(lineas)> valores{};
    unsigned escrituras = 0;  // the store's count of writes then: none since, nothing to read
    unsigned generacion = 0;
    bool planta = false;       // plant mode then
    unsigned cambios = 0;      // the plant's count of changes then (a release writes nothing)
    unsigned forzadas = 0;     // a bit per line forced, by the lines' order
};

UltimoRefresco ultimoRefresco;

void alternar(QPushButton* Ui::TarjetaDatos::*boton)
{
    for (const LineaTarjeta& linea : lineas) {
        if (linea.boton != boton)
            continue;
        const int valor = linea.consultar();
        if (valor != DATOS_ON && valor != DATOS_OFF)
            return;
        // In plant mode the line is forced over the plant, journaled as such.
        const int celda = datos_buscar_celda(linea.senal);
        if (planta_activa()) {
            planta_forzar(celda, valor == DATOS_OFF, diario_tarjeta());
            return;
        }
        linea.almacenar(valor == DATOS_ON ? DATOS_OFF : DATOS_ON);
        diario_ventanas_entrada(diario_tarjeta(), linea.senal, valor == DATOS_OFF);
        return;
    }
}

// --- For screen readers: each line button says which line it is, the signal
// on it and its state, "fc3, final de carrera, ON"; the description says
// what the signal means on the machine.

// "pbP03" -> "P0.3".
QString linea_puerto(const char* boton)
{
    return QStringLiteral("P%1.%2")
        .arg(QChar::fromLatin1(boton[3]))
        .arg(QChar::fromLatin1(boton[4]));
}

// What a signal of the panel tells, from its name: the quality sensor, or a
// limit switch fc1-fc7 (tile at station 1-6, at the discard), fc11-fc16
// (stacker down), fc17 (pile at the conveyor's end), fc21-fc26 (stacker up).
QString senal_tipo(const QByteArray& senal)
{
    if (senal == "sensor_calidad")
        return TarjetaDatos::tr("sensor de calidad");
    return TarjetaDatos::tr("final de carrera");
}

QString senal_significado(const QByteArray& senal)
{
    if (senal == "sensor_calidad")
        return TarjetaDatos::tr("azulejo en el punto de inspección");
    const int n = senal.mid(2).toInt();
    if (n == 7)
        return TarjetaDatos::tr("azulejo ante el empujador de descarte");
    if (n == 17)
        return TarjetaDatos::tr("pila al final de la cinta de salida");
    if (n > 20)
        return TarjetaDatos::tr("apilador %1 arriba").arg(n - 20);
    if (n > 10)
        return TarjetaDatos::tr("apilador %1 abajo").arg(n - 10);
    return TarjetaDatos::tr("azulejo ante el apilador %1").arg(n);
}

QString descripcion_linea(const LineaTarjeta& linea)
{
    return TarjetaDatos::tr("Línea %1 de la tarjeta: %2. La tecla Espacio la conmuta")
        .arg(linea_puerto(linea.nombreBoton), senal_significado(linea.senal));
}

// Who forced a line, in the panel's words.
QString quien_fuerza(const diario_origen& origen)
{
    switch (origen.tipo) {
    case ORIGEN_TARJETA: return TarjetaDatos::tr("la tarjeta");
    case ORIGEN_MODBUS: return TarjetaDatos::tr("un cliente Modbus");
    case ORIGEN_ESCENARIO:
    case ORIGEN_REPETICION: return TarjetaDatos::tr("un escenario");
    case ORIGEN_PANEL: return TarjetaDatos::tr("el panel del operador");
    default: return TarjetaDatos::tr("el programa");
    }
}

// The name follows the signal and its forcing; it is set only when either
// has changed. A forced line has a frame of its own, and says so to screen
// readers, with who forced it and how to release it.
void lineas_nombrar(QPushButton* boton, const LineaTarjeta& linea, int valor, bool forzada = false)
{
    const int estado_visto = valor * 2 + (forzada ? 1 : 0);
    const QVariant anterior = boton->property("ziral_estado");
    if (anterior.isValid() && anterior.toInt() == estado_visto)
        return;
    const bool forzada_antes = anterior.isValid() && (anterior.toInt() & 1);
    boton->setProperty("ziral_estado", estado_visto);
    const QString estado = valor == DATOS_ON    ? QStringLiteral("ON")
                           : valor == DATOS_OFF ? QStringLiteral("OFF")
                                                : QString::number(valor);
    const QString nombre = TarjetaDatos::tr("%1, %2, %3")
                               .arg(QString::fromLatin1(linea.senal), senal_tipo(linea.senal), estado);
    boton->setAccessibleName(forzada ? TarjetaDatos::tr("%1, forzada").arg(nombre) : nombre);
    if (!forzada && !forzada_antes)
        return;
    if (forzada) {
        const int celda = datos_buscar_celda(linea.senal);
        const QString por = TarjetaDatos::tr("Forzada a %1 por %2; Supr la libera")
                                .arg(estado, quien_fuerza(planta_origen_forzado(celda)));
        boton->setAccessibleDescription(descripcion_linea(linea) + QStringLiteral(". ") + por);
        boton->setToolTip(por);
        boton->setStyleSheet(QStringLiteral("QPushButton { border: 3px solid #e69500; border-radius: 3px; }"));
    } else {
        boton->setAccessibleDescription(descripcion_linea(linea));
        boton->setToolTip(QString());
        boton->setStyleSheet(QString());
    }
}

// Names and descriptions of the 24 line buttons: all first as wired to
// nothing, then each wired line its own, with the state the store holds now.
void lineas_describir(TarjetaDatos* panel)
{
    for (QPushButton* boton : panel->findChildren<QPushButton*>()) {
        const QByteArray nombre = boton->objectName().toLatin1();
        boton->setAccessibleName(
            TarjetaDatos::tr("%1, sin conectar").arg(linea_puerto(nombre.constData())));
        boton->setAccessibleDescription(
            TarjetaDatos::tr("Línea %1 de la tarjeta, sin señal en esta máquina")
                .arg(linea_puerto(nombre.constData())));
    }
    for (const LineaTarjeta& linea : lineas) {
        QPushButton* boton = panel->ui->*linea.boton;
        boton->setAccessibleDescription(descripcion_linea(linea));
        lineas_nombrar(boton, linea, linea.consultar());
    }
}

} // namespace

namespace {

const char* const kClaveSitio = "tarjeta/posicion";
constexpr int kHueco = 4;  // pixels between the main window's frame and the panel's

} // namespace

QPoint simTDdialog_sitio(const QRect& disponible, const QRect& principal, const QSize& panel,
                         const std::optional<QPoint>& dejada)
{
    const auto dentro = [&](QPoint p) {
        p.setX(std::clamp(p.x(), disponible.left(), std::max(disponible.left(), disponible.right() + 1 - panel.width())));
        p.setY(std::clamp(p.y(), disponible.top(), std::max(disponible.top(), disponible.bottom() + 1 - panel.height())));
        return p;
    };
    if (panel.height() <= disponible.height()) {
        const int derecha = principal.right() + 1 + kHueco;
        if (derecha + panel.width() <= disponible.right() + 1)
            return dentro(QPoint(derecha, principal.top()));
        const int izquierda = principal.left() - kHueco - panel.width();
        if (izquierda >= disponible.left())
            return dentro(QPoint(izquierda, principal.top()));
    }
    if (dejada)
        return dentro(*dejada);
    return dentro(QPoint(disponible.right() + 1 - panel.width(), disponible.top()));
}

void TarjetaDatos::simTDdialog_mostrar_junto_a(const QWidget& principal)
{
    const bool nueva = !isVisible();
    if (nueva) {
        QSettings ajustes = ajustes_abrir();
        const QVariant guardada = ajustes.value(QLatin1String(kClaveSitio));
        std::optional<QPoint> dejada;
        if (guardada.canConvert<QPoint>() && guardada.isValid())
            dejada = guardada.toPoint();
        // The frame's size: the window's own once it has been shown, else
        // its size with the frame the main window has.
        const QMargins marco(principal.geometry().left() - principal.frameGeometry().left(),
                             principal.geometry().top() - principal.frameGeometry().top(),
                             principal.frameGeometry().right() - principal.geometry().right(),
                             principal.frameGeometry().bottom() - principal.geometry().bottom());
        const QSize panel = frameGeometry().size().isValid() && testAttribute(Qt::WA_WState_Created)
                                ? frameGeometry().size()
                                : size().grownBy(marco);
        const QRect disponible = principal.screen()->availableGeometry();
        colocando_ = true;
        move(simTDdialog_sitio(disponible, principal.frameGeometry(), panel, dejada));
        colocando_ = false;
    }
    show();
    raise();
    activateWindow();
}

void TarjetaDatos::recordar_sitio()
{
    if (colocando_)
        return;
    ajustes_abrir().setValue(QLatin1String(kClaveSitio), frameGeometry().topLeft());
}

void TarjetaDatos::moveEvent(QMoveEvent* evento)
{
    QDialog::moveEvent(evento);
    if (isVisible())
        recordar_sitio();
}

void TarjetaDatos::hideEvent(QHideEvent* evento)
{
    recordar_sitio();
    QDialog::hideEvent(evento);
}

TarjetaDatos::TarjetaDatos(QWidget* parent)
    : QDialog(parent), ui(new Ui::TarjetaDatos), my_timer(nullptr)
{
    ui->setupUi(this);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Tarjeta de Adquisición de Datos"));
    densidad_etiqueta(ui->img_tarjeta, QStringLiteral(":/img/Ni USB-6008.png"));
    lineas_describir(this);
    ultimoRefresco = UltimoRefresco{};

    // In plant mode a line forced from here or by a Modbus client is
    // released with its button's Supr (or its context menu), all at once
    // with the panel's own button or Ctrl+Supr (made when plant mode first
    // shows here).
    for (const LineaTarjeta& linea : lineas) {
        QPushButton* boton = ui->*linea.boton;
        const int celda = datos_buscar_celda(linea.senal);
        auto* liberar = new QAction(tr("Liberar %1").arg(QString::fromLatin1(linea.senal)), boton);
        liberar->setObjectName(QStringLiteral("actionLiberar_") + QString::fromLatin1(linea.senal));
        liberar->setShortcut(QKeySequence(Qt::Key_Delete));
        liberar->setShortcutContext(Qt::WidgetShortcut);
        liberar->setEnabled(false);
        connect(liberar, &QAction::triggered, this, [this, celda] {
            planta_liberar(celda, diario_tarjeta());
            simTDdialog_timerActualizar();
        });
        boton->addAction(liberar);
    }

    my_timer = new QTimer(this);
    connect(my_timer, &QTimer::timeout, this, &TarjetaDatos::simTDdialog_timerActualizar);
    my_timer->start(200);
}

void TarjetaDatos::preparar_liberar_todas()
{
    liberar_todas = new QToolButton(this);
    liberar_todas->setObjectName(QStringLiteral("tbLiberarTodas"));
    liberar_todas->setText(tr("Liberar todas"));
    liberar_todas->setToolTip(tr("Libera todas las líneas forzadas (Ctrl+Supr)"));
    liberar_todas->setAccessibleName(tr("Liberar todas"));
    liberar_todas->setAccessibleDescription(
        tr("Libera todas las líneas forzadas: la planta vuelve a jugarlas. Atajo: Ctrl+Supr"));
    liberar_todas->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    liberar_todas->setGeometry(20, 460, 160, 26);
    liberar_todas->hide();
    connect(liberar_todas, &QToolButton::clicked, this, [this] {
        planta_liberar_todas(diario_tarjeta());
        simTDdialog_timerActualizar();
    });
}

TarjetaDatos::~TarjetaDatos()
{
    delete ui;
}

// A button is given an LED only when it shows another one: a new icon
// repaints the button even when nothing changes.
ZIRAL_CALIENTE void TarjetaDatos::simTDdialog_timerActualizar()
{
    const CacheImagenesLote lote;
    const bool planta = planta_activa();
    const unsigned cambios = planta ? ::planta().cambios : 0;
    if (ultimoRefresco.panel == this && ultimoRefresco.escrituras == datos_escrituras()
        && ultimoRefresco.generacion == lote.generacion() && ultimoRefresco.planta == planta
        && ultimoRefresco.cambios == cambios)
        return;
    UltimoRefresco ahora{this, {}, datos_escrituras(), lote.generacion(), planta, cambios, 0};
    for (std::size_t i = 0; i < std::size(lineas); ++i) {
        ahora.valores[i] = datos_consultar(celdas_lineas[i]);
        if (planta && planta_forzada(celdas_lineas[i]))
            ahora.forzadas |= 1u << i;
    }
    if (ultimoRefresco.panel == this && ultimoRefresco.valores == ahora.valores
        && ultimoRefresco.generacion == ahora.generacion && ultimoRefresco.planta == planta
        && ultimoRefresco.forzadas == ahora.forzadas) {
        ultimoRefresco.escrituras = ahora.escrituras;
        ultimoRefresco.cambios = ahora.cambios;
        return;
    }
    const bool modo_cambiado = ultimoRefresco.panel != this || ultimoRefresco.planta != planta
                               || ultimoRefresco.forzadas != ahora.forzadas;
    ultimoRefresco = ahora;
    if (modo_cambiado && planta && !liberar_todas)
        preparar_liberar_todas();
    if (modo_cambiado) {
        if (liberar_todas)
            liberar_todas->setVisible(planta);
        if (liberar_todas)
            liberar_todas->setEnabled(ahora.forzadas != 0);
        for (std::size_t i = 0; i < std::size(lineas); ++i) {
            QPushButton* boton = ui->*lineas[i].boton;
            boton->setContextMenuPolicy(planta ? Qt::ActionsContextMenu : Qt::DefaultContextMenu);
            for (QAction* a : boton->actions())
                a->setEnabled(ahora.forzadas & (1u << i));
        }
    }

    const QIcon verde = cache_imagenes_cargar_icono(QString::fromLatin1(LED_VERDE));
    const QIcon rojo = cache_imagenes_cargar_icono(QString::fromLatin1(LED_ROJO));
    for (std::size_t i = 0; i < std::size(lineas); ++i) {
        const int valor = ahora.valores[i];
        const QIcon* led = valor == DATOS_ON ? &verde : valor == DATOS_OFF ? &rojo : nullptr;
        QPushButton* boton = ui->*lineas[i].boton;
        if (led && boton->icon().cacheKey() != led->cacheKey())
            boton->setIcon(*led);
        lineas_nombrar(boton, lineas[i], valor, ahora.forzadas & (1u << i));
    }
}

// A line forced shows so at once, with its release.
#define TARJETA_SLOT(boton, senal)                    \
    void TarjetaDatos::on_##boton##_clicked()         \
    {                                                 \
        alternar(&Ui::TarjetaDatos::boton);           \
        if (planta_activa())                          \
            simTDdialog_timerActualizar();            \
    }
TARJETA_LINEAS(TARJETA_SLOT)
#undef TARJETA_SLOT

// P1.0 carries no signal on this machine.
void TarjetaDatos::on_pbP10_clicked() {}
