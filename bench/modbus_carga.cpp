// Load on the Modbus TCP server of a running ziral (bench/modbus_carga.sh
// starts one): clients on loopback, each reading the whole map (coils,
// discrete inputs, input registers) as fast as it can, on libmodbus's own
// client. Reports requests per second and the latency percentiles, and the
// scan period the clients saw meanwhile: the input registers carry the scan
// counter, so the first time any client reads each new count dates that
// scan.
//
// First a baseline with one client, then the load.
//
//   modbus_carga PORT [CLIENTS [SECONDS]]      (16 clients, 10 s)

#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Reloj = std::chrono::steady_clock;

struct Resultado
{
    std::vector<double> latencias_us;
    long errores = 0;
    // First time this client saw each scan count.
    std::map<uint32_t, Reloj::time_point> scans;
};

void cliente(int puerto, Reloj::time_point fin, Resultado& r)
{
    modbus_t* m = modbus_new_tcp("127.0.0.1", puerto);
    modbus_set_response_timeout(m, 1, 0);
    if (modbus_connect(m) != 0) {
        std::fprintf(stderr, "modbus_carga: cannot connect to 127.0.0.1:%d: %s\n", puerto,
                     modbus_strerror(errno));
        ++r.errores;
        modbus_free(m);
        return;
    }
    uint8_t bits[64];
    uint16_t registros[32];
    r.latencias_us.reserve(400000);
    for (int paso = 0; Reloj::now() < fin; paso = (paso + 1) % 3) {
        const auto t0 = Reloj::now();
        int rc;
        if (paso == 0)
            rc = modbus_read_bits(m, 0, 21, bits);
        else if (paso == 1)
            rc = modbus_read_input_bits(m, 0, 39, bits);
        else
            rc = modbus_read_input_registers(m, 0, 23, registros);
        const auto t1 = Reloj::now();
        if (rc < 0) {
            ++r.errores;
            continue;
        }
        r.latencias_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (paso == 2) {
            const uint32_t n = uint32_t(registros[21]) | (uint32_t(registros[22]) << 16);
            r.scans.emplace(n, t1);
        }
    }
    modbus_close(m);
    modbus_free(m);
}

double percentil(const std::vector<double>& v, double p)
{
    return v.empty() ? 0.0 : v[std::size_t(p * double(v.size() - 1))];
}

void medir(const char* titulo, int puerto, int clientes, double segundos)
{
    std::vector<Resultado> r(static_cast<std::size_t>(clientes));
    std::vector<std::thread> hilos;
    const auto inicio = Reloj::now();
    const auto fin = inicio + std::chrono::duration_cast<Reloj::duration>(
                                  std::chrono::duration<double>(segundos));
    for (int i = 0; i < clientes; ++i)
        hilos.emplace_back(cliente, puerto, fin, std::ref(r[std::size_t(i)]));
    for (std::thread& h : hilos)
        h.join();
    const double duracion = std::chrono::duration<double>(Reloj::now() - inicio).count();

    std::vector<double> todas;
    long errores = 0;
    std::map<uint32_t, Reloj::time_point> scans;
    for (const Resultado& x : r) {
        todas.insert(todas.end(), x.latencias_us.begin(), x.latencias_us.end());
        errores += x.errores;
        for (const auto& [n, t] : x.scans) {
            auto [it, nuevo] = scans.emplace(n, t);
            if (!nuevo && t < it->second)
                it->second = t;
        }
    }
    std::sort(todas.begin(), todas.end());

    // Scan periods between consecutive counts. The first count was published
    // before the clients began, so its date is not its scan's: it only opens
    // the count.
    if (!scans.empty())
        scans.erase(scans.begin());
    std::vector<double> periodos_ms;
    long saltos = 0;
    for (auto it = scans.begin(); it != scans.end() && std::next(it) != scans.end(); ++it) {
        const auto sig = std::next(it);
        if (sig->first == it->first + 1)
            periodos_ms.push_back(
                std::chrono::duration<double, std::milli>(sig->second - it->second).count());
        else
            saltos += long(sig->first - it->first - 1);
    }
    std::sort(periodos_ms.begin(), periodos_ms.end());
    const long contados = scans.empty() ? 0 : long(scans.rbegin()->first - scans.begin()->first);
    const double lapso_ms =
        scans.size() < 2
            ? 0.0
            : std::chrono::duration<double, std::milli>(scans.rbegin()->second
                                                        - scans.begin()->second)
                  .count();

    std::printf("%s: %d client(s), %.1f s\n", titulo, clientes, duracion);
    std::printf("  requests      %zu (%.0f/s), %ld errors\n", todas.size(),
                double(todas.size()) / duracion, errores);
    std::printf("  latency       p50 %.0f us, p99 %.0f us, max %.0f us\n", percentil(todas, 0.50),
                percentil(todas, 0.99), todas.empty() ? 0.0 : todas.back());
    std::printf("  scan period   min %.1f ms, p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                periodos_ms.empty() ? 0.0 : periodos_ms.front(), percentil(periodos_ms, 0.50),
                percentil(periodos_ms, 0.99), periodos_ms.empty() ? 0.0 : periodos_ms.back());
    std::printf("  scans         %ld in %.0f ms (%.0f at 100 ms), %ld count(s) never seen\n",
                contados, lapso_ms, lapso_ms / 100.0, saltos);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: modbus_carga PORT [CLIENTS [SECONDS]]\n");
        return 2;
    }
    const int puerto = std::atoi(argv[1]);
    const int clientes = argc > 2 ? std::atoi(argv[2]) : 16;
    const double segundos = argc > 3 ? std::atof(argv[3]) : 10.0;
    if (puerto < 1 || puerto > 65535 || clientes < 1 || clientes > 16 || segundos <= 0) {
        std::fprintf(stderr,
                     "modbus_carga: bad arguments (PORT 1-65535, CLIENTS 1-16, SECONDS > 0)\n");
        return 2;
    }
    medir("baseline", puerto, 1, 3.0);
    medir("load", puerto, clientes, segundos);
    return 0;
}
