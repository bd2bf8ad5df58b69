#ifndef SENALES_H
#define SENALES_H

// SIGTERM, SIGHUP and SIGINT end the program as Salir does, through the event
// loop, so that what closes at exit (the journal's last rows and its
// program-exit row, a recording's file) is closed, instead of the process
// dying where it stands. A second such signal while the first is being
// handled ends it at once, as the signal's default would, once the atomic
// writer's temporaries of writes under way are removed.

// Installs the handlers; run once the application object exists. Returns
// false, changing nothing, when the self-pipe cannot be made.
bool senales_terminar_por_el_bucle();

#endif
