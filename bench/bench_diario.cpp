// The journal's writer: whether it keeps up with 1,000 events a second (ten
// times a fast line) and how long its commits take; how the file grows per
// 10,000 tiles; and what journaling costs the scan.
//
// Keeping pace: a flood through diario_anotar at a rate, what share of it
// the file keeps (kept_pct), beside a bare SQLite writer on the same schema
// (WAL, synchronous=FULL, one transaction per 100 ms) and whether that
// keeps up (its busy share of the time, busy_pct < 100 does).
//
// Opening: a 400-day journal of a three-shift plant (1.3 million tiles a
// month and a pile event for every four tiles), built once in a temporary
// folder; the caller's longest time in diario_abrir, and how long until an
// event written after it is in the file, after a clean exit and after an
// unclean one (a row after the last program_exit, as a crash leaves).
//
// The shift: the 8-hour shift of turno.h (288,000 scans) run as
// ziral-escenario runs it, parsed and run with and without a VCD trace, with
// its journal (the virtual clock, waiting for the writer, closed at the end)
// and without, alternated; the medians, their ratio (the goal: 1.5 at most),
// the rows written and the writer's rows a second of the difference. It
// aborts unless the journal is complete: every tile the counts counted,
// every row the writer counted, none lost, program_exit last.
// Only the journal's long-standing calls are used, so that the same file
// builds against an older journal for a side-by-side run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "contadores.h"
#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "escenario.h"
#include "reglas.h"
#include "traza.h"
#include "turno.h"

namespace {

constexpr int kEventosPorSegundo = 1000;
constexpr int kSegundos = 5;
constexpr int kBaldosas = 10000;

std::string carpeta_temporal()
{
    char plantilla[] = "/tmp/bench_diario-XXXXXX";
    const char* c = mkdtemp(plantilla);
    return c ? c : "/tmp";
}

long long tamano(const std::string& f)
{
    struct stat st;
    return stat(f.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// The journal and its folder.
void quitar(const std::string& f)
{
    for (const char* resto : {"", "-wal", "-shm"})
        unlink((f + resto).c_str());
    rmdir(f.substr(0, f.rfind('/')).c_str());
}

// kEventosPorSegundo events a second for kSegundos, paced on the clock.
void BM_escritor_sostenido(benchmark::State& state)
{
    const std::string f = carpeta_temporal() + "/diario.sqlite";
    for (auto _ : state) {
        diario_abrir(f);
        auto siguiente = std::chrono::steady_clock::now();
        for (int i = 0; i < kEventosPorSegundo * kSegundos; ++i) {
            diario_anotar(DIARIO_ENTRADA, diario_modbus("127.0.0.1", 50312),
                          "fc1 ON, written by the client", RESULTADO_ACEPTADO);
            siguiente += std::chrono::microseconds(1000000 / kEventosPorSegundo);
            std::this_thread::sleep_until(siguiente);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * DIARIO_PERIODO_MS));
        const diario_cifras c = diario_medidas();
        diario_cerrar();
        state.counters["events_written"] = static_cast<double>(c.escritos);
        state.counters["commits"] = static_cast<double>(c.commits);
        state.counters["commit_p50_ms"] = c.p50_ms;
        state.counters["commit_p99_ms"] = c.p99_ms;
        state.counters["commit_max_ms"] = c.max_ms;
    }
    quitar(f);
}
BENCHMARK(BM_escritor_sostenido)->Iterations(1)->Unit(benchmark::kSecond);

// Tiles through the scan's own hook (a stacker's register in and out of its
// push), kBaldosas of them and then as many again: the second lot's growth
// is the file's cost per kBaldosas tiles, its empty schema aside.
void BM_crecimiento(benchmark::State& state)
{
    const std::string f = carpeta_temporal() + "/diario.sqlite";
    for (auto _ : state) {
        escenario_arranque_en_frio();
        diario_abrir(f);
        long long tamanos[3] = {0, 0, 0};
        for (int lote = 0; lote < 2; ++lote) {
            for (int i = 0; i < kBaldosas; ++i) {
                datos_almacenar_cnt1(i % 10);
                datos_almacenar_etapa_APL1(11);
                escaneo_regulacion();
                datos_almacenar_etapa_APL1(12);
                escaneo_regulacion();
                if (i % 2000 == 1999)  // the queue's room, given time to drain
                    std::this_thread::sleep_for(std::chrono::milliseconds(3 * DIARIO_PERIODO_MS));
            }
            diario_cerrar();
            tamanos[lote + 1] = tamano(f);
            diario_abrir(f);
        }
        diario_cerrar();
        state.counters["bytes_first_10k_tiles"] = static_cast<double>(tamanos[1]);
        state.counters["bytes_per_10k_tiles"] = static_cast<double>(tamanos[2] - tamanos[1]);
    }
    quitar(f);
}
BENCHMARK(BM_crecimiento)->Iterations(1)->Unit(benchmark::kMillisecond);

// One scan's hook with the journal on (no take-over: the common scan) and off.
void BM_escaneo(benchmark::State& state)
{
    const bool con_diario = state.range(0) != 0;
    const std::string f = carpeta_temporal() + "/diario.sqlite";
    escenario_arranque_en_frio();
    if (con_diario)
        diario_abrir(f);
    for (auto _ : state)
        escaneo_regulacion();
    diario_cerrar();
    quitar(f);
}
BENCHMARK(BM_escaneo)->Arg(0)->Arg(1);


// --- Keeping pace

constexpr int kSegundosInundacion = 2;

long long filas(const std::string& f, const char* sql)
{
    sqlite3* db = nullptr;
    long long n = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(f.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// `tasa` events a second for kSegundosInundacion, in bursts of a millisecond's worth.
template <typename F> void inundar(long long tasa, F anotar)
{
    const long long por_ms = std::max(1LL, tasa / 1000);
    auto siguiente = std::chrono::steady_clock::now();
    for (int ms = 0; ms < 1000 * kSegundosInundacion; ++ms) {
        for (long long i = 0; i < por_ms; ++i)
            anotar();
        siguiente += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(siguiente);
    }
}

void BM_inundacion(benchmark::State& state)
{
    const long long tasa = state.range(0);
    const std::string f = carpeta_temporal() + "/diario.sqlite";
    for (auto _ : state) {
        diario_abrir(f);
        const auto origen = diario_modbus("127.0.0.1", 50312);
        const auto inicio = std::chrono::steady_clock::now();
        inundar(tasa, [&origen] {
            diario_anotar(DIARIO_ENTRADA, origen, "set fc1 ON", RESULTADO_ACEPTADO);
        });
        const double pasado = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        const diario_cifras c = diario_medidas();
        diario_cerrar();
        const long long enviados = std::max(1LL, tasa / 1000) * 1000 * kSegundosInundacion;
        const long long guardados = filas(f, "SELECT count(*) FROM events WHERE kind='input'");
        state.counters["rate_sent"] = static_cast<double>(enviados) / pasado;
        state.counters["kept_pct"] = 100.0 * static_cast<double>(guardados) / static_cast<double>(enviados);
        state.counters["commit_p50_ms"] = c.p50_ms;
        state.counters["commit_max_ms"] = c.max_ms;
        for (const char* resto : {"", "-wal", "-shm"})
            unlink((f + resto).c_str());
    }
    quitar(f);
}
BENCHMARK(BM_inundacion)->Arg(100000)->Arg(250000)->Arg(500000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// The bare writer: a producer appends to a vector under a mutex, a thread
// swaps it every 100 ms and inserts it in one transaction.
void BM_escritor_desnudo(benchmark::State& state)
{
    const long long tasa = state.range(0);
    const std::string f = carpeta_temporal() + "/diario.sqlite";
    for (auto _ : state) {
        diario_abrir(f);  // the journal's own schema
        diario_cerrar();
        sqlite3* db = nullptr;
        sqlite3_open(f.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO events(utc_ms,offset_min,kind,outcome,source,source_address,"
                               "source_port,source_line,text) VALUES(?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        struct evento { long long ms; int puerto; char texto[32]; };
        std::mutex m;
        std::vector<evento> lote;
        std::atomic<bool> fin{false};
        std::vector<double> commits;
        double ocupado = 0;
        std::thread escritor([&] {
            std::vector<evento> mio;
            for (bool ultimo = false; !ultimo;) {
                ultimo = fin;
                std::this_thread::sleep_for(std::chrono::milliseconds(ultimo ? 0 : DIARIO_PERIODO_MS));
                {
                    std::lock_guard<std::mutex> l(m);
                    mio.swap(lote);
                }
                if (mio.empty())
                    continue;
                const auto t0 = std::chrono::steady_clock::now();
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                for (const evento& e : mio) {
                    sqlite3_reset(st);
                    sqlite3_bind_int64(st, 1, e.ms);
                    sqlite3_bind_int(st, 2, 60);
                    sqlite3_bind_text(st, 3, "input", -1, SQLITE_STATIC);
                    sqlite3_bind_text(st, 4, "accepted", -1, SQLITE_STATIC);
                    sqlite3_bind_text(st, 5, "modbus", -1, SQLITE_STATIC);
                    sqlite3_bind_text(st, 6, "127.0.0.1", -1, SQLITE_STATIC);
                    sqlite3_bind_int(st, 7, e.puerto);
                    sqlite3_bind_null(st, 8);
                    sqlite3_bind_text(st, 9, e.texto, -1, SQLITE_STATIC);
                    sqlite3_step(st);
                }
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                const double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                commits.push_back(d);
                ocupado += d;
                mio.clear();
            }
        });
        const auto inicio = std::chrono::steady_clock::now();
        inundar(tasa, [&] {
            evento e{std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count(), 50312, "set fc1 ON"};
            std::lock_guard<std::mutex> l(m);
            lote.push_back(e);
        });
        const double pasado = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
        fin = true;
        escritor.join();
        sqlite3_finalize(st);
        sqlite3_close(db);
        std::sort(commits.begin(), commits.end());
        state.counters["busy_pct"] = 100.0 * ocupado / pasado;
        state.counters["commit_p50_ms"] = commits.empty() ? 0 : commits[commits.size() / 2];
        for (const char* resto : {"", "-wal", "-shm"})
            unlink((f + resto).c_str());
    }
    quitar(f);
}
BENCHMARK(BM_escritor_desnudo)->Arg(100000)->Arg(250000)->Arg(500000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);


// --- The shift

constexpr long long kTurno = 8 * 36000;  // 8 hours of scans

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The run as ziral-escenario makes it: parsed, run with the trace when asked
// (to `vcd`), the journal around it when `diario` is not empty; its seconds.
double correr_turno(const std::string& texto, const std::string& vcd, const std::string& diario)
{
    const auto t0 = std::chrono::steady_clock::now();
    const escenario_programa p = analizar_turno(texto);
    std::ofstream f;
    std::vector<traza_escritor*> trazas;
    std::unique_ptr<traza_vcd> traza;
    if (!vcd.empty()) {
        f.open(vcd, std::ios::binary | std::ios::trunc);
        traza = std::make_unique<traza_vcd>(f);
        trazas.push_back(traza.get());
    }
    if (!diario.empty()) {
        diario_usar_reloj_virtual(true);
        diario_abrir(diario, DIARIO_DIAS_POR_DEFECTO, "ziral-escenario", DIARIO_CON_ESPERA);
    }
    std::ostringstream salida;
    const int fallos = escenario_ejecutar(p, salida, false, trazas);
    if (!diario.empty())
        diario_cerrar();
    f.close();
    const auto t1 = std::chrono::steady_clock::now();
    diario_usar_reloj_virtual(false);
    if (fallos != 0) {
        std::fprintf(stderr, "the shift failed %d expectations\n", fallos);
        std::abort();
    }
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_turno(benchmark::State& state)
{
    const bool con_vcd = state.range(0) != 0;
    constexpr int kVeces = 7;
    const std::string carpeta = carpeta_temporal();
    const std::string f = carpeta + "/diario.sqlite";
    const std::string vcd = con_vcd ? carpeta + "/turno.vcd" : "";
    const std::string texto = turno(kTurno);
    // Every start, press, set and grade of the scenario is a row with its line.
    long long sentencias = 0;
    {
        std::istringstream lineas(texto);
        for (std::string l; std::getline(lineas, l);)
            for (const char* orden : {" start", " press ", " set ", " grade "})
                sentencias += l.rfind("at ", 0) == 0 && l.find(orden) != std::string::npos;
    }
    std::vector<double> sin, con;
    long long eventos = 0, baldosas = 0, escritos = 0, perdidos = 0;
    for (auto _ : state) {
        for (int i = 0; i < kVeces; ++i) {
            sin.push_back(correr_turno(texto, vcd, ""));
            for (const char* resto : {"", "-wal", "-shm"})
                unlink((f + resto).c_str());
            con.push_back(correr_turno(texto, vcd, f));
            const contadores_tomas& t = contadores();
            const long long tomadas = t.num_APL1 + t.num_APL2 + t.num_APL3 + t.num_APL4 + t.num_APL5 +
                                      t.num_APL6 + t.num_DESCARTE;
            eventos = filas(f, "SELECT count(*) FROM events");
            baldosas = filas(f, "SELECT count(*) FROM tiles");
            perdidos = filas(f, "SELECT count(*) FROM events WHERE kind='events_lost'");
            const long long del_escenario = filas(f, "SELECT count(*) FROM events WHERE source='scenario'"
                                                     " AND source_line IS NOT NULL");
            const long long fin = filas(f, "SELECT kind='program_exit' FROM events ORDER BY id DESC LIMIT 1");
            const long long inicio = filas(f, "SELECT kind='program_start' FROM events ORDER BY id LIMIT 1");
            escritos = eventos + baldosas;
            if (baldosas != tomadas || tomadas == 0 || del_escenario != sentencias || perdidos != 0 ||
                fin != 1 || inicio != 1) {
                std::fprintf(stderr,
                             "the shift's journal is not complete: %lld tiles of %lld, %lld scenario rows of %lld,"
                             " %lld events_lost rows, program_start first %s, program_exit last %s\n",
                             baldosas, tomadas, del_escenario, sentencias, perdidos, inicio == 1 ? "yes" : "no",
                             fin == 1 ? "yes" : "no");
                std::abort();
            }
        }
    }
    const double s = mediana(sin), c = mediana(con);
    state.counters["without_ms"] = 1000 * s;
    state.counters["with_ms"] = 1000 * c;
    state.counters["ratio"] = c / s;
    state.counters["events"] = static_cast<double>(eventos);
    state.counters["tiles"] = static_cast<double>(baldosas);
    state.counters["scenario_rows"] = static_cast<double>(sentencias);
    state.counters["rows_per_s"] = static_cast<double>(escritos) / std::max(1e-9, c - s);
    quitar(f);
    if (con_vcd)
        unlink(vcd.c_str());
    rmdir(carpeta.c_str());
}
BENCHMARK(BM_turno)->ArgName("vcd")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- Opening

constexpr long long kDiaMs = 86400000LL;
constexpr long long kBaldosasPorMes = 1300000;
constexpr int kDiasJournal = 400;

// The 400-day journal, made once: its tiles evenly over the days up to
// now, a pile event every four tiles, and the program's clean exit last.
const std::string& diario_de_un_ano()
{
    static std::string f;
    if (!f.empty())
        return f;
    f = carpeta_temporal() + "/diario.sqlite";
    std::atexit([] { quitar(f); });  // a gigabyte and more: not left behind
    diario_abrir(f);
    diario_cerrar();
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;PRAGMA synchronous=OFF;BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* baldosa = nullptr;
    sqlite3_stmt* evento = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles(utc_ms,offset_min,grade,station,pile) VALUES(?,60,'PRIMERA','APL1',?)",
                       -1, &baldosa, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO events(utc_ms,offset_min,kind,source,text)"
                           " VALUES(?,60,'pile_full','program','stacker 1: pile full, going down')",
                       -1, &evento, nullptr);
    const long long ahora = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
    const long long total = kBaldosasPorMes * 12 * kDiasJournal / 365;
    const long long desde = ahora - (kDiasJournal - 1) * kDiaMs;
    const long long paso = (ahora - desde) / total;
    for (long long i = 0; i < total; ++i) {
        const long long ms = desde + i * paso;
        sqlite3_reset(baldosa);
        sqlite3_bind_int64(baldosa, 1, ms);
        sqlite3_bind_int(baldosa, 2, static_cast<int>(i % 10) + 1);
        sqlite3_step(baldosa);
        if (i % 4 == 3) {
            sqlite3_reset(evento);
            sqlite3_bind_int64(evento, 1, ms);
            sqlite3_step(evento);
        }
        if (i % 1000000 == 999999)
            sqlite3_exec(db, "COMMIT;BEGIN", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(baldosa);
    sqlite3_finalize(evento);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    diario_abrir(f);  // ends with a clean exit
    diario_cerrar();
    return f;
}

void BM_apertura(benchmark::State& state)
{
    const bool limpia = state.range(0) != 0;
    const std::string& f = diario_de_un_ano();
    state.counters["journal_mb"] = static_cast<double>(tamano(f)) / 1e6;
    for (auto _ : state) {
        if (!limpia) {
            sqlite3* db = nullptr;
            sqlite3_open(f.c_str(), &db);
            sqlite3_exec(db, "INSERT INTO events(utc_ms,offset_min,kind,source,text)"
                             " VALUES(0,0,'input','daq_panel','set fc1 ON')", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        const auto t0 = std::chrono::steady_clock::now();
        diario_abrir(f);
        const auto t1 = std::chrono::steady_clock::now();
        diario_anotar(DIARIO_START, diario_panel(), "Start", RESULTADO_ACEPTADO);
        for (int i = 0; i < 300000 && diario_medidas().escritos < 2; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto t2 = std::chrono::steady_clock::now();
        diario_cerrar();
        state.counters["caller_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["rows_resume_ms"] = std::chrono::duration<double, std::milli>(t2 - t0).count();
    }
}
BENCHMARK(BM_apertura)->ArgName("clean")->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
