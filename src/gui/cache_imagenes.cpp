#include "cache_imagenes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datos.h"
#include "densidad.h"

namespace {

// Each kind decoded at its first use.
struct Entrada {
    std::optional<QPixmap> pixmap;
    std::optional<QIcon> icono;
};

// What one inotify watch stands for: a change to the watched file or folder
// itself (written, its attributes, removed, renamed away) concerns the
// pictures when `propio`; a change to an entry of a watched folder, when the
// entry's name is one of `nombres` (a picture's file or its "@2x" file, or
// the pictures' folder in the folder above it).
struct Vigia {
    bool propio = false;
    QSet<QByteArray> nombres;
};

struct Cache {
    int inotify = -2; // -2: not yet opened; -1: none to be had
    QSocketNotifier* aviso = nullptr;
    QHash<int, Vigia> vigias; // by watch descriptor
    QByteArray directorio; // the working directory the entries are read in; empty: none
    bool directorio_leido = false;
    QHash<QString, Entrada> entradas;
    bool caducada = false; // something watched changed: empty it at the next use
    unsigned generacion = 0;
};

Cache cache;

void quitar_vigias()
{
    for (auto v = cache.vigias.cbegin(); v != cache.vigias.cend(); ++v)
        inotify_rm_watch(cache.inotify, v.key());
    cache.vigias.clear();
}

void vaciar()
{
    cache.entradas.clear();
    cache.caducada = false;
    ++cache.generacion;
    quitar_vigias();
}

// Whether an event of a watch concerns a picture kept. Events of a watch
// removed already (its IN_IGNORED, what was queued before) concern nothing.
bool concierne(const inotify_event& evento)
{
    if (evento.wd < 0) // the kernel's queue overflowed: anything may have changed
        return (evento.mask & IN_Q_OVERFLOW) != 0;
    const auto vigia = cache.vigias.constFind(evento.wd);
    if (vigia == cache.vigias.cend())
        return false;
    if (evento.len == 0)
        return vigia->propio;
    return vigia->nombres.contains(QByteArray(evento.name));
}

// Reads the events queued; the cache is only marked, and emptied at its next
// use, not here. A change that concerns no picture kept (a file of the
// working directory, one of img/ that no window shows) changes nothing.
void leer_avisos()
{
    alignas(inotify_event) char bufer[8192];
    for (;;) {
        const ssize_t leidos = ::read(cache.inotify, bufer, sizeof bufer);
        if (leidos <= 0)
            return;
        for (ssize_t i = 0; i < leidos;) {
            const auto* evento = reinterpret_cast<const inotify_event*>(bufer + i);
            if (concierne(*evento))
                cache.caducada = true;
            i += ssize_t(sizeof(inotify_event) + evento->len);
        }
    }
}

// The inotify descriptor, opened at the first use; -1 without one.
//
// Releasing an inotify descriptor that still watches something waits for
// the kernel to retire its watches, 12 to 35 ms in half the runs, whether
// the process closes it or its exit does; watches removed some time before
// are retired in the background. So the watches go as soon as the
// application is about to quit, and the descriptor is never closed: by then
// watching nothing, it is left to the process's exit.
int inotify()
{
    if (cache.inotify == -2) {
        cache.inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (cache.inotify < 0)
            return cache.inotify = -1;
        cache.aviso = new QSocketNotifier(cache.inotify, QSocketNotifier::Read);
        QObject::connect(cache.aviso, &QSocketNotifier::activated, leer_avisos);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         cache.aviso, vaciar);
    }
    return cache.inotify;
}

// The working directory, asked for at the first use and after each
// cache_imagenes_olvidar only: the program never changes it, and asking at
// every refresh cost a system call each time, fifteen a second at rest. A
// working directory that cannot be named (removed, say) keeps no picture.
const QByteArray& directorio()
{
    if (!cache.directorio_leido) {
        cache.directorio_leido = true;
        char actual[PATH_MAX];
        cache.directorio = getcwd(actual, sizeof actual) ? QByteArray(actual) : QByteArray();
    }
    return cache.directorio;
}

constexpr std::uint32_t kCambiosPropios = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kCambiosDeEntradas = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// A watch of the path with those events, standing for what the function
// given adds to its Vigia; false when it cannot be had. Watches of one file
// or folder share their descriptor, so each adds its events to the others'.
template <typename Marcar>
bool poner(const QByteArray& camino, std::uint32_t eventos, Marcar marcar)
{
    const int wd = inotify_add_watch(cache.inotify, camino.constData(), eventos | IN_MASK_ADD);
    if (wd < 0)
        return false;
    marcar(cache.vigias[wd]);
    return true;
}

// Watches everything whose change can change what the path shows, and
// nothing else: the file and its "@2x" file (written in place, through
// whichever name), their folder (its entries of those names added, removed,
// renamed; the folder removed or renamed away). The folder above is watched
// only while the folder is not there, or is a symbolic link (which can be
// pointed elsewhere without the folder knowing), and then only for the
// folder's name: the working directory may be a busy one (/tmp), and what
// happens there to other names is not the pictures' business. Watched first,
// read after, so that no change slips in between. A file that does not
// exist needs no watch of its own, its folder's tells of its coming; false
// when the picture cannot be kept.
bool vigilar(const QString& ruta)
{
    if (directorio().isEmpty() || inotify() < 0)
        return false;
    const QString absoluta = QDir::cleanPath(QDir(QFile::decodeName(directorio())).filePath(ruta));
    const QFileInfo info(absoluta);
    const QByteArray archivo = QFile::encodeName(absoluta);
    const QByteArray doble = QFile::encodeName(densidad_ruta2x(absoluta));
    const QByteArray carpeta = QFile::encodeName(info.path());
    const QByteArray padre = QFile::encodeName(QFileInfo(info.path()).path());
    if (carpeta == padre)
        return false;
    const QByteArray nombre_carpeta = QFile::encodeName(QFileInfo(info.path()).fileName());
    const QByteArray nombres[] = {QFile::encodeName(info.fileName()),
                                  QFile::encodeName(QFileInfo(densidad_ruta2x(absoluta)).fileName())};
    const auto de_la_carpeta = [&nombres](Vigia& v) {
        v.propio = true;
        for (const QByteArray& n : nombres)
            v.nombres.insert(n);
    };
    const auto del_padre = [&nombre_carpeta](Vigia& v) { v.nombres.insert(nombre_carpeta); };
    const auto del_archivo = [](Vigia& v) { v.propio = true; };

    struct stat enlace {};
    const bool hay_carpeta = lstat(carpeta.constData(), &enlace) == 0;
    if (!hay_carpeta || S_ISLNK(enlace.st_mode)) {
        if (!poner(padre, kCambiosDeEntradas | IN_ONLYDIR, del_padre))
            return false;
    }
    if (!poner(carpeta, kCambiosPropios | kCambiosDeEntradas | IN_ONLYDIR, de_la_carpeta)) {
        if (errno != ENOENT && errno != ENOTDIR)
            return false;
        // Gone since: the folder above tells of its coming back.
        return hay_carpeta ? poner(padre, kCambiosDeEntradas | IN_ONLYDIR, del_padre) : true;
    }
    for (const QByteArray& camino : {archivo, doble})
        if (!poner(camino, kCambiosPropios, del_archivo) && errno != ENOENT && errno != ENOTDIR)
            return false;
    return true;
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

