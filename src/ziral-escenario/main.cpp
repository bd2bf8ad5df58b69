// ziral-escenario: runs a scenario file of the machine on the virtual clock,
// checks its expectations and, on request, traces and explains the run.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "escenario.h"
#include "traza.h"

namespace {

const char* const kPrograma = "ziral-escenario";

const char* const kAyuda =
    "Usage: ziral-escenario [OPTION]... FILE\n"
    "Runs a scenario of the tile sorting and stacking machine on the virtual clock\n"
    "(scan k at k / 10 s), as fast as the machine allows, and checks its expectations.\n"
    "FILE '-' reads standard input.\n"
    "\n"
    "Statements, one a line ('#' starts a comment; T in seconds, a multiple of 0.1):\n"
    "  at T start | stop                      the toolbar's Start / Stop\n"
    "  at T press marcha | paro | modo        one click on an operator button\n"
    "  at T set SIGNAL ON | OFF               play an input line (sensor_calidad, fc..)\n"
    "  at T grade PRIMERA | SEGUNDA | TERCERA | DESCARTE | random\n"
    "  at T expect CELL OP VALUE              checked after scan T\n"
    "  during T1 T2 expect CELL OP VALUE      after every scan from T1 to T2\n"
    "  within T1 T2 expect CELL OP VALUE      after at least one scan from T1 to T2\n"
    "  at T why CHART                         the chart's marked stage and its transitions\n"
    "  end T                                  the last scan (default: latest time + 1 s)\n"
    "OP is one of = != < <= > >=.\n"
    "\n"
    "Options:\n"
    "  --vcd FILE   write a Value Change Dump of the run (GTKWave)\n"
    "  --csv FILE   write the run as CSV, one row per scan in which something changed\n"
    "  --explain    print every firing as it happens, with its condition\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when every expectation holds, 1 when one fails, 2 for a usage\n"
    "error or a bad file (then nothing is run).\n";

int uso(const std::string& texto)
{
    std::cerr << kPrograma << ": " << texto << "\nTry '" << kPrograma << " --help'.\n";
    return 2;
}

struct Opciones {
    std::string fichero, vcd, csv;
    bool explicar = false;
    bool hay_fichero = false;
};

// 0 to go on, otherwise the exit status plus one.
int leer_opciones(int argc, char* argv[], Opciones& o)
{
    bool solo_ficheros = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!solo_ficheros && a == "--") {
            solo_ficheros = true;
        } else if (!solo_ficheros && a == "--help") {
            std::cout << kAyuda;
            return 1;
        } else if (!solo_ficheros && a == "--version") {
            std::cout << kPrograma << " " << ZIRAL_VERSION << "\n";
            return 1;
        } else if (!solo_ficheros && a == "--explain") {
            o.explicar = true;
        } else if (!solo_ficheros && (a == "--vcd" || a == "--csv" || a.rfind("--vcd=", 0) == 0 ||
                                       a.rfind("--csv=", 0) == 0)) {
            const std::string nombre = a.substr(0, 5);
            std::string valor;
            if (a.size() > 5) {
                valor = a.substr(6);
            } else if (i + 1 < argc) {
                valor = argv[++i];
            } else {
                return uso("option '" + nombre + "' needs a FILE") + 1;
            }
            if (valor.empty())
                return uso("option '" + nombre + "' needs a FILE") + 1;
            if (valor == "-")
                return uso("option '" + nombre +
                           "': a trace is written to a file; standard output carries the results") + 1;
            (nombre == "--vcd" ? o.vcd : o.csv) = valor;
        } else if (!solo_ficheros && a.size() > 1 && a[0] == '-') {
            return uso("unknown option '" + a + "'") + 1;
        } else {
            if (o.hay_fichero)
                return uso("one FILE only ('" + o.fichero + "' and '" + a + "')") + 1;
            o.fichero = a;
            o.hay_fichero = true;
        }
    }
    if (!o.hay_fichero)
        return uso("missing FILE") + 1;
    if (!o.vcd.empty() && o.vcd == o.csv)
        return uso("--vcd and --csv name the same file '" + o.vcd + "'") + 1;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    std::ios::sync_with_stdio(false);
    Opciones o;
    if (const int r = leer_opciones(argc, argv, o))
        return r - 1;

    escenario_programa programa;
    std::vector<std::string> errores;
    bool leido;
    if (o.fichero == "-") {
        leido = escenario_analizar("<stdin>", std::cin, programa, errores);
    } else {
        std::error_code e;
        if (std::filesystem::is_directory(o.fichero, e)) {
            std::cerr << kPrograma << ": cannot read '" << o.fichero << "': Is a directory\n";
            return 2;
        }
        std::ifstream entrada(o.fichero, std::ios::binary);
        if (!entrada) {
            std::cerr << kPrograma << ": cannot open '" << o.fichero << "': " << std::strerror(errno) << "\n";
            return 2;
        }
        leido = escenario_analizar(o.fichero, entrada, programa, errores);
    }
    if (!leido) {
        for (const std::string& e : errores)
            std::cerr << e << "\n";
        return 2;
    }

    std::vector<std::unique_ptr<std::ofstream>> ficheros;
    std::vector<std::string> nombres;
    std::vector<std::unique_ptr<traza_escritor>> escritores;
    std::vector<traza_escritor*> trazas;
    for (const std::string* nombre : {&o.vcd, &o.csv}) {
        if (nombre->empty())
            continue;
        auto f = std::make_unique<std::ofstream>(*nombre, std::ios::binary | std::ios::trunc);
        if (!*f) {
            std::cerr << kPrograma << ": cannot write '" << *nombre << "': " << std::strerror(errno) << "\n";
            return 2;
        }
        if (nombre == &o.vcd)
            escritores.push_back(std::make_unique<traza_vcd>(*f));
        else
            escritores.push_back(std::make_unique<traza_csv>(*f));
        trazas.push_back(escritores.back().get());
        ficheros.push_back(std::move(f));
        nombres.push_back(*nombre);
    }

    int aprobadas = 0;
    const int fallidas = escenario_ejecutar(programa, std::cout, o.explicar, trazas, &aprobadas);
    std::cout << aprobadas << " passed, " << fallidas << " failed\n";
    std::cout.flush();

    for (std::size_t i = 0; i < ficheros.size(); ++i) {
        ficheros[i]->close();
        if (!*ficheros[i]) {
            std::cerr << kPrograma << ": cannot write '" << nombres[i] << "'\n";
            return 2;
        }
    }
    return fallidas > 0 ? 1 : 0;
}
