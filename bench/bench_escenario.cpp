// A whole scenario run against its scans alone, in the same run.
//
// turno (turno.h): a shift of the plant written as a scenario: a tile every 2 s (its
// grade, the inspection sensor, the sensor of the stacker it is meant for),
// every stacker unloaded once a minute (its limit switches and the end of
// the outfeed) and an expectation every 10 s, about 10,000 statements an
// hour. The run parses the text and writes a VCD file, as ziral-escenario
// --vcd does. escaneos: the same number of scans of the controller and the
// inspection alone, the line in motion, no file and no trace. Both at 1, 4
// and 8 hours (36,000, 144,000 and 288,000 scans), to show linear growth.
// vigilancias: 100 `during 0 T expect` lines that hold all along, the whole
// run and the same scans with no statement side by side, so that what the checks cost shows
// as ns_por_comprobacion; at T = 1,000,000 s, the longest run, once.
// turno_planta: the 8-hour shift in plant mode (ziral-escenario --plant with
// a start, PARO, MARCHA and the end), with a VCD file, beside the same shift
// played by the input lines it made as set lines in manual mode (the same
// trace), one after the other in each iteration: the ratio of the two.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "datos.h"
#include "escaneo.h"
#include "escenario.h"
#include "planta.h"
#include "regulacion.h"
#include "traza.h"
#include "turno.h"

namespace
{

long long contar_lineas(const std::string& s)
{
    long long n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

const char* const kTraza = "/tmp/bench_escenario.vcd";

// Parse and run with a VCD file; returns the failures (none expected).
int correr_turno(const std::string& texto)
{
    const escenario_programa p = analizar_turno(texto);
    std::ofstream f(kTraza, std::ios::binary | std::ios::trunc);
    traza_vcd vcd(f);
    std::ostringstream salida;
    return escenario_ejecutar(p, salida, false, {&vcd});
}

void correr_escaneos(long long scans)
{
    escenario_arranque_en_frio();
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    for (long long k = 0; k < scans; ++k) {
        escaneo_regulacion();
        escaneo_inspeccion();
    }
    benchmark::DoNotOptimize(datos_consultar_etapa_M1());
}

void escaneos(benchmark::State& estado)
{
    const long long scans = estado.range(0);
    for (auto _ : estado)
        correr_escaneos(scans);
    estado.SetComplexityN(scans);
    estado.counters["ns_por_scan"] = benchmark::Counter(
        static_cast<double>(scans) * estado.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void turno_con_vcd(benchmark::State& estado)
{
    const long long scans = estado.range(0);
    const std::string texto = turno(scans);
    int fallos = 0;
    for (auto _ : estado)
        fallos = correr_turno(texto);
    estado.SetComplexityN(scans);
    estado.counters["sentencias"] = static_cast<double>(contar_lineas(texto) - 1);
    estado.counters["fallos"] = fallos;
    estado.counters["ns_por_scan"] = benchmark::Counter(
        static_cast<double>(scans) * estado.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::ifstream f(kTraza, std::ios::binary | std::ios::ate);
    estado.counters["vcd_bytes"] = static_cast<double>(f.tellg());
    std::remove(kTraza);
}

// Both, one after the other in each iteration: the ratio of the whole run to
// its scans alone, measured side by side.
void relacion(benchmark::State& estado)
{
    const long long scans = estado.range(0);
    const std::string texto = turno(scans);
    double solo = 0, todo = 0;
    for (auto _ : estado) {
        const auto t0 = std::chrono::steady_clock::now();
        correr_escaneos(scans);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(correr_turno(texto));
        const auto t2 = std::chrono::steady_clock::now();
        solo += std::chrono::duration<double>(t1 - t0).count();
        todo += std::chrono::duration<double>(t2 - t1).count();
    }
    estado.counters["escaneos_ms"] = 1000 * solo / estado.iterations();
    estado.counters["turno_ms"] = 1000 * todo / estado.iterations();
    estado.counters["relacion"] = todo / solo;
    std::remove(kTraza);
}

// The plant's shift, and the same shift as the set lines of the input lines
// it played.
struct TurnoPlanta {
    std::string planta, sets;
};

TurnoPlanta turno_planta(long long scans)
{
    const std::string marcha = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n";
    const std::string fin = "end " + tiempo(scans - 1) + "\n";
    TurnoPlanta t{"plant on\n" + marcha + fin, marcha};
    class Grabador final : public traza_escritor {
    public:
        explicit Grabador(std::string& s) : s(s) {}
        void escribir(long long k, const traza_muestra&) override
        {
            for (int c = 0; c < DATOS_NUM_BINARIAS; ++c) {
                const int v = datos_consultar(c);
                if (k > 0 && v != antes[c] && escenario_es_entrada(c))
                    s += "at " + tiempo(k) + " set " + datos_celdas[c].nombre + (v == DATOS_ON ? " ON\n" : " OFF\n");
                antes[c] = v;
            }
        }
        void terminar(long long) override {}

    private:
        std::string& s;
        int antes[DATOS_NUM_BINARIAS] = {};
    } grabador(t.sets);
    std::istringstream entrada(t.planta);
    escenario_programa p;
    std::vector<std::string> errores;
    escenario_analizar("planta.esc", entrada, p, errores);
    std::ostringstream salida;
    escenario_ejecutar(p, salida, false, {&grabador});
    planta_activar(false, diario_programa());
    t.sets += fin;
    return t;
}

void turno_planta(benchmark::State& estado)
{
    const long long scans = estado.range(0);
    const TurnoPlanta t = turno_planta(scans);
    double con_planta = 0, con_sets = 0;
    for (auto _ : estado) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(correr_turno(t.planta));
        planta_activar(false, diario_programa());
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(correr_turno(t.sets));
        const auto t2 = std::chrono::steady_clock::now();
        con_planta += std::chrono::duration<double>(t1 - t0).count();
        con_sets += std::chrono::duration<double>(t2 - t1).count();
    }
    estado.counters["sentencias_set"] = static_cast<double>(contar_lineas(t.sets) - 1);
    estado.counters["planta_ms"] = 1000 * con_planta / estado.iterations();
    estado.counters["sets_ms"] = 1000 * con_sets / estado.iterations();
    estado.counters["relacion"] = con_planta / con_sets;
    std::remove(kTraza);
}

// 100 checks after every scan, each holding, over a run of T s.
void vigilancias(benchmark::State& estado)
{
    constexpr int kLineas = 100;
    const long long segundos = estado.range(0);
    std::string texto;
    for (int i = 0; i < kLineas; ++i)
        texto += "during 0 " + std::to_string(segundos) + " expect cnt" + std::to_string(i % 6 + 1) + " <= 9\n";
    std::istringstream entrada(texto);
    escenario_programa p;
    std::vector<std::string> errores;
    if (!escenario_analizar("vigilancias.esc", entrada, p, errores))
        std::abort();
    escenario_programa vacio;
    vacio.fin = p.fin;
    double solo = 0, todo = 0;
    int aprobadas = 0;
    for (auto _ : estado) {
        std::ostringstream salida;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(escenario_ejecutar(vacio, salida, false, {}));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(escenario_ejecutar(p, salida, false, {}, &aprobadas));
        const auto t2 = std::chrono::steady_clock::now();
        solo += std::chrono::duration<double>(t1 - t0).count();
        todo += std::chrono::duration<double>(t2 - t1).count();
    }
    const double comprobaciones = static_cast<double>(kLineas) * static_cast<double>(p.fin + 1);
    estado.counters["aprobadas"] = aprobadas;
    estado.counters["escaneos_s"] = solo / estado.iterations();
    estado.counters["corrida_s"] = todo / estado.iterations();
    estado.counters["ns_por_comprobacion"] = 1e9 * (todo - solo) / estado.iterations() / comprobaciones;
}

constexpr long long kHora = 36000;

} // namespace

BENCHMARK(escaneos)->Arg(kHora)->Arg(4 * kHora)->Arg(8 * kHora)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(turno_con_vcd)->Arg(kHora)->Arg(4 * kHora)->Arg(8 * kHora)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(relacion)->Arg(8 * kHora)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(turno_planta)->Arg(8 * kHora)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(vigilancias)->Arg(kHora / 10)->Arg(ESCENARIO_MAX_SEGUNDOS)->Unit(benchmark::kMillisecond)->Iterations(1);
