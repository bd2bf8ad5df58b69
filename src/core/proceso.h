#ifndef PROCESO_H
#define PROCESO_H

#include "datos.h"
#include "NIDAQmx.h"

// The acquisition task: a digital input channel over all lines of port 0.
extern TaskHandle overflow_sensor_task;

// Creates the task and its channel; runs at every Start.
void proceso_inicializar();

// Reads port 0 once and stores fc1 from its line 4 (low level = ON).
fc1 proceso_leer_fc1();

// Checks a driver status: returns when it is 0; otherwise prints the
// driver's text for it with the call site's number and ends the process
// with status 1.
void proceso_error(int32 codigo_error, int linea);

// Whether the last read of port 0 failed: the alarms' TARJETA reads it.
bool proceso_lectura_fallida();

#endif
