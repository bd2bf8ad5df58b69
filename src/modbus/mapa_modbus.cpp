/*
 * Ties store cells to Modbus addresses through constant tables in which an entry's index is its
 * address. For reads, mapa_tomar_instantanea copies cells, totals, state and alarms into a
 * snapshot, and mapa_lectura_valida tells which address ranges may be asked for. Writes go through
 * mapa_almacenar_bobina into a store cell or through mapa_escribir_actuadores to the controller,
 * once the caller has accepted them. The name functions use the same tables, so names and values
 * stay in step.
 */
#include "mapa_modbus.h"

#include <iterator>

#include "controlador.h"
#include "datos.h"
#include "estados.h"

namespace {

struct Binaria
{
    const char* nombre;
    int (*consultar)();
    void (*almacenar)(int valor);
};

struct Registro
{
    const char* nombre;
    int (*consultar)();
};

// The list macros pass four arguments; only the signal's name is used, as text and to build its
// accessors. The lambdas capture nothing, so they convert to plain function pointers, and they
// hide each signal's own enum behind int.
#define MAPA_BINARIA(senal, valor0, valor1, inicial)                             \
    {#senal, []() -> int { return datos_consultar_##senal(); },                  \
     [](int valor) { datos_almacenar_##senal(static_cast<senal>(valor)); }},

// The order of the DATOS lists fixes the addresses: a signal inserted in the middle moves those
// after it for every client. The assertions below catch a changed count, not a changed order.
const Binaria kEntradas[] = {DATOS_BINARIAS(MAPA_BINARIA)};
const Binaria kBobinas[] = {DATOS_SENSOR(MAPA_BINARIA) DATOS_FINALES_CARRERA(MAPA_BINARIA)};
#undef MAPA_BINARIA

#define MAPA_REGISTRO(celda) {#celda, datos_consultar_##celda},
// calidad goes through a lambda to have its value converted to int; the other accessors are stored
// directly as pointers.
const Registro kRegistros[] = {
    {"calidad", []() -> int { return datos_consultar_calidad(); }},
    DATOS_CONTADORES(MAPA_REGISTRO) DATOS_REGISTROS(MAPA_REGISTRO)};
#undef MAPA_REGISTRO

// In the order in which mapa_tomar_instantanea fills vista; the scan counter takes two entries,
// one per word.
const char* const kRegistrosVista[] = {"PRIMERA", "SEGUNDA", "TERCERA", "DESCARTE", "TOTAL",
                                       "scans", "scans", "state", "state cause", "mode"};

static_assert(std::size(kEntradas) == MAPA_ENTRADAS, "39 two-valued signals");
static_assert(std::size(kBobinas) == MAPA_BOBINAS, "the sensor and 20 limit switches");
static_assert(std::size(kRegistros) == MAPA_REGISTROS_ALMACEN, "16 store registers");
static_assert(std::size(kRegistrosVista) == MAPA_REGISTROS - MAPA_REGISTROS_ALMACEN,
              "5 totals, the two words of the scan counter, the state, its cause and the mode");

// Registers are 16 bits wide: larger totals wrap.
uint16_t palabra(int valor)
{
    // Going through unsigned gives negatives a defined result too: -1 becomes 65535, and 65541
    // becomes 5.
    return static_cast<uint16_t>(static_cast<unsigned>(valor) & 0xFFFFu);
}

} // namespace

// Fills every field of foto in place, so the snapshot is consistent only once this returns and if
// the store does not change meanwhile.
void mapa_tomar_instantanea(InstantaneaModbus& foto, const TotalesVista& totales,
                            uint32_t scans, bool escritura_permitida)
{
    for (int i = 0; i < MAPA_ENTRADAS; ++i)
        foto.entradas[i] = kEntradas[i].consultar() == DATOS_ON;
    for (int i = 0; i < MAPA_BOBINAS; ++i)
        foto.bobinas[i] = kBobinas[i].consultar() == DATOS_ON;
    for (int i = 0; i < MAPA_REGISTROS_ALMACEN; ++i)
        foto.registros[i] = palabra(kRegistros[i].consultar());
    // vista[0] is input register 16, the first after the store's own.
    uint16_t* vista = foto.registros + MAPA_REGISTROS_ALMACEN;
    vista[0] = palabra(totales.primera);
    vista[1] = palabra(totales.segunda);
    vista[2] = palabra(totales.tercera);
    vista[3] = palabra(totales.descarte);
    vista[4] = palabra(totales.total);
    // Low word first: 70000 scans give 4464 here and 1 in the next register, and a client rebuilds
    // 1 * 65536 + 4464.
    vista[5] = static_cast<uint16_t>(scans & 0xFFFFu);
    vista[6] = static_cast<uint16_t>(scans >> 16);
    const estado_actual& e = estados();
    vista[7] = static_cast<uint16_t>(estados_packml(e.estado));
    vista[8] = static_cast<uint16_t>(e.causa);
    vista[9] = e.automatico ? 1 : 3;
    for (int i = 0; i < ALARMAS_NUM; ++i) {
        foto.alarmas_activas[i] = alarmas_activa(i);
        foto.alarmas_sin_reconocer[i] = alarmas_sin_reconocer(i);
    }
    foto.alarmas_num_sin_reconocer = palabra(alarmas_num_sin_reconocer());
    for (int i = 0; i < MAPA_ACTUADORES; ++i)
        foto.actuadores[i] = datos_consultar(mapa_celda_actuador(i)) == DATOS_ON;
    for (int i = 0; i < MAPA_SENSORES; ++i)
        foto.sensores[i] = datos_consultar(mapa_celda_sensor(i)) == DATOS_ON;
    foto.escritura_permitida = escritura_permitida;
    foto.controlador_externo = controlador_externo();
}

int mapa_celda_actuador(int i)
{
    return i >= 0 && i < MAPA_ACTUADORES ? CELDA_motor1 + i : -1;
}

// Sensor 0 is sensor_calidad and the rest count on from fc1, so i = 20 is CELDA_fc1 + 19, the last
// limit switch. This needs the limit switches' cells to be consecutive in the store.
int mapa_celda_sensor(int i)
{
    if (i < 0 || i >= MAPA_SENSORES)
        return -1;
    return i == 0 ? CELDA_sensor_calidad : CELDA_fc1 + i - 1;
}

namespace {

// The end is exclusive: in the sensor block, 3 items from 118 end at 121 and fit, while 3 from 119
// do not.
bool dentro(int direccion, int cantidad, int inicio, int tamano)
{
    return direccion >= inicio && direccion + cantidad <= inicio + tamano;
}

} // namespace

bool mapa_lectura_valida(int funcion, int tabla, int direccion, int cantidad)
{
    // A range must fit one block whole. With a tabla of 39, two discrete inputs from 38 are
    // refused, although libmodbus's larger table has room for address 39.
    if (dentro(direccion, cantidad, 0, tabla))
        return true;
    if (funcion == 1)
        return dentro(direccion, cantidad, MAPA_EXTERNO, MAPA_ACTUADORES);
    if (funcion == 2)
        return dentro(direccion, cantidad, MAPA_EXTERNO, MAPA_SENSORES) ||
               dentro(direccion, cantidad, MAPA_ALARMAS_ACTIVAS, ALARMAS_NUM) ||
               dentro(direccion, cantidad, MAPA_ALARMAS_SIN_RECONOCER, ALARMAS_NUM);
    if (funcion == 4)
        return dentro(direccion, cantidad, MAPA_REGISTRO_ALARMAS, 1);
    return false;
}

// Both blocks give the same index, 1003 and 1103 alike 3, so a caller that needs to know which
// block it was must look at the address.
int mapa_alarma_de_entrada(int direccion)
{
    if (dentro(direccion, 1, MAPA_ALARMAS_ACTIVAS, ALARMAS_NUM))
        return direccion - MAPA_ALARMAS_ACTIVAS;
    if (dentro(direccion, 1, MAPA_ALARMAS_SIN_RECONOCER, ALARMAS_NUM))
        return direccion - MAPA_ALARMAS_SIN_RECONOCER;
    return -1;
}

const char* mapa_nombre_registro_alarmas(int direccion)
{
    return direccion == MAPA_REGISTRO_ALARMAS ? "alarms unacked" : nullptr;
}

void mapa_escribir_actuadores(int direccion, int cuantas, uint32_t valores,
                              const diario_origen& quien, int64_t ahora)
{
    // With direccion 102, cuantas 3 and valores 5, actuators 2 and 4 go on and 3 goes off. cuantas
    // must stay below 33, since a shift by the full width of valores is undefined.
    for (int i = 0; i < cuantas; ++i)
        controlador_escribir(direccion + i - MAPA_EXTERNO, (valores >> i) & 1u, quien, ahora);
}

void mapa_almacenar_bobina(int direccion, bool on)
{
    // An address outside the first block is ignored without a word; actuator coils do not come
    // this way.
    if (direccion >= 0 && direccion < MAPA_BOBINAS)
        kBobinas[direccion].almacenar(on ? DATOS_ON : DATOS_OFF);
}

const char* mapa_nombre_entrada(int direccion)
{
    // The range check keeps the sensor index within 0 to 20, so the cell is never -1 when it
    // indexes datos_celdas.
    if (dentro(direccion, 1, MAPA_EXTERNO, MAPA_SENSORES))
        return datos_celdas[mapa_celda_sensor(direccion - MAPA_EXTERNO)].nombre;
    return direccion >= 0 && direccion < MAPA_ENTRADAS ? kEntradas[direccion].nombre : nullptr;
}

const char* mapa_nombre_bobina(int direccion)
{
    if (dentro(direccion, 1, MAPA_EXTERNO, MAPA_ACTUADORES))
        return datos_celdas[mapa_celda_actuador(direccion - MAPA_EXTERNO)].nombre;
    return direccion >= 0 && direccion < MAPA_BOBINAS ? kBobinas[direccion].nombre : nullptr;
}

const char* mapa_nombre_registro(int direccion)
{
    if (direccion >= 0 && direccion < MAPA_REGISTROS_ALMACEN)
        return kRegistros[direccion].nombre;
    if (direccion >= MAPA_REGISTROS_ALMACEN && direccion < MAPA_REGISTROS)
        return kRegistrosVista[direccion - MAPA_REGISTROS_ALMACEN];
    // The alarm register ends here as well; its name comes from mapa_nombre_registro_alarmas.
    return nullptr;
}
