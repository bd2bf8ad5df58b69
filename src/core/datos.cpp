/*
 * Keeps the plant's signals, counters and stage registers as one variable per cell, generated with
 * its accessors from the lists in datos.h. Modules that know a cell by name use its own pair of
 * functions, which also keep count of the writes. Code that works by cell number goes through two
 * parallel tables instead, datos_celdas for names and families and datos_direcciones for the
 * variables. Adding a cell to a list carries it into all of these, as long as the tables expand
 * the lists in the same order.
 */
#include "datos.h"

// All cells are zero (CALIDAD_1, every ON value) until datos_inicializar.
static calidad estado_calidad;

#define DATOS_CELDA_ENUMERADA(senal, valor0, valor1, inicial) static senal estado_##senal;
DATOS_BINARIAS(DATOS_CELDA_ENUMERADA)
#undef DATOS_CELDA_ENUMERADA

// Counters and stage registers have external linkage, but every module goes
// through the accessors below.
#define DATOS_CELDA_ENTERA(celda) extern int celda; int celda;
DATOS_CONTADORES(DATOS_CELDA_ENTERA)
DATOS_REGISTROS(DATOS_CELDA_ENTERA)
#undef DATOS_CELDA_ENTERA

unsigned datos_num_escrituras;

calidad datos_consultar_calidad() { return estado_calidad; }
void datos_almacenar_calidad(calidad val)
{
    estado_calidad = val;
    // Counts writes, not changes: storing the value already held raises it too.
    ++datos_num_escrituras;
}

// Each signal's name serves as its type, as the tail of its variable's name and as the tail of its
// two functions' names, so an entry in the list must name an existing type.
#define DATOS_ACCESO_ENUMERADO(senal, valor0, valor1, inicial)          \
    ZIRAL_CALIENTE senal datos_consultar_##senal() { return estado_##senal; }           \
    void datos_almacenar_##senal(senal val)                             \
    {                                                                    \
        estado_##senal = val;                                            \
        ++datos_num_escrituras;                                          \
    }
DATOS_BINARIAS(DATOS_ACCESO_ENUMERADO)
#undef DATOS_ACCESO_ENUMERADO

#define DATOS_ACCESO_ENTERO(celda)                               \
    ZIRAL_CALIENTE int datos_consultar_##celda() { return celda; }              \
    void datos_almacenar_##celda(int valor)                      \
    {                                                            \
        celda = valor;                                           \
        ++datos_num_escrituras;                                  \
    }
DATOS_CONTADORES(DATOS_ACCESO_ENTERO)
DATOS_REGISTROS(DATOS_ACCESO_ENTERO)
#undef DATOS_ACCESO_ENTERO

void datos_inicializar()
{
// Goes through the accessors, so each cell set here also counts as a write.
#define DATOS_VALOR_INICIAL(senal, valor0, valor1, inicial) datos_almacenar_##senal(inicial);
#define DATOS_CERO(celda) datos_almacenar_##celda(0);
    // The stage registers and calidad are not among the lists below; a later call leaves them
    // holding what they had.
    DATOS_ORDENES(DATOS_VALOR_INICIAL)
    DATOS_SENSOR(DATOS_VALOR_INICIAL)
    DATOS_FINALES_CARRERA(DATOS_VALOR_INICIAL)
    DATOS_MOTORES(DATOS_VALOR_INICIAL)
    DATOS_CONTADORES(DATOS_CERO)
    DATOS_EMPUJADORES(DATOS_VALOR_INICIAL)
#undef DATOS_CERO
#undef DATOS_VALOR_INICIAL
}

// ---------------------------------------------------------------------------

static_assert(sizeof(calidad) == sizeof(int), "cells are read as ints");
// The address table drops the types to void*, so a signal whose enumeration had another size would
// be read with the wrong number of bytes. Checking each one turns that into a compile error.
#define DATOS_TAMANO(senal, valor0, valor1, inicial) \
    static_assert(sizeof(senal) == sizeof(int), "cells are read as ints");
DATOS_BINARIAS(DATOS_TAMANO)
#undef DATOS_TAMANO

#define DATOS_INFO(senal, valor0, valor1, familia) \
    {#senal, familia, 2, {#valor0, #valor1}},
#define DATOS_INFO_SENSOR(senal, valor0, valor1, inicial) DATOS_INFO(senal, valor0, valor1, FAMILIA_SENSOR)
#define DATOS_INFO_ORDEN(senal, valor0, valor1, inicial) DATOS_INFO(senal, valor0, valor1, FAMILIA_ORDEN)
#define DATOS_INFO_FINAL(senal, valor0, valor1, inicial) DATOS_INFO(senal, valor0, valor1, FAMILIA_FINAL_CARRERA)
#define DATOS_INFO_MOTOR(senal, valor0, valor1, inicial) DATOS_INFO(senal, valor0, valor1, FAMILIA_MOTOR)
#define DATOS_INFO_EMPUJADOR(senal, valor0, valor1, inicial) DATOS_INFO(senal, valor0, valor1, FAMILIA_EMPUJADOR)
#define DATOS_INFO_ENTERA(celda, familia) {#celda, familia, 0, {}},
#define DATOS_INFO_CONTADOR(celda) DATOS_INFO_ENTERA(celda, FAMILIA_CONTADOR)
#define DATOS_INFO_REGISTRO(celda) DATOS_INFO_ENTERA(celda, FAMILIA_REGISTRO)

const datos_info_celda datos_celdas[DATOS_NUM_CELDAS] = {
    DATOS_SENSOR(DATOS_INFO_SENSOR)
    DATOS_ORDENES(DATOS_INFO_ORDEN)
    DATOS_FINALES_CARRERA(DATOS_INFO_FINAL)
    DATOS_MOTORES(DATOS_INFO_MOTOR)
    DATOS_EMPUJADORES(DATOS_INFO_EMPUJADOR)
    {"calidad", FAMILIA_CALIDAD, 4, {"CALIDAD_1", "CALIDAD_2", "CALIDAD_3", "DESCARTE"}},
    DATOS_CONTADORES(DATOS_INFO_CONTADOR)
    DATOS_REGISTROS(DATOS_INFO_REGISTRO)
};

// The cells by number, apart from their descriptions (see datos.h).
#define DATOS_DIRECCION(senal, valor0, valor1, inicial) &estado_##senal,
#define DATOS_DIRECCION_ENTERA(celda) &celda,
// Must expand the lists in the order of datos_celdas, with calidad between the pushers and the
// counters. If one table were reordered alone, a number would give one cell's name and another
// cell's variable.
void* const datos_direcciones[DATOS_NUM_CELDAS] = {
    DATOS_SENSOR(DATOS_DIRECCION)
    DATOS_ORDENES(DATOS_DIRECCION)
    DATOS_FINALES_CARRERA(DATOS_DIRECCION)
    DATOS_MOTORES(DATOS_DIRECCION)
    DATOS_EMPUJADORES(DATOS_DIRECCION)
    &estado_calidad,
    DATOS_CONTADORES(DATOS_DIRECCION_ENTERA)
    DATOS_REGISTROS(DATOS_DIRECCION_ENTERA)
};
#undef DATOS_DIRECCION_ENTERA
#undef DATOS_DIRECCION

#undef DATOS_INFO_REGISTRO
#undef DATOS_INFO_CONTADOR
#undef DATOS_INFO_ENTERA
#undef DATOS_INFO_EMPUJADOR
#undef DATOS_INFO_MOTOR
#undef DATOS_INFO_FINAL
#undef DATOS_INFO_ORDEN
#undef DATOS_INFO_SENSOR
#undef DATOS_INFO

// The match is exact, capitals included, and the result is an index good for both tables.
int datos_buscar_celda(const char* nombre)
{
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        if (std::strcmp(datos_celdas[c].nombre, nombre) == 0)
            return c;
    return -1;
}

// The position found is the value itself, since valores is ordered by number: "CALIDAD_3" in the
// calidad cell gives 2. Counters and registers have num_valores 0, so for them the result is -1
// whatever the name. celda must be a valid index, as it is not checked.
int datos_buscar_valor(int celda, const char* nombre)
{
    const datos_info_celda& info = datos_celdas[celda];
    for (int v = 0; v < info.num_valores; ++v)
        if (std::strcmp(info.valores[v], nombre) == 0)
            return v;
    return -1;
}

const char* datos_nombre_valor(int celda, int valor)
{
    const datos_info_celda& info = datos_celdas[celda];
    // Tests both ends because a cell may hold a number without a name: calidad 3 gives "DESCARTE",
    // 4 gives nullptr, and a counter gives nullptr for any value.
    if (valor >= 0 && valor < info.num_valores)
        return info.valores[valor];
    return nullptr;
}

// Always has something to show: the name where there is one, else the digits, so a counter at 12
// gives "12".
std::string datos_texto_valor(int celda, int valor)
{
    const char* nombre = datos_nombre_valor(celda, valor);
    // The test comes before nombre is turned into a std::string, which must not be built from a
    // null pointer.
    return nombre ? nombre : std::to_string(valor);
}
