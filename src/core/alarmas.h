#ifndef ALARMAS_H
#define ALARMAS_H

// The machine's alarms, one table beside the chart tables, evaluated once
// per scan after the controller and the counts:
//
// - stage supervisions, CHART.En: a stage that waits for the plant (the
//   stacker going down or up, the outfeed carrying a pile, a tile at the
//   inspection point) held longer than its limit;
// - DESCARTES: more than a limit of the last 20 tiles discarded;
// - TARJETA: the DAQ card's port could not be read (proceso's last read,
//   or alarmas_senalar);
// - DIARIO: the journal cannot be written (reported by the journal);
// - VIGILANCIA: with an external controller, no client has written the
//   actuators for the watchdog's time (every actuator is off);
// - ENLACE_IO: the remote I/O's link is lost or slower than the scan.
//
// Times are counted in scans, ten to the second, on the scan's own count,
// so that a scenario gives the same alarms however fast it runs.
//
// States follow IEC 62682: normal; active and unacknowledged; active and
// acknowledged; returned to normal and unacknowledged; shelved. Only the
// operator acknowledges or shelves (these calls carry who did it); the
// Modbus map only reads.

#include <string>
#include <vector>

#include "explicacion.h"

enum alarma_prioridad { PRIORIDAD_ALTA, PRIORIDAD_MEDIA, PRIORIDAD_BAJA };

enum alarma_estado {
    ALARMA_NORMAL,
    ALARMA_ACTIVA_SIN_RECONOCER,
    ALARMA_ACTIVA_RECONOCIDA,
    ALARMA_VUELTA_SIN_RECONOCER,
    ALARMA_ARCHIVADA,  // shelved: neither shown nor counted until unshelved
    ALARMA_NUM_ESTADOS
};

enum alarma_tipo {
    ALARMA_ETAPA,
    ALARMA_DESCARTES,
    ALARMA_TARJETA,
    ALARMA_DIARIO,
    ALARMA_VIGILANCIA,
    ALARMA_ENLACE_IO
};

// Stacker n's travel down and up, and M2 carrying its pile: three per stacker.
enum {
    ALARMAS_ETAPAS = 1 + 3 * 6,
    ALARMA_DESCARTES_INDICE = ALARMAS_ETAPAS,
    ALARMA_TARJETA_INDICE,
    ALARMA_DIARIO_INDICE,
    ALARMA_VIGILANCIA_INDICE,
    ALARMA_ENLACE_IO_INDICE,
    ALARMAS_NUM
};

// Tiles the discard rate looks back on.
constexpr int ALARMAS_VENTANA_DESCARTES = 20;

struct alarma_definicion {
    std::string nombre;  // "APL3.E33", "DESCARTES"
    alarma_tipo tipo;
    int diagrama = -1, etapa = -1;  // ALARMA_ETAPA: diagrama_id and stage index
    alarma_prioridad prioridad;
    // ALARMA_ETAPA: scans in the stage; ALARMA_DESCARTES: percent (raised
    // above it); the others: unused.
    int limite = 0;
    // Scans the condition must hold before the alarm is raised, and be gone
    // before it returns: a chattering input raises it once.
    int retardo_on = 0, retardo_off = 0;
};

// The table, with its current limits and delays, by index 0 ... ALARMAS_NUM - 1.
const alarma_definicion& alarmas_definicion(int alarma);
// The alarm of that name, or -1.
int alarmas_buscar(const std::string& nombre);

// Limits and delays changed at run time (the settings); false, changing
// nothing, for an index out of range or a value that makes no sense
// (a limit below 1, a percentage above 99, a negative delay).
bool alarmas_fijar_limite(int alarma, int limite);
bool alarmas_fijar_retardos(int alarma, int retardo_on, int retardo_off);
// Every limit and delay back to its default.
void alarmas_limites_por_omision();

// Conditions the scan cannot see for itself: the card's read, the journal,
// the watchdog, the remote I/O's link.
void alarmas_senalar(int alarma, bool presente);
// The same with who it concerns and a time in milliseconds, kept for the
// alarm's text: VIGILANCIA the last client ("127.0.0.1:40312") and the
// watchdog's time; ENLACE_IO the server and the last round trip (-1 when
// no answer came).
void alarmas_senalar_con(int alarma, bool presente, const std::string& quien, long long ms);

// Run by the scan after the controller and the counts, with the scan's time:
// its number and the second on its clock. What is called between scans
// (shelving for a number of scans or until a second, the scans a stage has
// been marked) reads the time last handed, here or by alarmas_fijar_instante.
void alarmas_evaluar(long long escaneo, long long segundo);
// The scan's time handed between scans, when the scan starts its count anew
// (a cold start). Before any is handed: scan -1, second 0.
void alarmas_fijar_instante(long long escaneo, long long segundo);
// Every alarm normal, nothing shelved, no condition present, the discard
// window empty (program start, cold start, a headless run). Limits and the
// scan's time last handed stay.
// The observer is told of each alarm that was not normal.
void alarmas_reiniciar();

alarma_estado alarmas_estado(int alarma);
// Every alarm's alarma_estado at once, in the table's order (a trace's sample).
void alarmas_copiar_estados(unsigned char (&estados)[ALARMAS_NUM]);
// Raised: its condition has held through its on-delay and not yet gone
// through its off-delay, shelved or not.
bool alarmas_presente(int alarma);
// Shown as active: raised, and not shelved.
bool alarmas_activa(int alarma);
bool alarmas_sin_reconocer(int alarma);
int alarmas_num_sin_reconocer();
// Bumped on every change of state, for whoever redraws only on a change.
unsigned alarmas_cambios();

// The operator's acts; quien is the operator's name, kept with the change.
// Each returns whether it changed anything.
bool alarmas_reconocer(int alarma, const std::string& quien);
int alarmas_reconocer_todas(const std::string& quien);
// Shelved for that many scans from the scan last handed, or until the second
// hasta on the scan's clock, which must be later than the second last handed.
// The end comes at the first scan handed at or after it.
bool alarmas_archivar_durante(int alarma, long long escaneos, const std::string& quien);
bool alarmas_archivar_hasta(int alarma, long long hasta, const std::string& quien);
bool alarmas_desarchivar(int alarma, const std::string& quien);
// A shelved alarm's time left, in seconds on the scan's clock counted from
// the time last handed (a shelving for scans at ten to the second, rounded
// up); -1 for an alarm not shelved.
long long alarmas_archivo_restante(int alarma);

// The alarm as the operator reads it, from the chart tables for a stage:
// "APL3 has been in E33 for 15.0 s, waiting for fc13 = FC13_ON (now FC13_OFF)".
std::string alarmas_texto(int alarma);
// The same in parts, for a window that writes it in its own language.
struct alarma_literal {
    explicacion_literal explicado;  // texto "fc13 = FC13_ON", valor "FC13_OFF", visto
    // LITERAL_CELDA: the signal and the value it waits for ("fc13", "FC13_ON").
    std::string senal, querido;
};
struct alarma_partes {
    alarma_tipo tipo;
    // ALARMA_ETAPA: the chart's name and the stage's number ("APL3", 33);
    // whether it is marked now, and then the scans spent in it, else the
    // limit's scans; the stage's outgoing transitions that are blocked, each
    // as its literals that do not hold (any one of them fired lets it go).
    std::string diagrama;
    int etapa = 0;
    bool marcada = false;
    long long escaneos = 0;
    std::vector<std::vector<alarma_literal>> esperas;
    // ALARMA_DESCARTES: discards among the last `tiles` (at most
    // ALARMAS_VENTANA_DESCARTES), and the limit in percent.
    int descartes = 0, tiles = 0, limite = 0;
    // ALARMA_VIGILANCIA: the last client and the watchdog's time;
    // ALARMA_ENLACE_IO: the server, the round trip (-1: no answer), and
    // whether the link is lost (else slow).
    std::string quien;
    long long ms = 0;
};
// For an index 0 ... ALARMAS_NUM - 1.
alarma_partes alarmas_partes(int alarma);
const char* alarmas_texto_estado(alarma_estado estado);  // "normal", "unacked", ...
const char* alarmas_texto_prioridad(alarma_prioridad prioridad);  // "high", ...

// Told of every change of state, as it happens inside a scan or an act.
class alarmas_observador {
public:
    virtual ~alarmas_observador() = default;
    virtual void cambio(int alarma, alarma_estado antes, alarma_estado ahora,
                        const std::string& quien) = 0;
};
// One observer at a time; nullptr for none.
void alarmas_fijar_observador(alarmas_observador* observador);

#endif
