#ifndef CACHE_IMAGENES_H
#define CACHE_IMAGENES_H

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures the windows read at run time by a path relative to the working
// directory ("./img/fc_ON.png"). Each is decoded at its first use and kept
// until its file or the "@2x" file beside it changes on disk (written, its
// mode changed, removed, replaced, created), or its folder is removed,
// renamed or replaced, or cache_imagenes_olvidar is called: then its next
// use decodes it again. What else happens in the folder, or in the working
// directory above it, costs nothing. The working directory is asked for
// once, at the first use and after each cache_imagenes_olvidar. An unchanged
// picture costs no system call. A missing or unreadable file, or one that is
// not a regular file (a FIFO, a device: never opened in a way that could
// wait), gives an empty picture, kept as such until it changes. Where the
// files cannot be watched (no inotify, a watch refused), every use decodes
// the file again. GUI thread only.

// The picture at that path, as QPixmap(ruta) decodes it; on a screen whose
// device pixel ratio is above 1, its "@2x" file (densidad_leer).
QPixmap cache_imagenes_cargar_pixmap(const QString& ruta);

// The icon of that path, as QIcon(ruta) builds it: on a screen whose device
// pixel ratio is above 1 the toolkit takes the "@2x" file itself. Null when
// the file gives no picture, like an icon of an empty pixmap.
QIcon cache_imagenes_cargar_icono(const QString& ruta);

// Lets go of every picture read and of the working directory they were read
// in: the next use reads the working directory and the files again. For
// whoever changes the working directory (the program never does; its tests
// do), since every path is relative to it.
void cache_imagenes_olvidar();

// Made at the start of a refresh: the pictures whose files changed are let
// go of first, so that the number below tells the refresh whether anything
// it would show can differ from what the refresh before was given.
class CacheImagenesLote
{
public:
    CacheImagenesLote();

    // Changes whenever the cache lets go of its pictures (a change on disk,
    // cache_imagenes_olvidar): with the same number as at a refresh before,
    // every picture is the one that refresh was given.
    unsigned generacion() const;

    CacheImagenesLote(const CacheImagenesLote&) = delete;
    CacheImagenesLote& operator=(const CacheImagenesLote&) = delete;
};

#endif
