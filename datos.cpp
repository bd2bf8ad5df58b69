/*
 * Keeps the program's signals, counters and stage registers in file-level variables, each reached
 * through a consult and a store function. Macro lists generate the variables, the functions and
 * the starting values, so a list entry gets its code without edits here. A store simply overwrites
 * the value, with no check or notification.
 */
#include "datos.h"

// All cells are zero (CALIDAD_1, every ON value) until datos_inicializar.
static calidad estado_calidad;

// The signal's name is also its enum type: an entry named x expands to "static x estado_x;".
#define DATOS_CELDA_ENUMERADA(senal, valor0, valor1, inicial) static senal estado_##senal;
DATOS_BINARIAS(DATOS_CELDA_ENUMERADA)
#undef DATOS_CELDA_ENUMERADA

// Counters and stage registers have external linkage, but every module goes
// through the accessors below.
#define DATOS_CELDA_ENTERA(celda) extern int celda; int celda;
DATOS_CONTADORES(DATOS_CELDA_ENTERA)
DATOS_REGISTROS(DATOS_CELDA_ENTERA)
#undef DATOS_CELDA_ENTERA

calidad datos_consultar_calidad() { return estado_calidad; }
void datos_almacenar_calidad(calidad val) { estado_calidad = val; }

#define DATOS_ACCESO_ENUMERADO(senal, valor0, valor1, inicial)          \
    senal datos_consultar_##senal() { return estado_##senal; }           \
    void datos_almacenar_##senal(senal val) { estado_##senal = val; }
DATOS_BINARIAS(DATOS_ACCESO_ENUMERADO)
#undef DATOS_ACCESO_ENUMERADO

#define DATOS_ACCESO_ENTERO(celda)                               \
    int datos_consultar_##celda() { return celda; }              \
    void datos_almacenar_##celda(int valor) { celda = valor; }
DATOS_CONTADORES(DATOS_ACCESO_ENTERO)
DATOS_REGISTROS(DATOS_ACCESO_ENTERO)
#undef DATOS_ACCESO_ENTERO

void datos_inicializar()
{
#define DATOS_VALOR_INICIAL(senal, valor0, valor1, inicial) datos_almacenar_##senal(inicial);
#define DATOS_CERO(celda) datos_almacenar_##celda(0);
    // DATOS_REGISTROS is not expanded here, so a repeated call zeroes the counters but leaves the
    // stage registers as they were.
    DATOS_ORDENES(DATOS_VALOR_INICIAL)
    DATOS_SENSOR(DATOS_VALOR_INICIAL)
    DATOS_FINALES_CARRERA(DATOS_VALOR_INICIAL)
    DATOS_MOTORES(DATOS_VALOR_INICIAL)
    DATOS_CONTADORES(DATOS_CERO)
    DATOS_EMPUJADORES(DATOS_VALOR_INICIAL)
#undef DATOS_CERO
#undef DATOS_VALOR_INICIAL
}
