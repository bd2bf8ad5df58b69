#ifndef AJUSTES_FICHERO_H
#define AJUSTES_FICHERO_H

// The one way the program opens its settings, $XDG_CONFIG_HOME/ziral/ziral.conf
// (with QSettings' fallbacks, ziral.conf beside the folder and the system's
// under /etc/xdg). A FIFO, a socket or a device named there, or a link to
// one, is refused: QSettings would block reading it, or write a file over it.
// The user's file refused, the settings read as empty, so that every value
// is its default, and nothing is written; a fallback refused is left out.
//
//     QSettings ajustes = ajustes_abrir();

#include <QSettings>
#include <QString>

QSettings ajustes_abrir();

// The sentence that says what was refused, "" when nothing was; it goes to
// standard error the first time a file is refused.
QString ajustes_rechazo();

#endif
