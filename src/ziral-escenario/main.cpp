// ziral-escenario: runs a scenario file of the machine on the virtual clock,
// checks its expectations and, on request, traces and explains the run.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diario.h"
#include "escenario.h"
#include "escritura.h"
#include "nodo_escenario.h"
#include "opciones_mqtt.h"
#include "planta.h"
#include "puesta.h"
#include "traza.h"
#include "turno_vivo.h"

namespace {

const char* const kPrograma = "ziral-escenario";
// How long a run waits for its broker before its first scan, unless refused,
// and at its end for what is queued (ms).
constexpr int kEsperaBroker = 5000;

// The %MQTT% mark must stay in this text, once: correr cuts the help at it, writes
// opciones_mqtt_ayuda in its place and skips the mark's six characters. Without it the search
// would find nothing and the cut would fall in the wrong place.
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
    "  at T ack ALARM | all                   acknowledge an alarm, or every one\n"
    "  at T expect alarm ALARM STATE          STATE active | inactive | unacked | acked | shelved,\n"
    "                                         also after during / within\n"
    "  at T plant on | off                    the plant model plays the input lines, or not\n"
    "  at T plant SETTING VALUE               rate, arrivals, seed, belt, stacker, bottom,\n"
    "                                         outfeed, takeaway ('plant ...' alone: at 0)\n"
    "  at T fault SIGNAL stuck ON | OFF       also SIGNAL late T, SIGNAL never, jam N (1-7),\n"
    "                                         outfeed blocked, flood\n"
    "  at T clear SIGNAL | jam | outfeed | flood | all   clear a fault, or every one\n"
    "  at T release SIGNAL | all              release a line forced by 'set' in plant mode\n"
    "  end T                                  the last scan (default: latest time + 1 s)\n"
    "OP is one of = != < <= > >=. ALARM is CHART.En of a supervised stage (APL3.E33),\n"
    "DESCARTES, TARJETA or DIARIO. CELL may also be a plant figure: tiles_arrived,\n"
    "tiles_on_conveyor, tiles_run_off, tiles_stacked, tiles_discarded, piles_unloaded,\n"
    "piles_on_outfeed, piles_taken_away, pile1 ... pile6.\n"
    "\n"
    "Options:\n"
    "  --vcd FILE   write a Value Change Dump of the run (GTKWave)\n"
    "  --csv FILE   write the run as CSV, one row per scan in which something changed\n"
    "  --explain    print every firing as it happens, with its condition, and every\n"
    "               change of an alarm's state\n"
    "  --plant      start in plant mode: the plant model plays the input lines\n"
    "  --journal FILE     journal the run's events and tiles into the SQLite FILE,\n"
    "                     timed on the virtual clock (scan 0 at 2026-01-01 00:00:00 UTC)\n"
    "  --journal-days N   keep N days of the journal (default 400)\n"
    "  --realtime   pace the scans by the wall clock, one every 100 ms on absolute\n"
    "               deadlines, to drive or check a machine that runs in real time\n"
    "  --modbus [ADDRESS:]PORT   serve the machine over Modbus TCP (read-only but for\n"
    "               an external controller's actuators)\n"
    "  --controller charts | external   who drives the actuators: the charts, or a\n"
    "               Modbus client (needs --plant, --modbus and --realtime)\n"
    "  --watchdog MS      an external controller's watchdog (default 500 ms)\n"
    "  --io modbus:HOST:PORT   the charts' I/O on a remote Modbus TCP server (needs\n"
    "               --realtime)\n"
    "  --io-map FILE      the remote I/O's map (default: ziral's external block)\n"
    "%MQTT%"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when every expectation holds, 1 when one fails, 2 for a usage\n"
    "error or a bad file (then nothing is run).\n";

// Gives back the plain exit status 2. A reader that uses 0 for "go on" adds one to it, so a usage
// error travels as 3 and correr takes the one off again.
int uso(const std::string& texto)
{
    std::cerr << kPrograma << ": " << texto << "\nTry '" << kPrograma << " --help'.\n";
    return 2;
}

int no_se_puede_escribir(const std::string& nombre, int codigo)
{
    std::cerr << kPrograma << ": cannot write '" << nombre << "': " << std::strerror(codigo) << "\n";
    return 2;
}

// One trace that can be asked for. The option's spelling travels with the file so that a message
// can name the option at fault; an empty fichero means that the trace was not asked for.
struct Traza {
    const char* opcion;  // "--vcd"
    std::string fichero;
};

// hay_dias and hay_fichero are kept apart from the values because the values cannot tell: dias
// holds its default from the start, and an empty argument is taken as a FILE with an empty name.
// An empty diario means no journal.
struct Opciones {
    std::string fichero;
    Traza vcd{"--vcd", {}}, csv{"--csv", {}};
    bool explicar = false;
    bool planta = false;
    std::string diario;
    int dias = DIARIO_DIAS_POR_DEFECTO;
    bool hay_dias = false;
    bool hay_fichero = false;
    bool ayuda = false, version = false;
};

// 0 to go on, otherwise the exit status plus one.
int leer_opciones(int argc, char* argv[], Opciones& o)
{
    // Set by a bare "--": from there on every argument is a FILE, even one that starts with a
    // dash, so each test below asks for it first.
    bool solo_ficheros = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The edge node's options are read on their own (leer_mqtt).
        if (!solo_ficheros) {
            // A count other than 0 is how many arguments the option takes up. The loop's own ++i
            // steps over one of them, hence n - 1: with n = 2 at i = 3, i becomes 4 here and the
            // next turn starts at 5.
            if (const int n = opciones_mqtt_argumentos(argc, argv, i)) {
                i += n - 1;
                continue;
            }
        }
        if (!solo_ficheros && a == "--") {
            solo_ficheros = true;
        } else if (!solo_ficheros && a == "--help") {
            // Returns at once, so help needs no FILE and what follows it is not looked at here. A
            // usage error earlier on the line still comes first. The same holds for --version.
            o.ayuda = true;
            return 0;
        } else if (!solo_ficheros && a == "--version") {
            o.version = true;
            return 0;
        } else if (!solo_ficheros && a == "--explain") {
            o.explicar = true;
        } else if (!solo_ficheros && a == "--plant") {
            o.planta = true;
        } else if (!solo_ficheros && (a == "--vcd" || a == "--csv" || a.rfind("--vcd=", 0) == 0 ||
                                       a.rfind("--csv=", 0) == 0)) {
            // Works because both names are five characters long: "--vcd=a.vcd" gives "--vcd" here,
            // and its value starts at position 6, after the equals sign. A longer option added to
            // this branch would be cut wrongly.
            const std::string nombre = a.substr(0, 5);
            std::string valor;
            if (a.size() > 5) {
                valor = a.substr(6);
            } else if (i + 1 < argc) {
                valor = argv[++i];
            } else {
                return uso("option '" + nombre + "' needs a FILE") + 1;
            }
            // Catches "--vcd=" and an empty argument. An empty name must not get through, since
            // everywhere else it stands for a trace that was not asked for.
            if (valor.empty())
                return uso("option '" + nombre + "' needs a FILE") + 1;
            if (valor == "-")
                return uso("option '" + nombre +
                           "': a trace is written to a file; standard output carries the results") + 1;
            Traza& t = nombre == "--vcd" ? o.vcd : o.csv;
            // A second file is refused rather than replacing the first, which would then silently
            // never be written.
            if (!t.fichero.empty())
                return uso("option '" + nombre + "' given twice ('" + t.fichero + "' and '" + valor +
                           "')") + 1;
            t.fichero = valor;
        } else if (!solo_ficheros && (a == "--journal" || a == "--journal-days" ||
                                       a.rfind("--journal=", 0) == 0 ||
                                       a.rfind("--journal-days=", 0) == 0)) {
            const std::size_t igual = a.find('=');
            // Cuts at the first equals sign, so a file name may hold others: "--journal=a=b" gives
            // the file "a=b". With no equals sign igual is npos, the whole argument is the name
            // and the value is the next argument.
            const std::string nombre = a.substr(0, igual);
            std::string valor;
            if (igual != std::string::npos)
                valor = a.substr(igual + 1);
            else if (i + 1 < argc)
                valor = argv[++i];
            const bool dias = nombre == "--journal-days";
            // Also covers an option that ends the command line, where valor was never filled. Past
            // this point valor[0] can be read.
            if (valor.empty())
                return uso("option '" + nombre + (dias ? "' needs a number of days" : "' needs a FILE")) + 1;
            if (!dias) {
                if (!o.diario.empty())
                    return uso("option '--journal' given twice ('" + o.diario + "' and '" + valor + "')") + 1;
                o.diario = valor;
                continue;
            }
            char* fin = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so an old value
            // would make a good number look bad.
            errno = 0;
            const long n = std::strtol(valor.c_str(), &fin, 10);
            // strtol by itself stops quietly at the first bad character and accepts a leading
            // space or plus. So "30" passes, "30x" fails because fin points at the x, "+30" fails
            // on its first character, and a number too large for a long fails on errno. The upper
            // bound also makes the cast to int below exact.
            if (*fin != '\0' || errno != 0 || n < 1 || n > 100000 || valor[0] == '+' || valor[0] == ' ')
                return uso("option '--journal-days': '" + valor +
                           "' is not a number of days from 1 to 100000") + 1;
            o.dias = static_cast<int>(n);
            o.hay_dias = true;
        } else if (bool aparte = false; !solo_ficheros && puesta_es_opcion(a, aparte)) {
            // Virtual commissioning: read and judged by PuestaEscenario.
            if (aparte && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                ++i;
        } else if (!solo_ficheros && a.size() > 1 && a[0] == '-') {
            // Comes after the edge node's and the commissioning options have had their turn, so
            // only what nobody claims ends here. A lone "-" is one character long and falls
            // through to be the FILE, standard input.
            return uso("unknown option '" + a + "'") + 1;
        } else {
            if (o.hay_fichero)
                return uso("one FILE only ('" + o.fichero + "' and '" + a + "')") + 1;
            o.fichero = a;
            o.hay_fichero = true;
        }
    }
    // The checks that need the whole line wait until here, because options and FILE may come in
    // any order: --journal-days may stand before --journal.
    if (!o.hay_fichero)
        return uso("missing FILE") + 1;
    if (o.hay_dias && o.diario.empty())
        return uso("option '--journal-days' needs '--journal FILE'") + 1;
    return 0;
}

// Where a trace would land, if that can be told yet; a character device
// (/dev/null, a terminal) is shared without harm and has no place here.
bool lugar_de_traza(const std::string& fichero, escritura_lugar& lugar)
{
    // A failing stat is no reason to stop: the trace usually does not exist yet, and
    // escritura_lugar_de is asked about its name instead.
    struct stat st;
    if (stat(fichero.c_str(), &st) == 0 && S_ISCHR(st.st_mode))
        return false;
    return escritura_lugar_de(fichero, lugar) == 0;
}

// The same question for a descriptor that is already open. False means that there is nothing to
// compare with: a terminal, /dev/null, or a descriptor that cannot be examined.
bool lugar_de_descriptor(int fd, escritura_lugar& lugar)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISCHR(st.st_mode))
        return false;
    return escritura_lugar_fd(fd, lugar) == 0;
}

// No trace may land on another, on the scenario being read or on the
// results: 0 to go on, otherwise the exit status plus one.
int comprobar_lugares(const Opciones& o, const std::vector<const Traza*>& trazas)
{
    // Each of these two has a meaning only when its flag below is true; every comparison tests the
    // flag first, so an unfilled place is never compared.
    escritura_lugar entrada, resultados;
    const bool hay_entrada = o.fichero == "-" ? lugar_de_descriptor(0, entrada)
                                              : escritura_lugar_de(o.fichero, entrada) == 0 &&
                                                    entrada.nombre.empty();
    const bool hay_resultados = lugar_de_descriptor(1, resultados);
    // Holds only the traces whose place is known. There are at most two traces, --vcd and --csv,
    // so a size of 2 below means both, and a third kind of trace would need a comparison of every
    // pair.
    std::vector<escritura_lugar> lugares;
    for (const Traza* t : trazas) {
        escritura_lugar l;
        if (!lugar_de_traza(t->fichero, l))
            continue;
        if (hay_entrada && l == entrada)
            return uso(std::string(t->opcion) + " '" + t->fichero +
                       "' is the scenario file being read") + 1;
        if (hay_resultados && l == resultados)
            return uso(std::string(t->opcion) + " '" + t->fichero +
                       "' is standard output, which carries the results") + 1;
        lugares.push_back(l);
    }
    if (lugares.size() == 2 && lugares[0] == lugares[1]) {
        const std::string& a = o.vcd.fichero;
        const std::string& b = o.csv.fichero;
        // Two spellings can reach one file, such as "run.out" and "./run.out", so the places are
        // compared and not the names. When the spellings differ the message shows both.
        return uso(a == b ? "--vcd and --csv name the same file '" + a + "'"
                          : "--vcd and --csv name the same file ('" + a + "' and '" + b + "')") + 1;
    }
    return 0;
}

// Standard output's pending bytes out; the exit status so far, or 2 with a
// sentence when it cannot be written.
int cerrar_resultados(escritura_salida& resultados, int estado)
{
    // Output is buffered, so a full disk or a closed pipe may show only now. The status 2 then
    // replaces even the 1 of a failed expectation, since the results did not reach the reader.
    if (const int codigo = resultados.vaciar()) {
        std::cerr << kPrograma << ": cannot write standard output: " << std::strerror(codigo) << "\n";
        return 2;
    }
    return estado;
}

// A descriptor of the three standard ones that is closed gets /dev/null, open
// the wrong way round, so that no file opened later takes its number and a
// write to standard output fails as it should. Whether standard input was
// closed.
bool reservar_estandar()
{
    bool cerrada = false;
    // The ascending order matters: open takes the lowest free number, which is fd itself once
    // every lower one is in use. With 0 and 2 closed, the first open gets 0 and the second gets 2;
    // going down from 2, the first open would land on 0 with the wrong mode.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
            cerrada = cerrada || fd == STDIN_FILENO;
        }
    return cerrada;
}

// Set once by main, before anything is read. It has to be remembered, because after
// reservar_estandar descriptor 0 is open on /dev/null and fstat can no longer tell that it was
// closed.
bool entrada_cerrada = false;

// Standard input as a scenario: closed or a folder, it reads as no file at
// all rather than as an empty one.
bool leer_entrada_estandar(escenario_programa& programa, std::vector<std::string>& errores)
{
    struct stat st;
    if (entrada_cerrada || (fstat(STDIN_FILENO, &st) == 0 && S_ISDIR(st.st_mode))) {
        std::cerr << kPrograma << ": cannot read standard input: "
                  << std::strerror(entrada_cerrada ? EBADF : EISDIR) << "\n";
        return false;
    }
    return escenario_analizar("<stdin>", std::cin, programa, errores);
}

// False when the scenario cannot be read or the parser rejects it; the reason is on standard error
// by then, so the caller only has to return 2.
bool leer_escenario(const std::string& fichero, escenario_programa& programa)
{
    std::vector<std::string> errores;
    bool leido;
    if (fichero == "-") {
        leido = leer_entrada_estandar(programa, errores);
    } else {
        // With an error_code the test does not throw: a path that cannot be examined counts as no
        // folder and goes on to the open, which reports it. Folders are refused first because
        // opening one for reading can succeed and then look like an empty scenario.
        std::error_code e;
        if (std::filesystem::is_directory(fichero, e)) {
            std::cerr << kPrograma << ": cannot read '" << fichero << "': Is a directory\n";
            return false;
        }
        std::ifstream entrada(fichero, std::ios::binary);
        if (!entrada) {
            std::cerr << kPrograma << ": cannot open '" << fichero << "': " << std::strerror(errno) << "\n";
            return false;
        }
        leido = escenario_analizar(fichero, entrada, programa, errores);
    }
    for (const std::string& e : errores)
        std::cerr << e << "\n";
    return leido;
}

// Gives the exit status. Whatever can refuse the run is checked from the cheapest to the one with
// most effect: options, places, the scenario, the trace files, then the journal, the broker and
// the remote side. An early return after diario_abrir must close the journal itself; the other
// things started are owned by local objects.
int correr(int argc, char* argv[], escritura_salida& resultados)
{
    std::ostream& salida = resultados.flujo();
    Opciones o;
    if (const int r = leer_opciones(argc, argv, o))
        return r - 1;
    if (o.ayuda || o.version) {
        if (o.ayuda) {
            const std::string ayuda = kAyuda;
            const auto p = ayuda.find("%MQTT%");
            salida << ayuda.substr(0, p) << opciones_mqtt_ayuda << ayuda.substr(p + 6);
        }
        else
            salida << kPrograma << " " << ZIRAL_VERSION << "\n";
        return cerrar_resultados(resultados, 0);
    }
    // --- The edge node: its options, checked before anything runs.
    OpcionesMqtt mqtt;
    {
        std::string error;
        if (!opciones_leer_mqtt(argc, argv, mqtt, error))
            return uso(error);
        if (mqtt.ajustes.escritura)
            return uso("--mqtt-write: a scenario's inputs come from its file; ziral-escenario takes no "
                       "writes from hosts");
        // No real time to keep: the run goes as fast as the broker takes it.
        mqtt.ajustes.espera = true;
    }
    // In the fixed order VCD, CSV, whatever the order on the command line. ficheros uses the same
    // indexes, which is how a failed write finds its file name. The pointers lead into o, so o
    // must stay in place until the end.
    std::vector<const Traza*> pedidas;
    for (const Traza* t : {&o.vcd, &o.csv})
        if (!t->fichero.empty())
            pedidas.push_back(t);
    if (const int r = comprobar_lugares(o, pedidas))
        return r - 1;

    // Reads the same command line again for the options that leer_opciones only stepped over. It
    // needs o.planta, so it has to come after that reading.
    PuestaEscenario puesta;
    {
        std::string error;
        if (!puesta.leer(argc, argv, o.planta, error))
            return uso(error);
    }

    escenario_programa programa;
    if (!leer_escenario(o.fichero, programa))
        return 2;

    // Every trace checked before any is opened, and a special file (a FIFO
    // that waits for its reader) opened after the rest.
    for (const Traza* t : pedidas)
        if (const int codigo = escritura_comprobar(t->fichero))
            return no_se_puede_escribir(t->fichero, codigo);
    // Declared before the writers that are built on their streams, so the streams are destroyed
    // after them. Each file is held by pointer because it is made later, in one of the two passes
    // below.
    std::vector<std::unique_ptr<escritura_abierta>> ficheros(pedidas.size());
    for (const bool especiales : {false, true})
        for (std::size_t i = 0; i < pedidas.size(); ++i) {
            struct stat st;
            const std::string& nombre = pedidas[i]->fichero;
            // A name that does not exist yet makes stat fail and counts as ordinary, so it is
            // opened in the first pass. For a new run.vcd and a FIFO run.csv, the VCD is opened
            // first and only then may the FIFO wait.
            const bool especial = stat(nombre.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
            if (especial != especiales)
                continue;
            ficheros[i] = std::make_unique<escritura_abierta>();
            if (const int codigo = ficheros[i]->abrir(nombre))
                return no_se_puede_escribir(nombre, codigo);
        }
    std::vector<std::unique_ptr<traza_escritor>> escritores;
    // The alarms' columns come after the others, for a run that uses alarms.
    const bool con_alarmas = escenario_usa_alarmas(programa);
    // Borrowed pointers, in the order in which escenario_ejecutar gets them: the writers belong to
    // escritores and the node's trace to traza_del_nodo, and both must outlive the run.
    std::vector<traza_escritor*> trazas;
    for (std::size_t i = 0; i < pedidas.size(); ++i) {
        std::ostream& f = ficheros[i]->flujo();
        if (pedidas[i] == &o.vcd)
            escritores.push_back(std::make_unique<traza_vcd>(f, con_alarmas));
        else
            escritores.push_back(std::make_unique<traza_csv>(f, con_alarmas));
        trazas.push_back(escritores.back().get());
    }

    // The journal's faults are told on standard error and leave the run alone.
    // No real time is at stake: the run waits for the journal's writer rather
    // than lose an event, however fast it goes.
    // The live shift runs on the journal's clock, the virtual one, journal or not.
    turno_vivo_usar_reloj_virtual(true);
    // The clock is switched before the journal is opened, so that nothing is journalled with the
    // wall clock's time.
    if (!o.diario.empty()) {
        diario_usar_reloj_virtual(true);
        diario_abrir(o.diario, o.dias, kPrograma, DIARIO_CON_ESPERA);
    }
    std::unique_ptr<NodoSparkplug> nodo;
    std::unique_ptr<traza_nodo> traza_del_nodo;
    if (mqtt.activo) {
        nodo = std::make_unique<NodoSparkplug>(mqtt.ajustes);
        std::string error;
        // A node that cannot start ends the run with 2, while a broker that merely does not answer
        // in time, below, earns a warning and the run goes on.
        if (!nodo->iniciar(error)) {
            if (!o.diario.empty())
                diario_cerrar();
            std::cerr << kPrograma << ": " << error << "\n";
            return 2;
        }
        if (!nodo->esperar_sesion(kEsperaBroker))
            std::cerr << kPrograma << ": the MQTT broker " << nodo->donde() << " is not reached yet; the "
                      << "run goes on and publishes once it is\n";
        turno_vivo_fijar(turnos{}, informe_ajustes{});
        // The node takes part in the run as one more trace, so the run needs no special case for
        // it. It refers to *nodo and is declared after it, hence destroyed first.
        traza_del_nodo = std::make_unique<traza_nodo>(*nodo);
        trazas.push_back(traza_del_nodo.get());
    }
    int aprobadas = 0;
    {
        std::string error;
        // Comes last of the things to start. If it fails halfway, what it had already started is
        // stopped by the destructor of puesta on the way out.
        if (!puesta.iniciar(error)) {
            std::cerr << kPrograma << ": " << error << "\n";
            if (!o.diario.empty())
                diario_cerrar();
            return 2;
        }
    }
    planta_activar(o.planta, diario_programa());
    const int fallidas =
        escenario_ejecutar(programa, salida, o.explicar, trazas, &aprobadas, puesta.ganchos());
    // The reverse of the start: the server and the remote I/O stop, then the node gets up to
    // kEsperaBroker ms for its queue, and the journal closes last.
    puesta.terminar();
    if (traza_del_nodo)
        traza_del_nodo->cerrar(kEsperaBroker);
    if (!o.diario.empty())
        diario_cerrar();
    salida << aprobadas << " passed, " << fallidas << " failed\n";
    // A failure of standard output is kept and not returned here, so that the traces of a finished
    // run are still put in their places.
    int estado = cerrar_resultados(resultados, fallidas > 0 ? 1 : 0);

    // The traces whole or not at all: every one on the disk before any
    // takes the place of its file.
    for (std::size_t i = 0; i < ficheros.size(); ++i)
        if (const int codigo = ficheros[i]->vaciar())
            return no_se_puede_escribir(pedidas[i]->fichero, codigo);
    // Unlike the loop before, this one does not stop at the first failure: the files are complete
    // by now, so the others still take their places and the status becomes 2.
    for (std::size_t i = 0; i < ficheros.size(); ++i)
        if (const int codigo = ficheros[i]->terminar())
            estado = no_se_puede_escribir(pedidas[i]->fichero, codigo);
    return estado;
}

} // namespace

int main(int argc, char* argv[])
{
    // A signal leaves no temporary trace file behind, and ends the run with its status.
    escritura_senales_limpian();
    // Must come before any file is opened, or that file could receive descriptor 1 and the results
    // would be written into it.
    entrada_cerrada = reservar_estandar();
    // Has to precede the first use of the standard streams. From then on C++ and C output keep
    // separate buffers, so mixing in printf could change the order of the lines.
    std::ios::sync_with_stdio(false);
    // Declared outside the try so that the handler can still flush it: the results printed before
    // memory ran out are not lost.
    escritura_salida resultados(STDOUT_FILENO);
    try {
        return correr(argc, argv, resultados);
    } catch (const std::bad_alloc&) {
        resultados.vaciar();
        std::cerr << kPrograma << ": out of memory\n";
        return 2;
    }
}
