#ifndef PLANO_H
#define PLANO_H

// Where every part of a chart goes on the page, computed from the chart
// tables alone: the main sequence runs downwards, stages reached from the
// same stage stand side by side, and every transition back to an earlier
// stage climbs a return line on the left and enters its target from above.

#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

struct plano_etapa {
    int etapa;          // index into the chart's stages
    QRectF caja;        // the square
    QRectF acciones;    // the entry actions' box, empty when it has none
    QStringList textos_acciones;
};

struct plano_transicion {
    int transicion;     // index into the chart's transitions
    QLineF barra;
    QRectF texto;       // one line per literal
    QStringList literales;
    QRectF sensible;    // where a click picks it
};

struct plano_diagrama {
    int diagrama;       // diagrama_id
    QRectF marco;       // the whole chart with its title
    QString titulo;
    QString proposito_abreviado;  // the chart's purpose, cut to the frame's width
    std::vector<plano_etapa> etapas;
    std::vector<plano_transicion> transiciones;
    std::vector<QLineF> enlaces;  // every link, as straight segments
    std::vector<QPointF> flechas; // tips of the upward arrows on the return lines
};

// Measures of the drawing, in pixels.
struct plano_medidas {
    qreal lado = 36;          // a stage's square
    qreal media_barra = 13;   // half a transition bar
    qreal marca = 14;         // room for a literal's holds / blocks mark
    qreal linea = 15;         // one line of text
    qreal carril = 34;        // between the lanes of a divergence
};

struct plano_pagina {
    std::vector<plano_diagrama> diagramas;
    QRectF tamano;
};

// What a chart or a stage does (its proposito), in the window's language.
QString plano_proposito(const char* proposito);

// One chart laid out with its frame's top-left corner at the origin. The
// texts are measured in fuente (plain) and negrita (the blocking literals).
plano_diagrama plano_calcular(int diagrama, const QFont& fuente, const QFont& negrita,
                              const plano_medidas& m = plano_medidas());

// One chart (0 ... DIAGRAMA_NUM - 1), or every chart (-1) in rows no wider
// than ancho where they fit.
plano_pagina plano_pagina_calcular(int diagrama, qreal ancho, const QFont& fuente,
                                   const QFont& negrita, const plano_medidas& m = plano_medidas());

// The same in two steps, so that the charts are laid out once and placed on
// the page as often as its width changes: the charts shown, each with its
// frame's corner at the origin; then those in rows no wider than ancho.
std::vector<plano_diagrama> plano_diagramas_calcular(int diagrama, const QFont& fuente,
                                                     const QFont& negrita,
                                                     const plano_medidas& m = plano_medidas());
plano_pagina plano_pagina_ordenar(const std::vector<plano_diagrama>& diagramas, qreal ancho);

// The rows that show the charts whole in a room of that size at the largest
// scale, which *escala receives (1 where they fit as they are, but never
// above the largest).
plano_pagina plano_pagina_encajar(const std::vector<plano_diagrama>& diagramas, QSizeF hueco,
                                  qreal* escala, qreal escala_maxima = 1);

#endif
