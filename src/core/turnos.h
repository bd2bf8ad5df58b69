#ifndef TURNOS_H
#define TURNOS_H

// Shifts: the plant's day cut at the same local times every day, by default
// three of eight hours from 06:00. Local time is the C library's (TZ), so a
// shift that spans a daylight-saving change lasts an hour more or less.
//
// A start is the first moment at which the local clock shows its time or a
// later one: a start inside an hour the clock skips is the moment just after
// the skip, a start inside an hour the clock repeats is its first pass. Starts
// that land on one moment (two inside one skipped hour, a whole skipped day)
// are one shift, the last of them. The shifts tile the time line: each one
// ends where the next begins, and every moment is in exactly one.

#include <cstddef>
#include <string>
#include <vector>

// The moments shifts are worked out for, in ms since 1970 UTC: from
// 1970-01-01 00:00:00 to 9999-12-31 23:59:59.999. A moment outside is taken
// as the nearer end.
constexpr long long TURNOS_PRIMER_MS = 0;
constexpr long long TURNOS_ULTIMO_MS = 253402300799999LL;
// The most shifts one period may hold: a report of more is refused, the
// production window's list of more is cut to the newest.
constexpr std::size_t TURNOS_MAXIMO = 100000;

inline bool turnos_en_rango(long long utc_ms)
{
    return utc_ms >= TURNOS_PRIMER_MS && utc_ms <= TURNOS_ULTIMO_MS;
}

struct turnos
{
    // Minutes after local midnight at which a shift starts, ascending, at
    // least one, each below 24 * 60.
    std::vector<int> inicios{6 * 60, 14 * 60, 22 * 60};
};

// "06:00,14:00,22:00": "" when it reads, or the one sentence that says which
// item is wrong and why (t is then left as it was).
std::string turnos_leer(const std::string& texto, turnos& t);
// The same form back: "06:00,14:00,22:00".
std::string turnos_texto(const turnos& t);

// One shift: [inicio_ms, fin_ms) in milliseconds since 1970 UTC; indice is
// its place among the day's starts (0 for the first); dia the local date it
// is a start of, in days since 1970-01-01.
struct turno
{
    long long inicio_ms = 0, fin_ms = 0;
    int indice = 0;
    long long dia = 0;
};

// The shift that holds the moment utc_ms.
turno turnos_de(const turnos& t, long long utc_ms);
// The start of the first shift that starts at or after utc_ms: a local
// midnight's is where the shifts of that date begin, the plant's day.
long long turnos_primer_inicio(const turnos& t, long long utc_ms);

// The shifts that overlap [desde_ms, hasta_ms), in order, into salida. False
// when there are more than `maximo`: salida then holds the first `maximo`.
bool turnos_entre(const turnos& t, long long desde_ms, long long hasta_ms,
                  std::vector<turno>& salida, std::size_t maximo = TURNOS_MAXIMO);

#endif
