#ifndef OPCIONES_MODBUS_H
#define OPCIONES_MODBUS_H

#include <string>

// The server's command-line options: --modbus [ADDRESS:]PORT (or
// --modbus=[ADDRESS:]PORT; an IPv6 address in brackets, [::1]:1502) and
// --modbus-write.
struct OpcionesModbus
{
    bool activo = false;
    std::string direccion = "127.0.0.1";
    int puerto = 0;
    bool escritura = false;
};

// How to give --modbus its value, for the sentences about it.
extern const char opciones_modbus_uso[];

// A number written as decimal digits alone (no sign, no spaces), from
// minimo to maximo; false, valor untouched, for anything else.
bool opciones_leer_numero(const std::string& texto, long minimo, long maximo, long& valor);

// Reads those options from the command line and leaves every other argument
// alone. False, with one sentence in `error`, for a missing or bad value, a
// repeated option, or --modbus-write without --modbus.
bool opciones_leer_modbus(int argc, const char* const argv[], OpcionesModbus& opciones,
                          std::string& error);

#endif
