/*
 * Chooses between a picture and its @2x variant by the screen's pixel ratio, falling back to the
 * plain file.
 */
#include "densidad.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>

namespace {

bool pantalla_densa()
{
    // Without an application object there is no ratio to ask for, and the answer is false.
    return qGuiApp && qGuiApp->devicePixelRatio() > 1;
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

// By the ratio of the densest screen, as QIcon picks its @2x files.
QPixmap densidad_imagen(const QString& ruta)
{
    if (pantalla_densa()) {
        const QString doble = densidad_ruta2x(ruta);
        if (QFileInfo::exists(doble)) {
            const QPixmap imagen(doble);
            if (!imagen.isNull())
                return imagen;
        }
    }
    return QPixmap(ruta);
}

void densidad_etiqueta(QLabel* etiqueta, const QString& ruta)
{
    // At ratio 1 the label keeps the pixmap it already has.
    if (pantalla_densa())
        etiqueta->setPixmap(densidad_imagen(ruta));
}
