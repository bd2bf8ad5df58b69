#ifndef PRODUCCION_CARGA_H
#define PRODUCCION_CARGA_H

// The production window lives in a module of its own, ziral-produccion.so,
// beside the program (or in ZIRAL_MODULOS from it, once installed), loaded
// the first time the window is opened: Qt Charts and Qt Print Support, which
// only it uses, then cost the program nothing at start-up. The module finds
// the journal, the report and the shifts in the program itself, which
// exports those few functions for it (src/ziral.simbolos).

#include <QString>

#include "turnos.h"

class QDialog;
class QWidget;

// Makes the window: `fichero` is the journal's, empty when there is none.
using ProduccionFabrica = QDialog* (*)(const QString& fichero, const turnos& t, QWidget* padre);

// Run by the window's own code as it is loaded (or linked, in a test).
bool produccion_carga_registrar(ProduccionFabrica fabrica);

// The window, the module loaded first when it has not been; nullptr, and in
// *error the sentence that says why, when the module cannot be loaded.
QDialog* produccion_carga_crear(const QString& fichero, const turnos& t, QWidget* padre, QString* error);

// The journal's file given to a window made here.
void produccion_carga_fijar_fichero(QDialog* ventana, const QString& fichero);

#endif
