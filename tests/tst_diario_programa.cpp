#include <QtTest>

#include <sstream>

#include "contadores.h"
#include "diario.h"
#include "escenario.h"
#include "filas_sqlite.h"

// ziral-escenario's journal as a user asks for it: the options' errors, the
// same plan giving the same rows every run, and a long run kept whole.

namespace {

struct Salida {
    int estado = -1;
    QByteArray err;
};

Salida ejecutar(const QStringList& argumentos)
{
    QProcess p;
    p.start(ZIRAL_ESCENARIO, argumentos);
    Salida s;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.estado = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    s.err = p.readAllStandardError();
    return s;
}

// Every row of both tables.
QStringList filas(const QString& fichero)
{
    return filas(fichero, "SELECT * FROM events ORDER BY id") +
           filas(fichero, "SELECT * FROM tiles ORDER BY id");
}

// Two hours of a line, far faster than any writer: a tile every 2 s to the
// stacker its grade goes to, each stacker unloaded once a minute. Counts in
// `ordenes` the statements that journal a row each.
QByteArray turno_largo(int segundos, int& ordenes)
{
    static const char* const kGrados[4] = {"PRIMERA", "SEGUNDA", "TERCERA", "DESCARTE"};
    static const char* const kSensores[4] = {"fc1", "fc3", "fc5", "fc7"};
    QByteArray plan = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n";
    ordenes = 3;
    const auto linea = [&plan, &ordenes](int decimas, const QByteArray& que) {
        plan += "at " + QByteArray::number(decimas / 10) + "." + QByteArray::number(decimas % 10) +
                " " + que + "\n";
        ++ordenes;
    };
    for (int t = 20, pieza = 0; t + 10 < segundos * 10; t += 20, ++pieza) {
        const int g = (pieza * 7 + pieza / 3) % 4;
        linea(t, QByteArray("grade ") + kGrados[g]);
        linea(t, "set sensor_calidad ON");
        linea(t + 3, "set sensor_calidad OFF");
        linea(t + 6, QByteArray("set ") + kSensores[g] + " ON");
        linea(t + 9, QByteArray("set ") + kSensores[g] + " OFF");
    }
    static const char* const kDescarga[4] = {"set fc2%1 OFF", "set fc1%1 ON", "set fc1%1 OFF",
                                             "set fc2%1 ON"};
    for (int t = 600; t + 50 < segundos * 10; t += 600)
        for (int paso = 0; paso < 4; ++paso)
            for (int n = 1; n <= 6; ++n)
                linea(t + 1 + 10 * paso, QString::fromLatin1(kDescarga[paso]).arg(n).toLatin1());
    plan += "end " + QByteArray::number(segundos) + "\n";
    return plan;
}

}  // namespace

class TstDiarioPrograma : public QObject
{
    Q_OBJECT

private slots:
    void uso_data();
    void uso();
    void mismasFilas();
    void turnoCompleto();

private:
    QTemporaryDir carpeta;
};

void TstDiarioPrograma::uso_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("error");
    const QString plan = ZIRAL_FUENTES "/examples/descarte.esc";
    QTest::newRow("days without a journal")
        << QStringList{"--journal-days", "3", plan} << "option '--journal-days' needs '--journal FILE'";
    QTest::newRow("no file") << QStringList{plan, "--journal"} << "option '--journal' needs a FILE";
    QTest::newRow("empty file") << QStringList{"--journal=", plan} << "option '--journal' needs a FILE";
    QTest::newRow("journal twice")
        << QStringList{"--journal", "J", "--journal", "K", plan}
        << "option '--journal' given twice ('J' and 'K')";
    QTest::newRow("zero days") << QStringList{"--journal", "J", "--journal-days", "0", plan}
                               << "option '--journal-days': '0' is not a number of days from 1 to 100000";
    QTest::newRow("not a number") << QStringList{"--journal", "J", "--journal-days=3d", plan}
                                  << "option '--journal-days': '3d' is not a number of days from 1 to 100000";
    QTest::newRow("no days") << QStringList{"--journal", "J", plan, "--journal-days"}
                             << "option '--journal-days' needs a number of days";
}

// A usage error: status 2, the sentence, and no journal written.
void TstDiarioPrograma::uso()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, error);
    const QString j = carpeta.filePath(QStringLiteral("J"));
    argumentos.replaceInStrings(QRegularExpression(QStringLiteral("^J$")), j);
    error.replace(QStringLiteral("'J'"), QLatin1Char('\'') + j + QLatin1Char('\''));
    const Salida s = ejecutar(argumentos);
    QCOMPARE(s.estado, 2);
    QVERIFY2(s.err.startsWith("ziral-escenario: " + error.toUtf8() + "\n"), s.err.constData());
    QVERIFY(!QFile::exists(j));
}

// Two runs of one plan into two journals: the same rows, with the pile's
// whole life in them.
void TstDiarioPrograma::mismasFilas()
{
    const QString plan = ZIRAL_FUENTES "/examples/pila_llena.esc";
    QStringList vistas[2];
    for (int i = 0; i < 2; ++i) {
        const QString j = carpeta.filePath(QStringLiteral("j%1.sqlite").arg(i));
        const Salida s = ejecutar({"--journal", j, "--journal-days", "30", plan});
        QCOMPARE(s.estado, 0);
        QCOMPARE(s.err, QByteArray());
        vistas[i] = filas(j);
    }
    QCOMPARE(vistas[0], vistas[1]);
    const QString todo = vistas[0].join(QLatin1Char('\n'));
    for (const char* tipo : {"|program_start|", "|pile_full|", "|pile_unloading|", "|pile_at_outfeed|",
                             "|program_exit|", "|PRIMERA|APL1|11"})
        QVERIFY2(todo.contains(QLatin1String(tipo)), tipo);
}

// A long run's journal holds every event and every tile however fast the
// run goes: ziral-escenario waits for its writer rather than drop. Counted
// against the run's own totals (its statements, and its counts run again
// here), the last row the program's exit.
void TstDiarioPrograma::turnoCompleto()
{
    int ordenes = 0;
    const QByteArray plan = turno_largo(7200, ordenes);
    const QString fichero = carpeta.filePath(QStringLiteral("turno.esc"));
    {
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(plan);
    }
    const QString j = carpeta.filePath(QStringLiteral("turno.sqlite"));
    const Salida s = ejecutar({"--journal", j, fichero});
    QCOMPARE(s.estado, 0);
    QCOMPARE(s.err, QByteArray());

    std::istringstream entrada(plan.toStdString());
    escenario_programa programa;
    std::vector<std::string> errores;
    QVERIFY(escenario_analizar("turno.esc", entrada, programa, errores));
    std::ostringstream salida;
    QCOMPARE(escenario_ejecutar(programa, salida, false, {}), 0);
    const long long baldosas = contadores().num_TOTAL + contadores().num_DESCARTE;
    QVERIFY2(baldosas > 1000, qPrintable(QString::number(baldosas)));

    QCOMPARE(filas(j, "SELECT count(*) FROM events WHERE source='scenario'"),
             QStringList{QString::number(ordenes)});
    QCOMPARE(filas(j, "SELECT count(*) FROM tiles"), QStringList{QString::number(baldosas)});
    QCOMPARE(filas(j, "SELECT count(*) FROM events WHERE kind='events_lost'"), QStringList{"0"});
    QCOMPARE(filas(j, "SELECT kind FROM events ORDER BY id DESC LIMIT 1"), QStringList{"program_exit"});
    QVERIFY(ordenes > 2 * DIARIO_COLA);  // more than the queue holds
}

QTEST_APPLESS_MAIN(TstDiarioPrograma)
#include "tst_diario_programa.moc"
