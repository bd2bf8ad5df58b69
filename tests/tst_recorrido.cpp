#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QLCDNumber>
#include <QPushButton>
#include <QTextEdit>

#include "configdialog.h"
#include "datos.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "regulacion.h"
#include "reloj_falso.h"
#include "simTDdialog.h"
#include "ventanas.h"

// The road of tiles through the machine, played as the operator plays it:
// only the toolbar actions, the operator buttons and the DAQ card panel's
// line buttons are used, and what is checked is what the screen shows. The
// scan is run by hand, one call per tick; the push stages end when the test
// moves the calendar clock on by a second.
//
// With ZIRAL_TECLADO set, the same road is played by keyboard alone: the
// toolbar's commands by their shortcuts, every button reached with Tab and
// pressed with Space in the window in front.
//
// With ZIRAL_CAPTURAS set to a folder, the main window is saved there as PNG
// at the inspection, the push, the full pile going down and the pile on the
// outfeed conveyor.

namespace {

bool mismaImagen(const QPixmap& p, const char* archivo)
{
    const QImage esperada(QString::fromLatin1(archivo));
    return !esperada.isNull() &&
           p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
               esperada.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

class TstRecorrido : public QObject
{
    Q_OBJECT

    MainWindow* w = nullptr;
    const bool porTeclado = qEnvironmentVariableIsSet("ZIRAL_TECLADO");

    void escanear(int veces = 1) { ventanas_scan(veces); }

    // The operator's click: the widget must be there and enabled.
    void clic(QWidget* ventana, const char* nombre)
    {
        auto* boton = ventana->findChild<QPushButton*>(QString::fromLatin1(nombre));
        QVERIFY2(boton && boton->isEnabled(), nombre);
        if (porTeclado)
            ventanas_teclear(ventana, nombre);
        else
            ventanas_pulsar(ventana, nombre);
    }

    void accion(const char* nombre)
    {
        auto* a = w->findChild<QAction*>(QString::fromLatin1(nombre));
        QVERIFY2(a && a->isEnabled(), nombre);
        if (porTeclado)
            ventanas_atajo(nombre);
        else
            ventanas_accion(nombre);
    }

    int lcd(const char* nombre)
    {
        auto* l = w->findChild<QLCDNumber*>(QString::fromLatin1(nombre));
        return l ? l->intValue() : -1;
    }

    QStringList registro() const
    {
        return w->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes"))
            ->toPlainText()
            .split(QLatin1Char('\n'));
    }

    QString leyenda() const { return ventanas_elementos().txt_calidad->toPlainText(); }

    // Motor texts shown, by motor number.
    QList<int> motoresEnMarcha() const
    {
        const ElementosEscena& v = ventanas_elementos();
        const QList<QPair<int, QGraphicsTextItem*>> textos = {
            {1, v.txt_motor1},   {2, v.txt_motor2},   {11, v.txt_motor11},
            {12, v.txt_motor12}, {13, v.txt_motor13}, {14, v.txt_motor14},
            {15, v.txt_motor15}, {16, v.txt_motor16}};
        QList<int> r;
        for (const auto& t : textos)
            if (t.second->isVisible())
                r << t.first;
        return r;
    }

    void captura(const char* nombre)
    {
        const QString carpeta = qEnvironmentVariable("ZIRAL_CAPTURAS");
        if (!carpeta.isEmpty())
            w->grab().save(carpeta + QLatin1Char('/') + QString::fromLatin1(nombre));
    }

    // Quality sensor on until the caption shows the grade wanted, then off;
    // the tile waits at the head of the line all the while.
    void inspeccionar(const char* grado)
    {
        const QString buscada = QStringLiteral("Calidad azulejo: ") + QString::fromLatin1(grado);
        clic(td, "pbP00");
        int veces = 0;
        do {
            escanear();
            ++veces;
            QVERIFY(ventanas_elementos().img_azulejo->isVisible());
            QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(0, 39));
        } while (leyenda() != buscada && veces < 200);
        QCOMPARE(leyenda(), buscada);
        if (qstrcmp(grado, "PRIMERA") == 0)
            captura("1_inspeccion.png");
        clic(td, "pbP00");
    }

    // The tile rides the band one unit per scan until it stands at x.
    void llevarAzulejoA(int x)
    {
        while (ventanas_elementos().img_azulejo->pos().x() < x) {
            const qreal antes = ventanas_elementos().img_azulejo->pos().x();
            escanear();
            QCOMPARE(ventanas_elementos().img_azulejo->pos().x(), antes + 1);
            QVERIFY(ventanas_elementos().img_azulejo->isVisible());
        }
    }

    // A tile at the sensor of a station: the sensor's lamp lights, the pusher
    // goes out and the tile leaves the band. The tile clears the sensor as
    // the clock's second turns over, so the pusher is back at the next scan:
    // each scan in the push stage counts a take-over, and this push lasts one.
    void empujar(const char* linea, QGraphicsPixmapItem* lampara, QGraphicsPixmapItem* empujador,
                 const char* captura_ = nullptr)
    {
        clic(td, linea);
        escanear();
        QVERIFY(lampara->isVisible());
        QVERIFY(mismaImagen(empujador->pixmap(), "./img/ext_ON.png"));
        QVERIFY(!ventanas_elementos().img_azulejo->isVisible());
        if (captura_)
            captura(captura_);
        clic(td, linea);
        ++reloj_ahora;
        escanear();
        QVERIFY(!lampara->isVisible());
        QVERIFY(mismaImagen(empujador->pixmap(), "./img/ext_OFF.png"));
        QVERIFY(!ventanas_elementos().img_azulejo->isVisible());
    }

    // One tile of the grade given, from the inspection to the station at x.
    void azulejo(const char* grado, int x, const char* linea, QGraphicsPixmapItem* lampara,
                 QGraphicsPixmapItem* empujador)
    {
        inspeccionar(grado);
        llevarAzulejoA(x);
        empujar(linea, lampara, empujador);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void arranque();
    void primerAzulejo();
    void pilaCompleta();
    void bajada();
    void subidaYEvacuacion();
    void finDeLaEvacuacion();
    void descarte();
    void segundaCalidad();
};

// The three windows, as the program makes them.
void TstRecorrido::initTestCase()
{
    regulacion_fijar_reloj(reloj_falso);
    ventanas_crear();
    ventanas_parar_timers();
    w = principal;
    if (porTeclado) {
        // The main window in front, as the desktop gives it at start.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
}

void TstRecorrido::cleanupTestCase()
{
    ventanas_destruir();
    regulacion_fijar_reloj(nullptr);
}

// Start, PARO released, MARCHA, MANU, the DAQ card panel opened.
void TstRecorrido::arranque()
{
    escanear();
    QCOMPARE(motoresEnMarcha(), QList<int>());
    accion("actionIconStart");
    clic(w, "btMarcha");  // PARO still on: refused, and the log says why
    escanear();
    QCOMPARE(motoresEnMarcha(), QList<int>());
    clic(w, "btParo");
    clic(w, "btMarcha");
    clic(w, "btModo");
    accion("actionIconTarjetaAdquisionDatos");
    QVERIFY(td->isVisible());
    if (porTeclado)  // the panel comes to the front, ready for the keyboard
        QVERIFY(QTest::qWaitForWindowActive(td));
    escanear();
    QCOMPARE(motoresEnMarcha(), QList<int>{1});
    QCOMPARE(registro(), (QStringList{QStringLiteral("Inicio aplicación ziral 2.0"),
                                      QStringLiteral("START! simulación proceso..."),
                                      QStringLiteral("MARCHA ignorado: PARO está pulsado"),
                                      QStringLiteral("¡Proceso en MARCHA!"),
                                      QStringLiteral("Modo funcionamiento proceso: MANUAL")}));
    auto* marcha = w->findChild<QPushButton*>(QStringLiteral("btMarcha"));
    QVERIFY(mismaImagen(marcha->icon().pixmap(QSize(128, 128)), "./img/button_green2.png"));
    const ElementosEscena& v = ventanas_elementos();
    for (QGraphicsPixmapItem* superior : {v.img_fc21, v.img_fc22, v.img_fc23, v.img_fc24, v.img_fc25, v.img_fc26})
        QVERIFY(superior->isVisible());
    QVERIFY(!ventanas_elementos().img_azulejo->isVisible());
}

// Inspected first quality, it travels to station 1 and is pushed onto it.
void TstRecorrido::primerAzulejo()
{
    inspeccionar("PRIMERA");
    QCOMPARE(motoresEnMarcha(), QList<int>{1});
    escanear();
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), QPointF(1, 39));
    llevarAzulejoA(97);
    empujar("pbP01", ventanas_elementos().img_fc1, ventanas_elementos().img_ext1, "2_empuje.png");
    QCOMPARE(lcd("lcdPRIMERA"), 1);
    QCOMPARE(lcd("lcdTOTAL"), 1);
    QCOMPARE(lcd("lcdCNT1"), 0);  // the chart writes the count from before this tile
    QVERIFY(!ventanas_elementos().img_pila_azulejos1->isVisible());
    QCOMPARE(motoresEnMarcha(), QList<int>{1});
}

// Ten more first-quality tiles fill the pile; the eleventh starts the unloading.
void TstRecorrido::pilaCompleta()
{
    for (int n = 2; n <= 11; ++n) {
        azulejo("PRIMERA", 97, "pbP01", ventanas_elementos().img_fc1, ventanas_elementos().img_ext1);
        QCOMPARE(lcd("lcdPRIMERA"), n);
        const int cuenta = n - 1;
        QCOMPARE(lcd("lcdCNT1"), cuenta);
        QVERIFY(ventanas_elementos().img_pila_azulejos1->isVisible());
        if (cuenta < 10) {
            QCOMPARE(ventanas_elementos().img_pila_azulejos1->pos(), QPointF(97, 44));
            QCOMPARE(ventanas_elementos().img_apilador1->pos(), QPointF(104, 44 + 5 * cuenta));
            QCOMPARE(motoresEnMarcha(), QList<int>{1});
        }
    }
    QVERIFY(mismaImagen(ventanas_elementos().img_pila_azulejos1->pixmap(), "./img/pila_azulejos10.png"));
    QCOMPARE(motoresEnMarcha(), (QList<int>{1, 11}));
    QCOMPARE(lcd("lcdTOTAL"), 11);
}

// Stacker and pile go down together; fc21 off as it leaves, fc11 on at the bottom.
void TstRecorrido::bajada()
{
    const qreal y0 = ventanas_elementos().img_apilador1->pos().y();
    QCOMPARE(y0, 95.0);  // on its way since the push ended
    clic(td, "pbP21");
    escanear();
    QVERIFY(!ventanas_elementos().img_fc21->isVisible());
    while (ventanas_elementos().img_apilador1->pos().y() < 167) {
        const qreal y = ventanas_elementos().img_apilador1->pos().y();
        escanear();
        QCOMPARE(ventanas_elementos().img_apilador1->pos().y(), y + 1);
        QCOMPARE(ventanas_elementos().img_pila_azulejos1->pos(), QPointF(97, y + 1 - 50));
        QVERIFY(ventanas_elementos().img_pila_azulejos1->isVisible());
        if (y + 1 == 130)
            captura("3_bajada.png");
    }
    QCOMPARE(ventanas_elementos().img_pila_azulejos1->pos(), QPointF(97, 117));
    escanear(3);
    QCOMPARE(ventanas_elementos().img_apilador1->pos(), QPointF(104, 167));
    QVERIFY(!ventanas_elementos().img_pila_azulejosM2->isVisible());

    clic(td, "pbP11");
    escanear();
    QVERIFY(ventanas_elementos().img_fc11->isVisible());
    QVERIFY(!ventanas_elementos().img_pila_azulejos1->isVisible());
    QVERIFY(ventanas_elementos().img_pila_azulejosM2->isVisible());
    QCOMPARE(ventanas_elementos().img_pila_azulejosM2->pos(), QPointF(99, 119));
    QCOMPARE(ventanas_elementos().img_apilador1->pos(), QPointF(104, 163));
    QCOMPARE(motoresEnMarcha(), (QList<int>{1, 2, 11}));
}

// The empty stacker rises while the conveyor carries the pile; fc21 on at the top.
void TstRecorrido::subidaYEvacuacion()
{
    clic(td, "pbP11");  // the stacker has left its lower limit
    while (ventanas_elementos().img_apilador1->pos().y() > 43) {
        const QPointF pila = ventanas_elementos().img_pila_azulejosM2->pos();
        const qreal y = ventanas_elementos().img_apilador1->pos().y();
        escanear();
        QCOMPARE(ventanas_elementos().img_apilador1->pos().y(), y - 1);
        QCOMPARE(ventanas_elementos().img_pila_azulejosM2->pos(), pila + QPointF(2, 0));
        if (y - 1 == 100)
            captura("4_evacuacion.png");
    }
    QVERIFY(!ventanas_elementos().img_fc11->isVisible());
    clic(td, "pbP21");
    escanear();
    QVERIFY(ventanas_elementos().img_fc21->isVisible());
    QCOMPARE(lcd("lcdCNT1"), 0);
    QCOMPARE(lcd("lcdPRIMERA"), 11);
    QCOMPARE(ventanas_elementos().img_apilador1->pos(), QPointF(104, 43));
    QVERIFY(!ventanas_elementos().img_pila_azulejos1->isVisible());
    QCOMPARE(motoresEnMarcha(), (QList<int>{1, 2}));
}

// The pile rides on to the end of the conveyor; fc17 stops it and it is gone.
void TstRecorrido::finDeLaEvacuacion()
{
    while (ventanas_elementos().img_pila_azulejosM2->pos().x() < 849) {
        const qreal x = ventanas_elementos().img_pila_azulejosM2->pos().x();
        escanear();
        QCOMPARE(ventanas_elementos().img_pila_azulejosM2->pos().x(), x + 2);
    }
    escanear(3);
    QCOMPARE(ventanas_elementos().img_pila_azulejosM2->pos(), QPointF(849, 119));
    QVERIFY(ventanas_elementos().img_pila_azulejosM2->isVisible());
    QCOMPARE(motoresEnMarcha(), (QList<int>{1, 2}));
    clic(td, "pbP17");
    escanear();
    QVERIFY(ventanas_elementos().img_fc17->isVisible());
    QVERIFY(!ventanas_elementos().img_pila_azulejosM2->isVisible());
    QCOMPARE(motoresEnMarcha(), QList<int>{1});
    clic(td, "pbP17");  // the pile taken off the end
    escanear();
    QVERIFY(!ventanas_elementos().img_fc17->isVisible());
}

// A discard tile passes every station and leaves at the discard pusher.
void TstRecorrido::descarte()
{
    azulejo("DESCARTE", 840, "pbP07", ventanas_elementos().img_fc7, ventanas_elementos().img_ext7);
    QCOMPARE(lcd("lcdDESCARTE"), 1);
    QCOMPARE(lcd("lcdTOTAL"), 11);
    QCOMPARE(lcd("lcdPRIMERA"), 11);
}

// A second-quality tile goes to station 3, whose pile starts.
void TstRecorrido::segundaCalidad()
{
    azulejo("SEGUNDA", 343, "pbP03", ventanas_elementos().img_fc3, ventanas_elementos().img_ext3);
    QCOMPARE(lcd("lcdSEGUNDA"), 1);
    QCOMPARE(lcd("lcdTOTAL"), 12);
    QCOMPARE(lcd("lcdCNT3"), 0);
    QCOMPARE(lcd("lcdDESCARTE"), 1);
    QCOMPARE(motoresEnMarcha(), QList<int>{1});
    QCOMPARE(registro().size(), 5);
}

QTEST_MAIN(TstRecorrido)
#include "tst_recorrido.moc"
