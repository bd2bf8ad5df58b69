#include "ajustes_fichero.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <cstdio>

#include <sys/stat.h>

#include "rutas.h"

namespace {

const QString kOrganizacion = QStringLiteral("ziral");
const QString kAplicacion = QStringLiteral("ziral");

QString rechazo;

// What the file at `ruta` is when it is something QSettings must not open:
// nullptr for a regular file, a folder or no file at all.
const char* especial(const QString& ruta)
{
    struct stat st;
    if (stat(rutas_a_bytes(ruta).constData(), &st) != 0)
        return nullptr;
    if (S_ISFIFO(st.st_mode))
        return "a FIFO";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    if (S_ISCHR(st.st_mode))
        return "a character device";
    if (S_ISBLK(st.st_mode))
        return "a block device";
    return nullptr;
}

void rechazar(const QString& ruta, const char* que, const char* entonces)
{
    const QString frase = QStringLiteral("%1: the settings file is %2, not a regular file: it is "
                                         "neither read nor written, %3.")
                              .arg(rutas_legible(ruta), QLatin1String(que), QLatin1String(entonces));
    if (rechazo.isEmpty())
        std::fprintf(stderr, "ziral: %s\n", frase.toUtf8().constData());
    if (!rechazo.contains(frase))
        rechazo += (rechazo.isEmpty() ? QString() : QStringLiteral("\n")) + frase;
}

// The files QSettings reads besides the user's own, in its order.
QStringList respaldos(const QString& usuario)
{
    QStringList ficheros{usuario + QStringLiteral("/ziral.conf")};
    QStringList sistema = rutas_desde_bytes(qgetenv("XDG_CONFIG_DIRS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    sistema << QStringLiteral("/etc/xdg");
    for (const QString& carpeta : sistema) {
        if (!QDir::isAbsolutePath(carpeta))
            continue;
        ficheros << carpeta + QStringLiteral("/ziral/ziral.conf") << carpeta + QStringLiteral("/ziral.conf");
    }
    return ficheros;
}

} // namespace

QSettings ajustes_abrir()
{
    const QString usuario = rutas_configuracion_usuario();
    const QString propio = usuario + QStringLiteral("/ziral/ziral.conf");
    if (const char* que = especial(propio)) {
        rechazar(propio, que, "and the settings' defaults are used");
        // A name below the special file itself: it can be neither opened nor
        // made, so that nothing is read and nothing is written.
        return QSettings(propio + QStringLiteral("/ziral.conf"), QSettings::IniFormat);
    }
    bool con_respaldos = true;
    for (const QString& respaldo : respaldos(usuario)) {
        if (const char* que = especial(respaldo)) {
            rechazar(respaldo, que, "and it is left out");
            con_respaldos = false;
        }
    }
    if (!con_respaldos)
        return QSettings(propio, QSettings::IniFormat);
    // The XDG rule, not Qt's: a relative $XDG_CONFIG_HOME is not used.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, usuario);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, usuario);
    return QSettings(kOrganizacion, kAplicacion);
}

QString ajustes_rechazo()
{
    return rechazo;
}
