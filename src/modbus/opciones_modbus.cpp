/*
 * Walks the command line once and turns the Modbus server's options into an OpcionesModbus,
 * stopping at the first problem with a sentence in `error`. The scan hands the text after --modbus
 * to a splitter that separates address from port, and the port goes through a strict decimal
 * reader that the commissioning options use too. The flags in the struct double as the memory of
 * what was already given, so it has to arrive with its defaults.
 */
#include "opciones_modbus.h"

#include <cstring>

const char opciones_modbus_uso[] =
    "give --modbus a port (1-65535) or ADDRESS:PORT, e.g. --modbus 1502";

namespace {

const char kOpcion[] = "--modbus";
const char kEscritura[] = "--modbus-write";
const char* const kUso = opciones_modbus_uso;

bool leer_puerto(const std::string& texto, int& puerto)
{
    long valor = 0;
    if (!opciones_leer_numero(texto, 1, 65535, valor))
        return false;
    puerto = int(valor);
    return true;
}

// Works on copies and stores the address only once the port has passed, so a refused value leaves
// `opciones` as it was.
bool leer_destino(const std::string& valor, OpcionesModbus& opciones, std::string& error)
{
    std::string direccion = opciones.direccion;
    std::string puerto = valor;
    if (!valor.empty() && valor[0] == '[') {
        // In "[::1]:1502" the "]:" is at 4, so the address is the 3 characters from 1 and the port
        // starts at 6. A position of 1 means empty brackets.
        const auto cierre = valor.find("]:");
        if (cierre == std::string::npos || cierre == 1) {
            error = "bad --modbus value '" + valor + "': " + kUso;
            return false;
        }
        direccion = valor.substr(1, cierre - 1);
        puerto = valor.substr(cierre + 2);
    } else if (const auto dos_puntos = valor.rfind(':'); dos_puntos != std::string::npos) {
        direccion = valor.substr(0, dos_puntos);
        puerto = valor.substr(dos_puntos + 1);
        // The split is at the last colon, so "::1:1502" leaves "::1" here; a colon still in the
        // address means IPv6 without brackets.
        if (direccion.empty() || direccion.find(':') != std::string::npos) {
            error = "bad --modbus value '" + valor + "': " + kUso
                    + " (an IPv6 address goes in brackets, [::1]:1502)";
            return false;
        }
    }
    if (!leer_puerto(puerto, opciones.puerto)) {
        error = "bad --modbus port '" + puerto + "': " + kUso;
        return false;
    }
    opciones.direccion = direccion;
    return true;
}

} // namespace

bool opciones_leer_numero(const std::string& texto, long minimo, long maximo, long& valor)
{
    // Nine digits at most keep v within 999999999, which fits even a 32-bit long, so the sum below
    // cannot overflow. Leading zeros count towards the nine.
    if (texto.empty() || texto.size() > 9)
        return false;
    long v = 0;
    for (char c : texto) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < minimo || v > maximo)
        return false;
    valor = v;
    return true;
}

bool opciones_leer_modbus(int argc, const char* const argv[], OpcionesModbus& opciones,
                          std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        std::string valor;
        // Compared whole and first, because --modbus-write also begins with --modbus and would
        // otherwise end in the unknown option branch.
        if (std::strcmp(arg, kEscritura) == 0) {
            if (opciones.escritura) {
                error = std::string(kEscritura) + " is given twice";
                return false;
            }
            opciones.escritura = true;
            continue;
        }
        if (std::strcmp(arg, kOpcion) == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '-') {
                error = std::string("--modbus needs a value: ") + kUso;
                return false;
            }
            valor = argv[++i];
        } else if (std::strncmp(arg, "--modbus=", 9) == 0) {
            // Whatever else begins with --modbus, such as --modbus-write=1, is an error rather
            // than silently skipped as another part's option.
            valor = arg + 9;
        } else if (std::strncmp(arg, kOpcion, std::strlen(kOpcion)) == 0) {
            error = std::string("unknown option '") + arg + "' (the server's options are "
                    + kOpcion + " [ADDRESS:]PORT and " + kEscritura + ")";
            return false;
        } else {
            continue;
        }
        if (opciones.activo) {
            error = "--modbus is given twice; the server listens on one address";
            return false;
        }
        if (!leer_destino(valor, opciones, error))
            return false;
        opciones.activo = true;
    }
    // Checked after the loop so that the two options may come in either order.
    if (opciones.escritura && !opciones.activo) {
        error = "--modbus-write needs --modbus [ADDRESS:]PORT";
        return false;
    }
    return true;
}
