#ifndef CADENCIA_H
#define CADENCIA_H

// The scan's period kept on absolute deadlines, the way a PLC's cyclic task
// keeps its interval: the k-th deadline after an anchor is the anchor plus k
// periods, so neither the scan's own time nor a late timer adds up, and a
// period that is no whole number of milliseconds (12.5 ms at 8x) is exact on
// average. Only the arithmetic is here, on a clock it is given; the window
// sleeps until each deadline and tells it when a scan starts.
//
// The rules:
//  - a scan that starts CADENCIA_TOLERANCIA_NS or more after its deadline is
//    an overrun, counted with its lateness; one that starts less than that
//    early or late is on time;
//  - a scan that starts a whole period or more after its deadline has missed
//    the deadlines that came meanwhile: they are counted as skipped, never
//    run in a burst, and the schedule re-anchors on that scan's start (the
//    next deadline a period after it);
//  - a change of period while running re-anchors on the last scan's
//    deadline, the next one a new period after it (or now, if that has gone
//    by: a change is never an overrun);
//  - a pause stops the deadlines; resuming starts a fresh anchor, the first
//    deadline a period after the resume.

#include <cstdint>
#include <functional>
#include <string>

// Nanoseconds on a clock that never goes back.
using cadencia_ns = std::int64_t;
using cadencia_reloj = std::function<cadencia_ns()>;

// std::chrono::steady_clock (CLOCK_MONOTONIC) now.
cadencia_ns cadencia_reloj_estable();

// Within this of its deadline a scan is on time: the window's timer counts
// whole milliseconds, and may fire up to half of one early.
constexpr cadencia_ns CADENCIA_TOLERANCIA_NS = 1000000;

// The periods taken, in milliseconds: from one (no shorter than the
// tolerance, so a skipped deadline is always an overrun too) to an hour.
constexpr double CADENCIA_PERIODO_MIN_MS = 1;
constexpr double CADENCIA_PERIODO_MAX_MS = 3600000;

// Overruns counted over some stretch of scans.
struct cadencia_desbordes {
    long long desbordes = 0;  // scans that started late
    long long saltados = 0;   // deadlines missed and not run
    cadencia_ns peor_ns = 0;  // the latest of them, after its deadline

    bool operator==(const cadencia_desbordes& o) const
    {
        return desbordes == o.desbordes && saltados == o.saltados && peor_ns == o.peor_ns;
    }
};

// What one scan's start was, against its deadline.
struct cadencia_paso {
    cadencia_ns retraso = 0;  // after its deadline; negative when early
    bool desborde = false;
    long long saltados = 0;
};

class Cadencia
{
public:
    // Running, the first deadline a period from now. Throws
    // std::invalid_argument for a period outside the range.
    explicit Cadencia(double periodo_ms, cadencia_reloj reloj = cadencia_reloj_estable);

    // False, and nothing changed, for a period outside the range.
    bool fijar_periodo(double periodo_ms);
    double periodo_ms() const { return periodo_ms_; }
    cadencia_ns periodo_ns() const { return periodo_; }

    void pausar();
    // A fresh anchor: the first deadline a period from now. Running already,
    // nothing changes.
    void reanudar();
    bool en_pausa() const { return pausa; }

    // The next deadline on the clock, and the time from now until it (0 when
    // it has come; -1 while paused).
    cadencia_ns plazo() const { return ancla + pasos * periodo_; }
    cadencia_ns espera() const;
    // Whether a scan is due now: its deadline is less than the tolerance away.
    bool vencido() const;

    // A scan starts now, on the next deadline's behalf: counts it against
    // the deadline and moves on to the next. Paused, nothing is counted.
    cadencia_paso empezar();

    // Every overrun since construction.
    const cadencia_desbordes& total() const { return total_; }

    // The overruns for the journal, at most one row a minute: true, with
    // those seen since the last row, when there are some and the last row is
    // a minute old or there was none; they are then taken, the next row
    // counts from here. forzar takes them whatever the minute (at exit).
    bool tomar_informe(cadencia_desbordes& informe, bool forzar = false);
    bool informe_pendiente() const { return pendiente.desbordes > 0; }

private:
    void reanclar(cadencia_ns desde);

    cadencia_reloj reloj;
    double periodo_ms_;
    cadencia_ns periodo_;
    bool pausa = false;
    cadencia_ns ancla = 0;   // the deadline the schedule counts from
    long long pasos = 1;     // the next deadline's number after it
    cadencia_desbordes total_;
    cadencia_desbordes pendiente;
    bool informado = false;  // a row has been given
    cadencia_ns ultimo_informe = 0;
};

// Between two journal rows on overruns.
constexpr cadencia_ns CADENCIA_INFORME_NS = 60LL * 1000000000;

// The journal's text for a row of overruns: "3 scan overruns since the last
// row, the worst 4.2 ms late; 2 deadlines skipped".
std::string cadencia_texto_informe(const cadencia_desbordes& informe);

#endif
