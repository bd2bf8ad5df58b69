#ifndef ZIRAL_ESCENARIO_PUESTA_H
#define ZIRAL_ESCENARIO_PUESTA_H

// ziral-escenario's virtual commissioning: --realtime, --modbus (a server for
// an external controller), --controller, --watchdog, --io, --io-map. The
// scenario program's option loop hands these over; everything they start
// lives here, around the run's scans.

#include <memory>
#include <string>

#include "escenario.h"

// Whether `a` is one of these options, and whether its value is the next
// argument (given as "--io VALUE" rather than "--io=VALUE").
bool puesta_es_opcion(const std::string& a, bool& valor_aparte);

class PuestaEscenario
{
public:
    PuestaEscenario();
    ~PuestaEscenario();

    // Reads the options (every other argument left alone) and checks them
    // together with --plant. False with one sentence in `error`.
    bool leer(int argc, const char* const argv[], bool planta, std::string& error);
    // Starts the server and the remote I/O, and sets the controller. False
    // with one sentence in `error` (a port that cannot be had, a bad map,
    // one message a line).
    bool iniciar(std::string& error);
    // Each scan's work around the run, for escenario_ejecutar.
    escenario_ganchos ganchos();
    // Stops what was started; the overruns of a paced run, on standard
    // error, when there were any.
    void terminar();

    bool tiempo_real() const;

private:
    struct Estado;
    std::unique_ptr<Estado> e;
};

#endif
