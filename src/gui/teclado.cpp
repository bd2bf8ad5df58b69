/*
 * Walks constant tables that pair members of the form with their keys and texts, and gives the
 * widgets shortcuts, tooltips and accessible names and descriptions. teclado_preparar does the
 * main window once the form exists; tiempo_teclado looks up the time control's actions by object
 * name. The naming functions then keep the spoken state current. They share state through dynamic
 * properties on the widgets: ziral_estado holds the last value named on a button, and ziral_rotulo
 * the caption that contador_nombrar needs, so teclado_preparar must come before it.
 */
#include "teclado.h"

#include <QAction>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVariant>

#include "datos.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "vistasupervision.h"

namespace {

// Toolbar commands. The lamp is none: it only shows.
struct Orden {
    // A pointer to member, not to an object: the table can be constant and exist before the form
    // does. ui->*o.accion turns it into the real action.
    QAction* Ui::MainWindow::*accion;
    QKeyCombination tecla;
    const char* descripcion;
};

// QT_TRANSLATE_NOOP only marks a text for translation; MainWindow::tr translates it when it is
// used. The context written here must stay "MainWindow", or the lookup finds nothing and the
// Spanish text is shown.
const Orden kOrdenes[] = {
    {&Ui::MainWindow::actionIconSalir, Qt::CTRL | Qt::Key_Q,
     QT_TRANSLATE_NOOP("MainWindow", "Cierra las ventanas y termina el programa")},
    {&Ui::MainWindow::actionIconConfig, Qt::Key_F2,
     QT_TRANSLATE_NOOP("MainWindow", "Muestra la configuración")},
    {&Ui::MainWindow::actionIconStart, Qt::Key_F5,
     QT_TRANSLATE_NOOP("MainWindow", "Arranca la simulación del proceso")},
    {&Ui::MainWindow::actionIconStop, Qt::Key_F6,
     QT_TRANSLATE_NOOP("MainWindow", "Detiene la simulación del proceso")},
    {&Ui::MainWindow::actionIconTarjetaAdquisionDatos, Qt::Key_F3,
     QT_TRANSLATE_NOOP("MainWindow",
                       "Abre la tarjeta de adquisición de datos; en modo MANU solamente")},
    {&Ui::MainWindow::actionPlanta, Qt::CTRL | Qt::SHIFT | Qt::Key_L,
     QT_TRANSLATE_NOOP("MainWindow",
                       "Modo planta: la planta mueve la máquina y juega las entradas; una línea "
                       "conmutada en la tarjeta o por Modbus queda forzada. Otra vez, modo manual")},
    {&Ui::MainWindow::actionIconProduccion, Qt::CTRL | Qt::SHIFT | Qt::Key_P,
     QT_TRANSLATE_NOOP("MainWindow",
                       "Abre la ventana de producción: las cifras, el gráfico por horas y los "
                       "eventos del turno actual o de un turno o un día anteriores")},
    {&Ui::MainWindow::actionIconInfo, Qt::Key_F1,
     QT_TRANSLATE_NOOP("MainWindow", "Muestra el nombre y el propósito del programa")},
};

// The operator buttons: each shows a store command of two values, 0 and 1.
struct Mando {
    QPushButton* Ui::MainWindow::*boton;
    QKeyCombination tecla;
    int (*valor)();
    // Indexed by the value itself, so the order matters: for MARCHA and PARO a 0 is "ON" and a 1
    // is "OFF".
    const char* estados[2];  // the command's values as the panel calls them
    const char* ayuda;
    const char* nombre;  // %1: the state
    const char* descripcion;
};

// These keys share the application-wide context with those of kOrdenes and kOrdenesTiempo. A key
// used twice becomes ambiguous in Qt and no longer triggers its command, so check all three tables
// before adding one.
const Mando kMandos[] = {
    {&Ui::MainWindow::btMarcha, Qt::Key_F7, valor<datos_consultar_marcha>, {"ON", "OFF"},
     QT_TRANSLATE_NOOP("MainWindow", "MARCHA"), QT_TRANSLATE_NOOP("MainWindow", "MARCHA, %1"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Pulsador de marcha: pone la línea en marcha con PARO suelto; otra "
                       "pulsación lo suelta")},
    {&Ui::MainWindow::btParo, Qt::Key_F8, valor<datos_consultar_paro>, {"ON", "OFF"},
     QT_TRANSLATE_NOOP("MainWindow", "PARO"), QT_TRANSLATE_NOOP("MainWindow", "PARO, %1"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Pulsador de paro: para la línea; otra pulsación lo suelta")},
    {&Ui::MainWindow::btModo, Qt::Key_F9, valor<datos_consultar_modo>, {"AUTO", "MANU"},
     QT_TRANSLATE_NOOP("MainWindow", "Selector AUTO/MANU"),
     QT_TRANSLATE_NOOP("MainWindow", "Selector AUTO/MANU, %1"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Modo de funcionamiento: en MANU se abre la tarjeta de adquisición de "
                       "datos")},
};

// Each counter display and the caption above it.
struct Contador {
    QLCDNumber* Ui::MainWindow::*lcd;
    QLabel* Ui::MainWindow::*rotulo;
};

// The label numbers do not follow the counter numbers (lcdCNT1 goes with label_2, lcdCNT3 with
// label_4), so a new pair has to be taken from the form.
const Contador kContadores[] = {
    {&Ui::MainWindow::lcdCNT1, &Ui::MainWindow::label_2},
    {&Ui::MainWindow::lcdCNT2, &Ui::MainWindow::label_3},
    {&Ui::MainWindow::lcdPRIMERA, &Ui::MainWindow::label_1},
    {&Ui::MainWindow::lcdCNT3, &Ui::MainWindow::label_4},
    {&Ui::MainWindow::lcdCNT4, &Ui::MainWindow::label_5},
    {&Ui::MainWindow::lcdSEGUNDA, &Ui::MainWindow::label_10},
    {&Ui::MainWindow::lcdCNT5, &Ui::MainWindow::label_6},
    {&Ui::MainWindow::lcdCNT6, &Ui::MainWindow::label_7},
    {&Ui::MainWindow::lcdTERCERA, &Ui::MainWindow::label_11},
    {&Ui::MainWindow::lcdDESCARTE, &Ui::MainWindow::label_8},
    {&Ui::MainWindow::lcdTOTAL, &Ui::MainWindow::label_12},
};

QString atajo_texto(const QKeySequence& atajo)
{
    return atajo.toString(QKeySequence::NativeText);
}

// "PARO" with F8 gives "PARO (F8)". Both texts go in with one arg call, so a percent sign in the
// first is not taken for a placeholder.
QString con_atajo(const QString& ayuda, const QKeySequence& atajo)
{
    return MainWindow::tr("%1 (%2)").arg(ayuda, atajo_texto(atajo));
}

// The full stop comes from this pattern, which is why the descriptions in the tables end without
// one.
QString descripcion_con_atajo(const QString& descripcion, const QKeySequence& atajo)
{
    return MainWindow::tr("%1. Atajo: %2").arg(descripcion, atajo_texto(atajo));
}

// A toolbar button takes its tooltip from its action at every change of the
// action (enabled, icon), so the shortcut is added as the tooltip shows.
class AyudaConAtajo : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returns true only when it has shown the tooltip itself, which stops the button from showing
    // its own over it. Every other event, and a button whose action has no shortcut, goes on to
    // the normal handling.
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::ToolTip)
            return false;
        auto* boton = qobject_cast<QToolButton*>(objeto);
        QAction* accion = boton ? boton->defaultAction() : nullptr;
        if (!accion || accion->shortcut().isEmpty())
            return false;
        // The cast holds because a ToolTip event is a QHelpEvent. The text is built from the
        // action at this moment, so a tooltip or shortcut changed since the setup shows correctly.
        QToolTip::showText(static_cast<QHelpEvent*>(evento)->globalPos(),
                           con_atajo(accion->toolTip(), accion->shortcut()), boton);
        return true;
    }
};

}  // namespace

// Meant to run once per window: a second run would add another QShortcut for each operator button,
// and two on the same key are ambiguous, so neither would click the button.
void teclado_preparar(QWidget& ventana, Ui::MainWindow& formulario)
{
    Ui::MainWindow* ui = &formulario;
    // One filter serves all the buttons because it keeps no state; the window owns it and deletes
    // it.
    auto* ayuda = new AyudaConAtajo(&ventana);
    for (const Orden& o : kOrdenes) {
        QAction* accion = ui->*o.accion;
        accion->setShortcut(QKeySequence(o.tecla));
        // With Qt's default context the key would work only while the action's own window is
        // active.
        accion->setShortcutContext(Qt::ApplicationShortcut);
        // An action off the toolbar has its key all the same.
        QWidget* boton = ui->toolBar->widgetForAction(accion);
        if (!boton)
            continue;
        // The name is the tooltip without the shortcut, copied now: a later change to the action's
        // tooltip does not reach it.
        boton->setAccessibleName(accion->toolTip());
        boton->setAccessibleDescription(
            descripcion_con_atajo(MainWindow::tr(o.descripcion), accion->shortcut()));
        boton->installEventFilter(ayuda);
    }
    if (QWidget* piloto = ui->toolBar->widgetForAction(ui->actionIconLED))
        piloto->setAccessibleDescription(
            MainWindow::tr("Muestra la última orden del operador: verde MARCHA, rojo PARO"));
    piloto_nombrar(formulario, MainWindow::tr("apagado"));

    for (const Mando& m : kMandos) {
        QPushButton* boton = ui->*m.boton;
        // A button's own shortcut would answer only in its window, so the key goes to a separate
        // QShortcut owned by the window.
        const QKeySequence atajo(m.tecla);
        boton->setToolTip(con_atajo(MainWindow::tr(m.ayuda), atajo));
        boton->setAccessibleDescription(descripcion_con_atajo(MainWindow::tr(m.descripcion), atajo));
        // A disabled button ignores its key as it ignores a click.
        new QShortcut(
            atajo, &ventana,
            [boton] {
                // click() emits the same signals as the mouse, so key and pointer run the same
                // slots. The button's pointer is captured by value because the shortcut outlives
                // this pass of the loop.
                if (boton->isEnabled())
                    boton->click();
            },
            Qt::ApplicationShortcut);
    }
    // No button has ziral_estado yet, so this first call names all of them.
    mandos_nombrar(formulario);

    for (const Contador& c : kContadores) {
        QLabel* rotulo = ui->*c.rotulo;
        rotulo->setBuddy(ui->*c.lcd);
        (ui->*c.lcd)->setProperty("ziral_rotulo", rotulo->text());
        // Has to follow the setting of ziral_rotulo, which is read back here. The caption is a
        // copy: a label changed later keeps its old text in the name.
        contador_nombrar(ui->*c.lcd);
    }
}

namespace {

// The time control's toolbar, by its actions' object names: each action's own
// tooltip says what it does.
struct OrdenTiempo {
    const char* accion;
    QKeyCombination tecla;
};

// The names must equal the actions' objectName exactly; one that is not found is skipped without
// notice. The speed keys count from 1 and the names from 0: Ctrl+1 is actionVelocidad0.
const OrdenTiempo kOrdenesTiempo[] = {
    {"actionIconGrafcet", Qt::Key_F4},        {"actionPausa", Qt::Key_F10},
    {"actionUnEscaneo", Qt::Key_F11},         {"actionVelocidad0", Qt::CTRL | Qt::Key_1},
    {"actionVelocidad1", Qt::CTRL | Qt::Key_2}, {"actionVelocidad2", Qt::CTRL | Qt::Key_3},
    {"actionVelocidad3", Qt::CTRL | Qt::Key_4}, {"actionVelocidad4", Qt::CTRL | Qt::Key_5},
    {"actionGrabar", Qt::CTRL | Qt::Key_R},   {"actionReproducir", Qt::CTRL | Qt::Key_O},
    {"actionExportarTraza", Qt::CTRL | Qt::Key_E},
};

}  // namespace

void tiempo_teclado(QWidget& ventana)
{
    auto* ayuda = new AyudaConAtajo(&ventana);
    for (const OrdenTiempo& o : kOrdenesTiempo) {
        auto* accion = ventana.findChild<QAction*>(QString::fromLatin1(o.accion));
        if (!accion)
            continue;
        accion->setShortcut(QKeySequence(o.tecla));
        accion->setShortcutContext(Qt::ApplicationShortcut);
        // The associated objects include toolbars and menus as well as buttons, and one action can
        // have several buttons. Only tool buttons take the description and the filter.
        for (QObject* objeto : accion->associatedObjects()) {
            auto* boton = qobject_cast<QToolButton*>(objeto);
            if (!boton)
                continue;
            boton->setAccessibleDescription(
                descripcion_con_atajo(accion->toolTip(), accion->shortcut()));
            boton->installEventFilter(ayuda);
        }
    }
}

// Run at every scan: a name is set only when its state has changed.
void mandos_nombrar(Ui::MainWindow& formulario)
{
    Ui::MainWindow* ui = &formulario;
    for (const Mando& m : kMandos) {
        QPushButton* boton = ui->*m.boton;
        // Folds any non-zero value to 1, which keeps the index inside the two entries of estados.
        const int valor = m.valor() == 0 ? 0 : 1;
        const QVariant anterior = boton->property("ziral_estado");
        // The property is invalid until the first naming, so a button whose first value is 0 is
        // still named. After that an unchanged value costs only this comparison.
        if (anterior.isValid() && anterior.toInt() == valor)
            continue;
        boton->setProperty("ziral_estado", valor);
        // With btModo at 0 the name becomes "Selector AUTO/MANU, AUTO".
        boton->setAccessibleName(
            MainWindow::tr(m.nombre).arg(QString::fromLatin1(m.estados[valor])));
    }
}

// The state goes in as given, so the caller passes it already translated. Nothing happens when the
// lamp is not on the toolbar.
void piloto_nombrar(Ui::MainWindow& formulario, const QString& estado)
{
    Ui::MainWindow* ui = &formulario;
    if (QWidget* piloto = ui->toolBar->widgetForAction(ui->actionIconLED))
        piloto->setAccessibleName(MainWindow::tr("Piloto de MARCHA y PARO, %1").arg(estado));
}

// Call it after the display has its new value, since the number is read from the display: a
// caption "Total" and a value of 12 give "Total: 12". Without ziral_rotulo the part before the
// colon would be empty.
void contador_nombrar(QLCDNumber* lcd)
{
    lcd->setAccessibleName(MainWindow::tr("%1: %2")
                               .arg(lcd->property("ziral_rotulo").toString())
                               .arg(lcd->intValue()));
}
