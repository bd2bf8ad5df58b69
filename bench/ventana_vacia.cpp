// Yardstick for the program's idle CPU use and start-up: a bare window of the
// main window's size whose two timers tick at the scan's 100 ms and the DAQ
// card panel's 200 ms and do nothing. The pictures named on the command line
// (paths as the program passes them to QPixmap, ":/img/..." included when the
// bundle is linked in) are decoded once before the window is shown. See
// cpu_reposo.sh.

#include <QApplication>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication aplicacion(argc, argv);
    QList<QPixmap> imagenes;
    for (int i = 1; i < argc; ++i)
        imagenes.append(QPixmap(QString::fromLocal8Bit(argv[i])));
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
