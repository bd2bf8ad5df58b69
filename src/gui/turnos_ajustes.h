#ifndef TURNOS_AJUSTES_H
#define TURNOS_AJUSTES_H

// The plant's shifts as this program runs with them: --shifts when given,
// else the settings file's key turnos/inicios ("06:00,14:00,22:00"), else
// three of eight hours from 06:00.

#include <QString>

#include "informe.h"
#include "turnos.h"

// Fixed at start-up from --shifts (empty when not given). A bad settings
// value is one sentence in `aviso` (naming the file and the key) and the
// default is used.
void turnos_ajustes_iniciar(const QString& orden, QString* aviso = nullptr);
const turnos& turnos_ajustes();

// What the shift report's OEE is reckoned with, from the same file, group
// [turnos]: descanso, the planned breaks in minutes a shift (0 ... the
// shift); ciclo_ideal, the ideal cycle time in seconds a tile (0: the
// machine's own, or the plant's design rate in plant mode); buenas, the good
// grades ("PRIMERA,SEGUNDA,TERCERA"). And the starvation time, [estados]
// falta, in seconds (default 30), handed to the states. A bad value is a
// sentence in `aviso` (after the shifts'), and its default is used.
const informe_ajustes& turnos_ajustes_oee();

// The machine's identity, group [maquina]: nombre, serie (serial number),
// linea (the line it stands on); each empty when not set.
struct IdentidadMaquina {
    QString nombre, serie, linea;
};
const IdentidadMaquina& turnos_ajustes_maquina();
// "Clasificadora 3 · nº ZS-0042 · línea 2", the parts set; empty with none.
QString turnos_ajustes_texto_maquina(const IdentidadMaquina& maquina = turnos_ajustes_maquina());

#endif
