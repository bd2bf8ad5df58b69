/*
 * Picks the interface language from an explicit option or the user's preferred locales, and swaps
 * the application's translators to match. Choosing is string work alone; idioma_instalar is what
 * touches the application, through one pair of translator slots that it empties before filling.
 */
#include "idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <array>

namespace {

// What idioma_instalar put on the application: the program's and Qt's.
std::array<QTranslator*, 2> instalados{};

// The application is the translator's parent, so it owns what is returned. On failure the
// half-made translator is deleted here and the caller gets nullptr.
QTranslator* cargar(const QString& fichero, const QString& carpeta)
{
    auto* traductor = new QTranslator(QCoreApplication::instance());
    if (traductor->load(fichero, carpeta) && QCoreApplication::installTranslator(traductor))
        return traductor;
    delete traductor;
    return nullptr;
}

} // namespace

bool idioma_valido(const QString& valor)
{
    return valor == QLatin1String("es") || valor == QLatin1String("en");
}

QString idioma_elegir(const QString& opcion, const QStringList& preferidos)
{
    if (!opcion.isEmpty())
        return opcion;
    for (const QString& preferido : preferidos) {
        // Cut at either separator: "en-GB" and "en_GB" both give "en".
        const QString lengua = preferido.section(QLatin1Char('-'), 0, 0)
                                   .section(QLatin1Char('_'), 0, 0)
                                   .toLower();
        if (idioma_valido(lengua))
            return lengua;
    }
    return QString();
}

QString idioma_de_arranque(const QString& opcion, const QStringList& preferidos)
{
    const QString idioma = idioma_elegir(opcion, preferidos);
    return idioma.isEmpty() ? QStringLiteral("en") : idioma;
}

bool idioma_instalar(const QString& idioma)
{
    for (QTranslator*& traductor : instalados) {
        delete traductor;  // its destructor takes it off the application
        traductor = nullptr;
    }
    if (idioma.isEmpty())
        return true;
    if (idioma != QLatin1String("es")) {
        instalados[0] = cargar(QStringLiteral("ziral_") + idioma, QStringLiteral(":/i18n"));
        if (!instalados[0])
            return false;
    }
    // The result is not tested: without Qt's file this slot stays null and the call still
    // succeeds.
    instalados[1] = cargar(QStringLiteral("qtbase_") + idioma,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return true;
}
