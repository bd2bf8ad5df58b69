/*
 * Drives the edge node from a headless run, one call per traced scan, and journals what the node
 * answers. Every order taken is journaled as refused, including those the node itself had
 * accepted.
 */
#include "nodo_escenario.h"

#include "escaneo.h"

traza_nodo::traza_nodo(NodoSparkplug& n) : nodo(n)
{
    const std::string donde = nodo.donde();
    // The last colon, as an IPv6 host has its own: [::1]:1883 splits into [::1] and 1883.
    const auto dos = donde.rfind(':');
    origen = diario_mqtt(donde.substr(0, dos).c_str(), std::stoi(donde.substr(dos + 1)));
}

std::uint64_t traza_nodo::ms_de_escaneo(long long scan)
{
    return static_cast<std::uint64_t>(ESCANEO_EPOCA_VIRTUAL) * 1000 + static_cast<std::uint64_t>(scan) * 100;
}

void traza_nodo::escribir(long long scan, const traza_muestra&)
{
    // The counter is one ahead of the scan's index: scan 0 publishes 1.
    nodo.escanear(static_cast<std::uint64_t>(scan + 1), ms_de_escaneo(scan));
    anotar_ordenes();
}

void traza_nodo::terminar(long long)
{
    anotar_ordenes();
}

void traza_nodo::cerrar(int plazo_ms)
{
    // The node's thread has ended when detener returns, so the last reading below misses no
    // refusal.
    nodo.detener(plazo_ms);
    anotar_ordenes();
}

void traza_nodo::anotar_ordenes()
{
    const std::string perdida = nodo.perdida();
    if (!perdida.empty() && diario_activo())
        diario_anotar(DIARIO_PERDIDOS, origen, "MQTT: " + perdida);
    for (const NodoSparkplug::Orden& o : nodo.tomar_ordenes()) {
        const std::string texto = o.rechazo.empty()
                                      ? "DCMD refused: a scenario's inputs come from its file ('" + o.metrica + "')"
                                      : o.rechazo;
        if (diario_activo())
            diario_anotar(DIARIO_ENTRADA, origen, texto, RESULTADO_RECHAZADO);
    }
}
