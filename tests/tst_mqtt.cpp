// DCMD writes through the window's scan: a host sets an input line over a
// real mosquitto, by the rules of the Modbus writes, and every write,
// applied or refused, is one journal row with the source mqtt.

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datos.h"
#include "diario.h"
#include "enlace_mqtt.h"
#include "filas_sqlite.h"
#include "mainwindow.h"
#include "nodo_sparkplug.h"
#include "opciones_mqtt.h"
#include "ventanas.h"

namespace {

// Binds to port 0 so that the kernel chooses, reads the choice back and closes the socket, which
// leaves the port for mosquitto to listen on.
int puerto_libre()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// A DCMD payload written byte by byte from the field numbers: metrics (2)
// holding name (1) "fc3", datatype (4) Boolean, boolean_value (14).
QByteArray dcmd_fc3(bool on)
{
    // The last of the eleven bytes is the value: it is cut off and replaced. Both 0 and 1 take one
    // byte, so the lengths written before it are right for either.
    return QByteArray::fromHex("12090a03666333200b7001").left(10) + QByteArray(1, on ? 1 : 0);
}

// The option reader takes a plain function for looking up the environment, so the row's value
// reaches it through this global. It points into a buffer of the running test and is set again for
// each row.
const char* clave_del_entorno = nullptr;
// Answers for the password variable alone; every other name looks unset, so the real environment
// of the machine cannot change a result.
const char* entorno_de_prueba(const char* nombre)
{
    return std::string(nombre) == opciones_mqtt_variable_clave ? clave_del_entorno : nullptr;
}

const char* xdg_de_prueba = nullptr;
const char* home_de_prueba = nullptr;

// Stands in for the environment in the spool rows. The password variable looks unset here, as does
// any name but these two.
const char* carpetas_de_prueba(const char* nombre)
{
    const std::string n = nombre;
    return n == "XDG_DATA_HOME" ? xdg_de_prueba : n == "HOME" ? home_de_prueba : nullptr;
}

} // namespace

// One broker serves the whole run, while init and cleanup give each test function, and each row of
// its data, fresh windows. Only escrituras talks to the broker; the other tests work on the option
// reader and the spool file.
class TstMqtt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void escrituras_data();
    void escrituras();
    void opciones_data();
    void opciones();
    void spool_por_omision_data();
    void spool_por_omision();
    void spool_vuelta();
    void spool_recorte();

private:
    // Holds the broker's configuration and is removed with the test object. It is declared before
    // broker, so it outlives it.
    QTemporaryDir carpeta;
    QProcess broker;
    int puerto = 0;
};

void TstMqtt::initTestCase()
{
    puerto = puerto_libre();
    const QString conf = carpeta.filePath(QStringLiteral("mosquitto.conf"));
    QFile f(conf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Started as root, mosquitto switches to a user of its own unless told otherwise, hence the
    // extra line in that case. For anyone else %2 becomes empty and adds nothing.
    f.write(QStringLiteral("persistence false\nlistener %1 127.0.0.1\nallow_anonymous true\n%2")
                .arg(puerto)
                .arg(geteuid() == 0 ? QStringLiteral("user root\n") : QString())
                .toUtf8());
    // Closing writes out what is buffered, so the broker finds the whole configuration when it
    // starts.
    f.close();
    broker.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf});
    QVERIFY(broker.waitForStarted());
    // waitForStarted only says that the process was launched. A refused configuration or a port
    // already taken ends mosquitto shortly after, which the state check then catches.
    QTest::qWait(300);
    QCOMPARE(broker.state(), QProcess::Running);
}

void TstMqtt::cleanupTestCase()
{
    broker.kill();
    broker.waitForFinished();
}

void TstMqtt::init()
{
    // With the timers stopped, scans come from the tests' own calls to ventanas_scan(). That is
    // what lets escrituras act between the arrival of a write and the scan that takes it.
    ventanas_crear();
    ventanas_parar_timers();
}

void TstMqtt::cleanup()
{
    ventanas_destruir();
}

void TstMqtt::escrituras_data()
{
    QTest::addColumn<bool>("escritura");
    QTest::addColumn<bool>("iniciada");
    QTest::addColumn<bool>("manu");
    QTest::addColumn<QString>("entre");  // what the operator does after the write came, before the scan
    // The journal row as the query in escrituras returns it: outcome, a bar, then the text.
    QTest::addColumn<QString>("fila");

    // Shared by the two rows that break the conditions and restore them before the scan.
    const QString interrumpida = QStringLiteral(
        "refused|DCMD refused: writing 'fc3': the simulation stopped or the selector left MANU before it was applied");
    QTest::newRow("applied") << true << true << true << "" << "accepted|set fc3 ON";
    // The simulation runs in MANU here, so the missing option alone is the cause of the refusal.
    QTest::newRow("no --mqtt-write")
        << false << true << true << "" << "refused|DCMD refused: writes to 'fc3' are off (start with --mqtt-write)";
    QTest::newRow("stopped") << true << false << true << ""
                             << "refused|DCMD refused: writing 'fc3': the simulation is stopped or the "
                                "selector in AUTO";
    QTest::newRow("AUTO") << true << true << false << ""
                          << "refused|DCMD refused: writing 'fc3': the simulation is stopped or the "
                             "selector in AUTO";
    // When the scan comes, the machine is running in MANU just as in the applied row. The write is
    // refused all the same, because the conditions must have held without a break since it
    // arrived.
    QTest::newRow("Stop then Start before the scan") << true << true << true << "stop start" << interrumpida;
    QTest::newRow("AUTO then MANU before the scan") << true << true << true << "modo modo" << interrumpida;
}

// Follows one write from end to end: the node connects, mosquitto_pub sends the DCMD, the node
// holds it as pending, the operator's steps are played, and scans then apply or refuse it. The
// line fc3 and the journal are checked last.
void TstMqtt::escrituras()
{
    QFETCH(bool, escritura);
    QFETCH(bool, iniciada);
    QFETCH(bool, manu);
    QFETCH(QString, entre);
    QFETCH(QString, fila);

    // A new journal for each row, so that the count of mqtt rows at the end is this write's alone.
    QTemporaryDir dir;
    const QString diario = dir.filePath(QStringLiteral("diario.sqlite"));
    QCOMPARE(QString::fromStdString(diario_abrir(diario.toStdString())), QString());
    NodoSparkplug::Ajustes a;
    a.puerto = puerto;
    // The row's name becomes the node id, which gives each row its own topic on the shared broker.
    // Hyphens and spaces are taken out: "no --mqtt-write" turns into "nomqttwrite".
    a.nodo = QTest::currentDataTag();
    a.nodo.erase(std::remove(a.nodo.begin(), a.nodo.end(), '-'), a.nodo.end());
    a.nodo.erase(std::remove(a.nodo.begin(), a.nodo.end(), ' '), a.nodo.end());
    a.escritura = escritura;
    NodoSparkplug nodo(a);
    std::string error;
    QVERIFY2(nodo.iniciar(error), error.c_str());
    EnlaceMqtt enlace(nodo, *principal, escritura);
    if (iniciada)
        ventanas_accion("actionIconStart");
    datos_almacenar_modo(manu ? MANU : AUTO);
    // Starts from OFF, so that finding the line ON can only mean the write was applied.
    datos_almacenar_fc3(FC3_OFF);
    QElapsedTimer t;
    t.start();
    // Scans are run while waiting, for up to 5 seconds, until the node reports its connection. A
    // DCMD sent before that could reach the broker with nobody subscribed to it.
    while (!nodo.conectado() && t.elapsed() < 5000)
        ventanas_scan();
    QVERIFY(nodo.conectado());

    QProcess host;
    // With -s the whole standard input becomes one message, which suits a binary payload. Quality
    // of service 1 makes mosquitto_pub wait for the broker's acknowledgement, so exit code 0 means
    // that the broker has the message.
    host.start(QStringLiteral("mosquitto_pub"),
               {QStringLiteral("-p"), QString::number(puerto), QStringLiteral("-q"), QStringLiteral("1"),
                QStringLiteral("-t"), QStringLiteral("spBv1.0/ziral/DCMD/%1/machine").arg(QString::fromStdString(a.nodo)),
                QStringLiteral("-s")});
    QVERIFY(host.waitForStarted());
    host.write(dcmd_fc3(true));
    // The end of the input is what tells mosquitto_pub that the message is complete; without it
    // the program would keep waiting.
    host.closeWriteChannel();
    QVERIFY(host.waitForFinished());
    QCOMPARE(host.exitCode(), 0);
    t.restart();
    // Waits without scanning: a scan here would take the order before the operator's steps below
    // could come between.
    while (nodo.ordenes_pendientes() == 0 && t.elapsed() < 5000)
        QTest::qWait(5);
    QCOMPARE(nodo.ordenes_pendientes(), std::size_t{1});
    // Plays the steps in order. Any word but stop and start presses btModo, so "modo modo" goes to
    // AUTO and back to MANU; an empty text gives no steps.
    for (const QString& paso : entre.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (paso == QLatin1String("stop"))
            ventanas_accion("actionIconStop");
        else if (paso == QLatin1String("start"))
            ventanas_accion("actionIconStart");
        else
            ventanas_pulsar(principal, "btModo");
    }

    t.restart();
    const bool aplicada = fila.startsWith(QLatin1String("accepted"));
    // The write lands at the start of a scan after it came; a refusal leaves the line alone.
    while (t.elapsed() < 1000 && (!aplicada || datos_consultar_fc3() != FC3_ON))
        ventanas_scan();
    // Compares two truths: the line must be ON for an accepted row and must not be for a refused
    // one.
    QCOMPARE(datos_consultar_fc3() == FC3_ON, aplicada);
    // The link and the journal are closed before the file is read back through separate queries.
    enlace.cerrar();
    diario_cerrar();
    // An applied write has no outcome in the journal, so the null is shown as 'accepted' to match
    // the rows' texts.
    const QStringList filas_mqtt =
        filas(diario, "select coalesce(outcome, 'accepted'), text from events where source = 'mqtt'");
    // Comparing whole lists also proves that the write left exactly one row, neither none nor two.
    QCOMPARE(filas_mqtt, QStringList{fila});
    const QStringList origen = filas(diario, "select source_address, source_port from events where source = 'mqtt'");
    // The source recorded is the broker's address and port, through which the write came, and not
    // those of mosquitto_pub.
    QCOMPARE(origen, QStringList{QStringLiteral("127.0.0.1|%1").arg(puerto)});
}


// A command line's edge node settings, "host port group node cafile
// user:password backlog_ms write", or its one sentence. FILE stands for a
// readable file of the fixture, CLAVE for a password file holding "secreta",
// HOST for the host name, XFF for the byte 0xff.
void TstMqtt::opciones_data()
{
    // The line is split at each space, so no value in it can hold one. An empty entorno means that
    // the password variable is not set.
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("entorno");
    QTest::addColumn<QString>("esperado");

    // The defaults: port 1883, group ziral, the machine's name as the node, and a backlog of 8
    // hours, 8 x 3600 x 1000 = 28800000 ms.
    QTest::newRow("host alone") << "--mqtt broker" << "" << "broker 1883 ziral HOST - : 28800000 0";
    QTest::newRow("every id, = form") << "--mqtt=10.0.0.5:1884 --mqtt-group=planta_1 --mqtt-node línea-3 --mqtt-write"
                                      << "" << "10.0.0.5 1884 planta_1 línea-3 - : 28800000 1";
    QTest::newRow("IPv6") << "--mqtt [::1]:1885 --mqtt-node n" << "" << "::1 1885 ziral n - : 28800000 0";
    // Giving an authority file turns the default port from 1883 into 8883; the next row shows that
    // a port on the command line is kept.
    QTest::newRow("TLS port") << "--mqtt b --mqtt-node n --mqtt-cafile FILE" << ""
                              << "b 8883 ziral n FILE : 28800000 0";
    QTest::newRow("TLS, port given") << "--mqtt b:1883 --mqtt-node n --mqtt-cafile FILE --mqtt-cert FILE --mqtt-key FILE"
                                     << "" << "b 1883 ziral n FILE : 28800000 0";
    // The file has a second line, which is not part of the password.
    QTest::newRow("password file") << "--mqtt b --mqtt-node n --mqtt-user u --mqtt-password-file CLAVE" << ""
                                   << "b 1883 ziral n - u:secreta 28800000 0";
    QTest::newRow("password from the environment") << "--mqtt b --mqtt-node n --mqtt-user u" << "deentorno"
                                                   << "b 1883 ziral n - u:deentorno 28800000 0";
    // 30 x 60 x 1000 = 1800000 ms. A number without a unit counts as seconds, so 90 gives 90000 in
    // the next row.
    QTest::newRow("backlog") << "--mqtt b --mqtt-node n --mqtt-backlog 30m" << "" << "b 1883 ziral n - : 1800000 0";
    QTest::newRow("backlog in seconds") << "--mqtt b --mqtt-node n --mqtt-backlog 90" << "" << "b 1883 ziral n - : 90000 0";
    QTest::newRow("nothing") << "--modbus 1502" << "" << "off";

    // From here on the rows are refusals. The whole sentence is compared, so any change to a
    // message's wording must be made here too.
    QTest::newRow("no value") << "--mqtt" << ""
                              << "--mqtt needs a value: the broker, HOST[:PORT], e.g. --mqtt 127.0.0.1:1883";
    QTest::newRow("port 0") << "--mqtt b:0" << "" << "bad --mqtt value 'b:0': give the broker as HOST or HOST:PORT "
                                                    "(port 1-65535; an IPv6 address in brackets, [::1]:1883)";
    QTest::newRow("port too high") << "--mqtt b:65536" << "" << "bad --mqtt value 'b:65536': give the broker as HOST or "
                                                                "HOST:PORT (port 1-65535; an IPv6 address in brackets, [::1]:1883)";
    // An address with several colons and no brackets is refused, since its last group could be
    // taken for a port or for part of the address.
    QTest::newRow("IPv6 bare") << "--mqtt ::1:1883" << "" << "bad --mqtt value '::1:1883': give the broker as HOST or "
                                                            "HOST:PORT (port 1-65535; an IPv6 address in brackets, [::1]:1883)";
    QTest::newRow("twice") << "--mqtt a --mqtt b" << "" << "--mqtt is given twice";
    QTest::newRow("reserved character") << "--mqtt b --mqtt-node a+b" << ""
                                        << "--mqtt-node 'a+b' cannot be a Sparkplug id: it holds '+', which MQTT topics reserve";
    QTest::newRow("slash in the group") << "--mqtt b --mqtt-node n --mqtt-group a/b" << ""
                                        << "--mqtt-group 'a/b' cannot be a Sparkplug id: it holds '/', which MQTT topics reserve";
    // The lone byte is not valid UTF-8. Both the expected text and the message are decoded as
    // UTF-8 into a QString, where it becomes the same replacement character, so the two can match.
    QTest::newRow("not UTF-8") << "--mqtt b --mqtt-node XFF" << ""
                               << "--mqtt-node '\xff' cannot be a Sparkplug id: it is not UTF-8";
    QTest::newRow("certificate without TLS") << "--mqtt b --mqtt-node n --mqtt-cert FILE --mqtt-key FILE" << ""
                                             << "--mqtt-cert needs --mqtt-cafile FILE: a client certificate travels only over TLS";
    QTest::newRow("certificate without key") << "--mqtt b --mqtt-node n --mqtt-cafile FILE --mqtt-cert FILE" << ""
                                             << "--mqtt-cert needs --mqtt-key FILE, its private key";
    QTest::newRow("missing authority") << "--mqtt b --mqtt-node n --mqtt-cafile /nonexistent/ca.crt" << ""
                                       << "cannot read --mqtt-cafile '/nonexistent/ca.crt': No such file or directory";
    // A folder exists and may be opened, yet it cannot be read as a file, so it has to be refused
    // with its own reason.
    QTest::newRow("folder as a key") << "--mqtt b --mqtt-node n --mqtt-cafile FILE --mqtt-cert FILE --mqtt-key /tmp"
                                     << "" << "cannot read --mqtt-key '/tmp': Is a directory";
    // The option is recognised only to be refused, and the message does not repeat the password
    // that was typed.
    QTest::newRow("password on the command line") << "--mqtt b --mqtt-user u --mqtt-password secreta" << ""
        << "a password is never given on the command line, where every user can read it: use "
           "--mqtt-password-file FILE or ZIRAL_MQTT_PASSWORD";
    QTest::newRow("password = form") << "--mqtt b --mqtt-password=secreta" << ""
        << "a password is never given on the command line, where every user can read it: use "
           "--mqtt-password-file FILE or ZIRAL_MQTT_PASSWORD";
    QTest::newRow("password without user") << "--mqtt b --mqtt-node n --mqtt-password-file CLAVE" << ""
                                           << "a password (--mqtt-password-file) needs --mqtt-user NAME";
    // The message names where the password came from, the variable here and the option in the row
    // above.
    QTest::newRow("environment without user") << "--mqtt b --mqtt-node n" << "x"
                                              << "a password (ZIRAL_MQTT_PASSWORD) needs --mqtt-user NAME";
    QTest::newRow("backlog 0") << "--mqtt b --mqtt-node n --mqtt-backlog 0" << ""
        << "bad --mqtt-backlog '0': give a time, N seconds or Ns, Nm, Nh (from 1 s to 366 days), e.g. 8h";
    // The upper limit is told in days, but d is not one of the units.
    QTest::newRow("backlog unit") << "--mqtt b --mqtt-node n --mqtt-backlog 5d" << ""
        << "bad --mqtt-backlog '5d': give a time, N seconds or Ns, Nm, Nh (from 1 s to 366 days), e.g. 8h";
    QTest::newRow("write alone") << "--mqtt-write" << "" << "--mqtt-write needs --mqtt HOST[:PORT]";
    QTest::newRow("unknown") << "--mqtt b --mqtt-qos 1" << ""
        << "unknown option '--mqtt-qos' (the edge node's options are --mqtt, --mqtt-group, --mqtt-node, "
           "--mqtt-primary-host, --mqtt-cafile, --mqtt-cert, --mqtt-key, --mqtt-user, --mqtt-password-file, "
           "--mqtt-backlog, --mqtt-spool and --mqtt-write)";
    // What follows is an option and is not taken as the broker's name.
    QTest::newRow("option as a value") << "--mqtt --mqtt-write" << ""
                                       << "--mqtt needs a value: the broker, HOST[:PORT], e.g. --mqtt 127.0.0.1:1883";
}

// Builds a real command line from the row, reads it, and folds the outcome into one text: the
// error, "off", or the settings in a fixed order. One comparison then covers every field.
void TstMqtt::opciones()
{
    QFETCH(QString, linea);
    QFETCH(QString, entorno);
    QFETCH(QString, esperado);
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("ca.crt"));
    const QString clave = dir.filePath(QStringLiteral("clave"));
    for (const auto& [nombre, texto] : {std::pair{fichero, "pem"}, std::pair{clave, "secreta\nsegunda linea\n"}}) {
        QFile f(nombre);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    std::vector<std::string> partes{"ziral"};
    // Split first and replaced after, so a temporary path holding a space would still be one
    // argument. The replacement is case sensitive and leaves the "file" in the option names alone.
    for (QString p : linea.split(QLatin1Char(' '))) {
        p.replace(QLatin1String("FILE"), fichero).replace(QLatin1String("CLAVE"), clave);
        std::string b = p.toStdString();
        // The byte is put in after the conversion to std::string, because a QString cannot carry a
        // byte that is not valid text.
        if (b == "XFF")
            b = "\xff";  // a byte that starts no UTF-8 character
        partes.push_back(b);
    }
    // Filled only once partes is complete, since adding strings to it could move the ones these
    // pointers refer to.
    std::vector<const char*> argv;
    for (const std::string& p : partes)
        argv.push_back(p.c_str());
    // A named buffer, because clave_del_entorno points into it during the call below. An empty
    // entorno gives a null pointer, as an unset variable would.
    const QByteArray e = entorno.toUtf8();
    clave_del_entorno = entorno.isEmpty() ? nullptr : e.constData();
    OpcionesMqtt o;
    std::string error;
    const bool bien = opciones_leer_mqtt(static_cast<int>(argv.size()), argv.data(), o, error, entorno_de_prueba);
    QString visto;
    if (!bien) {
        visto = QString::fromStdString(error);
    } else if (!o.activo) {
        visto = QStringLiteral("off");
    } else {
        const auto& a = o.ajustes;
        // The array starts zeroed and gethostname is told one byte less, so the name ends in a
        // zero even if it was cut short.
        char nombre[256] = {};
        gethostname(nombre, sizeof nombre - 1);
        // HOST replaces the name only when the line gives no --mqtt-node, so rows that name a node
        // show it as it was read.
        const std::string nodo = a.nodo == nombre && linea.indexOf(QLatin1String("--mqtt-node")) < 0 ? "HOST" : a.nodo;
        // An empty authority file shows as "-" and the fixture's as FILE. Any other path gives
        // "?", which matches no row.
        visto = QStringLiteral("%1 %2 %3 %4 %5 %6:%7 %8 %9")
                    .arg(QString::fromStdString(a.host)).arg(a.puerto)
                    .arg(QString::fromStdString(a.grupo), QString::fromStdString(nodo),
                         a.cafile.empty() ? QStringLiteral("-") : QString::fromStdString(a.cafile) == fichero
                                                                      ? QStringLiteral("FILE") : QStringLiteral("?"),
                         QString::fromStdString(a.usuario), QString::fromStdString(a.contrasena))
                    .arg(a.historico_ms).arg(int(a.escritura));
    }
    QCOMPARE(visto, esperado);
}

// Where the spool goes: the data folder's, as the journal's, unless given.
void TstMqtt::spool_por_omision_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("home");
    // Either the spool's path or, when the line is refused, the error sentence.
    QTest::addColumn<QString>("esperado");
    // The file is named after the group and the node, g-n here, so edge nodes with different ids
    // get spools of their own.
    QTest::newRow("XDG_DATA_HOME") << "--mqtt b --mqtt-group g --mqtt-node n" << "/datos" << "/casa"
                                   << "/datos/ziral/mqtt/g-n.spool";
    QTest::newRow("HOME without XDG") << "--mqtt b --mqtt-node n" << "" << "/casa"
                                      << "/casa/.local/share/ziral/mqtt/ziral-n.spool";
    // A relative XDG_DATA_HOME is treated as if it were not set, so the path falls back to the one
    // under HOME.
    QTest::newRow("relative XDG ignored") << "--mqtt b --mqtt-node n" << "datos" << "/casa"
                                          << "/casa/.local/share/ziral/mqtt/ziral-n.spool";
    QTest::newRow("given") << "--mqtt b --mqtt-node n --mqtt-spool /otro/n.spool" << "/datos" << "/casa"
                           << "/otro/n.spool";
    // A path given by hand is kept exactly as written, relative ones included, and the data folder
    // plays no part.
    QTest::newRow("= form") << "--mqtt b --mqtt-node n --mqtt-spool=rel.spool" << "/datos" << "" << "rel.spool";
    QTest::newRow("without --mqtt") << "--mqtt-spool x.spool" << "/datos" << ""
                                    << "--mqtt-spool needs --mqtt HOST[:PORT]";
    QTest::newRow("no value") << "--mqtt b --mqtt-node n --mqtt-spool" << "/datos" << ""
                              << "--mqtt-spool needs a value: the backlog's file";
}

void TstMqtt::spool_por_omision()
{
    QFETCH(QString, linea);
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(QString, esperado);
    // Both buffers last until the function returns, as the globals point into them while the
    // options are read. An empty column becomes a null pointer, an unset variable.
    const QByteArray x = xdg.toUtf8(), h = home.toUtf8();
    xdg_de_prueba = xdg.isEmpty() ? nullptr : x.constData();
    home_de_prueba = home.isEmpty() ? nullptr : h.constData();
    std::vector<std::string> partes{"ziral"};
    for (const QString& p : linea.split(QLatin1Char(' ')))
        partes.push_back(p.toStdString());
    std::vector<const char*> argv;
    for (const std::string& p : partes)
        argv.push_back(p.c_str());
    OpcionesMqtt o;
    std::string error;
    const bool bien = opciones_leer_mqtt(static_cast<int>(argv.size()), argv.data(), o, error, carpetas_de_prueba);
    QCOMPARE(QString::fromStdString(bien ? o.ajustes.spool : error), esperado);
}

namespace {

// Index of the first text metric, or of the first one that is neither text nor Boolean, so the
// tests depend on no fixed position in the table. Gives -1 if there is none, which spool_vuelta
// checks before using it.
int metrica_de_tipo(bool es_texto)
{
    const auto& m = metricas_dispositivo();
    for (std::size_t i = 0; i < m.size(); ++i)
        if ((m[i].tipo == METRICA_STRING) == es_texto && m[i].tipo != METRICA_BOOLEAN)
            return static_cast<int>(i);
    return -1;
}

// The permission bits of a file, or -1 when it cannot be examined, a value that equals no mode.
int modo_de(const QString& ruta)
{
    struct stat st;
    return stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The text given on failure keeps an unreadable file from passing for an empty one.
std::string leer_todo(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

} // namespace

// What goes into the spool comes out the same after a restart: numbers at
// their limits, texts with what the line's own syntax uses.
void TstMqtt::spool_vuelta()
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so opening the spool has to create it.
    const std::string ruta = dir.filePath(QStringLiteral("sub/g-n.spool")).toStdString();
    const int numero = metrica_de_tipo(false), texto = metrica_de_tipo(true);
    QVERIFY(numero >= 0 && texto >= 0);
    std::vector<lote_guardado> escritos(3);
    escritos[0].utc_ms = 1767225600000;
    // The lowest value, together with a second change in the same batch; the next batch carries
    // the highest.
    escritos[0].cambios = {{numero, INT64_MIN}, {0, 1}};
    // An empty text must come back as an entry with no characters, not as a missing entry.
    escritos[0].textos = {{texto, ""}};
    escritos[1].utc_ms = 1767225600100;
    escritos[1].cambios = {{numero, INT64_MAX}};
    // Spaces, a comma, an equals sign, a hyphen, a line break and a letter outside ASCII, so a
    // spool that did not escape them would split or lose the text.
    escritos[1].textos = {{texto, "Atasco en la mesa 2, revisar = ya\nsegunda línea -"}};
    // This batch has a time and nothing else, and has to survive as well.
    escritos[2].utc_ms = 1767225600200;
    {
        // The inner block ends this holder's life, which gives the file up so that it can be
        // opened again below as after a restart.
        DepositoNodo d;
        std::vector<lote_guardado> leidos;
        std::string aviso, error;
        QVERIFY(d.abrir(ruta, "g", "n", leidos, aviso, error));
        QVERIFY2(d.activo() && aviso.empty() && leidos.empty(), aviso.c_str());
        QCOMPARE(modo_de(QString::fromStdString(ruta)), 0600);
        // The batch is passed by reference because anotar gives it its record number, which is
        // compared after the reopening.
        for (lote_guardado& l : escritos)
            d.anotar(l, aviso);
        QVERIFY2(aviso.empty(), aviso.c_str());
        // A second holder of the same file is refused while this one lives.
        DepositoNodo otro;
        std::vector<lote_guardado> nada;
        // The same path, group and node are used, so only the first holder can be the cause of the
        // refusal.
        QVERIFY(!otro.abrir(ruta, "g", "n", nada, aviso, error));
        QVERIFY2(error.find("is in use by another process") != std::string::npos, error.c_str());
    }
    DepositoNodo d;
    std::vector<lote_guardado> leidos;
    std::string aviso, error;
    QVERIFY(d.abrir(ruta, "g", "n", leidos, aviso, error));
    QVERIFY2(aviso.empty(), aviso.c_str());
    // Checked before the loop: a failure returns here, so the indexes below are valid for both
    // vectors.
    QCOMPARE(leidos.size(), escritos.size());
    for (std::size_t k = 0; k < leidos.size(); ++k) {
        QCOMPARE(leidos[k].registro, escritos[k].registro);
        QCOMPARE(leidos[k].utc_ms, escritos[k].utc_ms);
        QVERIFY(leidos[k].cambios == escritos[k].cambios);
        QVERIFY(leidos[k].textos == escritos[k].textos);
    }
    // Reading the batches back does not confirm them; all three still wait for recortar.
    QCOMPARE(d.pendientes(), std::uint64_t(3));
}

// Trimmed as confirmed: what is done with never comes back, the file is cut
// back to its header once nothing is pending, and written again whole when
// done-with lines pile up.
void TstMqtt::spool_recorte()
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("n.spool"));
    const std::string cabecera = DepositoNodo::cabecera("g", "n");
    // The caller owns the deposit and passes it in, so the file stays open for as long as the
    // caller's block lasts. Opening must succeed without any notice, even after a trim.
    auto abrir = [&](DepositoNodo& d, std::vector<lote_guardado>& leidos) {
        std::string aviso, error;
        QVERIFY(d.abrir(ruta.toStdString(), "g", "n", leidos, aviso, error));
        QVERIFY2(aviso.empty(), aviso.c_str());
    };
    // The time serves as the batch's label: the checks below tell by utc_ms which batches came
    // back.
    auto lote = [](std::uint64_t ms) {
        lote_guardado l;
        l.utc_ms = ms;
        l.cambios = {{0, static_cast<std::int64_t>(ms % 2)}};
        return l;
    };
    std::string aviso;
    {
        DepositoNodo d;
        std::vector<lote_guardado> leidos;
        abrir(d, leidos);
        for (std::uint64_t k = 1; k <= 3; ++k) {
            lote_guardado l = lote(k);
            d.anotar(l, aviso);
        }
        // Confirms every record up to and including number 2. Numbers start at 1 in a new file, so
        // only the third batch should remain.
        d.recortar(2, aviso);
    }
    {
        DepositoNodo d;
        std::vector<lote_guardado> leidos;
        abrir(d, leidos);
        QCOMPARE(leidos.size(), std::size_t(1));
        QCOMPARE(leidos[0].utc_ms, std::uint64_t(3));
        // Confirms the last pending batch by the number that came back from the file, which leaves
        // nothing pending.
        d.recortar(leidos[0].registro, aviso);
        QCOMPARE(leer_todo(ruta), cabecera);
        // Many batches, nearly all confirmed: the file holds the rest alone.
        std::uint64_t ultimo = 0;
        // The times run from 101 to 5100, while the record numbers are whatever anotar hands out,
        // which is why the last one is remembered.
        for (std::uint64_t k = 1; k <= 5000; ++k) {
            lote_guardado l = lote(100 + k);
            d.anotar(l, aviso);
            ultimo = l.registro;
        }
        // Confirms 4990 of the 5000 batches in one step and leaves the last 10.
        d.recortar(ultimo - 10, aviso);
        QVERIFY2(aviso.empty(), aviso.c_str());
        QCOMPARE(d.pendientes(), std::uint64_t(10));
        const std::string todo = leer_todo(ruta);
        // One line for the header and one for each of the 10 pending batches, so no confirmed
        // batch or done-with line is left in the file.
        QCOMPARE(std::count(todo.begin(), todo.end(), '\n'), 11L);
        QCOMPARE(modo_de(ruta), 0600);  // kept by the rewrite
        // Adds a batch after the rewrite, to show that the deposit goes on writing to the new file
        // and not to the one it replaced.
        lote_guardado l = lote(9999);
        d.anotar(l, aviso);
    }
    DepositoNodo d;
    std::vector<lote_guardado> leidos;
    abrir(d, leidos);
    // The 10 that were kept and the one added after the rewrite.
    QCOMPARE(leidos.size(), std::size_t(11));
    // With the first 4990 confirmed, the oldest one left is number 4991 of the loop, whose time is
    // 100 + 4991 = 5091.
    QCOMPARE(leidos.front().utc_ms, std::uint64_t(100 + 4991));
    QCOMPARE(leidos.back().utc_ms, std::uint64_t(9999));
}

// Sets up the application object before any test function runs; the windows that init creates need
// it.
QTEST_MAIN(TstMqtt)
#include "tst_mqtt.moc"
