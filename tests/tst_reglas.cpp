// The machine's rules: what each operator button does to the store, and the
// machine a cold start leaves, whatever a run before it left behind.

#include <QtTest>

#include <sstream>

#include "datos.h"
#include "diagramas.h"
#include "escaneo.h"
#include "escenario.h"
#include "grafcet.h"
#include "reglas.h"
#include "regulacion.h"

namespace
{

// A whole headless run of a scenario; false if it does not read.
bool correr(const char* texto)
{
    // The report goes to a local stream that is thrown away, and so are the parse errors. What the
    // callers look at afterwards is the global state the run leaves.
    std::istringstream entrada(texto);
    escenario_programa p;
    std::vector<std::string> errores;
    if (!escenario_analizar("f.esc", entrada, p, errores))
        return false;
    std::ostringstream salida;
    escenario_ejecutar(p, salida, false, {});
    return true;
}

} // namespace

// QtTest calls each slot once per row of the _data slot with the same name, so pulsar() and
// rechazo() must set up the store cells they depend on themselves.
class TstReglas : public QObject
{
    Q_OBJECT

private slots:
    void pulsar_data();
    void pulsar();
    void rechazo_data();
    void rechazo();
    void arranque_en_frio();
};

void TstReglas::pulsar_data()
{
    QTest::addColumn<int>("boton");
    QTest::addColumn<int>("marcha");
    QTest::addColumn<int>("paro");
    QTest::addColumn<int>("modo");
    QTest::addColumn<int>("marcha_tras");
    QTest::addColumn<int>("paro_tras");
    QTest::addColumn<int>("modo_tras");

    // Plain int copies, because a row's values must have exactly the type given to
    // addColumn<int>(). An enum streamed as it is would not match the column.
    const int M = BOTON_MARCHA, P = BOTON_PARO, O = BOTON_MODO;
    QTest::newRow("marcha comes on while paro is off")
        << M << int(MARCHA_OFF) << int(PARO_OFF) << int(AUTO) << int(MARCHA_ON) << int(PARO_OFF) << int(AUTO);
    // Each row reads button, three cells before, three cells after. Here PARO blocks only the way
    // on: the row below switches MARCHA off with PARO still on.
    QTest::newRow("marcha held off by paro")
        << M << int(MARCHA_OFF) << int(PARO_ON) << int(MANU) << int(MARCHA_OFF) << int(PARO_ON) << int(MANU);
    QTest::newRow("marcha goes off even with paro on")
        << M << int(MARCHA_ON) << int(PARO_ON) << int(AUTO) << int(MARCHA_OFF) << int(PARO_ON) << int(AUTO);
    QTest::newRow("marcha goes off")
        << M << int(MARCHA_ON) << int(PARO_OFF) << int(MANU) << int(MARCHA_OFF) << int(PARO_OFF) << int(MANU);
    QTest::newRow("paro released, marcha left on")
        << P << int(MARCHA_ON) << int(PARO_ON) << int(AUTO) << int(MARCHA_ON) << int(PARO_OFF) << int(AUTO);
    QTest::newRow("paro pressed, marcha left on")
        << P << int(MARCHA_ON) << int(PARO_OFF) << int(AUTO) << int(MARCHA_ON) << int(PARO_ON) << int(AUTO);
    QTest::newRow("to manual")
        << O << int(MARCHA_ON) << int(PARO_ON) << int(AUTO) << int(MARCHA_ON) << int(PARO_ON) << int(MANU);
    QTest::newRow("to automatic")
        << O << int(MARCHA_OFF) << int(PARO_OFF) << int(MANU) << int(MARCHA_OFF) << int(PARO_OFF) << int(AUTO);
}

// Straight on the store, with no machine in between.
void TstReglas::pulsar()
{
    QFETCH(int, boton);
    QFETCH(int, marcha);
    QFETCH(int, paro);
    QFETCH(int, modo);
    datos_almacenar(CELDA_marcha, marcha);
    datos_almacenar(CELDA_paro, paro);
    datos_almacenar(CELDA_modo, modo);
    // Two cells that must not move, packed into one number. With values 0 and 1 the weights 1 and
    // 2 keep all four combinations apart.
    const int otras = datos_consultar(CELDA_fc1) + 2 * datos_consultar(CELDA_motor1);
    escenario_pulsar(static_cast<escenario_boton>(boton));
    // QTEST compares with the column of that name in the current row.
    QTEST(datos_consultar(CELDA_marcha), "marcha_tras");
    QTEST(datos_consultar(CELDA_paro), "paro_tras");
    QTEST(datos_consultar(CELDA_modo), "modo_tras");
    QCOMPARE(datos_consultar(CELDA_fc1) + 2 * datos_consultar(CELDA_motor1), otras);
}

// Why a click changed nothing: each state of the panel, each button.
void TstReglas::rechazo_data()
{
    QTest::addColumn<int>("boton");
    QTest::addColumn<int>("marcha");
    QTest::addColumn<int>("paro");
    QTest::addColumn<int>("rechazo");

    for (int marcha : {int(MARCHA_OFF), int(MARCHA_ON)})
        for (int paro : {int(PARO_OFF), int(PARO_ON)})
            for (int boton : {int(BOTON_MARCHA), int(BOTON_PARO), int(BOTON_MODO)}) {
                // Of the 2 x 2 x 3 = 12 rows only one is a refusal: MARCHA pressed while it is off
                // and PARO is on.
                const bool refused = boton == BOTON_MARCHA && marcha == MARCHA_OFF && paro == PARO_ON;
                QTest::addRow("button %d, marcha %d, paro %d", boton, marcha, paro)
                    << boton << marcha << paro << int(refused ? RECHAZO_PARO_PULSADO : RECHAZO_NINGUNO);
            }
}

// A refusal changes nothing in the store; a command carried out changes it.
void TstReglas::rechazo()
{
    QFETCH(int, boton);
    QFETCH(int, marcha);
    QFETCH(int, paro);
    datos_almacenar(CELDA_marcha, marcha);
    datos_almacenar(CELDA_paro, paro);
    // The rows have no mode column, so the mode is fixed here; otherwise it would depend on the
    // row run before.
    datos_almacenar(CELDA_modo, AUTO);
    // Weights 1, 2 and 4 give each combination of three 0/1 cells its own sum, so a change in any
    // one of them shows.
    const int antes = datos_consultar(CELDA_marcha) + 2 * datos_consultar(CELDA_paro) + 4 * datos_consultar(CELDA_modo);
    QTEST(int(escenario_pulsar(static_cast<escenario_boton>(boton))), "rechazo");
    const int despues = datos_consultar(CELDA_marcha) + 2 * datos_consultar(CELDA_paro) + 4 * datos_consultar(CELDA_modo);
    QFETCH(int, rechazo);
    // Checked in both directions: a refusal that writes to the store fails, and so does a command
    // reported as done that changed nothing.
    QCOMPARE(despues == antes, rechazo != RECHAZO_NINGUNO);
}

void TstReglas::arranque_en_frio()
{
    // Whatever a previous run left behind...
    QVERIFY(correr("at 0 start\nat 0.5 press paro\nat 1 press marcha\n"
                   "at 2 grade DESCARTE\nat 2 set sensor_calidad ON\nat 2.5 set sensor_calidad OFF\n"
                   "at 3 set fc7 ON\nat 3 set fc13 ON\nend 3.1"));
    QCOMPARE(datos_consultar_etapa_DESCARTE(), 71);
    QCOMPARE(datos_consultar_calidad(), DESCARTE);
    QVERIFY(regulacion_temporizador(6) != 0);
    // Set by hand to values that differ from those expected after the cold start, 0 and -1.
    contador4 = 7;
    escaneo_imponer_calidad(CALIDAD_2);

    escenario_arranque_en_frio();

    QCOMPARE(datos_consultar_calidad(), CALIDAD_1);
    // Only registers and counters have to be zero. Other cells rest at named values of their own,
    // checked one by one below.
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        if (datos_celdas[c].familia == FAMILIA_REGISTRO || datos_celdas[c].familia == FAMILIA_CONTADOR)
            QCOMPARE(datos_consultar(c), 0);
    QCOMPARE(datos_consultar_paro(), PARO_ON);
    QCOMPARE(datos_consultar_marcha(), MARCHA_OFF);
    QCOMPARE(datos_consultar_modo(), AUTO);
    QCOMPARE(datos_consultar_fc7(), FC7_OFF);
    QCOMPARE(datos_consultar_fc13(), FC13_OFF);
    QCOMPARE(datos_consultar_fc23(), FC23_ON);
    QCOMPARE(datos_consultar_motor1(), M1_OFF);
    QCOMPARE(datos_consultar_ext7(), EXT7_OFF);
    // No stage at all is marked, not even the initial one of each chart.
    for (const diagrama& d : diagramas)
        for (int e = 0; e < d.num_etapas; ++e)
            QCOMPARE(*d.etapas[e].marca, int(ETP_NO_MARCADA));
    QCOMPARE(contador4, 0);
    // The expected value is built as grafcet_timer because QCOMPARE wants both sides of the same
    // type.
    for (int t = 0; t < 7; ++t)
        QCOMPARE(regulacion_temporizador(t), grafcet_timer(0));
    QCOMPARE(escaneo_total(), 0LL);
    QCOMPARE(escaneo_calidad_impuesta(), -1);
    QVERIFY(escaneo_reloj_virtual());
    // The clock is checked after a scan: the first scan of the new run must still stand at the
    // epoch, with no time carried over.
    escaneo_ejecutar();
    QCOMPARE(escaneo_ahora(), ESCANEO_EPOCA_VIRTUAL);
}

// The class is declared in a .cpp, so the .moc include below has to stay: it brings in the code
// that Q_OBJECT needs to link.
QTEST_MAIN(TstReglas)
#include "tst_reglas.moc"
