// What the alarms add to a scan, side by side with the controller alone in
// the same run: the controller and the counts (what the scan ran before the
// alarms), then the whole scan (escaneo_regulacion), which evaluates the
// alarms after them. Two situations: the line idle with nothing in alarm,
// and a flood, every stage supervision marked and past its limit at once.

#include <benchmark/benchmark.h>

#include "alarmas.h"
#include "contadores.h"
#include "datos.h"
#include "diagramas.h"
#include "escaneo.h"
#include "reglas.h"
#include "regulacion.h"

namespace
{

// Line running in E1, every other chart waiting in its initial stage.
void linea_en_reposo()
{
    escenario_arranque_en_frio();
    alarmas_limites_por_omision();
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    escaneo_regulacion();
    datos_almacenar_marcha(MARCHA_OFF);
}

// Every supervised stage marked, with limits of one scan: the tile held at
// the inspection sensor closes the other charts' guard, so that nothing
// moves, and every stage supervision is raised.
void inundacion()
{
    linea_en_reposo();
    datos_almacenar_sensor_calidad(SENSOR_ON);
    for (int a = 0; a < ALARMAS_ETAPAS; ++a) {
        const alarma_definicion& d = alarmas_definicion(a);
        *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_MARCADA;
        alarmas_fijar_limite(a, 1);
    }
    escaneo_regulacion();
    escaneo_regulacion();
}

void contar_activas(benchmark::State& estado)
{
    int activas = 0;
    for (int a = 0; a < ALARMAS_NUM; ++a)
        activas += alarmas_activa(a);
    estado.counters["activas"] = activas;
}

void controlador_en_reposo(benchmark::State& estado)
{
    linea_en_reposo();
    for (auto _ : estado) {
        regulacion_evaluar_scan();
        contadores_escanear();
    }
}

void escaneo_en_reposo(benchmark::State& estado)
{
    linea_en_reposo();
    for (auto _ : estado)
        escaneo_regulacion();
    contar_activas(estado);
}

void controlador_en_inundacion(benchmark::State& estado)
{
    inundacion();
    for (auto _ : estado) {
        regulacion_evaluar_scan();
        contadores_escanear();
    }
}

void escaneo_en_inundacion(benchmark::State& estado)
{
    inundacion();
    for (auto _ : estado)
        escaneo_regulacion();
    contar_activas(estado);
}

// The flood coming and going: three scans an iteration, the stages entered,
// all 19 raised at once in the next scan, and all 19 returned in the third,
// each change of state told to an observer, as a window would be told.
struct Oyente final : alarmas_observador {
    int cambios = 0;
    void cambio(int, alarma_estado, alarma_estado, const std::string&) override { ++cambios; }
};

void marcar_supervisadas(int marca)
{
    for (int a = 0; a < ALARMAS_ETAPAS; ++a) {
        const alarma_definicion& d = alarmas_definicion(a);
        *diagramas[d.diagrama].etapas[d.etapa].marca = marca;
    }
}

template <void (*escanear)()>
void inundacion_que_va_y_viene(benchmark::State& estado)
{
    inundacion();
    Oyente oyente;
    alarmas_fijar_observador(&oyente);
    for (auto _ : estado) {
        marcar_supervisadas(ETP_MARCADA);
        escanear();
        escanear();
        marcar_supervisadas(ETP_NO_MARCADA);
        escanear();
    }
    alarmas_fijar_observador(nullptr);
    estado.counters["cambios_por_iteracion"] =
        benchmark::Counter(oyente.cambios, benchmark::Counter::kAvgIterations);
}

void solo_controlador()
{
    regulacion_evaluar_scan();
    contadores_escanear();
}

// The alarms' evaluation alone, in both situations.
void alarmas_en_reposo(benchmark::State& estado)
{
    linea_en_reposo();
    for (auto _ : estado)
        alarmas_evaluar(escaneo_actual(), static_cast<long long>(escaneo_ahora()));
    contar_activas(estado);
}

void alarmas_en_inundacion(benchmark::State& estado)
{
    inundacion();
    for (auto _ : estado)
        alarmas_evaluar(escaneo_actual(), static_cast<long long>(escaneo_ahora()));
    contar_activas(estado);
}

} // namespace

BENCHMARK(controlador_en_reposo);
BENCHMARK(escaneo_en_reposo);
BENCHMARK(alarmas_en_reposo);
BENCHMARK(controlador_en_inundacion);
BENCHMARK(escaneo_en_inundacion);
BENCHMARK(alarmas_en_inundacion);
BENCHMARK(inundacion_que_va_y_viene<solo_controlador>)->Name("controlador_inundacion_que_va_y_viene");
BENCHMARK(inundacion_que_va_y_viene<escaneo_regulacion>)->Name("escaneo_inundacion_que_va_y_viene");
