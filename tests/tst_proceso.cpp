#include <QtTest>

#include <cstdint>

#include "datos.h"
#include "hijo.h"
#include "proceso.h"

// The process I/O layer over the stub driver that ships with the program.
class TstProceso : public QObject
{
    Q_OBJECT

  private slots:
    void errorCeroVuelve_data();
    void errorCeroVuelve();
    void errorTermina_data();
    void errorTermina();
    void inicializarConElStub();
    void leerFc1ConElStub();
};

void TstProceso::errorCeroVuelve_data()
{
    QTest::addColumn<int>("linea");
    for (int linea : {55, 59, 70, 0, -1})
        QTest::addRow("linea %d", linea) << linea;
}

void TstProceso::errorCeroVuelve()
{
    QFETCH(int, linea);
    proceso_error(0, linea);
    const SalidaHijo h = en_hijo([&] { proceso_error(0, linea); });
    QVERIFY(h.termino);
    QCOMPARE(h.estado, int(RETORNO_HIJO));
    QCOMPARE(h.salida, QByteArray());
}

void TstProceso::errorTermina_data()
{
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("linea");
    QTest::newRow("error en el canal") << -200279 << 59;
    QTest::newRow("-1 en el canal") << -1 << 59;
    QTest::newRow("el mas negativo") << int(INT32_MIN) << 59;
    QTest::newRow("aviso, tambien fatal") << 200003 << 59;
    QTest::newRow("en la tarea") << -50103 << 55;
    QTest::newRow("en la lectura") << -200284 << 70;
}

void TstProceso::errorTermina()
{
    QFETCH(int, codigo);
    QFETCH(int, linea);
    const SalidaHijo h = en_hijo([&] { proceso_error(codigo, linea); });
    QVERIFY(h.termino);
    QCOMPARE(h.estado, 1);
    // Four lines: the title, the call site, an empty reason (the stub gives
    // no text) and the empty line that puts adds. Latin-1 í and ó.
    QCOMPARE(h.salida, mensaje_error(linea, ""));
    QCOMPARE(h.salida.split('\n').size(), 5);
    QVERIFY(h.salida.contains('\xED'));
    QVERIFY(h.salida.contains('\xF3'));
}

void TstProceso::inicializarConElStub()
{
    const SalidaHijo h = en_hijo([] { proceso_inicializar(); });
    QCOMPARE(h.estado, int(RETORNO_HIJO));
    QCOMPARE(h.salida, QByteArray());

    proceso_inicializar();
    proceso_inicializar();
    QCOMPARE(overflow_sensor_task, TaskHandle(nullptr));
}

void TstProceso::leerFc1ConElStub()
{
    // The stub delivers no data: the lines read as high, the switch as OFF.
    datos_almacenar_fc1(FC1_ON);
    QCOMPARE(proceso_leer_fc1(), FC1_OFF);
    QCOMPARE(datos_consultar_fc1(), FC1_OFF);
}

QTEST_APPLESS_MAIN(TstProceso)
#include "tst_proceso.moc"
