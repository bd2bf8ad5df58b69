/*
 * Holds which controller is in use and, for an external one, the state of its link in ext.
 * controlador_escribir stores a client's value and notes the time and the client;
 * controlador_vigilar measures the silence since then and trips once, and the next accepted write
 * clears it. Both must be given times from the same clock.
 */
#include "controlador.h"

#include "alarmas.h"
#include "datos.h"

controlador_tipo controlador_en_uso = CONTROLADOR_DIAGRAMAS;
controlador_imagen* controlador_imagen_en_uso = nullptr;

namespace {

int vigilancia_ms = CONTROLADOR_VIGILANCIA_MS;

struct Externo {
    bool con_cliente = false;
    bool disparado = false;
    cadencia_ns ultima = 0;
    std::string cliente;
};
Externo ext;

const char* const kNombres[] = {"charts", "external"};

// An IPv6 address goes in brackets to keep its colons apart from the port's: "::1" with port 502
// becomes "[::1]:502".
std::string texto_cliente(const diario_origen& quien)
{
    const std::string direccion = quien.direccion;
    const bool v6 = direccion.find(':') != std::string::npos;
    return (v6 ? "[" + direccion + "]" : direccion) + ":" + std::to_string(quien.puerto);
}

// Writes no journal row for the actuators it turns off; the watchdog's single row speaks for them
// all.
void apagar_todo()
{
    for (int i = 0; i < CONTROLADOR_NUM_ACTUADORES; ++i)
        if (datos_consultar(CELDA_motor1 + i) != DATOS_OFF)
            datos_almacenar(CELDA_motor1 + i, DATOS_OFF);
}

} // namespace

static_assert(CELDA_ext7 - CELDA_motor1 + 1 == CONTROLADOR_NUM_ACTUADORES,
              "the actuators lie side by side in the store");

void controlador_usar(controlador_tipo tipo)
{
    controlador_en_uso = tipo;
    // The reset drops the former link's client and alarm with the change. The actuators keep the
    // values they had.
    controlador_reiniciar();
}

const char* controlador_nombre(controlador_tipo tipo) { return kNombres[tipo]; }

int controlador_buscar(const std::string& palabra)
{
    for (int i = 0; i < 2; ++i)
        if (palabra == kNombres[i])
            return i;
    return -1;
}

bool controlador_fijar_vigilancia(int ms)
{
    if (ms < CONTROLADOR_VIGILANCIA_MIN_MS || ms > CONTROLADOR_VIGILANCIA_MAX_MS)
        return false;
    vigilancia_ms = ms;
    return true;
}

int controlador_vigilancia() { return vigilancia_ms; }

bool controlador_escribir(int actuador, bool on, const diario_origen& quien, cadencia_ns ahora)
{
    if (controlador_en_uso != CONTROLADOR_EXTERNO || actuador < 0 ||
        actuador >= CONTROLADOR_NUM_ACTUADORES)
        return false;
    const std::string cliente = texto_cliente(quien);
    // Any accepted write clears the trip, even one that repeats a value. The others stay off until
    // they are written again.
    if (ext.disparado) {
        ext.disparado = false;
        alarmas_senalar_con(ALARMA_VIGILANCIA_INDICE, false, cliente, vigilancia_ms);
        diario_anotar(DIARIO_ACTUADOR, quien, "writes to the actuators resumed: the watchdog is clear");
    }
    ext.con_cliente = true;
    // Noted before the value is compared: a client that repeats the same value keeps the watchdog
    // quiet, although only a change is stored and journaled.
    ext.ultima = ahora;
    ext.cliente = cliente;
    const int celda = CELDA_motor1 + actuador;
    const int valor = on ? DATOS_ON : DATOS_OFF;
    if (datos_consultar(celda) != valor) {
        datos_almacenar(celda, valor);
        diario_anotar(DIARIO_ACTUADOR, quien,
                      std::string(datos_celdas[celda].nombre) + " " + (on ? "ON" : "OFF"));
    }
    return true;
}

void controlador_vigilar(cadencia_ns ahora)
{
    // Until a first client writes there is no silence to measure, and once tripped the alarm and
    // its row are not repeated.
    if (controlador_en_uso != CONTROLADOR_EXTERNO || !ext.con_cliente || ext.disparado)
        return;
    // Widened before multiplying, as 60000 ms is 6e10 ns and does not fit a 32-bit int. With the
    // default, a silence of exactly 500 ms already trips.
    if (ahora - ext.ultima < cadencia_ns(vigilancia_ms) * 1000000)
        return;
    ext.disparado = true;
    apagar_todo();
    alarmas_senalar_con(ALARMA_VIGILANCIA_INDICE, true, ext.cliente, vigilancia_ms);
    diario_anotar(DIARIO_ACTUADOR, diario_programa(),
                  "watchdog: no client wrote the actuators for " + std::to_string(vigilancia_ms) +
                      " ms, every actuator off (last client " + ext.cliente + ")");
}

bool controlador_disparado() { return ext.disparado; }
bool controlador_con_cliente() { return ext.con_cliente; }
std::string controlador_ultimo_cliente() { return ext.cliente; }

void controlador_reiniciar()
{
    // The alarm must be lowered while ext still remembers the trip; the next line forgets it.
    // vigilancia_ms lies outside ext and so survives.
    if (ext.disparado)
        alarmas_senalar(ALARMA_VIGILANCIA_INDICE, false);
    ext = Externo{};
}

void controlador_fijar_imagen(controlador_imagen* nueva) { controlador_imagen_en_uso = nueva; }
