#ifndef NODO_ESCENARIO_H
#define NODO_ESCENARIO_H

#include "diario.h"
#include "nodo_sparkplug.h"
#include "traza.h"

// A headless run's scans fed to the edge node: a trace writer, so the node
// reads the machine after every scan in which something changed, timed on
// the virtual clock (scan k at ESCANEO_EPOCA_VIRTUAL + k / 10 s). A run takes
// no writes: every DCMD is refused, and each refusal journaled.
class traza_nodo final : public traza_escritor
{
public:
    explicit traza_nodo(NodoSparkplug& nodo);
    void escribir(long long scan, const traza_muestra& muestra) override;
    void terminar(long long ultimo) override;
    // The run is over: the node's clean exit, waiting at most plazo_ms for
    // the broker, and what it had to say journaled. Before the journal closes.
    void cerrar(int plazo_ms);

    static std::uint64_t ms_de_escaneo(long long scan);

private:
    void anotar_ordenes();
    NodoSparkplug& nodo;
    diario_origen origen;
};

#endif
