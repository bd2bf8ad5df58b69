/*
 * Answers the driver calls from one global record: the task, channel and read calls count
 * themselves, keep their arguments and return the status scripted for them. Counters only grow
 * here, so a test that wants fresh ones has to reset daq_falso itself.
 */
#include "daqmx_falso.h"

#include <cstdio>

DaqFalso daq_falso;

int32 DAQmxCreateTask(const char taskName[], TaskHandle* taskHandle)
{
    ++daq_falso.tareas_creadas;
    daq_falso.nombre_tarea = taskName;
    *taskHandle = daq_falso.tarea_nueva;
    return daq_falso.estado_crear_tarea;
}

int32 DAQmxCreateDIChan(TaskHandle taskHandle, const char lines[], const char nameToAssignToLines[],
                        int32 lineGrouping)
{
    ++daq_falso.canales_creados;
    daq_falso.tarea_del_canal = taskHandle;
    daq_falso.lineas = lines;
    daq_falso.nombre_canal = nameToAssignToLines;
    daq_falso.agrupacion = lineGrouping;
    return daq_falso.estado_crear_canal;
}

int32 DAQmxReadDigitalScalarU32(TaskHandle taskHandle, float64 timeout, uInt32* value,
                                bool32* reserved)
{
    ++daq_falso.lecturas;
    daq_falso.tarea_leida = taskHandle;
    daq_falso.tiempo_espera = timeout;
    daq_falso.reservado = reserved;
    // When false, the caller's variable keeps its old value, as if the read had delivered nothing.
    if (daq_falso.entrega_valor)
        *value = daq_falso.valor_puerto;
    return daq_falso.estado_leer;
}

int32 DAQmxGetErrorString(int32 errorCode, char errorString[], uInt32 bufferSize)
{
    // Without a format the caller's buffer stays untouched.
    if (daq_falso.formato_error)
        snprintf(errorString, bufferSize, daq_falso.formato_error, int(errorCode),
                 unsigned(bufferSize));
    return 0;
}
