// What the plant model adds to a scan, beside the controller alone, in the
// same run.
//
// paso: the plant's step alone, the conveyor running, with the default rate
// (a tile or two on the line) and with a flood (the conveyor full, 21 tiles).
// lado_a_lado: an hour of the line in motion (36,000 scans) in manual mode
// (the controller and the inspection alone, the inputs untouched) and the
// same hour in plant mode, one after the other in each iteration:
// ns_por_scan of each and what the plant adds.

#include <benchmark/benchmark.h>

#include <chrono>

#include "datos.h"
#include "escaneo.h"
#include "planta.h"
#include "reglas.h"
#include "regulacion.h"

namespace
{

constexpr long long kHora = 36000;

void en_marcha(bool con_planta)
{
    escenario_arranque_en_frio();
    planta_ajustes_por_omision();
    planta_activar(con_planta, diario_programa());
    regulacion_iniciar();
    escenario_pulsar(BOTON_PARO);
    escenario_pulsar(BOTON_MARCHA);
}

double correr(bool con_planta, long long scans)
{
    en_marcha(con_planta);
    const auto t0 = std::chrono::steady_clock::now();
    for (long long k = 0; k < scans; ++k) {
        escaneo_regulacion();
        escaneo_inspeccion();
    }
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(datos_consultar_etapa_M1());
    planta_activar(false, diario_programa());
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(scans);
}

void paso(benchmark::State& estado)
{
    en_marcha(true);
    if (estado.range(0)) {
        planta_fallo avalancha;
        avalancha.tipo = FALLO_AVALANCHA;
        planta_inyectar(avalancha, diario_programa());
    }
    // The conveyor running and filled as the setting fills it.
    for (int k = 0; k < 2000; ++k) {
        escaneo_regulacion();
        escaneo_inspeccion();
    }
    for (auto _ : estado)
        planta_paso();
    estado.counters["azulejos"] = planta().num_azulejos;
    planta_activar(false, diario_programa());
}

void lado_a_lado(benchmark::State& estado)
{
    double manual = 0, planta_ns = 0;
    for (auto _ : estado) {
        manual += correr(false, kHora);
        planta_ns += correr(true, kHora);
    }
    const double n = static_cast<double>(estado.iterations());
    estado.counters["manual_ns_por_scan"] = manual / n;
    estado.counters["planta_ns_por_scan"] = planta_ns / n;
    estado.counters["la_planta_suma_ns"] = (planta_ns - manual) / n;
}

} // namespace

BENCHMARK(paso)->Arg(0)->Arg(1);
BENCHMARK(lado_a_lado)->Unit(benchmark::kMillisecond)->Iterations(20);
