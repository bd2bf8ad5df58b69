#include "vistasupervision.h"

#include <QIcon>
#include <QPixmap>
#include <QVariant>

#include <algorithm>

#include "cache_imagenes.h"
#include "contadores.h"
#include "datos.h"
#include "escaneo.h"
#include "geometria.h"
#include "planta.h"
#include "teclado.h"
#include "ui_mainwindow.h"

// An item is given a picture or text only when it differs from the one it
// shows; positions and visibility are set freely, since the toolkit ignores a
// value an item already has.

namespace {

// Face of each operator button by the command it shows.
struct CaraBoton
{
    QPushButton* Ui::MainWindow::*boton;
    bool (*activo)();
    const char* fichero_activo;
    const char* fichero_inactivo;
};

const CaraBoton caras[] = {
    {&Ui::MainWindow::btMarcha, [] { return datos_consultar_marcha() == MARCHA_ON; },
     "button_green2.png", "button_green.png"},
    {&Ui::MainWindow::btParo, [] { return datos_consultar_paro() == PARO_ON; },
     "button_red2.png", "button_red.png"},
    {&Ui::MainWindow::btModo, [] { return datos_consultar_modo() == MANU; },
     "selector_1.png", "selector_0.png"},
};

// The face is handed to the button only when it is not the icon the button
// shows (the cache gives the same icon until its file changes): a new icon
// repaints the button even when nothing changes.
void poner_cara(QPushButton* boton, const char* fichero)
{
    const QIcon cara = icono_img(fichero);
    if (boton->icon().cacheKey() != cara.cacheKey())
        boton->setIcon(cara);
}

// Scene landmarks, in scene units (one per picture pixel, y downwards): the
// machine's geometry is the core's table, which the plant model moves by too.
constexpr qreal kYCinta = GEOMETRIA_Y_CINTA;                        // the tile on the infeed band
constexpr int kYPila = GEOMETRIA_Y_PILA;                            // top of a pile on its stacker
constexpr int kYApiladorArriba = GEOMETRIA_Y_APILADOR_ARRIBA;       // stacker at its upper rest
constexpr int kYApiladorAbajo = GEOMETRIA_Y_APILADOR_ABAJO;         // travel down ends here
constexpr int kAlturaAzulejo = GEOMETRIA_ALTURA_AZULEJO;            // the stacker sinks one tile per count
constexpr int kPilaLlena = GEOMETRIA_PILA_LLENA;
// Stacker y = step counter + this going down: from the full pile's height.
constexpr int kBajadaApilador = kYPila + kAlturaAzulejo * kPilaLlena;
// Stacker y = step counter + this going up: from just above the bottom.
constexpr int kSubidaApilador = kYApiladorAbajo - 3;
constexpr qreal kYPilaEvacuacion = GEOMETRIA_Y_PILA_EVACUACION;     // full pile on the outfeed rollers
constexpr int kXFinEvacuacion = GEOMETRIA_X_FIN_EVACUACION;         // the outfeed pile stops once past this x
constexpr int kPasoEvacuacion = 2;

// A lamp's corner, by the limit switch's index in the store's order.
constexpr int lx(int i) { return geometria_lampara(i).x; }
constexpr int ly(int i) { return geometria_lampara(i).y; }
// A station's pile column and stacker picture.
constexpr int columna(int n) { return geometria_columnas_pila[n - 1]; }
constexpr int apilador_x(int n) { return geometria_columnas_pila[n - 1] + GEOMETRIA_DESPLAZAMIENTO_APILADOR; }

// --- Scene set-up: one row per item, in creation order.

enum Visibilidad { kPorDefecto, kVisible, kOculto };

struct ElementoEscena {
    const char* contenido;  // picture path, or the text of a text item
    QGraphicsPixmapItem* ElementosEscena::*imagen;
    QGraphicsTextItem* ElementosEscena::*texto;
    qreal x, y, z;
    Visibilidad visibilidad;
};

using MW = ElementosEscena;

const ElementoEscena kEscena[] = {
    {"./img/maquina.png", nullptr, nullptr, 0, 0, -1, kPorDefecto},
    {"./img/estructura.png", &MW::img_estructura, nullptr, 41, 0, 1, kVisible},
    {QT_TRANSLATE_NOOP("MainWindow", "Calidad azulejo: ..."), nullptr, &MW::txt_calidad, 0, -50, 0,
     kPorDefecto},
    {"./img/azulejo.png", &MW::img_azulejo, nullptr, GEOMETRIA_X_INSPECCION, kYCinta, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc1, nullptr, lx(0), ly(0), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc2, nullptr, lx(1), ly(1), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc3, nullptr, lx(2), ly(2), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc4, nullptr, lx(3), ly(3), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc5, nullptr, lx(4), ly(4), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc6, nullptr, lx(5), ly(5), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc7, nullptr, lx(6), ly(6), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc11, nullptr, lx(7), ly(7), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc12, nullptr, lx(8), ly(8), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc13, nullptr, lx(9), ly(9), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc14, nullptr, lx(10), ly(10), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc15, nullptr, lx(11), ly(11), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc16, nullptr, lx(12), ly(12), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc17, nullptr, lx(13), ly(13), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc21, nullptr, lx(14), ly(14), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc22, nullptr, lx(15), ly(15), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc23, nullptr, lx(16), ly(16), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc24, nullptr, lx(17), ly(17), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc25, nullptr, lx(18), ly(18), 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc26, nullptr, lx(19), ly(19), 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador1, nullptr, apilador_x(1), kYApiladorArriba, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos1, nullptr, columna(1), kYPila, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador2, nullptr, apilador_x(2), kYApiladorArriba, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos2, nullptr, columna(2), kYPila, 0, kVisible},
    {"./img/apilador.png", &MW::img_apilador3, nullptr, apilador_x(3), kYApiladorArriba, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos3, nullptr, columna(3), kYPila, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador4, nullptr, apilador_x(4), kYApiladorArriba, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos4, nullptr, columna(4), kYPila, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador5, nullptr, apilador_x(5), kYApiladorArriba, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos5, nullptr, columna(5), kYPila, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador6, nullptr, apilador_x(6), kYApiladorArriba, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos6, nullptr, columna(6), kYPila, 0, kOculto},
    {"./img/pila_azulejos10.png", &MW::img_pila_azulejosM2, nullptr, columna(1), kYPilaEvacuacion, 0, kOculto},
    {"./img/ext_OFF.png", &MW::img_ext1, nullptr, 112, 22, 0, kVisible},
    {"./img/ext_OFF.png", &MW::img_ext2, nullptr, 217, 22, 0, kVisible},
    {"./img/ext_OFF.png", &MW::img_ext3, nullptr, 358, 22, 0, kVisible},
    {"./img/ext_OFF.png", &MW::img_ext4, nullptr, 463, 22, 0, kVisible},
    {"./img/ext_OFF.png", &MW::img_ext5, nullptr, 604, 22, 0, kVisible},
    {"./img/ext_OFF.png", &MW::img_ext6, nullptr, 709, 22, 0, kVisible},
    {"./img/ext_OFF.png", &MW::img_ext7, nullptr, 857, 22, 0, kVisible},
    {"M1_ON!", nullptr, &MW::txt_motor1, 1, 18, 0, kPorDefecto},
    {"M2_ON!", nullptr, &MW::txt_motor2, 1, 193, 0, kPorDefecto},
    {"M11_ON!", nullptr, &MW::txt_motor11, 150, 123, 0, kPorDefecto},
    {"M12_ON!", nullptr, &MW::txt_motor12, 256, 123, 0, kPorDefecto},
    {"M13_ON!", nullptr, &MW::txt_motor13, 397, 123, 0, kPorDefecto},
    {"M14_ON!", nullptr, &MW::txt_motor14, 502, 123, 0, kPorDefecto},
    {"M15_ON!", nullptr, &MW::txt_motor15, 644, 123, 0, kPorDefecto},
    {"M16_ON!", nullptr, &MW::txt_motor16, 747, 123, 0, kPorDefecto},
};
static_assert(std::size(kEscena) == 52, "one row per scene item");

// --- Quality inspection: the text of each draw, numbered as the scan draws
// them (0 is the discard, not the enumerator).

const char* const kTextosCalidad[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Calidad azulejo: DESCARTE"),
    QT_TRANSLATE_NOOP("MainWindow", "Calidad azulejo: PRIMERA"),
    QT_TRANSLATE_NOOP("MainWindow", "Calidad azulejo: SEGUNDA"),
    QT_TRANSLATE_NOOP("MainWindow", "Calidad azulejo: TERCERA"),
};

// --- The six stacking stations.

struct Estacion {
    int columnaX;   // pile column
    int apiladorX;  // stacker picture, 7 to the right of the column
    int (*etapa)();
    int (*finalInferior)();
    int (*finalSuperior)();
    int (*contador)();
    // The station's own animation variables.
    int EstadoAnimacion::*apl, EstadoAnimacion::*yApilador, EstadoAnimacion::*pila,
        EstadoAnimacion::*xPila;
    QGraphicsPixmapItem* ElementosEscena::*imgApilador;
    QGraphicsPixmapItem* ElementosEscena::*imgPila;
    QLCDNumber* Ui::MainWindow::*lcd;
};

using EA = EstadoAnimacion;

#define ESTACION(n, columna, apilador, inferior, superior)                                     \
    {columna, apilador, datos_consultar_etapa_APL##n, valor<datos_consultar_##inferior>,        \
     valor<datos_consultar_##superior>, datos_consultar_cnt##n, &EA::APL##n, &EA::Yapilador##n, \
     &EA::PILA##n, &EA::Xpila##n, &MW::img_apilador##n,                                         \
     &MW::img_pila_azulejos##n, &Ui::MainWindow::lcdCNT##n}

// The stages at which each station pushes, travels and is carried away are
// the chart tables' (estaciones).
const Estacion kEstaciones[ESTACIONES_APILADORES] = {
    ESTACION(1, columna(1), apilador_x(1), fc11, fc21),
    ESTACION(2, columna(2), apilador_x(2), fc12, fc22),
    ESTACION(3, columna(3), apilador_x(3), fc13, fc23),
    ESTACION(4, columna(4), apilador_x(4), fc14, fc24),
    ESTACION(5, columna(5), apilador_x(5), fc15, fc25),
    ESTACION(6, columna(6), apilador_x(6), fc16, fc26),
};
#undef ESTACION

// Pile picture by pile counter 1 ... 10.
const char* const kPilas[] = {
    nullptr,
    "./img/pila_azulejos1.png",
    "./img/pila_azulejos2.png",
    "./img/pila_azulejos3.png",
    "./img/pila_azulejos4.png",
    "./img/pila_azulejos5.png",
    "./img/pila_azulejos6.png",
    "./img/pila_azulejos7.png",
    "./img/pila_azulejos8.png",
    "./img/pila_azulejos9.png",
    "./img/pila_azulejos10.png",
};
static_assert(std::size(kPilas) == kPilaLlena + 1, "a picture for every count up to full");

// --- Indicators: a lamp per limit switch, a picture per pusher, a text per
// motor, in the store's own order of those signals.

struct ImagenSenal {
    int (*senal)();
    QGraphicsPixmapItem* ElementosEscena::*item;
};

struct TextoSenal {
    int (*senal)();
    QGraphicsTextItem* ElementosEscena::*item;
};

#define IMAGEN_SENAL(senal, on, off, inicial) {valor<datos_consultar_##senal>, &MW::img_##senal},
#define TEXTO_SENAL(senal, on, off, inicial) {valor<datos_consultar_##senal>, &MW::txt_##senal},
const ImagenSenal kLamparas[] = {DATOS_FINALES_CARRERA(IMAGEN_SENAL)};
const ImagenSenal kEmpujadores[] = {DATOS_EMPUJADORES(IMAGEN_SENAL)};
const TextoSenal kTextosMotor[] = {DATOS_MOTORES(TEXTO_SENAL)};
#undef IMAGEN_SENAL
#undef TEXTO_SENAL
static_assert(std::size(kLamparas) == 20 && std::size(kEmpujadores) == 7 &&
                  std::size(kTextosMotor) == 8,
              "20 lamps, 7 pushers, 8 motor texts");

// ON shows the item, OFF hides it, any other value leaves it as it is.
void mostrarSegun(QGraphicsItem* item, int senal)
{
    if (senal == DATOS_ON)
        item->show();
    else if (senal == DATOS_OFF)
        item->hide();
}

// The item is given the picture only when it is not the one already shown
// (the cache hands out the same pixmap until its file changes), since setting
// a picture repaints the item even when nothing changes.
void ponerImagen(QGraphicsPixmapItem* item, const QString& archivo)
{
    const QPixmap imagen = cache_imagenes_cargar_pixmap(archivo);
    if (imagen.cacheKey() != item->pixmap().cacheKey())
        item->setPixmap(imagen);
}

// Likewise a text is laid out and repainted only when it changes.
void ponerTexto(QGraphicsTextItem* item, const QString& nuevo)
{
    if (item->toPlainText() != nuevo)
        item->setPlainText(nuevo);
}

// Likewise a display is repainted only when its number changes.
void mostrarNumero(QLCDNumber* lcd, int valor)
{
    if (lcd->value() != valor) {
        lcd->display(valor);
        contador_nombrar(lcd);
    }
}

// The displays of the stations' pile counters and of the grade totals.
void mostrar_contadores(Ui::MainWindow& ui)
{
    for (const Estacion& e : kEstaciones)
        mostrarNumero(ui.*e.lcd, e.contador());
    const contadores_tomas& tomas = contadores();
    mostrarNumero(ui.lcdPRIMERA, tomas.num_PRIMERA);
    mostrarNumero(ui.lcdSEGUNDA, tomas.num_SEGUNDA);
    mostrarNumero(ui.lcdTERCERA, tomas.num_TERCERA);
    mostrarNumero(ui.lcdDESCARTE, tomas.num_DESCARTE);
    mostrarNumero(ui.lcdTOTAL, tomas.num_TOTAL);
}

// The operator buttons' faces and names.
void poner_caras(Ui::MainWindow& ui)
{
    for (const CaraBoton& cara : caras)
        poner_cara(ui.*cara.boton, cara.activo() ? cara.fichero_activo : cara.fichero_inactivo);
    mandos_nombrar(ui);
}

// The lamps, the pushers and the motor texts as the store has them.
void mostrar_senales(ElementosEscena& v)
{
    for (const ImagenSenal& l : kLamparas)
        mostrarSegun(v.*l.item, l.senal());
    for (const ImagenSenal& x : kEmpujadores) {
        const int senal = x.senal();
        if (senal == DATOS_OFF)
            ponerImagen(v.*x.item, QStringLiteral("./img/ext_OFF.png"));
        else if (senal == DATOS_ON)
            ponerImagen(v.*x.item, QStringLiteral("./img/ext_ON.png"));
    }
    for (const TextoSenal& m : kTextosMotor)
        mostrarSegun(v.*m.item, m.senal());
}

// --- What the view update reads: the store (by its count of writes), the
// counts (by their changes), every animation variable and the picture
// cache's generation. An update that
// starts from what the one before it left, when that one changed no
// animation variable and nothing else has touched what it shows since, would
// give every item what it already shows, and is skipped.

#define ENTRADA_UNA(variable) +1
constexpr std::size_t kEntradasVista = 2 VISTA_ANIMACION(ENTRADA_UNA) + 1;
#undef ENTRADA_UNA

using EntradasVista = std::array<unsigned, kEntradasVista>;

ZIRAL_CALIENTE EntradasVista leerEntradasVista(const EstadoAnimacion& a, unsigned generacion)
{
    EntradasVista entradas{};
    std::size_t n = 0;
    entradas[n++] = datos_escrituras();
    entradas[n++] = contadores_cambios();
#define ENTRADA_ANIMACION(variable) entradas[n++] = unsigned(a.variable);
    VISTA_ANIMACION(ENTRADA_ANIMACION)
#undef ENTRADA_ANIMACION
    entradas[n] = generacion;
    return entradas;
}

// A picture item that counts, in its view, every time it moves, shows or
// hides, whoever moves it: the inspection, and anyone holding the items, can
// move them between two updates. With the count the last update left, none
// has; the items themselves need not be read for it. Nothing but the update
// gives the items their pictures, the buttons their faces or the displays
// their numbers.
class ImagenEscena final : public QGraphicsPixmapItem
{
public:
    ImagenEscena(const QPixmap& imagen, unsigned& cambios) : QGraphicsPixmapItem(imagen), cambios(cambios)
    {
        setFlag(ItemSendsGeometryChanges);
    }

protected:
    QVariant itemChange(GraphicsItemChange cambio, const QVariant& valor) override
    {
        if (cambio == ItemPositionHasChanged || cambio == ItemVisibleHasChanged)
            ++cambios;
        return QGraphicsPixmapItem::itemChange(cambio, valor);
    }

private:
    unsigned& cambios;
};

}  // namespace

QIcon icono_img(const char* fichero)
{
    return cache_imagenes_cargar_icono(QString::fromLatin1("./img/") + QString::fromLatin1(fichero));
}

// The last update that ran: what it left in the variables and on screen, and
// whether it left the animation as it found it. A new scene forgets it.
struct VistaSupervision::Ultima
{
    bool valida = false;
    EntradasVista salida{};
    unsigned cambios = 0;  // `elementos_movidos` as the update left it
    bool quieta = false;
    unsigned elementos_movidos = 0;  // bumped by the scene's picture items
    // Plant mode's update: the store's writes, the counts' changes, the
    // picture cache's generation and the plant's changes it drew.
    bool planta_valida = false;
    std::array<unsigned, 4> planta_entradas{};
};

VistaSupervision::VistaSupervision(Ui::MainWindow& formulario)
    : ui(formulario), ultima(std::make_unique<Ultima>())
{
}

VistaSupervision::~VistaSupervision() = default;

void VistaSupervision::preparar()
{
    const CacheImagenesLote lote;
    *ultima = Ultima{};
    elementos_ = ElementosEscena{};
    // The graphics view lets go of the old scene before it goes.
    auto escena = std::make_unique<QGraphicsScene>();
    ui.gvVista->setScene(escena.get());
    escena_ = std::move(escena);
    azulejos_planta_.clear();
    pilas_planta_.clear();
    for (const ElementoEscena& e : kEscena) {
        const QString contenido = QString::fromUtf8(e.contenido);
        if (e.texto) {
            QGraphicsTextItem* texto = escena_->addText(tr(e.contenido), QFont());
            elementos_.*e.texto = texto;
            texto->setDefaultTextColor(Qt::blue);
            texto->setPos(e.x, e.y);
            continue;
        }
        QGraphicsPixmapItem* imagen =
            new ImagenEscena(cache_imagenes_cargar_pixmap(contenido), ultima->elementos_movidos);
        escena_->addItem(imagen);
        if (e.imagen)
            elementos_.*e.imagen = imagen;
        imagen->setPos(e.x, e.y);
        if (e.visibilidad != kPorDefecto)
            imagen->setVisible(e.visibilidad == kVisible);
        if (e.z != 0)
            imagen->setZValue(e.z);
    }
    ui.gvVista->show();
}

void VistaSupervision::calidad_pendiente()
{
    if (elementos_.txt_calidad)
        ponerTexto(elementos_.txt_calidad, tr("Calidad azulejo: ..."));
}

void VistaSupervision::cambio_de_modo()
{
    for (QGraphicsPixmapItem* i : azulejos_planta_)
        i->hide();
    for (QGraphicsPixmapItem* i : pilas_planta_)
        i->hide();
    if (elementos_.img_azulejo)
        elementos_.img_azulejo->hide();
    if (elementos_.img_pila_azulejosM2)
        elementos_.img_pila_azulejosM2->hide();
    estado_ = EstadoAnimacion{};
    ultima->valida = false;
    ultima->planta_valida = false;
    en_planta_ = planta_activa();
}

void VistaSupervision::reposo()
{
    ultima->planta_valida = false;
    estado_ = EstadoAnimacion{};
    if (elementos_.img_azulejo)
        elementos_.img_azulejo->hide();
    if (elementos_.img_pila_azulejosM2)
        elementos_.img_pila_azulejosM2->hide();
    calidad_pendiente();
}

TotalesVista VistaSupervision::totales() const { return contadores_totales(); }

// The store side (the grade drawn into calidad) is the scan's own; the view
// shows the tile at the inspection point and the grade drawn.
ZIRAL_CALIENTE void VistaSupervision::inspeccion()
{
    const int sorteo = escaneo_inspeccion();
    if (sorteo < 0)
        return;
    // The plant draws its own tiles.
    if (planta_activa()) {
        ponerTexto(elementos_.txt_calidad, tr(kTextosCalidad[sorteo]));
        return;
    }
    elementos_.img_azulejo->show();
    elementos_.img_azulejo->setPos(0, kYCinta);
    estado_.Xazulejo = 0;
    estado_.mov_azulejo = 1;
    estado_.cal = sorteo;
    ponerTexto(elementos_.txt_calidad, tr(kTextosCalidad[estado_.cal]));
}

// A stacker or the discard pusher in its push stage has taken the tile off
// the band (the core counts it, once per push).
void VistaSupervision::tomar_azulejo(int etapa, int etapa_empuje)
{
    if (etapa != etapa_empuje)
        return;
    estado_.mov_azulejo = 0;
    elementos_.img_azulejo->hide();
}

ZIRAL_CALIENTE void VistaSupervision::actualizar()
{
    // Whoever changed the mode (the window, a scenario replayed).
    const bool en_planta = planta_activa();
    if (en_planta != en_planta_)
        cambio_de_modo();
    if (en_planta) {
        actualizar_planta();
        return;
    }
    const CacheImagenesLote lote;
    EstadoAnimacion& a = estado_;
    ElementosEscena& v = elementos_;
    const EntradasVista entradas = leerEntradasVista(a, lote.generacion());
    if (ultima->valida && ultima->quieta && ultima->salida == entradas
        && ultima->cambios == ultima->elementos_movidos)
        return;

    poner_caras(ui);

    // Plant animation and counter displays.
    const int etapaM1 = datos_consultar_etapa_M1();
    if ((etapaM1 == 1 || etapaM1 == 2) && a.mov_azulejo == 1) {
        v.img_azulejo->setPos(a.Xazulejo, kYCinta);
        ++a.Xazulejo;
    }

    const int etapaM2 = datos_consultar_etapa_M2();
    const bool fc17Off = datos_consultar_fc17() == FC17_OFF;
    for (int i = 0; i < ESTACIONES_APILADORES; ++i) {
        const Estacion& e = kEstaciones[i];
        const estacion_etapas& etapas = estacion_apilador(i);
        QGraphicsPixmapItem* apilador = v.*e.imgApilador;
        QGraphicsPixmapItem* pila = v.*e.imgPila;
        int& apl = a.*e.apl;
        int& y = a.*e.yApilador;
        const int etapa = e.etapa();

        tomar_azulejo(etapa, etapas.empuje);

        if (etapa == etapas.bajada && e.finalInferior() == DATOS_OFF) {
            if (y == kYApiladorArriba)
                apl = 0;
            if (y < kYApiladorAbajo) {
                ++apl;
                y = apl + kBajadaApilador;
                pila->setPos(e.columnaX, apl + kYPila);
                apilador->setPos(e.apiladorX, y);
            }
        }
        if (etapa == etapas.subida && e.finalSuperior() == DATOS_OFF) {
            if (y == kYApiladorAbajo)
                apl = 0;
            if (y > kYApiladorArriba) {
                --apl;
                y = apl + kSubidaApilador;
                apilador->setPos(e.apiladorX, y);
            }
        }
        if (etapa == etapas.subida)
            pila->hide();

        if (a.*e.pila == 0 && etapaM2 == etapas.evacuacion) {
            v.img_pila_azulejosM2->setPos(e.columnaX, kYPilaEvacuacion);
            v.img_pila_azulejosM2->show();
        }
        if (etapaM2 == etapas.evacuacion && fc17Off && a.*e.xPila <= kXFinEvacuacion) {
            a.*e.pila += kPasoEvacuacion;
            a.*e.xPila = a.*e.pila + e.columnaX;
            v.img_pila_azulejosM2->setPos(a.*e.xPila, kYPilaEvacuacion);
        }
    }

    tomar_azulejo(datos_consultar_etapa_DESCARTE(), estacion_descarte().empuje);

    if (etapaM2 == estacion_salida_parada()) {
        v.img_pila_azulejosM2->hide();
        for (const Estacion& e : kEstaciones)
            a.*e.pila = a.*e.xPila = 0;
    }

    mostrar_senales(v);

    for (const Estacion& e : kEstaciones) {
        QGraphicsPixmapItem* pila = v.*e.imgPila;
        const int c = e.contador();
        if (c == 0) {
            pila->hide();
            pila->setPos(e.columnaX, kYPila);
            (v.*e.imgApilador)->setPos(e.apiladorX, kYApiladorArriba);
        } else if (c >= 1 && c <= kPilaLlena) {
            ponerImagen(pila, QString::fromUtf8(kPilas[c]));
            if (c == 1)
                pila->show();
            if (c < kPilaLlena)
                (v.*e.imgApilador)->setPos(e.apiladorX, kYPila + kAlturaAzulejo * c);
        }
    }

    mostrar_contadores(ui);

    const EntradasVista salida = leerEntradasVista(a, lote.generacion());
    ultima->valida = true;
    ultima->salida = salida;
    ultima->cambios = ultima->elementos_movidos;
    ultima->quieta = salida == entradas;
}

// In plant mode the buttons, lamps, pushers, motors and displays follow the
// store as in manual mode; tiles, stackers and piles are where the plant has
// them, drawn again only when it has moved something (planta().cambios).
ZIRAL_CALIENTE void VistaSupervision::actualizar_planta()
{
    const CacheImagenesLote lote;
    const std::array<unsigned, 4> entradas{datos_escrituras(), contadores_cambios(), lote.generacion(),
                                           planta().cambios};
    if (ultima->planta_valida && ultima->planta_entradas == entradas)
        return;
    ElementosEscena& v = elementos_;
    poner_caras(ui);
    mostrar_senales(v);
    mostrar_contadores(ui);
    if (!ultima->planta_valida || ultima->planta_entradas[2] != entradas[2] || ultima->planta_entradas[3] != entradas[3])
        dibujar_planta();
    ultima->planta_valida = true;
    ultima->planta_entradas = entradas;
}

namespace {

// A picture of the plant's own, made the first time it is needed.
QGraphicsPixmapItem* pieza(QGraphicsScene& escena, std::vector<QGraphicsPixmapItem*>& piezas, std::size_t i)
{
    while (piezas.size() <= i) {
        auto* item = escena.addPixmap(cache_imagenes_cargar_pixmap(QStringLiteral("./img/azulejo.png")));
        item->hide();
        piezas.push_back(item);
    }
    return piezas[i];
}

// A pile's picture by its tiles, as many as a picture shows at most.
QString imagen_pila(int azulejos)
{
    return QString::fromUtf8(kPilas[std::max(1, std::min(azulejos, kPilaLlena))]);
}

} // namespace

void VistaSupervision::dibujar_planta()
{
    const planta_estado& pl = planta();
    ElementosEscena& v = elementos_;
    // The stage registers' own tile and outfeed pile are manual mode's.
    v.img_azulejo->hide();
    v.img_pila_azulejosM2->hide();

    for (int i = 0; i < pl.num_azulejos; ++i) {
        QGraphicsPixmapItem* azulejo = pieza(*escena_, azulejos_planta_, std::size_t(i));
        ponerImagen(azulejo, QStringLiteral("./img/azulejo.png"));
        azulejo->setPos(pl.azulejos[i].x, kYCinta);
        // A jammed tile shows it.
        azulejo->setOpacity(pl.azulejos[i].atascado ? 0.5 : 1.0);
        azulejo->show();
    }
    for (std::size_t i = std::size_t(pl.num_azulejos); i < azulejos_planta_.size(); ++i)
        azulejos_planta_[i]->hide();

    for (int s = 0; s < ESTACIONES_APILADORES; ++s) {
        const Estacion& e = kEstaciones[s];
        const planta_apilador& a = pl.apiladores[s];
        (v.*e.imgApilador)->setPos(e.apiladorX, a.y);
        QGraphicsPixmapItem* pila = v.*e.imgPila;
        if (a.pila < 1) {
            pila->hide();
            continue;
        }
        ponerImagen(pila, imagen_pila(a.pila));
        // The pile rides on its stacker, its top a tile's height per tile above it.
        pila->setPos(e.columnaX, a.y - kAlturaAzulejo * std::min(a.pila, kPilaLlena));
        pila->show();
    }

    for (int j = 0; j < pl.num_pilas; ++j) {
        QGraphicsPixmapItem* pila = pieza(*escena_, pilas_planta_, std::size_t(j));
        ponerImagen(pila, imagen_pila(pl.pilas[j].azulejos));
        pila->setPos(pl.pilas[j].x, kYPilaEvacuacion);
        pila->show();
    }
    for (std::size_t j = std::size_t(pl.num_pilas); j < pilas_planta_.size(); ++j)
        pilas_planta_[j]->hide();
}
