// Probe for cpu_reposo.sh, loaded into the program it measures with
// LD_PRELOAD, so that the program itself is measured as built. It hooks the
// application object's construction and, by ZIRAL_SONDA:
//
//   arranque  at the end of the first paint of a window, writes one line
//             "<wall ms since ZIRAL_SONDA_T0> <process CPU ms> <peak resident
//             kB>" to the file ZIRAL_SONDA_SALIDA and ends the process at once;
//   marcha    once the event loop runs, does what the operator does to run
//             the line: Start, then PARO released, then MARCHA (nothing in
//             a window without those controls).

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "sonda_buscar.h"

namespace {

double sonda_ms(clockid_t reloj)
{
    timespec t{};
    clock_gettime(reloj, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The process's peak resident set so far, in kB (VmHWM), or 0.
long sonda_pico_kb()
{
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char linea[256];
        while (std::fgets(linea, sizeof linea, f))
            if (std::sscanf(linea, "VmHWM: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}

void sonda_terminar_arranque()
{
    const double pared = sonda_ms(CLOCK_REALTIME) - std::atof(qgetenv("ZIRAL_SONDA_T0")) / 1e6;
    const double cpu = sonda_ms(CLOCK_PROCESS_CPUTIME_ID);
    if (FILE* f = std::fopen(qgetenv("ZIRAL_SONDA_SALIDA").constData(), "w")) {
        std::fprintf(f, "%.3f %.3f %ld\n", pared, cpu, sonda_pico_kb());
        std::fclose(f);
    }
    _exit(0);
}

// Sees the first paint of a window go by; what follows it in the event queue
// runs once that paint is done.
class SondaPintado : public QObject
{
public:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint && objeto->isWidgetType()
            && static_cast<QWidget*>(objeto)->isWindow() && !visto) {
            visto = true;
            QTimer::singleShot(0, qApp, sonda_terminar_arranque);
        }
        return false;
    }
    bool visto = false;
};

void sonda_poner_en_marcha()
{
    QAction* start = sonda_buscar<QAction>("actionIconStart");
    QAbstractButton* paro = sonda_buscar<QAbstractButton>("btParo");
    QAbstractButton* marcha = sonda_buscar<QAbstractButton>("btMarcha");
    if (!start || !paro || !marcha)
        return;
    start->trigger();
    paro->click();
    marcha->click();
}

void sonda_instalar()
{
    const QByteArray modo = qgetenv("ZIRAL_SONDA");
    if (modo == "arranque")
        qApp->installEventFilter(new SondaPintado);
    else if (modo == "marcha")
        QTimer::singleShot(0, qApp, sonda_poner_en_marcha);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(sonda_instalar)
