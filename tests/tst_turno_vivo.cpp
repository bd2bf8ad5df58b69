#include <QtTest>

#include <cstdlib>
#include <ctime>

#include "alarmas.h"
#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "estados.h"
#include "informe.h"
#include "planta.h"
#include "reglas.h"
#include "regulacion.h"
#include "turno_vivo.h"

// The live shift against the report: a scripted run on the virtual clock
// (the plant making tiles of every grade, PARO, MARCHA off, a card fault, a
// replay's scans, starvation, a shift change), its journal read back by
// informe_leer up to the same moment with the same settings and sources:
// every figure the live shift holds equals the report's for that shift.

namespace {

constexpr long long kEpocaMs = static_cast<long long>(ESCANEO_EPOCA_VIRTUAL) * 1000;
constexpr long long kMsEscaneo = 100;

// Shifts at 00:02 and 23:59 (UTC): the run's first scan, at 00:00, is a
// minute into the shift that began at 23:59, which ends at scan 1200.
turnos calendario()
{
    turnos t;
    t.inicios = {2, 23 * 60 + 59};
    return t;
}

void escanear(int n)
{
    for (int i = 0; i < n; ++i)
        escaneo_ejecutar();
}

// One step of the script: what it does, then the scans it runs.
void paso(const QString& que, int escaneos)
{
    if (que == QLatin1String("start")) {
        estados_arrancar(true);
        regulacion_iniciar();
        datos_almacenar_paro(PARO_OFF);
        datos_almacenar_marcha(MARCHA_ON);
    } else if (que == QLatin1String("paro")) {
        datos_almacenar_paro(PARO_ON);
    } else if (que == QLatin1String("release")) {
        datos_almacenar_paro(PARO_OFF);
    } else if (que == QLatin1String("marcha off")) {
        datos_almacenar_marcha(MARCHA_OFF);
    } else if (que == QLatin1String("marcha on")) {
        datos_almacenar_marcha(MARCHA_ON);
    } else if (que == QLatin1String("card fault")) {
        alarmas_senalar(ALARMA_TARJETA_INDICE, true);
    } else if (que == QLatin1String("card back")) {
        alarmas_senalar(ALARMA_TARJETA_INDICE, false);
    } else if (que == QLatin1String("replay")) {
        diario_fijar_produccion(ORIGEN_REPETICION);
    } else if (que == QLatin1String("replay end")) {
        diario_fijar_produccion(ORIGEN_MAQUINA);
    } else if (que == QLatin1String("plant off")) {
        planta_activar(false, diario_programa());
    } else if (que == QLatin1String("stop")) {
        estados_arrancar(false);
    } else if (!que.isEmpty()) {
        QFAIL(qPrintable("unknown step " + que));
    }
    escanear(escaneos);
}

}  // namespace

class TstTurnoVivo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void igualAlInforme_data();
    void igualAlInforme();
    void refresco();
    void nombre();

private:
    QTemporaryDir carpeta;
    QString fichero() const { return carpeta.filePath(QStringLiteral("diario.sqlite")); }
};

void TstTurnoVivo::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

void TstTurnoVivo::init()
{
    QVERIFY(carpeta.isValid());
    for (const char* resto : {"", "-wal", "-shm"})
        QFile::remove(fichero() + QLatin1String(resto));
    escenario_arranque_en_frio();
    estados_fijar_falta(ESTADOS_FALTA_POR_OMISION);
    diario_fijar_produccion(ORIGEN_MAQUINA);
    diario_usar_reloj_virtual(true);
    turno_vivo_usar_reloj_virtual(true);
    QCOMPARE(diario_abrir(fichero().toStdString(), 400, "ziral-escenario", DIARIO_CON_ESPERA), std::string());
}

void TstTurnoVivo::cleanup()
{
    diario_cerrar();
    diario_usar_reloj_virtual(false);
    diario_fijar_produccion(ORIGEN_MAQUINA);
    planta_activar(false, diario_programa());
    alarmas_senalar(ALARMA_TARJETA_INDICE, false);
    turno_vivo_fijar(turnos{}, informe_ajustes{});
    turno_vivo_usar_reloj_virtual(false);
}

void TstTurnoVivo::igualAlInforme_data()
{
    // guion: steps "what:scans" joined by commas; the settings of the OEE;
    // the sources counted; the shift the run ends in (0 the first, 1 the next).
    QTest::addColumn<QString>("guion");
    QTest::addColumn<int>("descanso_min");
    QTest::addColumn<int>("ciclo_ms");
    QTest::addColumn<int>("buenas");
    QTest::addColumn<unsigned>("fuentes");
    QTest::addColumn<int>("turno");
    const QString dia = QStringLiteral(
        "start:1500,paro:40,release:300,marcha off:25,marcha on:300,card fault:30,card back:5,"
        "replay:60,replay end:200,plant off:400");
    const unsigned linea = TURNO_VIVO_FUENTES;
    QTest::newRow("within the first shift, defaults") << "start:900" << 0 << 0 << 7 << linea << 0;
    QTest::newRow("a break, a slower cycle, PRIMERA alone good")
        << "start:1000,paro:50,release:100" << 30 << 1200 << 1 << linea << 0;
    QTest::newRow("no tile yet: performance and quality undefined")
        << "start:0,plant off:20" << 0 << 0 << 7 << linea << 0;
    QTest::newRow("across the shift change, states and a replay") << dia << 0 << 0 << 7 << linea << 1;
    QTest::newRow("across the shift change, a break, good PRIMERA and SEGUNDA")
        << dia << 45 << 800 << 3 << linea << 1;
    QTest::newRow("the machine's own only: the plant's tiles and time left out")
        << dia << 0 << 0 << 7 << INFORME_MAQUINA << 1;
    QTest::newRow("stopped from the start") << "stop:300" << 0 << 0 << 7 << linea << 0;
}

void TstTurnoVivo::igualAlInforme()
{
    QFETCH(QString, guion);
    QFETCH(int, descanso_min);
    QFETCH(int, ciclo_ms);
    QFETCH(int, buenas);
    QFETCH(unsigned, fuentes);
    QFETCH(int, turno);
    informe_ajustes a;
    a.descanso_min = descanso_min;
    a.ciclo_ideal_ms = ciclo_ms;
    a.buenas = static_cast<unsigned>(buenas);
    turno_vivo_fijar(calendario(), a, fuentes);
    planta_activar(true, diario_programa());
    for (const QString& p : guion.split(QLatin1Char(','))) {
        const QStringList partes = p.split(QLatin1Char(':'));
        QCOMPARE(partes.size(), 2);
        paso(partes[0], partes[1].toInt());
    }
    const turno_vivo v = turno_vivo_leer();
    QVERIFY(v.iniciado);
    const long long ahora = kEpocaMs + (escaneo_actual() + 1) * kMsEscaneo;
    QCOMPARE(diario_cerrar(), std::string());
    informe r;
    const turnos t = calendario();
    QCOMPARE(informe_leer(fichero().toStdString(), t, kEpocaMs - 60000, ahora, r, fuentes, a, ahora),
             std::string());
    QCOMPARE(int(r.turnos.size()), turno + 1);
    const informe_turno& u = r.turnos[static_cast<std::size_t>(turno)];
    QCOMPARE(v.periodo.inicio_ms, u.periodo.inicio_ms);
    QCOMPARE(v.periodo.fin_ms, u.periodo.fin_ms);
    QCOMPARE(v.periodo.indice, u.periodo.indice);
    for (int e = 0; e < 6; ++e)
        QCOMPARE(v.cifras.num_APL[e], u.cifras.num_APL[e]);
    QCOMPARE(v.cifras.num_DESCARTE, u.cifras.num_DESCARTE);
    QCOMPARE(v.cifras.num_PRIMERA, u.cifras.num_PRIMERA);
    QCOMPARE(v.cifras.num_SEGUNDA, u.cifras.num_SEGUNDA);
    QCOMPARE(v.cifras.num_TERCERA, u.cifras.num_TERCERA);
    QCOMPARE(v.cifras.num_TOTAL, u.cifras.num_TOTAL);
    const informe_tiempos& x = v.tiempos;
    const informe_tiempos& y = u.tiempos;
    for (int e = 0; e < ESTADO_NUM; ++e)
        QVERIFY2(x.en_estado_ms[e] == y.en_estado_ms[e],
                 qPrintable(QStringLiteral("%1: live %2 ms, report %3 ms")
                                .arg(estados_nombre(estado_maquina(e)))
                                .arg(x.en_estado_ms[e])
                                .arg(y.en_estado_ms[e])));
    QCOMPARE(x.transcurrido_ms, y.transcurrido_ms);
    QCOMPARE(x.planificado_ms, y.planificado_ms);
    QCOMPARE(x.produccion_ms, y.produccion_ms);
    QCOMPARE(x.paradas, y.paradas);
    QCOMPARE(x.producidas, y.producidas);
    QCOMPARE(x.buenas, y.buenas);
    // The same formula on the same numbers: the same doubles, bit for bit.
    QCOMPARE(x.disponibilidad, y.disponibilidad);
    QCOMPARE(x.rendimiento, y.rendimiento);
    QCOMPARE(x.calidad, y.calidad);
    QCOMPARE(x.oee, y.oee);
    // The run did what its row says: tiles where it ran, none where the plant never did.
    if (guion.startsWith(QLatin1String("start:0")) || guion.startsWith(QLatin1String("stop"))) {
        // Running with no tile is performance 0; never running, undefined. No tile: no quality, no OEE.
        QCOMPARE(x.producidas, 0LL);
        QCOMPARE(x.rendimiento, guion.startsWith(QLatin1String("stop")) ? -1.0 : 0.0);
        QCOMPARE(x.calidad, -1.0);
        QCOMPARE(x.oee, -1.0);
    } else if (fuentes == TURNO_VIVO_FUENTES) {
        QVERIFY(x.producidas > 0);
        QVERIFY(x.produccion_ms > 0);
    } else {
        QCOMPARE(x.producidas, 0LL);
    }
    if (turno == 1) {
        // The second shift started again at its start: its time is the run's scans after it.
        QCOMPARE(x.transcurrido_ms, ahora - u.periodo.inicio_ms);
        if (fuentes == TURNO_VIVO_FUENTES)
            QVERIFY(x.en_estado_ms[ESTADO_RETENIDA] > 0 && x.en_estado_ms[ESTADO_FALLO] > 0);
        else  // the plant's scans are the machine stopped; the last 400, the plant off, its own
            QCOMPARE(x.en_estado_ms[ESTADO_PARADA], x.transcurrido_ms - 400 * kMsEscaneo);
    } else {
        // The minute before the first scan is the machine stopped (off), as the report has it.
        QVERIFY(x.en_estado_ms[ESTADO_PARADA] >= 60000);
    }
}

// The published figures move on a tile, a change of state, a shift change
// or a minute of the machine's time, never on a scan with nothing new.
void TstTurnoVivo::refresco()
{
    turno_vivo_fijar(calendario(), informe_ajustes{});
    paso(QString(), 1);
    unsigned visto = turno_vivo_cambios();
    const long long al_empezar = turno_vivo_refrescado().tiempos.transcurrido_ms;
    // Stopped, nothing happening: none for a minute less a scan, then one.
    for (int i = 0; i < 599; ++i) {
        escaneo_ejecutar();
        QVERIFY2(turno_vivo_cambios() == visto, qPrintable(QString::number(i)));
    }
    QCOMPARE(turno_vivo_refrescado().tiempos.transcurrido_ms, al_empezar);
    escaneo_ejecutar();
    QVERIFY(turno_vivo_cambios() != visto);
    QCOMPARE(turno_vivo_refrescado().tiempos.transcurrido_ms, turno_vivo_leer().tiempos.transcurrido_ms);
    // A change of state refreshes at once.
    visto = turno_vivo_cambios();
    paso(QStringLiteral("start"), 1);
    QVERIFY(turno_vivo_cambios() != visto);
    QCOMPARE(turno_vivo_refrescado().tiempos.en_estado_ms[ESTADO_EJECUCION], kMsEscaneo);
    // A tile refreshes at once.
    visto = turno_vivo_cambios();
    escaneo_ejecutar();
    QCOMPARE(turno_vivo_cambios(), visto);
    datos_almacenar_etapa_DESCARTE(71);
    escaneo_ejecutar();
    QVERIFY(turno_vivo_cambios() != visto);
    QCOMPARE(turno_vivo_refrescado().cifras.num_DESCARTE, 1LL);
    QCOMPARE(turno_vivo_refrescado().tiempos.calidad, 0.0);
    // The shift change, at scan 1200, starts the figures again.
    escanear(int(1199 - escaneo_actual()));
    QCOMPARE(turno_vivo_leer().periodo.indice, 1);
    visto = turno_vivo_cambios();
    escaneo_ejecutar();
    QVERIFY(turno_vivo_cambios() != visto);
    const turno_vivo v = turno_vivo_refrescado();
    QCOMPARE(v.periodo.indice, 0);
    QCOMPARE(v.periodo.inicio_ms, kEpocaMs + 120000);
    QCOMPARE(v.tiempos.transcurrido_ms, kMsEscaneo);
    QCOMPARE(v.cifras.num_DESCARTE, 0LL);
}

void TstTurnoVivo::nombre()
{
    turno u;
    u.inicio_ms = 1767506400000LL;  // 2026-01-04 06:00 UTC
    u.indice = 0;
    QCOMPARE(turno_vivo_nombre(u), std::string("Shift 1: 2026-01-04 06:00"));
    u.inicio_ms += 16 * 3600000LL;
    u.indice = 2;
    QCOMPARE(turno_vivo_nombre(u), std::string("Shift 3: 2026-01-04 22:00"));
}

QTEST_APPLESS_MAIN(TstTurnoVivo)
#include "tst_turno_vivo.moc"
