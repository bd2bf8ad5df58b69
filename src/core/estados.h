#ifndef ESTADOS_H
#define ESTADOS_H

// The machine's state, one at a time, worked out by the scan after the
// alarms from what the scan already holds, and journaled (kind "state") at
// each change with its cause and the mode beside it:
//
//   stopped    the simulation stopped (toolbar Stop, or not started)   PackML 2 Stopped
//   idle       started, the line not running (MARCHA off)              PackML 4 Idle
//   execute    the line running (MARCHA on, PARO off) and taking tiles PackML 6 Execute
//   held       PARO engaged while MARCHA is on: the operator's stop    PackML 11 Held
//   suspended  running, but no tile taken for longer than the          PackML 5 Suspended
//              starvation time: blocked when every stacker that could
//              take one is busy with a full pile or the outfeed holds a
//              pile at its end, else starved
//   aborted    stopped by a fault: an alarm of high priority raised    PackML 9 Aborted
//              (shelved or not), the card's read among them
//
// A fault wins over everything but a stopped simulation; held over
// suspended. The mode is the selector's: AUTO is PackML's Production
// (UnitMode 1), MANU its Manual (3). Times are counted in scans, ten to the
// second, as the alarms count them.

#include <string>

enum estado_maquina {
    ESTADO_PARADA,      // stopped
    ESTADO_REPOSO,      // idle
    ESTADO_EJECUCION,   // execute
    ESTADO_RETENIDA,    // held
    ESTADO_SUSPENDIDA,  // suspended
    ESTADO_FALLO,       // aborted (stopped by fault)
    ESTADO_NUM
};

enum estado_causa {
    CAUSA_NINGUNA,  // execute, idle
    CAUSA_STOP,     // the simulation stopped
    CAUSA_PARO,     // the operator's PARO
    CAUSA_FALTA,    // starved: no tile comes
    CAUSA_BLOQUEO,  // blocked: no stacker can take one, or the outfeed is full
    CAUSA_ALARMA,   // a high alarm (estados_alarma() says which)
    CAUSA_NUM
};

// The journal's words: "stopped", "idle", "execute", "held", "suspended",
// "aborted"; "", "stop", "paro", "starved", "blocked", "alarm".
const char* estados_nombre(estado_maquina estado);
const char* estados_nombre_causa(estado_causa causa);
// PackML's Status.StateCurrent for each state (2, 4, 6, 11, 5, 9).
int estados_packml(estado_maquina estado);
// A word of the journal back (-1 when it is none).
int estados_buscar(const char* nombre);
int estados_buscar_causa(const char* nombre);

struct estado_actual {
    estado_maquina estado = ESTADO_PARADA;
    estado_causa causa = CAUSA_STOP;
    int alarma = -1;             // CAUSA_ALARMA: the alarm's index
    bool automatico = true;      // the mode selector: AUTO, else MANU
    long long desde_escaneo = 0; // the scan it began at
};
const estado_actual& estados();
// Bumped on every change, for whoever redraws only on a change.
unsigned estados_cambios();

// The toolbar's Start and Stop (and a scenario's): the simulation runs or not.
void estados_arrancar(bool arrancada);
bool estados_arrancada();

// Scans without a take-over before the line is suspended (the starvation
// time); by default ESTADOS_FALTA_POR_OMISION. False, changing nothing, below 1.
constexpr int ESTADOS_FALTA_POR_OMISION = 300;  // 30 s
bool estados_fijar_falta(int escaneos);
int estados_falta();

// Run by the scan after the alarms, with the scan's number.
void estados_escanear(long long escaneo);
// Stopped, not started, no take-over seen (program start, cold start).
void estados_reiniciar();

// The journal's text of a state: "suspended: starved; mode AUTO",
// "aborted: alarm APL3.E33; mode MANU", "execute; mode AUTO".
std::string estados_texto(const estado_actual& e);
// Read back: false when the text is not one.
bool estados_leer_texto(const std::string& texto, estado_actual& e, std::string* alarma = nullptr);

#endif
