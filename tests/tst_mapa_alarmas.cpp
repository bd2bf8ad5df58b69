/*
 * Two data-driven tests call the map's functions directly, with no server or socket. One drives
 * the alarm and scan code into a state, takes a snapshot and compares five values from it with the
 * row's list; the other only asks whether a read of a given function, address and quantity is
 * accepted. The alarms, the store and the scan keep their state outside the test object, so every
 * data row runs between two cold starts.
 */
#include <QtTest>

#include "alarmas.h"
#include "datos.h"
#include "diagramas.h"
#include "escaneo.h"
#include "mapa_modbus.h"
#include "reglas.h"

// The alarms in the Modbus map: each alarm's active and unacknowledged bits
// and the count of unacknowledged alarms in the snapshot, as the states
// change; and which reads the alarm blocks accept.

class TstMapaAlarmas : public QObject
{
    Q_OBJECT

private slots:
    void init() { escenario_arranque_en_frio(); }
    void cleanup() { escenario_arranque_en_frio(); }
    void bits_data();
    void bits();
    void lecturas_data();
    void lecturas();
};

void TstMapaAlarmas::bits_data()
{
    // After the condition of M1.E2 and TARJETA (delays off) has come, then
    // the acts: the bits of those two and the register.
    QTest::addColumn<QString>("actos");
    QTest::addColumn<QList<int>>("esperado");  // M1.E2 active, unacked; TARJETA active, unacked; count
    QTest::newRow("both raised") << "" << QList<int>{1, 1, 1, 1, 2};
    QTest::newRow("one acked") << "ack M1.E2" << QList<int>{1, 0, 1, 1, 1};
    QTest::newRow("all acked") << "ack all" << QList<int>{1, 0, 1, 0, 0};
    // A condition that has gone clears only the active bit: the unacknowledged one stays, so the
    // count is still 2.
    QTest::newRow("card returned") << "return" << QList<int>{1, 1, 0, 1, 2};
    QTest::newRow("card returned and acked") << "return ack all" << QList<int>{1, 0, 0, 0, 0};
    // Shelving clears both of the card's bits though its condition is still signalled, so the
    // count drops from 2 to 1.
    QTest::newRow("card shelved") << "shelve" << QList<int>{1, 1, 0, 0, 1};
}

void TstMapaAlarmas::bits()
{
    QFETCH(QString, actos);
    QFETCH(QList<int>, esperado);
    const int etapa = alarmas_buscar("M1.E2"), tarjeta = alarmas_buscar("TARJETA");
    QVERIFY(alarmas_fijar_retardos(tarjeta, 0, 0));
    datos_almacenar_sensor_calidad(SENSOR_ON);
    E2 = ETP_MARCADA;
    alarmas_senalar(tarjeta, true);
    // The <= gives one scan more than the limit: with a limit of 3, i runs from 0 to 3, four
    // scans.
    for (int i = 0; i <= alarmas_definicion(etapa).limite; ++i)
        escaneo_regulacion();
    // The acts run in this fixed order, whatever the order of the words in the row; "return ack
    // all" so acknowledges a card alarm whose condition has already gone.
    if (actos.contains("ack M1.E2"))
        alarmas_reconocer(etapa, "ana");
    if (actos.contains("return")) {
        alarmas_senalar(tarjeta, false);
        escaneo_regulacion();
    }
    if (actos.contains("ack all"))
        alarmas_reconocer_todas("ana");
    if (actos.contains("shelve"))
        alarmas_archivar_durante(tarjeta, 100, "ana");
    InstantaneaModbus foto{};
    mapa_tomar_instantanea(foto, TotalesVista{}, 0, false);
    const QList<int> visto = {foto.alarmas_activas[etapa], foto.alarmas_sin_reconocer[etapa],
                              foto.alarmas_activas[tarjeta], foto.alarmas_sin_reconocer[tarjeta],
                              foto.alarmas_num_sin_reconocer};
    QCOMPARE(visto, esperado);
    // No other alarm may show, so a bit written at a wrong index fails here.
    for (int i = 0; i < ALARMAS_NUM; ++i)
        if (i != etapa && i != tarjeta)
            QVERIFY(!foto.alarmas_activas[i] && !foto.alarmas_sin_reconocer[i]);
    QCOMPARE(mapa_alarma_de_entrada(MAPA_ALARMAS_ACTIVAS + tarjeta), tarjeta);
    QCOMPARE(mapa_alarma_de_entrada(MAPA_ALARMAS_SIN_RECONOCER + etapa), etapa);
    alarmas_limites_por_omision();
}

void TstMapaAlarmas::lecturas_data()
{
    QTest::addColumn<int>("funcion");
    QTest::addColumn<int>("direccion");
    QTest::addColumn<int>("cantidad");
    QTest::addColumn<bool>("valida");
    QTest::newRow("signals") << 2 << 0 << int(MAPA_ENTRADAS) << true;
    QTest::newRow("signals and one more") << 2 << 0 << int(MAPA_ENTRADAS) + 1 << false;
    QTest::newRow("active alarms") << 2 << 1000 << int(ALARMAS_NUM) << true;
    QTest::newRow("one past them") << 2 << 1000 << int(ALARMAS_NUM) + 1 << false;
    QTest::newRow("unacked alarms") << 2 << 1100 << int(ALARMAS_NUM) << true;
    QTest::newRow("the last unacked") << 2 << 1100 + int(ALARMAS_NUM) - 1 << 1 << true;
    QTest::newRow("the gap") << 2 << 500 << 1 << false;
    QTest::newRow("alarm count") << 4 << 1000 << 1 << true;
    QTest::newRow("registers") << 4 << 0 << int(MAPA_REGISTROS) << true;
    QTest::newRow("the register gap") << 4 << int(MAPA_REGISTROS) << 1 << false;
    QTest::newRow("coils have no alarm block") << 1 << 1000 << 1 << false;
}

void TstMapaAlarmas::lecturas()
{
    QFETCH(int, funcion);
    QFETCH(int, direccion);
    QFETCH(int, cantidad);
    QFETCH(bool, valida);
    // This is the size of the plain table only. The alarm blocks at 1000 and 1100 lie beyond it,
    // so mapa_lectura_valida must accept them apart from this size.
    const int tabla = funcion == 1 ? MAPA_BOBINAS : funcion == 2 ? MAPA_ENTRADAS : MAPA_REGISTROS;
    QCOMPARE(mapa_lectura_valida(funcion, tabla, direccion, cantidad), valida);
}

QTEST_GUILESS_MAIN(TstMapaAlarmas)
#include "tst_mapa_alarmas.moc"
