#pragma once

#include "geometria.h"

// The picture set of ziral: every file of img/, its pixel size, and the
// drawing that makes it. The drawing program walks this table to write the
// files and img/img.qrc; the picture tests walk it to check them.
//
// X(file name, width, height, drawing function, variant)
#define ZIRAL_IMAGENES(X)                                        \
    X("NI-DAQmx.png", 300, 300, dibujarFotoTarjeta, 0)           \
    X("Ni USB-6008.png", 330, 337, dibujarPlanoTarjeta, 0)       \
    X("ziral2.0_.png", 200, 109, dibujarLogo, 0)                 \
    X("ziral2.0_ico.png", 1016, 806, dibujarLogo, 0)             \
    X("ziral2.0_ventana.png", 256, 256, dibujarLogo, 0)          \
    X("apilador.png", 33, 19, dibujarApilador, 0)                \
    X("azulejo.png", 47, 5, dibujarPila, 1)                      \
    X("blackground.jpg", 1600, 1200, dibujarFondo, 0)            \
    X("button_green.png", 128, 128, dibujarPulsador, 0)          \
    X("button_green2.png", 128, 128, dibujarPulsador, 1)         \
    X("button_red.png", 128, 128, dibujarPulsador, 2)            \
    X("button_red2.png", 128, 121, dibujarPulsador, 3)           \
    X("estructura.png", 765, 216, dibujarEstructura, 0)          \
    X("ext_OFF.png", 16, 12, dibujarEmpujador, 0)                \
    X("ext_ON.png", 16, 21, dibujarEmpujador, 1)                 \
    X("fc_OFF.png", 10, 10, dibujarLampara, 0)                   \
    X("fc_ON.png", 10, 10, dibujarLampara, 1)                    \
    X("icon_configuracion.png", 40, 40, dibujarIconoEngranajes, 0) \
    X("icon_exit.png", 64, 64, dibujarIconoSalir, 0)             \
    X("icon_grafcet.png", 64, 64, dibujarIconoGrafcet, 0)        \
    X("icon_info.png", 64, 64, dibujarIconoInfo, 0)              \
    X("icon_planta.png", 64, 64, dibujarIconoPlanta, 0)          \
    X("icon_produccion.png", 64, 64, dibujarIconoProduccion, 0)  \
    X("icon_settings.png", 64, 64, dibujarIconoHerramientas, 0)  \
    X("icon_start.png", 64, 64, dibujarIconoStart, 0)            \
    X("icon_stop.png", 64, 64, dibujarIconoStop, 0)              \
    X("led_gris.png", 50, 50, dibujarPiloto, 0)                  \
    X("led_rojo.png", 50, 50, dibujarPiloto, 1)                  \
    X("led_verde.png", 50, 50, dibujarPiloto, 2)                 \
    X("maquina.png", 920, 217, dibujarMaquina, 0)                \
    X("pila_azulejos1.png", 50, 50, dibujarPila, 1)              \
    X("pila_azulejos2.png", 50, 50, dibujarPila, 2)              \
    X("pila_azulejos3.png", 50, 50, dibujarPila, 3)              \
    X("pila_azulejos4.png", 50, 50, dibujarPila, 4)              \
    X("pila_azulejos5.png", 50, 50, dibujarPila, 5)              \
    X("pila_azulejos6.png", 50, 50, dibujarPila, 6)              \
    X("pila_azulejos7.png", 50, 50, dibujarPila, 7)              \
    X("pila_azulejos8.png", 50, 50, dibujarPila, 8)              \
    X("pila_azulejos9.png", 50, 50, dibujarPila, 9)              \
    X("pila_azulejos10.png", 50, 50, dibujarPila, 10)            \
    X("selector_0.png", 327, 327, dibujarSelector, 0)            \
    X("selector_1.png", 327, 327, dibujarSelector, 1)

// Where the moving parts stand on the machine drawing, in the machine
// picture's pixels (the supervision scene's units). maquina.png is drawn
// to these, and the composed views place the parts at them.
// The machine's geometry is the core's table (geometria.h), which the view
// and the plant model read too.
namespace planta {

using Punto = geometria_punto;

// Left edge of each stacker's pile column; the stacker stands 7 to the right.
inline constexpr const auto& columnas = geometria_columnas_pila;
inline constexpr int anchoPila = 47;
inline constexpr int desplazamientoApilador = GEOMETRIA_DESPLAZAMIENTO_APILADOR;
inline constexpr int yApiladorArriba = GEOMETRIA_Y_APILADOR_ARRIBA;
inline constexpr int yApiladorAbajo = GEOMETRIA_Y_APILADOR_ABAJO;
inline constexpr int yPila = GEOMETRIA_Y_PILA;
inline constexpr int yPilaSalida = GEOMETRIA_Y_PILA_EVACUACION;

// The infeed conveyor's band, rows yBanda .. yBanda + altoBanda - 1.
inline constexpr int yBanda = GEOMETRIA_Y_CINTA;
inline constexpr int altoBanda = 5;

// Pushers of the six stackers and of the discard, mounted at y = 22.
inline constexpr int empujadores[7] = {112, 217, 358, 463, 604, 709, 857};
inline constexpr int yEmpujador = 22;

// Lamps of the limit switches (10 x 10), each on its sensor head.
inline constexpr const auto& sensoresAzulejo = geometria_detectores;
inline constexpr const auto& limitesAbajo = geometria_finales_abajo;
inline constexpr Punto finSalida = geometria_fin_salida;
inline constexpr const auto& limitesArriba = geometria_finales_arriba;
inline constexpr int ladoLampara = GEOMETRIA_LADO_LAMPARA;

// The pillar picture's place on the machine drawing.
inline constexpr int xEstructura = 41;

} // namespace planta
