#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QAction>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "diario.h"
#include "controltiempo.h"
#include "diario_ventanas.h"
#include "enlace_modbus.h"
#include "filas_sqlite.h"
#include "mainwindow.h"
#include "servidor_modbus.h"
#include "simTDdialog.h"
#include "ventanas.h"

extern MainWindow* principal;
extern TarjetaDatos* td;

namespace {

const char* const kConsulta =
    "SELECT kind, source, outcome, text FROM events WHERE kind NOT IN ('program_start', "
    "'program_exit', 'state') ORDER BY id";

// One step of a session, as the operator takes it: "start" and "stop" on the
// toolbar, a panel button by its object name, "td:" and a DAQ card line's
// button.
void dar_paso(const QString& paso)
{
    if (paso == QLatin1String("start"))
        ventanas_accion("actionIconStart");
    else if (paso == QLatin1String("stop"))
        ventanas_accion("actionIconStop");
    else if (paso.startsWith(QLatin1String("td:")))
        ventanas_pulsar(td, paso.mid(3).toLatin1().constData());
    else if (paso.startsWith(QLatin1String("action"))) {
        // The main window's actions and menus, and the DAQ card panel's.
        QAction* a = principal->findChild<QAction*>(paso);
        if (!a)
            a = td->findChild<QAction*>(paso);
        QVERIFY2(a, qPrintable(paso));
        if (paso == QLatin1String("actionPlanta"))
            ventanas_accion("actionPlanta");
        else
            a->trigger();
    }
    else
        ventanas_pulsar(principal, paso.toLatin1().constData());
}

// A Modbus client's write of one coil (function 05), answered before it returns.
bool escribir_bobina(int puerto, int direccion, bool on)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(puerto));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const uint8_t peticion[] = {0, 1, 0, 0, 0, 6, 1, 0x05, uint8_t(direccion >> 8), uint8_t(direccion),
                                uint8_t(on ? 0xFF : 0), 0};
    // The header says how many bytes follow: 6 for the echo, 3 for an exception.
    uint8_t respuesta[sizeof peticion] = {};
    std::size_t leidos = 0, falta = 7;
    bool bien = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
                && send(fd, peticion, sizeof peticion, MSG_NOSIGNAL) == ssize_t(sizeof peticion);
    while (bien && leidos < falta) {
        const ssize_t n = recv(fd, respuesta + leidos, falta - leidos, 0);
        bien = n > 0;
        leidos += n > 0 ? std::size_t(n) : 0;
        if (leidos == 7)
            falta = std::min<std::size_t>(sizeof respuesta, 6u + respuesta[5]);
    }
    close(fd);
    return bien && respuesta[7] == 0x05;
}

// The journal opened at `diario`, then the plan written to `escenario` and
// replayed, one window scan at a time: whether it ended within `escaneos`.
bool reproducir(const QString& diario, const QString& escenario, const QByteArray& plan, int escaneos)
{
    QFile f(escenario);
    if (!f.open(QIODevice::WriteOnly) || f.write(plan) != plan.size())
        return false;
    f.close();
    diario_ventanas_abrir(*principal, diario, DIARIO_DIAS_POR_DEFECTO);
    ControlTiempo& tiempo = principal->tiempo();
    if (!tiempo.controltiempo_reproducir(escenario))
        return false;
    for (int i = 0; i < escaneos && tiempo.controltiempo_reproduciendo(); ++i)
        ventanas_scan();
    return !tiempo.controltiempo_reproduciendo();
}

QString registro()
{
    return principal->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes"))->toPlainText();
}

} // namespace

class TestDiarioVentanas : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ventanas_crear();
        ventanas_parar_timers();
        td->show();
    }
    void cleanup()
    {
        diario_cerrar();
        ventanas_destruir();
    }

    void sesion_data();
    void sesion();
    void repeticion_y_grabacion();
    void alarma_de_una_repeticion();
    void modbus();
    void desbordes();
    void fichero_por_defecto();
    void diario_que_no_se_abre();
    void abierto_desde_el_principio();
    void aviso_del_escritor();
};

void TestDiarioVentanas::sesion_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QStringList>("filas");

    QTest::newRow("a shift from Start to Stop")
        << QStringList{"start", "btMarcha", "btParo", "btMarcha", "btModo", "td:pbP03", "stop"}
        << QStringList{"start|operator_panel|accepted|start",
                       "marcha|operator_panel|refused|press marcha: PARO is engaged",
                       "paro|operator_panel|accepted|press paro: PARO off",
                       "marcha|operator_panel|accepted|press marcha: MARCHA on",
                       "selector|operator_panel|accepted|press modo: MANU",
                       "input|daq_panel|-|set fc3 ON",
                       "stop|operator_panel|accepted|stop"};
    QTest::newRow("PARO engaged again, MARCHA off, a line played twice")
        << QStringList{"start", "btParo", "btMarcha", "btParo", "btMarcha", "btMarcha",
                       "td:pbP11", "td:pbP11", "stop"}
        << QStringList{"start|operator_panel|accepted|start",
                       "paro|operator_panel|accepted|press paro: PARO off",
                       "marcha|operator_panel|accepted|press marcha: MARCHA on",
                       "paro|operator_panel|accepted|press paro: PARO on",
                       "marcha|operator_panel|accepted|press marcha: MARCHA off",
                       "marcha|operator_panel|refused|press marcha: PARO is engaged",
                       "input|daq_panel|-|set fc11 ON",
                       "input|daq_panel|-|set fc11 OFF",
                       "stop|operator_panel|accepted|stop"};
    // Plant mode: a line played from the panel is forced, a fault comes from
    // the menu, each with its source.
    QTest::newRow("plant mode, forcing and a fault")
        << QStringList{"start", "actionPlanta", "td:pbP03", "actionFalloSalida", "actionLiberar_fc3",
                       "td:pbP05", "actionQuitarFallos", "actionPlanta", "stop"}
        << QStringList{"start|operator_panel|accepted|start",
                       "plant|operator_panel|-|plant on",
                       "force|daq_panel|-|force fc3 ON",
                       "fault|operator_panel|-|fault outfeed blocked",
                       "force|daq_panel|-|release fc3",
                       "force|daq_panel|-|force fc5 ON",
                       "fault|operator_panel|-|clear all (1 fault)",
                       "force|operator_panel|-|release fc5",
                       "plant|operator_panel|-|plant off",
                       "stop|operator_panel|accepted|stop"};
    // Buttons that are disabled take no click and write nothing.
    QTest::newRow("the panel before Start")
        << QStringList{"btMarcha", "btParo", "stop", "start"}
        << QStringList{"start|operator_panel|accepted|start"};
}

void TestDiarioVentanas::sesion()
{
    QFETCH(QStringList, pasos);
    QFETCH(QStringList, filas);
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    diario_ventanas_abrir(*principal, fichero, DIARIO_DIAS_POR_DEFECTO);
    for (const QString& paso : pasos) {
        dar_paso(paso);
        ventanas_scan();
    }
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QCOMPARE(::filas(fichero, kConsulta), filas);
}

// A replay's commands come from the replay, with their lines, and only
// once; the replay and a recording start and end in the journal.
void TestDiarioVentanas::repeticion_y_grabacion()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    const QString escenario = carpeta.filePath(QStringLiteral("sesion.esc"));
    QVERIFY(reproducir(fichero, escenario,
                       "at 0 start\nat 0.1 press marcha\nat 0.2 press paro\nat 0.3 press marcha\n"
                       "at 0.4 set fc3 ON\nat 0.5 stop\nend 1\n",
                       100));
    ControlTiempo& tiempo = principal->tiempo();
    QVERIFY(tiempo.controltiempo_grabar());
    ventanas_scan(3);
    QVERIFY(tiempo.controltiempo_guardar_grabacion(carpeta.filePath(QStringLiteral("grabada.esc"))));
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    const char* consulta =
        "SELECT kind, source, source_line, outcome, text FROM events WHERE kind NOT IN "
        "('program_start', 'program_exit', 'state') ORDER BY id";
    QCOMPARE(::filas(fichero, consulta),
             (QStringList{"replay_start|operator_panel|-|-|" + escenario,
                          "start|replay|1|accepted|at 0.0 start",
                          "marcha|replay|2|refused|at 0.1 press marcha: PARO is engaged",
                          "paro|replay|3|accepted|at 0.2 press paro",
                          "marcha|replay|4|accepted|at 0.3 press marcha",
                          "input|replay|5|-|at 0.4 set fc3 ON",
                          "stop|replay|6|accepted|at 0.5 stop",
                          "replay_end|operator_panel|-|-|ended: 0 passed, 0 failed",
                          "recording_start|operator_panel|-|-|cold start, recorded from scan 0",
                          "recording_end|operator_panel|-|-|scans 0 to 2"}));
}

// A replay's acknowledgement is journaled as the replay's line, with the
// alarm's changes the program made around it.
void TestDiarioVentanas::alarma_de_una_repeticion()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    QVERIFY(reproducir(fichero, carpeta.filePath(QStringLiteral("alarma.esc")),
                       "at 0 start\nat 0.5 press paro\nat 1 press marcha\nat 2 set sensor_calidad ON\n"
                       "at 8 ack M1.E2\nat 9 set sensor_calidad OFF\nend 10\n",
                       200));
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    const QString m1 = "M1 has been in E2 for %1 s, waiting for sensor_calidad = SENSOR_OFF (now SENSOR_ON)";
    QCOMPARE(::filas(fichero, "SELECT source, source_line, text FROM events WHERE kind = 'alarm' ORDER BY id"),
             (QStringList{"program|-|M1.E2 normal -> active, unacked: " + m1.arg("5.0"),
                          "replay|5|M1.E2 active, unacked -> active, acked by scenario: " + m1.arg("5.9"),
                          "replay|5|at 8.0 ack M1.E2",
                          "program|-|M1.E2 active, acked -> normal: M1 in E2 for longer than 5.0 s"}));
}

// A line played by a Modbus client, with the server's address and port, and
// a write dropped with the selector in AUTO.
// Scan overruns reach the journal as one row a minute at most, saying how
// many since the last row and the worst; what is left goes at the exit.
void TestDiarioVentanas::desbordes()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    diario_ventanas_abrir(*principal, fichero, DIARIO_DIAS_POR_DEFECTO);
    auto ahora = std::make_shared<std::int64_t>(0);
    principal->usar_reloj_de_escaneo([ahora] { return *ahora; });
    auto tic_en = [&](double ms) {
        *ahora = std::llround(ms * 1e6);
        principal->mainwindow_plazo();
        ventanas_temporizador()->stop();
    };
    ventanas_temporizador()->stop();
    tic_en(100);
    tic_en(203.5);      // the first overrun: a row at once
    tic_en(300);
    tic_en(10450);      // 102 deadlines skipped
    tic_en(10560);      // 10 ms late, within the minute of the first row
    // On time from there; the first scan a minute after the first row gives
    // the second.
    for (double t = 10650; t < 60300; t += 100)
        tic_en(t);
    tic_en(60367.25);   // 17.25 ms late, within the minute: left for the exit
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QCOMPARE(::filas(fichero, kConsulta),
             (QStringList{"scan_overrun|program|-|1 scan overrun since the last row, the worst 3.5 ms late; "
                          "0 deadlines skipped",
                          "scan_overrun|program|-|2 scan overruns since the last row, the worst 10050.0 ms "
                          "late; 100 deadlines skipped",
                          "scan_overrun|program|-|1 scan overrun since the last row, the worst 17.2 ms late; "
                          "0 deadlines skipped"}));
}

void TestDiarioVentanas::modbus()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    ServidorModbus::Ajustes ajustes;
    ajustes.puerto = 0;
    ServidorModbus servidor(ajustes);
    std::string error;
    QVERIFY2(servidor.iniciar(error), error.c_str());
    EnlaceModbus enlace(servidor, *principal, true);
    diario_ventanas_abrir(*principal, fichero, DIARIO_DIAS_POR_DEFECTO);
    dar_paso(QStringLiteral("start"));
    dar_paso(QStringLiteral("btModo"));
    ventanas_scan();
    const int fc3 = 3;  // the coils: sensor_calidad, then fc1 ...
    QVERIFY(escribir_bobina(servidor.puerto(), fc3, true));
    ventanas_scan();
    // Taken while in MANU, it finds AUTO at the next scan.
    QVERIFY(escribir_bobina(servidor.puerto(), fc3, false));
    dar_paso(QStringLiteral("btModo"));
    ventanas_scan();
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    const QString donde = QStringLiteral("modbus|127.0.0.1|%1|").arg(servidor.puerto());
    QCOMPARE(::filas(fichero, "SELECT kind, source, source_address, source_port, text FROM events "
                              "WHERE source = 'modbus' ORDER BY id"),
             (QStringList{"input|" + donde + "set fc3 ON",
                          "modbus_write_dropped|" + donde +
                              "1 coil writes dropped: the simulation is stopped or the selector in AUTO"}));
}

// Without --journal the journal is the data folder's, which the tests point
// at a folder of the build.
void TestDiarioVentanas::fichero_por_defecto()
{
    const QString fichero = diario_ventanas_fichero_por_defecto();
    QCOMPARE(fichero, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                          + QStringLiteral("/diario.sqlite"));
    QVERIFY2(fichero.startsWith(qEnvironmentVariable("XDG_DATA_HOME")), qPrintable(fichero));
    QFile::remove(fichero);
    QDir(QFileInfo(fichero).absolutePath()).removeRecursively();
    diario_ventanas_abrir(*principal, QString(), DIARIO_DIAS_POR_DEFECTO);
    dar_paso(QStringLiteral("start"));
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QCOMPARE(::filas(fichero, "SELECT kind, source FROM events ORDER BY id"),
             (QStringList{"program_start|program", "start|operator_panel", "program_exit|program"}));
}

// A folder that is not there: one sentence in the log naming the file, and
// the machine runs on.
void TestDiarioVentanas::diario_que_no_se_abre()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("no_such_folder/diario.sqlite"));
    diario_ventanas_abrir(*principal, fichero, DIARIO_DIAS_POR_DEFECTO);
    const QStringList lineas = registro().split(QLatin1Char('\n'));
    QCOMPARE(lineas.filter(fichero).size(), 1);
    QVERIFY2(lineas.filter(fichero).constFirst().contains(QLatin1String("cannot write the journal")),
             qPrintable(registro()));
    ventanas_arrancar_linea();
    ventanas_scan(20);
    QVERIFY(principal->simulacion_iniciada());
    QVERIFY(registro().contains(QLatin1String("MARCHA!")));
    QVERIFY(diario_activo());
}

// The program opens its journal before the window is painted or the scan
// runs: what happens from the start is kept, while the writer sets the new
// file up on its own thread.
void TestDiarioVentanas::abierto_desde_el_principio()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    diario_ventanas_abrir(*principal, fichero, DIARIO_DIAS_POR_DEFECTO);
    QVERIFY(diario_activo());
    dar_paso(QStringLiteral("start"));
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QCOMPARE(::filas(fichero, "SELECT kind, source FROM events ORDER BY id"),
             (QStringList{"program_start|program", "start|operator_panel", "program_exit|program"}));
}

// What the writer finds later reaches the log, once: here the folder made
// after the opening, and the events kept in memory written into it.
void TestDiarioVentanas::aviso_del_escritor()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("luego/diario.sqlite"));
    diario_ventanas_abrir(*principal, fichero, DIARIO_DIAS_POR_DEFECTO);
    dar_paso(QStringLiteral("start"));
    QVERIFY(QDir(carpeta.path()).mkdir(QStringLiteral("luego")));
    const QString escrito = QStringLiteral("the journal '%1' can be written again").arg(fichero);
    QTRY_VERIFY_WITH_TIMEOUT(registro().contains(escrito), 5 * DIARIO_REINTENTO_MS);
    // The log is told of the writer's faults every second: one more look
    // finds nothing new.
    QTest::qWait(DIARIO_REINTENTO_MS);
    QCOMPARE(registro().count(escrito), 1);
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QCOMPARE(::filas(fichero, "SELECT kind, source FROM events ORDER BY id"),
             (QStringList{"program_start|program", "start|operator_panel", "program_exit|program"}));
}

QTEST_MAIN(TestDiarioVentanas)
#include "tst_diario_ventanas.moc"
