#include <QtTest>

#include "filas_sqlite.h"

// ziral-escenario's journal as a user asks for it: the options' errors, and
// the same plan giving the same rows every run.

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

}  // namespace

class TstDiarioPrograma : public QObject
{
    Q_OBJECT

private slots:
    void uso_data();
    void uso();
    void mismasFilas();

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

QTEST_APPLESS_MAIN(TstDiarioPrograma)
#include "tst_diario_programa.moc"
