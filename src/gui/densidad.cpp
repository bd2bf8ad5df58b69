#include "densidad.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QStyle>

namespace {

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
    QImageReader lector(archivo);
    const QRect dentro = recorte & QRect(QPoint(0, 0), lector.size());
    if (dentro.isEmpty())
        return QImage();
    lector.setClipRect(dentro);
    return lector.read();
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
    return gemelo_o_imagen<QPixmap>(ruta, [](const QString& archivo, int) { return QPixmap(archivo); });
}

QImage densidad_leer(const QString& ruta)
{
    return gemelo_o_imagen<QImage>(ruta, [](const QString& archivo, int) { return QImage(archivo); });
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
    const QSize tamano = QImageReader(ruta).size();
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
