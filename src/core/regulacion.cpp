#include "regulacion.h"

#include <chrono>

#include "datos.h"
#include "diagramas.h"

int contador1, contador2, contador3, contador4, contador5, contador6;

// Set by every firing; one flag serves all charts, which run one after another.
static unsigned char grafcet_cambios;

static grafcet_timer TIM1, TIM2, TIM3, TIM4, TIM5, TIM6, TIM7;

static int* const contadores[6] = {&contador1, &contador2, &contador3,
                                   &contador4, &contador5, &contador6};
static grafcet_timer* const temporizadores[7] = {&TIM1, &TIM2, &TIM3, &TIM4, &TIM5, &TIM6, &TIM7};

time_t regulacion_reloj_monotono(time_t* t)
{
    const auto r = static_cast<time_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    if (t)
        *t = r;
    return r;
}

static regulacion_reloj reloj = regulacion_reloj_monotono;

// M2's stop within its last evaluation call: no start may follow it.
static bool parada;

static regulacion_observador* observador;

static unsigned cambios_marcas;

// Every activation of every stage, chart by chart; never reset, read by difference.
static unsigned activaciones[DIAGRAMA_NUM][DIAGRAMA_MAX_ETAPAS];

ZIRAL_CALIENTE unsigned regulacion_activaciones(int diagrama, int etapa)
{
    return activaciones[diagrama][etapa];
}

ZIRAL_CALIENTE unsigned regulacion_cambios_marcas() { return cambios_marcas; }

void regulacion_fijar_reloj(regulacion_reloj nuevo) { reloj = nuevo ? nuevo : regulacion_reloj_monotono; }

void regulacion_fijar_observador(regulacion_observador* nuevo) { observador = nuevo; }

grafcet_timer regulacion_temporizador(int indice) { return *temporizadores[indice]; }

// The clock counts whole seconds, so this holds from the first scan after the
// next second boundary; a clock that goes backwards holds the stage.
static bool transcurrido(grafcet_timer tim) { return difftime(reloj(nullptr), tim) >= 0.05; }

// Only the clock of a timed literal is read, and only when it is looked at,
// so a timed stage reads the clock only while it is marked.
ZIRAL_CALIENTE static bool literal_cumple(const diagrama_literal& l)
{
    switch (l.tipo) {
    case LITERAL_CELDA:
        return diagrama_comparar(datos_consultar(l.celda), l.op, l.valor);
    case LITERAL_TIEMPO:
        return transcurrido(*temporizadores[l.temporizador]);
    case LITERAL_SIN_PARADA:
        return !parada;
    }
    return false;
}

bool regulacion_literal_cumple(const diagrama_literal& l, int* visto)
{
    if (visto) {
        switch (l.tipo) {
        case LITERAL_CELDA:
            *visto = datos_consultar(l.celda);
            break;
        case LITERAL_TIEMPO:
            *visto = static_cast<int>(difftime(reloj(nullptr), *temporizadores[l.temporizador]));
            break;
        case LITERAL_SIN_PARADA:
            *visto = parada;
            break;
        }
    }
    return literal_cumple(l);
}

// A condition holds when all its literals hold, looked at in order and only
// until one fails.
ZIRAL_CALIENTE static bool cumple(const diagrama_transicion& t)
{
    for (int i = 0; i < t.num_literales; ++i)
        if (!literal_cumple(t.literales[i]))
            return false;
    return true;
}

static void ejecutar(const diagrama_accion& a)
{
    switch (a.tipo) {
    case ACCION_ALMACENAR:
        datos_almacenar(a.celda, a.valor);
        break;
    case ACCION_CNT_DE_CONTADOR:
        datos_almacenar(a.celda, *contadores[a.indice]);
        break;
    case ACCION_INCREMENTAR:
        ++*contadores[a.indice];
        break;
    case ACCION_BORRAR_CONTADOR:
        *contadores[a.indice] = 0;
        break;
    case ACCION_SELLAR:
        *temporizadores[a.indice] = reloj(nullptr);
        break;
    }
}

// The evolution loop, the same for every chart: a transition phase in the
// chart's order, where a transition fires when its source is marked (not
// merely activated in this pass) and its condition holds; then an action
// phase in ascending stage number; again while anything fired.
// The source stage's marking of every transition, chart by chart. Most
// transitions wait on a stage that is not marked, and for those this packed
// table is all the loop reads: the chart tables themselves spread over many
// cache lines that an idle scan need not touch.
struct Origenes {
    grafcet_etapa* de[DIAGRAMA_NUM][DIAGRAMA_MAX_TRANSICIONES];
};

ZIRAL_CALIENTE static const Origenes& origenes()
{
    static const Origenes o = [] {
        Origenes r{};
        for (int id = 0; id < DIAGRAMA_NUM; ++id) {
            const diagrama& d = diagramas[id];
            for (int t = 0; t < d.num_transiciones; ++t)
                r.de[id][t] = d.etapas[d.transiciones[t].origen].marca;
        }
        return r;
    }();
    return o;
}

ZIRAL_CALIENTE static void evaluar(int id)
{
    const diagrama& d = diagramas[id];
    grafcet_etapa* const* const origen_de = origenes().de[id];
    parada = false;

    do {
        grafcet_cambios = 0;

        for (int t = 0; t < d.num_transiciones; ++t) {
            grafcet_etapa& origen = *origen_de[t];
            if (origen != ETP_MARCADA)
                continue;
            const diagrama_transicion& tr = d.transiciones[t];
            if (!cumple(tr))
                continue;
            origen = ETP_NO_MARCADA;
            grafcet_cambios = 1;
            ++cambios_marcas;
            *d.etapas[tr.destino].marca = ETP_ACCION_PENDIENTE;
            datos_almacenar(d.registro, d.etapas[tr.destino].numero);
            if (tr.parada)
                parada = true;
            if (observador)
                observador->franqueo(id, t);
        }
        // A stage is pending only when a transition fired in this pass.
        if (!grafcet_cambios)
            break;

        for (int e = 0; e < d.num_etapas; ++e) {
            const diagrama_etapa& etapa = d.etapas[e];
            if (*etapa.marca != ETP_ACCION_PENDIENTE)
                continue;
            *etapa.marca = ETP_MARCADA;
            ++cambios_marcas;
            ++activaciones[id][e];
            for (int a = 0; a < etapa.num_acciones; ++a)
                ejecutar(etapa.acciones[a]);
            if (observador)
                observador->activacion(id, e);
        }
    } while (grafcet_cambios);
}

void regulacion_evaluar_M1() { evaluar(DIAGRAMA_M1); }
void regulacion_evaluar_APL1() { evaluar(DIAGRAMA_APL1); }
void regulacion_evaluar_APL2() { evaluar(DIAGRAMA_APL2); }
void regulacion_evaluar_APL3() { evaluar(DIAGRAMA_APL3); }
void regulacion_evaluar_APL4() { evaluar(DIAGRAMA_APL4); }
void regulacion_evaluar_APL5() { evaluar(DIAGRAMA_APL5); }
void regulacion_evaluar_APL6() { evaluar(DIAGRAMA_APL6); }
void regulacion_evaluar_DESCARTE() { evaluar(DIAGRAMA_DESCARTE); }
void regulacion_evaluar_M2() { evaluar(DIAGRAMA_M2); }

// Counters cleared and every stage unmarked, or only the initial ones marked.
static void marcar(bool iniciales)
{
    ++cambios_marcas;
    for (int* c : contadores)
        *c = 0;
    for (const diagrama& d : diagramas)
        for (int e = 0; e < d.num_etapas; ++e)
            *d.etapas[e].marca = iniciales && d.etapas[e].inicial ? ETP_MARCADA : ETP_NO_MARCADA;
}

// E0, E100, E10 ... E60, E70: the initial stages.
void regulacion_iniciar() { marcar(true); }

void regulacion_reiniciar()
{
    marcar(false);
    for (grafcet_timer* t : temporizadores)
        *t = 0;
    parada = false;
}

ZIRAL_CALIENTE void regulacion_evaluar_scan()
{
    regulacion_evaluar_M1();
    if (!diagrama_guarda_abierta())
        return;
    regulacion_evaluar_APL1();
    regulacion_evaluar_APL2();
    regulacion_evaluar_APL3();
    regulacion_evaluar_APL4();
    regulacion_evaluar_APL5();
    regulacion_evaluar_APL6();
    regulacion_evaluar_DESCARTE();
    regulacion_evaluar_M2();
}
