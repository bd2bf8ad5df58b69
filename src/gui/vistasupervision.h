#ifndef VISTASUPERVISION_H
#define VISTASUPERVISION_H

#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>

#include <array>
#include <memory>
#include <vector>

#include "estaciones.h"
#include "contadores.h"

class QIcon;

namespace Ui {
class MainWindow;
}

// Any store cell read as a plain int, so that one table can hold readers of
// signals of different enumeration types.
template <auto leer>
int valor()
{
    return static_cast<int>(leer());
}

// The picture ./img/`fichero` as an icon, through the picture cache: every
// picture the panel shows at run time comes from the img folder of the
// working directory, and follows the file on disk.
QIcon icono_img(const char* fichero);

// The animation state of the supervision view: where the tile, the stackers
// and the outfeed pile are. All zero at program start and after a cold
// start. The tiles each station has taken are the core's counts (contadores).
#define VISTA_ANIMACION(X)                                                              \
    X(Xazulejo) X(mov_azulejo) X(cal)                                                   \
    X(APL1) X(APL2) X(APL3) X(APL4) X(APL5) X(APL6)                                     \
    X(Yapilador1) X(Yapilador2) X(Yapilador3) X(Yapilador4) X(Yapilador5) X(Yapilador6) \
    X(PILA1) X(PILA2) X(PILA3) X(PILA4) X(PILA5) X(PILA6)                               \
    X(Xpila1) X(Xpila2) X(Xpila3) X(Xpila4) X(Xpila5) X(Xpila6)

struct EstadoAnimacion
{
#define VISTA_CAMPO(variable) int variable = 0;
    VISTA_ANIMACION(VISTA_CAMPO)
#undef VISTA_CAMPO
};

// The items of the supervision scene that the view moves, shows and hides.
// The scene owns them.
struct ElementosEscena
{
    QGraphicsPixmapItem* img_estructura{};
    QGraphicsTextItem* txt_calidad{};
    QGraphicsPixmapItem* img_azulejo{};
    QGraphicsPixmapItem *img_fc1{}, *img_fc2{}, *img_fc3{}, *img_fc4{}, *img_fc5{}, *img_fc6{},
        *img_fc7{};
    QGraphicsPixmapItem *img_fc11{}, *img_fc12{}, *img_fc13{}, *img_fc14{}, *img_fc15{},
        *img_fc16{}, *img_fc17{};
    QGraphicsPixmapItem *img_fc21{}, *img_fc22{}, *img_fc23{}, *img_fc24{}, *img_fc25{},
        *img_fc26{};
    QGraphicsTextItem *txt_motor1{}, *txt_motor2{};
    QGraphicsTextItem *txt_motor11{}, *txt_motor12{}, *txt_motor13{}, *txt_motor14{},
        *txt_motor15{}, *txt_motor16{};
    QGraphicsPixmapItem *img_ext1{}, *img_ext2{}, *img_ext3{}, *img_ext4{}, *img_ext5{},
        *img_ext6{}, *img_ext7{};
    QGraphicsPixmapItem *img_apilador1{}, *img_apilador2{}, *img_apilador3{}, *img_apilador4{},
        *img_apilador5{}, *img_apilador6{};
    QGraphicsPixmapItem *img_pila_azulejos1{}, *img_pila_azulejos2{}, *img_pila_azulejos3{},
        *img_pila_azulejos4{}, *img_pila_azulejos5{}, *img_pila_azulejos6{};
    QGraphicsPixmapItem* img_pila_azulejosM2{};
};

// The supervision view: the scene in the main window's graphics view, the
// quality inspection's caption and tile, and the per-scan animation of tile,
// stackers, piles, lamps, pushers, motor texts, button faces and counters.
// Every picture comes from ./img through the picture cache.
class VistaSupervision
{
    // Its texts are the main window's, translated in its context.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    explicit VistaSupervision(Ui::MainWindow& formulario);
    ~VistaSupervision();
    VistaSupervision(const VistaSupervision&) = delete;
    VistaSupervision& operator=(const VistaSupervision&) = delete;

    // Builds the scene anew and shows it in the form's graphics view.
    void preparar();
    // A tile reaches the inspection point when the scan has drawn a grade.
    void inspeccion();
    // The view brought in line with the store and the animation state.
    void actualizar();
    // The caption back to "Calidad azulejo: ...", in the program's language.
    void calidad_pendiente();
    // As at program start: the animation state zero, no tile on the band, no
    // pile on the outfeed, the caption pending.
    void reposo();

    // Plant mode came or went: each mode's own pictures are put away, the
    // other's drawn from scratch at the next update.
    void cambio_de_modo();
    // In plant mode, the tiles on the conveyor and the piles on the outfeed
    // as drawn, the farthest along first (the items beyond are hidden; none
    // are made before plant mode first draws).
    const std::vector<QGraphicsPixmapItem*>& azulejos_planta() const { return azulejos_planta_; }
    const std::vector<QGraphicsPixmapItem*>& pilas_planta() const { return pilas_planta_; }

    EstadoAnimacion& estado() { return estado_; }
    const EstadoAnimacion& estado() const { return estado_; }
    const ElementosEscena& elementos() const { return elementos_; }
    QGraphicsScene* escena() const { return escena_.get(); }
    TotalesVista totales() const;

private:
    struct Ultima;
    void tomar_azulejo(int etapa, int etapa_empuje);
    void actualizar_planta();
    void dibujar_planta();

    Ui::MainWindow& ui;
    std::unique_ptr<QGraphicsScene> escena_;
    ElementosEscena elementos_;
    EstadoAnimacion estado_;
    std::unique_ptr<Ultima> ultima;
    std::vector<QGraphicsPixmapItem*> azulejos_planta_, pilas_planta_;
    bool en_planta_ = false;  // the mode the pictures are drawn for
};

#endif
