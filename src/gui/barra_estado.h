#ifndef BARRA_ESTADO_H
#define BARRA_ESTADO_H

#include <QString>
#include <QStringList>

#include <array>

#include "cadencia.h"
#include "estados.h"

class QLabel;
class QStatusBar;

// The main window's state in words, in its status bar: the simulation, the
// mode, PARO, the line, the scan's speed and pause, recording or replay, and
// the Modbus server when it runs. The lamps show it in pictures; here it
// reads.
struct EstadoBarra {
    bool iniciada = false;
    bool manual = false;
    bool paro = true;
    bool marcha = false;
    double velocidad = 1;
    bool pausa = false;
    bool grabando = false;
    bool reproduciendo = false;
    int clientes = -1;  // the Modbus server's clients; -1: no server
    bool planta = false;    // plant mode: the plant model plays the inputs
    unsigned forzadas = 0;  // the input lines forced, a bit each (planta_mascara_forzadas)
    bool externo = false;     // an external controller drives the actuators
    bool vigilancia = false;  // and its watchdog has turned them off
    bool io_alarma = false;   // the remote I/O's link lost or slow
    estado_actual maquina;  // the machine's state (estados.h)

    bool operator==(const EstadoBarra& otro) const;
    bool operator!=(const EstadoBarra& otro) const { return !(*this == otro); }
};

class BarraEstado
{
public:
    // The fields, left to right; one label each, named by kNombres.
    enum Campo { SIMULACION, MODO, PARO, LINEA, ESCANEO, SESION, MODBUS, NUM_CAMPOS };
    static const char* const kNombres[NUM_CAMPOS];

    explicit BarraEstado(QStatusBar& barra);

    // Where the Modbus server listens ("127.0.0.1:1502"), shown with its
    // clients.
    void fijar_modbus(const QString& donde);

    // Touches the labels only when the state differs from the one shown:
    // called at every scan, it costs a comparison.
    void mostrar(const EstadoBarra& estado);

    // The scan field's tooltip: its period and the overruns counted so far.
    // Called only when they change.
    void mostrar_desbordes(const cadencia_desbordes& desbordes, double periodo_ms);
    static QString texto_desbordes(const cadencia_desbordes& desbordes, double periodo_ms);

    // Each field's text for that state, in the installed language; empty
    // for a field that has nothing to say (no recording, no server).
    static QStringList textos(const EstadoBarra& estado, const QString& donde_modbus);

    // The remote I/O's server ("127.0.0.1:1502"), named by the controller's
    // field; empty for none.
    void fijar_io(const QString& donde);

    // Who drives the actuators, in its own field ("estadoControlador"): the
    // charts, the charts on remote I/O, or an external controller.
    static QString texto_controlador(const EstadoBarra& estado, const QString& donde_io);

    // Who plays the input lines, in its own field after the others
    // ("estadoPlanta"): by hand, or the plant, with the lines forced.
    static QString texto_planta(const EstadoBarra& estado);
    // The machine's state in its last field ("estadoMaquina"): PackML's
    // name ("Execute", "Aborted APL1.E13"); in its tooltip the state and
    // cause in words with that name.
    static QString texto_packml(const estado_actual& estado);
    static QString texto_maquina(const estado_actual& estado);

private:
    std::array<QLabel*, NUM_CAMPOS> etiquetas{};
    QLabel* planta_{};
    QLabel* controlador_{};
    QString donde_io;
    QLabel* maquina_{};
    EstadoBarra mostrado;
    bool primera = true;
    QString donde_modbus;
};

#endif
