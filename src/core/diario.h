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
//          grade TEXT, station TEXT, pile INTEGER)
//   indexes events_time(utc_ms) and tiles_time(utc_ms)
//
// utc_ms is milliseconds since 1970-01-01 UTC; offset_min the local time's
// offset from UTC then, in minutes. outcome is 'accepted', 'refused' or NULL
// where there is nothing to refuse; text says what and, for a refusal, why.
// source is one of the DIARIO_ORIGENES names; source_address and
// source_port are a Modbus client's, source_line a scenario's or a replay's
// line. grade is PRIMERA, SEGUNDA, TERCERA or DESCARTE as inspection drew
// it; station APL1 ... APL6 or DESCARTE; pile the station's pile count the
// tile made (NULL for the discard).
//
// Never in the scan's way: recording an event copies it into a bounded
// queue, never waits and never allocates; a writer thread commits what the
// queue holds every DIARIO_PERIODO_MS, each commit flushed to the disk
// (synchronous=FULL). With nothing to write it sleeps DIARIO_PERIODO_OCIOSO_MS,
// so that an idle machine does not pay for it, and the first event after that
// wakes it. A process killed, or a power cut, loses at most the events of the
// last period (and whatever a disk's own cache keeps back), never those of a
// second before.

#include <string>

// 'ZIRL': the number that marks an SQLite file as a ziral journal.
constexpr int DIARIO_APLICACION = 0x5A49524C;
constexpr int DIARIO_VERSION_ESQUEMA = 1;
// How often the writer commits while there are events; how often it looks
// when the last look found none.
constexpr int DIARIO_PERIODO_MS = 100;
constexpr int DIARIO_PERIODO_OCIOSO_MS = 900;
// Events the scan may have waiting for the writer; beyond, they are counted
// as lost and the count is journaled.
constexpr int DIARIO_COLA = 8192;
// Events kept in memory while the file cannot be written; beyond, the oldest
// go (and are counted). About 30 MB; some hours of a fast line.
constexpr int DIARIO_MAX_MEMORIA = 100000;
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
    X(DIARIO_ALARMA, "alarm") X(DIARIO_DESBORDE, "scan_overrun")                               \
    X(DIARIO_PLANTA, "plant") X(DIARIO_FALLO, "fault") X(DIARIO_FORZADO, "force")

enum diario_tipo {
#define DIARIO_ENUM(id, nombre) id,
    DIARIO_TIPOS(DIARIO_ENUM)
#undef DIARIO_ENUM
    DIARIO_NUM_TIPOS
};
const char* diario_nombre_tipo(diario_tipo tipo);

#define DIARIO_ORIGENES(X)                                                                   \
    X(ORIGEN_PROGRAMA, "program") X(ORIGEN_PANEL, "operator_panel") X(ORIGEN_TARJETA, "daq_panel") \
    X(ORIGEN_MODBUS, "modbus") X(ORIGEN_ESCENARIO, "scenario") X(ORIGEN_REPETICION, "replay")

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
diario_origen diario_escenario(long long linea);
diario_origen diario_repeticion(long long linea);

// Opens the journal and starts its writer; rows older than `dias` days go.
// Journals the program's start ("ziral-escenario 2.0 started"), and
// diario_cerrar its exit.
// Returns "" or the one sentence that says what went wrong (also written to
// standard error). Whatever it returns, the program goes on: a file that
// cannot be opened keeps events in memory and is tried again every
// DIARIO_REINTENTO_MS; one that is not a ziral journal, or is corrupt, is
// renamed aside and a new one started; one that another process holds is
// refused, and events are then dropped.
std::string diario_abrir(const std::string& fichero, int dias = DIARIO_DIAS_POR_DEFECTO,
                         const std::string& programa = "ziral");
// Writes what is waiting, one last try for a file not yet opened, and stops
// the writer. Returns "" or the sentence of a failure.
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

// The writer's figures since the journal was opened, for the benchmarks:
// commits made, events and tiles written, and the commits' durations.
struct diario_cifras {
    long long commits = 0;
    long long escritos = 0;
    double p50_ms = 0, p99_ms = 0, max_ms = 0;
};
diario_cifras diario_medidas();

// The journal's clock: the calendar (UTC now and the local offset), or the
// virtual clock of a headless run, scan k at ESCANEO_EPOCA_VIRTUAL + k / 10 s,
// offset 0, so that the same plan gives the same rows.
void diario_usar_reloj_virtual(bool virtual_);

// An event, timed now. Never waits; texts longer than the record's room are cut.
void diario_anotar(diario_tipo tipo, const diario_origen& origen, const std::string& texto,
                   diario_resultado resultado = RESULTADO_NINGUNO);

// Input lines set by one request of a client (a Modbus write of several
// coils): one row, kind input, "set fc1 ON, fc2 OFF (coils 1-2)", or "set fc1
// ON" for one line. `nombre` names the line at an address, for as long as the
// program runs (the writer thread calls it); `valores` holds line primera + i
// in bit i. Never waits and formats nothing: the writer does.
void diario_anotar_entradas(const diario_origen& origen, const char* (*nombre)(int direccion),
                            const char* rango, int primera, int cuantas, unsigned long valores);

// Run by the scan after the counts, with the scan's number: journals each
// tile taken, each pile full, unloaded and arrived at the outfeed. Does
// nothing while no journal is open.
void diario_escanear(long long escaneo);
// No station in a stage: a cold start's stages, seen afresh.
void diario_reiniciar_escaneo();

#endif
