// The journal's writer: whether it keeps up with 1,000 events a second (ten
// times a fast line) and how long its commits take; how the file grows per
// 10,000 tiles; and what journaling costs the scan.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "reglas.h"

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

}  // namespace

BENCHMARK_MAIN();
