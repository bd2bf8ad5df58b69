// The Grafcet window as a user meets it: built when first asked for, at a
// size that fits the screen and at the place it had last time, and its texts
// in the window's language.

#include <QAccessible>
#include <QComboBox>
#include <QTextBrowser>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include "controltiempo.h"
#include "cronograma.h"
#include "datos.h"
#include "diagramas.h"
#include "idioma.h"
#include "mainwindow.h"
#include "ventanagrafcet.h"
#include "ventanas.h"
#include "vistagrafcet.h"

namespace {

VentanaGrafcet* ventana() { return principal->tiempo().grafcet(); }
VistaGrafcet* vista() { return ventana()->vista(); }

// As the operator opens it: the time control's toolbar button.
void abrir()
{
    auto* a = principal->findChild<QAction*>(QStringLiteral("actionIconGrafcet"));
    QVERIFY(a);
    a->trigger();
}

// Shown and in front, so that its shortcuts work.
void abrir_delante()
{
    abrir();
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    ventana()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ventana()));
}

// Ctrl and the wheel over the charts: `muescas` notches up (away from the
// user) or down.
void rueda(int muescas, Qt::KeyboardModifiers teclas)
{
    QWidget* donde = ventana()->desplazable()->viewport();
    const QPointF en(donde->width() / 2, donde->height() / 2);
    QWheelEvent evento(en, donde->mapToGlobal(en), QPoint(), QPoint(0, 120 * muescas), Qt::NoButton,
                       teclas, Qt::NoScrollPhase, false);
    QApplication::sendEvent(donde, &evento);
}

// Where a chronogram's x falls on its axis.
int en_el_eje(int x)
{
    return ventana()->eje()->mapFromGlobal(ventana()->cronograma()->mapToGlobal(QPoint(x, 0))).x();
}

bool oscuro(QColor c) { return c.red() < 110 && c.green() < 110 && c.blue() < 120; }

// The focus widgets met by pressing the key `veces` times from `desde`.
QStringList recorrer(QWidget* desde, int veces, Qt::Key tecla)
{
    desde->setFocus(Qt::TabFocusReason);
    QStringList vistos{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < veces; ++i) {
        QTest::keyClick(QApplication::focusWidget(), tecla);
        vistos << QApplication::focusWidget()->objectName();
    }
    return vistos;
}

QString accesible(QObject* o, QAccessible::Text que)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(que) : QString();
}

// The colour of a fired transition.
bool naranja(QColor c) { return c.red() > 200 && c.green() > 90 && c.green() < 160 && c.blue() < 60; }

} // namespace

class TstGrafcetVentana : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void geometria_data();
    void geometria();
    void construidaAlPedirla();
    void cabeEnLaPantalla();
    void recuerdaSuGeometria();
    void geometriaIlegible();
    void zoom_data();
    void zoom();
    void zoomConservaLoPulsado();
    void todosEnteros_data();
    void todosEnteros();
    void ejeDelCronograma_data();
    void ejeDelCronograma();
    void cursorDelCronograma_data();
    void cursorDelCronograma();
    void cursorConElTeclado();
    void ordenDeTabulacion();
    void todosTienenNombre();
    void transicionesPorTeclado();
    void flechaEnSuBarra_data();
    void flechaEnSuBarra();
    void subtitulosEnIngles_data();
    void subtitulosEnIngles();
    void todoTextoTraducido();
};

void TstGrafcetVentana::init()
{
    ventanas_crear();
    ventanas_parar_timers();
}

void TstGrafcetVentana::cleanup()
{
    ventanas_destruir();
    QVERIFY(idioma_instalar(QString()));
}

void TstGrafcetVentana::geometria_data()
{
    QTest::addColumn<QRect>("disponible");
    QTest::addColumn<QRect>("recordada");
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<bool>("en_su_sitio");  // at the remembered place
    const QRect portatil(0, 0, 1366, 768), grande(0, 0, 1920, 1080);
    QTest::newRow("laptop, first time") << portatil << QRect() << QSize(1280, 720) << false;
    QTest::newRow("laptop with a panel") << QRect(0, 27, 1366, 741) << QRect() << QSize(1280, 693) << false;
    QTest::newRow("1024x600") << QRect(0, 0, 1024, 600) << QRect() << QSize(1008, 552) << false;
    QTest::newRow("full HD, first time") << grande << QRect() << QSize(1280, 900) << false;
    QTest::newRow("remembered, fits") << grande << QRect(100, 80, 900, 700) << QSize(900, 700) << true;
    QTest::newRow("remembered past the right edge")
        << grande << QRect(1800, 80, 900, 700) << QSize(900, 700) << false;
    QTest::newRow("remembered from a larger screen")
        << portatil << QRect(0, 0, 1800, 1000) << QSize(1350, 720) << false;
    QTest::newRow("remembered on a second screen")
        << QRect(1920, 0, 1366, 768) << QRect(2000, 100, 800, 600) << QSize(800, 600) << true;
    QTest::newRow("remembered on a screen no longer there")
        << portatil << QRect(2500, 100, 800, 600) << QSize(800, 600) << false;
}

// The window with its frame lies within the free area of the screen, as
// large as it prefers or remembers where that fits; the first time in the
// middle.
void TstGrafcetVentana::geometria()
{
    QFETCH(QRect, disponible);
    QFETCH(QRect, recordada);
    QFETCH(QSize, tamano);
    QFETCH(bool, en_su_sitio);
    const QRect g = ventanagrafcet_geometria(disponible, recordada);
    QCOMPARE(g.size(), tamano);
    QVERIFY2(disponible.adjusted(0, 30, 0, 0).contains(g), qPrintable(QStringLiteral("%1,%2").arg(g.x()).arg(g.y())));
    QCOMPARE(g.topLeft() == recordada.topLeft(), en_su_sitio);
    if (!recordada.isValid())
        QVERIFY(qAbs((g.left() - disponible.left()) - (disponible.right() - g.right())) <= 1);
}

// Opening the program costs the Grafcet window nothing: it is made when
// first asked for.
void TstGrafcetVentana::construidaAlPedirla()
{
    auto hechas = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<VentanaGrafcet*>(w) != nullptr;
        return n;
    };
    ventanas_scan(3);
    QCOMPARE(hechas(), 0);
    abrir();
    QCOMPARE(hechas(), 1);
    QVERIFY(ventana()->isVisible());
}

// Shown, it fits the screen the tests run on (800 x 600 for the offscreen
// platform, 1366 x 768 in the laptop run), frame included.
void TstGrafcetVentana::cabeEnLaPantalla()
{
    abrir();
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    const QRect disponible = ventana()->screen()->availableGeometry();
    QVERIFY2(disponible.contains(ventana()->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                            .arg(ventana()->frameGeometry().width()).arg(ventana()->frameGeometry().height())
                            .arg(ventana()->frameGeometry().x()).arg(ventana()->frameGeometry().y())
                            .arg(disponible.width()).arg(disponible.height())));
    QVERIFY(ventana()->width() <= 1280 && ventana()->height() <= 900);
    QVERIFY(ventana()->width() > disponible.width() * 3 / 4);
}

// Closed and opened again, even by another run of the program, the window
// has the size and place it was left with; they are kept in the
// configuration folder that XDG_CONFIG_HOME names.
void TstGrafcetVentana::recuerdaSuGeometria()
{
    abrir();
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    const QRect disponible = ventana()->screen()->availableGeometry();
    const QRect dejada(disponible.left() + 30, disponible.top() + 50, 640, 480);
    ventana()->setGeometry(dejada);
    QTRY_COMPARE(ventana()->geometry(), dejada);
    ventana()->close();
    const QString fichero = QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).fileName();
    QVERIFY2(fichero.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))), qPrintable(fichero));
    QVERIFY(QFile::exists(fichero));

    ventanas_destruir();
    ventanas_crear();
    ventanas_parar_timers();
    QCOMPARE(ventana()->geometry(), dejada);
    abrir();
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    QCOMPARE(ventana()->geometry(), dejada);
    QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).clear();
}

void TstGrafcetVentana::zoom_data()
{
    QTest::addColumn<QString>("como");  // keys, or "wheel" with a number of notches
    QTest::addColumn<int>("muescas");
    QTest::addColumn<Qt::KeyboardModifiers>("teclas");
    QTest::addColumn<qreal>("escala");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, nada = Qt::NoModifier;
    QTest::newRow("Ctrl++") << "Ctrl++" << 0 << nada << 1.25;
    QTest::newRow("Ctrl+=") << "Ctrl+=" << 0 << nada << 1.25;
    QTest::newRow("Ctrl+-") << "Ctrl+-" << 0 << nada << 0.8;
    QTest::newRow("Ctrl++ twice") << "Ctrl++, Ctrl++" << 0 << nada << 1.5625;
    QTest::newRow("Ctrl++ then Ctrl+-") << "Ctrl++, Ctrl+-" << 0 << nada << 1.0;
    QTest::newRow("Ctrl and the wheel up") << "wheel" << 1 << ctrl << 1.25;
    QTest::newRow("Ctrl and the wheel down twice") << "wheel" << -2 << ctrl << 0.64;
    QTest::newRow("the wheel alone scrolls") << "wheel" << -1 << nada << 1.0;
    QTest::newRow("never below the smallest") << "wheel" << -40 << ctrl << VistaGrafcet::kEscalaMinima;
    QTest::newRow("never above the largest") << "wheel" << 40 << ctrl << VistaGrafcet::kEscalaMaxima;
}

// The keys and Ctrl with the wheel scale the charts; the view grows with
// them, and a click still picks what is drawn under it.
void TstGrafcetVentana::zoom()
{
    QFETCH(QString, como);
    QFETCH(int, muescas);
    QFETCH(Qt::KeyboardModifiers, teclas);
    QFETCH(qreal, escala);
    abrir_delante();
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_APL1);
    const QSize antes = vista()->size();
    QCOMPARE(vista()->vistagrafcet_escala(), 1.0);
    if (como == QLatin1String("wheel"))
        rueda(muescas, teclas);
    else
        QTest::keySequence(ventana(), QKeySequence(como));
    QCOMPARE(vista()->vistagrafcet_escala(), escala);
    QVERIFY2(qAbs(vista()->width() - antes.width() * escala) <= std::max(1.0, escala),
             qPrintable(QStringLiteral("%1 from %2").arg(vista()->width()).arg(antes.width())));
    QVERIFY(qAbs(vista()->height() - antes.height() * escala) <= std::max(1.0, escala));

    // The bar of E12 to E10, clicked where it is drawn now.
    const plano_diagrama* p = vista()->vistagrafcet_plano_de(DIAGRAMA_APL1);
    const QPoint barra = (p->transiciones[2].barra.center() * escala).toPoint();
    QTest::mouseClick(vista(), Qt::LeftButton, {}, barra);
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), int(DIAGRAMA_APL1));
    QCOMPARE(vista()->vistagrafcet_elegida_transicion(), 2);
}

// What is under the pointer stays under it as the wheel zooms, where the
// chart is larger than the room.
void TstGrafcetVentana::zoomConservaLoPulsado()
{
    abrir_delante();
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_APL1);
    QScrollArea* s = ventana()->desplazable();
    const QPoint en(s->viewport()->width() / 2, s->viewport()->height() / 2);
    // Large enough that the chart overflows the room both ways.
    ventana()->ventanagrafcet_zoom(3, en);
    const QPointF pagina = (QPointF(s->horizontalScrollBar()->value(), s->verticalScrollBar()->value()) + en) / 3;
    ventana()->ventanagrafcet_zoom(1.25, en);
    const QPointF despues =
        (QPointF(s->horizontalScrollBar()->value(), s->verticalScrollBar()->value()) + en) / 3.75;
    QVERIFY2((despues - pagina).manhattanLength() < 2,
             qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(pagina.x()).arg(pagina.y()).arg(despues.x()).arg(despues.y())));
}

void TstGrafcetVentana::todosEnteros_data()
{
    QTest::addColumn<QSize>("tamano");  // of the window
    QTest::newRow("laptop") << QSize(1280, 693);
    QTest::newRow("small") << QSize(900, 600);
    QTest::newRow("tall") << QSize(800, 1000);
    QTest::newRow("wide and low") << QSize(1900, 500);
}

// Ctrl+0 shows the nine charts whole, none over another, at the largest
// scale that does, and keeps them whole as the window changes size; a zoom
// ends that.
void TstGrafcetVentana::todosEnteros()
{
    QFETCH(QSize, tamano);
    abrir_delante();
    ventana()->resize(tamano);
    QTest::keySequence(ventana(), QKeySequence(Qt::CTRL | Qt::Key_0));
    QVERIFY(ventana()->ventanagrafcet_ajustada());
    QScrollArea* s = ventana()->desplazable();
    auto enteros = [&] {
        QCoreApplication::processEvents();
        const QSize hueco = s->maximumViewportSize();
        QVERIFY2(vista()->width() <= hueco.width() && vista()->height() <= hueco.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(vista()->width()).arg(vista()->height())
                                .arg(hueco.width()).arg(hueco.height())));
        // As large as it may be: one side fills the room, within a step of
        // the layout's rounding.
        QVERIFY(vista()->width() >= hueco.width() - 2 || vista()->height() >= hueco.height() - 2 ||
                vista()->vistagrafcet_escala() == 1.0);
        const plano_pagina& pagina = vista()->vistagrafcet_plano();
        QCOMPARE(int(pagina.diagramas.size()), int(DIAGRAMA_NUM));
        for (std::size_t i = 0; i < pagina.diagramas.size(); ++i) {
            QVERIFY(QRectF(QPointF(0, 0), pagina.tamano.size()).contains(pagina.diagramas[i].marco));
            for (std::size_t j = i + 1; j < pagina.diagramas.size(); ++j)
                QVERIFY(!pagina.diagramas[i].marco.intersects(pagina.diagramas[j].marco));
        }
    };
    enteros();
    const qreal escala = vista()->vistagrafcet_escala();
    QVERIFY(escala < 1);
    ventana()->resize(tamano * 3 / 4);
    enteros();
    QVERIFY(vista()->vistagrafcet_escala() < escala);
    const qreal reducida = vista()->vistagrafcet_escala();
    QTest::keySequence(ventana(), QKeySequence(QKeySequence::ZoomIn));
    QVERIFY(!ventana()->ventanagrafcet_ajustada());
    ventana()->resize(tamano);
    QCoreApplication::processEvents();
    QCOMPARE(vista()->vistagrafcet_escala(), reducida * 1.25);
}

void TstGrafcetVentana::ejeDelCronograma_data()
{
    QTest::addColumn<int>("segundos");
    QTest::addColumn<QString>("en_segundos");
    QTest::addColumn<QString>("en_escaneos");
    for (int s = 0; s <= 30; s += 5)
        QTest::newRow(qPrintable(QStringLiteral("%1 s").arg(s)))
            << s << (s ? QStringLiteral("-%1 s").arg(s) : QStringLiteral("0 s"))
            << (s ? QStringLiteral("-%1").arg(10 * s) : QStringLiteral("0"));
}

// Every 5 s a mark under the edge of its scan's column, written in seconds
// and in scans before the last; in view under every chart's rows, however
// many, without scrolling.
void TstGrafcetVentana::ejeDelCronograma()
{
    QFETCH(int, segundos);
    QFETCH(QString, en_segundos);
    QFETCH(QString, en_escaneos);
    abrir();
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    ventana()->ventanagrafcet_mostrar(-1);
    ventanas_arrancar_linea();
    ventanas_scan(HistoriaEscaneos::kEscaneos + 10);
    QCoreApplication::processEvents();
    Cronograma* c = ventana()->cronograma();
    EjeCronograma* eje = ventana()->eje();
    // More rows than the room shows, and the axis all the same.
    QVERIFY(c->height() > c->visibleRegion().boundingRect().height());
    QVERIFY(eje->isVisible());
    QVERIFY(!eje->visibleRegion().isEmpty());
    QCOMPARE(eje->visibleRegion().boundingRect(), eje->rect());

    const long long ultimo = c->cronograma_ultimo();
    const int atras = 10 * segundos;
    const int x = atras < HistoriaEscaneos::kEscaneos ? c->cronograma_celda(0, ultimo - atras).right() + 1
                                                     : c->cronograma_celda(0, ultimo - atras + 1).left();
    const auto marcas = eje->eje_marcas();
    QCOMPARE(int(marcas.size()), 7);
    const EjeCronograma::Marca& m = marcas[std::size_t(segundos / 5)];
    QCOMPARE(m.x, en_el_eje(x));
    QCOMPARE(m.segundos, en_segundos);
    QCOMPARE(m.escaneos, en_escaneos);
    // Both written, on two lines, about the mark.
    const QImage img = eje->grab().toImage();
    const QFontMetrics fm(eje->font());
    for (int linea = 0; linea < 2; ++linea) {
        const QRect caja(m.x - fm.horizontalAdvance(linea ? en_escaneos : en_segundos), 4 + linea * fm.height(),
                         2 * fm.horizontalAdvance(linea ? en_escaneos : en_segundos), fm.height());
        int n = 0;
        for (int y = caja.top(); y <= caja.bottom(); ++y)
            for (int xx = std::max(0, caja.left()); xx <= std::min(img.width() - 1, caja.right()); ++xx)
                n += oscuro(img.pixelColor(xx, y));
        QVERIFY2(n > 2, qPrintable(QStringLiteral("line %1").arg(linea)));
    }
}

void TstGrafcetVentana::cursorDelCronograma_data()
{
    QTest::addColumn<int>("atras");  // scans before the last, where the cursor goes
    QTest::addColumn<QStringList>("lectura");
    QTest::addColumn<QString>("texto");
    // The pulse of the quality sensor is scans 40 to 37 before the last.
    QTest::newRow("in the pulse")
        << 38 << QStringList{"sensor_calidad = SENSOR_ON", "etapa_M1 = 2", "E0 = 0", "E1 = 0", "E2 = 1"}
        << "-3.8 s";
    QTest::newRow("before it")
        << 41 << QStringList{"sensor_calidad = SENSOR_OFF", "etapa_M1 = 1", "E0 = 0", "E1 = 1", "E2 = 0"}
        << "-4.1 s";
    QTest::newRow("the last scan")
        << 0 << QStringList{"sensor_calidad = SENSOR_OFF", "motor1 = M1_ON", "E1 = 1"} << "0 s";
}

// A click on the traces puts the cursor on the scan drawn there; it reads
// every row's value at that scan and its time, follows its scan as others
// come, and goes once that scan is no longer kept.
void TstGrafcetVentana::cursorDelCronograma()
{
    QFETCH(int, atras);
    QFETCH(QStringList, lectura);
    QFETCH(QString, texto);
    abrir();
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_M1);
    ventanas_arrancar_linea();
    ventanas_scan(20);
    datos_almacenar_sensor_calidad(SENSOR_ON);
    ventanas_scan(4);
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    ventanas_scan(37);
    QCoreApplication::processEvents();
    Cronograma* c = ventana()->cronograma();
    QVERIFY(c->cronograma_lectura().isEmpty());
    const long long scan = c->cronograma_ultimo() - atras;
    QTest::mouseClick(c, Qt::LeftButton, {}, c->cronograma_celda(0, scan).center());
    QCOMPARE(c->cronograma_cursor(), scan);
    const QStringList leida = c->cronograma_lectura();
    QCOMPARE(leida.size(), int(c->cronograma_filas_mostradas().size()));
    for (const QString& l : lectura)
        QVERIFY2(leida.contains(l), qPrintable(l + " in " + leida.join(", ")));
    QCOMPARE(c->cronograma_texto_cursor(), QStringLiteral("escaneo %1, %2").arg(scan).arg(texto));

    // Drawn: a line down its column.
    const QImage img = c->grab().toImage();
    const QRect columna = c->cronograma_celda(0, scan);
    int rosa = 0;
    for (int y = c->cronograma_zona().top(); y < c->cronograma_zona().bottom(); ++y) {
        const QColor k = img.pixelColor(columna.center().x(), y);
        rosa += k.red() > 150 && k.green() < 90 && k.blue() > 100;
    }
    QVERIFY(rosa > c->cronograma_zona().height() / 3);

    ventanas_scan(5);
    ventana()->ventanagrafcet_refrescar();
    QCOMPARE(c->cronograma_cursor(), scan);
    QCOMPARE(c->cronograma_lectura(), leida);
    QVERIFY(c->cronograma_texto_cursor().endsWith(
        QStringLiteral("%1 s").arg(-(atras + 5) / 10.0, 0, 'f', 1)));
    ventanas_scan(HistoriaEscaneos::kEscaneos);
    ventana()->ventanagrafcet_refrescar();
    QCOMPARE(c->cronograma_cursor(), -1LL);
    QVERIFY(c->cronograma_texto_cursor().isEmpty());
}

// Left and Right move the cursor a scan, with Shift ten; End goes to the
// last scan, Escape takes it away.
void TstGrafcetVentana::cursorConElTeclado()
{
    abrir_delante();
    ventanas_arrancar_linea();
    ventanas_scan(50);
    ventana()->ventanagrafcet_refrescar();
    Cronograma* c = ventana()->cronograma();
    c->setFocus();
    const long long ultimo = c->cronograma_ultimo();
    QTest::keyClick(c, Qt::Key_Left);
    QCOMPARE(c->cronograma_cursor(), ultimo - 1);
    QTest::keyClick(c, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(c->cronograma_cursor(), ultimo - 11);
    QTest::keyClick(c, Qt::Key_Right);
    QCOMPARE(c->cronograma_cursor(), ultimo - 10);
    QTest::keyClick(c, Qt::Key_End);
    QCOMPARE(c->cronograma_cursor(), ultimo);
    QTest::keyClick(c, Qt::Key_Right);
    QCOMPARE(c->cronograma_cursor(), ultimo);
    QTest::keyClick(c, Qt::Key_Escape);
    QCOMPARE(c->cronograma_cursor(), -1LL);
}

// Tab: the chart selector, the charts, the literals, the chronogram, round
// again; Shift+Tab the other way.
void TstGrafcetVentana::ordenDeTabulacion()
{
    abrir_delante();
    const QStringList adelante{"cBDiagrama", "vistaGrafcet", "txtDetalle", "cronograma", "cBDiagrama"};
    QCOMPARE(recorrer(ventana()->selector(), 4, Qt::Key_Tab), adelante);
    QStringList atras = adelante;
    std::reverse(atras.begin(), atras.end());
    QCOMPARE(recorrer(ventana()->selector(), 4, Qt::Key_Backtab), atras);
}

// Every widget the keyboard reaches tells a screen reader its name and what
// it does, as in the other windows.
void TstGrafcetVentana::todosTienenNombre()
{
    abrir_delante();
    int vistos = 0;
    for (QWidget* w : ventana()->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->isWindow() || w->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        ++vistos;
        QVERIFY2(!accesible(w, QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
        QVERIFY2(!accesible(w, QAccessible::Description).isEmpty(), qPrintable(w->objectName()));
    }
    QVERIFY(vistos >= 4);
}

// On the charts, the arrows pick one transition after another and the
// literals show each; Escape picks none.
void TstGrafcetVentana::transicionesPorTeclado()
{
    abrir_delante();
    ventana()->ventanagrafcet_mostrar(-1);
    vista()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(vista(), Qt::Key_Down);
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), int(DIAGRAMA_M1));
    QCOMPARE(vista()->vistagrafcet_elegida_transicion(), 0);
    for (int t = 1; t < diagramas[DIAGRAMA_M1].num_transiciones; ++t)
        QTest::keyClick(vista(), Qt::Key_Down);
    QTest::keyClick(vista(), Qt::Key_Right);
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), int(DIAGRAMA_APL1));
    QCOMPARE(vista()->vistagrafcet_elegida_transicion(), 0);
    QVERIFY2(ventana()->detalle()->toPlainText().contains("APL1: transición E10 → E11"),
             qPrintable(ventana()->detalle()->toPlainText()));
    QTest::keyClick(vista(), Qt::Key_Up);
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), int(DIAGRAMA_M1));
    QCOMPARE(vista()->vistagrafcet_elegida_transicion(), diagramas[DIAGRAMA_M1].num_transiciones - 1);
    QTest::keyClick(vista(), Qt::Key_Escape);
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), -1);
    // The last one, at the bottom of the page, is scrolled into view.
    QTest::keyClick(vista(), Qt::Key_Up);
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), int(DIAGRAMA_M2));
    const plano_diagrama* p = vista()->vistagrafcet_plano_de(DIAGRAMA_M2);
    const QRect r = vista()->vistagrafcet_en_pantalla(p->transiciones.back().sensible);
    QVERIFY(vista()->visibleRegion().boundingRect().intersects(r));
}

void TstGrafcetVentana::flechaEnSuBarra_data()
{
    QTest::addColumn<int>("transicion");  // of M1, fired by the last scan
    QTest::newRow("E0 to E1, MARCHA") << 0;
    QTest::newRow("E1 to E2, a tile at the inspection point") << 1;
    QTest::newRow("E1 to E0, PARO") << 2;
}

// The orange of a firing is on the fired transition's own bar and under its
// middle, and nowhere else: not at the end of the bar beside it, which the
// return from E1 to E0 has close on its left.
void TstGrafcetVentana::flechaEnSuBarra()
{
    QFETCH(int, transicion);
    abrir();
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_M1);
    ventanas_arrancar_linea();
    ventanas_scan();
    if (transicion == 1) {
        datos_almacenar_sensor_calidad(SENSOR_ON);
        ventanas_scan();
        datos_almacenar_sensor_calidad(SENSOR_OFF);
    } else if (transicion == 2) {
        ventanas_pulsar(principal, "btParo");
        ventanas_scan();
    }
    ventana()->ventanagrafcet_escaneo();
    for (int t = 0; t < diagramas[DIAGRAMA_M1].num_transiciones; ++t)
        QCOMPARE(vista()->vistagrafcet_disparada(DIAGRAMA_M1, t), t == transicion);

    const plano_diagrama* p = vista()->vistagrafcet_plano_de(DIAGRAMA_M1);
    QLineF barra;
    for (const plano_transicion& pt : p->transiciones)
        if (pt.transicion == transicion)
            barra = pt.barra;
    const QImage img = vista()->grab().toImage();
    int en_la_barra = 0, bajo_la_barra = 0, fuera = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!naranja(img.pixelColor(x, y)))
                continue;
            const bool columna = x >= barra.x1() - 1 && x <= barra.x2() + 1;
            if (columna && qAbs(y - barra.y1()) <= 4)
                ++en_la_barra;
            else if (qAbs(x - barra.center().x()) <= 6 && y > barra.y1() + 4 && y < barra.y1() + 16)
                ++bajo_la_barra;
            else
                ++fuera;
        }
    QVERIFY(en_la_barra > 2 * 20);
    QVERIFY(bajo_la_barra > 10);
    QCOMPARE(fuera, 0);
    // The neighbours' bars nearby carry none of it.
    for (const plano_transicion& pt : p->transiciones)
        if (pt.transicion != transicion && qAbs(pt.barra.y1() - barra.y1()) < 20)
            QVERIFY(qAbs(pt.barra.center().x() - barra.center().x()) > barra.length() / 2 + 6);
}

// A remembered value that is no geometry is left aside: the window opens as
// the first time.
void TstGrafcetVentana::geometriaIlegible()
{
    QSettings(QStringLiteral("ziral"), QStringLiteral("ziral"))
        .setValue(QStringLiteral("grafcet/geometria"), QByteArray("no es una geometría"));
    const QRect esperada = ventanagrafcet_geometria(QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(ventana()->geometry(), esperada);
    abrir();
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    QCOMPARE(ventana()->geometry(), esperada);
    QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).clear();
}

void TstGrafcetVentana::subtitulosEnIngles_data()
{
    QTest::addColumn<int>("diagrama");
    QTest::addColumn<QString>("subtitulo");
    QTest::addColumn<int>("etapa");
    QTest::addColumn<QString>("texto_etapa");
    QTest::newRow("M1") << int(DIAGRAMA_M1) << "Infeed conveyor: carries each tile" << 1
                        << "E1: Conveyor running, waiting for a tile at the inspection point";
    QTest::newRow("APL4") << int(DIAGRAMA_APL4) << "Stacker 4: second grade, while stacker 3's pile is full"
                          << 43 << "E43: Pile full: the stacker goes down with it to its lower limit";
    QTest::newRow("DESCARTE") << int(DIAGRAMA_DESCARTE) << "Discard pusher: takes the discarded tiles"
                              << 71 << "E71: Discard pusher out (timed stage)";
    QTest::newRow("M2") << int(DIAGRAMA_M2) << "Outfeed conveyor: carries each full pile" << 105
                        << "E105: The outfeed conveyor carries stacker 5's pile";
}

// Under --lang en the chart's subtitle, the selector's tooltip and a stage's
// tooltip are English; the chart's own name stays.
void TstGrafcetVentana::subtitulosEnIngles()
{
    QFETCH(int, diagrama);
    QFETCH(QString, subtitulo);
    QFETCH(int, etapa);
    QFETCH(QString, texto_etapa);
    ventanas_destruir();
    QVERIFY(idioma_instalar(QStringLiteral("en")));
    ventanas_crear();
    ventanas_parar_timers();
    ventana()->ventanagrafcet_mostrar(diagrama);
    const plano_diagrama* p = vista()->vistagrafcet_plano_de(diagrama);
    QVERIFY(p);
    QCOMPARE(p->titulo, QString(diagramas[diagrama].nombre));
    QVERIFY2(p->proposito_abreviado.startsWith(subtitulo) ||
                 subtitulo.startsWith(p->proposito_abreviado.chopped(1)),
             qPrintable(p->proposito_abreviado));
    const QString consejo = ventana()->selector()->itemData(diagrama + 1, Qt::ToolTipRole).toString();
    QVERIFY2(consejo.startsWith(subtitulo), qPrintable(consejo));
    const diagrama_etapa& e = diagramas[diagrama].etapas[diagrama_indice_etapa(diagramas[diagrama], etapa)];
    QCOMPARE(QStringLiteral("E%1: %2").arg(e.numero).arg(plano_proposito(e.proposito)), texto_etapa);
}

// Every chart's and stage's text has its English: none is left as the
// Spanish of the tables.
void TstGrafcetVentana::todoTextoTraducido()
{
    QVERIFY(idioma_instalar(QStringLiteral("en")));
    for (const ::diagrama& d : diagramas) {
        QVERIFY2(plano_proposito(d.proposito) != QString::fromUtf8(d.proposito), d.proposito);
        for (int e = 0; e < d.num_etapas; ++e)
            QVERIFY2(plano_proposito(d.etapas[e].proposito) != QString::fromUtf8(d.etapas[e].proposito),
                     d.etapas[e].proposito);
    }
    QVERIFY(idioma_instalar(QString()));
    QCOMPARE(plano_proposito(diagramas[DIAGRAMA_M1].proposito), QString::fromUtf8(diagramas[DIAGRAMA_M1].proposito));
}

QTEST_MAIN(TstGrafcetVentana)
#include "tst_grafcet_ventana.moc"
