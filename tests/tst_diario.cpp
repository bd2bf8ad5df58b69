/*
 * Drives the journal through its diario_ calls, then reads the resulting SQLite file through
 * connections of its own and compares the rows with literal lists. Where rows are expected whole,
 * diario_cerrar comes before the query, because events are handed to a writer that commits them
 * later. The machine side is fed by storing inputs or stage numbers and running
 * escaneo_regulacion, one call a scan. Rows and times can be exact because init puts every test on
 * a virtual clock that starts at ESCANEO_EPOCA_VIRTUAL; tests about real delays switch it off.
 * Tests that need a crash, a lock holder or fewer rights run that part in a forked child.
 */
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "escenario.h"
#include "filas_sqlite.h"
#include "hijo.h"
#include "reglas.h"
#include "regulacion.h"

// The journal: the rows a scripted run leaves, a process killed mid-run, each
// fault it must survive, and how long it keeps its rows.

namespace {

// Runs one or more statements separated by semicolons on a connection of its own, stopping at the
// first that fails. A failed QCOMPARE in a helper returns from the helper only: the test is marked
// as failed, but its caller goes on to its next line.
void ejecutar_sql(const QString& fichero, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(fichero.toLocal8Bit().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closing the last connection to a database in WAL mode also moves the log into the main file,
    // so later steps that read or overwrite the raw bytes find the rows there.
    sqlite3_close(db);
}

// WriteOnly truncates what was there. The QFile closes as it goes out of scope, so the bytes are
// on file before the caller opens the journal.
void escribir(const QString& fichero, const QByteArray& bytes)
{
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Wall-clock milliseconds since the Unix epoch. Parent and child both read this same clock, which
// is what lets matar() compare a time taken in one with a time taken in the other.
long long ahora_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Indexed by station number minus one: 0 to 5 are the stackers, 6 the discard and 7 the outfeed
// M2. estaciones() relies on this order to turn the digit before the colon into a call.
void (*const kRegistros[])(int) = {datos_almacenar_etapa_APL1, datos_almacenar_etapa_APL2,
                                   datos_almacenar_etapa_APL3, datos_almacenar_etapa_APL4,
                                   datos_almacenar_etapa_APL5, datos_almacenar_etapa_APL6,
                                   datos_almacenar_etapa_DESCARTE, datos_almacenar_etapa_M2};

// How the journal's path is spoiled before it is opened; fallos() prepares each case in its
// switch.
enum Fallo { CARPETA_INEXISTENTE, CARPETA_SOLO_LECTURA, NO_ES_DIARIO, CORRUPTO, OTRO_PROGRAMA };

// How a journal was left: its program's exit the last row or not, and a
// page of its tiles' table overwritten, which only the integrity check reads.
enum Salida { LIMPIA, SUCIA, LIMPIA_CORRUPTA, SUCIA_CORRUPTA };

// What was done to the journal, as a tester did it.
enum Ataque {
    ESQUEMA_POSTERIOR, RETENCION_GRANDE, RELOJ_ADELANTADO, WAL_BORRADO, FICHERO_BORRADO,
    TEXTO_LARGO, FIFO, DEV_NULL, DISPOSITIVO, DISCO_LLENO
};

// First column of the first row as a number. An empty result also reads as 0, so the queries given
// here are count(*) ones, which yield a row even when nothing matches.
long long contar(const QString& fichero, const char* sql) { return filas(fichero, sql).value(0).toLongLong(); }

// Until `hecho` or 10 s.
template <typename F> bool esperar(F hecho)
{
    // 2000 turns of 5 ms make the 10 s, not counting the time the condition itself takes.
    for (int i = 0; i < 2000 && !hecho(); ++i)
        QTest::qSleep(5);
    // The condition is evaluated once more after the loop, even when it has just been true. It
    // must therefore stay true once reached, and one with side effects must bear the extra call.
    return hecho();
}

// Names addresses 1 to 3 and gives null for any other, which the journal writes as a question
// mark. The names are static, so the pointers stay valid after the call, whenever the text is put
// together.
const char* nombre_de_linea(int direccion)
{
    static const char* const kLineas[] = {"fc1", "fc2", "fc3"};
    return direccion >= 1 && direccion <= 3 ? kLineas[direccion - 1] : nullptr;
}

}  // namespace

// QTest::addColumn and QFETCH carry the values through the meta-type system, so each enum used as
// a column type is declared here, outside the unnamed namespace and ahead of its first use.
Q_DECLARE_METATYPE(Fallo)
Q_DECLARE_METATYPE(Salida)
Q_DECLARE_METATYPE(Ataque)

class TstDiario : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, in the order declared. A slot ending in _data
    // supplies the rows for the slot of the same name, and init and cleanup run around every row,
    // not once per slot.
    void init();
    void cleanup();
    void escenario_data();
    void escenario();
    void estaciones_data();
    void estaciones();
    void dobleToma();
    void migracion();
    void matar();
    void fallos_data();
    void fallos();
    void segundoProceso();
    void retencion_data();
    void retencion();
    void comprobacion_data();
    void comprobacion();
    void inundacion();
    void entradas_data();
    void entradas();
    void lotes_data();
    void lotes();
    void ataques_data();
    void ataques();
    void tras_el_reposo_data();
    void tras_el_reposo();
    void noticias();

private:
    // One folder for the life of the object, shared by all tests and rows. Whatever a row leaves
    // in it under a name that cleanup() does not remove, the next row will find.
    QTemporaryDir carpeta;
    QString fichero() const { return carpeta.filePath(QStringLiteral("diario.sqlite")); }
};

// Each row starts with no journal file, the machine as at a cold start and the virtual clock on.
// Tests that measure real time turn the clock off themselves before they open the journal.
void TstDiario::init()
{
    QVERIFY(carpeta.isValid());
    QFile::remove(fichero());
    escenario_arranque_en_frio();
    diario_usar_reloj_virtual(true);
}

// Runs after failures too, when a check has returned early with the journal still open. The
// journal is closed before its files are removed. Tests that have already closed it reach a second
// diario_cerrar here.
void TstDiario::cleanup()
{
    diario_cerrar();
    diario_usar_reloj_virtual(false);
    // The write-ahead log and shared-memory file go with the database: a log left beside a new
    // file of the same name would belong to the wrong database.
    for (const char* resto : {"", "-wal", "-shm"})
        QFile::remove(fichero() + QLatin1String(resto));
}

void TstDiario::escenario_data()
{
    // A plan, then its events as "ms after the epoch|kind|outcome|source|line|text"
    // and its tiles as "ms|grade|station|pile".
    QTest::addColumn<QString>("plan");
    // A dash stands for a column with no value, such as the outcome of an input or the source line
    // of something the program did itself.
    QTest::addColumn<QStringList>("eventos");
    QTest::addColumn<QStringList>("baldosas");
    QTest::addColumn<int>("fin");  // ms of the program's exit
    // Marcha is refused at 0.2 s because PARO is still engaged, and accepted at 1 s after the
    // press at 0.5 s has released it. The tile is timed at the scan where fc1 goes ON, 3000 ms,
    // not where it goes OFF. The exit is one 100 ms scan after the end line: 5 s gives 5100.
    QTest::newRow("a tile to stacker 1")
        << "at 0 start\nat 0.2 press marcha\nat 0.5 press paro\nat 1 press marcha\n"
           "at 2 grade PRIMERA\nat 2 set sensor_calidad ON\nat 2.5 set sensor_calidad OFF\n"
           "at 3 set fc1 ON\nat 4 set fc1 OFF\nat 4.5 press modo\nend 5\n"
        << QStringList{"0|start|accepted|scenario|1|at 0.0 start",
                       "200|marcha|refused|scenario|2|at 0.2 press marcha: PARO is engaged",
                       "500|paro|accepted|scenario|3|at 0.5 press paro",
                       "1000|marcha|accepted|scenario|4|at 1.0 press marcha",
                       "2000|grade|-|scenario|5|at 2.0 grade PRIMERA",
                       "2000|input|-|scenario|6|at 2.0 set sensor_calidad ON",
                       "2500|input|-|scenario|7|at 2.5 set sensor_calidad OFF",
                       "3000|input|-|scenario|8|at 3.0 set fc1 ON",
                       "4000|input|-|scenario|9|at 4.0 set fc1 OFF",
                       "4500|selector|accepted|scenario|10|at 4.5 press modo"}
        << QStringList{"3000|PRIMERA|APL1|1"} << 5100;
    QTest::newRow("refused by the machine")
        << "# nothing started\nat 0.1 press paro\nat 0.3 stop\nat 1 start\nat 1.5 start\nend 2\n"
        << QStringList{"100|paro|refused|scenario|2|at 0.1 press paro: the operator buttons work "
                       "only between start and stop",
                       "300|stop|refused|scenario|3|at 0.3 stop: the machine is not started",
                       "1000|start|accepted|scenario|4|at 1.0 start",
                       "1500|start|refused|scenario|5|at 1.5 start: the machine is already started"}
        << QStringList{} << 2100;
    // The alarm's changes of state: raised and returned by the program, timed
    // by the scan that saw them, the acknowledgement by the scenario's line
    // (a command before scan 80), as is the line itself.
    const QString m1 = "M1 has been in E2 for %1 s, waiting for sensor_calidad = SENSOR_OFF (now SENSOR_ON)";
    // M1 enters E2 at 2.0 s, so the 5 s limit is reached at 7000 ms. The acknowledgement at 8.0 s
    // is applied before scan 80 runs, so its text still has the time of scan 79: 5.9 s, not 6.0.
    // Its row comes ahead of the row for the scenario line that caused it.
    QTest::newRow("an alarm acknowledged")
        << "at 0 start\nat 0.5 press paro\nat 1 press marcha\nat 2 set sensor_calidad ON\n"
           "at 8 ack M1.E2\nat 9 set sensor_calidad OFF\nend 10\n"
        << QStringList{"0|start|accepted|scenario|1|at 0.0 start",
                       "500|paro|accepted|scenario|2|at 0.5 press paro",
                       "1000|marcha|accepted|scenario|3|at 1.0 press marcha",
                       "2000|input|-|scenario|4|at 2.0 set sensor_calidad ON",
                       "7000|alarm|-|program|-|M1.E2 normal -> active, unacked: " + m1.arg("5.0"),
                       "8000|alarm|-|scenario|5|M1.E2 active, unacked -> active, acked by scenario: " + m1.arg("5.9"),
                       "8000|alarm|-|scenario|5|at 8.0 ack M1.E2",
                       "9000|input|-|scenario|6|at 9.0 set sensor_calidad OFF",
                       "9000|alarm|-|program|-|M1.E2 active, acked -> normal: M1 in E2 for longer than 5.0 s"}
        << QStringList{} << 10100;
}

// Parses the plan, runs it with the journal open, closes the journal and only then queries it. The
// rows fall into three lists: the scenario's events, the tiles and the program's own start and
// exit.
void TstDiario::escenario()
{
    QFETCH(QString, plan);
    QFETCH(QStringList, eventos);
    QFETCH(QStringList, baldosas);
    QFETCH(int, fin);
    std::istringstream entrada(plan.toStdString());
    escenario_programa programa;
    std::vector<std::string> errores;
    QVERIFY(escenario_analizar("plan.esc", entrada, programa, errores));
    // An empty string means the journal had nothing to report; any notice would make this
    // comparison fail and show its text.
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    std::ostringstream salida;
    escenario_ejecutar(programa, salida, false, {});
    QCOMPARE(diario_cerrar(), std::string());
    // Subtracting the virtual epoch turns the stored times into small offsets from the start of
    // the run. The LL makes the product 64-bit: milliseconds since 1970 do not fit in 32 bits.
    const QString epoca = QString::number(ESCANEO_EPOCA_VIRTUAL * 1000LL);
    // The program's start and exit and the state rows are left out, so the expected lists hold
    // just what the plan caused. Ordering by id checks the order of journaling even between rows
    // with equal times.
    const QString q1 = "SELECT utc_ms-" + epoca +
                       ",kind,outcome,source,source_line,text FROM events"
                       " WHERE kind NOT LIKE 'program_%' AND kind <> 'state' ORDER BY id";
    // The LIKE yields 1 when the text starts with the program's name and a space. That checks the
    // default name without tying the test to the rest of the sentence.
    const QString q3 = "SELECT utc_ms-" + epoca +
                       ",kind,source,text LIKE 'ziral %' FROM events"
                       " WHERE kind LIKE 'program_%' ORDER BY id";
    const QString q2 = "SELECT utc_ms-" + epoca + ",grade,station,pile FROM tiles ORDER BY id";
    QCOMPARE(filas(fichero(), q1.toLatin1().constData()), eventos);
    QCOMPARE(filas(fichero(), q2.toLatin1().constData()), baldosas);
    QCOMPARE(filas(fichero(), q3.toLatin1().constData()),
             (QStringList{"0|program_start|program|1",
                          QString::number(fin) + "|program_exit|program|1"}));
    // One distinct value over all events: rows timed by the virtual clock carry no offset from
    // UTC.
    QCOMPARE(filas(fichero(), "SELECT DISTINCT offset_min FROM events"), QStringList{"0"});
}

void TstDiario::estaciones_data()
{
    // guion: "STATION:STAGE" one scan each (1 ... 6 the stackers, 7 the
    // discard, 8 the outfeed M2), with "cN=V" setting a pile's count and
    // "q=G" the drawn calidad (0 PRIMERA ... 3 DESCARTE); then what the
    // journal holds, events as "kind|text" and tiles as "grade|station|pile".
    QTest::addColumn<QString>("guion");
    QTest::addColumn<QStringList>("eventos");
    QTest::addColumn<QStringList>("baldosas");
    // Stage 11 is the push. It is held for three scans and still gives one tile, so a tile is
    // counted on entry into the stage and not per scan. The pile count starts at 0, hence pile 1.
    QTest::newRow("a push held three scans is one tile")
        << "q=0 1:10 1:11 1:11 1:11 1:12" << QStringList{} << QStringList{"PRIMERA|APL1|1"};
    // The push is stage 31, reached while c3 is 9, so the tile is recorded as the tenth of its
    // pile. Setting c3 to 10 afterwards does not change that row. The remaining stages, with the
    // outfeed's 103 among them, give the three pile events in this order.
    QTest::newRow("a pile's life")
        << "q=1 c3=9 3:31 3:32 c3=10 3:33 3:34 8:103 3:35 3:30"
        << QStringList{"pile_full|stacker 3: pile full, going down",
                       "pile_unloading|stacker 3: pile left on the outfeed, going up",
                       "pile_at_outfeed|stacker 3: pile carried by the outfeed"}
        << QStringList{"SEGUNDA|APL3|10"};
    // Tiles sent to the discard belong to no pile, so that column is empty. Changing the grade
    // between the two pushes shows that each tile takes the calidad in force at its own push.
    QTest::newRow("the discard") << "q=3 7:71 7:70 q=2 6:61"
                                 << QStringList{}
                                 << QStringList{"DESCARTE|DESCARTE|-", "TERCERA|APL6|1"};
}

void TstDiario::estaciones()
{
    QFETCH(QString, guion);
    QFETCH(QStringList, eventos);
    QFETCH(QStringList, baldosas);
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    // Steps starting with q or c only store a value, and the next stage step's scan sees it. Time
    // advances by one scan per stage step and not otherwise.
    for (const QString& paso : guion.split(QLatin1Char(' '))) {
        if (paso.startsWith(QLatin1Char('q'))) {
            datos_almacenar_calidad(static_cast<calidad>(paso.mid(2).toInt()));
        } else if (paso.startsWith(QLatin1Char('c'))) {
            // The counters' cells must be consecutive from CELDA_cnt1. In "c3=10" the digit 3
            // selects CELDA_cnt1 + 2 and the text from the fourth character on, 10, is the value.
            datos_almacenar(CELDA_cnt1 + paso.mid(1, 1).toInt() - 1, paso.mid(3).toInt());
        } else {
            const QStringList partes = paso.split(QLatin1Char(':'));
            // "3:31" calls the third entry with stage 31. The stage is stored before the scan
            // because it is the scan that makes the change visible to the journal.
            kRegistros[partes[0].toInt() - 1](partes[1].toInt());
            escaneo_regulacion();
        }
    }
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(filas(fichero(), "SELECT kind,text FROM events WHERE kind NOT LIKE 'program_%' AND kind <> 'state' ORDER BY id"), eventos);
    QCOMPARE(filas(fichero(), "SELECT grade,station,pile FROM tiles ORDER BY id"), baldosas);
}

// A tile held at stacker 1's sensor from 3.9 s to 4.3 s, through the charts:
// the push ends at 4.0 s with the tile still there and is entered again in
// the same evaluation. Two tile rows, piles 1 and 2, as the pile counter has it.
void TstDiario::dobleToma()
{
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    datos_almacenar_calidad(CALIDAD_1);
    // 60 scans of 100 ms, so the run goes on well past the second push and a third tile would show
    // up in the rows.
    while (escaneo_actual() < 60) {
        const long long k = escaneo_actual() + 1;
        // k is the scan about to run, and the input has to be stored before it. The sensor is ON
        // for scans 39 to 42, that is from 3.9 s, and OFF from scan 43 at 4.3 s.
        datos_almacenar_fc1(k >= 39 && k < 43 ? FC1_ON : FC1_OFF);
        escaneo_regulacion();
    }
    // The charts' own counter has to agree with the number of tile rows; a journal that recorded
    // the push once would differ from it.
    QCOMPARE(contador1, 2);
    QCOMPARE(diario_cerrar(), std::string());
    // Scan 39 gives epoch + 3900 ms. The second entry is seen at scan 40, epoch + 4000 ms, though
    // the sensor never went OFF in between.
    QCOMPARE(filas(fichero(), "SELECT grade,station,pile,utc_ms FROM tiles ORDER BY id"),
             (QStringList{QStringLiteral("PRIMERA|APL1|1|%1").arg(ESCANEO_EPOCA_VIRTUAL * 1000 + 3900),
                          QStringLiteral("PRIMERA|APL1|2|%1").arg(ESCANEO_EPOCA_VIRTUAL * 1000 + 4000)}));
}

// A journal of schema 1 opened for writing: tiles.source added and told
// from the events around each row, the pile rows' source likewise (rows
// timed a little before the virtual clock's epoch, which the tests run on).
void TstDiario::migracion()
{
    // The old tables are written out here instead of being made by the program, because the
    // program creates only its present schema. The events lay out a finished replay (502000 to
    // 503000), a ziral-escenario run (504000 to 504900) and a replay cut short at 506000, so that
    // tiles fall inside, between and on the edge of them.
    ejecutar_sql(fichero(),
                 "CREATE TABLE events(id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL,"
                 " offset_min INTEGER NOT NULL, kind TEXT NOT NULL, outcome TEXT, source TEXT NOT NULL,"
                 " source_address TEXT, source_port INTEGER, source_line INTEGER, text TEXT NOT NULL);"
                 "CREATE INDEX events_time ON events(utc_ms);"
                 "CREATE TABLE tiles(id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL,"
                 " offset_min INTEGER NOT NULL, grade TEXT, station TEXT NOT NULL, pile INTEGER);"
                 "CREATE INDEX tiles_time ON tiles(utc_ms);"
                 "PRAGMA application_id=1514754636; PRAGMA user_version=1;"
                 "INSERT INTO events(utc_ms,offset_min,kind,source,text) VALUES"
                 " (1767225500100,0,'program_start','program','ziral 2.0 started'),"
                 " (1767225502000,0,'replay_start','operator_panel','pila_llena.esc'),"
                 " (1767225502600,0,'pile_full','program','stacker 1: pile full, going down'),"
                 " (1767225503000,0,'replay_end','operator_panel','ended'),"
                 " (1767225503600,0,'pile_full','program','stacker 1: pile full, going down'),"
                 " (1767225503900,0,'program_exit','program','ziral exits'),"
                 " (1767225504000,0,'program_start','program','ziral-escenario 2.0 started'),"
                 " (1767225504900,0,'program_exit','program','ziral-escenario exits'),"
                 " (1767225505000,0,'program_start','program','ziral 2.0 started'),"
                 " (1767225506000,0,'replay_start','operator_panel','cut short');"
                 "INSERT INTO tiles(utc_ms,offset_min,grade,station,pile) VALUES"
                 " (1767225501000,0,'PRIMERA','APL1',1),(1767225502500,0,'PRIMERA','APL1',1),(1767225503000,0,'PRIMERA','APL1',2),"
                 " (1767225503500,0,'SEGUNDA','APL3',1),(1767225504500,0,'TERCERA','APL5',1),(1767225505500,0,'PRIMERA','APL1',1),"
                 " (1767225506500,0,'PRIMERA','APL1',2);");
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    const std::string cierre = diario_cerrar();
    QVERIFY2(cierre.empty(), cierre.c_str());
    QCOMPARE(filas(fichero(), "PRAGMA user_version"), QStringList{QString::number(DIARIO_VERSION_ESQUEMA)});
    // Reading the last six digits: 502500 lies inside the replay, and 503000 falls exactly on its
    // end and still counts as replay. 503500 comes after it, so machine; 504500 is within the
    // ziral-escenario run; 505500 follows a new ziral start, so machine again. 506500 follows a
    // replay_start that has no end, so it stays replay.
    QCOMPARE(filas(fichero(), "SELECT utc_ms,source FROM tiles ORDER BY id"),
             (QStringList{"1767225501000|machine", "1767225502500|replay", "1767225503000|replay", "1767225503500|machine", "1767225504500|scenario",
                          "1767225505500|machine", "1767225506500|replay"}));
    QCOMPARE(filas(fichero(), "SELECT utc_ms,source FROM events WHERE kind='pile_full' ORDER BY id"),
             (QStringList{"1767225502600|replay", "1767225503600|machine"}));
    // Opened again, nothing changes.
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    QCOMPARE(diario_cerrar(), std::string());
    // The three are 502500, 503000 and 506500. A second conversion that told the sources again
    // from the events could change this count.
    QCOMPARE(filas(fichero(), "SELECT count(*) FROM tiles WHERE source='replay'"), QStringList{"3"});
}

// A child journals an event every few milliseconds and tells the parent each
// one's number and the time after it was handed over; killed with SIGKILL,
// it must leave a sound file with every event told more than a second
// before the kill.
void TstDiario::matar()
{
    // The child's event times, its commits and the parent's one-second margin are all real time
    // here.
    diario_usar_reloj_virtual(false);
    int tubo[2];
    QCOMPARE(pipe(tubo), 0);
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    fflush(stdout);
    fflush(stderr);
    // The journal is opened in the child after the fork, because a thread started before it would
    // not exist in the child.
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        close(tubo[0]);
        diario_abrir(fichero().toStdString());
        // Numbers the events from 0 without end; the child stops only by being killed or when its
        // pipe fails. The number is the row's text, so a gap or a change of order shows on file.
        for (long long n = 0;; ++n) {
            diario_anotar(DIARIO_ENTRADA, diario_panel(), std::to_string(n));
            // The time is taken after diario_anotar has returned, so an event told with time t had
            // been handed over by t at the latest.
            const std::string linea = std::to_string(n) + " " + std::to_string(ahora_ms()) + "\n";
            if (write(tubo[1], linea.data(), linea.size()) < 0)
                _exit(1);
            usleep(2000);
        }
    }
    // With the parent's copy of the write end closed, the reader gets end of file if the child
    // dies early. The loop then stops short and the count of 800 fails, instead of the test
    // hanging.
    close(tubo[1]);
    FILE* lector = fdopen(tubo[0], "r");
    QVector<long long> contados;
    long long n = 0, ms = 0;
    // About two seconds of a run, so that the kill falls mid-commit-cycle.
    while (contados.size() < 800 && fscanf(lector, "%lld %lld", &n, &ms) == 2)
        contados << ms;
    // Read just before the kill, so it is never later than the real moment of death and the
    // one-second margin is not overstated.
    const long long muerte = ahora_ms();
    kill(pid, SIGKILL);
    int st = 0;
    waitpid(pid, &st, 0);
    fclose(lector);
    // The child must have died of the signal. Had it ended on its own, the rows would prove
    // nothing about a kill.
    QVERIFY(WIFSIGNALED(st));
    QCOMPARE(contados.size(), 800);

    // The first connection after the kill also recovers the write-ahead log the child left behind,
    // so this checks the file as the next reader would find it.
    QCOMPARE(filas(fichero(), "PRAGMA integrity_check"), QStringList{"ok"});
    long long antiguos = 0;
    for (long long t : contados)
        antiguos += t < muerte - 1000;
    // At 2 ms or more per event, 800 events take at least 1.6 s, so some are older than a second.
    // Without any, the comparison below would hold trivially.
    QVERIFY(antiguos > 0);
    const QStringList vistos = filas(fichero(), "SELECT text FROM events WHERE kind='input' ORDER BY id");
    // More rows than that may be present, since later events can have been committed as well;
    // fewer would mean a loss beyond the allowed second.
    QVERIFY2(vistos.size() >= antiguos,
             qPrintable(QStringLiteral("%1 events on file, %2 told over a second before the kill")
                            .arg(vistos.size())
                            .arg(antiguos)));
    // Whatever is on file must be an unbroken run from 0. The kill may cut the tail off but not
    // leave a hole.
    for (int i = 0; i < vistos.size(); ++i)
        QCOMPARE(vistos[i], QString::number(i));
}

void TstDiario::fallos_data()
{
    // What is wrong, a fragment of the sentence, whether the file is put
    // aside (its old bytes kept beside it), and whether the events reach the
    // file in the end.
    QTest::addColumn<Fallo>("fallo");
    QTest::addColumn<QString>("frase");
    QTest::addColumn<bool>("aparte");
    QTest::addColumn<bool>("escritos");
    // The wanted fragment opens with the system's own words for the error, so the row checks that
    // the real cause is passed on along with the limit on events kept in memory.
    QTest::newRow("missing folder, created later")
        << CARPETA_INEXISTENTE << "No such file or directory): keeping up to 100000 events in memory"
        << false << true;
    QTest::newRow("read-only folder")
        << CARPETA_SOLO_LECTURA << "Permission denied): keeping up to 100000 events in memory"
        << false << false;
    QTest::newRow("not a journal") << NO_ES_DIARIO << "is not a ziral journal or is corrupt (it is not an SQLite file)"
                                   << true << true;
    QTest::newRow("corrupt") << CORRUPTO << "is not a ziral journal or is corrupt (" << true << true;
    QTest::newRow("another program's database")
        << OTRO_PROGRAMA << "is not a ziral journal or is corrupt (it is an SQLite file of another program)"
        << true << true;
}

// Spoils the path, opens the journal there and hands it one event, then checks the notice, the
// file put aside and the rows. The read-only folder takes a branch of its own and returns from it.
void TstDiario::fallos()
{
    QFETCH(Fallo, fallo);
    QFETCH(QString, frase);
    QFETCH(bool, aparte);
    QFETCH(bool, escritos);
    QString nombre = fichero();
    // The length 16 is given explicitly because the header ends in a NUL, which a plain C string
    // would drop. The corrupt file thus starts as an SQLite database does and is nonsense after
    // that, while the other text fails at the header.
    const QByteArray viejo = fallo == CORRUPTO ? QByteArray("SQLite format 3\0", 16) + QByteArray(4000, 'x')
                                               : QByteArray("shift notes\n");
    switch (fallo) {
    case CARPETA_INEXISTENTE:
        nombre = carpeta.filePath(QStringLiteral("falta/diario.sqlite"));
        // The folder must really be absent when the journal is opened; it is created further down,
        // once an event is waiting in memory.
        QDir(carpeta.filePath(QStringLiteral("falta"))).removeRecursively();
        break;
    case CARPETA_SOLO_LECTURA:
        break;
    case NO_ES_DIARIO:
    case CORRUPTO:
        escribir(nombre, viejo);
        break;
    case OTRO_PROGRAMA:
        // A sound SQLite file whose only table is foreign to the journal, so it is told apart by
        // what it holds and not by damage.
        ejecutar_sql(nombre, "CREATE TABLE agenda(quien TEXT)");
        break;
    }
    if (fallo == CARPETA_SOLO_LECTURA) {
        // Root writes anywhere: the child gives its rights up first.
        const QString sololectura = carpeta.filePath(QStringLiteral("sololectura"));
        QDir().mkpath(sololectura);
        // QTemporaryDir makes a folder only its owner may enter. It is opened to all so that the
        // unprivileged child can reach the inner one, which then refuses it for lack of write
        // permission.
        chmod(carpeta.path().toLocal8Bit().constData(), 0755);
        chmod(sololectura.toLocal8Bit().constData(), 0555);
        nombre = sololectura + QStringLiteral("/diario.sqlite");
        const std::string n = nombre.toStdString();
        // Giving up root cannot be undone, so it happens in a child and the test process keeps its
        // rights. The exit code 3 tells a failed setuid from a normal return, which gives
        // RETORNO_HIJO.
        const SalidaHijo h = en_hijo([&n] {
            if (geteuid() == 0 && setuid(65534) != 0)
                _exit(3);
            const std::string aviso = diario_abrir(n);
            diario_anotar(DIARIO_START, diario_panel(), "Start");
            // The child's findings travel as text: the notice first, then 1 or 0 for
            // diario_activo, which the parent checks at the end of the output.
            std::printf("%s\n%d\n", aviso.c_str(), diario_activo() ? 1 : 0);
            diario_cerrar();
        });
        QCOMPARE(h.estado, int(RETORNO_HIJO));
        QVERIFY2(h.salida.contains(frase.toUtf8()), h.salida.constData());
        QVERIFY(h.salida.contains(nombre.toUtf8()));
        QVERIFY(h.salida.endsWith("\n1\n"));  // kept in memory meanwhile
        QVERIFY(!QFile::exists(nombre));
        return;
    }

    const std::string aviso = diario_abrir(nombre.toStdString());
    QVERIFY2(QString::fromStdString(aviso).contains(frase), aviso.c_str());
    QVERIFY(QString::fromStdString(aviso).contains(QLatin1Char('\'') + nombre + QLatin1Char('\'')));
    // A file that cannot be used does not switch the journal off: it stays active and accepts
    // events, unlike the cases in segundoProceso() and ataques() that run without a journal.
    QVERIFY(diario_activo());
    diario_anotar(DIARIO_START, diario_panel(), "Start", RESULTADO_ACEPTADO);
    if (fallo == CARPETA_INEXISTENTE)
        QVERIFY(QDir().mkpath(carpeta.filePath(QStringLiteral("falta"))));
    // Told at the writer's next try, or at the latest when it closes.
    const std::string dicho = diario_aviso() + diario_cerrar();
    if (fallo == CARPETA_INEXISTENTE)
        QVERIFY2(QString::fromStdString(dicho).startsWith(
                     "the journal '" + nombre + "' can be written again: the "),
                 dicho.c_str());

    // The suffix after "unreadable-" varies, so the file put aside is found by pattern.
    const QStringList apartados =
        QDir(QFileInfo(nombre).path()).entryList({QStringLiteral("diario.sqlite.unreadable-*")});
    QCOMPARE(apartados.size(), aparte ? 1 : 0);
    // The old bytes are compared only where escribir() laid them down. For the other program's
    // database, viejo is not what the file held.
    if (aparte && fallo != OTRO_PROGRAMA) {
        QFile f(QFileInfo(nombre).path() + QLatin1Char('/') + apartados.value(0));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), viejo);
    }
    if (aparte)
        QVERIFY(QString::fromStdString(aviso).contains(apartados.value(0)));
    QCOMPARE(filas(nombre, "SELECT kind,outcome,source,text FROM events WHERE kind='start'"),
             escritos ? QStringList{"start|accepted|operator_panel|Start"} : QStringList{});
    // cleanup() does not know these names. Left in the shared folder, they would be counted in the
    // next row.
    for (const QString& a : apartados)
        QFile::remove(QFileInfo(nombre).path() + QLatin1Char('/') + a);
}

// Another process holds the journal: this one is refused it, told so with
// the file's name, and runs without a journal; the other's rows are intact.
void TstDiario::segundoProceso()
{
    // Two pipes set the order. On listo the child says that it has the journal open; fin holds the
    // child until the parent has made its own attempt.
    int listo[2], fin[2];
    QCOMPARE(pipe(listo), 0);
    QCOMPARE(pipe(fin), 0);
    fflush(stdout);
    fflush(stderr);
    const std::string nombre = fichero().toStdString();
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        close(listo[0]);
        // The child drops its copy of the write end, or its read on fin would never see end of
        // file when the parent closes the other copy.
        close(fin[1]);
        diario_abrir(nombre);
        diario_anotar(DIARIO_START, diario_panel(), "first");
        char c = 0;
        // The read blocks until the parent closes fin. End of file returns 0, which is not an
        // error, so the child goes on to close the journal and leave with 0.
        if (write(listo[1], "x", 1) != 1 || read(fin[0], &c, 1) < 0)
            _exit(1);
        diario_cerrar();
        _exit(0);
    }
    close(listo[1]);
    close(fin[0]);
    char c = 0;
    // Blocks until the child's byte arrives. Opening before it would leave to chance which process
    // gets the journal first.
    QCOMPARE(read(listo[0], &c, 1), ssize_t(1));
    const std::string aviso = diario_abrir(nombre);
    QCOMPARE(aviso, "the journal '" + nombre +
                        "' is in use by another ziral process: this one runs without a journal.");
    QVERIFY(!diario_activo());
    // With no journal active this event has nowhere to go. The final query must show only the
    // child's "first".
    diario_anotar(DIARIO_START, diario_panel(), "second");
    diario_cerrar();
    // Lets the child go. It is waited for before the query because its rows are sure to be on file
    // only after it has closed the journal.
    close(fin[1]);
    int st = 0;
    waitpid(pid, &st, 0);
    close(listo[0]);
    QVERIFY(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    QCOMPARE(filas(fichero(), "SELECT text FROM events WHERE kind='start'"), QStringList{"first"});
}

void TstDiario::retencion_data()
{
    // Days kept, and which of the rows 1, 399, 401 and 1000 days old remain.
    QTest::addColumn<int>("dias");
    QTest::addColumn<QStringList>("quedan");
    // The default lies between the two middle rows: 399 days old stays, 401 days old goes.
    QTest::newRow("default") << int(DIARIO_DIAS_POR_DEFECTO) << QStringList{"1", "399"};
    QTest::newRow("ten days") << 10 << QStringList{"1"};
    QTest::newRow("a thousand and one days") << 1001 << QStringList{"1", "399", "401", "1000"};
}

void TstDiario::retencion()
{
    QFETCH(int, dias);
    QFETCH(QStringList, quedan);
    // Opening and closing once creates the tables, so the aged rows can be inserted directly.
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    QCOMPARE(diario_cerrar(), std::string());
    QString sql;
    const long long ahora = ESCANEO_EPOCA_VIRTUAL * 1000LL;
    // 86400000 is the number of milliseconds in a day. The age in days is stored as the event's
    // text and as the tile's pile, so one expected list serves both tables.
    for (int d : {1, 399, 401, 1000}) {
        const QString ms = QString::number(ahora - d * 86400000LL);
        sql += "INSERT INTO events(utc_ms,offset_min,kind,source,text) VALUES(" + ms +
               ",0,'start','operator_panel','" + QString::number(d) + "');";
        sql += "INSERT INTO tiles(utc_ms,offset_min,grade,station,pile) VALUES(" + ms +
               ",0,'PRIMERA','APL1'," + QString::number(d) + ");";
    }
    ejecutar_sql(fichero(), sql.toLatin1().constData());
    // Old rows are deleted under this opening's limit. The queries wait for the close, by which
    // time the deletion must be finished.
    QCOMPARE(diario_abrir(fichero().toStdString(), dias), std::string());
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(filas(fichero(), "SELECT text FROM events WHERE kind='start' ORDER BY id"), quedan);
    QCOMPARE(filas(fichero(), "SELECT pile FROM tiles ORDER BY id"), quedan);
    QCOMPARE(filas(fichero(), "PRAGMA user_version"), QStringList{QString::number(DIARIO_VERSION_ESQUEMA)});
}

void TstDiario::comprobacion_data()
{
    // How the journal was left, whether the opening checks it, and whether
    // it is put aside for what the check finds.
    QTest::addColumn<Salida>("salida");
    QTest::addColumn<int>("comprobaciones");
    QTest::addColumn<bool>("aparte");
    QTest::newRow("clean exit: not checked") << LIMPIA << 0 << false;
    QTest::newRow("unclean exit, sound: checked") << SUCIA << 1 << false;
    QTest::newRow("unclean exit, a corrupt page: checked and put aside") << SUCIA_CORRUPTA << 1 << true;
    // What a clean exit saves: the page goes unread until a read meets it.
    QTest::newRow("clean exit, a corrupt page: not checked") << LIMPIA_CORRUPTA << 0 << false;
}

// The integrity check only after an unclean exit, on the writer's thread; a
// corruption it finds puts the file aside as at opening, and is said.
void TstDiario::comprobacion()
{
    QFETCH(Salida, salida);
    QFETCH(int, comprobaciones);
    QFETCH(bool, aparte);
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    // Enough old events to show later, when the file is put aside, that none of them is carried
    // into the new journal.
    for (int i = 0; i < 3000; ++i)
        diario_anotar(DIARIO_START, diario_panel(), "old");
    QCOMPARE(diario_cerrar(), std::string());
    QString sql = QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);");
    // The recursive query counts from 1 to 20000 to fill the tiles' table, so the file is long
    // enough for the page overwritten below to lie within it. The pile column takes i%10, values 0
    // to 9.
    sql += "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000)"
           " INSERT INTO tiles(utc_ms,offset_min,grade,station,pile) SELECT " +
           QString::number(ESCANEO_EPOCA_VIRTUAL * 1000LL) + ",0,'PRIMERA','APL1',i%10 FROM n;";
    // The close above left program_exit as the last row. Any row inserted after it makes the
    // journal look as if its program had stopped without an exit.
    if (salida == SUCIA || salida == SUCIA_CORRUPTA)
        sql += "INSERT INTO events(utc_ms,offset_min,kind,source,text) VALUES(0,0,'start','operator_panel','after');";
    sql += "PRAGMA wal_checkpoint(TRUNCATE);";
    ejecutar_sql(fichero(), sql.toLatin1().constData());
    if (salida == LIMPIA || salida == LIMPIA_CORRUPTA)
        ejecutar_sql(fichero(), "INSERT INTO events(utc_ms,offset_min,kind,source,text)"
                                " VALUES(0,0,'program_exit','program','ziral exits');"
                                "PRAGMA wal_checkpoint(TRUNCATE);");
    if (salida == LIMPIA_CORRUPTA || salida == SUCIA_CORRUPTA) {
        // A leaf in the middle of the tiles' table, its header and cells overwritten.
        const int raiz = filas(fichero(), "SELECT rootpage FROM sqlite_master WHERE name='tiles'").value(0).toInt();
        // Page 1 of an SQLite file holds the schema's table, so no other table has its root there;
        // 0 would mean that the name was not found.
        QVERIFY(raiz > 1);
        QFile f(fichero());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page p starts at (p - 1) * 4096 with pages of that size.
        // With a root of 4, for example, the offset is 44 * 4096 = 180224, the start of page 45.
        QVERIFY(f.seek(static_cast<qint64>(raiz + 40) * 4096));
        f.write(QByteArray(4096, '\x5a'));
    }
    // Empty even for the damaged file: the check runs later on the writer's thread, so its finding
    // comes through diario_aviso or diario_cerrar and not from the opening.
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    diario_anotar(DIARIO_STOP, diario_panel(), "new");
    // Two rows are program_start and "new". Once they are written, the writer is past any check it
    // had to make, and the count of checks can be read.
    QVERIFY(esperar([] { return diario_medidas().escritos >= 2; }));
    QCOMPARE(diario_medidas().comprobaciones, static_cast<long long>(comprobaciones));
    const std::string dicho = diario_aviso() + diario_cerrar();
    const QStringList apartados =
        QDir(carpeta.path()).entryList({QStringLiteral("diario.sqlite.unreadable-*")});
    QCOMPARE(apartados.size(), aparte ? 1 : 0);
    if (aparte) {
        QVERIFY2(QString::fromStdString(dicho).contains("is not a ziral journal or is corrupt (its integrity check fails)"),
                 dicho.c_str());
        // The new journal has what came after the opening.
        QCOMPARE(filas(fichero(), "SELECT kind,text FROM events WHERE kind IN ('start','stop')"),
                 QStringList{"stop|new"});
        for (const QString& a : apartados)
            QFile::remove(carpeta.filePath(a));
    } else {
        QCOMPARE(QString::fromStdString(dicho), QString());
        // Newest first, so the exit comes before the stop. Both went into the same file, which was
        // not replaced.
        QCOMPARE(filas(fichero(), "SELECT kind FROM events ORDER BY id DESC LIMIT 2"),
                 (QStringList{"program_exit", "stop"}));
    }
}

// The window's journal never waits: a flood far faster than the writer's
// period, kept whole at the rate the journal's tests hold it to (100,000
// events a second), with the program's start and exit around it.
void TstDiario::inundacion()
{
    diario_usar_reloj_virtual(false);
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    constexpr int kPorMs = 100;
    constexpr int kMs = 1000;
    const diario_origen origen = diario_modbus("192.0.2.7", 40512);
    // Each millisecond's burst is timed from a fixed start and not from the end of the burst
    // before, so a late wake-up is caught up instead of slowing the rate: 100 events * 1000 ms =
    // 100,000 events in about a second.
    auto siguiente = std::chrono::steady_clock::now();
    for (int ms = 0; ms < kMs; ++ms) {
        for (int i = 0; i < kPorMs; ++i)
            diario_anotar(DIARIO_ENTRADA, origen, "set fc1 ON", RESULTADO_ACEPTADO);
        siguiente += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(siguiente);
    }
    const long long perdidos = diario_medidas().perdidos;
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(perdidos, 0LL);
    // The port singles out this test's rows. Every event must be there, and no events_lost row may
    // stand in for some of them.
    QCOMPARE(contar(fichero(), "SELECT count(*) FROM events WHERE kind='input' AND source_port=40512"),
             static_cast<long long>(kPorMs) * kMs);
    QCOMPARE(contar(fichero(), "SELECT count(*) FROM events WHERE kind='events_lost'"), 0LL);
    QCOMPARE(filas(fichero(), "SELECT kind FROM events ORDER BY id DESC LIMIT 1"), QStringList{"program_exit"});
}

void TstDiario::entradas_data()
{
    // The first line's address, how many, the bits; the row's text.
    QTest::addColumn<int>("primera");
    QTest::addColumn<int>("cuantas");
    QTest::addColumn<qulonglong>("valores");
    QTest::addColumn<QString>("texto");
    // Bit 0 is the first address given, bit 1 the next. 5 is binary 101 from address 1: fc1 ON,
    // fc2 OFF, fc3 ON. 2 is binary 10 from address 3: fc3 OFF and address 4 ON, which has no name.
    // The range in brackets appears only for more than one line.
    QTest::newRow("one line") << 2 << 1 << qulonglong(1) << "set fc2 ON";
    QTest::newRow("three lines") << 1 << 3 << qulonglong(5) << "set fc1 ON, fc2 OFF, fc3 ON (coils 1-3)";
    QTest::newRow("a line with no name") << 3 << 2 << qulonglong(2) << "set fc3 OFF, ? ON (coils 3-4)";
}

// A request's input lines: one row, named and written out by the writer.
void TstDiario::entradas()
{
    QFETCH(int, primera);
    QFETCH(int, cuantas);
    QFETCH(qulonglong, valores);
    QFETCH(QString, texto);
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    // The function that names the lines is passed along with the bits, so this call needs no text
    // of its own, and the whole request still becomes a single row.
    diario_anotar_entradas(diario_modbus("192.0.2.7", 40512), nombre_de_linea, "coils", primera, cuantas,
                           static_cast<unsigned long>(valores));
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(filas(fichero(), "SELECT kind,source,source_address,source_port,text FROM events"
                              " WHERE kind='input'"),
             QStringList{"input|modbus|192.0.2.7|40512|" + texto});
}

void TstDiario::lotes_data()
{
    // Rounds of three events and a tile each, from below one statement's
    // rows to several statements and a remainder in each table; the
    // window's writer and a headless run's.
    QTest::addColumn<int>("rondas");
    QTest::addColumn<bool>("con_espera");
    // Three sizes by two ways of writing make six rows. 5, 40 and 150 rounds give 15, 120 and 450
    // events.
    for (const int n : {5, 40, 150})
        for (const bool espera : {false, true})
            QTest::addRow("%d rounds, %s", n, espera ? "headless" : "window") << n << espera;
}

// Rows of every shape, many at once: each row's columns are its own, NULL
// where it has none, in the order they were journaled.
void TstDiario::lotes()
{
    QFETCH(int, rondas);
    QFETCH(bool, con_espera);
    // The two modes must leave the same rows: the expected lists below do not depend on
    // con_espera.
    QCOMPARE(diario_abrir(fichero().toStdString(), DIARIO_DIAS_POR_DEFECTO, "ziral",
                          con_espera ? DIARIO_CON_ESPERA : DIARIO_SIN_ESPERA),
             std::string());
    QStringList eventos, baldosas;
    // Each round builds its expected rows beside the calls that cause them. The three events
    // differ in which columns are empty (outcome, address, port, line), so a value left over from
    // a neighbouring row would show.
    for (int i = 0; i < rondas; ++i) {
        const QString n = QString::number(i);
        diario_anotar(DIARIO_START, diario_panel(), ("Start " + n).toStdString(), RESULTADO_ACEPTADO);
        eventos << "start|accepted|operator_panel|-|-|-|Start " + n;
        diario_anotar(DIARIO_MARCHA, diario_escenario(100 + i), "press marcha: PARO is engaged",
                      RESULTADO_RECHAZADO);
        eventos << "marcha|refused|scenario|-|-|" + QString::number(100 + i) + "|press marcha: PARO is engaged";
        // The two low bits of the round number give all four combinations in turn; round 1 has fc1
        // ON and fc2 OFF.
        diario_anotar_entradas(diario_modbus("192.0.2.7", 40000 + i), nombre_de_linea, "coils", 1, 2,
                               static_cast<unsigned long>(i & 3));
        eventos << "input|-|modbus|192.0.2.7|" + QString::number(40000 + i) + "|-|set fc1 " +
                       (i & 1 ? "ON" : "OFF") + ", fc2 " + (i & 2 ? "ON" : "OFF") + " (coils 1-2)";
        datos_almacenar_calidad(static_cast<calidad>(i % 4));
        static const char* const kGrados[] = {"PRIMERA", "SEGUNDA", "TERCERA", "DESCARTE"};
        if (i % 2 == 0) {  // a stacker's push, its pile count, then out of it
            // The count is stored before the push, since the tile takes count + 1. Round 12 stores
            // 2 and expects PRIMERA on pile 3.
            datos_almacenar(CELDA_cnt1, i % 10);
            // Leaving through 12 and starting again at 10 makes stage 11 a fresh entry in each
            // even round; staying in 11 would not count another tile.
            for (const int etapa : {10, 11, 12}) {
                datos_almacenar_etapa_APL1(etapa);
                escaneo_regulacion();
            }
            baldosas << QString(kGrados[i % 4]) + "|APL1|" + QString::number(i % 10 + 1);
        } else {  // the discard: no pile
            // Going back to 70 does the same for the discard: the next odd round enters 71 anew.
            for (const int etapa : {71, 70}) {
                datos_almacenar_etapa_DESCARTE(etapa);
                escaneo_regulacion();
            }
            baldosas << QString(kGrados[i % 4]) + "|DESCARTE|-";
        }
    }
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(filas(fichero(), "SELECT kind,outcome,source,source_address,source_port,source_line,text"
                              " FROM events WHERE kind NOT LIKE 'program_%' AND kind <> 'state' ORDER BY id"),
             eventos);
    QCOMPARE(filas(fichero(), "SELECT grade,station,pile FROM tiles ORDER BY id"), baldosas);
    // The virtual clock's times, never going back, offset 0, in both tables.
    for (const char* tabla : {"events", "tiles"}) {
        const QByteArray t(tabla);
        QCOMPARE(contar(fichero(), ("SELECT count(*) FROM " + t + " WHERE offset_min<>0").constData()), 0LL);
        // Joins each row with the one whose id follows it and counts the pairs whose time goes
        // backwards. Equal times are allowed, since many rows share a scan.
        QCOMPARE(contar(fichero(), ("SELECT count(*) FROM " + t + " a JOIN " + t +
                                    " b ON b.id=a.id+1 WHERE b.utc_ms<a.utc_ms").constData()),
                 0LL);
    }
}

void TstDiario::ataques_data()
{
    QTest::addColumn<Ataque>("ataque");
    QTest::newRow("#3 a later schema: left alone, never checked") << ESQUEMA_POSTERIOR;
    QTest::newRow("#4 a large retention: on the writer, in batches") << RETENCION_GRANDE;
    QTest::newRow("#7 the clock 800 days ahead: nothing deleted, said once") << RELOJ_ADELANTADO;
    QTest::newRow("#8 the write-ahead log removed, then a crash") << WAL_BORRADO;
    QTest::newRow("#8 the file removed while written") << FICHERO_BORRADO;
    QTest::newRow("#12 a long text in two-byte characters") << TEXTO_LARGO;
    QTest::newRow("#15 a FIFO") << FIFO;
    QTest::newRow("#15 /dev/null") << DEV_NULL;
    QTest::newRow("#15 a character device made here") << DISPOSITIVO;
    QTest::newRow("#18 a full file system, then room") << DISCO_LLENO;
}

// What testers did to the journal, each made small.
void TstDiario::ataques()
{
    QFETCH(Ataque, ataque);
    const QString nombre = fichero();
    const std::string n = nombre.toStdString();
    const long long epoca = ESCANEO_EPOCA_VIRTUAL * 1000LL;
    // Adds the given number of rows one millisecond apart, from ms + 1 on, through ejecutar_sql
    // and so past the journal's own clock. It needs the tables to exist, hence the opening and
    // closing before each use.
    const auto insertar_viejas = [&nombre](long long ms, int cuantas, const char* kind) {
        ejecutar_sql(nombre, qPrintable(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1)"
            " INSERT INTO events(utc_ms,offset_min,kind,source,text) SELECT %2+i,0,'%3','operator_panel','old'"
            " FROM n;").arg(cuantas).arg(ms).arg(QLatin1String(kind))));
    };
    switch (ataque) {
    case ESQUEMA_POSTERIOR: {
        QCOMPARE(diario_abrir(n), std::string());
        QCOMPARE(diario_cerrar(), std::string());
        // The 3 has to stay above DIARIO_VERSION_ESQUEMA, and it appears again in the expected
        // sentence. The checkpoint brings everything into the main file, so comparing its bytes
        // covers the whole journal.
        ejecutar_sql(nombre, "PRAGMA user_version=3;INSERT INTO events(utc_ms,offset_min,kind,source,text)"
                             " VALUES(0,0,'start','operator_panel','later');PRAGMA wal_checkpoint(TRUNCATE);");
        QFile f(nombre);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray antes = f.readAll();
        f.close();
        QCOMPARE(diario_abrir(n), "the journal '" + n + "' was written by a later ziral (schema 3): it is left"
                                  " alone and this one runs without a journal.");
        QVERIFY(!diario_activo());
        diario_anotar(DIARIO_STOP, diario_panel(), "dropped");
        // The last row is not a program_exit, which would otherwise call for the integrity check.
        // The count of 0 shows that the schema is judged first.
        QCOMPARE(diario_medidas().comprobaciones, 0LL);
        QCOMPARE(diario_cerrar(), std::string());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), antes);
        break;
    }
    case RETENCION_GRANDE: {
        QCOMPARE(diario_abrir(n), std::string());
        QCOMPARE(diario_cerrar(), std::string());
        // 200000 rows, all about 30 days old, against one day kept. The single "stop" row is an
        // hour old and has to survive.
        insertar_viejas(epoca - 30 * 86400000LL, 200000, "start");
        insertar_viejas(epoca - 3600000LL, 1, "stop");
        QCOMPARE(diario_abrir(n, 1), std::string());
        // Back at once: the rows are deleted on the writer, a batch at a time.
        const long long quedan = contar(nombre, "SELECT count(*) FROM events WHERE kind='start'");
        diario_anotar(DIARIO_SELECTOR, diario_panel(), "meanwhile");
        QCOMPARE(diario_cerrar(), std::string());
        QVERIFY2(quedan > 0, "deleted before the opening returned");
        QCOMPARE(contar(nombre, "SELECT count(*) FROM events WHERE kind='start'"), 0LL);
        QCOMPARE(filas(nombre, "SELECT text FROM events WHERE kind IN ('stop','selector') ORDER BY id"),
                 (QStringList{"old", "meanwhile"}));
        break;
    }
    case RELOJ_ADELANTADO: {
        // A month of rows that ends 800 days before the (virtual) clock.
        QCOMPARE(diario_abrir(n), std::string());
        QCOMPARE(diario_cerrar(), std::string());
        // The opening's own rows are timed at the virtual epoch. Left in place, they would be the
        // newest rows and the clock would not seem ahead of the journal.
        ejecutar_sql(nombre, "DELETE FROM events");
        insertar_viejas(epoca - 830 * 86400000LL, 1000, "start");
        insertar_viejas(epoca - 800 * 86400000LL, 1, "stop");
        QCOMPARE(diario_abrir(n), std::string());
        const std::string dicho = diario_aviso() + diario_cerrar();
        QVERIFY2(QString::fromStdString(dicho).contains(
                     "the clock (2026-01-01 00:00:00Z) is ahead of the journal's newest row (2023-10-24 "),
                 dicho.c_str());
        QVERIFY2(QString::fromStdString(dicho).endsWith("keeps 400 days back from that row instead."), dicho.c_str());
        // Counted back from the clock, 400 days would have removed rows 830 days old. Counted from
        // the newest row, 800 days back, the limit is 1200 days before the clock, so all 1000
        // stay.
        QCOMPARE(contar(nombre, "SELECT count(*) FROM events WHERE kind='start'"), 1000LL);
        QCOMPARE(contar(nombre, "SELECT count(*) FROM events WHERE kind='clock_ahead'"), 1LL);
        break;
    }
    case WAL_BORRADO:
    case FICHERO_BORRADO: {
        // Acknowledged means committed: the child waits for the commits, then dies.
        const bool wal = ataque == WAL_BORRADO;
        // The child ends by _exit without closing the journal, which stands for the crash: no exit
        // row is written and nothing is tidied up. The codes 2 and 3 tell which wait ran out.
        const SalidaHijo h = en_hijo([&n, wal] {
            diario_usar_reloj_virtual(false);
            diario_abrir(n);
            for (int i = 0; i < 100; ++i)
                diario_anotar(DIARIO_START, diario_panel(), "before");
            // 101 is program_start plus the 100 events. They must be committed before the unlink;
            // rows still in memory would simply be written afterwards and prove nothing.
            if (!esperar([] { return diario_medidas().escritos >= 101; }))
                _exit(2);
            unlink((n + (wal ? "-wal" : "")).c_str());
            for (int i = 0; i < 100; ++i)
                diario_anotar(DIARIO_START, diario_panel(), "after");
            if (!esperar([] { return diario_medidas().escritos >= 201; }))
                _exit(3);
            std::printf("%s", diario_aviso().c_str());
            std::fflush(stdout);
            _exit(0);
        });
        QCOMPARE(h.estado, 0);
        if (wal) {
            QCOMPARE(h.salida, QByteArray("the journal's write-ahead log '" + QByteArray(n.c_str()) +
                                          "-wal' was removed while it was being written: what it held is copied"
                                          " into the journal, which is opened again; nothing is lost."));
            // With only the log removed, the rows from before and after both survive. With the
            // whole file removed, the 101 rows committed to it are gone and the notice gives their
            // number.
            QCOMPARE(filas(nombre, "SELECT text,count(*) FROM events WHERE kind='start' GROUP BY text ORDER BY text"),
                     (QStringList{"after|100", "before|100"}));
        } else {
            QVERIFY2(h.salida.contains("was removed or replaced while it was being written: 101 rows written to it"
                                       " since it was opened are not in it now; it is opened again."),
                     h.salida.constData());
            QCOMPARE(filas(nombre, "SELECT text,count(*) FROM events WHERE kind='start' GROUP BY text"),
                     QStringList{"after|100"});
        }
        QCOMPARE(contar(nombre, "SELECT count(*) FROM events WHERE kind='journal_reopened'"), 1LL);
        QCOMPARE(filas(nombre, "PRAGMA integrity_check"), QStringList{"ok"});
        break;
    }
    case TEXTO_LARGO: {
        const QString nombre_largo = QString(150, QChar(0x00F1));  // 300 bytes of "ñ"
        const QString cortado = QString(3000, QChar(0x00E9));      // 6000 bytes of "é"
        QCOMPARE(diario_abrir(n), std::string());
        // 15 bytes of plain text and 300 of name: longer in bytes than in characters, but within
        // the bound, so it has to come back whole.
        diario_anotar(DIARIO_ALARMA, diario_panel(), ("M1.E2 acked by " + nombre_largo).toStdString());
        // The single-byte x shifts the two-byte characters to odd offsets, so a cut made at an
        // even number of bytes would split one of them.
        diario_anotar(DIARIO_ALARMA, diario_panel(), ("x" + cortado).toStdString());
        QCOMPARE(diario_cerrar(), std::string());
        const QStringList t = filas(nombre, "SELECT text FROM events WHERE kind='alarm' ORDER BY id");
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0], "M1.E2 acked by " + nombre_largo);
        // Cut on a character's boundary, the ellipsis within the bound.
        const QByteArray b = t[1].toUtf8();
        // The ellipsis takes 3 bytes in UTF-8 and the x takes 1, which leaves the bound minus 4
        // for two-byte characters. If the bound were 1000, that would be 1 + 2 * 498 + 3 = 1000
        // bytes. An odd bound leaves one byte unused.
        QVERIFY(b.size() <= DIARIO_TEXTO_MAX && b.size() > DIARIO_TEXTO_MAX - 4);
        QCOMPARE(t[1], "x" + cortado.left((DIARIO_TEXTO_MAX - 4) / 2) + QChar(0x2026));
        break;
    }
    case FIFO:
    case DEV_NULL:
    case DISPOSITIVO: {
        std::string especial = ataque == DEV_NULL ? std::string("/dev/null") : n;
        const char* que = ataque == FIFO ? "a FIFO" : "a character device";
        if (ataque == FIFO)
            QCOMPARE(mkfifo(n.c_str(), 0600), 0);
        if (ataque == DISPOSITIVO && mknod(n.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0)
            QSKIP("mknod is not permitted here (it needs root): the device row is not run");
        struct stat antes;
        // stat looks at the node without opening it; opening a FIFO could block until another
        // process took the other end.
        QCOMPARE(stat(especial.c_str(), &antes), 0);
        QCOMPARE(diario_abrir(especial), "the journal '" + especial + "' is " + que +
                                             ", not a regular file: it is left alone and this one runs"
                                             " without a journal.");
        QVERIFY(!diario_activo());
        QCOMPARE(diario_cerrar(), std::string());
        struct stat despues;
        QCOMPARE(stat(especial.c_str(), &despues), 0);
        // The same inode and mode before and after mean that the node was neither renamed aside
        // nor replaced by a regular file.
        QCOMPARE(despues.st_ino, antes.st_ino);
        QCOMPARE(despues.st_mode, antes.st_mode);
        // QDir lists FIFOs and devices only with the System filter. One match for the name plus
        // anything after it means that no copy put aside and no log was created next to the node.
        QCOMPARE(QDir(QFileInfo(QString::fromStdString(especial)).path())
                     .entryList({QFileInfo(QString::fromStdString(especial)).fileName() + "*"}, QDir::System | QDir::Files)
                     .size(),
                 1);
        QVERIFY(!QFile::exists(QString::fromStdString(especial) + "-wal"));
        break;
    }
    case DISCO_LLENO: {
        const QString sitio = carpeta.filePath(QStringLiteral("lleno"));
        QVERIFY(QDir().mkpath(sitio));
        // A file system of 512 KB of its own can be filled quickly without touching the disk that
        // holds the other tests' files.
        if (mount("tmpfs", sitio.toLocal8Bit().constData(), "tmpfs", 0, "size=512k") != 0)
            QSKIP("a small tmpfs cannot be mounted here (it needs root): the full disk row is not run");
        // Unmounted whatever fails below; the journal closed before.
        struct Desmontar {
            QByteArray sitio;
            ~Desmontar()
            {
                // The checks below return from the test when they fail, so the destructor does the
                // tidying. MNT_DETACH takes the mount out of the tree even if something still has
                // it in use.
                diario_cerrar();
                umount2(sitio.constData(), MNT_DETACH);
            }
        } desmontar{sitio.toLocal8Bit()};
        const std::string j = (sitio + "/diario.sqlite").toStdString();
        const std::string relleno = (sitio + "/relleno").toStdString();
        QCOMPARE(diario_abrir(j), std::string());
        diario_anotar(DIARIO_START, diario_panel(), "room");
        const bool escrito = esperar([] { return diario_medidas().escritos >= 2; });
        // The rest of the room taken.
        FILE* r = std::fopen(relleno.c_str(), "w");
        const QByteArray bloque(4096, 'r');
        // Writes blocks until one fails. Flushing after each block matters: stdio would otherwise
        // hold data in its buffer and the full disk would be noticed late.
        while (r && std::fwrite(bloque.constData(), 1, bloque.size(), r) == size_t(bloque.size()) && std::fflush(r) == 0) {
        }
        if (r)
            std::fclose(r);
        std::string dicho;
        // 300 events of 200 bytes, 60000 bytes of text with no room left for them, which the
        // journal has to keep until it can write again.
        for (int i = 0; i < 300; ++i)
            diario_anotar(DIARIO_START, diario_panel(), std::string(200, 'f'));
        // Two tries of the writer while still full.
        const bool fallo = esperar([] { return diario_en_fallo(); });
        QTest::qSleep(2 * DIARIO_REINTENTO_MS + 500);
        dicho += diario_aviso();
        unlink(relleno.c_str());
        // The condition collects the notices as it polls, because the sentence may arrive in any
        // of the calls. Once it has been collected it stays in dicho, so further calls remain
        // true.
        const bool de_nuevo = esperar([&dicho] {
            dicho += diario_aviso();
            return QString::fromStdString(dicho).contains("can be written again");
        });
        dicho += diario_cerrar();
        QVERIFY(escrito);
        QVERIFY(fallo);
        QVERIFY2(de_nuevo, dicho.c_str());
        const QString d = QString::fromStdString(dicho);
        QCOMPARE(d.count("can be written again"), 1);
        // Exactly one sentence for the fault although the writer has tried again several times,
        // and one for its end: repeated failures are not repeated to the user.
        QCOMPARE(d.count("cannot write the journal"), 1);
        QVERIFY2(d.indexOf("cannot write the journal") < d.indexOf("can be written again"), dicho.c_str());
        // "room" and the 300 events handed over during the fault: none was dropped while the disk
        // was full.
        QCOMPARE(contar(QString::fromStdString(j), "SELECT count(*) FROM events WHERE kind='start'"), 301LL);
        break;
    }
    }
}

// The writer sleeps with nothing to write, with no period: whatever comes
// after a rest of any length, from one producer or several at once, must
// still wake it and reach the file.
void TstDiario::tras_el_reposo_data()
{
    QTest::addColumn<QList<int>>("pausas_ms");
    QTest::addColumn<int>("productores");
    // The rests go from none at all to 400 ms, so an event can arrive while the writer is still
    // busy, just as it goes to sleep, or long after.
    QTest::newRow("one event after each rest") << QList<int>{0, 1, 3, 20, 150, 400} << 1;
    QTest::newRow("four producers at once after each rest") << QList<int>{0, 2, 150, 400} << 4;
    // A push still being copied when the collector looks is not a full memory.
    QTest::newRow("sixteen producers at once, many times")
        << QList<int>{0, 1, 0, 2, 0, 5, 0, 1, 0, 3, 0, 2, 20, 0, 1, 0} << 16;
}

void TstDiario::tras_el_reposo()
{
    QFETCH(QList<int>, pausas_ms);
    QFETCH(int, productores);
    diario_usar_reloj_virtual(false);
    QCOMPARE(diario_abrir(fichero().toStdString()), std::string());
    long long esperados = 1;  // program_start
    // Starts from a writer that has finished its first row, so the first rest is a real one and
    // the count below begins at a known value.
    QVERIFY(esperar([&] { return diario_medidas().escritos == esperados; }));
    for (int pausa : pausas_ms) {
        QTest::qSleep(pausa);
        std::vector<std::thread> hilos;
        // Each thread hands over one event. The numbers are captured by value because the threads
        // run while the loop goes on changing p.
        for (int p = 0; p < productores; ++p)
            hilos.emplace_back([p, pausa] {
                diario_anotar(DIARIO_START, diario_panel(),
                              "after " + std::to_string(pausa) + " ms, " + std::to_string(p));
            });
        for (std::thread& h : hilos)
            h.join();
        esperados += productores;
        // The count has to match exactly, so a row written twice fails as a lost one does. With
        // four producers and four rests it goes 1, 5, 9, 13, 17.
        QVERIFY2(esperar([&] { return diario_medidas().escritos == esperados; }),
                 qPrintable(QStringLiteral("after a rest of %1 ms: %2 of %3 rows written")
                                .arg(pausa).arg(diario_medidas().escritos).arg(esperados)));
    }
    QCOMPARE(diario_cerrar(), std::string());
    QCOMPARE(contar(fichero(), "SELECT count(*) FROM events WHERE kind='start'"),
             static_cast<long long>(pausas_ms.size() * productores));
}

namespace {
// Atomic because the news can come while the test's own thread is asleep or polling, and so from
// another thread.
std::atomic<int> noticias_dadas{0};
void contar_noticia() { ++noticias_dadas; }
}  // namespace

// Whoever asked is told of a fault and of its end as they happen, and of
// nothing while nothing changes (the window looks at the journal only then).
void TstDiario::noticias()
{
    diario_usar_reloj_virtual(false);
    QTemporaryDir otra;
    const QString carpeta_luego = otra.filePath(QStringLiteral("luego"));
    noticias_dadas = 0;
    // Registered before the opening, so that the fault found while opening is counted too.
    diario_al_cambiar(contar_noticia);
    const std::string dicho = diario_abrir((carpeta_luego + "/diario.sqlite").toStdString());
    QVERIFY2(QString::fromStdString(dicho).contains("cannot write the journal"), dicho.c_str());
    QVERIFY(diario_en_fallo());
    // The fault may bring more than one call, so the count at this point is the base for the
    // comparisons below, not a fixed 1.
    const int al_fallar = noticias_dadas;
    QVERIFY(al_fallar >= 1);
    // The extra 300 ms lets at least one retry fall within the sleep, with the folder still
    // absent.
    QTest::qSleep(DIARIO_REINTENTO_MS + 300);  // a try that fails again: no news
    QCOMPARE(noticias_dadas.load(), al_fallar);
    QVERIFY(QDir().mkpath(carpeta_luego));
    QVERIFY(esperar([] { return !diario_en_fallo(); }));
    // Waited for separately from the end of the fault, because the state may change a moment
    // before the call that announces it.
    QVERIFY(esperar([al_fallar] { return noticias_dadas > al_fallar; }));
    QVERIFY(QString::fromStdString(diario_aviso()).contains("can be written again"));
    // Empty because the good news was already collected by diario_aviso above; a notice is handed
    // out once.
    QCOMPARE(diario_cerrar(), std::string());
    // Takes the callback off again, so that later use of the journal in this process does not call
    // it.
    diario_al_cambiar(nullptr);
}

// Runs the slots without creating an application object. The moc file is included after it because
// a class with Q_OBJECT defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_APPLESS_MAIN(TstDiario)
#include "tst_diario.moc"
