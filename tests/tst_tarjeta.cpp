#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "datos.h"
#include "mainwindow.h"
#include "simTDdialog.h"
#include "ventanas.h"

namespace {

// What each line must be wired to, kept apart from the panel's own table so
// that a wrong binding there shows here. -1: a line wired to nothing.
struct Linea
{
    const char* boton;
    int (*consultar)();
};

#define TST_LINEA(boton, senal) {boton, [] { return int(datos_consultar_##senal()); }}
const Linea ligadas[] = {
    TST_LINEA("pbP00", sensor_calidad),
    TST_LINEA("pbP01", fc1), TST_LINEA("pbP02", fc2), TST_LINEA("pbP03", fc3),
    TST_LINEA("pbP04", fc4), TST_LINEA("pbP05", fc5), TST_LINEA("pbP06", fc6),
    TST_LINEA("pbP07", fc7),
    TST_LINEA("pbP11", fc11), TST_LINEA("pbP12", fc12), TST_LINEA("pbP13", fc13),
    TST_LINEA("pbP14", fc14), TST_LINEA("pbP15", fc15), TST_LINEA("pbP16", fc16),
    TST_LINEA("pbP17", fc17),
    TST_LINEA("pbP21", fc21), TST_LINEA("pbP22", fc22), TST_LINEA("pbP23", fc23),
    TST_LINEA("pbP24", fc24), TST_LINEA("pbP25", fc25), TST_LINEA("pbP26", fc26),
};
#undef TST_LINEA
const char* const sueltas[] = {"pbP10", "pbP20", "pbP27"};

QPushButton* boton(const char* nombre)
{
    return td->findChild<QPushButton*>(QString::fromLatin1(nombre));
}

// Every bound signal, to see that nothing else moved.
QList<int> almacen()
{
    QList<int> valores;
    for (const Linea& l : ligadas)
        valores.append(l.consultar());
    return valores;
}

const char* led(int valor)
{
    return valor == 0 ? "led_verde.png" : "led_rojo.png";
}

void filas_ligadas()
{
    QTest::addColumn<int>("indice");
    for (int i = 0; i < int(std::size(ligadas)); ++i)
        QTest::newRow(ligadas[i].boton) << i;
}

bool es_led_del_paquete(const QIcon& icono)
{
    return !icono.isNull()
        && icono.pixmap(QSize(32, 32)).toImage()
        == QIcon(QStringLiteral(":/img/led_rojo.png")).pixmap(QSize(32, 32)).toImage();
}

} // namespace

class TstTarjeta : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ventana();
    void rotulos_data();
    void rotulos();
    void rotulosCaben();
    void ordenDeCreacion();
    void imagenesDelPaquete();
    void todasRojasAlPrincipio();
    void primerRefresco_data();
    void primerRefresco();
    void alternar_data();
    void alternar();
    void dosPulsacionesEntreRefrescos_data();
    void dosPulsacionesEntreRefrescos();
    void lineasSueltas();
    void refrescoOculta();
    void sinCarpetaImg();
    void ledsLeidosEnCadaRefresco();
    void sitioJuntoALaPrincipal_data();
    void sitioJuntoALaPrincipal();
    void recuerdaDondeSeDejo();
};

void TstTarjeta::init()
{
    ventanas_crear();
}

void TstTarjeta::cleanup()
{
    ventanas_destruir();
}

// Where the panel opens: beside the main window, right first, then left,
// when the free area holds it whole; else where it was left, kept inside
// the free area; else at the free area's top right.
void TstTarjeta::sitioJuntoALaPrincipal_data()
{
    QTest::addColumn<QRect>("libre");
    QTest::addColumn<QRect>("principal");
    QTest::addColumn<QPoint>("dejada");  // (-1, -1): none
    QTest::addColumn<QPoint>("sitio");
    const QRect ancha(0, 0, 2560, 1400);
    QTest::newRow("room right") << ancha << QRect(0, 0, 1293, 799) << QPoint(-1, -1) << QPoint(1297, 0);
    QTest::newRow("room left only") << ancha << QRect(1200, 100, 1293, 799) << QPoint(-1, -1) << QPoint(515, 100);
    QTest::newRow("beside, kept on screen") << QRect(0, 0, 2000, 1000) << QRect(0, 700, 1293, 299) << QPoint(-1, -1)
                                            << QPoint(1297, 460);
    const QRect portatil(0, 32, 1366, 736);
    QTest::newRow("laptop, left place") << portatil << QRect(8, 72, 1350, 688) << QPoint(600, 200)
                                        << QPoint(600, 200);
    QTest::newRow("laptop, left place off screen") << portatil << QRect(8, 72, 1350, 688) << QPoint(1300, -50)
                                                   << QPoint(685, 32);
    QTest::newRow("laptop, never left") << portatil << QRect(8, 72, 1350, 688) << QPoint(-1, -1) << QPoint(685, 32);
    QTest::newRow("screen lower than the panel") << QRect(0, 0, 3000, 500) << QRect(0, 0, 1000, 400)
                                                 << QPoint(-1, -1) << QPoint(2319, 0);
}

void TstTarjeta::sitioJuntoALaPrincipal()
{
    QFETCH(QRect, libre);
    QFETCH(QRect, principal);
    QFETCH(QPoint, dejada);
    QFETCH(QPoint, sitio);
    const std::optional<QPoint> antes = dejada == QPoint(-1, -1) ? std::nullopt : std::optional<QPoint>(dejada);
    QCOMPARE(simTDdialog_sitio(libre, principal, QSize(681, 540), antes), sitio);
}

// Moved by the operator and hidden, the panel opens again where it was
// left, even after the program starts anew, on a screen with no room
// beside the main window (the tests' 800 x 600).
void TstTarjeta::recuerdaDondeSeDejo()
{
    QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).remove("tarjeta/posicion");
    td->simTDdialog_mostrar_junto_a(*principal);
    QVERIFY(QTest::qWaitForWindowExposed(td));
    td->move(40, 30);
    QTRY_COMPARE(td->frameGeometry().topLeft(), QPoint(40, 30));
    td->hide();
    QCOMPARE(QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).value("tarjeta/posicion").toPoint(),
             QPoint(40, 30));
    ventanas_destruir();
    ventanas_crear();
    td->simTDdialog_mostrar_junto_a(*principal);
    QVERIFY(QTest::qWaitForWindowExposed(td));
    QCOMPARE(td->frameGeometry().topLeft(), QPoint(40, 30));
}

void TstTarjeta::ventana()
{
    QCOMPARE(td->windowTitle(), QString("Tarjeta de Adquisición de Datos"));
    QVERIFY(td->isSizeGripEnabled());
    QCOMPARE(td->size(), QSize(671, 507));
    QVERIFY(!td->windowIcon().isNull());
    QVERIFY(td->my_timer->isActive());
    QCOMPARE(td->my_timer->interval(), 200);
    QVERIFY(!td->my_timer->isSingleShot());
    QVERIFY(!td->findChild<QLabel*>("img_tarjeta")->pixmap().isNull());
    QCOMPARE(td->findChildren<QPushButton*>().size(), 24);
}

// All 24 lines. Right column, P0.0 ... P1.3: button at x 460, caption to its
// right at x 510; left column, P1.4 ... P2.7: caption at x 100, button at 180.
void TstTarjeta::rotulos_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QRect>("rotulo");
    QTest::addColumn<QRect>("boton");

    auto derecha = [](const char* linea, const char* texto, int y, int ancho) {
        QTest::newRow(linea) << QString(linea) << QString(texto) << QRect(510, y, ancho, 16)
                             << QRect(460, y, 31, 23);
    };
    auto izquierda = [](const char* linea, const QString& texto, int y) {
        QTest::newRow(linea) << QString(linea) << texto << QRect(100, y, 71, 16)
                             << QRect(180, y, 31, 23);
    };
    const QString blancos(13, ' ');
    derecha("00", "P.0.0 \"sensor_calidad\"", 130, 141);
    derecha("01", "P.0.1 \"fc1\"", 150, 61);
    derecha("02", "P.0.2 \"fc2\"", 170, 61);
    derecha("03", "P.0.3 \"fc3\"", 190, 61);
    derecha("04", "P.0.4 \"fc4\"", 210, 61);
    derecha("05", "P.0.5 \"fc5\"", 230, 61);
    derecha("06", "P.0.6 \"fc6\"", 250, 61);
    derecha("07", "P.0.7 \"fc7\"", 270, 61);
    derecha("10", "P.1.0 ", 290, 71);
    derecha("11", "P.1.1 \"fc11\"", 310, 71);
    derecha("12", "P.1.2 \"fc12\"", 330, 71);
    derecha("13", "P.1.3 \"fc13\"", 350, 81);
    izquierda("14", "\"fc14\" P.1.4", 130);
    izquierda("15", "\"fc15\" P.1.5", 150);
    izquierda("16", "\"fc16\" P.1.6", 170);
    izquierda("17", "\"fc17\" P.1.7", 190);
    izquierda("20", blancos + "P.2.0", 210);
    izquierda("21", "\"fc21\" P.2.1", 230);
    izquierda("22", "\"fc22\" P.2.2", 250);
    izquierda("23", "\"fc23\" P.2.3", 270);
    izquierda("24", "\"fc24\" P.2.4", 290);
    izquierda("25", "\"fc25\" P.2.5", 310);
    izquierda("26", "\"fc26\" P.2.6", 330);
    izquierda("27", blancos + "P.2.7", 350);
}

void TstTarjeta::rotulos()
{
    QFETCH(QString, linea);
    QFETCH(QString, texto);
    QFETCH(QRect, rotulo);
    QFETCH(QRect, boton);

    auto* lb = td->findChild<QLabel*>("lbP" + linea);
    auto* pb = td->findChild<QPushButton*>("pbP" + linea);
    QVERIFY(lb && pb);
    QCOMPARE(lb->parentWidget(), td);
    QCOMPARE(pb->parentWidget(), td);
    QCOMPARE(lb->text(), texto);
    QVERIFY(lb->font().bold());
    QCOMPARE(lb->geometry(), rotulo);
    QCOMPARE(pb->geometry(), boton);
    QVERIFY(pb->text().isEmpty());
}

// The captions' widths are fixed: each text must fit its label in the
// panel's font (Calibri, or its metric twin Carlito).
void TstTarjeta::rotulosCaben()
{
    const QList<QLabel*> rotulos = td->findChildren<QLabel*>(QRegularExpression("^lbP"));
    QCOMPARE(rotulos.size(), 24);
    for (QLabel* lb : rotulos)
        QVERIFY2(lb->fontMetrics().horizontalAdvance(lb->text()) <= lb->width(), qPrintable(lb->text()));
}

// The widgets are made in the form's order, which is also their stacking
// (the card picture beneath all) and the focus order of the buttons.
void TstTarjeta::ordenDeCreacion()
{
    QStringList vistos;
    for (QObject* hijo : td->children())
        if (hijo->isWidgetType() && !hijo->objectName().isEmpty())
            vistos << hijo->objectName();
    const QStringList esperados{
        "img_tarjeta", "lbP00", "pbP00", "pbP01", "pbP02", "pbP03", "pbP04", "pbP05", "pbP06",
        "pbP07", "pbP10", "pbP11", "pbP12", "pbP13", "lbP01", "lbP02", "lbP03", "lbP04", "lbP05",
        "lbP06", "lbP07", "lbP10", "lbP11", "lbP12", "lbP13", "pbP14", "pbP22", "pbP17", "pbP23",
        "pbP16", "pbP21", "pbP27", "pbP26", "pbP20", "pbP15", "pbP25", "pbP24", "lbP14", "lbP15",
        "lbP16", "lbP17", "lbP20", "lbP21", "lbP22", "lbP23", "lbP24", "lbP25", "lbP26", "lbP27"};
    QCOMPARE(vistos, esperados);
}

void TstTarjeta::imagenesDelPaquete()
{
    auto imagen = [](const QIcon& i) { return i.pixmap(QSize(32, 32)).toImage(); };
    QCOMPARE(imagen(td->windowIcon()), imagen(QIcon(QStringLiteral(":/img/NI-DAQmx.png"))));
    auto* tarjeta = td->findChild<QLabel*>("img_tarjeta");
    QCOMPARE(tarjeta->geometry(), QRect(170, 45, 351, 381));
    QVERIFY(tarjeta->text().isEmpty());
    QCOMPARE(tarjeta->pixmap().toImage(), QPixmap(QStringLiteral(":/img/Ni USB-6008.png")).toImage());
}

void TstTarjeta::todasRojasAlPrincipio()
{
    for (QPushButton* pb : td->findChildren<QPushButton*>())
        QVERIFY2(es_led_del_paquete(pb->icon()), qPrintable(pb->objectName()));
}

// With the store as at start-up only the stackers' home switches are ON.
void TstTarjeta::primerRefresco_data()
{
    filas_ligadas();
}

void TstTarjeta::primerRefresco()
{
    QFETCH(int, indice);
    const Linea& l = ligadas[indice];
    CarpetaImgPrueba img;
    ventanas_parar_timers();
    ventanas_refrescar_tarjeta();
    const bool casa = QByteArray(l.boton).startsWith("pbP2");
    QVERIFY(CarpetaImgPrueba::muestra(boton(l.boton)->icon(), casa ? "led_verde.png" : "led_rojo.png"));
}

void TstTarjeta::alternar_data()
{
    filas_ligadas();
}

// A click flips the signal at once and touches no LED; the LED follows at
// the next refresh; a second click puts the signal back.
void TstTarjeta::alternar()
{
    QFETCH(int, indice);
    const Linea& l = ligadas[indice];
    CarpetaImgPrueba img;
    ventanas_parar_timers();
    ventanas_refrescar_tarjeta();

    const QList<int> antes = almacen();
    const int valor = l.consultar();
    ventanas_pulsar(td, l.boton);
    QCOMPARE(l.consultar(), 1 - valor);
    QList<int> esperado = antes;
    esperado[indice] = 1 - valor;
    QCOMPARE(almacen(), esperado);
    QVERIFY(CarpetaImgPrueba::muestra(boton(l.boton)->icon(), led(valor)));

    ventanas_refrescar_tarjeta();
    QVERIFY(CarpetaImgPrueba::muestra(boton(l.boton)->icon(), led(1 - valor)));

    ventanas_pulsar(td, l.boton);
    QCOMPARE(almacen(), antes);
    ventanas_refrescar_tarjeta();
    QVERIFY(CarpetaImgPrueba::muestra(boton(l.boton)->icon(), led(valor)));
}

void TstTarjeta::dosPulsacionesEntreRefrescos_data()
{
    filas_ligadas();
}

void TstTarjeta::dosPulsacionesEntreRefrescos()
{
    QFETCH(int, indice);
    const Linea& l = ligadas[indice];
    CarpetaImgPrueba img;
    ventanas_parar_timers();
    ventanas_refrescar_tarjeta();
    const QList<int> antes = almacen();
    const int valor = l.consultar();

    ventanas_pulsar(td, l.boton);
    ventanas_pulsar(td, l.boton);
    ventanas_refrescar_tarjeta();
    QCOMPARE(almacen(), antes);
    QVERIFY(CarpetaImgPrueba::muestra(boton(l.boton)->icon(), led(valor)));
}

// P1.0, P2.0 and P2.7 move nothing and keep the form's LED, while every bound
// button is given a new icon at each refresh.
void TstTarjeta::lineasSueltas()
{
    ventanas_parar_timers();
    QList<qint64> claves;
    for (const char* b : sueltas)
        claves.append(boton(b)->icon().cacheKey());
    const qint64 clave_ligada = boton("pbP01")->icon().cacheKey();
    const QList<int> antes = almacen();

    for (const char* b : sueltas)
        ventanas_pulsar(td, b);
    ventanas_refrescar_tarjeta();
    ventanas_refrescar_tarjeta();

    QCOMPARE(almacen(), antes);
    for (int i = 0; i < int(std::size(sueltas)); ++i) {
        QCOMPARE(boton(sueltas[i])->icon().cacheKey(), claves[i]);
        QVERIFY(es_led_del_paquete(boton(sueltas[i])->icon()));
    }
    QVERIFY(boton("pbP01")->icon().cacheKey() != clave_ligada);
}

// The panel's own timer keeps its LEDs on the store while it is hidden.
void TstTarjeta::refrescoOculta()
{
    CarpetaImgPrueba img;
    QVERIFY(td->isHidden());
    datos_almacenar_sensor_calidad(SENSOR_ON);
    QTRY_VERIFY(CarpetaImgPrueba::muestra(boton("pbP00")->icon(), "led_verde.png"));
    QVERIFY(td->isHidden());

    datos_almacenar_fc21(FC21_OFF);
    td->show();
    QTRY_VERIFY(CarpetaImgPrueba::muestra(boton("pbP21")->icon(), "led_rojo.png"));
}

// Without ./img the bound buttons go blank at the first refresh; the unbound
// ones keep the form's LED; the toggles still work.
void TstTarjeta::sinCarpetaImg()
{
    CarpetaImgPrueba sin_img(false);
    ventanas_parar_timers();
    ventanas_refrescar_tarjeta();
    for (const Linea& l : ligadas)
        QVERIFY2(boton(l.boton)->icon().isNull(), l.boton);
    for (const char* b : sueltas)
        QVERIFY2(es_led_del_paquete(boton(b)->icon()), b);

    ventanas_pulsar(td, "pbP00");
    QCOMPARE(datos_consultar_sensor_calidad(), SENSOR_ON);
    ventanas_pulsar(td, "pbP26");
    QCOMPARE(datos_consultar_fc26(), FC26_OFF);
}

// The LEDs are read from ./img at every refresh, never kept: a folder that
// goes away blanks them, one that comes back restores them.
void TstTarjeta::ledsLeidosEnCadaRefresco()
{
    ventanas_parar_timers();
    CarpetaImgPrueba img;
    ventanas_refrescar_tarjeta();
    QVERIFY(CarpetaImgPrueba::muestra(boton("pbP21")->icon(), "led_verde.png"));
    {
        CarpetaImgPrueba sin_img(false);
        ventanas_refrescar_tarjeta();
        for (const Linea& l : ligadas)
            QVERIFY2(boton(l.boton)->icon().isNull(), l.boton);
    }
    ventanas_refrescar_tarjeta();
    for (const Linea& l : ligadas)
        QVERIFY2(CarpetaImgPrueba::muestra(boton(l.boton)->icon(), led(l.consultar())), l.boton);
}

QTEST_MAIN(TstTarjeta)
#include "tst_tarjeta.moc"
