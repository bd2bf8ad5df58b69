#include "simTDdialog.h"

#include <QIcon>
#include <QVariant>

#include <array>

#include "cache_imagenes.h"
#include "datos.h"
#include "densidad.h"
#include "diario_ventanas.h"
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

// The name follows the signal; it is set only when the state has changed.
void lineas_nombrar(QPushButton* boton, const LineaTarjeta& linea, int valor)
{
    const QVariant anterior = boton->property("ziral_estado");
    if (anterior.isValid() && anterior.toInt() == valor)
        return;
    boton->setProperty("ziral_estado", valor);
    const QString estado = valor == DATOS_ON    ? QStringLiteral("ON")
                           : valor == DATOS_OFF ? QStringLiteral("OFF")
                                                : QString::number(valor);
    boton->setAccessibleName(TarjetaDatos::tr("%1, %2, %3")
                                 .arg(QString::fromLatin1(linea.senal),
                                      senal_tipo(linea.senal), estado));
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
        boton->setAccessibleDescription(
            TarjetaDatos::tr("Línea %1 de la tarjeta: %2. La tecla Espacio la conmuta")
                .arg(linea_puerto(linea.nombreBoton), senal_significado(linea.senal)));
        lineas_nombrar(boton, linea, linea.consultar());
    }
}

} // namespace

TarjetaDatos::TarjetaDatos(QWidget* parent)
    : QDialog(parent), ui(new Ui::TarjetaDatos), my_timer(nullptr)
{
    ui->setupUi(this);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Tarjeta de Adquisición de Datos"));
    densidad_etiqueta(ui->img_tarjeta, QStringLiteral(":/img/Ni USB-6008.png"));
    lineas_describir(this);
    ultimoRefresco = UltimoRefresco{};

    my_timer = new QTimer(this);
    connect(my_timer, &QTimer::timeout, this, &TarjetaDatos::simTDdialog_timerActualizar);
    my_timer->start(200);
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
    if (ultimoRefresco.panel == this && ultimoRefresco.escrituras == datos_escrituras()
        && ultimoRefresco.generacion == lote.generacion())
        return;
    UltimoRefresco ahora{this, {}, datos_escrituras(), lote.generacion()};
    for (std::size_t i = 0; i < std::size(lineas); ++i)
        ahora.valores[i] = datos_consultar(celdas_lineas[i]);
    if (ultimoRefresco.panel == this && ultimoRefresco.valores == ahora.valores
        && ultimoRefresco.generacion == ahora.generacion) {
        ultimoRefresco.escrituras = ahora.escrituras;
        return;
    }
    ultimoRefresco = ahora;

    const QIcon verde = cache_imagenes_cargar_icono(QString::fromLatin1(LED_VERDE));
    const QIcon rojo = cache_imagenes_cargar_icono(QString::fromLatin1(LED_ROJO));
    for (std::size_t i = 0; i < std::size(lineas); ++i) {
        const int valor = ahora.valores[i];
        const QIcon* led = valor == DATOS_ON ? &verde : valor == DATOS_OFF ? &rojo : nullptr;
        QPushButton* boton = ui->*lineas[i].boton;
        if (led && boton->icon().cacheKey() != led->cacheKey())
            boton->setIcon(*led);
        lineas_nombrar(boton, lineas[i], valor);
    }
}

#define TARJETA_SLOT(boton, senal) \
    void TarjetaDatos::on_##boton##_clicked() { alternar(&Ui::TarjetaDatos::boton); }
TARJETA_LINEAS(TARJETA_SLOT)
#undef TARJETA_SLOT

// P1.0 carries no signal on this machine.
void TarjetaDatos::on_pbP10_clicked() {}
