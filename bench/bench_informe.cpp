// The production report over one month of a three-shift plant: about 1.3
// million tiles, their piles' events and a change of the machine's state
// every five minutes, generated straight into a journal in /tmp, then read
// shift by shift, with the states' times and OEE. The goal is one second at
// most, and 1.2 times the report without the states at most.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include <sqlite3.h>

#include "diario.h"
#include "escaneo.h"
#include "informe.h"

namespace {

constexpr long long kDiaMs = 86400000LL;
constexpr int kDias = 31;
constexpr long long kBaldosas = 1300000;
constexpr int kPorPila = 10;
// 2026-03-01 00:00 UTC: a month with a daylight-saving change in most zones.
constexpr long long kInicioMs = static_cast<long long>(ESCANEO_EPOCA_VIRTUAL) * 1000 + 59 * kDiaMs;

const char* const kEstaciones[7] = {"APL1", "APL2", "APL3", "APL4", "APL5", "APL6", "DESCARTE"};
const char* const kCalidades[4] = {"PRIMERA", "SEGUNDA", "TERCERA", "DESCARTE"};

// The month's journal, made once and removed when the program ends.
struct Mes {
    std::string carpeta, fichero;
    long long eventos = 0;

    Mes()
    {
        char plantilla[] = "/tmp/bench_informe-XXXXXX";
        const char* c = mkdtemp(plantilla);
        carpeta = c ? c : "/tmp";
        fichero = carpeta + "/diario.sqlite";
        // The journal's own schema, as ziral makes it.
        diario_abrir(fichero, 100000, "bench_informe");
        diario_cerrar();
        sqlite3* db = nullptr;
        sqlite3_open(fichero.c_str(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* baldosa = nullptr;
        sqlite3_stmt* evento = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT INTO tiles(utc_ms,offset_min,grade,station,pile) VALUES(?,60,?,?,?)", -1,
            &baldosa, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO events(utc_ms,offset_min,kind,source,text)"
                           " VALUES(?,60,?,'program',?)",
                           -1, &evento, nullptr);
        const long long paso = kDias * kDiaMs / kBaldosas;
        int pila[6] = {};
        unsigned azar = 12345;
        for (long long i = 0; i < kBaldosas; ++i) {
            azar = azar * 1103515245u + 12345u;
            // Half first quality, a quarter second, an eighth third, an eighth discarded.
            const unsigned r = (azar >> 16) % 8;
            const int g = r < 4 ? 0 : r < 6 ? 1 : r < 7 ? 2 : 3;
            const int e = g == 3 ? 6 : 2 * g + static_cast<int>((azar >> 8) & 1);
            const long long ms = kInicioMs + i * paso;
            sqlite3_bind_int64(baldosa, 1, ms);
            sqlite3_bind_text(baldosa, 2, kCalidades[g], -1, SQLITE_STATIC);
            sqlite3_bind_text(baldosa, 3, kEstaciones[e], -1, SQLITE_STATIC);
            if (e < 6)
                sqlite3_bind_int(baldosa, 4, ++pila[e]);
            else
                sqlite3_bind_null(baldosa, 4);
            sqlite3_step(baldosa);
            sqlite3_reset(baldosa);
            if (e < 6 && pila[e] == kPorPila) {
                pila[e] = 0;
                for (int k = 0; k < 3; ++k) {
                    static const char* const kTipos[3] = {"pile_full", "pile_unloading",
                                                          "pile_at_outfeed"};
                    sqlite3_bind_int64(evento, 1, ms + 100 + k * 2000);
                    sqlite3_bind_text(evento, 2, kTipos[k], -1, SQLITE_STATIC);
                    sqlite3_bind_text(evento, 3, "stacker: pile", -1, SQLITE_STATIC);
                    sqlite3_step(evento);
                    sqlite3_reset(evento);
                    ++eventos;
                }
            }
        }
        // A change of state every five minutes: running, then starved,
        // held or stopped by an alarm in turn.
        static const char* const kEstados[4] = {"execute; mode AUTO", "suspended: starved; mode AUTO",
                                                "held: paro; mode AUTO", "aborted: alarm APL3.E33; mode AUTO"};
        for (long long ms = kInicioMs, k = 0; ms < kInicioMs + kDias * kDiaMs; ms += 300000, ++k) {
            sqlite3_bind_int64(evento, 1, ms + 50);
            sqlite3_bind_text(evento, 2, "state", -1, SQLITE_STATIC);
            sqlite3_bind_text(evento, 3, kEstados[k % 2 ? 1 + (k / 2) % 3 : 0], -1, SQLITE_STATIC);
            sqlite3_step(evento);
            sqlite3_reset(evento);
            ++eventos;
        }
        sqlite3_finalize(baldosa);
        sqlite3_finalize(evento);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    ~Mes()
    {
        for (const char* resto : {"", "-wal", "-shm"})
            unlink((fichero + resto).c_str());
        rmdir(carpeta.c_str());
    }
};

const Mes& mes()
{
    static const Mes m;
    return m;
}

void BM_informe_mes(benchmark::State& state)
{
    const Mes& m = mes();
    const turnos t;
    informe r;
    for (auto _ : state) {
        const std::string error =
            informe_leer(m.fichero, t, kInicioMs, kInicioMs + kDias * kDiaMs, r);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(r.total.num_TOTAL);
    }
    state.counters["tiles"] = static_cast<double>(r.total.num_TOTAL + r.total.num_DESCARTE);
    state.counters["events"] = static_cast<double>(m.eventos);
    state.counters["shifts"] = static_cast<double>(r.turnos.size());
}
BENCHMARK(BM_informe_mes)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the page's events table costs: the first ones and the period's count.
void BM_eventos_pagina(benchmark::State& state)
{
    const Mes& m = mes();
    std::vector<informe_evento> e;
    long long total = 0;
    for (auto _ : state) {
        informe_eventos_primeros(m.fichero, kInicioMs, kInicioMs + kDias * kDiaMs, 200, e, total);
        benchmark::DoNotOptimize(total);
    }
    state.counters["events"] = static_cast<double>(total);
}
BENCHMARK(BM_eventos_pagina)->Unit(benchmark::kMillisecond)->Iterations(5);

// What refusing a period of too many shifts costs: the walk up to the bound,
// in Madrid's local time (the changes of 91 years on the way).
void BM_turnos_hasta_el_limite(benchmark::State& state)
{
    setenv("TZ", "Europe/Madrid", 1);
    tzset();
    const turnos t;
    std::vector<turno> r;
    for (auto _ : state) {
        const bool entero = turnos_entre(t, 0, TURNOS_ULTIMO_MS + 1, r);
        benchmark::DoNotOptimize(entero);
    }
    state.counters["shifts"] = static_cast<double>(r.size());
}
BENCHMARK(BM_turnos_hasta_el_limite)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
