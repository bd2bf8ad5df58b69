#ifndef TESTS_PUESTOS_H
#define TESTS_PUESTOS_H

// The machine's stations as the tests see them, one row each, with the
// signals named out in full so that a slip in the controller's own station
// table shows up.

#include "datos.h"
#include "regulacion.h"

// A two-valued signal of the store, read and written as active or not.
struct Senal {
    void (*poner)(bool activa);
    bool (*activa)();
};

// ON is 0 for every two-valued signal.
#define SENAL(s)                                                                     \
    Senal{[](bool on) {                                                              \
              datos_almacenar_##s(static_cast<decltype(datos_consultar_##s())>(on ? 0 : 1)); \
          },                                                                         \
          [] { return datos_consultar_##s() == 0; }}

struct Entero {
    int (*leer)();
    void (*poner)(int);
};
#define ENTERO(c) Entero{datos_consultar_##c, datos_almacenar_##c}

// A station that pushes tiles off the line: the six stackers and the discard.
struct Puesto {
    const char* nombre;
    int espera;  // initial stage; the push stage is the next one
    Senal pieza;
    calidad tomada;
    Senal empujador;
    Entero registro;
    void (*evaluar)();
    // Stackers only (the discard has no pile):
    Senal abajo, arriba, motor;
    Entero cnt;
    int* contador;
    int primero_del_par;  // index of the station whose full pile lets this one take; -1 if none
};

#define APILADOR(n, fc, calidad_tomada, ext, fc_abajo, fc_arriba, motor_apilador, par)        \
    Puesto{"APL" #n, 10 * n,        SENAL(fc),           calidad_tomada,                     \
           SENAL(ext), ENTERO(etapa_APL##n), regulacion_evaluar_APL##n, SENAL(fc_abajo),     \
           SENAL(fc_arriba), SENAL(motor_apilador), ENTERO(cnt##n), &contador##n, par}

enum { NUM_APILADORES = 6, P_DESCARTE = 6, NUM_PUESTOS = 7 };

inline const Puesto puestos[NUM_PUESTOS] = {
    APILADOR(1, fc1, CALIDAD_1, ext1, fc11, fc21, motor11, -1),
    APILADOR(2, fc2, CALIDAD_1, ext2, fc12, fc22, motor12, 0),
    APILADOR(3, fc3, CALIDAD_2, ext3, fc13, fc23, motor13, -1),
    APILADOR(4, fc4, CALIDAD_2, ext4, fc14, fc24, motor14, 2),
    APILADOR(5, fc5, CALIDAD_3, ext5, fc15, fc25, motor15, -1),
    APILADOR(6, fc6, CALIDAD_3, ext6, fc16, fc26, motor16, 4),
    Puesto{"DESCARTE", 70, SENAL(fc7), DESCARTE, SENAL(ext7), ENTERO(etapa_DESCARTE),
           regulacion_evaluar_DESCARTE, {}, {}, {}, {}, nullptr, -1},
};

#undef APILADOR

#endif
