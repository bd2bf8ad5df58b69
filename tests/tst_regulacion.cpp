/*
 * Checks the control charts of the line by writing inputs into the store, running scans and
 * reading back stages, outputs and counts. Charts, store, counters and clock are global, so init()
 * rebuilds them before every row. Most tests start the line with linea_en_marcha(), since the
 * station charts and M2 stand still in a scan unless M1 is in E1; the M2 tests call that chart
 * directly instead. Time is a fake clock in whole seconds that moves only when a test moves it,
 * which makes the end of a push exact.
 */
#include <QtTest>

#include <unistd.h>

#include "almacen.h"
#include "datos.h"
#include "etapas.h"
#include "puestos.h"
#include "regulacion.h"
#include "reloj_falso.h"

namespace
{

// QCOMPARE on two QLists reports where they differ, so vectors are turned into QLists before they
// are compared.
QList<int> lista(const std::vector<int>& v)
{
    return QList<int>(v.begin(), v.end());
}

// Stage numbers, not positions: a waiting APL1 gives {10}. A stage whose action is still pending
// is not in the list, which is why some tests look for those separately.
QList<int> marcadas(int g)
{
    return lista(con_marca(graficos[g], ETP_MARCADA));
}

// The scans do not move the clock by themselves, so escanear(3) is three scans within the same
// second.
void escanear(int veces = 1)
{
    for (int i = 0; i < veces; ++i)
        regulacion_evaluar_scan();
}

// Operator has released PARO and pressed MARCHA; M1 ends in E1.
void linea_en_marcha()
{
    // Both buttons are needed: M1 leaves E0 only with MARCHA on and PARO off.
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    escanear();
}

// The second of a pair takes tiles only while the first one's pile is full.
void dar_sitio(const Puesto& p)
{
    // Writes the count in the store directly, without running the first station's chart, whose own
    // counter stays as it was. A negative index means the station is not the second of a pair.
    if (p.primero_del_par >= 0)
        puestos[p.primero_del_par].cnt.poner(10);
}

// One tile pushed and the pusher back, a second later.
void empujar(const Puesto& p)
{
    // The order matters. The tile is taken in the first scan, and the sensor must be off again
    // before the second one, or the station would take another tile as soon as the push ends. The
    // push ends only because the clock has moved one second.
    datos_almacenar_calidad(p.tomada);
    p.pieza.poner(true);
    escanear();
    p.pieza.poner(false);
    ++reloj_ahora;
    escanear();
}

// Eleven tiles: the stacker ends in its travel-down stage with cnt 10.
void llenar(const Puesto& p)
{
    // Eleven and not ten because the store lags one tile behind the counter: tile 1 stores 0, tile
    // 10 stores 9, tile 11 stores 10. The pile must start with its counter at 0.
    for (int i = 0; i < 11; ++i)
        empujar(p);
}

// Empty when every chart has exactly one marked stage and none pending.
QString inestable()
{
    // The name of the first bad chart goes into the text, so comparing with QString() shows it
    // when the check fails.
    for (const Grafico& g : graficos) {
        if (con_marca(g, ETP_MARCADA).size() != 1 || !con_marca(g, ETP_ACCION_PENDIENTE).empty())
            return QString("%1 sin una sola etapa marcada").arg(g.nombre);
    }
    return {};
}

void apilador_en(int n, int etapa)
{
    // n counts from 1, the table from 0: apilador_en(3, 34) writes to puestos[2]. Only the
    // register in the store changes, not the marks of the stacker's chart; that is enough for M2,
    // which starts from these registers.
    puestos[n - 1].registro.poner(etapa);
}

// What belongs to the stations other than p.
QList<int> ajenos(int p)
{
    QList<int> r;
    for (int j = 0; j < NUM_PUESTOS; ++j) {
        if (j == p)
            continue;
        const Puesto& o = puestos[j];
        r << o.pieza.activa() << o.empujador.activa() << o.registro.leer();
        // A station without a counter has no pile, so its stacker cells are left out. The test
        // that is the caller compares two lists made for the same p, so the lengths agree.
        if (o.contador)
            r << o.abajo.activa() << o.arriba.activa() << o.motor.activa() << o.cnt.leer()
              << *o.contador;
    }
    return r;
}

} // namespace

class TstRegulacion : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void m1_data();
    void m1();
    void congelados_data();
    void congelados();
    void empujePendienteAlReanudar_data();
    void empujePendienteAlReanudar();
    void empujeHastaElSegundoSiguiente_data();
    void empujeHastaElSegundoSiguiente();
    void segundoDentroDeLaLlamada_data();
    void segundoDentroDeLaLlamada();
    void calidades_data();
    void calidades();
    void cuentaDeLaPila_data();
    void cuentaDeLaPila();
    void pasoDirectoHastaEspera_data();
    void pasoDirectoHastaEspera();
    void pares_data();
    void pares();
    void reinicioConPilaLlena_data();
    void reinicioConPilaLlena();
    void reinicioAMedias_data();
    void reinicioAMedias();
    void iniciarNoTocaElAlmacen();
    void m2ArrancaYPara_data();
    void m2ArrancaYPara();
    void m2ElMasBajoPrimero_data();
    void m2ElMasBajoPrimero();
    void m2Termina_data();
    void m2Termina();
};

void TstRegulacion::initTestCase()
{
    // A chart that never settles ends the run instead of hanging it.
    alarm(30);
    // Has to come before the first init(), so that no chart is stamped with the real time.
    regulacion_fijar_reloj(reloj_falso);
}

void TstRegulacion::init()
{
    // Far from zero, so that a test can also turn the clock back.
    reloj_ahora = 1000000;
    reloj_avances = 0;
    // Zeroes first, then the start values, then the charts. Clearing every cell keeps what the
    // previous row wrote from surviving in a cell that datos_inicializar() might leave alone.
    for (const Celda& c : celdas_almacen)
        c.escribir(0);
    datos_inicializar();
    regulacion_iniciar();
}

void TstRegulacion::cleanupTestCase()
{
    regulacion_fijar_reloj(nullptr);
}

// ---------------------------------------------------------------------------

void TstRegulacion::m1_data()
{
    QTest::addColumn<int>("desde");
    QTest::addColumn<bool>("sensor");
    QTest::addColumn<bool>("marcha");
    QTest::addColumn<bool>("paro");
    QTest::addColumn<int>("hacia");
    QTest::addColumn<bool>("motor");

    // MARCHA counts only in E0: the rows from E1 stay or go on to E2 with it off. PARO wins over a
    // tile in E1, but in E2 it waits until the tile has left the sensor. The motor is expected on
    // in E1 and E2 and off in E0.
    QTest::newRow("E0 marcha sin paro") << 0 << false << true << false << 1 << true;
    QTest::newRow("E0 marcha con paro") << 0 << false << true << true << 0 << false;
    QTest::newRow("E0 sin marcha") << 0 << true << false << false << 0 << false;
    QTest::newRow("E1 pieza") << 1 << true << false << false << 2 << true;
    QTest::newRow("E1 pieza y paro") << 1 << true << true << true << 0 << false;
    QTest::newRow("E1 paro") << 1 << false << false << true << 0 << false;
    QTest::newRow("E1 sin pieza") << 1 << false << false << false << 1 << true;
    QTest::newRow("E2 paro con pieza") << 2 << true << true << true << 2 << true;
    QTest::newRow("E2 paro y sale la pieza") << 2 << false << true << true << 0 << false;
    QTest::newRow("E2 sale la pieza en marcha") << 2 << false << true << false << 1 << true;
    QTest::newRow("E2 sale la pieza sin marcha") << 2 << false << false << false << 0 << false;
}

void TstRegulacion::m1()
{
    QFETCH(int, desde);
    QFETCH(bool, sensor);
    QFETCH(bool, marcha);
    QFETCH(bool, paro);
    QFETCH(int, hacia);
    QFETCH(bool, motor);

    // init() already leaves M1 in E0, so a row from 0 needs no preparation.
    if (desde >= 1)
        linea_en_marcha();
    if (desde == 2) {
        datos_almacenar_sensor_calidad(SENSOR_ON);
        regulacion_evaluar_M1();
    }
    // Guards the starting point; otherwise a row could pass from the wrong stage.
    QCOMPARE(marcadas(G_M1), QList<int>{desde});

    datos_almacenar_sensor_calidad(sensor ? SENSOR_ON : SENSOR_OFF);
    datos_almacenar_marcha(marcha ? MARCHA_ON : MARCHA_OFF);
    datos_almacenar_paro(paro ? PARO_ON : PARO_OFF);
    regulacion_evaluar_M1();

    // One evaluation goes all the way, through E0 if need be.
    QCOMPARE(marcadas(G_M1), QList<int>{hacia});
    QCOMPARE(datos_consultar_etapa_M1(), hacia);
    QCOMPARE(datos_consultar_motor1() == M1_ON, motor);
    QVERIFY(con_marca(graficos[G_M1], ETP_ACCION_PENDIENTE).empty());

    // With the same inputs a second evaluation must change nothing, so the first one had really
    // settled.
    regulacion_evaluar_M1();
    QCOMPARE(marcadas(G_M1), QList<int>{hacia});
}

// ---------------------------------------------------------------------------

void TstRegulacion::congelados_data()
{
    QTest::addColumn<int>("m1");
    QTest::newRow("linea parada") << 0;
    QTest::newRow("pieza en inspeccion") << 2;
    // -1 is not a stage: it asks for a machine with no stage marked in any chart.
    QTest::newRow("antes de iniciar") << -1;
}

void TstRegulacion::congelados()
{
    QFETCH(int, m1);

    linea_en_marcha();
    // Push stages pending in APL1 and DESCARTE, a pile for M2 from APL3.
    datos_almacenar_calidad(CALIDAD_1);
    // Both tiles are pushed within the same second, so stage 11 is still held when stage 71 is
    // entered.
    datos_almacenar_fc1(FC1_ON);
    escanear();
    datos_almacenar_calidad(DESCARTE);
    datos_almacenar_fc7(FC7_ON);
    escanear();
    QCOMPARE(datos_consultar_etapa_APL1(), 11);
    QCOMPARE(datos_consultar_etapa_DESCARTE(), 71);
    apilador_en(3, 34);

    if (m1 == 0) {
        datos_almacenar_paro(PARO_ON);
        escanear();
        // PARO stays on, so M1 cannot leave E0 whatever the sensor says.
        datos_almacenar_sensor_calidad(SENSOR_ON);
    } else if (m1 == 2) {
        datos_almacenar_sensor_calidad(SENSOR_ON);
        escanear();
    } else {
        // With every mark cleared no chart has a stage to move from, as before
        // regulacion_iniciar().
        for (const Etapa& e : todas_las_etapas)
            *e.marca = ETP_NO_MARCADA;
    }
    if (m1 >= 0)
        QCOMPARE(datos_consultar_etapa_M1(), m1);

    // Every input a chart could move on.
    for (int i = 0; i < NUM_APILADORES; ++i) {
        puestos[i].pieza.poner(true);
        puestos[i].abajo.poner(true);
        puestos[i].arriba.poner(true);
    }
    datos_almacenar_fc7(FC7_ON);
    datos_almacenar_fc17(FC17_ON);

    // A station takes only its own quality, so each one is tried. The snapshots are taken after
    // the writes, and the scans alone can make a difference.
    for (calidad q : {CALIDAD_1, CALIDAD_2, CALIDAD_3, DESCARTE}) {
        datos_almacenar_calidad(q);
        const std::vector<int> almacen = foto_almacen();
        const std::vector<grafcet_etapa> marcas = foto_marcas();
        // More than enough for the pushes in 11 and 71 to end if their charts were running.
        reloj_ahora += 5;
        escanear(3);
        QCOMPARE(lista(foto_almacen()), lista(almacen));
        QCOMPARE(lista(foto_marcas()), lista(marcas));
    }
}

void TstRegulacion::empujePendienteAlReanudar_data()
{
    QTest::addColumn<int>("m1");
    QTest::newRow("linea parada") << 0;
    QTest::newRow("pieza en inspeccion") << 2;
}

void TstRegulacion::empujePendienteAlReanudar()
{
    QFETCH(int, m1);

    linea_en_marcha();
    datos_almacenar_calidad(CALIDAD_1);
    datos_almacenar_fc1(FC1_ON);
    escanear();
    // Off before the line resumes, or APL1 would take a second tile on leaving stage 11.
    datos_almacenar_fc1(FC1_OFF);
    QCOMPARE(datos_consultar_etapa_APL1(), 11);

    if (m1 == 0)
        datos_almacenar_paro(PARO_ON);
    else
        datos_almacenar_sensor_calidad(SENSOR_ON);
    escanear();
    QCOMPARE(datos_consultar_etapa_M1(), m1);
    // The second that would end the push passes with the line held: stage 11 stays and the pusher
    // stays out.
    ++reloj_ahora;
    escanear(3);
    QCOMPARE(datos_consultar_etapa_APL1(), 11);
    QCOMPARE(datos_consultar_ext1(), EXT1_ON);

    // The stamp is kept: the first scan of the running line leaves the stage.
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    // A single scan does both: M1 gets back to E1, with MARCHA still on, and APL1 then sees the
    // line running and leaves stage 11.
    escanear();
    QCOMPARE(datos_consultar_etapa_M1(), 1);
    QCOMPARE(datos_consultar_etapa_APL1(), 10);
    QCOMPARE(datos_consultar_ext1(), EXT1_OFF);
}

// ---------------------------------------------------------------------------

static void filas_por_puesto()
{
    // The column holds an index into puestos, not the number in the station's name: APL1 is 0.
    QTest::addColumn<int>("p");
    for (int i = 0; i < NUM_PUESTOS; ++i)
        QTest::newRow(puestos[i].nombre) << i;
}

static void filas_por_apilador()
{
    QTest::addColumn<int>("p");
    // The stackers are the first entries of puestos, so this leaves out the station that has no
    // pile.
    for (int i = 0; i < NUM_APILADORES; ++i)
        QTest::newRow(puestos[i].nombre) << i;
}

void TstRegulacion::empujeHastaElSegundoSiguiente_data()
{
    filas_por_puesto();
}

void TstRegulacion::empujeHastaElSegundoSiguiente()
{
    QFETCH(int, p);
    const Puesto& a = puestos[p];

    linea_en_marcha();
    dar_sitio(a);
    datos_almacenar_calidad(a.tomada);
    a.pieza.poner(true);
    escanear();
    a.pieza.poner(false);
    // The push stage is the one after waiting: 10 to 11 in APL1, 70 to 71 in DESCARTE.
    QCOMPARE(a.registro.leer(), a.espera + 1);
    QVERIFY(a.empujador.activa());
    if (a.contador) {
        // On taking a tile the store gets the count from before it and the counter moves on, so
        // the two differ by one.
        QCOMPARE(a.cnt.leer(), 0);
        QCOMPARE(*a.contador, 1);
    }

    // Same second: held. Clock gone backwards: held.
    escanear(3);
    QCOMPARE(a.registro.leer(), a.espera + 1);
    reloj_ahora -= 3;
    escanear();
    QCOMPARE(a.registro.leer(), a.espera + 1);
    // Back at the second of the stamp, still not enough. With the stamp at 1000000 the stage is
    // held at 999997 and 1000000, and left at 1000001.
    reloj_ahora += 3;
    escanear();
    QCOMPARE(a.registro.leer(), a.espera + 1);
    QVERIFY(a.empujador.activa());

    // Next whole second: left at the first scan, pusher back.
    ++reloj_ahora;
    escanear();
    QCOMPARE(a.registro.leer(), a.espera);
    QVERIFY(!a.empujador.activa());
    QCOMPARE(inestable(), QString());
}

void TstRegulacion::segundoDentroDeLaLlamada_data()
{
    filas_por_puesto();
}

void TstRegulacion::segundoDentroDeLaLlamada()
{
    QFETCH(int, p);
    const Puesto& a = puestos[p];

    linea_en_marcha();
    dar_sitio(a);
    datos_almacenar_calidad(a.tomada);
    a.pieza.poner(true);
    // A second boundary falls just after the stamp: the stage is left in
    // the next pass, and the tile still at the sensor is taken again.
    reloj_avances = 1;
    // Evaluates this chart alone instead of a whole scan, so that the one advance of the clock
    // falls between its passes and not in another chart.
    a.evaluar();
    a.pieza.poner(false);
    QCOMPARE(a.registro.leer(), a.espera + 1);
    if (a.contador) {
        // Two tiles in one call: the first stored 0 and left the counter at 1, the second stored 1
        // and left it at 2.
        QCOMPARE(a.cnt.leer(), 1);
        QCOMPARE(*a.contador, 2);
    }
    // The second push was stamped after the boundary.
    escanear();
    QCOMPARE(a.registro.leer(), a.espera + 1);
    ++reloj_ahora;
    escanear();
    QCOMPARE(a.registro.leer(), a.espera);
}

void TstRegulacion::calidades_data()
{
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("q");
    static const char* const nombres[] = {"CALIDAD_1", "CALIDAD_2", "CALIDAD_3", "DESCARTE"};
    // nombres is indexed by the enum value, so its order must follow that of the enum, from
    // CALIDAD_1 = 0 up to DESCARTE = 3.
    for (int i = 0; i < NUM_PUESTOS; ++i)
        for (int q = CALIDAD_1; q <= DESCARTE; ++q)
            QTest::addRow("%s %s", puestos[i].nombre, nombres[q]) << i << q;
}

void TstRegulacion::calidades()
{
    QFETCH(int, p);
    QFETCH(int, q);
    const Puesto& a = puestos[p];
    const bool tomada = q == a.tomada;

    linea_en_marcha();
    dar_sitio(a);
    datos_almacenar_calidad(calidad(q));
    a.pieza.poner(true);
    escanear();
    QCOMPARE(a.registro.leer() == a.espera + 1, tomada);
    QCOMPARE(a.empujador.activa(), tomada);
    // The charts follow the order of puestos from G_APL1 on, so G_APL1 + p is the chart of station
    // p.
    QCOMPARE(lista(con_marca(graficos[G_APL1 + p], ETP_MARCADA)),
             QList<int>{tomada ? a.espera + 1 : a.espera});
}

// ---------------------------------------------------------------------------

void TstRegulacion::cuentaDeLaPila_data()
{
    filas_por_apilador();
}

void TstRegulacion::cuentaDeLaPila()
{
    QFETCH(int, p);
    const Puesto& a = puestos[p];
    const int s = a.espera;

    linea_en_marcha();
    // The other stations busy-looking, so that a write to the wrong one shows.
    for (int j = 0; j < NUM_PUESTOS; ++j) {
        if (j == p)
            continue;
        puestos[j].empujador.poner(true);
        puestos[j].registro.poner(puestos[j].espera + 2);
        if (puestos[j].contador) {
            puestos[j].motor.poner(true);
            puestos[j].cnt.poner(5);
        }
    }
    // After the loop, which has just put 5 in every other pile. Done earlier, the 10 would be
    // overwritten and the second of a pair would take nothing.
    dar_sitio(a);
    const QList<int> otros = ajenos(p);
    // One scan, then true if nothing of the other stations has moved since the snapshot.
    const auto paso = [&] {
        escanear();
        return ajenos(p) == otros;
    };
    for (int k = 1; k <= 11; ++k) {
        datos_almacenar_calidad(a.tomada);
        a.pieza.poner(true);
        QVERIFY(paso());
        a.pieza.poner(false);
        // The store gets the count from before this tile.
        QCOMPARE(a.registro.leer(), s + 1);
        QCOMPARE(a.cnt.leer(), k - 1);
        QCOMPARE(*a.contador, k);
        ++reloj_ahora;
        QVERIFY(paso());
        QVERIFY(!a.empujador.activa());
        // The choice on leaving the push uses the count in the store: after tile 10 it is 9 and
        // the station waits again, after tile 11 it is 10 and the stacker starts down.
        QCOMPARE(a.registro.leer(), k <= 10 ? s : s + 3);
        QCOMPARE(a.motor.activa(), k == 11);
    }
    QCOMPARE(a.cnt.leer(), 10);

    // Down: the stacker leaves its upper switch and reaches the lower one.
    a.arriba.poner(false);
    QVERIFY(paso());
    QCOMPARE(a.registro.leer(), s + 3);
    a.abajo.poner(true);
    QVERIFY(paso());
    QCOMPARE(a.registro.leer(), s + 4);
    QVERIFY(a.motor.activa());
    // M2 answers in the same scan in which the stacker reaches its lower switch, so its chart is
    // evaluated after the stacker's. For p = 2 the stage is 103.
    QCOMPARE(datos_consultar_etapa_M2(), 100 + p + 1);
    QCOMPARE(datos_consultar_motor2(), M2_ON);

    // Up: through the reset stage back to waiting in one scan.
    a.abajo.poner(false);
    QVERIFY(paso());
    QCOMPARE(a.registro.leer(), s + 4);
    a.arriba.poner(true);
    QVERIFY(paso());
    QCOMPARE(a.registro.leer(), s);
    QCOMPARE(a.cnt.leer(), 0);
    QCOMPARE(*a.contador, 0);
    QVERIFY(!a.motor.activa());
    // The pile is gone from the stacker, but M2 goes on until fc17 sees it.
    QCOMPARE(datos_consultar_motor2(), M2_ON);

    datos_almacenar_fc17(FC17_ON);
    QVERIFY(paso());
    QCOMPARE(datos_consultar_etapa_M2(), 100);
    QCOMPARE(datos_consultar_motor2(), M2_OFF);
    QCOMPARE(inestable(), QString());
}

void TstRegulacion::pasoDirectoHastaEspera_data()
{
    filas_por_apilador();
}

void TstRegulacion::pasoDirectoHastaEspera()
{
    QFETCH(int, p);
    const Puesto& a = puestos[p];

    linea_en_marcha();
    dar_sitio(a);
    llenar(a);
    QCOMPARE(a.registro.leer(), a.espera + 3);
    QVERIFY(a.arriba.activa());

    // Upper switch still ON when the lower one comes: s+3 to s in one scan,
    // and M2 never sees the travel-up stage.
    a.abajo.poner(true);
    escanear();
    QCOMPARE(a.registro.leer(), a.espera);
    QCOMPARE(a.cnt.leer(), 0);
    QVERIFY(!a.motor.activa());
    QCOMPARE(marcadas(G_M2), QList<int>{100});
    QCOMPARE(datos_consultar_motor2(), M2_OFF);
    // Still 0 and not 100: M2 has not left its initial stage, and the entry action that writes the
    // register does not run for a stage marked at the start.
    QCOMPARE(datos_consultar_etapa_M2(), 0);
}

static void filas_por_par()
{
    // p is the first station of the pair and p + 1 the second, hence the steps of two.
    QTest::addColumn<int>("p");
    QTest::newRow("APL1/APL2") << 0;
    QTest::newRow("APL3/APL4") << 2;
    QTest::newRow("APL5/APL6") << 4;
}

void TstRegulacion::pares_data()
{
    filas_por_par();
}

void TstRegulacion::pares()
{
    QFETCH(int, p);
    const Puesto& primero = puestos[p];
    const Puesto& segundo = puestos[p + 1];

    linea_en_marcha();
    // While the first has room, up to its tenth tile, the second takes nothing.
    for (int k = 1; k <= 10; ++k) {
        empujar(primero);
        datos_almacenar_calidad(segundo.tomada);
        segundo.pieza.poner(true);
        escanear();
        segundo.pieza.poner(false);
        QCOMPARE(marcadas(G_APL1 + p + 1), QList<int>{segundo.espera});
    }
    QCOMPARE(primero.cnt.leer(), 9);

    empujar(primero);
    QCOMPARE(primero.cnt.leer(), 10);
    // The first is full: a tile at its sensor stays, the second takes one.
    datos_almacenar_calidad(primero.tomada);
    primero.pieza.poner(true);
    segundo.pieza.poner(true);
    escanear();
    primero.pieza.poner(false);
    segundo.pieza.poner(false);
    QCOMPARE(primero.registro.leer(), primero.espera + 3);
    QCOMPARE(segundo.registro.leer(), segundo.espera + 1);
    QCOMPARE(segundo.cnt.leer(), 0);
    ++reloj_ahora;
    escanear();
    QCOMPARE(segundo.registro.leer(), segundo.espera);

    // First unloaded (upper switch still ON): the second takes no more.
    primero.abajo.poner(true);
    escanear();
    primero.abajo.poner(false);
    QCOMPARE(primero.cnt.leer(), 0);
    segundo.pieza.poner(true);
    escanear();
    QCOMPARE(marcadas(G_APL1 + p + 1), QList<int>{segundo.espera});
    QVERIFY(!segundo.empujador.activa());
}

void TstRegulacion::reinicioConPilaLlena_data()
{
    filas_por_par();
}

void TstRegulacion::reinicioConPilaLlena()
{
    QFETCH(int, p);
    const Puesto& primero = puestos[p];
    const Puesto& segundo = puestos[p + 1];

    linea_en_marcha();
    llenar(primero);
    QCOMPARE(primero.cnt.leer(), 10);

    // Stop and Start while the first pile waits to go down.
    regulacion_iniciar();
    escanear();
    QCOMPARE(datos_consultar_etapa_M1(), 1);

    // The lower switch has no effect now: the chart is waiting, no longer in travel-down. As the
    // count stays at 10 the first takes no tile either, and the second gets them.
    primero.abajo.poner(true);
    datos_almacenar_calidad(primero.tomada);
    primero.pieza.poner(true);
    escanear(2);
    QCOMPARE(marcadas(G_APL1 + p), QList<int>{primero.espera});
    QCOMPARE(primero.cnt.leer(), 10);
    QVERIFY(!primero.empujador.activa());

    segundo.pieza.poner(true);
    escanear();
    QCOMPARE(segundo.registro.leer(), segundo.espera + 1);
}

void TstRegulacion::reinicioAMedias_data()
{
    QTest::addColumn<int>("cnt1");
    for (int k = 1; k <= 9; ++k)
        QTest::addRow("cnt1 = %d", k) << k;
}

void TstRegulacion::reinicioAMedias()
{
    QFETCH(int, cnt1);
    const Puesto& a = puestos[0];

    linea_en_marcha();
    // One tile more than cnt1, because of the lag: for cnt1 = 3 four tiles are pushed, which store
    // 0, 1, 2 and 3.
    for (int i = 0; i <= cnt1; ++i)
        empujar(a);
    QCOMPARE(datos_consultar_cnt1(), cnt1);

    regulacion_iniciar();
    QCOMPARE(contador1, 0);
    QCOMPARE(datos_consultar_cnt1(), cnt1);
    escanear();
    datos_almacenar_fc1(FC1_ON);
    escanear();
    QCOMPARE(datos_consultar_etapa_APL1(), 11);
    // The tile writes the counter as it was before it, now 0, over the count kept from the earlier
    // run, and the pile is counted from the start.
    QCOMPARE(datos_consultar_cnt1(), 0);
    QCOMPARE(contador1, 1);
}

void TstRegulacion::iniciarNoTocaElAlmacen()
{
    linea_en_marcha();
    datos_almacenar_calidad(CALIDAD_1);
    datos_almacenar_fc1(FC1_ON);
    escanear();
    QCOMPARE(contador1, 1);
    // Values other than 0, so that each counter shows whether it was cleared.
    for (int* c : {&contador2, &contador3, &contador4, &contador5, &contador6})
        *c = 4;

    // Outputs on, line stopped, registers away from 1.
    for (const Celda& c : celdas_almacen)
        c.escribir(1);
    for (int n = 1; n <= NUM_APILADORES; ++n)
        puestos[n - 1].cnt.poner(5);
    // Finds each chart's register among the cells by comparing the reading functions. 99 is no
    // initial stage, so an entry action that ran would show.
    for (const Grafico& g : graficos)
        for (const Celda& c : celdas_almacen)
            if (c.leer == g.registro)
                c.escribir(99);
    datos_almacenar_calidad(DESCARTE);
    datos_almacenar_ext7(EXT7_ON);
    datos_almacenar_motor1(M1_ON);
    datos_almacenar_motor2(M2_ON);
    const std::vector<int> antes = foto_almacen();

    regulacion_iniciar();
    QCOMPARE(lista(foto_almacen()), lista(antes));
    for (int* c : {&contador1, &contador2, &contador3, &contador4, &contador5, &contador6})
        QCOMPARE(*c, 0);
    // In the order of graficos: M1, the six stackers, DESCARTE and M2.
    const int iniciales[NUM_GRAFICOS] = {0, 10, 20, 30, 40, 50, 60, 70, 100};
    for (int g = 0; g < NUM_GRAFICOS; ++g)
        QCOMPARE(marcadas(g), QList<int>{iniciales[g]});
    QCOMPARE(inestable(), QString());

    // The initial stages' entry actions have not run, and do not run now.
    escanear(2);
    QCOMPARE(lista(foto_almacen()), lista(antes));
}

// ---------------------------------------------------------------------------

void TstRegulacion::m2ArrancaYPara_data()
{
    filas_por_apilador();
}

void TstRegulacion::m2ArrancaYPara()
{
    QFETCH(int, p);
    const int k = p + 1;

    apilador_en(k, 10 * k + 4);
    // M1 is still in E0 here. Holding M2 while the line is stopped is done in the scan, not in
    // this function, so a direct call moves it.
    regulacion_evaluar_M2();
    QCOMPARE(marcadas(G_M2), QList<int>{100 + k});
    QCOMPARE(datos_consultar_etapa_M2(), 100 + k);
    QCOMPARE(datos_consultar_motor2(), M2_ON);

    // The stacker goes up; the conveyor carries on until fc17.
    apilador_en(k, 10 * k + 5);
    regulacion_evaluar_M2();
    QCOMPARE(datos_consultar_etapa_M2(), 100 + k);
    // Back to waiting before fc17 comes, so that nothing calls M2 again once it has stopped.
    apilador_en(k, 10 * k);
    regulacion_evaluar_M2();
    QCOMPARE(datos_consultar_motor2(), M2_ON);

    datos_almacenar_fc17(FC17_ON);
    regulacion_evaluar_M2();
    QCOMPARE(marcadas(G_M2), QList<int>{100});
    QCOMPARE(datos_consultar_etapa_M2(), 100);
    QCOMPARE(datos_consultar_motor2(), M2_OFF);
    // fc17 is still on; with no stacker calling, M2 stays in 100.
    regulacion_evaluar_M2();
    QCOMPARE(marcadas(G_M2), QList<int>{100});
}

void TstRegulacion::m2ElMasBajoPrimero_data()
{
    QTest::addColumn<bool>("sigue");
    QTest::newRow("APL5 sigue en 54") << true;
    QTest::newRow("APL5 ya ha subido") << false;
}

void TstRegulacion::m2ElMasBajoPrimero()
{
    QFETCH(bool, sigue);

    apilador_en(3, 34);
    apilador_en(5, 54);
    regulacion_evaluar_M2();
    QCOMPARE(marcadas(G_M2), QList<int>{103});
    QCOMPARE(datos_consultar_etapa_M2(), 103);
    QCOMPARE(datos_consultar_motor2(), M2_ON);

    apilador_en(3, 30);
    datos_almacenar_fc17(FC17_ON);
    // APL5 still calls from 54, but while fc17 is on the evaluation ends in 100 with the motor
    // off.
    regulacion_evaluar_M2();
    QCOMPARE(datos_consultar_etapa_M2(), 100);
    QCOMPARE(datos_consultar_motor2(), M2_OFF);

    datos_almacenar_fc17(FC17_OFF);
    // M2 keeps no memory of a call: if APL5 has left 54 by the time fc17 goes off, M2 stays in
    // 100.
    if (!sigue)
        apilador_en(5, 50);
    regulacion_evaluar_M2();
    QCOMPARE(datos_consultar_etapa_M2(), sigue ? 105 : 100);
    QCOMPARE(datos_consultar_motor2(), sigue ? M2_ON : M2_OFF);
}

void TstRegulacion::m2Termina_data()
{
    QTest::addColumn<int>("desde");
    QTest::addColumn<QList<int>>("subiendo");

    QTest::newRow("E100, APL1 en 14") << 0 << QList<int>{1};
    QTest::newRow("E100, APL2 y APL6 subiendo") << 0 << QList<int>{2, 6};
    QTest::newRow("E101, APL1 sigue en 14") << 1 << QList<int>{1};
    QTest::newRow("E104, APL2 en 24") << 4 << QList<int>{2};
    QTest::newRow("E106, todos subiendo") << 6 << QList<int>{1, 2, 3, 4, 5, 6};
}

void TstRegulacion::m2Termina()
{
    QFETCH(int, desde);
    QFETCH(QList<int>, subiendo);

    if (desde > 0) {
        apilador_en(desde, 10 * desde + 4);
        regulacion_evaluar_M2();
        QCOMPARE(datos_consultar_etapa_M2(), 100 + desde);
        // Back to waiting, so that in the end only the stackers listed in the row are calling.
        apilador_en(desde, 10 * desde);
    }
    for (int k : subiendo)
        apilador_en(k, 10 * k + 4);
    // fc17 left ON, or switched on before the stacker has gone back up.
    datos_almacenar_fc17(FC17_ON);

    for (int vez = 0; vez < 3; ++vez) {
        regulacion_evaluar_M2();
        QCOMPARE(marcadas(G_M2), QList<int>{100});
        QVERIFY(con_marca(graficos[G_M2], ETP_ACCION_PENDIENTE).empty());
        // In the rows from E100 this also shows that M2 left 100 and came back: the register
        // starts at 0 and is written on entering a stage.
        QCOMPARE(datos_consultar_etapa_M2(), 100);
        QCOMPARE(datos_consultar_motor2(), M2_OFF);
    }
}

// No application object is created; the tests use no event loop.
QTEST_APPLESS_MAIN(TstRegulacion)
#include "tst_regulacion.moc"
