// Files written in one piece: a new file, an old one replaced with its mode,
// a link followed, a special file written in place; and every failure (no
// folder, a read-only folder or file, a folder, a full device) named with its
// reason, the old file whole and nothing left beside it. The writes run as an
// ordinary user, so that a run as root still meets the permissions.

#include <QtTest>

#include <sstream>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "escritura.h"
#include "hijo.h"

namespace
{

const std::string kNuevo = "contenido nuevo\n";

// Sets up the folder: "dir NAME MODE", "file NAME MODE TEXT", "link NAME TARGET",
// "mode NAME MODE".
bool preparar(const QDir& base, const QStringList& pasos)
{
    for (const QString& p : pasos) {
        const QStringList w = p.split(' ');
        const QByteArray ruta = QFile::encodeName(base.filePath(w[1]));
        if (w[0] == "link") {
            if (symlink(w[2].toUtf8().constData(), ruta.constData()) != 0)
                return false;
            continue;
        }
        if (w[0] == "dir") {
            if (!base.mkdir(w[1]))
                return false;
        } else if (w[0] == "file") {
            QFile f(base.filePath(w[1]));
            if (!f.open(QIODevice::WriteOnly) || f.write(w[3].toUtf8()) != w[3].size())
                return false;
        }
        if (chmod(ruta.constData(), mode_t(w[2].toInt(nullptr, 8))) != 0)
            return false;
    }
    return true;
}

// Every entry, hidden ones too, one folder deep: "NAME MODE TEXT" for a file,
// "NAME/" for a folder, "NAME -> TARGET" for a link.
QStringList listar(const QDir& base, const QString& prefijo = {})
{
    QStringList r;
    for (const QFileInfo& i : base.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot, QDir::Name)) {
        const QString nombre = prefijo + i.fileName();
        if (i.isSymLink()) {
            r << nombre + " -> " + i.symLinkTarget().section('/', -1);
        } else if (i.isDir()) {
            r << nombre + "/";
            r << listar(QDir(i.filePath()), nombre + "/");
        } else {
            struct stat st;
            stat(QFile::encodeName(i.filePath()).constData(), &st);
            QFile f(i.filePath());
            f.open(QIODevice::ReadOnly);
            r << nombre + " " + QString::number(st.st_mode & 07777, 8) + " " + QString::fromUtf8(f.readAll());
        }
    }
    return r;
}

// The write as user nobody when the tests run as root; its error on stdout.
SalidaHijo escribir_como_usuario(const std::string& ruta, const escritura_contenido& contenido)
{
    return en_hijo([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        umask(022);
        std::string error;
        const bool bien = escritura_fichero(ruta, contenido, &error);
        std::fputs(error.c_str(), stdout);
        std::exit(bien ? 0 : 1);
    });
}

} // namespace

class TstEscritura : public QObject
{
    Q_OBJECT

private slots:
    void fichero_data();
    void fichero();
    void por_trozos();
    void texto_entero();
    void por_pasos_data();
    void por_pasos();
    void lugares_data();
    void lugares();
    void tuberia_por_proc();
    void abandonados_data();
    void abandonados();
    void senal_data();
    void senal();
};

void TstEscritura::fichero_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QString>("motivo");   // empty: the write succeeds
    QTest::addColumn<QStringList>("despues");  // on success; on failure the folder is as before

    QTest::newRow("new file") << "f.txt" << QStringList{} << "" << QStringList{"f.txt 644 contenido nuevo\n"};
    QTest::newRow("old file replaced, its mode kept")
        << "f.txt" << QStringList{"file f.txt 606 viejo"} << ""
        << QStringList{"f.txt 606 contenido nuevo\n"};
    QTest::newRow("link followed")
        << "enlace" << QStringList{"file destino 666 viejo", "link enlace destino"} << ""
        << QStringList{"destino 666 contenido nuevo\n", "enlace -> destino"};
    QTest::newRow("dangling link followed")
        << "enlace" << QStringList{"link enlace destino"} << ""
        << QStringList{"destino 644 contenido nuevo\n", "enlace -> destino"};
    QTest::newRow("special file in place") << "/dev/null" << QStringList{} << "" << QStringList{};
    QTest::newRow("folder missing") << "no/f.txt" << QStringList{} << "No such file or directory"
                                    << QStringList{};
    QTest::newRow("read-only folder")
        << "ro/f.txt" << QStringList{"dir ro 777", "file ro/f.txt 666 viejo", "mode ro 555"}
        << "Permission denied" << QStringList{};
    QTest::newRow("read-only file")
        << "f.txt" << QStringList{"file f.txt 444 viejo"} << "Permission denied" << QStringList{};
    QTest::newRow("a folder") << "carpeta" << QStringList{"dir carpeta 777"} << "Is a directory"
                              << QStringList{};
    QTest::newRow("full device") << "/dev/full" << QStringList{} << "No space left on device" << QStringList{};
    QTest::newRow("folder name") << "carpeta/" << QStringList{"dir carpeta 777"} << "it names a folder"
                                 << QStringList{};
    QTest::newRow("no name") << "" << QStringList{} << "no file name given" << QStringList{};
}

void TstEscritura::fichero()
{
    QFETCH(QString, ruta);
    QFETCH(QStringList, pasos);
    QFETCH(QString, motivo);
    QFETCH(QStringList, despues);
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    QVERIFY(chmod(QFile::encodeName(carpeta.path()).constData(), 0777) == 0);
    QDir base(carpeta.path());
    QVERIFY(preparar(base, pasos));
    const QStringList antes = listar(base);

    const std::string completa = ruta.isEmpty() || ruta.startsWith('/')
                                     ? ruta.toStdString()
                                     : base.filePath(ruta).toStdString() + (ruta.endsWith('/') ? "/" : "");
    const SalidaHijo r = escribir_como_usuario(completa, [](std::ostream& s) { s << kNuevo; });
    QVERIFY(r.termino);
    const QString error = QString::fromUtf8(r.salida);
    chmod(QFile::encodeName(base.filePath("ro")).constData(), 0777);
    if (motivo.isEmpty()) {
        QVERIFY2(r.estado == 0, qPrintable(error));
        QCOMPARE(error, QString());
        QCOMPARE(listar(base), despues);
    } else {
        QCOMPARE(r.estado, 1);
        const QString esperado = "cannot write " +
                                 (completa.empty() ? QString("an empty file name") : QString::fromStdString(completa)) +
                                 ": " + motivo + ".";
        QCOMPARE(error, esperado);
        // The old file whole, nothing left beside it.
        QCOMPARE(listar(base), antes);
    }
}

// Contents far larger than the stream's buffer, written a piece at a time.
void TstEscritura::por_trozos()
{
    QTemporaryDir carpeta;
    const std::string ruta = carpeta.filePath("grande.vcd").toStdString();
    std::string esperado;
    for (int i = 0; i < 50000; ++i)
        esperado += "#" + std::to_string(i) + "\n";
    std::string error;
    QVERIFY(escritura_fichero(
        ruta,
        [](std::ostream& s) {
            for (int i = 0; i < 50000; ++i)
                s << '#' << i << '\n';
        },
        &error));
    QFile f(QString::fromStdString(ruta));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().toStdString(), esperado);
    QVERIFY(error.empty());
}

// The overload for contents already in memory.
void TstEscritura::texto_entero()
{
    QTemporaryDir carpeta;
    const std::string ruta = carpeta.filePath("grabacion.esc").toStdString();
    const std::string texto("at 0 start\n\0at 1 stop\n", 22);
    QVERIFY(escritura_fichero(ruta, texto, nullptr));
    QFile f(QString::fromStdString(ruta));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().toStdString(), texto);
    std::string error;
    QVERIFY(!escritura_fichero(carpeta.filePath("no/grabacion.esc").toStdString(), texto, &error));
    QCOMPARE(QString::fromStdString(error),
             "cannot write " + carpeta.filePath("no/grabacion.esc") + ": No such file or directory.");
}

// The writer in steps, stopped after each: the target changes only at
// terminar, and nothing is ever left beside it.
void TstEscritura::por_pasos_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<int>("hasta");  // 0: dropped after writing, 1: after vaciar, 2: terminar
    QTest::addColumn<QStringList>("despues");

    QTest::newRow("new, dropped") << QStringList{} << 0 << QStringList{};
    QTest::newRow("new, flushed, dropped") << QStringList{} << 1 << QStringList{};
    QTest::newRow("new, finished") << QStringList{} << 2 << QStringList{"f.txt 644 contenido nuevo\n"};
    QTest::newRow("old, dropped") << QStringList{"file f.txt 600 viejo"} << 0 << QStringList{"f.txt 600 viejo"};
    QTest::newRow("old, flushed, dropped") << QStringList{"file f.txt 600 viejo"} << 1
                                           << QStringList{"f.txt 600 viejo"};
    QTest::newRow("old, finished") << QStringList{"file f.txt 600 viejo"} << 2
                                   << QStringList{"f.txt 600 contenido nuevo\n"};
}

void TstEscritura::por_pasos()
{
    QFETCH(QStringList, pasos);
    QFETCH(int, hasta);
    QFETCH(QStringList, despues);
    QTemporaryDir carpeta;
    QDir base(carpeta.path());
    QVERIFY(preparar(base, pasos));
    umask(022);
    {
        escritura_abierta f;
        QCOMPARE(f.abrir(base.filePath("f.txt").toStdString()), 0);
        QVERIFY(!f.en_sitio());
        f.flujo() << kNuevo;
        if (hasta >= 1)
            QCOMPARE(f.vaciar(), 0);
        if (hasta >= 2)
            QCOMPARE(f.terminar(), 0);
    }
    QCOMPARE(listar(base), despues);
}

// Two paths name the same file when they lead to the same inode, or to the
// same new name in the same folder.
void TstEscritura::lugares_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("mismo");

    const QStringList base{"dir sub 777", "file f 644 x", "file g 644 x", "link enlace f", "link roto nuevo"};
    QTest::newRow("same name") << base << "f" << "f" << true;
    QTest::newRow("./ before it") << base << "f" << "./f" << true;
    QTest::newRow("through a folder") << base << "f" << "sub/../f" << true;
    QTest::newRow("a link to it") << base << "enlace" << "f" << true;
    QTest::newRow("new, ./ before it") << base << "nuevo" << "./nuevo" << true;
    QTest::newRow("a dangling link to a new one") << base << "roto" << "nuevo" << true;
    QTest::newRow("two files alike") << base << "f" << "g" << false;
    QTest::newRow("new, in two folders") << base << "nuevo" << "sub/nuevo" << false;
    QTest::newRow("case matters") << base << "f" << "F" << false;
}

void TstEscritura::lugares()
{
    QFETCH(QStringList, pasos);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, mismo);
    QTemporaryDir carpeta;
    QDir base(carpeta.path());
    QVERIFY(preparar(base, pasos));
    escritura_lugar la, lb;
    QCOMPARE(escritura_lugar_de(base.filePath(a).toStdString(), la), 0);
    QCOMPARE(escritura_lugar_de(base.filePath(b).toStdString(), lb), 0);
    QCOMPARE(la == lb, mismo);
}

// /proc/self/fd/N of a pipe names no file in a folder: it is written in
// place, and the pipe's reader gets the contents.
void TstEscritura::tuberia_por_proc()
{
    int tubo[2];
    QCOMPARE(pipe(tubo), 0);
    std::string error;
    const bool bien = escritura_fichero("/proc/self/fd/" + std::to_string(tubo[1]), kNuevo, &error);
    close(tubo[1]);
    char leido[64] = {};
    const ssize_t n = read(tubo[0], leido, sizeof leido);
    close(tubo[0]);
    QVERIFY2(bien, error.c_str());
    QCOMPARE(std::string(leido, n > 0 ? static_cast<std::size_t>(n) : 0), kNuevo);
}

namespace {

// A process number that no process has now: a child's, once it is gone.
pid_t proceso_muerto()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

// What a killed writer left beside the file: the next write to the same file
// removes the temporaries of a process that is gone and that no one holds,
// and nothing else.
void TstEscritura::abandonados_data()
{
    QTest::addColumn<QString>("nombre");   // %1: the process's number
    QTest::addColumn<QString>("proceso");  // muerto, vivo, propio
    QTest::addColumn<bool>("bloqueado");   // held locked by a writer
    QTest::addColumn<bool>("quitado");

    QTest::newRow("of a dead process") << ".f.tmp-%1-aB3dE9" << "muerto" << false << true;
    QTest::newRow("of a live process") << ".f.tmp-%1-aB3dE9" << "vivo" << false << false;
    QTest::newRow("of this process") << ".f.tmp-%1-aB3dE9" << "propio" << false << false;
    QTest::newRow("dead, but held locked") << ".f.tmp-%1-aB3dE9" << "muerto" << true << false;
    QTest::newRow("of another file") << ".g.tmp-%1-aB3dE9" << "muerto" << false << false;
    QTest::newRow("of a file whose name goes on") << ".f.x.tmp-%1-aB3dE9" << "muerto" << false << false;
    QTest::newRow("five letters") << ".f.tmp-%1-aB3dE" << "muerto" << false << false;
    QTest::newRow("seven letters") << ".f.tmp-%1-aB3dE9x" << "muerto" << false << false;
    QTest::newRow("no number") << ".f.tmp--aB3dE9" << "muerto" << false << false;
    QTest::newRow("not hidden") << "f.tmp-%1-aB3dE9" << "muerto" << false << false;
}

void TstEscritura::abandonados()
{
    QFETCH(QString, nombre);
    QFETCH(QString, proceso);
    QFETCH(bool, bloqueado);
    QFETCH(bool, quitado);
    QTemporaryDir carpeta;
    const QDir base(carpeta.path());
    const pid_t pid = proceso == "muerto" ? proceso_muerto() : proceso == "vivo" ? getppid() : getpid();
    const QString abandonado = nombre.arg(pid);
    QVERIFY(preparar(base, {"file f 644 viejo", "file " + abandonado + " 600 a-medias"}));
    const int cerrojo = open(QFile::encodeName(base.filePath(abandonado)).constData(), O_RDONLY);
    QVERIFY(cerrojo >= 0);
    if (bloqueado)
        QCOMPARE(flock(cerrojo, LOCK_EX | LOCK_NB), 0);
    std::string error;
    const bool bien = escritura_fichero(base.filePath("f").toStdString(), kNuevo, &error);
    close(cerrojo);
    QVERIFY2(bien, error.c_str());
    QStringList esperado{"f 644 " + QString::fromStdString(kNuevo)};
    if (!quitado)
        esperado.prepend(abandonado + " 600 a-medias");
    esperado.sort();
    QStringList hay = listar(base);
    hay.sort();
    QCOMPARE(hay, esperado);
}

// A signal while files are being written, in a program with no event loop:
// the old files are whole, no temporary is left, and the signal ends the
// program with its own status.
void TstEscritura::senal_data()
{
    QTest::addColumn<int>("senal");
    QTest::addColumn<int>("ficheros");
    QTest::newRow("SIGTERM, one file") << int(SIGTERM) << 1;
    QTest::newRow("SIGINT, two files") << int(SIGINT) << 2;
    QTest::newRow("SIGHUP, three files, one new") << int(SIGHUP) << 3;
}

void TstEscritura::senal()
{
    QFETCH(int, senal);
    QFETCH(int, ficheros);
    QTemporaryDir carpeta;
    const QDir base(carpeta.path());
    QVERIFY(preparar(base, {"file a 640 viejo-a", "file b 600 viejo-b"}));
    const std::string rutas[] = {base.filePath("a").toStdString(), base.filePath("b").toStdString(),
                                 base.filePath("c").toStdString()};
    fflush(stdout);
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        escritura_senales_limpian();
        escritura_abierta abiertas[3];
        for (int i = 0; i < ficheros; ++i) {
            if (abiertas[i].abrir(rutas[i]) != 0)
                _exit(1);
            abiertas[i].flujo() << std::string(1 << 20, 'x');
            abiertas[i].flujo().flush();
        }
        raise(senal);
        _exit(2);
    }
    int estado = 0;
    QCOMPARE(waitpid(pid, &estado, 0), pid);
    QVERIFY2(WIFSIGNALED(estado), qPrintable(QStringLiteral("exit status %1").arg(WEXITSTATUS(estado))));
    QCOMPARE(WTERMSIG(estado), senal);
    QCOMPARE(listar(base), (QStringList{"a 640 viejo-a", "b 600 viejo-b"}));
}

QTEST_MAIN(TstEscritura)
#include "tst_escritura.moc"
