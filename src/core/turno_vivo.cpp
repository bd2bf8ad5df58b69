/*
 * Keeps whole-number counts for the current shift and turns them into figures only when they are
 * read. Each scan is dated, opens a new count if it falls outside the shift, and adds its state
 * and tiles to actual. When something notable happens, or enough time has passed, actual is copied
 * to refrescada and cambios moves on. The two reading functions run the same calculation over one
 * copy or the other. Changing the settings or the clock clears both.
 */
#include "turno_vivo.h"

#include <cstdio>
#include <ctime>

#include "contadores.h"
#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "estaciones.h"
#include "estados.h"

namespace {

constexpr long long kMsPorEscaneo = 100;

// What the scan adds to: whole numbers only, turned into figures when read.
struct cuenta
{
    bool iniciado = false;
    turno periodo;
    long long previo_ms = 0;  // before the first scan in the shift: stopped
    long long escaneos[ESTADO_NUM] = {};
    // One entry per stacking station, and a last one for the discarded tiles.
    long long tomas[ESTACIONES_APILADORES + 1] = {};
    long long paradas = 0;
    int anterior = -1;  // the last scan's state, -1 at the shift's start
};

turnos calendario;
informe_ajustes ajustes;
unsigned fuentes = TURNO_VIVO_FUENTES;
bool reloj_virtual = false;
cuenta actual, refrescada;
long long refresco_ms = 0;
unsigned cambios = 0;

long long ahora_ms(long long escaneo)
{
    if (reloj_virtual)
        return static_cast<long long>(ESCANEO_EPOCA_VIRTUAL) * 1000 + escaneo * kMsPorEscaneo;
    struct timespec ts;
    // The coarse clock is cheap to read and moves in kernel ticks, fine enough for scans 100 ms
    // apart.
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void refrescar(long long ms)
{
    refrescada = actual;
    refresco_ms = ms;
    ++cambios;
}

// The shift that holds ms begins: at its start when the last one ended
// there, else (the first scan, a clock set back or forward) the time
// before this scan is the machine stopped.
void empezar(long long ms)
{
    // Decided before actual is cleared, as it needs the old shift's end. For a shift ending at
    // 14:00, a scan 60 ms later follows on and previo_ms is 0; one at 14:05 is not continuous and
    // leaves 300000 ms as stopped.
    const bool seguido = actual.iniciado && ms >= actual.periodo.fin_ms
                         && ms - actual.periodo.fin_ms < kMsPorEscaneo;
    actual = cuenta{};
    actual.iniciado = true;
    actual.periodo = turnos_de(calendario, ms);
    actual.previo_ms = seguido ? 0 : ms - actual.periodo.inicio_ms;
}

turno_vivo figuras(const cuenta& c)
{
    turno_vivo v;
    v.iniciado = c.iniciado;
    v.periodo = c.periodo;
    informe_cifras& f = v.cifras;
    for (int e = 0; e < ESTACIONES_APILADORES; ++e)
        f.num_APL[e] = c.tomas[e];
    f.num_DESCARTE = c.tomas[ESTACIONES_APILADORES];
    f.num_PRIMERA = f.num_APL[0] + f.num_APL[1];
    f.num_SEGUNDA = f.num_APL[2] + f.num_APL[3];
    f.num_TERCERA = f.num_APL[4] + f.num_APL[5];
    f.num_TOTAL = f.num_PRIMERA + f.num_SEGUNDA + f.num_TERCERA;
    informe_tiempos& t = v.tiempos;
    for (int e = 0; e < ESTADO_NUM; ++e) {
        t.en_estado_ms[e] = c.escaneos[e] * kMsPorEscaneo;
        t.transcurrido_ms += t.en_estado_ms[e];
    }
    // Added to the state and to the total alike, so the total remains the sum of the states. It
    // must precede informe_planificado_ms, which takes the complete total, and the factors come
    // last because they use all of these.
    t.en_estado_ms[ESTADO_PARADA] += c.previo_ms;
    t.transcurrido_ms += c.previo_ms;
    t.paradas = c.paradas;
    t.planificado_ms = informe_planificado_ms(t.transcurrido_ms, c.periodo.fin_ms - c.periodo.inicio_ms, ajustes);
    informe_factores(t, f, ajustes);
    return v;
}

}  // namespace

void turno_vivo_fijar(const turnos& t, const informe_ajustes& a, unsigned f)
{
    calendario = t;
    ajustes = a;
    fuentes = f;
    turno_vivo_detalle::en_uso = true;
    // Counts made under another calendar or other sources would not fit the new ones, so they are
    // dropped.
    turno_vivo_reiniciar();
}

void turno_vivo_usar_reloj_virtual(bool virtual_)
{
    reloj_virtual = virtual_;
    turno_vivo_reiniciar();
}

ZIRAL_CALIENTE void turno_vivo_escanear(long long escaneo)
{
    const long long ms = ahora_ms(escaneo);
    bool refresco = false;
    // The lower bound catches a clock set back to before the shift's start.
    if (!actual.iniciado || ms >= actual.periodo.fin_ms || ms < actual.periodo.inicio_ms) {
        empezar(ms);
        refresco = true;
    }
    // Bit n of fuentes stands for source n; a scan from a source whose bit is clear counts as
    // stopped.
    const bool propia = (fuentes >> diario_produccion()) & 1u;
    const int estado = propia ? estados().estado : ESTADO_PARADA;
    ++actual.escaneos[estado];
    if (estado != actual.anterior) {
        // A stop is counted on leaving ESTADO_EJECUCION for any other state, also when the source
        // ceases to count. With anterior at -1, a shift that opens stopped adds none.
        if (actual.anterior == ESTADO_EJECUCION)
            ++actual.paradas;
        actual.anterior = estado;
        refresco = true;
    }
    if (propia && contadores_tomas_del_escaneo()) {
        for (int e = 0; e <= ESTACIONES_APILADORES; ++e)
            actual.tomas[e] += contadores_tomas_de(e);
        refresco = true;
    }
    // Any refresh restarts the wait, so the timed one comes only after TURNO_VIVO_REFRESCO_MS
    // without another.
    if (refresco || ms - refresco_ms >= TURNO_VIVO_REFRESCO_MS)
        refrescar(ms);
}

void turno_vivo_reiniciar()
{
    actual = cuenta{};
    refrescada = cuenta{};
    refresco_ms = 0;
    // Moves on instead of returning to zero, so a reader comparing counts notices that the figures
    // were cleared.
    ++cambios;
}

turno_vivo turno_vivo_leer() { return figuras(actual); }
turno_vivo turno_vivo_refrescado() { return figuras(refrescada); }
unsigned turno_vivo_cambios() { return cambios; }

std::string turno_vivo_nombre(const turno& periodo)
{
    const time_t s = static_cast<time_t>(periodo.inicio_ms / 1000);
    struct tm local;
    // Fills the local struct instead of the static buffer that localtime shares between callers.
    localtime_r(&s, &local);
    char b[64];
    std::snprintf(b, sizeof b, "Shift %d: %04d-%02d-%02d %02d:%02d", periodo.indice + 1, local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return b;
}
