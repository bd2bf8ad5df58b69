#include "plcopen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "datos.h"
#include "escritura.h"

namespace {

const char* const kNamespace = "http://www.plcopen.org/xml/tc6_0201";
const char* const kXhtml = "http://www.w3.org/1999/xhtml";

// --- A streaming XML writer: elements, attributes, escaped text.

typedef std::pair<const char*, std::string> Atributo;

class Xml {
public:
    explicit Xml(std::ostream& s) : salida(s) { salida << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

    void abrir(const char* elemento, const std::vector<Atributo>& atributos = {})
    {
        etiqueta(elemento, atributos);
        salida << ">\n";
        abiertos.push_back(elemento);
    }
    void vacio(const char* elemento, const std::vector<Atributo>& atributos = {})
    {
        etiqueta(elemento, atributos);
        salida << "/>\n";
    }
    void cerrar()
    {
        const char* elemento = abiertos.back();
        abiertos.pop_back();
        sangrar();
        salida << "</" << elemento << ">\n";
    }
    // A formatted text (documentation, an ST body): one XHTML paragraph.
    void parrafo(const std::string& texto)
    {
        sangrar();
        salida << "<xhtml:p>";
        escapar(texto, false);
        salida << "</xhtml:p>\n";
    }
    // Structured Text as a CDATA section, so that <= and := read as written.
    void codigo(const std::string& texto)
    {
        sangrar();
        salida << "<xhtml:p><![CDATA[";
        for (size_t i = 0; i < texto.size(); ++i) {
            if (texto.compare(i, 3, "]]>") == 0) {
                salida << "]]]]><![CDATA[>";
                i += 2;
            } else {
                salida << texto[i];
            }
        }
        salida << "]]></xhtml:p>\n";
    }

private:
    void sangrar()
    {
        for (size_t i = 0; i < abiertos.size(); ++i)
            salida << "  ";
    }
    void etiqueta(const char* elemento, const std::vector<Atributo>& atributos)
    {
        sangrar();
        salida << '<' << elemento;
        for (const Atributo& a : atributos) {
            salida << ' ' << a.first << "=\"";
            escapar(a.second, true);
            salida << '"';
        }
    }
    void escapar(const std::string& texto, bool atributo)
    {
        for (char c : texto) {
            switch (c) {
            case '&': salida << "&amp;"; break;
            case '<': salida << "&lt;"; break;
            case '>': salida << "&gt;"; break;
            case '"': salida << (atributo ? "&quot;" : "\""); break;
            case '\n': salida << (atributo ? "&#10;" : "\n"); break;
            default: salida << c;
            }
        }
    }

    std::ostream& salida;
    std::vector<const char*> abiertos;
};

std::string num(int n) { return std::to_string(n); }

void documentacion(Xml& x, const std::string& texto)
{
    x.abrir("documentation");
    x.parrafo(texto);
    x.cerrar();
}

void st(Xml& x, const std::string& texto)
{
    x.abrir("ST");
    x.codigo(texto);
    x.cerrar();
}

// --- Names and texts.

std::string etapa(const diagrama& d, int indice) { return "E" + num(d.etapas[indice].numero); }

bool mismo_nombre(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The constant that stands for an enumerator: its own name, unless that name
// is already a program's or a cell's (IEC identifiers ignore case and share
// one scope with the POU names, so DESCARTE the grade cannot sit beside
// DESCARTE the chart): then the cell's name, an underscore and its own.
std::string constante(int celda, int valor)
{
    const char* nombre = datos_nombre_valor(celda, valor);
    bool ocupado = false;
    for (const diagrama& d : diagramas)
        ocupado = ocupado || mismo_nombre(d.nombre, nombre);
    for (const datos_info_celda& c : datos_celdas)
        ocupado = ocupado || mismo_nombre(c.nombre, nombre);
    return ocupado ? std::string(datos_celdas[celda].nombre) + "_" + nombre : nombre;
}

// A text of the store's words with its closing enumerator renamed where the
// export declares it under another name.
std::string con_constante(std::string texto, int celda, int valor)
{
    const char* nombre = datos_nombre_valor(celda, valor);
    if (!nombre)
        return texto;
    const size_t largo = std::strlen(nombre);
    return texto.substr(0, texto.size() - largo) + constante(celda, valor);
}

bool guardado(const diagrama& d) { return &d != &diagramas[DIAGRAMA_M1]; }

std::string guarda()
{
    return std::string(datos_celdas[diagramas[DIAGRAMA_M1].registro].nombre) + " = " + num(DIAGRAMA_ETAPA_GUARDA);
}

std::string literal_st(const diagrama& d, const diagrama_transicion& t, const diagrama_literal& l)
{
    const std::string texto = diagrama_texto_literal(d, t, l);
    return l.tipo == LITERAL_CELDA ? con_constante(texto, l.celda, l.valor) : texto;
}

std::string condicion_st(const diagrama& d, const diagrama_transicion& t)
{
    std::string texto = guardado(d) ? guarda() : std::string();
    for (int i = 0; i < t.num_literales; ++i) {
        if (!texto.empty())
            texto += " AND ";
        texto += literal_st(d, t, t.literales[i]);
    }
    return texto;
}

bool temporizada(const diagrama_transicion& t)
{
    for (int i = 0; i < t.num_literales; ++i)
        if (t.literales[i].tipo == LITERAL_TIEMPO)
            return true;
    return false;
}

// The stage's P1 action: the stage register first (ziral writes it as the
// transition fires), then the entry actions in order. A timer stamp has no
// statement: on a PLC the step's own elapsed time times the stage.
std::vector<std::string> acciones_st(const diagrama& d, int e)
{
    const diagrama_etapa& de = d.etapas[e];
    std::vector<std::string> lineas{std::string(datos_celdas[d.registro].nombre) + " := " +
                                    num(de.numero) + ";"};
    for (int i = 0; i < de.num_acciones; ++i) {
        const diagrama_accion& a = de.acciones[i];
        const std::string texto = diagrama_texto_accion(a);
        if (a.tipo == ACCION_SELLAR)
            lineas.push_back("(* " + texto + ": en el PLC lo mide " + etapa(d, e) + ".T *)");
        else if (a.tipo == ACCION_ALMACENAR)
            lineas.push_back(con_constante(texto, a.celda, a.valor) + ";");
        else
            lineas.push_back(texto + ";");
    }
    return lineas;
}

std::string unir(const std::vector<std::string>& lineas, const char* separador)
{
    std::string texto;
    for (size_t i = 0; i < lineas.size(); ++i)
        texto += (i ? separador : "") + lineas[i];
    return texto;
}

// Counters of the controller that a chart's actions use.
std::vector<int> contadores(const diagrama& d)
{
    std::vector<int> usados;
    for (int e = 0; e < d.num_etapas; ++e)
        for (int i = 0; i < d.etapas[e].num_acciones; ++i) {
            const diagrama_accion& a = d.etapas[e].acciones[i];
            if ((a.tipo == ACCION_CNT_DE_CONTADOR || a.tipo == ACCION_INCREMENTAR ||
                 a.tipo == ACCION_BORRAR_CONTADOR) &&
                std::find(usados.begin(), usados.end(), a.indice) == usados.end())
                usados.push_back(a.indice);
        }
    std::sort(usados.begin(), usados.end());
    return usados;
}

// Enumerators that a chart names, as (cell, value), in the store's order.
std::vector<std::pair<int, int>> enumeradores(const diagrama& d)
{
    std::vector<std::pair<int, int>> usados;
    auto anotar = [&](int celda, int valor) {
        if (datos_nombre_valor(celda, valor) &&
            std::find(usados.begin(), usados.end(), std::make_pair(celda, valor)) == usados.end())
            usados.emplace_back(celda, valor);
    };
    for (int t = 0; t < d.num_transiciones; ++t)
        for (int i = 0; i < d.transiciones[t].num_literales; ++i) {
            const diagrama_literal& l = d.transiciones[t].literales[i];
            if (l.tipo == LITERAL_CELDA)
                anotar(l.celda, l.valor);
        }
    for (int e = 0; e < d.num_etapas; ++e)
        for (int i = 0; i < d.etapas[e].num_acciones; ++i) {
            const diagrama_accion& a = d.etapas[e].acciones[i];
            if (a.tipo == ACCION_ALMACENAR)
                anotar(a.celda, a.valor);
        }
    std::sort(usados.begin(), usados.end());
    return usados;
}

bool usa_sin_parada(const diagrama& d)
{
    for (int t = 0; t < d.num_transiciones; ++t)
        for (int i = 0; i < d.transiciones[t].num_literales; ++i)
            if (d.transiciones[t].literales[i].tipo == LITERAL_SIN_PARADA)
                return true;
    return false;
}

// "E2 → E0 → E1, E11 → E12 → E10", or an empty text.
std::string pasos_con_ciclo_extra(const diagrama& d)
{
    std::vector<std::string> pasos;
    for (int u = 0; u < d.num_transiciones; ++u)
        for (int v = 0; v < d.num_transiciones; ++v)
            if (d.transiciones[v].origen == d.transiciones[u].destino && plcopen_ciclo_extra(d, u, v))
                pasos.push_back(etapa(d, d.transiciones[u].origen) + " → " +
                                etapa(d, d.transiciones[u].destino) + " → " +
                                etapa(d, d.transiciones[v].destino));
    return unir(pasos, ", ");
}

// --- Variables.

// The start-up values of the two-valued signals (datos_inicializar).
#define PLCOPEN_INICIAL(senal, valor0, valor1, inicial) inicial,
const int kInicial[DATOS_NUM_BINARIAS] = {DATOS_BINARIAS(PLCOPEN_INICIAL)};
#undef PLCOPEN_INICIAL

const char* familia(datos_familia f)
{
    switch (f) {
    case FAMILIA_SENSOR: return "Sensor de calidad del punto de inspección";
    case FAMILIA_ORDEN: return "Orden del operador";
    case FAMILIA_FINAL_CARRERA: return "Final de carrera";
    case FAMILIA_MOTOR: return "Motor";
    case FAMILIA_EMPUJADOR: return "Empujador";
    case FAMILIA_CALIDAD: return "Calidad del último azulejo inspeccionado";
    case FAMILIA_CONTADOR: return "Contador de la pila (azulejos, 0 … 10)";
    case FAMILIA_REGISTRO: return "Registro de etapa";
    }
    return "";
}

std::string lista_programas(bool (*usa)(const diagrama&, int), int celda)
{
    std::vector<std::string> nombres;
    for (const diagrama& d : diagramas)
        if (usa(d, celda))
            nombres.emplace_back(d.nombre);
    return unir(nombres, ", ");
}

std::string documentacion_celda(int celda)
{
    const datos_info_celda& c = datos_celdas[celda];
    std::string texto = familia(c.familia);
    if (datos_es_binaria(celda)) {
        texto += std::string(": TRUE = ") + c.valores[DATOS_ON] + ", FALSE = " + c.valores[DATOS_OFF] + ".";
    } else if (c.num_valores > 0) {
        texto += ":";
        for (int v = 0; v < c.num_valores; ++v) {
            texto += std::string(v ? "," : "") + " " + num(v) + " = " + c.valores[v];
            if (constante(celda, v) != c.valores[v])
                texto += " (constante " + constante(celda, v) + ")";
        }
        texto += ".";
    }
    for (const diagrama& d : diagramas)
        if (d.registro == celda) {
            std::vector<std::string> etapas;
            for (int e = 0; e < d.num_etapas; ++e)
                etapas.push_back(etapa(d, e));
            texto += std::string(": número de la etapa activa de ") + d.nombre + " (" + unir(etapas, ", ") + ").";
        }
    const std::string leen = lista_programas(diagrama_lee_celda, celda);
    const std::string escriben = lista_programas(diagrama_escribe_celda, celda);
    if (!leen.empty())
        texto += " La leen: " + leen + ".";
    texto += escriben.empty() ? " No la escribe ningún programa: es una entrada." : " La escriben: " + escriben + ".";
    return texto;
}

void tipo(Xml& x, bool binaria)
{
    x.abrir("type");
    x.vacio(binaria ? "BOOL" : "INT");
    x.cerrar();
}

void variable(Xml& x, const std::string& nombre, bool binaria, const char* inicial,
              const std::string& doc)
{
    x.abrir("variable", {{"name", nombre}});
    tipo(x, binaria);
    if (inicial) {
        x.abrir("initialValue");
        x.vacio("simpleValue", {{"value", inicial}});
        x.cerrar();
    }
    if (!doc.empty())
        documentacion(x, doc);
    x.cerrar();
}

const char* booleano(int valor) { return valor == DATOS_ON ? "TRUE" : "FALSE"; }

std::string documentacion_contador(int indice)
{
    std::vector<std::string> nombres;
    for (const diagrama& d : diagramas) {
        const std::vector<int> usados = contadores(d);
        if (std::find(usados.begin(), usados.end(), indice) != usados.end())
            nombres.emplace_back(d.nombre);
    }
    return "Contador propio del control: azulejos de la pila en curso. Lo usa " + unir(nombres, ", ") + ".";
}

std::vector<int> contadores_del_proyecto()
{
    std::vector<int> todos;
    for (const diagrama& d : diagramas)
        for (int i : contadores(d))
            if (std::find(todos.begin(), todos.end(), i) == todos.end())
                todos.push_back(i);
    std::sort(todos.begin(), todos.end());
    return todos;
}

// --- SFC layout. Each step sits on its column's axis with its action block to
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

struct Tramo {
    int columnas;
    int fondo;
    std::vector<Pendiente> pendientes;
};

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
        columna = std::max(kEje + kAnchoTransicion + kLetra * texto,
                           kEje + kAnchoEtapa / 2 + kSeparacionBloque + bloque) +
                  kHueco;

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

    Tramo etapa_en(int e, int col, int y, const Enlace* desde)
    {
        const int cx = eje(col);
        const int id = nuevo(ETAPA, cx - kAnchoEtapa / 2, y, kAnchoEtapa, kAltoEtapa, e).id;
        if (desde)
            lista.back().entradas.push_back({*desde, cx, y});
        id_etapa[e] = id;

        const int lineas = static_cast<int>(acciones_st(d, e).size());
        const int alto_bloque = std::max(kAltoEtapa, kLineaBloque * lineas + 10);
        const int xb = cx + kAnchoEtapa / 2 + kSeparacionBloque;
        Elemento& b = nuevo(BLOQUE, xb, y, ancho_bloque(e), alto_bloque, e);
        b.entradas.push_back({{id, cx + kAnchoEtapa / 2, y + kAltoEtapa / 2}, xb, y + kAltoEtapa / 2});
        b.id_accion = siguiente++;

        int fondo = y + std::max(kAltoEtapa, alto_bloque);
        std::vector<int> salientes;
        for (int t = 0; t < d.num_transiciones; ++t)
            if (d.transiciones[t].origen == e)
                salientes.push_back(t);
        if (salientes.empty())
            return {1, fondo, {}};

        const int yt = fondo + kHueco;
        const Enlace salida{id, cx, y + kAltoEtapa};
        if (salientes.size() == 1)
            return transicion_en(salientes[0], col, yt, salida);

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
        lista[div].x = cx - kAnchoTransicion / 2;
        lista[div].ancho = lista[div].salidas.back() - cx + kAnchoTransicion;

        bool converge = true;
        for (const Tramo& r : ramas)
            converge = converge && r.pendientes.size() == 1 &&
                       r.pendientes[0].destino == ramas[0].pendientes[0].destino;
        if (!converge) {
            for (const Tramo& r : ramas)
                total.fondo = std::max(total.fondo, saltos(r.pendientes));
            return total;
        }
        const int yc = total.fondo + kHueco;
        const int x0 = ramas.front().pendientes[0].desde.x, x1 = ramas.back().pendientes[0].desde.x;
        Elemento& c = nuevo(CONVERGENCIA, x0 - kAnchoTransicion / 2, yc, x1 - x0 + kAnchoTransicion,
                            kAltoLinea, e);
        for (const Tramo& r : ramas)
            c.entradas.push_back({r.pendientes[0].desde, r.pendientes[0].desde.x, yc});
        return {total.columnas, yc + kAltoLinea,
                {{ramas[0].pendientes[0].destino, {c.id, x0, yc + kAltoLinea}}}};
    }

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

void posicion(Xml& x, const char* elemento, int px, int py)
{
    x.vacio(elemento, {{"x", num(px)}, {"y", num(py)}});
}

void entrada(Xml& x, const Elemento& e, const Entrada& en)
{
    x.abrir("connectionPointIn");
    posicion(x, "relPosition", en.x - e.x, en.y - e.y);
    x.abrir("connection", {{"refLocalId", num(en.desde.origen)}});
    posicion(x, "position", en.x, en.y);
    posicion(x, "position", en.desde.x, en.desde.y);
    x.cerrar();
    x.cerrar();
}

void salida(Xml& x, const char* elemento, bool formal, int rx, int ry)
{
    if (formal)
        x.abrir(elemento, {{"formalParameter", ""}});
    else
        x.abrir(elemento);
    posicion(x, "relPosition", rx, ry);
    x.cerrar();
}

// Opens a graphical element: its id and size, its position, its inputs.
void elemento(Xml& x, const char* nombre, const Elemento& e, const std::vector<Atributo>& propios)
{
    std::vector<Atributo> atributos{{"localId", num(e.id)}, {"width", num(e.ancho)}, {"height", num(e.alto)}};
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

const char* const kNotaTiempo =
    "En ziral el temporizador de la etapa cuenta segundos enteros del reloj: la transición se "
    "franquea en el primer escaneo tras el siguiente cambio de segundo, entre 0 y 1 s después de "
    "entrar en la etapa. En el PLC el tiempo de la etapa espera un segundo entero.";

void cuerpo_sfc(Xml& x, const diagrama& d)
{
    const Plano plano(d);
    std::vector<bool> con_salida(d.num_etapas, false);
    for (int t = 0; t < d.num_transiciones; ++t)
        con_salida[d.transiciones[t].origen] = true;

    x.abrir("body");
    x.abrir("SFC");
    for (const Elemento& e : plano.elementos()) {
        switch (e.tipo) {
        case ETAPA: {
            const diagrama_etapa& de = d.etapas[e.indice];
            std::vector<Atributo> nombre{{"name", etapa(d, e.indice)}};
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
            for (int sx : e.salidas)
                salida(x, "connectionPointOut", true, sx - e.x, e.alto);
            break;
        case CONVERGENCIA:
            elemento(x, "selectionConvergence", e, {});
            salida(x, "connectionPointOut", false, e.entradas[0].x - e.x, e.alto);
            break;
        case SALTO:
            elemento(x, "jumpStep", e, {{"targetName", etapa(d, e.indice)}});
            break;
        }
        x.cerrar();
    }
    x.cerrar();
    x.cerrar();
}

// --- The project.

std::string documentacion_parada(const diagrama& d)
{
    std::vector<std::string> paradas;
    for (int t = 0; t < d.num_transiciones; ++t)
        if (d.transiciones[t].parada)
            paradas.push_back(etapa(d, d.transiciones[t].origen) + " → " + etapa(d, d.transiciones[t].destino));
    return "En ziral, TRUE cuando una parada (" + unir(paradas, ", ") +
           ") se ha franqueado antes en la misma llamada de evaluación: tras una parada no hay "
           "arranque en esa llamada. En un PLC cada transición se franquea como mucho una vez por "
           "ciclo y una etapa recién activada no se deja en el mismo ciclo, así que parada queda "
           "siempre FALSE.";
}

std::string documentacion_programa(const diagrama& d)
{
    std::string texto = std::string(d.proposito) + ".";
    if (guardado(d))
        texto += " Solo evoluciona mientras " + guarda() + ": cada receptividad empieza por esa guarda.";
    const std::string pasos = pasos_con_ciclo_extra(d);
    if (!pasos.empty())
        texto += " Etapas de paso que en el PLC tardan un ciclo más: " + pasos + ".";
    return texto;
}

void programa(Xml& x, const diagrama& d)
{
    x.abrir("pou", {{"name", d.nombre}, {"pouType", "program"}});
    x.abrir("interface");
    if (usa_sin_parada(d)) {
        x.abrir("localVars");
        variable(x, "parada", true, "FALSE", documentacion_parada(d));
        x.cerrar();
    }
    x.abrir("externalVars");
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        if (diagrama_lee_celda(d, c) || diagrama_escribe_celda(d, c) ||
            (guardado(d) && c == diagramas[DIAGRAMA_M1].registro))
            variable(x, datos_celdas[c].nombre, datos_es_binaria(c), nullptr, "");
    for (int i : contadores(d))
        variable(x, diagrama_nombre_contador(i), false, nullptr, "");
    x.cerrar();
    const std::vector<std::pair<int, int>> usados = enumeradores(d);
    if (!usados.empty()) {
        x.abrir("externalVars", {{"constant", "true"}});
        for (const auto& u : usados)
            variable(x, constante(u.first, u.second), datos_es_binaria(u.first), nullptr, "");
        x.cerrar();
    }
    x.cerrar();
    cuerpo_sfc(x, d);
    documentacion(x, documentacion_programa(d));
    x.cerrar();
}

std::string documentacion_proyecto()
{
    std::string pasos;
    for (const diagrama& d : diagramas) {
        const std::string lista = pasos_con_ciclo_extra(d);
        if (!lista.empty())
            pasos += std::string("\n") + d.nombre + ": " + lista + ".";
    }
    std::string orden;
    for (const diagrama& d : diagramas)
        orden += std::string(orden.empty() ? "" : ", ") + d.nombre;
    return "Los nueve grafcets de la máquina, exportados por ziral " ZIRAL_VERSION
           " de las mismas tablas que ejecuta, explica y dibuja.\n"
           "Tarea cíclica de T#100ms que llama a " + orden + " en el orden del escaneo de ziral. Los "
           "ocho programas que siguen a M1 solo evolucionan mientras " + guarda() + ": cada una de "
           "sus receptividades empieza por esa guarda, ya que la tarea no puede dejar de llamar a un "
           "programa SFC.\n"
           "Señales de dos valores: BOOL, TRUE es su valor activo (el enumerador _ON, AUTO para "
           "modo); sus enumeradores son constantes globales, así que receptividades y acciones se "
           "leen como en ziral. calidad, los contadores y los registros de etapa: INT, con los "
           "números de los enumeradores en la documentación de cada variable. Las variables no "
           "llevan dirección: asígnelas a las entradas y salidas del PLC.\n"
           "Acciones de entrada: un bloque P1 por etapa, que primero escribe el registro de etapa. "
           "Los sellos de tiempo de ziral (TIMn := reloj) quedan como comentario: en el PLC el "
           "tiempo de la etapa (En.T) los sustituye. " + kNotaTiempo + "\n"
           "Diferencia de semántica: en ziral cada grafcet evoluciona hasta la estabilidad dentro "
           "de un escaneo (una etapa de paso como E2 → E0 → E1 se recorre en un solo escaneo); en "
           "un SFC IEC 61131-3 cada transición se franquea como mucho una vez por ciclo y una etapa "
           "activada en un ciclo no se deja hasta el siguiente. Estas etapas de paso, cuya "
           "transición de salida puede cumplirse nada más ejecutadas sus acciones de entrada, "
           "tardan allí un ciclo más, y durante ese ciclo lo que escriben sus acciones llega a las salidas:" + pasos;
}

std::string fecha_xsd(std::time_t fecha)
{
    std::tm tm{};
    gmtime_r(&fecha, &tm);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return texto;
}

void variables_globales(Xml& x)
{
    x.abrir("globalVars");
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c) {
        const bool binaria = datos_es_binaria(c);
        variable(x, datos_celdas[c].nombre, binaria, binaria ? booleano(kInicial[c]) : nullptr,
                 documentacion_celda(c));
    }
    for (int i : contadores_del_proyecto())
        variable(x, diagrama_nombre_contador(i), false, nullptr, documentacion_contador(i));
    x.cerrar();

    x.abrir("globalVars", {{"constant", "true"}});
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        for (int v = 0; v < datos_celdas[c].num_valores; ++v) {
            const bool binaria = datos_es_binaria(c);
            const std::string doc = std::string(binaria ? (v == DATOS_ON ? "Valor activo" : "Valor inactivo")
                                                        : "Valor " + num(v)) +
                                    " de " + datos_celdas[c].nombre + " (" + datos_celdas[c].valores[v] +
                                    " en ziral).";
            variable(x, constante(c, v), binaria, binaria ? booleano(v) : num(v).c_str(), doc);
        }
    x.cerrar();
}

} // namespace

// Within one evaluation call nothing but the stage's own entry actions (and
// the register its chart writes) changes between the firing of entrada and
// the test of salida. So salida can hold then unless one of its literals
// cannot: a timed one (no time has passed), NOT parada after a stop, or a
// comparison on a cell that no value satisfies together with the value the
// actions stored there or, where they stored none, with what entrada's own
// literals required of it. A pass-through is listed when it may happen: the
// tables cannot tell which input combinations the plant produces.
bool plcopen_ciclo_extra(const diagrama& d, int entrada, int salida)
{
    const diagrama_transicion& u = d.transiciones[entrada];
    const diagrama_transicion& v = d.transiciones[salida];
    if (v.origen != u.destino)
        return false;
    const diagrama_etapa& x = d.etapas[u.destino];

    for (int i = 0; i < v.num_literales; ++i) {
        const diagrama_literal& l = v.literales[i];
        if (l.tipo == LITERAL_TIEMPO)
            return false;  // the stage has just been entered: no time has elapsed
        if (l.tipo == LITERAL_SIN_PARADA && u.parada)
            return false;
        if (l.tipo != LITERAL_CELDA)
            continue;

        // The cell's value once the stage's actions have run: the one they
        // store, unknown after a counter copy, else what u saw when it fired.
        bool fijo = false, libre = false;
        int valor = 0;
        if (l.celda == d.registro) {
            fijo = true;
            valor = x.numero;
        }
        for (int a = 0; a < x.num_acciones; ++a) {
            const diagrama_accion& ac = x.acciones[a];
            if (ac.tipo == ACCION_ALMACENAR && ac.celda == l.celda) {
                fijo = true;
                libre = false;
                valor = ac.valor;
            } else if (ac.tipo == ACCION_CNT_DE_CONTADOR && ac.celda == l.celda) {
                fijo = false;
                libre = true;
            }
        }
        std::vector<const diagrama_literal*> condiciones;
        for (int j = 0; j < v.num_literales; ++j)
            if (v.literales[j].tipo == LITERAL_CELDA && v.literales[j].celda == l.celda)
                condiciones.push_back(&v.literales[j]);
        if (!fijo && !libre)
            for (int j = 0; j < u.num_literales; ++j)
                if (u.literales[j].tipo == LITERAL_CELDA && u.literales[j].celda == l.celda)
                    condiciones.push_back(&u.literales[j]);

        // Comparisons with constants: some value satisfies them all if one
        // of the constants, or a neighbour of one, does.
        std::vector<int> candidatos;
        if (fijo) {
            candidatos.push_back(valor);
        } else if (datos_celdas[l.celda].num_valores > 0) {
            for (int k = 0; k < datos_celdas[l.celda].num_valores; ++k)
                candidatos.push_back(k);
        } else {
            for (const diagrama_literal* c : condiciones)
                for (int k = c->valor - 1; k <= c->valor + 1; ++k)
                    candidatos.push_back(k);
        }
        bool posible = false;
        for (int k : candidatos) {
            bool todas = true;
            for (const diagrama_literal* c : condiciones)
                todas = todas && diagrama_comparar(k, c->op, c->valor);
            posible = posible || todas;
        }
        if (!posible)
            return false;
    }
    return true;
}

void plcopen_escribir(std::ostream& salida, std::time_t fecha)
{
    Xml x(salida);
    const std::string creacion = fecha_xsd(fecha);
    x.abrir("project", {{"xmlns", kNamespace}, {"xmlns:xhtml", kXhtml}});
    x.vacio("fileHeader", {{"companyName", "ziral"},
                           {"productName", "ziral"},
                           {"productVersion", ZIRAL_VERSION},
                           {"creationDateTime", creacion},
                           {"contentDescription", "Grafcets de la máquina como programas SFC"}});
    x.abrir("contentHeader", {{"name", "MAQUINA CLASIFICADO Y APILADO AZULEJOS (RIDAV VA05)"},
                              {"modificationDateTime", creacion}});
    x.abrir("coordinateInfo");
    for (const char* lenguaje : {"fbd", "ld", "sfc"}) {
        x.abrir(lenguaje);
        x.vacio("scaling", {{"x", "1"}, {"y", "1"}});
        x.cerrar();
    }
    x.cerrar();
    x.cerrar();

    x.abrir("types");
    x.vacio("dataTypes");
    x.abrir("pous");
    for (const diagrama& d : diagramas)
        programa(x, d);
    x.cerrar();
    x.cerrar();

    x.abrir("instances");
    x.abrir("configurations");
    x.abrir("configuration", {{"name", "ziral"}});
    x.abrir("resource", {{"name", "cpu"}});
    x.abrir("task", {{"name", "escaneo"}, {"interval", "T#100ms"}, {"priority", "0"}});
    for (const diagrama& d : diagramas)
        x.vacio("pouInstance", {{"name", std::string("programa_") + d.nombre}, {"typeName", d.nombre}});
    x.cerrar();
    x.cerrar();
    variables_globales(x);
    documentacion(x, documentacion_proyecto());
    x.cerrar();
    x.cerrar();
    x.cerrar();
    x.cerrar();
}

bool plcopen_fecha_creacion(std::time_t* fecha, std::string* error)
{
    const char* valor = std::getenv("SOURCE_DATE_EPOCH");
    if (!valor) {
        *fecha = std::time(nullptr);
        return true;
    }
    // Up to the last second of year 9999, the last that xsd:dateTime writes
    // with four digits.
    const unsigned long long maximo = 253402300799ULL;
    unsigned long long segundos = 0;
    bool valido = *valor != '\0' && std::strlen(valor) <= 12;
    for (const char* c = valor; valido && *c; ++c) {
        valido = *c >= '0' && *c <= '9';
        segundos = segundos * 10 + static_cast<unsigned>(*c - '0');
    }
    if (!valido || segundos > maximo) {
        if (error)
            *error = std::string("SOURCE_DATE_EPOCH must be a whole number of seconds since "
                                 "1970-01-01 00:00:00 UTC, up to year 9999, not \"") +
                     valor + "\".";
        return false;
    }
    *fecha = static_cast<std::time_t>(segundos);
    return true;
}

bool plcopen_escribir_fichero(const std::string& ruta, std::time_t fecha, std::string* error)
{
    return escritura_fichero(ruta, [fecha](std::ostream& salida) { plcopen_escribir(salida, fecha); }, error);
}

bool plcopen_escribir_salida(std::time_t fecha, std::string* error)
{
    std::ostringstream texto;
    plcopen_escribir(texto, fecha);
    const std::string contenido = texto.str();
    if (std::fwrite(contenido.data(), 1, contenido.size(), stdout) == contenido.size() &&
        std::fflush(stdout) == 0)
        return true;
    if (error)
        *error = std::string("cannot write to standard output: ") + std::strerror(errno) + ".";
    return false;
}

bool plcopen_exportar(const std::string& ruta, std::string* error)
{
    std::time_t fecha;
    return plcopen_fecha_creacion(&fecha, error) && plcopen_escribir_fichero(ruta, fecha, error);
}
