#include <QtTest>

#include "contadores.h"
#include "datos.h"
#include "escaneo.h"
#include "reglas.h"
#include "regulacion.h"

// The production counts, scan by scan. First from the stations' stage
// registers written by hand with the charts left unmarked (an external
// controller's way): each push counts once on the scan its register enters
// it, however long it lasts. Then through the charts on the virtual clock
// (ten scans a second): every push the controller enters counts, within one
// evaluation too, as the pile counters count.

namespace {

void (*const kRegistros[])(int) = {datos_almacenar_etapa_APL1, datos_almacenar_etapa_APL2,
                                   datos_almacenar_etapa_APL3, datos_almacenar_etapa_APL4,
                                   datos_almacenar_etapa_APL5, datos_almacenar_etapa_APL6,
                                   datos_almacenar_etapa_DESCARTE};

}  // namespace

class TstContadores : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tomas_data();
    void tomas();
    void arranqueEnFrio();
    void porLosGrafcet_data();
    void porLosGrafcet();
    void comoLasPilas();
    void nombres();
};

void TstContadores::init()
{
    escenario_arranque_en_frio();
}

void TstContadores::tomas_data()
{
    // guion: "STATION:STAGE*SCANS ..." in order, one scan per step (STATION 1
    // ... 6 the stackers, 7 the discard); then the counts of num_APL1 ...
    // num_APL6, num_DESCARTE and the totals PRIMERA, SEGUNDA, TERCERA, TOTAL.
    QTest::addColumn<QString>("guion");
    QTest::addColumn<QList<int>>("esperado");
    QTest::newRow("push held 1 s") << "1:10 1:11*10 1:12 1:10"
                                   << QList<int>{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1};
    QTest::newRow("push held 3 s") << "1:10 1:11*30 1:12 1:10"
                                   << QList<int>{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1};
    QTest::newRow("two tiles in a row") << "2:20 2:21*10 2:22 2:20 2:21*10 2:22 2:20"
                                        << QList<int>{0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 2};
    QTest::newRow("the discard") << "7:70 7:71*10 7:70"
                                 << QList<int>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    QTest::newRow("each grade") << "3:31*2 6:61*3 4:41 5:51"
                                << QList<int>{0, 0, 1, 1, 1, 1, 0, 0, 2, 2, 4};
    QTest::newRow("other stages take nothing") << "1:12 1:13*5 1:14 1:15 7:70"
                                               << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TstContadores::tomas()
{
    QFETCH(QString, guion);
    QFETCH(QList<int>, esperado);
    for (const QString& paso : guion.split(QLatin1Char(' '))) {
        const QStringList partes = paso.split(QRegularExpression(QStringLiteral("[:*]")));
        const int estacion = partes[0].toInt(), etapa = partes[1].toInt();
        const int veces = partes.size() > 2 ? partes[2].toInt() : 1;
        kRegistros[estacion - 1](etapa);
        for (int i = 0; i < veces; ++i)
            escaneo_regulacion();
    }
    QList<int> visto;
    for (int i = 0; i < CONTADORES_NUM; ++i)
        visto << contadores_valor(i);
    QCOMPARE(visto, esperado);
}

// A cold start takes the counts back to zero, and a push under way when it
// came counts again only once its register enters the push anew.
void TstContadores::arranqueEnFrio()
{
    datos_almacenar_etapa_APL1(11);
    escaneo_regulacion();
    QCOMPARE(contadores().num_TOTAL, 1);
    const unsigned antes = contadores_cambios();
    escenario_arranque_en_frio();
    QVERIFY(contadores_cambios() != antes);
    QCOMPARE(contadores().num_APL1, 0);
    QCOMPARE(contadores().num_TOTAL, 0);
    escaneo_regulacion();
    QCOMPARE(contadores().num_APL1, 0);
    datos_almacenar_etapa_APL1(11);
    escaneo_regulacion();
    QCOMPARE(contadores().num_APL1, 1);
}

namespace {

int* const kPilas[6] = {&contador1, &contador2, &contador3, &contador4, &contador5, &contador6};

// The line running (M1 in its stage 1) on the virtual clock, every chart at
// its initial stage.
void lineaEnMarcha()
{
    escenario_arranque_en_frio();
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    escaneo_regulacion();
}

}  // namespace

void TstContadores::porLosGrafcet_data()
{
    // A tile of calidad 1 at stacker 1's sensor (fc1) from scan `desde` to
    // scan `hasta` (tenths of a second), the pile holding `pila` tiles before;
    // then the count of num_APL1 and the pile counter after two more seconds.
    QTest::addColumn<int>("desde");
    QTest::addColumn<int>("hasta");
    QTest::addColumn<int>("pila");
    QTest::addColumn<int>("tomas");
    QTest::addColumn<int>("contador");
    // The push ends on the next whole second, 4.0 s, with the tile still
    // there: the chart takes it again in the same evaluation.
    QTest::newRow("held across the push's end: the double take") << 39 << 43 << 0 << 2 << 2;
    QTest::newRow("gone before the push's end") << 31 << 39 << 0 << 1 << 1;
    QTest::newRow("held across two ends") << 39 << 53 << 0 << 3 << 3;
    // The tenth tile leaves cnt1 at 9 until the push ends, so the tile still
    // there is taken as an eleventh before the pile goes down.
    QTest::newRow("held across the tenth tile's push") << 39 << 43 << 9 << 2 << 11;
}

void TstContadores::porLosGrafcet()
{
    QFETCH(int, desde);
    QFETCH(int, hasta);
    QFETCH(int, pila);
    QFETCH(int, tomas);
    QFETCH(int, contador);
    lineaEnMarcha();
    contador1 = pila;
    datos_almacenar_cnt1(pila);
    datos_almacenar_calidad(CALIDAD_1);
    int vistas = 0;
    while (escaneo_actual() < hasta + 20) {
        const long long k = escaneo_actual() + 1;
        datos_almacenar_fc1(k >= desde && k < hasta ? FC1_ON : FC1_OFF);
        const int antes = contador1;
        escaneo_regulacion();
        vistas += contadores_tomas_de(0);
        if (contador1 > antes)
            QCOMPARE(contadores_tomas_de(0), contador1 - antes);
    }
    QCOMPARE(contadores().num_APL1, tomas);
    QCOMPARE(contadores().num_PRIMERA, tomas);
    QCOMPARE(contadores().num_TOTAL, tomas);
    QCOMPARE(vistas, tomas);
    QCOMPARE(contador1, contador);
}

// The pile counters' increments, seen after every stage the controller
// activates: a counter that grew by one since the last activation.
struct Incrementos final : regulacion_observador
{
    int visto[6] = {};
    int escaneo[6] = {};
    void franqueo(int, int) override {}
    void activacion(int, int) override
    {
        for (int e = 0; e < 6; ++e) {
            if (*kPilas[e] == visto[e] + 1)
                ++escaneo[e];
            visto[e] = *kPilas[e];
        }
    }
};

// A long run of random tiles, grades and limit switches through the charts:
// in every scan each stacker's count grows by its pile counter's increments.
void TstContadores::comoLasPilas()
{
    lineaEnMarcha();
    Incrementos incrementos;
    regulacion_fijar_observador(&incrementos);
    srand(29);
    const int sensores[] = {CELDA_fc1, CELDA_fc2, CELDA_fc3, CELDA_fc4, CELDA_fc5, CELDA_fc6, CELDA_fc7};
    const int finales[] = {CELDA_fc11, CELDA_fc12, CELDA_fc13, CELDA_fc14, CELDA_fc15, CELDA_fc16,
                           CELDA_fc21, CELDA_fc22, CELDA_fc23, CELDA_fc24, CELDA_fc25, CELDA_fc26};
    long long pilas[7] = {};
    int dobles = 0;
    for (int k = 0; k < 200000; ++k) {
        if (rand() % 4 == 0)
            datos_almacenar(sensores[rand() % 7], rand() % 2 ? DATOS_ON : DATOS_OFF);
        if (rand() % 8 == 0)
            datos_almacenar(finales[rand() % 12], rand() % 2 ? DATOS_ON : DATOS_OFF);
        if (rand() % 16 == 0)
            datos_almacenar_calidad(static_cast<calidad>(rand() % 4));
        for (int& n : incrementos.escaneo)
            n = 0;
        int registros[6];
        for (int e = 0; e < 6; ++e)
            registros[e] = datos_consultar(CELDA_etapa_APL1 + e);
        escaneo_regulacion();
        for (int e = 0; e < 6; ++e) {
            if (contadores_tomas_de(e) != incrementos.escaneo[e])
                regulacion_fijar_observador(nullptr);
            QCOMPARE(contadores_tomas_de(e), incrementos.escaneo[e]);
            pilas[e] += incrementos.escaneo[e];
            // A push left and entered again: its register never changed.
            const int empuje = 10 * (e + 1) + 1;
            dobles += incrementos.escaneo[e] > 0 && registros[e] == empuje &&
                      datos_consultar(CELDA_etapa_APL1 + e) == empuje;
        }
        pilas[6] += contadores_tomas_de(6);
    }
    regulacion_fijar_observador(nullptr);
    const contadores_tomas& c = contadores();
    QCOMPARE(c.num_APL1, pilas[0]);
    QCOMPARE(c.num_APL6, pilas[5]);
    QCOMPARE(c.num_DESCARTE, pilas[6]);
    QCOMPARE(c.num_PRIMERA, pilas[0] + pilas[1]);
    QCOMPARE(c.num_SEGUNDA, pilas[2] + pilas[3]);
    QCOMPARE(c.num_TERCERA, pilas[4] + pilas[5]);
    QCOMPARE(c.num_TOTAL, pilas[0] + pilas[1] + pilas[2] + pilas[3] + pilas[4] + pilas[5]);
    QVERIFY2(c.num_TOTAL > 1000, "the run takes tiles at every stacker");
    QVERIFY2(pilas[6] > 100, "the run takes tiles at the discard");
    QVERIFY2(dobles > 0, "the run has pushes left and entered again within one evaluation");
}

void TstContadores::nombres()
{
    QCOMPARE(contadores_buscar("num_APL1"), 0);
    QCOMPARE(contadores_buscar("num_TOTAL"), CONTADORES_NUM - 1);
    QCOMPARE(contadores_buscar("num_total"), -1);
    QCOMPARE(contadores_buscar("fc1"), -1);
    for (int i = 0; i < CONTADORES_NUM; ++i)
        QCOMPARE(contadores_buscar(contadores_nombre(i)), i);
    contadores_tomas tomas;
    tomas.num_APL2 = 3;
    tomas.num_APL5 = 4;
    tomas.num_DESCARTE = 2;
    contadores_restaurar(tomas);
    QCOMPARE(contadores().num_PRIMERA, 3);
    QCOMPARE(contadores().num_TERCERA, 4);
    QCOMPARE(contadores().num_TOTAL, 7);
}

QTEST_APPLESS_MAIN(TstContadores)
#include "tst_contadores.moc"
