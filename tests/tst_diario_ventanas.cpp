#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "diario.h"
#include "diario_ventanas.h"
#include "filas_sqlite.h"
#include "mainwindow.h"
#include "simTDdialog.h"
#include "ventanas.h"

extern MainWindow* principal;
extern TarjetaDatos* td;

namespace {

const char* const kConsulta =
    "SELECT kind, source, outcome, text FROM events WHERE kind NOT IN ('program_start', "
    "'program_exit') ORDER BY id";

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
    else
        ventanas_pulsar(principal, paso.toLatin1().constData());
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
    void fichero_por_defecto();
    void diario_que_no_se_abre();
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

QTEST_MAIN(TestDiarioVentanas)
#include "tst_diario_ventanas.moc"
