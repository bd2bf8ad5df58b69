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
    enum class Accion { Ventanas, Ayuda, Version, Exportar, Informe, Error };

    Accion accion = Accion::Ventanas;
    // The help or the version for Ayuda and Version; for Error one sentence
    // that starts with "ziral: ".
    QString texto;
    // The exit status of an Error.
    int estado = 0;
    // --lang's value, empty when it is not given.
    QString idioma;
    // --plant: start in plant mode.
    bool planta = false;
    // --export-plcopen's file, - for standard output.
    QString plcopen;
    // --journal's file, empty for the default one; --journal-days' value.
    QString diario;
    int dias_diario = DIARIO_DIAS_POR_DEFECTO;
    // --shifts' list as given (checked), empty when it is not given.
    QString turnos;
    // --report: --csv's or --pdf's file (- for standard output), the other
    // one empty; --from and --to in ms since 1970 UTC, read as local time,
    // when given (a date alone: --from at its first moment, --to at its last).
    QString csv, pdf;
    bool con_desde = false, con_hasta = false;
    long long desde_ms = 0, hasta_ms = 0;
    // --from or --to given as a date alone: the report holds the shifts that
    // start on those dates (the plant's day), from the first one of --from's.
    bool desde_dia = false, hasta_dia = false;
    // --source: whose production the report counts (informe.h's bits); by
    // default the machine's own.
    unsigned fuentes = 1u << ORIGEN_MAQUINA;
};

// A local date and time as --from and --to take it: "2026-01-05",
// "2026-01-05T06:00", "2026-01-05 06:00" or "2026-01-05 06:00:30"; a date
// alone is its midnight, or the next one with `fin_del_dia`. False when it is
// none of these.
bool orden_leer_fecha(const QString& texto, bool fin_del_dia, long long& utc_ms);

// `argumentos` as the program got them, the program's name first. The
// version shown is QCoreApplication::applicationVersion().
OrdenZiral orden_leer(const QStringList& argumentos);

#endif
