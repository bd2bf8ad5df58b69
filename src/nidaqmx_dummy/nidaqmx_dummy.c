/* Stand-in for the NI-DAQmx driver: every call succeeds, delivers no data and
 * writes through none of its out-parameters. */

#include "NIDAQmx.h"

/* The handle behind taskHandle keeps the value it had before the call, so a caller that passes it
   on must have initialised it; success here does not mean that a handle was produced. */
int32 DAQmxCreateTask(const char taskName[], TaskHandle* taskHandle)
{
    (void)taskName; (void)taskHandle;
    /* Zero is NI-DAQmx's success status; negative values are errors and positive ones warnings. */
    return 0;
}

/* The casts to void mark the parameters as deliberately unused. The range and units are not
   checked, so minVal above maxVal succeeds too. */
int32 DAQmxCreateAIVoltageChan(TaskHandle taskHandle, const char physicalChannel[],
                               const char nameToAssignToChannel[], int32 terminalConfig,
                               float64 minVal, float64 maxVal, int32 units,
                               const char customScaleName[])
{
    (void)taskHandle; (void)physicalChannel; (void)nameToAssignToChannel;
    (void)terminalConfig; (void)minVal; (void)maxVal; (void)units; (void)customScaleName;
    return 0;
}

int32 DAQmxCreateAOVoltageChan(TaskHandle taskHandle, const char physicalChannel[],
                               const char nameToAssignToChannel[], float64 minVal,
                               float64 maxVal, int32 units, const char customScaleName[])
{
    (void)taskHandle; (void)physicalChannel; (void)nameToAssignToChannel;
    (void)minVal; (void)maxVal; (void)units; (void)customScaleName;
    return 0;
}

int32 DAQmxCreateDIChan(TaskHandle taskHandle, const char lines[],
                        const char nameToAssignToLines[], int32 lineGrouping)
{
    (void)taskHandle; (void)lines; (void)nameToAssignToLines; (void)lineGrouping;
    return 0;
}

int32 DAQmxCreateDOChan(TaskHandle taskHandle, const char lines[],
                        const char nameToAssignToLines[], int32 lineGrouping)
{
    (void)taskHandle; (void)lines; (void)nameToAssignToLines; (void)lineGrouping;
    return 0;
}

/* The buffer is not even terminated, so a caller that prints it must have put a valid string there
   first. */
int32 DAQmxGetErrorString(int32 errorCode, char errorString[], uInt32 bufferSize)
{
    (void)errorCode; (void)errorString; (void)bufferSize;
    return 0;
}

/* No running state is kept: starting twice, or stopping a task that was not started, gives the
   same 0. */
int32 DAQmxStartTask(TaskHandle taskHandle)
{
    (void)taskHandle;
    return 0;
}

int32 DAQmxStopTask(TaskHandle taskHandle)
{
    (void)taskHandle;
    return 0;
}

/* The caller's variable keeps its earlier content: if it held 2.5 before the call, it holds 2.5
   after it. */
int32 DAQmxReadAnalogScalarF64(TaskHandle taskHandle, float64 timeout, float64* value,
                               bool32* reserved)
{
    (void)taskHandle; (void)timeout; (void)value; (void)reserved;
    return 0;
}

int32 DAQmxWriteAnalogScalarF64(TaskHandle taskHandle, bool32 autoStart, float64 timeout,
                                float64 value, bool32* reserved)
{
    (void)taskHandle; (void)autoStart; (void)timeout; (void)value; (void)reserved;
    return 0;
}

/* As with the analog read, the bits the caller sees are those it stored beforehand. */
int32 DAQmxReadDigitalScalarU32(TaskHandle taskHandle, float64 timeout, uInt32* value,
                                bool32* reserved)
{
    (void)taskHandle; (void)timeout; (void)value; (void)reserved;
    return 0;
}

/* The value is dropped, so a later digital read does not give it back. */
int32 DAQmxWriteDigitalScalarU32(TaskHandle taskHandle, bool32 autoStart, float64 timeout,
                                 uInt32 value, bool32* reserved)
{
    (void)taskHandle; (void)autoStart; (void)timeout; (void)value; (void)reserved;
    return 0;
}
