#include <QtTest>

#include "contadores.h"
#include "datos.h"
#include "escaneo.h"
#include "reglas.h"

// The production counts, scan by scan, from the stations' stage registers:
// each push counts once on the scan its register enters it, however long it
// lasts. The registers are written by hand and the charts left unmarked, so
// that each scan sees what the row writes.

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
