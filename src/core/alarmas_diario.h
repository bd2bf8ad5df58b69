#ifndef ALARMAS_DIARIO_H
#define ALARMAS_DIARIO_H

// The alarms' changes of state in the journal, one row of kind "alarm" each,
// its text the alarm's name, its states before and after (as
// alarmas_texto_estado names them), for an operator's act " by " and the
// operator's login name, and alarmas_texto at the change:
//
//   APL3.E33 normal -> active, unacked: APL3 has been in E33 for 15.0 s, waiting for ...
//   APL3.E33 active, unacked -> active, acked by ana: APL3 has been in E33 for 17.2 s, ...
//
// A shelving carries the operator's reason, in double quotes (a double quote
// in it written as a single one, a line break as a space):
//
//   APL3.E33 active, acked -> shelved by ana because "fc13 replaced": APL3 ...
//
// What the scan decides (raised, returned, a shelving run out, a cold start)
// comes from the program; an act (acknowledge, shelve, unshelve) from where
// the operator made it.

#include <string>

#include "alarmas.h"
#include "diario.h"

std::string alarmas_diario_texto(int alarma, alarma_estado antes, alarma_estado ahora,
                                 const std::string& quien, const std::string& motivo = {});

// A change, journaled now; from the acts' source when quien is not empty.
// Never waits, as diario_anotar.
void alarmas_diario_anotar(int alarma, alarma_estado antes, alarma_estado ahora,
                           const std::string& quien, const std::string& motivo = {});

// Where the acts come from: the operator panel, but for the time a
// scenario's or a replay's line acknowledges (the scenario engine sets its
// line, then puts the one before back).
void alarmas_diario_fijar_acto(const diario_origen& acto);
diario_origen alarmas_diario_acto();

// A row's text read back; false, leaving fila as it was, for a text not
// written by alarmas_diario_texto.
struct alarmas_fila_diario {
    int alarma = -1;
    alarma_estado antes = ALARMA_NORMAL, ahora = ALARMA_NORMAL;
    std::string quien, motivo, texto;
};
bool alarmas_diario_leer(const std::string& texto, alarmas_fila_diario& fila);

#endif
