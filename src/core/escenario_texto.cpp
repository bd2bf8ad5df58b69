/*
 * Turns scenario statements into the scenario language's own text, and builds the simpler
 * statements from a scan number and their arguments. A statement is one flat record whose tipo
 * decides which fields count, so the text is chosen by a switch on tipo, and the expect, during
 * and within forms share one comparison text. The word tables are indexed directly by enum values
 * held in the statement, so reordering an enum without its table changes the words written.
 */
#include "escenario_palabras.h"

#include "alarmas.h"
#include "contadores.h"
#include "datos.h"
#include "traza.h"

const char* const escenario_botones[3] = {"marcha", "paro", "modo"};

const char* const escenario_ops[6] = {"=", "!=", "<", "<=", ">", ">="};

const char* const escenario_condiciones_alarma[5] = {"active", "inactive", "unacked", "acked",
                                                     "shelved"};
const char* const escenario_operador = "scenario";

const escenario_grado escenario_grados[5] = {
    {"PRIMERA", CALIDAD_1}, {"SEGUNDA", CALIDAD_2}, {"TERCERA", CALIDAD_3},
    {"DESCARTE", DESCARTE}, {"random", -1},
};

// A quality absent from the table also reads "random", the same word as -1, so the result is never
// null.
const char* escenario_nombre_grado(int calidad)
{
    for (const escenario_grado& g : escenario_grados)
        if (g.calidad == calidad)
            return g.nombre;
    return "random";
}

std::string escenario_tiempo(long long scan) { return traza_texto_tiempo(scan); }

std::string escenario_instante(long long scan)
{
    return escenario_tiempo(scan) + " s (scan " + std::to_string(scan) + ")";
}

// One integer covers three kinds of names in consecutive ranges: cells from 0, then counters, then
// plant figures. The figures are tested first because their numbers also lie above the first
// counter; each range's start is subtracted to get the index within it. The number must not be
// negative.
const char* escenario_nombre(int comparable)
{
    if (comparable >= ESCENARIO_PRIMERA_CIFRA)
        return planta_nombre_cifra(comparable - ESCENARIO_PRIMERA_CIFRA);
    return comparable < ESCENARIO_PRIMER_CONTADOR
               ? datos_celdas[comparable].nombre
               : contadores_nombre(comparable - ESCENARIO_PRIMER_CONTADOR);
}

std::string escenario_texto_valor(int comparable, int valor)
{
    return comparable < ESCENARIO_PRIMER_CONTADOR ? datos_texto_valor(comparable, valor)
                                                  : std::to_string(valor);
}

std::string escenario_texto_comparacion(const escenario_sentencia& s)
{
    // A non-negative alarma selects the alarm form, and celda, op and valor are then not read.
    if (s.alarma >= 0)
        return "alarm " + alarmas_definicion(s.alarma).nombre + " " +
               escenario_condiciones_alarma[s.condicion_alarma];
    return std::string(escenario_nombre(s.celda)) + " " + escenario_ops[s.op] + " " +
           escenario_texto_valor(s.celda, s.valor);
}

std::string escenario_texto(const escenario_sentencia& s)
{
    // The during and within forms carry two times and do not use this prefix.
    const std::string at = "at " + escenario_tiempo(s.desde) + " ";
    switch (s.tipo) {
    case SENTENCIA_START:
        return at + "start";
    case SENTENCIA_STOP:
        return at + "stop";
    case SENTENCIA_PRESS:
        return at + "press " + escenario_botones[s.boton];
    case SENTENCIA_SET:
        return at + "set " + datos_celdas[s.celda].nombre + (s.on ? " ON" : " OFF");
    case SENTENCIA_GRADE:
        return at + "grade " + escenario_nombre_grado(s.calidad);
    case SENTENCIA_EXPECT:
        return at + "expect " + escenario_texto_comparacion(s);
    case SENTENCIA_DURING:
        return "during " + escenario_tiempo(s.desde) + " " + escenario_tiempo(s.hasta) +
               " expect " + escenario_texto_comparacion(s);
    case SENTENCIA_WITHIN:
        return "within " + escenario_tiempo(s.desde) + " " + escenario_tiempo(s.hasta) +
               " expect " + escenario_texto_comparacion(s);
    case SENTENCIA_WHY:
        return at + "why " + diagramas[s.diagrama].nombre;
    case SENTENCIA_ACK:
        return at + "ack " + (s.alarma < 0 ? std::string("all") : alarmas_definicion(s.alarma).nombre);
    case SENTENCIA_PLANT:
        // A negative que means the plant as a whole is switched by on; otherwise que indexes the
        // setting and numero holds its value.
        if (s.que < 0)
            return at + (s.on ? "plant on" : "plant off");
        return at + "plant " + planta_ajustes[s.que].palabra + " " + planta_texto_ajuste(s.que, s.numero);
    case SENTENCIA_FAULT:
        return at + "fault " + planta_texto_fallo(escenario_fallo(s));
    case SENTENCIA_CLEAR:
        return at + "clear " + (s.todos ? std::string("all") : planta_texto_quitar(escenario_fallo(s)));
    case SENTENCIA_RELEASE:
        return at + "release " + (s.todos ? std::string("all") : datos_celdas[s.celda].nombre);
    }
    return {};
}

// The fault's fields travel in general-purpose ones: numero holds its scans and valor its tramo.
// Meant for fault and clear statements, since in a plant statement que is a setting's index
// instead.
planta_fallo escenario_fallo(const escenario_sentencia& s)
{
    planta_fallo f;
    f.tipo = static_cast<planta_tipo_fallo>(s.que);
    f.celda = s.celda;
    f.on = s.on;
    f.escaneos = s.numero;
    f.tramo = s.valor;
    return f;
}

std::string escenario_texto_fin(long long fin) { return "end " + escenario_tiempo(fin); }

namespace {
escenario_sentencia en(escenario_tipo tipo, long long k)
{
    escenario_sentencia s;
    s.tipo = tipo;
    // A single instant is a span whose two ends are equal.
    s.desde = s.hasta = k;
    return s;
}
} // namespace

escenario_sentencia escenario_start(long long k) { return en(SENTENCIA_START, k); }
escenario_sentencia escenario_stop(long long k) { return en(SENTENCIA_STOP, k); }

escenario_sentencia escenario_press(long long k, escenario_boton boton)
{
    escenario_sentencia s = en(SENTENCIA_PRESS, k);
    s.boton = boton;
    return s;
}

escenario_sentencia escenario_set(long long k, int celda, bool on)
{
    escenario_sentencia s = en(SENTENCIA_SET, k);
    s.celda = celda;
    s.on = on;
    return s;
}

escenario_sentencia escenario_grade(long long k, int calidad)
{
    escenario_sentencia s = en(SENTENCIA_GRADE, k);
    // Outside 0 to 3 becomes -1, the random grade: 7 is stored as -1 and written "grade random".
    s.calidad = calidad >= 0 && calidad <= 3 ? calidad : -1;
    return s;
}
