#include "produccion_periodos.h"

#include <algorithm>

namespace {

// Shifts looked at beyond both ends, so that the first and the last day are
// seen whole: more than a day, whatever the daylight-saving changes.
constexpr long long kMargenMs = 2 * 24 * 3600 * 1000LL;
constexpr long long kDiaMs = 24 * 3600 * 1000LL;

} // namespace

std::vector<ProduccionPeriodo> produccion_periodos(const turnos& t, long long primero_ms,
                                                   long long ahora_ms, bool* recortada)
{
    ahora_ms = std::clamp(ahora_ms, TURNOS_PRIMER_MS, TURNOS_ULTIMO_MS);
    if (primero_ms <= 0 || primero_ms > ahora_ms)
        primero_ms = ahora_ms;
    // The list holds at most TURNOS_MAXIMO shifts: a day has no more shifts
    // than starts (an empty list is the default's), so as many days back from
    // now as fit with the margins, the newest.
    const std::size_t n = (t.inicios.empty() ? turnos{} : t).inicios.size();
    const long long dias = static_cast<long long>(TURNOS_MAXIMO / n) - 6;
    const long long primero_visto = std::max(primero_ms, ahora_ms - dias * kDiaMs);
    std::vector<ProduccionPeriodo> salida;
    salida.push_back({ProduccionPeriodo::TURNO_ACTUAL, turnos_de(t, ahora_ms)});

    std::vector<turno> todos;
    const bool entera = turnos_entre(t, primero_visto - kMargenMs, ahora_ms + kMargenMs, todos);
    if (recortada)
        *recortada = primero_visto > primero_ms || !entera;
    std::vector<std::size_t> dias_en;  // where each day's first shift stands in todos
    for (std::size_t i = 0; i < todos.size(); ++i)
        if (i == 0 || todos[i].dia != todos[i - 1].dia)
            dias_en.push_back(i);
    // The first day may start before the margin, the last has no next day to
    // end it; both lie in the margins.
    for (std::size_t k = dias_en.size(); k-- > 2;) {
        const std::size_t desde = dias_en[k - 1], hasta = dias_en[k];
        const turno dia{todos[desde].inicio_ms, todos[hasta].inicio_ms, 0, todos[desde].dia};
        if (dia.inicio_ms > ahora_ms || dia.fin_ms <= primero_visto)
            continue;
        salida.push_back({ProduccionPeriodo::DIA, dia});
        for (std::size_t j = hasta; j-- > desde;)
            if (todos[j].fin_ms <= ahora_ms && todos[j].fin_ms > primero_visto)
                salida.push_back({ProduccionPeriodo::TURNO, todos[j]});
    }
    return salida;
}
