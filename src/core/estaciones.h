#ifndef ESTACIONES_H
#define ESTACIONES_H

// The stages at which each station of the machine does what the supervision
// view draws, read from the chart tables rather than typed again: the push
// that takes the tile, the stacker's travel down and up, and the outfeed
// conveyor's stage that carries the station's pile.

enum { ESTACIONES_APILADORES = 6 };

struct estacion_etapas
{
    int empuje;      // the stage whose entry puts the station's pusher out
    int bajada;      // left when the lower limit switch arrives (stackers)
    int subida;      // left when the upper limit switch arrives (stackers)
    int evacuacion;  // M2's stage while the outfeed carries this pile (stackers)
};

// Stacker 1 ... 6 by index 0 ... 5.
const estacion_etapas& estacion_apilador(int indice);
// The discard pusher: only its push stage is set; the others are -1.
const estacion_etapas& estacion_descarte();
// M2's initial stage: the outfeed conveyor stopped, waiting for a pile.
int estacion_salida_parada();

#endif
