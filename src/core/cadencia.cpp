/*
 * Tells the scan when to start and how late it was, with every reading of time taken through the
 * clock handed to the constructor. The next deadline is derived from ancla, pasos and periodo_, so
 * moving the schedule means changing those and nothing else. empezar measures one start and adds
 * it to two tallies: total_, which only grows, and pendiente, which tomar_informe empties for the
 * journal.
 */
#include "cadencia.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

bool periodo_valido(double ms)
{
    // Infinities and NaN stop here, so a_ns rounds at most 3.6e12 ns, well inside 64 bits.
    return std::isfinite(ms) && ms >= CADENCIA_PERIODO_MIN_MS && ms <= CADENCIA_PERIODO_MAX_MS;
}

cadencia_ns a_ns(double ms) { return std::llround(ms * 1e6); }

void sumar(cadencia_desbordes& a, const cadencia_paso& p)
{
    a.desbordes += p.desborde ? 1 : 0;
    a.saltados += p.saltados;
    if (p.desborde)
        a.peor_ns = std::max(a.peor_ns, p.retraso);
}

} // namespace

cadencia_ns cadencia_reloj_estable()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Cadencia::Cadencia(double periodo_ms, cadencia_reloj r) : reloj(std::move(r))
{
    if (!periodo_valido(periodo_ms))
        throw std::invalid_argument("scan period out of range");
    periodo_ms_ = periodo_ms;
    periodo_ = a_ns(periodo_ms);
    reanclar(reloj());
}

void Cadencia::reanclar(cadencia_ns desde)
{
    ancla = desde;
    pasos = 1;
}

bool Cadencia::fijar_periodo(double periodo_ms)
{
    if (!periodo_valido(periodo_ms))
        return false;
    const cadencia_ns nuevo = a_ns(periodo_ms);
    periodo_ms_ = periodo_ms;
    // The same period again must not move the anchor, or repeated calls would keep shifting the
    // deadlines.
    if (nuevo == periodo_)
        return true;
    if (!pausa) {
        // plazo() still counts with the old period here, so periodo_ may change only after the
        // anchor is set. Going from 100 ms to 20 ms at 50 ms after the last deadline, reloj() -
        // nuevo is the later of the two and the next deadline is now.
        const cadencia_ns ultimo = plazo() - periodo_;
        reanclar(std::max(ultimo, reloj() - nuevo));
    }
    periodo_ = nuevo;
    return true;
}

void Cadencia::pausar() { pausa = true; }

void Cadencia::reanudar()
{
    if (!pausa)
        return;
    pausa = false;
    reanclar(reloj());
}

cadencia_ns Cadencia::espera() const
{
    if (pausa)
        return -1;
    return std::max<cadencia_ns>(0, plazo() - reloj());
}

bool Cadencia::vencido() const { return !pausa && plazo() - reloj() < CADENCIA_TOLERANCIA_NS; }

cadencia_paso Cadencia::empezar()
{
    cadencia_paso p;
    if (pausa)
        return p;
    const cadencia_ns ahora = reloj();
    p.retraso = ahora - plazo();
    p.desborde = p.retraso >= CADENCIA_TOLERANCIA_NS;
    // With a 10 ms period, a start 25 ms late skips 2 deadlines and the next comes 10 ms from now;
    // one 4 ms late only advances pasos, leaving 6 ms to the next.
    if (p.retraso >= periodo_) {
        p.saltados = p.retraso / periodo_;
        reanclar(ahora);
    } else {
        ++pasos;
    }
    sumar(total_, p);
    sumar(pendiente, p);
    return p;
}

bool Cadencia::tomar_informe(cadencia_desbordes& informe, bool forzar)
{
    if (pendiente.desbordes == 0)
        return false;
    const cadencia_ns ahora = reloj();
    // informado lets the first row out whatever the clock reads, since ultimo_informe starts at 0
    // and is no real time until then.
    if (!forzar && informado && ahora - ultimo_informe < CADENCIA_INFORME_NS)
        return false;
    informe = pendiente;
    pendiente = cadencia_desbordes{};
    informado = true;
    ultimo_informe = ahora;
    return true;
}

std::string cadencia_texto_informe(const cadencia_desbordes& d)
{
    char texto[160];
    std::snprintf(texto, sizeof texto, "%lld scan overrun%s since the last row, the worst %.1f ms late; %lld deadline%s skipped",
                  d.desbordes, d.desbordes == 1 ? "" : "s", double(d.peor_ns) / 1e6, d.saltados,
                  d.saltados == 1 ? "" : "s");
    return texto;
}
