#include "proceso.h"

#include <cstdio>
#include <cstdlib>

TaskHandle overflow_sensor_task;

static bool lectura_fallida;

// Call sites reported by proceso_error.
static const int LINEA_CREAR_TAREA = 55;
static const int LINEA_CREAR_CANAL = 59;
static const int LINEA_LEER = 70;

// fc1 sits on line 4 of port 0.
static const uInt32 MASCARA_FC1 = 0x10;

void proceso_inicializar()
{
    int32 daq_error;

    daq_error = DAQmxCreateTask("overflow task", &overflow_sensor_task);
    proceso_error(daq_error, LINEA_CREAR_TAREA);

    daq_error = DAQmxCreateDIChan(overflow_sensor_task, "Dev1/ port0", "",
                                  DAQmx_Val_ChanForAllLines);
    proceso_error(daq_error, LINEA_CREAR_CANAL);
}

fc1 proceso_leer_fc1()
{
    int32 daq_error;
    // All lines high, the inactive level, in case the driver delivers nothing.
    uInt32 data = 0xFFFFFFFF;

    daq_error = DAQmxReadDigitalScalarU32(overflow_sensor_task, 0.1, &data, nullptr);
    lectura_fallida = daq_error != 0;
    proceso_error(daq_error, LINEA_LEER);

    // A low line is an actuated switch, the same sense as the store's ON = 0.
    if ((data & MASCARA_FC1) == 0) {
        datos_almacenar_fc1(FC1_ON);
        return FC1_ON;
    }
    datos_almacenar_fc1(FC1_OFF);
    return FC1_OFF;
}

void proceso_error(int32 codigo_error, int linea)
{
    if (codigo_error == 0)
        return;

    char buff[1000] = "";
    char msg[2000];

    DAQmxGetErrorString(codigo_error, buff, sizeof buff);
    buff[sizeof buff - 1] = '\0';

    // The accented letters are single Latin-1 bytes.
    snprintf(msg, sizeof msg, "Error llamando a la biblioteca NiDAX\nL\xEDnea: %d\nRaz\xF3n: %s\n",
             linea, buff);
    puts(msg);
    exit(1);
}

bool proceso_lectura_fallida() { return lectura_fallida; }
