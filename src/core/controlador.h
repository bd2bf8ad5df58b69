#ifndef CONTROLADOR_H
#define CONTROLADOR_H

// Who drives the actuators, and the scan's I/O image beside the plant.
//
// The charts are the machine's own controller. With an external one (a PLC
// under test against the plant, --controller external) the charts stand
// aside: each actuator (motor1, motor2, motor11 ... motor16, ext1 ... ext7)
// takes what a Modbus client last wrote to it, between scans. A watchdog
// guards the link as a real machine's I/O would: once a client has written,
// should no client write the actuators again for the watchdog's time, every
// actuator goes off and the VIGILANCIA alarm names the last client; the
// next write clears it. Each actuator's change is journaled once (kind
// "actuator"), with the client that made it.
//
// An I/O image is where a scan's input lines come from and its outputs go
// when neither the plant nor the DAQ card panel plays them: the remote I/O
// over Modbus. The scan takes its inputs right after the plant's step, and
// hands it the outputs after the alarms; neither call may wait.

#include <string>

#include "cadencia.h"
#include "diario.h"

enum controlador_tipo { CONTROLADOR_DIAGRAMAS, CONTROLADOR_EXTERNO };

// The actuators in the store's order, CELDA_motor1 ... CELDA_ext7.
constexpr int CONTROLADOR_NUM_ACTUADORES = 15;

void controlador_usar(controlador_tipo tipo);
// Read by every scan: a variable, as planta_encendida is.
extern controlador_tipo controlador_en_uso;
inline controlador_tipo controlador_actual() { return controlador_en_uso; }
inline bool controlador_externo() { return controlador_actual() == CONTROLADOR_EXTERNO; }
// "charts", "external": the option's words, also for the status bar.
const char* controlador_nombre(controlador_tipo tipo);
// The controller of that word, or -1.
int controlador_buscar(const std::string& palabra);

// The watchdog's time, in milliseconds (default 500, from 10 to 60000).
constexpr int CONTROLADOR_VIGILANCIA_MS = 500;
constexpr int CONTROLADOR_VIGILANCIA_MIN_MS = 10;
constexpr int CONTROLADOR_VIGILANCIA_MAX_MS = 60000;
// false, changing nothing, for a time out of range.
bool controlador_fijar_vigilancia(int ms);
int controlador_vigilancia();

// A client wrote actuator i (0 ... CONTROLADOR_NUM_ACTUADORES - 1): between
// scans, at `ahora` on the clock the scan hands controlador_vigilar. False,
// changing nothing, for an index out of range or without an external
// controller.
bool controlador_escribir(int actuador, bool on, const diario_origen& quien, cadencia_ns ahora);

// Run by the scan in place of the charts: trips the watchdog when its time
// has gone by since the last write.
void controlador_vigilar(cadencia_ns ahora);
bool controlador_disparado();
// Whether any client has written since the last reset, and the last one.
bool controlador_con_cliente();
std::string controlador_ultimo_cliente();  // "127.0.0.1:40312"

// No client seen, the watchdog at rest (a cold start). The controller and
// the watchdog's time stay.
void controlador_reiniciar();

// --- The I/O image beside the plant.
class controlador_imagen
{
public:
    virtual ~controlador_imagen() = default;
    // Right after the plant's step: the inputs that arrived.
    virtual void tomar_entradas() = 0;
    // After the alarms: the outputs the scan left, to be sent.
    virtual void dar_salidas() = 0;
    // Whether the inputs bring calidad: the inspection then draws none.
    virtual bool da_calidad() const { return false; }
};
// One at a time; nullptr for none.
void controlador_fijar_imagen(controlador_imagen* imagen);
extern controlador_imagen* controlador_imagen_en_uso;
inline controlador_imagen* controlador_imagen_actual() { return controlador_imagen_en_uso; }

#endif
