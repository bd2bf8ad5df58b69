#ifndef ESCENARIO_PALABRAS_H
#define ESCENARIO_PALABRAS_H

// The words of the scenario language, shared by the reader, the statements'
// texts and the engine; for the scenario's own sources only.

#include <string>

#include "escenario.h"

// In escenario_boton order.
extern const char* const escenario_botones[3];
// The comparisons as scenario files write them, in diagrama_op order.
extern const char* const escenario_ops[6];

struct escenario_grado {
    const char* nombre;
    int calidad;  // -1 for random
};
extern const escenario_grado escenario_grados[5];
const char* escenario_nombre_grado(int calidad);

// The alarm conditions as scenario files write them, in
// escenario_condicion_alarma order.
extern const char* const escenario_condiciones_alarma[5];
// Who acknowledges in a scenario.
extern const char* const escenario_operador;

// "1.5"
std::string escenario_tiempo(long long scan);
// "1.5 s (scan 15)"
std::string escenario_instante(long long scan);
// "cnt1 >= 3", "alarm APL3.E33 active"
std::string escenario_texto_comparacion(const escenario_sentencia& s);

#endif
