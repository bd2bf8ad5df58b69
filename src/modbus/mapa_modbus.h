#ifndef MAPA_MODBUS_H
#define MAPA_MODBUS_H

#include <cstdint>

#include "alarmas.h"
#include "diario.h"
#include "contadores.h"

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
//   program started, low word first; 23 the machine's state as PackML's
//   Status.StateCurrent (estados.h), 24 its cause (estado_causa), 25 the
//   mode as PackML's UnitMode (1 Production for AUTO, 3 Manual for MANU).
// - The alarms, in a block of their own so that the tables above keep their
//   extent (addresses between the blocks are refused): discrete inputs
//   1000-1021 each alarm active (shown, not shelved), 1100-1121 each alarm
//   unacknowledged, in the alarms' table order; input register 1000 the
//   number of unacknowledged alarms. Nothing in the map acknowledges or
//   shelves: that is the operator's.
// - The external controller's block, for a PLC that drives the plant
//   (--controller external): coils 100-114 the actuators (motor1, motor2,
//   motor11 ... motor16, ext1 ... ext7), 1 = ON, written by the client only
//   in that mode and read back by function 1 in any; discrete inputs
//   100-120 the sensors the plant plays (sensor_calidad, fc1 ... fc7,
//   fc11 ... fc17, fc21 ... fc26), 1 = ON. The grade of the tile at the
//   inspection point is input register 0 (calidad), as above.

enum {
    MAPA_ENTRADAS = 39,
    MAPA_BOBINAS = 21,
    MAPA_REGISTROS_ALMACEN = 16,
    MAPA_REGISTROS = MAPA_REGISTROS_ALMACEN + 10,
    MAPA_ALARMAS_ACTIVAS = 1000,
    MAPA_ALARMAS_SIN_RECONOCER = 1100,
    MAPA_REGISTRO_ALARMAS = 1000,
    // The extent libmodbus's tables need to hold the alarm blocks.
    MAPA_ENTRADAS_EXTENSION = MAPA_ALARMAS_SIN_RECONOCER + ALARMAS_NUM,
    MAPA_REGISTROS_EXTENSION = MAPA_REGISTRO_ALARMAS + 1,
    // The external controller's block: its first coil and discrete input.
    MAPA_EXTERNO = 100,
    MAPA_ACTUADORES = 15,
    MAPA_SENSORES = 21,
    MAPA_BOBINAS_EXTENSION = MAPA_EXTERNO + MAPA_ACTUADORES,
};
static_assert(MAPA_BOBINAS <= MAPA_EXTERNO && MAPA_ENTRADAS <= MAPA_EXTERNO &&
                  MAPA_EXTERNO + MAPA_SENSORES <= MAPA_ALARMAS_ACTIVAS,
              "the external controller's block lies between the others");
static_assert(MAPA_ALARMAS_ACTIVAS + ALARMAS_NUM <= MAPA_ALARMAS_SIN_RECONOCER,
              "the two alarm blocks do not overlap");

struct InstantaneaModbus
{
    uint8_t entradas[MAPA_ENTRADAS];
    uint8_t bobinas[MAPA_BOBINAS];
    uint16_t registros[MAPA_REGISTROS];
    uint8_t alarmas_activas[ALARMAS_NUM];
    uint8_t alarmas_sin_reconocer[ALARMAS_NUM];
    uint16_t alarmas_num_sin_reconocer;
    uint8_t actuadores[MAPA_ACTUADORES];
    uint8_t sensores[MAPA_SENSORES];
    // --modbus-write given, the simulation started and the selector in MANU.
    bool escritura_permitida;
    // --controller external: the actuators' coils take writes, the
    // sensors' never.
    bool controlador_externo;
};

// The store as the map shows it; escritura_permitida as the snapshot's, and
// controlador_externo() tells whether the actuators take writes.
void mapa_tomar_instantanea(InstantaneaModbus& foto, const TotalesVista& totales,
                            uint32_t scans, bool escritura_permitida);

// The store cell of actuator i of the external block (coil MAPA_EXTERNO + i)
// and of sensor i (discrete input MAPA_EXTERNO + i).
int mapa_celda_actuador(int i);
int mapa_celda_sensor(int i);

// One accepted coil write, as the DAQ card panel's click would make it.
void mapa_almacenar_bobina(int direccion, bool on);

// An accepted write to the external controller's actuators (coils from
// direccion, bit i of valores for coil direccion + i), from that client, at
// `ahora` on the scan's monotonic clock: each coil to controlador_escribir.
void mapa_escribir_actuadores(int direccion, int cuantas, uint32_t valores,
                              const diario_origen& quien, int64_t ahora);

// Whether a read of cantidad items from direccion lies wholly inside one
// block of the coils (function 1), of the discrete inputs (function 2) or of
// the input registers (function 4); the first block of each runs from 0 for
// `tabla` items.
bool mapa_lectura_valida(int funcion, int tabla, int direccion, int cantidad);

// Names of the cells at each address, for messages and the map's tests.
const char* mapa_nombre_entrada(int direccion);
const char* mapa_nombre_bobina(int direccion);
const char* mapa_nombre_registro(int direccion);
// The alarm at a discrete input of the alarm blocks, or -1; and the name
// served at the alarm register ("alarms unacked"), or nullptr.
int mapa_alarma_de_entrada(int direccion);
const char* mapa_nombre_registro_alarmas(int direccion);

#endif
