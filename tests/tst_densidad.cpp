#include <QtTest>

#include <QAction>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include "datos.h"
#include "densidad.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "simTDdialog.h"
#include "ventanas.h"

// On a screen of two device pixels per logical pixel (CTest runs this with
// QT_SCALE_FACTOR=2): every picture the windows show is its @2x twin, in the
// same place and of the same logical size as the picture, and what reaches
// the screen is the twin's pixels, not the picture's enlarged.

namespace {

QSize tamanoDe(const QString& ruta)
{
    return QImage(ruta).size();
}

// Sum of the differences of two images of one size, channel by channel.
qint64 distancia(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 d = 0;
    for (int j = 0; j < x.height(); ++j) {
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            d += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return d;
}

// The picture `ruta` composed over the colour at the corner of `fondo`, at
// twice its size: from its @2x twin, or from itself enlarged.
QImage sobreFondo(const QImage& imagen, const QColor& fondo, QSize tamano)
{
    QImage r(tamano, QImage::Format_ARGB32);
    r.fill(fondo);
    QPainter p(&r);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), tamano), imagen);
    return r;
}

void comprobarDoble(const QPixmap& imagen, const QString& ruta)
{
    QVERIFY2(!imagen.isNull(), qPrintable(ruta));
    QCOMPARE(imagen.devicePixelRatio(), 2.0);
    QCOMPARE(imagen.size(), tamanoDe(ruta) * 2);
    QCOMPARE(imagen.deviceIndependentSize(), QSizeF(tamanoDe(ruta)));
    QImage visto = imagen.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage doble = QImage(densidad_ruta2x(ruta)).convertToFormat(QImage::Format_ARGB32);
    visto.setDevicePixelRatio(1);
    doble.setDevicePixelRatio(1);
    QCOMPARE(visto, doble);
}

} // namespace

class TstDensidad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pantallaDoble();
    void ruta2x_data();
    void ruta2x();
    void sinGemeloLaImagen();
    void escena();
    void escenaAlTrabajar();
    void etiquetas();
    void iconos();
    void mismoTamanoLogico();
    void nitidoEnPantalla();
};

void TstDensidad::initTestCase()
{
    if (qGuiApp->devicePixelRatio() != 2)
        QFAIL("run with QT_SCALE_FACTOR=2");
}

void TstDensidad::init()
{
    ventanas_crear();
    ventanas_parar_timers();
}

void TstDensidad::cleanup()
{
    ventanas_destruir();
}

void TstDensidad::pantallaDoble()
{
    QCOMPARE(principal->devicePixelRatio(), 2.0);
}

void TstDensidad::ruta2x_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("doble");
    QTest::newRow("disk") << "./img/fc_ON.png" << "./img/fc_ON@2x.png";
    QTest::newRow("bundle") << ":/img/blackground.jpg" << ":/img/blackground@2x.jpg";
    QTest::newRow("dots") << ":/img/ziral2.0_.png" << ":/img/ziral2.0_@2x.png";
    QTest::newRow("space") << ":/img/Ni USB-6008.png" << ":/img/Ni USB-6008@2x.png";
    QTest::newRow("no suffix") << "./img/x" << "./img/x@2x";
    QTest::newRow("dot folder") << "./a.b/x" << "./a.b/x@2x";
    QTest::newRow("dot folder, suffix") << "./img.v2/a.png" << "./img.v2/a@2x.png";
    QTest::newRow("dot folder, no suffix") << "./img.v2/a" << "./img.v2/a@2x";
    QTest::newRow("dots, no folder") << "ziral2.0_.png" << "ziral2.0_@2x.png";
    QTest::newRow("hidden") << "./img/.a" << "./img/.a@2x";
    QTest::newRow("hidden, suffix") << "./img/.a.png" << "./img/.a@2x.png";
    QTest::newRow("hidden, no folder") << ".a" << ".a@2x";
    QTest::newRow("hidden, dot folder") << "./img.v2/.a" << "./img.v2/.a@2x";
    QTest::newRow("no folder") << "a.png" << "a@2x.png";
    QTest::newRow("absolute") << "/tmp/x.y/a.b.jpg" << "/tmp/x.y/a.b@2x.jpg";
}

void TstDensidad::ruta2x()
{
    QFETCH(QString, ruta);
    QFETCH(QString, doble);
    QCOMPARE(densidad_ruta2x(ruta), doble);
}

// Without a twin, or with a twin that is no picture, the picture itself.
void TstDensidad::sinGemeloLaImagen()
{
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    QImage cuadro(10, 10, QImage::Format_ARGB32);
    cuadro.fill(Qt::red);
    QVERIFY(cuadro.save(carpeta.filePath(QStringLiteral("solo.png"))));
    QVERIFY(cuadro.save(carpeta.filePath(QStringLiteral("roto.png"))));
    QFile roto(carpeta.filePath(QStringLiteral("roto@2x.png")));
    QVERIFY(roto.open(QIODevice::WriteOnly));
    roto.write("not a picture");
    roto.close();
    for (const char* nombre : {"solo.png", "roto.png"}) {
        const QPixmap p = densidad_imagen(carpeta.filePath(QString::fromLatin1(nombre)));
        QCOMPARE(p.devicePixelRatio(), 1.0);
        QCOMPARE(p.size(), QSize(10, 10));
    }
    QVERIFY(densidad_imagen(carpeta.filePath(QStringLiteral("nada.png"))).isNull());
}

// Every picture item of the scene, at its place, with the twin of its file.
void TstDensidad::escena()
{
    struct Item {
        QGraphicsPixmapItem* item;
        const char* fichero;
        QPointF pos;
    };
    const Item items[] = {
        {ventanas_elementos().img_estructura, "estructura.png", {41, 0}},
        {ventanas_elementos().img_azulejo, "azulejo.png", {0, 39}},
        {ventanas_elementos().img_fc1, "fc_ON.png", {138, 20}},
        {ventanas_elementos().img_fc26, "fc_ON.png", {704, 51}},
        {ventanas_elementos().img_apilador3, "apilador.png", {350, 43}},
        {ventanas_elementos().img_pila_azulejos2, "pila_azulejos1.png", {202, 44}},
        {ventanas_elementos().img_pila_azulejosM2, "pila_azulejos10.png", {97, 119}},
        {ventanas_elementos().img_ext7, "ext_OFF.png", {857, 22}},
    };
    for (const Item& i : items) {
        const QString ruta = QStringLiteral("./img/") + QString::fromLatin1(i.fichero);
        comprobarDoble(i.item->pixmap(), ruta);
        QCOMPARE(i.item->pos(), i.pos);
        QCOMPARE(i.item->boundingRect(), QRectF(QPointF(0, 0), QSizeF(tamanoDe(ruta))));
    }
    int imagenes = 0;
    for (QGraphicsItem* i : principal->vista().escena()->items()) {
        if (auto* p = qgraphicsitem_cast<QGraphicsPixmapItem*>(i)) {
            ++imagenes;
            QCOMPARE(p->pixmap().devicePixelRatio(), 2.0);
        }
    }
    QCOMPARE(imagenes, 43);
}

// The pictures that the scan changes come as twins too.
void TstDensidad::escenaAlTrabajar()
{
    datos_almacenar_ext3(EXT3_ON);
    datos_almacenar_cnt1(4);
    ventanas_scan();
    comprobarDoble(ventanas_elementos().img_ext3->pixmap(), QStringLiteral("./img/ext_ON.png"));
    comprobarDoble(ventanas_elementos().img_pila_azulejos1->pixmap(), QStringLiteral("./img/pila_azulejos4.png"));
    comprobarDoble(ventanas_elementos().img_ext4->pixmap(), QStringLiteral("./img/ext_OFF.png"));
}

void TstDensidad::etiquetas()
{
    comprobarDoble(principal->findChild<QLabel*>("img_logo")->pixmap(),
                   QStringLiteral(":/img/ziral2.0_.png"));
    // The background only where its label shows it: the twin's doubled part.
    const QLabel* fondo = principal->findChild<QLabel*>("img_blackground");
    QImage doble = QImage(densidad_ruta2x(QStringLiteral(":/img/blackground.jpg")))
                       .convertToFormat(QImage::Format_ARGB32);
    QImage visto = fondo->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(fondo->pixmap().devicePixelRatio(), 2.0);
    visto.setDevicePixelRatio(1);
    doble.setDevicePixelRatio(1);
    QCOMPARE(visto, doble.copy(QRect(0, 450, 2782, 1502)));
    comprobarDoble(td->findChild<QLabel*>("img_tarjeta")->pixmap(),
                   QStringLiteral(":/img/Ni USB-6008.png"));
}

// Icons hold the twin and hand it out at the size the widget asks for.
void TstDensidad::iconos()
{
    auto deIcono = [](const QIcon& icono, QSize tamano) {
        QImage i = icono.pixmap(tamano, 2.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        i.setDevicePixelRatio(1);
        return i;
    };
    auto dobleDe = [](const char* ruta) {
        QImage i = QImage(densidad_ruta2x(QString::fromLatin1(ruta)))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        i.setDevicePixelRatio(1);
        return i;
    };
    QCOMPARE(deIcono(principal->findChild<QAction*>("actionIconStart")->icon(), QSize(64, 64)),
             dobleDe(":/img/icon_start.png"));
    ventanas_arrancar_linea();
    ventanas_scan();
    QCOMPARE(deIcono(principal->findChild<QPushButton*>("btMarcha")->icon(), QSize(128, 128)),
             dobleDe("./img/button_green2.png"));
    QCOMPARE(deIcono(principal->findChild<QAction*>("actionIconLED")->icon(), QSize(50, 50)),
             dobleDe("./img/led_verde.png"));
    ventanas_refrescar_tarjeta();
    QCOMPARE(deIcono(td->findChild<QPushButton*>("pbP21")->icon(), QSize(50, 50)),
             dobleDe("./img/led_verde.png"));
    QCOMPARE(deIcono(td->findChild<QPushButton*>("pbP01")->icon(), QSize(50, 50)),
             dobleDe("./img/led_rojo.png"));
}

// The forms keep their logical geometry: nothing moves on a dense screen.
void TstDensidad::mismoTamanoLogico()
{
    QCOMPARE(principal->size(), QSize(1277, 759));
    QCOMPARE(principal->findChild<QWidget*>("gvVista")->geometry(), QRect(10, 20, 951, 421));
    QCOMPARE(principal->findChild<QWidget*>("img_logo")->geometry(), QRect(1050, 550, 221, 111));
    QCOMPARE(td->size(), QSize(671, 507));
    const QImage captura = principal->grab().toImage();
    QCOMPARE(captura.size(), QSize(1277, 759) * 2);
}

// What the screen shows is the twin's pixels: the logo and the machine, as
// grabbed, are nearer their @2x twins than the pictures enlarged.
void TstDensidad::nitidoEnPantalla()
{
    auto* logo = principal->findChild<QLabel*>("img_logo");
    const QImage etiqueta = logo->grab().toImage();
    const QImage dibujo(QStringLiteral(":/img/ziral2.0_.png"));
    const QSize tamano = dibujo.size() * 2;
    // A label draws its picture at the left, centred from top to bottom.
    const QImage visto = etiqueta.copy(QRect(QPoint(0, (etiqueta.height() - tamano.height()) / 2), tamano));
    const QColor fondo = etiqueta.pixelColor(etiqueta.width() - 1, 0);
    const qint64 alDoble = distancia(visto, sobreFondo(QImage(densidad_ruta2x(QStringLiteral(":/img/ziral2.0_.png"))), fondo, tamano));
    const qint64 alAmpliado = distancia(visto, sobreFondo(dibujo, fondo, tamano));
    QVERIFY2(alDoble * 4 < alAmpliado, qPrintable(QStringLiteral("%1 vs %2").arg(alDoble).arg(alAmpliado)));

    // The motors at the left end of the machine, alone in the scene there.
    auto* vista = principal->findChild<QGraphicsView*>("gvVista");
    ventanas_elementos().img_azulejo->hide();
    const QRectF zona(0, 46, 40, 50);
    const QPointF origen = vista->viewportTransform().map(zona.topLeft()) * 2;
    const QImage pantalla = vista->viewport()->grab().toImage().copy(
        QRect(origen.toPoint(), zona.size().toSize() * 2));
    const QImage maquina = QImage(QStringLiteral("./img/maquina.png")).copy(zona.toRect());
    const QImage maquina2 = QImage(QStringLiteral("./img/maquina@2x.png"))
                                .copy(QRect(zona.topLeft().toPoint() * 2, zona.size().toSize() * 2));
    const QColor blanco = vista->palette().color(QPalette::Base);
    const qint64 escenaDoble = distancia(pantalla, sobreFondo(maquina2, blanco, pantalla.size()));
    const qint64 escenaAmpliada = distancia(pantalla, sobreFondo(maquina, blanco, pantalla.size()));
    QVERIFY2(escenaDoble * 4 < escenaAmpliada,
             qPrintable(QStringLiteral("%1 vs %2").arg(escenaDoble).arg(escenaAmpliada)));

    const QString carpeta = qEnvironmentVariable("ZIRAL_CAPTURAS");
    if (!carpeta.isEmpty()) {
        principal->grab().save(carpeta + QStringLiteral("/principal@2x.png"));
        td->grab().save(carpeta + QStringLiteral("/tarjeta@2x.png"));
    }
}

QTEST_MAIN(TstDensidad)
#include "tst_densidad.moc"
