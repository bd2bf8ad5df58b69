#ifndef RUTAS_H
#define RUTAS_H

// File names as the system keeps them: bytes, whatever the locale says. A
// name from the command line goes into a QString without losing a byte that
// is not UTF-8 (each such byte is held as a lone surrogate, U+DC80 + byte),
// and comes back out as the same bytes for the system call. QFile's own
// encodeName/decodeName turn such a byte into U+FFFD and another file.

#include <QByteArray>
#include <QString>

#include <string>

QString rutas_desde_bytes(const QByteArray& bytes);
QByteArray rutas_a_bytes(const QString& nombre);
inline std::string rutas_a_sistema(const QString& nombre) { return rutas_a_bytes(nombre).toStdString(); }
// For a message: the name with each byte that is not UTF-8 written \xFF.
QString rutas_legible(const QString& nombre);
// The same for a sentence of the Qt-free layers, which keep file names as
// bytes inside their texts.
std::string rutas_legible_bytes(const std::string& texto);

// The XDG base folders, as the XDG rule has them: $XDG_DATA_HOME and
// $XDG_CONFIG_HOME when they hold an absolute path; unset, empty or
// relative, $HOME/.local/share and $HOME/.config.
QString rutas_datos_usuario();
QString rutas_configuracion_usuario();

#endif
