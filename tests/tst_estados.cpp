#include <QtTest>

#include "alarmas.h"
#include "datos.h"
#include "diagramas.h"
#include "diario.h"
#include "escaneo.h"
#include "estados.h"
#include "filas_sqlite.h"
#include "planta.h"
#include "reglas.h"
#include "regulacion.h"

// The machine's states, scan by scan on the virtual clock: from a line
// started and running, each step of a row does one thing and runs scans;
// the state and cause it ends in, and the journal's rows of the change.

Q_DECLARE_METATYPE(estado_maquina)
Q_DECLARE_METATYPE(estado_causa)

class TstEstados : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cadaEstado_data();
    void cadaEstado();
    void tomaReanuda();
    void textos();
    void otraFuente();

private:
    QTemporaryDir carpeta;
    QString fichero() const { return carpeta.filePath(QStringLiteral("diario.sqlite")); }
};

namespace {

void escanear(int n)
{
    for (int i = 0; i < n; ++i)
        escaneo_regulacion();
}

// Started, PARO off, MARCHA on: the line runs.
void enMarcha()
{
    estados_arrancar(true);
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    escanear(1);
}

}  // namespace

void TstEstados::init()
{
    QVERIFY(carpeta.isValid());
    QFile::remove(fichero());
    escenario_arranque_en_frio();
    estados_fijar_falta(ESTADOS_FALTA_POR_OMISION);
    diario_usar_reloj_virtual(true);
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
}

void TstEstados::cleanup()
{
    diario_cerrar();
    diario_usar_reloj_virtual(false);
    alarmas_senalar(ALARMA_TARJETA_INDICE, false);
    for (const char* resto : {"", "-wal", "-shm"})
        QFile::remove(fichero() + QLatin1String(resto));
}

void TstEstados::cadaEstado_data()
{
    // paso: what is done to the running line, then the scans run after it.
    QTest::addColumn<QString>("paso");
    QTest::addColumn<int>("escaneos");
    QTest::addColumn<estado_maquina>("estado");
    QTest::addColumn<estado_causa>("causa");
    QTest::addColumn<QString>("texto");  // the journal's last state row
    QTest::addColumn<int>("packml");
    QTest::newRow("running") << "" << 10 << ESTADO_EJECUCION << CAUSA_NINGUNA << "execute; mode AUTO" << 6;
    QTest::newRow("MANU beside it") << "manu" << 10 << ESTADO_EJECUCION << CAUSA_NINGUNA
                                    << "execute; mode MANU" << 6;
    QTest::newRow("PARO while running") << "paro" << 1 << ESTADO_RETENIDA << CAUSA_PARO
                                        << "held: paro; mode AUTO" << 11;
    QTest::newRow("MARCHA off") << "marcha" << 1 << ESTADO_REPOSO << CAUSA_NINGUNA << "idle; mode AUTO" << 4;
    QTest::newRow("Stop") << "stop" << 1 << ESTADO_PARADA << CAUSA_STOP << "stopped: stop; mode AUTO" << 2;
    QTest::newRow("no tile yet, within the starvation time")
        << "" << ESTADOS_FALTA_POR_OMISION - 2 << ESTADO_EJECUCION << CAUSA_NINGUNA << "execute; mode AUTO" << 6;
    QTest::newRow("starved") << "" << ESTADOS_FALTA_POR_OMISION << ESTADO_SUSPENDIDA << CAUSA_FALTA
                             << "suspended: starved; mode AUTO" << 5;
    QTest::newRow("starved sooner, the time set to 5 s")
        << "falta" << 50 << ESTADO_SUSPENDIDA << CAUSA_FALTA << "suspended: starved; mode AUTO" << 5;
    // Within the stackers' travel supervision (15 s), which would abort.
    QTest::newRow("blocked: every stacker busy with its pile")
        << "falta llenas" << 50 << ESTADO_SUSPENDIDA << CAUSA_BLOQUEO
        << "suspended: blocked; mode AUTO" << 5;
    QTest::newRow("blocked: the outfeed holds a pile at its end")
        << "salida" << ESTADOS_FALTA_POR_OMISION << ESTADO_SUSPENDIDA << CAUSA_BLOQUEO
        << "suspended: blocked; mode AUTO" << 5;
    QTest::newRow("busy stackers held too long: their supervision aborts")
        << "llenas" << 200 << ESTADO_FALLO << CAUSA_ALARMA << "aborted: alarm APL1.E13; mode AUTO" << 9;
    QTest::newRow("a high alarm: the card") << "tarjeta" << 30 << ESTADO_FALLO << CAUSA_ALARMA
                                            << "aborted: alarm TARJETA; mode AUTO" << 9;
    QTest::newRow("a fault wins over PARO") << "tarjeta paro" << 30 << ESTADO_FALLO << CAUSA_ALARMA
                                            << "aborted: alarm TARJETA; mode AUTO" << 9;
    QTest::newRow("Stop wins over a fault") << "tarjeta stop" << 30 << ESTADO_PARADA << CAUSA_STOP
                                            << "stopped: stop; mode AUTO" << 2;
}

void TstEstados::cadaEstado()
{
    QFETCH(QString, paso);
    QFETCH(int, escaneos);
    QFETCH(estado_maquina, estado);
    QFETCH(estado_causa, causa);
    QFETCH(QString, texto);
    QFETCH(int, packml);
    enMarcha();
    QCOMPARE(estados().estado, ESTADO_EJECUCION);
    const long long inicio = escaneo_actual();
    for (const QString& p : paso.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("manu"))
            datos_almacenar_modo(MANU);
        else if (p == QLatin1String("paro"))
            datos_almacenar_paro(PARO_ON);
        else if (p == QLatin1String("marcha"))
            datos_almacenar_marcha(MARCHA_OFF);
        else if (p == QLatin1String("stop"))
            estados_arrancar(false);
        else if (p == QLatin1String("falta"))
            QVERIFY(estados_fijar_falta(50));
        else if (p == QLatin1String("tarjeta"))
            alarmas_senalar(ALARMA_TARJETA_INDICE, true);
        else if (p == QLatin1String("salida")) {
            datos_almacenar_fc17(FC17_ON);
            datos_almacenar_motor2(M2_OFF);
        } else if (p == QLatin1String("llenas")) {
            // Every stacker going down with a full pile.
            for (int n = 0; n < 6; ++n) {
                const diagrama& d = diagramas[DIAGRAMA_APL1 + n];
                *d.etapas[0].marca = ETP_NO_MARCADA;
                *d.etapas[3].marca = ETP_MARCADA;
            }
            datos_almacenar_cnt1(10);
            datos_almacenar_cnt3(10);
            datos_almacenar_cnt5(10);
        }
    }
    escanear(escaneos);
    QCOMPARE(estados().estado, estado);
    QCOMPARE(estados().causa, causa);
    QCOMPARE(estados_packml(estados().estado), packml);
    QCOMPARE(estados().alarma >= 0, causa == CAUSA_ALARMA);
    QVERIFY(estados().desde_escaneo >= inicio);
    QCOMPARE(diario_cerrar(), std::string());
    const QStringList filas_ = filas(fichero(), "SELECT source,text FROM events WHERE kind='state' ORDER BY id");
    QVERIFY(!filas_.isEmpty());
    QCOMPARE(filas_.last(), "machine|" + texto);
    // One row a change: never the same state twice in a row.
    for (int i = 1; i < filas_.size(); ++i)
        QVERIFY2(filas_[i] != filas_[i - 1], qPrintable(filas_[i]));
}

// Suspended, a take-over brings the line back to execute at once; a
// starvation time below one scan is refused.
void TstEstados::tomaReanuda()
{
    enMarcha();
    escanear(ESTADOS_FALTA_POR_OMISION + 5);
    QCOMPARE(estados().estado, ESTADO_SUSPENDIDA);
    datos_almacenar_etapa_DESCARTE(71);
    escanear(1);
    QCOMPARE(estados().estado, ESTADO_EJECUCION);
    QCOMPARE(estados().causa, CAUSA_NINGUNA);
    QVERIFY(!estados_fijar_falta(0));
    QCOMPARE(estados_falta(), ESTADOS_FALTA_POR_OMISION);
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(filas(fichero(), "SELECT text FROM events WHERE kind='state' ORDER BY id"),
             (QStringList{"execute; mode AUTO", "suspended: starved; mode AUTO", "execute; mode AUTO"}));
}

// A replay's scans journal their state as the replay's, and its end the
// machine's state again, unchanged as it is.
void TstEstados::otraFuente()
{
    enMarcha();
    diario_fijar_produccion(ORIGEN_REPETICION);
    escanear(3);
    diario_fijar_produccion(ORIGEN_MAQUINA);
    escanear(3);
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(filas(fichero(), "SELECT source,text FROM events WHERE kind='state' ORDER BY id"),
             (QStringList{"machine|execute; mode AUTO", "replay|execute; mode AUTO", "machine|execute; mode AUTO"}));
    // With none set, plant mode is the plant's; what is set wins over it.
    planta_activar(true, diario_programa());
    QCOMPARE(diario_produccion(), ORIGEN_PLANTA);
    diario_fijar_produccion(ORIGEN_REMOTO);
    QCOMPARE(diario_produccion(), ORIGEN_REMOTO);
    diario_fijar_produccion(ORIGEN_MAQUINA);
    QCOMPARE(diario_produccion(), ORIGEN_PLANTA);
    planta_activar(false, diario_programa());
    QCOMPARE(diario_produccion(), ORIGEN_MAQUINA);
}

// The journal's texts read back into what they say; others refused.
void TstEstados::textos()
{
    for (const char* t : {"execute; mode AUTO", "held: paro; mode MANU", "suspended: blocked; mode AUTO",
                          "aborted: alarm APL3.E33; mode AUTO", "stopped: stop; mode AUTO", "idle; mode MANU"}) {
        estado_actual e;
        QVERIFY2(estados_leer_texto(t, e), t);
        QCOMPARE(estados_texto(e), std::string(t));
    }
    for (const char* t : {"", "execute", "running; mode AUTO", "held: tea; mode AUTO", "held: ; mode AUTO",
                          "idle; mode SEMI"}) {
        estado_actual e;
        QVERIFY2(!estados_leer_texto(t, e), t);
    }
}

QTEST_APPLESS_MAIN(TstEstados)
#include "tst_estados.moc"
