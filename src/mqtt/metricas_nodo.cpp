#include "metricas_nodo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "alarmas.h"
#include "contadores.h"
#include "datos.h"
#include "estados.h"
#include "mapa_modbus.h"
#include "turno_vivo.h"

const char METRICA_REBIRTH[] = "Node Control/Rebirth";
const char METRICA_BDSEQ[] = "bdSeq";

namespace {

// The store's cells by name, in the Modbus map's order: the two-valued
// signals (discrete inputs), then calidad, the counters and the stage
// registers (input registers 0-15).
#define NODO_BINARIA(senal, valor0, valor1, inicial) {#senal, CELDA_##senal},
#define NODO_ENTERA(celda) {#celda, CELDA_##celda},
struct celda_nombrada
{
    const char* nombre;
    int celda;
};
const celda_nombrada kSenales[] = {DATOS_BINARIAS(NODO_BINARIA)};
const celda_nombrada kRegistros[] = {
    {"calidad", CELDA_calidad}, DATOS_CONTADORES(NODO_ENTERA) DATOS_REGISTROS(NODO_ENTERA)};
#undef NODO_BINARIA
#undef NODO_ENTERA
static_assert(std::size(kSenales) == MAPA_ENTRADAS, "the discrete inputs' signals");
static_assert(std::size(kRegistros) == MAPA_REGISTROS_ALMACEN, "the store's input registers");

const char* nombre_senal(int i) { return kSenales[i].nombre; }
std::int64_t valor_senal(int i) { return datos_consultar(kSenales[i].celda) == DATOS_ON; }
const char* nombre_registro(int i) { return kRegistros[i].nombre; }
std::int64_t valor_registro(int i) { return datos_consultar(kRegistros[i].celda); }
std::int64_t valor_cuenta(int i) { return contadores_valor(i); }
const char* nombre_alarma(int i) { return alarmas_definicion(i).nombre.c_str(); }
std::int64_t alarma_activa(int i) { return alarmas_activa(i); }
std::int64_t alarma_sin_reconocer(int i) { return alarmas_sin_reconocer(i); }
std::int64_t alarma_archivada(int i) { return alarmas_estado(i) == ALARMA_ARCHIVADA; }
const char* nombre_unico(int) { return ""; }
std::int64_t sin_reconocer(int) { return alarmas_num_sin_reconocer(); }
// The machine's state as PackML reports it: Status.StateCurrent and
// Status.UnitModeCurrent (1 Production for AUTO, 3 Manual for MANU), with
// the state and its cause in the journal's words.
std::int64_t estado_packml(int) { return estados_packml(estados().estado); }
std::int64_t modo_unidad(int) { return estados().automatico ? 1 : 3; }
std::string estado_nombre(int) { return estados_nombre(estados().estado); }
std::string estado_causa(int)
{
    const estado_actual& e = estados();
    if (e.causa == CAUSA_ALARMA && e.alarma >= 0)
        return std::string(estados_nombre_causa(e.causa)) + " " + alarmas_definicion(e.alarma).nombre;
    return estados_nombre_causa(e.causa);
}

// The live shift as of its last refresh (a tile, a change of state, a shift
// change, a minute), so that the node reads it anew only then; the factors
// are worked out once a refresh.
const turno_vivo& vivo()
{
    static unsigned visto = ~0u;
    static turno_vivo v;
    if (turno_vivo_cambios() != visto) {
        visto = turno_vivo_cambios();
        v = turno_vivo_refrescado();
    }
    return v;
}
std::string turno_nombre(int) { return vivo().iniciado ? turno_vivo_nombre(vivo().periodo) : std::string(); }
std::int64_t turno_azulejos(int) { return vivo().tiempos.producidas; }
std::int64_t turno_buenas(int) { return vivo().tiempos.buenas; }
std::int64_t turno_produccion(int) { return vivo().tiempos.produccion_ms; }
std::int64_t turno_planificado(int) { return vivo().tiempos.planificado_ms; }
// A factor the report cannot work out (-1) is NaN: null on the wire.
std::int64_t factor(double f) { return metricas_bits(f < 0 ? std::nan("") : f); }
std::int64_t turno_disponibilidad(int) { return factor(vivo().tiempos.disponibilidad); }
std::int64_t turno_rendimiento(int) { return factor(vivo().tiempos.rendimiento); }
std::int64_t turno_calidad(int) { return factor(vivo().tiempos.calidad); }
std::int64_t turno_oee(int) { return factor(vivo().tiempos.oee); }

// One family of metrics: `cuantas` members, member i named prefijo +
// nombre(i) + sufijo, read by valor(i) (or, for a String, texto(i)). The
// scan counter is the one metric the reader is handed rather than reads.
struct familia
{
    const char* prefijo;
    const char* (*nombre)(int i);
    const char* sufijo;
    tipo_metrica tipo;
    int cuantas;
    std::int64_t (*valor)(int i);
    std::string (*texto)(int i);
    int primera_bobina;  // the coil of member 0 when members are writable, else -1
};

// The input lines a client may write are the coils: sensor_calidad and the
// limit switches, the signals the map puts first among the coils. Their
// place among the signals, found by name.
int bobina_de_senal(int senal)
{
    for (int b = 0; b < MAPA_BOBINAS; ++b)
        if (std::string(mapa_nombre_bobina(b)) == kSenales[senal].nombre)
            return b;
    return -1;
}

const familia kFamilias[] = {
    {"", nombre_senal, "", METRICA_BOOLEAN, MAPA_ENTRADAS, valor_senal, nullptr, 0},
    {"", nombre_registro, "", METRICA_INT32, MAPA_REGISTROS_ALMACEN, valor_registro, nullptr, -1},
    {"", contadores_nombre, "", METRICA_INT32, CONTADORES_NUM, valor_cuenta, nullptr, -1},
    {"alarm/", nombre_alarma, "/active", METRICA_BOOLEAN, ALARMAS_NUM, alarma_activa, nullptr, -1},
    {"alarm/", nombre_alarma, "/unacked", METRICA_BOOLEAN, ALARMAS_NUM, alarma_sin_reconocer, nullptr, -1},
    {"alarm/", nombre_alarma, "/shelved", METRICA_BOOLEAN, ALARMAS_NUM, alarma_archivada, nullptr, -1},
    {"alarm/", nombre_alarma, "/text", METRICA_STRING, ALARMAS_NUM, nullptr, alarmas_texto, -1},
    {"alarms unacked", nombre_unico, "", METRICA_INT32, 1, sin_reconocer, nullptr, -1},
    {"scans", nombre_unico, "", METRICA_UINT64, 1, nullptr, nullptr, -1},
    {"state", nombre_unico, "", METRICA_INT32, 1, estado_packml, nullptr, -1},
    {"state/name", nombre_unico, "", METRICA_STRING, 1, nullptr, estado_nombre, -1},
    {"state/cause", nombre_unico, "", METRICA_STRING, 1, nullptr, estado_causa, -1},
    {"unit mode", nombre_unico, "", METRICA_INT32, 1, modo_unidad, nullptr, -1},
    {"shift/name", nombre_unico, "", METRICA_STRING, 1, nullptr, turno_nombre, -1},
    {"shift/tiles", nombre_unico, "", METRICA_INT32, 1, turno_azulejos, nullptr, -1},
    {"shift/good", nombre_unico, "", METRICA_INT32, 1, turno_buenas, nullptr, -1},
    {"shift/run time", nombre_unico, "", METRICA_INT64, 1, turno_produccion, nullptr, -1},
    {"shift/planned time", nombre_unico, "", METRICA_INT64, 1, turno_planificado, nullptr, -1},
    {"shift/availability", nombre_unico, "", METRICA_DOUBLE, 1, turno_disponibilidad, nullptr, -1},
    {"shift/performance", nombre_unico, "", METRICA_DOUBLE, 1, turno_rendimiento, nullptr, -1},
    {"shift/quality", nombre_unico, "", METRICA_DOUBLE, 1, turno_calidad, nullptr, -1},
    {"shift/oee", nombre_unico, "", METRICA_DOUBLE, 1, turno_oee, nullptr, -1},
};

struct tabla
{
    std::vector<metrica_nodo> metricas;
    std::vector<int> familia_de, miembro_de, bobina_de;
    std::vector<std::pair<std::string, int>> por_nombre;  // sorted
};

const tabla& la_tabla()
{
    static const tabla t = [] {
        tabla r;
        for (int f = 0; f < static_cast<int>(std::size(kFamilias)); ++f)
            for (int i = 0; i < kFamilias[f].cuantas; ++i) {
                const familia& fam = kFamilias[f];
                const auto alias = METRICAS_PRIMER_ALIAS + r.metricas.size();
                r.metricas.push_back({std::string(fam.prefijo) + fam.nombre(i) + fam.sufijo, fam.tipo, alias});
                r.familia_de.push_back(f);
                r.miembro_de.push_back(i);
                r.bobina_de.push_back(fam.primera_bobina < 0 ? -1 : bobina_de_senal(i));
            }
        for (std::size_t i = 0; i < r.metricas.size(); ++i)
            r.por_nombre.emplace_back(r.metricas[i].nombre, static_cast<int>(i));
        std::sort(r.por_nombre.begin(), r.por_nombre.end());
        return r;
    }();
    return t;
}

} // namespace

std::int64_t metricas_bits(double valor)
{
    std::int64_t b;
    std::memcpy(&b, &valor, sizeof b);
    return b;
}

double metricas_doble(std::int64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

const std::vector<metrica_nodo>& metricas_dispositivo() { return la_tabla().metricas; }

int metricas_buscar(const std::string& nombre)
{
    const auto& v = la_tabla().por_nombre;
    const auto it = std::lower_bound(v.begin(), v.end(), std::make_pair(nombre, -1));
    return it != v.end() && it->first == nombre ? it->second : -1;
}

int metricas_de_alias(std::uint64_t alias)
{
    const std::size_t n = la_tabla().metricas.size();
    if (alias < METRICAS_PRIMER_ALIAS || alias - METRICAS_PRIMER_ALIAS >= n)
        return -1;
    return static_cast<int>(alias - METRICAS_PRIMER_ALIAS);
}

int metricas_bobina(int indice)
{
    const auto& b = la_tabla().bobina_de;
    return indice >= 0 && indice < static_cast<int>(b.size()) ? b[indice] : -1;
}

void metricas_leer(valores_nodo& valores, std::uint64_t escaneos, bool textos)
{
    const tabla& t = la_tabla();
    const std::size_t n = t.metricas.size();
    if (valores.numeros.size() != n)
        valores.numeros.assign(n, 0);
    if (valores.textos.size() != n) {
        valores.textos.assign(n, std::string());
        textos = true;
    }
    std::int64_t* numero = valores.numeros.data();
    for (const familia& fam : kFamilias) {
        if (fam.valor) {
            for (int i = 0; i < fam.cuantas; ++i)
                numero[i] = fam.valor(i);
        } else if (fam.texto) {
            if (textos)
                for (int i = 0; i < fam.cuantas; ++i)
                    valores.textos[numero - valores.numeros.data() + i] = fam.texto(i);
        } else {
            numero[0] = static_cast<std::int64_t>(escaneos);
        }
        numero += fam.cuantas;
    }
}

bool metricas_cambiaron(metricas_vistos& v, bool& alarmas)
{
    const unsigned escrituras = datos_escrituras();
    const unsigned a = alarmas_cambios();
    const unsigned c = contadores_cambios();
    const unsigned e = estados_cambios();
    const unsigned t = turno_vivo_cambios();
    // The texts (the alarms', the state's, the shift's) are read again only when they may have moved.
    alarmas = !v.tomada || a != v.alarmas || e != v.estados || t != v.turno;
    if (v.tomada && escrituras == v.escrituras && !alarmas && c == v.contadores)
        return false;
    v = {true, escrituras, a, c, e, t};
    return true;
}
