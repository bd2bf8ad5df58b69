#ifndef TURNO_VIVO_H
#define TURNO_VIVO_H

// The current shift's figures as they stand, worked out by the scan from
// what it already holds, never from the journal: the shift (by the calendar
// it is given and the scan's clock), the time in each state since the shift
// began, counted in scans as the states count them (100 ms a scan), the
// tiles taken since by station and grade (the counts' increments), and the
// factors by the report's own formula (informe_factores) with the report's
// settings and sources. By default what the line itself makes counts (the
// machine's own, the plant model's, a remote controller's), not a replay's
// nor a scenario's run in the window: a scan whose production is a source
// not counted is the machine stopped, and its tiles are left out, as the
// report has a state row of such a source. The time before the program's first
// scan in its shift is stopped too, as the report has it ("off").
//
// At a shift change the figures start again. A scan costs a few increments;
// the factors are worked out only when the figures are read.

#include <string>

#include "informe.h"
#include "turnos.h"

struct turno_vivo
{
    bool iniciado = false;   // false before the first scan
    turno periodo;
    informe_cifras cifras;   // the counts' increments since the shift began
    informe_tiempos tiempos; // times (no causes), tiles and factors
};

// The calendar, the OEE settings (the window's; headless the defaults) and
// the sources counted (informe_fuente bits). The figures start again at the
// next scan.
constexpr unsigned TURNO_VIVO_FUENTES =
    INFORME_MAQUINA | informe_fuente(ORIGEN_PLANTA) | informe_fuente(ORIGEN_REMOTO);
// Also what puts the live shift to use: until it is called (by whoever
// publishes the figures), the scan does not count them.
void turno_vivo_fijar(const turnos& calendario, const informe_ajustes& ajustes,
                      unsigned fuentes = TURNO_VIVO_FUENTES);
namespace turno_vivo_detalle {
inline bool en_uso = false;
}
inline bool turno_vivo_en_uso() { return turno_vivo_detalle::en_uso; }
// The scan's clock: the calendar (the default, the window), or the virtual
// clock of a headless run, scan k at ESCANEO_EPOCA_VIRTUAL + k / 10 s, as
// the journal times it.
void turno_vivo_usar_reloj_virtual(bool virtual_);

// Run by the scan after the states, with the scan's number.
void turno_vivo_escanear(long long escaneo);
// Nothing counted yet: the next scan starts its shift afresh.
void turno_vivo_reiniciar();

// The figures as of the last scan, factors worked out.
turno_vivo turno_vivo_leer();
// The figures as of the last refresh: a tile taken, a change of state, a
// shift change, or 60 s of the machine's time since the last refresh
// (TURNO_VIVO_REFRESCO_MS). What the edge node publishes, so that a run of
// scans with nothing new is not a message each.
constexpr long long TURNO_VIVO_REFRESCO_MS = 60000;
turno_vivo turno_vivo_refrescado();
// Bumped at each refresh.
unsigned turno_vivo_cambios();

// The shift as the production window names it: "Shift 1: 2027-01-04 06:00"
// (its place among the day's starts, from 1, and its local start).
std::string turno_vivo_nombre(const turno& periodo);

#endif
