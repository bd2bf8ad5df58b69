#include "diario_ventanas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "alarmas.h"
#include "rutas.h"
#include "ventanaprincipal.h"

namespace {

// How often the writer's faults are looked for.
constexpr int kIntervaloAvisosMs = 1000;

void avisar(VentanaPrincipal& ventana, const std::string& aviso)
{
    if (!aviso.empty())
        ventana.mensaje(Qt::red, QString::fromStdString(rutas_legible_bytes(aviso)));
}

QString abierto;

} // namespace

QString diario_ventanas_fichero()
{
    return abierto;
}

QString diario_ventanas_fichero_por_defecto()
{
    // The application's data folder, as Qt names it, under the XDG rule's base.
    return rutas_datos_usuario() + QLatin1Char('/') + QCoreApplication::applicationName()
           + QStringLiteral("/diario.sqlite");
}

void diario_ventanas_abrir(VentanaPrincipal& ventana, const QString& fichero, int dias)
{
    const QString ruta = fichero.isEmpty() ? diario_ventanas_fichero_por_defecto() : fichero;
    abierto = ruta;
    // The journal makes the file, not its folder: the data folder may not be
    // there yet on a first run.
    if (fichero.isEmpty())
        QDir().mkpath(QFileInfo(ruta).absolutePath());
    avisar(ventana, diario_abrir(rutas_a_sistema(ruta), dias, "ziral", DIARIO_SIN_ESPERA));
    auto* avisos = new QTimer(&ventana);
    avisos->setObjectName(QStringLiteral("temporizadorDiario"));
    QObject::connect(avisos, &QTimer::timeout, &ventana, [&ventana] {
        avisar(ventana, diario_aviso());
        diario_ventanas_vigilar();
    });
    avisos->start(kIntervaloAvisosMs);
}

void diario_ventanas_vigilar() { alarmas_senalar(ALARMA_DIARIO_INDICE, diario_en_fallo()); }

void diario_ventanas_entrada(const diario_origen& origen, const char* senal, bool on)
{
    diario_anotar(DIARIO_ENTRADA, origen,
                  std::string("set ") + senal + (on ? " ON" : " OFF"));
}
