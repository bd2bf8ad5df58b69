#include <QtTest>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QResource>

#include "imagenes.h"

namespace {

struct Imagen
{
    const char *nombre;
    int ancho;
    int alto;
};

#define FILA_IMAGEN(nombre, ancho, alto, dibujo, variante) {nombre, ancho, alto},
const Imagen imagenes[] = {ZIRAL_IMAGENES(FILA_IMAGEN)};
#undef FILA_IMAGEN

const QColor marron(158, 82, 5);

QImage delDisco(const char *nombre)
{
    return QImage(QStringLiteral("img/") + QString::fromUtf8(nombre)).convertToFormat(QImage::Format_ARGB32);
}

// The tile's own pixel rule: opaque brown but the three top-left pixels and
// the top-right one.
bool huecoDeAzulejo(int x, int fila)
{
    return (fila == 0 && (x <= 1 || x == planta::anchoPila - 1)) || (fila == 1 && x == 0);
}

void compararPila(const QImage &img, int azulejos)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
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
        nombres << QString::fromUtf8(im.nombre);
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
};

void TstImagenes::enDisco_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QSize>("tamano");
    for (const Imagen &im : imagenes)
        QTest::newRow(im.nombre) << QString::fromUtf8(im.nombre) << QSize(im.ancho, im.alto);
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
    const QImage img = delDisco("azulejo.png");
    QCOMPARE(img.size(), QSize(planta::anchoPila, 5));
    compararPila(img, 1);
}

void TstImagenes::pilas_data()
{
    QTest::addColumn<int>("azulejos");
    for (int n = 1; n <= 10; ++n)
        QTest::addRow("pila_azulejos%d", n) << n;
}

// n bars from the top edge at the left edge, 50 - 5 n transparent rows below.
void TstImagenes::pilas()
{
    QFETCH(int, azulejos);
    const QImage img = delDisco(QByteArray("pila_azulejos" + QByteArray::number(azulejos) + ".png").constData());
    QCOMPARE(img.size(), QSize(50, 50));
    compararPila(img, azulejos);
}

void TstImagenes::lamparas_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("verde");
    QTest::newRow("fc_ON") << QStringLiteral("fc_ON.png") << true;
    QTest::newRow("fc_OFF") << QStringLiteral("fc_OFF.png") << false;
}

void TstImagenes::lamparas()
{
    QFETCH(QString, nombre);
    QFETCH(bool, verde);
    const QImage img = delDisco(nombre.toUtf8().constData());
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            QCOMPARE(c.alpha(), 255);
            const int propio = verde ? c.green() : c.red();
            const int otro = verde ? c.red() : c.green();
            QVERIFY2(propio >= 160 && otro <= 60 && c.blue() <= 60, qPrintable(c.name()));
        }
    }
    const QColor centro = img.pixelColor(5, 5);
    QVERIFY(verde ? centro.green() >= 230 : centro.red() >= 200);
}

void TstImagenes::siluetas_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QPoint>("punto");
    QTest::addColumn<bool>("opaco");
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
        {"Ni USB-6008.png", 0, 0, false}, {"Ni USB-6008.png", 165, 250, true},
        {"NI-DAQmx.png", 0, 299, false}, {"NI-DAQmx.png", 150, 220, true},
        {"maquina.png", 0, 0, false}, {"maquina.png", 919, 216, false},
        {"estructura.png", 100, 100, false},
    };
    for (const Punto &q : puntos)
        QTest::addRow("%s (%d,%d)", q.nombre, q.x, q.y) << QString::fromUtf8(q.nombre) << QPoint(q.x, q.y) << q.opaco;
}

void TstImagenes::siluetas()
{
    QFETCH(QString, nombre);
    QFETCH(QPoint, punto);
    QFETCH(bool, opaco);
    const QImage img = delDisco(nombre.toUtf8().constData());
    QVERIFY(img.rect().contains(punto));
    const int alfa = img.pixelColor(punto).alpha();
    QVERIFY2(opaco ? alfa == 255 : alfa == 0, qPrintable(QString::number(alfa)));
}

// The pillar picture, laid at its place, repeats the machine drawing's
// pillars pixel for pixel, and the machine draws nothing where the pillar
// picture is transparent that would peek out from behind a pillar edge.
void TstImagenes::pilaresSobreLaMaquina()
{
    const QImage maquina = delDisco("maquina.png");
    const QImage pilares = delDisco("estructura.png");
    int cubiertos = 0;
    for (int y = 0; y < pilares.height(); ++y) {
        for (int x = 0; x < pilares.width(); ++x) {
            const QRgb p = pilares.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ++cubiertos;
            if (maquina.pixel(x + planta::xEstructura, y) != p)
                QFAIL(qPrintable(QStringLiteral("pillar pixel (%1,%2) differs from the machine").arg(x).arg(y)));
        }
    }
    // Four pillars from the top beam to the floor.
    QVERIFY(cubiertos > 4 * 8 * 200);
}

// The pillars leave the stacker columns, the pushers and every lamp in sight.
void TstImagenes::pilaresDejanVerLasPiezas()
{
    using namespace planta;
    const QImage pilares = delDisco("estructura.png");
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
    for (const QRect &r : piezas) {
        const QRect enPilares = r.translated(-xEstructura, 0).intersected(pilares.rect());
        for (int y = enPilares.top(); y <= enPilares.bottom(); ++y)
            for (int x = enPilares.left(); x <= enPilares.right(); ++x)
                if (qAlpha(pilares.pixel(x, y)) != 0)
                    QFAIL(qPrintable(QStringLiteral("pillar over the part at scene (%1,%2)").arg(x + xEstructura).arg(y)));
    }
}

// The tile travels at y = 39 on a beige band five rows high, from the left end
// past the discard pusher; the rows just above and below are something else.
void TstImagenes::bandaDeEntrada()
{
    using namespace planta;
    const QImage maquina = delDisco("maquina.png");
    const QImage pilares = delDisco("estructura.png");
    auto beige = [&](int x, int y) {
        const QColor c = maquina.pixelColor(x, y);
        return c.alpha() == 255 && c.red() > 180 && c.red() > c.blue() + 25 && c.green() > c.blue() + 15;
    };
    for (int x = 0; x < empujadores[6] + 16; ++x) {
        const int xp = x - xEstructura;
        if (xp >= 0 && xp < pilares.width() && qAlpha(pilares.pixel(xp, yBanda)) != 0)
            continue;
        for (int y = yBanda; y < yBanda + altoBanda; ++y)
            QVERIFY2(beige(x, y), qPrintable(QStringLiteral("(%1,%2) is not the band").arg(x).arg(y)));
        QVERIFY(!beige(x, yBanda - 1));
        QVERIFY(!beige(x, yBanda + altoBanda));
    }
}

QTEST_MAIN(TstImagenes)
#include "tst_imagenes.moc"
