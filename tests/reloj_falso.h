#ifndef TESTS_RELOJ_FALSO_H
#define TESTS_RELOJ_FALSO_H

// A calendar clock the tests move by hand, for regulacion_fijar_reloj.

#include <ctime>

inline time_t reloj_ahora = 1000000;
// Seconds the clock moves on after each read (0: it stands still).
inline time_t reloj_paso = 0;

inline time_t reloj_falso(time_t* t)
{
    const time_t r = reloj_ahora;
    reloj_ahora += reloj_paso;
    if (t)
        *t = r;
    return r;
}

#endif
