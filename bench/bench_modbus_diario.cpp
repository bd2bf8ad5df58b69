// A Modbus client writing 21 coils per request (function 15) as fast as it
// can while the main window scans at 1x (100 ms) or 8x (12.5 ms), the
// journal on: how many of the requests the journal kept, and what the scan
// costs while it applies them. Each timed call is one scan; between scans
// the window sleeps to the next deadline, as its timer would. Run from the
// source tree, where img/ is; the offscreen platform is used unless another
// is asked for.
//
// Counters: requests (acknowledged by the server), coils (written by them),
// rows (the journal's modbus input rows), kept_pct (requests whose every
// coil the journal holds: rows per request, 1 for one row each, 21 for one
// per coil), and the scan's p50, p99 and maximum in microseconds.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>

#include <modbus.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "datos.h"
#include "diario.h"
#include "enlace_modbus.h"
#include "mainwindow.h"
#include "servidor_modbus.h"
#include "simTDdialog.h"
#include "ventanas_banco.h"

MainWindow* principal;
TarjetaDatos* td;
configDialog* config;

namespace {

using Reloj = std::chrono::steady_clock;
constexpr int kBobinas = 21;

long long contar(const std::string& fichero, const char* sql)
{
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(fichero.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Writes the 21 coils, alternating patterns, until told to stop: the
// requests the server acknowledged.
void inundar(int puerto, const std::atomic<bool>& seguir, std::atomic<long long>& aceptadas)
{
    modbus_t* m = modbus_new_tcp("127.0.0.1", puerto);
    if (!m || modbus_connect(m) != 0) {
        modbus_free(m);
        return;
    }
    uint8_t bits[kBobinas];
    for (long long k = 0; seguir.load(std::memory_order_relaxed); ++k) {
        for (int i = 0; i < kBobinas; ++i)
            bits[i] = uint8_t(((k >> (i % 8)) ^ i) & 1);
        if (modbus_write_bits(m, 0, kBobinas, bits) == kBobinas)
            aceptadas.fetch_add(1, std::memory_order_relaxed);
    }
    modbus_close(m);
    modbus_free(m);
}

void BM_inundacion_fc15(benchmark::State& state)
{
    const auto periodo = std::chrono::microseconds(state.range(0));
    char plantilla[] = "/tmp/bench_modbus_diario-XXXXXX";
    const char* carpeta = mkdtemp(plantilla);
    const std::string fichero = carpeta ? std::string(carpeta) + "/diario.sqlite" : std::string();
    if (!carpeta || !diario_abrir(fichero).empty()) {
        state.SkipWithError("the journal could not be opened in /tmp");
        return;
    }
    ServidorModbus::Ajustes ajustes;
    ajustes.puerto = 0;
    auto servidor = std::make_unique<ServidorModbus>(ajustes);
    std::string error;
    if (!servidor->iniciar(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto enlace = std::make_unique<EnlaceModbus>(*servidor, *principal, true);
    principal->findChild<QAction*>(QStringLiteral("actionIconStart"))->trigger();
    if (datos_consultar_modo() != MANU)
        principal->findChild<QAbstractButton*>(QStringLiteral("btModo"))->click();
    principal->mainwindow_timerActualizar();

    std::atomic<bool> seguir{true};
    std::atomic<long long> aceptadas{0};
    std::thread cliente(inundar, servidor->puerto(), std::cref(seguir), std::ref(aceptadas));
    std::vector<double> us;
    auto plazo = Reloj::now();
    for (auto _ : state) {
        plazo += periodo;
        std::this_thread::sleep_until(plazo);
        const auto t0 = Reloj::now();
        principal->mainwindow_timerActualizar();
        const auto t1 = Reloj::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
    }
    seguir = false;
    cliente.join();
    principal->mainwindow_timerActualizar();
    enlace.reset();
    servidor.reset();
    diario_cerrar();

    const long long peticiones = aceptadas.load();
    const long long filas =
        contar(fichero, "SELECT count(*) FROM events WHERE kind = 'input' AND source = 'modbus'");
    const long long bobinas_en_filas = contar(
        fichero, "SELECT coalesce(sum(length(text) - length(replace(text, ' O', ' '))), 0) FROM "
                 "events WHERE kind = 'input' AND source = 'modbus'");
    state.counters["requests"] = double(peticiones);
    state.counters["coils"] = double(peticiones * kBobinas);
    state.counters["rows"] = double(filas);
    state.counters["kept_pct"] =
        peticiones > 0 ? 100.0 * double(bobinas_en_filas) / double(peticiones * kBobinas) : 0;
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        state.counters["max_us"] = us.back();
    }
    for (const char* resto : {"", "-wal", "-shm"})
        unlink((fichero + resto).c_str());
    rmdir(carpeta);
    principal->findChild<QAction*>(QStringLiteral("actionIconStop"))->trigger();
    principal->mainwindow_timerActualizar();
}

}  // namespace

// The scan's period in microseconds: 1x and 8x; 3 s of flood each.
BENCHMARK(BM_inundacion_fc15)->Arg(100000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_inundacion_fc15)->Arg(12500)->Iterations(240)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return ventanas_banco_correr(argc, argv, "bench_modbus_diario");
}
