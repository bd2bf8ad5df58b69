// Cost of one scan of the main window (controller, quality inspection and
// the view update with its pictures read from ./img), with the machine idle
// and at its busiest, with and without the Grafcet window open, with the
// journal on and off, under an alarm flood, in plant mode with the line
// running by itself, and of one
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
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/etapas.h"
#include "alarmas.h"
#include "configdialog.h"
#include "contadores.h"
#include "controltiempo.h"
#include "ventanagrafcet.h"
#include "datos.h"
#include "diagramas.h"
#include "diario.h"
#include "escaneo.h"
#include "mainwindow.h"
#include "planta.h"
#include "regulacion.h"
#include "simTDdialog.h"
#include "vistasupervision.h"
#include "ventanas_banco.h"

MainWindow* principal;
TarjetaDatos* td;
configDialog* config;

namespace {

// Times each call of f, after an untimed call of preparar, feeds it to the
// benchmark as manual time and adds the percentiles.
template <typename P, typename F>
void medir(benchmark::State& state, P&& preparar, F&& f)
{
    std::vector<double> us;
    for (auto _ : state) {
        preparar();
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

template <typename F>
void medir(benchmark::State& state, F&& f)
{
    medir(state, [] {}, f);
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

// The same scan as the window runs it at rest: after 100 ms of sleep and
// other programs, the caches hold nothing of it. Before each timed scan the
// caches are filled with something else.
void enfriar()
{
    static std::vector<unsigned char> otra_cosa(4u << 20);
    for (std::size_t i = 0; i < otra_cosa.size(); i += 64)
        ++otra_cosa[i];
    benchmark::DoNotOptimize(otra_cosa.data());
}

void BM_barrido_reposo_frio(benchmark::State& state)
{
    maquinaEnReposo();
    medir(state, enfriar, [] { principal->mainwindow_timerActualizar(); });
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

// A two-valued input by name; ON is 0 for every one.
void poner(const std::string& senal, bool on)
{
    datos_almacenar(datos_buscar_celda(senal.c_str()), on ? 0 : 1);
}

// The plant around the running line, one step before each scan: a tile
// every 2 s, its grade drawn in turn (first, second, third, discard), the
// inspection sensor, then the sensors of the stations meant for that grade
// (of a pair of stackers, the second takes it only while the first one's
// pile is full); and every minute each full stacker taken down and up again
// and its pile carried to the end of the outfeed.
struct Planta {
    static constexpr int kCadaPieza = 20, kCadaDescarga = 600;  // scans
    long long t = 0;
    int pieza = 0;

    void paso()
    {
        static const char* const kSensores[4][2] = {{"fc1", "fc2"}, {"fc3", "fc4"}, {"fc5", "fc6"}, {"fc7", "fc7"}};
        static const int kGrados[4] = {CALIDAD_1, CALIDAD_2, CALIDAD_3, DESCARTE};
        ++t;
        const int g = pieza % 4;
        switch (t % kCadaPieza) {
        case 0:
            escaneo_imponer_calidad(kGrados[g]);
            poner("sensor_calidad", true);
            break;
        case 3: poner("sensor_calidad", false); break;
        case 6:
        case 9:
            for (const char* sensor : kSensores[g])
                poner(sensor, t % kCadaPieza == 6);
            pieza += t % kCadaPieza == 9;
            break;
        }
        const long long d = t % kCadaDescarga;
        for (int n = 1; n <= 6; ++n) {
            const std::string abajo = "fc1" + std::to_string(n), arriba = "fc2" + std::to_string(n);
            if (d == 1 || d == 31)
                poner(arriba, d == 31);
            if (d == 11 || d == 21)
                poner(abajo, d == 11);
        }
        if (d == 41 || d == 45)
            poner("fc17", d == 41);
    }
};

// The line making tiles, scan and repaint, with the journal off (0) or
// writing to a file in /tmp (1): the scan hands its events to the writer
// and never waits for the disk.
void BM_barrido_produciendo(benchmark::State& state)
{
    const bool con_diario = state.range(0) != 0;
    char plantilla[] = "/tmp/bench_vista-XXXXXX";
    const char* carpeta = con_diario ? mkdtemp(plantilla) : nullptr;
    const std::string fichero = carpeta ? std::string(carpeta) + "/diario.sqlite" : std::string();
    if (con_diario && (!carpeta || !diario_abrir(fichero).empty())) {
        state.SkipWithError("the journal could not be opened in /tmp");
        return;
    }
    maquinaEnReposo();
    // A push lasts a second of the virtual clock, ten scans, as in a
    // recording; on the calendar's it would last thousands of these scans.
    escaneo_usar_virtual();
    for (int n = 1; n <= 6; ++n)
        poner("fc2" + std::to_string(n), true);  // every stacker up
    principal->show();
    QCoreApplication::processEvents();
    const int total = contadores_buscar("num_TOTAL");
    const int antes = contadores_valor(total);
    Planta planta;
    medir(state, [&planta] { planta.paso(); }, [] {
        principal->mainwindow_timerActualizar();
        QCoreApplication::processEvents();
    });
    const int piezas = contadores_valor(total) - antes;
    state.counters["tiles"] = piezas;
    principal->hide();
    escaneo_imponer_calidad(-1);
    escaneo_usar_calendario();
    if (con_diario) {
        const diario_cifras c = diario_medidas();
        diario_cerrar();
        state.counters["journaled"] = double(c.escritos);
        for (const char* resto : {"", "-wal", "-shm"})
            unlink((fichero + resto).c_str());
        rmdir(carpeta);
    }
    if (piezas < planta.pieza / 2)
        state.SkipWithError("the line took fewer than half the tiles it was given");
}

// Every stage supervision in alarm at once: the supervised stages marked
// (the inspection point with its tile, each stacker going down and up, the
// outfeed with each pile), every switch they wait for OFF and the motions
// held mid-way so that none arrives.
std::vector<int> alarmas_de_etapa()
{
    std::vector<int> r;
    for (int a = 0; a < ALARMAS_NUM; ++a)
        if (alarmas_definicion(a).tipo == ALARMA_ETAPA)
            r.push_back(a);
    return r;
}

void marcar_supervisadas(bool marcar)
{
    for (int a : alarmas_de_etapa()) {
        const alarma_definicion& d = alarmas_definicion(a);
        *diagramas[d.diagrama].etapas[d.etapa].marca = marcar ? ETP_MARCADA : ETP_NO_MARCADA;
    }
}

void nada_llega()
{
    aMitadDeCamino();
    for (int n = 1; n <= 6; ++n) {
        poner("fc1" + std::to_string(n), false);
        poner("fc2" + std::to_string(n), false);
    }
    poner("fc17", false);
    for (int n = 0; n < 6; ++n)
        kRegistros[n](kApiladores[n]->inicial + 3);
    datos_almacenar_sensor_calidad(SENSOR_ON);
}

bool todas_activas()
{
    for (int a : alarmas_de_etapa())
        if (!alarmas_activa(a))
            return false;
    return true;
}

// With the banner and the Grafcet window open on every chart, fitted so that
// every frame is in view: the scans once every supervision is in alarm (0;
// the tile held at the inspection point draws a grade at every scan, which
// the view and the charts' literals show), or the scan in which all of them
// are raised together, with the banner, the alarms' history and the
// nineteen frames following it (1; each limit set to one scan, and between
// two of them, untimed, every stage left, its alarm returned, and entered
// again).
void BM_barrido_avalancha(benchmark::State& state)
{
    const bool subida = state.range(0) != 0;
    maquinaOcupada();
    principal->show();
    VentanaGrafcet* grafcet = principal->tiempo().grafcet();
    grafcet->ventanagrafcet_mostrar(-1);
    grafcet->show();
    grafcet->ventanagrafcet_ajustar();  // every frame in view
    alarmas_reiniciar();
    if (subida)
        for (int a : alarmas_de_etapa())
            alarmas_fijar_limite(a, 1);
    marcar_supervisadas(true);
    int limite = 0;
    for (int a : alarmas_de_etapa())
        limite = std::max(limite, alarmas_definicion(a).limite);
    for (int i = 0; i <= limite; ++i) {
        nada_llega();
        principal->mainwindow_timerActualizar();
    }
    QCoreApplication::processEvents();
    bool siempre = todas_activas();
    const auto escanear = [&siempre] {
        nada_llega();
        principal->mainwindow_timerActualizar();
        QCoreApplication::processEvents();
        siempre = siempre && todas_activas();
    };
    if (subida) {
        // Untimed: every stage left, its alarm returned and its frame gone
        // from the screen; every stage entered again, held one scan. The
        // scan timed raises them all.
        medir(state, [] {
            marcar_supervisadas(false);
            nada_llega();
            principal->mainwindow_timerActualizar();
            QCoreApplication::processEvents();
            marcar_supervisadas(true);
            nada_llega();
            principal->mainwindow_timerActualizar();
            QCoreApplication::processEvents();
        }, [&siempre] {
            const bool antes = todas_activas();
            nada_llega();
            principal->mainwindow_timerActualizar();
            QCoreApplication::processEvents();
            siempre = siempre && !antes && todas_activas();
        });
    } else {
        medir(state, escanear);
    }
    grafcet->ventanagrafcet_tamano_real();
    grafcet->hide();
    principal->hide();
    marcar_supervisadas(false);
    alarmas_limites_por_omision();
    alarmas_reiniciar();
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    if (!siempre)
        state.SkipWithError("not every stage supervision was in alarm at every timed scan");
}

// Plant mode, the line running by itself: the plant playing every line, a
// tile every 500 scans (1.2 a minute, twice the default) so that the
// conveyor carries two at times and the stackers and the outfeed move; scan
// and repaint, once the line has filled.
void BM_barrido_planta(benchmark::State& state)
{
    // Start, PARO released and MARCHA as the operator gives them.
    datos_inicializar();
    principal->parar();
    principal->arrancar();
    principal->pulsar(BOTON_PARO);
    principal->pulsar(BOTON_MARCHA);
    escaneo_usar_virtual();
    planta_reiniciar();
    planta_fijar_ajuste(PLANTA_CADENCIA, 12);
    planta_activar(true, diario_programa());
    principal->vista().cambio_de_modo();
    principal->show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 3000; ++i)
        principal->mainwindow_timerActualizar();
    const planta_cifras antes = planta().cifras;
    int en_cinta = 0;
    medir(state, [&en_cinta] {
        principal->mainwindow_timerActualizar();
        QCoreApplication::processEvents();
        en_cinta = std::max(en_cinta, planta().num_azulejos);
    });
    const planta_cifras& c = planta().cifras;
    const long long tomados = c.apilados + c.descartados - antes.apilados - antes.descartados;
    state.counters["tiles"] = double(tomados);
    state.counters["most_on_conveyor"] = en_cinta;
    principal->hide();
    planta_activar(false, diario_programa());
    planta_ajustes_por_omision();
    planta_reiniciar();
    principal->vista().cambio_de_modo();
    escaneo_usar_calendario();
    // Google Benchmark's first short runs see no tile through.
    if (state.iterations() >= 5000 && (tomados == 0 || en_cinta < 2))
        state.SkipWithError(("the plant's line took " + std::to_string(tomados) + " tiles, at most "
                             + std::to_string(en_cinta) + " on the conveyor at once")
                                .c_str());
}

void BM_panel_refresco(benchmark::State& state)
{
    maquinaEnReposo();
    medir(state, [] { td->simTDdialog_timerActualizar(); });
}

}  // namespace

BENCHMARK(BM_barrido_reposo)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_reposo_frio)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_ocupado)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_ocupado_y_pintado)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_ocupado_con_grafcet)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_cambiante)->UseManualTime()->Unit(benchmark::kMicrosecond);
// -1 every chart, 0 M1 alone.
BENCHMARK(BM_barrido_cambiante_con_grafcet)->Arg(-1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
// 0 the journal off, 1 on.
BENCHMARK(BM_barrido_produciendo)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// 0 every supervision in alarm, 1 all of them raised in the scan measured.
BENCHMARK(BM_barrido_avalancha)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_barrido_planta)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_panel_refresco)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return ventanas_banco_correr(argc, argv, "bench_vista");
}
