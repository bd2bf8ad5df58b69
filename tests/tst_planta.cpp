// The plant model: a tile of each grade from its arrival to its station on
// the scans the view's geometry says, a full pile's whole cycle, each fault
// and the alarm it raises, forcing and release with their journal rows,
// determinism, the settings and the scenario statements' texts and errors.

#include <QtTest>

#include <functional>
#include <map>
#include <sstream>

#include "alarmas.h"
#include "contadores.h"
#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "escenario.h"
#include "filas_sqlite.h"
#include "geometria.h"
#include "planta.h"
#include "regulacion.h"
#include "traza.h"

namespace
{

// Told of every scan of a run, after it.
class Observador final : public traza_escritor
{
public:
    explicit Observador(std::function<void(long long)> f) : f(std::move(f)) {}
    void escribir(long long scan, const traza_muestra&) override { f(scan); }
    void terminar(long long) override {}

private:
    std::function<void(long long)> f;
};

// Every change of an input line, by scan: the scans at which it went ON and OFF.
struct Flancos {
    std::map<int, std::vector<long long>> subidas, bajadas;
    int antes[DATOS_NUM_CELDAS] = {};
    void tomar(long long k)
    {
        for (int c = 0; c < DATOS_NUM_CELDAS; ++c) {
            const int v = datos_consultar(c);
            if (k > 0 && v != antes[c])
                (v == DATOS_ON ? subidas : bajadas)[c].push_back(k);
            antes[c] = v;
        }
    }
    long long primera_subida(int celda) const
    {
        const auto i = subidas.find(celda);
        return i == subidas.end() || i->second.empty() ? -1 : i->second.front();
    }
    long long primera_bajada_tras(int celda, long long k) const
    {
        const auto i = bajadas.find(celda);
        if (i != bajadas.end())
            for (long long b : i->second)
                if (b > k)
                    return b;
        return -1;
    }
};

struct Corrida {
    bool leido = false;
    QStringList errores;
    QString salida;
    int aprobadas = 0, fallidas = 0;
};

Corrida correr(const QString& texto, bool explicar = false, std::function<void(long long)> cada = {},
               std::vector<traza_escritor*> trazas = {})
{
    Corrida c;
    std::istringstream entrada(texto.toStdString());
    escenario_programa p;
    std::vector<std::string> errores;
    c.leido = escenario_analizar("f.esc", entrada, p, errores);
    for (const std::string& e : errores)
        c.errores << QString::fromStdString(e);
    if (!c.leido)
        return c;
    Observador o(cada ? cada : [](long long) {});
    trazas.push_back(&o);
    std::ostringstream salida;
    c.fallidas = escenario_ejecutar(p, salida, explicar, trazas, &c.aprobadas);
    c.salida = QString::fromStdString(salida.str());
    return c;
}

// Plant mode, the line in motion from scan 10 on.
const char* const kEnMarcha = "plant on\nat 0 start\nat 0.5 press paro\nat 1 press marcha\n";

// The middle of a station's switch (0 ... 6 for fc1 ... fc7).
int punto(int estacion) { return geometria_x_detector(estacion); }

bool alguna_alarma_activa()
{
    for (int a = 0; a < ALARMAS_NUM; ++a)
        if (a != ALARMA_DESCARTES_INDICE && alarmas_estado(a) != ALARMA_NORMAL)
            return true;
    return false;
}

} // namespace

class TestPlanta : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recorrido_de_un_azulejo_data();
    void recorrido_de_un_azulejo();
    void ciclo_de_una_pila();
    void fallos_y_sus_alarmas_data();
    void fallos_y_sus_alarmas();
    void quitar_todos_los_fallos();
    void forzar_y_liberar_data();
    void forzar_y_liberar();
    void diario_de_la_planta();
    void determinista_data();
    void determinista();
    void manual_no_toca_las_entradas();
    void repetida_a_mano();
    void cambios_para_la_vista();
    void ajustes_data();
    void ajustes();
    void textos_de_sentencias_data();
    void textos_de_sentencias();
    void errores_data();
    void errores();
    void fallo_sin_planta();
};

void TestPlanta::init()
{
    planta_activar(false, diario_programa());
    planta_ajustes_por_omision();
}

void TestPlanta::cleanup() { init(); }

// --- A tile of each grade, with no other on the line: inspected on the
// scans after its arrival, then each switch on its way trips on the scan in
// which the tile picture (one unit a scan, from the inspection point on the
// scan after the inspection saw it last, as the view moves it) first covers
// the switch's lamp; the station that takes it has it off the line on the
// next scan; the stations after it never see it.

void TestPlanta::recorrido_de_un_azulejo_data()
{
    QTest::addColumn<QString>("grado");
    QTest::addColumn<int>("estacion");  // 0 ... 5 stacker 1 ... 6, 6 the discard pusher
    QTest::addColumn<QString>("cuenta");

    QTest::newRow("PRIMERA to stacker 1") << "PRIMERA" << 0 << "num_APL1";
    QTest::newRow("SEGUNDA to stacker 3") << "SEGUNDA" << 2 << "num_APL3";
    QTest::newRow("TERCERA to stacker 5") << "TERCERA" << 4 << "num_APL5";
    QTest::newRow("DESCARTE to the discard") << "DESCARTE" << 6 << "num_DESCARTE";
}

void TestPlanta::recorrido_de_un_azulejo()
{
    QFETCH(QString, grado);
    QFETCH(int, estacion);
    QFETCH(QString, cuenta);

    Flancos f;
    long long tomado = -1;
    const Corrida c = correr(QString(kEnMarcha) + "at 1 grade " + grado + "\n" +
                                 "at 95 expect tiles_arrived = 1\n"
                                 "at 95 expect tiles_on_conveyor = 0\n"
                                 "at 95 expect tiles_run_off = 0\n"
                                 "at 95 expect " + cuenta + " = 1\n"
                                 "end 95\n",
                             false, [&](long long k) {
                                 f.tomar(k);
                                 if (tomado < 0 && planta().cifras.apilados + planta().cifras.descartados == 1)
                                     tomado = k;
                             });
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QCOMPARE(c.salida, QString());
    QCOMPARE(c.fallidas, 0);

    // motor1 runs from scan 10; the plant sees it at scan 11, the tile arrives
    // just before the inspection point and covers it from the next scan, for
    // as many scans as it is wide.
    const long long llegada = 11;
    QCOMPARE(f.primera_subida(CELDA_sensor_calidad), llegada + 1);
    const long long ultima_inspeccion = f.primera_bajada_tras(CELDA_sensor_calidad, llegada) - 1;
    QCOMPARE(ultima_inspeccion - llegada, GEOMETRIA_ANCHO_AZULEJO);

    for (int s = 0; s < 7; ++s) {
        const int celda = CELDA_fc1 + s;
        const long long sube = f.primera_subida(celda);
        if (s > estacion) {
            QVERIFY2(sube < 0, qPrintable(QString("fc%1 saw a tile taken before it").arg(s + 1)));
            continue;
        }
        // The view's picture at that scan: its left edge as many units past the
        // inspection point as scans since the inspection last saw it.
        const long long x = sube - ultima_inspeccion;
        QVERIFY2(x <= punto(s) && punto(s) < x + GEOMETRIA_ANCHO_AZULEJO,
                 qPrintable(QString("fc%1 at scan %2, picture at %3").arg(s + 1).arg(sube).arg(x)));
        QVERIFY(!(x - 1 <= punto(s) && punto(s) < x - 1 + GEOMETRIA_ANCHO_AZULEJO));
        const long long baja = f.primera_bajada_tras(celda, sube);
        if (s == estacion) {
            // Pushed off on the next scan: the pusher went out on this one.
            QCOMPARE(baja, sube + 1);
            QCOMPARE(tomado, sube + 1);
        } else {
            QCOMPARE(baja - sube, GEOMETRIA_ANCHO_AZULEJO);
        }
    }
    QCOMPARE(planta().num_azulejos, 0);
    QVERIFY(!alguna_alarma_activa());
}

// --- A full pile: eleven tiles of first quality (the pile counter reads 10
// on the eleventh push), stacker 1 down, the pile left on the outfeed,
// carried to fc17, taken away, stacker 1 up again, its counter cleared.

void TestPlanta::ciclo_de_una_pila()
{
    Flancos f;
    bool alarma = false;
    long long dejada = -1;
    const Corrida c = correr(QString(kEnMarcha) +
                                 "at 1 grade PRIMERA\n"
                                 "at 1100 expect tiles_stacked = 11\n"
                                 "at 1100 expect num_APL1 = 11\n"
                                 "at 1100 expect pile1 = 0\n"
                                 "at 1100 expect piles_unloaded = 1\n"
                                 "at 1100 expect piles_taken_away = 1\n"
                                 "at 1100 expect piles_on_outfeed = 0\n"
                                 "at 1100 expect cnt1 = 0\n"
                                 "at 1100 expect etapa_APL1 = 10\n"
                                 "at 1100 expect etapa_M2 = 100\n"
                                 "end 1100\n",
                             false, [&](long long k) {
                                 f.tomar(k);
                                 alarma = alarma || alguna_alarma_activa();
                                 if (dejada < 0 && planta().num_pilas == 1) {
                                     dejada = k;
                                     QCOMPARE(planta().pilas[0].azulejos, 11);
                                     QCOMPARE(planta().pilas[0].x, geometria_columnas_pila[0]);
                                 }
                             });
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QCOMPARE(c.salida, QString());
    QCOMPARE(c.fallidas, 0);
    QVERIFY(!alarma);

    const long long baja = f.primera_subida(CELDA_motor11);
    QVERIFY(baja > 0);
    const int v_apilador = int(planta_ajuste(PLANTA_VELOCIDAD_APILADOR));
    const int v_salida = int(planta_ajuste(PLANTA_VELOCIDAD_SALIDA));
    const auto viaje = [](int distancia, int v) { return (distancia + v - 1) / v; };
    // Leaves its upper limit on the plant's next scan, from the full pile's height.
    QCOMPARE(f.primera_bajada_tras(CELDA_fc21, 0), baja + 1);
    const int desde = GEOMETRIA_Y_PILA + GEOMETRIA_ALTURA_AZULEJO * GEOMETRIA_PILA_LLENA;
    const long long abajo = f.primera_subida(CELDA_fc11);
    QCOMPARE(abajo, baja + viaje(GEOMETRIA_Y_APILADOR_ABAJO - desde, v_apilador));
    QCOMPARE(dejada, abajo);
    // The chart goes up at once and M2 starts the outfeed.
    QCOMPARE(f.primera_subida(CELDA_motor2), abajo);
    QCOMPARE(f.primera_bajada_tras(CELDA_fc11, abajo) - abajo, planta_ajuste(PLANTA_ESPERA_ABAJO));
    const long long sube = f.primera_bajada_tras(CELDA_fc11, abajo);
    QCOMPARE(f.subidas[CELDA_fc21].front(),
             sube - 1 + viaje(GEOMETRIA_Y_APILADOR_ABAJO - GEOMETRIA_Y_APILADOR_ARRIBA, v_apilador));
    // The pile reaches the outfeed's end, M2 stops, it is taken away.
    const long long fin = f.primera_subida(CELDA_fc17);
    QCOMPARE(fin, abajo + viaje(GEOMETRIA_X_FIN_EVACUACION - geometria_columnas_pila[0], v_salida));
    QCOMPARE(f.primera_bajada_tras(CELDA_motor2, abajo), fin);
    QCOMPARE(f.primera_bajada_tras(CELDA_fc17, fin) - fin, planta_ajuste(PLANTA_RETIRADA));
    // The controller's counter and the plant's pile agree again.
    QCOMPARE(contador1, planta().apiladores[0].pila);
}

// --- Each fault raises the alarm that names the literal its stalled stage
// waits for; cleared, the machine takes up again and the alarm returns.

void TestPlanta::fallos_y_sus_alarmas_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("alarma");  // the explanation's line of its raising, from "alarm"
    QTest::addColumn<QString>("vuelta");

    const QString m1e2 = "alarm M1.E2 normal -> active, unacked: M1 has been in E2 for 5.0 s, waiting for "
                         "sensor_calidad = SENSOR_OFF (now SENSOR_ON)";
    // Eleven tiles of second quality fill stacker 3 in under two minutes.
    const QString pila3 = "at 0 plant rate 6\nat 1 grade SEGUNDA\n";
    QTest::newRow("sensor stuck ON")
        << "at 20 fault sensor_calidad stuck ON\nat 40 clear sensor_calidad\nend 60\n" << m1e2
        << "alarm M1.E2 active, unacked -> returned, unacked: M1 in E2 for longer than 5.0 s";
    QTest::newRow("limit switch stuck OFF")
        << pila3 + "at 0 fault fc13 stuck OFF\nat 200 clear fc13\nend 260\n"
        << "alarm APL3.E33 normal -> active, unacked: APL3 has been in E33 for 15.0 s, waiting for "
           "fc13 = FC13_ON (now FC13_OFF)"
        << "alarm APL3.E33 active, unacked -> returned, unacked: APL3 in E33 for longer than 15.0 s";
    QTest::newRow("lower limit never")
        << pila3 + "at 0 fault fc13 never\nat 200 clear fc13\nend 260\n"
        << "alarm APL3.E33 normal -> active, unacked: APL3 has been in E33 for 15.0 s, waiting for "
           "fc13 = FC13_ON (now FC13_OFF)"
        << "alarm APL3.E33 active, unacked -> returned, unacked: APL3 in E33 for longer than 15.0 s";
    QTest::newRow("upper limit late")
        << pila3 + "at 0 fault fc23 late 20\nend 260\n"
        << "alarm APL3.E34 normal -> active, unacked: APL3 has been in E34 for 15.0 s, waiting for "
           "fc23 = FC23_ON (now FC23_OFF)"
        << "alarm APL3.E34 active, unacked -> returned, unacked: APL3 in E34 for longer than 15.0 s";
    QTest::newRow("outfeed end never")
        << pila3 + "at 0 plant takeaway 300\nat 0 fault fc17 never\nat 250 clear fc17\nend 300\n"
        << "alarm M2.E103 normal -> active, unacked: M2 has been in E103 for 30.0 s, waiting for "
           "fc17 = FC17_ON (now FC17_OFF)"
        << "alarm M2.E103 active, unacked -> returned, unacked: M2 in E103 for longer than 30.0 s";
    QTest::newRow("outfeed blocked")
        << pila3 + "at 0 fault outfeed blocked\nat 250 clear outfeed\nend 300\n"
        << "alarm M2.E103 normal -> active, unacked: M2 has been in E103 for 30.0 s, waiting for "
           "fc17 = FC17_ON (now FC17_OFF)"
        << "alarm M2.E103 active, unacked -> returned, unacked: M2 in E103 for longer than 30.0 s";
    // Jammed before stacker 3, the tiles behind it back up to the inspection point.
    QTest::newRow("jam")
        << "at 0 plant rate 12\nat 1 grade SEGUNDA\nat 0 fault jam 3\nat 150 clear jam\nend 250\n" << m1e2
        << "alarm M1.E2 active, unacked -> returned, unacked: M1 in E2 for longer than 5.0 s";
    QTest::newRow("flood") << "at 0 fault flood\nat 30 clear flood\nend 200\n" << m1e2
                           << "alarm M1.E2 active, unacked -> returned, unacked: M1 in E2 for longer than 5.0 s";
}

void TestPlanta::fallos_y_sus_alarmas()
{
    QFETCH(QString, plan);
    QFETCH(QString, alarma);
    QFETCH(QString, vuelta);

    const Corrida c = correr(QString(kEnMarcha) + plan, true);
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QCOMPARE(c.fallidas, 0);
    QStringList alarmas;
    for (const QString& l : c.salida.split('\n'))
        if (l.contains(": alarm "))
            alarmas << l.mid(l.indexOf("alarm "));
    // The first alarm of the run is the fault's, with its text; no other comes
    // first. What the stall brings about later is the charts' own (a stacker
    // held up leaves the outfeed waiting too); the fault's alarm returns.
    QVERIFY2(!alarmas.isEmpty(), qPrintable(c.salida.right(2000)));
    QCOMPARE(alarmas.front(), alarma);
    QVERIFY2(alarmas.contains(vuelta), qPrintable(alarmas.join('\n')));
}

void TestPlanta::quitar_todos_los_fallos()
{
    const Corrida c = correr(QString(kEnMarcha) +
                                 "at 2 fault fc3 stuck ON\nat 2 fault jam 2\nat 2 fault flood\n"
                                 "at 3 expect fc3 = ON\n"
                                 "at 4 clear all\n"
                                 "at 4.1 expect fc3 = OFF\n"
                                 "end 5\n");
    QCOMPARE(c.salida, QString());
    QCOMPARE(c.fallidas, 0);
    QCOMPARE(planta_num_fallos(), 0);
}

// --- Forcing: in plant mode a line played is held at its value over the
// plant until released; then the plant's value is back on the next scan.

void TestPlanta::forzar_y_liberar_data()
{
    QTest::addColumn<QString>("plan");

    // fc5 sees no tile: forced ON it reads ON until released.
    QTest::newRow("a station's switch") << "at 3 set fc5 ON\nduring 3 7.9 expect fc5 = ON\nat 8 release fc5\n"
                                           "during 8 12 expect fc5 = OFF\n";
    // The stacker stands up: fc21 forced OFF, then back ON with release all.
    QTest::newRow("an upper limit")
        << "at 3 set fc21 OFF\nduring 3 7.9 expect fc21 = OFF\nat 8 release all\nat 8 expect fc21 = ON\n";
    // Over the tile at the inspection point: the charts see no tile.
    QTest::newRow("over a tile") << "at 1 set sensor_calidad OFF\nduring 1 2.9 expect etapa_M1 = 1\n"
                                    "during 1 2.9 expect sensor_calidad = OFF\nat 3 release sensor_calidad\n"
                                    "at 3 expect sensor_calidad = ON\nat 3 expect etapa_M1 = 2\n";
}

void TestPlanta::forzar_y_liberar()
{
    QFETCH(QString, plan);
    const Corrida c = correr(QString(kEnMarcha) + plan + "end 12\n");
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QCOMPARE(c.salida, QString());
    QCOMPARE(c.fallidas, 0);
    QVERIFY(c.aprobadas > 0);
    for (int celda = 0; celda < DATOS_NUM_BINARIAS; ++celda)
        QVERIFY(!planta_forzada(celda));
}

// Forcing, release, faults and the mode in the journal, with their source.
void TestPlanta::diario_de_la_planta()
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("d.sqlite");
    diario_usar_reloj_virtual(true);
    QCOMPARE(diario_abrir(fichero.toStdString(), 400, "tst_planta"), std::string());
    const Corrida c = correr(QString(kEnMarcha) +
                             "at 2 set fc3 ON\nat 3 release fc3\nat 4 fault fc13 never\nat 5 clear fc13\n"
                             "at 6 plant rate 2.5\nat 7 plant off\nend 8\n");
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(c.fallidas, 0);
    QCOMPARE(filas(fichero, "SELECT kind, source, source_line, text FROM events "
                            "WHERE kind IN ('plant', 'force', 'fault') ORDER BY id"),
             QStringList({"plant|scenario|1|plant on", "force|scenario|5|force fc3 ON",
                          "force|scenario|6|release fc3", "fault|scenario|7|fault fc13 never",
                          "fault|scenario|8|clear fc13", "plant|scenario|9|plant rate 2.5",
                          "plant|scenario|10|plant off"}));
    // While forced, the API says by whom.
    planta_activar(true, diario_programa());
    QVERIFY(planta_forzar(CELDA_fc4, true, diario_modbus("127.0.0.1", 1502)));
    QVERIFY(planta_forzada(CELDA_fc4));
    QCOMPARE(planta_valor_forzado(CELDA_fc4), int(DATOS_ON));
    QCOMPARE(planta_origen_forzado(CELDA_fc4).tipo, ORIGEN_MODBUS);
    QVERIFY(!planta_forzar(CELDA_motor1, true, diario_panel()));
    // Leaving plant mode releases it; with the plant off nothing is forced.
    planta_activar(false, diario_panel());
    QVERIFY(!planta_forzada(CELDA_fc4));
    QVERIFY(!planta_forzar(CELDA_fc4, true, diario_panel()));
    QVERIFY(!planta_forzada(CELDA_fc4));
}

// --- The same file gives the same bytes; another seed another run.

void TestPlanta::determinista_data()
{
    QTest::addColumn<QString>("otra");
    QTest::addColumn<bool>("igual");
    QTest::newRow("same seed") << "at 0 plant seed 7\n" << true;
    QTest::newRow("another seed") << "at 0 plant seed 8\n" << false;
    QTest::newRow("regular arrivals") << "at 0 plant arrivals regular\n" << false;
}

void TestPlanta::determinista()
{
    QFETCH(QString, otra);
    QFETCH(bool, igual);
    const QString resto = "at 0 plant rate 4\nat 5 fault jam 4\nat 200 clear all\nend 400\n";
    const auto vcd = [&resto](const QString& semilla) {
        std::ostringstream s;
        traza_vcd t(s, true);
        const Corrida c = correr(QString(kEnMarcha) + semilla + resto, true, {}, {&t});
        return QByteArray::fromStdString(s.str()) + c.salida.toUtf8();
    };
    const QByteArray una = vcd("at 0 plant seed 7\n");
    QVERIFY(una.size() > 10000);
    QCOMPARE(vcd(otra) == una, igual);
}

// With the plant off, nothing it holds moves and no line is written.
void TestPlanta::manual_no_toca_las_entradas()
{
    const Corrida c = correr("at 0 start\nat 0.5 press paro\nat 1 press marcha\n"
                             "during 1 100 expect sensor_calidad = OFF\n"
                             "during 1 100 expect fc21 = ON\n"
                             "at 100 expect tiles_arrived = 0\nend 100\n");
    QCOMPARE(c.salida, QString());
    QCOMPARE(c.fallidas, 0);
    QCOMPARE(planta().num_azulejos, 0);
}

// A plant run, its input lines played back by hand as set lines in manual
// mode, gives the same trace byte for byte: the plant writes nothing but the
// input lines, before the charts, as the set lines do.
void TestPlanta::repetida_a_mano()
{
    const QString marcha = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n";
    const QString plan = "at 0 plant rate 3\nat 300 fault fc17 never\nat 400 clear all\nend 1200\n";
    QString sets;
    int antes[DATOS_NUM_BINARIAS] = {};
    std::ostringstream con_planta;
    traza_vcd t1(con_planta);
    correr("plant on\n" + marcha + plan, false, [&](long long k) {
        for (int c = 0; c < DATOS_NUM_BINARIAS; ++c) {
            const int v = datos_consultar(c);
            if (k > 0 && v != antes[c] && escenario_es_entrada(c))
                sets += QString("at %1 set %2 %3\n")
                            .arg(QString::fromStdString(traza_texto_tiempo(k)), datos_celdas[c].nombre,
                                 v == DATOS_ON ? "ON" : "OFF");
            antes[c] = v;
        }
    }, {&t1});
    QVERIFY(sets.count('\n') > 100);
    std::ostringstream a_mano;
    traza_vcd t2(a_mano);
    const Corrida c = correr(marcha + sets + "end 1200\n", false, {}, {&t2});
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QVERIFY(con_planta.str() == a_mano.str());
}

// A view redraws when the plant's count of changes moves: never while the
// line stands, on every scan while a tile travels, and for a forcing.
void TestPlanta::cambios_para_la_vista()
{
    std::vector<unsigned> cambios;
    correr("plant on\nat 0 start\nat 0.5 press paro\nat 5 press marcha\nat 8 set fc4 ON\nend 9\n", false,
           [&](long long) { cambios.push_back(planta().cambios); });
    QCOMPARE(cambios.size(), std::size_t(91));
    QCOMPARE(cambios[49], cambios[1]);          // stopped: nothing moves
    for (int k = 52; k < 80; ++k)               // a tile on its way from scan 51
        QCOMPARE(cambios[k], cambios[k - 1] + 1);
    QCOMPARE(cambios[80], cambios[79] + 2);     // and fc4 forced before scan 80
}

// --- Settings: read as written, written as read, refused out of range.

void TestPlanta::ajustes_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("error");  // "" when read; then the text reads back the same

    QTest::newRow("rate") << "rate" << "0.6" << "";
    QTest::newRow("rate by its key") << "cadencia" << "12" << "";
    QTest::newRow("rate whole") << "rate" << "600" << "";
    QTest::newRow("rate zero") << "rate" << "0" << "is out of range (0.1 to 600 tiles per minute)";
    QTest::newRow("rate over") << "rate" << "600.1" << "is out of range (0.1 to 600 tiles per minute)";
    QTest::newRow("rate two decimals") << "rate" << "0.65"
                                       << "is not a number with at most one decimal (0.1 to 600 tiles per minute)";
    QTest::newRow("rate word") << "rate" << "fast"
                               << "is not a number with at most one decimal (0.1 to 600 tiles per minute)";
    QTest::newRow("arrivals") << "arrivals" << "random" << "";
    QTest::newRow("arrivals bad") << "llegadas" << "often" << "is not regular or random";
    QTest::newRow("seed") << "seed" << "4294967295" << "";
    QTest::newRow("seed over") << "seed" << "4294967296" << "is out of range (0 to 4294967295)";
    QTest::newRow("belt") << "belt" << "2" << "";
    QTest::newRow("belt decimal") << "velocidad_cinta" << "1.5" << "is not a whole number (1 to 47 units per scan)";
    QTest::newRow("takeaway") << "takeaway" << "0.5" << "";
    QTest::newRow("bottom zero") << "bottom" << "0" << "is out of range (0.1 to 3600 s)";
}

void TestPlanta::ajustes()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(QString, error);
    const int a = planta_buscar_ajuste(nombre.toStdString());
    QVERIFY(a >= 0);
    long long valor = -1;
    const long long antes = planta_ajuste(a);
    QCOMPARE(QString::fromStdString(planta_leer_ajuste(a, texto.toStdString(), valor)), error);
    if (!error.isEmpty()) {
        QCOMPARE(valor, -1LL);
        QCOMPARE(planta_ajuste(a), antes);
        return;
    }
    QVERIFY(planta_fijar_ajuste(a, valor));
    QCOMPARE(planta_ajuste(a), valor);
    QCOMPARE(QString::fromStdString(planta_texto_ajuste(a, valor)), texto);
    QVERIFY(!planta_fijar_ajuste(a, planta_ajustes[a].maximo + 1));
    QCOMPARE(planta_ajuste(a), valor);
}

// --- Statements read back as written.

void TestPlanta::textos_de_sentencias_data()
{
    QTest::addColumn<QString>("linea");
    for (const char* l : {"at 1.0 plant on", "at 1.0 plant off", "at 2.0 plant rate 2.5", "at 2.0 plant seed 7",
                          "at 2.0 plant arrivals random", "at 2.0 plant takeaway 3", "at 3.0 fault fc13 never",
                          "at 3.0 fault sensor_calidad stuck ON", "at 3.0 fault fc21 stuck OFF",
                          "at 3.0 fault fc23 late 20", "at 3.0 fault fc23 late 0.5", "at 3.0 fault jam 3",
                          "at 3.0 fault outfeed blocked", "at 3.0 fault flood", "at 4.0 clear fc13",
                          "at 4.0 clear jam", "at 4.0 clear outfeed", "at 4.0 clear flood", "at 4.0 clear all",
                          "at 5.0 release fc3", "at 5.0 release all", "at 6.0 expect tiles_run_off = 0",
                          "during 1.0 2.0 expect pile3 <= 11"})
        QTest::newRow(l) << l;
}

void TestPlanta::textos_de_sentencias()
{
    QFETCH(QString, linea);
    std::istringstream entrada(linea.toStdString());
    escenario_programa p;
    std::vector<std::string> errores;
    QVERIFY2(escenario_analizar("f.esc", entrada, p, errores), errores.empty() ? "" : errores.front().c_str());
    QCOMPARE(p.sentencias.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(escenario_texto(p.sentencias[0])), linea);
}

// --- Bad lines: FILE:LINE: what is wrong, and nothing runs.

void TestPlanta::errores_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("error");

    QTest::newRow("plant nothing") << "at 1 plant"
                                   << "plant: missing on, off or setting (on, off, rate, arrivals, seed, belt, "
                                      "stacker, bottom, outfeed, takeaway)";
    QTest::newRow("plant unknown") << "plant speed 3"
                                   << "plant: unknown setting 'speed' (on, off, rate, arrivals, seed, belt, "
                                      "stacker, bottom, outfeed, takeaway)";
    QTest::newRow("plant no value") << "at 1 plant rate" << "plant rate: missing value";
    QTest::newRow("plant bad value") << "at 1 plant rate 0" << "plant rate: '0' is out of range (0.1 to 600 tiles per minute)";
    QTest::newRow("plant trailing") << "at 1 plant on now" << "unexpected 'now' after the statement";
    QTest::newRow("fault nothing") << "at 1 fault"
                                   << "fault: missing fault (SIGNAL stuck ON|OFF, SIGNAL late T, SIGNAL never, "
                                      "jam N, outfeed blocked or flood)";
    QTest::newRow("fault not an input") << "at 1 fault motor1 never"
                                        << "motor1 is not an input line (sensor_calidad, fc1 ... fc7, fc11 ... "
                                           "fc17 or fc21 ... fc26)";
    QTest::newRow("fault unknown") << "at 1 fault fc99 never"
                                   << "unknown fault or signal 'fc99' (SIGNAL stuck ON|OFF, SIGNAL late T, "
                                      "SIGNAL never, jam N, outfeed blocked or flood)";
    QTest::newRow("fault no kind") << "at 1 fault fc13" << "fault fc13: missing kind (stuck ON|OFF, late T or never)";
    QTest::newRow("fault bad kind") << "at 1 fault fc13 broken"
                                    << "fault fc13: unknown kind 'broken' (stuck ON|OFF, late T or never)";
    QTest::newRow("stuck no value") << "at 1 fault fc13 stuck" << "fault fc13 stuck: missing value (ON or OFF)";
    QTest::newRow("stuck bad value") << "at 1 fault fc13 stuck HALF"
                                     << "unknown value 'HALF' for fc13 (FC13_ON, FC13_OFF, ON or OFF)";
    QTest::newRow("late no delay") << "at 1 fault fc13 late" << "fault fc13 late: missing delay in seconds";
    QTest::newRow("late zero") << "at 1 fault fc13 late 0" << "fault fc13 late: the delay must be at least 0.1 s";
    QTest::newRow("late bad") << "at 1 fault fc13 late 0.25" << "fault fc13 late: time '0.25' is not a multiple of 0.1 s";
    QTest::newRow("jam none") << "at 1 fault jam" << "fault jam: missing stretch (1 ... 7: the one before fc1 ... fc7)";
    QTest::newRow("jam 8") << "at 1 fault jam 8" << "fault jam: '8' is not a stretch (1 ... 7: the one before fc1 ... fc7)";
    QTest::newRow("outfeed alone") << "at 1 fault outfeed" << "fault outfeed: missing 'blocked'";
    QTest::newRow("outfeed what") << "at 1 fault outfeed open" << "fault outfeed: unexpected 'open' (blocked)";
    QTest::newRow("flood trailing") << "at 1 fault flood 3" << "unexpected '3' after the statement";
    QTest::newRow("clear nothing") << "at 1 clear" << "clear: missing fault (SIGNAL, jam, outfeed, flood or all)";
    QTest::newRow("clear unknown") << "at 1 clear motor2"
                                   << "clear: unknown fault 'motor2' (SIGNAL, jam, outfeed, flood or all)";
    QTest::newRow("release nothing") << "at 1 release"
                                     << "release: missing signal or all (sensor_calidad, fc1 ... fc7, fc11 ... "
                                        "fc17 or fc21 ... fc26)";
    QTest::newRow("release output") << "at 1 release ext1"
                                    << "release: 'ext1' is not an input line (sensor_calidad, fc1 ... fc7, fc11 "
                                       "... fc17 or fc21 ... fc26 or all)";
    QTest::newRow("control byte") << "at 1 fault fc\x01" "3 never"
                                  << "unknown fault or signal 'fc\\x013' (SIGNAL stuck ON|OFF, SIGNAL late T, "
                                     "SIGNAL never, jam N, outfeed blocked or flood)";
    QTest::newRow("unknown figure") << "at 1 expect tiles_lost = 0" << "unknown cell 'tiles_lost'";
}

void TestPlanta::errores()
{
    QFETCH(QString, linea);
    QFETCH(QString, error);
    const Corrida c = correr("at 0 start\n" + linea + "\n");
    QVERIFY(!c.leido);
    QCOMPARE(c.errores, QStringList({"f.esc:2: " + error}));
}

// A fault, a clear or a release needs the plant: a failure at its line.
void TestPlanta::fallo_sin_planta()
{
    const Corrida c = correr("at 0 start\nat 1 fault fc13 never\nat 2 plant on\nat 3 clear fc1\nend 4\n");
    QCOMPARE(c.fallidas, 2);
    QCOMPARE(c.salida,
             QString("f.esc:2: fault fc13 never at 1.0 s (scan 10): the plant is off (plant on, or ziral-escenario --plant)\n"
                     "f.esc:4: clear fc1 at 3.0 s (scan 30): there is no such fault\n"));
}

QTEST_GUILESS_MAIN(TestPlanta)
#include "tst_planta.moc"
