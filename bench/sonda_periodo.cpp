// Probe for periodo_escaneo, loaded into the program it measures with
// LD_PRELOAD, so that the program itself is measured as built. Once the event
// loop runs it does what the operator does before a Modbus client may write:
// Start, the selector to MANU, and the speed ZIRAL_SONDA_VELOCIDAD (the index
// of the time control's speed action, 1 for 1x, 4 for 8x). Then it dates the
// start of every scan on the steady clock: the main window's signal
// escaneo_empieza, emitted first thing in a scan (with --modbus the link
// listens to it), seen through QtCore's signal-spy hook as its emission
// begins, before any receiver runs. From ZIRAL_SONDA_DESDE seconds after
// start, for ZIRAL_SONDA_SEGUNDOS seconds, one nanosecond count a line into
// the file ZIRAL_SONDA_SALIDA; then the process ends at once.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMetaMethod>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "sonda_buscar.h"

// QtCore's hook for every signal's emission (what QSignalSpy's dumper uses);
// the declaration is Qt's own, its private header is not installed.
struct QSignalSpyCallbackSet {
    typedef void (*BeginCallback)(QObject* caller, int signal_or_method_index, void** argv);
    typedef void (*EndCallback)(QObject* caller, int signal_or_method_index);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callback_set);

namespace {

long long sonda_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double sonda_numero(const char* nombre, double por_defecto)
{
    const QByteArray v = qgetenv(nombre);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : por_defecto;
}

QObject* sonda_ventana;
int sonda_senal = -1;  // escaneo_empieza's signal index (signals counted over the class chain)
long long sonda_desde, sonda_hasta;
std::vector<long long> sonda_tics;

void sonda_terminar()
{
    if (FILE* f = std::fopen(qgetenv("ZIRAL_SONDA_SALIDA").constData(), "w")) {
        for (long long t : sonda_tics)
            std::fprintf(f, "%lld\n", t);
        std::fclose(f);
    }
    _exit(0);
}

void sonda_emision(QObject* emisor, int senal, void**)
{
    if (emisor != sonda_ventana || senal != sonda_senal)
        return;
    const long long t = sonda_ns();
    if (t >= sonda_desde)
        sonda_tics.push_back(t);
    if (t >= sonda_hasta)
        sonda_terminar();
}

// The main window and its signal's index as the hook numbers signals.
bool sonda_buscar_senal()
{
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        const QMetaObject* mo = ventana->metaObject();
        const int metodo = mo->indexOfSignal("escaneo_empieza()");
        if (metodo < 0)
            continue;
        int senal = 0;
        for (int m = 0; m < metodo; ++m)
            senal += mo->method(m).methodType() == QMetaMethod::Signal ? 1 : 0;
        sonda_ventana = ventana;
        sonda_senal = senal;
        return true;
    }
    return false;
}

void sonda_preparar()
{
    QAction* start = sonda_buscar<QAction>("actionIconStart");
    QAbstractButton* modo = sonda_buscar<QAbstractButton>("btModo");
    const QByteArray velocidad = "actionVelocidad" + qgetenv("ZIRAL_SONDA_VELOCIDAD");
    QAction* accion_velocidad = sonda_buscar<QAction>(velocidad.constData());
    if (!start || !modo || !accion_velocidad || !sonda_buscar_senal()) {
        std::fputs("sonda_periodo: the window lacks Start, the selector, the speed or escaneo_empieza\n", stderr);
        _exit(3);
    }
    start->trigger();
    modo->click();
    accion_velocidad->trigger();
    sonda_tics.reserve(1 << 20);
    sonda_desde = sonda_ns() + static_cast<long long>(sonda_numero("ZIRAL_SONDA_DESDE", 2) * 1e9);
    sonda_hasta = sonda_desde + static_cast<long long>(sonda_numero("ZIRAL_SONDA_SEGUNDOS", 10) * 1e9);
    static QSignalSpyCallbackSet ganchos = {sonda_emision, nullptr, nullptr, nullptr};
    qt_register_signal_spy_callbacks(&ganchos);
}

void sonda_instalar() { QTimer::singleShot(0, qApp, sonda_preparar); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(sonda_instalar)
