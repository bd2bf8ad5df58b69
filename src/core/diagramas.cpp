#include "diagramas.h"

#include <cstring>
#include <initializer_list>

// The charts' stage markings. A chart table points at its own.
#define DIAGRAMAS_DEFINIR_ETAPA(n) grafcet_etapa E##n;
GRAFCET_ETAPAS(DIAGRAMAS_DEFINIR_ETAPA)
#undef DIAGRAMAS_DEFINIR_ETAPA

// What each chart and stage does is a text for people, written in Spanish
// like the windows' texts; the windows show it translated, in the context
// "diagramas". Qt's translation tool collects the texts by this marker, which
// here stands for the text alone: the core knows no translations.
#define QT_TRANSLATE_NOOP(contexto, texto) texto

namespace {

// --- Building blocks of the tables.

constexpr diagrama_literal comparar(int celda, diagrama_op op, int valor)
{
    return {LITERAL_CELDA, celda, op, valor, 0};
}
constexpr diagrama_literal igual(int celda, int valor) { return comparar(celda, OP_IGUAL, valor); }
constexpr diagrama_literal on(int celda) { return igual(celda, DATOS_ON); }
constexpr diagrama_literal off(int celda) { return igual(celda, DATOS_OFF); }
constexpr diagrama_literal transcurrido(int tim) { return {LITERAL_TIEMPO, 0, OP_IGUAL, 0, tim}; }
constexpr diagrama_literal sin_parada() { return {LITERAL_SIN_PARADA, 0, OP_IGUAL, 0, 0}; }

constexpr diagrama_accion almacenar(int celda, int valor) { return {ACCION_ALMACENAR, celda, valor, 0}; }
constexpr diagrama_accion cnt_de_contador(int celda, int contador)
{
    return {ACCION_CNT_DE_CONTADOR, celda, 0, contador};
}
constexpr diagrama_accion incrementar(int contador) { return {ACCION_INCREMENTAR, 0, 0, contador}; }
constexpr diagrama_accion borrar_contador(int contador) { return {ACCION_BORRAR_CONTADOR, 0, 0, contador}; }
constexpr diagrama_accion sellar(int tim) { return {ACCION_SELLAR, 0, 0, tim}; }

struct Etapa {
    int numero;
    grafcet_etapa* marca;
    const char* proposito;
    std::initializer_list<diagrama_accion> acciones;
};

// A transition written with stage numbers, as the charts are read.
struct Transicion {
    int desde, hacia;
    std::initializer_list<diagrama_literal> literales;
    bool parada = false;
};

// The first stage given is the initial one; stages are given in ascending
// number.
constexpr diagrama construir(const char* nombre, int registro, const char* proposito,
                             std::initializer_list<Etapa> etapas,
                             std::initializer_list<Transicion> transiciones)
{
    diagrama d{};
    d.nombre = nombre;
    d.registro = registro;
    d.proposito = proposito;
    for (const Etapa& e : etapas) {
        diagrama_etapa& de = d.etapas[d.num_etapas];
        de.numero = e.numero;
        de.inicial = d.num_etapas == 0;
        de.marca = e.marca;
        de.proposito = e.proposito;
        for (const diagrama_accion& a : e.acciones)
            de.acciones[de.num_acciones++] = a;
        ++d.num_etapas;
    }
    for (const Transicion& t : transiciones) {
        diagrama_transicion& dt = d.transiciones[d.num_transiciones++];
        for (int i = 0; i < d.num_etapas; ++i) {
            if (d.etapas[i].numero == t.desde)
                dt.origen = i;
            if (d.etapas[i].numero == t.hacia)
                dt.destino = i;
        }
        for (const diagrama_literal& l : t.literales)
            dt.literales[dt.num_literales++] = l;
        dt.parada = t.parada;
    }
    return d;
}

// --- M1: infeed conveyor.

constexpr diagrama kM1 = construir(
    "M1", CELDA_etapa_M1,
    QT_TRANSLATE_NOOP("diagramas", "Cinta de entrada: lleva cada azulejo por la inspección y los apiladores"),
    {
        {0, &E0,
         QT_TRANSLATE_NOOP("diagramas", "Cinta de entrada parada"),
         {almacenar(CELDA_motor1, M1_OFF)}},
        {1, &E1,
         QT_TRANSLATE_NOOP("diagramas", "Cinta en marcha, esperando un azulejo en el punto de inspección"),
         {almacenar(CELDA_motor1, M1_ON)}},
        {2, &E2,
         QT_TRANSLATE_NOOP("diagramas", "Azulejo en el punto de inspección, cinta en marcha"),
         {almacenar(CELDA_motor1, M1_ON)}},
    },
    {
        {0, 1, {on(CELDA_marcha), off(CELDA_paro)}},
        {1, 2, {on(CELDA_sensor_calidad), off(CELDA_paro)}},
        {1, 0, {on(CELDA_paro)}},
        {2, 0, {off(CELDA_sensor_calidad)}},
    });

// --- APL1 ... APL6: one description of a stacking station, six rows.

struct Estacion {
    const char* nombre;
    const char* proposito;
    int n;  // station 1 ... 6; its stages are 10n ... 10n+5
    int sensor;
    calidad tomada;
    diagrama_literal sitio;  // room condition of the first transition
    int inferior, superior, motor, empujador, cnt, registro;
    grafcet_etapa* marcas[6];
};

constexpr diagrama apilador(const Estacion& a)
{
    const int s = 10 * a.n;
    const int i = a.n - 1;  // its counter and timer
    return construir(
        a.nombre, a.registro, a.proposito,
        {
            {s, a.marcas[0],
             QT_TRANSLATE_NOOP("diagramas", "Esperando un azulejo de su calidad delante del apilador"),
             {}},
            {s + 1, a.marcas[1],
             QT_TRANSLATE_NOOP("diagramas", "Empujador fuera: el azulejo pasa al apilador (etapa temporizada)"),
             {cnt_de_contador(a.cnt, i), incrementar(i), almacenar(a.empujador, DATOS_ON), sellar(i)}},
            {s + 2, a.marcas[2],
             QT_TRANSLATE_NOOP("diagramas", "Empujador recogido: se comprueba el contador de la pila"),
             {almacenar(a.empujador, DATOS_OFF)}},
            {s + 3, a.marcas[3],
             QT_TRANSLATE_NOOP("diagramas", "Pila llena: el apilador baja con ella hasta su final inferior"),
             {almacenar(a.motor, DATOS_ON)}},
            {s + 4, a.marcas[4],
             QT_TRANSLATE_NOOP("diagramas", "La pila queda en la cinta de salida; el apilador sube hasta su final superior"),
             {almacenar(a.motor, DATOS_ON)}},
            {s + 5, a.marcas[5],
             QT_TRANSLATE_NOOP("diagramas", "Contadores a cero y motor del apilador parado"),
             {borrar_contador(i), almacenar(a.cnt, 0), almacenar(a.motor, DATOS_OFF)}},
        },
        {
            {s, s + 1, {on(a.sensor), igual(CELDA_calidad, a.tomada), a.sitio}},
            {s + 1, s + 2, {transcurrido(i)}},
            {s + 2, s, {comparar(a.cnt, OP_MENOR_IGUAL, 9)}},
            {s + 2, s + 3, {igual(a.cnt, 10)}},
            {s + 3, s + 4, {on(a.inferior)}},
            {s + 4, s + 5, {on(a.superior)}},
            {s + 5, s, {igual(a.cnt, 0)}},
        });
}

// The first station of a pair takes tiles while its own pile has room; the
// second, while the first one's pile is full.
#define DIAGRAMAS_ESTACION(n, tomada, sitio, proposito)                                         \
    {"APL" #n, proposito, n, CELDA_fc##n, tomada, sitio, CELDA_fc1##n, CELDA_fc2##n,           \
     CELDA_motor1##n, CELDA_ext##n, CELDA_cnt##n, CELDA_etapa_APL##n,                          \
     {&E##n##0, &E##n##1, &E##n##2, &E##n##3, &E##n##4, &E##n##5}}

constexpr Estacion kEstaciones[6] = {
    DIAGRAMAS_ESTACION(1, CALIDAD_1, comparar(CELDA_cnt1, OP_MENOR_IGUAL, 9),
                       QT_TRANSLATE_NOOP("diagramas", "Apilador 1: primera calidad, mientras su pila tiene sitio")),
    DIAGRAMAS_ESTACION(2, CALIDAD_1, igual(CELDA_cnt1, 10),
                       QT_TRANSLATE_NOOP("diagramas", "Apilador 2: primera calidad, mientras la pila del apilador 1 está llena")),
    DIAGRAMAS_ESTACION(3, CALIDAD_2, comparar(CELDA_cnt3, OP_MENOR_IGUAL, 9),
                       QT_TRANSLATE_NOOP("diagramas", "Apilador 3: segunda calidad, mientras su pila tiene sitio")),
    DIAGRAMAS_ESTACION(4, CALIDAD_2, igual(CELDA_cnt3, 10),
                       QT_TRANSLATE_NOOP("diagramas", "Apilador 4: segunda calidad, mientras la pila del apilador 3 está llena")),
    DIAGRAMAS_ESTACION(5, CALIDAD_3, comparar(CELDA_cnt5, OP_MENOR_IGUAL, 9),
                       QT_TRANSLATE_NOOP("diagramas", "Apilador 5: tercera calidad, mientras su pila tiene sitio")),
    DIAGRAMAS_ESTACION(6, CALIDAD_3, igual(CELDA_cnt5, 10),
                       QT_TRANSLATE_NOOP("diagramas", "Apilador 6: tercera calidad, mientras la pila del apilador 5 está llena")),
};
#undef DIAGRAMAS_ESTACION

// --- DESCARTE: discard pusher.

constexpr diagrama kDescarte = construir(
    "DESCARTE", CELDA_etapa_DESCARTE,
    QT_TRANSLATE_NOOP("diagramas", "Empujador de descarte: saca de la línea los azulejos de descarte"),
    {
        {70, &E70,
         QT_TRANSLATE_NOOP("diagramas", "Esperando un azulejo de descarte"),
         {almacenar(CELDA_ext7, EXT7_OFF)}},
        {71, &E71,
         QT_TRANSLATE_NOOP("diagramas", "Empujador de descarte fuera (etapa temporizada)"),
         {almacenar(CELDA_ext7, EXT7_ON), sellar(6)}},
    },
    {
        {70, 71, {igual(CELDA_calidad, DESCARTE), on(CELDA_fc7)}},
        {71, 70, {transcurrido(6)}},
    });

// --- M2: outfeed conveyor. Stage 100 + k carries the pile of stacker k; each
// start is followed by the stop of the same k.
//
// fc17 and the stacker registers do not change during a call, so once a stop
// has fired fc17 is ON: a pile still waiting in its travel-up stage would
// start the conveyor again, be stopped again at once, and so on for ever
// (E100's action switches the motor off again). So after a stop no start
// fires within the same call; the pile is served at a later scan if its
// stacker still waits. Every evolution that settles is unaffected: in those
// a start never follows a stop, since the stop would then hold again.

#define DIAGRAMAS_SALIDA(k, proposito) {100 + k, &E10##k, proposito, {almacenar(CELDA_motor2, M2_ON)}}
#define DIAGRAMAS_TRAMO(k)                                                                   \
    {100, 100 + k, {igual(CELDA_etapa_APL##k, 10 * k + 4), off(CELDA_motor2), sin_parada()}}, \
    {100 + k, 100, {on(CELDA_fc17)}, true}

constexpr diagrama kM2 = construir(
    "M2", CELDA_etapa_M2,
    QT_TRANSLATE_NOOP("diagramas", "Cinta de salida: se lleva cada pila llena hasta el final de la cinta"),
    {
        {100, &E100,
         QT_TRANSLATE_NOOP("diagramas", "Cinta de salida parada, esperando una pila"),
         {almacenar(CELDA_motor2, M2_OFF)}},
        DIAGRAMAS_SALIDA(1,
            QT_TRANSLATE_NOOP("diagramas", "La cinta de salida lleva la pila del apilador 1")),
        DIAGRAMAS_SALIDA(2,
            QT_TRANSLATE_NOOP("diagramas", "La cinta de salida lleva la pila del apilador 2")),
        DIAGRAMAS_SALIDA(3,
            QT_TRANSLATE_NOOP("diagramas", "La cinta de salida lleva la pila del apilador 3")),
        DIAGRAMAS_SALIDA(4,
            QT_TRANSLATE_NOOP("diagramas", "La cinta de salida lleva la pila del apilador 4")),
        DIAGRAMAS_SALIDA(5,
            QT_TRANSLATE_NOOP("diagramas", "La cinta de salida lleva la pila del apilador 5")),
        DIAGRAMAS_SALIDA(6,
            QT_TRANSLATE_NOOP("diagramas", "La cinta de salida lleva la pila del apilador 6")),
    },
    {
        DIAGRAMAS_TRAMO(1), DIAGRAMAS_TRAMO(2), DIAGRAMAS_TRAMO(3),
        DIAGRAMAS_TRAMO(4), DIAGRAMAS_TRAMO(5), DIAGRAMAS_TRAMO(6),
    });

#undef DIAGRAMAS_TRAMO
#undef DIAGRAMAS_SALIDA

const char* const kTemporizadores[7] = {"TIM1", "TIM2", "TIM3", "TIM4", "TIM5", "TIM6", "TIM7"};
const char* const kContadores[6] = {"contador1", "contador2", "contador3",
                                    "contador4", "contador5", "contador6"};

} // namespace

const diagrama diagramas[DIAGRAMA_NUM] = {
    kM1,
    apilador(kEstaciones[0]), apilador(kEstaciones[1]), apilador(kEstaciones[2]),
    apilador(kEstaciones[3]), apilador(kEstaciones[4]), apilador(kEstaciones[5]),
    kDescarte,
    kM2,
};

const char* diagrama_texto_op(diagrama_op op)
{
    static const char* const textos[] = {"=", "<>", "<", "<=", ">", ">="};
    return textos[op];
}

int diagrama_buscar(const char* nombre)
{
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        if (std::strcmp(diagramas[d].nombre, nombre) == 0)
            return d;
    return -1;
}

int diagrama_indice_etapa(const diagrama& d, int numero)
{
    for (int i = 0; i < d.num_etapas; ++i)
        if (d.etapas[i].numero == numero)
            return i;
    return -1;
}

std::string diagrama_texto_literal(const diagrama& d, const diagrama_transicion& t,
                                   const diagrama_literal& l)
{
    switch (l.tipo) {
    case LITERAL_CELDA:
        return std::string(datos_celdas[l.celda].nombre) + " " + diagrama_texto_op(l.op) + " " +
               datos_texto_valor(l.celda, l.valor);
    case LITERAL_TIEMPO:
        // The timer counts whole seconds of the clock: it has elapsed once the
        // second has moved on since the stage was entered.
        return "E" + std::to_string(d.etapas[t.origen].numero) + ".T >= T#1S";
    case LITERAL_SIN_PARADA:
        return "NOT parada";
    }
    return {};
}

std::string diagrama_texto_condicion(const diagrama& d, const diagrama_transicion& t)
{
    std::string texto;
    for (int i = 0; i < t.num_literales; ++i) {
        if (i > 0)
            texto += " AND ";
        texto += diagrama_texto_literal(d, t, t.literales[i]);
    }
    return texto;
}

std::string diagrama_texto_accion(const diagrama_accion& a)
{
    switch (a.tipo) {
    case ACCION_ALMACENAR:
        return std::string(datos_celdas[a.celda].nombre) + " := " + datos_texto_valor(a.celda, a.valor);
    case ACCION_CNT_DE_CONTADOR:
        return std::string(datos_celdas[a.celda].nombre) + " := " + kContadores[a.indice];
    case ACCION_INCREMENTAR:
        return std::string(kContadores[a.indice]) + " := " + kContadores[a.indice] + " + 1";
    case ACCION_BORRAR_CONTADOR:
        return std::string(kContadores[a.indice]) + " := 0";
    case ACCION_SELLAR:
        return std::string(kTemporizadores[a.indice]) + " := reloj";
    }
    return {};
}

const char* diagrama_nombre_contador(int indice) { return kContadores[indice]; }

bool diagrama_lee_celda(const diagrama& d, int celda)
{
    for (int t = 0; t < d.num_transiciones; ++t)
        for (int i = 0; i < d.transiciones[t].num_literales; ++i) {
            const diagrama_literal& l = d.transiciones[t].literales[i];
            if (l.tipo == LITERAL_CELDA && l.celda == celda)
                return true;
        }
    return false;
}

bool diagrama_escribe_celda(const diagrama& d, int celda)
{
    if (d.registro == celda)
        return true;
    for (int e = 0; e < d.num_etapas; ++e)
        for (int i = 0; i < d.etapas[e].num_acciones; ++i) {
            const diagrama_accion& a = d.etapas[e].acciones[i];
            if ((a.tipo == ACCION_ALMACENAR || a.tipo == ACCION_CNT_DE_CONTADOR) && a.celda == celda)
                return true;
        }
    return false;
}
