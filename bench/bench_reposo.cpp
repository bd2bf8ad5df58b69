// One scan at rest with its caches cold, as the window's scan finds them
// after 100 ms of sleep: before each scan every cache level is flushed by
// walking a buffer twice the size of the last one (outside the timing), then
// one whole scan of the core runs (escaneo_regulacion: the controller, the
// counts, the alarms, the states, the journal's hook, a journal open).
//
// Two situations, as the idle figure measures them: the program started
// with nothing pressed (no stage marked), and the line running empty. Beside
// them, the same flush followed by no scan: what the measurement itself
// costs, to be taken off the others.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "estados.h"
#include "reglas.h"
#include "regulacion.h"

namespace
{

constexpr std::size_t kBytesVaciado = 64u << 20;

std::vector<unsigned char>& vaciado()
{
    static std::vector<unsigned char> v(kBytesVaciado, 1);
    return v;
}

// Every line of the buffer read and written: the scan's lines leave the caches.
void enfriar()
{
    std::vector<unsigned char>& v = vaciado();
    unsigned suma = 0;
    for (std::size_t i = 0; i < v.size(); i += 64) {
        suma += v[i];
        v[i] = static_cast<unsigned char>(suma);
    }
    benchmark::DoNotOptimize(suma);
}

// A journal in a folder of its own, as the window has one open.
struct Diario {
    std::string carpeta;
    Diario()
    {
        char plantilla[] = "/tmp/bench_reposo.XXXXXX";
        carpeta = mkdtemp(plantilla) ? plantilla : "/tmp";
        diario_abrir(carpeta + "/diario.sqlite3");
    }
    ~Diario()
    {
        diario_cerrar();
        std::error_code e;
        std::filesystem::remove_all(carpeta, e);
    }
};

enum situacion { NADA, NADA_PULSADO, LINEA_VACIA };

template <situacion s> void BM_reposo_frio(benchmark::State& estado)
{
    Diario diario;
    escenario_arranque_en_frio();
    if (s == LINEA_VACIA) {
        estados_arrancar(true);
        regulacion_iniciar();
        datos_almacenar_paro(PARO_OFF);
        datos_almacenar_marcha(MARCHA_ON);
    }
    // A few scans first, so that whatever a first scan sets up is done.
    for (int i = 0; i < 20; ++i)
        escaneo_regulacion();
    for (auto _ : estado) {
        estado.PauseTiming();
        enfriar();
        estado.ResumeTiming();
        if (s != NADA)
            escaneo_regulacion();
    }
}

} // namespace

BENCHMARK(BM_reposo_frio<NADA>)->Name("cold/no scan")->Iterations(400)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_reposo_frio<NADA_PULSADO>)
    ->Name("cold/scan, nothing pressed")
    ->Iterations(400)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_reposo_frio<LINEA_VACIA>)
    ->Name("cold/scan, line running empty")
    ->Iterations(400)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

BENCHMARK_MAIN();
