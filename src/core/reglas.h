#ifndef REGLAS_H
#define REGLAS_H

// The machine's own rules, kept in one place for the main window, the time
// control, the scenarios and the tests: what a click on an operator button
// does to the store, and what a machine fresh from a cold start looks like.

enum escenario_boton { BOTON_MARCHA, BOTON_PARO, BOTON_MODO };

// Why the panel left a command undone, for whoever tells the operator.
enum escenario_rechazo {
    RECHAZO_NINGUNO,       // carried out
    RECHAZO_PARO_PULSADO,  // MARCHA while PARO is engaged
    RECHAZO_NUM
};

// One click on an operator button with the panel's rules: MARCHA toggles, but
// comes on only while PARO is off; PARO and the mode selector toggle. Returns
// why the click changed nothing, RECHAZO_NINGUNO when it did.
escenario_rechazo escenario_pulsar(escenario_boton boton);

// A fresh machine: the store at its start-up values with calidad and the
// registers 0, every stage unmarked, counters and timers 0, scan count 0, the
// program's own draw from the start of its sequence, the virtual clock at its
// epoch.
void escenario_arranque_en_frio();

#endif
