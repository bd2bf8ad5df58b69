// The server's command-line options: read by their own function, and the
// program started with them (on the offscreen platform).

#include <QProcess>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "opciones_modbus.h"

namespace {

// A socket listening on a free loopback port, closed when it goes.
struct Escucha
{
    // Opened before the constructor's body runs, because members are initialised in the order they
    // are declared.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Stays 0 if the socket could not be bound, set to listen or asked for its address, so callers
    // check for a port above 0.
    int puerto = 0;

    Escucha()
    {
        // The zeroed address leaves the port at 0, which asks the kernel to pick a free one;
        // getsockname then reads back which port it gave.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 1) == 0
            && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
            puerto = ntohs(a.sin_port);
    }
    ~Escucha() { close(fd); }
};

// A loopback port that nothing listens on now.
int puerto_libre()
{
    // The temporary lives to the end of this statement: its port is copied out first, then its
    // destructor closes the socket, so the port is free again when the caller gets the number.
    return Escucha().puerto;
}

// What one run of the program left behind. The exit status counts only when acabo is true, so
// errores checks that first.
struct Salida
{
    bool acabo = false;
    int estado = -1;
    QString error;
};

// Runs the program to its end and collects its exit status and standard error. A run that opens a
// window instead of ending is killed after 30 seconds and comes back with acabo false.
Salida ejecutar(const QStringList& argumentos)
{
    QProcess p;
    p.setProgram(QStringLiteral(ZIRAL_PROGRAMA));
    p.setArguments(argumentos);
    p.setWorkingDirectory(QStringLiteral(ZIRAL_FUENTES));
    p.start();
    Salida s;
    s.acabo = p.waitForFinished(30000);
    if (!s.acabo) {
        p.kill();
        // Waits for the killed process to be gone, so that no QProcess is destroyed with its child
        // still running.
        p.waitForFinished();
    }
    s.estado = p.exitCode();
    s.error = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// Runs mbpoll once against the loopback port and returns all it printed. Values go after the host,
// where mbpoll takes them as data to write; with none it reads. The -0 option counts references
// from 0, and -1 polls a single time, without which mbpoll would go on until the timeout.
QString mbpoll(int puerto, const QStringList& argumentos, int* estado,
               const QStringList& valores = {})
{
    QProcess p;
    // Error messages and readings come back in one text, so the caller can search it for either.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("mbpoll"),
            QStringList{QStringLiteral("-m"), QStringLiteral("tcp"), QStringLiteral("-0"),
                        QStringLiteral("-1"), QStringLiteral("-p"), QString::number(puerto)}
                + argumentos + QStringList{QStringLiteral("127.0.0.1")} + valores);
    p.waitForFinished(30000);
    if (estado)
        *estado = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

} // namespace

class TstModbusPrograma : public QObject
{
    Q_OBJECT

private slots:
    void opciones_data();
    void opciones();
    void errores_data();
    void errores();
    void programa();
};

void TstModbusPrograma::opciones_data()
{
    // The order of the columns is the order in which each row below streams its values. For a
    // refused row only valen and error are compared; the values between them just fill their
    // columns.
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("valen");
    QTest::addColumn<bool>("activo");
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<int>("puerto");
    QTest::addColumn<bool>("escritura");
    QTest::addColumn<QString>("error");

    const QString lo = QStringLiteral("127.0.0.1");
    // Starts a row with its name and arguments and hands it back, so the other six values can be
    // streamed after the call.
    auto fila = [](const char* nombre, const QStringList& a) -> QTestData& {
        return QTest::newRow(nombre) << a;
    };
    fila("ninguna", {}) << true << false << lo << 0 << false << QString();
    // Options that do not belong to Modbus are neither taken nor refused, and leave the settings
    // at their defaults.
    fila("las de otros se dejan", {"-platform", "offscreen", "--lang", "es"})
        << true << false << lo << 0 << false << QString();
    fila("puerto", {"--modbus", "1502"}) << true << true << lo << 1502 << false << QString();
    fila("con =", {"--modbus=1502"}) << true << true << lo << 1502 << false << QString();
    fila("dirección y puerto", {"--modbus", "0.0.0.0:502"})
        << true << true << QStringLiteral("0.0.0.0") << 502 << false << QString();
    // 65535 is the highest port accepted, and the IPv6 row takes the lowest, 1; port 0 and port
    // 65536 are refused further down.
    fila("nombre", {"--modbus", "localhost:65535", "--modbus-write"})
        << true << true << QStringLiteral("localhost") << 65535 << true << QString();
    // The brackets only separate the address from the port: they are gone from the address that is
    // kept.
    fila("IPv6", {"--modbus-write", "--modbus=[::1]:1"})
        << true << true << QStringLiteral("::1") << 1 << true << QString();
    fila("entre otras", {"-platform", "offscreen", "--modbus", "1502", "-style", "fusion"})
        << true << true << lo << 1502 << false << QString();

    const QString puerto_malo = QStringLiteral("bad --modbus port");
    fila("sin valor", {"--modbus"}) << false << false << lo << 0 << false
                                    << QStringLiteral("--modbus needs a value");
    // An option that follows is not swallowed as the value, so the message is about the missing
    // value and not about a bad port.
    fila("seguida de otra opción", {"--modbus", "--modbus-write"})
        << false << false << lo << 0 << false << QStringLiteral("--modbus needs a value");
    fila("= vacío", {"--modbus="}) << false << false << lo << 0 << false << puerto_malo;
    fila("letras", {"--modbus", "abc"}) << false << false << lo << 0 << false << puerto_malo;
    fila("puerto 0", {"--modbus", "0"}) << false << false << lo << 0 << false << puerto_malo;
    fila("puerto 65536", {"--modbus", "65536"})
        << false << false << lo << 0 << false << puerto_malo;
    // The port must be digits alone: a sign or a trailing space is refused, though many number
    // parsers would let them pass.
    fila("signo", {"--modbus", "+1502"}) << false << false << lo << 0 << false << puerto_malo;
    fila("espacio", {"--modbus", "1502 "}) << false << false << lo << 0 << false << puerto_malo;
    fila("sin puerto", {"--modbus", "127.0.0.1:"})
        << false << false << lo << 0 << false << puerto_malo;
    fila("sin dirección", {"--modbus", ":1502"})
        << false << false << lo << 0 << false << QStringLiteral("bad --modbus value ':1502'");
    // Without brackets nothing tells where the address ends and the port begins, so the message
    // asks for them.
    fila("IPv6 sin corchetes", {"--modbus", "::1:1502"})
        << false << false << lo << 0 << false << QStringLiteral("in brackets");
    fila("IPv6 sin dos puntos", {"--modbus", "[::1]1502"})
        << false << false << lo << 0 << false << QStringLiteral("bad --modbus value");
    fila("escritura sola", {"--modbus-write"})
        << false << false << lo << 0 << false << QStringLiteral("--modbus-write needs --modbus");
    fila("dos veces", {"--modbus", "1502", "--modbus=1503"})
        << false << false << lo << 0 << false << QStringLiteral("--modbus is given twice");
    fila("escritura dos veces", {"--modbus", "1502", "--modbus-write", "--modbus-write"})
        << false << false << lo << 0 << false << QStringLiteral("--modbus-write is given twice");
    // An unknown option that starts like the Modbus ones is an error, unlike --lang above, so a
    // slip of the keyboard does not go unnoticed.
    fila("mal escrita", {"--modbus", "1502", "--modbus-writes"})
        << false << false << lo << 0 << false << QStringLiteral("unknown option '--modbus-writes'");
}

void TstModbusPrograma::opciones()
{
    QFETCH(QStringList, argumentos);
    QFETCH(bool, valen);
    QFETCH(bool, activo);
    QFETCH(QString, direccion);
    QFETCH(int, puerto);
    QFETCH(bool, escritura);
    QFETCH(QString, error);

    // All the strings are stored before any pointer to them is taken. Filling both vectors in one
    // loop would leave pointers dangling whenever textos grew and moved its strings.
    std::vector<std::string> textos{"ziral"};
    for (const QString& a : argumentos)
        textos.push_back(a.toStdString());
    std::vector<const char*> argv;
    for (const std::string& t : textos)
        argv.push_back(t.c_str());
    OpcionesModbus o;
    std::string mensaje;
    QCOMPARE(opciones_leer_modbus(int(argv.size()), argv.data(), o, mensaje), valen);
    if (!valen) {
        // The expected text need only be part of the message, so a row can give just the words
        // that matter. The settings are not looked at after a refusal.
        QVERIFY2(QString::fromStdString(mensaje).contains(error), mensaje.c_str());
        return;
    }
    QVERIFY(mensaje.empty());
    QCOMPARE(o.activo, activo);
    QCOMPARE(QString::fromStdString(o.direccion), direccion);
    QCOMPARE(o.puerto, puerto);
    QCOMPARE(o.escritura, escritura);
}

// A bad option or a port that cannot be had: one sentence on the standard
// error and no window (the program ends by itself); a missing value is a
// usage error, status 2, the others status 1.
void TstModbusPrograma::errores_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("estado");

    QTest::newRow("sin valor") << QStringList{QStringLiteral("--modbus")}
                               << QStringLiteral("ziral: --modbus needs a value") << 2;
    QTest::newRow("puerto malo") << QStringList{QStringLiteral("--modbus"), QStringLiteral("99999")}
                                 << QStringLiteral("ziral: bad --modbus port '99999'") << 1;
    QTest::newRow("escritura sola") << QStringList{QStringLiteral("--modbus-write")}
                                    << QStringLiteral("ziral: --modbus-write needs --modbus") << 1;
    QTest::newRow("dirección ajena")
        << QStringList{QStringLiteral("--modbus"), QStringLiteral("192.0.2.1:1502")}
        << QStringLiteral("ziral: cannot listen for Modbus TCP on 192.0.2.1:1502: ") << 1;
    // The %1 marks the row whose port is known only at run time; errores adds the missing value to
    // the arguments and puts the port in the message.
    QTest::newRow("puerto ocupado") << QStringList{QStringLiteral("--modbus")}
                                    << QStringLiteral("ziral: cannot listen for Modbus TCP on "
                                                      "127.0.0.1:%1: Address already in use.")
                                    << 1;
}

void TstModbusPrograma::errores()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, error);
    QFETCH(int, estado);

    // Lives until the test function returns, so its port is still taken while the program tries to
    // listen on it.
    Escucha ocupado;
    if (error.contains(QLatin1String("%1"))) {
        QVERIFY(ocupado.puerto > 0);
        argumentos << QStringLiteral("127.0.0.1:%1").arg(ocupado.puerto);
        error = error.arg(ocupado.puerto);
    }
    const Salida s = ejecutar(argumentos);
    QVERIFY2(s.acabo, "the program did not end by itself");
    QCOMPARE(s.estado, estado);
    QVERIFY2(s.error.startsWith(error), qPrintable(s.error));
    // One line break, at the very end and after a full stop: together with the start checked
    // above, this holds the output to a single sentence.
    QCOMPARE(s.error.count(QLatin1Char('\n')), 1);
    QVERIFY(s.error.endsWith(QLatin1String(".\n")));
}

// The program itself, serving: the store as it starts, writes refused
// before Start, and the log's address given on the command line.
void TstModbusPrograma::programa()
{
    const int puerto = puerto_libre();
    QVERIFY(puerto > 0);
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(ZIRAL_FUENTES));
    p.start(QStringLiteral(ZIRAL_PROGRAMA),
            {QStringLiteral("--modbus"), QStringLiteral("127.0.0.1:%1").arg(puerto),
             QStringLiteral("--modbus-write")});
    QVERIFY(p.waitForStarted());
    // A failed check returns from the function at once, so the server is stopped by this guard and
    // not by code at the end. It is declared after p and therefore runs before p is destroyed.
    const auto parar = qScopeGuard([&p] {
        p.terminate();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
    });

    // Serving once mbpoll gets an answer; the program may take a moment to start.
    QString entradas;
    // Any value but 0 will do: it lets the loop make its first attempt.
    int estado = -1;
    for (int intento = 0; intento < 100 && estado != 0; ++intento) {
        // Type 1 reads discrete inputs: 39 of them from reference 0, the number that the
        // comparison below adds up to.
        entradas = mbpoll(puerto, {QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-r"),
                                   QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("39")},
                          &estado);
        if (estado != 0)
            QThread::msleep(100);
    }
    QVERIFY2(estado == 0, qPrintable(entradas));
    QString leidos;
    // Takes the single digit from each line such as "[12]: 1". The multiline option makes ^ and $
    // match at every line, so mbpoll's other output is passed over.
    static const QRegularExpression linea(QStringLiteral(R"(^\[\d+\]:\s+(\d)\s*$)"),
                                          QRegularExpression::MultilineOption);
    for (auto m = linea.globalMatch(entradas); m.hasNext();)
        leidos += m.next().captured(1);
    // sensor off; marcha off, paro on, AUTO; fc1-fc17 off, fc21-fc26 on; motors and pushers off.
    QCOMPARE(leidos, QStringLiteral("0011") + QString(14, QLatin1Char('0')) +
                         QString(6, QLatin1Char('1')) + QString(15, QLatin1Char('0')));

    // Type 0 with a value writes a coil, here coil 0. The server was started with --modbus-write,
    // so the refusal comes from the simulation not having been started.
    const QString escritura =
        mbpoll(puerto, {QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-r"),
                        QStringLiteral("0")},
               &estado, {QStringLiteral("1")});
    QVERIFY2(estado != 0 && escritura.contains(QLatin1String("Illegal function")),
             qPrintable(escritura));
}

QTEST_MAIN(TstModbusPrograma)
#include "tst_modbus_programa.moc"
