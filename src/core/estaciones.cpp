#include "estaciones.h"

#include "datos.h"
#include "diagramas.h"

namespace {

// The cells a station's chart drives and waits for.
struct Celdas
{
    int empujador, inferior, superior;
};

#define ESTACIONES_CELDAS(n) {CELDA_ext##n, CELDA_fc1##n, CELDA_fc2##n},
constexpr Celdas kCeldas[ESTACIONES_APILADORES] = {
    ESTACIONES_CELDAS(1) ESTACIONES_CELDAS(2) ESTACIONES_CELDAS(3)
    ESTACIONES_CELDAS(4) ESTACIONES_CELDAS(5) ESTACIONES_CELDAS(6)};
#undef ESTACIONES_CELDAS

// The stage whose entry actions store ON into the cell.
int etapa_que_pone(const diagrama& d, int celda)
{
    for (int i = 0; i < d.num_etapas; ++i)
        for (int a = 0; a < d.etapas[i].num_acciones; ++a) {
            const diagrama_accion& accion = d.etapas[i].acciones[a];
            if (accion.tipo == ACCION_ALMACENAR && accion.celda == celda && accion.valor == DATOS_ON)
                return d.etapas[i].numero;
        }
    return -1;
}

// The transition that waits for the cell to be ON, or, with `valor` set,
// that reads the cell for that value.
const diagrama_transicion* transicion_que_espera(const diagrama& d, int celda, int valor)
{
    for (int t = 0; t < d.num_transiciones; ++t)
        for (int l = 0; l < d.transiciones[t].num_literales; ++l) {
            const diagrama_literal& lit = d.transiciones[t].literales[l];
            if (lit.tipo == LITERAL_CELDA && lit.celda == celda && lit.op == OP_IGUAL && lit.valor == valor)
                return &d.transiciones[t];
        }
    return nullptr;
}

int origen(const diagrama& d, const diagrama_transicion* t) { return t ? d.etapas[t->origen].numero : -1; }
int destino(const diagrama& d, const diagrama_transicion* t) { return t ? d.etapas[t->destino].numero : -1; }

struct Tabla
{
    estacion_etapas apiladores[ESTACIONES_APILADORES];
    estacion_etapas descarte;
    int salida_parada;

    Tabla()
    {
        const diagrama& m2 = diagramas[DIAGRAMA_M2];
        for (int i = 0; i < ESTACIONES_APILADORES; ++i) {
            const diagrama& d = diagramas[DIAGRAMA_APL1 + i];
            const Celdas& c = kCeldas[i];
            estacion_etapas& e = apiladores[i];
            e.empuje = etapa_que_pone(d, c.empujador);
            e.bajada = origen(d, transicion_que_espera(d, c.inferior, DATOS_ON));
            e.subida = origen(d, transicion_que_espera(d, c.superior, DATOS_ON));
            // The outfeed starts for this pile once the stacker is on its way up.
            e.evacuacion = destino(m2, transicion_que_espera(m2, d.registro, e.subida));
        }
        descarte = {etapa_que_pone(diagramas[DIAGRAMA_DESCARTE], CELDA_ext7), -1, -1, -1};
        salida_parada = m2.etapas[0].numero;
    }
};

const Tabla& tabla()
{
    static const Tabla t;
    return t;
}

}  // namespace

const estacion_etapas& estacion_apilador(int indice) { return tabla().apiladores[indice]; }
const estacion_etapas& estacion_descarte() { return tabla().descarte; }
int estacion_salida_parada() { return tabla().salida_parada; }
