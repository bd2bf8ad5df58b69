// The chart tables against the charts as the machine's documentation draws
// them: every chart's transitions in evaluation order with source, target
// and condition text, the entry actions of every stage, the initial stages
// and the stage registers; and the observer, which must see firings and
// activations in the order the evolution loop makes them.

#include <QtTest>

#include "datos.h"
#include "diagramas.h"
#include "escenario.h"
#include "grafcet.h"
#include "regulacion.h"

namespace
{

// One expected transition, by stage numbers as the charts print them and not by table index.
// condicion is a borrowed pointer, so its text has to live until esperadas has copied it.
struct Transicion {
    int desde, hacia;
    const char* condicion;
};

// The entry actions expected of one stage, in the order the table lists them; a stage without
// actions has an empty list.
struct Accion {
    int etapa;
    QStringList acciones;
};

// A stacking station as the documentation's table gives it.
struct Estacion {
    // Station number, from which the rest follows: stages 10n to 10n + 5, and the names cntn,
    // contadorn, TIMn and etapa_APLn.
    int n;
    const char *sensor, *calidad, *sitio, *inferior, *superior, *motor, *empujador;
};

// The stations work in pairs on the odd counter: 1 takes a tile while cnt1 <= 9 and 2 when cnt1 =
// 10, and likewise 3 and 4 on cnt3, 5 and 6 on cnt5. The even station's sitio therefore names its
// neighbour's counter, not its own.
const Estacion kEstaciones[6] = {
    {1, "fc1 = FC1_ON", "calidad = CALIDAD_1", "cnt1 <= 9", "fc11 = FC11_ON", "fc21 = FC21_ON", "motor11", "ext1"},
    {2, "fc2 = FC2_ON", "calidad = CALIDAD_1", "cnt1 = 10", "fc12 = FC12_ON", "fc22 = FC22_ON", "motor12", "ext2"},
    {3, "fc3 = FC3_ON", "calidad = CALIDAD_2", "cnt3 <= 9", "fc13 = FC13_ON", "fc23 = FC23_ON", "motor13", "ext3"},
    {4, "fc4 = FC4_ON", "calidad = CALIDAD_2", "cnt3 = 10", "fc14 = FC14_ON", "fc24 = FC24_ON", "motor14", "ext4"},
    {5, "fc5 = FC5_ON", "calidad = CALIDAD_3", "cnt5 <= 9", "fc15 = FC15_ON", "fc25 = FC25_ON", "motor15", "ext5"},
    {6, "fc6 = FC6_ON", "calidad = CALIDAD_3", "cnt5 = 10", "fc16 = FC16_ON", "fc26 = FC26_ON", "motor16", "ext6"},
};

// origen and destino are indexes into d.etapas, so the printed number has to be looked up there:
// in M2, index 4 prints as E104.
QString texto_transicion(const diagrama& d, const diagrama_transicion& t)
{
    return QString("E%1 -> E%2: %3")
        .arg(d.etapas[t.origen].numero)
        .arg(d.etapas[t.destino].numero)
        .arg(QString::fromStdString(diagrama_texto_condicion(d, t)));
}

QStringList transiciones_de(const diagrama& d)
{
    QStringList r;
    for (int t = 0; t < d.num_transiciones; ++t)
        r << texto_transicion(d, d.transiciones[t]);
    return r;
}

// Must build the same format as texto_transicion, since the two lists are compared as plain text:
// {1, 0, "paro = PARO_ON"} becomes "E1 -> E0: paro = PARO_ON".
QStringList esperadas(const QList<Transicion>& ts)
{
    QStringList r;
    for (const Transicion& t : ts)
        r << QString("E%1 -> E%2: %3").arg(t.desde).arg(t.hacia).arg(t.condicion);
    return r;
}

QStringList acciones_de(const diagrama_etapa& e)
{
    QStringList r;
    for (int a = 0; a < e.num_acciones; ++a)
        r << QString::fromStdString(diagrama_texto_accion(e.acciones[a]));
    return r;
}

// Every firing and activation, as "M1 E2 -> E0" and "M1 +E0", with what the
// store and the markings show at that moment.
struct Apunte final : regulacion_observador {
    // Firings and activations share one list, so a comparison also checks how the two kinds
    // interleave.
    QStringList eventos;
    // Broken expectations are gathered here during the run; the test compares the list with an
    // empty one afterwards.
    QStringList problemas;
    // At a firing the source is already unmarked, the target waits as ETP_ACCION_PENDIENTE and the
    // chart's register holds the target's number. The target's entry actions come later, before
    // activacion.
    void franqueo(int di, int t) override
    {
        const diagrama& d = diagramas[di];
        const diagrama_transicion& tr = d.transiciones[t];
        eventos << QString("%1 E%2 -> E%3").arg(d.nombre).arg(d.etapas[tr.origen].numero).arg(d.etapas[tr.destino].numero);
        // A transition from a stage to itself is exempt, because there the source is also the
        // pending target.
        if (*d.etapas[tr.origen].marca != ETP_NO_MARCADA && tr.origen != tr.destino)
            problemas << "source still marked at " + eventos.last();
        if (*d.etapas[tr.destino].marca != ETP_ACCION_PENDIENTE)
            problemas << "target not pending at " + eventos.last();
        if (datos_consultar(d.registro) != d.etapas[tr.destino].numero)
            problemas << "register not written at " + eventos.last();
    }
    void activacion(int di, int e) override
    {
        const diagrama& d = diagramas[di];
        eventos << QString("%1 +E%2").arg(d.nombre).arg(d.etapas[e].numero);
        if (*d.etapas[e].marca != ETP_MARCADA)
            problemas << "stage not marked at " + eventos.last();
        // The entry actions have run: every store write of the stage shows.
        for (int a = 0; a < d.etapas[e].num_acciones; ++a) {
            // Just the ACCION_ALMACENAR actions are compared, by cell and fixed value; other types
            // are passed over. A stage that stored two different values in one cell would be
            // reported here, as the last one alone remains.
            const diagrama_accion& ac = d.etapas[e].acciones[a];
            if (ac.tipo == ACCION_ALMACENAR && datos_consultar(ac.celda) != ac.valor)
                problemas << "entry action not run at " + eventos.last();
        }
    }
};

// The line running in E1, every other chart in its initial stage.
void linea_en_marcha()
{
    // The order counts: regulacion_iniciar marks the initial stages, then marcha and paro are set
    // to meet the condition of E0 -> E1, and one scan fires it.
    escenario_arranque_en_frio();
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    regulacion_evaluar_scan();
}

} // namespace

// The tests up to lectura_y_escritura check the tables and their lookups, running no scan; the
// last two drive the evaluation functions with an Apunte attached. Qt Test runs the slots in the
// order declared and calls a _data slot to supply the rows of its namesake.
class TestDiagramas : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and data row, also when one fails early, so no pointer to a
    // test's local Apunte stays registered for the next.
    void cleanup() { regulacion_fijar_observador(nullptr); }
    void orden_y_nombres();
    void transiciones_data();
    void transiciones();
    void acciones_data();
    void acciones();
    void etapas_iniciales_y_registros();
    void marcas_propias();
    void busquedas();
    void lectura_y_escritura();
    void observador_data();
    void observador();
    void sin_observador_igual();
};

void TestDiagramas::orden_y_nombres()
{
    const QStringList nombres = {"M1", "APL1", "APL2", "APL3", "APL4", "APL5", "APL6", "DESCARTE", "M2"};
    // Compared first because a larger DIAGRAMA_NUM would make the loop read past the end of
    // nombres.
    QCOMPARE(int(DIAGRAMA_NUM), nombres.size());
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        QCOMPARE(QString(diagramas[d].nombre), nombres[d]);
}

void TestDiagramas::transiciones_data()
{
    QTest::addColumn<int>("diagrama");
    QTest::addColumn<QStringList>("esperado");

    QTest::newRow("M1") << int(DIAGRAMA_M1)
        << esperadas({{0, 1, "marcha = MARCHA_ON AND paro = PARO_OFF"},
                      {1, 2, "sensor_calidad = SENSOR_ON AND paro = PARO_OFF"},
                      {1, 0, "paro = PARO_ON"},
                      {2, 0, "sensor_calidad = SENSOR_OFF"}});
    for (const Estacion& e : kEstaciones) {
        // First stage of the station: station 3 has s = 30 and stages E30 to E35.
        const int s = 10 * e.n;
        // These byte arrays need names: esperadas receives bare constData() pointers, which stay
        // valid only while the arrays live.
        const QByteArray tiempo = QString("E%1.T >= T#1S").arg(s + 1).toLatin1();
        const QByteArray primera = QString("%1 AND %2 AND %3").arg(e.sensor, e.calidad, e.sitio).toLatin1();
        // The later conditions test the station's own counter, unlike e.sitio. Station 4 starts on
        // cnt3 = 10, but then returns to E40 on cnt4 <= 9 or goes on to E43 on cnt4 = 10.
        const QByteArray menor = QString("cnt%1 <= 9").arg(e.n).toLatin1();
        const QByteArray lleno = QString("cnt%1 = 10").arg(e.n).toLatin1();
        const QByteArray vacio = QString("cnt%1 = 0").arg(e.n).toLatin1();
        QTest::newRow(qPrintable(QString("APL%1").arg(e.n))) << int(DIAGRAMA_APL1 + e.n - 1)
            << esperadas({{s, s + 1, primera.constData()},
                          {s + 1, s + 2, tiempo.constData()},
                          {s + 2, s, menor.constData()},
                          {s + 2, s + 3, lleno.constData()},
                          {s + 3, s + 4, e.inferior},
                          {s + 4, s + 5, e.superior},
                          {s + 5, s, vacio.constData()}});
    }
    QTest::newRow("DESCARTE") << int(DIAGRAMA_DESCARTE)
        << esperadas({{70, 71, "calidad = DESCARTE AND fc7 = FC7_ON"}, {71, 70, "E71.T >= T#1S"}});
    // Each start is followed by the stop of the same stacker; a start never
    // follows a stop within one evaluation call (NOT parada).
    QStringList m2;
    // For k = 3 this gives "E100 -> E103: etapa_APL3 = 34 AND motor2 = M2_OFF AND NOT parada" and
    // then "E103 -> E100: fc17 = FC17_ON". Starts thus have even table indexes and stops odd ones,
    // which transiciones relies on.
    for (int k = 1; k <= 6; ++k) {
        m2 << QString("E100 -> E%1: etapa_APL%2 = %3 AND motor2 = M2_OFF AND NOT parada").arg(100 + k).arg(k).arg(10 * k + 4);
        m2 << QString("E%1 -> E100: fc17 = FC17_ON").arg(100 + k);
    }
    QTest::newRow("M2") << int(DIAGRAMA_M2) << m2;
}

void TestDiagramas::transiciones()
{
    QFETCH(int, diagrama);
    QFETCH(QStringList, esperado);
    QCOMPARE(transiciones_de(diagramas[diagrama]), esperado);
    // Only M2's stops are marked as stops.
    const struct diagrama& d = diagramas[diagrama];
    // In M2 the odd indexes are the returns to E100; in the other charts no transition may carry
    // the parada mark.
    for (int t = 0; t < d.num_transiciones; ++t)
        QCOMPARE(d.transiciones[t].parada, diagrama == DIAGRAMA_M2 && t % 2 == 1);
}

void TestDiagramas::acciones_data()
{
    QTest::addColumn<int>("diagrama");
    QTest::addColumn<QList<Accion>>("esperado");

    QTest::newRow("M1") << int(DIAGRAMA_M1)
        << QList<Accion>{{0, {"motor1 := M1_OFF"}}, {1, {"motor1 := M1_ON"}}, {2, {"motor1 := M1_ON"}}};
    for (const Estacion& e : kEstaciones) {
        const int s = 10 * e.n;
        const QString n = QString::number(e.n);
        const QString motor = e.motor, ext = e.empujador;
        // Builds the value names from the cell names: "motor11" becomes "MOTOR11" and then "M11",
        // giving M11_ON, while "ext1" becomes "EXT1".
        const QString on = motor.toUpper().replace("MOTOR", "M"), ext_on = ext.toUpper();
        // The order inside a stage matters. In stage s + 1 the cell takes the counter before it is
        // raised: with contador1 at 3, cnt1 becomes 3 and contador1 then 4. Stage s + 5 clears
        // both, which is what makes its exit condition cnt = 0 true.
        QTest::newRow(qPrintable("APL" + n)) << int(DIAGRAMA_APL1 + e.n - 1)
            << QList<Accion>{{s, {}},
                             {s + 1, {"cnt" + n + " := contador" + n, "contador" + n + " := contador" + n + " + 1",
                                      ext + " := " + ext_on + "_ON", "TIM" + n + " := reloj"}},
                             {s + 2, {ext + " := " + ext_on + "_OFF"}},
                             {s + 3, {motor + " := " + on + "_ON"}},
                             {s + 4, {motor + " := " + on + "_ON"}},
                             {s + 5, {"contador" + n + " := 0", "cnt" + n + " := 0", motor + " := " + on + "_OFF"}}};
    }
    QTest::newRow("DESCARTE") << int(DIAGRAMA_DESCARTE)
        << QList<Accion>{{70, {"ext7 := EXT7_OFF"}}, {71, {"ext7 := EXT7_ON", "TIM7 := reloj"}}};
    QList<Accion> m2 = {{100, {"motor2 := M2_OFF"}}};
    for (int k = 1; k <= 6; ++k)
        m2.append({100 + k, {"motor2 := M2_ON"}});
    QTest::newRow("M2") << int(DIAGRAMA_M2) << m2;
}

void TestDiagramas::acciones()
{
    QFETCH(int, diagrama);
    QFETCH(QList<Accion>, esperado);
    // The word struct is needed because the fetched int diagrama hides the type of the same name.
    const struct diagrama& d = diagramas[diagrama];
    // Guards the loop below, which indexes esperado by the table's stage count.
    QCOMPARE(d.num_etapas, int(esperado.size()));
    for (int e = 0; e < d.num_etapas; ++e) {
        QCOMPARE(d.etapas[e].numero, esperado[e].etapa);
        QCOMPARE(acciones_de(d.etapas[e]), esperado[e].acciones);
        QVERIFY(d.etapas[e].proposito && *d.etapas[e].proposito);
    }
}

void TestDiagramas::etapas_iniciales_y_registros()
{
    const int iniciales[DIAGRAMA_NUM] = {0, 10, 20, 30, 40, 50, 60, 70, 100};
    const char* const registros[DIAGRAMA_NUM] = {"etapa_M1", "etapa_APL1", "etapa_APL2", "etapa_APL3", "etapa_APL4",
                                                 "etapa_APL5", "etapa_APL6", "etapa_DESCARTE", "etapa_M2"};
    for (int di = 0; di < DIAGRAMA_NUM; ++di) {
        const diagrama& d = diagramas[di];
        QStringList marcadas;
        for (int e = 0; e < d.num_etapas; ++e)
            if (d.etapas[e].inicial)
                marcadas << QString::number(d.etapas[e].numero);
        // Comparing the whole list demands exactly one initial stage per chart, not merely that
        // the right one is among them.
        QCOMPARE(marcadas, QStringList{QString::number(iniciales[di])});
        QCOMPARE(QString(datos_celdas[d.registro].nombre), QString(registros[di]));
        QVERIFY(d.proposito && *d.proposito);
    }
    // regulacion_iniciar marks exactly those.
    escenario_arranque_en_frio();
    regulacion_iniciar();
    for (const diagrama& d : diagramas)
        for (int e = 0; e < d.num_etapas; ++e)
            QCOMPARE(*d.etapas[e].marca, d.etapas[e].inicial ? int(ETP_MARCADA) : int(ETP_NO_MARCADA));
}

// Each stage of a table points at its own marking variable, E<number>.
void TestDiagramas::marcas_propias()
{
#define TST_MARCA(n) {n, &E##n},
    // GRAFCET_ETAPAS applies the macro to its list of stages, so an entry for 13 becomes {13,
    // &E13}: a number paired with the address of its variable.
    const struct {
        int numero;
        grafcet_etapa* marca;
    } todas[] = {GRAFCET_ETAPAS(TST_MARCA)};
#undef TST_MARCA
    int vistas = 0;
    for (const diagrama& d : diagramas)
        for (int e = 0; e < d.num_etapas; ++e) {
            bool hallada = false;
            for (const auto& t : todas)
                if (t.numero == d.etapas[e].numero) {
                    // Compares addresses, not values: two stages with equal markings would
                    // otherwise pass for one another.
                    QCOMPARE(d.etapas[e].marca, t.marca);
                    hallada = true;
                }
            QVERIFY(hallada);
            ++vistas;
        }
    // Equal totals reveal a marking variable that no chart uses, unless another stage is listed
    // twice and makes up the number.
    QCOMPARE(vistas, int(std::size(todas)));
}

// Lookups answer -1 when nothing matches; names are case-sensitive. diagrama_indice_etapa turns a
// stage number into its table index: E104 is at 4 in M2, and E35 at 5 in APL3.
void TestDiagramas::busquedas()
{
    QCOMPARE(diagrama_buscar("M1"), int(DIAGRAMA_M1));
    QCOMPARE(diagrama_buscar("APL4"), int(DIAGRAMA_APL4));
    QCOMPARE(diagrama_buscar("M2"), int(DIAGRAMA_M2));
    QCOMPARE(diagrama_buscar("m1"), -1);
    QCOMPARE(diagrama_buscar(""), -1);
    QCOMPARE(diagrama_indice_etapa(diagramas[DIAGRAMA_M2], 104), 4);
    QCOMPARE(diagrama_indice_etapa(diagramas[DIAGRAMA_M2], 107), -1);
    QCOMPARE(diagrama_indice_etapa(diagramas[DIAGRAMA_APL3], 35), 5);
}

void TestDiagramas::lectura_y_escritura()
{
    const diagrama& m2 = diagramas[DIAGRAMA_M2];
    QVERIFY(diagrama_lee_celda(m2, CELDA_etapa_APL6));
    QVERIFY(diagrama_lee_celda(m2, CELDA_motor2));
    QVERIFY(diagrama_escribe_celda(m2, CELDA_motor2));
    // The chart's own stage register counts as written, though no entry action names it.
    QVERIFY(diagrama_escribe_celda(m2, CELDA_etapa_M2));
    QVERIFY(!diagrama_escribe_celda(m2, CELDA_etapa_APL6));
    const diagrama& apl2 = diagramas[DIAGRAMA_APL2];
    QVERIFY(diagrama_lee_celda(apl2, CELDA_cnt1));   // the pair's first pile
    QVERIFY(diagrama_lee_celda(apl2, CELDA_cnt2));
    QVERIFY(!diagrama_escribe_celda(apl2, CELDA_cnt1));
    QVERIFY(diagrama_escribe_celda(apl2, CELDA_cnt2));
    QVERIFY(!diagrama_lee_celda(diagramas[DIAGRAMA_M1], CELDA_modo));
}

// caso picks the set-up branch in observador; eventos is the full list that branch must produce.
void TestDiagramas::observador_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("eventos");

    // The tile leaves the inspection point with MARCHA on: E2 -> E0 -> E1 in
    // one evaluation, each firing before the activation it causes.
    QTest::newRow("M1 pass-through") << "m1"
        << QStringList{"M1 E2 -> E0", "M1 +E0", "M1 E0 -> E1", "M1 +E1"};
    // Stacker 1 reaches its lower switch with the upper one still on.
    QTest::newRow("stacker pass-through") << "apl1"
        << QStringList{"APL1 E13 -> E14", "APL1 +E14", "APL1 E14 -> E15", "APL1 +E15", "APL1 E15 -> E10", "APL1 +E10"};
    // Two charts in one scan, in scan order; M2 starts for stacker 3 only
    // after the stacker charts have run.
    QTest::newRow("scan order") << "orden"
        << QStringList{"APL3 E33 -> E34", "APL3 +E34", "DESCARTE E70 -> E71", "DESCARTE +E71",
                       "M2 E100 -> E103", "M2 +E103"};
    // A stop then no start in the same call (the termination mend): fc17 on
    // with stacker 5 waiting in its travel-up stage.
    QTest::newRow("M2 stop, no start") << "m2"
        << QStringList{"M2 E105 -> E100", "M2 +E100"};
}

// Each case starts from the running line, moves one marking by hand and sets the inputs. The
// observer is attached last, so that the firings of the set-up are not noted.
void TestDiagramas::observador()
{
    QFETCH(QString, caso);
    QFETCH(QStringList, eventos);
    linea_en_marcha();
    Apunte apunte;
    if (caso == "m1") {
        E1 = ETP_NO_MARCADA;
        // With the sensor off the tile's stage ends, and marcha, still on, fires E0 -> E1 at once.
        // E1 then holds, because its exit to E2 needs the sensor on.
        E2 = ETP_MARCADA;
        regulacion_fijar_observador(&apunte);
        regulacion_evaluar_M1();
    } else if (caso == "apl1") {
        E10 = ETP_NO_MARCADA;
        E13 = ETP_MARCADA;
        datos_almacenar_fc11(FC11_ON);
        // Starts at 10 so that the last firing proves the reset: E15 -> E10 needs cnt1 = 0, which
        // holds only after E15's entry action has cleared it.
        datos_almacenar_cnt1(10);
        regulacion_fijar_observador(&apunte);
        regulacion_evaluar_APL1();
    } else if (caso == "orden") {
        E30 = ETP_NO_MARCADA;
        E33 = ETP_MARCADA;
        datos_almacenar_fc13(FC13_ON);
        // The upper switch off keeps APL3 in E34. Its register then reads 34, the value M2's third
        // start waits for later in the same scan.
        datos_almacenar_fc23(FC23_OFF);
        datos_almacenar_calidad(DESCARTE);
        datos_almacenar_fc7(FC7_ON);
        regulacion_fijar_observador(&apunte);
        regulacion_evaluar_scan();
    } else {
        E100 = ETP_NO_MARCADA;
        E105 = ETP_MARCADA;
        // Moving markings does not write registers, so 54 is stored by hand. After the stop, E100
        // switches motor2 off and the start for stacker 5 would be met but for NOT parada.
        datos_almacenar_etapa_APL5(54);
        datos_almacenar_motor2(M2_ON);
        datos_almacenar_fc17(FC17_ON);
        regulacion_fijar_observador(&apunte);
        regulacion_evaluar_M2();
    }
    regulacion_fijar_observador(nullptr);
    QCOMPARE(apunte.eventos, eventos);
    QCOMPARE(apunte.problemas, QStringList());
}

// The observer only watches: a run with it and one without end alike.
void TestDiagramas::sin_observador_igual()
{
    // Runs the same 400 scans from the same start and returns the cells after each scan with the
    // number of events. The Apunte exists in both runs but is attached only if mirar is true, so
    // the other run counts 0.
    const auto correr = [](bool mirar) {
        Apunte apunte;
        linea_en_marcha();
        if (mirar)
            regulacion_fijar_observador(&apunte);
        QList<int> foto;
        for (int k = 0; k < 400; ++k) {
            datos_almacenar_sensor_calidad(k % 40 == 0 ? SENSOR_ON : SENSOR_OFF);
            // Drives one switch for 13 scans and then the next, on in one scan of three; this
            // needs the cells fc1 to fc7 to be consecutive. A switch keeps its last value
            // meanwhile: fc1 is left on at k = 12 and next written at k = 91.
            datos_almacenar(CELDA_fc1 + (k / 13) % 7, k % 3 ? DATOS_OFF : DATOS_ON);
            // The quality changes every 40 scans, together with the sensor's pulse: k = 0 to 39
            // gives 0, 120 to 159 gives 3, and 160 begins again at 0.
            datos_almacenar_calidad(static_cast<calidad>(k / 40 % 4));
            regulacion_evaluar_scan();
            for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
                foto << datos_consultar(c);
        }
        // Must come before the return, which destroys the Apunte.
        regulacion_fijar_observador(nullptr);
        return qMakePair(foto, apunte.eventos.size());
    };
    const auto con = correr(true), sin = correr(false);
    QCOMPARE(con.first, sin.first);
    // Two runs in which nothing fired would also be equal, so a minimum of events shows that the
    // comparison covered real work.
    QVERIFY(con.second > 20);
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp and not
// in a header.
QTEST_MAIN(TestDiagramas)
#include "tst_diagramas.moc"
