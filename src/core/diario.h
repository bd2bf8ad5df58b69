#ifndef DIARIO_H
#define DIARIO_H

// The machine's journal: every event and every tile, with its time and its
// source, in an SQLite file that ziral and ziral-escenario both write.
//
// Schema (PRAGMA application_id = DIARIO_APLICACION, PRAGMA user_version =
// DIARIO_VERSION_ESQUEMA, WAL mode):
//
//   events(id INTEGER PRIMARY KEY, utc_ms INTEGER, offset_min INTEGER,
//          kind TEXT, outcome TEXT, source TEXT, source_address TEXT,
//          source_port INTEGER, source_line INTEGER, text TEXT)
//   tiles (id INTEGER PRIMARY KEY, utc_ms INTEGER, offset_min INTEGER,
//          grade TEXT, station TEXT, pile INTEGER, source TEXT)
//   indexes events_time(utc_ms) and tiles_time(utc_ms)
//
// utc_ms is milliseconds since 1970-01-01 UTC; offset_min the local time's
// offset from UTC then, in minutes. outcome is 'accepted', 'refused' or NULL
// where there is nothing to refuse; text says what and, for a refusal, why.
// source is one of the DIARIO_ORIGENES names; source_address and
// source_port are a Modbus client's (for mqtt, the broker's), source_line a scenario's or a replay's
// line. A tile's source, and a pile row's (pile_full, pile_unloading,
// pile_at_outfeed), is what made the production (diario_produccion): machine,
// replay, scenario, plant or remote_controller. grade is PRIMERA, SEGUNDA, TERCERA or DESCARTE as inspection drew
// it; station APL1 ... APL6 or DESCARTE; pile the station's pile count the
// tile made (NULL for the discard).
//
// Keeping pace. Recording an event copies what happened (its time in ms,
// kind, source, numbers, text) into a bounded queue of DIARIO_COLA records;
// the producer formats nothing and reads no time zone. A writer thread makes
// the texts and the local offsets and commits every DIARIO_PERIODO_MS while
// events come, each commit flushed to the disk (synchronous=FULL); with
// nothing to write it sleeps until the first event wakes it (through the
// collector), and while events wait for a file that cannot be written, until
// the next try. No thread of the journal wakes while nothing happens. The
// queue's ring costs memory only as far as it has been used. A queue filled
// past DIARIO_UMBRAL wakes a collector thread at once, which moves the queue into memory while the writer inserts
// and commits, so that the writer's batches grow when it is behind. A
// headless run's writer does not wait for its period while events come:
// its next batch is what came while it wrote the last. The write-ahead
// log is copied into the file (checkpointed) by a thread of its own, started
// when the log first needs it.
// How a full memory is met is the opening's choice (diario_espera): a
// headless run waits for the writer and keeps everything; the window's scan
// never waits, and past DIARIO_MAX_MEMORIA events waiting it counts what it
// drops (an events_lost row). A process killed, or a power cut, loses at most
// the events of the last period (and whatever a disk's own cache keeps back).
//
// Opening reads only the file's first pages on the caller's thread; the
// write-ahead log's set-up, a new file's schema, the integrity check and the
// retention run on the writer thread, and events queue meanwhile. The
// integrity check (PRAGMA quick_check) runs only when the journal's last row
// is not a program_exit, i.e. when the last program writing it did not
// close it. Retention deletes DIARIO_RETENCION_LOTE rows a transaction,
// between the commits of new events.
//
// Before each commit the writer compares the file and its write-ahead log
// with those it opened (device and inode): a log removed under it is copied
// into the file through the connection that still holds it, a file removed
// or replaced is started anew with the count of the rows it took, and the
// journal is opened again, said in a sentence and a journal_reopened row.

#include <string>

// 'ZIRL': the number that marks an SQLite file as a ziral journal.
constexpr int DIARIO_APLICACION = 0x5A49524C;
// Schema 2 added tiles.source; a journal of schema 1 is brought up to it when
// opened for writing (see diario_abrir).
constexpr int DIARIO_VERSION_ESQUEMA = 2;
// How often the writer commits while there are events.
constexpr int DIARIO_PERIODO_MS = 100;
// Events the producers may have waiting in the queue; past DIARIO_UMBRAL of
// them the collector is woken.
constexpr int DIARIO_COLA = 8192;
constexpr int DIARIO_UMBRAL = DIARIO_COLA / 4;
// Events kept in memory for the writer, while it is behind or the file cannot
// be written; beyond, the oldest go (and are counted), or, behind a writer
// that is merely slow, a headless run waits. About 20 MB.
constexpr int DIARIO_MAX_MEMORIA = 100000;
// A text longer than this many bytes is cut at a character boundary and ends
// with "…" (within the bound). Texts up to DIARIO_TEXTO_CORTO bytes travel
// inside the queue's record; longer ones are copied to the heap.
constexpr int DIARIO_TEXTO_MAX = 4096;
constexpr int DIARIO_TEXTO_CORTO = 87;
// Rows the retention deletes in one transaction.
constexpr int DIARIO_RETENCION_LOTE = 4000;
// How often a journal that could not be opened or written is tried again.
constexpr int DIARIO_REINTENTO_MS = 2000;
constexpr int DIARIO_DIAS_POR_DEFECTO = 400;

#define DIARIO_TIPOS(X)                                                                        \
    X(DIARIO_INICIO, "program_start") X(DIARIO_FIN, "program_exit") X(DIARIO_START, "start")   \
    X(DIARIO_STOP, "stop") X(DIARIO_MARCHA, "marcha") X(DIARIO_PARO, "paro")                   \
    X(DIARIO_SELECTOR, "selector") X(DIARIO_ENTRADA, "input") X(DIARIO_CALIDAD, "grade")       \
    X(DIARIO_MODBUS_DESCARTADA, "modbus_write_dropped")                                        \
    X(DIARIO_GRABACION_INICIO, "recording_start") X(DIARIO_GRABACION_FIN, "recording_end")     \
    X(DIARIO_REPETICION_INICIO, "replay_start") X(DIARIO_REPETICION_FIN, "replay_end")         \
    X(DIARIO_PILA_LLENA, "pile_full") X(DIARIO_PILA_DESCARGA, "pile_unloading")                \
    X(DIARIO_PILA_SALIDA, "pile_at_outfeed") X(DIARIO_PERDIDOS, "events_lost")            \
    X(DIARIO_ALARMA, "alarm") X(DIARIO_DESBORDE, "scan_overrun")                             \
    X(DIARIO_RELOJ_ADELANTADO, "clock_ahead") X(DIARIO_REABIERTO, "journal_reopened")        \
    X(DIARIO_PLANTA, "plant") X(DIARIO_FALLO, "fault") X(DIARIO_FORZADO, "force")              \
    X(DIARIO_ACTUADOR, "actuator") X(DIARIO_ENLACE_IO, "io_link") X(DIARIO_ESTADO, "state")

enum diario_tipo {
#define DIARIO_ENUM(id, nombre) id,
    DIARIO_TIPOS(DIARIO_ENUM)
#undef DIARIO_ENUM
    DIARIO_NUM_TIPOS
};
const char* diario_nombre_tipo(diario_tipo tipo);

#define DIARIO_ORIGENES(X)                                                                   \
    X(ORIGEN_PROGRAMA, "program") X(ORIGEN_PANEL, "operator_panel") X(ORIGEN_TARJETA, "daq_panel") \
    X(ORIGEN_MODBUS, "modbus") X(ORIGEN_ESCENARIO, "scenario") X(ORIGEN_REPETICION, "replay") \
    X(ORIGEN_MQTT, "mqtt") X(ORIGEN_MAQUINA, "machine") X(ORIGEN_PLANTA, "plant")              \
    X(ORIGEN_REMOTO, "remote_controller")

enum diario_origen_tipo {
#define DIARIO_ENUM(id, nombre) id,
    DIARIO_ORIGENES(DIARIO_ENUM)
#undef DIARIO_ENUM
    DIARIO_NUM_ORIGENES
};
const char* diario_nombre_origen(diario_origen_tipo origen);

enum diario_resultado { RESULTADO_NINGUNO, RESULTADO_ACEPTADO, RESULTADO_RECHAZADO };

struct diario_origen {
    diario_origen_tipo tipo = ORIGEN_PROGRAMA;
    char direccion[48] = {};  // a Modbus client's address
    int puerto = 0;
    long long linea = 0;      // a scenario's or a replay's line
};
diario_origen diario_programa();
diario_origen diario_panel();
diario_origen diario_tarjeta();
diario_origen diario_modbus(const char* direccion, int puerto);
// A Sparkplug host's command, through the broker at that address and port.
diario_origen diario_mqtt(const char* broker, int puerto);
diario_origen diario_escenario(long long linea);
diario_origen diario_repeticion(long long linea);

// What the scans' production is journaled as, on tile and pile rows: the
// machine's own (ORIGEN_MAQUINA, by default), or, set by whoever drives the
// scans for as long as it does, a replay (ORIGEN_REPETICION), a scenario
// (ORIGEN_ESCENARIO), a remote controller (ORIGEN_REMOTO). With none set and
// the plant model on, the plant's (ORIGEN_PLANTA). Setting ORIGEN_MAQUINA
// clears what was set.
void diario_fijar_produccion(diario_origen_tipo fuente);
diario_origen_tipo diario_produccion();

// What a producer does when the journal's memory is full: drop and count
// (the window, whose scan must never wait), or wait for the writer (a
// headless run, whose journal is then complete at any speed).
enum diario_espera { DIARIO_SIN_ESPERA, DIARIO_CON_ESPERA };

// Opens the journal and starts its writer; a journal of schema 1 gets its
// tiles' source, inferred once: tiles and pile rows between a replay_start
// and its end are a replay's, those of a run of ziral-escenario a
// scenario's, the rest the machine's. Rows older than `dias` days go
// (counted back from the newest row instead when the clock is more than a
// day ahead of it, which is said once). Journals the program's start
// ("ziral-escenario 2.0 started"), and diario_cerrar its exit.
// Returns "" or the one sentence that says what went wrong (also written to
// standard error); what the writer finds later comes through diario_aviso.
// Whatever it returns, the program goes on: a file that cannot be opened
// keeps events in memory and is tried again every DIARIO_REINTENTO_MS; one
// that is not a ziral journal, or is corrupt, is renamed aside and a new one
// started; one that another process holds, one of a later schema, and a
// device, FIFO or socket are refused, and events are then dropped.
std::string diario_abrir(const std::string& fichero, int dias = DIARIO_DIAS_POR_DEFECTO,
                         const std::string& programa = "ziral",
                         diario_espera espera = DIARIO_SIN_ESPERA);
// Journals the program's exit, writes it and everything before it (waiting
// for room, whatever the opening chose), finishes the retention, one last try
// for a file not yet opened, and stops the writer. Returns "" or the
// sentence of a failure.
std::string diario_cerrar();
// Whether events are being kept (in the file or, for now, in memory).
bool diario_activo();
// The file diario_abrir was given, "" while none is open.
std::string diario_fichero();
// Whether the journal cannot be written now: its events wait in memory for a
// file that could not be opened or written, or are dropped because another
// process holds it. False with no journal open and once it is written again.
bool diario_en_fallo();
// A fault the writer met since the last call ("" when none), for the
// caller's message log; it was written to standard error already.
std::string diario_aviso();
// `aviso` (nullptr: none) is called whenever a fault is added for
// diario_aviso and whenever diario_en_fallo() changes, on whichever thread
// met it (the writer's, mostly): it must only hand the news to its own
// thread, never call back into the journal. Set before diario_abrir.
void diario_al_cambiar(void (*aviso)());

// The writer's figures since the journal was opened, for the benchmarks and
// the tests: commits made, events and tiles written, events lost, integrity
// checks run, rows the retention deleted, whether the file is set up and
// written to (listo), and the commits' durations.
struct diario_cifras {
    long long commits = 0;
    long long escritos = 0;
    long long perdidos = 0;
    long long comprobaciones = 0;
    long long borrados = 0;
    bool listo = false;
    double p50_ms = 0, p99_ms = 0, max_ms = 0;
};
diario_cifras diario_medidas();

// The journal's clock: the calendar (UTC now and the local offset), or the
// virtual clock of a headless run, scan k at ESCANEO_EPOCA_VIRTUAL + k / 10 s,
// offset 0, so that the same plan gives the same rows. On the virtual clock
// what a scan sees is timed by the number diario_escanear was handed, and an
// event between scans k and k + 1 (a command applied before scan k + 1) by
// k + 1.
void diario_usar_reloj_virtual(bool virtual_);

// An event, timed now. Waits only as the opening chose; a text is kept whole
// up to DIARIO_TEXTO_MAX bytes.
void diario_anotar(diario_tipo tipo, const diario_origen& origen, const std::string& texto,
                   diario_resultado resultado = RESULTADO_NINGUNO);

// Input lines set by one request of a client (a Modbus write of several
// coils): one row, kind input, "set fc1 ON, fc2 OFF (coils 1-2)", or "set fc1
// ON" for one line. `nombre` names the line at an address, for as long as the
// program runs (the writer thread calls it); `rango` likewise; `valores`
// holds line primera + i in bit i (up to 64 lines). Formats nothing: the
// writer does.
void diario_anotar_entradas(const diario_origen& origen, const char* (*nombre)(int direccion),
                            const char* rango, int primera, int cuantas, unsigned long valores);

// Run by the scan after the counts, with the scan's number: journals each
// tile taken, each pile full, unloaded and arrived at the outfeed, timed by
// that number on the virtual clock. Does nothing while no journal is open.
void diario_escanear(long long escaneo);
// No station in a stage and no scan yet: a cold start's stages, seen afresh
// (the scan's own restart calls it).
void diario_reiniciar_escaneo();

#endif
