/*
 * Drives the supervision window one scan at a time and compares its items, animation values and
 * displays with tables and worked positions. Before each test init makes new windows, stops their
 * timers and fixes the clock; cleanup destroys them afterwards. A test writes signals, counters
 * and stage numbers into the store, calls escanear and reads the result, while tests that call
 * lineaEnMarcha let the charts set the stages. The executable also has a second role: run with
 * ZIRAL_SECUENCIA set, it prints sixteen grades for mismaSecuencia to compare and exits without
 * testing.
 */
#include <QtTest>

#include <QGraphicsView>
#include <QLCDNumber>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "configdialog.h"
#include "datos.h"
#include "etapas.h"
#include "cache_imagenes.h"
#include "contadores.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "regulacion.h"
#include "reloj_falso.h"
#include "simTDdialog.h"
#include "ventanas.h"

// The supervision view against a real MainWindow: the scene as it is built,
// the tile and its inspection, the stackers and piles, the lamps, pushers,
// motor texts and counter displays. Scans are run by hand; the store is set
// directly, and the charts stay unmarked (as before the first Start) unless a
// test starts them, so that the stage registers hold what the test wrote.

namespace {

// The windows as the program makes them, from a fresh process's state, with
// the scan driven by hand and the clock standing still.
void ventanasEnReposo()
{
    ventanas_crear();
    // With the timers stopped, scans come from the tests' own calls; one more from a timer would
    // shift the step counts that they check.
    ventanas_parar_timers();
    reloj_avances = 0;
    regulacion_fijar_reloj(reloj_falso);
}

// Both sides are brought to the same pixel format first, because QImage's comparison also fails on
// images whose formats differ. A picture file that cannot be read counts as a mismatch, so a
// missing file cannot pass as equal.
bool mismaImagen(const QPixmap& p, const QString& archivo)
{
    const QImage esperada(archivo);
    return !esperada.isNull() &&
           p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
               esperada.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The path is relative, so the pictures come from the img folder of whatever folder is current.
QString pilaArchivo(int n) { return QStringLiteral("./img/pila_azulejos%1.png").arg(n); }

// One station's fixed geometry and its store cells, as the test sees them.
struct Puesto {
    // columna is the x of the pile and apiladorX that of the stacker, 7 to its right.
    int columna, apiladorX;
    void (*etapa)(int);
    void (*contador)(int);
    // Stage numbers: for stacker 3 these are 31 for the push, 33 for the travel down and 34 for
    // the travel up, all of its own chart, and 103 of M2 for taking its pile away.
    int empuje, bajada, subida, evacuacion;
    // The limit switches at the foot and the top of the travel; both take a plain 0 for ON and 1
    // for OFF.
    void (*inferior)(int);
    void (*superior)(int);
    // Members of the animation state: the step counter and height of the stacker's travel, then
    // the step counter and x of the pile on the outfeed conveyor.
    int EstadoAnimacion::*apl, EstadoAnimacion::*y, EstadoAnimacion::*pila, EstadoAnimacion::*xpila;
    QGraphicsPixmapItem* ElementosEscena::*apilador;
    QGraphicsPixmapItem* ElementosEscena::*imgPila;
};

// Gives a setter that takes a signal's own type the plain void(int) form, so that setters of
// different types fit in one table.
template <typename T, void (*escribir)(T)>
void escribirInt(int v)
{
    escribir(static_cast<T>(v));
}

// Builds a row from the stacker's number by pasting it into the names: PUESTO(3, 343, fc13, fc23)
// gives apiladorX 350, datos_almacenar_cnt3, Yapilador3 and img_pila_azulejos3. The switch name
// serves twice, as the signal's type and as the end of its setter's name.
#define PUESTO(n, columna, inferior, superior)                                             \
    {columna, columna + 7, datos_almacenar_etapa_APL##n, datos_almacenar_cnt##n, 10 * n + 1, \
     10 * n + 3, 10 * n + 4, 100 + n, escribirInt<inferior, datos_almacenar_##inferior>,  \
     escribirInt<superior, datos_almacenar_##superior>, &EstadoAnimacion::APL##n,            \
     &EstadoAnimacion::Yapilador##n, &EstadoAnimacion::PILA##n, &EstadoAnimacion::Xpila##n,   \
     &ElementosEscena::img_apilador##n,                                                       \
     &ElementosEscena::img_pila_azulejos##n}
const Puesto kPuestos[] = {
    PUESTO(1, 97, fc11, fc21),  PUESTO(2, 202, fc12, fc22), PUESTO(3, 343, fc13, fc23),
    PUESTO(4, 448, fc14, fc24), PUESTO(5, 590, fc15, fc25), PUESTO(6, 695, fc16, fc26),
};
#undef PUESTO

// Indexed by the stored calidad value, so the order must stay that of the enumeration.
const char* const kTextosGrado[] = {"Calidad azulejo: PRIMERA", "Calidad azulejo: SEGUNDA",
                                    "Calidad azulejo: TERCERA", "Calidad azulejo: DESCARTE"};

}  // namespace

class TstSupervision : public QObject
{
    Q_OBJECT

    std::unique_ptr<CarpetaImgPrueba> carpeta;
    // Points at the window that ventanas_crear made; valid from init to cleanup.
    MainWindow* w = nullptr;

    // Calls the timer's slot directly, so that a scan is complete when the call returns.
    void escanear(int veces = 1)
    {
        for (int i = 0; i < veces; ++i)
            w->mainwindow_timerActualizar();
    }
    // A shown pile made full: the chart starts its travel down, both limits OFF.
    void empezarBajada(const Puesto& p)
    {
        // The count has to pass through 1 with a scan, because that is what shows a hidden pile;
        // going from 0 straight to 10 would leave it hidden. No scan follows the change of stage,
        // so the caller's first scan is step 1 of the travel.
        p.contador(1);
        escanear();
        p.contador(10);
        p.inferior(1);
        p.superior(1);
        p.etapa(p.bajada);
    }
    // For tests whose data has a column n, from 1 to 6; kPuestos counts from 0.
    const Puesto& puesto()
    {
        QFETCH(int, n);
        return kPuestos[n - 1];
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void escenaInicial_data();
    void escenaInicial();
    void escenaOrdenYTextos();
    void primerBarrido();

    void inspeccionConLineaParada();
    void inspeccionesSeguidas();
    void avanceDelAzulejo_data();
    void avanceDelAzulejo();
    void tomaDelAzulejo_data();
    void tomaDelAzulejo();
    void tomaPorElGrafcet();
    void empujeNoVisto();
    void mismaSecuencia();

    void pilaPorContador_data();
    void pilaPorContador();
    void contadorFueraDeRango();
    void bajada_data();
    void bajada();
    void bajadaCortadaYSubida();
    void superiorAntesDe43();
    void evacuacion_data();
    void evacuacion();
    void evacuacionParadaPorFc17();
    void segundaPila();

    void visibilidad_data();
    void visibilidad();
    void empujadores_data();
    void empujadores();
    void contadores();
    void contadorVuelveACero();
    void imagenLeidaEnCadaUso();
};

// The tests run over a folder of pictures that all differ, so that a wrong
// picture shows.
void TstSupervision::initTestCase()
{
    // Held by the test object, so that the folder lasts until the last test has read its pictures.
    carpeta = std::make_unique<CarpetaImgPrueba>();
}

// Qt Test calls this before each data row as well as each plain test, so a row starts from new
// windows and not from what the row before it left.
void TstSupervision::init()
{
    ventanasEnReposo();
    w = principal;
}

void TstSupervision::cleanup()
{
    ventanas_destruir();
    w = nullptr;
    // Takes the test clock away again, after the windows that might still use it have gone.
    regulacion_fijar_reloj(nullptr);
}

// ---------------------------------------------------------------------------
// The scene as built

namespace {

// One expected item. What contenido means follows from the item's type: a picture file for pixmap
// items, the plain text for text items.
struct FilaEscena {
    const char* nombre;
    const char* contenido;  // picture path, or the text
    qreal x, y, z;
    bool visible;
};

// Creation order, positions, z-values and start visibility of the 52 items.
const FilaEscena kFilasEscena[] = {
    {"maquina", "./img/maquina.png", 0, 0, -1, true},
    {"img_estructura", "./img/estructura.png", 41, 0, 1, true},
    {"txt_calidad", "Calidad azulejo: ...", 0, -50, 0, true},
    {"img_azulejo", "./img/azulejo.png", 0, 39, 0, false},
    {"img_fc1", "./img/fc_ON.png", 138, 20, 0, false},
    {"img_fc2", "./img/fc_ON.png", 243, 20, 0, false},
    {"img_fc3", "./img/fc_ON.png", 383, 20, 0, false},
    {"img_fc4", "./img/fc_ON.png", 488, 20, 0, false},
    {"img_fc5", "./img/fc_ON.png", 630, 20, 0, false},
    {"img_fc6", "./img/fc_ON.png", 735, 20, 0, false},
    {"img_fc7", "./img/fc_ON.png", 882, 20, 0, false},
    {"img_fc11", "./img/fc_ON.png", 107, 157, 0, false},
    {"img_fc12", "./img/fc_ON.png", 212, 157, 0, false},
    {"img_fc13", "./img/fc_ON.png", 354, 157, 0, false},
    {"img_fc14", "./img/fc_ON.png", 459, 157, 0, false},
    {"img_fc15", "./img/fc_ON.png", 600, 157, 0, false},
    {"img_fc16", "./img/fc_ON.png", 704, 157, 0, false},
    {"img_fc17", "./img/fc_ON.png", 895, 159, 0, false},
    {"img_fc21", "./img/fc_ON.png", 106, 51, 0, false},
    {"img_fc22", "./img/fc_ON.png", 212, 51, 0, false},
    {"img_fc23", "./img/fc_ON.png", 353, 50, 0, false},
    {"img_fc24", "./img/fc_ON.png", 458, 50, 0, false},
    {"img_fc25", "./img/fc_ON.png", 600, 51, 0, false},
    {"img_fc26", "./img/fc_ON.png", 704, 51, 0, false},
    {"img_apilador1", "./img/apilador.png", 104, 43, 0, true},
    {"img_pila_azulejos1", "./img/pila_azulejos1.png", 97, 44, 0, false},
    {"img_apilador2", "./img/apilador.png", 209, 43, 0, true},
    {"img_pila_azulejos2", "./img/pila_azulejos1.png", 202, 44, 0, true},
    {"img_apilador3", "./img/apilador.png", 350, 43, 0, true},
    {"img_pila_azulejos3", "./img/pila_azulejos1.png", 343, 44, 0, false},
    {"img_apilador4", "./img/apilador.png", 455, 43, 0, true},
    {"img_pila_azulejos4", "./img/pila_azulejos1.png", 448, 44, 0, false},
    {"img_apilador5", "./img/apilador.png", 597, 43, 0, true},
    {"img_pila_azulejos5", "./img/pila_azulejos1.png", 590, 44, 0, false},
    {"img_apilador6", "./img/apilador.png", 702, 43, 0, true},
    {"img_pila_azulejos6", "./img/pila_azulejos1.png", 695, 44, 0, false},
    {"img_pila_azulejosM2", "./img/pila_azulejos10.png", 97, 119, 0, false},
    {"img_ext1", "./img/ext_OFF.png", 112, 22, 0, true},
    {"img_ext2", "./img/ext_OFF.png", 217, 22, 0, true},
    {"img_ext3", "./img/ext_OFF.png", 358, 22, 0, true},
    {"img_ext4", "./img/ext_OFF.png", 463, 22, 0, true},
    {"img_ext5", "./img/ext_OFF.png", 604, 22, 0, true},
    {"img_ext6", "./img/ext_OFF.png", 709, 22, 0, true},
    {"img_ext7", "./img/ext_OFF.png", 857, 22, 0, true},
    {"txt_motor1", "M1_ON!", 1, 18, 0, true},
    {"txt_motor2", "M2_ON!", 1, 193, 0, true},
    {"txt_motor11", "M11_ON!", 150, 123, 0, true},
    {"txt_motor12", "M12_ON!", 256, 123, 0, true},
    {"txt_motor13", "M13_ON!", 397, 123, 0, true},
    {"txt_motor14", "M14_ON!", 502, 123, 0, true},
    {"txt_motor15", "M15_ON!", 644, 123, 0, true},
    {"txt_motor16", "M16_ON!", 747, 123, 0, true},
};

// The members in the rows' order; the machine picture has none and is found
// as the one item at z = -1.
QList<QGraphicsItem*> itemsPorFila(MainWindow& w)
{
    QGraphicsItem* maquina = nullptr;
    for (QGraphicsItem* i : w.vista().escena()->items())
        if (i->zValue() == -1)
            maquina = i;
    const ElementosEscena& v = w.vista().elementos();
    // The list must keep the order and length of kFilasEscena, since the tests pair the two by
    // index; an item out of place would be checked against another item's row.
    return {maquina,        v.img_estructura, v.txt_calidad,   v.img_azulejo,    v.img_fc1,
            v.img_fc2,      v.img_fc3,        v.img_fc4,       v.img_fc5,        v.img_fc6,
            v.img_fc7,      v.img_fc11,       v.img_fc12,      v.img_fc13,       v.img_fc14,
            v.img_fc15,     v.img_fc16,       v.img_fc17,      v.img_fc21,       v.img_fc22,
            v.img_fc23,     v.img_fc24,       v.img_fc25,      v.img_fc26,       v.img_apilador1,
            v.img_pila_azulejos1, v.img_apilador2, v.img_pila_azulejos2, v.img_apilador3,
            v.img_pila_azulejos3, v.img_apilador4, v.img_pila_azulejos4, v.img_apilador5,
            v.img_pila_azulejos5, v.img_apilador6, v.img_pila_azulejos6, v.img_pila_azulejosM2,
            v.img_ext1,     v.img_ext2,       v.img_ext3,      v.img_ext4,       v.img_ext5,
            v.img_ext6,     v.img_ext7,       v.txt_motor1,    v.txt_motor2,     v.txt_motor11,
            v.txt_motor12,  v.txt_motor13,    v.txt_motor14,   v.txt_motor15,    v.txt_motor16};
}

}  // namespace

// One data row per table row, named after it.
template <typename Fila, std::size_t N>
void filasPorNombre(const char* columna, const Fila (&tabla)[N])
{
    // The row carries just the index, and the test looks the rest up in the table. N is deduced
    // from the array, so a longer table gives more rows without a change here.
    QTest::addColumn<int>(columna);
    for (std::size_t f = 0; f < N; ++f)
        QTest::newRow(tabla[f].nombre) << int(f);
}

void TstSupervision::escenaInicial_data() { filasPorNombre("fila", kFilasEscena); }

void TstSupervision::escenaInicial()
{
    QFETCH(int, fila);
    const FilaEscena& e = kFilasEscena[fila];
    QGraphicsItem* item = itemsPorFila(*w).at(fila);
    // A null here means that no item was found for the row, such as a machine picture that no
    // longer stands at z = -1.
    QVERIFY(item);
    QCOMPARE(item->scene(), w->vista().escena());
    QCOMPARE(item->pos(), QPointF(e.x, e.y));
    QCOMPARE(item->zValue(), e.z);
    QCOMPARE(item->isVisible(), e.visible);
    QVERIFY(item->transform().isIdentity());
    // The cast gives null for an item of another type, which is how text rows and picture rows
    // part.
    if (auto* texto = qgraphicsitem_cast<QGraphicsTextItem*>(item)) {
        QCOMPARE(texto->toPlainText(), QString::fromUtf8(e.contenido));
        // Text items keep the default font, so only their blue colour is set apart.
        QCOMPARE(texto->font(), QFont());
        QCOMPARE(texto->defaultTextColor(), QColor(Qt::blue));
    } else {
        auto* imagen = qgraphicsitem_cast<QGraphicsPixmapItem*>(item);
        QVERIFY(imagen);
        QVERIFY(mismaImagen(imagen->pixmap(), QString::fromUtf8(e.contenido)));
    }
}

// Stacking: z first, then creation order among equal z.
void TstSupervision::escenaOrdenYTextos()
{
    const QList<QGraphicsItem*> filas = itemsPorFila(*w);
    // The count catches an item added to the scene without a row in the table.
    QCOMPARE(w->vista().escena()->items().size(), 52);
    QList<QGraphicsItem*> apilado = filas;
    // With z = -1 the machine is already first, and the rest share z = 0, where creation order
    // decides; moving row 1 to the end gives the whole expected order.
    apilado.move(1, apilado.size() - 1);  // the pillars, z = 1, on top of everything
    QCOMPARE(w->vista().escena()->items(Qt::AscendingOrder), apilado);

    QCOMPARE(w->findChild<QGraphicsView*>(QStringLiteral("gvVista"))->scene(), w->vista().escena());
    QVERIFY(w->findChild<QGraphicsView*>(QStringLiteral("gvVista"))->transform().isIdentity());
    QVERIFY(w->findChild<QGraphicsView*>(QStringLiteral("gvVista"))->isVisibleTo(w));
    // No scene rectangle of its own: it follows the items (machine and caption).
    const QRectF r = w->vista().escena()->sceneRect();
    // The top edge at -50 is the y of the quality caption; a rectangle set by hand would not have
    // to follow it.
    QCOMPARE(r.left(), 0.0);
    QCOMPARE(r.top(), -50.0);
    QCOMPARE(r.width(), 920.0);
    QCOMPARE(r.bottom(), 217.0);
    // Without a rectangle of its own the scene grows when an item goes past its edge, here to
    // beyond x = 1000.
    ventanas_elementos().img_pila_azulejosM2->setPos(1000, 119);
    QVERIFY(w->vista().escena()->sceneRect().right() > 1000);
}

void TstSupervision::primerBarrido()
{
    // Pile 2 is the one pile that is built visible; the first scan hides it, because its counter
    // is 0.
    QVERIFY(ventanas_elementos().img_pila_azulejos2->isVisible());
    escanear();
    const QList<QGraphicsItem*> filas = itemsPorFila(*w);
    for (int f = 0; f < filas.size(); ++f) {
        const FilaEscena& e = kFilasEscena[f];
        const QString nombre = QString::fromLatin1(e.nombre);
        bool visible = e.visible;
        if (nombre == QLatin1String("img_pila_azulejos2") || nombre.startsWith(QLatin1String("txt_motor")))
            visible = false;  // every pile counter is 0, every motor stopped
        // The length tells the switches apart: img_fc21 to img_fc26 have 8 characters, while
        // img_fc2, the switch on the line, has 7 and must stay hidden.
        if (nombre.size() == 8 && nombre.startsWith(QLatin1String("img_fc2")))
            visible = true;  // the stackers' upper limits start ON
        QVERIFY2(filas[f]->isVisible() == visible, e.nombre);
        QVERIFY2(filas[f]->pos() == QPointF(e.x, e.y), e.nombre);
    }
}

// ---------------------------------------------------------------------------
// Quality inspection and the tile

namespace {

// The caption must name the grade stored, by the table of grades.
void comprobarGrado(MainWindow& v)
{
    // The grade exists in three forms that must agree: the stored value, the caption and the
    // number cal. In cal the discard is 0, so 2 stands for CALIDAD_2. A failed QCOMPARE here
    // records the failure but returns only from this helper, and the calling test goes on.
    const calidad c = datos_consultar_calidad();
    QCOMPARE(v.vista().elementos().txt_calidad->toPlainText(), QString::fromUtf8(kTextosGrado[c]));
    const calidad porNumero[] = {DESCARTE, CALIDAD_1, CALIDAD_2, CALIDAD_3};
    QCOMPARE(c, porNumero[ventanas_animacion().cal]);
}

}  // namespace

// An inspection shows the tile at the head of the line and sets it in motion even while the line
// stands; it starts to travel once etapa_M1 is 1.
void TstSupervision::inspeccionConLineaParada()
{
    datos_almacenar_sensor_calidad(SENSOR_ON);
    escanear();
    QVERIFY(ventanas_elementos().img_azulejo->isVisible());
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(0, 39));
    QCOMPARE(ventanas_animacion().mov_azulejo, 1);
    comprobarGrado(*w);

    datos_almacenar_sensor_calidad(SENSOR_OFF);
    escanear(5);  // etapa_M1 is 0: the tile waits
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(0, 39));
    QCOMPARE(ventanas_animacion().Xazulejo, 0);

    datos_almacenar_etapa_M1(1);
    // A scan draws the tile at Xazulejo and then adds 1, so the picture is one behind the
    // variable: after the first scan it stands at 0 with Xazulejo at 1.
    for (int x = 0; x < 4; ++x) {
        escanear();
        QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(x, 39));
        QCOMPARE(ventanas_animacion().Xazulejo, x + 1);
    }
    QVERIFY(ventanas_elementos().img_azulejo->isVisible());
}

void TstSupervision::inspeccionesSeguidas()
{
    datos_almacenar_etapa_M1(1);
    escanear(3);
    datos_almacenar_sensor_calidad(SENSOR_ON);
    // With M1 in stage 2 and the sensor held ON, each scan inspects again: a new grade is drawn
    // and the tile goes back to the head.
    datos_almacenar_etapa_M1(2);
    QSet<QString> vistos;
    for (int i = 0; i < 12; ++i) {
        escanear();
        comprobarGrado(*w);
        QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(0, 39));
        vistos.insert(ventanas_elementos().txt_calidad->toPlainText());
    }
    // Twelve draws that gave one caption throughout would mean that the grade is not drawn again
    // at each inspection.
    QVERIFY(vistos.size() > 1);

    const calidad ultima = datos_consultar_calidad();
    const QString texto = ventanas_elementos().txt_calidad->toPlainText();
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    datos_almacenar_etapa_M1(1);
    // The last inspection left Xazulejo at 1, so these 20 scans draw the tile at 1 to 20. With the
    // sensor OFF the grade and its caption must stay.
    escanear(20);
    QCOMPARE(datos_consultar_calidad(), ultima);
    QCOMPARE(ventanas_elementos().txt_calidad->toPlainText(), texto);
    // The inspection scans themselves advanced it once (etapa_M1 2).
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(20, 39));

    // A new inspection while the tile travels brings it back to the head.
    datos_almacenar_sensor_calidad(SENSOR_ON);
    escanear();
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(0, 39));
}

// The tile moves in M1 stages 1 and 2 and stands in others such as 0 and 3; without a tile in
// motion even stage 1 moves nothing.
void TstSupervision::avanceDelAzulejo_data()
{
    QTest::addColumn<int>("etapaM1");
    QTest::addColumn<int>("movimiento");
    QTest::addColumn<int>("avance");
    QTest::newRow("parada") << 0 << 1 << 0;
    QTest::newRow("marcha") << 1 << 1 << 1;
    QTest::newRow("inspeccion") << 2 << 1 << 1;
    QTest::newRow("otro valor") << 3 << 1 << 0;
    QTest::newRow("sin azulejo") << 1 << 0 << 0;
}

void TstSupervision::avanceDelAzulejo()
{
    QFETCH(int, etapaM1);
    QFETCH(int, movimiento);
    QFETCH(int, avance);
    // Picture and variable start apart, at 150 and 200. Ten moving scans draw 200 to 209 and leave
    // the variable at 210, while a tile that stands is not redrawn and stays at 150.
    ventanas_animacion().Xazulejo = 200;
    ventanas_animacion().mov_azulejo = movimiento;
    ventanas_elementos().img_azulejo->setPos(150, 39);
    datos_almacenar_etapa_M1(etapaM1);
    escanear(10);
    QCOMPARE(ventanas_animacion().Xazulejo, 200 + 10 * avance);
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), avance ? QPointF(209, 39) : QPointF(150, 39));
}

void TstSupervision::tomaDelAzulejo_data()
{
    QTest::addColumn<int>("destino");  // 1 ... 6 stackers, 7 the discard
    QTest::addColumn<int>("empuje");
    // The push stages are 11, 21, 31, 41, 51, 61 and, for the discard, 71.
    for (int n = 1; n <= 7; ++n)
        QTest::addRow("destino %d", n) << n << (n == 7 ? 71 : 10 * n + 1);
}

void TstSupervision::tomaDelAzulejo()
{
    QFETCH(int, destino);
    QFETCH(int, empuje);
    // This table and tomas below share one order, so destino - 1 picks the register and the
    // counter of the same destination.
    void (*const registros[])(int) = {datos_almacenar_etapa_APL1, datos_almacenar_etapa_APL2,
                                      datos_almacenar_etapa_APL3, datos_almacenar_etapa_APL4,
                                      datos_almacenar_etapa_APL5, datos_almacenar_etapa_APL6,
                                      datos_almacenar_etapa_DESCARTE};
    int contadores_tomas::* const tomas[] = {
        &contadores_tomas::num_APL1, &contadores_tomas::num_APL2, &contadores_tomas::num_APL3,
        &contadores_tomas::num_APL4, &contadores_tomas::num_APL5, &contadores_tomas::num_APL6,
        &contadores_tomas::num_DESCARTE};

    datos_almacenar_sensor_calidad(SENSOR_ON);
    escanear();
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    datos_almacenar_etapa_M1(1);
    // The inspection ran with M1 at 0 and left Xazulejo at 0, so 30 scans bring it to 30 with the
    // tile drawn at 29.
    escanear(30);
    QCOMPARE(ventanas_animacion().Xazulejo, 30);

    // Any other stage of the same register takes nothing.
    registros[destino - 1](empuje + 1);
    escanear();
    QVERIFY(ventanas_elementos().img_azulejo->isVisible());

    registros[destino - 1](empuje);
    // The scan moves the tile before it looks at the push stage. The scan above drew it at 30,
    // this one draws it at 31 and raises Xazulejo to 32, and then the tile is hidden and
    // mov_azulejo cleared.
    escanear();
    QVERIFY(!ventanas_elementos().img_azulejo->isVisible());
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(31, 39));  // advanced once more, then taken
    QCOMPARE(ventanas_animacion().Xazulejo, 32);
    QCOMPARE(ventanas_animacion().mov_azulejo, 0);
    // With mov_azulejo at 0 the position no longer advances, though M1 is still in stage 1.
    escanear(2);
    QCOMPARE(ventanas_animacion().Xazulejo, 32);
    // One tile taken, however many scans the push lasts.
    for (int d = 0; d < 7; ++d)
        QCOMPARE(::contadores().*tomas[d], d == destino - 1 ? 1 : 0);

    // Leaving the push stage neither counts a second tile nor shows the old one again.
    registros[destino - 1](empuje + 1);
    escanear(3);
    QCOMPARE(::contadores().*tomas[destino - 1], 1);
    QVERIFY(!ventanas_elementos().img_azulejo->isVisible());
}

namespace {

// The line running (M1 in E1) and every chart at its initial stage.
void lineaEnMarcha()
{
    // The start marks the initial stages; the two signals then let the next scan bring M1 to its
    // running stage. The start has to come first, as unmarked charts do not move.
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
}

}  // namespace

// Through the charts: one count per push, however many scans it lasts.
void TstSupervision::tomaPorElGrafcet()
{
    lineaEnMarcha();
    datos_almacenar_sensor_calidad(SENSOR_ON);
    escanear();
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    escanear(5);
    // The inspection drew a grade at random, so it is replaced by the one stacker 1 takes, and the
    // sensor is already OFF, so no new draw overwrites it.
    datos_almacenar_calidad(CALIDAD_1);
    datos_almacenar_fc1(FC1_ON);
    escanear(4);  // the clock stands still: the pusher stays out
    QCOMPARE(datos_consultar_etapa_APL1(), 11);
    QCOMPARE(::contadores().num_APL1, 1);
    QVERIFY(!ventanas_elementos().img_azulejo->isVisible());
    // The switch goes OFF before the clock moves, so that the chart finds no second tile to push
    // once it is back in stage 10.
    datos_almacenar_fc1(FC1_OFF);
    // One second more is what lets the chart leave stage 11.
    ++reloj_ahora;
    escanear(3);
    QCOMPARE(datos_consultar_etapa_APL1(), 10);
    QCOMPARE(::contadores().num_APL1, 1);
    QCOMPARE(w->findChild<QLCDNumber*>(QStringLiteral("lcdPRIMERA"))->intValue(), 1);
}

// A push stage entered and left within one evaluation: the eleventh tile of a
// pile with the clock's second turning over goes straight on to the travel
// down, and the view never sees stage 11: the tile is counted (the chart took
// it), while the view keeps its picture by the scan-end rule.
void TstSupervision::empujeNoVisto()
{
    lineaEnMarcha();
    // Together with cnt1 at 9 this puts stacker 1 on the verge of a full pile: the next tile taken
    // brings cnt1 to 10 and starts the travel down.
    contador1 = 10;
    datos_almacenar_cnt1(9);
    datos_almacenar_sensor_calidad(SENSOR_ON);
    escanear();
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    escanear(5);
    // Kept because the tile travels on: the push scan and the two after it add 3 to Xazulejo, and
    // the last of them draws the tile at x + 2.
    const int x = ventanas_animacion().Xazulejo;
    datos_almacenar_calidad(CALIDAD_1);
    datos_almacenar_fc1(FC1_ON);
    reloj_avances = 1;  // the second turns over between the push and its test
    escanear();
    // Set back at once, so that the later scans see the clock standing still.
    reloj_avances = 0;
    datos_almacenar_fc1(FC1_OFF);
    QCOMPARE(datos_consultar_etapa_APL1(), 13);
    QCOMPARE(datos_consultar_cnt1(), 10);
    // The count follows the chart, which took the tile, while the picture follows the stage found
    // at the end of the scan, which is already 13.
    QCOMPARE(::contadores().num_APL1, 1);
    QVERIFY(ventanas_elementos().img_azulejo->isVisible());
    escanear(2);
    QCOMPARE(ventanas_animacion().Xazulejo, x + 3);
    QCOMPARE(ventanas_animacion().mov_azulejo, 1);
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(x + 2, 39));
}

// Two runs of the program draw the same grades: the generator is never
// seeded, so a run draws the sequence of srand(1).
void TstSupervision::mismaSecuencia()
{
    QStringList corridas;
    for (int i = 0; i < 2; ++i) {
        QProcess hija;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        // The variable makes the child print its grades instead of running the tests, which would
        // start children of their own.
        entorno.insert(QStringLiteral("ZIRAL_SECUENCIA"), QStringLiteral("1"));
        hija.setProcessEnvironment(entorno);
        hija.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(hija.waitForFinished(60000));
        QCOMPARE(hija.exitCode(), 0);
        // trimmed takes off the newline that ends the child's output, so that the text can be
        // compared with the joined list below.
        corridas << QString::fromLatin1(hija.readAllStandardOutput()).trimmed();
    }
    QCOMPARE(corridas[0], corridas[1]);

    // The C standard makes an unseeded rand behave as if after srand(1). The comparison also needs
    // the child to call rand once per inspection and nowhere before the first.
    srand(1);
    QStringList esperada;
    for (int i = 0; i < 16; ++i)
        esperada << QString::number(rand() % 4);
    QCOMPARE(corridas[0], esperada.join(QLatin1Char(' ')));
}

// ---------------------------------------------------------------------------
// Stackers and piles

void TstSupervision::pilaPorContador_data()
{
    // The product of 6 stackers and 11 counts, 66 rows.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("c");
    for (int n = 1; n <= 6; ++n)
        for (int c = 0; c <= 10; ++c)
            QTest::addRow("apilador %d, %d", n, c) << n << c;
}

// Covers a count's effect on pile and stacker while no travel is under way, so both travel values
// must still be 0 at the end.
void TstSupervision::pilaPorContador()
{
    const Puesto& p = puesto();
    QFETCH(int, c);
    QGraphicsPixmapItem* pila = ventanas_elementos().*p.imgPila;
    QGraphicsPixmapItem* apilador = ventanas_elementos().*p.apilador;

    // From a shown pile standing off its place, so that every move shows.
    p.contador(1);
    escanear();
    QVERIFY(pila->isVisible());
    pila->setPos(p.columna, 60);
    apilador->setPos(p.apiladorX, 100);

    p.contador(c);
    escanear();
    QCOMPARE(pila->isVisible(), c != 0);
    // A count of 0 sends the pile back to its place at 44; the other counts leave it where it
    // stands, here at 60.
    QCOMPARE(pila->pos(), QPointF(p.columna, c == 0 ? 44 : 60));
    // From 1 to 9 the stacker goes down 5 for each tile: 44 + 5 * 4 = 64 at four, 89 at nine. At
    // 10 it stays where it was, as the travel down takes over from there.
    const int yApilador = c == 0 ? 43 : c == 10 ? 100 : 44 + 5 * c;
    QCOMPARE(apilador->pos(), QPointF(p.apiladorX, yApilador));
    if (c > 0)
        QVERIFY(mismaImagen(pila->pixmap(), pilaArchivo(c)));
    QCOMPARE(ventanas_animacion().*p.apl, 0);
    QCOMPARE(ventanas_animacion().*p.y, 0);

    // Counts above 1 change the picture but not the visibility.
    p.contador(0);
    escanear();
    p.contador(c);
    escanear();
    // From a hidden pile only the count 1 shows it, so a jump from 0 to 4 sets the picture but
    // leaves it hidden.
    QCOMPARE(pila->isVisible(), c == 1);
}

void TstSupervision::contadorFueraDeRango()
{
    for (const Puesto& p : kPuestos) {
        p.contador(1);
        escanear();
        p.contador(4);
        escanear();
        QGraphicsPixmapItem* pila = ventanas_elementos().*p.imgPila;
        QGraphicsPixmapItem* apilador = ventanas_elementos().*p.apilador;
        // Pile and stacker are put on heights that no count gives, so that a move caused by an
        // unknown count would show.
        pila->setPos(p.columna, 61);
        apilador->setPos(p.apiladorX, 101);
        // Values just below and just above the range 0 to 10, and one far from it: the view must
        // keep the picture of 4 and both positions.
        for (int c : {-1, 11, 100}) {
            p.contador(c);
            escanear();
            QVERIFY(pila->isVisible());
            QCOMPARE(pila->pos(), QPointF(p.columna, 61));
            QCOMPARE(apilador->pos(), QPointF(p.apiladorX, 101));
            QVERIFY(mismaImagen(pila->pixmap(), pilaArchivo(4)));
        }
    }
}

namespace {

void filasPorPuesto()
{
    QTest::addColumn<int>("n");
    for (int n = 1; n <= 6; ++n)
        QTest::addRow("apilador %d", n) << n;
}

}  // namespace

void TstSupervision::bajada_data() { filasPorPuesto(); }

// A full pile goes down from 95 to 167 in 73 scans, the pile 50 above the stacker.
void TstSupervision::bajada()
{
    const Puesto& p = puesto();
    QGraphicsPixmapItem* pila = ventanas_elementos().*p.imgPila;
    QGraphicsPixmapItem* apilador = ventanas_elementos().*p.apilador;
    empezarBajada(p);
    // Scan k puts the stacker at 94 + k and the pile at 44 + k: 95 and 45 at the first, 167 and
    // 117 at the 73rd.
    for (int k = 1; k <= 73; ++k) {
        escanear();
        QCOMPARE(ventanas_animacion().*p.y, 94 + k);
        QCOMPARE(apilador->pos(), QPointF(p.apiladorX, 94 + k));
        QCOMPARE(pila->pos(), QPointF(p.columna, 44 + k));
    }
    QCOMPARE(ventanas_animacion().*p.y, 167);
    QCOMPARE(pila->pos().y(), 117.0);
    QVERIFY(pila->isVisible());
    QVERIFY(mismaImagen(pila->pixmap(), pilaArchivo(10)));
    // At the bottom the travel ends by itself with the step counter at 73, although the lower
    // limit is still OFF.
    escanear(5);
    QCOMPARE(ventanas_animacion().*p.y, 167);
    QCOMPARE(ventanas_animacion().*p.apl, 73);
    QCOMPARE(apilador->pos(), QPointF(p.apiladorX, 167));

    // The other stackers stay where their counters put them.
    for (const Puesto& otro : kPuestos)
        if (&otro != &p)
            QCOMPARE((ventanas_elementos().*otro.apilador)->pos(), QPointF(otro.apiladorX, 43));
}

// Cut short by the lower limit, the travel down leaves its step counter; the
// travel up starts from it, below the stop, and rises to 43, its step counter
// starting again from 0 as it passes 167.
void TstSupervision::bajadaCortadaYSubida()
{
    const Puesto& p = kPuestos[2];
    QGraphicsPixmapItem* pila = ventanas_elementos().*p.imgPila;
    QGraphicsPixmapItem* apilador = ventanas_elementos().*p.apilador;
    empezarBajada(p);
    // Twenty steps give 94 + 20 = 114.
    escanear(20);
    QCOMPARE(ventanas_animacion().*p.y, 114);
    // The lower limit goes ON: height and step counter freeze at 114 and 20, and the pile stays in
    // view.
    p.inferior(0);
    escanear(3);
    QCOMPARE(ventanas_animacion().*p.y, 114);
    QCOMPARE(ventanas_animacion().*p.apl, 20);
    QCOMPARE(apilador->pos(), QPointF(p.apiladorX, 114));
    QVERIFY(pila->isVisible());

    p.etapa(p.subida);
    // Going up the height is 164 plus the step counter, which falls by 1 first: 164 + 19 = 183.
    // The pile has been left below, so it is hidden.
    escanear();
    QCOMPARE(ventanas_animacion().*p.apl, 19);
    QCOMPARE(ventanas_animacion().*p.y, 183);
    QCOMPARE(apilador->pos(), QPointF(p.apiladorX, 183));
    QVERIFY(!pila->isVisible());
    QList<int> alturas{ventanas_animacion().*p.y};
    // The bound of 1000 ends the loop if the stacker never reaches 43; the comparison of the lists
    // then fails.
    while (ventanas_animacion().*p.y > 43 && alturas.size() < 1000) {
        escanear();
        alturas << ventanas_animacion().*p.y;
        QCOMPARE(apilador->pos(), QPointF(p.apiladorX, ventanas_animacion().*p.y));
    }
    QList<int> esperadas;
    // The counter runs from 19 down to 3, where 164 + 3 = 167. There it starts again from 0, so
    // the next height is 164 - 1 = 163 and 166 to 164 are skipped.
    for (int y = 183; y >= 167; --y)
        esperadas << y;
    for (int y = 163; y >= 43; --y)
        esperadas << y;
    QCOMPARE(alturas, esperadas);
    // 164 - 121 = 43, the top, where further scans change nothing.
    QCOMPARE(ventanas_animacion().*p.apl, -121);
    escanear(3);
    QCOMPARE(ventanas_animacion().*p.y, 43);
    QVERIFY(!pila->isVisible());
}

// The upper limit ON before 43 ends the travel up where it is; the next
// travel down starts higher than usual and still runs to 167.
void TstSupervision::superiorAntesDe43()
{
    const Puesto& p = kPuestos[0];
    QGraphicsPixmapItem* pila = ventanas_elementos().*p.imgPila;
    QGraphicsPixmapItem* apilador = ventanas_elementos().*p.apilador;
    p.contador(10);
    p.superior(1);
    p.etapa(p.bajada);
    // More scans than the 73 of the travel, so the stacker is surely at 167 when it turns.
    escanear(80);
    QCOMPARE(ventanas_animacion().*p.y, 167);
    p.etapa(p.subida);
    // At 167 the counter starts again from 0, so thirty steps leave it at -30 and the height at
    // 164 - 30 = 134.
    escanear(30);
    QCOMPARE(ventanas_animacion().*p.y, 134);
    QCOMPARE(ventanas_animacion().*p.apl, -30);

    // The chart clears the counter and waits again; the subida stops.
    p.superior(0);
    p.contador(0);
    p.etapa(10);
    escanear();
    // The count 0 draws the stacker at 43, but the height and step counter of the travel keep 134
    // and -30, and the next travel starts from that counter.
    QCOMPARE(apilador->pos(), QPointF(p.apiladorX, 43));
    QCOMPARE(ventanas_animacion().*p.y, 134);
    QCOMPARE(ventanas_animacion().*p.apl, -30);

    p.contador(10);
    p.superior(1);
    p.etapa(p.bajada);
    escanear();
    // Down from -30: the first step gives -29, so the stacker is at 94 - 29 = 65 and the pile at
    // 44 - 29 = 15.
    QCOMPARE(ventanas_animacion().*p.apl, -29);
    QCOMPARE(ventanas_animacion().*p.y, 65);
    QCOMPARE(pila->pos(), QPointF(p.columna, 15));
    int pasos = 1;
    while (ventanas_animacion().*p.y < 167 && pasos < 1000) {
        escanear();
        ++pasos;
    }
    // From -30 to 73 there are 103 steps, against 73 for a travel that starts at 0.
    QCOMPARE(pasos, 103);
    QCOMPARE(apilador->pos(), QPointF(p.apiladorX, 167));
}

void TstSupervision::evacuacion_data() { filasPorPuesto(); }

// The full pile rides the outfeed conveyor 2 units per scan from its column
// until its x passes 848.
void TstSupervision::evacuacion()
{
    const Puesto& p = puesto();
    QGraphicsPixmapItem* m2 = ventanas_elementos().img_pila_azulejosM2;
    datos_almacenar_etapa_M2(p.evacuacion);
    escanear();
    QVERIFY(m2->isVisible());
    // The first scan already moves the pile, so it is first seen 2 past its column.
    QCOMPARE(m2->pos(), QPointF(p.columna + 2, 119));
    QCOMPARE(ventanas_animacion().*p.pila, 2);
    int pasos = 1;
    while (ventanas_animacion().*p.xpila <= 848 && pasos < 1000) {
        escanear();
        ++pasos;
        QCOMPARE(m2->pos(), QPointF(ventanas_animacion().*p.xpila, 119));
        QCOMPARE(ventanas_animacion().*p.xpila, p.columna + ventanas_animacion().*p.pila);
    }
    // Steps of 2 keep the column's parity, so x first passes 848 at 849 from an odd column and at
    // 850 from an even one: stacker 1 needs (849 - 97) / 2 = 376 scans, stacker 2 (850 - 202) / 2
    // = 324.
    const int fin = p.columna % 2 ? 849 : 850;
    QCOMPARE(ventanas_animacion().*p.xpila, fin);
    QCOMPARE(pasos, (fin - p.columna) / 2);
    // Past the end the pile stands still but stays in view until M2 leaves the stage.
    escanear(5);
    QCOMPARE(m2->pos(), QPointF(fin, 119));
    QVERIFY(m2->isVisible());
    for (const Puesto& otro : kPuestos)
        if (&otro != &p)
            QCOMPARE(ventanas_animacion().*otro.pila, 0);

    // In stage 100 M2 waits: the pile is hidden and the steps and positions of all six stackers
    // return to 0, ready for the next pile.
    datos_almacenar_etapa_M2(100);
    escanear();
    QVERIFY(!m2->isVisible());
    for (const Puesto& q : kPuestos) {
        QCOMPARE(ventanas_animacion().*q.pila, 0);
        QCOMPARE(ventanas_animacion().*q.xpila, 0);
    }
}

void TstSupervision::evacuacionParadaPorFc17()
{
    QGraphicsPixmapItem* m2 = ventanas_elementos().img_pila_azulejosM2;
    datos_almacenar_etapa_M2(101);
    escanear(100);
    // 97 + 2 * 100 = 297.
    QCOMPARE(m2->pos(), QPointF(297, 119));
    // fc17 holds the pile where it is, wherever that may be; it does not hide it.
    datos_almacenar_fc17(FC17_ON);
    escanear(10);
    QCOMPARE(m2->pos(), QPointF(297, 119));
    QVERIFY(m2->isVisible());
    QVERIFY(ventanas_elementos().img_fc17->isVisible());
    // The return to stage 100 clears the travel even though the pile never reached the end of the
    // conveyor.
    datos_almacenar_etapa_M2(100);
    escanear();
    QVERIFY(!m2->isVisible());
    QCOMPARE(ventanas_animacion().PILA1, 0);
    QCOMPARE(ventanas_animacion().Xpila1, 0);
}

// A stacker's second full pile goes down, up and out exactly like its first.
void TstSupervision::segundaPila()
{
    const Puesto& p = kPuestos[4];
    QGraphicsPixmapItem* apilador = ventanas_elementos().*p.apilador;
    QList<QList<QPointF>> ciclos;
    for (int vez = 0; vez < 2; ++vez) {
        QList<QPointF> recorrido;
        // Adds four points per scan: the stacker, the pile, the pile on the conveyor, or (-1, -1)
        // while it is hidden, and the visibility of both piles written as a point.
        auto paso = [&] {
            escanear();
            recorrido << apilador->pos() << (ventanas_elementos().*p.imgPila)->pos()
                      << (ventanas_elementos().img_pila_azulejosM2->isVisible() ? ventanas_elementos().img_pila_azulejosM2->pos()
                                                              : QPointF(-1, -1))
                      << QPointF((ventanas_elementos().*p.imgPila)->isVisible(),
                                 ventanas_elementos().img_pila_azulejosM2->isVisible());
        };
        p.contador(10);
        p.inferior(1);
        p.superior(1);
        p.etapa(p.bajada);
        // 73 of these scans bring the stacker to the bottom, and the others check that it waits
        // there.
        for (int i = 0; i < 80; ++i)
            paso();
        p.inferior(0);
        p.etapa(p.subida);
        datos_almacenar_etapa_M2(p.evacuacion);
        // The stacker needs 121 of these to climb from 163 to 43, while the conveyor needs all
        // 130: 590 + 2 * 130 = 850.
        for (int i = 0; i < 130; ++i)
            paso();
        p.superior(0);
        p.contador(0);
        // Stage 50 is where stacker 5 waits, so this line holds for kPuestos[4] alone.
        p.etapa(50);
        for (int i = 0; i < 60; ++i)
            paso();
        datos_almacenar_fc17(FC17_ON);
        paso();
        // Stage 100 clears the conveyor's values; anything left from the first round would show as
        // a difference in the second.
        datos_almacenar_etapa_M2(100);
        datos_almacenar_fc17(FC17_OFF);
        paso();
        ciclos << recorrido;
    }
    QCOMPARE(ciclos[1], ciclos[0]);
    // The last scan fills the final four places, so size - 6 is the third point of the scan before
    // it: the pile on the conveyor, still at its end when fc17 went ON.
    QCOMPARE(ciclos[0].at(ciclos[0].size() - 6), QPointF(850, 119));
}

// ---------------------------------------------------------------------------
// Lamps, pushers, motor texts and counter displays

namespace {

// A two-valued signal written as a plain 0 (ON) or 1 (OFF), with the item
// that shows it.
struct Indicador {
    const char* nombre;
    void (*escribir)(int);
    // Takes the elements as an argument because each test has new windows; a pointer stored in the
    // table would be left over from old ones.
    QGraphicsItem* (*item)(const ElementosEscena&);
};

// For fc1 and img_ this gives the name "fc1", the setter datos_almacenar_fc1 and the item img_fc1.
// The comma at the end lets the signal lists string the entries together, and the lambda captures
// nothing, so it converts to a plain function pointer.
#define INDICADOR(senal, prefijo)                                      \
    {#senal, escribirInt<senal, datos_almacenar_##senal>,            \
     [](const ElementosEscena& v) -> QGraphicsItem* { return v.prefijo##senal; }},
// These three take the four arguments that the signal lists pass and use the first; a signal added
// to a list joins the tests by itself, provided the view has an item of that name.
#define LAMPARA(senal, on, off, inicial) INDICADOR(senal, img_)
#define EMPUJADOR(senal, on, off, inicial) INDICADOR(senal, img_)
#define MOTOR(senal, on, off, inicial) INDICADOR(senal, txt_)
const Indicador kLamparas[] = {DATOS_FINALES_CARRERA(LAMPARA)};
const Indicador kEmpujadores[] = {DATOS_EMPUJADORES(EMPUJADOR)};
const Indicador kMotores[] = {DATOS_MOTORES(MOTOR)};
#undef LAMPARA
#undef EMPUJADOR
#undef MOTOR
#undef INDICADOR

// Groups whose items are shown and hidden. The pushers are not here, because they stay in view and
// change their picture instead.
const struct {
    const Indicador* tabla;
    int n;
} kVisibles[] = {{kLamparas, int(std::size(kLamparas))}, {kMotores, int(std::size(kMotores))}};

// The cast is not checked, so the item must be a pixmap item, as those of kEmpujadores are.
bool extendido(QGraphicsItem* item)
{
    return mismaImagen(static_cast<QGraphicsPixmapItem*>(item)->pixmap(),
                       QStringLiteral("./img/ext_ON.png"));
}

bool recogido(QGraphicsItem* item)
{
    return mismaImagen(static_cast<QGraphicsPixmapItem*>(item)->pixmap(),
                       QStringLiteral("./img/ext_OFF.png"));
}

}  // namespace

// Lamps and motor texts: each item follows its own signal only, shown while ON.
void TstSupervision::visibilidad_data()
{
    QTest::addColumn<int>("grupo");
    QTest::addColumn<int>("k");
    for (int g = 0; g < 2; ++g)
        for (int k = 0; k < kVisibles[g].n; ++k)
            QTest::newRow(kVisibles[g].tabla[k].nombre) << g << k;
}

void TstSupervision::visibilidad()
{
    QFETCH(int, grupo);
    QFETCH(int, k);
    const Indicador* tabla = kVisibles[grupo].tabla;
    const int n = kVisibles[grupo].n;
    // The whole group is set OFF first, since some signals, such as the stackers' upper limits,
    // start ON.
    for (int j = 0; j < n; ++j)
        tabla[j].escribir(1);
    escanear();
    tabla[k].escribir(0);
    escanear();
    // Looking at the whole group, and not just at item k, catches an item that follows another's
    // signal.
    for (int j = 0; j < n; ++j)
        QVERIFY2(tabla[j].item(ventanas_elementos())->isVisible() == (j == k), tabla[j].nombre);
    tabla[k].escribir(1);
    escanear();
    for (int j = 0; j < n; ++j)
        QVERIFY(!tabla[j].item(ventanas_elementos())->isVisible());
}

void TstSupervision::empujadores_data() { filasPorNombre("k", kEmpujadores); }

void TstSupervision::empujadores()
{
    QFETCH(int, k);
    escanear();
    kEmpujadores[k].escribir(0);
    escanear();
    for (int j = 0; j < int(std::size(kEmpujadores)); ++j) {
        QGraphicsItem* item = kEmpujadores[j].item(ventanas_elementos());
        // The pusher whose signal is ON shows the extended picture, and the others the withdrawn
        // one.
        QVERIFY2(j == k ? extendido(item) : recogido(item), kEmpujadores[j].nombre);
        QVERIFY(item->isVisible());
    }
    kEmpujadores[k].escribir(1);
    escanear();
    for (const Indicador& e : kEmpujadores)
        QVERIFY(recogido(e.item(ventanas_elementos())));
}

// Take-overs by hand through the push stages; the discard stays out of the total.
void TstSupervision::contadores()
{
    // The name must be the display's object name in the window; for another name findChild gives
    // null.
    auto lcd_de = [this](const char* nombre) { return w->findChild<QLCDNumber*>(QLatin1String(nombre)); };
    // The pushes last from 1 to 5 scans, so a count per scan would give other totals than a count
    // per push.
    const struct {
        void (*registro)(int);
        int empuje, escaneos;
    } tomas[] = {
        {datos_almacenar_etapa_APL1, 11, 2}, {datos_almacenar_etapa_APL2, 21, 1},
        {datos_almacenar_etapa_APL3, 31, 3}, {datos_almacenar_etapa_APL4, 41, 1},
        {datos_almacenar_etapa_APL5, 51, 1}, {datos_almacenar_etapa_APL6, 61, 4},
        {datos_almacenar_etapa_DESCARTE, 71, 5},
    };
    for (const auto& t : tomas) {
        t.registro(t.empuje);
        escanear(t.escaneos);
        // Written without a scan: the next push is scanned with this register already back at 0,
        // so two pushes never overlap.
        t.registro(0);
    }
    escanear();
    // One take-over per push, however many scans it lasts.
    QCOMPARE(lcd_de("lcdPRIMERA")->intValue(), 2);
    QCOMPARE(lcd_de("lcdSEGUNDA")->intValue(), 2);
    QCOMPARE(lcd_de("lcdTERCERA")->intValue(), 2);
    QCOMPARE(lcd_de("lcdDESCARTE")->intValue(), 1);
    // Six pushes on the stackers, two for each grade, make 6; the seventh push is the discard,
    // which has its own display.
    QCOMPARE(lcd_de("lcdTOTAL")->intValue(), 6);
    // The :: is needed because inside the class the plain name means this test.
    QCOMPARE(::contadores().num_TOTAL, 6);

    void (*const cnt[])(int) = {datos_almacenar_cnt1, datos_almacenar_cnt2, datos_almacenar_cnt3,
                                datos_almacenar_cnt4, datos_almacenar_cnt5, datos_almacenar_cnt6};
    QLCDNumber* const lcd[] = {lcd_de("lcdCNT1"), lcd_de("lcdCNT2"), lcd_de("lcdCNT3"),
                               lcd_de("lcdCNT4"), lcd_de("lcdCNT5"), lcd_de("lcdCNT6")};
    // The displays get 3 to 8, all different, so that one wired to another stacker's counter shows
    // the wrong number.
    for (int n = 0; n < 6; ++n)
        cnt[n](n + 3);
    escanear();
    for (int n = 0; n < 6; ++n)
        QCOMPARE(lcd[n]->intValue(), n + 3);
}

// A full pile leaves stacker 1: its display returns to 0, the grade total stays.
void TstSupervision::contadorVuelveACero()
{
    datos_almacenar_etapa_APL1(11);
    escanear(2);
    datos_almacenar_etapa_APL1(13);
    datos_almacenar_cnt1(10);
    escanear();
    QCOMPARE(w->findChild<QLCDNumber*>(QStringLiteral("lcdCNT1"))->intValue(), 10);
    // Back in stage 10 with the counter cleared, as after the pile has gone; the display follows
    // cnt1, while the grade counts only grow with pushes.
    datos_almacenar_etapa_APL1(10);
    datos_almacenar_cnt1(0);
    escanear();
    QCOMPARE(w->findChild<QLCDNumber*>(QStringLiteral("lcdCNT1"))->intValue(), 0);
    // The push held two scans took one tile.
    QCOMPARE(w->findChild<QLCDNumber*>(QStringLiteral("lcdPRIMERA"))->intValue(), 1);
    QCOMPARE(w->findChild<QLCDNumber*>(QStringLiteral("lcdTOTAL"))->intValue(), 1);
}

// The pusher pictures are read from ./img at every scan: another folder's
// picture shows at the next scan, and the first one's again after it.
void TstSupervision::imagenLeidaEnCadaUso()
{
    escanear();
    QVERIFY(recogido(ventanas_elementos().img_ext4));
    const QString anterior = QDir::currentPath();
    QTemporaryDir otra;
    QVERIFY(QDir(otra.path()).mkdir(QStringLiteral("img")));
    // A plain magenta picture, so that a single pixel is enough to recognise it.
    QImage magenta(16, 12, QImage::Format_ARGB32);
    magenta.fill(Qt::magenta);
    QVERIFY(magenta.save(otra.filePath(QStringLiteral("img/ext_OFF.png"))));
    QVERIFY(QDir::setCurrent(otra.path()));
    // Both folders use the same relative path, so the pictures kept under it are dropped after
    // each change of folder.
    cache_imagenes_olvidar();
    escanear();
    const QImage vista = ventanas_elementos().img_ext4->pixmap().toImage();
    // The folder is put back before the comparison: a failed QCOMPARE leaves the function, and the
    // tests after it would look for their pictures in the temporary folder.
    QVERIFY(QDir::setCurrent(anterior));
    cache_imagenes_olvidar();
    QCOMPARE(vista.pixelColor(8, 6), QColor(Qt::magenta));
    escanear();
    QVERIFY(recogido(ventanas_elementos().img_ext4));
}

// Child run for mismaSecuencia: the grades of sixteen inspections.
static int imprimirSecuencia()
{
    // The child does not go through initTestCase, so it makes its own folder of pictures, which
    // has to exist before the windows read from it.
    CarpetaImgPrueba carpeta;
    ventanasEnReposo();
    datos_almacenar_sensor_calidad(SENSOR_ON);
    for (int i = 0; i < 16; ++i) {
        // Calls the inspection itself and not a whole scan, so one grade is drawn per turn.
        principal->mainwindow_simCalidad();
        // The space goes before each number but the first, which gives the same form as the join
        // in mismaSecuencia.
        std::printf(i ? " %d" : "%d", ventanas_animacion().cal);
    }
    std::printf("\n");
    // The windows are destroyed here, while the QApplication in main still exists.
    ventanas_destruir();
    return 0;
}

int main(int argc, char** argv)
{
    QApplication aplicacion(argc, argv);
    // Tested after the QApplication is made, which the child's windows need too, and before qExec,
    // so that a child does not run mismaSecuencia and start children in turn.
    if (qEnvironmentVariableIsSet("ZIRAL_SECUENCIA"))
        return imprimirSecuencia();
    TstSupervision prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_supervision.moc"
