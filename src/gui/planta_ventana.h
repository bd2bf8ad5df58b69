#ifndef PLANTA_VENTANA_H
#define PLANTA_VENTANA_H

// The windows' side of the plant model (planta.h): its settings group
// [planta], the mode remembered, the forced lines in words and the Faults
// menu of the main window.

#include <QString>
#include <QStringList>

class QMenu;
class QMenuBar;
class QSettings;
class VentanaPrincipal;

// The key of [planta] that remembers the mode, beside the plant's settings.
extern const char* const kPlantaClaveModo;  // "encendida"

// Every plant setting from the group [planta] (the keys of planta_ajustes),
// the others back to their defaults; `encendida` is whether the mode
// remembered is plant. Each key refused is one line naming the file, the
// key, the value and what is wrong, and leaves its setting at its default.
QStringList planta_aplicar_ajustes(QSettings& ajustes, bool& encendida);

// The mode remembered for the next start.
void planta_recordar_modo(bool encendida);

// The input lines the plant plays (sensor_calidad, fc1 ... fc7, fc11 ...
// fc17, fc21 ... fc26): how many, and the store cell of each.
constexpr int PLANTA_VENTANA_LINEAS = 21;
int planta_ventana_celda(int linea);

// A bit per input line forced, by the order above; 0 with the plant off.
unsigned planta_mascara_forzadas();
// "fc3, fc13" for that mask.
QString planta_texto_forzadas(unsigned mascara);

// The Faults menu ("Fallos") in that menu bar: a submenu per fault kind
// with its lines or stretches, then the active faults, each one cleared on
// its own, and one action clearing all. Every injection and clearing is
// journaled with source operator_panel and said in `ventana`'s log.
QMenu* planta_menu_fallos(QMenuBar& barra, VentanaPrincipal& ventana);

#endif
