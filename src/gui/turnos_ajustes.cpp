#include "turnos_ajustes.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// The key's value as the file has it, when QSettings reads it otherwise: a
// ';' starts a comment for QSettings, so "06:00;14:00" would be "06:00".
// Empty when the file's line is what QSettings gave, or cannot be found.
QString texto_en_fichero(const QString& fichero, const QString& leido)
{
    if (!QFileInfo(fichero).isFile())
        return {};
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression grupo(QStringLiteral("^\\s*\\[(.*)\\]\\s*$"));
    static const QRegularExpression clave(QStringLiteral("^\\s*inicios\\s*=(.*)$"));
    bool en_turnos = false;
    while (!f.atEnd()) {
        const QString linea = QString::fromUtf8(f.readLine()).trimmed();
        const QRegularExpressionMatch g = grupo.match(linea);
        if (g.hasMatch()) {
            en_turnos = g.captured(1).trimmed() == QLatin1String("turnos");
            continue;
        }
        const QRegularExpressionMatch c = clave.match(linea);
        if (!en_turnos || !c.hasMatch())
            continue;
        QString valor = c.captured(1).trimmed();
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
            valor = valor.mid(1, valor.size() - 2);
        return valor == leido ? QString() : valor;
    }
    return {};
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
    QString texto = texto_de(ajustes.value(kClave));
    // What the file holds, when QSettings read only part of it.
    const QString entero = texto_en_fichero(ajustes.fileName(), texto);
    if (!entero.isEmpty())
        texto = entero;
    const std::string error = turnos_leer(texto.toStdString(), t);
    if (error.empty()) {
        vigentes = t;
        return;
    }
    if (aviso)
        *aviso = QStringLiteral("%1: key %2 (\"%3\"): %4; the shifts are %5.")
                     .arg(ajustes.fileName(), kClave, texto, QString::fromStdString(error),
                          QString::fromStdString(turnos_texto(vigentes)));
}

const turnos& turnos_ajustes()
{
    return vigentes;
}
