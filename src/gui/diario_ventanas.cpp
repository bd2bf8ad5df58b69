#include "diario_ventanas.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include <utility>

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

// Opens the journal once, at the window's first paint or when the wait is
// over, whichever comes first; then goes.
class AperturaDiferida : public QObject
{
public:
    AperturaDiferida(VentanaPrincipal& ventana, QString fichero, int dias)
        : QObject(&ventana), ventana_(ventana), fichero_(std::move(fichero)), dias_(dias)
    {
        ventana_.installEventFilter(this);
        QTimer::singleShot(kDiarioEsperaPinturaMs, this, &AperturaDiferida::abrir);
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // After the paint is done, not within it.
        if (objeto == &ventana_ && evento->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &AperturaDiferida::abrir);
        return false;
    }

private:
    void abrir()
    {
        if (abierto_)
            return;
        abierto_ = true;
        ventana_.removeEventFilter(this);
        diario_ventanas_abrir(ventana_, fichero_, dias_);
        deleteLater();
    }

    VentanaPrincipal& ventana_;
    QString fichero_;
    int dias_;
    bool abierto_ = false;
};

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
    avisar(ventana, diario_abrir(rutas_a_sistema(ruta), dias, "ziral"));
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

void diario_ventanas_abrir_tras_pintar(VentanaPrincipal& ventana, const QString& fichero, int dias)
{
    new AperturaDiferida(ventana, fichero, dias);
}
