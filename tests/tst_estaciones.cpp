#include <QtTest>

#include "diagramas.h"
#include "estaciones.h"

// The stations' stages as the view reads them from the chart tables: each
// must be a stage of its chart, in the role the tables give it.
class TstEstaciones : public QObject
{
    Q_OBJECT

private slots:
    void apiladores_data();
    void apiladores();
    void descarteYSalida();
};

void TstEstaciones::apiladores_data()
{
    QTest::addColumn<int>("indice");
    QTest::addColumn<int>("empuje");
    QTest::addColumn<int>("bajada");
    QTest::addColumn<int>("subida");
    QTest::addColumn<int>("evacuacion");
    for (int i = 0; i < ESTACIONES_APILADORES; ++i) {
        const int s = 10 * (i + 1);
        QTest::addRow("APL%d", i + 1) << i << s + 1 << s + 3 << s + 4 << 101 + i;
    }
}

void TstEstaciones::apiladores()
{
    QFETCH(int, indice);
    const estacion_etapas& e = estacion_apilador(indice);
    QFETCH(int, empuje);
    QFETCH(int, bajada);
    QFETCH(int, subida);
    QFETCH(int, evacuacion);
    QCOMPARE(e.empuje, empuje);
    QCOMPARE(e.bajada, bajada);
    QCOMPARE(e.subida, subida);
    QCOMPARE(e.evacuacion, evacuacion);
    // Each one a stage of its chart, whatever its number.
    const diagrama& d = diagramas[DIAGRAMA_APL1 + indice];
    QVERIFY(diagrama_indice_etapa(d, e.empuje) >= 0);
    QVERIFY(diagrama_indice_etapa(diagramas[DIAGRAMA_M2], e.evacuacion) >= 0);
}

void TstEstaciones::descarteYSalida()
{
    QCOMPARE(estacion_descarte().empuje, 71);
    QCOMPARE(estacion_salida_parada(), 100);
}

QTEST_APPLESS_MAIN(TstEstaciones)
#include "tst_estaciones.moc"
