#ifndef VENTANAPRINCIPAL_H
#define VENTANAPRINCIPAL_H

#include <QMainWindow>
#include <QString>

#include "datos.h"
#include "reglas.h"
#include "contadores.h"

// What the main window offers the parts that hang from it (the time
// control, the Modbus link, the Grafcet window): its scan, its message log,
// its operator panel as the operator uses it, and the view's totals. They
// see no form and no scene item: only this.
class VentanaPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

    // --- The scan
    // One whole scan, now, whatever the timer is doing.
    virtual void escanear() = 0;
    // The scan timer stopped, or started again at its period.
    virtual void pausar(bool pausa) = 0;
    virtual bool en_pausa() const = 0;
    // The time between two scans, in milliseconds. A period that is not a
    // whole number of milliseconds is kept on average: 12.5 runs 12 and 13
    // in turn.
    virtual void fijar_periodo(double ms) = 0;

    // --- The operator panel, driven as the operator drives it: false when
    // the command is not available (Start while started, a button while
    // stopped).
    virtual bool arrancar() = 0;
    virtual bool parar() = 0;
    virtual bool pulsar(escenario_boton boton) = 0;
    // Why the panel's rules left the last press undone, RECHAZO_NINGUNO when
    // they did not.
    virtual escenario_rechazo rechazo_panel() const = 0;
    // Start pressed and not stopped since.
    virtual bool simulacion_iniciada() const = 0;
    // Whether the widget is one of the operator's controls: the panel's
    // buttons, Start and Stop, the DAQ card's lines.
    virtual bool es_mando_del_operador(const QObject* objeto) const = 0;
    // The operator's controls take no click and no key: a replay drives the
    // machine, and nothing else may.
    virtual bool mandos_bloqueados() const = 0;
    // Whether a client outside (Modbus, MQTT) may play the input lines now:
    // started, the selector in MANU, no replay under way.
    bool entradas_desde_fuera() const
    {
        return simulacion_iniciada() && datos_consultar_modo() == MANU && !mandos_bloqueados();
    }

    // After a cold start of the store and the charts: the panel stopped and
    // the view as at program start.
    virtual void reposo() = 0;

    // The production totals the view shows.
    virtual TotalesVista totales() const = 0;

public slots:
    // Appends a line to the message log in the given colour, which stays in
    // force for what follows.
    virtual void mensaje(Qt::GlobalColor color, const QString& texto) = 0;

signals:
    // Around every scan, for what hands data to the store only between scans.
    // Emitted only while someone is connected to them.
    void escaneo_empieza();
    void escaneo_termina();

    // The operator's commands, once the window has carried them out: Start,
    // Stop, a panel button (an escenario_boton).
    void arrancada();
    void parada();
    void pulsado(int boton);

    // Salir: the program is ending with its windows.
    void saliendo();

    // A stage alarm (an index of alarmas_definicion) chosen in the alarm
    // list, to be seen in the Grafcet window.
    void alarma_en_grafcet(int alarma);
};

#endif
