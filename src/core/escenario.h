#ifndef ESCENARIO_H
#define ESCENARIO_H

// Scenario files: a script of what the operator and the plant do at given
// times, with expectations about the store checked after given scans, run on
// the virtual clock (scan k at k / 10 s).
//
//     # one first-quality tile to stacker 1
//     at 0 start
//     at 0.5 press paro
//     at 1 press marcha
//     at 2 grade PRIMERA
//     at 2 set sensor_calidad ON
//     at 2 expect etapa_M1 = 2
//     at 2.5 set sensor_calidad OFF
//     at 3 set fc1 ON
//     within 3 3.5 expect ext1 = ON
//
// The parser turns a file into a program or into a list of errors; the
// engine steps a program one scan at a time around the caller's own scan,
// so that the headless runner and a window both drive it.

#include <cstddef>
#include <iosfwd>
#include <functional>
#include <string>
#include <vector>

#include "alarmas.h"
#include "contadores.h"
#include "diagramas.h"
#include "planta.h"
#include "reglas.h"
#include "regulacion.h"

class traza_escritor;

enum escenario_tipo {
    SENTENCIA_START,
    SENTENCIA_STOP,
    SENTENCIA_PRESS,
    SENTENCIA_SET,
    SENTENCIA_GRADE,
    SENTENCIA_EXPECT,   // at T expect
    SENTENCIA_DURING,   // during T1 T2 expect
    SENTENCIA_WITHIN,   // within T1 T2 expect
    SENTENCIA_WHY,
    SENTENCIA_ACK,      // at T ack: an action, run before the scan
    // The plant's, actions too: at T plant on | off | SETTING VALUE, at T
    // fault ..., at T clear ... | all, at T release SIGNAL | all.
    SENTENCIA_PLANT,
    SENTENCIA_FAULT,
    SENTENCIA_CLEAR,
    SENTENCIA_RELEASE,
};

// What `expect alarm ID ...` looks for, in the words the files write.
enum escenario_condicion_alarma {
    ALARMA_SE_ESPERA_ACTIVA,     // active: shown as active (raised and not shelved)
    ALARMA_SE_ESPERA_INACTIVA,   // inactive: not shown as active
    ALARMA_SE_ESPERA_SIN_RECONOCER,  // unacked: active or returned, unacknowledged
    ALARMA_SE_ESPERA_RECONOCIDA,     // acked: active and acknowledged
    ALARMA_SE_ESPERA_ARCHIVADA,      // shelved
};

struct escenario_sentencia {
    escenario_tipo tipo = SENTENCIA_START;
    // PLANT: a planta_ajuste, or -1 for plant on / off (on); FAULT, CLEAR: a
    // planta_tipo_fallo, of the line celda for a line's fault, stuck at on,
    // or late by numero scans, or on stretch valor for a jam.
    int que = -1;
    long long linea = 0;
    long long desde = 0, hasta = 0;  // scans; hasta == desde but for during / within
    int boton = 0;                   // SENTENCIA_PRESS: an escenario_boton
    int celda = 0;                   // SET: a datos_celda; EXPECT, DURING, WITHIN: a comparable
    bool on = false;                 // SET
    bool todos = false;              // CLEAR, RELEASE: all
    int calidad = -1;                // GRADE: a calidad, or -1 for random
    diagrama_op op = OP_IGUAL;       // EXPECT, DURING, WITHIN
    int valor = 0;
    int diagrama = 0;                // WHY: a diagrama_id
    // ACK: an alarm, or -1 for all; EXPECT, DURING, WITHIN: an alarm, or -1
    // for a comparison of celda.
    int alarma = -1;
    int condicion_alarma = 0;        // an escenario_condicion_alarma
    long long numero = 0;            // PLANT: the setting's value; FAULT: a delay
};

// The fault a FAULT or CLEAR statement names.
planta_fallo escenario_fallo(const escenario_sentencia& s);

// What an expectation compares: a store cell (0 ... DATOS_NUM_CELDAS - 1) or,
// after them, a production count ("num_PRIMERA": contadores), and
// after those a figure of the plant ("tiles_arrived": planta_cifra).
constexpr int ESCENARIO_PRIMER_CONTADOR = DATOS_NUM_CELDAS;
constexpr int ESCENARIO_PRIMERA_CIFRA = ESCENARIO_PRIMER_CONTADOR + CONTADORES_NUM;
// Its value now, its name, and a value of it as text.
int escenario_valor(int comparable);
const char* escenario_nombre(int comparable);
std::string escenario_texto_valor(int comparable, int valor);

struct escenario_programa {
    std::string fichero;
    std::vector<escenario_sentencia> sentencias;  // in file order
    long long fin = 0;                            // the last scan
};

// Each time at most this many seconds (a run of about eleven days).
constexpr long long ESCENARIO_MAX_SEGUNDOS = 1000000;
// Each line at most this many bytes, not counting its end (\n or \r\n); a
// longer one is a bad line, and is not kept in memory to be read.
constexpr std::size_t ESCENARIO_MAX_LINEA = 4096;

// Reads a whole file. On success fills programa and returns true; otherwise
// returns false with every bad line as "FILE:LINE: what is wrong" in errores,
// in line order, and programa left empty. Running out of memory is one such
// error, at the line being read.
bool escenario_analizar(const std::string& fichero, std::istream& entrada,
                        escenario_programa& programa, std::vector<std::string>& errores);

// The statement as a scenario line: "at 1.5 press marcha", "at 0 set fc3 ON",
// "at 2 grade SEGUNDA", "during 1 2.5 expect cnt1 >= 3", "end 10". Reading
// the text back gives the same statement, so a session can be recorded.
std::string escenario_texto(const escenario_sentencia& s);
std::string escenario_texto_fin(long long fin);
// Statements for a recorder, at scan k.
escenario_sentencia escenario_start(long long k);
escenario_sentencia escenario_stop(long long k);
escenario_sentencia escenario_press(long long k, escenario_boton boton);
escenario_sentencia escenario_set(long long k, int celda, bool on);
escenario_sentencia escenario_grade(long long k, int calidad);

// Whether the program acknowledges or expects alarms (its traces then carry them).
bool escenario_usa_alarmas(const escenario_programa& programa);

// Runs a plant statement (plant, fault, clear, release) now, journaled with
// origen; "" or why it cannot run (a fault while the plant is off).
std::string escenario_planta(const escenario_sentencia& s, const diario_origen& origen);

// Whether a cell is an input line a scenario may play: sensor_calidad,
// fc1 ... fc7, fc11 ... fc17, fc21 ... fc26.
bool escenario_es_entrada(int celda);

// What the engine does to the machine. Each call returns false when the
// machine refuses it, having changed nothing.
class escenario_maquina {
public:
    virtual ~escenario_maquina() = default;
    virtual bool arrancar() = 0;  // the toolbar's Start
    virtual bool parar() = 0;     // the toolbar's Stop
    virtual bool pulsar(escenario_boton boton) = 0;
    virtual void fijar_entrada(int celda, bool on) = 0;
    virtual void imponer_calidad(int calidad) = 0;  // -1: the program's own draw
    // Why the panel's rules left the last press undone (for the journal).
    virtual escenario_rechazo rechazo_panel() const { return RECHAZO_NINGUNO; }
};

// The machine with no window: Start is regulacion_iniciar() and
// proceso_inicializar(); the buttons work between a Start and the next Stop;
// Start while started and Stop while stopped are refused, as the toolbar's
// disabled buttons refuse them.
class escenario_maquina_local final : public escenario_maquina {
public:
    bool arrancar() override;
    bool parar() override;
    bool pulsar(escenario_boton boton) override;
    void fijar_entrada(int celda, bool on) override;
    void imponer_calidad(int calidad) override;
    escenario_rechazo rechazo_panel() const override { return rechazo; }

private:
    bool iniciada = false;
    escenario_rechazo rechazo = RECHAZO_NINGUNO;
};

// Steps a program. For each scan k from 0 to programa.fin: antes(k), then the
// caller runs the scan (escaneo_regulacion(), escaneo_inspeccion()), then
// despues(k). Failures, `why` reports and, when asked, the explanation go to
// salida as they happen; the counts are read at the end. With explicar, the
// engine must also be installed as the controller's observer during the scans
// (regulacion_fijar_observador(&motor)) and the alarms' one
// (alarmas_fijar_observador(&motor)); as the alarms' observer it also
// journals their changes (alarmas_diario_anotar). The program must outlive
// the engine.
class escenario_motor final : public regulacion_observador, public alarmas_observador {
public:
    escenario_motor(const escenario_programa& programa, escenario_maquina& maquina,
                    std::ostream& salida, bool explicar = false);

    void antes(long long k);
    void despues(long long k);

    long long fin() const { return programa.fin; }
    // Its commands journaled as a replay's ("replay" and their line), not a scenario's.
    void anotar_como_repeticion() { repeticion = true; }
    int aprobadas() const { return num_aprobadas; }
    int fallidas() const { return static_cast<int>(fallos_.size()); }
    // The failure lines, "FILE:LINE: ...", in the order they were printed.
    const std::vector<std::string>& fallos() const { return fallos_; }
    // "N passed, M failed".
    std::string resumen() const;

    void franqueo(int diagrama, int transicion) override;
    void activacion(int diagrama, int etapa) override;
    void cambio(int alarma, alarma_estado antes, alarma_estado ahora,
                const std::string& quien) override;

private:
    void fallar(const escenario_sentencia& s, const std::string& texto);
    void aplicar(const escenario_sentencia& s);
    // Whether the check of s is over after scan k.
    bool comprobar(const escenario_sentencia& s, long long k);
    void por_que(const escenario_sentencia& s, long long k);

    const escenario_programa& programa;
    escenario_maquina& maquina;
    std::ostream& salida;
    bool explicar;
    bool repeticion = false;
    std::vector<int> acciones;     // indices of start ... grade, by scan, then file order
    std::vector<int> controles;    // indices of expect ... why, by first scan, then file order
    std::size_t siguiente_accion = 0, siguiente_control = 0;
    std::vector<int> activos;      // controls under way, in file order
    long long scan = -1;
    int num_aprobadas = 0;
    std::vector<std::string> fallos_;
};

// The whole headless run: a cold start, then every scan of the program on
// the headless machine, each trace fed after each scan and finished after the
// last. Returns the number of failures; the summary line is the caller's.
// What a run that keeps real time or serves the machine does around each
// scan k: before it (after the program's actions for k; pacing, a server's
// writes) and after it (after the checks; a server's snapshot). Either may
// be empty.
struct escenario_ganchos {
    std::function<void(long long)> antes, despues;
};
int escenario_ejecutar(const escenario_programa& programa, std::ostream& salida, bool explicar,
                       const std::vector<traza_escritor*>& trazas, int* aprobadas = nullptr,
                       const escenario_ganchos& ganchos = {});

#endif
