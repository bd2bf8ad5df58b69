#ifndef TECLADO_H
#define TECLADO_H

// The main window by keyboard and for assistive technology: a shortcut for
// every toolbar command and operator button, shown in its tooltip and
// working from any of the program's windows; for screen readers, a name that
// says what each control is and its state, and a description of what it
// does. The form sets the tab order.

class QLCDNumber;
class QString;
class QWidget;

namespace Ui {
class MainWindow;
}

// The form's toolbar commands, operator buttons and counters.
void teclado_preparar(QWidget& ventana, Ui::MainWindow& formulario);
// The time control's toolbar, once it is in the window.
void tiempo_teclado(QWidget& ventana);

// Names that follow the state, set only when it has changed: the operator
// buttons' (at every scan), the lamp's, a counter's.
void mandos_nombrar(Ui::MainWindow& formulario);
void piloto_nombrar(Ui::MainWindow& formulario, const QString& estado);
void contador_nombrar(QLCDNumber* lcd);

#endif
