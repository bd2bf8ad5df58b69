#include "densidad.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>

namespace {

bool pantalla_densa()
{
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
            QPixmap imagen(doble);
            // Qt reads the ratio from the name only when the name has no
            // other dot ("ziral2.0_@2x.png" comes back at ratio 1).
            imagen.setDevicePixelRatio(2);
            if (!imagen.isNull())
                return imagen;
        }
    }
    return QPixmap(ruta);
}

QImage densidad_leer(const QString& ruta)
{
    if (pantalla_densa()) {
        const QString doble = densidad_ruta2x(ruta);
        if (QFileInfo::exists(doble)) {
            QImage imagen(doble);
            imagen.setDevicePixelRatio(2);
            if (!imagen.isNull())
                return imagen;
        }
    }
    return QImage(ruta);
}

void densidad_etiqueta(QLabel* etiqueta, const QString& ruta)
{
    if (pantalla_densa())
        etiqueta->setPixmap(densidad_imagen(ruta));
}
