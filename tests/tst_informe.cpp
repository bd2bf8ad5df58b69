/*
 * Journals are made in a temporary folder, read back through the informe functions and compared
 * with figures known beforehand. Some come from a scripted plan run on the virtual clock, others
 * from rows inserted by hand where exact moments matter. The tests share one journal path, the
 * process's time zone and the global counters, so a journal is made first, the zone set next and
 * the report read last. Qt Test calls init before a test or data row and cleanup after it, which
 * gives the next one UTC and no journal file.
 */
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <sqlite3.h>

#include "contadores.h"
#include "diario.h"
#include "escaneo.h"
#include "escenario.h"
#include "filas_sqlite.h"
#include "informe.h"
#include "reglas.h"

// The production report read back from the journal of scripted runs: its
// figures are the run's own counts, its CSV is exact, and a file that is not
// a journal it can read is its one sentence, changing nothing.

namespace {

// The cast comes before the product so that the multiplication is done in 64 bits. The result is
// 1767225600000, midnight UTC of 2026-01-01, the moment a scripted run's journal begins.
constexpr long long kEpocaMs = static_cast<long long>(ESCANEO_EPOCA_VIRTUAL) * 1000;
constexpr long long kHoraMs = 3600000;

// Changing the variable is not enough: tzset makes the C library read TZ again. The zone belongs
// to the whole process, so whatever is worked out in local time after this call uses it, until the
// next call.
void fijar_zona(const char* zona)
{
    qputenv("TZ", zona);
    tzset();
}

// Returns void because QCOMPARE leaves the function it stands in with a bare return. A failure
// here marks the test as failed but does not stop the caller, which goes on to its next line.
// sqlite3_exec takes several statements in one text, and callers pass them so.
void ejecutar_sql(const QString& fichero, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(fichero.toLocal8Bit().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The whole informe_cifras as one line, so that a difference shows whole.
QString cifras(const informe_cifras& c)
{
    // The order must match that of cuentas_de_la_ejecucion, since the two lines are compared as
    // text: stackers, discard, three grades, total, full piles, unloaded piles. The day of
    // informe_turno.esc gives "1 0 1 0 1 0 1 1 1 1 3 0 0", where the total of 3 leaves the discard
    // out.
    QStringList r;
    for (const long long v : c.num_APL)
        r << QString::number(v);
    for (const long long v : {c.num_DESCARTE, c.num_PRIMERA, c.num_SEGUNDA, c.num_TERCERA,
                              c.num_TOTAL, c.pilas_completas, c.pilas_descargadas})
        r << QString::number(v);
    return r.join(QLatin1Char(' '));
}

// Reads the global counters as the last run left them, so it has to be called after ejecutar and
// before another run. The two pile figures are not taken from the counters; the caller gives them,
// and they close the line in the same places as in cifras.
QString cuentas_de_la_ejecucion(long long pilas_llenas, long long descargadas)
{
    const contadores_tomas& c = contadores();
    QStringList r;
    for (const int v : {c.num_APL1, c.num_APL2, c.num_APL3, c.num_APL4, c.num_APL5, c.num_APL6,
                        c.num_DESCARTE, c.num_PRIMERA, c.num_SEGUNDA, c.num_TERCERA, c.num_TOTAL})
        r << QString::number(v);
    r << QString::number(pilas_llenas) << QString::number(descargadas);
    return r.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// of the slot named before the suffix. The column names and types declared there must agree with
// the QFETCH lines that read them.
class TstInforme : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void cuentas_data();
    void cuentas();
    void horas();
    void csv_data();
    void csv();
    void eventos();
    void extremos();
    void errores_data();
    void errores();
    void lecturaSinCrear();
    void juntoAUnEscritor();
    void cambiosDeHora_data();
    void cambiosDeHora();
    void fueraDeRango_data();
    void fueraDeRango();
    void periodoRehusado_data();
    void periodoRehusado();
    void graficoPorDias();
    void fuentes_data();
    void fuentes();
    void fuentesMalDichas();
    void oee();

  private:
    // An empty journal of this program's schema, and tiles timed by hand.
    void diario_vacio();
    void baldosas(const QList<long long>& utc_ms);
    // A journal of the plan's headless run, as ziral-escenario --journal writes it.
    void ejecutar(const QString& plan, diario_origen_tipo como = ORIGEN_MAQUINA);
    // One fixed path for the whole class: a test that needs a journal makes it here, and cleanup
    // clears the way for the next. The folder itself goes when carpeta is destroyed.
    QString fichero() const { return carpeta.filePath(QStringLiteral("diario.sqlite")); }
    QTemporaryDir carpeta;
};

// The zone is set again before each test or row because some tests leave another one behind, as
// csv does, and a failed comparison can end a test before it restores UTC.
void TstInforme::init()
{
    QVERIFY(carpeta.isValid());
    fijar_zona("UTC");
}

// The -wal and -shm files go with the journal, since SQLite would otherwise find an old log beside
// a new database. Removing a file that does not exist does no harm here, as the result is not
// looked at.
void TstInforme::cleanup()
{
    for (const char* resto : {"", "-wal", "-shm"})
        QFile::remove(fichero() + QLatin1String(resto));
}

// The virtual clock is on before the journal opens and stays on until it has closed, because
// opening and closing write events too: program_start falls exactly at kEpocaMs and program_exit
// at the run's last virtual moment. With the real clock at either end, the fixed periods the tests
// ask for would miss them.
void TstInforme::ejecutar(const QString& plan, diario_origen_tipo como)
{
    std::ifstream entrada(plan.toStdString());
    QVERIFY2(entrada, qPrintable(plan));
    escenario_programa programa;
    std::vector<std::string> errores;
    QVERIFY(escenario_analizar(plan.toStdString(), entrada, programa, errores));
    // Puts the program back to its starting state, so that a run does not inherit counters or
    // positions from the test before and its final counts are its own.
    escenario_arranque_en_frio();
    diario_usar_reloj_virtual(true);
    QCOMPARE(diario_abrir(fichero().toStdString(), 400, "ziral-escenario"), std::string());
    std::ostringstream salida;
    diario_fijar_produccion(como);
    const int fallidas = escenario_ejecutar(programa, salida, false, {});
    // Restored before the result is checked, since a failing QCOMPARE returns at once and the
    // source would stay in force for later runs.
    diario_fijar_produccion(ORIGEN_MAQUINA);
    QCOMPARE(fallidas, 0);
    QCOMPARE(diario_cerrar(), std::string());
    diario_usar_reloj_virtual(false);
}

// Opening and closing are enough to have the schema created. The real clock is in use here, so the
// program's own events are timed at the moment of the test, unlike the tiles added afterwards.
void TstInforme::diario_vacio()
{
    QCOMPARE(diario_abrir(fichero().toStdString(), 400, "tst_informe"), std::string());
    QCOMPARE(diario_cerrar(), std::string());
}

// The tiles all go to APL1 as PRIMERA, so num_APL[0] alone tells how many a report or shift holds.
// No source is given, and the column's default is one that a report counts without being asked.
void TstInforme::baldosas(const QList<long long>& utc_ms)
{
    for (const long long ms : utc_ms)
        ejecutar_sql(fichero(), QStringLiteral("INSERT INTO tiles(utc_ms,offset_min,grade,station)"
                                               " VALUES(%1,0,'PRIMERA','APL1')")
                                    .arg(ms)
                                    .toLatin1()
                                    .constData());
}

// The full and unloaded piles are written by hand for each plan; the remaining figures are taken
// from the run itself.
void TstInforme::cuentas_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("llenas");
    QTest::addColumn<int>("descargadas");
    QTest::newRow("each grade and the discard")
        << ZIRAL_FUENTES "/tests/informe_turno.esc" << 0 << 0;
    QTest::newRow("a full pile") << ZIRAL_FUENTES "/examples/pila_llena.esc" << 1 << 1;
    QTest::newRow("stackers 1 and 2")
        << ZIRAL_FUENTES "/examples/pareja_apiladores_1_2.esc" << 1 << 1;
    QTest::newRow("a discard") << ZIRAL_FUENTES "/examples/descarte.esc" << 0 << 0;
    QTest::newRow("a push during paro")
        << ZIRAL_FUENTES "/examples/paro_durante_empuje.esc" << 0 << 0;
}

// The report of the run's day equals the counts the run ended with, in total
// and in its one shift.
void TstInforme::cuentas()
{
    QFETCH(QString, plan);
    QFETCH(int, llenas);
    QFETCH(int, descargadas);
    ejecutar(plan);
    const QString esperado = cuentas_de_la_ejecucion(llenas, descargadas);
    informe r;
    // With the default starts of 06:00, 14:00 and 22:00, this period runs from 22:00 of the day
    // before to 22:00 and holds three whole shifts. The run begins at midnight, so the first shift
    // has everything and the other two must equal a fresh informe_cifras.
    QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, kEpocaMs - 2 * kHoraMs,
                          kEpocaMs + 22 * kHoraMs, r),
             std::string());
    QCOMPARE(cifras(r.total), esperado);
    QCOMPARE(static_cast<int>(r.turnos.size()), 3);
    QCOMPARE(cifras(r.turnos[0].cifras), esperado);
    QCOMPARE(cifras(r.turnos[1].cifras), cifras(informe_cifras{}));
    QCOMPARE(cifras(r.turnos[2].cifras), cifras(informe_cifras{}));
}

void TstInforme::fuentes_data()
{
    // The run's source, what the report counts, then whether the run's
    // tiles and piles count and how many of its tiles are apart.
    QTest::addColumn<int>("fuente");
    QTest::addColumn<QString>("pedidas");
    QTest::addColumn<bool>("cuenta");
    QTest::addColumn<int>("aparte");
    // The plan run by fuentes drops 11 tiles, so a row expects either 11 counted and 0 apart or 0
    // counted and 11 apart. In the last row the list names three sources but not the run's own,
    // which shows that asking for others does not let it in.
    QTest::newRow("the machine's, by default") << int(ORIGEN_MAQUINA) << "machine" << true << 0;
    QTest::newRow("a replay, by default apart") << int(ORIGEN_REPETICION) << "machine" << false << 11;
    QTest::newRow("a replay, asked for") << int(ORIGEN_REPETICION) << "replay" << true << 0;
    QTest::newRow("the plant, all asked for") << int(ORIGEN_PLANTA) << "all" << true << 0;
    QTest::newRow("a remote controller, others asked for")
        << int(ORIGEN_REMOTO) << "machine,plant,scenario" << false << 11;
}

// A run of a full pile journaled as one source: the report counts it only
// when that source is asked for, and otherwise holds its tiles apart.
void TstInforme::fuentes()
{
    QFETCH(int, fuente);
    QFETCH(QString, pedidas);
    QFETCH(bool, cuenta);
    QFETCH(int, aparte);
    ejecutar(ZIRAL_FUENTES "/examples/pila_llena.esc", static_cast<diario_origen_tipo>(fuente));
    // Checks the journal before the report: if the run were written under another source, or under
    // two, the figures below would say nothing about the filter.
    QCOMPARE(filas(fichero(), "SELECT DISTINCT source FROM tiles"),
             QStringList{diario_nombre_origen(static_cast<diario_origen_tipo>(fuente))});
    unsigned f = 0;
    QCOMPARE(informe_leer_fuentes(pedidas.toStdString(), f), std::string());
    informe r;
    QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, kEpocaMs - 2 * kHoraMs,
                          kEpocaMs + 22 * kHoraMs, r, f),
             std::string());
    QCOMPARE(r.total.num_TOTAL, cuenta ? 11 : 0);
    QCOMPARE(r.total.pilas_completas, cuenta ? 1 : 0);
    // The tiles apart are checked twice, as a sum and at the place of the run's source, so tiles
    // held under a wrong source would show.
    QCOMPARE(r.total.total_aparte(), aparte);
    QCOMPARE(r.total.aparte[fuente], aparte);
    // The chart has to follow the same filter as the totals: tiles held apart must not appear in
    // its hours either.
    long long en_horas = 0;
    for (const informe_hora& h : r.horas)
        for (const long long n : h.por_calidad)
            en_horas += n;
    QCOMPARE(en_horas, cuenta ? 11 : 0);
}

// A scripted shift written by hand: its states, tiles and settings, and the
// figures worked out on paper. Shift 1 (00:00-08:00): idle until 01:00 (the
// state in force before the period), execute to 03:00, PARO to 03:30,
// execute to 05:00, starved to 05:20, execute to 06:00, the alarm APL3.E33
// to 07:00, execute on. Execute 310 min; planned 480 - 30 = 450 min;
// A = 310/450; 7440 tiles at 2 s ideal: P = 14880/18600 = 0.8; PRIMERA alone
// good, 5000 of them: Q = 5000/7440; OEE = 0.370370. Shift 2: a replay from
// 10:00 to 11:00 is the machine's down time, its tiles apart.
void TstInforme::oee()
{
    diario_vacio();
    const long long h = kHoraMs, m = 60000;
    // Writes one state event. The state it names holds until the next one, so the time spent in it
    // is the distance between two calls: execute at 01:00 and held at 03:00 make 120 minutes.
    const auto estado = [](long long ms, const char* fuente, const char* texto) {
        return QStringLiteral("INSERT INTO events(utc_ms,offset_min,kind,source,text) VALUES(%1,0,'state','%2','%3');")
            .arg(ms).arg(QLatin1String(fuente), QLatin1String(texto));
    };
    // Hides the member of the same name inside this test. The recursive query makes n rows timed
    // from ms + 1 to ms + n, so 5000 tiles take five seconds and stay well inside their hour. The
    // grade is NULL, which leaves the station to tell what a tile was.
    const auto baldosas = [](long long ms, int n, const char* estacion, const char* fuente) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
                              " INSERT INTO tiles(utc_ms,offset_min,grade,station,source) SELECT %1 + i,0,NULL,'%3','%4' FROM n;")
            .arg(ms).arg(n).arg(QLatin1String(estacion), QLatin1String(fuente));
    };
    const long long b = kEpocaMs;
    // The first state is an hour before the period and has to be carried into it; otherwise the
    // time from 00:00 to 01:00 would belong to no state and the sum over the states would fall
    // short of eight hours.
    QString sql = estado(b - h, "machine", "idle; mode AUTO") + estado(b + h, "machine", "execute; mode AUTO") +
                  estado(b + 3 * h, "machine", "held: paro; mode AUTO") +
                  estado(b + 3 * h + 30 * m, "machine", "execute; mode AUTO") +
                  estado(b + 5 * h, "machine", "suspended: starved; mode AUTO") +
                  estado(b + 5 * h + 20 * m, "machine", "execute; mode MANU") +
                  estado(b + 6 * h, "machine", "aborted: alarm APL3.E33; mode MANU") +
                  estado(b + 7 * h, "machine", "execute; mode AUTO") +
                  estado(b + 10 * h, "replay", "execute; mode AUTO") +
                  estado(b + 11 * h, "machine", "execute; mode AUTO");
    // The first shift gets 5000 + 1440 + 500 + 500 = 7440 tiles, the 500 discarded ones included,
    // because they took machine time as well. Only the 5000 on APL1 are expected as good. The last
    // 11 belong to the replay.
    sql += baldosas(b + h, 5000, "APL1", "machine") + baldosas(b + 2 * h, 1440, "APL3", "machine") +
           baldosas(b + 4 * h, 500, "APL5", "machine") + baldosas(b + 5 * h + 30 * m, 500, "DESCARTE", "machine") +
           baldosas(b + 10 * h, 11, "APL1", "replay");
    ejecutar_sql(fichero(), sql.toUtf8().constData());
    turnos t;
    QCOMPARE(turnos_leer("00:00,08:00,16:00", t), std::string());
    informe_ajustes a;
    a.descanso_min = 30;
    a.ciclo_ideal_ms = 2000;
    a.buenas = 1;
    informe r;
    QCOMPARE(informe_leer(fichero().toStdString(), t, b, b + 16 * h, r, INFORME_MAQUINA, a), std::string());
    QCOMPARE(static_cast<int>(r.turnos.size()), 2);
    const informe_tiempos& u = r.turnos[0].tiempos;
    // The places follow the CSV's columns: stopped, idle, execute, held, suspended, aborted.
    // Execute is 120 + 90 + 40 + 60 = 310 minutes, from 01:00, 03:30, 05:20 and 07:00.
    QCOMPARE(QList<long long>(std::begin(u.en_estado_ms), std::end(u.en_estado_ms)),
             (QList<long long>{0, 60 * m, 310 * m, 30 * m, 20 * m, 60 * m}));
    long long suma = 0;
    for (const long long ms : u.en_estado_ms)
        suma += ms;
    // The states must fill the shift with no gap and no overlap: 0 + 60 + 310 + 30 + 20 + 60 = 480
    // minutes.
    QCOMPARE(suma, 8 * h);
    QCOMPARE(u.transcurrido_ms, 8 * h);
    QCOMPARE(u.planificado_ms, 450 * m);
    QCOMPARE(u.produccion_ms, 310 * m);
    // The stops are the three times execute was broken off, at 03:00, 05:00 and 06:00. The idle
    // hour, already in force when the shift began, is not one of them, though it is listed among
    // the causes below.
    QCOMPARE(u.paradas, 3LL);
    QCOMPARE(u.producidas, 7440LL);
    QCOMPARE(u.buenas, 5000LL);
    QVERIFY(qAbs(u.disponibilidad - 310.0 / 450) < 1e-9);
    QVERIFY(qAbs(u.rendimiento - 0.8) < 1e-9);
    QVERIFY(qAbs(u.calidad - 5000.0 / 7440) < 1e-9);
    QVERIFY(qAbs(u.oee - 0.370370370) < 1e-6);
    // The mean time between stops is execute time over stops: 310 / 3, about 103.3 minutes, kept
    // in milliseconds.
    QVERIFY(qAbs(u.mtbf_ms - 310.0 * m / 3) < 1e-6);
    QStringList causas;
    for (const informe_causa& c : u.causas)
        causas << QStringLiteral("%1 %2 %3").arg(QString::fromStdString(c.causa)).arg(c.ms / m).arg(c.veces);
    // Longest first. Idle and the alarm tie at 60 minutes, and the one that came earlier in the
    // shift leads. Each text is the cause, its minutes and how many times it occurred.
    QCOMPARE(causas, (QStringList{"idle 60 1", "alarm APL3.E33 60 1", "paro 30 1", "starved 20 1"}));
    // The replay's hour: the machine stopped by it, its tiles apart.
    const informe_tiempos& v = r.turnos[1].tiempos;
    // Place 0 is stopped: the hour from 10:00 to 11:00 counts there although the replay's own
    // state says execute. The other 420 minutes are execute, carried over from 07:00 in the first
    // shift until 10:00 and resumed at 11:00.
    QCOMPARE(v.en_estado_ms[0], 60 * m);
    QCOMPARE(v.en_estado_ms[2], 420 * m);
    QCOMPARE(v.paradas, 1LL);
    QCOMPARE(v.causas.size(), std::size_t{1});
    QCOMPARE(v.causas[0].causa, std::string("replay"));
    QCOMPARE(r.turnos[1].cifras.num_TOTAL, 0LL);
    QCOMPARE(r.turnos[1].cifras.aparte[ORIGEN_REPETICION], 11LL);
    QVERIFY(qAbs(v.disponibilidad - 420.0 / 450) < 1e-9);
    // Execute time with no counted tiles gives a performance of 0. Quality would divide by zero
    // tiles, so it has no value, marked -1, and the OEE that depends on it has none either. The
    // CSV writes such a value as an empty field.
    QCOMPARE(v.rendimiento, 0.0);
    QCOMPARE(v.calidad, -1.0);
    QCOMPARE(v.oee, -1.0);
    // The period's: both shifts summed, then the factors.
    QCOMPARE(r.tiempos.produccion_ms, 730 * m);
    QCOMPARE(r.tiempos.planificado_ms, 900 * m);
    QCOMPARE(r.tiempos.paradas, 4LL);
    QCOMPARE(r.tiempos.causas.front().causa, std::string("idle"));
    // The CSV's new columns, after the old ones, the machine's identity last
    // (a field with a comma or a quote quoted).
    const QStringList filas_csv =
        QString::fromStdString(informe_csv(r, {"Clasificadora 3", "ZS-0042", "2, \"norte\""}))
            .split(QLatin1Char('\n'));
    // Section counts from 0, so 14 is the first column after piles_unloaded, and the text runs to
    // the end of the row.
    QCOMPARE(filas_csv[0].section(QLatin1Char(','), 14),
             QStringLiteral("tiles_apart,stopped_s,idle_s,execute_s,held_s,suspended_s,aborted_s,planned_s,"
                            "stops,availability,performance,quality,oee,top_cause,machine,serial_number,line"));
    // Times are in seconds, so 310 minutes of execute are 18600.0. The line's name holds both a
    // comma and quotes: the field is wrapped in quotes and the inner ones are doubled.
    QCOMPARE(filas_csv[1].section(QLatin1Char(','), 14),
             QStringLiteral("0,0.0,3600.0,18600.0,1800.0,1200.0,3600.0,27000.0,3,0.6889,0.8000,0.6720,0.3704,idle,"
                            "Clasificadora 3,ZS-0042,\"2, \"\"norte\"\"\""));
    // Stops at column 27, the top cause, because the machine's identity is the same as in the row
    // before. The two empty fields before replay are the quality and OEE that have no value.
    QCOMPARE(filas_csv[2].section(QLatin1Char(','), 14, 27),
             QStringLiteral("11,3600.0,0.0,25200.0,0.0,0.0,0.0,27000.0,1,0.9333,0.0000,,,replay"));
    // Up to a moment inside the first shift: its part that has passed, its share of the breaks.
    QCOMPARE(informe_leer(fichero().toStdString(), t, b, b + 16 * h, r, INFORME_MAQUINA, a, b + 4 * h),
             std::string());
    // Four of the eight hours have passed, so half of the 30 minutes of breaks is taken off: 240 -
    // 15 = 225 planned minutes. The second shift is still listed but has no time yet.
    QCOMPARE(r.turnos[0].tiempos.transcurrido_ms, 4 * h);
    QCOMPARE(r.turnos[0].tiempos.planificado_ms, 225 * m);
    QCOMPARE(r.turnos[1].tiempos.transcurrido_ms, 0LL);
}

// A source that is not one: the sentence names it, and nothing changes.
void TstInforme::fuentesMalDichas()
{
    unsigned f = INFORME_MAQUINA;
    for (const char* mal : {"machine,repley", "", "machine,", "program", "All"}) {
        const std::string e = informe_leer_fuentes(mal, f);
        // Only the common part is looked for, since the sentence quotes a different word in each
        // case. The full sentence is compared once, after the loop.
        QVERIFY2(e.find("is not a source of production") != std::string::npos, mal);
        QCOMPARE(f, INFORME_MAQUINA);
    }
    QCOMPARE(informe_leer_fuentes("machine,repley", f),
             std::string("'repley' is not a source of production: say all, or machine, replay, scenario, "
                         "plant, remote_controller joined by commas"));
}

// Tiles per hour by the grade drawn, every hour of the period, empty ones too.
void TstInforme::horas()
{
    // The run drops one tile of each grade and one discard shortly after midnight, so a single
    // hour of the chart should have anything in it.
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    informe r;
    // From 22:30 the day before: its first hour is 22:00's.
    QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, kEpocaMs - 90 * 60000,
                          kEpocaMs + 3 * kHoraMs, r),
             std::string());
    // The period from 22:30 to 03:00 touches the hours of 22, 23, 0, 1 and 2: the first is widened
    // back to its whole hour, not cut at 22:30.
    QCOMPARE(static_cast<int>(r.horas.size()), 5);
    for (int h = 0; h < 5; ++h) {
        QCOMPARE(r.horas[h].inicio_ms, kEpocaMs + (h - 2) * kHoraMs);
        // Hour 2 of the list is midnight's, as (2 - 2) * kHoraMs adds nothing to the epoch. Each
        // of its grades has one tile, and the neighbouring hours are present with zeros.
        const long long una = h == 2 ? 1 : 0;
        for (const long long v : r.horas[h].por_calidad)
            QCOMPARE(v, una);
    }
}

// The zone applies to the reading alone, since the plan is run in UTC. Periods are given in UTC
// milliseconds while the shift starts are local times, so the same run can appear under different
// offsets.
void TstInforme::csv_data()
{
    QTest::addColumn<QString>("zona");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<long long>("desde");
    QTest::addColumn<long long>("hasta");
    QTest::addColumn<QString>("csv");
    const QString cabecera =
        "shift_start,shift_end,num_PRIMERA,num_SEGUNDA,num_TERCERA,num_DESCARTE,num_TOTAL,"
        "num_APL1,num_APL2,num_APL3,num_APL4,num_APL5,num_APL6,piles_unloaded\n";
    const QString turno = ZIRAL_FUENTES "/tests/informe_turno.esc";
    // The period starts at midnight, inside the shift that began at 22:00, and the row shows that
    // shift's full bounds. The total of 3 beside a discard of 1 shows again that discards are not
    // in it.
    QTest::newRow("a scripted shift, UTC")
        << "UTC" << turno << "06:00,14:00,22:00" << kEpocaMs << kEpocaMs + 6 * kHoraMs
        << cabecera +
               "2025-12-31T22:00:00+00:00,2026-01-01T06:00:00+00:00,1,1,1,1,3,1,0,1,0,1,0,0\n";
    // Madrid is an hour ahead in winter, so this period is 00:00 to 22:00 local. It touches three
    // shifts, and the two without tiles still get a row.
    QTest::newRow("a scripted shift and two empty ones, Madrid")
        << "Europe/Madrid" << turno << "06:00,14:00,22:00" << kEpocaMs - kHoraMs
        << kEpocaMs + 21 * kHoraMs
        << cabecera +
               "2025-12-31T22:00:00+01:00,2026-01-01T06:00:00+01:00,1,1,1,1,3,1,0,1,0,1,0,0\n"
               "2026-01-01T06:00:00+01:00,2026-01-01T14:00:00+01:00,0,0,0,0,0,0,0,0,0,0,0,0\n"
               "2026-01-01T14:00:00+01:00,2026-01-01T22:00:00+01:00,0,0,0,0,0,0,0,0,0,0,0,0\n";
    // An hour is asked for, but the row runs to the shift's own end at 12:00.
    QTest::newRow("a shift from midnight holds the run")
        << "UTC" << ZIRAL_FUENTES "/examples/pila_llena.esc"
        << "00:00,12:00" << kEpocaMs << kEpocaMs + kHoraMs
        << cabecera +
               "2026-01-01T00:00:00+00:00,2026-01-01T12:00:00+00:00,11,0,0,0,11,11,0,0,0,0,0,1\n";
    // One start makes shifts of a whole day. The run begins at exactly the moment the period ends,
    // which tests that the end is not part of it.
    QTest::newRow("the run after the period: zeros")
        << "UTC" << turno << "00:00" << kEpocaMs - 24 * kHoraMs << kEpocaMs
        << cabecera +
               "2025-12-31T00:00:00+00:00,2026-01-01T00:00:00+00:00,0,0,0,0,0,0,0,0,0,0,0,0\n";
    QTest::newRow("an empty period: the header alone")
        << "UTC" << turno << "06:00,14:00,22:00" << kEpocaMs << kEpocaMs << cabecera;
}

void TstInforme::csv()
{
    QFETCH(QString, zona);
    QFETCH(QString, plan);
    QFETCH(QString, inicios);
    QFETCH(long long, desde);
    QFETCH(long long, hasta);
    QFETCH(QString, csv);
    ejecutar(plan);
    // Set only after the run, so that the journal is written in UTC as in the other tests. It is
    // not restored here; init does that before the next row.
    fijar_zona(zona.toLatin1().constData());
    turnos t;
    QCOMPARE(turnos_leer(inicios.toStdString(), t), std::string());
    informe r;
    QCOMPARE(informe_leer(fichero().toStdString(), t, desde, hasta, r), std::string());
    // The columns a script reads by position stay where they were; the
    // newer ones follow them.
    QStringList viejas;
    // The split keeps the empty piece after the last line break, so joining the shortened rows
    // puts that break back and the text can be compared whole. Fields 0 to 13 hold no quoted
    // commas, so cutting at commas is enough.
    for (const QString& linea : QString::fromStdString(informe_csv(r)).split(QLatin1Char('\n')))
        viejas << linea.section(QLatin1Char(','), 0, 13);
    QCOMPARE(viejas.join(QLatin1Char('\n')), csv);
}

// One run is read in several ways: everything, one kind of event, the last two, and the first few
// with a count of the total. The complete list then serves as the measure for the shorter ones.
void TstInforme::eventos()
{
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    const std::string f = fichero().toStdString();
    std::vector<informe_evento> todos, calidades, ultimos;
    QCOMPARE(informe_eventos(f, kEpocaMs, kEpocaMs + kHoraMs, todos), std::string());
    QCOMPARE(informe_eventos(f, kEpocaMs, kEpocaMs + kHoraMs, calidades, "grade"), std::string());
    QCOMPARE(informe_eventos(f, kEpocaMs, kEpocaMs + kHoraMs, ultimos, "", 2), std::string());
    // program_start, start, paro, marcha, 4 grades, 28 inputs, two states
    // (idle at the start, execute at marcha), program_exit.
    QCOMPARE(static_cast<int>(todos.size()), 39);
    QCOMPARE(todos.front().tipo, std::string("program_start"));
    QCOMPARE(todos.front().utc_ms, kEpocaMs);
    QCOMPARE(todos[1].tipo, std::string("start"));
    QCOMPARE(todos[1].resultado, std::string("accepted"));
    QCOMPARE(todos[1].origen, std::string("scenario"));
    QCOMPARE(todos[1].linea, 3LL);
    QCOMPARE(todos[1].texto, std::string("at 0.0 start"));
    QCOMPARE(todos.back().tipo, std::string("program_exit"));
    // Equal times are allowed, because several events of a run can fall in the same scan.
    for (std::size_t i = 1; i < todos.size(); ++i)
        QVERIFY(todos[i - 1].utc_ms <= todos[i].utc_ms);
    QCOMPARE(static_cast<int>(calidades.size()), 4);
    QCOMPARE(calidades[3].texto, std::string("at 14.0 grade DESCARTE"));
    QCOMPARE(calidades[3].utc_ms, kEpocaMs + 14000);
    QCOMPARE(static_cast<int>(ultimos.size()), 2);
    // The limit picks the latest events but keeps them in order of time: the next to last comes
    // first and program_exit second.
    QCOMPARE(ultimos[0].texto, todos[todos.size() - 2].texto);
    QCOMPARE(ultimos[1].tipo, std::string("program_exit"));
    std::vector<informe_evento> primeros;
    long long total = -1;
    QCOMPARE(informe_eventos_primeros(f, kEpocaMs, kEpocaMs + kHoraMs, 3, primeros, total),
             std::string());
    // The total counts the whole period, not what the limit let through, so a caller can tell that
    // 36 more events exist beyond the three it got.
    QCOMPARE(total, 39LL);
    QCOMPARE(static_cast<int>(primeros.size()), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(primeros[i].texto, todos[i].texto);
    // The period starts at the very moment of the discard's grade, which must be included. The
    // limit of 1000 is above what there is, so list and total agree at 6.
    QCOMPARE(
        informe_eventos_primeros(f, kEpocaMs + 14000, kEpocaMs + kHoraMs, 1000, primeros, total),
        std::string());
    QCOMPARE(total, 6LL); // the discard's grade, its four inputs, the exit
    QCOMPARE(static_cast<int>(primeros.size()), 6);
    QCOMPARE(primeros[0].texto, std::string("at 14.0 grade DESCARTE"));
    std::vector<informe_evento> nada;
    // An hour without events is not an error: the reading succeeds and the list is empty.
    QCOMPARE(informe_eventos(f, kEpocaMs + kHoraMs, kEpocaMs + 2 * kHoraMs, nada), std::string());
    QVERIFY(nada.empty());
}

void TstInforme::extremos()
{
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    // Starting from -1 shows that both values are really written, also in the empty case below,
    // where 0 is the answer.
    long long primero = -1, ultimo = -1;
    QCOMPARE(informe_extremos(fichero().toStdString(), primero, ultimo), std::string());
    QCOMPARE(primero, kEpocaMs);
    QCOMPARE(ultimo, kEpocaMs + 17100); // program_exit, after the last scan
    // With no rows in either table there is no first or last moment. The call still succeeds and
    // gives 0 for both.
    ejecutar_sql(fichero(), "DELETE FROM events; DELETE FROM tiles;");
    QCOMPARE(informe_extremos(fichero().toStdString(), primero, ultimo), std::string());
    QCOMPARE(primero, 0LL);
    QCOMPARE(ultimo, 0LL);
}

// What stands at the journal's path in each row of errores: nothing, a text file, a database of
// another program, a journal with a higher schema number, or a folder.
enum Journal { FALTA, TEXTO, OTRO_PROGRAMA, ESQUEMA_POSTERIOR, CARPETA };

void TstInforme::errores_data()
{
    QTest::addColumn<int>("caso");
    // The sentence starts with the journal's path, which depends on the temporary folder. The rows
    // write F in its place, and errores puts the path in.
    QTest::addColumn<QString>("frase");
    QTest::newRow("missing") << int(FALTA)
                             << "F: the journal cannot be read: No such file or directory";
    QTest::newRow("not SQLite") << int(TEXTO) << "F: it is not a ziral journal";
    QTest::newRow("another program's SQLite")
        << int(OTRO_PROGRAMA) << "F: it is not a ziral journal";
    QTest::newRow("a later schema")
        << int(ESQUEMA_POSTERIOR)
        << "F: it was written by a later ziral (journal schema 3; this one reads schema 2)";
    QTest::newRow("a folder") << int(CARPETA)
                              << "F: the journal cannot be read: it is not a regular file";
}

// Each reader says the same sentence and leaves what it was given alone.
void TstInforme::errores()
{
    QFETCH(int, caso);
    QFETCH(QString, frase);
    const QString f = fichero();
    switch (caso) {
    case FALTA:
        break;
    case TEXTO: {
        QFile texto(f);
        QVERIFY(texto.open(QIODevice::WriteOnly));
        texto.write("shift_start,shift_end\n2026-01-01T06:00:00+00:00,2026-01-01T14:00:00+00:00\n");
        break;
    }
    case OTRO_PROGRAMA:
        // The tables have the names a journal uses, so this row shows that the names alone do not
        // make a file a journal.
        ejecutar_sql(f, "CREATE TABLE events(utc_ms INTEGER); CREATE TABLE tiles(utc_ms INTEGER);");
        break;
    case ESQUEMA_POSTERIOR:
        // A real journal in which only the version number is raised, so the refusal can come from
        // nothing but the number.
        ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
        ejecutar_sql(f, "PRAGMA user_version=3");
        break;
    case CARPETA:
        QVERIFY(QDir().mkpath(f));
        break;
    }
    const std::string esperado = frase.replace(QLatin1String("F:"), f + ':').toStdString();
    informe r;
    r.desde_ms = 7;
    QCOMPARE(informe_leer(f.toStdString(), turnos{}, kEpocaMs, kEpocaMs + kHoraMs, r), esperado);
    QCOMPARE(r.desde_ms, 7LL);
    QVERIFY(r.turnos.empty());
    std::vector<informe_evento> e(1);
    QCOMPARE(informe_eventos(f.toStdString(), kEpocaMs, kEpocaMs + kHoraMs, e), esperado);
    QCOMPARE(static_cast<int>(e.size()), 1);
    long long primero = 3, ultimo = 4;
    QCOMPARE(informe_extremos(f.toStdString(), primero, ultimo), esperado);
    QCOMPARE(primero, 3LL);
    QCOMPARE(ultimo, 4LL);
    // A missing journal must still be missing after three readings; SQLite's plain open would have
    // created the file.
    QCOMPARE(QFileInfo::exists(f), caso != FALTA);
    // The folder is removed here because cleanup deletes files only, and a folder left at this
    // path would keep later tests from making their journal.
    if (caso == CARPETA)
        QVERIFY(QDir(f).removeRecursively());
}

// Reading changes nothing on the disk: no file is made beside the journal,
// and the journal's bytes are as they were.
void TstInforme::lecturaSinCrear()
{
    // The listing is taken after the journal is closed, sorted by name so that the two lists can
    // be compared directly.
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    const QStringList antes = QDir(carpeta.path()).entryList(QDir::Files, QDir::Name);
    QFile f(fichero());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    informe r;
    QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, kEpocaMs, kEpocaMs + kHoraMs, r),
             std::string());
    // Shows that the journal was really read, as a reading that did nothing would pass the
    // comparisons below.
    QCOMPARE(r.total.num_TOTAL, 3LL);
    QCOMPARE(QDir(carpeta.path()).entryList(QDir::Files, QDir::Name), antes);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

// A journal that a writer holds is read through the writer's log: what it
// committed and has not yet moved into the file is in the report.
void TstInforme::juntoAUnEscritor()
{
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    sqlite3* db = nullptr;
    // This connection stays open while the report is read. Closing the last connection moves the
    // log into the file and removes it, and the test would then read an ordinary journal.
    QCOMPARE(sqlite3_open(fichero().toLocal8Bit().constData(), &db), SQLITE_OK);
    const QByteArray sql = "PRAGMA journal_mode=WAL; INSERT INTO tiles(utc_ms,offset_min,grade,"
                           "station,pile) VALUES(" +
                           QByteArray::number(kEpocaMs + 20000) + ",0,'SEGUNDA','APL4',1)";
    // The added tile is at 20 seconds, after the run's last event at 17.1, and on a stacker that
    // the run left at zero, so it can be told apart in the figures.
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(QFile::exists(fichero() + "-wal"));
    informe r;
    const std::string error =
        informe_leer(fichero().toStdString(), turnos{}, kEpocaMs, kEpocaMs + kHoraMs, r);
    // Closed before the comparisons, because a failing one would leave the function with the
    // journal still held open.
    sqlite3_close(db);
    QCOMPARE(error, std::string());
    // Place 3 is APL4, which the run did not use: 0 + 1. SEGUNDA goes from 1 to 2 and the total
    // from 3 to 4.
    QCOMPARE(r.total.num_APL[3], 1LL);
    QCOMPARE(r.total.num_SEGUNDA, 2LL);
    QCOMPARE(r.total.num_TOTAL, 4LL);
}

namespace {

// The text carries no zone, so it is first read as local time. setTimeSpec then keeps the same
// date and hour and declares them UTC, without converting. The format with milliseconds is needed
// for times such as 00:59:59.999.
long long utc(const char* texto)
{
    QDateTime d = QDateTime::fromString(QString::fromLatin1(texto), Qt::ISODateWithMs);
    d.setTimeSpec(Qt::UTC);
    return d.toMSecsSinceEpoch();
}

} // namespace

// Tiles around the hours a clock repeats or skips, and a skipped day: each
// is in exactly one shift, the one whose bounds hold it, and the shifts
// touch.
void TstInforme::cambiosDeHora_data()
{
    QTest::addColumn<QByteArray>("zona");
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<long long>("desde");
    QTest::addColumn<long long>("hasta");
    QTest::addColumn<QList<long long>>("tiempos");
    QTest::addColumn<QList<int>>("cuentas");
    // Madrid 2026-10-25: 02:30 CEST is 00:30 UTC, 02:30 CET 01:30 UTC.
    QTest::newRow("Madrid autumn, both passes of 02:30 in the 02:00 shift")
        << QByteArray("Europe/Madrid") << "00:00,01:00,02:00,03:00,04:00"
        << utc("2026-10-24T22:00:00") << utc("2026-10-25T23:00:00")
        << QList<long long>{utc("2026-10-25T00:30:00"), utc("2026-10-25T01:30:00"),
                            utc("2026-10-25T02:30:00")}
        << QList<int>{0, 0, 2, 1, 0};
    // Havana 2026-11-01: 00:15 CDT is 04:15 UTC, 00:15 CST 05:15 UTC.
    QTest::newRow("Havana autumn, midnight's hour twice")
        << QByteArray("America/Havana") << "00:00,00:30,23:30" << utc("2026-11-01T04:00:00")
        << utc("2026-11-02T05:00:00")
        << QList<long long>{utc("2026-11-01T04:15:00"), utc("2026-11-01T05:15:00"),
                            utc("2026-11-02T04:45:00")}
        << QList<int>{1, 1, 1};
    // Apia: 23:00 -10 of 2011-12-29, 01:00 and 07:00 +14 of the 31st.
    QTest::newRow("Apia, the day skipped")
        << QByteArray("Pacific/Apia") << "06:00,14:00,22:00" << utc("2011-12-29T10:00:00")
        << utc("2011-12-31T10:00:00")
        << QList<long long>{utc("2011-12-30T09:00:00"), utc("2011-12-30T11:00:00"),
                            utc("2011-12-30T17:00:00")}
        << QList<int>{0, 0, 0, 1, 1, 1, 0, 0};
    // Madrid 2026-03-29: 01:59:59.999 CET, then 03:00 CEST at 01:00 UTC.
    QTest::newRow("Madrid spring, a start in the skipped hour")
        << QByteArray("Europe/Madrid") << "02:30,03:15" << utc("2026-03-28T23:00:00")
        << utc("2026-03-29T22:00:00")
        << QList<long long>{utc("2026-03-29T00:59:59.999"), utc("2026-03-29T01:00:00"),
                            utc("2026-03-29T01:14:59.999"), utc("2026-03-29T01:15:00")}
        << QList<int>{1, 2, 1};
}

void TstInforme::cambiosDeHora()
{
    QFETCH(QByteArray, zona);
    QFETCH(QString, inicios);
    QFETCH(long long, desde);
    QFETCH(long long, hasta);
    QFETCH(QList<long long>, tiempos);
    QFETCH(QList<int>, cuentas);
    diario_vacio();
    baldosas(tiempos);
    fijar_zona(zona.constData());
    turnos t;
    QCOMPARE(turnos_leer(inicios.toStdString(), t), std::string());
    informe r;
    const std::string error = informe_leer(fichero().toStdString(), t, desde, hasta, r);
    // Made before the zone goes back to UTC, so that its local times are written in the zone the
    // shifts were worked out in.
    const std::string csv = informe_csv(r);
    // Restored ahead of the checks, since a failing one returns at once.
    fijar_zona("UTC");
    QCOMPARE(error, std::string());
    QList<int> vistas;
    for (std::size_t i = 0; i < r.turnos.size(); ++i) {
        const turno& u = r.turnos[i].periodo;
        if (i > 0)
            QCOMPARE(u.inicio_ms, r.turnos[i - 1].periodo.fin_ms);
        vistas << int(r.turnos[i].cifras.num_APL[0]);
        // Counts the tiles again from the shift's own bounds, start included and end excluded, so
        // the report's figure is checked against its bounds as well as against the expected list.
        const auto dentro = std::count_if(tiempos.begin(), tiempos.end(), [&](long long ms) {
            return ms >= u.inicio_ms && ms < u.fin_ms;
        });
        QCOMPARE(vistas.back(), int(dentro));
    }
    QCOMPARE(vistas, cuentas);
    // Together with the shifts' counts, this shows that no tile was lost or counted twice.
    QCOMPARE(r.total.num_APL[0], static_cast<long long>(tiempos.size()));
    // The CSV's rows, one per shift, each ending where the next starts.
    const QStringList filas = QString::fromStdString(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(filas.size(), cuentas.size() + 1);
    // Row 0 is the header and row 1 has no shift before it. The comparison is on text, offset
    // included, so a boundary must be written the same way as an end and as a start.
    for (int i = 2; i < filas.size(); ++i)
        QCOMPARE(filas[i].section(QLatin1Char(','), 0, 0), filas[i - 1].section(QLatin1Char(','), 1, 1));
}

// A row timed outside 1970 to 9999 is refused when the journal's first and
// last moments are read, by its table and its id; nothing is changed.
void TstInforme::fueraDeRango_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<long long>("ms");
    QTest::newRow("a tile in 99999999999999999") << "tiles" << 99999999999999999LL;
    QTest::newRow("a tile at INT64_MAX") << "tiles" << LLONG_MAX;
    // 253402300800000 is the first millisecond of the year 10000, just past the range, as -1 is
    // just before it.
    QTest::newRow("a tile in the year 10000") << "tiles" << 253402300800000LL;
    QTest::newRow("a tile before 1970") << "tiles" << -1LL;
    QTest::newRow("an event at INT64_MIN") << "events" << LLONG_MIN;
    QTest::newRow("an event in the year 10000") << "events" << 253402300800000LL;
}

void TstInforme::fueraDeRango()
{
    QFETCH(QString, tabla);
    QFETCH(long long, ms);
    diario_vacio();
    // One tile with a good time goes in first, so that the last reading has something to find.
    baldosas({kEpocaMs});
    // The id is fixed at 1000 because the expected sentence names the row by it.
    const QString sql = tabla == QLatin1String("tiles")
                            ? QStringLiteral("INSERT INTO tiles(id,utc_ms,offset_min,station)"
                                             " VALUES(1000,%1,0,'APL1')")
                            : QStringLiteral("INSERT INTO events(id,utc_ms,offset_min,kind,source,text)"
                                             " VALUES(1000,%1,0,'alarm','program','x')");
    ejecutar_sql(fichero(), sql.arg(ms).toLatin1().constData());
    long long primero = 3, ultimo = 4;
    QCOMPARE(QString::fromStdString(informe_extremos(fichero().toStdString(), primero, ultimo)),
             QStringLiteral("%1: row 1000 of table %2 is timed %3 ms since 1970, not within "
                            "1970-01-01 to 9999-12-31 UTC; the journal is not reported")
                 .arg(fichero(), tabla)
                 .arg(ms));
    QCOMPARE(primero, 3LL);
    QCOMPARE(ultimo, 4LL);
    // A period within the years still reads, without it.
    informe r;
    // Only the reading of the first and last moments refuses the journal. A report picks rows by
    // its period, so the bad row stays outside and the one good tile is counted.
    QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, kEpocaMs, kEpocaMs + kHoraMs, r),
             std::string());
    QCOMPARE(r.total.num_APL[0], 1LL);
}

// Periods outside the years shifts are worked out for, or of more shifts
// than a report holds: one sentence, and what was given is left alone.
void TstInforme::periodoRehusado_data()
{
    QTest::addColumn<long long>("desde");
    QTest::addColumn<long long>("hasta");
    QTest::addColumn<QString>("frase");
    // The end is the first moment of the year 10000, and the complaint is about the number of
    // shifts, not the years: as an end that is not included, that moment is still allowed. One
    // millisecond more is refused in the last row.
    QTest::newRow("1970 to 9999")
        << 0LL << TURNOS_ULTIMO_MS + 1
        << "the period from 1970-01-01T00:00:00+00:00 to 10000-01-01T00:00:00+00:00 holds "
           "more than 100000 shifts; ask for a shorter one";
    // 100000 shifts of eight hours from 22:00, and a millisecond of one more.
    QTest::newRow("one shift more than the bound")
        << kEpocaMs - 2 * kHoraMs << kEpocaMs - 2 * kHoraMs + 100000LL * 8 * kHoraMs + 1
        << "the period from 2025-12-31T22:00:00+00:00 to 2117-04-07T06:00:00+00:00 holds "
           "more than 100000 shifts; ask for a shorter one";
    // The bounds are given as plain milliseconds here, as in the row after it, not as dates.
    QTest::newRow("before 1970")
        << -1LL << kEpocaMs
        << "the period from -1 to 1767225600000 ms since 1970 is not within 1970-01-01 to "
           "9999-12-31 UTC";
    QTest::newRow("into the year 10000")
        << kEpocaMs << 253402300800001LL
        << "the period from 1767225600000 to 253402300800001 ms since 1970 is not within "
           "1970-01-01 to 9999-12-31 UTC";
}

void TstInforme::periodoRehusado()
{
    QFETCH(long long, desde);
    QFETCH(long long, hasta);
    QFETCH(QString, frase);
    diario_vacio();
    informe r;
    // A mark that must survive the refusal.
    r.desde_ms = 7;
    QCOMPARE(QString::fromStdString(informe_leer(fichero().toStdString(), turnos{}, desde, hasta, r)),
             frase);
    QCOMPARE(r.desde_ms, 7LL);
    QVERIFY(r.turnos.empty());
    // The bound itself is a report.
    if (desde == kEpocaMs - 2 * kHoraMs) {
        // Taking off the extra millisecond makes the period end exactly where shift 100000 does,
        // which is the largest report accepted.
        QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, desde, hasta - 1, r), std::string());
        QCOMPARE(r.turnos.size(), TURNOS_MAXIMO);
    }
}

// Past INFORME_HORAS_MAXIMAS hours the chart goes by local days, from one
// midnight to the next (23 and 25 hours over the changes), every tile in one.
void TstInforme::graficoPorDias()
{
    // Days are cut at local midnight, so the zone has to be set before the report is read. The
    // bounds below are midnights in Madrid, an hour ahead of UTC in winter.
    fijar_zona("Europe/Madrid");
    const long long desde = utc("2025-12-31T23:00:00"); // 2026-01-01 00:00 CET
    const long long hasta = utc("2026-12-31T23:00:00");
    // The first three tiles are on 2026-03-29, which ends at 22:00 UTC because of summer time; the
    // fourth is the first moment of the 30th. The last is the final millisecond of 2026-10-25.
    const QList<long long> tiempos{utc("2026-03-29T00:59:59.999"), utc("2026-03-29T01:00:00"),
                                   utc("2026-03-29T21:59:59.999"), utc("2026-03-29T22:00:00"),
                                   utc("2026-10-25T22:59:59.999")};
    diario_vacio();
    baldosas(tiempos);
    informe r;
    const std::string error = informe_leer(fichero().toStdString(), turnos{}, desde, hasta, r);
    informe corto;
    const std::string error_corto =
        informe_leer(fichero().toStdString(), turnos{}, desde, desde + 31 * 24 * kHoraMs, corto);
    fijar_zona("UTC");
    QCOMPARE(error, std::string());
    QCOMPARE(error_corto, std::string());
    QCOMPARE(static_cast<int>(corto.horas.size()), 31 * 24);
    // The same journal over the whole year gives one entry per local day instead of 8760 hours.
    QCOMPARE(static_cast<int>(r.horas.size()), 365);
    QCOMPARE(r.horas.front().inicio_ms, desde);
    QCOMPARE(r.horas.back().fin_ms, hasta);
    long long suma = 0;
    // Each day must start where the one before ended, so that no tile can fall between two days or
    // into both.
    for (std::size_t i = 0; i < r.horas.size(); ++i) {
        if (i > 0)
            QCOMPARE(r.horas[i].inicio_ms, r.horas[i - 1].fin_ms);
        for (const long long v : r.horas[i].por_calidad)
            suma += v;
    }
    QCOMPARE(suma, static_cast<long long>(tiempos.size()));
    // 2026-03-29 is day 87 of the year, 23 hours; 2026-10-25 day 297, 25 hours.
    QCOMPARE(r.horas[87].fin_ms - r.horas[87].inicio_ms, 23 * kHoraMs);
    QCOMPARE(r.horas[87].por_calidad[0], 3LL);
    QCOMPARE(r.horas[88].por_calidad[0], 1LL);
    QCOMPARE(r.horas[297].fin_ms - r.horas[297].inicio_ms, 25 * kHoraMs);
    QCOMPARE(r.horas[297].por_calidad[0], 1LL);
}

// Makes a main that creates no application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TstInforme)
#include "tst_informe.moc"
