/*
 * Writes a chart as the body of a PLCopen SFC. cuerpo_sfc builds a Plano, whose constructor lays
 * out the whole chart as a flat list of elements, then walks that list and emits the XML. The
 * layout is a depth-first descent: etapa_en and transicion_en call each other down a path and hand
 * back the space used and the links left open, which become jumps or a convergence. Elements refer
 * to one another by localId, taken from one running counter, so the list can be written in
 * creation order.
 */
#include "plcopen_interno.h"

#include <algorithm>

namespace plcopen_interno {

namespace {

// The layout. Each step sits on its column's axis with its action block to
// the right; a step with several outgoing transitions opens a selection
// divergence whose branches take columns side by side; a link to a step
// already drawn (every link back) is a jump, and branches that all jump to
// the same step meet first in a selection convergence. Every link is a
// straight line from an element's input point to the output point above it.

constexpr int kMargen = 20;
constexpr int kEje = 50;  // a column's axis, from its left edge
constexpr int kHueco = 30;
constexpr int kAnchoEtapa = 60, kAltoEtapa = 30;
constexpr int kAnchoTransicion = 20, kAltoTransicion = 4;
constexpr int kAltoLinea = 2;  // divergence, convergence
constexpr int kAnchoSalto = 20, kAltoSalto = 14;
constexpr int kSeparacionBloque = 40;  // from the step's right edge to its action block
constexpr int kLetra = 7;              // width of a character, for the texts beside the elements
constexpr int kLineaBloque = 20;

enum TipoElemento { ETAPA, TRANSICION, DIVERGENCIA, CONVERGENCIA, SALTO, BLOQUE };

struct Enlace {
    int origen;  // localId of the element above
    int x, y;    // its output point
};

struct Entrada {
    Enlace desde;
    int x, y;  // the input point
};

struct Elemento {
    TipoElemento tipo;
    int id;
    int x, y, ancho, alto;
    int indice;  // stage, transition, or the jump's target stage
    std::vector<Entrada> entradas;
    std::vector<int> salidas;  // divergence: x of each output
    int id_accion;             // action block: its one action
};

// A link still to be drawn to a stage above.
struct Pendiente {
    int destino;
    Enlace desde;
};

// What a drawn branch hands back: the columns it took, so that a sibling can start beside it, its
// lowest y, and its open links. pendientes holds one link at most, because a divergence either
// merges its branches' links into one or turns them all into jumps.
struct Tramo {
    int columnas;
    int fondo;
    std::vector<Pendiente> pendientes;
};

// Computes the layout once, in the constructor. It keeps a reference to the chart, which must
// outlive it. In id_etapa a 0 means not drawn yet, which works because ids start at 1.
class Plano {
public:
    explicit Plano(const diagrama& diagrama) : d(diagrama), id_etapa(diagrama.num_etapas, 0)
    {
        int texto = 0;
        for (int t = 0; t < d.num_transiciones; ++t)
            texto = std::max(texto, static_cast<int>(condicion_st(d, d.transiciones[t]).size()));
        int bloque = 0;
        for (int e = 0; e < d.num_etapas; ++e)
            bloque = std::max(bloque, ancho_bloque(e));
        // One width serves all columns, so it must fit the longest condition and the widest action
        // block of the chart. With a 30-character condition and a 20-character action line: max(50
        // + 20 + 210, 50 + 30 + 40 + 170) = 290, plus the gap, 320.
        columna = std::max(kEje + kAnchoTransicion + kLetra * texto,
                           kEje + kAnchoEtapa / 2 + kSeparacionBloque + bloque) +
                  kHueco;

        // Initial stages are the first roots, each tree starting to the right of the previous one.
        // The second loop picks up stages that no initial stage reaches, so that none is left out.
        int col = 0;
        for (int e = 0; e < d.num_etapas; ++e)
            if (d.etapas[e].inicial && !id_etapa[e])
                col += arbol(e, col);
        for (int e = 0; e < d.num_etapas; ++e)
            if (!id_etapa[e])
                col += arbol(e, col);
    }

    const std::vector<Elemento>& elementos() const { return lista; }

private:
    int ancho_bloque(int e) const
    {
        size_t largo = 0;
        for (const std::string& l : acciones_st(d, e))
            largo = std::max(largo, l.size());
        return kLetra * static_cast<int>(largo) + kHueco;
    }

    int eje(int col) const { return kMargen + col * columna + kEje; }

    // The returned reference lasts only until the next element is added, since the vector may
    // reallocate. Callers that go on to draw more keep the id or the index instead.
    Elemento& nuevo(TipoElemento tipo, int x, int y, int ancho, int alto, int indice)
    {
        lista.push_back({tipo, siguiente++, x, y, ancho, alto, indice, {}, {}, 0});
        return lista.back();
    }

    int arbol(int e, int col)
    {
        Tramo r = etapa_en(e, col, kMargen, nullptr);
        saltos(r.pendientes);
        return r.columnas;
    }

    // Returns the lowest y of the jumps, or 0 for an empty list, which leaves a caller's maximum
    // as it was.
    int saltos(const std::vector<Pendiente>& pendientes)
    {
        int fondo = 0;
        for (const Pendiente& p : pendientes) {
            const int y = p.desde.y + kHueco;
            Elemento& s = nuevo(SALTO, p.desde.x - kAnchoSalto / 2, y, kAnchoSalto, kAltoSalto, p.destino);
            s.entradas.push_back({p.desde, p.desde.x, y});
            fondo = std::max(fondo, y + kAltoSalto);
        }
        return fondo;
    }

    // Draws a stage, its action block and everything below it not drawn yet. desde is null for the
    // root of a tree, which then gets no input.
    Tramo etapa_en(int e, int col, int y, const Enlace* desde)
    {
        const int cx = eje(col);
        const int id = nuevo(ETAPA, cx - kAnchoEtapa / 2, y, kAnchoEtapa, kAltoEtapa, e).id;
        if (desde)
            lista.back().entradas.push_back({*desde, cx, y});
        // Marked before its transitions are followed: in a loop the way back then finds the stage
        // drawn and leaves an open link, where otherwise the recursion would not end.
        id_etapa[e] = id;

        const int lineas = static_cast<int>(acciones_st(d, e).size());
        const int alto_bloque = std::max(kAltoEtapa, kLineaBloque * lineas + 10);
        const int xb = cx + kAnchoEtapa / 2 + kSeparacionBloque;
        Elemento& b = nuevo(BLOQUE, xb, y, ancho_bloque(e), alto_bloque, e);
        b.entradas.push_back({{id, cx + kAnchoEtapa / 2, y + kAltoEtapa / 2}, xb, y + kAltoEtapa / 2});
        // The action inside the block has a localId of its own, drawn from the same counter so
        // that it repeats no element's.
        b.id_accion = siguiente++;

        int fondo = y + std::max(kAltoEtapa, alto_bloque);
        std::vector<int> salientes;
        for (int t = 0; t < d.num_transiciones; ++t)
            if (d.transiciones[t].origen == e)
                salientes.push_back(t);
        if (salientes.empty())
            return {1, fondo, {}};

        // Measured from the taller of stage and block, to clear the action text. A stage at y 20
        // with two action lines has a block 50 high, so fondo is 70 and the transition starts at
        // 100.
        const int yt = fondo + kHueco;
        const Enlace salida{id, cx, y + kAltoEtapa};
        if (salientes.size() == 1)
            return transicion_en(salientes[0], col, yt, salida);

        // Held by index, because drawing the branches grows the list. Its x and width stay 0 until
        // the branches have fixed the columns of the outputs.
        const size_t div = lista.size();
        const int id_div = nuevo(DIVERGENCIA, 0, yt, 0, kAltoLinea, e).id;
        lista[div].entradas.push_back({salida, cx, yt});
        Tramo total{0, yt + kAltoLinea, {}};
        std::vector<Tramo> ramas;
        for (int t : salientes) {
            const int cxi = eje(col + total.columnas);
            lista[div].salidas.push_back(cxi);
            ramas.push_back(transicion_en(t, col + total.columnas, yt + kAltoLinea + kHueco,
                                          {id_div, cxi, yt + kAltoLinea}));
            total.columnas += ramas.back().columnas;
            total.fondo = std::max(total.fondo, ramas.back().fondo);
        }
        // The bar overhangs its first and last outputs by half a transition. With columns 320 wide
        // and outputs at 70 and 390, x is 60 and the width 340.
        lista[div].x = cx - kAnchoTransicion / 2;
        lista[div].ancho = lista[div].salidas.back() - cx + kAnchoTransicion;

        // A branch that ends in a stage without transitions, or whose own links already became
        // jumps, has no open link and rules the convergence out. The size is tested first, so the
        // first branch's link is read only once it is known to exist.
        bool converge = true;
        for (const Tramo& r : ramas)
            converge = converge && r.pendientes.size() == 1 &&
                       r.pendientes[0].destino == ramas[0].pendientes[0].destino;
        if (!converge) {
            for (const Tramo& r : ramas)
                total.fondo = std::max(total.fondo, saltos(r.pendientes));
            return total;
        }
        // Below the deepest branch, so the bar crosses none of them; shorter branches reach it
        // with a longer line.
        const int yc = total.fondo + kHueco;
        const int x0 = ramas.front().pendientes[0].desde.x, x1 = ramas.back().pendientes[0].desde.x;
        Elemento& c = nuevo(CONVERGENCIA, x0 - kAnchoTransicion / 2, yc, x1 - x0 + kAnchoTransicion,
                            kAltoLinea, e);
        for (const Tramo& r : ramas)
            c.entradas.push_back({r.pendientes[0].desde, r.pendientes[0].desde.x, yc});
        return {total.columnas, yc + kAltoLinea,
                {{ramas[0].pendientes[0].destino, {c.id, x0, yc + kAltoLinea}}}};
    }

    // Draws a transition and, if its target is not drawn yet, the target below it in the same
    // column. Otherwise the link goes back to the caller as pending.
    Tramo transicion_en(int t, int col, int y, const Enlace& desde)
    {
        const int cx = eje(col);
        const int id = nuevo(TRANSICION, cx - kAnchoTransicion / 2, y, kAnchoTransicion, kAltoTransicion, t).id;
        lista.back().entradas.push_back({desde, cx, y});
        const Enlace salida{id, cx, y + kAltoTransicion};
        const int destino = d.transiciones[t].destino;
        if (!id_etapa[destino])
            return etapa_en(destino, col, y + kAltoTransicion + kHueco, &salida);
        return {1, y + kAltoTransicion, {{destino, salida}}};
    }

    const diagrama& d;
    std::vector<int> id_etapa;
    std::vector<Elemento> lista;
    int siguiente = 1;
    int columna = 0;
};

void posicion(xml_escritor& x, const char* elemento, int px, int py)
{
    x.vacio(elemento, {{"x", num(px)}, {"y", num(py)}});
}

// relPosition counts from the element's corner, while the two positions of the line are absolute:
// the input point first, then the output point above.
void entrada(xml_escritor& x, const Elemento& e, const Entrada& en)
{
    x.abrir("connectionPointIn");
    posicion(x, "relPosition", en.x - e.x, en.y - e.y);
    x.abrir("connection", {{"refLocalId", num(en.desde.origen)}});
    posicion(x, "position", en.x, en.y);
    posicion(x, "position", en.desde.x, en.desde.y);
    x.cerrar();
    x.cerrar();
}

void salida(xml_escritor& x, const char* elemento, bool formal, int rx, int ry)
{
    if (formal)
        x.abrir(elemento, {{"formalParameter", ""}});
    else
        x.abrir(elemento);
    posicion(x, "relPosition", rx, ry);
    x.cerrar();
}

// Opens a graphical element: its id and size, its position, its inputs.
void elemento(xml_escritor& x, const char* nombre, const Elemento& e, const std::vector<xml_atributo>& propios)
{
    std::vector<xml_atributo> atributos{{"localId", num(e.id)}, {"width", num(e.ancho)}, {"height", num(e.alto)}};
    atributos.insert(atributos.end(), propios.begin(), propios.end());
    x.abrir(nombre, atributos);
    posicion(x, "position", e.x, e.y);
    for (const Entrada& en : e.entradas)
        entrada(x, e, en);
}

std::string documentacion_etapa(const diagrama& d, int e)
{
    std::string texto = d.etapas[e].proposito;
    for (int t = 0; t < d.num_transiciones; ++t)
        if (d.transiciones[t].origen == e && temporizada(d.transiciones[t]))
            return texto + ". Etapa temporizada: la deja " + etapa(d, e) + ".T >= T#1S.";
    return texto + ".";
}

} // namespace

void cuerpo_sfc(xml_escritor& x, const diagrama& d)
{
    const Plano plano(d);
    // A stage that no transition leaves gets no connectionPointOut.
    std::vector<bool> con_salida(d.num_etapas, false);
    for (int t = 0; t < d.num_transiciones; ++t)
        con_salida[d.transiciones[t].origen] = true;

    x.abrir("body");
    x.abrir("SFC");
    for (const Elemento& e : plano.elementos()) {
        switch (e.tipo) {
        case ETAPA: {
            const diagrama_etapa& de = d.etapas[e.indice];
            std::vector<xml_atributo> nombre{{"name", etapa(d, e.indice)}};
            if (de.inicial)
                nombre.emplace_back("initialStep", "true");
            elemento(x, "step", e, nombre);
            if (con_salida[e.indice])
                salida(x, "connectionPointOut", true, e.ancho / 2, e.alto);
            salida(x, "connectionPointOutAction", true, e.ancho, kAltoEtapa / 2);
            documentacion(x, documentacion_etapa(d, e.indice));
            break;
        }
        case BLOQUE:
            elemento(x, "actionBlock", e, {});
            // P1 runs the body once, when the step becomes active, as the controller runs a
            // stage's entry actions once per activation.
            x.abrir("action", {{"localId", num(e.id_accion)}, {"qualifier", "P1"}});
            posicion(x, "relPosition", 0, 0);
            x.abrir("inline");
            st(x, unir(acciones_st(d, e.indice), "\n"));
            x.cerrar();
            x.cerrar();
            break;
        case TRANSICION: {
            const diagrama_transicion& t = d.transiciones[e.indice];
            // Lower numbers first: the chart's evaluation order, which is
            // also the priority among a divergence's branches.
            elemento(x, "transition", e, {{"priority", num(e.indice + 1)}});
            salida(x, "connectionPointOut", false, e.ancho / 2, e.alto);
            x.abrir("condition");
            x.abrir("inline", {{"name", "T" + num(e.indice + 1)}});
            st(x, condicion_st(d, t));
            x.cerrar();
            x.cerrar();
            if (temporizada(t))
                documentacion(x, kNotaTiempo);
            break;
        }
        case DIVERGENCIA:
            elemento(x, "selectionDivergence", e, {});
            // Same order and x as the links the branches recorded, made relative to the bar.
            for (int sx : e.salidas)
                salida(x, "connectionPointOut", true, sx - e.x, e.alto);
            break;
        case CONVERGENCIA:
            elemento(x, "selectionConvergence", e, {});
            // The output sits under the first input, the x from which the merged link was
            // recorded.
            salida(x, "connectionPointOut", false, e.entradas[0].x - e.x, e.alto);
            break;
        case SALTO:
            elemento(x, "jumpStep", e, {{"targetName", etapa(d, e.indice)}});
            break;
        }
        // Closes what elemento opened, whichever case ran.
        x.cerrar();
    }
    x.cerrar();
    x.cerrar();
}

} // namespace plcopen_interno
