#ifndef PRODUCCION_PERIODOS_H
#define PRODUCCION_PERIODOS_H

// The periods the production window offers: the current shift, then day by
// day, newest first, each day followed by its shifts that have ended. A day
// is the plant's: from its first shift's start to the next day's, so that it
// holds its shifts whole, a night shift across midnight among them.

#include <vector>

#include "turnos.h"

struct ProduccionPeriodo {
    enum Clase { TURNO_ACTUAL, DIA, TURNO };
    Clase clase = TURNO_ACTUAL;
    turno periodo;  // a day's indice is 0, its dia that of its first shift
};

// From the day that holds primero_ms (the journal's first moment; 0 for an
// empty journal) to the one that holds ahora_ms. A list of more than
// TURNOS_MAXIMO shifts keeps the newest days, and says so in `recortada`.
std::vector<ProduccionPeriodo> produccion_periodos(const turnos& t, long long primero_ms,
                                                   long long ahora_ms, bool* recortada = nullptr);

#endif
