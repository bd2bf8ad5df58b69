#ifndef GRAFCET_H
#define GRAFCET_H

#include <ctime>

// Marking of a stage. ETP_ACCION_PENDIENTE only exists inside an evaluation:
// the stage was activated in the current pass and its entry actions have not
// run yet, so it cannot be left in that same pass.
enum { ETP_NO_MARCADA = 0, ETP_MARCADA = 1, ETP_ACCION_PENDIENTE = 2 };
typedef int grafcet_etapa;

// A timer is a calendar time stamp in whole seconds, as time() gives it.
typedef time_t grafcet_timer;

// Stage numbering: M1 0-2, stacker n 10n ... 10n+5, discard 70-71,
// outfeed conveyor 100-106. A stage's number is what its chart writes into
// its stage register.
#define GRAFCET_ETAPAS(X)                                                   \
    X(0) X(1) X(2)                                                          \
    X(10) X(11) X(12) X(13) X(14) X(15)                                     \
    X(20) X(21) X(22) X(23) X(24) X(25)                                     \
    X(30) X(31) X(32) X(33) X(34) X(35)                                     \
    X(40) X(41) X(42) X(43) X(44) X(45)                                     \
    X(50) X(51) X(52) X(53) X(54) X(55)                                     \
    X(60) X(61) X(62) X(63) X(64) X(65)                                     \
    X(70) X(71)                                                             \
    X(100) X(101) X(102) X(103) X(104) X(105) X(106)

#define GRAFCET_DECLARAR_ETAPA(n) extern grafcet_etapa E##n;
GRAFCET_ETAPAS(GRAFCET_DECLARAR_ETAPA)
#undef GRAFCET_DECLARAR_ETAPA

#endif
