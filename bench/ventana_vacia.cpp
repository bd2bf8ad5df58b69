// Yardstick for the program's idle CPU use: a bare window of the main
// window's size whose two timers tick at the scan's 100 ms and the DAQ card
// panel's 200 ms and do nothing. See cpu_reposo.sh.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication aplicacion(argc, argv);
    QWidget ventana;
    ventana.resize(1277, 759);
    ventana.show();
    QTimer barrido, panel;
    QObject::connect(&barrido, &QTimer::timeout, [] {});
    QObject::connect(&panel, &QTimer::timeout, [] {});
    barrido.start(100);
    panel.start(200);
    return aplicacion.exec();
}
