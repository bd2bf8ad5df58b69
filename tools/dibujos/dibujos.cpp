// Draws ziral's 40 pictures into img/, each also at twice its size for dense
// screens (NAME@2x.png beside NAME.png: the same drawing on a grid twice as
// fine, not the small one enlarged), and writes img/img.qrc; or composes
// the supervision scene and the DAQ card panel from the drawn pictures so
// that their alignment can be looked at.
//
//   dibujos IMGDIR                 write every picture and the bundle list
//   dibujos --componer OUTDIR IMGDIR   write composed views into OUTDIR
//
// Everything is drawn from fixed geometry: no random source, no clock and
// no font, so each run writes the same pixels. Lettering is stroked from the
// small stroke font below.

#include "densidad.h"
#include "imagenes.h"

#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QTextStream>
#include <QtMath>

#include <cstdio>
#include <cstring>

namespace {

using Dibujo = void (*)(QPainter &, QSize, int);

QColor gris(int v, int a = 255) { return QColor(v, v, v, a); }

// --- Stroke font -------------------------------------------------------------
// Glyphs on a grid 0..4 wide, 0 (cap top) .. 6 (baseline) high; lower case
// letters start at 2. Commands: M x,y  L x,y  C cx,cy,rx,ry,start,sweep
// (an arc, Qt's angles: counter-clockwise positive, 0 at three o'clock).

struct Glifo
{
    char letra;
    double avance;
    const char *trazos;
};

const Glifo glifos[] = {
    {'0', 5.2, "M4,3 C2,3,2,3,0,360"},
    {'1', 4.0, "M0.8,1.2 L2,0 L2,6 M0.8,6 L3.2,6"},
    {'2', 5.2, "M0,1.6 C2,1.6,2,1.6,180,-200 L0,6 L4,6"},
    {'3', 5.2, "M0,0 L4,0 L2,2.4 C2,4.2,1.9,1.8,90,-250"},
    {'4', 5.2, "M3,6 L3,0 L0,4.2 L4,4.2"},
    {'5', 5.2, "M4,0 L0.5,0 L0.3,2.9 C2,4.1,1.9,1.9,140,-260"},
    {'6', 5.2, "M4,4 C2,4,2,2,0,360 M0,4 L0,2.5 C2.5,2.5,2.5,2.5,180,-110"},
    {'7', 5.2, "M0,0 L4,0 L1.5,6"},
    {'8', 5.2, "M3.7,1.5 C2,1.5,1.7,1.5,0,360 M4,4.4 C2,4.4,2,1.6,0,360"},
    {'9', 5.2, "M4,2 C2,2,2,2,0,360 M4,2 L4,3.5 C1.5,3.5,2.5,2.5,0,-110"},
    {'.', 2.0, "M0.5,5.9 L0.5,6"},
    {'-', 4.6, "M0.6,3.6 L3.4,3.6"},
    {' ', 3.0, ""},
    {'A', 5.2, "M0,6 L2,0 L4,6 M0.7,4 L3.3,4"},
    {'B', 5.2, "M0,0 L0,6 L2.6,6 C2.6,4.5,1.4,1.5,-90,180 L0,3 M0,0 L2.4,0 C2.4,1.5,1.3,1.5,90,-180"},
    {'D', 5.2, "M0,0 L0,6 L1.5,6 C1.5,3,2.5,3,-90,180 L0,0"},
    {'I', 2.0, "M0.5,0 L0.5,6"},
    {'N', 5.6, "M0,6 L0,0 L4,6 L4,0"},
    {'S', 5.2, "M3.9,1 C2,1.5,2,1.5,15,255 C2,4.5,2,1.5,90,-255"},
    {'U', 5.2, "M0,0 L0,4 C2,4,2,2,180,180 L4,0"},
    {'a', 5.2, "M4,4 C2,4,2,2,0,360 M4,2 L4,6"},
    {'i', 2.0, "M0.5,2 L0.5,6 M0.5,0.2 L0.5,0.3"},
    {'l', 2.0, "M0.5,0 L0.5,6"},
    {'r', 4.2, "M0.5,2 L0.5,6 M0.5,4.2 C2.7,4.2,2.2,2.2,180,-95"},
    {'z', 5.2, "M0,2 L4,2 L0,6 L4,6"},
};

const Glifo *glifo(char c)
{
    for (const Glifo &g : glifos)
        if (g.letra == c)
            return &g;
    return nullptr;
}

void trazarGlifo(QPainterPath &camino, const char *trazos, QPointF origen, qreal u)
{
    const QByteArray texto(trazos);
    const QList<QByteArray> partes = texto.split(' ');
    auto punto = [&](double x, double y) { return origen + QPointF(x * u, y * u); };
    for (const QByteArray &parte : partes) {
        if (parte.isEmpty())
            continue;
        const char orden = parte.at(0);
        QList<double> n;
        for (const QByteArray &v : parte.mid(1).split(','))
            n.append(v.toDouble());
        if (orden == 'M' && n.size() == 2) {
            camino.moveTo(punto(n[0], n[1]));
        } else if (orden == 'L' && n.size() == 2) {
            camino.lineTo(punto(n[0], n[1]));
        } else if (orden == 'C' && n.size() == 6) {
            const QRectF caja(punto(n[0] - n[2], n[1] - n[3]), QSizeF(2 * n[2] * u, 2 * n[3] * u));
            camino.arcTo(caja, n[4], n[5]);
        }
    }
}

// Centre lines of a text whose baseline starts at origen, glyph unit u.
QPainterPath rotulo(const char *texto, QPointF origen, qreal u)
{
    QPainterPath camino;
    QPointF pluma = origen - QPointF(0, 6 * u);
    for (const char *c = texto; *c; ++c) {
        const Glifo *g = glifo(*c);
        if (!g)
            continue;
        trazarGlifo(camino, g->trazos, pluma, u);
        pluma.rx() += g->avance * u;
    }
    return camino;
}

qreal anchoRotulo(const char *texto, qreal u)
{
    qreal ancho = 0;
    for (const char *c = texto; *c; ++c)
        if (const Glifo *g = glifo(*c))
            ancho += g->avance * u;
    return ancho;
}

void escribir(QPainter &p, const char *texto, QPointF origen, qreal u, const QColor &color, qreal grosor)
{
    QPen pluma(color, grosor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(rotulo(texto, origen, u), pluma);
}

// --- Shared shapes -----------------------------------------------------------

// A bar lit from above (horizontal) or from the left (vertical), like rolled steel.
void barra(QPainter &p, const QRectF &r, const QColor &claro, const QColor &oscuro, bool vertical,
           const QColor &borde = QColor(55, 58, 64))
{
    QLinearGradient g = vertical ? QLinearGradient(r.topLeft(), r.topRight())
                                 : QLinearGradient(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, oscuro);
    g.setColorAt(0.3, claro);
    g.setColorAt(1, oscuro);
    p.setPen(QPen(borde, 1));
    p.setBrush(g);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void anilloCromado(QPainter &p, QPointF c, qreal exterior, qreal interior)
{
    QConicalGradient g(c, 30);
    const int tonos[] = {250, 150, 235, 115, 225, 140, 245, 120, 250};
    for (int i = 0; i < 9; ++i)
        g.setColorAt(i / 8.0, QColor(tonos[i], tonos[i], tonos[i] + 5));
    QPainterPath anillo;
    anillo.addEllipse(c, exterior, exterior);
    anillo.addEllipse(c, interior, interior);
    p.setPen(Qt::NoPen);
    p.fillPath(anillo, g);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(gris(70, 200), qMax<qreal>(1, exterior / 40)));
    p.drawEllipse(c, exterior - 0.5, exterior - 0.5);
    p.setPen(QPen(gris(60, 220), qMax<qreal>(1, exterior / 50)));
    p.drawEllipse(c, interior, interior);
}

// A dome lit from the upper left.
void cupula(QPainter &p, QPointF c, qreal r, const QColor &luz, const QColor &base, const QColor &sombra)
{
    QRadialGradient g(c, r, c + QPointF(-r * 0.35, -r * 0.4));
    g.setColorAt(0, luz);
    g.setColorAt(0.45, base);
    g.setColorAt(1, sombra);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

void brillo(QPainter &p, QPointF c, qreal r, int alfa)
{
    const QRectF caja(c.x() - r * 0.55, c.y() - r * 0.75, r * 0.9, r * 0.55);
    QLinearGradient g(caja.topLeft(), caja.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, alfa));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(caja);
}

// A motor seen from the side: a finned box with an end shield and a terminal box.
void motor(QPainter &p, const QRectF &r)
{
    barra(p, r, QColor(120, 145, 180), QColor(45, 65, 95), false, QColor(30, 40, 55));
    p.setPen(QPen(QColor(30, 45, 70), 1));
    for (qreal x = r.left() + 4; x < r.right() - 5; x += 3)
        p.drawLine(QPointF(x + 0.5, r.top() + 2), QPointF(x + 0.5, r.bottom() - 2));
    barra(p, QRectF(r.right() - 4, r.top() + 1, 4, r.height() - 2), gris(200), gris(110), true);
    barra(p, QRectF(r.center().x() - 5, r.top() - 4, 10, 4), QColor(120, 145, 180), QColor(45, 65, 95), false);
    p.setPen(Qt::NoPen);
    p.setBrush(gris(50));
    p.drawRect(QRectF(r.left() + 2, r.bottom(), 4, 2));
    p.drawRect(QRectF(r.right() - 8, r.bottom(), 4, 2));
}

void cabezaSensor(QPainter &p, planta::Punto lampara)
{
    const QRectF r(lampara.x - 1, lampara.y - 1, 12, 12);
    barra(p, r, QColor(235, 60, 50), QColor(140, 15, 15), false, QColor(70, 10, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 10, 10));
    p.drawEllipse(r.center(), 2.6, 2.6);
    p.setBrush(QColor(255, 190, 180, 200));
    p.drawEllipse(r.center() + QPointF(-0.8, -0.8), 0.9, 0.9);
}

QColor colorAzulejo(158, 82, 5);

// --- The pictures --------------------------------------------------------------

// The pictures written pixel by pixel get the picture's own size; their
// grid is `escala` pixels of the image to one of the drawing.
QImage &imagenDe(QPainter &p, QSize s, int &escala)
{
    QImage &img = *static_cast<QImage *>(p.device());
    escala = img.width() / s.width();
    p.end();
    return img;
}

// The tile and the piles are exact pixels: bars 47 x 5, stacked from the top
// at the left edge, each with its three top-left pixels and top-right pixel
// cut off.
void dibujarPila(QPainter &p, QSize s, int azulejos)
{
    int e = 1;
    QImage &img = imagenDe(p, s, e);
    auto punto = [&](int x, int y, const QColor &c) {
        for (int dy = 0; dy < e; ++dy)
            for (int dx = 0; dx < e; ++dx)
                img.setPixelColor(x * e + dx, y * e + dy, c);
    };
    for (int n = 0; n < azulejos; ++n) {
        const int y0 = n * 5;
        for (int y = y0; y < y0 + 5; ++y)
            for (int x = 0; x < planta::anchoPila; ++x)
                punto(x, y, colorAzulejo);
        punto(0, y0, Qt::transparent);
        punto(1, y0, Qt::transparent);
        punto(0, y0 + 1, Qt::transparent);
        punto(planta::anchoPila - 1, y0, Qt::transparent);
    }
}

void dibujarLampara(QPainter &p, QSize, int encendida)
{
    const QColor borde = encendida ? QColor(0, 190, 0) : QColor(170, 0, 0);
    const QColor luz = encendida ? QColor(40, 255, 40) : QColor(235, 20, 20);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, 10, 10, borde);
    p.fillRect(1, 1, 8, 8, luz);
}

// The small moving parts are drawn on whole pixels, with crisp edges.
void dibujarApilador(QPainter &p, QSize, int)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    // Lifting column first, the platform over its top.
    barra(p, QRectF(13, 3, 7, 16), gris(120), gris(45), true, gris(25));
    barra(p, QRectF(0, 0, 33, 4), gris(125), gris(50), false, gris(25));
}

void dibujarEmpujador(QPainter &p, QSize s, int)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const int placa = s.height() - 3;
    barra(p, QRectF(6, 0, 4, placa + 1), gris(230), gris(135), true, gris(95));
    barra(p, QRectF(0, placa, 16, 3), gris(200), gris(115), false, gris(80));
}

// The four front pillars, in the pillar picture's own coordinates.
void pilares(QPainter &p)
{
    const int xs[4] = {14, 277, 525, 755};
    for (int x : xs) {
        barra(p, QRectF(x + 1, 0, 8, 4), gris(200), gris(110), false);
        barra(p, QRectF(x, 4, 10, 205), QColor(200, 205, 212), QColor(95, 100, 108), true);
        p.setPen(QPen(QColor(80, 84, 92), 1));
        p.drawLine(QPointF(x + 2.5, 6), QPointF(x + 2.5, 207));
        p.drawLine(QPointF(x + 7.5, 6), QPointF(x + 7.5, 207));
        p.setPen(Qt::NoPen);
        p.setBrush(gris(70));
        for (int y : {20, 60, 100, 140, 180})
            p.drawEllipse(QPointF(x + 5, y), 1.2, 1.2);
        barra(p, QRectF(x, 209, 10, 7), gris(170), gris(80), false);
    }
}

void dibujarEstructura(QPainter &p, QSize, int) { pilares(p); }

void dibujarMaquina(QPainter &p, QSize, int)
{
    using namespace planta;
    const QColor aceroClaro(185, 190, 198), aceroOscuro(95, 100, 108);

    // Each stacker's lift chain, behind everything: from its motor's
    // sprocket down to the lift drive under the outfeed conveyor.
    for (int c : columnas) {
        const qreal x = c + anchoPila + 5;
        p.setPen(QPen(gris(45), 1, Qt::DashLine));
        p.drawLine(QPointF(x - 1.5, 108), QPointF(x - 1.5, 191));
        p.drawLine(QPointF(x + 1.5, 108), QPointF(x + 1.5, 191));
        barra(p, QRectF(c + 32, 188, x - c - 32, 4), gris(150), gris(70), false);
        for (qreal y : {108.0, 191.0}) {
            p.setPen(QPen(gris(35), 0.8));
            p.setBrush(gris(130));
            p.drawEllipse(QPointF(x, y), 2.5, 2.5);
        }
    }

    // Base beam and the outfeed conveyor's side rail.
    barra(p, QRectF(50, 198, 862, 8), aceroClaro, aceroOscuro, false);
    barra(p, QRectF(44, 176, 864, 8), aceroClaro, aceroOscuro, false);
    for (int x = 120; x < 900; x += 130)
        barra(p, QRectF(x, 184, 5, 14), aceroClaro, aceroOscuro, true);

    // Stacker stations: lift housing, guides, sensor heads, motor.
    for (int i = 0; i < 6; ++i) {
        const int c = columnas[i];
        barra(p, QRectF(c + 14, 185, 19, 13), gris(110), gris(45), true);
        barra(p, QRectF(c - 4, 44, 4, 123), aceroClaro, aceroOscuro, true);
        barra(p, QRectF(c + anchoPila, 44, 4, 123), aceroClaro, aceroOscuro, true);
        for (const Punto &l : {limitesArriba[i], limitesAbajo[i]}) {
            barra(p, QRectF(c - 1, l.y + 3, l.x - c + 1, 4), gris(90), gris(40), false, gris(30));
            cabezaSensor(p, l);
        }
        const QRectF cajaMotor(c + anchoPila + 7, 98, 28, 20);
        barra(p, QRectF(c + anchoPila + 3, 104, 5, 8), gris(150), gris(70), false);
        motor(p, cajaMotor);
    }

    // Outfeed rollers: their tops carry the piles standing at y = 119.
    const qreal yRodillo = yPilaSalida + 50 + 4;
    for (int x = 52; x <= 898; x += 12) {
        QRadialGradient g(QPointF(x - 1.2, yRodillo - 1.5), 4.5);
        g.setColorAt(0, gris(240));
        g.setColorAt(0.6, gris(160));
        g.setColorAt(1, gris(80));
        p.setPen(QPen(gris(50), 0.8));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, yRodillo), 3.6, 3.6);
        p.setBrush(gris(60));
        p.drawEllipse(QPointF(x, yRodillo), 1, 1);
    }

    // End of the outfeed conveyor: a post carrying the fc17 head.
    barra(p, QRectF(906, 150, 5, 48), aceroClaro, aceroOscuro, true);
    barra(p, QRectF(905, finSalida.y + 3, 2, 4), gris(90), gris(40), false, gris(30));
    cabezaSensor(p, finSalida);

    // Discard chute, under the band past the discard pusher, hung from the top beam.
    barra(p, QRectF(909, 14, 3, 70), aceroClaro, aceroOscuro, true);
    {
        QPainterPath rampa;
        rampa.moveTo(857, 50);
        rampa.lineTo(897, 50);
        rampa.lineTo(919, 84);
        rampa.lineTo(919, 116);
        rampa.lineTo(904, 116);
        rampa.lineTo(857, 68);
        rampa.closeSubpath();
        QLinearGradient g(857, 50, 919, 116);
        g.setColorAt(0, gris(190));
        g.setColorAt(1, gris(120));
        p.setPen(QPen(gris(60), 1));
        p.setBrush(g);
        p.drawPath(rampa);
        p.setPen(QPen(gris(90), 1));
        p.drawLine(QPointF(861, 58), QPointF(912, 106));
    }

    // Infeed conveyor: rail segments between the stations, the band, the drums.
    {
        QList<int> cortes;
        for (int c : columnas)
            cortes << c - 4 << c + anchoPila + 4;
        cortes << empujadores[6] << 897;
        int desde = 0;
        for (int k = 0; k < cortes.size(); k += 2) {
            barra(p, QRectF(desde, yBanda + altoBanda, cortes[k] - desde, 5), aceroClaro, aceroOscuro, false);
            desde = cortes[k + 1];
        }
        for (qreal x : {3.0, 891.0}) {
            p.setPen(QPen(gris(40), 0.8));
            p.setBrush(gris(120));
            p.drawEllipse(QPointF(x, yBanda + 2.5), 3.2, 3.2);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(0, yBanda, 894, altoBanda, QColor(222, 204, 160));
        p.fillRect(0, yBanda, 894, 1, QColor(240, 228, 196));
        p.fillRect(0, yBanda + altoBanda - 1, 894, 1, QColor(196, 176, 130));
        p.setRenderHint(QPainter::Antialiasing, true);
    }

    // Top beam with the pusher cylinders and the tile sensors hanging from it.
    barra(p, QRectF(50, 6, 866, 8), aceroClaro, aceroOscuro, false);
    for (int x : empujadores)
        barra(p, QRectF(x + 2, 14, 12, yEmpujador - 14), QColor(150, 160, 175), QColor(70, 78, 90), true);
    for (const Punto &l : sensoresAzulejo) {
        barra(p, QRectF(l.x + 3, 14, 4, l.y - 15), gris(90), gris(40), true, gris(30));
        cabezaSensor(p, l);
    }

    // Conveyor motors at the left end, belted to the infeed drum and the first roller.
    p.setPen(QPen(gris(30), 1.6));
    p.drawLine(QPointF(2, yBanda + altoBanda + 1.5), QPointF(14, 59));
    p.drawLine(QPointF(20, 179), QPointF(52, yRodillo));
    motor(p, QRectF(4, 52, 30, 16));
    motor(p, QRectF(6, 172, 30, 16));

    // The front pillars, drawn exactly as the pillar picture draws them.
    p.save();
    p.translate(xEstructura, 0);
    pilares(p);
    p.restore();
}

void dibujarPiloto(QPainter &p, QSize s, int color)
{
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    const QColor luz[] = {gris(225), QColor(255, 170, 150), QColor(190, 255, 170)};
    const QColor base[] = {gris(140), QColor(225, 25, 20), QColor(30, 200, 40)};
    const QColor sombra[] = {gris(70), QColor(110, 0, 0), QColor(0, 90, 10)};
    anilloCromado(p, c, 24.5, 17);
    cupula(p, c, 17, luz[color], base[color], sombra[color]);
    brillo(p, c, 17, 190);
}

// Mushroom push button on a chrome ring, released or pressed in.
void dibujarPulsador(QPainter &p, QSize s, int variante)
{
    const bool rojo = variante >= 2;
    const bool pulsado = variante % 2 == 1;
    const qreal radio = qMin(s.width(), s.height()) / 2.0 - 1;
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    const QColor luz = rojo ? QColor(255, 150, 130) : QColor(170, 255, 170);
    const QColor base = rojo ? QColor(215, 20, 15) : QColor(20, 175, 45);
    const QColor sombra = rojo ? QColor(95, 0, 0) : QColor(0, 75, 15);

    anilloCromado(p, c, radio, radio * 0.80);
    p.setPen(Qt::NoPen);
    p.setBrush(gris(25));
    p.drawEllipse(c, radio * 0.80, radio * 0.80);
    if (pulsado) {
        const QPointF centro = c + QPointF(0, radio * 0.02);
        cupula(p, centro, radio * 0.70, luz.darker(135), base.darker(125), sombra.darker(120));
        QRadialGradient hueco(centro, radio * 0.70);
        hueco.setColorAt(0.8, QColor(0, 0, 0, 0));
        hueco.setColorAt(1, QColor(0, 0, 0, 120));
        p.setBrush(hueco);
        p.drawEllipse(centro, radio * 0.70, radio * 0.70);
        brillo(p, centro, radio * 0.70, 70);
    } else {
        const QPointF centro = c - QPointF(0, radio * 0.04);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(c + QPointF(0, radio * 0.06), radio * 0.77, radio * 0.77);
        p.setBrush(sombra);
        p.drawEllipse(c, radio * 0.76, radio * 0.76);
        cupula(p, centro, radio * 0.74, luz, base, sombra);
        brillo(p, centro, radio * 0.74, 200);
    }
}

void dibujarSelector(QPainter &p, QSize s, int derecha)
{
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    const qreal r = s.width() / 2.0 - 1;
    anilloCromado(p, c, r, r * 0.84);
    QRadialGradient placa(c, r * 0.84, c - QPointF(r * 0.3, r * 0.3));
    placa.setColorAt(0, gris(70));
    placa.setColorAt(1, gris(15));
    p.setPen(Qt::NoPen);
    p.setBrush(placa);
    p.drawEllipse(c, r * 0.84, r * 0.84);
    cupula(p, c, r * 0.62, gris(120), gris(55), gris(20));

    p.save();
    p.translate(c);
    p.rotate(derecha ? 45 : -45);
    const QRectF palanca(-r * 0.2, -r * 0.72, r * 0.4, r * 1.44);
    QLinearGradient g(palanca.topLeft(), palanca.topRight());
    g.setColorAt(0, gris(25));
    g.setColorAt(0.35, gris(105));
    g.setColorAt(1, gris(20));
    p.setPen(QPen(gris(5), r / 80));
    p.setBrush(g);
    p.drawRoundedRect(palanca, r * 0.14, r * 0.14);
    p.setPen(QPen(gris(245), r * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -r * 0.62), QPointF(0, -r * 0.3));
    p.restore();
}

// A rounded square shaded from top to bottom, the face of two toolbar icons.
void placa(QPainter &p, const QRectF &r, qreal radio, const QColor &arriba, const QColor &abajo, const QColor &borde)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, arriba);
    g.setColorAt(1, abajo);
    p.setPen(QPen(borde, 1.5));
    p.setBrush(g);
    p.drawRoundedRect(r, radio, radio);
}

void dibujarIconoSalir(QPainter &p, QSize, int)
{
    placa(p, QRectF(4, 4, 56, 56), 12, QColor(240, 75, 60), QColor(150, 10, 10), QColor(100, 0, 0));
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(16, 18, 32, 32), 125 * 16, 290 * 16);
    p.drawLine(QPointF(32, 13), QPointF(32, 32));
}

void dibujarIconoInfo(QPainter &p, QSize, int)
{
    const QPointF c(32, 32);
    cupula(p, c, 29, QColor(150, 205, 255), QColor(40, 110, 215), QColor(10, 35, 120));
    brillo(p, c, 29, 120);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 17), 4.5, 4.5);
    p.drawRoundedRect(QRectF(28, 26, 8, 23), 2, 2);
    p.drawRoundedRect(QRectF(24, 26, 10, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(24, 46, 16, 4), 1.5, 1.5);
}

void dibujarIconoHerramientas(QPainter &p, QSize, int)
{
    p.translate(32, 32);
    // Screwdriver: red handle low-left, steel blade to the upper right.
    p.save();
    p.rotate(45);
    barra(p, QRectF(-2, -28, 4, 30), gris(235), gris(120), true, gris(60));
    barra(p, QRectF(-3, -30, 6, 4), gris(200), gris(90), true, gris(60));
    QLinearGradient mango(-6, 0, 6, 0);
    mango.setColorAt(0, QColor(130, 10, 10));
    mango.setColorAt(0.35, QColor(240, 60, 40));
    mango.setColorAt(1, QColor(120, 5, 5));
    p.setPen(QPen(QColor(80, 0, 0), 1));
    p.setBrush(mango);
    p.drawRoundedRect(QRectF(-6, 2, 12, 26), 4, 4);
    p.restore();
    // Hammer: wooden handle low-right, steel head to the upper left.
    p.save();
    p.rotate(-45);
    QLinearGradient madera(-3.5, 0, 3.5, 0);
    madera.setColorAt(0, QColor(120, 70, 25));
    madera.setColorAt(0.4, QColor(215, 160, 95));
    madera.setColorAt(1, QColor(110, 65, 20));
    p.setPen(QPen(QColor(80, 45, 10), 1));
    p.setBrush(madera);
    p.drawRoundedRect(QRectF(-3.5, -18, 7, 47), 3, 3);
    QLinearGradient cabeza(0, -29, 0, -17);
    cabeza.setColorAt(0, gris(230));
    cabeza.setColorAt(0.4, gris(170));
    cabeza.setColorAt(1, gris(80));
    p.setPen(QPen(gris(50), 1));
    p.setBrush(cabeza);
    QPainterPath martillo;
    martillo.moveTo(-15, -28);
    martillo.lineTo(9, -28);
    martillo.lineTo(16, -25);
    martillo.lineTo(16, -20);
    martillo.lineTo(9, -18);
    martillo.lineTo(-15, -18);
    martillo.closeSubpath();
    p.drawPath(martillo);
    p.restore();
}

void dibujarIconoStart(QPainter &p, QSize, int)
{
    QPainterPath triangulo;
    triangulo.moveTo(16, 8);
    triangulo.lineTo(56, 32);
    triangulo.lineTo(16, 56);
    triangulo.closeSubpath();
    QLinearGradient g(0, 8, 0, 56);
    g.setColorAt(0, QColor(120, 240, 110));
    g.setColorAt(0.5, QColor(40, 185, 45));
    g.setColorAt(1, QColor(0, 110, 15));
    p.setPen(QPen(QColor(0, 80, 10), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(triangulo);
}

void dibujarIconoStop(QPainter &p, QSize, int)
{
    placa(p, QRectF(8, 8, 48, 48), 9, QColor(175, 35, 30), QColor(85, 0, 0), QColor(60, 0, 0));
    brillo(p, QPointF(32, 32), 24, 80);
}

QPainterPath engranaje(QPointF c, qreal exterior, qreal interior, int dientes, qreal agujero)
{
    QPainterPath rueda;
    const int pasos = dientes * 4;
    for (int i = 0; i <= pasos; ++i) {
        const qreal a = 2 * M_PI * i / pasos;
        const qreal r = (i % 4 == 1 || i % 4 == 2) ? exterior : interior;
        const QPointF q = c + QPointF(r * qCos(a), r * qSin(a));
        if (i == 0)
            rueda.moveTo(q);
        else
            rueda.lineTo(q);
    }
    rueda.addEllipse(c, agujero, agujero);
    rueda.setFillRule(Qt::OddEvenFill);
    return rueda;
}

void dibujarIconoEngranajes(QPainter &p, QSize, int)
{
    struct Rueda { QPointF c; qreal r; int dientes; };
    const Rueda ruedas[] = {{{15, 15}, 13, 10}, {{28, 28}, 10, 8}};
    for (const Rueda &w : ruedas) {
        QRadialGradient g(w.c, w.r, w.c - QPointF(w.r / 3, w.r / 3));
        g.setColorAt(0, gris(225));
        g.setColorAt(1, gris(105));
        p.setPen(QPen(gris(55), 1));
        p.setBrush(g);
        p.drawPath(engranaje(w.c, w.r, w.r * 0.74, w.dientes, w.r * 0.3));
    }
}

// A small Grafcet on a light plate: the initial double square, a transition
// bar, a marked stage with its token, and the return line with its arrow.
void dibujarIconoGrafcet(QPainter &p, QSize, int)
{
    placa(p, QRectF(3, 3, 58, 58), 9, QColor(250, 250, 246), QColor(214, 220, 230), gris(95));
    const QColor tinta(25, 35, 60);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(tinta, 2.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawLine(QPointF(32, 23), QPointF(32, 39));
    QPainterPath vuelta;
    vuelta.moveTo(32, 53);
    vuelta.lineTo(32, 57);
    vuelta.lineTo(12, 57);
    vuelta.lineTo(12, 6);
    vuelta.lineTo(32, 6);
    vuelta.lineTo(32, 9);
    p.drawPath(vuelta);
    p.setPen(QPen(tinta, 2.2));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(25, 9, 14, 14));
    p.drawRect(QRectF(28, 12, 8, 8));
    p.setBrush(QColor(120, 215, 120));
    p.drawRect(QRectF(25, 39, 14, 14));
    p.setPen(QPen(tinta, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(25, 31), QPointF(39, 31));
    p.drawLine(QPointF(6, 33), QPointF(18, 33));
    p.setPen(Qt::NoPen);
    p.setBrush(tinta);
    p.drawEllipse(QPointF(32, 46), 3.2, 3.2);
    QPolygonF punta;
    punta << QPointF(12, 15) << QPointF(8, 23) << QPointF(16, 23);
    p.drawPolygon(punta);
    p.setPen(QPen(QColor(200, 40, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(43, 28 + 3 * i), QPointF(55, 28 + 3 * i));
}

// Production: a sheet with a bar chart of three hours, each bar stacked by
// grade (first green, second blue, third orange), over its axes.
void dibujarIconoProduccion(QPainter &p, QSize, int)
{
    placa(p, QRectF(3, 3, 58, 58), 9, QColor(250, 250, 246), QColor(214, 220, 230), gris(95));
    const QColor tinta(25, 35, 60);
    const QColor calidades[3] = {QColor(46, 139, 87), QColor(52, 101, 164), QColor(230, 145, 30)};
    // Each bar's three parts, bottom up, in pixels of height.
    const qreal partes[3][3] = {{14, 8, 4}, {20, 10, 6}, {24, 9, 5}};
    const qreal base = 52, ancho = 11;
    for (int b = 0; b < 3; ++b) {
        const qreal x = 16 + b * 14;
        qreal y = base;
        for (int c = 0; c < 3; ++c) {
            y -= partes[b][c];
            p.setPen(QPen(calidades[c].darker(140), 1));
            p.setBrush(calidades[c]);
            p.drawRect(QRectF(x, y, ancho, partes[b][c]));
        }
    }
    p.setPen(QPen(tinta, 2.4, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(QPointF(11, 9), QPointF(11, base));
    p.drawLine(QPointF(11, base), QPointF(56, base));
}

// Plant mode: the line that runs by itself, a conveyor belt on its rollers
// carrying two tiles, under a green arrow going round.
void dibujarIconoPlanta(QPainter &p, QSize, int)
{
    placa(p, QRectF(3, 3, 58, 58), 9, QColor(250, 250, 246), QColor(214, 220, 230), gris(95));
    // The belt and its rollers.
    p.setPen(QPen(gris(60), 2.2));
    p.setBrush(gris(150));
    p.drawRoundedRect(QRectF(8, 44, 48, 8), 4, 4);
    p.setBrush(gris(235));
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(13 + i * 12.7, 48), 2.4, 2.4);
    // Two tiles on it.
    const QColor azulejo(205, 120, 60);
    p.setPen(QPen(azulejo.darker(160), 1.2));
    p.setBrush(azulejo);
    p.drawRect(QRectF(12, 37, 14, 6));
    p.drawRect(QRectF(35, 37, 14, 6));
    // The arrow going round: the machine moves by itself.
    const QColor verde(30, 150, 45);
    p.setPen(QPen(verde, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(18, 8, 28, 24), 200 * 16, -250 * 16);
    QPainterPath punta;
    punta.moveTo(13, 14);
    punta.lineTo(23, 16);
    punta.lineTo(15, 25);
    punta.closeSubpath();
    p.setPen(QPen(verde, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(verde);
    p.drawPath(punta);
}

// The logo is laid out on a 200 x 109 page and scaled to the picture.
void dibujarLogo(QPainter &p, QSize s, int)
{
    const qreal escala = qMin(s.width() / 200.0, s.height() / 109.0);
    p.translate((s.width() - 200 * escala) / 2, (s.height() - 109 * escala) / 2);
    p.scale(escala, escala);

    const QColor naranja(238, 122, 18);
    const QRectF baldosa(6, 8, 188, 93);
    QLinearGradient beige(baldosa.topLeft(), baldosa.bottomRight());
    beige.setColorAt(0, QColor(244, 232, 204));
    beige.setColorAt(1, QColor(214, 194, 152));
    p.setPen(QPen(QColor(170, 145, 100), 1.5));
    p.setBrush(beige);
    p.drawRoundedRect(baldosa, 9, 9);
    p.setPen(QPen(QColor(255, 250, 235, 180), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(baldosa.adjusted(3, 3, -3, -3), 7, 7);

    const QColor sombra(150, 70, 0, 90);
    escribir(p, "ziral", QPointF(20, 66), 6.2, sombra, 6.5);
    escribir(p, "ziral", QPointF(18, 64), 6.2, naranja, 6.5);
    escribir(p, "2.0", QPointF(96, 91), 3.4, naranja, 3.8);

    // Magnifying glass over the right of the tile.
    const QPointF lente(158, 44);
    QRadialGradient vidrio(lente, 20, lente - QPointF(6, 7));
    vidrio.setColorAt(0, QColor(255, 255, 255, 170));
    vidrio.setColorAt(1, QColor(255, 220, 170, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(vidrio);
    p.drawEllipse(lente, 17, 17);
    p.setPen(QPen(naranja.darker(115), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lente + QPointF(15, 15), lente + QPointF(27, 27));
    p.setPen(QPen(naranja, 5.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lente, 18, 18);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(lente.x() - 11, lente.y() - 11, 22, 22), 100 * 16, 60 * 16);
}

// Deterministic value noise for the brushed metal: an integer hash, no random source.
quint32 mezcla(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// At a finer grid the grain is finer: the noise is drawn per image pixel, the
// light and the bands follow the drawing's rows.
void dibujarFondo(QPainter &p, QSize tamano, int)
{
    int e = 1;
    QImage &img = imagenDe(p, tamano, e);
    const QSize s = img.size();
    for (int y = 0; y < s.height(); ++y) {
        QRgb *fila = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double franja = (mezcla(quint32(y / e) * 2654435761U) % 1000) / 1000.0 - 0.5;
        const double luz = 206 - 14.0 * y / s.height();
        double veta = 0;
        for (int x = 0; x < s.width(); ++x) {
            const double ruido = (mezcla(quint32(x) * 73856093U ^ quint32(y) * 19349663U) % 1000) / 1000.0 - 0.5;
            veta = 0.92 * veta + 0.08 * ruido;
            const int v = qBound(0, int(luz + 9 * franja + 40 * veta + 3 * ruido), 255);
            fila[x] = qRgb(v, v + 1, v + 4 > 255 ? 255 : v + 4);
        }
    }
}

// Front view of the NI USB-6008 as a black-on-white line drawing. The two
// screw-terminal strips run under the panel's two columns of LED buttons:
// in the panel the picture's top-left lands at (170, 67), the buttons at
// x = 180 and 460, rows from y = 130 every 20, so the screws sit at
// x = 25 and 305, y = 74 + 20 k here.
void dibujarPlanoTarjeta(QPainter &p, QSize, int)
{
    const QPen trazo(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen fino(Qt::black, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    p.setPen(trazo);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(44, 4, 242, 329), 14, 14);
    p.setPen(fino);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(54, 14, 222, 309), 9, 9);

    // USB socket and status LED.
    p.setPen(trazo);
    p.drawRect(QRectF(147, 4, 36, 16));
    p.drawRect(QRectF(154, 9, 22, 6));
    p.drawEllipse(QPointF(165, 46), 4, 4);
    escribir(p, "USB", QPointF(153, 33), 1.2, Qt::black, 0.9);

    // Name plate.
    escribir(p, "NI", QPointF(165 - anchoRotulo("NI", 5) / 2 + 2, 150), 5, Qt::black, 3);
    escribir(p, "USB-6008", QPointF(165 - anchoRotulo("USB-6008", 2.2) / 2 + 1, 185), 2.2, Qt::black, 1.3);
    p.setPen(fino);
    p.drawRect(QRectF(100, 105, 130, 95));

    for (int lado = 0; lado < 2; ++lado) {
        const qreal x0 = lado == 0 ? 6 : 284;
        const qreal xt = lado == 0 ? 25 : 305;
        p.setPen(trazo);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x0, 54, 40, 260), 4, 4);
        for (int k = 0; k < 12; ++k) {
            const qreal y = 74 + 20 * k;
            p.setPen(fino);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(xt - 10, y - 9, 20, 18));
            p.setPen(trazo);
            p.drawEllipse(QPointF(xt, y), 6.5, 6.5);
            p.drawLine(QPointF(xt - 4.5, y + 4.5), QPointF(xt + 4.5, y - 4.5));
            // Wire entry on the outer edge.
            const qreal xe = lado == 0 ? x0 + 1.5 : x0 + 35.5;
            p.setPen(fino);
            p.drawRect(QRectF(xe, y - 3, 3, 6));
            const QByteArray numero = QByteArray::number(lado == 0 ? k + 1 : 24 - k);
            const qreal u = 1.1;
            const qreal xn = lado == 0 ? 52 : 278 - anchoRotulo(numero.constData(), u);
            escribir(p, numero.constData(), QPointF(xn, y + 3.3), u, Qt::black, 0.8);
        }
    }
}

// Product photograph substitute: white case with shading, black terminal
// blocks on both sides, on a transparent surround with a soft shadow.
void dibujarFotoTarjeta(QPainter &p, QSize, int)
{
    QRadialGradient sombra(QPointF(155, 265), 130);
    sombra.setColorAt(0, QColor(0, 0, 0, 90));
    sombra.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sombra);
    p.drawEllipse(QRectF(30, 245, 250, 40));

    // USB cable leaving the top.
    barra(p, QRectF(140, 0, 20, 30), gris(110), gris(30), true, gris(20));
    barra(p, QRectF(134, 24, 32, 18), gris(190), gris(90), true);

    const QRectF caja(62, 36, 176, 224);
    QLinearGradient blanco(caja.topLeft(), caja.bottomRight());
    blanco.setColorAt(0, gris(255));
    blanco.setColorAt(0.6, QColor(232, 234, 238));
    blanco.setColorAt(1, QColor(190, 194, 200));
    p.setPen(QPen(gris(120), 1.5));
    p.setBrush(blanco);
    p.drawRoundedRect(caja, 16, 16);

    for (int lado = 0; lado < 2; ++lado) {
        const QRectF bloque(lado == 0 ? 26 : 234, 52, 40, 192);
        QLinearGradient negro(bloque.topLeft(), bloque.topRight());
        negro.setColorAt(0, gris(15));
        negro.setColorAt(0.5, gris(60));
        negro.setColorAt(1, gris(10));
        p.setPen(QPen(gris(0), 1));
        p.setBrush(negro);
        p.drawRoundedRect(bloque, 5, 5);
        for (int k = 0; k < 8; ++k) {
            const QPointF tornillo(bloque.center().x(), bloque.top() + 14 + 23.5 * k);
            QRadialGradient metal(tornillo, 8, tornillo - QPointF(2.5, 2.5));
            metal.setColorAt(0, gris(250));
            metal.setColorAt(1, gris(110));
            p.setPen(QPen(gris(30), 1));
            p.setBrush(metal);
            p.drawEllipse(tornillo, 7.5, 7.5);
            p.setPen(QPen(gris(40), 2));
            p.drawLine(tornillo + QPointF(-4.5, 4.5), tornillo + QPointF(4.5, -4.5));
        }
    }

    // Label: the NI mark, the model, a green status LED.
    const QColor azul(20, 60, 140);
    escribir(p, "NI", QPointF(150 - anchoRotulo("NI", 5.5) / 2 + 2, 138), 5.5, azul, 4);
    escribir(p, "USB-6008", QPointF(150 - anchoRotulo("USB-6008", 2.6) / 2 + 1, 180), 2.6, gris(40), 1.8);
    p.setPen(QPen(gris(150), 1));
    p.drawLine(QPointF(95, 195), QPointF(205, 195));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 210, 60));
    p.drawEllipse(QPointF(150, 64), 4, 4);
}

#define ZIRAL_FILA(nombre, ancho, alto, funcion, variante) {nombre, ancho, alto, funcion, variante},

struct Imagen
{
    const char *nombre;
    int ancho;
    int alto;
    Dibujo dibujo;
    int variante;
};

const Imagen tabla[] = {ZIRAL_IMAGENES(ZIRAL_FILA)};

// Drawn in the picture's own units; at escala 2 on an image twice the size.
QImage dibujar(const Imagen &im, int escala)
{
    QImage img(im.ancho * escala, im.alto * escala, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (escala != 1)
        p.scale(escala, escala);
    im.dibujo(p, QSize(im.ancho, im.alto), im.variante);
    if (p.isActive())
        p.end();
    return img;
}

bool esJpeg(const char *nombre) { return QByteArray(nombre).endsWith(".jpg"); }

// "a.png" -> "a@2x.png", the name under which the program and Qt look for
// the dense twin.
QString nombre2x(const char *nombre)
{
    return densidad_ruta2x(QString::fromUtf8(nombre));
}

bool guardar(const QImage &img, const QString &ruta, bool jpeg)
{
    if (jpeg)
        return img.convertToFormat(QImage::Format_RGB32).save(ruta, "JPEG", 92);
    return img.save(ruta, "PNG");
}

// The bundle stores the pictures as they are: PNG and JPEG are compressed already.
bool escribirQrc(const QString &carpeta)
{
    QSaveFile f(carpeta + "/img.qrc");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/img\">\n";
    for (const Imagen &im : tabla) {
        out << "    <file compression-algorithm=\"none\">" << im.nombre << "</file>\n";
        out << "    <file compression-algorithm=\"none\">" << nombre2x(im.nombre) << "</file>\n";
    }
    out << "</qresource>\n</RCC>\n";
    out.flush();
    return f.commit();
}

int escribirTodo(const QString &carpeta)
{
    QDir().mkpath(carpeta);
    for (const Imagen &im : tabla) {
        const QString rutas[2] = {carpeta + '/' + QString::fromUtf8(im.nombre),
                                  carpeta + '/' + nombre2x(im.nombre)};
        for (int k = 0; k < 2; ++k) {
            if (!guardar(dibujar(im, k + 1), rutas[k], esJpeg(im.nombre))) {
                std::fprintf(stderr, "dibujos: cannot write %s\n", qPrintable(rutas[k]));
                return 1;
            }
        }
    }
    if (!escribirQrc(carpeta)) {
        std::fprintf(stderr, "dibujos: cannot write img.qrc\n");
        return 1;
    }
    return 0;
}

// --- Composed views --------------------------------------------------------------

// At escala 2 the canvas is twice the size and takes the @2x pictures, laid
// at the same places: the view a dense screen shows.
struct Lienzo
{
    QString carpeta;
    int escala;
    QImage imagen;
    QPainter p;

    Lienzo(const QString &imagenes, QSize tamano, const QColor &fondo, int escala_ = 1)
        : carpeta(imagenes), escala(escala_), imagen(tamano * escala_, QImage::Format_ARGB32)
    {
        imagen.fill(fondo);
        p.begin(&imagen);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(escala, escala);
    }
    QImage leer(const char *nombre) const
    {
        QImage img(carpeta + '/' + (escala == 1 ? QString::fromUtf8(nombre) : nombre2x(nombre)));
        img.setDevicePixelRatio(escala);
        return img;
    }
    void poner(const char *nombre, int x, int y) { p.drawImage(QPointF(x, y), leer(nombre)); }
    void icono(const char *nombre, const QRect &r)
    {
        p.drawImage(QRectF(r), leer(nombre).scaled(r.size() * escala, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    void texto(const QString &t, int x, int y, const QColor &c)
    {
        // Like a text item: a 4 pixel document margin, the default font.
        p.setPen(c);
        p.drawText(QPointF(x + 4, y + 4 + p.fontMetrics().ascent()), t);
    }
};

// oy: scene y of the canvas's top row, so the captions above the machine fit.
void escena(Lienzo &l, int oy, bool trabajando)
{
    using namespace planta;
    l.p.translate(0, -oy);
    l.poner("maquina.png", 0, 0);
    l.texto("Calidad azulejo: ...", 0, -50, Qt::blue);
    l.poner("azulejo.png", 300, yBanda);
    for (const Punto &f : sensoresAzulejo)
        l.poner("fc_ON.png", f.x, f.y);
    for (const Punto &f : limitesAbajo)
        l.poner("fc_ON.png", f.x, f.y);
    l.poner("fc_ON.png", finSalida.x, finSalida.y);
    for (const Punto &f : limitesArriba)
        l.poner("fc_ON.png", f.x, f.y);
    for (int i = 0; i < 6; ++i) {
        const int c = columnas[i];
        int yApl = yApiladorArriba;
        if (!trabajando && i == 0) {
            yApl = yPila + 5 * 5;
            l.poner("apilador.png", c + desplazamientoApilador, yApl);
            l.poner("pila_azulejos5.png", c, yPila);
        } else if (trabajando && i == 2) {
            l.poner("apilador.png", c + desplazamientoApilador, yApiladorAbajo);
            l.poner("pila_azulejos10.png", c, yApiladorAbajo - 50);
        } else if (trabajando && i == 4) {
            l.poner("apilador.png", c + desplazamientoApilador, yPila + 5 * 9);
            l.poner("pila_azulejos9.png", c, yPila);
        } else {
            l.poner("apilador.png", c + desplazamientoApilador, yApl);
        }
    }
    l.poner("pila_azulejos10.png", trabajando ? 850 : 400, yPilaSalida);
    for (int k = 0; k < 7; ++k)
        l.poner(trabajando && k % 2 ? "ext_ON.png" : "ext_OFF.png", empujadores[k], yEmpujador);
    l.texto("M1_ON!", 1, 18, Qt::blue);
    l.texto("M2_ON!", 1, 193, Qt::blue);
    const int xMotor[6] = {150, 256, 397, 502, 644, 747};
    for (int i = 0; i < 6; ++i)
        l.texto(QStringLiteral("M1%1_ON!").arg(i + 1), xMotor[i], 123, Qt::blue);
    l.poner("estructura.png", xEstructura, 0);
}

void tarjeta(Lienzo &l)
{
    l.poner("Ni USB-6008.png", 170, 67);
    for (int k = 0; k < 12; ++k) {
        for (int x : {180, 460}) {
            const QRect boton(x, 130 + 20 * k, 31, 23);
            l.p.setPen(QColor(120, 120, 120, 160));
            l.p.setBrush(QColor(235, 235, 235, 140));
            l.p.drawRoundedRect(QRectF(boton).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            l.icono(k % 3 ? "led_rojo.png" : "led_verde.png", QRect(x + 7, 130 + 20 * k + 3, 16, 16));
        }
    }
}

void hoja(Lienzo &l)
{
    int x = 10, y = 10, alto = 0;
    for (const Imagen &im : tabla) {
        QImage img(l.carpeta + '/' + im.nombre);
        if (img.width() > 400)
            img = img.scaledToWidth(300, Qt::SmoothTransformation);
        else if (img.width() < 40)
            img = img.scaled(img.size() * 4);
        if (x + img.width() > l.imagen.width() - 10) {
            x = 10;
            y += alto + 10;
            alto = 0;
        }
        l.p.drawImage(x, y, img);
        x += img.width() + 10;
        alto = qMax(alto, img.height());
    }
}

int componer(const QString &salida, const QString &imagenes)
{
    QDir().mkpath(salida);
    const QColor fondoVista(240, 240, 240);
    // Close-ups of the scene, three times enlarged, check the fit pixel by pixel.
    auto vista = [&](const QString &nombre, QSize tamano, const QColor &fondo, auto componerVista, bool detalles,
                     int escala = 1) {
        Lienzo l(imagenes, tamano, fondo, escala);
        componerVista(l);
        l.p.end();
        l.imagen.save(salida + '/' + nombre + ".png");
        for (int k = 0; detalles && k < 3; ++k)
            l.imagen.copy(k * 300, 0, 320, tamano.height())
                .scaled(960, 3 * tamano.height())
                .save(salida + '/' + nombre + QStringLiteral("_%1.png").arg(k + 1));
    };
    const QSize tamanoEscena(920, 267);
    vista("reposo", tamanoEscena, fondoVista, [](Lienzo &l) { escena(l, -50, false); }, true);
    vista("trabajo", tamanoEscena, fondoVista, [](Lienzo &l) { escena(l, -50, true); }, true);
    vista("tarjeta", QSize(671, 507), fondoVista, tarjeta, false);
    vista("reposo@2x", tamanoEscena, fondoVista, [](Lienzo &l) { escena(l, -50, false); }, false, 2);
    vista("trabajo@2x", tamanoEscena, fondoVista, [](Lienzo &l) { escena(l, -50, true); }, false, 2);
    vista("tarjeta@2x", QSize(671, 507), fondoVista, tarjeta, false, 2);
    vista("hoja", QSize(1400, 1000), QColor(200, 202, 206), hoja, false);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--componer") == 0)
        return componer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 2)
        return escribirTodo(QString::fromLocal8Bit(argv[1]));
    std::fprintf(stderr, "usage: dibujos IMGDIR | dibujos --componer OUTDIR IMGDIR\n");
    return 2;
}
