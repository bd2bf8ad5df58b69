// The scan's period in the real program (bench/periodo_escaneo.sh builds and
// runs it): each program given is started on the offscreen platform with
// --modbus on a loopback port and --modbus-write, with sonda_periodo preloaded
// (it starts the simulation, turns the selector to MANU, picks the speed and
// dates every tick of the scan timer), at 1x and at 8x, with and without a
// flood: a Modbus client writing the 21 coils in one request (function 15) as
// fast as it can. The programs are run in turn, round after round, so that
// the shared machine's load falls on all alike; the table gives, per case,
// the medians over the rounds of the mean period, its error against the
// nominal one, and the percentiles of each period's error.
//
//   periodo_escaneo SONDA ROUNDS SECONDS NAME=PROGRAM...

#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The probe's wait before it dates scans: past the start-up, the journal's
// opening included, so that the steady state is measured.
constexpr double kDesdeS = 4;
// Runs of one case tried before giving up (a port taken, say).
constexpr int kIntentos = 3;

struct Caso {
    const char* nombre;
    int velocidad;  // index of the speed action
    double nominal_ms;
    bool avalancha;
};

const Caso kCasos[] = {
    {"1x", 1, 100.0, false},
    {"1x + FC15 flood", 1, 100.0, true},
    {"8x", 4, 12.5, false},
    {"8x + FC15 flood", 4, 12.5, true},
};

struct Medida {
    double media_ms = 0;     // (last tick - first) / periods
    double p50_ms = 0;       // of |period - nominal|
    double p99_ms = 0;
    double max_ms = 0;
    long periodos = 0;
    long escrituras = 0;     // FC15 requests answered without exception
};

struct Avalancha {
    std::atomic<bool> fin{false};
    long aceptadas = 0;
    long rechazadas = 0;
};

void inundar(int puerto, Avalancha& a)
{
    modbus_t* m = modbus_new_tcp("127.0.0.1", puerto);
    modbus_set_response_timeout(m, 1, 0);
    while (!a.fin && modbus_connect(m) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint8_t bits[21];
    for (long i = 0; !a.fin; ++i) {
        std::fill(std::begin(bits), std::end(bits), uint8_t(i & 1));
        if (modbus_write_bits(m, 0, 21, bits) == 21)
            ++a.aceptadas;
        else if (errno == EMBXILFUN || errno == EMBXSBUSY)
            ++a.rechazadas;  // before Start and MANU, or a full queue
        else
            break;           // the program went away
    }
    modbus_close(m);
    modbus_free(m);
}

double percentil(const std::vector<double>& v, double p)
{
    return v.empty() ? 0.0 : v[std::size_t(p * double(v.size() - 1))];
}

bool medir(const std::string& programa, const std::string& sonda, const Caso& caso, double segundos,
           Medida& r)
{
    char plantilla[] = "/tmp/periodo_escaneo.XXXXXX";
    const char* carpeta = mkdtemp(plantilla);
    if (!carpeta) {
        std::perror("periodo_escaneo: mkdtemp");
        return false;
    }
    const std::string salida = std::string(carpeta) + "/tics";
    static std::mt19937 azar(std::random_device{}());
    // Below the ephemeral ports: the flood client's connects, tried before
    // the program listens, could otherwise be given the very port and
    // connect to themselves.
    const int puerto = 20000 + int(azar() % 12000);
    const std::string donde = "127.0.0.1:" + std::to_string(puerto);

    const pid_t hijo = fork();
    if (hijo == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("LD_PRELOAD", sonda.c_str(), 1);
        setenv("ZIRAL_SONDA_VELOCIDAD", std::to_string(caso.velocidad).c_str(), 1);
        setenv("ZIRAL_SONDA_SEGUNDOS", std::to_string(segundos).c_str(), 1);
        setenv("ZIRAL_SONDA_DESDE", std::to_string(kDesdeS).c_str(), 1);
        setenv("ZIRAL_SONDA_SALIDA", salida.c_str(), 1);
        setenv("XDG_DATA_HOME", (std::string(carpeta) + "/datos").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (std::string(carpeta) + "/config").c_str(), 1);
        const int nulo = open("/dev/null", O_WRONLY);
        const int errores = open((std::string(carpeta) + "/stderr").c_str(), O_WRONLY | O_CREAT, 0600);
        dup2(nulo, 1);
        dup2(errores, 2);
        execl(programa.c_str(), programa.c_str(), "--modbus", donde.c_str(), "--modbus-write",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    Avalancha a;
    std::thread cliente;
    if (caso.avalancha)
        cliente = std::thread(inundar, puerto, std::ref(a));
    int estado = 0;
    // The probe ends the program after its seconds; a program that hangs is killed.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos + 30);
    pid_t fin = 0;
    while ((fin = waitpid(hijo, &estado, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (fin == 0) {
        kill(hijo, SIGKILL);
        waitpid(hijo, &estado, 0);
    }
    a.fin = true;
    if (cliente.joinable())
        cliente.join();

    std::vector<long long> tics;
    {
        std::ifstream f(salida);
        for (long long t; f >> t;)
            tics.push_back(t);
    }
    const bool medido = fin != 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0 && tics.size() >= 3;
    if (!medido) {
        std::fprintf(stderr, "periodo_escaneo: %s (%s) measured nothing (status %d, %zu ticks); it said:\n",
                     programa.c_str(), caso.nombre, estado, tics.size());
        std::ifstream dijo(std::string(carpeta) + "/stderr");
        for (std::string linea; std::getline(dijo, linea);)
            std::fprintf(stderr, "  %s\n", linea.c_str());
    }
    std::string borrar = "rm -rf '" + std::string(carpeta) + "'";
    if (std::system(borrar.c_str()) != 0)
        std::fprintf(stderr, "periodo_escaneo: %s left behind\n", carpeta);
    if (!medido)
        return false;
    std::vector<double> errores;
    for (std::size_t i = 1; i < tics.size(); ++i)
        errores.push_back(std::fabs(double(tics[i] - tics[i - 1]) / 1e6 - caso.nominal_ms));
    std::sort(errores.begin(), errores.end());
    r.periodos = long(errores.size());
    r.media_ms = double(tics.back() - tics.front()) / 1e6 / double(r.periodos);
    r.p50_ms = percentil(errores, 0.50);
    r.p99_ms = percentil(errores, 0.99);
    r.max_ms = errores.back();
    r.escrituras = a.aceptadas;
    return true;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: periodo_escaneo SONDA ROUNDS SECONDS NAME=PROGRAM...\n");
        return 2;
    }
    const std::string sonda = argv[1];
    const int rondas = std::atoi(argv[2]);
    const double segundos = std::atof(argv[3]);
    if (rondas < 1 || rondas > 50 || !(segundos > 0 && segundos <= 600)) {
        std::fprintf(stderr, "periodo_escaneo: bad arguments (ROUNDS 1-50, SECONDS above 0, at most 600)\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> programas;
    for (int i = 4; i < argc; ++i) {
        const char* igual = std::strchr(argv[i], '=');
        if (!igual) {
            std::fprintf(stderr, "periodo_escaneo: '%s' is not NAME=PROGRAM\n", argv[i]);
            return 2;
        }
        programas.emplace_back(std::string(argv[i], std::size_t(igual - argv[i])), igual + 1);
    }

    // medidas[case][program]: one per round.
    std::map<std::pair<int, std::size_t>, std::vector<Medida>> medidas;
    for (int ronda = 0; ronda < rondas; ++ronda)
        for (int c = 0; c < int(std::size(kCasos)); ++c)
            for (std::size_t k = 0; k < programas.size(); ++k) {
                // Alternate which program goes first from round to round.
                const std::size_t p = (k + std::size_t(ronda)) % programas.size();
                Medida m;
                int intentos = 0;
                while (!medir(programas[p].second, sonda, kCasos[c], segundos, m))
                    if (++intentos == kIntentos)
                        return 1;
                std::fprintf(stderr, "round %d %-16s %-8s mean %.4f ms, p99 error %.3f ms\n", ronda + 1,
                             kCasos[c].nombre, programas[p].first.c_str(), m.media_ms, m.p99_ms);
                medidas[{c, p}].push_back(m);
            }

    std::printf("Scan period, medians of %d round(s) of %.0f s each\n", rondas, segundos);
    std::printf("%-16s %-8s %10s %9s %9s %9s %9s %8s %11s\n", "case", "program", "mean ms", "mean err",
                "p50 err", "p99 err", "max err", "periods", "FC15 ok/s");
    for (int c = 0; c < int(std::size(kCasos)); ++c)
        for (std::size_t p = 0; p < programas.size(); ++p) {
            const std::vector<Medida>& v = medidas[{c, p}];
            auto de = [&v](auto campo) {
                std::vector<double> x;
                for (const Medida& m : v)
                    x.push_back(double(campo(m)));
                return mediana(x);
            };
            const double media = de([](const Medida& m) { return m.media_ms; });
            std::printf("%-16s %-8s %10.4f %8.3f%% %6.3f ms %6.3f ms %6.3f ms %8.0f %11.0f\n", kCasos[c].nombre,
                        programas[p].first.c_str(), media,
                        100.0 * (media - kCasos[c].nominal_ms) / kCasos[c].nominal_ms,
                        de([](const Medida& m) { return m.p50_ms; }), de([](const Medida& m) { return m.p99_ms; }),
                        de([](const Medida& m) { return m.max_ms; }), de([](const Medida& m) { return m.periodos; }),
                        de([](const Medida& m) { return m.escrituras; }) / (segundos + kDesdeS));
        }
    return 0;
}
