// What the counts and the machine's states add to a scan, side by side with
// the controller alone in the same run: the controller's evaluation, then
// the controller with the counts and the states as the scan runs them, and
// with the live shift's figures after those (turno_vivo, on the virtual
// clock as a headless run has it). The
// line running and waiting for a tile (the common scan), and taking tiles
// at stacker 1 every second.

#include <benchmark/benchmark.h>

#include "contadores.h"
#include "datos.h"
#include "escaneo.h"
#include "estados.h"
#include "reglas.h"
#include "regulacion.h"
#include "turno_vivo.h"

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

// What runs after the controller: nothing, the counts and the states, or those and the live shift.
enum { SOLO, ESTADOS, TURNO };

template <bool tomando, int despues> void BM_escaneo(benchmark::State& estado)
{
    linea_en_marcha();
    turno_vivo_usar_reloj_virtual(true);
    long long k = 0;
    for (auto _ : estado) {
        paso(k, tomando);
        regulacion_evaluar_scan();
        if (despues >= ESTADOS) {
            contadores_escanear();
            estados_escanear(k);
        }
        if (despues >= TURNO)
            turno_vivo_escanear(k);
    }
    estado.counters["tiles"] = contadores().num_TOTAL;
}

} // namespace

BENCHMARK(BM_escaneo<false, SOLO>)->Name("controller/waiting");
BENCHMARK(BM_escaneo<false, ESTADOS>)->Name("controller+counts+states/waiting");
BENCHMARK(BM_escaneo<false, TURNO>)->Name("controller+counts+states+shift/waiting");
BENCHMARK(BM_escaneo<true, SOLO>)->Name("controller/taking");
BENCHMARK(BM_escaneo<true, ESTADOS>)->Name("controller+counts+states/taking");
BENCHMARK(BM_escaneo<true, TURNO>)->Name("controller+counts+states+shift/taking");

BENCHMARK_MAIN();
