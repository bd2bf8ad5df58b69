#ifndef INFORME_H
#define INFORME_H

// The production report: what a period of the journal holds, shift by shift.
// Read from the journal's file alone (read-only, never created), so that the
// production window, `ziral --report` and a second program all read one
// thing, while a running ziral keeps writing it.

#include <string>
#include <vector>

#include "diario.h"
#include "turnos.h"

// Which sources' production a report counts: a bit (1u << diario_origen_tipo)
// for each. By default the machine's own; the tiles of the others are counted
// apart (informe_cifras::aparte), never mixed in.
constexpr unsigned informe_fuente(diario_origen_tipo fuente) { return 1u << fuente; }
constexpr unsigned INFORME_MAQUINA = 1u << ORIGEN_MAQUINA;
constexpr unsigned INFORME_TODAS = ~0u;
// "machine", "all", or names of sources joined by commas
// ("machine,plant"): "" when it reads, or the sentence of what is wrong.
std::string informe_leer_fuentes(const std::string& texto, unsigned& fuentes);

// A period's figures, named as the production counts are. num_APL1 ... 6 and
// num_DESCARTE are the take-overs by station; num_PRIMERA ... num_TERCERA the
// tiles stacked by grade (stackers 1 and 2, 3 and 4, 5 and 6); num_TOTAL the
// tiles stacked, the discard apart, as the counts have it.
struct informe_cifras
{
    long long num_APL[6] = {};
    long long num_DESCARTE = 0;
    long long num_PRIMERA = 0, num_SEGUNDA = 0, num_TERCERA = 0;
    long long num_TOTAL = 0;
    long long pilas_completas = 0;   // piles full (pile_full)
    long long pilas_descargadas = 0; // piles unloaded (pile_unloading)
    // The tiles of the sources the report does not count, by source.
    long long aparte[DIARIO_NUM_ORIGENES] = {};
    long long total_aparte() const;
};

// What the OEE is reckoned with. Planned breaks: minutes of each whole shift
// (a part of a shift has its share). The ideal cycle time, in ms a tile; 0
// for the machine's own, INFORME_CICLO_MAQUINA_MS (a push lasts a whole
// second and the stackers take one tile at a time from the infeed), or, in
// plant mode, the plant model's design rate (its rate setting). Good grades:
// a bit each for PRIMERA (1), SEGUNDA (2), TERCERA (4); the discard is never good.
constexpr long long INFORME_CICLO_MAQUINA_MS = 1000;
struct informe_ajustes
{
    int descanso_min = 0;
    long long ciclo_ideal_ms = 0;
    unsigned buenas = 1u | 2u | 4u;
};
// The ideal cycle time the figures use: the setting, or the plant's rate's.
long long informe_ciclo_ideal_ms(const informe_ajustes& a);

// One cause of down time: "paro", "starved", "blocked", "alarm APL3.E33",
// "stop" (the simulation stopped), "idle", "off" (the program not running),
// or a source whose production is not counted ("replay").
struct informe_causa
{
    std::string causa;
    long long ms = 0;
    long long veces = 0;  // times it began (or the period began in it)
};

// Time in each state (estados.h's order) and what follows from it. A factor
// is -1 where it cannot be worked out (no planned time, no run time, no tile).
struct informe_tiempos
{
    long long en_estado_ms[6] = {};
    long long transcurrido_ms = 0;  // the part of the shift that has passed
    long long planificado_ms = 0;   // PBT: that part less its planned breaks
    long long produccion_ms = 0;    // APT: time in execute
    long long paradas = 0;          // times the line left execute
    std::vector<informe_causa> causas;  // down time by cause, longest first (a Pareto)
    long long producidas = 0, buenas = 0;  // PQ and GQ
    double disponibilidad = -1, rendimiento = -1, calidad = -1, oee = -1;
    // Mean run time between stops (APT / stops), -1 with no stop.
    double mtbf_ms = -1;
};

// The factors from the times and the tiles, as every report works them out:
// run time from the time in execute, the tiles and the good ones from the
// counts, then A, P, Q, OEE (-1 where undefined), the mean run time between
// stops, and the causes sorted into a Pareto. The live shift calls it too.
void informe_factores(informe_tiempos& t, const informe_cifras& c, const informe_ajustes& a);
// Planned production time: the part of a shift that has passed (of a shift
// of largo_ms) less its share of the planned breaks.
long long informe_planificado_ms(long long transcurrido_ms, long long largo_ms, const informe_ajustes& a);

struct informe_turno
{
    turno periodo;
    informe_cifras cifras;
    informe_tiempos tiempos;
};

// Tiles per hour, by the grade inspection drew: PRIMERA, SEGUNDA, TERCERA, DESCARTE.
// [inicio_ms, fin_ms) is a local clock hour, or a local day (see informe::horas).
struct informe_hora
{
    long long inicio_ms = 0, fin_ms = 0;
    long long por_calidad[4] = {};
};

// The most hours a period is charted by: a longer one is charted by local days.
constexpr long long INFORME_HORAS_MAXIMAS = 92 * 24;

struct informe
{
    long long desde_ms = 0, hasta_ms = 0;
    std::vector<informe_turno> turnos;  // every shift that overlaps the period, empty ones too
    informe_cifras total;
    informe_tiempos tiempos;  // of the whole period
    // Every local hour of the period, in order; every local day (from one
    // local midnight to the next) when it holds more than INFORME_HORAS_MAXIMAS.
    std::vector<informe_hora> horas;
};

// One row of the events table.
struct informe_evento
{
    long long utc_ms = 0;
    int offset_min = 0;
    std::string tipo, resultado, origen, direccion;  // kind, outcome, source, source_address
    int puerto = 0;
    long long linea = 0;
    std::string texto;
};

// The report of [desde_ms, hasta_ms): a shift that the period cuts holds the
// figures of its part inside the period (ziral --report asks for whole
// shifts). "" or the one sentence that says why the journal could not be
// read (no such file, not a ziral journal, a later schema), or why the period
// cannot be reported (a bound outside the moments of turnos.h, more than
// TURNOS_MAXIMO shifts); salida is then left as it was. The journal is opened read-only and nothing is created
// beside it.
// Only the tiles and piles of `fuentes` count; a journal of schema 1 not yet
// opened by a writer has the machine's tiles alone.
// The states' times run up to ahora_ms at most (0: the calendar's now).
std::string informe_leer(const std::string& fichero, const turnos& t, long long desde_ms,
                         long long hasta_ms, informe& salida, unsigned fuentes = INFORME_MAQUINA,
                         const informe_ajustes& ajustes = {}, long long ahora_ms = 0);

// The events of [desde_ms, hasta_ms) in order, of one kind (its journal name,
// "alarm") or of all when tipo is empty; at most `maximo`, the latest ones.
std::string informe_eventos(const std::string& fichero, long long desde_ms, long long hasta_ms,
                            std::vector<informe_evento>& salida, const std::string& tipo = "",
                            std::size_t maximo = 100000);

// The first `maximo` events of [desde_ms, hasta_ms) in order, and in `total`
// how many the period holds: what a page shows, with the number of the rest.
std::string informe_eventos_primeros(const std::string& fichero, long long desde_ms,
                                     long long hasta_ms, std::size_t maximo,
                                     std::vector<informe_evento>& salida, long long& total);

// The first and last moments the journal holds (0, 0 when it is empty). A row
// timed outside the moments of turnos.h is the sentence that names it.
std::string informe_extremos(const std::string& fichero, long long& primero_ms, long long& ultimo_ms);

// The CSV: a header, then one row per shift with the columns shift_start,
// shift_end (local time, ISO 8601 with its offset), num_PRIMERA, num_SEGUNDA,
// num_TERCERA, num_DESCARTE, num_TOTAL, num_APL1 ... num_APL6, piles_unloaded,
// then tiles_apart (the tiles of the sources not counted), the seconds in
// each state (stopped_s, idle_s, execute_s, held_s, suspended_s, aborted_s),
// planned_s, stops, availability, performance, quality, oee (0 ... 1, four
// decimals; empty where it cannot be worked out) and top_cause (the longest
// cause of down time, empty for none), then machine, serial_number, line.
// Last, the machine's identity (machine, serial_number, line: a field
// quoted when it holds a comma, a quote or a line break).
struct informe_identidad
{
    std::string nombre, serie, linea;
};
std::string informe_csv(const informe& i, const informe_identidad& maquina = {});

#endif
