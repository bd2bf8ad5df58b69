#ifndef TURNOS_AJUSTES_H
#define TURNOS_AJUSTES_H

// The plant's shifts as this program runs with them: --shifts when given,
// else the settings file's key turnos/inicios ("06:00,14:00,22:00"), else
// three of eight hours from 06:00.

#include <QString>

#include "turnos.h"

// Fixed at start-up from --shifts (empty when not given). A bad settings
// value is one sentence in `aviso` (naming the file and the key) and the
// default is used.
void turnos_ajustes_iniciar(const QString& orden, QString* aviso = nullptr);
const turnos& turnos_ajustes();

#endif
