/*
 * Plays a fixed sequence of sensor changes and scans through the application's windows and saves
 * pictures of the chart window on the way. It makes no comparisons: the result is the PNG files,
 * and /tmp/capt has to exist beforehand because save() creates no directory.
 */
#include <QtTest>
#include <QToolBar>
#include <QScrollArea>
#include "datos.h"
#include "escaneo.h"
#include "mainwindow.h"
#include "simTDdialog.h"
#include "ventanas.h"
#include "grafcetwin/controltiempo.h"
#include "grafcetwin/ventanagrafcet.h"
#include "grafcetwin/vistagrafcet.h"

class Captura : public QObject {
    Q_OBJECT
private slots:
    void capturar() {
        ventanas_crear();
        // Stopped before the line starts, so that the scan counts below decide how far the
        // simulation gets.
        ventanas_parar_timers();
        ventanas_arrancar_linea();
        ventanas_scan(5);
        datos_almacenar_sensor_calidad(SENSOR_ON);
        ventanas_scan(1);
        datos_almacenar_sensor_calidad(SENSOR_OFF);
        ventanas_scan(10);
        datos_almacenar_fc1(FC1_ON);
        ventanas_scan(3);
        datos_almacenar_fc1(FC1_OFF);
        ventanas_scan(8);
        VentanaGrafcet* g = principal->tiempo->grafcet();
        g->show();
        g->resize(1400, 1000);
        // Lets the event loop run, so that showing, resizing and painting are done before the
        // grab.
        QTest::qWait(200);
        ventanas_scan(1);
        QTest::qWait(100);
        g->grab().save("/tmp/capt/todos.png");
        g->vista()->grab().save("/tmp/capt/vista_todos.png");
        g->ventanagrafcet_mostrar(1);
        datos_almacenar_sensor_calidad(SENSOR_ON);
        escaneo_imponer_calidad(CALIDAD_1);
        ventanas_scan(1);
        datos_almacenar_sensor_calidad(SENSOR_OFF);
        ventanas_scan(20);
        datos_almacenar_fc1(FC1_ON);
        ventanas_scan(1);
        QTest::qWait(100);
        g->grab().save("/tmp/capt/disparo.png");
        // The click point comes from chart 1's layout, so chart 1 must still be the one on show.
        QTest::mouseClick(g->vista(), Qt::LeftButton, {}, g->vista()->vistagrafcet_plano_de(1)->transiciones[1].sensible.center().toPoint());
        QTest::qWait(100);
        g->grab().save("/tmp/capt/clic.png");
        for (int d : {0, 1, 7, 8}) {
            g->ventanagrafcet_mostrar(d);
            QTest::qWait(100);
            g->grab().save(QString("/tmp/capt/d%1.png").arg(d));
        }
        principal->grab().save("/tmp/capt/principal.png");
    }
};
QTEST_MAIN(Captura)
#include "captura_tmp.moc"
