/*
 * Judges a transition literal by literal with regulacion_literal_cumple, gathering each verdict
 * and the value it saw into one result.
 */
#include "explicacion.h"

#include "regulacion.h"

explicacion_transicion explicacion_calcular(int diagrama, int transicion)
{
    // The parameter hides the type of the same name, hence the struct keyword.
    const struct diagrama& d = diagramas[diagrama];
    const diagrama_transicion& t = d.transiciones[transicion];
    explicacion_transicion r{d.etapas[t.origen].numero, d.etapas[t.destino].numero,
                             *d.etapas[t.origen].marca != ETP_NO_MARCADA, true, {}};
    for (int i = 0; i < t.num_literales; ++i) {
        const diagrama_literal& l = t.literales[i];
        explicacion_literal e{&l, diagrama_texto_literal(d, t, l), 0, {}, false};
        e.cumple = regulacion_literal_cumple(l, &e.visto);
        if (l.tipo == LITERAL_CELDA)
            e.valor = datos_texto_valor(l.celda, e.visto);
        // No early exit: literals after a failed one are still evaluated and listed.
        r.cumple = r.cumple && e.cumple;
        r.literales.push_back(std::move(e));
    }
    return r;
}
