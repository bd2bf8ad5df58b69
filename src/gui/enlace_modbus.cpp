#include "enlace_modbus.h"

#include "datos.h"
#include "escaneo.h"
#include "mainwindow.h"
#include "mapa_modbus.h"
#include "servidor_modbus.h"

EnlaceModbus::EnlaceModbus(ServidorModbus& s, MainWindow& v, bool e, QObject* parent)
    : QObject(parent), servidor(s), ventana(v), escritura(e)
{
    connect(&ventana, &MainWindow::mainwindow_scanEmpieza, this,
            &EnlaceModbus::aplicar_escrituras);
    connect(&ventana, &MainWindow::mainwindow_scanTermina, this, &EnlaceModbus::publicar);
    publicar();
    const QString donde = QString::fromStdString(servidor.donde());
    ventana.mainwindow_mensaje(
        Qt::black, escritura ? tr("Servidor Modbus TCP en %1: entradas escribibles en modo "
                                  "MANUAL con la simulación en marcha")
                                   .arg(donde)
                             : tr("Servidor Modbus TCP en %1: solo lectura").arg(donde));
}

bool EnlaceModbus::escritura_permitida() const
{
    return escritura && ventana.mainwindow_simulacionIniciada() && datos_consultar_modo() == MANU;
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
        ventana.mainwindow_mensaje(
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
    const TotalesVista totales{num_PRIMERA, num_SEGUNDA, num_TERCERA, num_DESCARTE, num_TOTAL};
    mapa_tomar_instantanea(foto, totales, static_cast<std::uint32_t>(escaneo_total()),
                           escritura_permitida());
    servidor.publicar(foto);
}
