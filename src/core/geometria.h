#ifndef GEOMETRIA_H
#define GEOMETRIA_H

// Where things are on the machine, in the supervision view's scene units
// (one per picture pixel, x to the right along the line, y downwards): one
// table that the view draws from and the plant model moves tiles, stackers
// and piles through, so that a picture reaches a limit switch's lamp on the
// scan in which the plant trips it.

// The limit switches' lamps, the top left corner of each: fc1 ... fc7 (a
// tile in front of stacker 1 ... 6 and at the discard pusher), fc11 ... fc16
// (stacker down), fc17 (pile at the end of the outfeed), fc21 ... fc26
// (stacker up).
struct geometria_punto {
    int x, y;
};
inline constexpr geometria_punto geometria_detectores[7] = {
    {138, 20}, {243, 20}, {383, 20}, {488, 20}, {630, 20}, {735, 20}, {882, 20}};
inline constexpr geometria_punto geometria_finales_abajo[6] = {
    {107, 157}, {212, 157}, {354, 157}, {459, 157}, {600, 157}, {704, 157}};
inline constexpr geometria_punto geometria_fin_salida = {895, 159};
inline constexpr geometria_punto geometria_finales_arriba[6] = {
    {106, 51}, {212, 51}, {353, 50}, {458, 50}, {600, 51}, {704, 51}};

// Every lamp in the store's order of the limit switches (fc1 ... fc7,
// fc11 ... fc17, fc21 ... fc26), 0 ... 19.
inline constexpr int GEOMETRIA_NUM_LAMPARAS = 20;
constexpr geometria_punto geometria_lampara(int i)
{
    return i < 7 ? geometria_detectores[i] : i < 13 ? geometria_finales_abajo[i - 7]
           : i == 13                    ? geometria_fin_salida
                                        : geometria_finales_arriba[i - 14];
}
// A lamp is this many units square; a switch sees what covers its lamp's
// middle.
inline constexpr int GEOMETRIA_LADO_LAMPARA = 10;

// The infeed conveyor: a tile lies at this y; the inspection point is at x 0
// (the tile picture's left edge when the inspection sees it last) and the
// conveyor ends at the machine picture's right edge.
inline constexpr int GEOMETRIA_Y_CINTA = 39;
inline constexpr int GEOMETRIA_X_INSPECCION = 0;
inline constexpr int GEOMETRIA_X_FIN_CINTA = 920;
// The tile picture (azulejo.png) and the pile pictures (pila_azulejos*.png).
inline constexpr int GEOMETRIA_ANCHO_AZULEJO = 47;
inline constexpr int GEOMETRIA_ANCHO_PILA = 50;

// The six stacking stations: the pile's column and the stacker picture's x,
// seven to its right.
inline constexpr int geometria_columnas_pila[6] = {97, 202, 343, 448, 590, 695};
inline constexpr int GEOMETRIA_DESPLAZAMIENTO_APILADOR = 7;

// Stacker and pile heights.
inline constexpr int GEOMETRIA_Y_PILA = 44;              // top of a pile on its stacker
inline constexpr int GEOMETRIA_Y_APILADOR_ARRIBA = 43;   // the stacker's upper rest: travel up ends here
inline constexpr int GEOMETRIA_Y_APILADOR_ABAJO = 167;   // travel down ends here
inline constexpr int GEOMETRIA_ALTURA_AZULEJO = 5;       // the stacker sinks one tile per count
inline constexpr int GEOMETRIA_PILA_LLENA = 10;          // the highest count a pile picture shows

// The outfeed: a full pile rides it at this y, from its stacker's column to
// this x, where fc17 sees it (the view's own animation stops once past it).
inline constexpr int GEOMETRIA_Y_PILA_EVACUACION = 119;
inline constexpr int GEOMETRIA_X_FIN_EVACUACION = 848;

// Where along the line fc1 ... fc7 (0 ... 6) see a tile: the middle of the lamp.
constexpr int geometria_x_detector(int estacion)
{
    return geometria_detectores[estacion].x + GEOMETRIA_LADO_LAMPARA / 2;
}

#endif
