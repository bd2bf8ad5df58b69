// Plant mode in the windows: the mode's action, key and memory, --plant, the
// line working by itself, forcing from the DAQ card panel, the Faults menu
// and the view drawing the plant's tiles, stackers and piles.

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QGraphicsPixmapItem>
#include <QLCDNumber>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "ajustes_fichero.h"
#include "alarmas.h"
#include "contadores.h"
#include "controlador.h"
#include "controltiempo.h"
#include "datos.h"
#include "escaneo.h"
#include "mainwindow.h"
#include "planta.h"
#include "simTDdialog.h"
#include "ventanas.h"
#include "vistasupervision.h"

namespace {

QAction* accion(const char* nombre)
{
    auto* a = principal->findChild<QAction*>(QString::fromLatin1(nombre));
    if (!a)
        qWarning("no action %s", nombre);
    return a;
}

QString barra_planta()
{
    return principal->findChild<QLabel*>(QStringLiteral("estadoPlanta"))->text();
}

QString ultima_linea()
{
    return principal->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes"))->document()->lastBlock().text();
}

QPushButton* linea(const char* boton) { return td->findChild<QPushButton*>(QString::fromLatin1(boton)); }

// The tiles the view shows, left edge by left edge, the farthest along first.
QList<int> azulejos_vistos()
{
    QList<int> x;
    for (const QGraphicsPixmapItem* i : principal->vista().azulejos_planta())
        if (i->isVisible())
            x << int(i->pos().x());
    return x;
}

QList<int> azulejos_de_la_planta()
{
    QList<int> x;
    for (int i = 0; i < planta().num_azulejos; ++i)
        x << planta().azulejos[i].x;
    return x;
}

void borrar_ajustes()
{
    QSettings ajustes = ajustes_abrir();
    ajustes.remove(QStringLiteral("planta"));
    ajustes.sync();
}

} // namespace

class TstPlantaVentana : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modoYSuMemoria();
    void opcionPlant_data();
    void opcionPlant();
    void lineaSola();
    void variosAzulejosEnLaVista();
    void soloRedibujaLoQueLaPlantaMueve();
    void modoDesdeUnEscenario();
    void forzarDesdeLaTarjeta_data();
    void forzarDesdeLaTarjeta();
    void liberarTodas();
    void tarjetaEnModoManual();
    void falloDelMenu_data();
    void falloDelMenu();
    void fallosActivosYQuitar();
    void ajustes_data();
    void ajustes();
    void barraDelControlador();
};

void TstPlantaVentana::init()
{
    borrar_ajustes();
    ventanas_crear();
    ventanas_parar_timers();
}

void TstPlantaVentana::cleanup()
{
    ventanas_destruir();
    borrar_ajustes();
}

// The action toggles the mode, the status bar and the log follow, and the
// settings keep it for the next start.
void TstPlantaVentana::modoYSuMemoria()
{
    QAction* a = accion("actionPlanta");
    QVERIFY(a && a->isCheckable() && !a->isChecked());
    QVERIFY(!planta_activa());
    QCOMPARE(barra_planta(), QString("Entradas a mano"));

    ventanas_accion("actionPlanta");
    QVERIFY(planta_activa());
    QVERIFY(a->isChecked());
    QCOMPARE(barra_planta(), QString("Entradas de la planta"));
    QVERIFY(ultima_linea().startsWith(QStringLiteral("Modo planta:")));
    QCOMPARE(ajustes_abrir().value(QStringLiteral("planta/encendida")).toString(), QString("true"));

    // The next start remembers it.
    ventanas_destruir();
    planta_activar(false, diario_programa());
    ventanas_crear();
    ventanas_parar_timers();
    QVERIFY(!planta_activa());
    principal->planta_al_arrancar(false);
    QVERIFY(planta_activa());
    QVERIFY(accion("actionPlanta")->isChecked());

    // Its key, back to manual mode, remembered too.
    principal->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(principal));
    ventanas_atajo("actionPlanta");
    QVERIFY(!planta_activa());
    QVERIFY(!accion("actionPlanta")->isChecked());
    QCOMPARE(barra_planta(), QString("Entradas a mano"));
    QCOMPARE(ultima_linea(), QString("Modo manual: las entradas se juegan a mano"));
    QCOMPARE(ajustes_abrir().value(QStringLiteral("planta/encendida")).toString(), QString("false"));
    ventanas_destruir();
    ventanas_crear();
    ventanas_parar_timers();
    principal->planta_al_arrancar(false);
    QVERIFY(!planta_activa());
}

// --plant starts in plant mode whatever the settings say, and does not
// change what they remember.
void TstPlantaVentana::opcionPlant_data()
{
    QTest::addColumn<QString>("recordado");
    QTest::addColumn<bool>("opcion");
    QTest::addColumn<bool>("planta");
    QTest::newRow("nothing remembered, no option") << QString() << false << false;
    QTest::newRow("nothing remembered, --plant") << QString() << true << true;
    QTest::newRow("manual remembered, --plant") << "false" << true << true;
    QTest::newRow("plant remembered, no option") << "true" << false << true;
}

void TstPlantaVentana::opcionPlant()
{
    QFETCH(QString, recordado);
    QFETCH(bool, opcion);
    QFETCH(bool, planta);
    ventanas_destruir();
    if (!recordado.isEmpty()) {
        QSettings ajustes = ajustes_abrir();
        ajustes.setValue(QStringLiteral("planta/encendida"), recordado);
        ajustes.sync();
    }
    ventanas_crear();
    ventanas_parar_timers();
    principal->planta_al_arrancar(opcion);
    QCOMPARE(planta_activa(), planta);
    QCOMPARE(accion("actionPlanta")->isChecked(), planta);
    QCOMPARE(ajustes_abrir().value(QStringLiteral("planta/encendida")).toString(), recordado);
}

// Start, PARO released, MARCHA: the plant brings tiles, the charts sort
// them until one is stacked, the counts follow, and at every scan the view's
// tiles are the plant's.
void TstPlantaVentana::lineaSola()
{
    principal->fijar_planta(true, diario_panel());
    ventanas_arrancar_linea();
    const planta_cifras& c = planta().cifras;
    int escaneos = 0;
    bool visto = false;
    while (c.apilados == 0 && escaneos < 20000) {
        ventanas_scan();
        ++escaneos;
        QCOMPARE(azulejos_vistos(), azulejos_de_la_planta());
        visto = visto || !azulejos_vistos().isEmpty();
        QVERIFY(!ventanas_elementos().img_azulejo->isVisible());
    }
    QVERIFY2(c.apilados == 1, "no tile stacked in 20000 scans");
    QVERIFY(visto);
    QCOMPARE(planta().num_azulejos, 0);
    QCOMPARE(c.llegados, c.apilados + c.descartados);
    // The chart counts a push on the scan its pusher goes out, the plant
    // takes the tile on the next: the counts are the plant's.
    const contadores_tomas& t = contadores();
    QCOMPARE(t.num_TOTAL, int(c.llegados));
    QCOMPARE(t.num_DESCARTE, int(c.descartados));
    QCOMPARE(t.num_PRIMERA + t.num_SEGUNDA + t.num_TERCERA, 1);
    ventanas_scan();
    QCOMPARE(principal->findChild<QLCDNumber*>(QStringLiteral("lcdTOTAL"))->intValue(), int(c.llegados));
    // The tile stacked rides on its stacker's picture.
    const ElementosEscena& v = ventanas_elementos();
    QGraphicsPixmapItem* const pilas[6] = {v.img_pila_azulejos1, v.img_pila_azulejos2, v.img_pila_azulejos3,
                                           v.img_pila_azulejos4, v.img_pila_azulejos5, v.img_pila_azulejos6};
    for (int s = 0; s < 6; ++s) {
        QCOMPARE(pilas[s]->isVisible(), planta().apiladores[s].pila > 0);
        QCOMPARE(int(c.apilados_en[s]), planta().apiladores[s].pila);
    }
    QCOMPARE(alarmas_num_sin_reconocer(), 0);
}

// A flood of tiles: the view draws each one where the plant has it, the
// stackers at the plant's heights, and the manual mode's one tile stays
// hidden.
void TstPlantaVentana::variosAzulejosEnLaVista()
{
    principal->fijar_planta(true, diario_panel());
    QVERIFY(planta_fijar_ajuste(PLANTA_CADENCIA, 6000));
    ventanas_arrancar_linea();
    ventanas_scan(300);
    QVERIFY2(planta().num_azulejos >= 3, qPrintable(QString::number(planta().num_azulejos)));
    QCOMPARE(azulejos_vistos(), azulejos_de_la_planta());
    QVERIFY(!ventanas_elementos().img_azulejo->isVisible());
    QVERIFY(!ventanas_elementos().img_pila_azulejosM2->isVisible());
    const ElementosEscena& v = ventanas_elementos();
    QGraphicsPixmapItem* const apiladores[6] = {v.img_apilador1, v.img_apilador2, v.img_apilador3,
                                                v.img_apilador4, v.img_apilador5, v.img_apilador6};
    for (int s = 0; s < 6; ++s)
        QCOMPARE(int(apiladores[s]->pos().y()), planta().apiladores[s].y);

    // Back in manual mode the plant's pictures go.
    principal->fijar_planta(false, diario_panel());
    ventanas_scan();
    QCOMPARE(azulejos_vistos(), QList<int>());
}

// What the plant has not moved is not drawn again: a picture moved by hand
// stays until the plant changes something.
void TstPlantaVentana::soloRedibujaLoQueLaPlantaMueve()
{
    principal->fijar_planta(true, diario_panel());
    ventanas_scan(2);
    QGraphicsPixmapItem* apilador = ventanas_elementos().img_apilador1;
    const QPointF sitio = apilador->pos();
    apilador->setPos(0, 0);
    ventanas_scan(3);
    QCOMPARE(apilador->pos(), QPointF(0, 0));
    const unsigned antes = planta().cambios;
    QVERIFY(planta_forzar(CELDA_fc5, true, diario_panel()));
    QVERIFY(planta().cambios != antes);
    ventanas_scan();
    QCOMPARE(apilador->pos(), sitio);
}

// A scenario replayed turns plant mode on and off: the action, the status
// bar and the view follow.
void TstPlantaVentana::modoDesdeUnEscenario()
{
    QTemporaryDir carpeta;
    QFile f(carpeta.filePath(QStringLiteral("planta.esc")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("plant on\nplant rate 600\nat 0 start\nat 0.5 press paro\nat 1 press marcha\n"
            "at 30 plant off\nend 31\n");
    f.close();
    QVERIFY(principal->tiempo().controltiempo_reproducir(f.fileName()));
    ventanas_scan(200);
    QVERIFY(planta_activa());
    QVERIFY(accion("actionPlanta")->isChecked());
    QCOMPARE(barra_planta(), QString("Entradas de la planta"));
    QVERIFY(azulejos_vistos().size() >= 2);
    QCOMPARE(azulejos_vistos(), azulejos_de_la_planta());
    ventanas_scan(150);
    QVERIFY(!planta_activa());
    QVERIFY(!accion("actionPlanta")->isChecked());
    QCOMPARE(azulejos_vistos(), QList<int>());
}

// A line toggled in the panel in plant mode is forced: it holds over the
// plant, the panel frames it and says so, the status bar names it; its own
// release gives it back to the plant.
void TstPlantaVentana::forzarDesdeLaTarjeta_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("celda");
    QTest::addColumn<QString>("senal");
    QTest::addColumn<bool>("inicial");  // as the plant plays it, stackers up
    QTest::newRow("sensor_calidad") << "pbP00" << int(CELDA_sensor_calidad) << "sensor_calidad" << false;
    QTest::newRow("fc3") << "pbP03" << int(CELDA_fc3) << "fc3" << false;
    QTest::newRow("fc17") << "pbP17" << int(CELDA_fc17) << "fc17" << false;
    QTest::newRow("fc26") << "pbP26" << int(CELDA_fc26) << "fc26" << true;
}

void TstPlantaVentana::forzarDesdeLaTarjeta()
{
    QFETCH(QString, boton);
    QFETCH(int, celda);
    QFETCH(QString, senal);
    QFETCH(bool, inicial);
    const int antes = inicial ? DATOS_ON : DATOS_OFF, forzado = inicial ? DATOS_OFF : DATOS_ON;
    const QString texto = inicial ? QStringLiteral("OFF") : QStringLiteral("ON");
    principal->fijar_planta(true, diario_panel());
    ventanas_accion("actionIconStart");
    ventanas_scan(2);
    QCOMPARE(datos_consultar(celda), antes);

    QPushButton* b = linea(qPrintable(boton));
    b->click();
    QVERIFY(planta_forzada(celda));
    QCOMPARE(planta_valor_forzado(celda), forzado);
    QCOMPARE(planta_origen_forzado(celda).tipo, ORIGEN_TARJETA);
    ventanas_scan(5);
    QCOMPARE(datos_consultar(celda), forzado);
    ventanas_refrescar_tarjeta();
    QVERIFY2(b->accessibleName().endsWith(QStringLiteral(", %1, forzada").arg(texto)), qPrintable(b->accessibleName()));
    QVERIFY2(b->accessibleDescription().contains(QStringLiteral("Forzada a %1 por la tarjeta; Supr la libera").arg(texto)),
             qPrintable(b->accessibleDescription()));
    QVERIFY(!b->styleSheet().isEmpty());
    QCOMPARE(barra_planta(), QStringLiteral("Entradas de la planta, forzadas: %1").arg(senal));

    // Toggled again it stays forced, the other way.
    b->click();
    QCOMPARE(planta_valor_forzado(celda), antes);
    QCOMPARE(datos_consultar(celda), antes);

    auto* liberar = td->findChild<QAction*>(QStringLiteral("actionLiberar_") + senal);
    QVERIFY(liberar && liberar->isEnabled());
    QCOMPARE(liberar->shortcut(), QKeySequence(Qt::Key_Delete));
    liberar->trigger();
    QVERIFY(!planta_forzada(celda));
    QVERIFY(!b->accessibleName().contains(QStringLiteral("forzada")));
    QVERIFY(!b->accessibleDescription().contains(QStringLiteral("Forzada")));
    QVERIFY(b->styleSheet().isEmpty());
    QVERIFY(!liberar->isEnabled());
    ventanas_scan();
    QCOMPARE(barra_planta(), QString("Entradas de la planta"));
}

void TstPlantaVentana::liberarTodas()
{
    principal->fijar_planta(true, diario_panel());
    ventanas_accion("actionIconStart");
    ventanas_refrescar_tarjeta();
    auto* todas = td->findChild<QToolButton*>(QStringLiteral("tbLiberarTodas"));
    QVERIFY(todas && !todas->isHidden() && !todas->isEnabled());
    QVERIFY(!todas->accessibleName().isEmpty() && !todas->accessibleDescription().isEmpty());
    linea("pbP01")->click();
    linea("pbP13")->click();
    ventanas_refrescar_tarjeta();
    ventanas_scan();
    QCOMPARE(barra_planta(), QString("Entradas de la planta, forzadas: fc1, fc13"));
    QVERIFY(todas->isEnabled());
    todas->click();
    QVERIFY(!planta_forzada(CELDA_fc1) && !planta_forzada(CELDA_fc13));
    QVERIFY(!todas->isEnabled());

    // Leaving plant mode releases every line and puts the button away.
    linea("pbP02")->click();
    QVERIFY(planta_forzada(CELDA_fc2));
    principal->fijar_planta(false, diario_panel());
    QVERIFY(!planta_forzada(CELDA_fc2));
    QVERIFY(todas->isHidden());
}

// In manual mode a toggle plays the line as before, nothing is forced and
// the panel has no release button.
void TstPlantaVentana::tarjetaEnModoManual()
{
    ventanas_accion("actionIconStart");
    linea("pbP03")->click();
    QCOMPARE(datos_consultar_fc3(), FC3_ON);
    QVERIFY(!planta_forzada(CELDA_fc3));
    ventanas_refrescar_tarjeta();
    QVERIFY(!td->findChild<QToolButton*>(QStringLiteral("tbLiberarTodas")));
    QCOMPARE(linea("pbP03")->accessibleName(), QString("fc3, final de carrera, ON"));
    QVERIFY(linea("pbP03")->styleSheet().isEmpty());
}

// A fault from the menu stalls the stage waiting for the line, whose alarm
// names it.
void TstPlantaVentana::falloDelMenu_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QString>("alarma");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("registro");
    QTest::newRow("sensor_calidad stuck ON")
        << "actionFalloOn_sensor_calidad" << "M1.E2"
        << "M1 has been in E2 for 5.0 s, waiting for sensor_calidad = SENSOR_OFF (now SENSOR_ON)"
        << "Fallo inyectado: sensor_calidad fija en ON";
    QTest::newRow("flood") << "actionFalloAvalancha" << "M1.E2"
                           << "M1 has been in E2 for 5.0 s"
                           << "Fallo inyectado: avalancha de azulejos";
}

void TstPlantaVentana::falloDelMenu()
{
    QFETCH(QString, accion);
    QFETCH(QString, alarma);
    QFETCH(QString, texto);
    QFETCH(QString, registro);
    principal->fijar_planta(true, diario_panel());
    ventanas_arrancar_linea();
    QAction* a = ::accion(qPrintable(accion));
    QVERIFY(a && !a->text().isEmpty() && !a->statusTip().isEmpty());
    a->trigger();
    QCOMPARE(ultima_linea(), registro);
    QCOMPARE(planta_num_fallos(), 1);
    const int n = alarmas_buscar(alarma.toStdString());
    QVERIFY(n >= 0);
    int escaneos = 0;
    while (!alarmas_activa(n) && escaneos < 600) {
        ventanas_scan();
        ++escaneos;
    }
    QVERIFY2(alarmas_activa(n), qPrintable(alarma));
    QVERIFY2(QString::fromStdString(alarmas_texto(n)).startsWith(texto), alarmas_texto(n).c_str());
}

// The active faults are listed as the menu opens, each cleared by its own
// action; one action clears them all. Every action has a name and a
// description.
void TstPlantaVentana::fallosActivosYQuitar()
{
    QMenu* fallos = principal->findChild<QMenu*>(QStringLiteral("menuFallos"));
    QVERIFY(fallos);
    QCOMPARE(fallos->title(), QString("Fallos"));
    for (QAction* a : fallos->findChildren<QAction*>())
        if (!a->isSeparator() && !a->menu())
            QVERIFY2(!a->text().isEmpty() && !a->statusTip().isEmpty(), qPrintable(a->objectName()));

    QMenu* activos = principal->findChild<QMenu*>(QStringLiteral("menuFallosActivos"));
    QVERIFY(activos);
    QCOMPARE(activos->actions().size(), 1);
    QVERIFY(!activos->actions().constFirst()->isEnabled());

    accion("actionFalloNunca_fc13")->trigger();
    accion("actionFalloAtasco3")->trigger();
    accion("actionFalloSalida")->trigger();
    QCOMPARE(planta_num_fallos(), 3);
    emit activos->aboutToShow();
    QStringList textos;
    for (QAction* a : activos->actions())
        textos << a->text();
    QCOMPARE(textos, (QStringList{"Quitar: fc13 no llega nunca", "Quitar: azulejo atascado antes de fc3",
                                  "Quitar: salida bloqueada"}));
    activos->actions().at(1)->trigger();
    QCOMPARE(planta_num_fallos(), 2);
    QCOMPARE(ultima_linea(), QString("Fallo quitado: azulejo atascado antes de fc3"));
    QCOMPARE(planta_fallos().front().tipo, FALLO_NUNCA);

    accion("actionQuitarFallos")->trigger();
    QCOMPARE(planta_num_fallos(), 0);
    QCOMPARE(ultima_linea(), QString("Fallos quitados: 2"));
}

// [planta]'s keys at start-up: a good one taken, a bad one a red line in the
// log naming the file, the key and the value, its setting left at its default.
void TstPlantaVentana::ajustes_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("ajuste");
    QTest::addColumn<long long>("esperado");
    QTest::addColumn<QString>("error");
    QTest::newRow("rate") << "cadencia" << "6" << int(PLANTA_CADENCIA) << 60LL << QString();
    QTest::newRow("random arrivals") << "llegadas" << "random" << int(PLANTA_LLEGADAS) << 1LL << QString();
    QTest::newRow("takeaway") << "retirada" << "2.5" << int(PLANTA_RETIRADA) << 25LL << QString();
    QTest::newRow("rate zero") << "cadencia" << "0" << int(PLANTA_CADENCIA) << 6LL
                               << "planta/cadencia: «0»: is out of range (0.1 to 600 tiles per minute)";
    QTest::newRow("belt too fast") << "velocidad_cinta" << "48" << int(PLANTA_VELOCIDAD_CINTA) << 1LL
                                   << "planta/velocidad_cinta: «48»:";
    QTest::newRow("scenario word") << "rate" << "6" << int(PLANTA_CADENCIA) << 6LL
                                   << "planta/rate: «6»: clave desconocida";
    QTest::newRow("mode not a bool") << "encendida" << "si" << int(PLANTA_CADENCIA) << 6LL
                                     << "planta/encendida: «si»: se espera true o false";
}

void TstPlantaVentana::ajustes()
{
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(int, ajuste);
    QFETCH(long long, esperado);
    QFETCH(QString, error);
    ventanas_destruir();
    QString fichero;
    {
        QSettings ajustes = ajustes_abrir();
        ajustes.setValue(QStringLiteral("planta/") + clave, valor);
        ajustes.sync();
        fichero = ajustes.fileName();
    }
    ventanas_crear();
    ventanas_parar_timers();
    QCOMPARE(planta_ajuste(ajuste), esperado);
    QTextEdit* log = principal->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes"));
    const QStringList lineas = log->toPlainText().split(QLatin1Char('\n'));
    const QStringList errores = lineas.filter(QStringLiteral("planta/"));
    if (error.isEmpty()) {
        QCOMPARE(errores, QStringList());
        return;
    }
    QCOMPARE(errores.size(), 1);
    QVERIFY2(errores.constFirst().startsWith(fichero + QStringLiteral(": ") + error), qPrintable(errores.constFirst()));
    QVERIFY(!planta_activa());
}

// The status bar names who drives the actuators: the charts, the charts on
// remote I/O (lost link said), an external controller (its watchdog said).
void TstPlantaVentana::barraDelControlador()
{
    auto controlador = [] {
        principal->escanear();
        return principal->findChild<QLabel*>(QStringLiteral("estadoControlador"))->text();
    };
    QCOMPARE(controlador(), QString("Control: diagramas"));
    principal->fijar_io_remota(QStringLiteral("127.0.0.1:1502"));
    QCOMPARE(controlador(), QString("Control: diagramas, E/S remota en 127.0.0.1:1502"));
    alarmas_senalar_con(ALARMA_ENLACE_IO_INDICE, true, "127.0.0.1:1502", -1);
    QCOMPARE(controlador(), QString("Control: diagramas, E/S remota en 127.0.0.1:1502 sin enlace"));
    alarmas_senalar(ALARMA_ENLACE_IO_INDICE, false);
    principal->fijar_io_remota(QString());

    static std::int64_t ahora = 0;
    escaneo_fijar_monotono([] { return ahora; });
    controlador_usar(CONTROLADOR_EXTERNO);
    QVERIFY(controlador_escribir(0, true, diario_modbus("127.0.0.1", 40000), ahora));
    QCOMPARE(controlador(), QString("Control externo (Modbus)"));
    ahora += 600 * 1000000LL;
    QCOMPARE(controlador(), QString("Control externo (Modbus): vigilancia disparada, actuadores "
                                    "parados"));
    QCOMPARE(datos_consultar_motor1(), M1_OFF);
    controlador_usar(CONTROLADOR_DIAGRAMAS);
    escaneo_fijar_monotono(nullptr);
    QCOMPARE(controlador(), QString("Control: diagramas"));
}

QTEST_MAIN(TstPlantaVentana)
#include "tst_planta_ventana.moc"
