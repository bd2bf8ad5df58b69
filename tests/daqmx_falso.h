#ifndef TESTS_DAQMX_FALSO_H
#define TESTS_DAQMX_FALSO_H

// A scriptable stand-in for the DAQ driver, for testing the process I/O layer
// against port values and failing calls. It serves only the four calls the
// layer makes, so linking proves the layer makes no other.

#include <string>

#include "NIDAQmx.h"

struct DaqFalso {
    // What the driver answers.
    int32 estado_crear_tarea = 0;
    int32 estado_crear_canal = 0;
    int32 estado_leer = 0;
    TaskHandle tarea_nueva = nullptr;
    bool entrega_valor = true;
    uInt32 valor_puerto = 0xFF;
    const char* formato_error = nullptr; // printf format of (code, size); none: no text

    // What the layer asked of it.
    int tareas_creadas = 0;
    std::string nombre_tarea;
    int canales_creados = 0;
    TaskHandle tarea_del_canal = nullptr;
    std::string lineas;
    std::string nombre_canal;
    int32 agrupacion = -1;
    int lecturas = 0;
    TaskHandle tarea_leida = nullptr;
    float64 tiempo_espera = -1;
    const bool32* reservado = nullptr;
};

extern DaqFalso daq_falso;

#endif
