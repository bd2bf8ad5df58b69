#include "cache_imagenes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <climits>
#include <optional>
#include <unistd.h>

#include "datos.h"
#include "densidad.h"

namespace {

// Each kind decoded at its first use.
struct Entrada {
    std::optional<QPixmap> pixmap;
    std::optional<QIcon> icono;
};

struct Cache {
    QFileSystemWatcher* vigilante = nullptr;
    QByteArray directorio; // the working directory the entries are read in; empty: none
    bool directorio_leido = false;
    QHash<QString, Entrada> entradas;
    bool caducada = false; // something watched changed: empty it at the next use
    unsigned generacion = 0;
};

Cache cache;

void vaciar()
{
    cache.entradas.clear();
    cache.caducada = false;
    ++cache.generacion;
    if (!cache.vigilante)
        return;
    const QStringList vigiladas = cache.vigilante->files() + cache.vigilante->directories();
    if (!vigiladas.isEmpty())
        cache.vigilante->removePaths(vigiladas);
}

// The watcher only marks the cache: it is emptied at its next use, not
// inside the watcher's own signal.
//
// Releasing an inotify descriptor that still watches something waits for
// the kernel to retire its watches, 12 to 35 ms in half the runs, whether
// the process closes it or its exit does; watches removed some time before
// are retired in the background. So the watches go as soon as the
// application is about to quit, and the watcher is never deleted: the
// descriptor, by then watching nothing, is left to the process's exit.
QFileSystemWatcher* vigilante()
{
    if (!cache.vigilante) {
        cache.vigilante = new QFileSystemWatcher;
        const auto caducar = [] { cache.caducada = true; };
        QObject::connect(cache.vigilante, &QFileSystemWatcher::fileChanged, caducar);
        QObject::connect(cache.vigilante, &QFileSystemWatcher::directoryChanged, caducar);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         cache.vigilante, vaciar);
    }
    return cache.vigilante;
}

// The working directory, asked for at the first use and after each
// cache_imagenes_olvidar only: the program never changes it, and asking at
// every refresh cost a system call each time, fifteen a second at rest. A
// working directory that cannot be named (removed, say) keeps no picture;
// one removed under the program is seen by the watch on the folder above img.
const QByteArray& directorio()
{
    if (!cache.directorio_leido) {
        cache.directorio_leido = true;
        char actual[PATH_MAX];
        cache.directorio = getcwd(actual, sizeof actual) ? QByteArray(actual) : QByteArray();
    }
    return cache.directorio;
}

// Watches everything whose change can change what the path shows: the folder
// above its folder (the folder going and coming back, or replaced), its
// folder (files added, removed, renamed), the file and its "@2x" file (written
// in place). Watched first, read after, so that no change slips in between.
// A path that does not exist needs no watch of its own, as long as the folder
// above it is watched; false when the picture cannot be kept.
bool vigilar(const QString& ruta)
{
    if (directorio().isEmpty())
        return false;
    const QString archivo = QDir::cleanPath(QDir(QFile::decodeName(directorio())).filePath(ruta));
    const QString carpeta = QFileInfo(archivo).path();
    const QString padre = QFileInfo(carpeta).path();
    QFileSystemWatcher* v = vigilante();
    const auto poner = [v](const QString& camino, bool obligatorio) {
        if (v->files().contains(camino) || v->directories().contains(camino) || v->addPath(camino))
            return true;
        return !obligatorio && !QFileInfo::exists(camino);
    };
    return carpeta != padre && poner(padre, true) && poner(carpeta, false) &&
           poner(archivo, false) && poner(densidad_ruta2x(archivo), false);
}

// The entry of the path, made (and its files watched) at its first use;
// nullptr when it cannot be kept.
Entrada* entrada(const QString& ruta)
{
    if (cache.caducada)
        vaciar();
    const auto hallada = cache.entradas.find(ruta);
    if (hallada != cache.entradas.end())
        return &*hallada;
    if (!vigilar(ruta))
        return nullptr;
    return &*cache.entradas.insert(ruta, Entrada{});
}

// Decoded without the toolkit's pixmap cache, which knows a file by its name,
// size and modification second and would hand back the old picture for a
// file rewritten with the same size within the same second. On a dense
// screen, the @2x twin.
QPixmap decodificar_pixmap(const QString& ruta)
{
    return QPixmap::fromImage(densidad_leer(ruta));
}

QIcon decodificar_icono(const QString& ruta)
{
    return densidad_icono(ruta);
}

template <typename T>
T cargar(const QString& ruta, std::optional<T> Entrada::*guardada, T (*decodificar)(const QString&))
{
    Entrada* e = entrada(ruta);
    if (!e)
        return decodificar(ruta);
    std::optional<T>& imagen = e->*guardada;
    if (!imagen)
        imagen = decodificar(ruta);
    return *imagen;
}

} // namespace

void cache_imagenes_olvidar()
{
    cache.directorio_leido = false;
    vaciar();
}

QPixmap cache_imagenes_cargar_pixmap(const QString& ruta)
{
    return cargar(ruta, &Entrada::pixmap, decodificar_pixmap);
}

QIcon cache_imagenes_cargar_icono(const QString& ruta)
{
    return cargar(ruta, &Entrada::icono, decodificar_icono);
}

ZIRAL_CALIENTE CacheImagenesLote::CacheImagenesLote()
{
    if (cache.caducada)
        vaciar();
}

ZIRAL_CALIENTE unsigned CacheImagenesLote::generacion() const
{
    return cache.generacion;
}

