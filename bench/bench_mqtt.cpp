// What the Sparkplug B edge node adds to a scan, side by side with the
// controller alone in the same run: the line idle (nothing changes, the
// node only checks the store's, the alarms' and the counts' change counts),
// and an input line toggled every scan (a batch of two metrics queued per
// scan). The node's broker is loopback port 1, where nobody listens, so its
// thread keeps trying to connect beside the scans, as with a dead broker,
// and the batches go to its backlog.

#include <benchmark/benchmark.h>

#include "datos.h"
#include "escaneo.h"
#include "nodo_sparkplug.h"
#include "reglas.h"
#include "regulacion.h"

namespace
{

// Line running in E1, every other chart waiting in its initial stage.
void linea_en_reposo()
{
    escenario_arranque_en_frio();
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    escaneo_regulacion();
    datos_almacenar_marcha(MARCHA_OFF);
    escaneo_regulacion();
}

NodoSparkplug::Ajustes ajustes_sin_broker()
{
    NodoSparkplug::Ajustes a;
    a.puerto = 1;  // tcpmux: nobody listens there, connects are refused
    a.nodo = "banco";
    return a;
}

void controlador_solo(benchmark::State& estado)
{
    linea_en_reposo();
    for (auto _ : estado)
        escaneo_regulacion();
}
BENCHMARK(controlador_solo);

void controlador_y_nodo(benchmark::State& estado)
{
    linea_en_reposo();
    NodoSparkplug nodo(ajustes_sin_broker());
    std::string error;
    if (!nodo.iniciar(error)) {
        estado.SkipWithError(error.c_str());
        return;
    }
    std::uint64_t k = 0;
    nodo.escanear(k, 0);  // the first reading, every metric
    for (auto _ : estado) {
        escaneo_regulacion();
        ++k;
        nodo.escanear(k, k * 100);
    }
    nodo.detener(0);
}
BENCHMARK(controlador_y_nodo);

// One input line toggled before each scan: the node reads the machine and
// queues a batch every scan.
void controlador_y_nodo_con_cambio(benchmark::State& estado)
{
    linea_en_reposo();
    NodoSparkplug::Ajustes a = ajustes_sin_broker();
    a.historico_ms = 1000;  // the backlog stays small however long the run
    NodoSparkplug nodo(a);
    std::string error;
    if (!nodo.iniciar(error)) {
        estado.SkipWithError(error.c_str());
        return;
    }
    std::uint64_t k = 0;
    nodo.escanear(k, 0);
    for (auto _ : estado) {
        datos_almacenar_fc26(k % 2 ? FC26_ON : FC26_OFF);
        escaneo_regulacion();
        ++k;
        nodo.escanear(k, k * 100);
    }
    estado.counters["lost"] = static_cast<double>(nodo.perdidos());
    nodo.detener(0);
}
BENCHMARK(controlador_y_nodo_con_cambio);

} // namespace

BENCHMARK_MAIN();
