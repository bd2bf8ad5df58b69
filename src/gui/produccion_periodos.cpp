#include "produccion_periodos.h"

namespace {

// Shifts looked at beyond both ends, so that the first and the last day are
// seen whole: more than a day, whatever the daylight-saving changes.
constexpr long long kMargenMs = 2 * 24 * 3600 * 1000LL;

} // namespace

std::vector<ProduccionPeriodo> produccion_periodos(const turnos& t, long long primero_ms,
                                                   long long ahora_ms)
{
    if (primero_ms <= 0 || primero_ms > ahora_ms)
        primero_ms = ahora_ms;
    std::vector<ProduccionPeriodo> salida;
    salida.push_back({ProduccionPeriodo::TURNO_ACTUAL, turnos_de(t, ahora_ms)});

    const std::vector<turno> todos = turnos_entre(t, primero_ms - kMargenMs, ahora_ms + kMargenMs);
    std::vector<std::size_t> dias;  // where each day's first shift stands in todos
    for (std::size_t i = 0; i < todos.size(); ++i)
        if (todos[i].indice == 0)
            dias.push_back(i);
    // The last start has no next day to end it; it lies in the margin.
    for (std::size_t k = dias.size(); k-- > 1;) {
        const std::size_t desde = dias[k - 1], hasta = dias[k];
        const turno dia{todos[desde].inicio_ms, todos[hasta].inicio_ms, 0};
        if (dia.inicio_ms > ahora_ms || dia.fin_ms <= primero_ms)
            continue;
        salida.push_back({ProduccionPeriodo::DIA, dia});
        for (std::size_t j = hasta; j-- > desde;)
            if (todos[j].fin_ms <= ahora_ms && todos[j].fin_ms > primero_ms)
                salida.push_back({ProduccionPeriodo::TURNO, todos[j]});
    }
    return salida;
}
