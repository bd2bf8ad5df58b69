#ifndef INFORME_PROGRAMA_H
#define INFORME_PROGRAMA_H

// ziral --report: the production report of a journal, shift by shift, as
// CSV or as a one-page PDF, with no window and no display.

#include "opciones_ziral.h"

// The period is whole shifts: from the shift that holds --from (default:
// the journal's first row) to the end of the shift that holds --to's last
// moment (default: the journal's last row), so that the same journal gives
// the same report whenever it is asked for. An empty journal gives its
// current shift. Returns the exit status: 0, 1 when the journal cannot be
// read or the report cannot be written (one sentence on standard error).
int informe_programa(const OrdenZiral& orden, int argc, char* argv[]);

#endif
