#ifndef IDIOMA_H
#define IDIOMA_H

#include <QString>
#include <QStringList>

// The interface language. Spanish is the program's own: its texts are
// written in it, so Spanish needs no translation of ours. English comes from
// the bundled translation (:/i18n/ziral_en.qm). The store's signal names, the
// charts and the scenario format are the same in every language.

// True for the values that --lang accepts: "es" and "en".
bool idioma_valido(const QString& valor);

// The language to show: `opcion` when given (a valid --lang value),
// otherwise the first of the user's preferred languages (QLocale's
// uiLanguages: "en-GB", "es-ES", ...) that the program speaks; "" when none
// is, as under the C locale: the program's Spanish with no translation at all.
QString idioma_elegir(const QString& opcion, const QStringList& preferidos);

// The language the program starts in: idioma_elegir's, and English when that
// is none (the C locale, a language it does not speak): the command line's
// messages are English, and the windows and Qt's own dialogs then speak it
// too.
QString idioma_de_arranque(const QString& opcion, const QStringList& preferidos);

// Installs on the application the translations of that language: for "en"
// the program's English and Qt's own (dialog buttons), for "es" Qt's Spanish;
// "" leaves none. Whatever an earlier call installed goes first. Qt's
// translations are read from QLibraryInfo's translations folder when they are
// there. False when the program's own translation cannot be loaded.
bool idioma_instalar(const QString& idioma);

#endif
