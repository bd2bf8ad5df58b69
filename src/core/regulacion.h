#ifndef REGULACION_H
#define REGULACION_H

#include <ctime>

#include "grafcet.h"

struct diagrama_literal;

// Pile counters of the stacker charts: tiles pushed onto the current pile.
extern int contador1, contador2, contador3, contador4, contador5, contador6;

// Every chart back to its initial stage, counters cleared; the store, the
// outputs and the timer stamps are left as they are. Runs at each Start.
void regulacion_iniciar();

// The controller as at program start, for a fresh headless run: every stage
// unmarked, counters and timer stamps 0. The store is left as it is.
void regulacion_reiniciar();

// Each call lets one chart evolve until it is stable.
void regulacion_evaluar_M1();
void regulacion_evaluar_APL1();
void regulacion_evaluar_APL2();
void regulacion_evaluar_APL3();
void regulacion_evaluar_APL4();
void regulacion_evaluar_APL5();
void regulacion_evaluar_APL6();
void regulacion_evaluar_DESCARTE();
void regulacion_evaluar_M2();

// One scan's controller evaluation: M1, then, only while etapa_M1 is 1,
// APL1 ... APL6, DESCARTE and M2.
void regulacion_evaluar_scan();

// The clock read by the timed stages, in whole seconds. It defaults to
// regulacion_reloj_monotono, never the calendar's time(): a stage's duration
// must not follow the wall clock when it is set back or forward. The scan
// installs its own (escaneo.h); tests install theirs to step across whole
// seconds. Passing nullptr restores the default.
typedef time_t (*regulacion_reloj)(time_t*);
void regulacion_fijar_reloj(regulacion_reloj reloj);
// Whole seconds of std::chrono::steady_clock (CLOCK_MONOTONIC).
time_t regulacion_reloj_monotono(time_t* t);

// The timer stamp of TIM1 ... TIM7 (indice 0 ... 6).
grafcet_timer regulacion_temporizador(int indice);

// Counts the controller's changes of the markings (a firing, its stage's
// activation, Start, a cold start): with the count seen before, the markings
// are as they were. Markings written from outside the controller are not
// counted.
unsigned regulacion_cambios_marcas();

// How many times the controller has activated the stage (an index into the
// chart's table) since the program started, whatever Start or a cold start
// did since: a count that only grows (and wraps), read by difference. A stage
// entered and left within one evaluation counts too.
unsigned regulacion_activaciones(int diagrama, int etapa);

// Whether a literal of a chart holds now, and the value it looks at (the
// cell's value, the seconds elapsed on the timer, or whether M2's last call
// fired a stop), for explanations and chart views.
bool regulacion_literal_cumple(const diagrama_literal& literal, int* visto = nullptr);

// Told of every firing and every activation, as they happen; none by default.
// diagrama is a diagrama_id; transicion and etapa index the chart's table.
struct regulacion_observador {
    // After the firing: source unmarked, target pending, register written.
    virtual void franqueo(int diagrama, int transicion) = 0;
    // After the stage's entry actions have run.
    virtual void activacion(int diagrama, int etapa) = 0;

protected:
    ~regulacion_observador() = default;
};
void regulacion_fijar_observador(regulacion_observador* observador);

#endif
