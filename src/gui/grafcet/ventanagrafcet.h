#ifndef VENTANAGRAFCET_H
#define VENTANAGRAFCET_H

#include <QMainWindow>

#include "cronograma.h"
#include "regulacion.h"

class QComboBox;
class QMenu;
class QScrollArea;
class QTextBrowser;
class VistaGrafcet;
struct FranqueosEscaneo;

// Where the window opens on a screen whose free area is `disponible`: at
// `deseada` (its place and size last time), or without one at its preferred
// size in the middle, in both cases made small enough, and moved far enough
// in, that it shows whole with its frame.
QRect ventanagrafcet_geometria(const QRect& disponible, const QRect& deseada = QRect());

// The Grafcet window: the chart (or all nine) drawn live from the chart
// tables, the literals of the transition last clicked with the store's
// values, and the chronogram of the chart's signals under it. It follows the
// scans through ventanagrafcet_escaneo(), called after each one.
class VentanaGrafcet : public QMainWindow
{
    Q_OBJECT

public:
    // The chronogram's history is kept by whoever builds the window, so
    // that it outlives a window not built yet.
    // So is the record of the last scan's firings, which the controller's
    // observer keeps.
    explicit VentanaGrafcet(HistoriaEscaneos& historia, const FranqueosEscaneo& franqueos,
                            QWidget* parent = nullptr);
    ~VentanaGrafcet() override;

    // After every scan, shown or not: the chronogram's history always, the
    // pictures only while shown. The time control hands over the sample it
    // has taken for the session's trace; without one, it is taken here.
    void ventanagrafcet_escaneo(const traza_muestra& muestra);
    void ventanagrafcet_escaneo();
    // After a scan whose sample its keeper has put in the history already:
    // the pictures, while shown.
    void ventanagrafcet_refrescar();

    // A chart by its diagrama_id, or every chart (-1).
    void ventanagrafcet_mostrar(int diagrama);

    // The window shown in front on the chart of that stage alarm, the stage
    // scrolled into view and the transition it waits on picked, its literals
    // beside it, the charts with the keyboard's focus. False, changing
    // nothing, for an alarm that is not a stage's.
    bool ventanagrafcet_ver_alarma(int alarma);

    // The charts larger or smaller by that factor, keeping the point of the
    // scroll area's viewport `en` where it is (its middle by default); or
    // the scale that shows them whole, and keeps doing so as the window
    // changes size, until a zoom; or their own size.
    void ventanagrafcet_zoom(qreal factor, QPoint en = QPoint(-1, -1));
    void ventanagrafcet_ajustar();
    void ventanagrafcet_tamano_real();
    bool ventanagrafcet_ajustada() const { return ajustada; }
    QScrollArea* desplazable() const { return desplazable_; }

    VistaGrafcet* vista() const { return vista_; }
    Cronograma* cronograma() const { return cronograma_; }
    EjeCronograma* eje() const { return eje_; }
    QTextBrowser* detalle() const { return detalle_; }
    QComboBox* selector() const { return selector_; }
    QMenu* menuArchivo() const { return menu_archivo; }
    const HistoriaEscaneos& historia() const { return historia_; }
    // The history starts again (the scan count went back to 0).
    void ventanagrafcet_vaciar_historia();

    // The charts as a PLCopen XML project in the file; the outcome is told
    // through ventanagrafcet_mensaje.
    bool ventanagrafcet_exportar_plcopen(const QString& fichero);

signals:
    // A line for the message log.
    void ventanagrafcet_mensaje(Qt::GlobalColor color, const QString& texto);

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ventanagrafcet_detalle();
    // The size and place of the last time, fitted to the screen.
    void colocar();
    void recordar_geometria() const;
    void crear_menu_ver();
    void nombrar_para_el_teclado(QScrollArea* filas);
    // The rows of charts after a change of the room they have.
    void reordenar();

    QScrollArea* desplazable_;
    bool ajustada = false;
    VistaGrafcet* vista_;
    Cronograma* cronograma_;
    EjeCronograma* eje_;
    QTextBrowser* detalle_;
    QComboBox* selector_;
    QMenu* menu_archivo;
    HistoriaEscaneos& historia_;
    QString texto_detalle;
};

#endif
