/*
 * Reaches each cell of the signal store through one table of name, reader and writer, generated
 * from the store's own lists so that a new signal appears here by itself.
 */
#ifndef TESTS_ALMACEN_H
#define TESTS_ALMACEN_H

// Every cell of the signal store as an int, for tests that look at the
// store as a whole.

#include <vector>

#include "datos.h"

struct Celda {
    const char* nombre;
    int (*leer)();
    void (*escribir)(int);
};

// Both macros end in a comma, because the lists paste their rows straight into the initializer
// below.
#define ALMACEN_BINARIA(senal, valor0, valor1, inicial)                                            \
    {#senal, [] { return int(datos_consultar_##senal()); },                                        \
     [](int v) { datos_almacenar_##senal(static_cast<senal>(v)); }},
#define ALMACEN_ENTERA(celda) {#celda, datos_consultar_##celda, datos_almacenar_##celda},
inline const Celda celdas_almacen[] = {
    {"calidad", [] { return int(datos_consultar_calidad()); },
     [](int v) { datos_almacenar_calidad(static_cast<calidad>(v)); }},
    DATOS_BINARIAS(ALMACEN_BINARIA) DATOS_CONTADORES(ALMACEN_ENTERA)
        DATOS_REGISTROS(ALMACEN_ENTERA)};
#undef ALMACEN_ENTERA
#undef ALMACEN_BINARIA

// Values come in table order, so two snapshots can be compared index by index.
inline std::vector<int> foto_almacen()
{
    std::vector<int> r;
    for (const Celda& c : celdas_almacen)
        r.push_back(c.leer());
    return r;
}

#endif
