/*
 * Joins a Modbus TCP server to the main window's scan: queued coil writes go in when a scan
 * starts, and a snapshot for the clients goes out when it ends. Between the two, interrumpida
 * remembers a stop or a change of mode, and total_visto the scan count last published, which
 * reveals a restart of the count. Input writes that no longer meet the conditions are dropped with
 * a message and a journal row. At exit cerrar stops the server and reports what was left in the
 * queue.
 */
#include "enlace_modbus.h"

#include "controlador.h"
#include "datos.h"
#include "escaneo.h"
#include "reglas.h"
#include "ventanaprincipal.h"
#include "mapa_modbus.h"
#include "planta.h"
#include "servidor_modbus.h"

#include <algorithm>
#include <cstdio>

namespace {

diario_origen origen_de(const ServidorModbus& servidor)
{
    std::string direccion = servidor.donde();
    // The cut is at the last colon, since an IPv6 host has colons of its own: "[h]:502" gives
    // "[h]", and then the brackets go, leaving "h".
    direccion = direccion.substr(0, direccion.rfind(':'));
    if (direccion.size() >= 2 && direccion.front() == '[')
        direccion = direccion.substr(1, direccion.size() - 2);
    return diario_modbus(direccion.c_str(), servidor.puerto());
}

} // namespace

// total_visto starts from the present count, so scans run before the link existed are not taken
// for a cold start. The first publicar gives the server a snapshot without waiting for a scan to
// end.
EnlaceModbus::EnlaceModbus(ServidorModbus& s, VentanaPrincipal& v, bool e, QObject* parent)
    : QObject(parent), servidor(s), ventana(v), escritura(e), cliente(origen_de(s)),
      total_visto(escaneo_total())
{
    connect(&ventana, &VentanaPrincipal::escaneo_empieza, this, &EnlaceModbus::aplicar_escrituras);
    connect(&ventana, &VentanaPrincipal::escaneo_termina, this, &EnlaceModbus::publicar);
    connect(&ventana, &VentanaPrincipal::parada, this, [this] { interrumpida = true; });
    connect(&ventana, &VentanaPrincipal::pulsado, this, &EnlaceModbus::al_pulsar);
    publicar();
    const QString donde = QString::fromStdString(servidor.donde());
    if (controlador_externo())
        ventana.mensaje(Qt::black, tr("Servidor Modbus TCP en %1: un controlador externo escribe "
                                      "los actuadores (bobinas 100-114), vigilancia %2 ms")
                                       .arg(donde)
                                       .arg(controlador_vigilancia()));
    else
        ventana.mensaje(
            Qt::black, escritura ? tr("Servidor Modbus TCP en %1: entradas escribibles en modo "
                                  "MANUAL con la simulación en marcha")
                                   .arg(donde)
                             : tr("Servidor Modbus TCP en %1: solo lectura").arg(donde));
}

bool EnlaceModbus::escritura_permitida() const
{
    return escritura && ventana.entradas_desde_fuera();
}

std::uint32_t EnlaceModbus::escaneos() const
{
    const long long total = escaneo_total();
    // Keeps the published count rising over a restart. With 500 seen and the count now at 3,
    // previos is 500 and the result 503; publicar then moves the 500 into antes_de_arranques. The
    // cast wraps to 0 past 4294967295.
    const long long previos = antes_de_arranques + (total < total_visto ? total_visto : 0);
    return static_cast<std::uint32_t>(previos + total);
}

// The selector pressed out of MANU.
void EnlaceModbus::al_pulsar(int boton)
{
    // The flag is only set here, never cleared, so leaving MANU and coming back between two scans
    // still counts as an interruption.
    if (boton == BOTON_MODO && datos_consultar_modo() != MANU)
        interrumpida = true;
}

// A cold start (Record, Replay) sets the scan's count back to 0, and the
// panel to stopped with the selector in AUTO.
bool EnlaceModbus::arranque_en_frio() const
{
    // Holds until publicar stores the new count, so the start and the end of the first scan after
    // a restart both see it.
    return escaneo_total() < total_visto;
}

void EnlaceModbus::descartar(std::size_t cuantas, const char* porque)
{
    diario_anotar(DIARIO_MODBUS_DESCARTADA, cliente,
                  std::to_string(cuantas) + " coil writes dropped: " + porque);
}

// A write is answered from the snapshot's conditions; should the operator
// have stopped the simulation or left MANU since, even for a moment, or a
// replay have begun, it no longer plays the machine.
void EnlaceModbus::aplicar_escrituras()
{
    // Read and cleared before the early return below: a stop with nothing queued would otherwise
    // drop writes that arrive after the simulation is running again.
    const bool interrumpidas = interrumpida || arranque_en_frio();
    interrumpida = false;
    std::vector<ServidorModbus::Escritura> peticiones = servidor.tomar_escrituras();
    // An external controller's writes drive the actuators whatever the
    // panel's state: the server took them only in that mode.
    const std::int64_t ahora = escaneo_monotono_ns();
    // The predicate does the work as well as the choice: it carries out each actuator write, with
    // that request's own client as source and one time for the batch, and returns true to remove
    // it. Input writes keep their order for the checks below.
    peticiones.erase(std::remove_if(peticiones.begin(), peticiones.end(),
                                    [ahora](const ServidorModbus::Escritura& e) {
                                        if (!e.actuadores())
                                            return false;
                                        mapa_escribir_actuadores(
                                            e.direccion, e.cuantas, e.valores,
                                            diario_modbus(e.cliente.c_str(), e.puerto), ahora);
                                        return true;
                                    }),
                     peticiones.end());
    if (peticiones.empty())
        return;
    // Counted after the actuator writes are gone, so the messages speak of input coils alone. The
    // first check that fails drops the whole batch and gives the reason.
    const std::size_t bobinas = ServidorModbus::bobinas(peticiones);
    if (ventana.mandos_bloqueados()) {
        ventana.mensaje(Qt::red, tr("Modbus: escrituras descartadas (%1): hay una reproducción "
                                    "en curso")
                                     .arg(bobinas));
        descartar(bobinas, "a replay is under way");
        return;
    }
    if (!escritura_permitida()) {
        ventana.mensaje(
            Qt::red, tr("Modbus: escrituras descartadas (%1): la simulación está parada o el "
                        "selector en AUTO")
                         .arg(bobinas));
        descartar(bobinas, "the simulation is stopped or the selector in AUTO");
        return;
    }
    // Reached when the conditions hold again now but did not throughout, as when the simulation
    // was stopped and started between two scans.
    if (interrumpidas) {
        ventana.mensaje(Qt::red, tr("Modbus: escrituras descartadas (%1): la simulación se paró "
                                    "o el selector salió de MANUAL antes de aplicarlas")
                                     .arg(bobinas));
        descartar(bobinas, "the simulation stopped or the selector left MANU before they "
                                   "were applied");
        return;
    }
    // One row per request, its text made by the journal's writer. In plant
    // mode each line written is forced over the plant, with the client as
    // its source.
    const bool planta = planta_activa();
    for (const ServidorModbus::Escritura& e : peticiones) {
        // A request for 3 coils from address 10 sets 10, 11 and 12 from its values 0, 1 and 2.
        for (int i = 0; i < e.cuantas; ++i) {
            if (planta)
                planta_forzar(datos_buscar_celda(mapa_nombre_bobina(e.direccion + i)), e.on(i), cliente);
            else
                mapa_almacenar_bobina(e.direccion + i, e.on(i));
        }
        diario_anotar_entradas(cliente, mapa_nombre_bobina, "coils", e.direccion, e.cuantas,
                               e.valores);
    }
}

void EnlaceModbus::cerrar()
{
    // Stopped before the queue is taken: a write accepted between the two steps would be lost
    // without being counted.
    servidor.detener();
    const std::size_t bobinas = ServidorModbus::bobinas(servidor.tomar_escrituras());
    if (bobinas == 0)
        return;
    descartar(bobinas, "the program exits");
    std::fprintf(stderr, "ziral: %zu Modbus coil writes acknowledged but not applied: the "
                         "program exits.\n",
                 bobinas);
}

void EnlaceModbus::publicar()
{
    const std::string aviso = servidor.aviso();
    if (!aviso.empty())
        ventana.mensaje(Qt::red, QString::fromStdString(aviso));
    // Must come before antes_de_arranques grows: after a restart at 3 with 500 seen, the sum taken
    // later would count the 500 twice and give 1003.
    const std::uint32_t scans = escaneos();
    if (arranque_en_frio())
        antes_de_arranques += total_visto;
    total_visto = escaneo_total();
    InstantaneaModbus foto;
    // The snapshot carries the permission as it stands at the end of this scan; aplicar_escrituras
    // checks it again, since it may change before the next one.
    mapa_tomar_instantanea(foto, ventana.totales(), scans, escritura_permitida());
    servidor.publicar(foto);
}
