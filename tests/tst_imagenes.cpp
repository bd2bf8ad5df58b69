#include <QtTest>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QResource>

#include "densidad.h"
#include "imagenes.h"

namespace {

struct Imagen
{
    const char *nombre;
    int ancho;
    int alto;
    bool pixelAPixel;  // drawn pixel by pixel: its @2x twin is exactly it doubled
};

#define FILA_IMAGEN(nombre, ancho, alto, dibujo, variante) \
    {nombre, ancho, alto, qstrcmp(#dibujo, "dibujarPila") == 0 || qstrcmp(#dibujo, "dibujarLampara") == 0},
const Imagen imagenes[] = {ZIRAL_IMAGENES(FILA_IMAGEN)};
#undef FILA_IMAGEN

const QColor marron(158, 82, 5);

// Every picture is drawn twice: at its size, and at twice it for dense screens.
const int escalas[] = {1, 2};

// "a.png" at escala 1, "a@2x.png" at 2.
QString nombreA(const QString &nombre, int escala)
{
    return escala == 1 ? nombre : densidad_ruta2x(nombre);
}

QImage delDisco(const char *nombre, int escala = 1)
{
    return QImage(QStringLiteral("img/") + nombreA(QString::fromUtf8(nombre), escala)).convertToFormat(QImage::Format_ARGB32);
}

// The tile's own pixel rule: opaque brown but the three top-left pixels and
// the top-right one.
bool huecoDeAzulejo(int x, int fila)
{
    return (fila == 0 && (x <= 1 || x == planta::anchoPila - 1)) || (fila == 1 && x == 0);
}

void compararPila(const QImage &img, int azulejos, int escala = 1)
{
    for (int yi = 0; yi < img.height(); ++yi) {
        for (int xi = 0; xi < img.width(); ++xi) {
            const QColor c = img.pixelColor(xi, yi);
            const int x = xi / escala, y = yi / escala;
            const bool dentro = y < 5 * azulejos && x < planta::anchoPila;
            if (dentro && !huecoDeAzulejo(x, y % 5)) {
                if (c != marron)
                    QFAIL(qPrintable(QStringLiteral("(%1,%2) is %3, not the tile brown").arg(x).arg(y).arg(c.name(QColor::HexArgb))));
            } else if (c.alpha() != 0) {
                QFAIL(qPrintable(QStringLiteral("(%1,%2) is not transparent").arg(x).arg(y)));
            }
        }
    }
}

QStringList nombresDeLaTabla()
{
    QStringList nombres;
    for (const Imagen &im : imagenes)
        for (int e : escalas)
            nombres << nombreA(QString::fromUtf8(im.nombre), e);
    nombres.sort();
    return nombres;
}

} // namespace

class TstImagenes : public QObject
{
    Q_OBJECT

private slots:
    void enDisco_data();
    void enDisco();
    void enElPaquete_data();
    void enElPaquete();
    void elPaqueteSoloTieneLaTabla();
    void laCarpetaSoloTieneLaTabla();
    void azulejo();
    void pilas_data();
    void pilas();
    void lamparas_data();
    void lamparas();
    void siluetas_data();
    void siluetas();
    void pilaresSobreLaMaquina();
    void pilaresDejanVerLasPiezas();
    void bandaDeEntrada();
    void dobleEsElMismoDibujo_data();
    void dobleEsElMismoDibujo();
};

void TstImagenes::enDisco_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QSize>("tamano");
    for (const Imagen &im : imagenes) {
        for (int e : escalas) {
            const QString nombre = nombreA(QString::fromUtf8(im.nombre), e);
            QTest::newRow(qPrintable(nombre)) << nombre << QSize(im.ancho, im.alto) * e;
        }
    }
}

void TstImagenes::enDisco()
{
    QFETCH(QString, nombre);
    QFETCH(QSize, tamano);
    QImageReader lector(QStringLiteral("img/") + nombre);
    lector.setDecideFormatFromContent(true);
    QVERIFY2(lector.canRead(), qPrintable(lector.errorString()));
    const bool jpeg = nombre.endsWith(QLatin1String(".jpg"));
    QCOMPARE(lector.format(), jpeg ? QByteArray("jpeg") : QByteArray("png"));
    const QImage img = lector.read();
    QVERIFY2(!img.isNull(), qPrintable(lector.errorString()));
    QCOMPARE(img.size(), tamano);
    QCOMPARE(img.hasAlphaChannel(), !jpeg);
}

void TstImagenes::enElPaquete_data() { enDisco_data(); }

// Each picture reachable from the compiled-in bundle, stored as it is on
// disk (uncompressed: the files are compressed already).
void TstImagenes::enElPaquete()
{
    QFETCH(QString, nombre);
    QFETCH(QSize, tamano);
    const QString ruta = QStringLiteral(":/img/") + nombre;
    const QResource recurso(ruta);
    QVERIFY(recurso.isValid());
    QCOMPARE(recurso.compressionAlgorithm(), QResource::NoCompression);
    QFile disco(QStringLiteral("img/") + nombre);
    QVERIFY(disco.open(QIODevice::ReadOnly));
    QVERIFY2(recurso.uncompressedData() == disco.readAll(), "the bundle's copy differs from the file in img/");
    const QImage img(ruta);
    QCOMPARE(img.size(), tamano);
}

void TstImagenes::elPaqueteSoloTieneLaTabla()
{
    QStringList enPaquete;
    QDirIterator it(QStringLiteral(":/img"), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        enPaquete << it.next().mid(QStringLiteral(":/img/").size());
    enPaquete.sort();
    QCOMPARE(enPaquete, nombresDeLaTabla());
}

void TstImagenes::laCarpetaSoloTieneLaTabla()
{
    QStringList enDisco = QDir(QStringLiteral("img")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(enDisco.removeOne(QStringLiteral("img.qrc")));
    enDisco.sort();
    QCOMPARE(enDisco, nombresDeLaTabla());
}

void TstImagenes::azulejo()
{
    for (int e : escalas) {
        const QImage img = delDisco("azulejo.png", e);
        QCOMPARE(img.size(), QSize(planta::anchoPila, 5) * e);
        compararPila(img, 1, e);
    }
}

void TstImagenes::pilas_data()
{
    QTest::addColumn<int>("azulejos");
    QTest::addColumn<int>("escala");
    for (int e : escalas)
        for (int n = 1; n <= 10; ++n)
            QTest::addRow("pila_azulejos%d x%d", n, e) << n << e;
}

// n bars from the top edge at the left edge, 50 - 5 n transparent rows below.
void TstImagenes::pilas()
{
    QFETCH(int, azulejos);
    QFETCH(int, escala);
    const QImage img = delDisco(QByteArray("pila_azulejos" + QByteArray::number(azulejos) + ".png").constData(), escala);
    QCOMPARE(img.size(), QSize(50, 50) * escala);
    compararPila(img, azulejos, escala);
}

void TstImagenes::lamparas_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("verde");
    QTest::addColumn<int>("escala");
    for (int e : escalas) {
        QTest::addRow("fc_ON x%d", e) << QStringLiteral("fc_ON.png") << true << e;
        QTest::addRow("fc_OFF x%d", e) << QStringLiteral("fc_OFF.png") << false << e;
    }
}

void TstImagenes::lamparas()
{
    QFETCH(QString, nombre);
    QFETCH(bool, verde);
    QFETCH(int, escala);
    const QImage img = delDisco(nombre.toUtf8().constData(), escala);
    QCOMPARE(img.size(), QSize(10, 10) * escala);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            QCOMPARE(c.alpha(), 255);
            const int propio = verde ? c.green() : c.red();
            const int otro = verde ? c.red() : c.green();
            QVERIFY2(propio >= 160 && otro <= 60 && c.blue() <= 60, qPrintable(c.name()));
        }
    }
    const QColor centro = img.pixelColor(5 * escala, 5 * escala);
    QVERIFY(verde ? centro.green() >= 230 : centro.red() >= 200);
}

void TstImagenes::siluetas_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QPoint>("punto");
    QTest::addColumn<bool>("opaco");
    QTest::addColumn<int>("escala");
    struct Punto { const char *nombre; int x, y; bool opaco; };
    const Punto puntos[] = {
        // The stacker's T: platform across the top, column below, clear beside it.
        {"apilador.png", 0, 0, true}, {"apilador.png", 32, 1, true}, {"apilador.png", 16, 18, true},
        {"apilador.png", 0, 18, false}, {"apilador.png", 32, 18, false}, {"apilador.png", 4, 8, false},
        // Pushers: rod from the mount at the top, plate across the bottom.
        {"ext_OFF.png", 8, 0, true}, {"ext_OFF.png", 0, 0, false}, {"ext_OFF.png", 15, 0, false},
        {"ext_OFF.png", 0, 10, true}, {"ext_OFF.png", 15, 10, true},
        {"ext_ON.png", 8, 0, true}, {"ext_ON.png", 0, 0, false}, {"ext_ON.png", 0, 12, false},
        {"ext_ON.png", 0, 19, true}, {"ext_ON.png", 15, 19, true},
        // Round pictures: clear corners, solid middle.
        {"led_gris.png", 0, 0, false}, {"led_gris.png", 25, 25, true},
        {"led_rojo.png", 0, 0, false}, {"led_rojo.png", 25, 25, true},
        {"led_verde.png", 0, 0, false}, {"led_verde.png", 25, 25, true},
        {"button_green.png", 0, 0, false}, {"button_green.png", 64, 64, true},
        {"button_green2.png", 127, 127, false}, {"button_green2.png", 64, 64, true},
        {"button_red.png", 127, 0, false}, {"button_red.png", 64, 64, true},
        {"button_red2.png", 0, 120, false}, {"button_red2.png", 64, 60, true},
        {"selector_0.png", 0, 0, false}, {"selector_0.png", 163, 163, true},
        {"selector_1.png", 326, 326, false}, {"selector_1.png", 163, 163, true},
        {"icon_info.png", 0, 0, false}, {"icon_info.png", 32, 32, true},
        {"icon_exit.png", 1, 1, false}, {"icon_exit.png", 32, 50, true},
        {"icon_start.png", 60, 5, false}, {"icon_start.png", 30, 32, true},
        {"icon_stop.png", 2, 2, false}, {"icon_stop.png", 32, 32, true},
        {"icon_settings.png", 0, 63, false}, {"icon_settings.png", 32, 32, true},
        {"icon_configuracion.png", 39, 0, false}, {"icon_configuracion.png", 8, 8, true},
        // Logo, card and photograph on transparent surrounds.
        {"ziral2.0_.png", 0, 0, false}, {"ziral2.0_.png", 100, 54, true},
        {"ziral2.0_ico.png", 0, 0, false}, {"ziral2.0_ico.png", 508, 403, true},
        {"ziral2.0_ventana.png", 0, 0, false}, {"ziral2.0_ventana.png", 128, 128, true},
        {"Ni USB-6008.png", 0, 0, false}, {"Ni USB-6008.png", 165, 250, true},
        {"NI-DAQmx.png", 0, 299, false}, {"NI-DAQmx.png", 150, 220, true},
        {"maquina.png", 0, 0, false}, {"maquina.png", 919, 216, false},
        {"estructura.png", 100, 100, false},
    };
    for (int e : escalas)
        for (const Punto &q : puntos)
            QTest::addRow("%s (%d,%d) x%d", q.nombre, q.x, q.y, e)
                << QString::fromUtf8(q.nombre) << QPoint(q.x, q.y) << q.opaco << e;
}

void TstImagenes::siluetas()
{
    QFETCH(QString, nombre);
    QFETCH(QPoint, punto);
    QFETCH(bool, opaco);
    QFETCH(int, escala);
    const QImage img = delDisco(nombre.toUtf8().constData(), escala);
    // The pixel of the drawing covers escala x escala pixels of the picture:
    // clear, all of them; solid, all but one at most (a corner a pen's join
    // cuts at the finer grid).
    int opacos = 0, transparentes = 0;
    for (int dy = 0; dy < escala; ++dy) {
        for (int dx = 0; dx < escala; ++dx) {
            const QPoint p = punto * escala + QPoint(dx, dy);
            QVERIFY(img.rect().contains(p));
            const int alfa = img.pixelColor(p).alpha();
            opacos += alfa == 255;
            transparentes += alfa == 0;
        }
    }
    const int todos = escala * escala;
    QVERIFY2(opaco ? opacos >= todos - (escala - 1) : transparentes == todos,
             qPrintable(QStringLiteral("%1 solid, %2 clear of %3").arg(opacos).arg(transparentes).arg(todos)));
}

// The pillar picture, laid at its place, repeats the machine drawing's
// pillars pixel for pixel, and the machine draws nothing where the pillar
// picture is transparent that would peek out from behind a pillar edge.
void TstImagenes::pilaresSobreLaMaquina()
{
    for (int e : escalas) {
    const QImage maquina = delDisco("maquina.png", e);
    const QImage pilares = delDisco("estructura.png", e);
    int cubiertos = 0;
    for (int y = 0; y < pilares.height(); ++y) {
        for (int x = 0; x < pilares.width(); ++x) {
            const QRgb p = pilares.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ++cubiertos;
            if (maquina.pixel(x + planta::xEstructura * e, y) != p)
                QFAIL(qPrintable(QStringLiteral("pillar pixel (%1,%2) x%3 differs from the machine").arg(x).arg(y).arg(e)));
        }
    }
    // Four pillars from the top beam to the floor.
    QVERIFY(cubiertos > 4 * 8 * 200 * e * e);
    }
}

// The pillars leave the stacker columns, the pushers and every lamp in sight.
void TstImagenes::pilaresDejanVerLasPiezas()
{
    using namespace planta;
    QList<QRect> piezas;
    for (int c : columnas)
        piezas << QRect(c - 4, yPila, anchoPila + 8, yApiladorAbajo + 19 - yPila);
    for (int x : empujadores)
        piezas << QRect(x, yEmpujador, 16, 21);
    for (const Punto &l : sensoresAzulejo)
        piezas << QRect(l.x, l.y, ladoLampara, ladoLampara);
    for (const Punto &l : limitesAbajo)
        piezas << QRect(l.x, l.y, ladoLampara, ladoLampara);
    for (const Punto &l : limitesArriba)
        piezas << QRect(l.x, l.y, ladoLampara, ladoLampara);
    piezas << QRect(finSalida.x, finSalida.y, ladoLampara, ladoLampara);
    for (int e : escalas) {
        const QImage pilaresA = delDisco("estructura.png", e);
        for (const QRect &r : piezas) {
            const QRect enPilares = QRect(r.topLeft() * e, r.size() * e).translated(-xEstructura * e, 0).intersected(pilaresA.rect());
            for (int y = enPilares.top(); y <= enPilares.bottom(); ++y)
                for (int x = enPilares.left(); x <= enPilares.right(); ++x)
                    if (qAlpha(pilaresA.pixel(x, y)) != 0)
                        QFAIL(qPrintable(QStringLiteral("pillar over the part at scene (%1,%2) x%3").arg(x / e + xEstructura).arg(y / e).arg(e)));
        }
    }
}

// The tile travels at y = 39 on a beige band five rows high, from the left end
// past the discard pusher; the rows just above and below are something else.
void TstImagenes::bandaDeEntrada()
{
    using namespace planta;
    for (int e : escalas) {
    const QImage maquina = delDisco("maquina.png", e);
    const QImage pilares = delDisco("estructura.png", e);
    auto beige = [&](int x, int y) {
        const QColor c = maquina.pixelColor(x, y);
        return c.alpha() == 255 && c.red() > 180 && c.red() > c.blue() + 25 && c.green() > c.blue() + 15;
    };
    for (int x = 0; x < (empujadores[6] + 16) * e; ++x) {
        const int xp = x - xEstructura * e;
        if (xp >= 0 && xp < pilares.width() && qAlpha(pilares.pixel(xp, yBanda * e)) != 0)
            continue;
        for (int y = yBanda * e; y < (yBanda + altoBanda) * e; ++y)
            QVERIFY2(beige(x, y), qPrintable(QStringLiteral("(%1,%2) x%3 is not the band").arg(x).arg(y).arg(e)));
        QVERIFY(!beige(x, yBanda * e - 1));
        QVERIFY(!beige(x, (yBanda + altoBanda) * e));
    }
    }
}

void TstImagenes::dobleEsElMismoDibujo_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("pixelAPixel");
    for (const Imagen &im : imagenes)
        QTest::newRow(im.nombre) << QString::fromUtf8(im.nombre) << im.pixelAPixel;
}

// The @2x twin is the same drawing: brought down to the picture's size (each
// 2 x 2 block averaged) it is the picture, to within the rounding of edges,
// gradients and grain. It is no enlargement of the picture: pictures drawn
// pixel by pixel double each pixel exactly, and every other one has finer
// detail than the picture's grid somewhere (a 2 x 2 block of unequal pixels).
void TstImagenes::dobleEsElMismoDibujo()
{
    QFETCH(QString, nombre);
    QFETCH(bool, pixelAPixel);
    const QImage una = delDisco(nombre.toUtf8().constData(), 1);
    QImage doble = delDisco(nombre.toUtf8().constData(), 2);
    doble.setDevicePixelRatio(1);
    QCOMPARE(doble.size(), una.size() * 2);
    if (pixelAPixel) {
        QCOMPARE(doble, una.scaled(una.size() * 2));
        return;
    }
    auto canales = [](QRgb c) { return std::array<int, 4>{qRed(c), qGreen(c), qBlue(c), qAlpha(c)}; };
    double diferencia = 0;
    int lejanos = 0;
    bool detalle = false;
    for (int y = 0; y < una.height(); ++y) {
        for (int x = 0; x < una.width(); ++x) {
            const QRgb b[4] = {doble.pixel(2 * x, 2 * y), doble.pixel(2 * x + 1, 2 * y),
                               doble.pixel(2 * x, 2 * y + 1), doble.pixel(2 * x + 1, 2 * y + 1)};
            detalle = detalle || b[0] != b[1] || b[0] != b[2] || b[0] != b[3];
            const auto esperado = canales(una.pixel(x, y));
            int peor = 0;
            for (int k = 0; k < 4; ++k) {
                const int media = (canales(b[0])[k] + canales(b[1])[k] + canales(b[2])[k] + canales(b[3])[k] + 2) / 4;
                const int d = qAbs(media - esperado[k]);
                diferencia += d;
                peor = qMax(peor, d);
            }
            if (peor > 96)
                ++lejanos;
        }
    }
    const double media = diferencia / (4.0 * una.width() * una.height());
    QVERIFY2(detalle, "the @2x picture is the picture enlarged");
    QVERIFY2(media < 6, qPrintable(QStringLiteral("mean difference %1").arg(media)));
    QVERIFY2(lejanos <= una.width() * una.height() / 50,
             qPrintable(QStringLiteral("%1 pixels far from the picture").arg(lejanos)));
}

QTEST_MAIN(TstImagenes)
#include "tst_imagenes.moc"
