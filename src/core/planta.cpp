/*
 * Simulates the tile line one scan at a time: planta_paso reads the actuator cells of the data
 * store, moves stackers, piles and tiles, works out what each input line would see and writes
 * those lines back. All state but the mode flag sits in the one Planta held by p(), with tiles and
 * piles kept in arrays ordered farthest along first, which the spacing and end-of-belt code relies
 * on. A line's value passes through three layers: the physics, then an active fault, then a
 * forcing, which wins. Settings, faults and forcings act on that same state.
 */
#include "planta.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "datos.h"
#include "geometria.h"

// Set through planta_activar, so that switching off also releases the forced lines and every
// change reaches the journal.
bool planta_encendida = false;

namespace {

// --- The input lines the plant plays: sensor_calidad, then the 20 limit
// switches in the store's order (so that line l > 0 is lamp l - 1).

constexpr int kNumLineas = 1 + GEOMETRIA_NUM_LAMPARAS;
// celda_de_linea and linea_de_celda convert by plain addition, so fc1 ... fc26 must be 20 cells in
// a row.
static_assert(CELDA_fc1 == CELDA_sensor_calidad + 4 && CELDA_fc26 == CELDA_fc1 + 19,
              "the limit switches follow the commands in the store");
// The step's loops reach these cells as CELDA_motor11 + s and CELDA_ext1 + s.
static_assert(CELDA_motor12 == CELDA_motor11 + 1 && CELDA_motor16 == CELDA_motor11 + 5 &&
                  CELDA_ext7 == CELDA_ext1 + 6,
              "stacker motors and pushers side by side in the store");

constexpr int celda_de_linea(int l) { return l == 0 ? CELDA_sensor_calidad : CELDA_fc1 + l - 1; }

int linea_de_celda(int celda)
{
    if (celda == CELDA_sensor_calidad)
        return 0;
    if (celda >= CELDA_fc1 && celda <= CELDA_fc26)
        return celda - CELDA_fc1 + 1;
    return -1;
}

// Lines by what they see.
constexpr int kLineaEstacion = 1;                 // fc1 ... fc7: lines 1 ... 7
constexpr int kLineaInferior = 8;                 // fc11 ... fc16: lines 8 ... 13
constexpr int kLineaFinSalida = 14;               // fc17
constexpr int kLineaSuperior = 15;                // fc21 ... fc26: lines 15 ... 20
constexpr int kEstaciones = 7;                    // six stackers and the discard pusher

// A tile set down here has its right edge just at the inspection point, which cubre does not
// count, so sensor_calidad sees it only once it has moved.
constexpr int kXEntrada = GEOMETRIA_X_INSPECCION - GEOMETRIA_ANCHO_AZULEJO;

// The x a station's switch sees, station 0 ... 6.
constexpr int x_estacion(int e) { return geometria_x_detector(e); }

// Where a jam of stretch 1 ... 7 holds its tile: centred between the
// switch before the station's (or the inspection point) and the station's.
constexpr int x_atasco(int tramo)
{
    const int antes = tramo == 1 ? GEOMETRIA_X_INSPECCION : x_estacion(tramo - 2);
    // With switches at 100 and 200 and a tile 40 wide, x is 150 - 20 = 130: the tile lies over 130
    // ... 169 and neither switch sees it.
    return (antes + x_estacion(tramo - 1)) / 2 - GEOMETRIA_ANCHO_AZULEJO / 2;
}

// A stacker's y at rest: up, sunk one tile height per tile of its pile.
int y_reposo(int pila)
{
    // A pile of 3 rests at GEOMETRIA_Y_PILA plus three tile heights; past GEOMETRIA_PILA_LLENA
    // tiles the stacker sinks no further.
    return pila == 0 ? GEOMETRIA_Y_APILADOR_ARRIBA
                     : GEOMETRIA_Y_PILA + GEOMETRIA_ALTURA_AZULEJO * std::min(pila, GEOMETRIA_PILA_LLENA);
}

// The right edge is left out, so two tiles side by side never both cover a point: 10 wide, a tile
// at 20 covers 20 ... 29 and the one behind it 10 ... 19.
bool cubre(int x, int ancho, int punto) { return x <= punto && punto < x + ancho; }

struct FalloLinea {
    bool activo = false;
    planta_tipo_fallo tipo = FALLO_FIJO;
    bool on = false;
    long long retardo = 0;
    // FALLO_TARDE: the line closes `retardo` steps after the plant's, and
    // then opens as long after it as the plant's did: the changes still to
    // show, oldest first, the value shown, and the plant's at the last step.
    static constexpr int kCambios = 16;
    // A ring: the oldest change is at primero and the next one goes to (primero + pendientes) %
    // kCambios. Each entry keeps the step at which the plant changed, not the step at which it is
    // due.
    long long cuando[kCambios] = {};
    bool valor[kCambios] = {};
    int primero = 0, pendientes = 0;
    bool mostrado = false, antes = false;
};

// Releasing a line clears only activo; valor and origen keep the last forcing.
struct Forzado {
    bool activo = false;
    int valor = DATOS_OFF;
    diario_origen origen;
};

struct Planta {
    planta_estado estado;
    long long paso = 0;
    // Counts down only in steps where motor1 runs; at 0 a tile is due as soon as the infeed has
    // room.
    long long hasta_llegada = 0;
    std::uint64_t azar = 0;
    // The pusher commands at the last step, from which empujes tells a stroke from a pusher held
    // out.
    bool empuje_antes[kEstaciones] = {};
    bool fisica[kNumLineas] = {};  // what the physics says, before faults and forcing
    FalloLinea fallos[kNumLineas];
    // atasco is the fault itself, atasco_hecho that it has already caught its tile: one injected
    // jam catches one tile.
    bool atasco = false, atasco_hecho = false;
    int tramo_atasco = 0;
    bool salida_bloqueada = false;
    bool avalancha = false;
    Forzado forzados[kNumLineas];
    long long ajustes[PLANTA_NUM_AJUSTES] = {};
};

// Everything but the settings as at a cold start.
void reposar(Planta& pl)
{
    // The assignment below wipes the whole struct, so the settings are set aside first and put
    // back before the seed is read from them.
    long long ajustes[PLANTA_NUM_AJUSTES];
    std::copy(pl.ajustes, pl.ajustes + PLANTA_NUM_AJUSTES, ajustes);
    pl = Planta{};
    std::copy(ajustes, ajustes + PLANTA_NUM_AJUSTES, pl.ajustes);
    for (planta_apilador& a : pl.estado.apiladores)
        a = planta_apilador{GEOMETRIA_Y_APILADOR_ARRIBA, APILADOR_ARRIBA, 0, false, 0};
    // The stackers start at the top, so their upper switches start closed; planta_inyectar may
    // copy these values before any step has run fisica.
    for (int s = 0; s < 6; ++s)
        pl.fisica[kLineaSuperior + s] = true;
    // Reseeding here makes a cold start with the same seed and settings draw the same random
    // arrivals again.
    pl.azar = static_cast<std::uint64_t>(pl.ajustes[PLANTA_SEMILLA]);
}

Planta& p()
{
    // Built on the first call. The defaults go in before reposar, which takes the generator's
    // state from the seed setting.
    static Planta planta = [] {
        Planta pl;
        for (int a = 0; a < PLANTA_NUM_AJUSTES; ++a)
            pl.ajustes[a] = planta_ajustes[a].por_omision;
        reposar(pl);
        return pl;
    }();
    return planta;
}

// splitmix64: a small generator whose sequence is the seed's alone.
std::uint64_t sorteo(std::uint64_t& estado)
{
    std::uint64_t z = (estado += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Scans from one arrival to the next.
long long intervalo(Planta& pl)
{
    const long long decimas = pl.ajustes[PLANTA_CADENCIA];  // tenths of a tile per minute
    // The mean in scans, rounded to the nearest, at 600 scans a minute: 20 tiles per minute is 200
    // tenths, and (6000 + 100) / 200 = 30. Random arrivals then take 15 plus a draw of 0 ... 30,
    // so 15 ... 45 scans. The rate must stay above 0 for the division.
    const long long media = std::max(1LL, (6000 + decimas / 2) / decimas);
    if (pl.ajustes[PLANTA_LLEGADAS] == 0)
        return media;
    // Uniform from half to one and a half times the mean.
    return std::max(1LL, media / 2 + static_cast<long long>(sorteo(pl.azar) % static_cast<std::uint64_t>(media + 1)));
}

bool on(int celda) { return datos_consultar(celda) == DATOS_ON; }

void quitar_azulejo(planta_estado& e, int i)
{
    // Closes the gap by shifting the later tiles down one place, which keeps the farthest-first
    // order.
    std::copy(e.azulejos + i + 1, e.azulejos + e.num_azulejos, e.azulejos + i);
    --e.num_azulejos;
}

// A pusher going out takes the tile over its station's switch. Each phase
// says whether it moved anything.
bool empujes(Planta& pl)
{
    bool movido = false;
    planta_estado& e = pl.estado;
    for (int s = 0; s < kEstaciones; ++s) {
        const bool fuera = on(CELDA_ext1 + s);
        // Only the change from in to out takes a tile; a pusher held out lets the following ones
        // pass until it has gone back in.
        const bool sale = fuera && !pl.empuje_antes[s];
        pl.empuje_antes[s] = fuera;
        if (!sale)
            continue;
        for (int i = 0; i < e.num_azulejos; ++i)
            if (cubre(e.azulejos[i].x, GEOMETRIA_ANCHO_AZULEJO, x_estacion(s))) {
                quitar_azulejo(e, i);
                movido = true;
                if (s < 6) {
                    ++e.apiladores[s].pila;
                    ++e.cifras.apilados;
                    ++e.cifras.apilados_en[s];
                } else {
                    ++e.cifras.descartados;
                }
                // One tile per stroke, and quitar_azulejo has just shifted the array under i.
                break;
            }
    }
    return movido;
}

// The pile a stacker leaves at its column; on a pile already there it joins it.
void dejar_pila(planta_estado& e, int s)
{
    planta_apilador& a = e.apiladores[s];
    if (a.pila == 0)
        return;
    const int x = geometria_columnas_pila[s];
    ++e.cifras.pilas_descargadas;
    // Overlap, not equality, decides: a pile that has moved on by less than its own width still
    // receives the new one, and keeps its place and its estacion.
    for (int j = 0; j < e.num_pilas; ++j)
        if (x < e.pilas[j].x + GEOMETRIA_ANCHO_PILA && e.pilas[j].x < x + GEOMETRIA_ANCHO_PILA) {
            e.pilas[j].azulejos += a.pila;
            // cargas remembers how many piles were merged, so that pilas_retiradas adds them all
            // when they leave as one.
            ++e.pilas[j].cargas;
            a.pila = 0;
            return;
        }
    if (e.num_pilas == PLANTA_MAX_PILAS) {
        // Never on this outfeed (17 piles side by side at most): kept whole on the last.
        e.pilas[e.num_pilas - 1].azulejos += a.pila;
        ++e.pilas[e.num_pilas - 1].cargas;
        a.pila = 0;
        return;
    }
    int j = 0;
    // Finds the place that keeps the array farthest first: with piles at 900 and 500, one left at
    // 700 goes in at index 1.
    while (j < e.num_pilas && e.pilas[j].x > x)
        ++j;
    // The ranges overlap and move up, so the copy runs from the back; the check for a full array
    // above guarantees the free slot.
    std::copy_backward(e.pilas + j, e.pilas + e.num_pilas, e.pilas + e.num_pilas + 1);
    e.pilas[j] = planta_pila{x, s, a.pila, 1, 0};
    ++e.num_pilas;
    a.pila = 0;
}

bool apiladores(Planta& pl)
{
    planta_estado& e = pl.estado;
    bool movido = false;
    const int v = static_cast<int>(pl.ajustes[PLANTA_VELOCIDAD_APILADOR]);
    const long long espera = pl.ajustes[PLANTA_ESPERA_ABAJO];
    for (int s = 0; s < 6; ++s) {
        planta_apilador& a = e.apiladores[s];
        const planta_apilador antes = a;
        // Without its motor a stacker stays where it is, phase and rest count included, and goes
        // on from there later. At the top it still sinks as empujes adds tiles.
        if (!on(CELDA_motor11 + s)) {
            a.hecho = false;
            if (a.fase == APILADOR_ARRIBA)
                a.y = y_reposo(a.pila);
            movido = movido || a.y != antes.y;
            continue;
        }
        switch (a.fase) {
        case APILADOR_ARRIBA:
            // Back up with its motor still on: it rests at the top as at the
            // bottom, then goes round again.
            if (a.hecho && ++a.espera < espera)
                break;
            a.hecho = false;
            // Falling through makes the stacker move in the very scan its motor starts, from the
            // height its present pile gives it.
            a.fase = APILADOR_BAJANDO;
            a.y = y_reposo(a.pila);
            [[fallthrough]];
        case APILADOR_BAJANDO:
            a.y += v;
            if (a.y >= GEOMETRIA_Y_APILADOR_ABAJO) {
                a.y = GEOMETRIA_Y_APILADOR_ABAJO;
                a.fase = APILADOR_ABAJO;
                a.espera = 0;
                dejar_pila(e, s);
            }
            break;
        case APILADOR_ABAJO:
            // The count was set to 0 on arrival. With a rest of 5, the next four scans only count
            // and the fifth already starts upwards, so the lower switch is seen closed for five
            // scans.
            if (++a.espera < espera)
                break;
            a.fase = APILADOR_SUBIENDO;
            [[fallthrough]];
        case APILADOR_SUBIENDO:
            a.y -= v;
            if (a.y <= GEOMETRIA_Y_APILADOR_ARRIBA) {
                a.y = GEOMETRIA_Y_APILADOR_ARRIBA;
                a.fase = APILADOR_ARRIBA;
                a.hecho = true;
                a.espera = 0;
            }
            break;
        }
        // Compared with the copy taken before the switch; a scan that only counts a rest is no
        // movement and gives a view nothing to redraw.
        movido = movido || a.y != antes.y || a.fase != antes.fase || a.pila != antes.pila;
    }
    return movido;
}

bool evacuacion(Planta& pl)
{
    planta_estado& e = pl.estado;
    bool movido = false;
    if (on(CELDA_motor2) && !pl.salida_bloqueada) {
        const int v = static_cast<int>(pl.ajustes[PLANTA_VELOCIDAD_SALIDA]);
        for (int j = 0; j < e.num_pilas; ++j) {
            // The pile ahead has already moved in this step, so piles that touch advance together
            // instead of opening a gap.
            const int limite = j == 0 ? GEOMETRIA_X_FIN_EVACUACION : e.pilas[j - 1].x - GEOMETRIA_ANCHO_PILA;
            // The max keeps a pile from being pulled backwards when the limit lies behind it.
            const int x = std::max(e.pilas[j].x, std::min(e.pilas[j].x + v, limite));
            movido = movido || x != e.pilas[j].x;
            e.pilas[j].x = x;
        }
    }
    if (e.num_pilas == 0 || e.pilas[0].x < GEOMETRIA_X_FIN_EVACUACION)
        return movido;
    // Only the first pile waits, and it does so with motor2 stopped or the outfeed blocked too.
    // The step of arrival counts: with a setting of 20, fc17 sees the pile for 20 steps and the
    // next one takes it away.
    if (e.pilas[0].espera < pl.ajustes[PLANTA_RETIRADA]) {
        ++e.pilas[0].espera;
        return movido;
    }
    e.cifras.pilas_retiradas += e.pilas[0].cargas;
    std::copy(e.pilas + 1, e.pilas + e.num_pilas, e.pilas);
    --e.num_pilas;
    return true;
}

bool cinta(Planta& pl)
{
    planta_estado& e = pl.estado;
    bool movido = false;
    const int v = static_cast<int>(pl.ajustes[PLANTA_VELOCIDAD_CINTA]);
    const int xj = pl.atasco ? x_atasco(pl.tramo_atasco) : INT_MAX;
    for (int i = 0; i < e.num_azulejos; ++i) {
        planta_azulejo& t = e.azulejos[i];
        // A jammed tile keeps its x, which is the limit for the one behind, so the others queue up
        // against it.
        if (t.atascado)
            continue;
        // A tile stops against the one ahead of it.
        const int limite = i == 0 ? INT_MAX : e.azulejos[i - 1].x - GEOMETRIA_ANCHO_AZULEJO;
        // With x 100, a speed of 5 and a limit of 103 the tile stops at 103; with a limit of 98 it
        // stays at 100 and does not go back.
        int x = std::max(t.x, std::min(t.x + v, limite));
        // Testing for the crossing catches the tile even when its speed would carry it past xj in
        // one step; tiles already at or beyond xj are left alone.
        if (pl.atasco && !pl.atasco_hecho && t.x < xj && x >= xj) {
            x = xj;
            t.atascado = true;
            pl.atasco_hecho = true;
        }
        movido = movido || x != t.x;
        t.x = x;
        // At x equal to the inspection point cubre still holds, so the grade is read in the step
        // in which the tile has just cleared sensor_calidad.
        if (t.calidad < 0 && t.x > GEOMETRIA_X_INSPECCION)
            t.calidad = datos_consultar_calidad();
    }
    while (e.num_azulejos > 0 && e.azulejos[0].x >= GEOMETRIA_X_FIN_CINTA) {
        quitar_azulejo(e, 0);
        ++e.cifras.salidos;
        movido = true;
    }
    // When the infeed is occupied at 0, the arrival is not lost: it waits here until there is
    // room.
    if (pl.hasta_llegada > 0)
        --pl.hasta_llegada;
    // The last tile in the array is the one nearest the infeed, so it alone decides whether a new
    // one fits without overlapping. A flood skips the countdown but not this check.
    const bool libre = e.num_azulejos == 0 || e.azulejos[e.num_azulejos - 1].x >= GEOMETRIA_X_INSPECCION;
    if (libre && e.num_azulejos < PLANTA_MAX_AZULEJOS && (pl.avalancha || pl.hasta_llegada == 0)) {
        e.azulejos[e.num_azulejos++] = planta_azulejo{kXEntrada, -1, false};
        ++e.cifras.llegados;
        pl.hasta_llegada = intervalo(pl);
        movido = true;
    }
    return movido;
}

// What each line sees of the machine.
void fisica(Planta& pl)
{
    const planta_estado& e = pl.estado;
    for (int l = 0; l < kLineaInferior; ++l) {
        const int punto = l == 0 ? GEOMETRIA_X_INSPECCION : x_estacion(l - kLineaEstacion);
        bool visto = false;
        for (int i = 0; i < e.num_azulejos && !visto; ++i)
            visto = cubre(e.azulejos[i].x, GEOMETRIA_ANCHO_AZULEJO, punto);
        pl.fisica[l] = visto;
    }
    for (int s = 0; s < 6; ++s) {
        // Only the resting phases close a switch; on the way up or down both of a stacker's
        // switches are open.
        pl.fisica[kLineaInferior + s] = e.apiladores[s].fase == APILADOR_ABAJO;
        pl.fisica[kLineaSuperior + s] = e.apiladores[s].fase == APILADOR_ARRIBA;
    }
    pl.fisica[kLineaFinSalida] = e.num_pilas > 0 && e.pilas[0].x >= GEOMETRIA_X_FIN_EVACUACION;
}

bool con_fallo(Planta& pl, int l, bool visto)
{
    FalloLinea& f = pl.fallos[l];
    if (!f.activo)
        return visto;
    switch (f.tipo) {
    case FALLO_FIJO: return f.on;
    case FALLO_NUNCA: return false;
    case FALLO_TARDE:
        // With a delay of 20, a plant line closed from step 100 to 150 is shown closed from 120
        // and opens at 150, because its closing is no longer waiting.
        if (visto != f.antes && !visto && f.pendientes == 0) {
            // It closes late, but opens when the plant's does: a line shown
            // closed with no change waiting opens at once.
            f.mostrado = false;
            f.antes = false;
        } else if (visto != f.antes) {
            // Should more changes wait than it keeps, the oldest is shown now.
            if (f.pendientes == FalloLinea::kCambios) {
                f.mostrado = f.valor[f.primero];
                f.primero = (f.primero + 1) % FalloLinea::kCambios;
                --f.pendientes;
            }
            // A closing still waiting when the plant opens gets its opening queued behind it:
            // closed at 100 and open at 105 with a delay of 20 shows closed from 120 to 125, so a
            // short pulse is late but not lost.
            const int i = (f.primero + f.pendientes++) % FalloLinea::kCambios;
            f.cuando[i] = pl.paso;
            f.valor[i] = visto;
            f.antes = visto;
        }
        while (f.pendientes > 0 && f.cuando[f.primero] + f.retardo <= pl.paso) {
            f.mostrado = f.valor[f.primero];
            f.primero = (f.primero + 1) % FalloLinea::kCambios;
            --f.pendientes;
        }
        return f.mostrado;
    default: return visto;
    }
}

void escribir(Planta& pl)
{
    for (int l = 0; l < kNumLineas; ++l) {
        const Forzado& fz = pl.forzados[l];
        // Forcing is tested first, so con_fallo does not run for a forced line and its queue of
        // late changes stands still until the release.
        const int valor = fz.activo ? fz.valor : con_fallo(pl, l, pl.fisica[l]) ? DATOS_ON : DATOS_OFF;
        const int celda = celda_de_linea(l);
        // Compared with the store itself rather than with the last value written, so a line just
        // released gets its own value back in the next step.
        if (datos_consultar(celda) != valor)
            datos_almacenar(celda, valor);
    }
}

// --- Texts of the journal.

std::string texto_linea(int l) { return datos_celdas[celda_de_linea(l)].nombre; }

// Every change of the mode, a fault or a forcing: journaled, and news for a view.
void anotar(diario_tipo tipo, const diario_origen& origen, const std::string& texto)
{
    // A fault or a forcing moves nothing in the step's sense, so the count is raised here for
    // views that redraw only when it changes.
    ++p().estado.cambios;
    diario_anotar(tipo, origen, texto);
}

} // namespace

// --- Mode and step

void planta_activar(bool activa, const diario_origen& origen)
{
    if (activa == planta_encendida)
        return;
    // Released before the mode changes, so the journal shows the releases ahead of "plant off".
    // The store keeps the last values written, as no further step runs.
    if (!activa)
        planta_liberar_todas(origen);
    planta_encendida = activa;
    anotar(DIARIO_PLANTA, origen, activa ? "plant on" : "plant off");
}

void planta_paso()
{
    Planta& pl = p();
    ++pl.paso;
    // The order matters: a tile pushed now is on the stacker before it moves, and a pile left now
    // can ride the outfeed in the same step. The belt goes last, so pushers act on the tiles where
    // the switches last saw them. Each call stands left of the || so that it runs even when
    // something has already moved.
    bool movido = empujes(pl);
    movido = apiladores(pl) || movido;
    movido = evacuacion(pl) || movido;
    if (on(CELDA_motor1))
        movido = cinta(pl) || movido;
    pl.estado.cambios += movido ? 1u : 0u;
    // After all the movement, so that the lines written show the positions at the end of this
    // step.
    fisica(pl);
    escribir(pl);
}

void planta_reiniciar() { reposar(p()); }

const planta_estado& planta() { return p().estado; }

// --- Settings

long long planta_ajuste(int ajuste)
{
    // The index is not checked here: it must be 0 ... PLANTA_NUM_AJUSTES - 1.
    return p().ajustes[ajuste];
}

bool planta_fijar_ajuste(int ajuste, long long valor)
{
    if (ajuste < 0 || ajuste >= PLANTA_NUM_AJUSTES || valor < planta_ajustes[ajuste].minimo ||
        valor > planta_ajustes[ajuste].maximo)
        return false;
    Planta& pl = p();
    pl.ajustes[ajuste] = valor;
    // Setting the seed restarts the sequence, even with the value it already had, and comes before
    // the new interval is drawn from it. An arrival already due, at 0, stays due.
    if (ajuste == PLANTA_SEMILLA)
        pl.azar = static_cast<std::uint64_t>(valor);
    // A new rate or way of arriving counts from now.
    if ((ajuste == PLANTA_CADENCIA || ajuste == PLANTA_LLEGADAS || ajuste == PLANTA_SEMILLA) &&
        pl.hasta_llegada > 0)
        pl.hasta_llegada = intervalo(pl);
    return true;
}

void planta_ajustes_por_omision()
{
    // The seed comes after the rate and the way of arriving in the enum, so the last interval
    // drawn uses all three defaults.
    for (int a = 0; a < PLANTA_NUM_AJUSTES; ++a)
        planta_fijar_ajuste(a, planta_ajustes[a].por_omision);
}

// --- Faults

std::string planta_inyectar(const planta_fallo& fallo, const diario_origen& origen)
{
    Planta& pl = p();
    switch (fallo.tipo) {
    case FALLO_FIJO:
    case FALLO_TARDE:
    case FALLO_NUNCA: {
        const int l = linea_de_celda(fallo.celda);
        if (l < 0)
            return "not an input line: faults take sensor_calidad, fc1 ... fc7, fc11 ... fc17 and fc21 ... fc26";
        if (fallo.tipo == FALLO_TARDE && fallo.escaneos < 1)
            return "a late line needs a delay of at least 0.1 s";
        FalloLinea& f = pl.fallos[l];
        // Starts from a blank record, so changes still queued by an earlier fault of this line are
        // dropped.
        f = FalloLinea{};
        f.activo = true;
        f.tipo = fallo.tipo;
        f.on = fallo.on;
        f.retardo = fallo.escaneos;
        // What the line shows now stays; only what changes from now on is late.
        f.antes = f.mostrado = pl.fisica[l];
        break;
    }
    case FALLO_ATASCO:
        if (fallo.tramo < 1 || fallo.tramo > kEstaciones)
            return "a jam is on stretch 1 ... 7, the one before fc1 ... fc7";
        // The tile held by the earlier jam goes free. Should the new jam be on the same stretch,
        // that tile is already at the jam's x and is not caught again; the next one is.
        if (pl.atasco)
            for (int i = 0; i < pl.estado.num_azulejos; ++i)
                pl.estado.azulejos[i].atascado = false;
        pl.atasco = true;
        pl.atasco_hecho = false;
        pl.tramo_atasco = fallo.tramo;
        break;
    case FALLO_SALIDA:
        pl.salida_bloqueada = true;
        break;
    case FALLO_AVALANCHA:
        pl.avalancha = true;
        break;
    default:
        return "unknown fault";
    }
    anotar(DIARIO_FALLO, origen, "fault " + planta_texto_fallo(fallo));
    return {};
}

namespace {

// Clears without journaling, so that planta_quitar can note each fault and planta_quitar_todos
// just one line for all. For a line fault only the cell counts: whichever of the three kinds is
// active there goes.
bool quitar(Planta& pl, const planta_fallo& cual)
{
    switch (cual.tipo) {
    case FALLO_FIJO:
    case FALLO_TARDE:
    case FALLO_NUNCA: {
        const int l = linea_de_celda(cual.celda);
        if (l < 0 || !pl.fallos[l].activo)
            return false;
        pl.fallos[l].activo = false;
        return true;
    }
    case FALLO_ATASCO:
        if (!pl.atasco)
            return false;
        pl.atasco = false;
        for (int i = 0; i < pl.estado.num_azulejos; ++i)
            pl.estado.azulejos[i].atascado = false;
        return true;
    case FALLO_SALIDA:
        if (!pl.salida_bloqueada)
            return false;
        pl.salida_bloqueada = false;
        return true;
    case FALLO_AVALANCHA:
        if (!pl.avalancha)
            return false;
        pl.avalancha = false;
        return true;
    default:
        return false;
    }
}

} // namespace

bool planta_quitar(const planta_fallo& cual, const diario_origen& origen)
{
    if (!quitar(p(), cual))
        return false;
    anotar(DIARIO_FALLO, origen, "clear " + planta_texto_quitar(cual));
    return true;
}

int planta_quitar_todos(const diario_origen& origen)
{
    Planta& pl = p();
    int n = 0;
    // planta_fallos returns a list of its own, so quitar can change the plant's state while the
    // loop runs.
    for (const planta_fallo& f : planta_fallos())
        n += quitar(pl, f) ? 1 : 0;
    if (n > 0)
        anotar(DIARIO_FALLO, origen, "clear all (" + std::to_string(n) + (n == 1 ? " fault)" : " faults)"));
    return n;
}

std::vector<planta_fallo> planta_fallos()
{
    const Planta& pl = p();
    std::vector<planta_fallo> lista;
    for (int l = 0; l < kNumLineas; ++l) {
        const FalloLinea& f = pl.fallos[l];
        if (f.activo) {
            planta_fallo x;
            x.tipo = f.tipo;
            x.celda = celda_de_linea(l);
            x.on = f.on;
            x.escaneos = f.retardo;
            lista.push_back(x);
        }
    }
    if (pl.atasco) {
        planta_fallo x;
        x.tipo = FALLO_ATASCO;
        x.tramo = pl.tramo_atasco;
        lista.push_back(x);
    }
    if (pl.salida_bloqueada) {
        planta_fallo x;
        x.tipo = FALLO_SALIDA;
        lista.push_back(x);
    }
    if (pl.avalancha) {
        planta_fallo x;
        x.tipo = FALLO_AVALANCHA;
        lista.push_back(x);
    }
    return lista;
}

int planta_num_fallos() { return static_cast<int>(planta_fallos().size()); }

// --- Forcing

bool planta_forzar(int celda, bool activo_on, const diario_origen& origen)
{
    const int l = linea_de_celda(celda);
    if (l < 0 || !planta_encendida)
        return false;
    Forzado& f = p().forzados[l];
    const int valor = activo_on ? DATOS_ON : DATOS_OFF;
    // Forcing again to the same value changes nothing, so the first origin stays and the journal
    // gets no second entry.
    if (f.activo && f.valor == valor)
        return true;
    f = Forzado{true, valor, origen};
    // It holds from now on, before the next step too.
    datos_almacenar(celda, valor);
    anotar(DIARIO_FORZADO, origen, "force " + texto_linea(l) + (activo_on ? " ON" : " OFF"));
    return true;
}

bool planta_liberar(int celda, const diario_origen& origen)
{
    const int l = linea_de_celda(celda);
    if (l < 0 || !p().forzados[l].activo)
        return false;
    // Nothing is written to the store here; the next step's escribir puts the plant's or the
    // fault's value back.
    p().forzados[l].activo = false;
    anotar(DIARIO_FORZADO, origen, "release " + texto_linea(l));
    return true;
}

int planta_liberar_todas(const diario_origen& origen)
{
    int n = 0;
    // Every line is tried, and planta_liberar journals and counts only those that were forced.
    for (int l = 0; l < kNumLineas; ++l)
        n += planta_liberar(celda_de_linea(l), origen) ? 1 : 0;
    return n;
}

bool planta_forzada(int celda)
{
    const int l = linea_de_celda(celda);
    return l >= 0 && p().forzados[l].activo;
}

int planta_valor_forzado(int celda)
{
    const int l = linea_de_celda(celda);
    // Meaningful while planta_forzada holds: after a release it still gives the last forced value,
    // and DATOS_OFF for a line never forced.
    return l >= 0 ? p().forzados[l].valor : DATOS_OFF;
}

diario_origen planta_origen_forzado(int celda)
{
    const int l = linea_de_celda(celda);
    // As with the value, the origin outlives the release; a cell that is no input line gives an
    // empty one.
    return l >= 0 ? p().forzados[l].origen : diario_origen{};
}
