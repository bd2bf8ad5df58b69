/*
 * Opens the production window without linking to its code, through a factory pointer the module
 * sets while it is being loaded. The first request tries the candidate paths in order until a
 * factory is registered; later ones call it straight away. A failed attempt leaves the pointer
 * null, so the next request tries again.
 */
#include "produccion_carga.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMetaObject>
#include <QStringList>

namespace {

ProduccionFabrica fabrica_registrada = nullptr;

// Where the module is looked for: beside the program (the build folder),
// then where an installation puts it.
QStringList sitios()
{
    const QDir aqui(QCoreApplication::applicationDirPath());
    return {aqui.filePath(QStringLiteral("ziral-produccion.so")),
            QDir::cleanPath(aqui.filePath(QStringLiteral(ZIRAL_MODULOS "/ziral-produccion.so")))};
}

}  // namespace

// Returns a value so that a static variable's initialiser can call it, which runs at load.
bool produccion_carga_registrar(ProduccionFabrica fabrica)
{
    fabrica_registrada = fabrica;
    return true;
}

QDialog* produccion_carga_crear(const QString& fichero, const turnos& t, QWidget* padre, QString* error)
{
    if (!fabrica_registrada) {
        QString porque;
        for (const QString& sitio : sitios()) {
            if (!QFile::exists(sitio))
                continue;
            // Never unloaded: the window's code stays for the program's life.
            QLibrary modulo(sitio);
            // With all symbols resolved at once, a missing one fails in load() with a message
            // instead of at a later call.
            modulo.setLoadHints(QLibrary::ResolveAllSymbolsHint);
            // Loading alone is not enough: a library that registers no factory is passed over too,
            // and the last reason found is the one reported.
            if (modulo.load() && fabrica_registrada)
                break;
            porque = modulo.isLoaded() ? QStringLiteral("%1 holds no production window").arg(sitio)
                                       : modulo.errorString();
        }
        if (!fabrica_registrada) {
            if (error)
                *error = porque.isEmpty()
                             ? QCoreApplication::translate("Produccion", "no se encuentra su módulo (%1)")
                                   .arg(QDir::toNativeSeparators(sitios().join(QStringLiteral(", "))))
                             : porque;
            return nullptr;
        }
    }
    return fabrica_registrada(fichero, t, padre);
}

void produccion_carga_fijar_fichero(QDialog* ventana, const QString& fichero)
{
    // Called by name through the meta-object, so fijar_fichero must remain a slot or invokable
    // method taking one QString.
    QMetaObject::invokeMethod(ventana, "fijar_fichero", Q_ARG(QString, fichero));
}
