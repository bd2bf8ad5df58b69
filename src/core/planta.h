#ifndef PLANTA_H
#define PLANTA_H

// The plant model: the machine's physics, so that the line runs by itself.
// At the start of every scan, before the charts are evaluated (as a PLC reads
// its input image), it reads the actuators from the store (motor1, ext1 ...
// ext7, motor11 ... motor16, motor2) as the last scan left them, moves what
// they move, and writes the sensors (sensor_calidad, fc1 ... fc7, fc11 ...
// fc17, fc21 ... fc26):
//
// - tiles arrive on the infeed at a rate, regular or random from a seed,
//   while motor1 runs; they travel with the conveyor, sensor_calidad sees a
//   tile over the inspection point (the grade is the inspection's own draw),
//   each station's switch sees a tile over its lamp, a pusher going out takes
//   the tile in front of it, and a tile nobody takes runs off the end;
// - a stacker whose motor runs goes down to its lower limit, leaves its pile
//   on the outfeed, rests there a while, comes up to its upper limit and
//   rests there as long; should its motor still run, it goes round again;
// - piles ride the outfeed while motor2 runs, the first one stops at the end
//   (fc17) and is taken away after a while.
//
// Distances are the supervision view's (geometria.h), times are scans. With
// the plant off (manual mode, the default) nothing of this runs and the
// input lines are played by hand, as before.
//
// Faults are injected on top of the physics (a line stuck, a limit switch
// late or never there, a tile jammed, the outfeed blocked, a flood of
// tiles), and any input line can be forced, which overrides both until it is
// released. Mode changes, faults and forcings are journaled with their source.

#include <string>
#include <string_view>
#include <vector>

#include "diario.h"

// --- Mode

extern bool planta_encendida;
inline bool planta_activa() { return planta_encendida; }
// Plant mode on or off, journaled (kind "plant") with its source when it
// changes. Off releases every forced line; the faults stay for the next time.
void planta_activar(bool activa, const diario_origen& origen);

// One step of the physics (the scan calls planta_escanear).
void planta_paso();
// Run by the scan first of all: a step, in plant mode only.
inline void planta_escanear()
{
    if (planta_encendida)
        planta_paso();
}

// A cold start: the conveyor and the outfeed empty, every stacker up and
// empty, the figures zero, no fault, nothing forced. The mode and the
// settings stay.
void planta_reiniciar();

// --- Settings, one table: the scenarios' `plant WORD VALUE` and the settings
// file's group [planta], key CLAVE. Values are whole numbers in the setting's
// unit times 10^decimales.

enum planta_ajuste {
    PLANTA_CADENCIA,        // tiles per minute
    PLANTA_LLEGADAS,        // 0 regular, 1 random
    PLANTA_SEMILLA,         // the random arrivals' seed
    PLANTA_VELOCIDAD_CINTA,     // units per scan
    PLANTA_VELOCIDAD_APILADOR,  // units per scan
    PLANTA_ESPERA_ABAJO,        // scans a stacker rests at its lower limit
    PLANTA_VELOCIDAD_SALIDA,    // units per scan
    PLANTA_RETIRADA,            // scans a pile waits at the outfeed's end
    PLANTA_NUM_AJUSTES
};

struct planta_info_ajuste {
    const char* palabra;   // the scenario's word: "rate"
    const char* clave;     // the settings key: "cadencia"
    const char* unidad;    // "tiles per minute"
    int decimales;         // 1: the value counts tenths
    long long minimo, maximo, por_omision;
    const char* const* nombres;  // the words of a choice, by value (nullptr for a number)
};
extern const planta_info_ajuste planta_ajustes[PLANTA_NUM_AJUSTES];

long long planta_ajuste(int ajuste);
// false, changing nothing, for a value out of the setting's range.
bool planta_fijar_ajuste(int ajuste, long long valor);
void planta_ajustes_por_omision();
// The setting of that scenario word or settings key, or -1.
int planta_buscar_ajuste(std::string_view palabra_o_clave);
// A value as written ("0.6", "random"); reading it back gives the same value.
std::string planta_texto_ajuste(int ajuste, long long valor);
// Reads a value; "" and valor set, or what is wrong with it ("'0' is not a
// rate between 0.1 and 600 tiles per minute").
std::string planta_leer_ajuste(int ajuste, std::string_view texto, long long& valor);

// --- Faults

enum planta_tipo_fallo {
    FALLO_FIJO,       // a line stuck ON or OFF
    FALLO_TARDE,      // a line that closes and opens a while after the plant
    FALLO_NUNCA,      // a line that never closes
    FALLO_ATASCO,     // the next tile jams between two switches
    FALLO_SALIDA,     // the outfeed blocked: piles do not move
    FALLO_AVALANCHA,  // tiles arrive as fast as the infeed holds them
    PLANTA_NUM_TIPOS_FALLO
};

struct planta_fallo {
    long long escaneos = 0; // TARDE: the delay
    planta_tipo_fallo tipo = FALLO_FIJO;
    int celda = -1;         // FIJO, TARDE, NUNCA: the input line
    int tramo = 0;          // ATASCO: 1 ... 7, the stretch before fc1 ... fc7
    bool on = false;        // FIJO
};

// Injects a fault (replacing one of the same line, or of the same kind for
// the others). "" or what is wrong with it, changing nothing.
std::string planta_inyectar(const planta_fallo& fallo, const diario_origen& origen);
// Clears the fault of that line (FIJO, TARDE, NUNCA: its celda) or of that
// kind; false when there is none.
bool planta_quitar(const planta_fallo& cual, const diario_origen& origen);
// Clears every fault; how many there were.
int planta_quitar_todos(const diario_origen& origen);
// The active faults: the lines' in the store's order, then a jam, the
// outfeed and a flood.
std::vector<planta_fallo> planta_fallos();
int planta_num_fallos();
// "fc13 never", "sensor_calidad stuck ON", "fc23 late 20", "jam 3",
// "outfeed blocked", "flood": the scenarios' words after `fault`.
std::string planta_texto_fallo(const planta_fallo& fallo);
// The fault as the scenarios' words after `clear` name it: "fc13", "jam".
std::string planta_texto_quitar(const planta_fallo& fallo);

// --- Forcing: an input line held at a value over the plant and its faults.

// In plant mode only: false, changing nothing, with the plant off or for a
// cell that is not an input line. Journaled (kind "force") when it changes
// anything.
bool planta_forzar(int celda, bool on, const diario_origen& origen);
bool planta_liberar(int celda, const diario_origen& origen);
int planta_liberar_todas(const diario_origen& origen);
bool planta_forzada(int celda);
// The forced value (DATOS_ON, DATOS_OFF) and who forced it.
int planta_valor_forzado(int celda);
diario_origen planta_origen_forzado(int celda);

// --- What the plant holds, for the view, the scenarios and the tests.

constexpr int PLANTA_MAX_AZULEJOS = 32;  // the conveyor holds 21 side by side
constexpr int PLANTA_MAX_PILAS = 24;     // the outfeed holds 17 side by side

struct planta_azulejo {
    int x;        // the picture's left edge
    int calidad;  // as the inspection drew it; -1 until past the inspection point
    bool atascado;
};

enum planta_fase_apilador { APILADOR_ARRIBA, APILADOR_BAJANDO, APILADOR_ABAJO, APILADOR_SUBIENDO };

struct planta_apilador {
    int y;        // the stacker picture's y
    planta_fase_apilador fase;
    int espera;   // scans rested at the bottom, or at the top with hecho
    bool hecho;   // up again with its motor still on
    int pila;     // tiles on it
};

struct planta_pila {
    int x;         // the picture's left edge
    int estacion;  // 0 ... 5: the stacker that left it
    int azulejos;
    int cargas;    // piles left on top of each other at one place
    int espera;    // scans at the end
};

struct planta_cifras {
    long long llegados = 0;     // tiles put on the infeed
    long long apilados = 0;     // pushed onto a stacker
    long long descartados = 0;  // pushed off by the discard pusher
    long long salidos = 0;      // run off the end
    long long apilados_en[6] = {};
    long long pilas_descargadas = 0;  // piles left on the outfeed
    long long pilas_retiradas = 0;    // taken away at its end
};

struct planta_estado {
    int num_azulejos = 0;
    planta_azulejo azulejos[PLANTA_MAX_AZULEJOS];  // the farthest along first
    planta_apilador apiladores[6];
    int num_pilas = 0;
    planta_pila pilas[PLANTA_MAX_PILAS];  // the farthest along first
    planta_cifras cifras;
    // Bumped in every step in which a tile, a stacker or a pile moved, came
    // or went, and by every fault and forcing: with the count seen before,
    // a view has nothing new to draw.
    unsigned cambios = 0;
};
const planta_estado& planta();

// The plant's figures as the scenarios compare them: tiles_arrived,
// tiles_on_conveyor, tiles_run_off, tiles_stacked, tiles_discarded,
// piles_unloaded, piles_on_outfeed, piles_taken_away, pile1 ... pile6.
enum { PLANTA_NUM_CIFRAS = 14 };
int planta_buscar_cifra(std::string_view nombre);
const char* planta_nombre_cifra(int cifra);
long long planta_cifra(int cifra);

#endif
