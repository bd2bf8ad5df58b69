#include <QtTest>

#include <csignal>

#include "filas_sqlite.h"

// ziral ended by a signal, as a session's logout or a service manager ends
// it: it closes as Salir does, and its journal ends with the exit row.

class TstSenales : public QObject
{
    Q_OBJECT

private slots:
    void terminaCerrando_data();
    void terminaCerrando();
};

void TstSenales::terminaCerrando_data()
{
    QTest::addColumn<int>("senal");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
    QTest::newRow("SIGHUP") << int(SIGHUP) << "SIGHUP";
    QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
}

void TstSenales::terminaCerrando()
{
    QFETCH(int, senal);
    QFETCH(QString, nombre);
    QTemporaryDir carpeta;
    const QString j = carpeta.filePath(QStringLiteral("diario.sqlite"));
    QProcess p;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("XDG_DATA_HOME"), carpeta.path());
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), carpeta.path());
    p.setProcessEnvironment(entorno);
    p.setWorkingDirectory(QStringLiteral(ZIRAL_FUENTES));
    p.start(QStringLiteral(ZIRAL_PROGRAMA), {"-platform", "offscreen", "--journal", j});
    QVERIFY(p.waitForStarted(10000));
    // The journal opens once the window is up: its first row says so.
    const auto empezado = [&] {
        return filas(j, "SELECT kind FROM events ORDER BY id LIMIT 1") == QStringList{"program_start"};
    };
    QTRY_VERIFY_WITH_TIMEOUT(empezado(), 30000);
    ::kill(static_cast<pid_t>(p.processId()), senal);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(p.readAllStandardError().contains(("ziral: " + nombre + " received; closing.").toUtf8()),
             "the reason is said");
    QCOMPARE(filas(j, "SELECT kind, text FROM events ORDER BY id DESC LIMIT 1"),
             QStringList{"program_exit|ziral exits"});
}

QTEST_GUILESS_MAIN(TstSenales)
#include "tst_senales.moc"
