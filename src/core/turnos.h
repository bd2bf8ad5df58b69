#ifndef TURNOS_H
#define TURNOS_H

// Shifts: the plant's day cut at the same local times every day, by default
// three of eight hours from 06:00. Local time is the C library's (TZ), so a
// shift that spans a daylight-saving change lasts an hour more or less.

#include <string>
#include <vector>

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
// its place among the day's starts (0 for the first).
struct turno
{
    long long inicio_ms = 0, fin_ms = 0;
    int indice = 0;
};

// The shift that holds the moment utc_ms.
turno turnos_de(const turnos& t, long long utc_ms);
// The shifts that overlap [desde_ms, hasta_ms), in order.
std::vector<turno> turnos_entre(const turnos& t, long long desde_ms, long long hasta_ms);

#endif
