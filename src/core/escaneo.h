#ifndef ESCANEO_H
#define ESCANEO_H

// One whole scan of the machine's logic, with no screen: the controller
// evaluation, then the store side of the quality inspection. The window's
// scan timer, the scenario runner and the tests all run scans through here.
//
// Scans are numbered from 0. The timed stages read one of two clocks: the
// real-time clock (the application's default), whole seconds of a clock that
// never goes back (CLOCK_MONOTONIC), so that a wall clock set back or forward
// neither holds nor cuts short a stage; or a virtual clock that counts scans,
// ten to the second, so that a run does not depend on how fast it goes. The
// calendar only names moments (the journal's times, the shifts).

#include <cstdint>
#include <ctime>

// The virtual clock's second at scan 0 of a headless run: 2026-01-01 00:00:00 UTC.
constexpr time_t ESCANEO_EPOCA_VIRTUAL = 1767225600;

// Starts the next scan: its number becomes the current one and the
// controller evaluates the charts (M1, then the others while etapa_M1 is 1).
void escaneo_regulacion();

// While sensor_calidad is ON, draws a grade into calidad: the imposed one, or
// else the program's own draw. Returns the draw as the view numbers it
// (0 DESCARTE, 1 PRIMERA, 2 SEGUNDA, 3 TERCERA), or -1 with the sensor off.
int escaneo_inspeccion();

// escaneo_regulacion(), then escaneo_inspeccion().
void escaneo_ejecutar();

// The number of the scan in progress or last run, -1 before the first; and
// how many scans have begun.
long long escaneo_actual();
long long escaneo_total();

// The grade every inspection draws from now on: a calidad (0 ... 3), or -1
// for the program's own draw (rand() % 4, never seeded), the start-up choice.
void escaneo_imponer_calidad(int calidad);
int escaneo_calidad_impuesta();
// The calidad of a draw numbered as escaneo_inspeccion returns it.
int escaneo_calidad_de_sorteo(int sorteo);
// The draw that yields a calidad, the inverse of the above.
int escaneo_sorteo_de_calidad(int calidad);

// The real-time clock (the monotonic seconds, moved by whatever the virtual
// clock had gained when it was left), or the virtual clock. Either switch
// carries the current second over: the clock reads on from the second it
// showed, so no timed stage is cut short, nor held more than a second longer.
// A moment of the calendar is carried to this clock by its distance from now
// (an alarm shelved to a shift's end).
void escaneo_usar_calendario();
void escaneo_usar_virtual();
bool escaneo_reloj_virtual();
// The second the timed stages read now.
time_t escaneo_ahora();

// Where the real-time clock reads its nanoseconds: a clock that never goes
// back; nullptr for std::chrono::steady_clock, the default. For tests; the
// clock in use takes it from the next escaneo_usar_calendario() on.
void escaneo_fijar_monotono(std::int64_t (*reloj_ns)());
// That clock now, in nanoseconds: the external controller's watchdog reads
// it, and its writes are timed on it.
std::int64_t escaneo_monotono_ns();

// A fresh headless run: the scan count back to 0, the program's own draw, and
// the virtual clock at ESCANEO_EPOCA_VIRTUAL plus one second every ten scans.
void escaneo_reiniciar_virtual();

#endif
