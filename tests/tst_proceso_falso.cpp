/*
 * Drives proceso_inicializar and proceso_leer_fc1 through the global daq_falso: a test sets the
 * handles, port value or error codes there, makes the calls, then checks what the fake recorded.
 * Calls that should end the process run inside en_hijo, which hands back the exit status and the
 * output for comparison.
 */
#include <QtTest>

#include <cstdint>

#include "daqmx_falso.h"
#include "datos.h"
#include "hijo.h"
#include "proceso.h"

// The process I/O layer over a scriptable driver.
class TstProcesoFalso : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void inicializar();
    void inicializarDosVeces();
    void leerFc1_data();
    void leerFc1();
    void leerSinDatos();
    void fallos_data();
    void fallos();
    void textoMasLargo();
};

// QtTest runs this before each test function and each data row. Both globals outlive a test, so
// without the reset counts such as lecturas == 1 would add up from row to row.
void TstProcesoFalso::init()
{
    daq_falso = DaqFalso();
    overflow_sensor_task = nullptr;
}

// These tests only compare handles, so a plain number does for one.
static TaskHandle asa(uintptr_t n)
{
    return reinterpret_cast<TaskHandle>(n);
}

void TstProcesoFalso::inicializar()
{
    daq_falso.tarea_nueva = asa(0x1234);
    // The child's call must not reach this process's daq_falso: tareas_creadas below counts only
    // the direct call.
    const SalidaHijo h = en_hijo([] { proceso_inicializar(); });
    QCOMPARE(h.estado, int(RETORNO_HIJO));
    QCOMPARE(h.salida, QByteArray());

    proceso_inicializar();
    QCOMPARE(daq_falso.tareas_creadas, 1);
    QCOMPARE(daq_falso.nombre_tarea, std::string("overflow task"));
    QCOMPARE(overflow_sensor_task, asa(0x1234));
    QCOMPARE(daq_falso.canales_creados, 1);
    QCOMPARE(daq_falso.tarea_del_canal, asa(0x1234));
    QCOMPARE(daq_falso.lineas, std::string("Dev1/ port0"));
    QCOMPARE(daq_falso.nombre_canal, std::string());
    QCOMPARE(daq_falso.agrupacion, 1);
    QCOMPARE(daq_falso.lecturas, 0);
}

void TstProcesoFalso::inicializarDosVeces()
{
    daq_falso.tarea_nueva = asa(0x1234);
    proceso_inicializar();
    // A different handle shows that the second call replaces the first one rather than keeping it.
    daq_falso.tarea_nueva = asa(0x5678);
    proceso_inicializar();
    QCOMPARE(daq_falso.tareas_creadas, 2);
    QCOMPARE(overflow_sensor_task, asa(0x5678));
    QCOMPARE(daq_falso.tarea_del_canal, asa(0x5678));
}

void TstProcesoFalso::leerFc1_data()
{
    QTest::addColumn<uint>("puerto");
    QTest::addColumn<bool>("activo");
    // Bit 4 alone decides, and low means active: 0xEF has only that bit clear in its byte and
    // gives FC1_ON, 0x10 has only that bit set and gives FC1_OFF.
    QTest::newRow("0x00") << 0x00u << true;
    QTest::newRow("0xEF") << 0xEFu << true;
    QTest::newRow("0x10") << 0x10u << false;
    QTest::newRow("0xFF") << 0xFFu << false;
    // Line 1, where the DAQ panel shows fc1, does not count.
    QTest::newRow("0x02") << 0x02u << true;
    QTest::newRow("0x12") << 0x12u << false;
    QTest::newRow("0xFFFFFFEF") << 0xFFFFFFEFu << true;
    QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu << false;
}

void TstProcesoFalso::leerFc1()
{
    QFETCH(uint, puerto);
    QFETCH(bool, activo);
    const fc1 esperado = activo ? FC1_ON : FC1_OFF;

    daq_falso.tarea_nueva = asa(0x42);
    proceso_inicializar();
    daq_falso.valor_puerto = puerto;
    // Starts from the opposite value, so the stored state can match only if the read wrote it.
    datos_almacenar_fc1(activo ? FC1_OFF : FC1_ON);
    QCOMPARE(proceso_leer_fc1(), esperado);
    QCOMPARE(datos_consultar_fc1(), esperado);
    QCOMPARE(daq_falso.lecturas, 1);
    QCOMPARE(daq_falso.tarea_leida, asa(0x42));
    QCOMPARE(daq_falso.tiempo_espera, 0.1);
    QCOMPARE(daq_falso.reservado, nullptr);
}

void TstProcesoFalso::leerSinDatos()
{
    daq_falso.entrega_valor = false;
    datos_almacenar_fc1(FC1_ON);
    QCOMPARE(proceso_leer_fc1(), FC1_OFF);
    QCOMPARE(datos_consultar_fc1(), FC1_OFF);
}

void TstProcesoFalso::fallos_data()
{
    QTest::addColumn<int>("llamada");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("linea");
    // llamada is the index into estados in fallos(); linea is the number the message must carry.
    QTest::newRow("crear la tarea") << 0 << -50103 << 55;
    QTest::newRow("crear el canal") << 1 << -200220 << 59;
    QTest::newRow("aviso al crear el canal") << 1 << 200003 << 59;
    QTest::newRow("leer") << 2 << -200284 << 70;
}

void TstProcesoFalso::fallos()
{
    QFETCH(int, llamada);
    QFETCH(int, codigo);
    QFETCH(int, linea);

    int32* estados[] = {&daq_falso.estado_crear_tarea, &daq_falso.estado_crear_canal,
                        &daq_falso.estado_leer};
    *estados[llamada] = codigo;
    daq_falso.formato_error = "DAQmx %d (%u)";
    // Both calls go in, since only the row with llamada 2 gets as far as the read.
    const SalidaHijo h = en_hijo([] {
        proceso_inicializar();
        proceso_leer_fc1();
    });
    QVERIFY(h.termino);
    QCOMPARE(h.estado, 1);
    // The driver is asked for the text of this very code, into 1000 chars.
    QCOMPARE(h.salida, mensaje_error(linea, "DAQmx " + QByteArray::number(codigo) + " (1000)"));
}

void TstProcesoFalso::textoMasLargo()
{
    // 999 characters of driver text and an 11-character number still fit.
    static const QByteArray largo(999, 'x');
    // INT32_MIN prints as -2147483648, the longest int32. With its terminator the text fills 1000
    // chars exactly.
    daq_falso.estado_leer = INT32_MIN;
    daq_falso.formato_error = largo.constData();
    const SalidaHijo h = en_hijo([] { proceso_leer_fc1(); });
    QCOMPARE(h.estado, 1);
    QCOMPARE(h.salida, mensaje_error(70, largo));
}

QTEST_APPLESS_MAIN(TstProcesoFalso)
#include "tst_proceso_falso.moc"
