#ifndef TESTS_RELOJ_FALSO_H
#define TESTS_RELOJ_FALSO_H

// A calendar clock the tests move by hand, for regulacion_fijar_reloj.

#include <ctime>

inline time_t reloj_ahora = 1000000;
// The next this-many reads each move the clock on by one second after
// answering, as if a second boundary fell just after them.
inline int reloj_avances = 0;

inline time_t reloj_falso(time_t* t)
{
    const time_t r = reloj_ahora;
    if (reloj_avances > 0) {
        --reloj_avances;
        ++reloj_ahora;
    }
    if (t)
        *t = r;
    return r;
}

#endif
