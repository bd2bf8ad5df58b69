// Cost of one scan of the main window (controller, quality inspection and
// the view update with its pictures read from ./img), with the machine idle
// and at its busiest, with and without the Grafcet window open, and of one
// refresh of the DAQ card panel. Run from the
// source tree, where img/ is; the offscreen platform is used unless another
// is asked for.
//
// Besides Google Benchmark's mean, each benchmark reports the 50th and 99th
// percentiles and the maximum of the single calls, in microseconds.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../tests/etapas.h"
#include "configdialog.h"
#include "controltiempo.h"
#include "ventanagrafcet.h"
#include "datos.h"
#include "mainwindow.h"
#include "regulacion.h"
#include "simTDdialog.h"
#include "vistasupervision.h"

MainWindow* principal;
TarjetaDatos* td;
configDialog* config;

namespace {

// Times each call of f, feeds it to the benchmark as manual time and adds
// the percentiles.
template <typename F>
void medir(benchmark::State& state, F&& f)
{
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
    }
    std::sort(us.begin(), us.end());
    auto percentil = [&](double p) { return us[std::size_t(p * double(us.size() - 1))]; };
    state.counters["p50_us"] = percentil(0.50);
    state.counters["p99_us"] = percentil(0.99);
    state.counters["max_us"] = us.back();
}

// The line running with nothing on it: Start, PARO released, MARCHA.
void maquinaEnReposo()
{
    datos_inicializar();
    regulacion_iniciar();
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    principal->mainwindow_timerActualizar();
}

const Grafico* const kApiladores[] = {&graficos[G_APL1], &graficos[G_APL2], &graficos[G_APL3],
                                      &graficos[G_APL4], &graficos[G_APL5], &graficos[G_APL6]};
void (*const kRegistros[])(int) = {datos_almacenar_etapa_APL1, datos_almacenar_etapa_APL2,
                                   datos_almacenar_etapa_APL3, datos_almacenar_etapa_APL4,
                                   datos_almacenar_etapa_APL5, datos_almacenar_etapa_APL6};
void (*const kContadores[])(int) = {datos_almacenar_cnt1, datos_almacenar_cnt2,
                                    datos_almacenar_cnt3, datos_almacenar_cnt4,
                                    datos_almacenar_cnt5, datos_almacenar_cnt6};
int EstadoAnimacion::* const kAPL[] = {&EstadoAnimacion::APL1, &EstadoAnimacion::APL2, &EstadoAnimacion::APL3,
                                      &EstadoAnimacion::APL4, &EstadoAnimacion::APL5, &EstadoAnimacion::APL6};
int EstadoAnimacion::* const kY[] = {&EstadoAnimacion::Yapilador1, &EstadoAnimacion::Yapilador2,
                                    &EstadoAnimacion::Yapilador3, &EstadoAnimacion::Yapilador4,
                                    &EstadoAnimacion::Yapilador5, &EstadoAnimacion::Yapilador6};

EstadoAnimacion& animacion() { return principal->vista().estado(); }

// The busiest moment: all six stackers going down with full piles, the
// outfeed conveyor carrying stacker 1's pile, a tile travelling, every
// pusher out and every lamp lit but those that would stop a motion.
void maquinaOcupada()
{
    maquinaEnReposo();
    for (int n = 0; n < 6; ++n) {
        const int bajada = kApiladores[n]->inicial + 3;
        marcar_solo(*kApiladores[n], bajada);
        kRegistros[n](bajada);
        kContadores[n](10);
    }
    marcar_solo(graficos[G_M2], 101);
    datos_almacenar_etapa_M2(101);
    datos_almacenar_motor2(M2_ON);
    datos_almacenar_motor11(M11_ON);
    datos_almacenar_motor12(M12_ON);
    datos_almacenar_motor13(M13_ON);
    datos_almacenar_motor14(M14_ON);
    datos_almacenar_motor15(M15_ON);
    datos_almacenar_motor16(M16_ON);
    datos_almacenar_ext1(EXT1_ON);
    datos_almacenar_ext2(EXT2_ON);
    datos_almacenar_ext3(EXT3_ON);
    datos_almacenar_ext4(EXT4_ON);
    datos_almacenar_ext5(EXT5_ON);
    datos_almacenar_ext6(EXT6_ON);
    datos_almacenar_ext7(EXT7_ON);
    datos_almacenar_fc1(FC1_ON);
    datos_almacenar_fc2(FC2_ON);
    datos_almacenar_fc3(FC3_ON);
    datos_almacenar_fc4(FC4_ON);
    datos_almacenar_fc5(FC5_ON);
    datos_almacenar_fc6(FC6_ON);
    datos_almacenar_fc7(FC7_ON);
    animacion().mov_azulejo = 1;
    principal->mainwindow_timerActualizar();  // puts the pile on the outfeed conveyor
}

// Keeps every motion mid-way, so that each scan moves everything.
void aMitadDeCamino()
{
    for (int n = 0; n < 6; ++n) {
        animacion().*kAPL[n] = 26;
        animacion().*kY[n] = 120;
    }
    animacion().PILA1 = 200;
    animacion().Xpila1 = 297;
    animacion().Xazulejo = 400;
}

void BM_barrido_reposo(benchmark::State& state)
{
    maquinaEnReposo();
    medir(state, [] { principal->mainwindow_timerActualizar(); });
}

void BM_barrido_ocupado(benchmark::State& state)
{
    maquinaOcupada();
    medir(state, [] {
        aMitadDeCamino();
        principal->mainwindow_timerActualizar();
    });
    bool todoEnMarcha = animacion().Xpila1 == 299 && principal->vista().elementos().img_pila_azulejosM2->isVisible();
    for (int EstadoAnimacion::*y : kY)
        todoEnMarcha = todoEnMarcha && animacion().*y == 121;
    if (!todoEnMarcha)
        state.SkipWithError("the stackers or the outfeed pile did not move");
}

// The scan and the repaint of the shown window that follows it.
void BM_barrido_ocupado_y_pintado(benchmark::State& state)
{
    maquinaOcupada();
    principal->show();
    QCoreApplication::processEvents();
    medir(state, [] {
        aMitadDeCamino();
        principal->mainwindow_timerActualizar();
        QCoreApplication::processEvents();
    });
    principal->hide();
}

// The same with the Grafcet window open on every chart, its chronogram
// under it: the scan feeds it and the repaint that follows paints it where
// it changed (here nothing does, the motions being held mid-way).
void BM_barrido_ocupado_con_grafcet(benchmark::State& state)
{
    maquinaOcupada();
    principal->show();
    principal->tiempo().grafcet()->show();
    QCoreApplication::processEvents();
    medir(state, [] {
        aMitadDeCamino();
        principal->mainwindow_timerActualizar();
        QCoreApplication::processEvents();
    });
    principal->tiempo().grafcet()->hide();
    principal->hide();
}

// The tile at the inspection point comes and goes at every scan, so M1
// fires at every scan; then the repaint.
void escaneoCambiante()
{
    datos_almacenar_sensor_calidad(datos_consultar_sensor_calidad() == SENSOR_ON ? SENSOR_OFF : SENSOR_ON);
    principal->mainwindow_timerActualizar();
    QCoreApplication::processEvents();
}

// That with the main window only: the baseline of the next one.
void BM_barrido_cambiante(benchmark::State& state)
{
    maquinaEnReposo();
    principal->show();
    QCoreApplication::processEvents();
    medir(state, escaneoCambiante);
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    principal->hide();
}

// The Grafcet window's worst case: the tile at the inspection point comes
// and goes at every scan, so M1 fires at every scan and its chart, the
// other charts' literals and the chronogram are repainted each time.
void BM_barrido_cambiante_con_grafcet(benchmark::State& state)
{
    maquinaEnReposo();
    principal->show();
    VentanaGrafcet* grafcet = principal->tiempo().grafcet();
    grafcet->ventanagrafcet_mostrar(static_cast<int>(state.range(0)));
    grafcet->show();
    QCoreApplication::processEvents();
    medir(state, escaneoCambiante);
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    grafcet->hide();
    principal->hide();
}

void BM_panel_refresco(benchmark::State& state)
{
    maquinaEnReposo();
    medir(state, [] { td->simTDdialog_timerActualizar(); });
}

}  // namespace

BENCHMARK(BM_barrido_reposo)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_ocupado)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_ocupado_y_pintado)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_ocupado_con_grafcet)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_cambiante)->UseManualTime()->Unit(benchmark::kMicrosecond);
// -1 every chart, 0 M1 alone.
BENCHMARK(BM_barrido_cambiante_con_grafcet)->Arg(-1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_panel_refresco)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    if (!QDir(QStringLiteral("img")).exists())
        std::fprintf(stderr, "bench_vista: no ./img here; the pictures will be empty\n");

    datos_inicializar();
    principal = new MainWindow(nullptr);
    td = new TarjetaDatos(nullptr);
    config = new configDialog(nullptr);
    principal->pausar(true);
    td->my_timer->stop();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete config;
    delete td;
    delete principal;
    return 0;
}
