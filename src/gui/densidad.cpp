#include "densidad.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QStyle>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool es_recurso(const QString& archivo)
{
    return archivo.startsWith(QLatin1Char(':')) || archivo.startsWith(QLatin1String("qrc:"));
}

// What `usar` makes of a reader of the picture at `archivo`: a picture of
// the bundle by its name; a file only when it is a regular file, opened
// without blocking and decoded from what was opened, so that a FIFO or a
// device put in its place is a missing picture (T()) instead of a wait with
// no end on the GUI thread.
template <typename T, typename Usar>
T con_lector(const QString& archivo, Usar usar)
{
    if (es_recurso(archivo)) {
        QImageReader lector(archivo);
        return usar(lector);
    }
    const int fd = ::open(QFile::encodeName(archivo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return T();
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return T();
    }
    // Named, so that the reader takes the format's hint and the "@2x"
    // ratio from the name as it does from a path.
    QFile fichero(archivo);
    if (!fichero.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return T();
    }
    QImageReader lector(&fichero, QFileInfo(archivo).suffix().toLatin1());
    return usar(lector);
}

QImage leer_fichero(const QString& archivo)
{
    return con_lector<QImage>(archivo, [](QImageReader& lector) { return lector.read(); });
}

bool pantalla_densa()
{
    return qGuiApp && qGuiApp->devicePixelRatio() > 1;
}

// By the ratio of the densest screen, as QIcon picks its @2x files: there,
// what `leer` gives of the twin (at scale 2), at ratio 2, when the twin
// gives a picture; else what it gives of the picture itself (at scale 1).
// The ratio is set by hand: Qt reads it from the name only when the name
// has no other dot ("ziral2.0_@2x.png" comes back at ratio 1).
template <typename Imagen, typename Leer>
Imagen gemelo_o_imagen(const QString& ruta, Leer leer)
{
    if (pantalla_densa()) {
        const QString doble = densidad_ruta2x(ruta);
        if (QFileInfo::exists(doble)) {
            Imagen imagen = leer(doble, 2);
            imagen.setDevicePixelRatio(2);
            if (!imagen.isNull())
                return imagen;
        }
    }
    return leer(ruta, 1);
}

// The part of the file's picture, decoded alone; null when nothing of it
// lies inside the picture.
QImage leer_recorte(const QString& archivo, const QRect& recorte)
{
    return con_lector<QImage>(archivo, [&recorte](QImageReader& lector) {
        const QRect dentro = recorte & QRect(QPoint(0, 0), lector.size());
        if (dentro.isEmpty())
            return QImage();
        lector.setClipRect(dentro);
        return lector.read();
    });
}

// The picture itself when no side of it is longer than `lado`; else scaled
// down, its proportions kept, until the longer is.
QImage acotado(const QImage& imagen, int lado)
{
    if (imagen.width() <= lado && imagen.height() <= lado)
        return imagen;
    return imagen.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QString densidad_ruta2x(const QString& ruta)
{
    const int punto = int(ruta.lastIndexOf(QLatin1Char('.')));
    const int barra = int(ruta.lastIndexOf(QLatin1Char('/')));
    if (punto <= barra + 1)
        return ruta + QLatin1String("@2x");
    return ruta.left(punto) + QLatin1String("@2x") + ruta.mid(punto);
}

QPixmap densidad_imagen(const QString& ruta)
{
    return gemelo_o_imagen<QPixmap>(ruta, [](const QString& archivo, int) {
        return es_recurso(archivo) ? QPixmap(archivo) : QPixmap::fromImage(leer_fichero(archivo));
    });
}

QImage densidad_leer(const QString& ruta)
{
    return gemelo_o_imagen<QImage>(ruta, [](const QString& archivo, int) { return leer_fichero(archivo); });
}

QIcon densidad_icono(const QString& ruta)
{
    const QImage imagen = leer_fichero(ruta);
    if (imagen.isNull())
        return QIcon();
    QIcon icono(QPixmap::fromImage(acotado(imagen, DENSIDAD_ICONO_MAXIMO)));
    if (pantalla_densa()) {
        QImage doble = leer_fichero(densidad_ruta2x(ruta));
        if (!doble.isNull()) {
            doble = acotado(doble, 2 * DENSIDAD_ICONO_MAXIMO);
            doble.setDevicePixelRatio(2);
            icono.addPixmap(QPixmap::fromImage(doble));
        }
    }
    return icono;
}

void densidad_acotar_iconos(QWidget* ventana)
{
    const auto acotar = [](auto* w) {
        const QIcon icono = w->icon();
        const QList<QSize> tamanos = icono.availableSizes();
        const bool grande = std::any_of(tamanos.begin(), tamanos.end(), [](QSize t) {
            return t.width() > DENSIDAD_ICONO_MAXIMO || t.height() > DENSIDAD_ICONO_MAXIMO;
        });
        if (grande)
            w->setIcon(QIcon(icono.pixmap(QSize(DENSIDAD_ICONO_MAXIMO, DENSIDAD_ICONO_MAXIMO))));
    };
    for (QAction* accion : ventana->findChildren<QAction*>())
        acotar(accion);
    for (QAbstractButton* boton : ventana->findChildren<QAbstractButton*>())
        acotar(boton);
}

QImage densidad_leer_recorte(const QString& ruta, const QRect& recorte)
{
    return gemelo_o_imagen<QImage>(ruta, [&recorte](const QString& archivo, int escala) {
        return leer_recorte(archivo, QRect(recorte.topLeft() * escala, recorte.size() * escala));
    });
}

// Where a label draws a picture of that size, as QLabel does it (through
// QStyle::itemPixmapRect's arithmetic, each half rounded down on its own):
// aligned in its contents less its margin, and cut to them.
void densidad_etiqueta_recortada(QLabel* etiqueta, const QString& ruta)
{
    if (etiqueta->hasScaledContents()) {
        etiqueta->setPixmap(densidad_imagen(ruta));
        return;
    }
    const QSize tamano = con_lector<QSize>(ruta, [](QImageReader& lector) { return lector.size(); });
    const int margen = etiqueta->margin();
    const QRect contenido = etiqueta->contentsRect().adjusted(margen, margen, -margen, -margen);
    const Qt::Alignment alineacion = QStyle::visualAlignment(etiqueta->layoutDirection(), etiqueta->alignment());
    QPoint esquina = contenido.topLeft();
    if (alineacion & Qt::AlignRight)
        esquina.rx() += contenido.width() - tamano.width();
    else if (alineacion & Qt::AlignHCenter)
        esquina.rx() += contenido.width() / 2 - tamano.width() / 2;
    if (alineacion & Qt::AlignBottom)
        esquina.ry() += contenido.height() - tamano.height();
    else if (alineacion & Qt::AlignVCenter)
        esquina.ry() += contenido.height() / 2 - tamano.height() / 2;
    const QRect vista = QRect(esquina, tamano) & contenido;
    etiqueta->setPixmap(QPixmap::fromImage(densidad_leer_recorte(ruta, vista.translated(-esquina))));
}

void densidad_etiqueta(QLabel* etiqueta, const QString& ruta)
{
    if (pantalla_densa())
        etiqueta->setPixmap(densidad_imagen(ruta));
}
