#include "enlace_modbus.h"

#include "datos.h"
#include "escaneo.h"
#include "ventanaprincipal.h"
#include "mapa_modbus.h"
#include "servidor_modbus.h"

EnlaceModbus::EnlaceModbus(ServidorModbus& s, VentanaPrincipal& v, bool e, QObject* parent)
    : QObject(parent), servidor(s), ventana(v), escritura(e)
{
    connect(&ventana, &VentanaPrincipal::escaneo_empieza, this, &EnlaceModbus::aplicar_escrituras);
    connect(&ventana, &VentanaPrincipal::escaneo_termina, this, &EnlaceModbus::publicar);
    publicar();
    const QString donde = QString::fromStdString(servidor.donde());
    ventana.mensaje(
        Qt::black, escritura ? tr("Servidor Modbus TCP en %1: entradas escribibles en modo "
                                  "MANUAL con la simulación en marcha")
                                   .arg(donde)
                             : tr("Servidor Modbus TCP en %1: solo lectura").arg(donde));
}

bool EnlaceModbus::escritura_permitida() const
{
    return escritura && ventana.simulacion_iniciada() && datos_consultar_modo() == MANU;
}

// A write is answered from the snapshot's conditions; should the operator
// have stopped the simulation or left MANU since, it no longer plays the
// machine.
void EnlaceModbus::aplicar_escrituras()
{
    const std::vector<ServidorModbus::Escritura> llegadas = servidor.tomar_escrituras();
    if (llegadas.empty())
        return;
    if (!escritura_permitida()) {
        ventana.mensaje(
            Qt::red, tr("Modbus: escrituras descartadas (%1): la simulación está parada o el "
                        "selector en AUTO")
                         .arg(llegadas.size()));
        return;
    }
    for (const ServidorModbus::Escritura& e : llegadas)
        mapa_almacenar_bobina(e.direccion, e.on);
}

void EnlaceModbus::publicar()
{
    InstantaneaModbus foto;
    mapa_tomar_instantanea(foto, ventana.totales(), static_cast<std::uint32_t>(escaneo_total()),
                           escritura_permitida());
    servidor.publicar(foto);
}
