#include "plano.h"

#include <QCoreApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <functional>

#include "diagramas.h"

namespace {

// Measures of the layout that plano_medidas leaves fixed, in pixels.

// Across: around the texts and between the columns.
constexpr qreal kHolguraAcciones = 10;    // added to the widest action text: its box's width
constexpr qreal kHaciaAcciones = 12;      // from a stage's square to its actions' box
constexpr qreal kHaciaTexto = 6;          // from a transition bar's end to its text
constexpr qreal kEntreColumnas = 30;      // free room between two columns

// Down a row: stage, divergence line, bar, departure of the returns.
constexpr qreal kSobreFila = 26;          // above each row's stages, where their links enter
constexpr qreal kHaciaDivergencia = 10;   // from a stage's square to its divergence line
constexpr qreal kBajoDivergencia = 12;    // from a divergence line to the texts under it
constexpr qreal kBajoEtapa = 2;           // the same room, without a divergence
constexpr qreal kBajoAcciones = 6;        // from a hanging actions' box to the texts under it
constexpr qreal kAltoExtraAcciones = 6;   // an actions' box beyond its lines of text
constexpr qreal kBajoTextos = 10;         // from a row's transition texts to its returns' departure
constexpr qreal kEntrada = 10;            // a link turns towards its target this far above it
constexpr qreal kSensibleBarra = 6;       // a click this far above or below a bar picks it

// Return lines, left of everything, one per target stage.
constexpr qreal kHaciaRetornos = 16;      // from the leftmost part to the first return line
constexpr qreal kEntreRetornos = 14;      // from one return line to the next
constexpr qreal kSobreEtapaRetorno = 16;  // the first return enters this far above its stage
constexpr qreal kEscalonRetorno = 4;      // each further return enters this much lower
constexpr qreal kFlecha = 6;              // an arrow's tip above the middle of its line

// Frame: the drawing with a margin, and the title above it.
constexpr qreal kGrosorEnlace = 1;        // a link's half width, inside the frame
constexpr qreal kBajoTitulo = 8;          // the title's two lines and this room under them
constexpr qreal kMargenLateral = 12;
constexpr qreal kMargenSuperior = 4;      // above the title
constexpr qreal kMargenInferior = 10;
constexpr qreal kMargenProposito = 20;    // the purpose is cut this much short of the frame's width

// The page: around and between the charts.
constexpr qreal kSeparacionPagina = 14;

// A literal's line: the first as it is, the others after AND.
QString texto_literal(const diagrama& d, const diagrama_transicion& t, int i)
{
    const QString texto = QString::fromStdString(diagrama_texto_literal(d, t, t.literales[i]));
    return i == 0 ? texto : QStringLiteral("AND ") + texto;
}

void desplazar(plano_diagrama& p, QPointF v)
{
    p.marco.translate(v);
    for (plano_etapa& e : p.etapas) {
        e.caja.translate(v);
        if (!e.acciones.isNull())
            e.acciones.translate(v);
    }
    for (plano_transicion& t : p.transiciones) {
        t.barra.translate(v);
        t.texto.translate(v);
        t.sensible.translate(v);
    }
    for (QLineF& l : p.enlaces)
        l.translate(v);
    for (QPointF& f : p.flechas)
        f += v;
}

// The chart walked depth-first from the initial stage in the table's order:
// a transition to a stage still on the path is a return; the others form
// the tree that places stages side by side.
struct Recorrido {
    std::vector<bool> vuelta;            // by transition: a return
    std::vector<std::vector<int>> hijos; // by stage: the stages the tree leads to
    std::vector<int> raices;             // where each tree starts
};

Recorrido recorrer(const diagrama& d)
{
    const int n = d.num_etapas, nt = d.num_transiciones;
    Recorrido r{std::vector<bool>(nt, false), std::vector<std::vector<int>>(n), {}};
    std::vector<int> visita(n, 0);  // 0 not yet, 1 on the path, 2 done
    std::function<void(int)> visitar = [&](int e) {
        visita[e] = 1;
        for (int t = 0; t < nt; ++t) {
            if (d.transiciones[t].origen != e)
                continue;
            const int x = d.transiciones[t].destino;
            if (visita[x] == 1)
                r.vuelta[t] = true;
            else if (visita[x] == 0) {
                r.hijos[e].push_back(x);
                visitar(x);
            }
        }
        visita[e] = 2;
    };
    for (int e = 0; e < n; ++e)
        if (visita[e] == 0) {
            r.raices.push_back(e);
            visitar(e);
        }
    return r;
}

// Each stage's row: the longest way down from the initial stage, returns
// left out.
std::vector<int> calcular_rangos(const diagrama& d, const std::vector<bool>& vuelta)
{
    std::vector<int> rango(d.num_etapas, 0);
    for (int vez = 0; vez < d.num_etapas; ++vez)
        for (int t = 0; t < d.num_transiciones; ++t)
            if (!vuelta[t])
                rango[d.transiciones[t].destino] = std::max(rango[d.transiciones[t].destino],
                                                            rango[d.transiciones[t].origen] + 1);
    return rango;
}

// Each stage's column, in slots: leaves of the tree one after another, a
// stage centred over the stages it leads to.
std::vector<qreal> calcular_columnas(const Recorrido& r)
{
    std::vector<qreal> hueco(r.hijos.size(), 0);
    qreal siguiente = 0;
    std::function<qreal(int)> colocar = [&](int e) -> qreal {
        if (r.hijos[e].empty())
            return hueco[e] = siguiente++;
        qreal primero = 0, ultimo = 0;
        for (std::size_t i = 0; i < r.hijos[e].size(); ++i) {
            const qreal s = colocar(r.hijos[e][i]);
            if (i == 0)
                primero = s;
            ultimo = s;
        }
        return hueco[e] = (primero + ultimo) / 2;
    };
    for (int raiz : r.raices)
        colocar(raiz);
    return hueco;
}

// The texts of the transitions and of the stages' actions, and their widths.
struct Textos {
    std::vector<QStringList> literales;  // by transition
    std::vector<qreal> ancho_texto;      // by transition, with room for the marks
    std::vector<QStringList> acciones;   // by stage
    std::vector<qreal> ancho_acciones;   // by stage: its box, 0 without actions
};

Textos medir_textos(const diagrama& d, const QFontMetricsF& fm, const QFontMetricsF& fb,
                    const plano_medidas& m)
{
    const int n = d.num_etapas, nt = d.num_transiciones;
    Textos x{std::vector<QStringList>(nt), std::vector<qreal>(nt, 0), std::vector<QStringList>(n),
             std::vector<qreal>(n, 0)};
    for (int t = 0; t < nt; ++t) {
        for (int i = 0; i < d.transiciones[t].num_literales; ++i) {
            x.literales[t] << texto_literal(d, d.transiciones[t], i);
            x.ancho_texto[t] = std::max(x.ancho_texto[t], fb.horizontalAdvance(x.literales[t].back()));
        }
        x.ancho_texto[t] += m.marca;
    }
    for (int e = 0; e < n; ++e) {
        for (int a = 0; a < d.etapas[e].num_acciones; ++a) {
            x.acciones[e] << QString::fromStdString(diagrama_texto_accion(d.etapas[e].acciones[a]));
            x.ancho_acciones[e] = std::max(x.ancho_acciones[e], fm.horizontalAdvance(x.acciones[e].back()));
        }
        if (!x.acciones[e].isEmpty())
            x.ancho_acciones[e] += kHolguraAcciones;
    }
    return x;
}

// Lanes below each stage, in slots relative to its column: a transition to
// another column goes down that column, one to the same column or a return
// straight down; further returns take lanes to the left.
struct Carriles {
    std::vector<qreal> carril;              // by transition: pixels from its source's centre
    std::vector<bool> izquierda;            // by transition: on a lane to the left, its text too
    std::vector<bool> hacia_otra_columna;   // by transition
    std::vector<int> carriles_de;           // by stage: its lanes, a divergence when above 1
};

Carriles repartir_carriles(const diagrama& d, const std::vector<bool>& vuelta,
                           const std::vector<qreal>& hueco, const plano_medidas& m)
{
    const int n = d.num_etapas, nt = d.num_transiciones;
    Carriles c{std::vector<qreal>(nt, 0), std::vector<bool>(nt, false), std::vector<bool>(nt, false),
               std::vector<int>(n, 0)};
    for (int e = 0; e < n; ++e) {
        bool centro_ocupado = false;
        for (int t = 0; t < nt; ++t)
            if (d.transiciones[t].origen == e && !vuelta[t]) {
                ++c.carriles_de[e];
                if (hueco[d.transiciones[t].destino] == hueco[e])
                    centro_ocupado = true;
                else
                    c.hacia_otra_columna[t] = true;
            }
        int a_la_izquierda = 0;
        for (int t = 0; t < nt; ++t)
            if (d.transiciones[t].origen == e && vuelta[t]) {
                ++c.carriles_de[e];
                if (centro_ocupado) {
                    c.carril[t] = -m.carril * ++a_la_izquierda;
                    c.izquierda[t] = true;
                } else {
                    centro_ocupado = true;
                }
            }
    }
    return c;
}

// The distance between two columns: the widest reach of a stage's actions
// or of a transition's text to the right of its centre, plus the widest to
// the left.
qreal calcular_ancho_columna(const Textos& x, const Carriles& c, const plano_medidas& m)
{
    qreal derecha = m.lado / 2, izquierda_max = m.lado / 2;
    for (std::size_t e = 0; e < x.acciones.size(); ++e)
        if (!x.acciones[e].isEmpty())
            derecha = std::max(derecha, m.lado / 2 + kHaciaAcciones + x.ancho_acciones[e]);
    for (std::size_t t = 0; t < x.ancho_texto.size(); ++t) {
        const qreal ocupa = m.media_barra + kHaciaTexto + x.ancho_texto[t];
        if (c.izquierda[t])
            izquierda_max = std::max(izquierda_max, -c.carril[t] + ocupa);
        else
            derecha = std::max(derecha, ocupa);
    }
    return izquierda_max + derecha + kEntreColumnas;
}

qreal alto_acciones(const QStringList& acciones, const plano_medidas& m)
{
    return acciones.size() * m.linea + kAltoExtraAcciones;
}

// The heights of each row: its stages' top, its divergence line, its bars
// (with their texts centred on them), the departure of its returns; the
// next row starts below.
struct Filas {
    std::vector<qreal> y_arriba, y_div, y_barra, y_salida;
};

Filas calcular_filas(const diagrama& d, const std::vector<int>& rango, const Textos& x,
                     const Carriles& c, const plano_medidas& m)
{
    const int n = d.num_etapas, nt = d.num_transiciones;
    const int filas = 1 + *std::max_element(rango.begin(), rango.end());
    std::vector<qreal> alto_textos(filas, m.linea);
    std::vector<bool> divergencia(filas, false);
    for (int t = 0; t < nt; ++t)
        alto_textos[rango[d.transiciones[t].origen]] =
            std::max(alto_textos[rango[d.transiciones[t].origen]],
                     d.transiciones[t].num_literales * m.linea);
    for (int e = 0; e < n; ++e)
        if (c.carriles_de[e] > 1)
            divergencia[rango[e]] = true;
    // A box of actions taller than its stage hangs below it: the texts of
    // the transitions under it start lower.
    std::vector<qreal> bajo_acciones(filas, 0);
    for (int e = 0; e < n; ++e)
        if (!x.acciones[e].isEmpty())
            bajo_acciones[rango[e]] = std::max(bajo_acciones[rango[e]],
                                               m.lado / 2 + alto_acciones(x.acciones[e], m) / 2);
    Filas f{std::vector<qreal>(filas, 0), std::vector<qreal>(filas), std::vector<qreal>(filas),
            std::vector<qreal>(filas)};
    qreal y = kSobreFila;
    for (int r = 0; r < filas; ++r) {
        f.y_arriba[r] = y;
        f.y_div[r] = y + m.lado + kHaciaDivergencia;
        f.y_barra[r] = std::round(std::max(f.y_div[r] + (divergencia[r] ? kBajoDivergencia : kBajoEtapa),
                                           y + bajo_acciones[r] + kBajoAcciones) +
                                  alto_textos[r] / 2);
        f.y_salida[r] = std::round(f.y_barra[r] + alto_textos[r] / 2 + kBajoTextos);
        y = f.y_salida[r] + kSobreFila;
    }
    return f;
}

// Everything computed about one chart before it is drawn.
struct Trazado {
    const diagrama& d;
    const plano_medidas& m;
    Recorrido recorrido;
    std::vector<int> rango;
    std::vector<qreal> hueco;
    Textos textos;
    Carriles carriles;
    qreal ancho_columna;
    Filas filas;

    // On whole pixels, so that straight lines come out sharp.
    qreal x_de(int e) const { return std::round(hueco[e] * ancho_columna); }

    // Where a transition runs down: its target's column, or its lane.
    qreal x_carril(int t) const
    {
        const diagrama_transicion& tr = d.transiciones[t];
        return carriles.hacia_otra_columna[t] ? x_de(tr.destino) : x_de(tr.origen) + carriles.carril[t];
    }

    qreal y_arriba_de(int e) const { return filas.y_arriba[rango[e]]; }
};

// The stages' squares and their actions' boxes, each linked to its stage.
void colocar_etapas(const Trazado& z, plano_diagrama& p)
{
    const plano_medidas& m = z.m;
    for (int e = 0; e < z.d.num_etapas; ++e) {
        plano_etapa pe;
        pe.etapa = e;
        pe.caja = QRectF(z.x_de(e) - m.lado / 2, z.y_arriba_de(e), m.lado, m.lado);
        pe.textos_acciones = z.textos.acciones[e];
        if (!pe.textos_acciones.isEmpty()) {
            const qreal alto = alto_acciones(pe.textos_acciones, m);
            pe.acciones = QRectF(pe.caja.right() + kHaciaAcciones, pe.caja.center().y() - alto / 2,
                                 z.textos.ancho_acciones[e], alto);
            p.enlaces.emplace_back(pe.caja.right(), pe.caja.center().y(), pe.acciones.left(),
                                   pe.caja.center().y());
        }
        p.etapas.push_back(pe);
    }
}

// Divergences: one line under the stage across its lanes.
void trazar_divergencias(const Trazado& z, plano_diagrama& p)
{
    for (int e = 0; e < z.d.num_etapas; ++e) {
        if (z.carriles.carriles_de[e] <= 1)
            continue;
        const qreal xs = z.x_de(e), abajo = p.etapas[e].caja.bottom();
        const qreal y_div = z.filas.y_div[z.rango[e]];
        qreal desde = xs, hasta = xs;
        for (int t = 0; t < z.d.num_transiciones; ++t)
            if (z.d.transiciones[t].origen == e) {
                desde = std::min(desde, z.x_carril(t));
                hasta = std::max(hasta, z.x_carril(t));
            }
        p.enlaces.emplace_back(xs, abajo, xs, y_div);
        p.enlaces.emplace_back(desde, y_div, hasta, y_div);
    }
}

// Each transition's bar and text on its lane, and the link down through it:
// into its target from above, or for a return down to where the return
// line leaves.
void colocar_transiciones(const Trazado& z, plano_diagrama& p)
{
    const plano_medidas& m = z.m;
    for (int t = 0; t < z.d.num_transiciones; ++t) {
        const diagrama_transicion& tr = z.d.transiciones[t];
        const bool vuelta = z.recorrido.vuelta[t], izquierda = z.carriles.izquierda[t];
        const int r = z.rango[tr.origen];
        const qreal y_barra = z.filas.y_barra[r], ancho = z.textos.ancho_texto[t];
        const qreal xc = z.x_carril(t);
        const qreal arranque = z.carriles.carriles_de[tr.origen] > 1 ? z.filas.y_div[r]
                                                                     : p.etapas[tr.origen].caja.bottom();
        plano_transicion pt;
        pt.transicion = t;
        pt.barra = QLineF(xc - m.media_barra, y_barra, xc + m.media_barra, y_barra);
        pt.literales = z.textos.literales[t];
        const qreal alto = tr.num_literales * m.linea;
        pt.texto = izquierda ? QRectF(xc - m.media_barra - kHaciaTexto - ancho, y_barra - alto / 2, ancho, alto)
                             : QRectF(xc + m.media_barra + kHaciaTexto, y_barra - alto / 2, ancho, alto);
        pt.sensible = pt.texto.united(QRectF(pt.barra.p1() - QPointF(0, kSensibleBarra),
                                             pt.barra.p2() + QPointF(0, kSensibleBarra)));
        const qreal entrada = z.y_arriba_de(tr.destino);
        p.enlaces.emplace_back(xc, arranque, xc, vuelta ? z.filas.y_salida[r] : entrada - kEntrada);
        if (!vuelta) {
            const qreal xd = z.x_de(tr.destino);
            if (xd != xc)
                p.enlaces.emplace_back(xc, entrada - kEntrada, xd, entrada - kEntrada);
            p.enlaces.emplace_back(xd, entrada - kEntrada, xd, entrada);
        }
        p.transiciones.push_back(pt);
    }
}

// The returns to each stage share one return line, left of everything
// placed so far, with an upward arrow on it; it enters its stage from above.
void trazar_retornos(const Trazado& z, plano_diagrama& p)
{
    const diagrama& d = z.d;
    std::vector<int> retornos;  // stages entered by a return, in the order of the transitions
    for (int t = 0; t < d.num_transiciones; ++t)
        if (z.recorrido.vuelta[t] &&
            std::find(retornos.begin(), retornos.end(), d.transiciones[t].destino) == retornos.end())
            retornos.push_back(d.transiciones[t].destino);

    qreal min_x = 0;
    for (const plano_etapa& e : p.etapas)
        min_x = std::min(min_x, e.caja.left());
    for (const plano_transicion& t : p.transiciones)
        min_x = std::min({min_x, t.texto.left(), t.barra.x1()});
    for (std::size_t i = 0; i < retornos.size(); ++i) {
        const int destino = retornos[i];
        const qreal xr = min_x - kHaciaRetornos - kEntreRetornos * qreal(i);
        const qreal entrada = z.y_arriba_de(destino) - kSobreEtapaRetorno + kEscalonRetorno * qreal(i);
        qreal mas_abajo = entrada;
        for (int t = 0; t < d.num_transiciones; ++t) {
            if (!z.recorrido.vuelta[t] || d.transiciones[t].destino != destino)
                continue;
            const qreal y_salida = z.filas.y_salida[z.rango[d.transiciones[t].origen]];
            const qreal xc = z.x_de(d.transiciones[t].origen) + z.carriles.carril[t];
            p.enlaces.emplace_back(xc, y_salida, xr, y_salida);
            mas_abajo = std::max(mas_abajo, y_salida);
        }
        p.enlaces.emplace_back(xr, mas_abajo, xr, entrada);
        p.enlaces.emplace_back(xr, entrada, z.x_de(destino), entrada);
        p.enlaces.emplace_back(z.x_de(destino), entrada, z.x_de(destino), z.y_arriba_de(destino));
        p.flechas.emplace_back(xr, (entrada + mas_abajo) / 2 - kFlecha);
    }
}

// The frame around everything placed, with room for the title and the
// purpose cut to its width; then the frame's corner moved to the origin.
void enmarcar(const diagrama& d, const QFontMetricsF& fm, const plano_medidas& m, plano_diagrama& p)
{
    QRectF caja;
    for (const plano_etapa& e : p.etapas)
        caja = caja.united(e.caja).united(e.acciones.isNull() ? e.caja : e.acciones);
    for (const plano_transicion& t : p.transiciones)
        caja = caja.united(t.texto);
    for (const QLineF& l : p.enlaces)
        caja = caja.united(QRectF(l.p1(), l.p2()).normalized().adjusted(-kGrosorEnlace, -kGrosorEnlace,
                                                                       kGrosorEnlace, kGrosorEnlace));
    const qreal titulo = 2 * m.linea + kBajoTitulo;
    caja.adjust(-kMargenLateral, -titulo - kMargenSuperior, kMargenLateral, kMargenInferior);
    p.marco = caja;
    p.proposito_abreviado =
        fm.elidedText(plano_proposito(d.proposito), Qt::ElideRight, caja.width() - kMargenProposito);
    desplazar(p, -caja.topLeft());
}

} // namespace

QString plano_proposito(const char* proposito)
{
    // The chart tables mark these texts for translation in this context.
    return QCoreApplication::translate("diagramas", proposito);
}

plano_diagrama plano_calcular(int id, const QFont& fuente, const QFont& negrita, const plano_medidas& m)
{
    const diagrama& d = diagramas[id];
    const QFontMetricsF fm(fuente), fb(negrita);
    Recorrido recorrido = recorrer(d);
    std::vector<int> rango = calcular_rangos(d, recorrido.vuelta);
    std::vector<qreal> hueco = calcular_columnas(recorrido);
    Textos textos = medir_textos(d, fm, fb, m);
    Carriles carriles = repartir_carriles(d, recorrido.vuelta, hueco, m);
    const qreal ancho_columna = calcular_ancho_columna(textos, carriles, m);
    Filas filas = calcular_filas(d, rango, textos, carriles, m);
    const Trazado z{d,      m,        std::move(recorrido), std::move(rango), std::move(hueco),
                    std::move(textos), std::move(carriles), ancho_columna, std::move(filas)};

    plano_diagrama p;
    p.diagrama = id;
    p.titulo = QString::fromLatin1(d.nombre);
    colocar_etapas(z, p);
    trazar_divergencias(z, p);
    colocar_transiciones(z, p);
    trazar_retornos(z, p);
    enmarcar(d, fm, m, p);
    return p;
}

plano_pagina plano_pagina_calcular(int diagrama, qreal ancho, const QFont& fuente, const QFont& negrita,
                                   const plano_medidas& m)
{
    return plano_pagina_ordenar(plano_diagramas_calcular(diagrama, fuente, negrita, m), ancho);
}

std::vector<plano_diagrama> plano_diagramas_calcular(int diagrama, const QFont& fuente,
                                                     const QFont& negrita, const plano_medidas& m)
{
    std::vector<plano_diagrama> diagramas;
    for (int id = 0; id < DIAGRAMA_NUM; ++id)
        if (diagrama < 0 || id == diagrama)
            diagramas.push_back(plano_calcular(id, fuente, negrita, m));
    return diagramas;
}

plano_pagina plano_pagina_ordenar(const std::vector<plano_diagrama>& diagramas, qreal ancho)
{
    plano_pagina pagina;
    qreal x = kSeparacionPagina, y = kSeparacionPagina, alto_fila = 0;
    for (plano_diagrama p : diagramas) {
        if (x > kSeparacionPagina && x + p.marco.width() + kSeparacionPagina > ancho) {
            x = kSeparacionPagina;
            y += alto_fila + kSeparacionPagina;
            alto_fila = 0;
        }
        desplazar(p, QPointF(x, y));
        x += p.marco.width() + kSeparacionPagina;
        alto_fila = std::max(alto_fila, p.marco.height());
        pagina.tamano = pagina.tamano.united(p.marco.adjusted(0, 0, kSeparacionPagina, kSeparacionPagina));
        pagina.diagramas.push_back(std::move(p));
    }
    pagina.tamano.setTopLeft(QPointF(0, 0));
    return pagina;
}

// Each width at which a row can end is tried: the charts from any one to
// any later one side by side.
plano_pagina plano_pagina_encajar(const std::vector<plano_diagrama>& diagramas, QSizeF hueco,
                                  qreal* escala, qreal escala_maxima)
{
    std::vector<qreal> anchos;
    for (std::size_t i = 0; i < diagramas.size(); ++i) {
        qreal ancho = kSeparacionPagina;
        for (std::size_t j = i; j < diagramas.size(); ++j) {
            ancho += diagramas[j].marco.width() + kSeparacionPagina;
            anchos.push_back(ancho + 0.5);  // past the rounding of the sums
        }
    }
    plano_pagina mejor;
    qreal mejor_escala = -1;
    for (qreal ancho : anchos) {
        plano_pagina p = plano_pagina_ordenar(diagramas, ancho);
        const qreal e = std::min({hueco.width() / p.tamano.width(), hueco.height() / p.tamano.height(),
                                  escala_maxima});
        if (e > mejor_escala) {
            mejor_escala = e;
            mejor = std::move(p);
        }
    }
    if (escala)
        *escala = mejor_escala;
    return mejor;
}
