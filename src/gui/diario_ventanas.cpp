#include "diario_ventanas.h"

#include <atomic>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "alarmas.h"
#include "rutas.h"
#include "ventanaprincipal.h"

namespace {

void avisar(VentanaPrincipal& ventana, const std::string& aviso)
{
    if (!aviso.empty())
        ventana.mensaje(Qt::red, QString::fromStdString(rutas_legible_bytes(aviso)));
}

QString abierto;
// The window the journal's news goes to (the GUI thread's alone).
QPointer<VentanaPrincipal> avisada;
// A look is already on its way to the GUI thread: the news since is in it.
std::atomic<bool> en_camino{false};

// The journal's faults and its state, looked at on the GUI thread.
void mirar()
{
    en_camino = false;
    if (avisada)
        avisar(*avisada, diario_aviso());
    diario_ventanas_vigilar();
}

// Called by the journal on its own thread when it has news: one look is
// queued for the window's event loop. Nothing polls for it.
void hay_noticias()
{
    if (en_camino.exchange(true))
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, mirar, Qt::QueuedConnection);
    else
        en_camino = false;
}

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
    avisada = &ventana;
    diario_al_cambiar(hay_noticias);
    avisar(ventana, diario_abrir(rutas_a_sistema(ruta), dias, "ziral", DIARIO_SIN_ESPERA));
    diario_ventanas_vigilar();
}

void diario_ventanas_vigilar() { alarmas_senalar(ALARMA_DIARIO_INDICE, diario_en_fallo()); }

void diario_ventanas_entrada(const diario_origen& origen, const char* senal, bool on)
{
    diario_anotar(DIARIO_ENTRADA, origen,
                  std::string("set ") + senal + (on ? " ON" : " OFF"));
}
