#ifndef OPCIONES_PUESTA_H
#define OPCIONES_PUESTA_H

#include <string>

#include "controlador.h"

// The virtual commissioning options, the same in ziral and ziral-escenario:
//   --controller charts | external   who drives the actuators (external: a
//                                    Modbus client, with the plant on)
//   --watchdog MS                    the external controller's watchdog
//                                    (default 500 ms, 10 to 60000)
//   --io modbus:HOST:PORT            the charts' I/O on a remote Modbus TCP
//                                    server ([::1] in brackets)
//   --io-map FILE                    its map (default: ziral's own external
//                                    controller block)
// Each also as --option=VALUE.
struct OpcionesPuesta
{
    controlador_tipo controlador = CONTROLADOR_DIAGRAMAS;
    int vigilancia_ms = CONTROLADOR_VIGILANCIA_MS;
    bool hay_vigilancia = false;
    bool io = false;
    std::string io_servidor;  // host as given, without brackets
    int io_puerto = 0;
    std::string io_mapa;      // "" for the default map
};

// Reads those options and leaves every other argument alone. False, with one
// sentence in `error` naming the option and what is wrong, for a missing or
// bad value, a repeated option, --watchdog without an external controller,
// --io-map without --io, or --io with an external controller.
bool opciones_leer_puesta(int argc, const char* const argv[], OpcionesPuesta& opciones,
                          std::string& error);

// Whether `a` is one of those options (all take a value), and whether the
// value is the next argument ("--io VALUE" rather than "--io=VALUE"): for
// a program's own option loop, to pass them by.
bool opciones_es_puesta(const std::string& a, bool& valor_aparte);

// The remote server as a text: "127.0.0.1:1502", "[::1]:1502".
std::string opciones_texto_servidor(const std::string& servidor, int puerto);

#endif
