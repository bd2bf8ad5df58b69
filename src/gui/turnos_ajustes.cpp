/*
 * Reads the shifts, the OEE figures, the starvation time and the machine's identity from the
 * settings. turnos_ajustes_iniciar first puts back the defaults, then replaces those for which it
 * finds a good value; a rejected one adds a line to the caller's notice. The results stay in
 * file-level variables that the getters return by reference, except the starvation time, which
 * goes to estados_fijar_falta. Shifts given by the caller take precedence over the settings' key.
 */
#include "turnos_ajustes.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <QCoreApplication>

#include "ajustes_fichero.h"
#include "estados.h"

namespace {

// texto_en_fichero looks for this group and key with its own literals, so a change here has to be
// made there too.
const QString kClave = QStringLiteral("turnos/inicios");

turnos vigentes;

// The key's value as the text a user wrote: QSettings reads an unquoted
// "06:00,14:00,22:00" as a list of three.
QString texto_de(const QVariant& valor)
{
    // A list of several items converts to an empty string with toString(), so it has to be joined
    // again.
    if (valor.metaType().id() == QMetaType::QStringList)
        return valor.toStringList().join(QLatin1Char(','));
    return valor.toString();
}

informe_ajustes oee_vigentes;
IdentidadMaquina maquina_vigente;

// A grade's bit in informe_ajustes::buenas, 0 for none.
unsigned bit_calidad(const QString& nombre)
{
    // The position is the bit: PRIMERA 1, SEGUNDA 2, TERCERA 4, so "PRIMERA,TERCERA" gives 5.
    // Blanks around a name are dropped, but capitals must match.
    static const char* const kCalidades[3] = {"PRIMERA", "SEGUNDA", "TERCERA"};
    for (int i = 0; i < 3; ++i)
        if (nombre.trimmed() == QLatin1String(kCalidades[i]))
            return 1u << i;
    return 0;
}

// Notices pile up one to a line, the first without a leading break; a null aviso discards them.
void avisar(QString* aviso, const QString& frase)
{
    if (!aviso)
        return;
    if (!aviso->isEmpty())
        *aviso += QLatin1Char('\n');
    *aviso += frase;
}

// The OEE's settings, the starvation time and the identity, each bad value said.
void leer_oee(QSettings& ajustes, QString* aviso)
{
    // Starting from fresh values means a key removed since the last load falls back to its
    // default.
    oee_vigentes = informe_ajustes{};
    maquina_vigente = IdentidadMaquina{};
    const auto mal = [&](const QString& clave, const QString& valor, const QString& porque) {
        avisar(aviso, QStringLiteral("%1: key %2 (\"%3\"): %4; the default is used.")
                          .arg(ajustes.fileName(), clave, valor, porque));
    };
    const QString descanso = QStringLiteral("turnos/descanso");
    if (ajustes.contains(descanso)) {
        bool ok = false;
        const QString v = texto_de(ajustes.value(descanso));
        const int n = v.toInt(&ok);
        // Both ends are accepted: 0 and 1440, a whole day. "30.5" fails in toInt and is reported.
        if (ok && n >= 0 && n <= 24 * 60)
            oee_vigentes.descanso_min = n;
        else
            mal(descanso, v, QStringLiteral("not a number of minutes from 0 to 1440"));
    }
    const QString ciclo = QStringLiteral("turnos/ciclo_ideal");
    if (ajustes.contains(ciclo)) {
        bool ok = false;
        const QString v = texto_de(ajustes.value(ciclo));
        // Only a point is taken as the decimal mark: "2,5", split by QSettings and joined again by
        // texto_de, is refused and appears whole in the notice.
        const double s = v.toDouble(&ok);
        if (ok && s >= 0 && s <= 3600)
            oee_vigentes.ciclo_ideal_ms = static_cast<long long>(s * 1000 + 0.5);
        else
            mal(ciclo, v, QStringLiteral("not a number of seconds from 0 to 3600"));
    }
    const QString buenas = QStringLiteral("turnos/buenas");
    if (ajustes.contains(buenas)) {
        const QString v = texto_de(ajustes.value(buenas));
        unsigned bits = 0;
        bool ok = !v.trimmed().isEmpty();
        for (const QString& c : v.split(QLatin1Char(','))) {
            const unsigned b = bit_calidad(c);
            // One unknown grade rejects the whole value, and so does a trailing comma, which
            // leaves an empty part. A repeated grade does no harm, since its bit is just set
            // again.
            ok = ok && b;
            bits |= b;
        }
        if (ok)
            oee_vigentes.buenas = bits;
        else
            mal(buenas, v, QStringLiteral("not grades among PRIMERA, SEGUNDA, TERCERA joined by commas"));
    }
    const QString falta = QStringLiteral("estados/falta");
    // This default lives outside the file's variables, so it is restored by a call before the key
    // is looked at.
    estados_fijar_falta(ESTADOS_FALTA_POR_OMISION);
    if (ajustes.contains(falta)) {
        bool ok = false;
        const QString v = texto_de(ajustes.value(falta));
        const double s = v.toDouble(&ok);
        // The setting is passed in tenths of a second: 2.5 s becomes 25. The call comes last in
        // the condition, so it is made only with a number already in range.
        if (!ok || s < 0.1 || s > 86400 || !estados_fijar_falta(static_cast<int>(s * 10 + 0.5)))
            mal(falta, v, QStringLiteral("not a number of seconds from 0.1 to 86400"));
    }
    // The identity is free text and is not checked; a missing key leaves an empty string, which
    // turnos_ajustes_texto_maquina leaves out.
    maquina_vigente.nombre = ajustes.value(QStringLiteral("maquina/nombre")).toString().trimmed();
    maquina_vigente.serie = ajustes.value(QStringLiteral("maquina/serie")).toString().trimmed();
    maquina_vigente.linea = ajustes.value(QStringLiteral("maquina/linea")).toString().trimmed();
}

// The key's value as the file has it, when QSettings reads it otherwise: a
// ';' starts a comment for QSettings, so "06:00;14:00" would be "06:00".
// Empty when the file's line is what QSettings gave, or cannot be found.
QString texto_en_fichero(const QString& fichero, const QString& leido)
{
    // The settings' name need not be a file: with the native format on Windows it is a registry
    // path.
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
            // Each heading switches the flag on or off, so an inicios key in another group is
            // passed over.
            en_turnos = g.captured(1).trimmed() == QLatin1String("turnos");
            continue;
        }
        const QRegularExpressionMatch c = clave.match(linea);
        if (!en_turnos || !c.hasMatch())
            continue;
        QString valor = c.captured(1).trimmed();
        // QSettings gives a quoted value without its quotes, so they come off here before the two
        // are compared.
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
            valor = valor.mid(1, valor.size() - 2);
        // The first match in the group decides. For inicios=06:00;14:00 leido is "06:00", they
        // differ, and the whole text is returned.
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
    {
        QSettings ajustes = ajustes_abrir();
        QString oee;
        leer_oee(ajustes, &oee);
        if (!oee.isEmpty())
            avisar(aviso, oee);
    }
    if (!orden.isEmpty()) {
        turnos t;
        // Parsed into a temporary, so a failed reading leaves the default shifts in vigentes. An
        // empty error text means success.
        const std::string error = turnos_leer(orden.toStdString(), t);
        if (error.empty())
            vigentes = t;
        else
            avisar(aviso, QStringLiteral("--shifts: %1.").arg(QString::fromStdString(error)));
        // The settings' shifts are not consulted once orden is given, even when it was wrong: the
        // defaults then stand.
        return;
    }
    QSettings ajustes = ajustes_abrir();
    if (!ajustes.contains(kClave))
        return;
    turnos t;
    QString texto = texto_de(ajustes.value(kClave));
    // What the file holds, when QSettings read only part of it.
    const QString entero = texto_en_fichero(ajustes.fileName(), texto);
    // The parser and the notice both get the full line, so the user is shown what was written and
    // not the part QSettings kept.
    if (!entero.isEmpty())
        texto = entero;
    const std::string error = turnos_leer(texto.toStdString(), t);
    if (error.empty()) {
        vigentes = t;
        return;
    }
    // vigentes still holds the defaults set at the start, and those are the shifts the notice
    // names.
    avisar(aviso, QStringLiteral("%1: key %2 (\"%3\"): %4; the shifts are %5.")
                      .arg(ajustes.fileName(), kClave, texto, QString::fromStdString(error),
                           QString::fromStdString(turnos_texto(vigentes))));
}

// The reference is to the live variable: the next turnos_ajustes_iniciar changes what it shows, so
// copy it to keep the old values.
const informe_ajustes& turnos_ajustes_oee() { return oee_vigentes; }

const IdentidadMaquina& turnos_ajustes_maquina() { return maquina_vigente; }

// Empty fields leave no separator behind: a name "M1" and a serial "7" without a line give "M1 ·
// nº 7", and three empty fields an empty text.
QString turnos_ajustes_texto_maquina(const IdentidadMaquina& m)
{
    const QString &nombre = m.nombre, &serie = m.serie, &linea = m.linea;
    QStringList partes;
    if (!nombre.isEmpty())
        partes << nombre;
    if (!serie.isEmpty())
        partes << QCoreApplication::translate("IdentidadMaquina", "nº %1").arg(serie);
    if (!linea.isEmpty())
        partes << QCoreApplication::translate("IdentidadMaquina", "línea %1").arg(linea);
    return partes.join(QStringLiteral(" · "));
}

const turnos& turnos_ajustes()
{
    return vigentes;
}
