#include "estados.h"

#include <cstring>

#include "alarmas.h"
#include "contadores.h"
#include "datos.h"
#include "diagramas.h"
#include "diario.h"
#include "estaciones.h"

namespace {

struct Fila {
    const char* nombre;
    int packml;
};
const Fila kEstados[ESTADO_NUM] = {{"stopped", 2}, {"idle", 4},      {"execute", 6},
                                   {"held", 11},   {"suspended", 5}, {"aborted", 9}};
const char* const kCausas[CAUSA_NUM] = {"", "stop", "paro", "starved", "blocked", "alarm"};

estado_actual actual;
unsigned cambios;
bool arrancada;
int falta = ESTADOS_FALTA_POR_OMISION;
long long ultima_toma = 0;  // the scan of the last take-over, or of the line's start
bool corria = false;        // the line was running in the last scan
// The high alarm found when the alarms last changed, -1 for none.
unsigned alarmas_vistas = ~0u;
int alarma_alta = -1;

int (*const kPilas[ESTACIONES_APILADORES])() = {datos_consultar_cnt1, datos_consultar_cnt2,
                                                datos_consultar_cnt3, datos_consultar_cnt4,
                                                datos_consultar_cnt5, datos_consultar_cnt6};

int primera_alarma_alta()
{
    for (int a = 0; a < ALARMAS_NUM; ++a)
        if (alarmas_definicion(a).prioridad == PRIORIDAD_ALTA && alarmas_presente(a))
            return a;
    return -1;
}

// The stacker's chart marks its waiting stage (its initial one), as the
// controller holds it: the register is not written before a first firing.
bool esperando(int apilador)
{
    return *diagramas[DIAGRAMA_APL1 + apilador].etapas[0].marca == ETP_MARCADA;
}

// No stacker can take a tile of any grade: each pair's first has a full
// pile (or is away with it) and its second is not waiting either; or the
// outfeed holds a pile at its end and has stopped.
bool bloqueada()
{
    if (datos_consultar_fc17() == FC17_ON && datos_consultar_motor2() == M2_OFF)
        return true;
    for (int par = 0; par < ESTACIONES_APILADORES; par += 2) {
        const bool espera1 = esperando(par) && kPilas[par]() <= 9;
        const bool espera2 = esperando(par + 1) && kPilas[par]() == 10;
        if (espera1 || espera2)
            return false;
    }
    return true;
}

// The source the state was last journaled with: a replay's end journals
// the machine's state again, so that the report does not take the rest as
// the replay's.
int fuente_anotada = -1;

void cambiar(estado_maquina estado, estado_causa causa, int alarma, bool automatico, long long escaneo)
{
    const int fuente = diario_produccion();
    if (estado == actual.estado && causa == actual.causa && alarma == actual.alarma &&
        automatico == actual.automatico && (fuente == fuente_anotada || !diario_activo()))
        return;
    fuente_anotada = fuente;
    if (estado != actual.estado || causa != actual.causa)
        actual.desde_escaneo = escaneo;
    actual.estado = estado;
    actual.causa = causa;
    actual.alarma = alarma;
    actual.automatico = automatico;
    ++cambios;
    // The state of whatever makes the production: a replay's apart from the machine's.
    diario_origen origen;
    origen.tipo = static_cast<diario_origen_tipo>(fuente);
    diario_anotar(DIARIO_ESTADO, origen, estados_texto(actual));
}

}  // namespace

const char* estados_nombre(estado_maquina estado) { return kEstados[estado].nombre; }
const char* estados_nombre_causa(estado_causa causa) { return kCausas[causa]; }
int estados_packml(estado_maquina estado) { return kEstados[estado].packml; }

int estados_buscar(const char* nombre)
{
    for (int e = 0; e < ESTADO_NUM; ++e)
        if (std::strcmp(kEstados[e].nombre, nombre) == 0)
            return e;
    return -1;
}

int estados_buscar_causa(const char* nombre)
{
    for (int c = 0; c < CAUSA_NUM; ++c)
        if (std::strcmp(kCausas[c], nombre) == 0)
            return c;
    return -1;
}

const estado_actual& estados() { return actual; }
unsigned estados_cambios() { return cambios; }

void estados_arrancar(bool si) { arrancada = si; }
bool estados_arrancada() { return arrancada; }

bool estados_fijar_falta(int escaneos)
{
    if (escaneos < 1)
        return false;
    falta = escaneos;
    return true;
}

int estados_falta() { return falta; }

ZIRAL_CALIENTE void estados_escanear(long long escaneo)
{
    const bool automatico = datos_consultar_modo() == AUTO;
    const unsigned vistas = alarmas_cambios();
    if (vistas != alarmas_vistas) {
        alarmas_vistas = vistas;
        alarma_alta = primera_alarma_alta();
    }
    const bool corre = arrancada && datos_consultar_marcha() == MARCHA_ON && datos_consultar_paro() == PARO_OFF;
    if (contadores_tomas_del_escaneo() || (corre && !corria))
        ultima_toma = escaneo;
    corria = corre;
    if (!arrancada)
        return cambiar(ESTADO_PARADA, CAUSA_STOP, -1, automatico, escaneo);
    if (alarma_alta >= 0)
        return cambiar(ESTADO_FALLO, CAUSA_ALARMA, alarma_alta, automatico, escaneo);
    if (datos_consultar_marcha() == MARCHA_OFF)
        return cambiar(ESTADO_REPOSO, CAUSA_NINGUNA, -1, automatico, escaneo);
    if (!corre)
        return cambiar(ESTADO_RETENIDA, CAUSA_PARO, -1, automatico, escaneo);
    if (escaneo - ultima_toma < falta)
        return cambiar(ESTADO_EJECUCION, CAUSA_NINGUNA, -1, automatico, escaneo);
    // Already suspended: the cause it began with stays until a tile comes.
    if (actual.estado == ESTADO_SUSPENDIDA)
        return cambiar(ESTADO_SUSPENDIDA, actual.causa, -1, automatico, escaneo);
    cambiar(ESTADO_SUSPENDIDA, bloqueada() ? CAUSA_BLOQUEO : CAUSA_FALTA, -1, automatico, escaneo);
}

void estados_reiniciar()
{
    actual = estado_actual{};
    arrancada = false;
    ultima_toma = 0;
    corria = false;
    alarmas_vistas = ~0u;
    alarma_alta = -1;
    fuente_anotada = -1;
    ++cambios;
}

std::string estados_texto(const estado_actual& e)
{
    std::string t = kEstados[e.estado].nombre;
    if (e.causa != CAUSA_NINGUNA) {
        t += ": ";
        t += kCausas[e.causa];
        if (e.causa == CAUSA_ALARMA && e.alarma >= 0 && e.alarma < ALARMAS_NUM)
            t += " " + alarmas_definicion(e.alarma).nombre;
    }
    return t + (e.automatico ? "; mode AUTO" : "; mode MANU");
}

bool estados_leer_texto(const std::string& texto, estado_actual& e, std::string* alarma)
{
    const std::size_t punto_y_coma = texto.find("; mode ");
    if (punto_y_coma == std::string::npos)
        return false;
    const std::string modo = texto.substr(punto_y_coma + 7);
    if (modo != "AUTO" && modo != "MANU")
        return false;
    const std::string cabeza = texto.substr(0, punto_y_coma);
    const std::size_t dos_puntos = cabeza.find(": ");
    const std::string nombre = cabeza.substr(0, dos_puntos);
    std::string causa = dos_puntos == std::string::npos ? "" : cabeza.substr(dos_puntos + 2);
    std::string detalle;
    const std::size_t espacio = causa.find(' ');
    if (espacio != std::string::npos) {
        detalle = causa.substr(espacio + 1);
        causa.resize(espacio);
    }
    const int s = estados_buscar(nombre.c_str());
    const int c = estados_buscar_causa(causa.c_str());
    if (s < 0 || c < 0 || (dos_puntos != std::string::npos && c == CAUSA_NINGUNA))
        return false;
    e.estado = static_cast<estado_maquina>(s);
    e.causa = static_cast<estado_causa>(c);
    e.automatico = modo == "AUTO";
    e.alarma = c == CAUSA_ALARMA ? alarmas_buscar(detalle) : -1;
    if (alarma)
        *alarma = detalle;
    return true;
}
