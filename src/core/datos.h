#ifndef DATOS_H
#define DATOS_H

#include <cstring>
#include <string>

// Signal store of the machine: one cell per signal, pile counter and stage
// register, each with a read (datos_consultar_) and a write (datos_almacenar_)
// function. Every other module talks to the others only through here.
//
// Two-valued signals use an inverted sense: the active (ON) enumerator is 0
// and the inactive (OFF) one is 1. Never test a signal as a truth value;
// compare it with its enumerators.

// Tile quality: the one signal with four values.
enum calidad { CALIDAD_1 = 0, CALIDAD_2 = 1, CALIDAD_3 = 2, DESCARTE = 3 };

// Two-valued signals, one row each: X(signal, value 0, value 1, initial value).
// The signal's name is also the name of its enumeration type.

// Quality sensor at the inspection point.
#define DATOS_SENSOR(X) \
    X(sensor_calidad, SENSOR_ON, SENSOR_OFF, SENSOR_OFF)

// Operator commands.
#define DATOS_ORDENES(X)                     \
    X(marcha, MARCHA_ON, MARCHA_OFF, MARCHA_OFF) \
    X(paro, PARO_ON, PARO_OFF, PARO_ON)          \
    X(modo, AUTO, MANU, AUTO)

// Limit switches: fc1-fc6 tile in front of stacker 1-6, fc7 tile at the
// discard pusher; fc11-fc16 stacker 1-6 down, fc17 pile at the end of the
// outfeed conveyor; fc21-fc26 stacker 1-6 up (their rest position, so ON).
#define DATOS_FINALES_CARRERA(X)     \
    X(fc1, FC1_ON, FC1_OFF, FC1_OFF)     \
    X(fc2, FC2_ON, FC2_OFF, FC2_OFF)     \
    X(fc3, FC3_ON, FC3_OFF, FC3_OFF)     \
    X(fc4, FC4_ON, FC4_OFF, FC4_OFF)     \
    X(fc5, FC5_ON, FC5_OFF, FC5_OFF)     \
    X(fc6, FC6_ON, FC6_OFF, FC6_OFF)     \
    X(fc7, FC7_ON, FC7_OFF, FC7_OFF)     \
    X(fc11, FC11_ON, FC11_OFF, FC11_OFF) \
    X(fc12, FC12_ON, FC12_OFF, FC12_OFF) \
    X(fc13, FC13_ON, FC13_OFF, FC13_OFF) \
    X(fc14, FC14_ON, FC14_OFF, FC14_OFF) \
    X(fc15, FC15_ON, FC15_OFF, FC15_OFF) \
    X(fc16, FC16_ON, FC16_OFF, FC16_OFF) \
    X(fc17, FC17_ON, FC17_OFF, FC17_OFF) \
    X(fc21, FC21_ON, FC21_OFF, FC21_ON)  \
    X(fc22, FC22_ON, FC22_OFF, FC22_ON)  \
    X(fc23, FC23_ON, FC23_OFF, FC23_ON)  \
    X(fc24, FC24_ON, FC24_OFF, FC24_ON)  \
    X(fc25, FC25_ON, FC25_OFF, FC25_ON)  \
    X(fc26, FC26_ON, FC26_OFF, FC26_ON)

// Motors: infeed conveyor, outfeed conveyor, stackers 1-6.
#define DATOS_MOTORES(X)                     \
    X(motor1, M1_ON, M1_OFF, M1_OFF)         \
    X(motor2, M2_ON, M2_OFF, M2_OFF)         \
    X(motor11, M11_ON, M11_OFF, M11_OFF)     \
    X(motor12, M12_ON, M12_OFF, M12_OFF)     \
    X(motor13, M13_ON, M13_OFF, M13_OFF)     \
    X(motor14, M14_ON, M14_OFF, M14_OFF)     \
    X(motor15, M15_ON, M15_OFF, M15_OFF)     \
    X(motor16, M16_ON, M16_OFF, M16_OFF)

// Pushers: ext1-ext6 into stacker 1-6, ext7 the discard pusher.
#define DATOS_EMPUJADORES(X)              \
    X(ext1, EXT1_ON, EXT1_OFF, EXT1_OFF)  \
    X(ext2, EXT2_ON, EXT2_OFF, EXT2_OFF)  \
    X(ext3, EXT3_ON, EXT3_OFF, EXT3_OFF)  \
    X(ext4, EXT4_ON, EXT4_OFF, EXT4_OFF)  \
    X(ext5, EXT5_ON, EXT5_OFF, EXT5_OFF)  \
    X(ext6, EXT6_ON, EXT6_OFF, EXT6_OFF)  \
    X(ext7, EXT7_ON, EXT7_OFF, EXT7_OFF)

// Every two-valued signal, in the store's order.
#define DATOS_BINARIAS(X)     \
    DATOS_SENSOR(X)           \
    DATOS_ORDENES(X)          \
    DATOS_FINALES_CARRERA(X)  \
    DATOS_MOTORES(X)          \
    DATOS_EMPUJADORES(X)

// Pile counters of stackers 1-6 (0 ... 10).
#define DATOS_CONTADORES(X) X(cnt1) X(cnt2) X(cnt3) X(cnt4) X(cnt5) X(cnt6)

// Stage registers: the number of each chart's active stage.
#define DATOS_REGISTROS(X)                                                   \
    X(etapa_M1) X(etapa_APL1) X(etapa_APL2) X(etapa_APL3) X(etapa_APL4)      \
    X(etapa_APL5) X(etapa_APL6) X(etapa_DESCARTE) X(etapa_M2)

// The two values of every two-valued signal, for code that walks signals of
// several types as plain numbers.
enum { DATOS_ON = 0, DATOS_OFF = 1 };

#define DATOS_ENUMERACION(senal, valor0, valor1, inicial) \
    enum senal { valor0 = DATOS_ON, valor1 = DATOS_OFF };
DATOS_BINARIAS(DATOS_ENUMERACION)
#undef DATOS_ENUMERACION

calidad datos_consultar_calidad();
void datos_almacenar_calidad(calidad val);

#define DATOS_ACCESO_ENUMERADO(senal, valor0, valor1, inicial) \
    senal datos_consultar_##senal();                           \
    void datos_almacenar_##senal(senal val);
DATOS_BINARIAS(DATOS_ACCESO_ENUMERADO)
#undef DATOS_ACCESO_ENUMERADO

#define DATOS_ACCESO_ENTERO(celda)  \
    int datos_consultar_##celda();  \
    void datos_almacenar_##celda(int valor);
DATOS_CONTADORES(DATOS_ACCESO_ENTERO)
DATOS_REGISTROS(DATOS_ACCESO_ENTERO)
#undef DATOS_ACCESO_ENTERO

// ---------------------------------------------------------------------------
// The store as a table: every cell by number, in the store's order (the 39
// two-valued signals, calidad, the pile counters, the stage registers), for
// code that walks cells by name or reads them as plain numbers: the chart
// tables, traces, scenarios and servers.

#define DATOS_CELDA_BINARIA(senal, valor0, valor1, inicial) CELDA_##senal,
#define DATOS_CELDA_ENTERA(celda) CELDA_##celda,
enum datos_celda {
    DATOS_BINARIAS(DATOS_CELDA_BINARIA)
    CELDA_calidad,
    DATOS_CONTADORES(DATOS_CELDA_ENTERA)
    DATOS_REGISTROS(DATOS_CELDA_ENTERA)
    DATOS_NUM_CELDAS
};
#undef DATOS_CELDA_BINARIA
#undef DATOS_CELDA_ENTERA

enum { DATOS_NUM_BINARIAS = CELDA_calidad };
static_assert(DATOS_NUM_BINARIAS == 39 && DATOS_NUM_CELDAS == 55, "39 signals, 55 cells");

// What a cell is on the machine.
enum datos_familia {
    FAMILIA_SENSOR,           // quality sensor at the inspection point
    FAMILIA_ORDEN,            // operator command
    FAMILIA_FINAL_CARRERA,    // limit switch
    FAMILIA_MOTOR,
    FAMILIA_EMPUJADOR,        // pusher
    FAMILIA_CALIDAD,          // grade of the tile last inspected
    FAMILIA_CONTADOR,         // pile counter
    FAMILIA_REGISTRO,         // stage register of a chart
};

struct datos_info_celda {
    const char* nombre;
    datos_familia familia;
    // Enumerator names by value (two for a signal, four for calidad); none
    // for the counters and registers.
    int num_valores;
    const char* valores[4];
};

extern const datos_info_celda datos_celdas[DATOS_NUM_CELDAS];
// Every cell itself, an int-sized enumeration or an int, in datos_celda
// order: read and written as its number without a call, since the chart loop,
// the scan's sample and the views read cells by number on every scan. Apart
// from the descriptions, so that those reads touch a few cache lines.
extern void* const datos_direcciones[DATOS_NUM_CELDAS];

inline bool datos_es_binaria(int celda) { return celda >= 0 && celda < DATOS_NUM_BINARIAS; }
inline int datos_consultar(int celda)
{
    int valor;
    std::memcpy(&valor, datos_direcciones[celda], sizeof valor);
    return valor;
}
// Every write to the store, through any of its functions, counts one: with
// the count seen before, no cell has been written since. Those who read the
// whole store at every scan (the scan's sample, the view, the DAQ card
// panel) skip the reading at rest. The count wraps.
extern unsigned datos_num_escrituras;

// Marks the functions that every scan runs, at rest too. GCC and Clang put
// such functions side by side in the program: after 100 ms of sleep every
// code page and cache line a scan touches is cold, and gathered they are few.
#if defined(__GNUC__)
#define ZIRAL_CALIENTE [[gnu::hot]]
#else
#define ZIRAL_CALIENTE
#endif
inline unsigned datos_escrituras() { return datos_num_escrituras; }

// The value must be one the cell's type holds (0 or 1 for a signal, 0 ... 3
// for calidad).
inline void datos_almacenar(int celda, int valor)
{
    std::memcpy(datos_direcciones[celda], &valor, sizeof valor);
    ++datos_num_escrituras;
}

// The cell of that name, or -1.
int datos_buscar_celda(const char* nombre);
// The value of one of the cell's enumerator names, or -1 when it has none of
// that name.
int datos_buscar_valor(int celda, const char* nombre);
// The enumerator name of a value of the cell, or nullptr where it has none
// (counters, registers, a number out of range).
const char* datos_nombre_valor(int celda, int valor);
// A value of the cell as the program writes it everywhere: its enumerator
// name, or else the number ("FC1_ON", "CALIDAD_2", "7").
std::string datos_texto_valor(int celda, int valor);

// Start-up values: commands, sensor, limit switches, motors, pile counters,
// pushers. Leaves calidad and the stage registers alone (they start at 0).
void datos_inicializar();

#endif
