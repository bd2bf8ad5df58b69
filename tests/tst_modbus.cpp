// The Modbus TCP server inside the program, spoken to by clients we did not
// write (Debian's pymodbus and mbpoll) while the test drives the scans, and
// by a fuzzer of our own on several connections.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "contadores.h"
#include "controltiempo.h"
#include "diario.h"
#include "filas_sqlite.h"
#include "datos.h"
#include "estados.h"
#include "enlace_modbus.h"
#include "escaneo.h"
#include "mainwindow.h"
#include "planta.h"
#include "vistasupervision.h"
#include "mapa_modbus.h"
#include "servidor_modbus.h"
#include "simTDdialog.h"
#include "ventanas.h"

namespace {

// --- The map as this test expects it, written apart from the server's own
// tables so that a wrong address there shows here.

struct Celda
{
    const char* nombre;
    int (*consultar)();
};

#define TST_CELDA(senal) {#senal, [] { return int(datos_consultar_##senal()); }}
#define TST_BINARIA(senal, on, off, inicial) TST_CELDA(senal),
const Celda kEntradas[] = {DATOS_BINARIAS(TST_BINARIA)};
#undef TST_BINARIA
const Celda kBobinas[] = {
    TST_CELDA(sensor_calidad), TST_CELDA(fc1), TST_CELDA(fc2), TST_CELDA(fc3),
    TST_CELDA(fc4), TST_CELDA(fc5), TST_CELDA(fc6), TST_CELDA(fc7),
    TST_CELDA(fc11), TST_CELDA(fc12), TST_CELDA(fc13), TST_CELDA(fc14),
    TST_CELDA(fc15), TST_CELDA(fc16), TST_CELDA(fc17), TST_CELDA(fc21),
    TST_CELDA(fc22), TST_CELDA(fc23), TST_CELDA(fc24), TST_CELDA(fc25),
    TST_CELDA(fc26),
};
const Celda kRegistros[] = {
    TST_CELDA(calidad), TST_CELDA(cnt1), TST_CELDA(cnt2), TST_CELDA(cnt3),
    TST_CELDA(cnt4), TST_CELDA(cnt5), TST_CELDA(cnt6), TST_CELDA(etapa_M1),
    TST_CELDA(etapa_APL1), TST_CELDA(etapa_APL2), TST_CELDA(etapa_APL3),
    TST_CELDA(etapa_APL4), TST_CELDA(etapa_APL5), TST_CELDA(etapa_APL6),
    TST_CELDA(etapa_DESCARTE), TST_CELDA(etapa_M2),
};
#undef TST_CELDA
static_assert(std::size(kEntradas) == 39 && std::size(kBobinas) == 21
                  && std::size(kRegistros) == 16,
              "the map's three tables");

// What a client must read, from the store and the view's totals as they are.
QList<int> esperadas_entradas()
{
    QList<int> v;
    for (const Celda& c : kEntradas)
        v.append(c.consultar() == DATOS_ON);
    return v;
}

QList<int> esperadas_bobinas()
{
    QList<int> v;
    for (const Celda& c : kBobinas)
        v.append(c.consultar() == DATOS_ON);
    return v;
}

QList<int> esperados_registros(std::uint32_t scans)
{
    QList<int> v;
    for (const Celda& c : kRegistros)
        v.append(c.consultar() & 0xFFFF);
    const contadores_tomas& a = contadores();
    for (int total : {a.num_PRIMERA, a.num_SEGUNDA, a.num_TERCERA, a.num_DESCARTE, a.num_TOTAL})
        v.append(total & 0xFFFF);
    v.append(int(scans & 0xFFFF));
    v.append(int(scans >> 16));
    v.append(estados_packml(estados().estado));
    v.append(estados().causa);
    v.append(datos_consultar_modo() == AUTO ? 1 : 3);
    return v;
}

QString bits(const QList<int>& v)
{
    QString s;
    for (int b : v)
        s += QChar(b ? '1' : '0');
    return s;
}

QList<int> lista(const QJsonValue& valores)
{
    QList<int> v;
    for (const QJsonValue& x : valores.toArray())
        v.append(x.toInt());
    return v;
}

// --- The clients.

QJsonArray pymodbus(int puerto, const QByteArray& operaciones)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(ZIRAL_FUENTES "/tests/modbus_cliente.py"), QString::number(puerto),
             QString::fromUtf8(operaciones)});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("pymodbus: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// mbpoll's values, one per "[address]: value" line (a register over 32767
// followed by its signed reading in brackets); with exit status and
// whatever it said on failure.
struct Mbpoll
{
    int estado = -1;
    QList<int> valores;
    QString salida;
};

Mbpoll mbpoll(int puerto, const QStringList& argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("mbpoll"),
            QStringList{QStringLiteral("-m"), QStringLiteral("tcp"), QStringLiteral("-0"),
                        QStringLiteral("-1"), QStringLiteral("-p"), QString::number(puerto)}
                + argumentos);
    Mbpoll r;
    if (!p.waitForFinished(60000))
        return r;
    r.estado = p.exitCode();
    r.salida = QString::fromUtf8(p.readAll());
    static const QRegularExpression linea(
        QStringLiteral(R"(^\[(\d+)\]:\s+(-?\d+)(?: \(-?\d+\))?\s*$)"),
        QRegularExpression::MultilineOption);
    for (auto m = linea.globalMatch(r.salida); m.hasNext();)
        r.valores.append(m.next().captured(2).toInt());
    return r;
}

Mbpoll mbpoll_leer(int puerto, const char* tabla, int n)
{
    return mbpoll(puerto, {QStringLiteral("-t"), QString::fromLatin1(tabla), QStringLiteral("-r"),
                           QStringLiteral("0"), QStringLiteral("-c"), QString::number(n),
                           QStringLiteral("127.0.0.1")});
}

// A raw request frame as hex: transaction 1, unit 1, the PDU given in hex.
QString trama(const char* pdu, int unidad = 1)
{
    const QByteArray cuerpo = QByteArray::fromHex(pdu);
    QByteArray t = QByteArray::fromHex("00010000");
    t.append(char((cuerpo.size() + 1) >> 8)).append(char((cuerpo.size() + 1) & 0xFF));
    t.append(char(unidad)).append(cuerpo);
    return QString::fromLatin1(t.toHex());
}

QByteArray json(std::initializer_list<QJsonObject> operaciones)
{
    QJsonArray a;
    for (const QJsonObject& o : operaciones)
        a.append(o);
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QJsonObject leer(const char* tabla, int dir, int n, int unidad = 1)
{
    return {{"op", tabla}, {"dir", dir}, {"n", n}, {"unidad", unidad}};
}

// A frame pymodbus will not build, sent over a plain socket of its own.
QJsonObject crudo(const char* pdu)
{
    return {{"op", "crudo"}, {"hex", trama(pdu)}};
}

QJsonObject excepcion(int funcion, int codigo)
{
    return {{"excepcion", codigo}, {"funcion", funcion}};
}

QString texto_log()
{
    return principal->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes"))->toPlainText();
}

// A scenario file in the folder, by name; its path, or nothing if it could
// not be written.
QString escribir_escenario(const QTemporaryDir& dir, const char* nombre, const char* texto)
{
    const QString fichero = dir.filePath(QString::fromLatin1(nombre));
    QFile f(fichero);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != qint64(qstrlen(texto)))
        return QString();
    return fichero;
}

// --- The fuzzer's plain sockets.

int conectar(int puerto)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(puerto));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

enum class Lectura { Respuesta, Cerrada, Plazo };

// One whole answer (header, then as many bytes as it says), or the close,
// within a generous time that only guards against a hang.
Lectura recibir(int fd, std::vector<uint8_t>& adu)
{
    adu.clear();
    std::size_t falta = 7;
    while (adu.size() < falta) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0)
            return Lectura::Plazo;
        uint8_t trozo[300];
        const ssize_t n = recv(fd, trozo, falta - adu.size(), 0);
        if (n <= 0)
            return Lectura::Cerrada;
        adu.insert(adu.end(), trozo, trozo + n);
        if (adu.size() >= 6 && falta == 7)
            falta = 6 + std::size_t((adu[4] << 8) | adu[5]);
    }
    return Lectura::Respuesta;
}

std::vector<uint8_t> adu(uint16_t tid, uint8_t unidad, const std::vector<uint8_t>& pdu)
{
    std::vector<uint8_t> t(7 + pdu.size());
    t[0] = uint8_t(tid >> 8);
    t[1] = uint8_t(tid);
    t[4] = uint8_t((pdu.size() + 1) >> 8);
    t[5] = uint8_t(pdu.size() + 1);
    t[6] = unidad;
    std::copy(pdu.begin(), pdu.end(), t.begin() + 7);
    return t;
}

// The scans the test has begun and finished, as the fuzzing threads see them.
struct Scans
{
    std::atomic<int> empezados{0};
    std::atomic<int> acabados{0};
};

// An acknowledged coil write: its value, and the scans it can have been
// applied in. Sent after scan `primero` - 1 had finished, so not before
// scan `primero`; acknowledged (so queued) before scan `ultimo` began, so
// applied by its end.
struct Aceptada
{
    int valor;
    int primero, ultimo;
};

// What one fuzzing connection did.
struct Informe
{
    int tramas = 0;
    std::vector<std::string> fallos;
    // Per coil, this connection's acknowledged writes, in order.
    std::vector<std::vector<Aceptada>> aceptadas = std::vector<std::vector<Aceptada>>(MAPA_BOBINAS);
};

// A fuzzing client: random, malformed, cut and valid frames, one at a time,
// each answer checked for its shape. A writer (primera >= 0) also sends
// valid coil writes, only to its own block of coils, and records those the
// server acknowledged.
void fuzzear(int puerto, unsigned semilla, int tramas, int primera, int ultima, const Scans& scans,
             Informe& informe)
{
    // A writer's values come in runs, so that a value no write gave stands
    // out in the scans' trace.
    std::vector<int> fase(MAPA_BOBINAS, 0);
    std::mt19937 azar(semilla);
    auto uno = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    auto fallo = [&](const std::string& que) {
        if (informe.fallos.size() < 20)
            informe.fallos.push_back("trama " + std::to_string(informe.tramas) + ": " + que);
    };
    int fd = -1;
    uint16_t tid = 0;
    std::vector<uint8_t> respuesta;
    while (informe.tramas < tramas) {
        if (fd < 0 && (fd = conectar(puerto)) < 0) {
            fallo("no connection");
            return;
        }
        ++informe.tramas;
        ++tid;
        const uint8_t unidad = uint8_t(uno(0, 255));
        const int clase = uno(0, primera >= 0 ? 9 : 7);
        std::vector<uint8_t> pdu;
        int esperada = -1; // exception code the answer must carry; 0 a normal answer
        bool escritura = false;

        if (clase <= 2) { // a read, in or out of the map
            const uint8_t f = std::array<uint8_t, 3>{1, 2, 4}[std::size_t(uno(0, 2))];
            const int tabla = f == 1 ? MAPA_BOBINAS : f == 2 ? MAPA_ENTRADAS : MAPA_REGISTROS;
            const int d = uno(0, 1) ? uno(0, tabla - 1) : uno(0, 65535);
            const int n = uno(0, 3) ? uno(1, tabla) : uno(0, 3000);
            pdu = {f, uint8_t(d >> 8), uint8_t(d), uint8_t(n >> 8), uint8_t(n)};
            const int limite = f == 4 ? 125 : 2000;
            esperada = n < 1 || n > limite ? 3 : d + n > tabla ? 2 : 0;
        } else if (clase <= 4) { // any other function, any body
            uint8_t f;
            do
                f = uint8_t(uno(0, 255));
            while (f == 1 || f == 2 || f == 4 || f == 5 || f == 15);
            pdu.push_back(f);
            for (int i = uno(0, 40); i > 0; --i)
                pdu.push_back(uint8_t(uno(0, 255)));
            esperada = 1;
        } else if (clase == 5) { // cut short, then the connection goes
            std::vector<uint8_t> t = adu(tid, unidad, {1, 0, 0, 0, uint8_t(uno(1, 21))});
            t.resize(std::size_t(uno(1, int(t.size()) - 1)));
            send(fd, t.data(), t.size(), MSG_NOSIGNAL);
            close(fd);
            fd = -1;
            continue;
        } else if (clase == 6) { // a header that is not Modbus TCP: dropped
            std::vector<uint8_t> t = adu(tid, unidad, {1, 0, 0, 0, 1});
            if (uno(0, 1))
                t[2] = uint8_t(uno(1, 255));
            else
                t[5] = uint8_t(std::array<int, 3>{0, 1, 255}[std::size_t(uno(0, 2))]);
            send(fd, t.data(), t.size(), MSG_NOSIGNAL);
            if (recibir(fd, respuesta) != Lectura::Cerrada)
                fallo("a bad header did not close the connection");
            close(fd);
            fd = -1;
            continue;
        } else if (clase == 7) { // bytes at random, then the connection goes
            std::vector<uint8_t> t(std::size_t(uno(1, 300)));
            for (uint8_t& b : t)
                b = uint8_t(uno(0, 255));
            send(fd, t.data(), t.size(), MSG_NOSIGNAL);
            close(fd);
            fd = -1;
            continue;
        } else if (clase == 8) { // a malformed write on its own coils
            const int d = uno(primera, ultima);
            switch (uno(0, 3)) {
            case 0: // a value other than FF00 or 0000
                pdu = {5, 0, uint8_t(d), uint8_t(uno(1, 254)), uint8_t(uno(1, 255))};
                esperada = 3;
                break;
            case 1: // a byte count that does not fit the quantity
                pdu = {15, 0, uint8_t(d), 0, 1, uint8_t(uno(2, 4)), 1, 0, 0, 0};
                pdu.resize(6 + pdu[5]);
                esperada = 3;
                break;
            case 2: // quantity 0
                pdu = {15, 0, uint8_t(d), 0, 0, 0};
                esperada = 3;
                break;
            default: { // past the last coil
                const int n = MAPA_BOBINAS + 1 - d;
                pdu = {15, 0, uint8_t(d), 0, uint8_t(n), uint8_t((n + 7) / 8)};
                pdu.resize(pdu.size() + std::size_t((n + 7) / 8));
                esperada = 2;
                break;
            }
            }
        } else { // a valid write on its own coils
            const int d = uno(primera, ultima);
            const int n = uno(0, 1) ? 0 : uno(1, ultima - d + 1);
            for (int i = d; i < d + std::max(n, 1); ++i)
                if (uno(0, 15) == 0)
                    fase[std::size_t(i)] ^= 1;
            if (n == 0) {
                pdu = {5, 0, uint8_t(d), uint8_t(fase[std::size_t(d)] ? 0xFF : 0), 0};
            } else {
                pdu = {15, 0, uint8_t(d), 0, uint8_t(n), uint8_t((n + 7) / 8)};
                pdu.resize(pdu.size() + std::size_t((n + 7) / 8));
                for (int i = 0; i < n; ++i)
                    pdu[std::size_t(6 + i / 8)] |= uint8_t(fase[std::size_t(d + i)] << (i % 8));
            }
            esperada = 0;
            escritura = true;
        }

        const std::vector<uint8_t> t = adu(tid, unidad, pdu);
        const int primero = scans.acabados + 1;
        if (send(fd, t.data(), t.size(), MSG_NOSIGNAL) != ssize_t(t.size())) {
            fallo("send failed");
            close(fd);
            fd = -1;
            continue;
        }
        const Lectura l = recibir(fd, respuesta);
        if (l != Lectura::Respuesta) {
            fallo(l == Lectura::Plazo ? "no answer" : "the server hung up on a whole frame");
            close(fd);
            fd = -1;
            continue;
        }
        if (respuesta[0] != t[0] || respuesta[1] != t[1] || respuesta[2] || respuesta[3]
            || respuesta[6] != unidad) {
            fallo("answer header does not match the request");
            continue;
        }
        const uint8_t f = respuesta[7];
        if (esperada == 0 && f != pdu[0])
            fallo("expected a normal answer to function " + std::to_string(pdu[0])
                  + ", got exception " + std::to_string(respuesta.size() > 8 ? respuesta[8] : -1));
        if (esperada > 0
            && (f != (pdu[0] | 0x80) || respuesta.size() != 9 || respuesta[8] != esperada))
            fallo("expected exception " + std::to_string(esperada) + " to function "
                  + std::to_string(pdu[0]));
        if (escritura && f == pdu[0]) {
            const int d = pdu[2];
            const int ultimo = scans.empezados + 1;
            const int n = pdu[0] == 5 ? 1 : pdu[4];
            for (int i = 0; i < n; ++i) {
                const int valor = pdu[0] == 5 ? pdu[3] == 0xFF : (pdu[6 + i / 8] >> (i % 8)) & 1;
                informe.aceptadas[std::size_t(d + i)].push_back({valor, primero, ultimo});
            }
        }
    }
    if (fd >= 0)
        close(fd);
}

// Clients that keep trickling bytes of a request they never finish, one byte
// each per round: a header that announces 254 more bytes, then those bytes
// one at a time (so fewer than 260 rounds never finish it). Returns how many
// the server closed within `rondas` rounds of `pausa_ms`.
int gotear_hasta_el_cierre(int puerto, int clientes, int rondas, int pausa_ms)
{
    const std::vector<uint8_t> cabecera{0, 1, 0, 0, 0, 254, 1};
    std::vector<int> fds;
    std::vector<std::size_t> enviados;
    for (int i = 0; i < clientes; ++i) {
        fds.push_back(conectar(puerto));
        enviados.push_back(0);
    }
    int cerrados = 0;
    for (int ronda = 0; ronda < rondas && cerrados < clientes; ++ronda) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] < 0)
                continue;
            const uint8_t octeto = enviados[i] < cabecera.size() ? cabecera[enviados[i]] : 0;
            if (send(fds[i], &octeto, 1, MSG_NOSIGNAL) == 1)
                ++enviados[i];
        }
        std::vector<pollfd> p;
        for (int fd : fds)
            p.push_back({fd, POLLIN, 0});
        poll(p.data(), p.size(), pausa_ms);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            uint8_t basura[16];
            if (fds[i] >= 0 && p[i].revents && recv(fds[i], basura, sizeof basura, 0) <= 0) {
                close(fds[i]);
                fds[i] = -1;
                ++cerrados;
            }
        }
    }
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
    return cerrados;
}

// Every store cell that no coil write may move while the line is stopped:
// all but the playable inputs and the quality the inspection draws.
QList<int> celdas_quietas()
{
    QList<int> v;
    for (const Celda& c : kEntradas) {
        bool jugable = false;
        for (const Celda& b : kBobinas)
            jugable = jugable || qstrcmp(b.nombre, c.nombre) == 0;
        if (!jugable)
            v.append(c.consultar());
    }
    for (const Celda& c : kRegistros)
        if (qstrcmp(c.nombre, "calidad") != 0)
            v.append(c.consultar());
    return v;
}

} // namespace

class TstModbus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mapa();
    void mapaDelReadme();
    void lectura_data();
    void lectura();
    void contadorScans();
    void escritura_data();
    void escritura();
    void escrituraVistaYPanel();
    void escrituraTrasStop();
    void escrituraInterrumpida_data();
    void escrituraInterrumpida();
    void escrituraDuranteReproduccion_data();
    void escrituraDuranteReproduccion();
    void contadorTrasArranqueEnFrio_data();
    void contadorTrasArranqueEnFrio();
    void excepciones_data();
    void excepciones();
    void desconexion_data();
    void desconexion();
    void silencio();
    void limiteClientes();
    void clientesLentos_data();
    void clientesLentos();
    void silencioDesdeLaUltimaPeticion();
    void ocupado();
    void antesDeLaPrimeraFoto();
    void fuzz();
    void inundacionUnaFilaPorPeticion();
    void escrituraEnModoPlanta();
    void salidaConEscriturasPendientes_data();
    void salidaConEscriturasPendientes();
    void sinDescriptores_data();
    void sinDescriptores();

private:
    void arrancar(bool escritura, int silencio_ms = 60000, std::size_t cola = 8192,
                  int trama_ms = 5000);
    void permitir(bool iniciada, bool manu);
    void operar(const QStringList& pasos);

    std::unique_ptr<ServidorModbus> servidor;
    std::unique_ptr<EnlaceModbus> enlace;
    int puerto = 0;
};

void TstModbus::init()
{
    ventanas_crear();
    ventanas_parar_timers();
}

void TstModbus::cleanup()
{
    enlace.reset();
    servidor.reset();
    ventanas_destruir();
}

void TstModbus::arrancar(bool escritura, int silencio_ms, std::size_t cola, int trama_ms)
{
    enlace.reset();
    servidor.reset();
    ServidorModbus::Ajustes a;
    a.puerto = 0;
    a.silencio_max_ms = silencio_ms;
    a.trama_max_ms = trama_ms;
    a.max_escrituras = cola;
    servidor = std::make_unique<ServidorModbus>(a);
    std::string error;
    QVERIFY2(servidor->iniciar(error), error.c_str());
    puerto = servidor->puerto();
    QVERIFY(puerto > 0);
    enlace = std::make_unique<EnlaceModbus>(*servidor, *principal, escritura);
}

// The conditions under which writes are taken, then one scan so that the
// snapshot carries them.
void TstModbus::permitir(bool iniciada, bool manu)
{
    if (iniciada)
        ventanas_accion("actionIconStart");
    datos_almacenar_modo(manu ? MANU : AUTO);
    ventanas_scan();
}

// The operator's commands and the time control's, by name.
void TstModbus::operar(const QStringList& pasos)
{
    ControlTiempo& tiempo = principal->tiempo();
    for (const QString& paso : pasos) {
        if (paso == QLatin1String("stop"))
            ventanas_accion("actionIconStop");
        else if (paso == QLatin1String("start"))
            ventanas_accion("actionIconStart");
        else if (paso == QLatin1String("modo"))
            ventanas_pulsar(principal, "btModo");
        else if (paso == QLatin1String("pausa"))
            tiempo.controltiempo_pausar(true);
        else if (paso == QLatin1String("grabar"))
            QVERIFY(tiempo.controltiempo_grabar());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + paso));
    }
}

void TstModbus::mapa()
{
    for (int i = 0; i < MAPA_ENTRADAS; ++i)
        QCOMPARE(mapa_nombre_entrada(i), kEntradas[i].nombre);
    for (int i = 0; i < MAPA_BOBINAS; ++i)
        QCOMPARE(mapa_nombre_bobina(i), kBobinas[i].nombre);
    for (int i = 0; i < MAPA_REGISTROS_ALMACEN; ++i)
        QCOMPARE(mapa_nombre_registro(i), kRegistros[i].nombre);
    QCOMPARE(mapa_nombre_registro(16), "PRIMERA");
    QCOMPARE(mapa_nombre_registro(20), "TOTAL");
    QCOMPARE(mapa_nombre_registro(23), "state");
    QVERIFY(mapa_nombre_registro(26) == nullptr);
    QVERIFY(mapa_nombre_bobina(21) == nullptr);
    QVERIFY(mapa_nombre_entrada(39) == nullptr);

    arrancar(false);
    QVERIFY(texto_log().contains(
        QStringLiteral("Servidor Modbus TCP en 127.0.0.1:%1: solo lectura").arg(puerto)));
}

// The README's table of the map names, address by address, the cells the
// server serves, and covers every address of the three tables once.
void TstModbus::mapaDelReadme()
{
    QFile readme(QStringLiteral(ZIRAL_FUENTES "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString texto = QString::fromUtf8(readme.readAll());
    const qsizetype inicio = texto.indexOf(QLatin1String("| Table | Address | Cell | Value |"));
    QVERIFY(inicio >= 0);

    struct Tabla
    {
        const char* titulo;
        const char* (*nombre)(int);
        int celdas;
        QList<int> vistas;
    };
    Tabla tablas[] = {{"Discrete inputs", mapa_nombre_entrada, MAPA_ENTRADAS, {}},
                      {"Coils", mapa_nombre_bobina, MAPA_BOBINAS, {}},
                      {"Input registers", mapa_nombre_registro, MAPA_REGISTROS, {}}};
    Tabla* tabla = nullptr;
    static const QRegularExpression numerada(QStringLiteral(R"(^(\D+?)(\d+)$)"));
    const QStringList lineas = texto.mid(inicio).split(QLatin1Char('\n'));
    for (qsizetype n = 2; n < lineas.size() && lineas[n].startsWith(QLatin1Char('|')); ++n) {
        const QStringList c = lineas[n].split(QLatin1Char('|'));
        QVERIFY2(c.size() == 6, qPrintable(lineas[n]));
        for (Tabla& t : tablas)
            if (c[1].trimmed().startsWith(QLatin1String(t.titulo)))
                tabla = &t;
        QVERIFY2(tabla, qPrintable(lineas[n]));

        QList<int> direcciones;
        for (const QString& d : c[2].split(QLatin1Char(','))) {
            const QStringList extremos = d.trimmed().split(QLatin1Char('-'));
            for (int a = extremos.first().toInt(); a <= extremos.last().toInt(); ++a)
                direcciones.append(a);
        }
        QStringList nombres;
        const QString celda = c[3].trimmed().remove(QLatin1Char('`'));
        if (celda.contains(QLatin1String(" ... "))) {
            const QStringList extremos = celda.split(QLatin1String(" ... "));
            const auto a = numerada.match(extremos.first()), b = numerada.match(extremos.last());
            QVERIFY2(a.hasMatch() && b.hasMatch() && a.captured(1) == b.captured(1),
                     qPrintable(celda));
            for (int i = a.captured(2).toInt(); i <= b.captured(2).toInt(); ++i)
                nombres.append(a.captured(1) + QString::number(i));
        } else {
            nombres = celda.split(QLatin1String(", "));
        }
        if (nombres.size() == 1)
            while (nombres.size() < direcciones.size())
                nombres.append(nombres.first());
        QVERIFY2(nombres.size() == direcciones.size(), qPrintable(lineas[n]));
        for (qsizetype i = 0; i < direcciones.size(); ++i) {
            QCOMPARE(QString::fromLatin1(tabla->nombre(direcciones[i])), nombres[i]);
            tabla->vistas.append(direcciones[i]);
        }
    }
    for (const Tabla& t : tablas) {
        QList<int> todas;
        for (int a = 0; a < t.celdas; ++a)
            todas.append(a);
        QCOMPARE(t.vistas, todas);
    }
}

// A scripted session, then every table read by both clients and compared
// with the store and the view's totals.
void TstModbus::lectura_data()
{
    QTest::addColumn<int>("guion");
    QTest::newRow("arranque") << 0;
    QTest::newRow("linea en marcha") << 1;
    QTest::newRow("azulejo en el apilador 1") << 2;
    QTest::newRow("pilas, etapas y totales grandes") << 3;
}

void TstModbus::lectura()
{
    QFETCH(int, guion);
    arrancar(true);
    if (guion >= 1) {
        ventanas_arrancar_linea();
        ventanas_scan(3);
    }
    if (guion == 2) {
        ventanas_pulsar(principal, "btModo");
        ventanas_pulsar(td, "pbP00"); // the tile at the inspection point
        ventanas_scan(2);
        ventanas_pulsar(td, "pbP00");
        ventanas_scan(5);
        datos_almacenar_calidad(CALIDAD_1);
        ventanas_pulsar(td, "pbP01"); // in front of stacker 1
        ventanas_scan(2);
        QCOMPARE(datos_consultar_etapa_APL1(), 11);
        QCOMPARE(datos_consultar_ext1(), EXT1_ON);
    }
    if (guion == 3) {
        datos_almacenar_cnt3(10);
        datos_almacenar_cnt6(7);
        datos_almacenar_calidad(DESCARTE);
        datos_almacenar_fc17(FC17_ON);
        contadores_tomas tomas;
        tomas.num_APL1 = 40000;
        tomas.num_APL2 = 30000; // PRIMERA 70000 wraps to 4464
        tomas.num_APL5 = 12;
        tomas.num_DESCARTE = 65535;
        contadores_restaurar(tomas);
        ventanas_scan();
    }

    const QJsonArray r = pymodbus(
        puerto, json({leer("bobinas", 0, 21), leer("entradas", 0, 39), leer("registros", 0, MAPA_REGISTROS)}));
    QCOMPARE(r.size(), 3);
    QCOMPARE(bits(lista(r[0][QStringLiteral("valores")])), bits(esperadas_bobinas()));
    QCOMPARE(bits(lista(r[1][QStringLiteral("valores")])), bits(esperadas_entradas()));
    QCOMPARE(lista(r[2][QStringLiteral("valores")]),
             esperados_registros(uint32_t(escaneo_total())));

    const Mbpoll bobinas = mbpoll_leer(puerto, "0", 21);
    const Mbpoll entradas = mbpoll_leer(puerto, "1", 39);
    const Mbpoll registros = mbpoll_leer(puerto, "3", MAPA_REGISTROS);
    QVERIFY2(bobinas.estado == 0, qPrintable(bobinas.salida));
    QCOMPARE(bits(bobinas.valores), bits(esperadas_bobinas()));
    QCOMPARE(bits(entradas.valores), bits(esperadas_entradas()));
    QVERIFY2(registros.valores.size() == MAPA_REGISTROS, qPrintable(registros.salida));
    QCOMPARE(registros.valores, esperados_registros(uint32_t(escaneo_total())));
    if (guion == 3) {
        QCOMPARE(registros.valores[16], 70000 - 65536);
        QCOMPARE(registros.valores[19], 65535);
    }
}

// The scan counter's two words, low first, across the 16-bit boundary.
void TstModbus::contadorScans()
{
    arrancar(false);
    const long long antes = escaneo_total();
    while (escaneo_total() % 65536 != 65530)
        escaneo_regulacion();
    ventanas_scan(8);
    const long long n = escaneo_total();
    QVERIFY(n > antes && n % 65536 == 2);
    const QJsonArray r = pymodbus(puerto, json({leer("registros", 21, 2)}));
    QCOMPARE(lista(r[0][QStringLiteral("valores")]), (QList<int>{2, int(n / 65536)}));
    const Mbpoll m = mbpoll(puerto, {QStringLiteral("-t"), QStringLiteral("3:int"),
                                     QStringLiteral("-r"), QStringLiteral("21"),
                                     QStringLiteral("127.0.0.1")});
    QVERIFY2(m.estado == 0, qPrintable(m.salida));
    QCOMPARE(m.valores, QList<int>{int(n)}); // mbpoll's 32-bit integers: low word first
}

// Writes accepted and refused: the answers, the store untouched until the
// next scan, and the coils after it.
void TstModbus::escritura_data()
{
    QTest::addColumn<bool>("habilitada");
    QTest::addColumn<bool>("iniciada");
    QTest::addColumn<bool>("manu");
    QTest::addColumn<QByteArray>("operaciones");
    QTest::addColumn<QByteArray>("respuestas");
    QTest::addColumn<QString>("despues");

    const QString reposo = QStringLiteral("000000000000000111111");
    const QJsonObject ok{{"ok", 1}};
    auto bobina = [](int dir, bool valor, int unidad = 1) {
        return QJsonObject{{"op", "escribir_bobina"}, {"dir", dir}, {"valor", valor},
                           {"unidad", unidad}};
    };
    auto bobinas = [](int dir, QJsonArray valores) {
        return QJsonObject{{"op", "escribir_bobinas"}, {"dir", dir}, {"valores", valores}};
    };

    QTest::newRow("una bobina")
        << true << true << true << json({bobina(0, true)}) << json({ok})
        << QStringLiteral("100000000000000111111");
    QTest::newRow("varias bobinas, y las de arriba a OFF")
        << true << true << true << json({bobinas(1, {1, 0, 1}), bobinas(15, {0, 1, 0, 0, 1, 0})})
        << json({ok, ok}) << QStringLiteral("010100000000000010010");
    QTest::newRow("en el orden de llegada")
        << true << true << true
        << json({bobina(5, true), bobina(5, false), bobina(6, false), bobina(6, true),
                 bobinas(7, {1, 1}), bobina(8, false)})
        << json({ok, ok, ok, ok, ok, ok}) << QStringLiteral("000000110000000111111");
    QTest::newRow("cualquier unidad")
        << true << true << true << json({bobina(0, true, 0), bobina(20, false, 255)})
        << json({ok, ok}) << QStringLiteral("100000000000000111110");
    QTest::newRow("sin --modbus-write")
        << false << true << true << json({bobina(0, true), bobinas(0, {1, 1})})
        << json({excepcion(0x85, 1), excepcion(0x8F, 1)}) << reposo;
    QTest::newRow("simulación parada")
        << true << false << true << json({bobina(1, true), bobinas(1, {1})})
        << json({excepcion(0x85, 1), excepcion(0x8F, 1)}) << reposo;
    QTest::newRow("selector en AUTO")
        << true << true << false << json({bobina(1, true), bobinas(1, {1})})
        << json({excepcion(0x85, 1), excepcion(0x8F, 1)}) << reposo;
    QTest::newRow("fuera del mapa: MARCHA, PARO y el selector no son bobinas")
        << true << true << true
        << json({bobina(21, true), bobinas(19, {1, 1, 1}), bobina(0xFFFF, true)})
        << json({excepcion(0x85, 2), excepcion(0x8F, 2), excepcion(0x85, 2)}) << reposo;
    QTest::newRow("registros de retención: no hay")
        << true << true << true
        << json({{{"op", "escribir_registro"}, {"dir", 0}, {"valor", 1}},
                 {{"op", "escribir_registros"}, {"dir", 0}, {"valores", QJsonArray{1, 2}}},
                 leer("retencion", 0, 1)})
        << json({excepcion(0x86, 1), excepcion(0x90, 1), excepcion(0x83, 1)}) << reposo;
}

void TstModbus::escritura()
{
    QFETCH(bool, habilitada);
    QFETCH(bool, iniciada);
    QFETCH(bool, manu);
    QFETCH(QByteArray, operaciones);
    QFETCH(QByteArray, respuestas);
    QFETCH(QString, despues);

    arrancar(habilitada);
    permitir(iniciada, manu);
    const QString antes = bits(esperadas_bobinas());
    const int marcha = datos_consultar_marcha(), paro = datos_consultar_paro();

    const QJsonArray r = pymodbus(puerto, operaciones);
    QCOMPARE(QJsonDocument(r).toJson(QJsonDocument::Compact), respuestas);
    QCOMPARE(bits(esperadas_bobinas()), antes); // nothing until the next scan
    ventanas_scan();
    QCOMPARE(bits(esperadas_bobinas()), despues);
    QCOMPARE(int(datos_consultar_marcha()), marcha);
    QCOMPARE(int(datos_consultar_paro()), paro);
    QCOMPARE(datos_consultar_modo(), manu ? MANU : AUTO);

    // And the next read sees the new snapshot.
    const QJsonArray l = pymodbus(puerto, json({leer("bobinas", 0, 21)}));
    QCOMPARE(bits(lista(l[0][QStringLiteral("valores")])), despues);
}

// A write shows on the view and on the DAQ card panel at their next refresh,
// as a click on the panel would.
void TstModbus::escrituraVistaYPanel()
{
    CarpetaImgPrueba carpeta;
    arrancar(true);
    ventanas_accion("actionIconStart");
    ventanas_pulsar(principal, "btModo");
    ventanas_scan();
    ventanas_refrescar_tarjeta();
    auto* p01 = td->findChild<QPushButton*>(QStringLiteral("pbP01"));
    QVERIFY(CarpetaImgPrueba::muestra(p01->icon(), "led_rojo.png"));
    QVERIFY(!ventanas_elementos().img_fc1->isVisible());

    const QJsonArray r =
        pymodbus(puerto, json({{{"op", "escribir_bobina"}, {"dir", 1}, {"valor", true}}}));
    QCOMPARE(r[0][QStringLiteral("ok")].toInt(), 1);
    ventanas_scan();
    QVERIFY(ventanas_elementos().img_fc1->isVisible());
    ventanas_refrescar_tarjeta();
    QVERIFY(CarpetaImgPrueba::muestra(p01->icon(), "led_verde.png"));

    // The panel's own click plays the same input back.
    ventanas_pulsar(td, "pbP01");
    ventanas_scan();
    const QJsonArray l = pymodbus(puerto, json({leer("bobinas", 1, 1)}));
    QCOMPARE(lista(l[0][QStringLiteral("valores")]), QList<int>{0});
}

// In plant mode a coil written is forced over the plant, with the client as
// its source, and the panel shows it forced.
void TstModbus::escrituraEnModoPlanta()
{
    arrancar(true);
    principal->fijar_planta(true, diario_panel());
    ventanas_accion("actionIconStart");
    ventanas_pulsar(principal, "btModo");
    ventanas_scan();
    QVERIFY(!planta_forzada(CELDA_fc3));
    const QJsonArray r = pymodbus(
        puerto, json({{{"op", "escribir_bobinas"}, {"dir", 0}, {"valores", QJsonArray{0, 0, 0, 1}}}}));
    QCOMPARE(r[0][QStringLiteral("ok")].toInt(), 1);
    ventanas_scan();
    for (const int celda : {int(CELDA_sensor_calidad), int(CELDA_fc1), int(CELDA_fc2), int(CELDA_fc3)}) {
        QVERIFY(planta_forzada(celda));
        QCOMPARE(planta_origen_forzado(celda).tipo, ORIGEN_MODBUS);
    }
    QCOMPARE(planta_valor_forzado(CELDA_fc3), int(DATOS_ON));
    QCOMPARE(planta_valor_forzado(CELDA_fc1), int(DATOS_OFF));
    ventanas_scan(5);
    QCOMPARE(datos_consultar_fc3(), FC3_ON);
    ventanas_refrescar_tarjeta();
    auto* p03 = td->findChild<QPushButton*>(QStringLiteral("pbP03"));
    QVERIFY2(p03->accessibleDescription().contains(QStringLiteral("Forzada a ON por un cliente Modbus")),
             qPrintable(p03->accessibleDescription()));
    principal->fijar_planta(false, diario_panel());
    QVERIFY(!planta_forzada(CELDA_fc3));
}

// Accepted, then the operator stops the simulation before the next scan:
// the write no longer plays the machine, and the log says so.
void TstModbus::escrituraTrasStop()
{
    arrancar(true);
    permitir(true, true);
    const QJsonArray r = pymodbus(
        puerto, json({{{"op", "escribir_bobinas"}, {"dir", 0}, {"valores", QJsonArray{1, 1}}}}));
    QCOMPARE(r[0][QStringLiteral("ok")].toInt(), 1);
    ventanas_accion("actionIconStop");
    ventanas_scan();
    QCOMPARE(datos_consultar_sensor_calidad(), SENSOR_OFF);
    QCOMPARE(datos_consultar_fc1(), FC1_OFF);
    QVERIFY(texto_log().contains(QStringLiteral(
        "Modbus: escrituras descartadas (2): la simulación está parada o el selector en AUTO")));
    // And with the simulation stopped the server refuses the next one itself.
    const QJsonArray s =
        pymodbus(puerto, json({{{"op", "escribir_bobina"}, {"dir", 0}, {"valor", true}}}));
    QCOMPARE(QJsonDocument(s).toJson(QJsonDocument::Compact), json({excepcion(0x85, 1)}));
}

// A write accepted, then, before the scan that would apply it, the state
// that allowed it left and come back: Stop and Start, the selector out of
// MANU and back, a cold start (Record) and back. The state is the allowing
// one again at that scan, yet the write was taken under the one left: it
// is dropped, and the log says so. The next write is applied as usual.
void TstModbus::escrituraInterrumpida_data()
{
    QTest::addColumn<QStringList>("antes");
    QTest::addColumn<QStringList>("despues");
    QTest::addColumn<bool>("aplicada");

    const QStringList nada;
    QTest::newRow("sin interrupción") << nada << nada << true;
    QTest::newRow("en pausa, sin interrupción") << QStringList{"pausa"} << nada << true;
    QTest::newRow("Stop y Start") << nada << QStringList{"stop", "start"} << false;
    QTest::newRow("AUTO y MANU") << nada << QStringList{"modo", "modo"} << false;
    QTest::newRow("AUTO, MANU, AUTO y MANU")
        << nada << QStringList{"modo", "modo", "modo", "modo"} << false;
    QTest::newRow("en pausa, Stop y Start") << QStringList{"pausa"} << QStringList{"stop", "start"}
                                            << false;
    QTest::newRow("Grabar (arranque en frío), Start y MANU")
        << nada << QStringList{"grabar", "start", "modo"} << false;
}

void TstModbus::escrituraInterrumpida()
{
    QFETCH(QStringList, antes);
    QFETCH(QStringList, despues);
    QFETCH(bool, aplicada);

    arrancar(true);
    permitir(true, true);
    operar(antes);
    auto bobina = [](int dir) {
        return json({{{"op", "escribir_bobina"}, {"dir", dir}, {"valor", true}}});
    };
    const QJsonArray r = pymodbus(puerto, bobina(1));
    QCOMPARE(r[0][QStringLiteral("ok")].toInt(), 1);
    operar(despues);
    QVERIFY(principal->simulacion_iniciada());
    QCOMPARE(datos_consultar_modo(), MANU);
    ventanas_scan();
    QCOMPARE(datos_consultar_fc1(), aplicada ? FC1_ON : FC1_OFF);
    const QString descartada = QStringLiteral(
        "Modbus: escrituras descartadas (1): la simulación se paró o el selector salió de "
        "MANUAL antes de aplicarlas");
    QCOMPARE(texto_log().contains(descartada), !aplicada);

    const QJsonArray s = pymodbus(puerto, bobina(2));
    QCOMPARE(s[0][QStringLiteral("ok")].toInt(), 1);
    ventanas_scan();
    QCOMPARE(datos_consultar_fc2(), FC2_ON);
}

// While a replay holds the operator's controls, writes are refused (01),
// though the replay has the simulation started in MANU; one accepted just
// before it began is dropped. Reads go on. Once the replay is stopped,
// writes are taken again.
void TstModbus::escrituraDuranteReproduccion_data()
{
    QTest::addColumn<QJsonObject>("operacion");
    QTest::addColumn<int>("funcion");
    QTest::newRow("una bobina")
        << QJsonObject{{"op", "escribir_bobina"}, {"dir", 1}, {"valor", true}} << 0x85;
    QTest::newRow("varias bobinas")
        << QJsonObject{{"op", "escribir_bobinas"}, {"dir", 1}, {"valores", QJsonArray{1, 1}}}
        << 0x8F;
}

void TstModbus::escrituraDuranteReproduccion()
{
    QFETCH(QJsonObject, operacion);
    QFETCH(int, funcion);

    QTemporaryDir dir;
    const QString fichero = escribir_escenario(dir, "manual.esc", "at 0 start\nat 0.2 press modo\nend 50\n");
    QVERIFY(!fichero.isEmpty());

    arrancar(true);
    permitir(true, true);
    const QJsonObject ok{{"ok", 1}};
    QCOMPARE(pymodbus(puerto, json({operacion}))[0].toObject(), ok);
    ControlTiempo& tiempo = principal->tiempo();
    QVERIFY(tiempo.controltiempo_reproducir(fichero));
    ventanas_scan(4);
    QVERIFY(texto_log().contains(
        QStringLiteral("Modbus: escrituras descartadas (%1): hay una reproducción en curso")
            .arg(operacion.contains(QStringLiteral("valores")) ? 2 : 1)));
    QVERIFY(tiempo.controltiempo_reproduciendo());
    QVERIFY(principal->simulacion_iniciada());
    QCOMPARE(datos_consultar_modo(), MANU);
    QCOMPARE(datos_consultar_fc1(), FC1_OFF);

    const QJsonArray r = pymodbus(puerto, json({operacion, leer("bobinas", 0, 21)}));
    QCOMPARE(r[0].toObject(), excepcion(funcion, 1));
    QCOMPARE(bits(lista(r[1][QStringLiteral("valores")])), bits(esperadas_bobinas()));
    ventanas_scan();
    QCOMPARE(datos_consultar_fc1(), FC1_OFF);

    tiempo.controltiempo_parar_reproduccion();
    ventanas_scan();
    QCOMPARE(pymodbus(puerto, json({operacion}))[0].toObject(), ok);
    ventanas_scan();
    QCOMPARE(datos_consultar_fc1(), FC1_ON);
}

// Input registers 21-22 count the scans since the program started: the cold
// starts of Record and Replay set the scan's own count back to 0, not them.
void TstModbus::contadorTrasArranqueEnFrio_data()
{
    QTest::addColumn<bool>("reproducir");
    QTest::newRow("Grabar") << false;
    QTest::newRow("Reproducir") << true;
}

void TstModbus::contadorTrasArranqueEnFrio()
{
    QFETCH(bool, reproducir);

    QTemporaryDir dir;
    const QString fichero = escribir_escenario(dir, "corto.esc", "at 0 start\nend 50\n");
    QVERIFY(!fichero.isEmpty());
    ControlTiempo& tiempo = principal->tiempo();
    auto arranque_en_frio = [&] {
        if (reproducir) {
            tiempo.controltiempo_parar_reproduccion();
            return tiempo.controltiempo_reproducir(fichero);
        }
        // A recording under way is saved first: the next one starts cold.
        tiempo.controltiempo_guardar_grabacion(dir.filePath(QStringLiteral("sesion.esc")));
        return tiempo.controltiempo_grabar();
    };

    arrancar(false);
    ventanas_scan(5);
    const long long antes = escaneo_total();
    QVERIFY(antes >= 5);
    QVERIFY(arranque_en_frio());
    ventanas_scan(3);
    QVERIFY(arranque_en_frio());
    ventanas_scan(2);
    QCOMPARE(escaneo_total(), 2LL);
    const long long n = antes + 5;

    const QJsonArray r = pymodbus(puerto, json({leer("registros", 21, 2)}));
    QCOMPARE(lista(r[0][QStringLiteral("valores")]),
             (QList<int>{int(n & 0xFFFF), int(n >> 16)}));
    const Mbpoll m = mbpoll(puerto, {QStringLiteral("-t"), QStringLiteral("3:int"),
                                     QStringLiteral("-r"), QStringLiteral("21"),
                                     QStringLiteral("127.0.0.1")});
    QVERIFY2(m.estado == 0, qPrintable(m.salida));
    QCOMPARE(m.valores, QList<int>{int(n)});
}

// Every exception, through pymodbus where it builds the request and as raw
// frames where it will not; after each, the connection still answers.
void TstModbus::excepciones_data()
{
    QTest::addColumn<QJsonObject>("operacion");
    QTest::addColumn<int>("funcion");
    QTest::addColumn<int>("codigo");

    QTest::newRow("función 3") << leer("retencion", 0, 1) << 0x83 << 1;
    QTest::newRow("función 43 (identificación)") << crudo("2b0e0100") << 0xAB << 1;
    QTest::newRow("función 17") << crudo("11") << 0x91 << 1;
    QTest::newRow("función 0") << crudo("00") << 0x80 << 1;
    QTest::newRow("función con el bit de excepción") << crudo("8100000001") << 0x81 << 1;
    QTest::newRow("bobina 21") << leer("bobinas", 21, 1) << 0x81 << 2;
    QTest::newRow("bobinas 0-21") << leer("bobinas", 0, 22) << 0x81 << 2;
    QTest::newRow("bobinas, 2000 desde 0") << leer("bobinas", 0, 2000) << 0x81 << 2;
    QTest::newRow("entrada 39") << leer("entradas", 39, 1) << 0x82 << 2;
    QTest::newRow("entradas 0-39") << leer("entradas", 0, 40) << 0x82 << 2;
    QTest::newRow("registro 26") << leer("registros", 26, 1) << 0x84 << 2;
    QTest::newRow("registros 0-26") << leer("registros", 0, 27) << 0x84 << 2;
    QTest::newRow("entrada 999, before the alarms") << leer("entradas", 999, 1) << 0x82 << 2;
    QTest::newRow("entradas 999-1000") << leer("entradas", 999, 2) << 0x82 << 2;
    QTest::newRow("entrada after the active alarms")
        << leer("entradas", 1000 + ALARMAS_NUM, 1) << 0x82 << 2;
    QTest::newRow("entradas from the last active alarm to 1100, across the gap")
        << leer("entradas", 999 + ALARMAS_NUM, 1101 - (999 + ALARMAS_NUM)) << 0x82 << 2;
    QTest::newRow("entrada after the unacked alarms")
        << leer("entradas", 1100 + ALARMAS_NUM, 1) << 0x82 << 2;
    QTest::newRow("registro 1001, after the alarm count") << leer("registros", 1001, 1) << 0x84 << 2;
    QTest::newRow("registros 999-1000") << leer("registros", 999, 2) << 0x84 << 2;
    QTest::newRow("registro 65535") << leer("registros", 65535, 1) << 0x84 << 2;
    QTest::newRow("0 bobinas") << leer("bobinas", 0, 0) << 0x81 << 3;
    QTest::newRow("2001 bobinas") << leer("bobinas", 0, 2001) << 0x81 << 3;
    QTest::newRow("2001 entradas") << leer("entradas", 0, 2001) << 0x82 << 3;
    QTest::newRow("0 registros") << leer("registros", 0, 0) << 0x84 << 3;
    QTest::newRow("126 registros") << leer("registros", 0, 126) << 0x84 << 3;
    QTest::newRow("lectura con un octeto de más") << crudo("010000000100") << 0x81 << 3;
    QTest::newRow("lectura con un octeto de menos") << crudo("01000000") << 0x81 << 3;
    QTest::newRow("bobina con valor 1234") << crudo("0500001234") << 0x85 << 3;
    QTest::newRow("bobinas: cuenta de octetos mala") << crudo("0f000000030205ff") << 0x8F << 3;
    QTest::newRow("bobinas: faltan octetos") << crudo("0f0000000a02ff") << 0x8F << 3;
    QTest::newRow("bobinas: 0") << crudo("0f0000000000") << 0x8F << 3;
    QTest::newRow("bobinas: 1969")
        << crudo(QByteArray("0f000007b1f7").append(QByteArray(2 * 247, '0')).constData())
        << 0x8F << 3;
    QTest::newRow("bobinas: 3 desde la 20") << crudo("0f0014000301ff") << 0x8F << 2;
}

void TstModbus::excepciones()
{
    QFETCH(QJsonObject, operacion);
    QFETCH(int, funcion);
    QFETCH(int, codigo);

    arrancar(true);
    permitir(true, true);
    const QString antes = bits(esperadas_bobinas());
    const QJsonArray r = pymodbus(puerto, json({operacion, leer("bobinas", 0, 21)}));
    QCOMPARE(r.size(), 2);
    if (operacion[QStringLiteral("op")] == QStringLiteral("crudo")) {
        const QByteArray respuesta =
            QByteArray::fromHex(r[0][QStringLiteral("respuesta")].toString().toLatin1());
        QVERIFY(!r[0][QStringLiteral("cerrada")].toBool());
        QCOMPARE(respuesta.toHex(), QByteArray::fromHex("000100000003")
                                        .append(char(1)).append(char(funcion)).append(char(codigo))
                                        .toHex());
    } else {
        QCOMPARE(r[0].toObject(), excepcion(funcion, codigo));
    }
    QCOMPARE(bits(lista(r[1][QStringLiteral("valores")])), antes);
    ventanas_scan();
    QCOMPARE(bits(esperadas_bobinas()), antes);
}

// A client that goes mid-request, or sends a header that is not Modbus:
// its connection goes, nothing is written, the others go on.
void TstModbus::desconexion_data()
{
    QTest::addColumn<QString>("trama");
    QTest::addColumn<int>("enviados");
    QTest::addColumn<bool>("cabecera_mala");

    const QString bobina = trama("050000ff00");
    const QString bobinas = trama("0f0000000302ff05");
    QTest::newRow("escritura sin su último octeto")
        << bobina << int(bobina.size() / 2 - 1) << false;
    QTest::newRow("escritura con la cabecera a medias") << bobina << 4 << false;
    QTest::newRow("sólo la cabecera") << bobinas << 7 << false;
    QTest::newRow("escritura múltiple a medias") << bobinas << 10 << false;
    QTest::newRow("protocolo 1") << QString(bobina).replace(4, 4, QStringLiteral("0001")) << 0
                                 << true;
    QTest::newRow("longitud 1") << QString(bobina).replace(8, 4, QStringLiteral("0001")) << 0
                                << true;
    QTest::newRow("longitud 255") << QString(bobina).replace(8, 4, QStringLiteral("00ff")) << 0
                                  << true;
}

void TstModbus::desconexion()
{
    QFETCH(QString, trama);
    QFETCH(int, enviados);
    QFETCH(bool, cabecera_mala);

    arrancar(true);
    permitir(true, true);
    const QString antes = bits(esperadas_bobinas());
    const QJsonObject op = cabecera_mala
                               ? QJsonObject{{"op", "crudo"}, {"hex", trama}}
                               : QJsonObject{{"op", "mitad"}, {"hex", trama}, {"n", enviados}};
    const QJsonArray r =
        pymodbus(puerto, json({leer("bobinas", 0, 1), op, leer("bobinas", 0, 21)}));
    QCOMPARE(r.size(), 3);
    if (cabecera_mala) {
        QVERIFY(r[1][QStringLiteral("cerrada")].toBool());
        QCOMPARE(r[1][QStringLiteral("respuesta")].toString(), QString());
    }
    QCOMPARE(bits(lista(r[2][QStringLiteral("valores")])), antes);
    ventanas_scan();
    QCOMPARE(bits(esperadas_bobinas()), antes);
}

// A client that stops talking halfway through a frame, or never says a
// word, is dropped after the time-out.
void TstModbus::silencio()
{
    arrancar(true, 300);
    const QJsonArray r = pymodbus(
        puerto, json({{{"op", "silencio"}, {"hex", trama("050000ff00").left(18)}, {"espera", 30}},
                      {{"op", "silencio"}, {"hex", QString()}, {"espera", 30}},
                      leer("bobinas", 0, 1)}));
    QCOMPARE(r.size(), 3);
    QVERIFY(r[0][QStringLiteral("cerrada")].toBool());
    QVERIFY(r[1][QStringLiteral("cerrada")].toBool());
    QVERIFY(r[2][QStringLiteral("valores")].isArray());
}

// Sixteen clients at once are served; the seventeenth is closed at once
// without harm to the others, and once one leaves there is room again.
void TstModbus::limiteClientes()
{
    arrancar(false);
    const QJsonArray r = pymodbus(puerto, json({{{"op", "limite"}, {"n", 17}}}));
    QCOMPARE(r.size(), 1);
    QList<int> esperados(16, 1);
    esperados.append(0);
    QCOMPARE(lista(r[0][QStringLiteral("atendidos")]), esperados);
    QCOMPARE(r[0][QStringLiteral("otra_vez")].toInt(), 1);
    QVERIFY(servidor->rechazados() >= 1);
}

// Sixteen clients, every place the server has, trickle bytes of requests
// they never finish: bytes alone keep none of them. Each is closed, by the
// deadline of its unfinished request or by its silence since connecting
// (no whole request yet), and then a client that asks properly is served.
void TstModbus::clientesLentos_data()
{
    QTest::addColumn<int>("silencio_ms");
    QTest::addColumn<int>("trama_ms");
    QTest::newRow("petición sin acabar") << 60000 << 300;
    QTest::newRow("sin petición entera") << 300 << 60000;
}

void TstModbus::clientesLentos()
{
    QFETCH(int, silencio_ms);
    QFETCH(int, trama_ms);
    arrancar(false, silencio_ms, 8192, trama_ms);
    const int kLentos = 16;
    QCOMPARE(gotear_hasta_el_cierre(puerto, kLentos, 200, 50), kLentos);
    QTRY_COMPARE_WITH_TIMEOUT(servidor->clientes(), 0, 20000);
    const QJsonArray r = pymodbus(puerto, json({leer("bobinas", 0, 21)}));
    QCOMPARE(bits(lista(r[0][QStringLiteral("valores")])), bits(esperadas_bobinas()));
    const Mbpoll m = mbpoll_leer(puerto, "0", 21);
    QVERIFY2(m.estado == 0, qPrintable(m.salida));
}

// A client whose whole requests come more often than the silence allows
// stays, however long it stays: silence counts from its last request.
void TstModbus::silencioDesdeLaUltimaPeticion()
{
    const int kSilencio = 1500;
    const uint8_t kLeerBobinas = 0x01;
    arrancar(false, kSilencio);
    const int fd = conectar(puerto);
    QVERIFY(fd >= 0);
    const std::vector<uint8_t> peticion = adu(7, 1, {kLeerBobinas, 0, 0, 0, 21});
    for (int i = 0; i < 2 * kSilencio / 50; ++i) {
        QCOMPARE(send(fd, peticion.data(), peticion.size(), MSG_NOSIGNAL),
                 ssize_t(peticion.size()));
        std::vector<uint8_t> respuesta;
        QVERIFY(recibir(fd, respuesta) == Lectura::Respuesta);
        QCOMPARE(int(respuesta[7]), int(kLeerBobinas));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(fd);
}

// More writes than the queue holds between two scans: the excess is
// answered "server busy" (06) and nothing of it reaches the store.
void TstModbus::ocupado()
{
    arrancar(true, 60000, 4);
    permitir(true, true);
    auto bobinas = [](int dir, QJsonArray valores) {
        return QJsonObject{{"op", "escribir_bobinas"}, {"dir", dir}, {"valores", valores}};
    };
    const QJsonArray r = pymodbus(puerto, json({bobinas(0, {1, 1, 1}), bobinas(3, {1, 1}),
                                                bobinas(5, {1})}));
    const QJsonObject ok{{"ok", 1}};
    QCOMPARE(QJsonDocument(r).toJson(QJsonDocument::Compact),
             json({ok, excepcion(0x8F, 6), ok}));
    ventanas_scan();
    QCOMPARE(bits(esperadas_bobinas()), QStringLiteral("111001000000000111111"));
}

// Listening before the windows exist, the server has nothing to show yet:
// "server busy" (06) until the first snapshot.
void TstModbus::antesDeLaPrimeraFoto()
{
    ServidorModbus::Ajustes a;
    a.puerto = 0;
    ServidorModbus solo(a);
    std::string error;
    QVERIFY2(solo.iniciar(error), error.c_str());
    const QJsonArray r = pymodbus(solo.puerto(), json({leer("entradas", 0, 39)}));
    QCOMPARE(r[0].toObject(), excepcion(0x82, 6));
    EnlaceModbus enlace_solo(solo, *principal, false);
    const QJsonArray s = pymodbus(solo.puerto(), json({leer("entradas", 0, 39)}));
    QCOMPARE(bits(lista(s[0][QStringLiteral("valores")])), bits(esperadas_entradas()));
}

// Six connections, over 100,000 frames: random, malformed, cut short, not
// Modbus at all, and valid writes from three of them, each on a block of
// coils of its own, while the scans go on. Every answer has the shape the
// request calls for; no cell moves but the coils; and after every scan each
// coil holds the value of an acknowledged write that can have been applied
// by then (and not overtaken by one that must have been), in order, down to
// the last one.
void TstModbus::fuzz()
{
    arrancar(true);
    permitir(true, true);
    const int kTramas = 17000;
    const int bloques[][2] = {{0, 6}, {7, 13}, {14, 20}, {-1, -1}, {-1, -1}, {-1, -1}};
    std::vector<Informe> informes(std::size(bloques));
    std::vector<std::thread> hilos;
    Scans scans;
    std::atomic<int> terminados{0};
    for (std::size_t i = 0; i < std::size(bloques); ++i)
        hilos.emplace_back([&, i] {
            fuzzear(puerto, 1000 + unsigned(i), kTramas, bloques[i][0], bloques[i][1], scans,
                    informes[i]);
            ++terminados;
        });

    const QList<int> quietas = celdas_quietas();
    std::vector<QList<int>> traza{esperadas_bobinas()}; // traza[k]: after scan k
    int movidas = 0;
    bool ultimo = false;
    while (!ultimo) {
        ultimo = terminados == int(hilos.size());
        ++scans.empezados;
        ventanas_scan();
        traza.push_back(esperadas_bobinas());
        ++scans.acabados;
        if (celdas_quietas() != quietas)
            ++movidas;
        if (!ultimo)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& h : hilos)
        h.join();
    QCOMPARE(movidas, 0);

    int total = 0;
    for (const Informe& i : informes) {
        total += i.tramas;
        for (const std::string& f : i.fallos)
            qWarning("%s", f.c_str());
        QVERIFY(i.fallos.empty());
    }
    QVERIFY(total >= 100000);

    int escrituras = 0;
    for (int b = 0; b < MAPA_BOBINAS; ++b) {
        // The coil's writes; the first stands for its value before any.
        std::vector<Aceptada> w{{traza.front()[b], 0, 0}};
        for (const Informe& i : informes)
            w.insert(w.end(), i.aceptadas[std::size_t(b)].begin(),
                     i.aceptadas[std::size_t(b)].end());
        escrituras += int(w.size()) - 1;
        std::size_t j = 0, posible = 0, debida = 0;
        for (int k = 0; k < int(traza.size()); ++k) {
            while (posible + 1 < w.size() && w[posible + 1].primero <= k)
                ++posible;
            while (debida + 1 < w.size() && w[debida + 1].ultimo <= k)
                ++debida;
            j = std::max(j, debida);
            while (j <= posible && w[j].valor != traza[std::size_t(k)][b])
                ++j;
            QVERIFY2(j <= posible, qPrintable(QStringLiteral(
                "coil %1 after scan %2 holds %3, which no write due then gave")
                .arg(b).arg(k).arg(traza[std::size_t(k)][b])));
        }
        QCOMPARE(j, w.size() - 1);
    }
    QVERIFY(escrituras > 1000);

    // Still serving, to a client we did not write.
    const QJsonArray r = pymodbus(puerto, json({leer("bobinas", 0, 21)}));
    QCOMPARE(bits(lista(r[0][QStringLiteral("valores")])), bits(esperadas_bobinas()));
}

// A client writing several coils per request as fast as it can while the
// window scans: every request applied, and journaled as one row that names
// the range and the values, however many arrive between two scans.
void TstModbus::inundacionUnaFilaPorPeticion()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    arrancar(true);
    QCOMPARE(QString::fromStdString(diario_abrir(fichero.toStdString())), QString());
    permitir(true, true);
    constexpr int kPeticiones = 600;
    QJsonArray operaciones;
    QStringList esperadas;
    for (int k = 0; k < kPeticiones; ++k) {
        const int dir = k % 19, n = 1 + k % 3;
        QJsonArray valores;
        QString texto = QStringLiteral("set ");
        for (int i = 0; i < n; ++i) {
            const bool on = ((k >> i) & 1) != 0;
            valores.append(int(on));
            texto += QString::fromLatin1(mapa_nombre_bobina(dir + i)) +
                     QLatin1String(on ? " ON" : " OFF") + QLatin1String(i + 1 < n ? ", " : "");
        }
        if (n > 1)
            texto += QStringLiteral(" (coils %1-%2)").arg(dir).arg(dir + n - 1);
        operaciones.append(QJsonObject{{"op", "escribir_bobinas"}, {"dir", dir}, {"valores", valores}});
        esperadas << texto;
    }
    QProcess cliente;
    cliente.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(ZIRAL_FUENTES "/tests/modbus_cliente.py"), QString::number(puerto),
                   QString::fromUtf8(QJsonDocument(operaciones).toJson(QJsonDocument::Compact))});
    QVERIFY(cliente.waitForStarted());
    int escaneos = 0;
    while (!cliente.waitForFinished(1)) {
        ventanas_scan();
        ++escaneos;
        QVERIFY2(escaneos < 200000, "the client never ended");
    }
    QCOMPARE(cliente.exitCode(), 0);
    ventanas_scan();
    const QJsonArray respuestas = QJsonDocument::fromJson(cliente.readAllStandardOutput()).array();
    QCOMPARE(respuestas.size(), kPeticiones);
    for (const QJsonValue& r : respuestas)
        QCOMPARE(r[QStringLiteral("ok")].toInt(), 1);
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QCOMPARE(filas(fichero, "SELECT text FROM events WHERE kind = 'input' AND source = 'modbus' "
                            "ORDER BY id"),
             esperadas);
    QCOMPARE(filas(fichero, "SELECT count(*) FROM events WHERE kind <> 'input' AND source = 'modbus'"),
             QStringList{"0"});
}

// The program exits with writes acknowledged that no scan has applied: the
// journal says how many were dropped and why, before its exit row, and so
// does standard error; none go unsaid.
void TstModbus::salidaConEscriturasPendientes_data()
{
    QTest::addColumn<int>("peticiones");
    QTest::newRow("ninguna") << 0;
    QTest::newRow("una") << 1;
    QTest::newRow("varias") << 40;
}

void TstModbus::salidaConEscriturasPendientes()
{
    QFETCH(int, peticiones);
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    arrancar(true);
    QCOMPARE(QString::fromStdString(diario_abrir(fichero.toStdString())), QString());
    permitir(true, true);
    QJsonArray operaciones;
    for (int k = 0; k < peticiones; ++k)
        operaciones.append(
            QJsonObject{{"op", "escribir_bobinas"}, {"dir", 1}, {"valores", QJsonArray{1, 0, 1}}});
    if (peticiones > 0) {
        const QJsonArray r =
            pymodbus(puerto, QJsonDocument(operaciones).toJson(QJsonDocument::Compact));
        QCOMPARE(r.size(), peticiones);
    }
    enlace->cerrar();
    // Stopped: a client finds no server any more.
    QCOMPARE(pymodbus(puerto, json({leer("bobinas", 0, 1)})), QJsonArray());
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    const QString donde = QStringLiteral("127.0.0.1|%1|").arg(puerto);
    QStringList esperadas;
    if (peticiones > 0)
        esperadas << QStringLiteral("modbus_write_dropped|") + donde +
                         QStringLiteral("%1 coil writes dropped: the program exits").arg(3 * peticiones);
    QCOMPARE(filas(fichero, "SELECT kind, source_address, source_port, text FROM events "
                            "WHERE source = 'modbus' ORDER BY id"),
             esperadas);
    QCOMPARE(filas(fichero, "SELECT kind FROM events ORDER BY id DESC LIMIT 1"),
             QStringList{"program_exit"});
    QCOMPARE(filas(fichero, "SELECT count(*) FROM events WHERE kind = 'input'"), QStringList{"0"});
}

namespace {

int descriptores_abiertos()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n - 3; // ".", ".." and the folder's own
}

bool leer_todo(int fd, void* datos, std::size_t largo)
{
    auto* p = static_cast<char*>(datos);
    while (largo > 0) {
        const ssize_t n = read(fd, p, largo);
        if (n <= 0)
            return false;
        p += n;
        largo -= std::size_t(n);
    }
    return true;
}

// The server in a child whose descriptors are nearly all taken: it answers
// the parent with its port, then, told the clients are there, with the CPU
// it spent in a second and what it said; then, told they are gone, with
// what it said once it took a connection again.
[[noreturn]] void servidor_sin_descriptores(int ordenes, int respuestas)
{
    rlimit limite{};
    getrlimit(RLIMIT_NOFILE, &limite);
    limite.rlim_cur = rlim_t(descriptores_abiertos() + 12);
    setrlimit(RLIMIT_NOFILE, &limite);
    ServidorModbus::Ajustes a;
    a.puerto = 0;
    a.max_clientes = 64;
    ServidorModbus servidor(a);
    std::string error;
    int puerto = servidor.iniciar(error) ? servidor.puerto() : 0;
    // The descriptors left for clients.
    std::vector<int> sobran;
    for (int fd; (fd = dup(respuestas)) >= 0;)
        sobran.push_back(fd);
    for (int fd : sobran)
        close(fd);
    const int libres = int(sobran.size());
    [[maybe_unused]] ssize_t n = write(respuestas, &puerto, sizeof puerto);
    n = write(respuestas, &libres, sizeof libres);
    char orden = 0;
    if (!leer_todo(ordenes, &orden, 1))
        _exit(1);
    timespec antes{}, despues{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &antes);
    usleep(1000000);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &despues);
    const long long cpu_ms = (despues.tv_sec - antes.tv_sec) * 1000LL
                             + (despues.tv_nsec - antes.tv_nsec) / 1000000;
    auto enviar = [&](const std::string& texto) {
        const int largo = int(texto.size());
        n = write(respuestas, &largo, sizeof largo);
        n = write(respuestas, texto.data(), texto.size());
    };
    n = write(respuestas, &cpu_ms, sizeof cpu_ms);
    enviar(servidor.aviso());
    if (!leer_todo(ordenes, &orden, 1))
        _exit(1);
    std::string aviso;
    for (int i = 0; i < 100 && aviso.empty(); ++i) {
        usleep(50000);
        aviso = servidor.aviso();
    }
    enviar(aviso);
    _exit(0);
}

std::string leer_texto(int fd)
{
    int largo = 0;
    if (!leer_todo(fd, &largo, sizeof largo) || largo < 0 || largo > 4096)
        return "(nothing)";
    std::string texto(std::size_t(largo), '\0');
    return leer_todo(fd, texto.data(), texto.size()) ? texto : "(cut)";
}

} // namespace

// accept() out of descriptors (ulimit -n): the server does not spin on the
// connection it cannot take; it says once that it is at its limit, and
// once that it takes connections again when descriptors are free, also
// when the last of those that waited came in just as it ran out again.
void TstModbus::sinDescriptores_data()
{
    QTest::addColumn<int>("veces");
    QTest::addColumn<int>("mas");
    QTest::newRow("40 clients") << 0 << 40;
    QTest::newRow("three times what it can take") << 3 << 0;
    QTest::newRow("twice and one more") << 2 << 1;
}

void TstModbus::sinDescriptores()
{
    QFETCH(int, veces);
    QFETCH(int, mas);
    int ordenes[2], respuestas[2];
    QVERIFY(pipe(ordenes) == 0 && pipe(respuestas) == 0);
    fflush(stdout);
    fflush(stderr);
    const pid_t hijo = fork();
    QVERIFY(hijo >= 0);
    if (hijo == 0) {
        close(ordenes[1]);
        close(respuestas[0]);
        servidor_sin_descriptores(ordenes[0], respuestas[1]);
    }
    close(ordenes[0]);
    close(respuestas[1]);
    std::vector<int> conexiones;
    const auto limpiar = qScopeGuard([&] {
        for (int fd : conexiones)
            close(fd);
        close(ordenes[1]);
        close(respuestas[0]);
        kill(hijo, SIGKILL);
        waitpid(hijo, nullptr, 0);
    });
    int puerto_hijo = 0;
    QVERIFY(leer_todo(respuestas[0], &puerto_hijo, sizeof puerto_hijo));
    QVERIFY(puerto_hijo > 0);
    int libres = 0;
    QVERIFY(leer_todo(respuestas[0], &libres, sizeof libres));
    QVERIFY(libres > 0);
    const int clientes = veces * libres + mas;
    QVERIFY2(clientes > libres, qPrintable(QStringLiteral("%1 descriptors free").arg(libres)));
    for (int i = 0; i < clientes; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(puerto_hijo));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
        conexiones.push_back(fd);
    }
    QVERIFY(write(ordenes[1], "1", 1) == 1);
    long long cpu_ms = -1;
    QVERIFY(leer_todo(respuestas[0], &cpu_ms, sizeof cpu_ms));
    const QString al_limite = QString::fromStdString(leer_texto(respuestas[0]));
    QVERIFY2(cpu_ms >= 0 && cpu_ms < 150, qPrintable(QStringLiteral("%1 ms of CPU in 1 s").arg(cpu_ms)));
    QCOMPARE(al_limite, QStringLiteral("Modbus TCP server on 127.0.0.1:%1: no file descriptor for "
                                       "a new connection (Too many open files); new clients wait "
                                       "until one is free")
                            .arg(puerto_hijo));
    for (int fd : conexiones)
        close(fd);
    conexiones.clear();
    QVERIFY(write(ordenes[1], "2", 1) == 1);
    QCOMPARE(QString::fromStdString(leer_texto(respuestas[0])),
             QStringLiteral("Modbus TCP server on 127.0.0.1:%1: accepting new connections again")
                 .arg(puerto_hijo));
}

QTEST_MAIN(TstModbus)
#include "tst_modbus.moc"
