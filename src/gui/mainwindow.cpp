#include "mainwindow.h"

#include <QHelpEvent>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPixmap>
#include <QShortcut>
#include <QToolButton>
#include <QToolTip>
#include <QVariant>

#include <algorithm>
#include <array>

#include "cache_imagenes.h"
#include "configdialog.h"
#include "datos.h"
#include "densidad.h"
#include "escaneo.h"
#include "escenario.h"
#include "controltiempo.h"
#include "proceso.h"
#include "regulacion.h"
#include "simTDdialog.h"
#include "ui_mainwindow.h"

#define MAINWINDOW_DEFINIR(variable) int variable;
MAINWINDOW_ANIMACION(MAINWINDOW_DEFINIR)
#undef MAINWINDOW_DEFINIR

namespace {

// Every picture the panel shows at run time comes from the img folder of the
// working directory, through the picture cache, which follows the files on
// disk; only the form's first faces come from the bundle.
QIcon icono_disco(const char* fichero)
{
    return cache_imagenes_cargar_icono(QString::fromLatin1("./img/")
                                       + QString::fromLatin1(fichero));
}

// The smallest picture an icon holds, the very one it decoded: the logo at
// x1 from the form's window icon, which also holds its @2x twin on a dense
// screen.
QPixmap logo_sencillo(const QIcon& icono)
{
    const QList<QSize> tamanos = icono.availableSizes();
    if (tamanos.isEmpty())
        return QPixmap(QStringLiteral(":/img/ziral2.0_ico.png"));
    QSize menor = tamanos.front();
    for (const QSize& t : tamanos)
        if (t.width() < menor.width())
            menor = t;
    return icono.pixmap(menor, 1.0);
}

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
    const QIcon cara = icono_disco(fichero);
    if (boton->icon().cacheKey() != cara.cacheKey())
        boton->setIcon(cara);
}

// Keyboard and assistive technology, at the end of this file.
void teclado_preparar(MainWindow& ventana);
void tiempo_teclado(MainWindow& ventana);
void mandos_nombrar(Ui::MainWindow* ui);
void piloto_nombrar(Ui::MainWindow* ui, const QString& estado);
void contador_nombrar(QLCDNumber* lcd);

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowTitle(tr("ziral 2.0"));
    // The window system takes a window icon whole, and refuses the logo with
    // its @2x twin (2032 x 1612) as too large; the logo alone is large enough.
    // It is the picture the form's icon has decoded already: the logo is the
    // largest picture of the bundle, and decoding it again doubled its cost at
    // start-up.
    setWindowIcon(QIcon(logo_sencillo(windowIcon())));
    mainwindow_inicializar();
    mainwindow_setupSupervision();
    teclado_preparar(*this);
    densidad_etiqueta(ui->img_logo, QStringLiteral(":/img/ziral2.0_.png"));
    densidad_etiqueta(ui->img_blackground, QStringLiteral(":/img/blackground.jpg"));

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::mainwindow_timerActualizar);
    timer->start(100);

    tiempo = new ControlTiempo(this);
    tiempo_teclado(*this);
}

void MainWindow::mainwindow_mensaje(Qt::GlobalColor color, const QString& texto)
{
    ui->txtEditMensajes->setTextColor(color);
    ui->txtEditMensajes->append(texto);
}

bool MainWindow::mainwindow_simulacionIniciada() const
{
    return ui->actionIconStop->isEnabled();
}

MainWindow::~MainWindow()
{
    delete escena;
    delete ui;
}

void MainWindow::mainwindow_inicializar()
{
    APL1 = APL2 = APL3 = APL4 = APL5 = APL6 = 0;
    Yapilador1 = Yapilador2 = Yapilador3 = 0;
    PILA1 = PILA2 = PILA3 = PILA4 = PILA5 = PILA6 = 0;
    Xpila1 = Xpila2 = Xpila3 = Xpila4 = Xpila5 = Xpila6 = 0;
    mov_azulejo = 0;
    num_PRIMERA = num_SEGUNDA = num_TERCERA = num_DESCARTE = 0;
    num_APL1 = num_APL2 = num_APL3 = num_APL4 = num_APL5 = num_APL6 = 0;

    // The first line keeps the log's own colour.
    ui->txtEditMensajes->append(tr("Inicio aplicación ziral 2.0"));
}

// Runs whether or not the simulation is started: before the first Start no
// stage is marked, so the controller changes nothing.
ZIRAL_CALIENTE void MainWindow::mainwindow_timerActualizar()
{
    if (receptores_escaneo)
        emit mainwindow_scanEmpieza();
    // After the writes queued for this scan, so that a recording sees them
    // at this scan.
    tiempo->controltiempo_antes();
    mainwindow_evaluarRegulacion();
    mainwindow_simCalidad();
    mainwindow_imgActualizar();
    tiempo->controltiempo_despues();
    if (receptores_escaneo)
        emit mainwindow_scanTermina();
}

namespace {

bool es_senal_de_escaneo(const QMetaMethod& senal)
{
    return senal == QMetaMethod::fromSignal(&MainWindow::mainwindow_scanEmpieza)
           || senal == QMetaMethod::fromSignal(&MainWindow::mainwindow_scanTermina);
}

} // namespace

void MainWindow::connectNotify(const QMetaMethod& senal)
{
    if (es_senal_de_escaneo(senal))
        ++receptores_escaneo;
    QMainWindow::connectNotify(senal);
}

void MainWindow::disconnectNotify(const QMetaMethod& senal)
{
    // An invalid method: every connection of the object went at once.
    if (!senal.isValid() || es_senal_de_escaneo(senal))
        receptores_escaneo = senal.isValid() ? std::max(0, receptores_escaneo - 1) : 0;
    QMainWindow::disconnectNotify(senal);
}

// ---------------------------------------------------------------------------
// Supervision view: the scene, the quality inspection and the per-scan
// animation of tile, stackers, piles, lamps, pushers, motor texts and counters.
// Every picture comes from ./img through the picture cache. An item is given a
// picture or text only when it differs from the one it shows; positions and
// visibility are set freely, since the toolkit ignores a value an item
// already has.

namespace {

// Scene landmarks, in scene units (one per picture pixel, y downwards).
constexpr qreal kYCinta = 39;            // the tile on the infeed band
constexpr int kYPila = 44;               // top of a pile on its stacker
constexpr int kYApiladorArriba = 43;     // stacker at its upper rest, travel up ends here
constexpr int kYApiladorAbajo = 167;     // travel down ends here
constexpr int kAlturaAzulejo = 5;        // the stacker sinks one tile per count
constexpr int kBajadaApilador = 94;      // stacker y = step counter + 94 going down
constexpr int kSubidaApilador = 164;     // stacker y = step counter + 164 going up
constexpr qreal kYPilaEvacuacion = 119;  // full pile on the outfeed rollers
constexpr int kXFinEvacuacion = 848;     // the outfeed pile stops once past this x
constexpr int kPasoEvacuacion = 2;
constexpr int kEtapaM2Parado = 100;
constexpr int kEtapaDescarteEmpuje = 71;
constexpr int kPilaLlena = 10;

// Any store cell read as a plain int, so that one table can hold readers of
// signals of different enumeration types.
template <auto leer>
int valor()
{
    return static_cast<int>(leer());
}

// --- Scene set-up: one row per item, in creation order.

enum Visibilidad { kPorDefecto, kVisible, kOculto };

struct ElementoEscena {
    const char* contenido;  // picture path, or the text of a text item
    QGraphicsPixmapItem* MainWindow::*imagen;
    QGraphicsTextItem* MainWindow::*texto;
    qreal x, y, z;
    Visibilidad visibilidad;
};

using MW = MainWindow;

const ElementoEscena kEscena[] = {
    {"./img/maquina.png", nullptr, nullptr, 0, 0, -1, kPorDefecto},
    {"./img/estructura.png", &MW::img_estructura, nullptr, 41, 0, 1, kVisible},
    {QT_TRANSLATE_NOOP("MainWindow", "Calidad azulejo: ..."), nullptr, &MW::txt_calidad, 0, -50, 0,
     kPorDefecto},
    {"./img/azulejo.png", &MW::img_azulejo, nullptr, 0, 39, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc1, nullptr, 138, 20, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc2, nullptr, 243, 20, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc3, nullptr, 383, 20, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc4, nullptr, 488, 20, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc5, nullptr, 630, 20, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc6, nullptr, 735, 20, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc7, nullptr, 882, 20, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc11, nullptr, 107, 157, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc12, nullptr, 212, 157, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc13, nullptr, 354, 157, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc14, nullptr, 459, 157, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc15, nullptr, 600, 157, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc16, nullptr, 704, 157, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc17, nullptr, 895, 159, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc21, nullptr, 106, 51, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc22, nullptr, 212, 51, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc23, nullptr, 353, 50, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc24, nullptr, 458, 50, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc25, nullptr, 600, 51, 0, kOculto},
    {"./img/fc_ON.png", &MW::img_fc26, nullptr, 704, 51, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador1, nullptr, 104, 43, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos1, nullptr, 97, 44, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador2, nullptr, 209, 43, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos2, nullptr, 202, 44, 0, kVisible},
    {"./img/apilador.png", &MW::img_apilador3, nullptr, 350, 43, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos3, nullptr, 343, 44, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador4, nullptr, 455, 43, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos4, nullptr, 448, 44, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador5, nullptr, 597, 43, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos5, nullptr, 590, 44, 0, kOculto},
    {"./img/apilador.png", &MW::img_apilador6, nullptr, 702, 43, 0, kVisible},
    {"./img/pila_azulejos1.png", &MW::img_pila_azulejos6, nullptr, 695, 44, 0, kOculto},
    {"./img/pila_azulejos10.png", &MW::img_pila_azulejosM2, nullptr, 97, 119, 0, kOculto},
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
    int etapaEmpuje, etapaBajada;
    int (*finalInferior)();
    int etapaSubida;
    int (*finalSuperior)();
    int etapaEvacuacion;  // etapa_M2 while the outfeed conveyor carries this pile
    int (*contador)();
    // The station's own animation variables, which stay the named globals.
    int *apl, *yApilador, *pila, *xPila, *numTomas;
    QGraphicsPixmapItem* MainWindow::*imgApilador;
    QGraphicsPixmapItem* MainWindow::*imgPila;
    QLCDNumber* Ui::MainWindow::*lcd;
};

#define ESTACION(n, columna, apilador, empuje, bajada, inferior, subida, superior, evacuacion) \
    {columna, apilador, datos_consultar_etapa_APL##n, empuje, bajada,                        \
     valor<datos_consultar_##inferior>, subida, valor<datos_consultar_##superior>,           \
     evacuacion, datos_consultar_cnt##n, &APL##n, &Yapilador##n, &PILA##n, &Xpila##n,          \
     &num_APL##n, &MW::img_apilador##n, &MW::img_pila_azulejos##n, &Ui::MainWindow::lcdCNT##n}

const Estacion kEstaciones[] = {
    ESTACION(1, 97, 104, 11, 13, fc11, 14, fc21, 101),
    ESTACION(2, 202, 209, 21, 23, fc12, 24, fc22, 102),
    ESTACION(3, 343, 350, 31, 33, fc13, 34, fc23, 103),
    ESTACION(4, 448, 455, 41, 43, fc14, 44, fc24, 104),
    ESTACION(5, 590, 597, 51, 53, fc15, 54, fc25, 105),
    ESTACION(6, 695, 702, 61, 63, fc16, 64, fc26, 106),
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
    QGraphicsPixmapItem* MainWindow::*item;
};

struct TextoSenal {
    int (*senal)();
    QGraphicsTextItem* MainWindow::*item;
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

// --- What the view update reads: the store (by its count of writes), every
// animation variable and the picture cache's generation. An update that
// starts from what the one before it left, when that one changed no
// animation variable and nothing else has touched what it shows since, would
// give every item what it already shows, and is skipped.

#define ENTRADA_UNA(variable) +1
constexpr std::size_t kEntradasVista = 1 MAINWINDOW_ANIMACION(ENTRADA_UNA) + 1;
#undef ENTRADA_UNA

using EntradasVista = std::array<unsigned, kEntradasVista>;

ZIRAL_CALIENTE EntradasVista leerEntradasVista(unsigned generacion)
{
    EntradasVista entradas{};
    std::size_t n = 0;
    entradas[n++] = datos_escrituras();
#define ENTRADA_ANIMACION(variable) entradas[n++] = unsigned(variable);
    MAINWINDOW_ANIMACION(ENTRADA_ANIMACION)
#undef ENTRADA_ANIMACION
    entradas[n] = generacion;
    return entradas;
}

// Bumped whenever a picture item of a scene moves, shows or hides, whoever
// moves it: the inspection, and anyone holding the items, can move them
// between two updates. With the count the last update left, none has; the
// items themselves need not be read for it. Nothing but the update gives the
// items their pictures, the buttons their faces or the displays their
// numbers.
unsigned cambios_elementos = 0;

class ImagenEscena final : public QGraphicsPixmapItem
{
public:
    explicit ImagenEscena(const QPixmap& imagen) : QGraphicsPixmapItem(imagen)
    {
        setFlag(ItemSendsGeometryChanges);
    }

protected:
    QVariant itemChange(GraphicsItemChange cambio, const QVariant& valor) override
    {
        if (cambio == ItemPositionHasChanged || cambio == ItemVisibleHasChanged)
            ++cambios_elementos;
        return QGraphicsPixmapItem::itemChange(cambio, valor);
    }
};

// The last update that ran: for which window, what it left in the variables
// and on screen, and whether it left the animation as it found it. A new
// scene forgets it.
struct UltimaVista
{
    const MainWindow* ventana = nullptr;
    EntradasVista salida{};
    unsigned cambios = 0;  // cambios_elementos as the update left it
    bool quieta = false;
};

UltimaVista ultimaVista;

// A stacker or the discard pusher in its push stage has taken the tile; a
// stage held for k scans counts k take-overs.
void tomarAzulejo(QGraphicsPixmapItem* azulejo, int etapa, int etapaEmpuje, int& tomas)
{
    if (etapa != etapaEmpuje)
        return;
    mov_azulejo = 0;
    ++tomas;
    azulejo->hide();
}

}  // namespace

void MainWindow::mainwindow_setupSupervision()
{
    // No parent object: the window owns it and deletes it in its destructor.
    const CacheImagenesLote lote;
    ultimaVista = UltimaVista{};
    escena = new QGraphicsScene();
    ui->gvVista->setScene(escena);
    for (const ElementoEscena& e : kEscena) {
        const QString contenido = QString::fromUtf8(e.contenido);
        if (e.texto) {
            QGraphicsTextItem* texto = escena->addText(tr(e.contenido), QFont());
            this->*e.texto = texto;
            texto->setDefaultTextColor(Qt::blue);
            texto->setPos(e.x, e.y);
            continue;
        }
        QGraphicsPixmapItem* imagen = new ImagenEscena(cache_imagenes_cargar_pixmap(contenido));
        escena->addItem(imagen);
        if (e.imagen)
            this->*e.imagen = imagen;
        imagen->setPos(e.x, e.y);
        if (e.visibilidad != kPorDefecto)
            imagen->setVisible(e.visibilidad == kVisible);
        if (e.z != 0)
            imagen->setZValue(e.z);
    }
    ui->gvVista->show();
}

void MainWindow::mainwindow_simprocesoStart()
{
    ui->actionIconStart->setEnabled(false);
    ui->actionIconStop->setEnabled(true);
    ui->actionIconLED->setEnabled(true);
    ui->btMarcha->setEnabled(true);
    ui->btParo->setEnabled(true);
    ui->btModo->setEnabled(true);

    mainwindow_mensaje(Qt::green, tr("START! simulación proceso..."));

    regulacion_iniciar();
    proceso_inicializar();
}

// Neither the scans nor the charts stop: they go on over the store, which the
// operator can no longer change.
void MainWindow::mainwindow_simprocesoStop()
{
    ui->actionIconStart->setEnabled(true);
    ui->actionIconStop->setEnabled(false);
    ui->actionIconTarjetaAdquisionDatos->setEnabled(false);
    ui->actionIconLED->setEnabled(false);
    ui->btMarcha->setEnabled(false);
    ui->btParo->setEnabled(false);
    ui->btModo->setEnabled(false);

    mainwindow_mensaje(Qt::red, tr("simulación proceso... STOP!"));

    txt_calidad->setPlainText(tr("Calidad azulejo: ..."));
}

ZIRAL_CALIENTE void MainWindow::mainwindow_evaluarRegulacion()
{
    escaneo_regulacion();
}

// The store side (the grade drawn into calidad) is the scan's own; the view
// shows the tile at the inspection point and the grade drawn.
ZIRAL_CALIENTE void MainWindow::mainwindow_simCalidad()
{
    const int sorteo = escaneo_inspeccion();
    if (sorteo < 0)
        return;
    img_azulejo->show();
    img_azulejo->setPos(0, kYCinta);
    Xazulejo = 0;
    mov_azulejo = 1;
    cal = sorteo;
    ponerTexto(txt_calidad, tr(kTextosCalidad[cal]));
}

ZIRAL_CALIENTE void MainWindow::mainwindow_imgActualizar()
{
    const CacheImagenesLote lote;
    const EntradasVista entradas = leerEntradasVista(lote.generacion());
    if (ultimaVista.ventana == this && ultimaVista.quieta && ultimaVista.salida == entradas
        && ultimaVista.cambios == cambios_elementos)
        return;

    for (const CaraBoton& cara : caras)
        poner_cara(ui->*cara.boton, cara.activo() ? cara.fichero_activo : cara.fichero_inactivo);
    mandos_nombrar(ui);

    // Plant animation and counter displays.
    const int etapaM1 = datos_consultar_etapa_M1();
    if ((etapaM1 == 1 || etapaM1 == 2) && mov_azulejo == 1) {
        img_azulejo->setPos(Xazulejo, kYCinta);
        ++Xazulejo;
    }

    const int etapaM2 = datos_consultar_etapa_M2();
    const bool fc17Off = datos_consultar_fc17() == FC17_OFF;
    for (const Estacion& e : kEstaciones) {
        QGraphicsPixmapItem* apilador = this->*e.imgApilador;
        QGraphicsPixmapItem* pila = this->*e.imgPila;
        int& apl = *e.apl;
        int& y = *e.yApilador;
        const int etapa = e.etapa();

        tomarAzulejo(img_azulejo, etapa, e.etapaEmpuje, *e.numTomas);

        if (etapa == e.etapaBajada && e.finalInferior() == DATOS_OFF) {
            if (y == kYApiladorArriba)
                apl = 0;
            if (y < kYApiladorAbajo) {
                ++apl;
                y = apl + kBajadaApilador;
                pila->setPos(e.columnaX, apl + kYPila);
                apilador->setPos(e.apiladorX, y);
            }
        }
        if (etapa == e.etapaSubida && e.finalSuperior() == DATOS_OFF) {
            if (y == kYApiladorAbajo)
                apl = 0;
            if (y > kYApiladorArriba) {
                --apl;
                y = apl + kSubidaApilador;
                apilador->setPos(e.apiladorX, y);
            }
        }
        if (etapa == e.etapaSubida)
            pila->hide();

        if (*e.pila == 0 && etapaM2 == e.etapaEvacuacion) {
            img_pila_azulejosM2->setPos(e.columnaX, kYPilaEvacuacion);
            img_pila_azulejosM2->show();
        }
        if (etapaM2 == e.etapaEvacuacion && fc17Off && *e.xPila <= kXFinEvacuacion) {
            *e.pila += kPasoEvacuacion;
            *e.xPila = *e.pila + e.columnaX;
            img_pila_azulejosM2->setPos(*e.xPila, kYPilaEvacuacion);
        }
    }

    tomarAzulejo(img_azulejo, datos_consultar_etapa_DESCARTE(), kEtapaDescarteEmpuje,
                 num_DESCARTE);

    if (etapaM2 == kEtapaM2Parado) {
        img_pila_azulejosM2->hide();
        for (const Estacion& e : kEstaciones)
            *e.pila = *e.xPila = 0;
    }

    for (const ImagenSenal& l : kLamparas)
        mostrarSegun(this->*l.item, l.senal());
    for (const ImagenSenal& x : kEmpujadores) {
        const int senal = x.senal();
        if (senal == DATOS_OFF)
            ponerImagen(this->*x.item, QStringLiteral("./img/ext_OFF.png"));
        else if (senal == DATOS_ON)
            ponerImagen(this->*x.item, QStringLiteral("./img/ext_ON.png"));
    }
    for (const TextoSenal& m : kTextosMotor)
        mostrarSegun(this->*m.item, m.senal());

    for (const Estacion& e : kEstaciones) {
        QGraphicsPixmapItem* pila = this->*e.imgPila;
        const int c = e.contador();
        if (c == 0) {
            pila->hide();
            pila->setPos(e.columnaX, kYPila);
            (this->*e.imgApilador)->setPos(e.apiladorX, kYApiladorArriba);
        } else if (c >= 1 && c <= kPilaLlena) {
            ponerImagen(pila, QString::fromUtf8(kPilas[c]));
            if (c == 1)
                pila->show();
            if (c < kPilaLlena)
                (this->*e.imgApilador)->setPos(e.apiladorX, kYPila + kAlturaAzulejo * c);
        }
    }

    for (const Estacion& e : kEstaciones)
        mostrarNumero(ui->*e.lcd, e.contador());
    num_PRIMERA = num_APL1 + num_APL2;
    num_SEGUNDA = num_APL3 + num_APL4;
    num_TERCERA = num_APL5 + num_APL6;
    mostrarNumero(ui->lcdPRIMERA, num_PRIMERA);
    mostrarNumero(ui->lcdSEGUNDA, num_SEGUNDA);
    mostrarNumero(ui->lcdTERCERA, num_TERCERA);
    mostrarNumero(ui->lcdDESCARTE, num_DESCARTE);
    num_TOTAL = num_PRIMERA + num_SEGUNDA + num_TERCERA;
    mostrarNumero(ui->lcdTOTAL, num_TOTAL);

    const EntradasVista salida = leerEntradasVista(lote.generacion());
    ultimaVista = UltimaVista{this, salida, cambios_elementos, salida == entradas};
}

// The store side of each button is the panel's one rule, escenario_pulsar,
// which scenarios play too; the window adds the log line, the lamp and the
// way to the DAQ card panel.
void MainWindow::on_btMarcha_clicked()
{
    const bool enMarcha = datos_consultar_marcha() == MARCHA_ON;
    escenario_pulsar(BOTON_MARCHA);
    if (!enMarcha && datos_consultar_marcha() == MARCHA_ON) {
        mainwindow_mensaje(Qt::green, tr("¡Proceso en MARCHA!"));
        ui->actionIconLED->setIcon(icono_disco("led_verde.png"));
        piloto_nombrar(ui, tr("MARCHA"));
    }
}

void MainWindow::on_btParo_clicked()
{
    escenario_pulsar(BOTON_PARO);
    if (datos_consultar_paro() == PARO_ON) {
        mainwindow_mensaje(Qt::red, tr("¡Proceso PARADO!"));
        ui->actionIconLED->setIcon(icono_disco("led_rojo.png"));
        piloto_nombrar(ui, tr("PARO"));
    }
}

// The controller does not read the mode: it only opens the way to the DAQ
// card panel and turns the selector's face.
void MainWindow::on_btModo_clicked()
{
    escenario_pulsar(BOTON_MODO);
    const bool manual = datos_consultar_modo() == MANU;
    mainwindow_mensaje(Qt::blue, manual ? tr("Modo funcionamiento proceso: MANUAL")
                                        : tr("Modo funcionamiento proceso: AUTO"));
    ui->actionIconTarjetaAdquisionDatos->setEnabled(manual);
}

// The application ends with its last window.
void MainWindow::on_actionIconSalir_triggered()
{
    close();
    td->close();
    config->close();
}

void MainWindow::on_actionIconConfig_triggered()
{
    config->show();
}

void MainWindow::on_actionIconStart_triggered()
{
    mainwindow_simprocesoStart();
}

void MainWindow::on_actionIconStop_triggered()
{
    mainwindow_simprocesoStop();
}

// Already open behind another window, it comes to the front.
void MainWindow::on_actionIconTarjetaAdquisionDatos_triggered()
{
    td->show();
    td->raise();
    td->activateWindow();
}

void MainWindow::on_actionIconInfo_triggered()
{
    QMessageBox::about(this, tr("Acerca de ziral 2.0"),
                       tr("<b>ziral 2.0</b> aplicación para el control y supervisión de una máquina "
                          "de apilado y clasificado de una línea de producción industrial del "
                          "sector cerámico."));
}

// ---------------------------------------------------------------------------
// Keyboard and assistive technology: a shortcut for every toolbar command and
// operator button, shown in its tooltip and working from any of the program's
// windows; for screen readers, a name that says what each control is and its
// state, and a description of what it does. The form sets the tab order.

namespace {

// Toolbar commands. The lamp is none: it only shows.
struct Orden {
    QAction* Ui::MainWindow::*accion;
    QKeyCombination tecla;
    const char* descripcion;
};

const Orden kOrdenes[] = {
    {&Ui::MainWindow::actionIconSalir, Qt::CTRL | Qt::Key_Q,
     QT_TRANSLATE_NOOP("MainWindow", "Cierra las ventanas y termina el programa")},
    {&Ui::MainWindow::actionIconConfig, Qt::Key_F2,
     QT_TRANSLATE_NOOP("MainWindow", "Muestra la configuración")},
    {&Ui::MainWindow::actionIconStart, Qt::Key_F5,
     QT_TRANSLATE_NOOP("MainWindow", "Arranca la simulación del proceso")},
    {&Ui::MainWindow::actionIconStop, Qt::Key_F6,
     QT_TRANSLATE_NOOP("MainWindow", "Detiene la simulación del proceso")},
    {&Ui::MainWindow::actionIconTarjetaAdquisionDatos, Qt::Key_F3,
     QT_TRANSLATE_NOOP("MainWindow",
                       "Abre la tarjeta de adquisición de datos; en modo MANU solamente")},
    {&Ui::MainWindow::actionIconInfo, Qt::Key_F1,
     QT_TRANSLATE_NOOP("MainWindow", "Muestra el nombre y el propósito del programa")},
};

// The operator buttons: each shows a store command of two values, 0 and 1.
struct Mando {
    QPushButton* Ui::MainWindow::*boton;
    QKeyCombination tecla;
    int (*valor)();
    const char* estados[2];  // the command's values as the panel calls them
    const char* ayuda;
    const char* nombre;  // %1: the state
    const char* descripcion;
};

const Mando kMandos[] = {
    {&Ui::MainWindow::btMarcha, Qt::Key_F7, valor<datos_consultar_marcha>, {"ON", "OFF"},
     QT_TRANSLATE_NOOP("MainWindow", "MARCHA"), QT_TRANSLATE_NOOP("MainWindow", "MARCHA, %1"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Pulsador de marcha: pone la línea en marcha con PARO suelto; otra "
                       "pulsación lo suelta")},
    {&Ui::MainWindow::btParo, Qt::Key_F8, valor<datos_consultar_paro>, {"ON", "OFF"},
     QT_TRANSLATE_NOOP("MainWindow", "PARO"), QT_TRANSLATE_NOOP("MainWindow", "PARO, %1"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Pulsador de paro: para la línea; otra pulsación lo suelta")},
    {&Ui::MainWindow::btModo, Qt::Key_F9, valor<datos_consultar_modo>, {"AUTO", "MANU"},
     QT_TRANSLATE_NOOP("MainWindow", "Selector AUTO/MANU"),
     QT_TRANSLATE_NOOP("MainWindow", "Selector AUTO/MANU, %1"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Modo de funcionamiento: en MANU se abre la tarjeta de adquisición de "
                       "datos")},
};

// Each counter display and the caption above it.
struct Contador {
    QLCDNumber* Ui::MainWindow::*lcd;
    QLabel* Ui::MainWindow::*rotulo;
};

const Contador kContadores[] = {
    {&Ui::MainWindow::lcdCNT1, &Ui::MainWindow::label_2},
    {&Ui::MainWindow::lcdCNT2, &Ui::MainWindow::label_3},
    {&Ui::MainWindow::lcdPRIMERA, &Ui::MainWindow::label_1},
    {&Ui::MainWindow::lcdCNT3, &Ui::MainWindow::label_4},
    {&Ui::MainWindow::lcdCNT4, &Ui::MainWindow::label_5},
    {&Ui::MainWindow::lcdSEGUNDA, &Ui::MainWindow::label_10},
    {&Ui::MainWindow::lcdCNT5, &Ui::MainWindow::label_6},
    {&Ui::MainWindow::lcdCNT6, &Ui::MainWindow::label_7},
    {&Ui::MainWindow::lcdTERCERA, &Ui::MainWindow::label_11},
    {&Ui::MainWindow::lcdDESCARTE, &Ui::MainWindow::label_8},
    {&Ui::MainWindow::lcdTOTAL, &Ui::MainWindow::label_12},
};

QString atajo_texto(const QKeySequence& atajo)
{
    return atajo.toString(QKeySequence::NativeText);
}

QString con_atajo(const QString& ayuda, const QKeySequence& atajo)
{
    return MainWindow::tr("%1 (%2)").arg(ayuda, atajo_texto(atajo));
}

QString descripcion_con_atajo(const QString& descripcion, const QKeySequence& atajo)
{
    return MainWindow::tr("%1. Atajo: %2").arg(descripcion, atajo_texto(atajo));
}

// A toolbar button takes its tooltip from its action at every change of the
// action (enabled, icon), so the shortcut is added as the tooltip shows.
class AyudaConAtajo : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::ToolTip)
            return false;
        auto* boton = qobject_cast<QToolButton*>(objeto);
        QAction* accion = boton ? boton->defaultAction() : nullptr;
        if (!accion || accion->shortcut().isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(evento)->globalPos(),
                           con_atajo(accion->toolTip(), accion->shortcut()), boton);
        return true;
    }
};

void teclado_preparar(MainWindow& ventana)
{
    Ui::MainWindow* ui = ventana.ui;
    auto* ayuda = new AyudaConAtajo(&ventana);
    for (const Orden& o : kOrdenes) {
        QAction* accion = ui->*o.accion;
        accion->setShortcut(QKeySequence(o.tecla));
        accion->setShortcutContext(Qt::ApplicationShortcut);
        // An action off the toolbar has its key all the same.
        QWidget* boton = ui->toolBar->widgetForAction(accion);
        if (!boton)
            continue;
        boton->setAccessibleName(accion->toolTip());
        boton->setAccessibleDescription(
            descripcion_con_atajo(MainWindow::tr(o.descripcion), accion->shortcut()));
        boton->installEventFilter(ayuda);
    }
    if (QWidget* piloto = ui->toolBar->widgetForAction(ui->actionIconLED))
        piloto->setAccessibleDescription(
            MainWindow::tr("Muestra la última orden del operador: verde MARCHA, rojo PARO"));
    piloto_nombrar(ui, MainWindow::tr("apagado"));

    for (const Mando& m : kMandos) {
        QPushButton* boton = ui->*m.boton;
        const QKeySequence atajo(m.tecla);
        boton->setToolTip(con_atajo(MainWindow::tr(m.ayuda), atajo));
        boton->setAccessibleDescription(descripcion_con_atajo(MainWindow::tr(m.descripcion), atajo));
        // A disabled button ignores its key as it ignores a click.
        new QShortcut(
            atajo, &ventana,
            [boton] {
                if (boton->isEnabled())
                    boton->click();
            },
            Qt::ApplicationShortcut);
    }
    mandos_nombrar(ui);

    for (const Contador& c : kContadores) {
        QLabel* rotulo = ui->*c.rotulo;
        rotulo->setBuddy(ui->*c.lcd);
        (ui->*c.lcd)->setProperty("ziral_rotulo", rotulo->text());
        contador_nombrar(ui->*c.lcd);
    }
}

// The time control's toolbar, by its actions' object names: each action's own
// tooltip says what it does.
struct OrdenTiempo {
    const char* accion;
    QKeyCombination tecla;
};

const OrdenTiempo kOrdenesTiempo[] = {
    {"actionIconGrafcet", Qt::Key_F4},        {"actionPausa", Qt::Key_F10},
    {"actionUnEscaneo", Qt::Key_F11},         {"actionVelocidad0", Qt::CTRL | Qt::Key_1},
    {"actionVelocidad1", Qt::CTRL | Qt::Key_2}, {"actionVelocidad2", Qt::CTRL | Qt::Key_3},
    {"actionVelocidad3", Qt::CTRL | Qt::Key_4}, {"actionVelocidad4", Qt::CTRL | Qt::Key_5},
    {"actionGrabar", Qt::CTRL | Qt::Key_R},   {"actionReproducir", Qt::CTRL | Qt::Key_O},
    {"actionExportarTraza", Qt::CTRL | Qt::Key_E},
};

void tiempo_teclado(MainWindow& ventana)
{
    auto* ayuda = new AyudaConAtajo(&ventana);
    for (const OrdenTiempo& o : kOrdenesTiempo) {
        auto* accion = ventana.findChild<QAction*>(QString::fromLatin1(o.accion));
        if (!accion)
            continue;
        accion->setShortcut(QKeySequence(o.tecla));
        accion->setShortcutContext(Qt::ApplicationShortcut);
        for (QObject* objeto : accion->associatedObjects()) {
            auto* boton = qobject_cast<QToolButton*>(objeto);
            if (!boton)
                continue;
            boton->setAccessibleDescription(
                descripcion_con_atajo(accion->toolTip(), accion->shortcut()));
            boton->installEventFilter(ayuda);
        }
    }
}

// Run at every scan: a name is set only when its state has changed.
void mandos_nombrar(Ui::MainWindow* ui)
{
    for (const Mando& m : kMandos) {
        QPushButton* boton = ui->*m.boton;
        const int valor = m.valor() == 0 ? 0 : 1;
        const QVariant anterior = boton->property("ziral_estado");
        if (anterior.isValid() && anterior.toInt() == valor)
            continue;
        boton->setProperty("ziral_estado", valor);
        boton->setAccessibleName(
            MainWindow::tr(m.nombre).arg(QString::fromLatin1(m.estados[valor])));
    }
}

void piloto_nombrar(Ui::MainWindow* ui, const QString& estado)
{
    if (QWidget* piloto = ui->toolBar->widgetForAction(ui->actionIconLED))
        piloto->setAccessibleName(MainWindow::tr("Piloto de MARCHA y PARO, %1").arg(estado));
}

void contador_nombrar(QLCDNumber* lcd)
{
    lcd->setAccessibleName(MainWindow::tr("%1: %2")
                               .arg(lcd->property("ziral_rotulo").toString())
                               .arg(lcd->intValue()));
}

}  // namespace
