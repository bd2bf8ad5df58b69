// What the counts and the machine's states add to a scan, side by side with
// the controller alone in the same run: the controller's evaluation, then
// the controller with the counts and the states as the scan runs them. The
// line running and waiting for a tile (the common scan), and taking tiles
// at stacker 1 every second.

#include <benchmark/benchmark.h>

#include "contadores.h"
#include "datos.h"
#include "escaneo.h"
#include "estados.h"
#include "reglas.h"
#include "regulacion.h"

namespace
{

long long k_reloj = 0;

// The timed stages read the bench's own count, ten to the second.
time_t reloj(time_t* t)
{
    const time_t r = static_cast<time_t>(k_reloj / 10);
    if (t)
        *t = r;
    return r;
}

void linea_en_marcha()
{
    escenario_arranque_en_frio();
    estados_arrancar(true);
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    datos_almacenar_calidad(CALIDAD_1);
    escaneo_regulacion();
    regulacion_fijar_reloj(reloj);
}

// Ten scans a second on the virtual clock; a tile at fc1 for half of each second.
void paso(long long& k, bool tomando)
{
    if (tomando)
        datos_almacenar_fc1(k % 10 < 5 ? FC1_ON : FC1_OFF);
    k_reloj = ++k;
}

// The controller alone, or with the counts and the states after it.
template <bool tomando, bool con_estados> void BM_escaneo(benchmark::State& estado)
{
    linea_en_marcha();
    long long k = 0;
    for (auto _ : estado) {
        paso(k, tomando);
        regulacion_evaluar_scan();
        if (con_estados) {
            contadores_escanear();
            estados_escanear(k);
        }
    }
    estado.counters["tiles"] = contadores().num_TOTAL;
}

} // namespace

BENCHMARK(BM_escaneo<false, false>)->Name("controller/waiting");
BENCHMARK(BM_escaneo<false, true>)->Name("controller+counts+states/waiting");
BENCHMARK(BM_escaneo<true, false>)->Name("controller/taking");
BENCHMARK(BM_escaneo<true, true>)->Name("controller+counts+states/taking");

BENCHMARK_MAIN();
