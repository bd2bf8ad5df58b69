// One scan's controller evaluation (regulacion_evaluar_scan), the work the
// 100 ms scan timer does before it draws anything, with the real clock.
//
// Each case puts the charts back into its starting situation by hand at the
// top of every iteration (a few stores), then runs one scan.

#include <benchmark/benchmark.h>

#include "datos.h"
#include "regulacion.h"

namespace
{

// Line running in E1, every other chart waiting in its initial stage.
void linea_en_reposo()
{
    datos_inicializar();
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    regulacion_evaluar_scan();
    datos_almacenar_marcha(MARCHA_OFF);
}

void reposo(benchmark::State& estado)
{
    linea_en_reposo();
    for (auto _ : estado)
        regulacion_evaluar_scan();
    estado.counters["etapa_M1"] = datos_consultar_etapa_M1();
}

// The tile leaves the inspection point: E2 -> E0 -> E1 in one evaluation.
void m1_pieza_sale(benchmark::State& estado)
{
    linea_en_reposo();
    datos_almacenar_marcha(MARCHA_ON);
    for (auto _ : estado) {
        E1 = ETP_NO_MARCADA;
        E2 = ETP_MARCADA;
        regulacion_evaluar_scan();
    }
    estado.counters["etapa_M1"] = datos_consultar_etapa_M1();
}

// Stacker 1 reaches its lower switch with the upper one still ON:
// E13 -> E14 -> E15 -> E10 in one evaluation.
void apilador_baja_y_sube(benchmark::State& estado)
{
    linea_en_reposo();
    datos_almacenar_fc11(FC11_ON);
    for (auto _ : estado) {
        E10 = ETP_NO_MARCADA;
        E13 = ETP_MARCADA;
        regulacion_evaluar_scan();
    }
    estado.counters["etapa_APL1"] = datos_consultar_etapa_APL1();
}

// All six stackers at once, and M1 passing through E0 in the same scan.
void todos_los_apiladores(benchmark::State& estado)
{
    linea_en_reposo();
    datos_almacenar_marcha(MARCHA_ON);
    datos_almacenar_fc11(FC11_ON);
    datos_almacenar_fc12(FC12_ON);
    datos_almacenar_fc13(FC13_ON);
    datos_almacenar_fc14(FC14_ON);
    datos_almacenar_fc15(FC15_ON);
    datos_almacenar_fc16(FC16_ON);
    for (auto _ : estado) {
        E1 = ETP_NO_MARCADA;
        E2 = ETP_MARCADA;
        E10 = E20 = E30 = E40 = E50 = E60 = ETP_NO_MARCADA;
        E13 = E23 = E33 = E43 = E53 = E63 = ETP_MARCADA;
        regulacion_evaluar_scan();
    }
}

// M2 sees stacker 1 in its travel-up stage and starts the conveyor.
void m2_arranca(benchmark::State& estado)
{
    linea_en_reposo();
    datos_almacenar_etapa_APL1(14);
    for (auto _ : estado) {
        E101 = ETP_NO_MARCADA;
        E100 = ETP_MARCADA;
        datos_almacenar_motor2(M2_OFF);
        regulacion_evaluar_scan();
    }
    estado.counters["etapa_M2"] = datos_consultar_etapa_M2();
}

// fc17 stops the conveyor.
void m2_para(benchmark::State& estado)
{
    linea_en_reposo();
    datos_almacenar_fc17(FC17_ON);
    for (auto _ : estado) {
        E100 = ETP_NO_MARCADA;
        E101 = ETP_MARCADA;
        regulacion_evaluar_scan();
    }
    estado.counters["etapa_M2"] = datos_consultar_etapa_M2();
}

// Start and stop in the same evaluation: fc17 already ON while stacker 6
// waits in its travel-up stage.
void m2_arranca_y_para(benchmark::State& estado)
{
    linea_en_reposo();
    datos_almacenar_fc17(FC17_ON);
    datos_almacenar_etapa_APL6(64);
    for (auto _ : estado)
        regulacion_evaluar_scan();
    estado.counters["etapa_M2"] = datos_consultar_etapa_M2();
}

} // namespace

BENCHMARK(reposo);
BENCHMARK(m1_pieza_sale);
BENCHMARK(apilador_baja_y_sube);
BENCHMARK(todos_los_apiladores);
BENCHMARK(m2_arranca);
BENCHMARK(m2_para);
BENCHMARK(m2_arranca_y_para);
