/*
 * Tests the main window of a stacking machine's panel from the outside: form layout, texts and
 * pictures, then the log, the operator commands, the scan and the status bar. A test presses
 * buttons and triggers actions through the ventanas_ helpers, or writes the datos_ store directly,
 * then reads the result from the widgets, the store and the stage marks. The windows are the
 * shared globals principal, td and config, made before and torn down after every test row. Tests
 * that need exact scan counts stop the timers first and call ventanas_scan themselves; the others
 * let the real timer run and wait with the QTRY macros.
 */
#include <QSocketNotifier>
#include <QAction>
#include <QCloseEvent>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "barra_estado.h"
#include "cache_imagenes.h"
#include "configdialog.h"
#include "controltiempo.h"
#include "datos.h"
#include "grafcet.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "simTDdialog.h"
#include "ventanas.h"

// Qt Test keeps table cells as variants, so this type must be a known metatype before ordenes_data
// can declare a colour column and ordenes can fetch it.
Q_DECLARE_METATYPE(Qt::GlobalColor)

namespace {

// Looked up by object name on each call, so no pointer to the log is carried from one test's
// window to the next. The callers use the result without a null check: renaming the widget in the
// form breaks them all at once.
QTextEdit* registro()
{
    return principal->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes"));
}

// A text document has at least one block even when empty, so this returns an empty string, not an
// error, for an empty log.
QString ultima_linea()
{
    return registro()->document()->lastBlock().text();
}

// Counts paragraphs, and an empty document counts as 1. A result of 1 therefore does not tell an
// empty log from one with a single line; arranque compares the text as well.
int lineas_registro()
{
    return registro()->document()->blockCount();
}

// Colour in which the last line of the log was written.
QColor color_ultima_linea()
{
    QTextCursor cursor(registro()->document()->lastBlock());
    // The format read below is that of the character before the cursor. At the end of the block
    // that is the last character written, so the colour is the one the line ended in.
    cursor.movePosition(QTextCursor::EndOfBlock);
    // Text without a foreground of its own gives a default brush, whose colour reads as black.
    // registroInicial tests for the property itself for that reason.
    return cursor.charFormat().foreground().color();
}

// Returns null when no action has this name. Most tests dereference the result at once; acciones
// checks it first, so a missing action is reported there as a plain failure.
QAction* accion(const char* nombre)
{
    return principal->findChild<QAction*>(QString::fromLatin1(nombre));
}

QPushButton* boton(const char* nombre)
{
    return principal->findChild<QPushButton*>(QString::fromLatin1(nombre));
}

// Records the order in which windows get their close event.
class OrdenCierre : public QObject
{
public:
    // Keeps one entry per close event, in order of arrival. A window closed twice would appear
    // twice, so comparing the whole list checks the count as well as the order. The pointers are
    // not owned.
    QList<QObject*> cerradas;
    // Returning false lets the event go on to the window, which then really closes; returning true
    // would swallow it and the windows would stay open.
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Close)
            cerradas.append(objeto);
        return false;
    }
};

// Stage variables and which are initial, so a test sees every chart's marking.
struct Etapa
{
    int numero;
    // Points at the chart's own global, so reading through it gives the mark as it stands at that
    // moment, not a copy from start-up.
    grafcet_etapa* marca;
};
// Turns a stage number into a table entry: 1 becomes {1, &E1}. The list macro applies it to its
// stages, so a stage added there gets into the table without a change here.
#define TST_ETAPA(n) {n, &E##n},
const Etapa etapas[] = {GRAFCET_ETAPAS(TST_ETAPA)};
#undef TST_ETAPA
// Stages 10, 20, 30, 40, 50 and 60 are initial besides 0, 70 and 100. For example 33 fails because
// 33 % 10 is 3, and 80 fails because it is above 60. A chart added with another initial stage
// needs its number here, or stopStartConservaElAlmacen will expect it unmarked.
bool es_inicial(int n)
{
    return n == 0 || n == 70 || n == 100 || (n >= 10 && n <= 60 && n % 10 == 0);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data fills the table for the slot of the same name without the ending, which
// then runs once per row, so the two names must change together.
class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void arranque();
    void formulario();
    void formularioAlcanzable_data();
    void formularioAlcanzable();
    void registroInicial();
    void widgets_data();
    void widgets();
    void acciones_data();
    void acciones();
    void imagenesDelFormulario_data();
    void imagenesDelFormulario();
    void apilado();
    void rotulosCaben();
    void contadores_data();
    void contadores();
    void scanAntesDeStart();
    void botonesDesactivadosAntesDeStart();
    void ordenes_data();
    void ordenes();
    void selector();
    void accionTarjeta();
    void ventanasAlPedirlas();
    void habilitacion_data();
    void habilitacion();
    void stopStartConservaElAlmacen();
    void stopNoParaElCiclo();
    void scanEnUnaLlamada();
    void ordenDelScan();
    void cicloConTimer();
    void carasDeLosBotones_data();
    void carasDeLosBotones();
    void sinCarpetaImg();
    void lineaSinCarpetaImg_data();
    void lineaSinCarpetaImg();
    void barraDeEstado_data();
    void barraDeEstado();
    void barraSoloCambiaConElEstado();
    void carasLeidasEnCadaScan();
    void acercaDe();
    void salir();
};

// Runs before every test function and again before every row of a table, so each row starts from
// new windows. The tests also count on the store being back at its start values: scanAntesDeStart
// leaves MARCHA_ON and MANU behind, and the test after it expects MARCHA_OFF and AUTO.
void TstMainWindow::init()
{
    ventanas_crear();
}

// Runs even when a check has failed and returned early from the test. The globals may by then hold
// other objects than init made: ventanasAlPedirlas deletes td and config and has the program make
// new ones.
void TstMainWindow::cleanup()
{
    ventanas_destruir();
}

// Pins the state the operator finds: one log line, the main window shown alone, and the controls
// that make sense before Start. habilitacion follows the same controls through Start and Stop.
void TstMainWindow::arranque()
{
    QCOMPARE(principal->windowTitle(), QString("ziral 2.0"));
    QCOMPARE(registro()->toPlainText(), QString("Inicio aplicación ziral 2.0"));
    QCOMPARE(lineas_registro(), 1);

    QVERIFY(principal->isVisible());
    QVERIFY(td->isHidden());
    QVERIFY(config->isHidden());

    // Woken on each deadline of the 100 ms cadence.
    QVERIFY(ventanas_temporizador()->isSingleShot());
    // Qt's default coarse timer may be off by 5 per cent, which is 5 ms on this 100 ms period; the
    // precise type keeps to the millisecond.
    QCOMPARE(ventanas_temporizador()->timerType(), Qt::PreciseTimer);
    QCOMPARE(principal->cadencia().periodo_ms(), 100.0);
    ventanas_verificar_despertar(100);

    QVERIFY(accion("actionIconStart")->isEnabled());
    QVERIFY(accion("actionIconConfig")->isEnabled());
    QVERIFY(accion("actionIconSalir")->isEnabled());
    QVERIFY(accion("actionIconInfo")->isEnabled());
    QVERIFY(!accion("actionIconStop")->isEnabled());
    QVERIFY(!accion("actionIconLED")->isEnabled());
    QVERIFY(!accion("actionIconTarjetaAdquisionDatos")->isEnabled());
    // The name goes in as the failure message, so a failing loop tells which button was enabled.
    for (const char* b : {"btMarcha", "btParo", "btModo"})
        QVERIFY2(!boton(b)->isEnabled(), b);
}

// Fitted to a screen's free area: on a laptop (1366 x 768 less a 32-px
// panel, and a title bar: about 1366 x 700 for the window) the window fits,
// frame included, and every part of the form can be scrolled into view; on
// a screen it fits, it keeps the seed's size, with no scroll bar, and the
// form keeps the seed's geometry either way.
void TstMainWindow::formularioAlcanzable_data()
{
    QTest::addColumn<QRect>("libre");
    // True where the free height cannot hold the form. Less the 48 pixels reckoned for the frame,
    // 736 leaves 688 and 700 leaves 652, both under the form's 759; 1050 leaves 1002, so the full
    // HD row expects no scroll bar.
    QTest::addColumn<bool>("desplaza");
    QTest::newRow("laptop, 1366 x 736 free") << QRect(0, 32, 1366, 736) << true;
    QTest::newRow("1366 x 700 free") << QRect(0, 0, 1366, 700) << true;
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1050) << false;
}

void TstMainWindow::formularioAlcanzable()
{
    QFETCH(QRect, libre);
    QFETCH(bool, desplaza);
    principal->move(libre.topLeft());
    principal->mainwindow_ajustar_a(libre);
    if (!desplaza) {
        QCOMPARE(principal->size(), QSize(1277, 759));
    } else {
        // The frame the window manager adds, as the fitting reckons it.
        QVERIFY(principal->height() <= libre.height() - 40 - 8);
        QVERIFY(principal->width() <= libre.width() - 16);
        // Together with the upper bound this leaves two heights: 687 or 688 for the 736-pixel
        // area, 651 or 652 for the 700-pixel one. The window must use the free height, not merely
        // stay within it.
        QVERIFY(principal->height() >= libre.height() - 40 - 8 - 1);
    }
    // Resizing posts layout work to the event loop. It has to be handled before the scroll bars
    // and positions are read, or they would describe the window before the fit.
    QCoreApplication::processEvents();
    auto* desplazamiento = principal->findChild<QScrollArea*>("desplazamientoFormulario");
    QVERIFY(desplazamiento);
    QCOMPARE(principal->centralWidget(), desplazamiento);
    QWidget* formulario = desplazamiento->widget();
    QCOMPARE(formulario->objectName(), QString("centralwidget"));
    // One group box stands for the rest here: the same rectangle as in widgets_data shows that the
    // form is scrolled, not squeezed, when the window gets smaller.
    QCOMPARE(principal->findChild<QWidget*>("gbControl")->geometry(), QRect(990, 110, 281, 151));
    QCOMPARE(desplazamiento->verticalScrollBar()->isVisible(), desplaza);
    // Made wider by the vertical bar, it never scrolls sideways on a laptop.
    QVERIFY(!desplazamiento->horizontalScrollBar()->isVisible());
    // Every part of the form, the counters at the bottom right too.
    const QStringList partes{"gb_Mensajes", "gbControl", "gb_Supervisor", "img_logo", "lcdCNT1", "lcdCNT6",
                             "label_12", "btMarcha", "btParo", "btModo", "txtEditMensajes", "gvVista"};
    for (const QString& nombre : partes) {
        auto* w = formulario->findChild<QWidget*>(nombre);
        QVERIFY2(w, qPrintable(nombre));
        // What the form shows of it (a frame may overhang its group box),
        // scrolled into view whole.
        const QRect en_forma = QRect(w->mapTo(formulario, QPoint()), w->size()) & formulario->rect();
        // The call takes a point and a margin on each side of it. The centre with half the size
        // plus one covers the whole rectangle despite integer division: a width of 281 gives 281 /
        // 2 + 1 = 141, and twice 141 is 282.
        desplazamiento->ensureVisible(en_forma.center().x(), en_forma.center().y(), en_forma.width() / 2 + 1,
                                      en_forma.height() / 2 + 1);
        // Mapped after the scroll, because the form's offset inside the viewport has just changed.
        // The check below then asks for the whole rectangle, not just its centre.
        const QRect en_vista(formulario->mapTo(desplazamiento->viewport(), en_forma.topLeft()), en_forma.size());
        QVERIFY2(desplazamiento->viewport()->rect().contains(en_vista),
                 qPrintable(QString("%1 at %2,%3 %4x%5 in %6x%7").arg(nombre).arg(en_vista.x()).arg(en_vista.y())
                                .arg(en_vista.width()).arg(en_vista.height())
                                .arg(desplazamiento->viewport()->width()).arg(desplazamiento->viewport()->height())));
    }
}

void TstMainWindow::formulario()
{
    QCOMPARE(principal->size(), QSize(1277, 759));
    QCOMPARE(principal->iconSize(), QSize(128, 128));
    QVERIFY(!principal->windowIcon().isNull());

    auto* barra = principal->findChild<QToolBar*>("toolBar");
    QVERIFY(barra);
    QCOMPARE(barra->iconSize(), QSize(36, 36));
    QCOMPARE(barra->windowTitle(), QString("toolBar"));
    QCOMPARE(principal->toolBarArea(barra), Qt::TopToolBarArea);
    QStringList orden;
    // Separators have no name worth comparing, so they are written as a bar. The joined list makes
    // a moved, missing or extra entry fail in a single comparison.
    for (QAction* a : barra->actions())
        orden << (a->isSeparator() ? QString("|") : a->objectName());
    QCOMPARE(orden, (QStringList{"actionIconSalir", "actionIconConfig", "actionIconStart", "actionIconStop",
                                 "actionIconLED", "actionIconTarjetaAdquisionDatos", "actionPlanta",
                                 "actionIconProduccion", "actionIconInfo", "|"}));
    // The menu bar holds the Faults menu alone.
    QCOMPARE(principal->menuBar()->actions().size(), 1);
    QCOMPARE(principal->menuBar()->actions().constFirst()->text(), QString("Fallos"));

    auto* fondo = principal->findChild<QLabel*>("img_blackground");
    // The label starts left of and above the form and is larger than the window, and its contents
    // are not scaled. The picture is thus shown at its own size and cropped, which
    // imagenesDelFormulario relies on when it cuts out the visible part.
    QCOMPARE(fondo->geometry(), QRect(-110, -40, 1391, 751));
    QVERIFY(!fondo->pixmap().isNull());
    QVERIFY(!fondo->hasScaledContents());
    QVERIFY(!principal->findChild<QLabel*>("img_logo")->pixmap().isNull());
    for (const char* b : {"btMarcha", "btParo", "btModo"}) {
        QCOMPARE(boton(b)->iconSize(), QSize(64, 64));
        QVERIFY(boton(b)->text().isEmpty());
    }
    QCOMPARE(principal->findChild<QLabel*>("lb_Paro_2")->text(), QString("AUTO    MANU"));
    QVERIFY(!principal->findChild<QLabel*>("lb_Paro_2")->font().bold());
    QVERIFY(principal->findChild<QGroupBox*>("gbControl")->font().bold());
    QCOMPARE(principal->findChild<QWidget*>("gvVista")->geometry(), QRect(10, 20, 951, 421));
}

// The form's rich text leaves one empty paragraph in MS Shell Dlg 2, 8 pt,
// normal weight; the start-up line fills it in the log's own colour.
void TstMainWindow::registroInicial()
{
    QTextEdit* log = registro();
    QVERIFY(log->isEnabled());
    QVERIFY(!log->isReadOnly());
    const QTextBlock primera = log->document()->firstBlock();
    QCOMPARE(primera.text(), QString("Inicio aplicación ziral 2.0"));
    // This is the format stored with the paragraph, which comes from the form. The cursor further
    // down reads the format of the characters written into it, so the two can differ.
    const QTextCharFormat parrafo = primera.charFormat();
    QCOMPARE(parrafo.fontFamilies().toStringList(), QStringList{"MS Shell Dlg 2"});
    QCOMPARE(parrafo.fontPointSize(), 8.0);
    QCOMPARE(parrafo.fontWeight(), int(QFont::Normal));
    QTextCursor cursor(primera);
    cursor.movePosition(QTextCursor::EndOfBlock);
    // The property must be absent, not merely black: without it the text takes its colour from the
    // palette, whose values are checked next.
    QVERIFY(!cursor.charFormat().hasProperty(QTextFormat::ForegroundBrush));

    const QPalette p = log->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(p.color(g, QPalette::Text), QColor(0, 0, 0));
        QCOMPARE(p.color(g, QPalette::Base), QColor(255, 255, 255));
    }
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Text), QColor(120, 120, 120));
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Base), QColor(240, 240, 240));
}

// Every placed widget but the counter row: class, parent, geometry, text
// (null: a widget without one) and font ("": not checked).
void TstMainWindow::widgets_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("padre");
    QTest::addColumn<QRect>("geometria");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("fuente");

    // Null and empty differ here. A null text makes widgets skip the comparison, as for a graphics
    // view; an empty but non-null one is compared, so a button that gained a caption would fail.
    const QString sin_texto, vacio(""), negrita("Calibri 10 bold"), normal("Calibri 10 normal");
    // The row's tag doubles as the widget's object name: widgets looks the widget up by the
    // current tag, so a tag cannot be reworded freely.
    auto fila = [](const char* nombre, const char* clase, const char* padre, QRect g, QString texto,
                   QString fuente) {
        QTest::newRow(nombre) << QString(clase) << QString(padre) << g << texto << fuente;
    };
    fila("gbControl", "QGroupBox", "centralwidget", {990, 110, 281, 151}, "Control", negrita);
    fila("gb_Supervisor", "QGroupBox", "centralwidget", {10, 110, 971, 551}, "Supervisión", negrita);
    fila("img_logo", "QLabel", "centralwidget", {1050, 550, 221, 111}, vacio, "");
    fila("img_blackground", "QLabel", "centralwidget", {-110, -40, 1391, 751}, vacio, "");
    fila("gb_Mensajes", "QGroupBox", "centralwidget", {10, 10, 971, 91}, "Mensajes", negrita);
    fila("graphicsView", "QGraphicsView", "gbControl", {20, 30, 71, 101}, sin_texto, negrita);
    fila("graphicsView_2", "QGraphicsView", "gbControl", {90, 30, 71, 101}, sin_texto, negrita);
    fila("graphicsView_3", "QGraphicsView", "gbControl", {160, 30, 101, 33}, sin_texto, negrita);
    fila("btMarcha", "QPushButton", "gbControl", {20, 60, 71, 71}, vacio, negrita);
    fila("btParo", "QPushButton", "gbControl", {90, 60, 71, 71}, vacio, negrita);
    fila("btModo", "QPushButton", "gbControl", {175, 60, 71, 71}, vacio, negrita);
    fila("lb_Marcha", "QLabel", "gbControl", {30, 40, 51, 16}, "MARCHA", normal);
    fila("lb_Paro", "QLabel", "gbControl", {110, 40, 51, 16}, "PARO", normal);
    fila("lb_Paro_2", "QLabel", "gbControl", {170, 40, 91, 16}, "AUTO    MANU", normal);
    fila("gvVista", "QGraphicsView", "gb_Supervisor", {10, 20, 951, 421}, sin_texto, negrita);
    fila("label", "QLabel", "gb_Supervisor", {40, 50, 381, 16},
         "MAQUINA CLASIFICADO Y APILADO AZULEJOS (RIDAV VA05)", negrita);
    fila("lbFC1", "QLabel", "gb_Supervisor", {180, 130, 46, 13}, "FC1", negrita);
    fila("lbFC1_2", "QLabel", "gb_Supervisor", {230, 130, 46, 13}, "FC2", negrita);
    fila("txtEditMensajes", "QTextEdit", "gb_Mensajes", {10, 20, 951, 61}, sin_texto, negrita);
}

void TstMainWindow::widgets()
{
    QFETCH(QString, clase);
    QFETCH(QString, padre);
    QFETCH(QRect, geometria);
    QFETCH(QString, texto);
    QFETCH(QString, fuente);

    auto* w = principal->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    QCOMPARE(QString(w->metaObject()->className()), clase);
    QCOMPARE(w->parentWidget()->objectName(), padre);
    QCOMPARE(w->geometry(), geometria);
    if (!texto.isNull()) {
        // Stays null for a class that has no branch below. Null and empty strings compare equal,
        // so such a widget passes against an empty expected text but fails against any real one.
        QString visto;
        if (auto* g = qobject_cast<QGroupBox*>(w))
            visto = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w))
            visto = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            visto = b->text();
        QCOMPARE(visto, texto);
    }
    if (!fuente.isEmpty()) {
        const QFont f = w->font();
        // The first two places are filled and %3 is left open for the weight on the next line,
        // which gives for example "Calibri 10 bold", the form used in the table.
        const QString descrita = QString("%1 %2 %3").arg(f.family()).arg(f.pointSize());
        QCOMPARE(descrita.arg(f.bold() ? "bold" : "normal"), fuente);
    }
}

void TstMainWindow::acciones_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("ayuda");
    // Whether the action is enabled as the form leaves it, before Start; no row here triggers
    // anything.
    QTest::addColumn<bool>("activa");

    QTest::newRow("Config") << "actionIconConfig" << "iconConfig" << "Configuración" << true;
    QTest::newRow("Tarjeta") << "actionIconTarjetaAdquisionDatos" << "IconTarjetaAdquisionDatos"
                             << "Tarjeta adquisición de datos" << false;
    QTest::newRow("Salir") << "actionIconSalir" << "iconSalir" << "Salir" << true;
    QTest::newRow("Info") << "actionIconInfo" << "iconInfo" << "acerca de ziral 2.0" << true;
    QTest::newRow("Produccion") << "actionIconProduccion" << "iconProduccion" << "Producción" << true;
    QTest::newRow("Start") << "actionIconStart" << "iconStart" << "Start" << true;
    QTest::newRow("Stop") << "actionIconStop" << "iconStop" << "Stop" << false;
    QTest::newRow("LED") << "actionIconLED" << "iconLED" << "iconLED" << false; // no tooltip of its own
}

void TstMainWindow::acciones()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(QString, ayuda);
    QFETCH(bool, activa);
    // The helper takes a plain char pointer. The temporary bytes behind qPrintable live until the
    // end of this statement, which is long enough for the lookup.
    QAction* a = accion(qPrintable(nombre));
    QVERIFY(a);
    QCOMPARE(a->text(), texto);
    QCOMPARE(a->toolTip(), ayuda);
    QCOMPARE(a->isEnabled(), activa);
    QVERIFY(!a->icon().isNull());
}

// The form's own pictures come from the bundle, each where it belongs.
void TstMainWindow::imagenesDelFormulario_data()
{
    QTest::addColumn<QString>("fichero");

    // The one tag that is not looked up by name: it selects the window's own icon. The other tags
    // are object names, tried as an action, then as a button, then as a label.
    QTest::newRow("MainWindow") << "ziral2.0_ventana.png";
    QTest::newRow("actionIconConfig") << "icon_settings.png";
    QTest::newRow("actionIconTarjetaAdquisionDatos") << "NI-DAQmx.png";
    QTest::newRow("actionIconSalir") << "icon_exit.png";
    QTest::newRow("actionIconInfo") << "icon_info.png";
    QTest::newRow("actionIconProduccion") << "icon_produccion.png";
    QTest::newRow("actionIconStart") << "icon_start.png";
    QTest::newRow("actionIconStop") << "icon_stop.png";
    QTest::newRow("actionIconLED") << "led_gris.png";
    QTest::newRow("btMarcha") << "button_green.png";
    QTest::newRow("btParo") << "button_red.png";
    QTest::newRow("btModo") << "selector_0.png";
    QTest::newRow("img_logo") << "ziral2.0_.png";
    QTest::newRow("img_blackground") << "blackground.jpg";
}

void TstMainWindow::imagenesDelFormulario()
{
    QFETCH(QString, fichero);
    const QString paquete = ":/img/" + fichero;
    const QString nombre = QString::fromLatin1(QTest::currentDataTag());
    // Both sides are drawn at the same 32 x 32 size before comparison, so equal pictures give
    // equal pixels whichever sizes their icons hold.
    auto imagen = [](const QIcon& i) { return i.pixmap(QSize(32, 32)).toImage(); };
    // A button's or a bar's icon keeps its picture at most 128 pixels a
    // side, the largest this window draws one: the picture as an icon of
    // that size, or the picture itself when it is no larger.
    auto icono = [&paquete] {
        // Builds the expected icon the same way as the rule above. A picture of 200 x 100 exceeds
        // the limit by its width alone and is reduced; one of 128 x 128 is kept as it is, since
        // the limit is included.
        const QIcon entero(paquete);
        const QSize tamano = QImage(paquete).size();
        return tamano.width() > 128 || tamano.height() > 128 ? QIcon(entero.pixmap(QSize(128, 128))) : entero;
    };
    // A failed check in here returns from the lambda and not from the test. The test is already
    // marked as failed by then, and the picture comparison still runs and reports its own result.
    auto acotado = [](const QIcon& i) {
        for (const QSize& t : i.availableSizes())
            QVERIFY2(t.width() <= 128 && t.height() <= 128, qPrintable(QStringLiteral("%1 x %2").arg(t.width()).arg(t.height())));
    };

    QImage vista, esperada;
    if (nombre == "MainWindow") {
        vista = imagen(principal->windowIcon());
        esperada = imagen(QIcon(paquete));
    } else if (auto* a = accion(qPrintable(nombre))) {
        acotado(a->icon());
        vista = imagen(a->icon());
        esperada = imagen(icono());
    } else if (auto* b = boton(qPrintable(nombre))) {
        acotado(b->icon());
        vista = imagen(b->icon());
        esperada = imagen(icono());
    } else if (auto* l = principal->findChild<QLabel*>(nombre)) {
        // Labels are compared at full size, not through an icon. The background's cut has the size
        // of its label, 1391 x 751, and starts at row 225, so its last row is 225 + 751 - 1 = 975.
        vista = l->pixmap().toImage();
        esperada = QPixmap(paquete).toImage();
        // The background is decoded only where its label shows it: rows 225
        // to 975, the part a label given the whole picture shows.
        if (nombre == "img_blackground")
            esperada = esperada.copy(QRect(0, 225, 1391, 751));
    }
    // Needed before the comparison: two null images are equal, so a picture missing from the
    // bundle, or a tag that matches no widget, could otherwise pass.
    QVERIFY(!esperada.isNull());
    QCOMPARE(vista, esperada);
}

// Children lists are kept in stacking order, bottom first.
void TstMainWindow::apilado()
{
    // Takes the direct children and drops those that are not widgets, such as layouts, because
    // these have no place in the stacking order.
    auto nombres = [](const char* padre) {
        QStringList n;
        for (QObject* hijo : principal->findChild<QWidget*>(padre)->children())
            if (hijo->isWidgetType())
                n << hijo->objectName();
        return n;
    };
    // The background has to come first. Any widget listed before it would be drawn underneath and
    // hidden where the two overlap.
    QCOMPARE(nombres("centralwidget"),
             (QStringList{"img_blackground", "gbControl", "gb_Supervisor", "img_logo", "gb_Mensajes"}));
    QCOMPARE(nombres("gbControl"), (QStringList{"graphicsView_3", "graphicsView_2", "graphicsView", "btMarcha",
                                                "btParo", "lb_Marcha", "lb_Paro", "btModo", "lb_Paro_2"}));
    // The view at the bottom, the rest above it in the form's order.
    QCOMPARE(nombres("gb_Supervisor"),
             (QStringList{"gvVista", "lcdCNT2", "lcdCNT3", "lcdCNT4", "lcdCNT5", "lcdCNT6", "label",
                          "lcdCNT1", "label_2", "label_9", "label_3", "label_1", "label_4",
                          "label_5", "label_10", "label_6", "label_7", "label_11", "label_8",
                          "label_12", "lcdPRIMERA", "lcdSEGUNDA", "lcdTERCERA", "lcdDESCARTE",
                          "lcdTOTAL", "lbFC1", "lbFC1_2"}));
    QCOMPARE(nombres("gb_Mensajes"), QStringList{"txtEditMensajes"});
}

// Fixed label widths: every caption must fit in the form's font (Calibri, or
// its metric twin Carlito).
void TstMainWindow::rotulosCaben()
{
    // The search goes through all levels, so it takes in the status bar's labels as well as those
    // on the form. Picture labels have no text and are skipped.
    for (QLabel* lb : principal->findChildren<QLabel*>()) {
        if (lb->text().isEmpty())
            continue;
        QVERIFY2(lb->fontMetrics().horizontalAdvance(lb->text()) <= lb->width(), qPrintable(lb->text()));
    }
}

// The counter row: caption, display, digits, and their palettes. paleta: 0
// window text and text, 1 window text only, 2 also base and window white.
void TstMainWindow::contadores_data()
{
    QTest::addColumn<QString>("rotulo");
    QTest::addColumn<QRect>("geometria_rotulo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("lcd"); // empty: a caption without a display
    QTest::addColumn<QRect>("geometria");
    QTest::addColumn<int>("cifras");
    QTest::addColumn<int>("paleta");

    // The caption's object name is the row's tag. The stacker displays have 2 digits and the class
    // and total displays 6; a caption without a display passes an empty name and unused values.
    auto fila = [](const char* rotulo, QRect gr, const char* texto, const char* lcd, QRect g,
                   int cifras, int paleta) {
        QTest::newRow(rotulo) << QString(rotulo) << gr << QString(texto) << QString(lcd) << g
                              << cifras << paleta;
    };
    fila("label_9", {30, 500, 71, 16}, "azulejos", "", {}, 0, 0);
    fila("label_2", {90, 480, 71, 16}, "apilador 1", "lcdCNT1", {90, 500, 51, 31}, 2, 2);
    fila("label_3", {160, 480, 71, 16}, "apilador 2", "lcdCNT2", {160, 500, 51, 31}, 2, 0);
    fila("label_1", {230, 480, 71, 16}, "PRIMERA", "lcdPRIMERA", {230, 500, 51, 31}, 6, 0);
    fila("label_4", {330, 480, 71, 16}, "apilador 3", "lcdCNT3", {330, 500, 51, 31}, 2, 0);
    fila("label_5", {400, 480, 71, 16}, "apilador 4", "lcdCNT4", {400, 500, 51, 31}, 2, 0);
    fila("label_10", {470, 480, 71, 16}, "SEGUNDA", "lcdSEGUNDA", {470, 500, 51, 31}, 6, 0);
    fila("label_6", {580, 480, 71, 16}, "apilador 5", "lcdCNT5", {580, 500, 51, 31}, 2, 0);
    // A display is not placed exactly under its caption in every row: this one is 10 pixels to the
    // right, DESCARTE 5 to the right and TOTAL 7 to the left. Hence the two separate rectangles.
    fila("label_7", {650, 480, 71, 16}, "apilador 6", "lcdCNT6", {660, 500, 51, 31}, 2, 1);
    fila("label_11", {720, 480, 71, 16}, "TERCERA", "lcdTERCERA", {720, 500, 51, 31}, 6, 0);
    fila("label_8", {800, 480, 71, 16}, "DESCARTE", "lcdDESCARTE", {805, 500, 51, 31}, 6, 0);
    fila("label_12", {900, 480, 51, 16}, "TOTAL", "lcdTOTAL", {893, 500, 51, 31}, 6, 0);
}

void TstMainWindow::contadores()
{
    QFETCH(QString, rotulo);
    QFETCH(QRect, geometria_rotulo);
    QFETCH(QString, texto);
    QFETCH(QString, lcd);
    QFETCH(QRect, geometria);
    QFETCH(int, cifras);
    QFETCH(int, paleta);

    const QColor blanco(255, 255, 255), amarillo(255, 255, 0), gris(120, 120, 120);
    const QPalette::ColorGroup vivos[] = {QPalette::Active, QPalette::Inactive};

    auto* l = principal->findChild<QLabel*>(rotulo);
    QVERIFY(l);
    QCOMPARE(l->parentWidget()->objectName(), QString("gb_Supervisor"));
    QCOMPARE(l->geometry(), geometria_rotulo);
    QCOMPARE(l->text(), texto);
    QCOMPARE(l->font().family(), QString("Calibri"));
    QCOMPARE(l->font().pointSize(), 10);
    QVERIFY(l->font().bold());
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text}) {
        for (QPalette::ColorGroup g : vivos)
            QCOMPARE(l->palette().color(g, r), blanco);
        QCOMPARE(l->palette().color(QPalette::Disabled, r), gris);
    }
    // The caption checks above apply to all rows; label_9 has no display and stops here.
    if (lcd.isEmpty())
        return;

    auto* d = principal->findChild<QLCDNumber*>(lcd);
    QVERIFY(d);
    QCOMPARE(d->parentWidget()->objectName(), QString("gb_Supervisor"));
    QCOMPARE(d->geometry(), geometria);
    QCOMPARE(d->digitCount(), cifras);
    QCOMPARE(d->intValue(), 0);
    const QPalette p = d->palette();
    // The palette the application gives this class of widget. Roles the form leaves alone are
    // compared with it, not with fixed colours, so the test does not depend on the desktop's
    // style.
    const QPalette propia = QApplication::palette(d);
    for (QPalette::ColorGroup g : vivos)
        QCOMPARE(p.color(g, QPalette::WindowText), blanco);
    QCOMPARE(p.color(QPalette::Disabled, QPalette::WindowText), gris);
    for (QPalette::ColorGroup g : vivos)
        QCOMPARE(p.color(g, QPalette::Text),
                 paleta == 1 ? propia.color(g, QPalette::Text) : amarillo);
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Text),
             paleta == 1 ? propia.color(QPalette::Disabled, QPalette::Text) : gris);
    // The disabled group is included this time: with paleta 2 the background is white there too,
    // while the text colours turn grey when disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole r : {QPalette::Base, QPalette::Window})
            QCOMPARE(p.color(g, r), paleta == 2 ? blanco : propia.color(g, r));
    }
}

// Before the first Start no stage is marked: the scans run on the real timer
// and refresh the faces, but start no motor, even with the commands set to
// run the line.
void TstMainWindow::scanAntesDeStart()
{
    // Declared first so that the face pictures are there for the scans below and stay until the
    // test ends.
    CarpetaImgPrueba img;
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    datos_almacenar_modo(MANU);
    // These two waits come before the motor checks on purpose. The new faces show that scans have
    // read the changed store; without them the motors could be found off merely because no scan
    // had run yet.
    QTRY_VERIFY(CarpetaImgPrueba::muestra(boton("btModo")->icon(), "selector_1.png"));
    QTRY_VERIFY(CarpetaImgPrueba::muestra(boton("btMarcha")->icon(), "button_green2.png"));

    QCOMPARE(datos_consultar_motor1(), M1_OFF);
    QCOMPARE(datos_consultar_motor2(), M2_OFF);
    QCOMPARE(datos_consultar_etapa_M1(), 0);
    QCOMPARE(datos_consultar_etapa_M2(), 0);
    // Goes through all stages, the initial ones included: they are not marked until the first
    // Start either.
    for (const Etapa& e : etapas)
        QCOMPARE(*e.marca, int(ETP_NO_MARCADA));
}

void TstMainWindow::botonesDesactivadosAntesDeStart()
{
    // The presses go to disabled buttons, and Stop is disabled too. The checks after them show
    // that nothing reached the store and that no line was added to the log.
    for (const char* b : {"btMarcha", "btParo", "btModo"})
        ventanas_pulsar(principal, b);
    ventanas_accion("actionIconStop");
    QCOMPARE(datos_consultar_marcha(), MARCHA_OFF);
    QCOMPARE(datos_consultar_paro(), PARO_ON);
    QCOMPARE(datos_consultar_modo(), AUTO);
    QCOMPARE(lineas_registro(), 1);
}

// The command table: four states of (marcha, paro) times the two buttons.
void TstMainWindow::ordenes_data()
{
    QTest::addColumn<int>("marcha");
    QTest::addColumn<int>("paro");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("marcha_despues");
    QTest::addColumn<int>("paro_despues");
    QTest::addColumn<QString>("mensaje"); // empty: nothing logged
    QTest::addColumn<Qt::GlobalColor>("color");
    QTest::addColumn<QString>("lampara"); // empty: lamp left grey

    const QString nada;
    // In this table PARO flips its own state in all four cases. MARCHA flips its own too, except
    // when the line is off and PARO is on, where it is refused. A line is logged when either turns
    // ON and when MARCHA is refused; turning one OFF is silent.
    QTest::newRow("OFF,ON PARO") << int(MARCHA_OFF) << int(PARO_ON) << "btParo" << int(MARCHA_OFF)
                                 << int(PARO_OFF) << nada << Qt::black << nada;
    QTest::newRow("OFF,ON MARCHA") << int(MARCHA_OFF) << int(PARO_ON) << "btMarcha" << int(MARCHA_OFF)
                                   << int(PARO_ON) << "MARCHA ignorado: PARO está pulsado"
                                   << Qt::darkYellow << nada;
    QTest::newRow("OFF,OFF PARO") << int(MARCHA_OFF) << int(PARO_OFF) << "btParo" << int(MARCHA_OFF)
                                  << int(PARO_ON) << "¡Proceso PARADO!" << Qt::red << "led_rojo.png";
    QTest::newRow("OFF,OFF MARCHA") << int(MARCHA_OFF) << int(PARO_OFF) << "btMarcha" << int(MARCHA_ON)
                                    << int(PARO_OFF) << "¡Proceso en MARCHA!" << Qt::green
                                    << "led_verde.png";
    // PARO leaves MARCHA at ON. Pressing PARO again, as in the row "ON,ON PARO", leads back to
    // ON,OFF, so no new press on MARCHA is needed.
    QTest::newRow("ON,OFF PARO") << int(MARCHA_ON) << int(PARO_OFF) << "btParo" << int(MARCHA_ON)
                                 << int(PARO_ON) << "¡Proceso PARADO!" << Qt::red << "led_rojo.png";
    QTest::newRow("ON,OFF MARCHA") << int(MARCHA_ON) << int(PARO_OFF) << "btMarcha" << int(MARCHA_OFF)
                                   << int(PARO_OFF) << nada << Qt::black << nada;
    QTest::newRow("ON,ON PARO") << int(MARCHA_ON) << int(PARO_ON) << "btParo" << int(MARCHA_ON)
                                << int(PARO_OFF) << nada << Qt::black << nada;
    QTest::newRow("ON,ON MARCHA") << int(MARCHA_ON) << int(PARO_ON) << "btMarcha" << int(MARCHA_OFF)
                                  << int(PARO_ON) << nada << Qt::black << nada;
}

void TstMainWindow::ordenes()
{
    QFETCH(int, marcha);
    QFETCH(int, paro);
    QFETCH(QString, boton);
    QFETCH(int, marcha_despues);
    QFETCH(int, paro_despues);
    QFETCH(QString, mensaje);
    QFETCH(Qt::GlobalColor, color);
    QFETCH(QString, lampara);

    CarpetaImgPrueba img;
    // Without this a scan could fall between setting the state and checking it. Only the press
    // itself should account for the differences measured below.
    ventanas_parar_timers();
    ventanas_accion("actionIconStart");
    // Set after Start, so the row's state is the last thing written before the press. The leading
    // colons are needed because the local variables have the same names as the enum types.
    datos_almacenar_marcha(static_cast<::marcha>(marcha));
    datos_almacenar_paro(static_cast<::paro>(paro));
    // Taken after Start and not before it, because Start logs a line of its own and sets the log's
    // colour and these must not count as effects of the press.
    const int lineas = lineas_registro();
    const QImage lampara_antes = accion("actionIconLED")->icon().pixmap(QSize(32, 32)).toImage();
    const QColor color_antes = registro()->textColor();

    ventanas_pulsar(principal, qPrintable(boton));

    QCOMPARE(int(datos_consultar_marcha()), marcha_despues);
    QCOMPARE(int(datos_consultar_paro()), paro_despues);
    const QIcon lamp = accion("actionIconLED")->icon();
    if (mensaje.isEmpty()) {
        QCOMPARE(lineas_registro(), lineas);
        QCOMPARE(registro()->textColor(), color_antes);
        QCOMPARE(lamp.pixmap(QSize(32, 32)).toImage(), lampara_antes);
    } else {
        QCOMPARE(lineas_registro(), lineas + 1);
        QCOMPARE(ultima_linea(), mensaje);
        QCOMPARE(color_ultima_linea(), QColor(color));
        QCOMPARE(registro()->textColor(), QColor(color)); // left in force
        if (lampara.isEmpty())
            QCOMPARE(lamp.pixmap(QSize(32, 32)).toImage(), lampara_antes);
        else
            QVERIFY(CarpetaImgPrueba::muestra(lamp, qPrintable(lampara)));
    }
    QCOMPARE(datos_consultar_modo(), AUTO);
}

void TstMainWindow::selector()
{
    ventanas_accion("actionIconStart");
    QAction* tarjeta = accion("actionIconTarjetaAdquisionDatos");

    // The first press goes from AUTO to MANU and the second one back. The card action follows the
    // mode: enabled in MANU, disabled again in AUTO.
    ventanas_pulsar(principal, "btModo");
    QCOMPARE(datos_consultar_modo(), MANU);
    QCOMPARE(ultima_linea(), QString("Modo funcionamiento proceso: MANUAL"));
    QCOMPARE(color_ultima_linea(), QColor(Qt::blue));
    QVERIFY(tarjeta->isEnabled());

    ventanas_pulsar(principal, "btModo");
    QCOMPARE(datos_consultar_modo(), AUTO);
    QCOMPARE(ultima_linea(), QString("Modo funcionamiento proceso: AUTO"));
    QCOMPARE(color_ultima_linea(), QColor(Qt::blue));
    QVERIFY(!tarjeta->isEnabled());

    QCOMPARE(datos_consultar_marcha(), MARCHA_OFF);
    QCOMPARE(datos_consultar_paro(), PARO_ON);
}

void TstMainWindow::accionTarjeta()
{
    ventanas_accion("actionIconStart");
    // The card action is disabled in AUTO, so the selector has to be turned before the action can
    // open the panel.
    ventanas_pulsar(principal, "btModo");
    QVERIFY(td->isHidden());
    ventanas_accion("actionIconTarjetaAdquisionDatos");
    QVERIFY(td->isVisible());
    QVERIFY(config->isHidden());

    ventanas_accion("actionIconConfig");
    QVERIFY(config->isVisible());
}

// The program makes the configuration and the DAQ card panel the first time
// they are asked for; the panel shows its lines at once, not at its first
// refresh 200 ms later.
void TstMainWindow::ventanasAlPedirlas()
{
    // Brings about the state before either window has been asked for. The pointers must be cleared
    // as well as deleted, because both the program and the checks below tell an unmade window by
    // its null pointer.
    delete td;
    td = nullptr;
    delete config;
    config = nullptr;
    ventanas_accion("actionIconStart");
    ventanas_pulsar(principal, "btModo");
    datos_almacenar_sensor_calidad(SENSOR_ON);  // line P0.0: its form shows it off
    ventanas_accion("actionIconTarjetaAdquisionDatos");
    QVERIFY(td);
    QVERIFY(td->isVisible());
    const auto* linea = td->findChild<QPushButton*>(QStringLiteral("pbP00"));
    QVERIFY(linea);
    // The cache key identifies an icon's contents, and copies share it. Equal keys mean the button
    // holds the icon the cache gives for that path, not just one that looks alike.
    QCOMPARE(linea->icon().cacheKey(), cache_imagenes_cargar_icono(QStringLiteral("./img/led_verde.png")).cacheKey());
    // Opening the card panel must not make the configuration too; each window is made by its own
    // action.
    QVERIFY(!config);
    ventanas_accion("actionIconConfig");
    QVERIFY(config);
    QVERIFY(config->isVisible());
    TarjetaDatos* const panel = td;
    ventanas_accion("actionIconTarjetaAdquisionDatos");  // the same panel again
    QCOMPARE(td, panel);
}

// Controls: Start, Stop, LED, DAQ card action, MARCHA, PARO, selector.
void TstMainWindow::habilitacion_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QString>("activos"); // one 1/0 per control

    QTest::newRow("form") << QStringList{} << "1000000";
    // Read against the order above: Start off, Stop and LED on, card action off because the mode
    // is AUTO, and the three operator buttons on.
    QTest::newRow("Start") << QStringList{"start"} << "0110111";
    QTest::newRow("Start MANU") << QStringList{"start", "modo"} << "0111111";
    QTest::newRow("Start MANU AUTO") << QStringList{"start", "modo", "modo"} << "0110111";
    QTest::newRow("Start Stop") << QStringList{"start", "stop"} << "1000000";
    QTest::newRow("Stop in MANU") << QStringList{"start", "modo", "stop"} << "1000000";
    // Start leaves the card action disabled although the store still holds MANU. In the next row
    // the two presses go to AUTO and back to MANU, and it is that second change which enables the
    // action.
    QTest::newRow("Start after Stop in MANU") << QStringList{"start", "modo", "stop", "start"} << "0110111";
    QTest::newRow("AUTO and MANU again") << QStringList{"start", "modo", "stop", "start", "modo", "modo"}
                                         << "0111111";
}

void TstMainWindow::habilitacion()
{
    QFETCH(QStringList, pasos);
    QFETCH(QString, activos);

    // A word other than start or stop is taken as a press on the selector, so a misspelt step
    // would turn the mode instead of failing.
    for (const QString& paso : pasos) {
        if (paso == "start")
            ventanas_accion("actionIconStart");
        else if (paso == "stop")
            ventanas_accion("actionIconStop");
        else
            ventanas_pulsar(principal, "btModo");
    }

    // The order here must match the order of digits in the table's strings, since the comparison
    // below is by position.
    const bool controles[] = {
        accion("actionIconStart")->isEnabled(),
        accion("actionIconStop")->isEnabled(),
        accion("actionIconLED")->isEnabled(),
        accion("actionIconTarjetaAdquisionDatos")->isEnabled(),
        boton("btMarcha")->isEnabled(),
        boton("btParo")->isEnabled(),
        boton("btModo")->isEnabled(),
    };
    QString visto;
    for (bool activo : controles)
        visto += activo ? '1' : '0';
    QCOMPARE(visto, activos);
}

void TstMainWindow::stopStartConservaElAlmacen()
{
    ventanas_parar_timers();
    ventanas_arrancar_linea();
    ventanas_pulsar(principal, "btModo");
    ventanas_scan();
    QCOMPARE(datos_consultar_etapa_M1(), 1);
    QCOMPARE(E1, int(ETP_MARCADA));
    // Values the panel would not reach after one scan, so finding 7 and 33 again after Stop and
    // Start shows that they were kept and not worked out anew.
    datos_almacenar_cnt3(7);
    datos_almacenar_etapa_APL3(33);

    ventanas_accion("actionIconStop");
    QCOMPARE(ultima_linea(), QString("simulación proceso... STOP!"));
    QCOMPARE(color_ultima_linea(), QColor(Qt::red));
    QCOMPARE(ventanas_elementos().txt_calidad->toPlainText(), QString("Calidad azulejo: ..."));

    ventanas_accion("actionIconStart");
    QCOMPARE(ultima_linea(), QString("START! simulación proceso..."));
    QCOMPARE(color_ultima_linea(), QColor(Qt::green));
    // Blocks are numbered from 0, so the last of 5 lines is number 3 + 1 and the one before it 5 -
    // 2 = 3. Start must add its line after that of Stop, not replace it.
    QCOMPARE(registro()->document()->findBlockByNumber(lineas_registro() - 2).text(),
             QString("simulación proceso... STOP!"));

    QCOMPARE(datos_consultar_marcha(), MARCHA_ON);
    QCOMPARE(datos_consultar_paro(), PARO_OFF);
    QCOMPARE(datos_consultar_modo(), MANU);
    QCOMPARE(datos_consultar_motor1(), M1_ON);
    QCOMPARE(datos_consultar_cnt3(), 7);
    QCOMPARE(datos_consultar_etapa_M1(), 1);
    QCOMPARE(datos_consultar_etapa_APL3(), 33);
    // Start puts the marks back to the initial stages, so E1, marked before Stop, is now unmarked.
    // The store still gives stage 1 for M1: the stage numbers in the store and the marks are
    // separate records, and Start resets just the marks.
    for (const Etapa& e : etapas)
        QCOMPARE(*e.marca, int(es_inicial(e.numero) ? ETP_MARCADA : ETP_NO_MARCADA));
}

// Stop only takes the controls from the operator: the scan timer and the
// charts go on over the store.
void TstMainWindow::stopNoParaElCiclo()
{
    ventanas_parar_timers();
    ventanas_arrancar_linea();
    // With the timer stopped, one scan by hand brings the infeed chart to stage 1 at a known
    // moment. The timer is started again afterwards, so that Stop acts on a running cycle.
    ventanas_scan();
    QCOMPARE(datos_consultar_etapa_M1(), 1);
    ventanas_temporizador()->start();

    ventanas_accion("actionIconStop");
    QVERIFY(ventanas_temporizador()->isActive());
    QCOMPARE(datos_consultar_etapa_M1(), 1);
    QCOMPARE(datos_consultar_motor1(), M1_ON);

    // The chart moving to stage 2 and back to 1 is the proof that scans go on after Stop; an
    // active timer alone would not show that the charts are still worked through.
    datos_almacenar_sensor_calidad(SENSOR_ON);
    QTRY_COMPARE(datos_consultar_etapa_M1(), 2);
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    QTRY_COMPARE(datos_consultar_etapa_M1(), 1);
}

// One call is one whole scan: the controller, then the faces.
void TstMainWindow::scanEnUnaLlamada()
{
    CarpetaImgPrueba img;
    ventanas_parar_timers();
    ventanas_arrancar_linea();
    // The commands write to the store but start no motor. The motor changes in the scan below,
    // which is what makes the next check meaningful.
    QCOMPARE(datos_consultar_motor1(), M1_OFF);
    ventanas_scan();
    QCOMPARE(datos_consultar_motor1(), M1_ON);
    QCOMPARE(datos_consultar_etapa_M1(), 1);
    QVERIFY(CarpetaImgPrueba::muestra(boton("btMarcha")->icon(), "button_green2.png"));
    QVERIFY(CarpetaImgPrueba::muestra(boton("btParo")->icon(), "button_red.png"));
}

// Within one scan the controller runs first, the quality simulation next and
// the view last: the motor text shows the motor started in that scan, and the
// tile drawn at the inspection point already takes its first step.
void TstMainWindow::ordenDelScan()
{
    CarpetaImgPrueba img;
    ventanas_parar_timers();
    // A scan with the line still off gives the starting point: the motor text is hidden, so its
    // appearance below must come from the next scan.
    ventanas_scan();
    QVERIFY(!ventanas_elementos().txt_motor1->isVisible());

    ventanas_arrancar_linea();
    ventanas_scan();
    QCOMPARE(datos_consultar_motor1(), M1_ON);
    // If the view ran ahead of the controller, it would still see the motor off in this scan and
    // the text would appear one scan late.
    QVERIFY(ventanas_elementos().txt_motor1->isVisible());

    datos_almacenar_sensor_calidad(SENSOR_ON);
    ventanas_scan();
    QCOMPARE(datos_consultar_etapa_M1(), 2);
    // Stage 2 was reached in this same scan, and the animation already counts one step and has
    // moved one unit. A change in the order of the scan's parts would show here.
    QCOMPARE(ventanas_animacion().mov_azulejo, 1);
    QCOMPARE(ventanas_animacion().Xazulejo, 1);
}

// The line run by the operator on the real timers: the quality sensor played
// on the DAQ card panel holds the infeed chart at the inspection point.
void TstMainWindow::cicloConTimer()
{
    ventanas_arrancar_linea();
    // The line has been told to run but no scan is forced, so the test waits; the macro polls for
    // up to 5 seconds, many times the 100 ms period.
    QTRY_COMPARE(datos_consultar_motor1(), M1_ON);
    QTRY_COMPARE(datos_consultar_etapa_M1(), 1);

    ventanas_pulsar(principal, "btModo");
    ventanas_accion("actionIconTarjetaAdquisionDatos");
    QVERIFY(td->isVisible());

    // The button on the card panel works as a switch: this press turns the quality sensor on, and
    // the same press further down turns it off again.
    ventanas_pulsar(td, "pbP00");
    QCOMPARE(datos_consultar_sensor_calidad(), SENSOR_ON);
    QTRY_COMPARE(datos_consultar_etapa_M1(), 2);
    ventanas_pulsar(td, "pbP00");
    QCOMPARE(datos_consultar_sensor_calidad(), SENSOR_OFF);
    QTRY_COMPARE(datos_consultar_etapa_M1(), 1);
    QCOMPARE(datos_consultar_motor1(), M1_ON);
}

void TstMainWindow::carasDeLosBotones_data()
{
    QTest::addColumn<int>("marcha");
    QTest::addColumn<int>("paro");
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("cara_marcha");
    QTest::addColumn<QString>("cara_paro");
    QTest::addColumn<QString>("cara_modo");

    // The faces ending in 2 are those of an ON state. At start-up PARO is ON and shows
    // button_red2, while MARCHA is OFF and shows the plain green one; selector_0 stands for AUTO
    // and selector_1 for MANU.
    QTest::newRow("start-up") << int(MARCHA_OFF) << int(PARO_ON) << int(AUTO) << "button_green.png"
                              << "button_red2.png" << "selector_0.png";
    QTest::newRow("running, MANU") << int(MARCHA_ON) << int(PARO_OFF) << int(MANU) << "button_green2.png"
                                   << "button_red.png" << "selector_1.png";
}

// The faces follow the store at every scan, started or not.
void TstMainWindow::carasDeLosBotones()
{
    QFETCH(int, marcha);
    QFETCH(int, paro);
    QFETCH(int, modo);
    QFETCH(QString, cara_marcha);
    QFETCH(QString, cara_paro);
    QFETCH(QString, cara_modo);

    CarpetaImgPrueba img;
    // There is no Start in this test: the values go straight into the store, and the one scan by
    // hand has to carry them to the buttons.
    ventanas_parar_timers();
    datos_almacenar_marcha(static_cast<::marcha>(marcha));
    datos_almacenar_paro(static_cast<::paro>(paro));
    datos_almacenar_modo(static_cast<::modo>(modo));
    ventanas_scan();
    QVERIFY(CarpetaImgPrueba::muestra(boton("btMarcha")->icon(), qPrintable(cara_marcha)));
    QVERIFY(CarpetaImgPrueba::muestra(boton("btParo")->icon(), qPrintable(cara_paro)));
    QVERIFY(CarpetaImgPrueba::muestra(boton("btModo")->icon(), qPrintable(cara_modo)));
    // The lamp is no part of it: grey from the form until a logged command.
    QCOMPARE(accion("actionIconLED")->icon().pixmap(QSize(32, 32)).toImage(),
             QIcon(":/img/led_gris.png").pixmap(QSize(32, 32)).toImage());
}

// Without ./img the operator buttons and the lamp turn blank, the toolbar
// keeps its bundled icons, and the panel goes on working.
void TstMainWindow::sinCarpetaImg()
{
    CarpetaImgPrueba sin_img(false);
    ventanas_parar_timers();
    ventanas_scan();
    for (const char* b : {"btMarcha", "btParo", "btModo"})
        QVERIFY2(boton(b)->icon().isNull(), b);
    QVERIFY(!accion("actionIconStart")->icon().isNull());
    // The scan leaves the lamp alone, so it still has its bundled icon here. It turns blank
    // further down, once MARCHA is logged and the lamp's picture is looked for in the missing
    // folder.
    QVERIFY(!accion("actionIconLED")->icon().isNull());

    ventanas_arrancar_linea();
    QCOMPARE(datos_consultar_marcha(), MARCHA_ON);
    QCOMPARE(ultima_linea(), QString("¡Proceso en MARCHA!"));
    QVERIFY(accion("actionIconLED")->icon().isNull());
}

// The folder looked in for img/, named once in the log at start-up, only when
// the folder as a whole is missing.
void TstMainWindow::lineaSinCarpetaImg_data()
{
    QTest::addColumn<bool>("con_img");
    QTest::newRow("img/ there") << true;
    QTest::newRow("no img/") << false;
}

void TstMainWindow::lineaSinCarpetaImg()
{
    QFETCH(bool, con_img);
    CarpetaImgPrueba carpeta(con_img);
    // Counted before the check is called, because the start-up line is already in the log; what
    // matters is the one line added or not.
    const int lineas = lineas_registro();
    QCOMPARE(principal->comprobar_imagenes(), con_img);
    if (con_img) {
        QCOMPARE(lineas_registro(), lineas);
        // With the folder present nothing more is expected: the last line is still an earlier one
        // and says nothing about this check.
        return;
    }
    QCOMPARE(lineas_registro(), lineas + 1);
    // The path is the current directory in the system's own notation, read while the test folder
    // object is still in force, so it is the place where img/ was looked for.
    QCOMPARE(ultima_linea(), QString("No hay carpeta img/ en %1: la máquina se dibuja sin sus imágenes")
                                 .arg(QDir::toNativeSeparators(QDir::currentPath())));
    QCOMPARE(color_ultima_linea(), QColor(Qt::red));
}

namespace {

// The status bar's fields, left to right, as shown: a hidden field reads "".
QStringList barra_vista()
{
    QStringList vista;
    for (const char* nombre : BarraEstado::kNombres) {
        // A field that cannot be found reads as empty too, the same as a hidden one. The order of
        // the names must match the positions that barraDeEstado_data uses as indexes.
        auto* l = principal->findChild<QLabel*>(QString::fromLatin1(nombre));
        vista << (l && l->isVisible() ? l->text() : QString());
    }
    return vista;
}

} // namespace

// Each state the operator can put the panel in, reached as the operator
// reaches it (buttons, the time control's commands), read between scans.
void TstMainWindow::barraDeEstado_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QStringList>("barra");
    const QString nada;
    // The bar at rest, which the rows below alter field by field. The last two fields are hidden
    // until there is a session or a Modbus link to show.
    const QStringList reposo{"Simulación detenida", "Modo AUTO", "PARO pulsado", "Línea parada",
                             "Velocidad 1×", nada, nada};
    // The list is taken by value, so a row's change does not reach the list it started from. The
    // conversion from UTF-8 is needed for texts such as "Velocidad 8×".
    auto con = [](QStringList b, int campo, const char* texto) {
        b[campo] = QString::fromUtf8(texto);
        return b;
    };
    const QStringList iniciada = con(reposo, BarraEstado::SIMULACION, "Simulación iniciada");
    const QStringList en_marcha =
        con(con(iniciada, BarraEstado::PARO, "PARO suelto"), BarraEstado::LINEA, "Línea en marcha");
    QTest::newRow("at start") << QStringList{} << reposo;
    QTest::newRow("started") << QStringList{"start"} << iniciada;
    QTest::newRow("paro released") << QStringList{"start", "btParo"}
                                   << con(iniciada, BarraEstado::PARO, "PARO suelto");
    QTest::newRow("marcha refused") << QStringList{"start", "btMarcha"} << iniciada;
    QTest::newRow("line running") << QStringList{"start", "btParo", "btMarcha"} << en_marcha;
    // PARO shows as pressed and the line as stopped, although the command table shows that MARCHA
    // stays ON in the store: the line field depends on both commands.
    QTest::newRow("paro again") << QStringList{"start", "btParo", "btMarcha", "btParo"}
                                << con(iniciada, BarraEstado::PARO, "PARO pulsado");
    QTest::newRow("stopped, charts going on") << QStringList{"start", "btParo", "btMarcha", "stop"}
                                              << con(en_marcha, BarraEstado::SIMULACION, "Simulación detenida");
    QTest::newRow("manual") << QStringList{"start", "btModo"} << con(iniciada, BarraEstado::MODO, "Modo MANU");
    QTest::newRow("paused") << QStringList{"pause"} << con(reposo, BarraEstado::ESCANEO, "Velocidad 1×, en pausa");
    QTest::newRow("half speed") << QStringList{"speed0"} << con(reposo, BarraEstado::ESCANEO, "Velocidad 0.5×");
    // The digit after speed is a position in the list of speeds and not a factor: 0 gives 0.5× and
    // 4 gives 8×.
    QTest::newRow("8x, paused") << QStringList{"speed4", "pause"}
                                << con(reposo, BarraEstado::ESCANEO, "Velocidad 8×, en pausa");
    QTest::newRow("recording") << QStringList{"record"} << con(reposo, BarraEstado::SESION, "Grabando");
    QTest::newRow("replaying") << QStringList{"replay"}
                               << con(con(reposo, BarraEstado::SIMULACION, "Simulación iniciada"),
                                      BarraEstado::SESION, "Reproduciendo");
    QTest::newRow("modbus") << QStringList{"modbus"}
                            << con(reposo, BarraEstado::MODBUS, "Modbus 127.0.0.1:1502, clientes: 3");
}

void TstMainWindow::barraDeEstado()
{
    QFETCH(QStringList, pasos);
    QFETCH(QStringList, barra);
    ventanas_parar_timers();
    QTemporaryDir carpeta;
    // The steps run in the order given. Names beginning with bt are passed on as the button's
    // object name, and for speed the last character is turned into the number handed over.
    for (const QString& paso : pasos) {
        if (paso == QLatin1String("start"))
            ventanas_accion("actionIconStart");
        else if (paso == QLatin1String("stop"))
            ventanas_accion("actionIconStop");
        else if (paso.startsWith(QLatin1String("bt")))
            ventanas_pulsar(principal, qPrintable(paso));
        else if (paso == QLatin1String("pause"))
            principal->tiempo().controltiempo_pausar(true);
        else if (paso.startsWith(QLatin1String("speed")))
            principal->tiempo().controltiempo_fijar_velocidad(paso.right(1).toInt());
        else if (paso == QLatin1String("record"))
            QVERIFY(principal->tiempo().controltiempo_grabar());
        else if (paso == QLatin1String("replay")) {
            // The session starts the simulation at 0 and ends at 100. The single scan after
            // loading is enough to play the start, and the replay is still under way when the bar
            // is read.
            QFile f(carpeta.filePath(QStringLiteral("larga.esc")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("at 0 start\nend 100\n");
            f.close();
            QVERIFY(principal->tiempo().controltiempo_reproducir(f.fileName()));
            ventanas_scan();
        } else if (paso == QLatin1String("modbus"))
            principal->vigilar_modbus(QStringLiteral("127.0.0.1:1502"), [] { return 3; });
        else
            QFAIL(qPrintable(paso));
    }
    // The time control's commands reach the bar between scans too.
    QCoreApplication::processEvents();
    QCOMPARE(barra_vista(), barra);
}

// A change of state shows at the scan after it; the Modbus clients show
// while the scans are paused too.
void TstMainWindow::barraSoloCambiaConElEstado()
{
    ventanas_parar_timers();
    // The callback holds a reference to this variable, so changing it here changes what the bar
    // gets the next time it asks for the number of clients.
    int clientes = 0;
    principal->vigilar_modbus(QStringLiteral("[::1]:502"), [&clientes] { return clientes; });
    auto* modbus = principal->findChild<QLabel*>(QStringLiteral("estadoModbus"));
    auto* linea = principal->findChild<QLabel*>(QStringLiteral("estadoLinea"));
    QVERIFY(modbus && linea);
    QCOMPARE(modbus->text(), QString("Modbus [::1]:502, clientes: 0"));
    QCOMPARE(linea->text(), QString("Línea parada"));

    // Written by a scenario or the Modbus link, not by a button.
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    // The store has changed but no scan has run, so the old text must still be there. It shows
    // that the bar is refreshed by the scan and not by writes to the store.
    QCOMPARE(linea->text(), QString("Línea parada"));
    ventanas_scan();
    QCOMPARE(linea->text(), QString("Línea en marcha"));

    // Its own clock runs only while the scans do not.
    auto* reloj = principal->findChild<QTimer*>(QStringLiteral("temporizadorModbus"));
    QVERIFY(reloj && !reloj->isActive());
    principal->tiempo().controltiempo_pausar(true);
    clientes = 2;
    QVERIFY(reloj->isActive());
    // Sends the clock's signal by hand, so the test need not wait for its period nor depend on its
    // length.
    QVERIFY(QMetaObject::invokeMethod(reloj, "timeout"));
    QCOMPARE(modbus->text(), QString("Modbus [::1]:502, clientes: 2"));
    principal->tiempo().controltiempo_pausar(false);
    QVERIFY(!reloj->isActive());
}

// The faces are read from ./img at every scan, never kept: a folder that goes
// away blanks them at the next scan, one that comes back restores them.
void TstMainWindow::carasLeidasEnCadaScan()
{
    ventanas_parar_timers();
    CarpetaImgPrueba img;
    ventanas_scan();
    QVERIFY(CarpetaImgPrueba::muestra(boton("btParo")->icon(), "button_red2.png"));
    {
        // Takes the pictures away for this block alone. The object ends with the block and the
        // folder is back before the next scan, which is what that scan must notice.
        CarpetaImgPrueba sin_img(false);
        ventanas_scan();
        for (const char* b : {"btMarcha", "btParo", "btModo"})
            QVERIFY2(boton(b)->icon().isNull(), b);
    }
    ventanas_scan();
    QVERIFY(CarpetaImgPrueba::muestra(boton("btMarcha")->icon(), "button_green.png"));
    QVERIFY(CarpetaImgPrueba::muestra(boton("btParo")->icon(), "button_red2.png"));
    QVERIFY(CarpetaImgPrueba::muestra(boton("btModo")->icon(), "selector_0.png"));
}

void TstMainWindow::acercaDe()
{
    QString titulo, texto;
    QWidget* padre = nullptr;
    // Must be set up before the action is triggered: the box is modal and holds up the call until
    // it is closed. The texts are copied out while it is open, since it may be gone afterwards.
    ventanas_al_abrirse_modal([&](QWidget* modal) {
        // Another kind of modal window is ignored. The strings then stay empty and the comparisons
        // below fail, so a wrong window does not go unnoticed.
        auto* caja = qobject_cast<QMessageBox*>(modal);
        if (!caja)
            return;
        titulo = caja->windowTitle();
        texto = caja->text();
        padre = caja->parentWidget();
    });
    ventanas_accion("actionIconInfo");

    QCOMPARE(titulo, QString("Acerca de ziral 2.0"));
    QCOMPARE(texto, QString("<b>ziral 2.0</b> aplicación para el control y supervisión de una máquina de "
                            "apilado y clasificado de una línea de producción industrial del sector "
                            "cerámico."));
    QCOMPARE(padre, principal);
}

void TstMainWindow::salir()
{
    ventanas_accion("actionIconConfig");
    // Both secondary windows are opened first, so that leaving the program has three visible
    // windows to close and each one's close event can be recorded.
    td->show();
    OrdenCierre orden;
    for (QWidget* v : {static_cast<QWidget*>(principal), static_cast<QWidget*>(td),
                       static_cast<QWidget*>(config)})
        v->installEventFilter(&orden);

    ventanas_accion("actionIconSalir");

    QVERIFY(principal->isHidden());
    QVERIFY(td->isHidden());
    QVERIFY(config->isHidden());
    // The main window must get its close event first, then the card panel, then the configuration.
    const QList<QObject*> esperado{principal, td, config};
    QCOMPARE(orden.cerradas, esperado);
    // No window is left open, so the application ends.
    for (QWidget* v : QApplication::topLevelWidgets())
        QVERIFY2(!v->isVisible(), qPrintable(v->objectName()));
    // The recorder lives on the stack while the windows last until cleanup, so it is taken off
    // them before it goes out of scope.
    for (QWidget* v : {static_cast<QWidget*>(principal), static_cast<QWidget*>(td),
                       static_cast<QWidget*>(config)})
        v->removeEventFilter(&orden);
}

// Makes the application object the widgets need and runs the slots. The moc include after it is
// required because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
