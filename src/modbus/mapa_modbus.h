#ifndef MAPA_MODBUS_H
#define MAPA_MODBUS_H

#include <cstdint>

// The machine as a Modbus server shows it: which store cell sits at which
// address of which table. Its functions read and write the store, so they
// run on the GUI thread, between scans; the server itself only ever sees the
// snapshot they fill.
//
// - Discrete inputs 0-38: every two-valued signal in the store's order,
//   1 = the signal's first enumerator (its ON value; AUTO for modo).
// - Coils 0-20: the inputs the DAQ card panel plays (sensor_calidad and the
//   limit switches), 1 = ON.
// - Input registers 0-15: calidad, cnt1-cnt6, the nine stage registers;
//   16-20 the view's totals; 21-22 the number of scans run since the
//   program started, low word first.

enum {
    MAPA_ENTRADAS = 39,
    MAPA_BOBINAS = 21,
    MAPA_REGISTROS_ALMACEN = 16,
    MAPA_REGISTROS = MAPA_REGISTROS_ALMACEN + 7,
};

struct InstantaneaModbus
{
    uint8_t entradas[MAPA_ENTRADAS];
    uint8_t bobinas[MAPA_BOBINAS];
    uint16_t registros[MAPA_REGISTROS];
    // --modbus-write given, the simulation started and the selector in MANU.
    bool escritura_permitida;
};

// The view's quality totals, as its counter displays show them.
struct TotalesVista
{
    int primera, segunda, tercera, descarte, total;
};

void mapa_tomar_instantanea(InstantaneaModbus& foto, const TotalesVista& totales,
                            uint32_t scans, bool escritura_permitida);

// One accepted coil write, as the DAQ card panel's click would make it.
void mapa_almacenar_bobina(int direccion, bool on);

// Names of the cells at each address, for messages and the map's tests.
const char* mapa_nombre_entrada(int direccion);
const char* mapa_nombre_bobina(int direccion);
const char* mapa_nombre_registro(int direccion);

#endif
