#ifndef DIAGRAMAS_H
#define DIAGRAMAS_H

// The nine Grafcet charts of the machine, written once as data: their stages
// with entry actions, their transitions in evaluation order with each
// condition as a list of literals, and their stage registers. The controller
// walks these tables; the condition texts, the explanations, the chart
// drawings and the PLC export are all made from them.

#include <string>

#include "datos.h"
#include "grafcet.h"

enum diagrama_id {
    DIAGRAMA_M1,
    DIAGRAMA_APL1,
    DIAGRAMA_APL2,
    DIAGRAMA_APL3,
    DIAGRAMA_APL4,
    DIAGRAMA_APL5,
    DIAGRAMA_APL6,
    DIAGRAMA_DESCARTE,
    DIAGRAMA_M2,
    DIAGRAMA_NUM
};

// Comparison of a literal; the scenario files use the same six.
enum diagrama_op { OP_IGUAL, OP_DISTINTO, OP_MENOR, OP_MENOR_IGUAL, OP_MAYOR, OP_MAYOR_IGUAL };

inline bool diagrama_comparar(int visto, diagrama_op op, int valor)
{
    switch (op) {
    case OP_IGUAL: return visto == valor;
    case OP_DISTINTO: return visto != valor;
    case OP_MENOR: return visto < valor;
    case OP_MENOR_IGUAL: return visto <= valor;
    case OP_MAYOR: return visto > valor;
    case OP_MAYOR_IGUAL: return visto >= valor;
    }
    return false;
}
// The operator as Structured Text writes it: = <> < <= > >=.
const char* diagrama_texto_op(diagrama_op op);

enum diagrama_tipo_literal {
    LITERAL_CELDA,       // store cell OP value
    LITERAL_TIEMPO,      // the timer stamped by the source stage has elapsed
    LITERAL_SIN_PARADA,  // M2 only: no stop has fired earlier in this evaluation call
};

struct diagrama_literal {
    diagrama_tipo_literal tipo;
    int celda;         // LITERAL_CELDA: a datos_celda
    diagrama_op op;    // LITERAL_CELDA
    int valor;         // LITERAL_CELDA
    int temporizador;  // LITERAL_TIEMPO: 0 ... 6 for TIM1 ... TIM7
};

enum diagrama_tipo_accion {
    ACCION_ALMACENAR,        // celda := valor
    ACCION_CNT_DE_CONTADOR,  // celda := contador n (the store gets the count before this tile)
    ACCION_INCREMENTAR,      // contador n := contador n + 1
    ACCION_BORRAR_CONTADOR,  // contador n := 0
    ACCION_SELLAR,           // timer := the clock's current second
};

struct diagrama_accion {
    diagrama_tipo_accion tipo;
    int celda;   // ACCION_ALMACENAR, ACCION_CNT_DE_CONTADOR
    int valor;   // ACCION_ALMACENAR
    int indice;  // contador 0 ... 5 (contador1 ... contador6), or timer 0 ... 6 (TIM1 ... TIM7)
};

enum { DIAGRAMA_MAX_ETAPAS = 7, DIAGRAMA_MAX_TRANSICIONES = 12, DIAGRAMA_MAX_LITERALES = 3,
       DIAGRAMA_MAX_ACCIONES = 4 };

struct diagrama_etapa {
    int numero;  // also the value its chart writes into the stage register
    bool inicial;
    grafcet_etapa* marca;
    int num_acciones;
    diagrama_accion acciones[DIAGRAMA_MAX_ACCIONES];  // entry actions, in order
    const char* proposito;
};

struct diagrama_transicion {
    int origen, destino;  // indices into the chart's stages
    int num_literales;
    diagrama_literal literales[DIAGRAMA_MAX_LITERALES];  // all must hold
    bool parada;  // M2: a stop of the outfeed conveyor (see LITERAL_SIN_PARADA)
};

struct diagrama {
    const char* nombre;  // M1, APL1 ... APL6, DESCARTE, M2
    int registro;        // datos_celda of its stage register
    int num_etapas;
    diagrama_etapa etapas[DIAGRAMA_MAX_ETAPAS];  // in ascending number: the action phase's order
    int num_transiciones;
    diagrama_transicion transiciones[DIAGRAMA_MAX_TRANSICIONES];  // in evaluation order
    const char* proposito;
};

// In the scan's order: M1, APL1 ... APL6, DESCARTE, M2.
extern const diagrama diagramas[DIAGRAMA_NUM];

// The eight charts after M1 evolve only while M1's stage register holds this
// stage (the infeed conveyor running, waiting for a tile): the scan's guard,
// its explanation and the exported programs' condition.
constexpr int DIAGRAMA_ETAPA_GUARDA = 1;
inline bool diagrama_guarda_abierta() { return datos_consultar_etapa_M1() == DIAGRAMA_ETAPA_GUARDA; }

// The chart of that name, or -1.
int diagrama_buscar(const char* nombre);
// The index of the stage with that number in the chart, or -1.
int diagrama_indice_etapa(const diagrama& d, int numero);

// Texts in Structured Text, the one form shared by explanations, drawings and
// the PLC export: "fc1 = FC1_ON", "cnt1 <= 9", "E11.T >= T#1S", "NOT parada".
// A two-valued signal is compared with its enumerators, which the export
// declares as constants.
std::string diagrama_texto_literal(const diagrama& d, const diagrama_transicion& t,
                                   const diagrama_literal& l);
// The literals joined by " AND ".
std::string diagrama_texto_condicion(const diagrama& d, const diagrama_transicion& t);
// "motor1 := M1_OFF", "cnt1 := contador1", "contador1 := contador1 + 1",
// "contador1 := 0", "TIM1 := reloj".
std::string diagrama_texto_accion(const diagrama_accion& a);
// The controller's pile counter of an action's indice: "contador1" ... "contador6".
const char* diagrama_nombre_contador(int indice);
// Whether the chart reads the cell in a condition (its inputs), or writes it
// in an entry action or as its stage register (its outputs).
bool diagrama_lee_celda(const diagrama& d, int celda);
bool diagrama_escribe_celda(const diagrama& d, int celda);

#endif
