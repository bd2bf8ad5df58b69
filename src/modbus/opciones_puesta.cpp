/*
 * Reads the commissioning options in two stages: a loop matches each argument against one table of
 * names, takes its value from the same or the next argument and converts it, and then the
 * combinations are checked. A second function tells other option loops which arguments to pass
 * over, using that same table. Numbers go through the reader shared with the Modbus server
 * options, and the host and port split from --io can be joined again as text.
 */
#include "opciones_puesta.h"

#include <cstring>
#include <iterator>

#include "opciones_modbus.h"

namespace {

// A name added here is recognised at once by both functions that walk the table, but it also needs
// its own branch in opciones_leer_puesta, where the final else takes whatever is left as --io-map.
const char* const kNombres[] = {"--controller", "--watchdog", "--io", "--io-map"};

// Tracks repeats for one parse, apart from the options themselves, where a controller given as
// charts looks the same as the default.
struct Lectura {
    const char* nombre;
    bool visto = false;
};

// Unlike --modbus, the host is required here. The fields of `o` are set together at the end, after
// every check has passed.
bool leer_io(const std::string& valor, OpcionesPuesta& o, std::string& error)
{
    const std::string uso = "give --io modbus:HOST:PORT, e.g. --io modbus:127.0.0.1:1502";
    const std::string prefijo = "modbus:";
    if (valor.compare(0, prefijo.size(), prefijo) != 0) {
        error = "bad --io value '" + valor + "': " + uso;
        return false;
    }
    const std::string resto = valor.substr(prefijo.size());
    std::string servidor, puerto;
    if (!resto.empty() && resto[0] == '[') {
        const auto cierre = resto.find("]:");
        if (cierre == std::string::npos || cierre == 1) {
            error = "bad --io value '" + valor + "': " + uso + " (an IPv6 address in brackets)";
            return false;
        }
        servidor = resto.substr(1, cierre - 1);
        puerto = resto.substr(cierre + 2);
    } else {
        const auto dos_puntos = resto.rfind(':');
        if (dos_puntos == std::string::npos || dos_puntos == 0 ||
            resto.find(':') != dos_puntos) {
            // The hint about brackets is added only when there are several colons, so a plain host
            // without a port gets just the usage.
            error = "bad --io value '" + valor + "': " + uso +
                    (resto.find(':') != resto.rfind(':') ? " (an IPv6 address in brackets)" : "");
            return false;
        }
        servidor = resto.substr(0, dos_puntos);
        puerto = resto.substr(dos_puntos + 1);
    }
    long p = 0;
    if (!opciones_leer_numero(puerto, 1, 65535, p)) {
        error = "bad --io port '" + puerto + "': " + uso;
        return false;
    }
    o.io = true;
    o.io_servidor = servidor;
    o.io_puerto = int(p);
    return true;
}

} // namespace

bool opciones_es_puesta(const std::string& a, bool& valor_aparte)
{
    valor_aparte = false;
    for (const char* o : kNombres) {
        const std::string n = o;
        if (a == n) {
            valor_aparte = true;
            return true;
        }
        // Including the "=" in the comparison keeps --io from claiming --io-map=FILE: the first
        // five characters are "--io-", not "--io=".
        if (a.compare(0, n.size() + 1, n + "=") == 0)
            return true;
    }
    return false;
}

std::string opciones_texto_servidor(const std::string& servidor, int puerto)
{
    // A colon in the host can only mean IPv6, which needs its brackets back to keep the port
    // apart.
    const bool v6 = servidor.find(':') != std::string::npos;
    return (v6 ? "[" + servidor + "]" : servidor) + ":" + std::to_string(puerto);
}

// On failure `o` may already hold values from options read before the bad one, so use it only
// after true.
bool opciones_leer_puesta(int argc, const char* const argv[], OpcionesPuesta& o,
                          std::string& error)
{
    Lectura lecturas[std::size(kNombres)];
    for (std::size_t i = 0; i < std::size(kNombres); ++i)
        lecturas[i].nombre = kNombres[i];
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--")
            break;
        Lectura* cual = nullptr;
        std::string valor;
        bool con_valor = false;
        for (Lectura& l : lecturas) {
            const std::string n = l.nombre;
            if (a == n) {
                cual = &l;
                // An empty argument or one starting with "--" counts as a missing value. A single
                // dash is accepted, so "--watchdog -5" reaches the number reader and is refused
                // there as a bad value.
                if (i + 1 < argc && argv[i + 1][0] != '\0' &&
                    std::strncmp(argv[i + 1], "--", 2) != 0) {
                    valor = argv[++i];
                    con_valor = true;
                }
            } else if (a.compare(0, n.size() + 1, n + "=") == 0) {
                cual = &l;
                valor = a.substr(n.size() + 1);
                // "--io=" with nothing after it is reported as a missing value, like --io alone.
                con_valor = !valor.empty();
            }
            if (cual)
                break;
        }
        if (!cual)
            continue;
        const std::string nombre = cual->nombre;
        if (cual->visto) {
            error = nombre + " is given twice";
            return false;
        }
        cual->visto = true;
        if (!con_valor) {
            error = nombre + (nombre == "--controller"   ? " needs a value: charts or external"
                              : nombre == "--watchdog" ? " needs a time in milliseconds"
                              : nombre == "--io"       ? " needs a value: modbus:HOST:PORT"
                                                       : " needs a FILE");
            return false;
        }
        if (nombre == "--controller") {
            const int c = controlador_buscar(valor);
            if (c < 0) {
                error = "bad --controller value '" + valor + "': give charts or external";
                return false;
            }
            o.controlador = controlador_tipo(c);
        } else if (nombre == "--watchdog") {
            long ms = 0;
            if (!opciones_leer_numero(valor, CONTROLADOR_VIGILANCIA_MIN_MS,
                                      CONTROLADOR_VIGILANCIA_MAX_MS, ms)) {
                error = "bad --watchdog value '" + valor + "': give a time in milliseconds from " +
                        std::to_string(CONTROLADOR_VIGILANCIA_MIN_MS) + " to " +
                        std::to_string(CONTROLADOR_VIGILANCIA_MAX_MS);
                return false;
            }
            o.vigilancia_ms = int(ms);
            // Recorded separately because vigilancia_ms has a default and cannot show whether the
            // option was given.
            o.hay_vigilancia = true;
        } else if (nombre == "--io") {
            if (!leer_io(valor, o, error))
                return false;
        } else {
            // The text is never empty at this point, so an empty io_mapa keeps meaning the default
            // map.
            o.io_mapa = valor;
        }
    }
    // The combinations wait until the whole line is read, so --watchdog may come before
    // --controller. Without --controller the charts are in charge and --watchdog is refused.
    if (o.hay_vigilancia && o.controlador != CONTROLADOR_EXTERNO) {
        error = "--watchdog goes with --controller external";
        return false;
    }
    if (!o.io_mapa.empty() && !o.io) {
        error = "--io-map needs --io modbus:HOST:PORT";
        return false;
    }
    // The default controller is the charts, so --io on its own passes.
    if (o.io && o.controlador == CONTROLADOR_EXTERNO) {
        error = "--io runs the charts against remote I/O; it has no meaning with "
                "--controller external";
        return false;
    }
    return true;
}
