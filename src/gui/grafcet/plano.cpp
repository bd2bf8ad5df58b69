#include "plano.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <functional>

#include "diagramas.h"

namespace {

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

} // namespace

plano_diagrama plano_calcular(int id, const QFont& fuente, const QFont& negrita, const plano_medidas& m)
{
    const diagrama& d = diagramas[id];
    const QFontMetricsF fm(fuente), fb(negrita);
    const int n = d.num_etapas, nt = d.num_transiciones;

    // Depth-first from the initial stage in the table's order: a transition
    // to a stage still on the path is a return; the others form the tree
    // that places stages side by side.
    std::vector<int> visita(n, 0);
    std::vector<bool> vuelta(nt, false);
    std::vector<std::vector<int>> hijos(n);
    std::function<void(int)> visitar = [&](int e) {
        visita[e] = 1;
        for (int t = 0; t < nt; ++t) {
            if (d.transiciones[t].origen != e)
                continue;
            const int x = d.transiciones[t].destino;
            if (visita[x] == 1)
                vuelta[t] = true;
            else if (visita[x] == 0) {
                hijos[e].push_back(x);
                visitar(x);
            }
        }
        visita[e] = 2;
    };
    std::vector<int> raices;
    for (int e = 0; e < n; ++e)
        if (visita[e] == 0) {
            raices.push_back(e);
            visitar(e);
        }

    // Rows: the longest way down from the initial stage, returns left out.
    std::vector<int> rango(n, 0);
    for (int vez = 0; vez < n; ++vez)
        for (int t = 0; t < nt; ++t)
            if (!vuelta[t])
                rango[d.transiciones[t].destino] = std::max(rango[d.transiciones[t].destino],
                                                            rango[d.transiciones[t].origen] + 1);
    const int filas = 1 + *std::max_element(rango.begin(), rango.end());

    // Columns: leaves of the tree one after another, a stage centred over
    // the stages it leads to.
    std::vector<qreal> hueco(n, 0);
    qreal siguiente = 0;
    std::function<qreal(int)> colocar = [&](int e) -> qreal {
        if (hijos[e].empty())
            return hueco[e] = siguiente++;
        qreal primero = 0, ultimo = 0;
        for (std::size_t i = 0; i < hijos[e].size(); ++i) {
            const qreal s = colocar(hijos[e][i]);
            if (i == 0)
                primero = s;
            ultimo = s;
        }
        return hueco[e] = (primero + ultimo) / 2;
    };
    for (int r : raices)
        colocar(r);

    // Texts and their sizes.
    std::vector<QStringList> literales(nt);
    std::vector<qreal> ancho_texto(nt, 0);
    for (int t = 0; t < nt; ++t) {
        for (int i = 0; i < d.transiciones[t].num_literales; ++i) {
            literales[t] << texto_literal(d, d.transiciones[t], i);
            ancho_texto[t] = std::max(ancho_texto[t], fb.horizontalAdvance(literales[t].back()));
        }
        ancho_texto[t] += m.marca;
    }
    std::vector<QStringList> acciones(n);
    std::vector<qreal> ancho_acciones(n, 0);
    for (int e = 0; e < n; ++e) {
        for (int a = 0; a < d.etapas[e].num_acciones; ++a) {
            acciones[e] << QString::fromStdString(diagrama_texto_accion(d.etapas[e].acciones[a]));
            ancho_acciones[e] = std::max(ancho_acciones[e], fm.horizontalAdvance(acciones[e].back()));
        }
        if (!acciones[e].isEmpty())
            ancho_acciones[e] += 10;
    }

    // Lanes below each stage, in slots relative to its column: a transition
    // to another column goes down that column, one to the same column or
    // a return straight down; further returns take lanes to the left.
    std::vector<qreal> carril(nt, 0);  // in pixels from the source's centre, set below
    std::vector<bool> izquierda(nt, false);
    std::vector<int> carriles_de(n, 0);
    std::vector<bool> hacia_otra_columna(nt, false);
    for (int e = 0; e < n; ++e) {
        bool centro_ocupado = false;
        for (int t = 0; t < nt; ++t)
            if (d.transiciones[t].origen == e && !vuelta[t]) {
                ++carriles_de[e];
                if (hueco[d.transiciones[t].destino] == hueco[e])
                    centro_ocupado = true;
                else
                    hacia_otra_columna[t] = true;
            }
        int a_la_izquierda = 0;
        for (int t = 0; t < nt; ++t)
            if (d.transiciones[t].origen == e && vuelta[t]) {
                ++carriles_de[e];
                if (centro_ocupado) {
                    carril[t] = -m.carril * ++a_la_izquierda;
                    izquierda[t] = true;
                } else {
                    centro_ocupado = true;
                }
            }
    }

    qreal derecha = m.lado / 2, izquierda_max = m.lado / 2;
    for (int e = 0; e < n; ++e)
        if (!acciones[e].isEmpty())
            derecha = std::max(derecha, m.lado / 2 + 12 + ancho_acciones[e]);
    for (int t = 0; t < nt; ++t) {
        const qreal ocupa = m.media_barra + 6 + ancho_texto[t];
        if (izquierda[t])
            izquierda_max = std::max(izquierda_max, -carril[t] + ocupa);
        else
            derecha = std::max(derecha, ocupa);
    }
    const qreal ancho_columna = izquierda_max + derecha + 30;
    // On whole pixels, so that straight lines come out sharp.
    auto x_de = [&](int e) { return std::round(hueco[e] * ancho_columna); };

    // Rows: stage, divergence, bars with their texts, the departures of the
    // returns, then the entry of the next row.
    std::vector<qreal> alto_textos(filas, m.linea), y_arriba(filas, 0);
    std::vector<bool> divergencia(filas, false);
    for (int t = 0; t < nt; ++t)
        alto_textos[rango[d.transiciones[t].origen]] =
            std::max(alto_textos[rango[d.transiciones[t].origen]],
                     d.transiciones[t].num_literales * m.linea);
    for (int e = 0; e < n; ++e)
        if (carriles_de[e] > 1)
            divergencia[rango[e]] = true;
    // A box of actions taller than its stage hangs below it: the texts of
    // the transitions under it start lower.
    std::vector<qreal> bajo_acciones(filas, 0);
    for (int e = 0; e < n; ++e)
        if (!acciones[e].isEmpty())
            bajo_acciones[rango[e]] = std::max(bajo_acciones[rango[e]],
                                               m.lado / 2 + (acciones[e].size() * m.linea + 6) / 2);
    std::vector<qreal> y_div(filas), y_barra(filas), y_salida(filas);
    qreal y = 26;
    for (int r = 0; r < filas; ++r) {
        y_arriba[r] = y;
        y_div[r] = y + m.lado + 10;
        y_barra[r] = std::round(std::max(y_div[r] + (divergencia[r] ? 12 : 2), y + bajo_acciones[r] + 6) +
                                alto_textos[r] / 2);
        y_salida[r] = std::round(y_barra[r] + alto_textos[r] / 2 + 10);
        y = y_salida[r] + 26;
    }

    plano_diagrama p;
    p.diagrama = id;
    p.titulo = QString::fromLatin1(d.nombre);

    for (int e = 0; e < n; ++e) {
        plano_etapa pe;
        pe.etapa = e;
        pe.caja = QRectF(x_de(e) - m.lado / 2, y_arriba[rango[e]], m.lado, m.lado);
        pe.textos_acciones = acciones[e];
        if (!acciones[e].isEmpty()) {
            const qreal alto = acciones[e].size() * m.linea + 6;
            pe.acciones = QRectF(pe.caja.right() + 12, pe.caja.center().y() - alto / 2,
                                 ancho_acciones[e], alto);
            p.enlaces.emplace_back(pe.caja.right(), pe.caja.center().y(), pe.acciones.left(),
                                   pe.caja.center().y());
        }
        p.etapas.push_back(pe);
    }

    // Divergences: one line under the stage across its lanes.
    for (int e = 0; e < n; ++e) {
        const qreal xs = x_de(e), abajo = p.etapas[e].caja.bottom();
        qreal desde = xs, hasta = xs;
        for (int t = 0; t < nt; ++t)
            if (d.transiciones[t].origen == e) {
                const qreal xc = hacia_otra_columna[t] ? x_de(d.transiciones[t].destino) : xs + carril[t];
                desde = std::min(desde, xc);
                hasta = std::max(hasta, xc);
            }
        if (carriles_de[e] > 1) {
            p.enlaces.emplace_back(xs, abajo, xs, y_div[rango[e]]);
            p.enlaces.emplace_back(desde, y_div[rango[e]], hasta, y_div[rango[e]]);
        }
    }

    // The returns to each stage share one return line, left of everything.
    std::vector<int> retornos;  // stages entered by a return
    for (int t = 0; t < nt; ++t)
        if (vuelta[t] && std::find(retornos.begin(), retornos.end(), d.transiciones[t].destino) ==
                             retornos.end())
            retornos.push_back(d.transiciones[t].destino);

    for (int t = 0; t < nt; ++t) {
        const diagrama_transicion& tr = d.transiciones[t];
        const int r = rango[tr.origen];
        const qreal xs = x_de(tr.origen);
        const qreal xc = hacia_otra_columna[t] ? x_de(tr.destino) : xs + carril[t];
        const qreal arranque = carriles_de[tr.origen] > 1 ? y_div[r] : p.etapas[tr.origen].caja.bottom();
        plano_transicion pt;
        pt.transicion = t;
        pt.barra = QLineF(xc - m.media_barra, y_barra[r], xc + m.media_barra, y_barra[r]);
        pt.literales = literales[t];
        pt.texto_a_la_izquierda = izquierda[t];
        const qreal alto = tr.num_literales * m.linea;
        pt.texto = izquierda[t]
                       ? QRectF(xc - m.media_barra - 6 - ancho_texto[t], y_barra[r] - alto / 2,
                                ancho_texto[t], alto)
                       : QRectF(xc + m.media_barra + 6, y_barra[r] - alto / 2, ancho_texto[t], alto);
        pt.sensible = pt.texto.united(QRectF(pt.barra.p1() - QPointF(0, 6), pt.barra.p2() + QPointF(0, 6)));
        p.enlaces.emplace_back(xc, arranque, xc, vuelta[t] ? y_salida[r] : y_arriba[rango[tr.destino]] - 10);
        if (!vuelta[t]) {
            const qreal xd = x_de(tr.destino), entrada = y_arriba[rango[tr.destino]];
            if (xd != xc)
                p.enlaces.emplace_back(xc, entrada - 10, xd, entrada - 10);
            p.enlaces.emplace_back(xd, entrada - 10, xd, entrada);
        }
        p.transiciones.push_back(pt);
    }

    // Everything but the return lines, to put those left of it.
    qreal min_x = 0;
    for (const plano_etapa& e : p.etapas)
        min_x = std::min(min_x, e.caja.left());
    for (const plano_transicion& t : p.transiciones)
        min_x = std::min({min_x, t.texto.left(), t.barra.x1()});
    for (std::size_t i = 0; i < retornos.size(); ++i) {
        const int destino = retornos[i];
        const qreal xr = min_x - 16 - 14 * qreal(i);
        const qreal entrada = y_arriba[rango[destino]] - 16 + 4 * qreal(i);
        qreal mas_abajo = entrada;
        for (int t = 0; t < nt; ++t) {
            if (!vuelta[t] || d.transiciones[t].destino != destino)
                continue;
            const int r = rango[d.transiciones[t].origen];
            const qreal xc = x_de(d.transiciones[t].origen) + carril[t];
            p.enlaces.emplace_back(xc, y_salida[r], xr, y_salida[r]);
            mas_abajo = std::max(mas_abajo, y_salida[r]);
        }
        p.enlaces.emplace_back(xr, mas_abajo, xr, entrada);
        p.enlaces.emplace_back(xr, entrada, x_de(destino), entrada);
        p.enlaces.emplace_back(x_de(destino), entrada, x_de(destino), y_arriba[rango[destino]]);
        p.flechas.emplace_back(xr, (entrada + mas_abajo) / 2 - 6);
    }

    // Frame: the drawing with a margin, and the title above it.
    QRectF caja;
    for (const plano_etapa& e : p.etapas)
        caja = caja.united(e.caja).united(e.acciones.isNull() ? e.caja : e.acciones);
    for (const plano_transicion& t : p.transiciones)
        caja = caja.united(t.texto);
    for (const QLineF& l : p.enlaces)
        caja = caja.united(QRectF(l.p1(), l.p2()).normalized().adjusted(-1, -1, 1, 1));
    const qreal titulo = 2 * m.linea + 8;
    caja.adjust(-12, -titulo - 4, 12, 10);
    p.marco = caja;
    p.proposito_abreviado = fm.elidedText(QString::fromUtf8(d.proposito), Qt::ElideRight, caja.width() - 20);
    desplazar(p, -caja.topLeft());
    return p;
}

plano_pagina plano_pagina_calcular(int diagrama, qreal ancho, const QFont& fuente, const QFont& negrita,
                                   const plano_medidas& m)
{
    plano_pagina pagina;
    const qreal separacion = 14;
    qreal x = separacion, y = separacion, alto_fila = 0;
    for (int id = 0; id < DIAGRAMA_NUM; ++id) {
        if (diagrama >= 0 && id != diagrama)
            continue;
        plano_diagrama p = plano_calcular(id, fuente, negrita, m);
        if (x > separacion && x + p.marco.width() + separacion > ancho) {
            x = separacion;
            y += alto_fila + separacion;
            alto_fila = 0;
        }
        desplazar(p, QPointF(x, y));
        x += p.marco.width() + separacion;
        alto_fila = std::max(alto_fila, p.marco.height());
        pagina.tamano = pagina.tamano.united(p.marco.adjusted(0, 0, separacion, separacion));
        pagina.diagramas.push_back(std::move(p));
    }
    pagina.tamano.setTopLeft(QPointF(0, 0));
    return pagina;
}
