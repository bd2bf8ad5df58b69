#ifndef PLCOPEN_H
#define PLCOPEN_H

// The nine chart tables written as a PLCopen TC6 XML 2.01 project, the
// exchange format of the IEC 61131-3 programming tools: one SFC program per
// chart, the store's cells as global variables of one configuration, and a
// cyclic task that calls the programs in the scan's order.

#include <ctime>
#include <iosfwd>
#include <string>

#include "diagramas.h"

// The whole project; fecha is its creationDateTime.
void plcopen_escribir(std::ostream& salida, std::time_t fecha);

// The export's creation time: SOURCE_DATE_EPOCH when it is set (whole seconds
// since 1970-01-01 UTC, as `date +%s` prints them), otherwise now. A value
// that is not such a number is an error, with a sentence saying so.
bool plcopen_fecha_creacion(std::time_t* fecha, std::string* error);

// Writes the project to a file in one piece, as escritura_fichero writes: a
// failure leaves the path as it was and no temporary file behind. On
// failure, error gets one sentence.
bool plcopen_escribir_fichero(const std::string& ruta, std::time_t fecha, std::string* error);

// The project on standard output, for `-`; false with a sentence when it
// cannot be written there.
bool plcopen_escribir_salida(std::time_t fecha, std::string* error);

// plcopen_fecha_creacion, then plcopen_escribir_fichero: the export as the
// command line and the windows offer it.
bool plcopen_exportar(const std::string& ruta, std::string* error);

// Whether transition salida, which leaves the stage that transition entrada
// enters, can hold right after that stage's entry actions. ziral then fires
// both in one scan; a PLC fires salida one cycle later.
bool plcopen_ciclo_extra(const diagrama& d, int entrada, int salida);

#endif
