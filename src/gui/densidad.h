#ifndef DENSIDAD_H
#define DENSIDAD_H

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Pictures on screens with more than one device pixel per logical pixel.
// Beside every picture of img/ (and of the bundle) lies NAME@2x.png, the same
// drawing at twice the size. QIcon finds those twins by itself when it is
// given a file path; a QPixmap read from a path does not.

// The twin's path, the name under which the toolkit's icons look for it too:
// "@2x" before the file name's suffix, "./img/a.png" -> "./img/a@2x.png",
// "ziral2.0_.png" -> "ziral2.0_@2x.png". A name without a suffix, and a
// hidden file's name that has no other dot (".a"), get it at the end; a dot
// in a folder's name is not a suffix.
QString densidad_ruta2x(const QString& ruta);

// The picture at `ruta`; on screens denser than one device pixel per logical
// pixel its @2x twin instead when there is one, with device pixel ratio 2,
// so that it takes the same room in logical pixels. Otherwise exactly
// QPixmap(ruta).
QPixmap densidad_imagen(const QString& ruta);

// The same read straight from the file, past the toolkit's own pixmap cache
// (which knows a file by name, size and modification second only): the
// picture at `ruta`, or on dense screens its @2x twin at ratio 2.
QImage densidad_leer(const QString& ruta);

// Every read below opens a file only when it is a regular file, without
// blocking: a FIFO or a device in a picture's place is a missing picture.

// The largest an icon is drawn here, in logical pixels a side: the main
// window's icon size (its buttons draw 64, its bars 36). A picture larger
// than that is kept at that size for an icon, which then draws as before at
// every size it is asked for: the 327 x 327 mode selector drawn at 64 no
// longer keeps 427 KB of pixels.
constexpr int DENSIDAD_ICONO_MAXIMO = 128;

// The icon QIcon(ruta) builds: the picture, and on dense screens its @2x
// twin at ratio 2 beside it, each scaled down, when larger, to
// DENSIDAD_ICONO_MAXIMO (twice that for the twin); null when the file gives
// no picture.
QIcon densidad_icono(const QString& ruta);

// The icons of the window's actions and buttons (as its form set them)
// that are larger than DENSIDAD_ICONO_MAXIMO a side, kept at that size.
void densidad_acotar_iconos(QWidget* ventana);

// The part `recorte` of the picture at `ruta`, in the picture's own pixels,
// decoded alone (QImageReader::setClipRect: the JPEG decoder skips what lies
// outside it); on dense screens the doubled part of its @2x twin, at ratio
// 2. The same pixels as the picture decoded whole and then copied, clipped
// to the picture; null when nothing of it lies inside the picture or the
// file gives no picture.
QImage densidad_leer_recorte(const QString& ruta, const QRect& recorte);

// A picture label whose picture is larger than it (not scaled to it) is
// given only the part of the picture it shows, placed where the whole
// picture's part would be: the same pixels on screen, fewer decoded. On a
// dense screen it is the doubled part of the twin, the part a plain screen
// shows (Qt 6.4 draws a whole twin larger than its label from the logical
// offset taken as device pixels, half as far in).
void densidad_etiqueta_recortada(QLabel* etiqueta, const QString& ruta);

// A form's picture label shows `ruta` (its form sets it from a path, which
// reads no twin): on dense screens, it gets the @2x twin; else nothing changes.
void densidad_etiqueta(QLabel* etiqueta, const QString& ruta);

#endif
