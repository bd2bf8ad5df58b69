#ifndef OPCIONES_ZIRAL_H
#define OPCIONES_ZIRAL_H

#include <QString>
#include <QStringList>

#include "diario.h"

// What ziral's command line asks for, read with QCommandLineParser before any
// application object exists, so that --help, --version, --export-plcopen and
// every usage error need no display and open no window. Qt's own options
// (-platform, -style, ...) are left to the application object; the Modbus
// options are read by opciones_leer_modbus, which keeps their own sentences.
struct OrdenZiral
{
    enum class Accion { Ventanas, Ayuda, Version, Exportar, Error };

    Accion accion = Accion::Ventanas;
    // The help or the version for Ayuda and Version; for Error one sentence
    // that starts with "ziral: ".
    QString texto;
    // The exit status of an Error.
    int estado = 0;
    // --lang's value, empty when it is not given.
    QString idioma;
    // --export-plcopen's file, - for standard output.
    QString plcopen;
    // --journal's file, empty for the default one; --journal-days' value.
    QString diario;
    int dias_diario = DIARIO_DIAS_POR_DEFECTO;
};

// `argumentos` as the program got them, the program's name first. The
// version shown is QCoreApplication::applicationVersion().
OrdenZiral orden_leer(const QStringList& argumentos);

#endif
