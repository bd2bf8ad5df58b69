#include "turnos_ajustes.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "ajustes_fichero.h"

namespace {

const QString kClave = QStringLiteral("turnos/inicios");

turnos vigentes;

// The key's value as the text a user wrote: QSettings reads an unquoted
// "06:00,14:00,22:00" as a list of three.
QString texto_de(const QVariant& valor)
{
    if (valor.metaType().id() == QMetaType::QStringList)
        return valor.toStringList().join(QLatin1Char(','));
    return valor.toString();
}

} // namespace

void turnos_ajustes_iniciar(const QString& orden, QString* aviso)
{
    vigentes = turnos{};
    if (aviso)
        aviso->clear();
    if (!orden.isEmpty()) {
        turnos t;
        const std::string error = turnos_leer(orden.toStdString(), t);
        if (error.empty())
            vigentes = t;
        else if (aviso)
            *aviso = QStringLiteral("--shifts: %1.").arg(QString::fromStdString(error));
        return;
    }
    QSettings ajustes = ajustes_abrir();
    if (!ajustes.contains(kClave))
        return;
    turnos t;
    const std::string error = turnos_leer(texto_de(ajustes.value(kClave)).toStdString(), t);
    if (error.empty()) {
        vigentes = t;
        return;
    }
    if (aviso)
        *aviso = QStringLiteral("%1: key %2: %3; the shifts are %4.")
                     .arg(ajustes.fileName(), kClave, QString::fromStdString(error),
                          QString::fromStdString(turnos_texto(vigentes)));
}

const turnos& turnos_ajustes()
{
    return vigentes;
}
