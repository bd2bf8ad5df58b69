/*
 * Turns the charts' markings, the tile counts and the conditions reported from outside into alarm
 * states, once per scan. alarmas_evaluar works out one condition per alarm and hands it to seguir,
 * which applies the delays; a change made there or by an operator's call goes through cambiar,
 * which keeps the shelving bits, the change count and the observer in step. Limits and delays live
 * in a table apart from the states, so a restart clears the states and leaves the settings. All of
 * it is static state without a lock, so scan and operator calls must not overlap.
 */
#include "alarmas.h"

#include <algorithm>
#include <bitset>
#include <vector>

#include "contadores.h"
#include "datos.h"
#include "diagramas.h"
#include "estaciones.h"
#include "explicacion.h"
#include "proceso.h"
#include "traza.h"

namespace {

// Limits are written in seconds but held and compared in scans, so another scan rate without a
// change here would stretch or shrink them in real time.
constexpr int kEscaneosPorSegundo = 10;

// The defaults, in scans: each from the machine's travel times with room
// for a slow run, so that an alarm means a switch that never arrives.
struct Supervision {
    alarma_prioridad prioridad;
    int segundos;
};
constexpr Supervision kInspeccion = {PRIORIDAD_ALTA, 5};  // a tile passes the sensor in about 0.5 s
constexpr Supervision kBajada = {PRIORIDAD_ALTA, 15};     // the stacker goes down in a few seconds
constexpr Supervision kSubida = {PRIORIDAD_ALTA, 15};     // and up again as fast
constexpr Supervision kSalida = {PRIORIDAD_MEDIA, 30};    // the outfeed carries a pile to fc17
constexpr int kLimiteDescartes = 30;                      // percent of the last 20 tiles
// In scans: with 5 and 20, the sixth scan in a row with the condition raises TARJETA and the
// twenty-first without it lets it return, because seguir acts only once its count exceeds the
// delay.
constexpr int kRetardoTarjetaOn = 5, kRetardoTarjetaOff = 20;
constexpr int kRetardoDiarioOn = 10, kRetardoDiarioOff = 10;

alarma_definicion etapa(int diagrama, int numero, const Supervision& s)
{
    const struct diagrama& d = diagramas[diagrama];
    // tipo and prioridad have no default in the struct, so both builders must set them.
    alarma_definicion a;
    a.nombre = std::string(d.nombre) + ".E" + std::to_string(numero);
    a.tipo = ALARMA_ETAPA;
    a.diagrama = diagrama;
    // From here on the stage is known by its index in the chart, not its number, since markings
    // and transition origins are looked up that way.
    a.etapa = diagrama_indice_etapa(d, numero);
    a.prioridad = s.prioridad;
    // 15 s becomes 150 scans.
    a.limite = s.segundos * kEscaneosPorSegundo;
    return a;
}

// diagrama and etapa stay -1 in these, so the charts may be indexed with them only when tipo is
// ALARMA_ETAPA.
alarma_definicion proceso(const char* nombre, alarma_tipo tipo, alarma_prioridad prioridad,
                          int limite, int on, int off)
{
    alarma_definicion a;
    a.nombre = nombre;
    a.tipo = tipo;
    a.prioridad = prioridad;
    a.limite = limite;
    a.retardo_on = on;
    a.retardo_off = off;
    return a;
}

// The order is a contract with the header's indices: the ALARMAS_ETAPAS stage supervisions first,
// then the rest as in the enum. With six stackers, stacker i has its descent at 1 + 2i, its ascent
// at 2 + 2i and its outfeed at 13 + i, which puts DESCARTES at 19. A new entry must go into both
// places.
std::vector<alarma_definicion> por_omision()
{
    std::vector<alarma_definicion> t;
    t.push_back(etapa(DIAGRAMA_M1, 2, kInspeccion));
    for (int i = 0; i < ESTACIONES_APILADORES; ++i) {
        const estacion_etapas& e = estacion_apilador(i);
        t.push_back(etapa(DIAGRAMA_APL1 + i, e.bajada, kBajada));
        t.push_back(etapa(DIAGRAMA_APL1 + i, e.subida, kSubida));
    }
    for (int i = 0; i < ESTACIONES_APILADORES; ++i)
        t.push_back(etapa(DIAGRAMA_M2, estacion_apilador(i).evacuacion, kSalida));
    t.push_back(proceso("DESCARTES", ALARMA_DESCARTES, PRIORIDAD_MEDIA, kLimiteDescartes, 0, 0));
    t.push_back(proceso("TARJETA", ALARMA_TARJETA, PRIORIDAD_ALTA, 0, kRetardoTarjetaOn,
                        kRetardoTarjetaOff));
    t.push_back(proceso("DIARIO", ALARMA_DIARIO, PRIORIDAD_BAJA, 0, kRetardoDiarioOn,
                        kRetardoDiarioOff));
    t.push_back(proceso("VIGILANCIA", ALARMA_VIGILANCIA, PRIORIDAD_ALTA, 0, 0, 0));
    t.push_back(proceso("ENLACE_IO", ALARMA_ENLACE_IO, PRIORIDAD_ALTA, 0, 0, 0));
    return t;
}

// Built on the first call and changed in place by the settings; the states hold copies of the
// stage limits, not references into it.
std::vector<alarma_definicion>& tabla()
{
    static std::vector<alarma_definicion> t = por_omision();
    return t;
}

// presente is the condition after its delays. It is true in both active states, false in normal
// and returned, and either while shelved, because seguir goes on following it then.
struct Vivo {
    alarma_estado estado = ALARMA_NORMAL;
    bool presente = false;
    bool senalada = false;  // TARJETA, DIARIO, ...: the condition as last reported
    std::string quien;      // VIGILANCIA, ENLACE_IO: as last reported
    long long ms = 0;
    int cuenta = 0;         // scans the condition has differed from presente
    // At most one is 0 or more: each shelving call sets its own and puts the other at -1.
    long long archivada_scan = -1, archivada_segundo = -1;  // until, or -1
};

// The scan's time as the scan last handed it.
struct Instante {
    long long escaneo = -1;
    long long segundo = 0;
};

// What the scan reads of a stage supervision, side by side: its marking,
// since when, and its limit (a copy of the table's).
struct EstadoEtapa {
    // Points at the chart's live marking, so the scan reads it without going through the tables.
    const grafcet_etapa* marca;
    // The scan at which the marking was first seen; it means something only while marcada is true.
    long long desde;
    // Whoever changes a stage's limit in the table must write it here too, or the scan goes on
    // with the old one.
    int limite;
    bool marcada;
};

struct Alarmas {
    Vivo vivo[ALARMAS_NUM];
    EstadoEtapa etapas[ALARMAS_ETAPAS];
    // The discard window: one bit per tile, the newest in bit 0.
    unsigned ventana = 0;
    // Stops growing at ALARMAS_VENTANA_DESCARTES; below that the discard condition is false, so a
    // few early discards raise nothing.
    int tiles = 0;
    int visto_total = 0, visto_descartes = 0;
    // The counts' change number the window was last brought up to, and the
    // discards in it then: the window moves only when a count changes.
    bool ventana_al_dia = false;
    // Its starting 0 could equal the counter's own value, hence the flag above to force the first
    // pass.
    unsigned visto_cambios = 0;
    int descartes = 0;
    // Bit i while alarm i is shelved: the scan looks for an end only then.
    unsigned archivadas = 0;
    unsigned cambios = 0;
    alarmas_observador* observador = nullptr;
};

static_assert(ALARMAS_NUM <= 32, "one bit per alarm in a word");

// Kept apart from the states: a cold start clears the alarms, not the scan's time.
Instante instante;

// Limits come from the current table, not from the defaults, which is how a limit set at run time
// outlives a restart.
Alarmas nuevas()
{
    Alarmas r;
    for (int i = 0; i < ALARMAS_ETAPAS; ++i) {
        const alarma_definicion& d = tabla()[i];
        r.etapas[i] = {diagramas[d.diagrama].etapas[d.etapa].marca, 0, d.limite, false};
    }
    return r;
}

Alarmas& al()
{
    static Alarmas a = nuevas();
    return a;
}

static_assert(ALARMAS_VENTANA_DESCARTES <= 32, "the window fits in one word");
// The shift in seguir_ventana leaves older tiles above the window's bits; this mask keeps them out
// of the count.
constexpr unsigned kVentanaLlena = (1u << ALARMAS_VENTANA_DESCARTES) - 1u;

int descartes_en_ventana(const Alarmas& a)
{
    return static_cast<int>(std::bitset<32>(a.ventana & kVentanaLlena).count());
}

void cambiar(int i, alarma_estado ahora, const std::string& quien)
{
    Alarmas& a = al();
    const alarma_estado antes = a.vivo[i].estado;
    // Shelving an alarm already shelved ends here: its new end has been stored by the caller, but
    // nothing is counted or told.
    if (antes == ahora)
        return;
    // The state and its shelving bit are written before the observer is called, so an observer
    // that reads the alarm back finds the new state.
    a.vivo[i].estado = ahora;
    if (ahora == ALARMA_ARCHIVADA)
        a.archivadas |= 1u << i;
    else
        a.archivadas &= ~(1u << i);
    ++a.cambios;
    if (a.observador)
        a.observador->cambio(i, antes, ahora, quien);
}

// Brings the window up to date from the growth of the totals since the last pass, as the counts
// say how many tiles came but not in which order.
void seguir_ventana(Alarmas& a)
{
    const contadores_tomas& c = contadores();
    // The totals by grade leave the discards out.
    const int total = c.num_TOTAL + c.num_DESCARTE;
    // A total that went down means the counts began again, so the old window is dropped and all
    // they now hold is taken as new.
    if (total < a.visto_total || c.num_DESCARTE < a.visto_descartes) {
        a.ventana = 0;
        a.tiles = 0;
        a.visto_total = a.visto_descartes = 0;
    }
    int nuevos = total - a.visto_total;
    int descartados = c.num_DESCARTE - a.visto_descartes;
    for (; nuevos > 0; --nuevos) {
        // Among tiles that arrive together the discards go in first: three new tiles with one
        // discard shift in 1, 0, 0.
        a.ventana = a.ventana << 1 | (descartados > 0 ? 1u : 0u);
        if (descartados > 0)
            --descartados;
        if (a.tiles < ALARMAS_VENTANA_DESCARTES)
            ++a.tiles;
    }
    a.visto_total = total;
    a.visto_descartes = c.num_DESCARTE;
    a.descartes = descartes_en_ventana(a);
}

bool condicion_descartes(Alarmas& a, int limite)
{
    const unsigned cambios = contadores_cambios();
    if (!a.ventana_al_dia || cambios != a.visto_cambios) {
        seguir_ventana(a);
        a.visto_cambios = cambios;
        a.ventana_al_dia = true;
    }
    // Integer arithmetic, strictly above the limit: at 30 % of 20 tiles, 6 discards give 600 >
    // 600, false, and 7 give 700 > 600, true.
    return a.tiles == ALARMAS_VENTANA_DESCARTES && a.descartes * 100 > limite * ALARMAS_VENTANA_DESCARTES;
}

// An alarm whose condition is present comes back unacknowledged, even if it had been acknowledged
// before it was shelved; one whose condition has gone returns straight to normal.
void desarchivar(int i, const std::string& quien)
{
    Vivo& v = al().vivo[i];
    v.archivada_scan = v.archivada_segundo = -1;
    cambiar(i, v.presente ? ALARMA_ACTIVA_SIN_RECONOCER : ALARMA_NORMAL, quien);
}

// The delays, then the state the new condition leads to.
[[gnu::noinline]] void seguir(int i, const alarma_definicion& d, Vivo& v, bool condicion)
{
    // Back to the accepted condition before the delay ran out: the count starts over, so only an
    // unbroken run can change presente.
    if (condicion == v.presente) {
        v.cuenta = 0;
        return;
    }
    // A delay of 0 lets the first differing scan through; a delay of 5 holds back five and acts on
    // the sixth.
    if (++v.cuenta <= (condicion ? d.retardo_on : d.retardo_off))
        return;
    v.cuenta = 0;
    v.presente = condicion;
    switch (v.estado) {
    case ALARMA_NORMAL:
    // A condition that comes back before the return was acknowledged raises the alarm again.
    case ALARMA_VUELTA_SIN_RECONOCER:
        if (condicion)
            cambiar(i, ALARMA_ACTIVA_SIN_RECONOCER, {});
        break;
    case ALARMA_ACTIVA_SIN_RECONOCER:
        if (!condicion)
            cambiar(i, ALARMA_VUELTA_SIN_RECONOCER, {});
        break;
    case ALARMA_ACTIVA_RECONOCIDA:
        if (!condicion)
            cambiar(i, ALARMA_NORMAL, {});
        break;
    // While shelved only presente moves, and desarchivar picks the state from it later.
    default:
        break;
    }
}

// Only a condition that differs, or one still within its delay, can change anything.
inline void seguir_si_cambia(Alarmas& a, const std::vector<alarma_definicion>& t, int i, bool condicion)
{
    Vivo& v = a.vivo[i];
    // The count is tested as well so that a condition that has gone back still reaches seguir to
    // clear it; otherwise separate short blips would add up to a change.
    if (condicion != v.presente || v.cuenta != 0)
        seguir(i, t[i], v, condicion);
}

// The shelved alarms whose time is up, at the scan's time.
void terminar_archivos(Alarmas& a)
{
    for (int i = 0; i < ALARMAS_NUM; ++i) {
        if (!(a.archivadas & 1u << i))
            continue;
        const Vivo& v = a.vivo[i];
        // Compared with >= because the scan's time may step over the exact end. The empty name
        // passed on marks a change no operator made.
        if ((v.archivada_scan >= 0 && instante.escaneo >= v.archivada_scan) ||
            (v.archivada_segundo >= 0 && instante.segundo >= v.archivada_segundo))
            desarchivar(i, {});
    }
}

bool valida(int i) { return i >= 0 && i < ALARMAS_NUM; }

// "fc13 = FC13_ON (now FC13_OFF)"
std::string literal_que_bloquea(const alarma_literal& a, int etapa)
{
    const explicacion_literal& l = a.explicado;
    switch (l.literal->tipo) {
    case LITERAL_CELDA:
        return l.texto + " (now " + l.valor + ")";
    case LITERAL_TIEMPO:
        return l.texto + " (now " + std::to_string(l.visto) + " s since E" +
               std::to_string(etapa) + " was entered)";
    case LITERAL_SIN_PARADA:
        return l.texto + " (a stop fired in the last evaluation)";
    }
    return l.texto;
}

// Explains the wait from the chart as it stands at the call, not as it was when the alarm was
// raised.
void partes_etapa(int i, alarma_partes& p)
{
    const alarma_definicion& d = tabla()[i];
    const struct diagrama& g = diagramas[d.diagrama];
    const EstadoEtapa& e = al().etapas[i];
    p.diagrama = g.nombre;
    p.etapa = g.etapas[d.etapa].numero;
    p.marcada = e.marcada;
    // Once the stage has been left its time is no longer known, so the limit stands in and
    // texto_etapa words it as "for longer than".
    p.escaneos = e.marcada ? instante.escaneo - e.desde : d.limite;
    if (!e.marcada)
        return;
    for (int t = 0; t < g.num_transiciones; ++t) {
        if (g.transiciones[t].origen != d.etapa)
            continue;
        explicacion_transicion x = explicacion_calcular(d.diagrama, t);
        std::vector<alarma_literal> bloquean;
        for (explicacion_literal& l : x.literales) {
            if (l.cumple)
                continue;
            // Moves the literal out of x, so everything after this reads it through a.
            alarma_literal a{std::move(l), {}, {}};
            if (a.explicado.literal->tipo == LITERAL_CELDA) {
                a.senal = datos_celdas[a.explicado.literal->celda].nombre;
                a.querido = datos_texto_valor(a.explicado.literal->celda, a.explicado.literal->valor);
            }
            bloquean.push_back(std::move(a));
        }
        // A transition with no failing literal blocks nothing and is left out.
        if (!bloquean.empty())
            p.esperas.push_back(std::move(bloquean));
    }
}

std::string texto_etapa(const alarma_partes& p)
{
    const std::string etapa = "E" + std::to_string(p.etapa);
    if (!p.marcada)
        return p.diagrama + " in " + etapa + " for longer than " + traza_texto_tiempo(p.escaneos) + " s";
    std::string texto = p.diagrama + " has been in " + etapa + " for " + traza_texto_tiempo(p.escaneos) + " s";
    std::string espera;
    // Literals of one transition are joined by "and", transitions by "or": {a, b} and {c} read "a
    // and b or c".
    for (const std::vector<alarma_literal>& bloquean : p.esperas) {
        std::string y;
        for (const alarma_literal& l : bloquean)
            y += (y.empty() ? "" : " and ") + literal_que_bloquea(l, p.etapa);
        espera += (espera.empty() ? "" : " or ") + y;
    }
    if (!espera.empty())
        texto += ", waiting for " + espera;
    return texto;
}

} // namespace

const alarma_definicion& alarmas_definicion(int alarma) { return tabla()[alarma]; }

int alarmas_buscar(const std::string& nombre)
{
    for (int i = 0; i < ALARMAS_NUM; ++i)
        if (tabla()[i].nombre == nombre)
            return i;
    return -1;
}

bool alarmas_fijar_limite(int alarma, int limite)
{
    if (!valida(alarma) || limite < 1)
        return false;
    alarma_definicion& d = tabla()[alarma];
    // DESCARTES takes 1 to 99, since no share of the window can exceed 100 %; a stage takes any
    // limit from 1 up; the other types have no limit and refuse.
    if (d.tipo == ALARMA_DESCARTES ? limite > 99 : d.tipo != ALARMA_ETAPA)
        return false;
    d.limite = limite;
    if (d.tipo == ALARMA_ETAPA)
        al().etapas[alarma].limite = limite;
    return true;
}

// For a stage the on-delay runs after the limit: limit 150 and delay 5 raise it five scans later
// than the limit alone.
bool alarmas_fijar_retardos(int alarma, int retardo_on, int retardo_off)
{
    if (!valida(alarma) || retardo_on < 0 || retardo_off < 0)
        return false;
    tabla()[alarma].retardo_on = retardo_on;
    tabla()[alarma].retardo_off = retardo_off;
    return true;
}

void alarmas_limites_por_omision()
{
    // Replaces the table's contents, so a reference got earlier from alarmas_definicion must not
    // be used after this.
    tabla() = por_omision();
    for (int i = 0; i < ALARMAS_ETAPAS; ++i)
        al().etapas[i].limite = tabla()[i].limite;
}

// Only stores the condition; the alarm moves at the next alarmas_evaluar. The value stays until
// reported otherwise or cleared by alarmas_reiniciar. Stages and DESCARTES are ignored because the
// scan works them out itself.
void alarmas_senalar(int alarma, bool presente)
{
    if (valida(alarma) && tabla()[alarma].tipo != ALARMA_ETAPA &&
        tabla()[alarma].tipo != ALARMA_DESCARTES)
        al().vivo[alarma].senalada = presente;
}

void alarmas_senalar_con(int alarma, bool presente, const std::string& quien, long long ms)
{
    alarmas_senalar(alarma, presente);
    if (valida(alarma) && (tabla()[alarma].tipo == ALARMA_VIGILANCIA ||
                           tabla()[alarma].tipo == ALARMA_ENLACE_IO)) {
        al().vivo[alarma].quien = quien;
        al().vivo[alarma].ms = ms;
    }
}

void alarmas_fijar_instante(long long escaneo, long long segundo)
{
    instante.escaneo = escaneo;
    instante.segundo = segundo;
}

ZIRAL_CALIENTE void alarmas_evaluar(long long escaneo, long long segundo)
{
    alarmas_fijar_instante(escaneo, segundo);
    Alarmas& a = al();
    const std::vector<alarma_definicion>& t = tabla();
    for (int i = 0; i < ALARMAS_ETAPAS; ++i) {
        EstadoEtapa& e = a.etapas[i];
        const bool marcada = *e.marca != ETP_NO_MARCADA;
        // Time counts from the first scan that sees the stage marked: entered at scan 1000 with
        // limit 150, the condition holds from scan 1150.
        if (marcada && !e.marcada)
            e.desde = escaneo;
        e.marcada = marcada;
        seguir_si_cambia(a, t, i, marcada && escaneo - e.desde >= e.limite);
    }
    seguir_si_cambia(a, t, ALARMA_DESCARTES_INDICE,
                     condicion_descartes(a, t[ALARMA_DESCARTES_INDICE].limite));
    // Either source is enough: the failed read seen by proceso or a report through
    // alarmas_senalar.
    seguir_si_cambia(a, t, ALARMA_TARJETA_INDICE,
                     a.vivo[ALARMA_TARJETA_INDICE].senalada || proceso_lectura_fallida());
    seguir_si_cambia(a, t, ALARMA_DIARIO_INDICE, a.vivo[ALARMA_DIARIO_INDICE].senalada);
    for (const int i : {ALARMA_VIGILANCIA_INDICE, ALARMA_ENLACE_IO_INDICE})
        seguir_si_cambia(a, t, i, a.vivo[i].senalada);
    // Last, so that a shelving that ends now sees this scan's conditions: an alarm whose condition
    // has just gone returns to normal instead of being raised and then returned.
    if (a.archivadas)
        terminar_archivos(a);
}

// Rebuilds the states whole, reported conditions included, and then puts back the observer and the
// change count. The observer is told only after everything is reset.
void alarmas_reiniciar()
{
    Alarmas& a = al();
    alarmas_observador* o = a.observador;
    const unsigned cambios = a.cambios;
    alarma_estado antes[ALARMAS_NUM];
    for (int i = 0; i < ALARMAS_NUM; ++i)
        antes[i] = a.vivo[i].estado;
    a = nuevas();
    a.observador = o;
    // Carried on rather than restarted, so that whoever compares it with an earlier value sees a
    // change.
    a.cambios = cambios + 1;
    // Whoever follows the changes sees each alarm that was not normal go back.
    for (int i = 0; i < ALARMAS_NUM; ++i)
        if (o && antes[i] != ALARMA_NORMAL)
            o->cambio(i, antes[i], ALARMA_NORMAL, {});
}

alarma_estado alarmas_estado(int alarma) { return al().vivo[alarma].estado; }

void alarmas_copiar_estados(unsigned char (&estados)[ALARMAS_NUM])
{
    const Alarmas& a = al();
    for (int i = 0; i < ALARMAS_NUM; ++i)
        estados[i] = static_cast<unsigned char>(a.vivo[i].estado);
}

bool alarmas_presente(int alarma) { return al().vivo[alarma].presente; }

bool alarmas_activa(int alarma)
{
    const alarma_estado e = al().vivo[alarma].estado;
    return e == ALARMA_ACTIVA_SIN_RECONOCER || e == ALARMA_ACTIVA_RECONOCIDA;
}

bool alarmas_sin_reconocer(int alarma)
{
    const alarma_estado e = al().vivo[alarma].estado;
    return e == ALARMA_ACTIVA_SIN_RECONOCER || e == ALARMA_VUELTA_SIN_RECONOCER;
}

int alarmas_num_sin_reconocer()
{
    int n = 0;
    for (int i = 0; i < ALARMAS_NUM; ++i)
        n += alarmas_sin_reconocer(i);
    return n;
}

unsigned alarmas_cambios() { return al().cambios; }

// Acknowledging an active alarm keeps it active until its condition goes; acknowledging a returned
// one closes it. Normal and shelved alarms refuse.
bool alarmas_reconocer(int alarma, const std::string& quien)
{
    if (!valida(alarma))
        return false;
    const alarma_estado e = al().vivo[alarma].estado;
    if (e == ALARMA_ACTIVA_SIN_RECONOCER)
        cambiar(alarma, ALARMA_ACTIVA_RECONOCIDA, quien);
    else if (e == ALARMA_VUELTA_SIN_RECONOCER)
        cambiar(alarma, ALARMA_NORMAL, quien);
    else
        return false;
    return true;
}

int alarmas_reconocer_todas(const std::string& quien)
{
    int n = 0;
    for (int i = 0; i < ALARMAS_NUM; ++i)
        n += alarmas_reconocer(i, quien);
    return n;
}

// Works from any state, normal included; on a shelved alarm it replaces the end and still returns
// true.
bool alarmas_archivar_durante(int alarma, long long escaneos, const std::string& quien)
{
    if (!valida(alarma) || escaneos < 1)
        return false;
    Vivo& v = al().vivo[alarma];
    // Shelved for 10 scans at scan 100, it ends at the first scan evaluated from 110 on. The end
    // is stored before cambiar so that the observer can already read it.
    v.archivada_scan = instante.escaneo + escaneos;
    v.archivada_segundo = -1;
    cambiar(alarma, ALARMA_ARCHIVADA, quien);
    return true;
}

bool alarmas_archivar_hasta(int alarma, long long hasta, const std::string& quien)
{
    if (!valida(alarma) || hasta <= instante.segundo)
        return false;
    Vivo& v = al().vivo[alarma];
    v.archivada_scan = -1;
    v.archivada_segundo = hasta;
    cambiar(alarma, ALARMA_ARCHIVADA, quien);
    return true;
}

bool alarmas_desarchivar(int alarma, const std::string& quien)
{
    if (!valida(alarma) || al().vivo[alarma].estado != ALARMA_ARCHIVADA)
        return false;
    desarchivar(alarma, quien);
    return true;
}

long long alarmas_archivo_restante(int alarma)
{
    if (!valida(alarma) || al().vivo[alarma].estado != ALARMA_ARCHIVADA)
        return -1;
    const Vivo& v = al().vivo[alarma];
    // Rounded up: 11 scans left give (11 + 9) / 10 = 2 s. The floor at 0 covers an instant handed
    // past the end before a scan has ended the shelving.
    if (v.archivada_scan >= 0)
        return std::max(0LL, (v.archivada_scan - instante.escaneo + kEscaneosPorSegundo - 1) / kEscaneosPorSegundo);
    return std::max(0LL, v.archivada_segundo - instante.segundo);
}

alarma_partes alarmas_partes(int alarma)
{
    alarma_partes p;
    const alarma_definicion& d = tabla()[alarma];
    p.tipo = d.tipo;
    p.limite = d.limite;
    if (d.tipo == ALARMA_ETAPA) {
        partes_etapa(alarma, p);
    } else if (d.tipo == ALARMA_DESCARTES) {
        // Counted from the window itself, with the same mask the scan uses.
        p.descartes = descartes_en_ventana(al());
        p.tiles = al().tiles;
    } else if (d.tipo == ALARMA_VIGILANCIA || d.tipo == ALARMA_ENLACE_IO) {
        p.quien = al().vivo[alarma].quien;
        p.ms = al().vivo[alarma].ms;
    }
    return p;
}

std::string alarmas_texto(int alarma)
{
    if (!valida(alarma))
        return {};
    const alarma_partes p = alarmas_partes(alarma);
    switch (p.tipo) {
    case ALARMA_ETAPA:
        return texto_etapa(p);
    case ALARMA_DESCARTES:
        // The share is of the tiles seen so far, so it can pass the limit before the window is
        // full without the alarm being raised: 3 of 8 shows 37 %.
        return std::to_string(p.descartes) + " of the last " + std::to_string(p.tiles) +
               " tiles discarded (" + std::to_string(p.tiles ? p.descartes * 100 / p.tiles : 0) +
               " %), the limit is " + std::to_string(p.limite) + " % of " +
               std::to_string(ALARMAS_VENTANA_DESCARTES);
    case ALARMA_TARJETA:
        return "the DAQ card's port 0 cannot be read";
    case ALARMA_DIARIO:
        return "the journal cannot be written";
    case ALARMA_VIGILANCIA:
        return "no controller has written the actuators for " + std::to_string(p.ms) +
               " ms: every actuator off (last client " + p.quien + ")";
    case ALARMA_ENLACE_IO:
        // A negative time stands for no answer at all, not for a measured one.
        return p.ms < 0 ? "the remote I/O at " + p.quien + " does not answer: outputs held off"
                        : "the remote I/O at " + p.quien + " answers in " + std::to_string(p.ms) +
                              " ms, slower than the scan";
    }
    return {};
}

const char* alarmas_texto_estado(alarma_estado estado)
{
    // In the enum's order. alarmas_diario_leer recognises states by these exact words, so
    // rewording one makes journal rows already written with it unreadable.
    static const char* const textos[ALARMA_NUM_ESTADOS] = {"normal", "active, unacked",
                                                           "active, acked",
                                                           "returned, unacked", "shelved"};
    return estado >= 0 && estado < ALARMA_NUM_ESTADOS ? textos[estado] : "";
}

const char* alarmas_texto_prioridad(alarma_prioridad prioridad)
{
    static const char* const textos[] = {"high", "medium", "low"};
    return textos[prioridad];
}

// The observer is not owned: it must outlive its registration, which a restart does not end.
void alarmas_fijar_observador(alarmas_observador* observador) { al().observador = observador; }
