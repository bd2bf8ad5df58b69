/*
 * Carries coil orders from the MQTT node into the machine's cells and gives finished scans back to
 * the node, driven by the window's signals. At the start of a scan the node's queue is drained: an
 * order is either refused, in the journal and the window, or applied and journaled. At the end the
 * node's losses and warnings are collected before it takes the new scan. The flag interrumpida
 * carries a Stop or a selector change that falls between scans to the next drain.
 */
#include "enlace_mqtt.h"

#include <chrono>

#include "datos.h"
#include "mapa_modbus.h"
#include "nodo_mqtt.h"
#include "planta.h"
#include "reglas.h"
#include "ventanaprincipal.h"

namespace {

// Expects text that ends in a colon and a port, as std::stoi throws without digits. The last colon
// is the separator because an IPv6 address has colons of its own: "[::1]:1883" gives port 1883
// and, without its brackets, "::1".
diario_origen origen_de(const NodoMqtt& nodo)
{
    std::string donde = nodo.donde();
    const auto dos = donde.rfind(':');
    const int puerto = std::stoi(donde.substr(dos + 1));
    donde = donde.substr(0, dos);
    if (donde.size() >= 2 && donde.front() == '[')
        donde = donde.substr(1, donde.size() - 2);
    return diario_mqtt(donde.c_str(), puerto);
}

std::uint64_t ahora_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

EnlaceMqtt::EnlaceMqtt(NodoMqtt& n, VentanaPrincipal& v, bool e, QObject* parent)
    : QObject(parent), nodo(n), ventana(v), escritura(e), origen(origen_de(n))
{
    connect(&ventana, &VentanaPrincipal::escaneo_empieza, this, &EnlaceMqtt::aplicar_escrituras);
    connect(&ventana, &VentanaPrincipal::escaneo_termina, this, &EnlaceMqtt::publicar);
    connect(&ventana, &VentanaPrincipal::parada, this, [this] { interrumpida = true; });
    // Returning to MANU does not clear the flag: it stays set until the next scan starts.
    connect(&ventana, &VentanaPrincipal::pulsado, this, [this](int boton) {
        if (boton == BOTON_MODO && datos_consultar_modo() != MANU)
            interrumpida = true;
    });
    publicar();
    const QString donde = QString::fromStdString(nodo.donde());
    ventana.mensaje(Qt::black, escritura ? tr("Nodo Sparkplug B hacia el broker MQTT %1: entradas "
                                              "escribibles en modo MANUAL con la simulación en marcha")
                                               .arg(donde)
                                         : tr("Nodo Sparkplug B hacia el broker MQTT %1: solo lectura")
                                               .arg(donde));
}

void EnlaceMqtt::aplicar_escrituras()
{
    // Taken and cleared before the early return, so that a Stop with nothing queued does not
    // refuse orders that arrive after this scan.
    const bool interrumpidas = interrumpida;
    interrumpida = false;
    const std::vector<NodoMqtt::Orden> ordenes = nodo.tomar_ordenes();
    if (ordenes.empty())
        return;
    const bool permitida = escritura && ventana.entradas_desde_fuera();
    const bool planta = planta_activa();
    for (const NodoMqtt::Orden& o : ordenes) {
        // A refusal the node already made is kept; the state now comes next, and the interruption
        // last.
        std::string rechazo = o.rechazo;
        if (rechazo.empty() && !permitida)
            rechazo = "DCMD refused: writing '" + o.metrica
                      + (ventana.mandos_bloqueados() ? "': a replay is under way"
                                                     : "': the simulation is stopped or the selector in AUTO");
        else if (rechazo.empty() && interrumpidas)
            rechazo = "DCMD refused: writing '" + o.metrica
                      + "': the simulation stopped or the selector left MANU before it was applied";
        if (!rechazo.empty()) {
            diario_anotar(DIARIO_ENTRADA, origen, rechazo, RESULTADO_RECHAZADO);
            ventana.mensaje(Qt::red, tr("MQTT: %1").arg(QString::fromStdString(rechazo)));
            continue;
        }
        // With the plant active the coil is forced on the cell found by its name, under this
        // origin; otherwise its value is stored directly.
        if (planta)
            planta_forzar(datos_buscar_celda(mapa_nombre_bobina(o.bobina)), o.on, origen);
        else
            mapa_almacenar_bobina(o.bobina, o.on);
        diario_anotar_entradas(origen, mapa_nombre_bobina, "coils", o.bobina, 1, o.on ? 1u : 0u);
    }
}

void EnlaceMqtt::publicar()
{
    const std::string perdida = nodo.perdida();
    if (!perdida.empty())
        diario_anotar(DIARIO_PERDIDOS, origen, "MQTT: " + perdida);
    const std::string aviso = nodo.aviso();
    if (!aviso.empty())
        ventana.mensaje(Qt::red, tr("MQTT: %1").arg(QString::fromStdString(aviso)));
    nodo.escanear(++escaneos, ahora_ms());
}

void EnlaceMqtt::cerrar()
{
    // The node stops first, so that a loss it reports while stopping still reaches the journal.
    nodo.detener();
    const std::string perdida = nodo.perdida();
    if (!perdida.empty())
        diario_anotar(DIARIO_PERDIDOS, origen, "MQTT: " + perdida);
}
