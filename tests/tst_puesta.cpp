// Virtual commissioning in one process: the external controller's actuators
// and watchdog, its block in the Modbus server, the remote I/O's map file and
// plan, and the remote I/O client against ziral's own server.

#include <QtTest>

#include <modbus.h>

#include <sstream>

#include "alarmas.h"
#include "cliente_io.h"
#include "controlador.h"
#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "escenario.h"
#include "filas_sqlite.h"
#include "mapa_io.h"
#include "mapa_modbus.h"
#include "opciones_puesta.h"
#include "planta.h"
#include "regulacion.h"
#include "servidor_modbus.h"

namespace {

// The clock the tests move by hand, in nanoseconds. init() hands reloj_falso to the scan, and the
// tests give the same reloj_ns to controlador_escribir as the time of the write, so a write's age
// is the difference of two readings of one clock and passes without waiting.
std::int64_t reloj_ns = 0;
std::int64_t reloj_falso() { return reloj_ns; }
// Nanoseconds in a millisecond. The 64-bit type matters: 60000 * kMs is 60,000,000,000, past what
// 32 bits hold.
constexpr std::int64_t kMs = 1000000;

// The sender named for writes the tests make directly, with no socket behind it. The address and
// port are looked for again in the alarm's text and in the journal's rows, so changing them here
// means changing those expected strings.
const diario_origen kCliente = diario_modbus("127.0.0.1", 40312);

// A libmodbus client on the server's port, connected.
struct Cliente {
    // Null when the connection failed, so a test checks it before its first request; otherwise
    // owned here and freed by the destructor.
    modbus_t* ctx;
    explicit Cliente(int puerto)
    {
        ctx = modbus_new_tcp("127.0.0.1", puerto);
        // Two seconds and no microseconds, in place of libmodbus's half second, so that a slow
        // machine does not turn a late answer into a failed test.
        modbus_set_response_timeout(ctx, 2, 0);
        if (modbus_connect(ctx) != 0) {
            modbus_free(ctx);
            ctx = nullptr;
        }
    }
    // A context that never connected was already freed and set to null in the constructor; a
    // connected one is closed before it is freed.
    ~Cliente()
    {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    // 0, or the exception's number (1 illegal function, 2 illegal address).
    int escribir(int direccion, std::vector<uint8_t> bits)
    {
        // This sends function 15 even for a single bit, which is why the server's test tries
        // function 5 on its own. libmodbus returns -1 for an exception and sets errno to
        // MODBUS_ENOBASE plus its number, so the subtraction gives 2 for an illegal address. A
        // timeout or a dropped connection gives a number that matches no expected exception.
        const int r = modbus_write_bits(ctx, direccion, int(bits.size()), bits.data());
        return r >= 0 ? 0 : errno - MODBUS_ENOBASE;
    }
};

// Takes the store and the mode as they are at the call, so the caller sets the cells and chooses
// the controller first. The last argument leaves the sensors not writable.
InstantaneaModbus foto_de_la_maquina()
{
    InstantaneaModbus f{};
    mapa_tomar_instantanea(f, {0, 0, 0, 0, 0}, 1, false);
    return f;
}

} // namespace

// The tests share state that belongs to the whole process: the data store, the controller in
// charge, the plant, the scan's clock and the journal. QtTest calls init() and cleanup() around
// each test function, and around each row of those with a _data table, so no row may count on what
// an earlier one left.
class TestPuesta : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actuadores_del_cliente();
    void vigilancia_data();
    void vigilancia();
    void los_diagramas_se_apartan();
    void diario_una_fila_por_cambio();
    void fuente_de_la_produccion_data();
    void fuente_de_la_produccion();

    void servidor_bloque_externo_data();
    void servidor_bloque_externo();

    void mapa_fichero_errores_data();
    void mapa_fichero_errores();
    void mapa_fichero_bueno();
    void plan_data();
    void plan();

    void opciones_data();
    void opciones();

    void dos_ziral_en_un_proceso();
};

// Every row starts from a cold start with the plant off, the external controller in charge, the
// default watchdog time and the fake clock at 1 s (1000 * kMs). A test that needs the charts or
// real time has to ask for them itself.
void TestPuesta::init()
{
    escenario_arranque_en_frio();
    planta_activar(false, diario_programa());
    controlador_usar(CONTROLADOR_EXTERNO);
    controlador_fijar_vigilancia(CONTROLADOR_VIGILANCIA_MS);
    reloj_ns = 1000 * kMs;
    escaneo_fijar_monotono(reloj_falso);
}

// Runs after a failed check too, since QVERIFY and QCOMPARE only return from the test function.
// The I/O image goes first: after a test that stopped halfway it would still point at a ClienteIO
// that died with that function.
void TestPuesta::cleanup()
{
    controlador_fijar_imagen(nullptr);
    controlador_usar(CONTROLADOR_DIAGRAMAS);
    escaneo_fijar_monotono(nullptr);
    planta_activar(false, diario_programa());
}

// Each coil of the block lands on its actuator; out of range or with the
// charts in charge, nothing changes.
void TestPuesta::actuadores_del_cliente()
{
    // Actuator i is the cell CELDA_motor1 + i, so these cells must stay consecutive and in the
    // block's order: motor1, motor2, motor11 to motor16, then ext1 to ext7, 15 in all.
    for (int i = 0; i < CONTROLADOR_NUM_ACTUADORES; ++i) {
        QVERIFY(controlador_escribir(i, true, kCliente, reloj_ns));
        QCOMPARE(datos_consultar(CELDA_motor1 + i), int(DATOS_ON));
    }
    QCOMPARE(mapa_nombre_bobina(MAPA_EXTERNO), "motor1");
    QCOMPARE(mapa_nombre_bobina(MAPA_EXTERNO + 2), "motor11");
    QCOMPARE(mapa_nombre_bobina(MAPA_EXTERNO + 14), "ext7");
    QCOMPARE(mapa_nombre_entrada(MAPA_EXTERNO), "sensor_calidad");
    // The fc numbers have gaps, so an input's place does not follow from its number: fc1 is at
    // offset 1 but fc26 at offset 20, the last.
    QCOMPARE(mapa_nombre_entrada(MAPA_EXTERNO + 20), "fc26");
    QVERIFY(!controlador_escribir(CONTROLADOR_NUM_ACTUADORES, false, kCliente, reloj_ns));
    QVERIFY(!controlador_escribir(-1, false, kCliente, reloj_ns));
    // motor1 is still ON from the loop, so an OFF that got through would show in the last check.
    // That check also says that changing the controller does not by itself switch an actuator off.
    controlador_usar(CONTROLADOR_DIAGRAMAS);
    QVERIFY(!controlador_escribir(0, false, kCliente, reloj_ns));
    QCOMPARE(datos_consultar(CELDA_motor1), int(DATOS_ON));
}

// The watchdog, on the scan's clock: writes every `cada` ms, then silence;
// it trips `vigilancia` ms after the last write, and the next write clears it.
void TestPuesta::vigilancia_data()
{
    // Each row needs cada below vigilancia, or the writes themselves would come too late and the
    // first step of silence would be negative. With 50 and 49 that step is 50 - 49 - 1 = 0, the
    // tightest case.
    QTest::addColumn<int>("vigilancia");
    QTest::addColumn<int>("cada");
    QTest::newRow("default 500 ms, writes every 100 ms") << 500 << 100;
    QTest::newRow("50 ms, writes every 49 ms") << 50 << 49;
    QTest::newRow("2 s, writes every 1.9 s") << 2000 << 1900;
}

void TestPuesta::vigilancia()
{
    QFETCH(int, vigilancia);
    QFETCH(int, cada);
    QVERIFY(controlador_fijar_vigilancia(vigilancia));
    // No client yet: nothing to guard, however long.
    reloj_ns += 60000 * kMs;
    escaneo_ejecutar();
    QVERIFY(!controlador_disparado());
    QVERIFY(!alarmas_presente(ALARMA_VIGILANCIA_INDICE));

    // The clock moves after the write and before the scan, so each scan sees a write exactly
    // `cada` ms old. Two actuators from different ends of the block, 0 and 12, are on, so the
    // later check that every one is off has something to find besides motor1.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(controlador_escribir(0, true, kCliente, reloj_ns));
        QVERIFY(controlador_escribir(12, true, kCliente, reloj_ns));
        reloj_ns += cada * kMs;
        escaneo_ejecutar();
        QVERIFY(!controlador_disparado());
    }
    QCOMPARE(datos_consultar_motor1(), M1_ON);
    // Silence: still on 1 ms before the watchdog's time, off at it.
    reloj_ns += (vigilancia - cada - 1) * kMs;
    // The last write was already `cada` ms old when the loop ended, so only the rest is added: for
    // 500 and 100, 399 ms make its age 499. The next millisecond makes it 500, and the watchdog
    // must trip at its time, not after it.
    escaneo_ejecutar();
    QCOMPARE(datos_consultar_motor1(), M1_ON);
    reloj_ns += kMs;
    escaneo_ejecutar();
    QVERIFY(controlador_disparado());
    for (int i = 0; i < CONTROLADOR_NUM_ACTUADORES; ++i)
        QCOMPARE(datos_consultar(CELDA_motor1 + i), int(DATOS_OFF));
    // The scan evaluates the alarms itself, so nothing is called for them here, unlike in the last
    // test, which runs no scan.
    QVERIFY(alarmas_presente(ALARMA_VIGILANCIA_INDICE));
    QCOMPARE(QString::fromStdString(alarmas_texto(ALARMA_VIGILANCIA_INDICE)),
             QString("no controller has written the actuators for %1 ms: every actuator off "
                     "(last client 127.0.0.1:40312)")
                 .arg(vigilancia));
    // Writes resume, from another client: the alarm returns, the write holds.
    QVERIFY(controlador_escribir(1, true, diario_modbus("::1", 5020), reloj_ns));
    // The clock has not moved since the trip, so it is the write that clears the watchdog, not the
    // passing of time.
    escaneo_ejecutar();
    QVERIFY(!controlador_disparado());
    QVERIFY(!alarmas_presente(ALARMA_VIGILANCIA_INDICE));
    QCOMPARE(datos_consultar_motor2(), M2_ON);
    // Resuming brings back only what is written: motor1 was on before the trip and stays off until
    // a client writes it again.
    QCOMPARE(datos_consultar_motor1(), M1_OFF);
    // An IPv6 address goes in brackets, so that its colons cannot be taken for the one before the
    // port.
    QCOMPARE(QString::fromStdString(controlador_ultimo_cliente()), QString("[::1]:5020"));
}

// With an external controller the charts do not move, whatever the panel
// says; with the charts back they do.
void TestPuesta::los_diagramas_se_apartan()
{
    planta_activar(true, diario_programa());
    regulacion_iniciar();
    // With the stop released and the start given, chart M1 is free to leave step 0, as the last
    // check shows. Without these two the 20 scans at step 0 would prove nothing.
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    for (int i = 0; i < 20; ++i)
        escaneo_ejecutar();
    QCOMPARE(datos_consultar_etapa_M1(), 0);
    QCOMPARE(datos_consultar_motor1(), M1_OFF);
    // The plant still runs: a belt the client starts carries tiles in.
    QVERIFY(controlador_escribir(0, true, kCliente, reloj_ns));
    // The fake clock stands still through these scans, so the write's age stays 0 and the watchdog
    // cannot stop the belt however many scans are run.
    for (int i = 0; i < 100; ++i)
        escaneo_ejecutar();
    QVERIFY(planta().cifras.llegados > 0);
    controlador_usar(CONTROLADOR_DIAGRAMAS);
    // One scan is enough, because the start is still on in the store from before.
    escaneo_ejecutar();
    QCOMPARE(datos_consultar_etapa_M1(), 1);
}

// Who wrote which actuator, once per change; the watchdog's trip and the
// resumption, each once.
void TestPuesta::diario_una_fila_por_cambio()
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("d.sqlite");
    diario_usar_reloj_virtual(true);
    // An empty string is success for opening and for closing alike; anything else is the reason,
    // which the comparison prints.
    QCOMPARE(diario_abrir(fichero.toStdString(), 400, "tst_puesta", DIARIO_CON_ESPERA),
             std::string());
    // Six writes that must leave a single row: motor1 changes once, to ON, and actuator 3,
    // motor12, was already off.
    for (int i = 0; i < 3; ++i) {
        controlador_escribir(0, true, kCliente, reloj_ns);
        controlador_escribir(3, false, kCliente, reloj_ns);
        escaneo_ejecutar();
    }
    controlador_escribir(0, false, diario_modbus("127.0.0.2", 1502), reloj_ns);
    // 600 ms is past the 500 ms that init() set, so the first of the two scans trips the watchdog
    // and the second must not write the trip again.
    reloj_ns += 600 * kMs;
    escaneo_ejecutar();
    escaneo_ejecutar();
    // This one write leaves two rows, the resumption first and then the change of motor1, which
    // the second client had turned off.
    controlador_escribir(0, true, kCliente, reloj_ns);
    QCOMPARE(diario_cerrar(), std::string());
    // The journal is closed before it is read, so that its rows are in the file. Ordering by id
    // gives the order of writing, and the program's own row, which has no address or port, shows a
    // dash for each.
    QCOMPARE(filas(fichero, "SELECT source, source_address, source_port, text FROM events "
                            "WHERE kind = 'actuator' ORDER BY id"),
             QStringList({"modbus|127.0.0.1|40312|motor1 ON",
                          "modbus|127.0.0.2|1502|motor1 OFF",
                          "program|-|-|watchdog: no client wrote the actuators for 500 ms, every "
                          "actuator off (last client 127.0.0.2:1502)",
                          "modbus|127.0.0.1|40312|writes to the actuators resumed: the watchdog "
                          "is clear",
                          "modbus|127.0.0.1|40312|motor1 ON"}));
}

// Whose production the tiles are: an external controller's is the remote
// controller's, with or without the plant; a replay stays a replay.
void TestPuesta::fuente_de_la_produccion_data()
{
    QTest::addColumn<bool>("externo");
    QTest::addColumn<bool>("planta");
    // The origins travel as int, so the enum needs no metatype declaration to be a column; the
    // test casts the first one back.
    QTest::addColumn<int>("fijada");
    QTest::addColumn<int>("fuente");
    QTest::newRow("charts") << false << false << int(ORIGEN_MAQUINA) << int(ORIGEN_MAQUINA);
    QTest::newRow("charts, plant") << false << true << int(ORIGEN_MAQUINA) << int(ORIGEN_PLANTA);
    QTest::newRow("external, plant") << true << true << int(ORIGEN_MAQUINA) << int(ORIGEN_REMOTO);
    QTest::newRow("external") << true << false << int(ORIGEN_MAQUINA) << int(ORIGEN_REMOTO);
    QTest::newRow("external, a replay") << true << true << int(ORIGEN_REPETICION)
                                        << int(ORIGEN_REPETICION);
}

void TestPuesta::fuente_de_la_produccion()
{
    QFETCH(bool, externo);
    QFETCH(bool, planta);
    QFETCH(int, fijada);
    QFETCH(int, fuente);
    controlador_usar(externo ? CONTROLADOR_EXTERNO : CONTROLADOR_DIAGRAMAS);
    planta_activar(planta, diario_programa());
    diario_fijar_produccion(static_cast<diario_origen_tipo>(fijada));
    // Read first and compared last: a failed QCOMPARE returns at once, and cleanup() does not put
    // the journal's origin back, so it has to be restored before the check.
    const int vista = diario_produccion();
    diario_fijar_produccion(ORIGEN_MAQUINA);
    QCOMPARE(vista, fuente);
}

// The server's answers to writes, by mode: the exception (0 none) and the
// requests queued.
void TestPuesta::servidor_bloque_externo_data()
{
    // The block begins at 100, so its 15 coils are 100 to 114. An expected exception also means
    // that nothing may be queued.
    QTest::addColumn<bool>("externo");
    QTest::addColumn<bool>("escritura");  // sensors writable (--modbus-write, MANU)
    QTest::addColumn<int>("direccion");
    QTest::addColumn<int>("cuantas");
    QTest::addColumn<int>("excepcion");
    QTest::newRow("actuators, external") << true << false << 100 << 15 << 0;
    QTest::newRow("ext7 alone, external") << true << false << 114 << 1 << 0;
    QTest::newRow("actuators, charts") << false << false << 100 << 15 << 1;
    QTest::newRow("actuators, charts, sensors writable") << false << true << 100 << 1 << 1;
    QTest::newRow("a sensor, external") << true << false << 0 << 1 << 1;
    // With an external controller the sensors are refused even when they are writable; the same
    // request with the charts in charge, in the next row, is accepted.
    QTest::newRow("a sensor, external, writable") << true << true << 5 << 1 << 1;
    QTest::newRow("a sensor, charts, writable") << false << true << 5 << 1 << 0;
    // The first address decides which rule applies. A request that starts in the block and runs
    // past it is an illegal address: 114 and 2 coils would take in 115. One that starts outside,
    // at 115 or at 99, is an illegal function here, even if it reaches into the block.
    QTest::newRow("past ext7") << true << false << 114 << 2 << 2;
    QTest::newRow("coil 115") << true << false << 115 << 1 << 1;
    QTest::newRow("from 99 into the block") << true << false << 99 << 2 << 1;
}

void TestPuesta::servidor_bloque_externo()
{
    QFETCH(bool, externo);
    QFETCH(bool, escritura);
    QFETCH(int, direccion);
    QFETCH(int, cuantas);
    QFETCH(int, excepcion);
    controlador_usar(externo ? CONTROLADOR_EXTERNO : CONTROLADOR_DIAGRAMAS);
    datos_almacenar_fc22(FC22_ON);
    datos_almacenar_motor13(M13_ON);
    ServidorModbus::Ajustes a;
    // Port 0 asks the system for any free port, so tests do not collide; servidor.puerto() gives
    // the real one once the server has started.
    a.puerto = 0;
    ServidorModbus servidor(a);
    std::string error;
    QVERIFY2(servidor.iniciar(error), error.c_str());
    // The server answers from the snapshot it was given, not from the store, so the mode and the
    // two cells are set before it is taken, and it is published before the client asks.
    // foto_de_la_maquina() will not do here because the sensors' permission varies by row.
    InstantaneaModbus f{};
    mapa_tomar_instantanea(f, {0, 0, 0, 0, 0}, 1, escritura);
    servidor.publicar(f);
    Cliente c(servidor.puerto());
    QVERIFY(c.ctx);
    // The block reads back in any mode: the actuators by function 1, the
    // sensors by function 2.
    uint8_t bits[21] = {};
    QCOMPARE(modbus_read_bits(c.ctx, 100, 15, bits), 15);
    QCOMPARE(int(bits[4]), 1);  // motor13
    QCOMPARE(int(bits[0]), 0);
    QCOMPARE(modbus_read_input_bits(c.ctx, 100, 21, bits), 21);
    QCOMPARE(int(bits[15]), 1);  // fc22, up
    QCOMPARE(int(bits[1]), 0);   // fc1
    // 22 inputs from 100 would end at 121, one past fc26 at 120. The whole request is refused, so
    // the 21 places of the buffer are enough.
    QCOMPARE(modbus_read_input_bits(c.ctx, 100, 22, bits), -1);

    std::vector<uint8_t> valores(std::size_t(cuantas), 0);
    valores[0] = 1;
    QCOMPARE(c.escribir(direccion, valores), excepcion);
    // Function 5 is judged alike.
    if (cuantas == 1) {
        const int r5 = modbus_write_bit(c.ctx, direccion, 1);
        QCOMPARE(r5 >= 0 ? 0 : errno - MODBUS_ENOBASE, excepcion);
    }
    // An accepted write waits in a queue until it is taken; a refused one must leave nothing
    // there.
    const std::vector<ServidorModbus::Escritura> w = servidor.tomar_escrituras();
    if (excepcion) {
        QVERIFY(w.empty());
        return;
    }
    // One entry for each request, not for each coil: 15 coils in one request make one entry, while
    // a single coil was written twice above, by function 15 and by function 5.
    QCOMPARE(int(w.size()), cuantas == 1 ? 2 : 1);
    QCOMPARE(w[0].direccion, direccion);
    QCOMPARE(w[0].cuantas, cuantas);
    QCOMPARE(w[0].actuadores(), direccion >= MAPA_EXTERNO);
    QCOMPARE(QString::fromStdString(w[0].cliente), QString("127.0.0.1"));
    // The port is the client's own end of the connection, chosen by the system, and not the one
    // the server listens on.
    QVERIFY(w[0].puerto > 0 && w[0].puerto != servidor.puerto());
}

void TestPuesta::mapa_fichero_errores_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("errores");
    QTest::newRow("unknown signal") << "fc1 discrete 0\nfc99 coil 3\n"
                                    << QStringList{"m:2: 'fc99' is not a signal of the remote I/O "
                                                   "(input lines sensor_calidad, fc1 ... fc26, "
                                                   "calidad; actuators motor1, motor2, motor11 ... "
                                                   "motor16, ext1 ... ext7)"};
    QTest::newRow("an operator command") << "marcha coil 0\n"
                                         << QStringList{"m:1: 'marcha' is not a signal of the "
                                                        "remote I/O (input lines sensor_calidad, "
                                                        "fc1 ... fc26, calidad; actuators motor1, "
                                                        "motor2, motor11 ... motor16, ext1 ... "
                                                        "ext7)"};
    QTest::newRow("unknown table") << "fc1 holdings 0\n"
                                   << QStringList{"m:1: 'holdings' is not a table (coil, discrete, "
                                                  "input or holding)"};
    QTest::newRow("address too large") << "# c\n\nfc1 coil 65536\n"
                                       << QStringList{"m:3: '65536' is not an address from 0 to 65535"};
    QTest::newRow("negative address") << "fc1 coil -1\n"
                                      << QStringList{"m:1: '-1' is not an address from 0 to 65535"};
    QTest::newRow("too few words") << "fc1 coil\n"
                                   << QStringList{"m:1: expected 'SIGNAL TABLE ADDRESS [inverted]', "
                                                  "found 2 words"};
    QTest::newRow("a fifth word") << "fc1 coil 1 inverted now\n"
                                  << QStringList{"m:1: expected 'SIGNAL TABLE ADDRESS [inverted]', "
                                                 "found 5 words"};
    QTest::newRow("not inverted") << "fc1 coil 1 invert\n"
                                  << QStringList{"m:1: 'invert' after the address: only 'inverted' "
                                                 "may follow it"};
    QTest::newRow("actuator in discrete inputs")
        << "motor1 discrete 4\n"
        << QStringList{"m:1: motor1 is an actuator: it is written, and discrete inputs are "
                       "read-only (use coil or holding)"};
    QTest::newRow("actuator in input registers")
        << "ext3 input 4\n"
        << QStringList{"m:1: ext3 is an actuator: it is written, and input registers are "
                       "read-only (use coil or holding)"};
    QTest::newRow("calidad in a coil")
        << "calidad coil 4\n"
        << QStringList{"m:1: calidad is a number from 0 to 3: it goes in a register (input or "
                       "holding)"};
    QTest::newRow("calidad inverted") << "calidad input 4 inverted\n"
                                      << QStringList{"m:1: calidad is a number, not a line: it "
                                                     "cannot be inverted"};
    QTest::newRow("a signal twice") << "fc1 discrete 0\nfc2 discrete 1\nfc1 coil 9\n"
                                    << QStringList{"m:3: fc1 is mapped twice (first at line 1)"};
    QTest::newRow("two outputs on one coil")
        << "motor1 coil 7\nmotor2 coil 7\n"
        << QStringList{"m:2: coil 7 is given to motor2 and to motor1 (line 1): an output's address "
                       "is its own"};
    // The later line is the one refused, even when it is the input and the output came first. Two
    // inputs may share an address, as the last row of plan_data shows; the rule applies once an
    // output is on it.
    QTest::newRow("an input on an output's register")
        << "ext1 holding 3\nfc3 holding 3\n"
        << QStringList{"m:2: holding 3 is given to fc3 and to ext1 (line 1): an output's address "
                       "is its own"};
    QTest::newRow("every bad line, in order")
        << "fc1 bits 0\nfc2 discrete 1\nmotor1 discrete 2\n"
        << QStringList{"m:1: 'bits' is not a table (coil, discrete, input or holding)",
                       "m:3: motor1 is an actuator: it is written, and discrete inputs are "
                       "read-only (use coil or holding)"};
    // This fault belongs to no line, so its message has the file's name and no number.
    QTest::newRow("nothing mapped") << "# only a comment\n\n"
                                    << QStringList{"m: no signal mapped (one a line: SIGNAL TABLE "
                                                   "ADDRESS [inverted])"};
}

// A bad map is refused whole, every bad line named, and the map given
// stays as it was.
void TestPuesta::mapa_fichero_errores()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, errores);
    std::istringstream entrada(texto.toStdString());
    // Starting from the default map rather than an empty one lets the size show whether a refused
    // file added or removed signals.
    mapa_io mapa = mapa_io_por_omision();
    const std::size_t antes = mapa.senales.size();
    std::vector<std::string> leidos;
    QVERIFY(!mapa_io_leer("m", entrada, mapa, leidos));
    QStringList r;
    for (const std::string& e : leidos)
        r << QString::fromStdString(e);
    QCOMPARE(r, errores);
    QCOMPARE(mapa.senales.size(), antes);
}

void TestPuesta::mapa_fichero_bueno()
{
    std::istringstream entrada("# bank A\r\n"
                               "sensor_calidad discrete 7 inverted  # wired active-low\r\n"
                               "fc1\tdiscrete\t8\n"
                               "  calidad holding 20\n"
                               "ext7 holding 30\n"
                               "motor1 coil 0\n");
    mapa_io mapa;
    std::vector<std::string> errores;
    // Read before the check and not inside it, since QVERIFY2 may evaluate its condition and its
    // text in either order. The text tests for an empty list because there is no errores[0] when
    // the reading went well.
    const bool leido = mapa_io_leer("m", entrada, mapa, errores);
    QVERIFY2(leido, errores.empty() ? "" : errores[0].c_str());
    QCOMPARE(int(mapa.senales.size()), 5);
    const mapa_io_senal& s = mapa.senales[0];
    QCOMPARE(s.celda, int(CELDA_sensor_calidad));
    QCOMPARE(s.tabla, IO_DISCRETA);
    QCOMPARE(s.direccion, 7);
    QVERIFY(s.invertida && !s.salida);
    QCOMPARE(s.linea, 2);
    // Signals keep the file's order, so index 3 is ext7. Being an output comes from the signal and
    // not from the table: calidad is in a holding register too and is read.
    QVERIFY(mapa.senales[3].salida && !mapa.senales[3].invertida);
    QCOMPARE(mapa.senales[3].tabla, IO_RETENCION);

    std::vector<std::string> sin_fichero;
    // A file that cannot be opened is reported in the same list, with the system's own words for
    // the reason and no line number.
    QVERIFY(!mapa_io_cargar("/nonexistent/m.map", mapa, sin_fichero));
    QCOMPARE(sin_fichero, std::vector<std::string>{
                              "/nonexistent/m.map: cannot be opened: No such file or directory"});
}

// The plan: function, read range, write range (function 23), one
// transaction a line, writes first.
void TestPuesta::plan_data()
{
    QTest::addColumn<QString>("mapa");
    QTest::addColumn<QStringList>("plan");
    // In each line the function comes first, then the first address and how many: "15 100+15"
    // writes coils 100 to 114, "2 100+21" reads discrete inputs 100 to 120, and "4 0+1" reads
    // input register 0.
    QTest::newRow("default map") << QString()
                                 << QStringList{"15 100+15", "2 100+21", "4 0+1"};
    // Only consecutive addresses share a transaction. fc1 and fc2 at 0 and 1 are read together,
    // but address 2 is not mapped, so fc3 at 3 gets a read of its own.
    QTest::newRow("gaps split runs") << "fc1 discrete 0\nfc2 discrete 1\nfc3 discrete 3\n"
                                        "motor1 coil 5\nmotor2 coil 6\n"
                                     << QStringList{"15 5+2", "2 0+2", "2 3+1"};
    QTest::newRow("out of file order") << "fc3 discrete 2\nfc1 discrete 0\nfc2 discrete 1\n"
                                       << QStringList{"2 0+3"};
    // Function 23 writes and reads registers in one transaction: here it reads 0 and 1 and, after
    // the w, writes 10 and 11. With only one direction mapped the plan falls back to function 16
    // or 3, as the next rows show.
    QTest::newRow("registers both ways: function 23")
        << "motor1 holding 10\nmotor2 holding 11\nfc1 holding 0\ncalidad holding 1\n"
        << QStringList{"23 0+2 w10+2"};
    QTest::newRow("registers written only: function 16") << "ext1 holding 4\next2 holding 5\n"
                                                         << QStringList{"16 4+2"};
    QTest::newRow("registers read only: function 3") << "fc1 holding 4\n"
                                                     << QStringList{"3 4+1"};
    QTest::newRow("inputs on coils: function 1") << "fc1 coil 4\nfc2 coil 5\n"
                                                 << QStringList{"1 4+2"};
    QTest::newRow("two inputs on one address, read once") << "fc1 discrete 4\nfc2 discrete 4\n"
                                                          << QStringList{"2 4+1"};
}

void TestPuesta::plan()
{
    QFETCH(QString, mapa);
    QFETCH(QStringList, plan);
    // The default map stays for the row with no text. For the others a successful reading replaces
    // it whole, as none of the default's ranges appear in their plans.
    mapa_io m = mapa_io_por_omision();
    if (!mapa.isEmpty()) {
        std::istringstream entrada(mapa.toStdString());
        std::vector<std::string> errores;
        QVERIFY(mapa_io_leer("m", entrada, m, errores));
    }
    QStringList r;
    for (const mapa_io_transaccion& t : mapa_io_planificar(m)) {
        QString linea = QString("%1 %2+%3").arg(t.funcion).arg(t.direccion).arg(t.cantidad);
        if (t.funcion == 23)
            linea += QString(" w%1+%2").arg(t.direccion_escritura).arg(t.cantidad_escritura);
        r << linea;
    }
    QCOMPARE(r, plan);
}

void TestPuesta::opciones_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("error");
    // A dash stands for no server or no map. Rows that expect an error leave this empty, since the
    // test stops before comparing it.
    QTest::addColumn<QString>("resultado");  // controller, watchdog, server, map
    QTest::newRow("none") << QStringList{} << "" << "charts 500 - -";
    QTest::newRow("external, watchdog") << QStringList{"--controller", "external", "--watchdog=250"}
                                        << "" << "external 250 - -";
    QTest::newRow("io with map") << QStringList{"--io", "modbus:10.0.0.5:502", "--io-map", "b.map"}
                                 << "" << "charts 500 10.0.0.5:502 b.map";
    QTest::newRow("io on IPv6") << QStringList{"--io=modbus:[::1]:1502"} << ""
                                << "charts 500 [::1]:1502 -";
    QTest::newRow("bad controller") << QStringList{"--controller", "plc"}
                                    << "bad --controller value 'plc': give charts or external" << "";
    // The next word is an option itself, so it is not taken as the value, and the message says
    // that one is missing instead of calling "--plant" a bad one.
    QTest::newRow("controller without a value") << QStringList{"--controller", "--plant"}
                                                << "--controller needs a value: charts or external"
                                                << "";
    QTest::newRow("watchdog too short")
        << QStringList{"--controller", "external", "--watchdog", "9"}
        << "bad --watchdog value '9': give a time in milliseconds from 10 to 60000" << "";
    QTest::newRow("watchdog with the charts") << QStringList{"--watchdog", "100"}
                                              << "--watchdog goes with --controller external" << "";
    QTest::newRow("io without modbus:") << QStringList{"--io", "127.0.0.1:502"}
                                        << "bad --io value '127.0.0.1:502': give --io "
                                           "modbus:HOST:PORT, e.g. --io modbus:127.0.0.1:1502"
                                        << "";
    QTest::newRow("io port 0") << QStringList{"--io", "modbus:h:0"}
                               << "bad --io port '0': give --io modbus:HOST:PORT, e.g. --io "
                                  "modbus:127.0.0.1:1502"
                               << "";
    QTest::newRow("io-map alone") << QStringList{"--io-map", "b.map"}
                                  << "--io-map needs --io modbus:HOST:PORT" << "";
    QTest::newRow("io twice") << QStringList{"--io", "modbus:a:1", "--io", "modbus:b:2"}
                              << "--io is given twice" << "";
    QTest::newRow("io with an external controller")
        << QStringList{"--io", "modbus:a:1", "--controller", "external"}
        << "--io runs the charts against remote I/O; it has no meaning with --controller external"
        << "";
}

void TestPuesta::opciones()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, error);
    QFETCH(QString, resultado);
    // The first word is the program's name, as in a real argv. "--plant" is in every row and yet
    // causes no error, so this reader has to pass over options that are not its own.
    std::vector<std::string> textos{"ziral", "--plant"};
    for (const QString& a : argumentos)
        textos.push_back(a.toStdString());
    // Filled only once textos is complete: adding a string may move the others and leave the
    // pointers already taken dangling.
    std::vector<const char*> argv;
    for (const std::string& t : textos)
        argv.push_back(t.c_str());
    OpcionesPuesta o;
    std::string dicho;
    const bool ok = opciones_leer_puesta(int(argv.size()), argv.data(), o, dicho);
    QCOMPARE(QString::fromStdString(dicho), error);
    // Success and an empty message must go together, so a failure without a reason is caught, and
    // so is a reason given with success.
    QCOMPARE(ok, error.isEmpty());
    if (!ok)
        return;
    QCOMPARE(QString("%1 %2 %3 %4")
                 .arg(controlador_nombre(o.controlador))
                 .arg(o.vigilancia_ms)
                 .arg(o.io ? QString::fromStdString(opciones_texto_servidor(o.io_servidor,
                                                                            o.io_puerto))
                           : "-")
                 .arg(o.io_mapa.empty() ? "-" : QString::fromStdString(o.io_mapa)),
             resultado);
}

// The remote I/O client with its default map against ziral's own server in
// external mode, both in this process on one store: what the server's
// snapshot shows reaches the inputs, what the scan leaves in the actuators
// reaches the server as a write to the block, with the client's port. A
// server that goes is a lost link within two scans; one that comes back on
// the same port is linked again.
void TestPuesta::dos_ziral_en_un_proceso()
{
    controlador_usar(CONTROLADOR_DIAGRAMAS);
    // The client and the server work in real time here, and the test waits for them, so the
    // hand-moved clock is taken away.
    escaneo_fijar_monotono(nullptr);
    ServidorModbus::Ajustes a;
    a.puerto = 0;
    auto servidor = std::make_unique<ServidorModbus>(a);
    std::string error;
    QVERIFY2(servidor->iniciar(error), error.c_str());
    // Kept because the second server has to listen on this same port, the only one the client
    // knows.
    const int puerto = servidor->puerto();
    // The "plant side" shows fc3 ON, fc21 OFF and grade TERCERA.
    datos_almacenar_fc3(FC3_ON);
    datos_almacenar_fc21(FC21_OFF);
    datos_almacenar_calidad(CALIDAD_3);
    // The snapshot is taken with the external controller in charge, the mode in which the server
    // accepts writes to the block. The charts come back at once for the client's side, which
    // shares this process.
    controlador_usar(CONTROLADOR_EXTERNO);
    servidor->publicar(foto_de_la_maquina());
    controlador_usar(CONTROLADOR_DIAGRAMAS);
    // The store now holds the opposite of what was published, so the values checked later can only
    // have come back through the connection.
    datos_almacenar_fc3(FC3_OFF);
    datos_almacenar_fc21(FC21_ON);
    datos_almacenar_calidad(CALIDAD_1);

    ClienteIO::Ajustes c;
    c.puerto = puerto;
    c.periodo_ms = 100;
    // Retries start 10 ms apart and stay within 40 ms, so the link can return well inside the one
    // second the last loop allows (50 scans of 20 ms).
    c.reintento_min_ms = 10;
    c.reintento_max_ms = 40;
    ClienteIO cliente(c);
    QVERIFY(cliente.iniciar(error));
    // The default map's plan: one write of the coils, one read of the discrete inputs and one read
    // of the register with calidad.
    QCOMPARE(int(cliente.transacciones()), 3);
    controlador_fijar_imagen(&cliente);
    QVERIFY(cliente.da_calidad());
    // Scan 0 hands the outputs: motor12 ON.
    datos_almacenar_motor12(M12_ON);
    cliente.dar_salidas();
    // The count runs from the start of the client, so the second wait below asks for 2 and not for
    // 1 again. Inputs are taken only after an exchange has finished, or they would not yet be the
    // server's.
    QVERIFY(cliente.esperar_intercambios(1, 2000));
    cliente.tomar_entradas();
    QVERIFY(cliente.enlazado());
    QCOMPARE(datos_consultar_fc3(), FC3_ON);
    QCOMPARE(datos_consultar_fc21(), FC21_OFF);
    QCOMPARE(datos_consultar_calidad(), CALIDAD_3);
    // The first exchange after connecting sends every output off; the next
    // ones what the scan left.
    std::vector<ServidorModbus::Escritura> w = servidor->tomar_escrituras();
    QCOMPARE(int(w.size()), 1);
    QCOMPARE(w[0].direccion, 100);
    QCOMPARE(w[0].cuantas, 15);
    // motor12 was already ON and handed over, yet the first write carries 15 zeros: outputs start
    // from off on every new connection.
    QCOMPARE(w[0].valores, 0u);
    cliente.dar_salidas();
    QVERIFY(cliente.esperar_intercambios(2, 2000));
    w = servidor->tomar_escrituras();
    QCOMPARE(int(w.size()), 1);
    // Bit i of the value is coil 100 + i, so motor12, the actuator at offset 3, gives 8.
    QCOMPARE(w[0].valores, 1u << 3);  // motor12
    QVERIFY(!alarmas_presente(ALARMA_ENLACE_IO_INDICE));

    // The server goes: lost by the second scan without an answer at the
    // latest, the alarm naming it.
    servidor->detener();
    // The server is stopped and destroyed, so the port is free for the one that takes its place.
    servidor.reset();
    bool perdido = false;
    for (int scan = 0; scan < 3 && !perdido; ++scan) {
        cliente.dar_salidas();
        QTest::qWait(100);
        cliente.tomar_entradas();
        // No scan runs in this test, so the alarms are evaluated by hand; without this the alarm
        // checked below would not appear.
        alarmas_evaluar(scan, 0);
        perdido = !cliente.enlazado();
        // Still linked is allowed after scans 0 and 1, but not after scan 2, so a link that is
        // never declared lost fails here.
        QVERIFY(scan < 2 || perdido);
    }
    QVERIFY(perdido);
    QVERIFY(alarmas_presente(ALARMA_ENLACE_IO_INDICE));
    QCOMPARE(QString::fromStdString(alarmas_texto(ALARMA_ENLACE_IO_INDICE)),
             QString("the remote I/O at 127.0.0.1:%1 does not answer: outputs held off").arg(puerto));
    // Back on the same port: linked again after the back-off.
    a.puerto = puerto;
    // The new server asks for the old port and not for 0, and it has nothing to show until a
    // snapshot is published to it again.
    servidor = std::make_unique<ServidorModbus>(a);
    QVERIFY2(servidor->iniciar(error), error.c_str());
    controlador_usar(CONTROLADOR_EXTERNO);
    servidor->publicar(foto_de_la_maquina());
    controlador_usar(CONTROLADOR_DIAGRAMAS);
    for (int scan = 0; scan < 50 && !cliente.enlazado(); ++scan) {
        cliente.dar_salidas();
        QTest::qWait(20);
        cliente.tomar_entradas();
    }
    QVERIFY(cliente.enlazado());
    alarmas_evaluar(10, 0);
    QVERIFY(!alarmas_presente(ALARMA_ENLACE_IO_INDICE));
    // The count of failures outlives the new link, so the loss can still be seen after the alarm
    // has gone.
    QVERIFY(cliente.fallos() > 0);
    // The image is withdrawn before the client stops, since the client is a local that ends with
    // this function and nothing may keep its address.
    controlador_fijar_imagen(nullptr);
    cliente.detener();
}

// No window system is needed, but an application object is: QTest::qWait runs its event loop.
QTEST_GUILESS_MAIN(TestPuesta)
#include "tst_puesta.moc"
