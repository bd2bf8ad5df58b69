#ifndef EXPLICACION_H
#define EXPLICACION_H

// Why a transition holds or is blocked now: each of its literals with the
// value it looks at and whether it holds, read from the store, the timers
// and the controller. One answer, which the scenario's `why` writes as text
// and the Grafcet window as a table.

#include <string>
#include <vector>

#include "diagramas.h"

struct explicacion_literal {
    const diagrama_literal* literal;  // in the chart's table
    std::string texto;                // as diagrama_texto_literal writes it
    // What it looks at: the cell's value, the seconds on the clock since the
    // source stage was entered, or (NOT parada) whether a stop fired in M2's
    // last evaluation.
    int visto;
    std::string valor;  // LITERAL_CELDA: visto as datos_texto_valor writes it
    bool cumple;
};

struct explicacion_transicion {
    int origen, destino;  // the stages' numbers
    bool validada;        // the source stage is marked
    bool cumple;          // every literal holds
    std::vector<explicacion_literal> literales;  // in the condition's order
};

// Transition transicion (an index into the chart's table) of chart diagrama
// (a diagrama_id), as things are now.
explicacion_transicion explicacion_calcular(int diagrama, int transicion);

#endif
