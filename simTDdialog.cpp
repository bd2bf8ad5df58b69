#include "simTDdialog.h"

#include <QIcon>

#include <array>

#include "cache_imagenes.h"
#include "datos.h"
#include "ui_simTDdialog.h"

namespace {

// A bound line: its button on the form and the store cell behind it, read
// and written as the raw 0 (ON) / 1 (OFF) value.
struct LineaTarjeta
{
    QPushButton* Ui::TarjetaDatos::*boton;
    int (*consultar)();
    void (*almacenar)(int valor);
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
     [](int valor) { datos_almacenar_##senal(static_cast<senal>(valor)); }},

const LineaTarjeta lineas[] = {TARJETA_LINEAS(TARJETA_FILA)};

#undef TARJETA_FILA

// From the img folder of the working directory through the picture cache,
// never from the bundle.
const char* const LED_VERDE = "./img/led_verde.png";
const char* const LED_ROJO = "./img/led_rojo.png";

// What the last LED refresh showed: the panel, its lines' values and the
// picture cache's generation. A refresh that would show the same is skipped;
// a new panel forgets it.
struct UltimoRefresco
{
    const TarjetaDatos* panel = nullptr;
    std::array<int, std::size(lineas)> valores{};
    unsigned generacion = 0;
};

UltimoRefresco ultimoRefresco;

void alternar(QPushButton* Ui::TarjetaDatos::*boton)
{
    for (const LineaTarjeta& linea : lineas) {
        if (linea.boton != boton)
            continue;
        const int valor = linea.consultar();
        if (valor == DATOS_ON)
            linea.almacenar(DATOS_OFF);
        else if (valor == DATOS_OFF)
            linea.almacenar(DATOS_ON);
        return;
    }
}

} // namespace

TarjetaDatos::TarjetaDatos(QWidget* parent)
    : QDialog(parent), ui(new Ui::TarjetaDatos), my_timer(nullptr)
{
    ui->setupUi(this);
    setSizeGripEnabled(true);
    setWindowTitle(QString::fromUtf8("Tarjeta de Adquisición de Datos"));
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
void TarjetaDatos::simTDdialog_timerActualizar()
{
    const CacheImagenesLote lote;
    UltimoRefresco ahora{this, {}, lote.generacion()};
    for (std::size_t i = 0; i < std::size(lineas); ++i)
        ahora.valores[i] = lineas[i].consultar();
    if (ultimoRefresco.panel == this && ultimoRefresco.valores == ahora.valores
        && ultimoRefresco.generacion == ahora.generacion)
        return;
    ultimoRefresco = ahora;

    const QIcon verde = cache_imagenes_cargar_icono(QString::fromLatin1(LED_VERDE));
    const QIcon rojo = cache_imagenes_cargar_icono(QString::fromLatin1(LED_ROJO));
    for (std::size_t i = 0; i < std::size(lineas); ++i) {
        const int valor = ahora.valores[i];
        const QIcon* led = valor == DATOS_ON ? &verde : valor == DATOS_OFF ? &rojo : nullptr;
        QPushButton* boton = ui->*lineas[i].boton;
        if (led && boton->icon().cacheKey() != led->cacheKey())
            boton->setIcon(*led);
    }
}

#define TARJETA_SLOT(boton, senal) \
    void TarjetaDatos::on_##boton##_clicked() { alternar(&Ui::TarjetaDatos::boton); }
TARJETA_LINEAS(TARJETA_SLOT)
#undef TARJETA_SLOT

// P1.0 carries no signal on this machine.
void TarjetaDatos::on_pbP10_clicked() {}
