#ifndef METRICAS_NODO_H
#define METRICAS_NODO_H

#include <cstdint>
#include <string>
#include <vector>

// The machine as the edge node publishes it: one metric per store signal,
// stage register and count, four per alarm, the unacknowledged alarms and
// the scan counter, named as the Modbus map and the scenario language name
// them ("fc13", "cnt1", "num_PRIMERA", "alarm/APL3.E33/active", "scans").
// The metrics are rows of one table of families (metricas_nodo.cpp); a new
// figure of the machine is one more row there.

// Sparkplug B data types the machine's metrics use (the payload's datatype).
enum tipo_metrica : std::uint32_t {
    METRICA_INT32 = 3,
    METRICA_INT64 = 4,
    METRICA_UINT64 = 8,
    METRICA_DOUBLE = 10,
    METRICA_BOOLEAN = 11,
    METRICA_STRING = 12,
};

struct metrica_nodo
{
    std::string nombre;
    tipo_metrica tipo;
    std::uint64_t alias;
};

// The device's metrics in alias order; alias = METRICAS_PRIMER_ALIAS + index.
const std::vector<metrica_nodo>& metricas_dispositivo();
// The node's own: Node Control/Rebirth and bdSeq.
constexpr std::uint64_t METRICA_ALIAS_REBIRTH = 1;
constexpr std::uint64_t METRICA_ALIAS_BDSEQ = 2;
constexpr std::uint64_t METRICAS_PRIMER_ALIAS = 100;
extern const char METRICA_REBIRTH[];  // "Node Control/Rebirth"
extern const char METRICA_BDSEQ[];    // "bdSeq"

// The index of a device metric by name or alias, or -1.
int metricas_buscar(const std::string& nombre);
int metricas_de_alias(std::uint64_t alias);

// The coil (mapa_modbus) a device metric writes, or -1 when a client may not
// write it: the input lines the DAQ card panel plays, as for Modbus.
int metricas_bobina(int indice);

// Every device metric's value as the scan left it; a String metric's text
// is in textos (same index), its number unused. A Double is its number's
// bits (metricas_doble); NaN, a figure that cannot be worked out, is
// published as null (is_null).
struct valores_nodo
{
    std::vector<std::int64_t> numeros;
    std::vector<std::string> textos;
};

std::int64_t metricas_bits(double valor);
double metricas_doble(std::int64_t bits);

// Reads the machine into `valores` (the scan's thread, after a scan).
// `escaneos` is the scan counter to publish. The alarms' texts are read only
// with `textos` (they are made from the charts, so only when an alarm's state
// moved); otherwise they keep what `valores` held.
void metricas_leer(valores_nodo& valores, std::uint64_t escaneos, bool textos);

// The change counts of the store, the alarms, the counts, the states and
// the live shift's refreshes when the machine was last read. Whether any moved since (then they are taken anew),
// and in `alarmas` whether the alarms' did: with none moved only the scan
// counter can differ.
struct metricas_vistos
{
    bool tomada = false;
    unsigned escrituras = 0, alarmas = 0, contadores = 0, estados = 0, turno = 0;
};
bool metricas_cambiaron(metricas_vistos& vistos, bool& alarmas);

#endif
