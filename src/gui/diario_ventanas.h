#ifndef DIARIO_VENTANAS_H
#define DIARIO_VENTANAS_H

// The journal as the windows write it: opened as soon as the main window
// exists, its faults in the message log, and the events of the windows with
// their source. The journal itself is the core's (diario.h).

#include <QString>

#include "diario.h"

class VentanaPrincipal;

// $XDG_DATA_HOME/ziral/diario.sqlite: the journal when --journal names none.
QString diario_ventanas_fichero_por_defecto();

// The file diario_ventanas_abrir opened (or tried to), for the windows that
// read the journal; empty before.
QString diario_ventanas_fichero();

// Opens the journal at `fichero` (the default one when empty), keeping
// `dias` days, before the first scan: events are kept from the start. The
// window's thread only reads the file's first pages; the set-up, a check
// and the retention run on the journal's writer, and the scan never waits
// for it (DIARIO_SIN_ESPERA). A fault is one sentence in the window's log
// (and, from the journal, on standard error); the program goes on either
// way. From then on the faults the writer meets go to the log once each,
// as the journal tells of them (no timer looks for them).
void diario_ventanas_abrir(VentanaPrincipal& ventana, const QString& fichero, int dias);

// The journal's state for the alarms: DIARIO present while the journal
// cannot be written (diario_en_fallo). Run at the opening and whenever the
// journal tells of a change.
void diario_ventanas_vigilar();

// An input line played from a window: "set fc3 ON".
void diario_ventanas_entrada(const diario_origen& origen, const char* senal, bool on);

#endif
