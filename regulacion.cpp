#include "regulacion.h"

#include "datos.h"

#define REGULACION_DEFINIR_ETAPA(n) grafcet_etapa E##n;
GRAFCET_ETAPAS(REGULACION_DEFINIR_ETAPA)
#undef REGULACION_DEFINIR_ETAPA

int contador1, contador2, contador3, contador4, contador5, contador6;

// Set by every firing; one flag serves all charts, which run one after another.
static unsigned char grafcet_cambios;

static grafcet_timer TIM1, TIM2, TIM3, TIM4, TIM5, TIM6, TIM7;

static regulacion_reloj reloj = time;

void regulacion_fijar_reloj(regulacion_reloj nuevo) { reloj = nuevo ? nuevo : time; }

// ---------------------------------------------------------------------------
// Execution model shared by the nine charts.

// Transition phase: fires when the source is marked (not merely activated in
// this pass) and the condition holds. The condition is only looked at while
// the source is marked, so a timed stage reads the clock only while active.
template <typename Condicion>
static bool franquear(grafcet_etapa& origen, Condicion condicion, grafcet_etapa& destino,
                      int numero, void (*registro)(int))
{
    if (origen != ETP_MARCADA || !condicion())
        return false;
    origen = ETP_NO_MARCADA;
    grafcet_cambios = 1;
    destino = ETP_ACCION_PENDIENTE;
    registro(numero);
    return true;
}

// Action phase: a stage activated in this pass becomes marked; the caller
// then runs its entry actions.
static bool activar(grafcet_etapa& etapa)
{
    if (etapa != ETP_ACCION_PENDIENTE)
        return false;
    etapa = ETP_MARCADA;
    return true;
}

static void sellar(grafcet_timer& tim) { tim = reloj(nullptr); }

// The clock counts whole seconds, so this holds from the first scan after the
// next second boundary; a clock that goes backwards holds the stage.
static bool transcurrido(grafcet_timer tim) { return difftime(reloj(nullptr), tim) >= 0.05; }

// ---------------------------------------------------------------------------
// M1: infeed conveyor.

void regulacion_evaluar_M1()
{
    void (*const registro)(int) = datos_almacenar_etapa_M1;

    do {
        grafcet_cambios = 0;

        franquear(E0, [] {
            return datos_consultar_marcha() == MARCHA_ON && datos_consultar_paro() == PARO_OFF;
        }, E1, 1, registro);
        franquear(E1, [] {
            return datos_consultar_sensor_calidad() == SENSOR_ON &&
                   datos_consultar_paro() == PARO_OFF;
        }, E2, 2, registro);
        franquear(E1, [] { return datos_consultar_paro() == PARO_ON; }, E0, 0, registro);
        franquear(E2, [] { return datos_consultar_sensor_calidad() == SENSOR_OFF; }, E0, 0,
                  registro);

        if (activar(E0))
            datos_almacenar_motor1(M1_OFF);
        if (activar(E1))
            datos_almacenar_motor1(M1_ON);
        if (activar(E2))
            datos_almacenar_motor1(M1_ON);
    } while (grafcet_cambios);
}

// ---------------------------------------------------------------------------
// APL1 ... APL6: the six stacking stations. Stations 1/2 take first quality,
// 3/4 second, 5/6 third; the second of a pair takes tiles only while the
// first one's pile is full.

namespace {

struct Estacion {
    int s;                      // number of the initial stage; the others are s+1 ... s+5
    grafcet_etapa* etapa[6];
    bool (*pieza)();            // tile sensor ON
    calidad tomada;
    bool (*sitio)();            // room condition of the first transition
    bool (*abajo)();            // lower limit switch ON
    bool (*arriba)();           // upper limit switch ON
    void (*motor)(bool marcha);
    void (*empujador)(bool fuera);
    int (*cnt)();
    void (*almacenar_cnt)(int);
    void (*registro)(int);
    int* contador;
    grafcet_timer* tim;
};

} // namespace

// The first of a pair has room while its own pile holds at most 9; the second
// takes tiles while the first one's pile is full.
#define SITIO_PROPIO(n) [] { return datos_consultar_cnt##n() <= 9; }
#define SITIO_LLENO(m) [] { return datos_consultar_cnt##m() == 10; }

#define ESTACION(n, calidad_tomada, sitio)                                                    \
    {                                                                                        \
        10 * n, {&E##n##0, &E##n##1, &E##n##2, &E##n##3, &E##n##4, &E##n##5},                \
            [] { return datos_consultar_fc##n() == FC##n##_ON; }, calidad_tomada, sitio,     \
            [] { return datos_consultar_fc1##n() == FC1##n##_ON; },                          \
            [] { return datos_consultar_fc2##n() == FC2##n##_ON; },                          \
            [](bool on) { datos_almacenar_motor1##n(on ? M1##n##_ON : M1##n##_OFF); },       \
            [](bool on) { datos_almacenar_ext##n(on ? EXT##n##_ON : EXT##n##_OFF); },        \
            datos_consultar_cnt##n, datos_almacenar_cnt##n, datos_almacenar_etapa_APL##n,     \
            &contador##n, &TIM##n                                                            \
    }

static const Estacion estaciones[6] = {
    ESTACION(1, CALIDAD_1, SITIO_PROPIO(1)), ESTACION(2, CALIDAD_1, SITIO_LLENO(1)),
    ESTACION(3, CALIDAD_2, SITIO_PROPIO(3)), ESTACION(4, CALIDAD_2, SITIO_LLENO(3)),
    ESTACION(5, CALIDAD_3, SITIO_PROPIO(5)), ESTACION(6, CALIDAD_3, SITIO_LLENO(5)),
};

#undef ESTACION
#undef SITIO_LLENO
#undef SITIO_PROPIO

static void evaluar_apilador(const Estacion& a)
{
    grafcet_etapa& espera = *a.etapa[0];   // waiting for a tile
    grafcet_etapa& empuje = *a.etapa[1];   // pusher out, timed
    grafcet_etapa& cuenta = *a.etapa[2];   // pusher back, pile counter tested
    grafcet_etapa& bajada = *a.etapa[3];   // pile full, stacker going down
    grafcet_etapa& subida = *a.etapa[4];   // pile left on the outfeed conveyor, going up
    grafcet_etapa& reinicio = *a.etapa[5]; // counters cleared

    do {
        grafcet_cambios = 0;

        franquear(espera, [&] {
            return a.pieza() && datos_consultar_calidad() == a.tomada && a.sitio();
        }, empuje, a.s + 1, a.registro);
        franquear(empuje, [&] { return transcurrido(*a.tim); }, cuenta, a.s + 2, a.registro);
        franquear(cuenta, [&] { return a.cnt() <= 9; }, espera, a.s, a.registro);
        franquear(cuenta, [&] { return a.cnt() == 10; }, bajada, a.s + 3, a.registro);
        franquear(bajada, a.abajo, subida, a.s + 4, a.registro);
        franquear(subida, a.arriba, reinicio, a.s + 5, a.registro);
        franquear(reinicio, [&] { return a.cnt() == 0; }, espera, a.s, a.registro);

        activar(espera);
        if (activar(empuje)) {
            // The store gets the count from before this tile: a pile holds eleven.
            a.almacenar_cnt(*a.contador);
            ++*a.contador;
            a.empujador(true);
            sellar(*a.tim);
        }
        if (activar(cuenta))
            a.empujador(false);
        if (activar(bajada))
            a.motor(true);
        if (activar(subida))
            a.motor(true);
        if (activar(reinicio)) {
            *a.contador = 0;
            a.almacenar_cnt(0);
            a.motor(false);
        }
    } while (grafcet_cambios);
}

void regulacion_evaluar_APL1() { evaluar_apilador(estaciones[0]); }
void regulacion_evaluar_APL2() { evaluar_apilador(estaciones[1]); }
void regulacion_evaluar_APL3() { evaluar_apilador(estaciones[2]); }
void regulacion_evaluar_APL4() { evaluar_apilador(estaciones[3]); }
void regulacion_evaluar_APL5() { evaluar_apilador(estaciones[4]); }
void regulacion_evaluar_APL6() { evaluar_apilador(estaciones[5]); }

// ---------------------------------------------------------------------------
// DESCARTE: discard pusher at the end of the line.

void regulacion_evaluar_DESCARTE()
{
    do {
        grafcet_cambios = 0;

        franquear(E70, [] {
            return datos_consultar_calidad() == DESCARTE && datos_consultar_fc7() == FC7_ON;
        }, E71, 71, datos_almacenar_etapa_DESCARTE);
        franquear(E71, [] { return transcurrido(TIM7); }, E70, 70, datos_almacenar_etapa_DESCARTE);

        if (activar(E70))
            datos_almacenar_ext7(EXT7_OFF);
        if (activar(E71)) {
            datos_almacenar_ext7(EXT7_ON);
            sellar(TIM7);
        }
    } while (grafcet_cambios);
}

// ---------------------------------------------------------------------------
// M2: outfeed conveyor. Stage 100 + k carries the pile of stacker k.
//
// fc17 and the stacker registers do not change during a call, so once a stop
// has fired here fc17 is ON: a pile still waiting in its travel-up stage would
// start the conveyor again, be stopped again at once, and so on for ever
// (E100's action switches the motor off again). So after a stop no start
// fires within the same call; the pile is served at a later scan if its
// stacker still waits. This also keeps each transition to at most one firing
// per call. Every evolution that settles is unaffected: in those a start never
// follows a stop, since the stop would then hold again in the next pass.

void regulacion_evaluar_M2()
{
    static grafcet_etapa* const salida[6] = {&E101, &E102, &E103, &E104, &E105, &E106};
    static int (*const registro_apilador[6])() = {
        datos_consultar_etapa_APL1, datos_consultar_etapa_APL2, datos_consultar_etapa_APL3,
        datos_consultar_etapa_APL4, datos_consultar_etapa_APL5, datos_consultar_etapa_APL6,
    };

    bool parada = false;

    do {
        grafcet_cambios = 0;

        // Start for stacker k, then at once the stop for the same k.
        for (int k = 0; k < 6; ++k) {
            const int subida = 10 * (k + 1) + 4;
            franquear(E100, [&] {
                return !parada && registro_apilador[k]() == subida &&
                       datos_consultar_motor2() == M2_OFF;
            }, *salida[k], 101 + k, datos_almacenar_etapa_M2);
            if (franquear(*salida[k], [] { return datos_consultar_fc17() == FC17_ON; }, E100, 100,
                          datos_almacenar_etapa_M2))
                parada = true;
        }

        if (activar(E100))
            datos_almacenar_motor2(M2_OFF);
        for (grafcet_etapa* etapa : salida)
            if (activar(*etapa))
                datos_almacenar_motor2(M2_ON);
    } while (grafcet_cambios);
}

// ---------------------------------------------------------------------------

void regulacion_iniciar()
{
    contador1 = contador2 = contador3 = contador4 = contador5 = contador6 = 0;

#define REGULACION_DESMARCAR(n) E##n = ETP_NO_MARCADA;
    GRAFCET_ETAPAS(REGULACION_DESMARCAR)
#undef REGULACION_DESMARCAR

    E0 = E100 = E10 = E20 = E30 = E40 = E50 = E60 = E70 = ETP_MARCADA;
}

void regulacion_evaluar_scan()
{
    regulacion_evaluar_M1();
    if (datos_consultar_etapa_M1() != 1)
        return;
    regulacion_evaluar_APL1();
    regulacion_evaluar_APL2();
    regulacion_evaluar_APL3();
    regulacion_evaluar_APL4();
    regulacion_evaluar_APL5();
    regulacion_evaluar_APL6();
    regulacion_evaluar_DESCARTE();
    regulacion_evaluar_M2();
}
