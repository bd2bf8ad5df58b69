/*
 * Declares the C types and calls with which a program drives DAQ tasks: create a task, add analog
 * or digital channels to it, start it, read or write one scalar at a time, and stop it. Each call
 * returns an int32 status, and results come back through pointer parameters. The C linkage block
 * lets C and C++ callers link to the same unmangled names.
 */
#ifndef NIDAQMX_H
#define NIDAQMX_H

/* The part of the NI-DAQmx ANSI C interface that ziral uses. */

#include <stdint.h>

typedef int32_t int32;
typedef uint32_t uInt32;
typedef double float64;
/* Four bytes wide, unlike C++ bool, so a bool cannot stand in where a bool32 pointer is expected. */
typedef uInt32 bool32;
typedef void* TaskHandle;

/* Passed as lineGrouping: the lines named in one call form a single channel, which suits the
   scalar U32 calls below. */
#define DAQmx_Val_ChanForAllLines 1

#ifdef __cplusplus
extern "C" {
#endif

int32 DAQmxCreateTask(const char taskName[], TaskHandle* taskHandle);
int32 DAQmxCreateAIVoltageChan(TaskHandle taskHandle, const char physicalChannel[],
                               const char nameToAssignToChannel[], int32 terminalConfig,
                               float64 minVal, float64 maxVal, int32 units,
                               const char customScaleName[]);
int32 DAQmxCreateAOVoltageChan(TaskHandle taskHandle, const char physicalChannel[],
                               const char nameToAssignToChannel[], float64 minVal,
                               float64 maxVal, int32 units, const char customScaleName[]);
int32 DAQmxCreateDIChan(TaskHandle taskHandle, const char lines[],
                        const char nameToAssignToLines[], int32 lineGrouping);
int32 DAQmxCreateDOChan(TaskHandle taskHandle, const char lines[],
                        const char nameToAssignToLines[], int32 lineGrouping);
int32 DAQmxGetErrorString(int32 errorCode, char errorString[], uInt32 bufferSize);
int32 DAQmxStartTask(TaskHandle taskHandle);
int32 DAQmxStopTask(TaskHandle taskHandle);
int32 DAQmxReadAnalogScalarF64(TaskHandle taskHandle, float64 timeout, float64* value,
                               bool32* reserved);
int32 DAQmxWriteAnalogScalarF64(TaskHandle taskHandle, bool32 autoStart, float64 timeout,
                                float64 value, bool32* reserved);
int32 DAQmxReadDigitalScalarU32(TaskHandle taskHandle, float64 timeout, uInt32* value,
                                bool32* reserved);
int32 DAQmxWriteDigitalScalarU32(TaskHandle taskHandle, bool32 autoStart, float64 timeout,
                                 uInt32 value, bool32* reserved);

#ifdef __cplusplus
}
#endif

#endif
