#ifndef VISTAGRAFCET_H
#define VISTAGRAFCET_H

#include <QHash>
#include <QStaticText>
#include <QWidget>

#include <array>

#include "alarmas.h"
#include "diagramas.h"
#include "plano.h"
#include "regulacion.h"

class QPainter;

// The charts drawn in IEC 60848 notation from their tables, live: a marked
// stage is filled and carries the token, a transition that fired in the last
// scan is marked, and for each transition whose source is marked every
// literal carries a tick when it holds or a cross, in bold, when it blocks.
// A stage whose supervision is in alarm (active, acknowledged or not) is
// framed in the colour of the alarm's priority.
// It is repainted only where that picture changed.
// The transitions fired in the last scan, as the controller's observer tells
// them: kept by whoever owns the observer, read by the view.
struct FranqueosEscaneo final : regulacion_observador {
    long long scan = -2;  // the scan of the firings below
    std::array<std::array<bool, DIAGRAMA_MAX_TRANSICIONES>, DIAGRAMA_NUM> hechos{};
    void franqueo(int diagrama, int transicion) override;
    void activacion(int, int) override {}
};

class VistaGrafcet : public QWidget
{
    Q_OBJECT

public:
    explicit VistaGrafcet(const FranqueosEscaneo& franqueos, QWidget* parent = nullptr);

    enum { LITERAL_SIN_MARCA = 0, LITERAL_CUMPLE = 1, LITERAL_BLOQUEA = 2 };

    // One chart (a diagrama_id) or all of them (-1).
    void vistagrafcet_mostrar(int diagrama);
    int vistagrafcet_diagrama() const { return mostrado; }

    // The charts in rows no wider than ancho, in the page's own pixels.
    void vistagrafcet_ordenar(qreal ancho);
    // The rows and the scale that show every chart shown whole in a room of
    // that size, never larger than their own size; returns the scale.
    qreal vistagrafcet_encajar(QSizeF hueco);
    // The page drawn at that scale (kEscalaMinima ... kEscalaMaxima).
    void vistagrafcet_escalar(qreal escala);
    qreal vistagrafcet_escala() const { return escala; }
    static constexpr qreal kEscalaMinima = 0.1, kEscalaMaxima = 4;
    // From the page's pixels, where the layout is, to the widget's.
    QRect vistagrafcet_en_pantalla(const QRectF& en_pagina) const;

    // Reads the markings and the literals anew and repaints what changed;
    // returns whether anything did.
    bool vistagrafcet_refrescar();

    // The picture's state, as last read.
    bool vistagrafcet_marcada(int d, int e) const { return estado[d].marcadas[e]; }
    bool vistagrafcet_disparada(int d, int t) const { return estado[d].disparadas[t]; }
    int vistagrafcet_literal(int d, int t, int i) const { return estado[d].literales[t][i]; }

    const plano_pagina& vistagrafcet_plano() const { return pagina; }
    // The laid-out chart d, or nullptr when it is not shown.
    const plano_diagrama* vistagrafcet_plano_de(int d) const;

    int vistagrafcet_elegida_diagrama() const { return elegida_d; }
    int vistagrafcet_elegida_transicion() const { return elegida_t; }
    void vistagrafcet_elegir(int d, int t);

    // The colour of an alarm of each priority, which the alarm list uses too.
    // Until it is given, no stage is framed.
    using ColorAlarma = QColor (*)(alarma_prioridad prioridad);
    void vistagrafcet_colores_alarma(ColorAlarma color);
    // The priority of the alarm that frames stage e of chart d (the highest
    // of those active on it), or -1, as last read.
    int vistagrafcet_alarma(int d, int e) const { return prioridad_alarma[d][e]; }
    // Where the frame of a stage in alarm goes, in the page's pixels: the
    // middle of its line.
    static QRectF vistagrafcet_marco_alarma(const plano_etapa& e);

    // Paint events so far, for the tests of "nothing changed, nothing painted".
    int vistagrafcet_pintados() const { return pintados; }

    QSize sizeHint() const override;

signals:
    void vistagrafcet_transicionElegida(int diagrama, int transicion);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    struct Estado {
        std::array<bool, DIAGRAMA_MAX_ETAPAS> marcadas{};
        std::array<bool, DIAGRAMA_MAX_TRANSICIONES> disparadas{};
        std::array<std::array<unsigned char, DIAGRAMA_MAX_LITERALES>, DIAGRAMA_MAX_TRANSICIONES> literales{};
        bool operator==(const Estado& o) const
        {
            return marcadas == o.marcadas && disparadas == o.disparadas && literales == o.literales;
        }
    };

    void disponer();
    // Reads the stage alarms again when their change counter moved, and
    // repaints the stages whose frame changed; returns whether one did.
    bool seguir_alarmas();
    using Prioridades = std::array<std::array<signed char, DIAGRAMA_MAX_ETAPAS>, DIAGRAMA_NUM>;
    static Prioridades leer_alarmas();
    // The rectangle r of the widget, clipped to dentro.
    void pintar_zona(QPainter& p, const QRect& r, const QRegion& dentro) const;
    void pintar_diagrama(QPainter& p, const plano_diagrama& pd, const QRectF& zona) const;
    static QRectF zona_barra(const plano_transicion& t);
    QRectF zona_transicion(const plano_transicion& t) const;
    Estado leer(int d) const;
    // The text in one of the three fonts, laid out once and kept.
    enum Letra { LETRA_NORMAL, LETRA_NEGRITA, LETRA_TITULO, LETRA_NUM };
    void escribir(QPainter& p, const QRectF& caja, bool centrado, const QString& texto, Letra letra) const;
    mutable QHash<QString, QStaticText> textos[LETRA_NUM];

    QFont fuente, negrita, titular;
    plano_medidas medidas;
    std::vector<plano_diagrama> sueltos;  // the charts shown, each at the origin
    plano_pagina pagina;
    qreal ancho_filas;
    qreal escala = 1;
    int mostrado = -1;
    std::array<Estado, DIAGRAMA_NUM> estado{};
    ColorAlarma color_alarma = nullptr;
    unsigned alarmas_vistas = 0;
    Prioridades prioridad_alarma{};
    const FranqueosEscaneo& franqueos;
    int elegida_d = -1, elegida_t = -1;
    int pintados = 0;
};

#endif
