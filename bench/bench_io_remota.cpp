// The remote I/O's exchange per scan on loopback, against ziral's own server
// in external-controller mode (the two-ziral set-up, the default map: function
// 15 of the 15 actuators, 2 of the 21 sensors, 4 of calidad), beside a bare
// libmodbus client doing the same three transactions in the same run.
//
// intercambio_ziral: each iteration is one scan's hand-over: the outputs
//   given to the client's thread, and the wait (a busy look, so that the
//   benchmark's own wake-up is not counted) until its exchange is back.
//   Counters: p50_us and p99_us of that whole hand-over, and rt_p50_us,
//   rt_p99_us of the exchange itself as the client times it (what the
//   ENLACE_IO alarm compares with the period).
// libmodbus_solo: the three transactions back to back on one connection;
//   p50_us, p99_us.
// periodo_bajo_enlace/1: 300 scans at a 10 ms period on the scan's deadline
//   arithmetic, the client as the I/O image: the overruns (desbordes), the
//   latest start (peor_us), and the scan's own cost with the image (p50_us,
//   p99_us).
//   periodo_bajo_enlace/0 is the same loop with no I/O image, its yardstick
//   in the same run: the scan never waits for the network.

#include <benchmark/benchmark.h>

#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "cadencia.h"
#include "cliente_io.h"
#include "controlador.h"
#include "escaneo.h"
#include "mapa_modbus.h"
#include "reglas.h"
#include "regulacion.h"
#include "servidor_modbus.h"

namespace {

using Reloj = std::chrono::steady_clock;

double us(Reloj::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// ziral's server in external mode, its snapshot published once.
std::unique_ptr<ServidorModbus> servidor_externo()
{
    ServidorModbus::Ajustes a;
    a.puerto = 0;
    auto s = std::make_unique<ServidorModbus>(a);
    std::string error;
    if (!s->iniciar(error))
        return nullptr;
    controlador_usar(CONTROLADOR_EXTERNO);
    InstantaneaModbus f{};
    mapa_tomar_instantanea(f, {0, 0, 0, 0, 0}, 1, false);
    s->publicar(f);
    controlador_usar(CONTROLADOR_DIAGRAMAS);
    return s;
}

void intercambio_ziral(benchmark::State& state)
{
    escenario_arranque_en_frio();
    auto servidor = servidor_externo();
    if (!servidor) {
        state.SkipWithError("no server");
        return;
    }
    ClienteIO::Ajustes a;
    a.puerto = servidor->puerto();
    ClienteIO cliente(a);
    std::string error;
    cliente.iniciar(error);
    cliente.dar_salidas();
    if (!cliente.esperar_intercambios(1, 5000)) {
        state.SkipWithError("the client did not link");
        return;
    }
    std::vector<double> total, rt;
    for (auto _ : state) {
        const std::uint64_t n = cliente.intercambios();
        const auto t0 = Reloj::now();
        cliente.dar_salidas();
        // The scan would look at its next start; here the loop looks at
        // once, so that its own wake-up is not counted.
        while (cliente.intercambios() == n && Reloj::now() - t0 < std::chrono::seconds(5))
            ;
        total.push_back(us(Reloj::now() - t0));
        rt.push_back(double(cliente.ultima_ida_vuelta_ns()) / 1000);
        // The server's queue of writes, as a scan would empty it.
        servidor->tomar_escrituras();
    }
    state.counters["p50_us"] = percentil(total, 0.5);
    state.counters["p99_us"] = percentil(total, 0.99);
    state.counters["rt_p50_us"] = percentil(rt, 0.5);
    state.counters["rt_p99_us"] = percentil(rt, 0.99);
    state.counters["transacciones"] = double(cliente.transacciones());
    cliente.detener();
}

void libmodbus_solo(benchmark::State& state)
{
    escenario_arranque_en_frio();
    auto servidor = servidor_externo();
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", servidor ? servidor->puerto() : 1);
    if (!servidor || modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot connect");
        modbus_free(ctx);
        return;
    }
    uint8_t salidas[MAPA_ACTUADORES] = {}, sensores[MAPA_SENSORES];
    uint16_t calidad;
    std::vector<double> total;
    for (auto _ : state) {
        const auto t0 = Reloj::now();
        const bool ok = modbus_write_bits(ctx, MAPA_EXTERNO, MAPA_ACTUADORES, salidas) > 0 &&
                        modbus_read_input_bits(ctx, MAPA_EXTERNO, MAPA_SENSORES, sensores) > 0 &&
                        modbus_read_input_registers(ctx, 0, 1, &calidad) > 0;
        total.push_back(us(Reloj::now() - t0));
        if (!ok) {
            state.SkipWithError("a transaction failed");
            break;
        }
        servidor->tomar_escrituras();
    }
    state.counters["p50_us"] = percentil(total, 0.5);
    state.counters["p99_us"] = percentil(total, 0.99);
    modbus_close(ctx);
    modbus_free(ctx);
}

void periodo_bajo_enlace(benchmark::State& state)
{
    constexpr int kScans = 300;
    constexpr double kPeriodoMs = 10;
    for (auto _ : state) {
        escenario_arranque_en_frio();
        regulacion_iniciar();
        escenario_pulsar(BOTON_PARO);
        escenario_pulsar(BOTON_MARCHA);
        auto servidor = servidor_externo();
        ClienteIO::Ajustes a;
        a.puerto = servidor->puerto();
        a.periodo_ms = kPeriodoMs;
        ClienteIO cliente(a);
        std::string error;
        const bool con_enlace = state.range(0) != 0;
        if (con_enlace) {
            cliente.iniciar(error);
            controlador_fijar_imagen(&cliente);
        }
        Cadencia cadencia(kPeriodoMs);
        std::vector<double> coste;
        for (int k = 0; k < kScans; ++k) {
            for (cadencia_ns w; (w = cadencia.espera()) > 0;)
                std::this_thread::sleep_for(std::chrono::nanoseconds(w));
            cadencia.empezar();
            const auto t0 = Reloj::now();
            escaneo_ejecutar();
            coste.push_back(us(Reloj::now() - t0));
            servidor->tomar_escrituras();
        }
        controlador_fijar_imagen(nullptr);
        state.counters["desbordes"] = double(cadencia.total().desbordes);
        state.counters["saltados"] = double(cadencia.total().saltados);
        state.counters["peor_us"] = double(cadencia.total().peor_ns) / 1000;
        state.counters["p50_us"] = percentil(coste, 0.5);
        state.counters["p99_us"] = percentil(coste, 0.99);
        state.counters["enlazado"] = cliente.enlazado() ? 1 : 0;
        state.counters["intercambios"] = double(cliente.intercambios());
        cliente.detener();
    }
}

} // namespace

BENCHMARK(intercambio_ziral)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(libmodbus_solo)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(periodo_bajo_enlace)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
