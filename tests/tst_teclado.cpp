/*
 * Drives the application's windows with synthetic key events and checks the outcome in the
 * actions' state, in the values the datos_consultar_ functions return, in the message log, and in
 * the text that Qt's accessibility interfaces give. init builds the windows, stops their timers
 * and activates the main one; cleanup destroys them. Since the timers are stopped, tests that
 * depend on a scan ask for it with ventanas_scan. The helpers find widgets and actions by
 * objectName, so renaming one breaks a lookup at run time and not the build. Tests with a _data
 * partner run once per row of its table.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QHelpEvent>
#include <QLCDNumber>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolTip>

#include "configdialog.h"
#include "contadores.h"
#include "datos.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "simTDdialog.h"
#include "ventanas.h"

// Keyboard and assistive technology: the shortcuts and where they are shown,
// the tab order of the three windows, the 24 DAQ lines by keyboard, and the
// names and descriptions that screen readers read.

namespace {

// Gives null when no action under the main window has that objectName. Callers use the result
// directly, so the name has to exist.
QAction* accion(const char* nombre)
{
    return principal->findChild<QAction*>(QString::fromLatin1(nombre));
}

// The search goes down through nested children and returns a plain QWidget. Callers that need
// isChecked() or icon() cast it with qobject_cast.
QWidget* hijo(QWidget* ventana, const char* nombre)
{
    return ventana->findChild<QWidget*>(QString::fromLatin1(nombre));
}

// Asks the accessibility interface instead of reading accessibleName(), so the test sees what a
// screen reader gets, including a name Qt derives from the widget's own text. An object with no
// interface gives an empty string.
QString nombreAccesible(QObject* o)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Name) : QString();
}

// For an ordinary widget Qt falls back to the tooltip when no accessible description is set, so a
// non-empty result does not prove that one was set.
QString descripcionAccesible(QObject* o)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Description) : QString();
}

// Focus and shortcuts depend on the active window, hence the wait. A failed QVERIFY returns from
// this helper and not from the calling test, which goes on with the failure recorded.
void alFrente(QWidget* ventana)
{
    ventana->show();
    ventana->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ventana));
}

// Sends the keys to the focus widget when it belongs to `ventana`, as a real keyboard would, and
// to the window itself when the focus is elsewhere or nowhere.
void pulsarEn(QWidget* ventana, const QKeySequence& atajo)
{
    QWidget* foco = QApplication::focusWidget();
    QTest::keySequence(foco && foco->window() == ventana ? foco : ventana, atajo);
}

// The focus widgets met by pressing Tab `veces` times from `desde`.
QStringList recorrer(QWidget* desde, int veces, Qt::Key tecla = Qt::Key_Tab)
{
    // The starting widget goes into the list before any key is pressed, so the result has veces +
    // 1 names: 5 presses give 6.
    desde->setFocus(Qt::TabFocusReason);
    QStringList vistos{QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                   : QString()};
    for (int i = 0; i < veces; ++i) {
        // The focus widget is looked up again on each turn, because the previous key has moved it.
        // Some widget must hold the focus throughout.
        QTest::keyClick(QApplication::focusWidget(), tecla);
        vistos << QApplication::focusWidget()->objectName();
    }
    return vistos;
}

// The 24 lines in the card's order.
QStringList lineasEnOrden()
{
    QStringList r;
    // Port outside, bit inside: index i is port i / 8, bit i % 8, so index 10 is pbP12.
    // lineas_data pairs its table of signals with this list by index and depends on that order.
    for (int puerto = 0; puerto < 3; ++puerto)
        for (int bit = 0; bit < 8; ++bit)
            r << QStringLiteral("pbP%1%2").arg(puerto).arg(bit);
    return r;
}

} // namespace

// QtTest runs the private slots as tests, in the order they are declared, and calls init and
// cleanup around each data row as well, so one row's key presses do not carry over to the next
// row's windows.
class TstTeclado : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void atajos_data();
    void atajos();
    void ayudaDeLaBarra_data();
    void ayudaDeLaBarra();
    void ayudaDeLosBotones();
    void mandosPorTeclado();
    void atajosDesdeLaTarjeta();
    void botonInactivoIgnoraSuTecla();
    void tarjetaSoloEnManu();
    void tiempoPorTeclado();
    void acercaDeYSalir();
    void ordenPrincipal();
    void ordenTarjeta();
    void ordenConfiguracion();
    void lineas_data();
    void lineas();
    void significados_data();
    void significados();
    void nombresDeLosMandos();
    void nombresDeLaBarra();
    void nombresDeLosContadores();
    void todosTienenNombre();
};

// The windows must exist before their timers can be stopped, and the main window must be active
// before a test sends its first key.
void TstTeclado::init()
{
    ventanas_crear();
    ventanas_parar_timers();
    alFrente(principal);
}

// QtTest calls this after a failed test too, so a QVERIFY that returns early still leaves no
// windows behind for the next one.
void TstTeclado::cleanup()
{
    ventanas_destruir();
}

void TstTeclado::atajos_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QKeySequence>("atajo");
    QTest::newRow("Salir") << "actionIconSalir" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("Config") << "actionIconConfig" << QKeySequence(Qt::Key_F2);
    QTest::newRow("Tarjeta") << "actionIconTarjetaAdquisionDatos" << QKeySequence(Qt::Key_F3);
    QTest::newRow("Start") << "actionIconStart" << QKeySequence(Qt::Key_F5);
    QTest::newRow("Stop") << "actionIconStop" << QKeySequence(Qt::Key_F6);
    QTest::newRow("Info") << "actionIconInfo" << QKeySequence(Qt::Key_F1);
    QTest::newRow("Produccion") << "actionIconProduccion" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    QTest::newRow("Planta") << "actionPlanta" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    // An empty sequence is an expectation as well: this action must have no shortcut.
    QTest::newRow("LED") << "actionIconLED" << QKeySequence();
    QTest::newRow("Grafcet") << "actionIconGrafcet" << QKeySequence(Qt::Key_F4);
    QTest::newRow("Pausa") << "actionPausa" << QKeySequence(Qt::Key_F10);
    QTest::newRow("UnEscaneo") << "actionUnEscaneo" << QKeySequence(Qt::Key_F11);
    // The digit is one more than the index in the name: actionVelocidad0 has Ctrl+1 and
    // actionVelocidad4 has Ctrl+5.
    for (int i = 0; i < 5; ++i)
        QTest::addRow("Velocidad%d", i) << QString("actionVelocidad%1").arg(i)
                                        << QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i));
    QTest::newRow("Grabar") << "actionGrabar" << QKeySequence(Qt::CTRL | Qt::Key_R);
    QTest::newRow("Reproducir") << "actionReproducir" << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("ExportarTraza") << "actionExportarTraza" << QKeySequence(Qt::CTRL | Qt::Key_E);
}

void TstTeclado::atajos()
{
    QFETCH(QString, nombre);
    QFETCH(QKeySequence, atajo);
    QAction* a = accion(qPrintable(nombre));
    QCOMPARE(a->shortcut(), atajo);
    // The application-wide context lets a shortcut fire while another of the program's windows is
    // active. An action without a shortcut has nothing to fire, so its context is not checked.
    if (!atajo.isEmpty())
        QCOMPARE(a->shortcutContext(), Qt::ApplicationShortcut);
}

void TstTeclado::ayudaDeLaBarra_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("ayuda");
    QTest::newRow("Start") << "actionIconStart" << "Start (F5)";
    QTest::newRow("Stop") << "actionIconStop" << "Stop (F6)";
    QTest::newRow("Salir") << "actionIconSalir" << "Salir (Ctrl+Q)";
    QTest::newRow("Config") << "actionIconConfig" << "Configuración (F2)";
    QTest::newRow("Tarjeta") << "actionIconTarjetaAdquisionDatos" << "Tarjeta adquisición de datos (F3)";
    QTest::newRow("Info") << "actionIconInfo" << "acerca de ziral 2.0 (F1)";
    QTest::newRow("Produccion") << "actionIconProduccion" << "Producción (Ctrl+Shift+P)";
    QTest::newRow("Planta") << "actionPlanta" << "Modo planta (Ctrl+Shift+L)";
    QTest::newRow("Pausa") << "actionPausa"
                           << "Detiene los escaneos: diagramas y vista quedan congelados (F10)";
    QTest::newRow("Velocidad2") << "actionVelocidad2" << "Un escaneo cada 50 ms (Ctrl+3)";
}

// The tooltip a toolbar button shows carries the shortcut; the action's own
// tooltip stays the form's.
void TstTeclado::ayudaDeLaBarra()
{
    QFETCH(QString, nombre);
    QFETCH(QString, ayuda);
    QAction* a = accion(qPrintable(nombre));
    QWidget* boton = nullptr;
    // The window has more than one toolbar, and widgetForAction gives null for those that lack the
    // action. The inner variable keeps a later null from overwriting a button already found.
    for (QToolBar* barra : principal->findChildren<QToolBar*>())
        if (QWidget* b = barra->widgetForAction(a))
            boton = b;
    QVERIFY(boton);
    // A tooltip event carries the point both in the button's coordinates and in the screen's; the
    // centre is inside the button whatever its size.
    const QPoint dentro(boton->width() / 2, boton->height() / 2);
    QHelpEvent pregunta(QEvent::ToolTip, dentro, boton->mapToGlobal(dentro));
    QApplication::sendEvent(boton, &pregunta);
    // Polled, because the tooltip's text may not be in place as soon as sendEvent returns.
    QTRY_COMPARE(QToolTip::text(), ayuda);
    // Builds the expected text from its parts, "Start" + " (" + "F5" + ")". This fails if the
    // shortcut is written into the action's own tooltip, since it would then appear twice.
    QCOMPARE(a->toolTip() + QStringLiteral(" (") + a->shortcut().toString(QKeySequence::NativeText) + ")",
             ayuda);
    // The tooltip belongs to the whole application, so it is put away before the next row asks for
    // its own.
    QToolTip::hideText();
}

void TstTeclado::ayudaDeLosBotones()
{
    // Here the key is part of the button's own toolTip property, so no help event is needed to
    // read it.
    QCOMPARE(hijo(principal, "btMarcha")->toolTip(), QString("MARCHA (F7)"));
    QCOMPARE(hijo(principal, "btParo")->toolTip(), QString("PARO (F8)"));
    QCOMPARE(hijo(principal, "btModo")->toolTip(), QString("Selector AUTO/MANU (F9)"));
}

// Start, PARO released, MARCHA, MANU, AUTO, PARO, Stop: each by its key.
void TstTeclado::mandosPorTeclado()
{
    pulsarEn(principal, Qt::Key_F5);
    QVERIFY(accion("actionIconStop")->isEnabled());
    // PARO is on when the windows are created, so the first F8 releases it and the one further
    // down sets it again. It comes before F7, because MARCHA is refused while PARO is on.
    pulsarEn(principal, Qt::Key_F8);
    QCOMPARE(datos_consultar_paro(), PARO_OFF);
    pulsarEn(principal, Qt::Key_F7);
    QCOMPARE(datos_consultar_marcha(), MARCHA_ON);
    pulsarEn(principal, Qt::Key_F9);
    QCOMPARE(datos_consultar_modo(), MANU);
    pulsarEn(principal, Qt::Key_F9);
    QCOMPARE(datos_consultar_modo(), AUTO);
    pulsarEn(principal, Qt::Key_F8);
    QCOMPARE(datos_consultar_paro(), PARO_ON);
    pulsarEn(principal, Qt::Key_F6);
    QVERIFY(accion("actionIconStart")->isEnabled());
    // The whole log is compared, so an extra message fails too. Seven keys give six lines after
    // the opening one: releasing PARO with the first F8 writes nothing.
    const QStringList registro = principal->findChild<QTextEdit*>("txtEditMensajes")->toPlainText().split('\n');
    QCOMPARE(registro, (QStringList{"Inicio aplicación ziral 2.0", "START! simulación proceso...",
                                    "¡Proceso en MARCHA!", "Modo funcionamiento proceso: MANUAL",
                                    "Modo funcionamiento proceso: AUTO", "¡Proceso PARADO!",
                                    "simulación proceso... STOP!"}));
}

// With the DAQ card panel in front, the operator's keys still reach the line.
void TstTeclado::atajosDesdeLaTarjeta()
{
    // F8 releases PARO so that F7 can be accepted later, and F9 selects MANU, without which F3
    // does not open the card panel.
    pulsarEn(principal, Qt::Key_F5);
    pulsarEn(principal, Qt::Key_F8);
    pulsarEn(principal, Qt::Key_F9);
    pulsarEn(principal, Qt::Key_F3);
    QVERIFY(td->isVisible());
    // pulsarEn(td, ...) is meant to start from the panel, so the panel must be active before the
    // operator's keys are sent.
    QVERIFY(QTest::qWaitForWindowActive(td));
    pulsarEn(td, Qt::Key_F7);
    QCOMPARE(datos_consultar_marcha(), MARCHA_ON);
    pulsarEn(td, Qt::Key_F8);
    QCOMPARE(datos_consultar_paro(), PARO_ON);
    // Escape puts the panel away; it is hidden, not destroyed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(td->isHidden());
}

// Before Start the operator buttons are disabled: their keys do nothing.
void TstTeclado::botonInactivoIgnoraSuTecla()
{
    pulsarEn(principal, Qt::Key_F8);
    pulsarEn(principal, Qt::Key_F7);
    pulsarEn(principal, Qt::Key_F9);
    pulsarEn(principal, Qt::Key_F6);
    // These are the values the store has at the start; a key that got through would have changed
    // one of them.
    QCOMPARE(datos_consultar_paro(), PARO_ON);
    QCOMPARE(datos_consultar_marcha(), MARCHA_OFF);
    QCOMPARE(datos_consultar_modo(), AUTO);
    QVERIFY(!accion("actionIconStop")->isEnabled());
    // The single block is the opening line of the log: an ignored key leaves no message either.
    QCOMPARE(principal->findChild<QTextEdit*>("txtEditMensajes")->document()->blockCount(), 1);
}

void TstTeclado::tarjetaSoloEnManu()
{
    // F3 is tried in three states: before Start, after Start but still in AUTO, and in MANU. The
    // panel opens in the last one.
    pulsarEn(principal, Qt::Key_F3);
    QVERIFY(td->isHidden());
    pulsarEn(principal, Qt::Key_F5);
    pulsarEn(principal, Qt::Key_F3);
    QVERIFY(td->isHidden());
    pulsarEn(principal, Qt::Key_F9);
    pulsarEn(principal, Qt::Key_F3);
    QVERIFY(td->isVisible());
    pulsarEn(principal, Qt::Key_F2);
    QVERIFY(config->isVisible());
}

// The time control's commands by their keys.
void TstTeclado::tiempoPorTeclado()
{
    pulsarEn(principal, Qt::Key_F10);
    QVERIFY(accion("actionPausa")->isChecked());
    pulsarEn(principal, Qt::Key_F10);
    QVERIFY(!accion("actionPausa")->isChecked());
    // Ctrl+3 is actionVelocidad2 and Ctrl+2 is actionVelocidad1, the digit being one more than the
    // index.
    pulsarEn(principal, QKeySequence(Qt::CTRL | Qt::Key_3));
    QVERIFY(accion("actionVelocidad2")->isChecked());
    pulsarEn(principal, QKeySequence(Qt::CTRL | Qt::Key_2));
    QVERIFY(accion("actionVelocidad1")->isChecked());
    pulsarEn(principal, Qt::Key_F4);
    QWidget* grafcet = nullptr;
    // The Grafcet window is looked for among the application's top-level windows, and after F4,
    // since it is built the first time it is asked for.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "VentanaGrafcet")
            grafcet = w;
    QVERIFY(grafcet && grafcet->isVisible());
    grafcet->close();
}

void TstTeclado::acercaDeYSalir()
{
    QString titulo;
    // The handler has to be in place before F1 is sent: the title is compared as soon as pulsarEn
    // returns, so the box must have opened and been handled by then.
    ventanas_al_abrirse_modal([&](QWidget* modal) { titulo = modal->windowTitle(); });
    pulsarEn(principal, Qt::Key_F1);
    QCOMPARE(titulo, QString("Acerca de ziral 2.0"));
    // The message box and later the configuration window take the activation, so the main window
    // is brought back before its next shortcut.
    alFrente(principal);
    pulsarEn(principal, Qt::Key_F2);
    QVERIFY(config->isVisible());
    alFrente(principal);
    pulsarEn(principal, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QVERIFY(principal->isHidden());
    QVERIFY(config->isHidden());
    QVERIFY(td->isHidden());
}

// The operator panel first, then the view and the log; the decorative views
// behind the buttons take no focus, and Tab leaves the log.
void TstTeclado::ordenPrincipal()
{
    // The operator buttons are disabled until Start, and Tab passes over disabled widgets, so
    // without F5 the walk could not begin at btMarcha.
    pulsarEn(principal, Qt::Key_F5);
    const QStringList adelante{"btMarcha", "btParo", "btModo", "gvVista", "txtEditMensajes", "btMarcha"};
    QCOMPARE(recorrer(hijo(principal, "btMarcha"), 5), adelante);
    QStringList atras = adelante;
    // The list begins and ends with btMarcha, so reversed it is the exact path of Shift+Tab:
    // btMarcha, txtEditMensajes, gvVista, btModo, btParo, btMarcha.
    std::reverse(atras.begin(), atras.end());
    QCOMPARE(recorrer(hijo(principal, "btMarcha"), 5, Qt::Key_Backtab), atras);
    // Had the log taken Tab as text, the character would be in it.
    QCOMPARE(principal->findChild<QTextEdit*>("txtEditMensajes")->toPlainText().count('\t'), 0);
}

// The lines in the card's order, P0.0 to P2.7; the arrows move along it too.
void TstTeclado::ordenTarjeta()
{
    // Shown directly and not with F3, so this test needs neither Start nor MANU.
    alFrente(td);
    QStringList esperado = lineasEnOrden();
    // 24 presses visit 25 names: after pbP27 the focus wraps round to pbP00, which is therefore
    // added at the end.
    esperado << esperado.first();
    QCOMPARE(recorrer(hijo(td, "pbP00"), 24), esperado);
    QCOMPARE(recorrer(hijo(td, "pbP00"), 24, Qt::Key_Down), esperado);
    QStringList atras = esperado;
    std::reverse(atras.begin(), atras.end());
    QCOMPARE(recorrer(hijo(td, "pbP00"), 24, Qt::Key_Up), atras);
}

void TstTeclado::ordenConfiguracion()
{
    alFrente(config);
    // Four steps close the cycle, which leaves the focus on cBSimulador for the Space that
    // follows. That Space must leave it unchecked, so the box has to start checked.
    QCOMPARE(recorrer(hijo(config, "cBSimulador"), 4),
             (QStringList{"cBSimulador", "cBEtiquetas", "cBTAD", "pBAceptar", "cBSimulador"}));
    // Space on a check box turns it; Space on Aceptar puts the dialog away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!qobject_cast<QAbstractButton*>(hijo(config, "cBSimulador"))->isChecked());
    ventanas_teclear(config, "pBAceptar");
    QVERIFY(config->isHidden());
}

void TstTeclado::lineas_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("senal");  // "" for a line wired to nothing
    QTest::addColumn<QString>("nombreOff");
    QTest::addColumn<QString>("descripcion");
    // In the order of lineasEnOrden: index 9 is fc11 on P1.1 and index 22 is fc26 on P2.6. The
    // empty entries, 8, 16 and 23, are P1.0, P2.0 and P2.7.
    const char* const senales[24] = {"sensor_calidad", "fc1", "fc2", "fc3", "fc4", "fc5", "fc6", "fc7",
                                     "", "fc11", "fc12", "fc13", "fc14", "fc15", "fc16", "fc17",
                                     "", "fc21", "fc22", "fc23", "fc24", "fc25", "fc26", ""};
    const QStringList lineas = lineasEnOrden();
    for (int i = 0; i < 24; ++i) {
        const QString s = QString::fromLatin1(senales[i]);
        const QString puerto = QStringLiteral("P%1.%2").arg(i / 8).arg(i % 8);
        QString nombre, descripcion;
        // An unconnected line has one fixed name with no state and a full description to compare.
        // For a connected line the description stays empty here, which tells lineas() to check
        // just its beginning; significados() compares a sample of them whole.
        if (s.isEmpty()) {
            nombre = puerto + ", sin conectar";
            descripcion = "Línea " + puerto + " de la tarjeta, sin señal en esta máquina";
        } else {
            nombre = s + (i == 0 ? ", sensor de calidad, OFF" : ", final de carrera, OFF");
        }
        QTest::newRow(qPrintable(lineas[i])) << lineas[i] << s << nombre << descripcion;
    }
}

// What the signals mean on the machine, as the descriptions say it.
void TstTeclado::significados_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("significado");
    QTest::newRow("sensor") << "pbP00" << "P0.0 de la tarjeta: azulejo en el punto de inspección";
    QTest::newRow("fc1") << "pbP01" << "P0.1 de la tarjeta: azulejo ante el apilador 1";
    QTest::newRow("fc6") << "pbP06" << "P0.6 de la tarjeta: azulejo ante el apilador 6";
    QTest::newRow("fc7") << "pbP07" << "P0.7 de la tarjeta: azulejo ante el empujador de descarte";
    QTest::newRow("fc13") << "pbP13" << "P1.3 de la tarjeta: apilador 3 abajo";
    QTest::newRow("fc17") << "pbP17" << "P1.7 de la tarjeta: pila al final de la cinta de salida";
    QTest::newRow("fc21") << "pbP21" << "P2.1 de la tarjeta: apilador 1 arriba";
    QTest::newRow("fc26") << "pbP26" << "P2.6 de la tarjeta: apilador 6 arriba";
}

void TstTeclado::significados()
{
    QFETCH(QString, linea);
    QFETCH(QString, significado);
    // The rows hold the part that varies between signals; the opening word and the hint about the
    // Space key are added here.
    QCOMPARE(descripcionAccesible(hijo(td, qPrintable(linea))),
             "Línea " + significado + ". La tecla Espacio la conmuta");
}

// Reached with Tab, toggled with Space; the LED and the name follow the store.
void TstTeclado::lineas()
{
    QFETCH(QString, linea);
    QFETCH(QString, senal);
    QFETCH(QString, nombreOff);
    QFETCH(QString, descripcion);
    // Start, MANU and F3, the sequence that opens the card panel as tarjetaSoloEnManu checks it.
    pulsarEn(principal, Qt::Key_F5);
    pulsarEn(principal, Qt::Key_F9);
    pulsarEn(principal, Qt::Key_F3);
    QWidget* boton = hijo(td, qPrintable(linea));
    // fc21-fc26 start ON (stackers at their upper rest).
    const bool arriba = senal.startsWith("fc2") && senal.size() == 4;
    const QString nombreInicial = arriba ? QString(nombreOff).replace(", OFF", ", ON") : nombreOff;
    QCOMPARE(nombreAccesible(boton), nombreInicial);
    if (!descripcion.isEmpty())
        QCOMPARE(descripcionAccesible(boton), descripcion);
    else
        QVERIFY(descripcionAccesible(boton).startsWith("Línea P"));

    ventanas_teclear(td, qPrintable(linea));
    // The name is brought up to date by the panel's refresh, which the test calls itself after
    // each toggle.
    ventanas_refrescar_tarjeta();
    // The name expected after one toggle: fc21 goes from ON to OFF, fc1 from OFF to ON, and an
    // unconnected line such as pbP10 keeps the name it had.
    const QString nombreDespues = senal.isEmpty() ? nombreOff
                                  : arriba        ? nombreOff
                                                  : QString(nombreOff).replace(", OFF", ", ON");
    QCOMPARE(nombreAccesible(boton), nombreDespues);
    QCOMPARE(qobject_cast<QAbstractButton*>(boton)->icon().isNull(), false);
    // A second toggle must undo the first, whichever state the line started in.
    QTest::keyClick(boton, Qt::Key_Space);
    ventanas_refrescar_tarjeta();
    QCOMPARE(nombreAccesible(boton), nombreInicial);
}

void TstTeclado::nombresDeLosMandos()
{
    QWidget* marcha = hijo(principal, "btMarcha");
    QWidget* paro = hijo(principal, "btParo");
    QWidget* modo = hijo(principal, "btModo");
    // The name joins the button's caption and its present state. PARO reads ON before anything is
    // pressed, in line with the store's initial value.
    QCOMPARE(nombreAccesible(marcha), QString("MARCHA, OFF"));
    QCOMPARE(nombreAccesible(paro), QString("PARO, ON"));
    QCOMPARE(nombreAccesible(modo), QString("Selector AUTO/MANU, AUTO"));
    QVERIFY(descripcionAccesible(marcha).endsWith("Atajo: F7"));
    QVERIFY(descripcionAccesible(paro).endsWith("Atajo: F8"));
    QVERIFY(descripcionAccesible(modo).endsWith("Atajo: F9"));
    pulsarEn(principal, Qt::Key_F5);
    pulsarEn(principal, Qt::Key_F8);
    pulsarEn(principal, Qt::Key_F7);
    pulsarEn(principal, Qt::Key_F9);
    // The names follow the store at the next scan, as the faces do.
    QCOMPARE(nombreAccesible(marcha), QString("MARCHA, OFF"));
    ventanas_scan();
    QCOMPARE(nombreAccesible(marcha), QString("MARCHA, ON"));
    QCOMPARE(nombreAccesible(paro), QString("PARO, OFF"));
    QCOMPARE(nombreAccesible(modo), QString("Selector AUTO/MANU, MANU"));
    // Written in the store by anyone else, the command shows all the same.
    datos_almacenar_marcha(MARCHA_OFF);
    ventanas_scan();
    QCOMPARE(nombreAccesible(marcha), QString("MARCHA, OFF"));
}

void TstTeclado::nombresDeLaBarra()
{
    // Without a name findChild returns the first toolbar it meets. The window also has one for the
    // time control, so the main toolbar has to be met first for these actions to have a widget
    // here.
    QToolBar* barra = principal->findChild<QToolBar*>();
    auto nombre = [&](const char* a) { return nombreAccesible(barra->widgetForAction(accion(a))); };
    QCOMPARE(nombre("actionIconStart"), QString("Start"));
    QCOMPARE(nombre("actionIconSalir"), QString("Salir"));
    QCOMPARE(descripcionAccesible(barra->widgetForAction(accion("actionIconStart"))),
             QString("Arranca la simulación del proceso. Atajo: F5"));
    QCOMPARE(nombre("actionIconLED"), QString("Piloto de MARCHA y PARO, apagado"));
    pulsarEn(principal, Qt::Key_F5);
    pulsarEn(principal, Qt::Key_F8);
    pulsarEn(principal, Qt::Key_F7);
    // No ventanas_scan comes between the keys and this check: the pilot's name must change with
    // the key press itself, unlike the names of the operator buttons, which wait for a scan.
    QCOMPARE(nombre("actionIconLED"), QString("Piloto de MARCHA y PARO, MARCHA"));
    pulsarEn(principal, Qt::Key_F8);
    QCOMPARE(nombre("actionIconLED"), QString("Piloto de MARCHA y PARO, PARO"));
}

void TstTeclado::nombresDeLosContadores()
{
    auto* primera = principal->findChild<QLCDNumber*>("lcdPRIMERA");
    auto* apilador1 = principal->findChild<QLCDNumber*>("lcdCNT1");
    QCOMPARE(nombreAccesible(primera), QString("PRIMERA: 0"));
    QCOMPARE(nombreAccesible(apilador1), QString("apilador 1: 0"));
    QCOMPARE(nombreAccesible(principal->findChild<QLCDNumber*>("lcdTOTAL")), QString("TOTAL: 0"));
    // The count of 2 is put both in the counters and in the store's cnt1 before a single scan,
    // after which the two displays must show it in their names.
    contadores_tomas dos;
    dos.num_APL1 = 2;
    contadores_restaurar(dos);
    datos_almacenar_cnt1(2);
    ventanas_scan();
    QCOMPARE(nombreAccesible(primera), QString("PRIMERA: 2"));
    QCOMPARE(nombreAccesible(apilador1), QString("apilador 1: 2"));
}

// Every widget that takes the focus, in the three windows, has a name and a
// description for screen readers.
void TstTeclado::todosTienenNombre()
{
    pulsarEn(principal, Qt::Key_F5);
    // The braces need a single element type, so the three pointers are cast to QWidget*.
    for (QWidget* ventana : {static_cast<QWidget*>(principal), static_cast<QWidget*>(td),
                             static_cast<QWidget*>(config)}) {
        for (QWidget* w : ventana->findChildren<QWidget*>()) {
            // Leaves out widgets that take no focus, windows nested as children, and the inner
            // parts of scroll areas such as the viewport, whose parent is the widget that carries
            // the name. The parent is not null, since w was found as a child.
            if (w->focusPolicy() == Qt::NoFocus || w->isWindow() ||
                w->parentWidget()->inherits("QAbstractScrollArea"))
                continue;
            // A failure stops the test at the first widget without text, so the message has to
            // identify it: window and widget, as objectNames.
            const QString quien = ventana->objectName() + "/" + w->objectName();
            QVERIFY2(!nombreAccesible(w).isEmpty(), qPrintable(quien));
            QVERIFY2(!descripcionAccesible(w).isEmpty(), qPrintable(quien));
        }
    }
}

// Supplies main() with its QApplication. The .moc file is included after it because a class with
// Q_OBJECT declared in a .cpp needs its generated code in the same translation unit.
QTEST_MAIN(TstTeclado)
#include "tst_teclado.moc"
