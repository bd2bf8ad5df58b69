#include <QtTest>

#include <QLabel>

#include "densidad.h"

// A picture decoded clipped to a rectangle, on a plain screen and (CTest runs
// this a second time with QT_SCALE_FACTOR=2) on a dense one, where the clip
// is the doubled rectangle of the @2x twin: the same pixels as the picture
// decoded whole and then copied; and a label given only the part it shows
// looks as with the whole picture.

namespace {

// The pixels alone, without the ratio, in one format.
QImage pixeles(QImage imagen)
{
    imagen = imagen.convertToFormat(QImage::Format_ARGB32);
    imagen.setDevicePixelRatio(1);
    return imagen;
}

qreal ratio()
{
    return qGuiApp->devicePixelRatio();
}

} // namespace

class TstRecorte : public QObject
{
    Q_OBJECT

private slots:
    void igualQueCopiar_data();
    void igualQueCopiar();
    void etiqueta_data();
    void etiqueta();
};

void TstRecorte::igualQueCopiar_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QRect>("recorte");
    QTest::addColumn<QRect>("dentro");  // what of it lies in the picture, in its pixels

    const QString fondo = QStringLiteral(":/img/blackground.jpg");
    QTest::newRow("background, what its label shows") << fondo << QRect(0, 224, 1391, 751) << QRect(0, 224, 1391, 751);
    QTest::newRow("background, whole") << fondo << QRect(0, 0, 1600, 1200) << QRect(0, 0, 1600, 1200);
    QTest::newRow("background, odd corner") << fondo << QRect(13, 7, 101, 53) << QRect(13, 7, 101, 53);
    QTest::newRow("background, bottom right") << fondo << QRect(1599, 1199, 1, 1) << QRect(1599, 1199, 1, 1);
    QTest::newRow("background, past the edges") << fondo << QRect(-20, 1100, 300, 300) << QRect(0, 1100, 280, 100);
    QTest::newRow("background, outside") << fondo << QRect(1600, 0, 10, 10) << QRect();
    QTest::newRow("png") << QStringLiteral(":/img/maquina.png") << QRect(100, 30, 333, 97) << QRect(100, 30, 333, 97);
    QTest::newRow("png, dots in the name") << QStringLiteral(":/img/ziral2.0_.png") << QRect(50, 0, 200, 50)
                                           << QRect(50, 0, 150, 50);
    QTest::newRow("no such file") << QStringLiteral(":/img/nada.jpg") << QRect(0, 0, 10, 10) << QRect();
}

void TstRecorte::igualQueCopiar()
{
    QFETCH(QString, ruta);
    QFETCH(QRect, recorte);
    QFETCH(QRect, dentro);
    const QImage visto = densidad_leer_recorte(ruta, recorte);
    if (dentro.isEmpty()) {
        QVERIFY(visto.isNull());
        return;
    }
    const int r = int(ratio());
    const QImage entera = r == 2 ? QImage(densidad_ruta2x(ruta)) : QImage(ruta);
    QVERIFY(!entera.isNull());
    QCOMPARE(visto.devicePixelRatio(), ratio());
    QCOMPARE(visto.size(), dentro.size() * r);
    QCOMPARE(pixeles(visto), pixeles(entera.copy(QRect(dentro.topLeft() * r, dentro.size() * r))));
}

void TstRecorte::etiqueta_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<int>("alineacion");
    QTest::addColumn<int>("margen");
    QTest::addColumn<QRect>("parte");  // what the label shows of the picture, logical pixels

    const QString fondo = QStringLiteral(":/img/blackground.jpg");
    const int izquierda = int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("background as in the main window") << fondo << QSize(1391, 751) << izquierda << 0
                                                      << QRect(0, 225, 1391, 751);
    QTest::newRow("odd height, centred") << fondo << QSize(400, 301) << int(Qt::AlignCenter) << 0
                                         << QRect(600, 450, 400, 301);
    QTest::newRow("bottom right, margin") << fondo << QSize(500, 200) << int(Qt::AlignRight | Qt::AlignBottom) << 7
                                          << QRect(1114, 1014, 486, 186);
    QTest::newRow("taller than the picture") << fondo << QSize(300, 1500) << izquierda << 0
                                             << QRect(0, 0, 300, 1200);
    QTest::newRow("picture smaller than the label") << QStringLiteral(":/img/ziral2.0_.png") << QSize(221, 111)
                                                    << izquierda << 0 << QRect(0, 0, 200, 109);
}

// The label is given the part it shows of the picture (of its twin, the
// doubled part, on a dense screen) and, grabbed, shows what it shows with the
// whole picture. On a dense screen Qt 6.4 draws a picture larger than its
// label from the wrong place (the logical offset taken as device pixels),
// so there the grabs are compared only when nothing is cut off above or to
// the left.
void TstRecorte::etiqueta()
{
    QFETCH(QString, ruta);
    QFETCH(QSize, tamano);
    QFETCH(int, alineacion);
    QFETCH(int, margen);
    QFETCH(QRect, parte);
    const auto preparar = [&](QLabel& l) {
        l.resize(tamano);
        l.setAlignment(Qt::Alignment(alineacion));
        l.setMargin(margen);
    };
    QLabel entera, recortada;
    preparar(entera);
    preparar(recortada);
    entera.setPixmap(densidad_imagen(ruta));
    densidad_etiqueta_recortada(&recortada, ruta);
    const int r = int(ratio());
    const QImage dibujo = r == 2 ? QImage(densidad_ruta2x(ruta)) : QImage(ruta);
    QCOMPARE(recortada.pixmap().devicePixelRatio(), ratio());
    QCOMPARE(pixeles(recortada.pixmap().toImage()),
             pixeles(dibujo.copy(QRect(parte.topLeft() * r, parte.size() * r))));
    if (r == 1 || parte.topLeft() == QPoint(0, 0))
        QCOMPARE(pixeles(recortada.grab().toImage()), pixeles(entera.grab().toImage()));
}

QTEST_MAIN(TstRecorte)
#include "tst_recorte.moc"
