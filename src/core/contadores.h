#ifndef CONTADORES_H
#define CONTADORES_H

// The production counts: the tiles each stacker and the discard pusher have
// taken, and the totals by grade. A take-over is an activation of the
// station's push stage (the chart tables' own, estaciones) by the
// controller, however many scans the push lasts; a push entered and left
// within one evaluation (a tile held at the sensor across the push's end)
// counts too, so the stackers' counts follow the pile counters' increments
// one for one. A stage register moved into its push from outside the
// controller (an external controller) is one take-over. The view's displays, the Modbus registers, the journal's tile
// rows and the scenarios all read these.

#define CONTADORES_TOMAS(X)                                                             \
    X(num_APL1) X(num_APL2) X(num_APL3) X(num_APL4) X(num_APL5) X(num_APL6) X(num_DESCARTE) \
    X(num_PRIMERA) X(num_SEGUNDA) X(num_TERCERA) X(num_TOTAL)

struct contadores_tomas
{
#define CONTADORES_CAMPO(nombre) int nombre = 0;
    CONTADORES_TOMAS(CONTADORES_CAMPO)
#undef CONTADORES_CAMPO
};

// The grade totals as the supervision view's displays and the Modbus
// registers show them.
struct TotalesVista
{
    int primera, segunda, tercera, descarte, total;
};
TotalesVista contadores_totales();

// The counts as the last scan left them.
const contadores_tomas& contadores();
// Bumped whenever a count changes, for whoever redraws only on a change.
unsigned contadores_cambios();
// The stations that took a tile in the last scan: bit e for stacker e + 1,
// bit ESTACIONES_APILADORES for the discard pusher.
unsigned contadores_tomas_del_escaneo();
// How many tiles that station (0 ... 5 the stackers, ESTACIONES_APILADORES
// the discard) took in the last scan: 0, 1, or more when a push was entered
// again within one evaluation.
int contadores_tomas_de(int estacion);

// Run by the scan after the controller: counts the push stages the
// controller has activated since the last call.
void contadores_escanear();
// All counts to zero and no station in its push (program start, cold start).
void contadores_reiniciar();
// The per-station counts put back as they were (the totals follow from them).
void contadores_restaurar(const contadores_tomas& tomas);

// A count by its name ("num_PRIMERA"), or -1 when there is none of that name.
int contadores_buscar(const char* nombre);
// The count of that index (0 ... CONTADORES_NUM - 1), in the order above.
int contadores_valor(int indice);
const char* contadores_nombre(int indice);
enum { CONTADORES_NUM = 11 };

#endif
