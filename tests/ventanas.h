#ifndef VENTANAS_H
#define VENTANAS_H

#include <QString>
#include <QTemporaryDir>

#include <functional>

class QIcon;
class QTimer;
class QWidget;
struct ElementosEscena;
struct EstadoAnimacion;

// The program's three windows for a test, made the way qMain makes them and
// kept in the same globals (principal, td, config, which this fixture
// defines since main.cpp is not linked into tests).
//
// ventanas_crear() first puts back what a fresh process starts from: every
// store cell, chart stage and pile counter to its start-up value (the
// animation state is the new main window's own). Then datos_inicializar(), the main window shown, the DAQ
// card panel and the configuration dialog made hidden. Their timers run as
// in the program, but only while the event loop runs (QTest::qWait); a test
// that wants to drive the scans itself calls ventanas_parar_timers().
void ventanas_crear();
void ventanas_destruir(); // deletes the three windows, globals back to nullptr

void ventanas_parar_timers();
// The main window's scan timer, and its supervision view's scene items and
// animation state.
QTimer* ventanas_temporizador();
// Fails the test unless the scans wake a period of that many milliseconds
// apart, the timer running: on Linux the timerfd armed to deadlines that far
// apart and the timer standing by for longer than any period; elsewhere the
// timer set within one period.
void ventanas_verificar_despertar(double periodo_ms);
const ElementosEscena& ventanas_elementos();
EstadoAnimacion& ventanas_animacion();
void ventanas_scan(int veces = 1); // what the main window's timer runs, n times
void ventanas_refrescar_tarjeta(); // what the DAQ card panel's timer runs

// A left click on the push button with that object name inside the window
// (a disabled button ignores it, as it would the operator). Fails the test
// when there is no such button.
void ventanas_pulsar(QWidget* ventana, const char* nombre);

// A click on the main window's toolbar button of the action with that object
// name (a disabled action ignores it). Fails the test when there is none.
void ventanas_accion(const char* nombre);

// The operator at the keyboard, in the window in front (`ventana` must be
// it, or become it once the events are handled): Tab until the push button
// with that object name has the focus, then Space. Fails the test when Tab
// does not reach it.
void ventanas_teclear(QWidget* ventana, const char* nombre);

// The shortcut of the main window's action with that object name, pressed in
// the window in front.
void ventanas_atajo(const char* nombre);

// Start, then PARO released and MARCHA pressed: the line running.
void ventanas_arrancar_linea();

// For a modal box that the next step opens: once it is up, `leer` gets it,
// then it is closed. Call before the step that opens it.
void ventanas_al_abrirse_modal(std::function<void(QWidget*)> leer);

// While it lives, the working directory is a temporary folder. With
// `con_img`, the folder holds an img/ with every picture of the bundle, each
// of its real size but filled with a colour of its own, so that a test tells
// which ./img file a widget shows (and that it is not the bundle's picture);
// without, there is no img/ at all. The old working directory comes back
// when it goes.
class CarpetaImgPrueba
{
public:
    explicit CarpetaImgPrueba(bool con_img = true);
    ~CarpetaImgPrueba();

    // True when the icon shows this folder's picture `fichero` ("led_verde.png").
    static bool muestra(const QIcon& icono, const char* fichero);

private:
    QTemporaryDir carpeta;
    QString anterior;
};

#endif
