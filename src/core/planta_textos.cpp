// The plant's settings table, its faults and figures as the scenarios and the
// journal write them.

#include "planta.h"

#include <string>

#include "datos.h"

namespace {

// The arrivals setting stores an index into this list: 0 is "regular" and 1 is "random", so the
// order here is the meaning of the stored number and must agree with the 0 to 1 range in the
// setting's row.
const char* const kLlegadas[] = {"regular", "random", nullptr};

} // namespace

// The defaults let the line run steadily with no alarm: one tile on its way
// at a time (a tile takes 89 s from the inspection to the discard pusher, and
// the charts keep only the last grade drawn), a stacker's trip and a pile's
// ride well inside the stage supervisions' limits even when the charts wait
// out a tile at the inspection point (4.7 s) just then, and a switch at an end
// held longer than that wait.
const planta_info_ajuste planta_ajustes[PLANTA_NUM_AJUSTES] = {
    {"rate", "cadencia", "tiles per minute", 1, 1, 6000, 6, nullptr},
    {"arrivals", "llegadas", "", 0, 0, 1, 0, kLlegadas},
    {"seed", "semilla", "", 0, 0, 4294967295LL, 1, nullptr},
    {"belt", "velocidad_cinta", "units per scan", 0, 1, 47, 1, nullptr},
    {"stacker", "velocidad_apilador", "units per scan", 0, 1, 124, 3, nullptr},
    {"bottom", "espera_abajo", "s", 1, 1, 36000, 50, nullptr},
    {"outfeed", "velocidad_salida", "units per scan", 0, 1, 50, 4, nullptr},
    {"takeaway", "retirada", "s", 1, 1, 36000, 60, nullptr},
};

// Accepts either of a setting's two words, spelled exactly, and gives its position in
// planta_ajustes; -1 means no such setting and must not reach the functions that index the table.
int planta_buscar_ajuste(std::string_view nombre)
{
    for (int a = 0; a < PLANTA_NUM_AJUSTES; ++a)
        if (nombre == planta_ajustes[a].palabra || nombre == planta_ajustes[a].clave)
            return a;
    return -1;
}

namespace {

// With one decimal the value counts tenths: 125 gives "12.5", while 600 gives "60" because a zero
// tenth is dropped.
std::string numero(long long valor, int decimales)
{
    if (decimales == 0)
        return std::to_string(valor);
    std::string r = std::to_string(valor / 10);
    if (valor % 10 != 0)
        r += "." + std::to_string(valor % 10);
    return r;
}

// "0.1 to 600 tiles per minute", "regular or random"
std::string rango(const planta_info_ajuste& a)
{
    // The phrase quotes two names, so a named setting needs exactly two for its message to be
    // complete.
    if (a.nombres)
        return std::string(a.nombres[0]) + " or " + a.nombres[1];
    std::string r = numero(a.minimo, a.decimales) + " to " + numero(a.maximo, a.decimales);
    return a.unidad[0] ? r + " " + a.unidad : r;
}

} // namespace

std::string planta_texto_ajuste(int ajuste, long long valor)
{
    const planta_info_ajuste& a = planta_ajustes[ajuste];
    // A value outside the range is printed as a number, since it would index past the names.
    if (a.nombres)
        return valor >= a.minimo && valor <= a.maximo ? a.nombres[valor] : std::to_string(valor);
    return numero(valor, a.decimales);
}

// Returns an empty text on success, otherwise a phrase for the caller to put after its own
// subject. valor is written on success alone, so a refused text leaves the old setting intact.
std::string planta_leer_ajuste(int ajuste, std::string_view texto, long long& valor)
{
    const planta_info_ajuste& a = planta_ajustes[ajuste];
    if (a.nombres) {
        for (long long v = a.minimo; v <= a.maximo; ++v)
            if (texto == a.nombres[v]) {
                valor = v;
                return {};
            }
        return "is not " + rango(a);
    }
    long long v = 0;
    std::size_t i = 0;
    bool digitos = false;
    for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
        v = v * 10 + (texto[i] - '0');
        digitos = true;
        // Stopping here keeps v small enough that the next multiplication by ten cannot overflow,
        // however long the text. For settings in tenths this is a loose bound: "700" passes
        // against 6000 and is refused below, once scaled to 7000.
        if (v > a.maximo)
            return "is out of range (" + rango(a) + ")";
    }
    int decimas = 0;
    if (i < texto.size() && texto[i] == '.' && a.decimales > 0) {
        ++i;
        if (i < texto.size() && texto[i] >= '0' && texto[i] <= '9')
            decimas = texto[i++] - '0';
        else
            digitos = false;
        // Zeros after the tenth change nothing, so "2.50" reads as 25 tenths; "2.05" stops at the
        // 5 and is refused.
        while (i < texto.size() && texto[i] == '0')
            ++i;
    }
    // Also catches an empty text, ".5" and "5.", which leave digitos false.
    if (!digitos || i != texto.size())
        return a.decimales > 0 ? "is not a number with at most one decimal (" + rango(a) + ")"
                               : "is not a whole number (" + rango(a) + ")";
    // Brings the whole part to the stored unit before adding the tenth: "12.5" becomes 120 + 5 =
    // 125.
    for (int d = 0; d < a.decimales; ++d)
        v *= 10;
    v += decimas;
    if (v < a.minimo || v > a.maximo)
        return "is out of range (" + rango(a) + ")";
    valor = v;
    return {};
}

std::string planta_texto_fallo(const planta_fallo& f)
{
    // A lambda, so that the cell is looked up just for faults that concern one.
    const auto linea = [&f] { return std::string(datos_celdas[f.celda].nombre); };
    switch (f.tipo) {
    case FALLO_FIJO: return linea() + (f.on ? " stuck ON" : " stuck OFF");
    // The scan count is written divided by ten: 25 scans read "2.5".
    case FALLO_TARDE: return linea() + " late " + numero(f.escaneos, 1);
    case FALLO_NUNCA: return linea() + " never";
    case FALLO_ATASCO: return "jam " + std::to_string(f.tramo);
    case FALLO_SALIDA: return "outfeed blocked";
    case FALLO_AVALANCHA: return "flood";
    default: return {};
    }
}

// Names what to clear without its details: stuck and late faults of one cell give the same text,
// and a jam loses its section number.
std::string planta_texto_quitar(const planta_fallo& f)
{
    switch (f.tipo) {
    case FALLO_FIJO:
    case FALLO_TARDE:
    case FALLO_NUNCA: return datos_celdas[f.celda].nombre;
    case FALLO_ATASCO: return "jam";
    case FALLO_SALIDA: return "outfeed";
    case FALLO_AVALANCHA: return "flood";
    default: return {};
    }
}

// --- Figures

namespace {

// Adds up loads, not entries: two entries holding 1 and 2 loads count as 3.
long long en_salida(const planta_estado& e)
{
    long long n = 0;
    for (int j = 0; j < e.num_pilas; ++j)
        n += e.pilas[j].cargas;
    return n;
}

// The stacker is a template argument so that each instance is a plain function that fits
// Cifra::valor.
template <int apilador>
long long pila(const planta_estado& e)
{
    return e.apiladores[apilador].pila;
}

struct Cifra {
    const char* nombre;
    long long (*valor)(const planta_estado&);
};

// A figure's number is its position here, and pile1 reads stacker 0. Rows must fill the array: a
// missing one would leave a null name for planta_buscar_cifra to compare.
const Cifra kCifras[PLANTA_NUM_CIFRAS] = {
    {"tiles_arrived", [](const planta_estado& e) { return e.cifras.llegados; }},
    {"tiles_on_conveyor", [](const planta_estado& e) { return static_cast<long long>(e.num_azulejos); }},
    {"tiles_run_off", [](const planta_estado& e) { return e.cifras.salidos; }},
    {"tiles_stacked", [](const planta_estado& e) { return e.cifras.apilados; }},
    {"tiles_discarded", [](const planta_estado& e) { return e.cifras.descartados; }},
    {"piles_unloaded", [](const planta_estado& e) { return e.cifras.pilas_descargadas; }},
    {"piles_on_outfeed", en_salida},
    {"piles_taken_away", [](const planta_estado& e) { return e.cifras.pilas_retiradas; }},
    {"pile1", pila<0>}, {"pile2", pila<1>}, {"pile3", pila<2>},
    {"pile4", pila<3>}, {"pile5", pila<4>}, {"pile6", pila<5>},
};

} // namespace

int planta_buscar_cifra(std::string_view nombre)
{
    for (int c = 0; c < PLANTA_NUM_CIFRAS; ++c)
        if (nombre == kCifras[c].nombre)
            return c;
    return -1;
}

const char* planta_nombre_cifra(int cifra) { return kCifras[cifra].nombre; }

// Reads the plant's state at the moment of the call; cifra must be a valid position, not the -1 of
// a failed search.
long long planta_cifra(int cifra) { return kCifras[cifra].valor(planta()); }
