// The ziral-escenario program as its users run it: options, exit statuses,
// what goes to standard output and what to standard error, standard input,
// traces written to files, and byte-identical reruns.

#include <QtTest>

#include "vcd.h"

namespace
{

// What one run of the program left behind. ejecutar fills it on success; a run that never started
// or had to be killed comes back with the defaults, so its status matches none the tests expect.
struct Salida {
    // -1 means no finished run, and ejecutar sets -2 when the process died from a signal. Neither
    // can be mistaken for an exit status, which is 0 or more.
    int estado = -1;
    QByteArray out, err;
};

// The program with its arguments; with orden, through `sh -c orden` with the
// program as $0 and the arguments as $@ (to close or limit what the program
// gets).
Salida ejecutar(const QStringList& argumentos, const QByteArray& entrada = {},
                const QString& carpeta = QString(), const QString& orden = QString())
{
    // QProcess keeps the two output channels apart by default, and the tests rely on that to
    // compare out and err separately.
    QProcess p;
    // This has to come before start. Relative names in the arguments then resolve in carpeta;
    // without one the child inherits the test's own folder.
    if (!carpeta.isEmpty())
        p.setWorkingDirectory(carpeta);
    // After -c and the command, sh takes the next word as $0 and the rest as $@. That is why the
    // program's path goes between orden and its arguments.
    if (orden.isEmpty())
        p.start(ZIRAL_ESCENARIO, argumentos);
    else
        p.start("sh", QStringList({"-c", orden, ZIRAL_ESCENARIO}) + argumentos);
    if (!p.waitForStarted(10000))
        return {};
    // The data is buffered here and sent while waitForFinished runs. Closing the channel gives the
    // program its end of file after the last byte; otherwise a run reading '-' would wait for more
    // until the time limit. With an empty entrada the program sees end of file at once.
    p.write(entrada);
    p.closeWriteChannel();
    // A hung program costs a minute, not the whole test run. The second wait lets the killed
    // process end before QProcess is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    Salida s;
    // exitCode means something only after a normal exit, so a crash gets its own value.
    s.estado = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    s.out = p.readAllStandardOutput();
    s.err = p.readAllStandardError();
    return s;
}

const char* const kBueno = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n"
                           "at 1 expect etapa_M1 = 1\nat 2 grade TERCERA\nat 2 set sensor_calidad ON\n"
                           "at 2.5 set sensor_calidad OFF\nat 3 set fc5 ON\nwithin 3 3.5 expect ext5 = ON\n";
const char* const kFalla = "at 0 start\nat 1 expect etapa_M1 = 1\nat 2 stop\nat 2.5 press modo\nat 3 expect modo = AUTO\n";

// Runs usually take place in a temporary folder, so the path must not depend on the working
// directory.
QString ejemplo(const QString& nombre) { return QString(ZIRAL_FUENTES) + "/examples/" + nombre; }

} // namespace

// QtTest calls each private slot as a test, in the order declared, with initTestCase first. A slot
// ending in _data builds the table for the slot of the same name, which then runs once per row.
class TestZiralEscenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ayuda();
    void uso_data();
    void uso();
    void resultados_data();
    void resultados();
    void fichero_malo();
    void fichero_que_no_existe();
    void repeticion_identica();
    void trazas_a_ficheros();
    void alarmas_del_programa();
    void traza_que_no_se_puede_escribir();
    void explicacion();
    void mismo_fichero_data();
    void mismo_fichero();
    void una_traza_mala_no_toca_la_otra_data();
    void una_traza_mala_no_toca_la_otra();
    void estandar_que_falla_data();
    void estandar_que_falla();
    void sin_memoria();

private:
    // Shared by the tests that only need bueno.esc and falla.esc. Files written by one test stay
    // for the later ones, so each uses its own trace names. Tests that compare a whole folder make
    // a fresh one instead.
    QTemporaryDir dir;
};

void TestZiralEscenario::initTestCase()
{
    // A failure in initTestCase stops the whole run, so the other tests can take the folder and
    // its two scenarios for granted.
    QVERIFY(dir.isValid());
    // Both files are flushed and closed when b and f go out of scope at the end of this function,
    // before any test starts the program.
    QFile b(dir.filePath("bueno.esc"));
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(kBueno);
    QFile f(dir.filePath("falla.esc"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kFalla);
}

// Only the first line and some fragments are fixed, so the help can be reworded around them. Help
// that was asked for goes to standard output with status 0, and standard error stays empty.
void TestZiralEscenario::ayuda()
{
    const Salida s = ejecutar({"--help"});
    QCOMPARE(s.estado, 0);
    QCOMPARE(QString(s.err), QString());
    QVERIFY(s.out.startsWith("Usage: ziral-escenario [OPTION]... FILE\n"));
    for (const char* parte : {"at T press marcha | paro | modo", "within T1 T2 expect", "--vcd FILE", "--csv FILE",
                              "--explain", "--version", "Exit status: 0", "at T ack ALARM | all",
                              "at T expect alarm ALARM STATE"})
        QVERIFY2(s.out.contains(parte), parte);
}

void TestZiralEscenario::uso_data()
{
    // QFETCH finds a column by its name and needs exactly the type given here. A bare string
    // literal in a row is stored as a QString, so it fits the text columns.
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // Usage errors end with this hint. The last row has none: there the command line is valid and
    // it is the file that cannot be opened.
    const QString prueba = "\nTry 'ziral-escenario --help'.\n";
    QTest::newRow("no file") << QStringList() << 2 << "" << "ziral-escenario: missing FILE" + prueba;
    QTest::newRow("two files") << QStringList({"a.esc", "b.esc"}) << 2 << ""
                               << "ziral-escenario: one FILE only ('a.esc' and 'b.esc')" + prueba;
    QTest::newRow("unknown option") << QStringList({"--fast", "bueno.esc"}) << 2 << ""
                                    << "ziral-escenario: unknown option '--fast'" + prueba;
    QTest::newRow("short option") << QStringList({"-x", "bueno.esc"}) << 2 << ""
                                  << "ziral-escenario: unknown option '-x'" + prueba;
    // The option is the last argument, so there is no word left to take as its value.
    QTest::newRow("vcd without file") << QStringList({"bueno.esc", "--vcd"}) << 2 << ""
                                      << "ziral-escenario: option '--vcd' needs a FILE" + prueba;
    // An equals sign with nothing after it counts as no name at all, and gives the same message as
    // a missing one.
    QTest::newRow("csv empty") << QStringList({"--csv=", "bueno.esc"}) << 2 << ""
                               << "ziral-escenario: option '--csv' needs a FILE" + prueba;
    // '-' stands for standard input as the scenario, but it is refused as the name of a trace.
    QTest::newRow("trace to stdout") << QStringList({"--vcd", "-", "bueno.esc"}) << 2 << ""
        << "ziral-escenario: option '--vcd': a trace is written to a file; standard output carries the results" + prueba;
    QTest::newRow("same trace file") << QStringList({"--vcd", "t", "--csv=t", "bueno.esc"}) << 2 << ""
                                     << "ziral-escenario: --vcd and --csv name the same file 't'" + prueba;
    QTest::newRow("vcd twice") << QStringList({"--vcd", "a", "--vcd=t", "bueno.esc"}) << 2 << ""
                               << "ziral-escenario: option '--vcd' given twice ('a' and 't')" + prueba;
    // Repeating an option is an error even when both values agree. The message quotes them in
    // command line order, with the scenario allowed in between.
    QTest::newRow("csv twice, same name") << QStringList({"--csv=t", "bueno.esc", "--csv", "t"}) << 2 << ""
                                          << "ziral-escenario: option '--csv' given twice ('t' and 't')" + prueba;
    // The one row that succeeds, and the only one with text on standard output. The version number
    // is fixed here and has to change with the program's.
    QTest::newRow("version") << QStringList({"--version"}) << 0 << "ziral-escenario 2.0\n" << "";
    // After "--" nothing is read as an option, so "--help" is looked up as a file.
    QTest::newRow("file named like an option") << QStringList({"--", "--help"}) << 2 << ""
        << "ziral-escenario: cannot open '--help': No such file or directory\n";
}

void TestZiralEscenario::uso()
{
    QFETCH(QStringList, argumentos);
    QFETCH(int, estado);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The run takes place where bueno.esc exists, so the rows that name it fail for their options
    // and not for a missing scenario.
    const Salida s = ejecutar(argumentos, {}, dir.path());
    QCOMPARE(s.estado, estado);
    QCOMPARE(QString(s.out), out);
    QCOMPARE(QString(s.err), err);
    // A usage error writes no trace.
    QVERIFY(!QFile::exists(dir.filePath("t")));
}

void TestZiralEscenario::resultados_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QByteArray>("entrada");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("out");

    QTest::newRow("all hold") << QStringList({"bueno.esc"}) << QByteArray() << 0 << "2 passed, 0 failed\n";
    // Status 1 means the scenario ran and something did not hold; 2 is kept for runs that could
    // not be done. Scans are a tenth of a second apart, so 2.5 s is scan 25.
    QTest::newRow("one fails") << QStringList({"falla.esc"}) << QByteArray() << 1
        << "falla.esc:2: expected etapa_M1 = 1 at 1.0 s (scan 10), saw 0\n"
           "falla.esc:4: press modo at 2.5 s (scan 25): the operator buttons work only between start and stop\n"
           "1 passed, 2 failed\n";
    // The same scenario through the pipe gives the same report, with <stdin> in place of the file
    // name.
    QTest::newRow("standard input") << QStringList({"-"}) << QByteArray(kFalla) << 1
        << "<stdin>:2: expected etapa_M1 = 1 at 1.0 s (scan 10), saw 0\n"
           "<stdin>:4: press modo at 2.5 s (scan 25): the operator buttons work only between start and stop\n"
           "1 passed, 2 failed\n";
    // An input with no lines is a valid scenario with nothing to check, so it succeeds.
    QTest::newRow("empty input") << QStringList({"-"}) << QByteArray() << 0 << "0 passed, 0 failed\n";
    QTest::newRow("options after the file") << QStringList({"bueno.esc", "--csv", "x.csv"}) << QByteArray() << 0
                                            << "2 passed, 0 failed\n";
}

void TestZiralEscenario::resultados()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QByteArray, entrada);
    QFETCH(int, estado);
    QFETCH(QString, out);
    const Salida s = ejecutar(argumentos, entrada, dir.path());
    // QCOMPARE leaves the function at the first mismatch. With the text compared first, a failing
    // row shows what the program said and not just a different status.
    QCOMPARE(QString(s.out), out);
    QCOMPARE(QString(s.err), QString());
    QCOMPARE(s.estado, estado);
}

// Every bad line on standard error, status 2, and nothing run: no results
// and no trace file.
void TestZiralEscenario::fichero_malo()
{
    const QString traza = dir.filePath("malo.vcd");
    const Salida s = ejecutar({"--vcd", traza, "-"},
                              "at 0 start\nat 1 press stop\nat 2 expect cnt1 = 3\nduring 5 4 expect fc1 = ON\n");
    QCOMPARE(s.estado, 2);
    QCOMPARE(QString(s.out), QString());
    QCOMPARE(QString(s.err),
             QString("<stdin>:2: unknown button 'stop' (marcha, paro or modo)\n"
                     "<stdin>:4: during: the interval ends at 4.0 s, before it begins at 5.0 s\n"));
    QVERIFY(!QFile::exists(traza));
}

void TestZiralEscenario::fichero_que_no_existe()
{
    const Salida s = ejecutar({"no/such.esc"}, {}, dir.path());
    QCOMPARE(s.estado, 2);
    QCOMPARE(QString(s.out), QString());
    QCOMPARE(QString(s.err), QString("ziral-escenario: cannot open 'no/such.esc': No such file or directory\n"));
    // A folder gets a different message, "cannot read" instead of "cannot open". Only the start is
    // compared, so the reason after it is left free.
    const Salida d = ejecutar({"."}, {}, dir.path());
    QCOMPARE(d.estado, 2);
    QVERIFY2(d.err.startsWith("ziral-escenario: cannot read '.'"), d.err.constData());
}

// The same file always gives the same bytes: results, explanation and traces.
void TestZiralEscenario::repeticion_identica()
{
    // Holds the first pass's results, explanation and VCD and CSV traces, in that order, for the
    // second pass to compare against.
    QByteArray antes[3];
    for (int vez = 0; vez < 2; ++vez) {
        const QString n = QString::number(vez);
        // Each pass writes its own files, r0 and then r1. Status 0 below also requires every
        // expectation in the example to hold.
        const Salida s = ejecutar({"--explain", "--vcd", "r" + n + ".vcd", "--csv", "r" + n + ".csv",
                                   ejemplo("pareja_apiladores_1_2.esc")},
                                  {}, dir.path());
        QCOMPARE(s.estado, 0);
        QFile v(dir.filePath("r" + n + ".vcd")), c(dir.filePath("r" + n + ".csv"));
        QVERIFY(v.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
        const QByteArray ahora[3] = {s.out, v.readAll(), c.readAll()};
        // Two empty outputs would be equal as well, so each must have a real size before the
        // comparison counts.
        QVERIFY(ahora[0].size() > 1000 && ahora[1].size() > 1000 && ahora[2].size() > 1000);
        if (vez == 0)
            std::copy(ahora, ahora + 3, antes);
        else
            for (int i = 0; i < 3; ++i)
                QVERIFY2(ahora[i] == antes[i], qPrintable(QString("output %1 differs").arg(i)));
    }
    // The own draw too: a run with random grades repeats itself.
    const QByteArray azar = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n"
                            "at 2 set sensor_calidad ON\nat 2.5 set sensor_calidad OFF\nat 3 why DESCARTE\n"
                            "at 3 expect calidad = DESCARTE\n";
    // No line sets a grade, so whether the last expectation holds depends on the draw. The status
    // is therefore not checked, only that both runs say the same and say something.
    const Salida a = ejecutar({"-"}, azar), b = ejecutar({"-"}, azar);
    QCOMPARE(a.out, b.out);
    QVERIFY(!a.out.isEmpty());
}

// A bad alarm name is a bad line; a run that uses alarms explains their
// changes and carries them in its traces, after everything else.
void TestZiralEscenario::alarmas_del_programa()
{
    const Salida malo = ejecutar({"-"}, "at 0 start\nat 1 ack APL3.E30\n");
    QCOMPARE(malo.estado, 2);
    QCOMPARE(QString(malo.out), QString());
    QVERIFY2(malo.err.startsWith("<stdin>:2: unknown alarm 'APL3.E30'"), malo.err.constData());

    const QString vcd = dir.filePath("alarmas.vcd"), csv = dir.filePath("alarmas.csv");
    // sensor_calidad goes ON at 2 s and stays ON, and M1.E2 is active and unacked at 7 s. At 7.5 s
    // the ack comes before the expectation in the file and has already taken effect when it is
    // checked. The two expectations give "2 passed".
    const Salida s = ejecutar({"--explain", "--vcd", vcd, "--csv", csv, "-"},
                              "at 0 start\nat 0.5 press paro\nat 1 press marcha\nat 2 set sensor_calidad ON\n"
                              "at 7 expect alarm M1.E2 unacked\nat 7.5 ack all\nat 7.5 expect alarm M1.E2 acked\nend 8\n",
                              dir.path());
    QCOMPARE(s.estado, 0);
    QVERIFY2(s.out.contains("7.5 s (scan 75): alarm M1.E2 active, unacked -> active, acked by scenario: "),
             s.out.constData());
    QVERIFY(s.out.endsWith("2 passed, 0 failed\n"));
    QFile v(vcd), c(csv);
    QVERIFY(v.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
    const Vcd leido = vcd_leer(v.readAll());
    QVERIFY2(leido.valido, qPrintable(leido.error));
    // The first two numbers are the count in trazas_a_ficheros, whose scenario uses no alarms. The
    // other 24 variables appear because this one does.
    QCOMPARE(leido.variables.size(), 55 + 48 + 24);
    // Times in the trace are in milliseconds, so 7000 is the 7 s of the scenario. The dot in M1.E2
    // becomes an underscore in the VCD name.
    QVERIFY(leido.cambios.contains(VcdCambio{7000, "ziral.alarmas.M1_E2", 1}));
    // readLine keeps the line break, so matching up to it proves that these alarm columns are the
    // last in the header.
    QVERIFY(c.readLine().endsWith(",M2.E106,DESCARTES,TARJETA,DIARIO,VIGILANCIA,ENLACE_IO\n"));
}

void TestZiralEscenario::trazas_a_ficheros()
{
    const QString vcd = dir.filePath("t.vcd"), csv = dir.filePath("t.csv");
    // Covers both spellings, the value joined with an equals sign and the value as the next
    // argument.
    const Salida s = ejecutar({"--vcd=" + vcd, "--csv", csv, "bueno.esc"}, {}, dir.path());
    QCOMPARE(s.estado, 0);
    QCOMPARE(QString(s.out), QString("2 passed, 0 failed\n"));
    QFile v(vcd);
    QVERIFY(v.open(QIODevice::ReadOnly));
    const Vcd leido = vcd_leer(v.readAll());
    QVERIFY2(leido.valido, qPrintable(leido.error));
    QCOMPARE(leido.variables.size(), 55 + 48);
    QCOMPARE(leido.instantes.last(), 4500LL);  // end: latest time 3.5 s plus 1 s
    // fc5 goes ON at 3 s and ext5 follows within the same instant, which is why the within line of
    // bueno.esc holds.
    QVERIFY(leido.cambios.contains(VcdCambio{3000, "ziral.datos.ext5", 1}));
    QFile c(csv);
    QVERIFY(c.open(QIODevice::ReadOnly));
    // The file ends with a line break, so split leaves an empty last element and the final row is
    // the one before it.
    const QList<QByteArray> filas = c.readAll().split('\n');
    QVERIFY(filas[0].startsWith("time,scan,sensor_calidad,marcha,paro,modo,fc1,"));
    QVERIFY(filas[1].startsWith("0.0,0,"));
    // The last row is at 4.5 s, scan 45, the same end as in the VCD trace.
    QVERIFY(filas[filas.size() - 2].startsWith("4.5,45,"));

    // An independent reader also has to accept the trace, besides vcd_leer. A missing tool is a
    // failure and not a skip, so this check cannot drop out unnoticed.
    const QString vcd2fst = QStandardPaths::findExecutable("vcd2fst");
    if (vcd2fst.isEmpty())
        QFAIL("vcd2fst (Debian package gtkwave, installed by tools/deps.sh) is missing");
    QProcess p;
    p.start(vcd2fst, {vcd, dir.filePath("t.fst")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFileInfo(dir.filePath("t.fst")).size() > 0);
}

void TestZiralEscenario::traza_que_no_se_puede_escribir()
{
    const Salida s = ejecutar({"--csv", dir.filePath("no/such/t.csv"), "bueno.esc"}, {}, dir.path());
    // An unwritable trace gives 2 and no results at all, although the scenario itself would pass.
    QCOMPARE(s.estado, 2);
    QCOMPARE(QString(s.out), QString());
    QCOMPARE(QString(s.err), "ziral-escenario: cannot write '" + dir.filePath("no/such/t.csv") +
                                 "': No such file or directory\n");
    // /dev/full can be opened but refuses every write for lack of space. It tests the failure of a
    // write, where the case above tests that of an open.
    if (QFile::exists("/dev/full")) {
        const Salida lleno = ejecutar({"--vcd", "/dev/full", "bueno.esc"}, {}, dir.path());
        QCOMPARE(lleno.estado, 2);
        QCOMPARE(QString(lleno.err), QString("ziral-escenario: cannot write '/dev/full': No space left on device\n"));
    }
}

void TestZiralEscenario::explicacion()
{
    const Salida s = ejecutar({"--explain", "bueno.esc"}, {}, dir.path());
    QCOMPARE(s.estado, 0);
    // The whole text is compared, so order counts. One scan can hold several steps: at 2.5 s M1
    // goes from E2 to E0 and on to E1. APL5 enters E51 at 3.0 s, leaves after its second at 4.0 s
    // and, with fc5 still ON, enters it again; the run ends at 4.5 s, before another second
    // passes. Expectations that hold print no line of their own.
    QCOMPARE(QString(s.out),
             QString("0.0 s (scan 0): at 0.0 start (line 1)\n"
                     "0.5 s (scan 5): at 0.5 press paro (line 2)\n"
                     "1.0 s (scan 10): at 1.0 press marcha (line 3)\n"
                     "1.0 s (scan 10): M1 E0 -> E1: marcha = MARCHA_ON AND paro = PARO_OFF\n"
                     "2.0 s (scan 20): at 2.0 grade TERCERA (line 5)\n"
                     "2.0 s (scan 20): at 2.0 set sensor_calidad ON (line 6)\n"
                     "2.0 s (scan 20): M1 E1 -> E2: sensor_calidad = SENSOR_ON AND paro = PARO_OFF\n"
                     "2.5 s (scan 25): at 2.5 set sensor_calidad OFF (line 7)\n"
                     "2.5 s (scan 25): M1 E2 -> E0: sensor_calidad = SENSOR_OFF\n"
                     "2.5 s (scan 25): M1 E0 -> E1: marcha = MARCHA_ON AND paro = PARO_OFF\n"
                     "3.0 s (scan 30): at 3.0 set fc5 ON (line 8)\n"
                     "3.0 s (scan 30): APL5 E50 -> E51: fc5 = FC5_ON AND calidad = CALIDAD_3 AND cnt5 <= 9\n"
                     "4.0 s (scan 40): APL5 E51 -> E52: E51.T >= T#1S\n"
                     "4.0 s (scan 40): APL5 E52 -> E50: cnt5 <= 9\n"
                     "4.0 s (scan 40): APL5 E50 -> E51: fc5 = FC5_ON AND calidad = CALIDAD_3 AND cnt5 <= 9\n"
                     "2 passed, 0 failed\n"));
}

// Every entry of a folder with its bytes, links as where they lead.
QStringList listado(const QString& carpeta)
{
    QStringList r;
    const QDir d(carpeta);
    // System is needed for links whose target does not exist, such as enlace.vcd. Sorting by name
    // makes two listings comparable with a plain equality.
    for (const QFileInfo& i : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name)) {
        // Links are handled before opening, since QFile would follow them. Only the last part of
        // the target is kept, because symLinkTarget gives an absolute path.
        if (i.isSymLink()) {
            r << i.fileName() + " -> " + i.symLinkTarget().section('/', -1);
            continue;
        }
        QFile f(i.filePath());
        // A folder cannot be opened as a file and shows as "?". Any file that is created, removed,
        // emptied or rewritten at this level changes the list.
        r << i.fileName() + " " + (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : "?");
    }
    return r;
}

// A folder with the scenario, an old trace and links, for the rows below.
void poblar(const QString& carpeta)
{
    QFile b(carpeta + "/m.esc");
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(kBueno);
    b.close();
    // Has known contents, so truncating or replacing it shows in listado.
    QFile v(carpeta + "/viejo.vcd");
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("old trace\n");
    v.close();
    // The targets are relative and resolve from the folder that holds the link.
    QVERIFY(QFile::link("m.esc", carpeta + "/enlace.esc"));
    // nuevo.vcd does not exist, so this link dangles. Writing through it would create that file.
    QVERIFY(QFile::link("nuevo.vcd", carpeta + "/enlace.vcd"));
    QVERIFY(QDir(carpeta).mkdir("sub"));
}

// A trace that is the scenario, the other trace or standard output, by any
// name, is a usage error: status 2 and not a byte written anywhere.
void TestZiralEscenario::mismo_fichero_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("entrada");  // a file for standard input
    QTest::addColumn<QString>("err");      // empty: the run goes ahead

    const QString prueba = "\nTry 'ziral-escenario --help'.\n";
    const QString e = "ziral-escenario: ";
    QTest::newRow("trace over the scenario") << QStringList({"--vcd", "m.esc", "m.esc"}) << ""
        << e + "--vcd 'm.esc' is the scenario file being read" + prueba;
    QTest::newRow("./ before the scenario") << QStringList({"--csv", "./m.esc", "m.esc"}) << ""
        << e + "--csv './m.esc' is the scenario file being read" + prueba;
    // sub exists only so that paths such as this one can go through it and back.
    QTest::newRow("scenario through a folder") << QStringList({"--csv", "sub/../m.esc", "m.esc"}) << ""
        << e + "--csv 'sub/../m.esc' is the scenario file being read" + prueba;
    QTest::newRow("a link to the scenario") << QStringList({"--vcd", "enlace.esc", "m.esc"}) << ""
        << e + "--vcd 'enlace.esc' is the scenario file being read" + prueba;
    // The reverse of the row above: the scenario is opened through the link and the trace names
    // its target.
    QTest::newRow("scenario read through its link") << QStringList({"--vcd", "m.esc", "enlace.esc"}) << ""
        << e + "--vcd 'm.esc' is the scenario file being read" + prueba;
    // The scenario's name is just '-', so the clash cannot be found by comparing names.
    QTest::newRow("the scenario on standard input") << QStringList({"--csv", "m.esc", "-"}) << "m.esc"
        << e + "--csv 'm.esc' is the scenario file being read" + prueba;
    // Neither name exists yet, so there is no file on disk to compare. The two spellings must
    // still be seen as one place.
    QTest::newRow("both traces, new, ./") << QStringList({"--vcd", "t.vcd", "--csv", "./t.vcd", "m.esc"}) << ""
        << e + "--vcd and --csv name the same file ('t.vcd' and './t.vcd')" + prueba;
    QTest::newRow("both traces, old") << QStringList({"--vcd", "viejo.vcd", "--csv", "sub/../viejo.vcd", "m.esc"})
        << "" << e + "--vcd and --csv name the same file ('viejo.vcd' and 'sub/../viejo.vcd')" + prueba;
    // The link and its missing target would end up as the same new file.
    QTest::newRow("both traces, a dangling link") << QStringList({"--vcd", "enlace.vcd", "--csv", "nuevo.vcd", "m.esc"})
        << "" << e + "--vcd and --csv name the same file ('enlace.vcd' and 'nuevo.vcd')" + prueba;
    // Identical spellings get the shorter message, with the name given once.
    QTest::newRow("both traces, same name") << QStringList({"--vcd", "t", "--csv=t", "m.esc"}) << ""
        << e + "--vcd and --csv name the same file 't'" + prueba;
    // Both traces may go to /dev/null, since nothing is kept there to be overwritten. An empty err
    // makes mismo_fichero expect a normal run.
    QTest::newRow("/dev/null twice is no clash") << QStringList({"--vcd", "/dev/null", "--csv", "/dev/null", "m.esc"})
        << "" << "";
}

void TestZiralEscenario::mismo_fichero()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, entrada);
    QFETCH(QString, err);
    QTemporaryDir carpeta;
    poblar(carpeta.path());
    const QStringList antes = listado(carpeta.path());
    // ejecutar feeds standard input through a pipe. The row for standard input needs the scenario
    // file itself as the descriptor, so the process is set up here, and the redirection has to be
    // in place before start.
    QProcess p;
    p.setWorkingDirectory(carpeta.path());
    if (!entrada.isEmpty())
        p.setStandardInputFile(carpeta.filePath(entrada));
    p.start(ZIRAL_ESCENARIO, argumentos);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString(p.readAllStandardError()), err);
    if (err.isEmpty()) {
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString(p.readAllStandardOutput()), QString("2 passed, 0 failed\n"));
    } else {
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(QString(p.readAllStandardOutput()), QString());
    }
    // Holds for the successful row too, as its traces to /dev/null leave nothing in the folder.
    QCOMPARE(listado(carpeta.path()), antes);
}

// Every trace is checked before any is opened: one that cannot be written
// leaves the other's old file whole, and nothing beside it.
void TestZiralEscenario::una_traza_mala_no_toca_la_otra_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("err");

    const QString e = "ziral-escenario: cannot write ";
    QTest::newRow("no folder") << QStringList({"--vcd", "viejo.vcd", "--csv", "no/x.csv", "m.esc"})
                               << e + "'no/x.csv': No such file or directory\n";
    // The same pair in the other order, so the result does not depend on which trace comes first
    // on the command line.
    QTest::newRow("no folder, first") << QStringList({"--csv", "no/x.csv", "--vcd", "viejo.vcd", "m.esc"})
                                      << e + "'no/x.csv': No such file or directory\n";
    QTest::newRow("a folder") << QStringList({"--csv", "viejo.vcd", "--vcd", "sub", "m.esc"})
                              << e + "'sub': Is a directory\n";
    QTest::newRow("a file as a folder") << QStringList({"--vcd", "viejo.vcd", "--csv", "m.esc/x.csv", "m.esc"})
                                        << e + "'m.esc/x.csv': Not a directory\n";
    // Here the name opens without trouble and only a write fails, yet viejo.vcd must still be
    // untouched.
    QTest::newRow("full device") << QStringList({"--csv", "viejo.vcd", "--vcd", "/dev/full", "m.esc"})
                                 << e + "'/dev/full': No space left on device\n";
}

void TestZiralEscenario::una_traza_mala_no_toca_la_otra()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, err);
    QTemporaryDir carpeta;
    poblar(carpeta.path());
    const QStringList antes = listado(carpeta.path());
    const Salida s = ejecutar(argumentos, {}, carpeta.path());
    QCOMPARE(QString(s.err), err);
    QCOMPARE(s.estado, 2);
    // Catches an emptied viejo.vcd as well as any new or temporary file left beside it.
    QCOMPARE(listado(carpeta.path()), antes);
}

// Results that cannot be written are a failure with its reason, whatever
// was asked; a trace asked for is still written whole, and only the trace.
// Standard input that cannot be read is no empty scenario.
void TestZiralEscenario::estandar_que_falla_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("orden");
    QTest::addColumn<QString>("err");

    const QString lleno = "ziral-escenario: cannot write standard output: No space left on device\n";
    const QString cerrado = "ziral-escenario: cannot write standard output: Bad file descriptor\n";
    // exec replaces the shell with the program, so the status that comes back is the program's
    // own. The quotes keep each argument whole.
    const QString a_lleno = "exec \"$0\" \"$@\" >/dev/full";
    // Closes standard output altogether, so a write fails with a bad descriptor and not for lack
    // of space.
    const QString cerrar = "exec \"$0\" \"$@\" >&-";
    const QStringList correr = {"--vcd", "t.vcd", "m.esc"};
    QTest::newRow("run, full") << correr << a_lleno << lleno;
    // With descriptor 1 closed, the next file opened gets the lowest free number. The trace could
    // then become descriptor 1 and receive the results, which estandar_que_falla checks for.
    QTest::newRow("run, closed") << correr << cerrar << cerrado;
    QTest::newRow("explained run, full") << QStringList({"--explain", "m.esc"}) << a_lleno << lleno;
    QTest::newRow("help, full") << QStringList({"--help"}) << a_lleno << lleno;
    QTest::newRow("help, closed") << QStringList({"--help"}) << cerrar << cerrado;
    QTest::newRow("version, full") << QStringList({"--version"}) << a_lleno << lleno;
    QTest::newRow("version, closed") << QStringList({"--version"}) << cerrar << cerrado;
    // Compare the "empty input" row of resultados: end of file is an empty scenario with status 0,
    // while a read error must end with 2.
    QTest::newRow("standard input closed") << QStringList({"-"}) << "exec \"$0\" \"$@\" <&-"
        << "ziral-escenario: cannot read standard input: Bad file descriptor\n";
    // The shell starts in the folder made by poblar, so sub is found there. It opens for reading,
    // and only the read itself fails.
    QTest::newRow("standard input a folder") << QStringList({"-"}) << "exec \"$0\" \"$@\" <sub"
        << "ziral-escenario: cannot read standard input: Is a directory\n";
}

void TestZiralEscenario::estandar_que_falla()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, orden);
    QFETCH(QString, err);
    // Skips this row alone; those that close a descriptor still run.
    if (orden.contains("/dev/full") && !QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    QTemporaryDir carpeta;
    poblar(carpeta.path());
    const Salida s = ejecutar(argumentos, {}, carpeta.path(), orden);
    QCOMPARE(QString(s.err), err);
    QCOMPARE(s.estado, 2);
    // Status 2 here concerns the results only. The trace has to be there, readable to its end and
    // free of report text.
    if (argumentos.contains("--vcd")) {
        QFile v(carpeta.filePath("t.vcd"));
        QVERIFY(v.open(QIODevice::ReadOnly));
        const QByteArray traza = v.readAll();
        QVERIFY2(!traza.contains("passed"), "the results went into the trace");
        const Vcd leido = vcd_leer(traza);
        QVERIFY2(leido.valido, qPrintable(leido.error));
    }
}

// A file larger than memory allows: one sentence at the line where it ran
// out, status 2, no abort.
void TestZiralEscenario::sin_memoria()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("a sanitizer reserves more address space than the limit gives");
#endif
    // Each line has 11 bytes, so the input is 6.6 million bytes, far less than the limit below. It
    // is keeping what was read that uses up the memory.
    const QByteArray muchas = QByteArray("at 1 start\n").repeated(600000);
    // ulimit -v counts in KiB, so 65536 is 64 MiB of address space. It binds the shell and the
    // program that replaces it, not this test. With && the program does not run at all if the
    // limit cannot be set.
    const Salida s = ejecutar({"-"}, muchas, dir.path(), "ulimit -v 65536 && exec \"$0\" \"$@\"");
    QCOMPARE(QString(s.out), QString());
    // The line where memory runs out varies between systems, so any number will do. The anchors
    // still demand that this one sentence is all there is on standard error.
    QVERIFY2(QRegularExpression("^<stdin>:[0-9]+: out of memory: the file holds more than this system can keep\n$")
                 .match(QString(s.err))
                 .hasMatch(),
             s.err.constData());
    QCOMPARE(s.estado, 2);
}

// The class is defined in this .cpp file and not in a header, so the moc code for its slots has to
// be included here, after the definition.
QTEST_MAIN(TestZiralEscenario)
#include "tst_ziral_escenario.moc"
