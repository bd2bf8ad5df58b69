#ifndef TESTS_ETAPAS_H
#define TESTS_ETAPAS_H

// The stage variables grouped per chart, for tests and benchmarks that look
// at or set the markings directly.

#include <vector>

#include "datos.h"
#include "grafcet.h"

struct Etapa {
    int numero;
    grafcet_etapa* marca;
};

#define ETAPAS_FILA(n) {n, &E##n},
inline const Etapa todas_las_etapas[] = {GRAFCET_ETAPAS(ETAPAS_FILA)};
#undef ETAPAS_FILA

// A chart owns the stages numbered inicial ... ultima.
struct Grafico {
    const char* nombre;
    int inicial;
    int ultima;
    int (*registro)();
};

enum { G_M1, G_APL1, G_APL2, G_APL3, G_APL4, G_APL5, G_APL6, G_DESCARTE, G_M2, NUM_GRAFICOS };

inline const Grafico graficos[NUM_GRAFICOS] = {
    {"M1", 0, 2, datos_consultar_etapa_M1},
    {"APL1", 10, 15, datos_consultar_etapa_APL1},
    {"APL2", 20, 25, datos_consultar_etapa_APL2},
    {"APL3", 30, 35, datos_consultar_etapa_APL3},
    {"APL4", 40, 45, datos_consultar_etapa_APL4},
    {"APL5", 50, 55, datos_consultar_etapa_APL5},
    {"APL6", 60, 65, datos_consultar_etapa_APL6},
    {"DESCARTE", 70, 71, datos_consultar_etapa_DESCARTE},
    {"M2", 100, 106, datos_consultar_etapa_M2},
};

inline bool pertenece(const Grafico& g, const Etapa& e)
{
    return e.numero >= g.inicial && e.numero <= g.ultima;
}

inline std::vector<Etapa> etapas_de(const Grafico& g)
{
    std::vector<Etapa> r;
    for (const Etapa& e : todas_las_etapas)
        if (pertenece(g, e))
            r.push_back(e);
    return r;
}

// Numbers of the chart's stages that carry the marking m.
inline std::vector<int> con_marca(const Grafico& g, grafcet_etapa m)
{
    std::vector<int> r;
    for (const Etapa& e : todas_las_etapas)
        if (pertenece(g, e) && *e.marca == m)
            r.push_back(e.numero);
    return r;
}

// Puts the chart in stage n without running any entry action.
inline void marcar_solo(const Grafico& g, int n)
{
    for (const Etapa& e : todas_las_etapas)
        if (pertenece(g, e))
            *e.marca = e.numero == n ? ETP_MARCADA : ETP_NO_MARCADA;
}

// The markings of every stage, in the order of GRAFCET_ETAPAS.
inline std::vector<grafcet_etapa> foto_marcas()
{
    std::vector<grafcet_etapa> r;
    for (const Etapa& e : todas_las_etapas)
        r.push_back(*e.marca);
    return r;
}

#endif
