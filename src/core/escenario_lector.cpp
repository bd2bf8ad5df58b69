/*
 * Reads a scenario file and turns each line into one statement, nothing (blank or comment) or one
 * error. Lector cuts the stream into lines of bounded length, leer_lineas counts them and hands
 * them to Analizador, and Linea splits each into words as the grammar's methods ask for them.
 * Those methods fill one local statement, which joins the program only when the whole line is
 * good, so parsing goes on after a bad line. cerrar() must come after the last line, since an end
 * may stand anywhere in the file. Errors are then sorted and formatted, and a failed read leaves
 * the program empty.
 */
#include "escenario.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <string_view>

#include "alarmas.h"
#include "contadores.h"
#include "datos.h"
#include "escenario_palabras.h"

namespace {

// The position stays a number until every error is known, because analizar() sorts by it before it
// makes the "FILE:LINE: ..." text.
struct Error {
    long long linea;
    std::string texto;
};

// The words of a line, up to a '#' (the rest is a comment), each found as
// it is taken: a statement reads a few words, and no list of them is kept.
class Linea {
public:
    explicit Linea(std::string_view texto) : texto(texto) { saltar_blancos(); }
    bool vacia() const { return !quedan(); }  // before the first tomar()
    bool quedan() const { return i < texto.size(); }
    // Returns an empty word when nothing is left, which the callers report as something missing. A
    // '#' ends a word even with no blank before it: "ON#x" gives "ON" and then nothing.
    std::string_view tomar()
    {
        const std::size_t inicio = i;
        while (i < texto.size() && !es_blanco(texto[i]) && texto[i] != '#')
            ++i;
        const std::string_view palabra = texto.substr(inicio, i - inicio);
        saltar_blancos();
        return palabra;
    }

private:
    static bool es_blanco(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
    // Cutting texto at the '#' puts i at its end, so a comment and a true end of line look the
    // same to quedan() and tomar(). Only the view is shortened: words already taken stay valid.
    void saltar_blancos()
    {
        while (i < texto.size() && es_blanco(texto[i]))
            ++i;
        if (i < texto.size() && texto[i] == '#')
            texto = texto.substr(0, i);
    }
    std::string_view texto;
    std::size_t i = 0;
};

// The length of the UTF-8 character that starts p, or 0 where p does not
// start with one (a stray byte, an overlong or cut sequence, a surrogate).
std::size_t largo_utf8(std::string_view p)
{
    // p must not be empty. The byte goes through unsigned char because a plain char may be signed,
    // and bytes from 0x80 up would then compare as negative.
    const unsigned char u = static_cast<unsigned char>(p[0]);
    std::size_t largo;
    unsigned int minimo;
    unsigned int codigo;
    if (u < 0x80)
        return 1;
    // Lead bytes C0 and C1 could only start overlong forms of ASCII, so two-byte characters begin
    // at C2. C3 A9 starts with codigo 3 and ends as 3 << 6 | 0x29 = 0xE9, above the minimum 0x80,
    // so its length is 2.
    if (u >= 0xC2 && u <= 0xDF) {
        largo = 2, minimo = 0x80, codigo = u & 0x1Fu;
    } else if (u >= 0xE0 && u <= 0xEF) {
        largo = 3, minimo = 0x800, codigo = u & 0x0Fu;
    } else if (u >= 0xF0 && u <= 0xF4) {
        largo = 4, minimo = 0x10000, codigo = u & 0x07u;
    } else {
        return 0;
    }
    // A character cut off by the end of the word counts as invalid; this test also keeps the loop
    // below from reading past p.
    if (p.size() < largo)
        return 0;
    for (std::size_t i = 1; i < largo; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if ((c & 0xC0) != 0x80)
            return 0;
        codigo = codigo << 6 | (c & 0x3Fu);
    }
    // The lead byte alone doesn't rule out every bad form: E0 80 80 decodes to 0, below 0x800, ED
    // A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000, past the last code point.
    if (codigo < minimo || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
        return 0;
    return largo;
}

// Whether the character of these bytes is a control character: C0, DEL, or
// C1 (U+0080 ... U+009F, in UTF-8 C2 80 ... C2 9F).
bool es_control(std::string_view c)
{
    const unsigned char u = static_cast<unsigned char>(c[0]);
    return u < 0x20 || u == 0x7F ||
           (c.size() == 2 && u == 0xC2 && static_cast<unsigned char>(c[1]) <= 0x9F);
}

// A word of the file in quotes, each byte of a control character or of what
// is not UTF-8 as \xNN, so that the message stays on one visible line and
// shows every byte of the word.
std::string citar(std::string_view p)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string r = "'";
    for (std::size_t i = 0; i < p.size();) {
        const std::size_t largo = largo_utf8(p.substr(i));
        // An invalid sequence is taken one byte at a time, so the walk moves forward and picks up
        // again at the next byte, which may start a good character.
        const std::string_view c = p.substr(i, largo > 0 ? largo : 1);
        if (largo == 0 || es_control(c)) {
            for (const char b : c) {
                // Without the unsigned cast, a byte from 0x80 up could give a negative index into
                // kHex.
                const unsigned char u = static_cast<unsigned char>(b);
                r += "\\x";
                r += kHex[u >> 4];
                r += kHex[u & 15];
            }
        } else {
            r += c;
        }
        i += c.size();
    }
    return r + "'";
}

bool es_digito(char c) { return c >= '0' && c <= '9'; }

// A time in seconds, a multiple of 0.1 with at most one decimal, as a scan.
bool leer_tiempo(std::string_view p, long long& scan, std::string& error)
{
    std::size_t i = 0;
    const bool negativo = !p.empty() && p[0] == '-';
    if (negativo)
        ++i;
    const std::size_t inicio_entero = i;
    while (i < p.size() && es_digito(p[i]))
        ++i;
    const std::size_t fin_entero = i;
    // Both decimal marks start equal, which stands for no decimals; they move only when a point is
    // found.
    std::size_t inicio_decimal = i, fin_decimal = i;
    if (i < p.size() && p[i] == '.') {
        inicio_decimal = ++i;
        while (i < p.size() && es_digito(p[i]))
            ++i;
        fin_decimal = i;
    }
    // Digits are required before the point, and after it when there is one: "3" passes because its
    // whole part ends the word, while ".5", "3." and "3s" fail here.
    if (fin_entero == inicio_entero || i != p.size() ||
        (fin_decimal == inicio_decimal && fin_entero != p.size())) {
        error = citar(p) + " is not a time in seconds (such as 3 or 2.5)";
        return false;
    }
    if (negativo) {
        error = "negative time " + citar(p);
        return false;
    }
    // The first decimal may be any digit, and those after it are looked at for a value other than
    // 0. "2.55" is thus no multiple of 0.1, while "2.50" is one and is turned down just below for
    // its extra digit.
    for (std::size_t j = inicio_decimal + 1; j < fin_decimal; ++j)
        if (p[j] != '0') {
            error = "time " + citar(p) + " is not a multiple of 0.1 s";
            return false;
        }
    if (fin_decimal > inicio_decimal + 1) {
        error = "time " + citar(p) + " has more than one decimal";
        return false;
    }
    long long segundos = 0;
    for (std::size_t j = inicio_entero; j < fin_entero; ++j) {
        segundos = segundos * 10 + (p[j] - '0');
        // Tested after each digit, so segundos is at most 1000000 before it is multiplied and a
        // word of any length can't overflow it.
        if (segundos > ESCENARIO_MAX_SEGUNDOS) {
            error = "time " + citar(p) + " is beyond the longest run, " +
                    std::to_string(ESCENARIO_MAX_SEGUNDOS) + " s";
            return false;
        }
    }
    const int decima = fin_decimal > inicio_decimal ? p[inicio_decimal] - '0' : 0;
    scan = segundos * 10 + decima;
    // The limit on whole seconds lets 1000000.5 through; as scan 10000005 it is stopped here,
    // while 1000000 itself is accepted.
    if (scan > ESCENARIO_MAX_SEGUNDOS * 10) {
        error = "time " + citar(p) + " is beyond the longest run, " +
                std::to_string(ESCENARIO_MAX_SEGUNDOS) + " s";
        return false;
    }
    return true;
}

// A decimal integer with an optional sign, and nothing else in the word. An empty word or a lone
// sign is refused, and valor is written only on success.
bool leer_entero(std::string_view p, int& valor)
{
    std::size_t i = !p.empty() && (p[0] == '-' || p[0] == '+') ? 1 : 0;
    if (i == p.size())
        return false;
    long long v = 0;
    for (; i < p.size(); ++i) {
        if (!es_digito(p[i]))
            return false;
        v = v * 10 + (p[i] - '0');
        // Checked at each digit to keep v from overflowing. The limit applies before the sign
        // does, so the range is symmetric: -2147483647 is accepted and -2147483648 is not.
        if (v > 2147483647LL)
            return false;
    }
    valor = static_cast<int>(p[0] == '-' ? -v : v);
    return true;
}

// The names of cells, values and charts as C strings: a word with a NUL in it
// names none of them (the C string would end at the NUL).
bool nombre_c(std::string_view p, std::string& nombre)
{
    if (p.find('\0') != std::string_view::npos)
        return false;
    nombre.assign(p);
    return true;
}

// The cells by name, sorted: nearly every line names one. Of two cells of
// one name the first, as datos_buscar_celda finds it.
int buscar_celda(std::string_view p)
{
    struct Nombre {
        std::string_view nombre;
        int celda;
        bool operator<(const Nombre& o) const
        {
            // The index breaks ties, so that cells of one name lie in index order and the search
            // can land on the first.
            return nombre != o.nombre ? nombre < o.nombre : celda < o.celda;
        }
    };
    // Built and sorted on the first call and kept from then on, so later lookups are binary
    // searches.
    static const auto nombres = [] {
        std::array<Nombre, DATOS_NUM_CELDAS> t;
        for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
            t[c] = {datos_celdas[c].nombre, c};
        std::sort(t.begin(), t.end());
        return t;
    }();
    // A word with a NUL in it names none (the C string would end at the NUL).
    if (p.find('\0') != std::string_view::npos)
        return -1;
    // The key's index of -1 sorts before every real cell of the same name, so lower_bound stops at
    // the lowest index of that name. When there is no such name it stops at the next one or at the
    // end, hence the test that follows.
    const auto i = std::lower_bound(nombres.begin(), nombres.end(), Nombre{p, -1});
    return i != nombres.end() && i->nombre == p ? i->celda : -1;
}

// A cell, or else a production count, by name: what an expectation compares.
int buscar_comparable(std::string_view p)
{
    const int celda = buscar_celda(p);
    if (celda >= 0)
        return celda;
    std::string nombre;
    const int n = nombre_c(p, nombre) ? contadores_buscar(nombre.c_str()) : -1;
    if (n >= 0)
        return ESCENARIO_PRIMER_CONTADOR + n;
    const int c = planta_buscar_cifra(p);
    return c < 0 ? -1 : ESCENARIO_PRIMERA_CIFRA + c;
}

// Returns -1 for an unknown name, which the callers treat as not found; any value from 0 up is
// taken as an enumerator.
int buscar_valor(int celda, std::string_view p)
{
    std::string nombre;
    return nombre_c(p, nombre) ? datos_buscar_valor(celda, nombre.c_str()) : -1;
}

int buscar_diagrama(std::string_view p)
{
    std::string nombre;
    return nombre_c(p, nombre) ? diagrama_buscar(nombre.c_str()) : -1;
}

int buscar_alarma(std::string_view p)
{
    std::string nombre;
    return nombre_c(p, nombre) ? alarmas_buscar(nombre) : -1;
}

const char* const kAlarmasValidas =
    " (CHART.En of a supervised stage such as APL3.E33, DESCARTES, TARJETA or DIARIO)";
const char* const kCondicionesAlarma = " (active, inactive, unacked, acked or shelved)";

// "FC1_ON, FC1_OFF, ON or OFF"
std::string valores_de_senal(int celda)
{
    return std::string(datos_celdas[celda].valores[DATOS_ON]) + ", " +
           datos_celdas[celda].valores[DATOS_OFF] + ", ON or OFF";
}

// A two-valued signal's value: ON, OFF or one of its enumerators.
bool leer_valor_senal(int celda, std::string_view p, int& valor)
{
    if (p == "ON")
        valor = DATOS_ON;
    else if (p == "OFF")
        valor = DATOS_OFF;
    else
        valor = buscar_valor(celda, p);
    return valor >= 0;
}

// Holds what outlasts a line: the program being filled, the errors, and the end and latest time
// that cerrar() needs. The methods for parts of a statement return false once they have recorded
// an error, and their callers then stop, so parsing a line records at most one.
class Analizador {
public:
    Analizador(escenario_programa& p, std::vector<Error>& e) : programa(p), errores(e)
    {
    }

    void linea(long long numero, std::string_view texto);
    void linea_larga(long long numero);
    void cerrar();

private:
    // Returns false so that a caller can record the error and leave in one statement. It files the
    // error under numero_linea, which must be set before a line is parsed.
    bool error(const std::string& texto)
    {
        errores.push_back({numero_linea, texto});
        return false;
    }
    bool tiempo(Linea& l, const char* que, long long& scan);
    bool accion(Linea& l, escenario_sentencia& s);
    bool comparacion(Linea& l, escenario_sentencia& s);
    bool condicion_alarma(Linea& l, escenario_sentencia& s);
    bool planta(std::string_view palabra, Linea& l, escenario_sentencia& s);
    bool fallo(Linea& l, escenario_sentencia& s);

    escenario_programa& programa;
    std::vector<Error>& errores;
    long long numero_linea = 0;
    // Where the accepted end stands, or 0 while there is none; "end 0" is a valid end, so the time
    // itself is not the test.
    long long linea_fin = 0;
    long long fin = -1;
    long long ultimo = 0;  // the latest time seen
    long long linea_ultimo = 0;
};

// que is used only in the message for a missing time; a malformed one is described by
// leer_tiempo(). The result is in scans, not seconds.
bool Analizador::tiempo(Linea& l, const char* que, long long& scan)
{
    const std::string_view p = l.tomar();
    if (p.empty())
        return error(std::string(que) + ": missing time");
    std::string texto;
    if (!leer_tiempo(p, scan, texto))
        return error(texto);
    return true;
}

// Entered after the word "alarm" has been taken. Filling s.alarma is what marks the expectation as
// one about an alarm: the default of -1 means a comparison of celda.
bool Analizador::condicion_alarma(Linea& l, escenario_sentencia& s)
{
    const std::string_view a = l.tomar();
    if (a.empty())
        return error(std::string("expect alarm: missing alarm") + kAlarmasValidas);
    s.alarma = buscar_alarma(a);
    if (s.alarma < 0)
        return error("unknown alarm " + citar(a) + kAlarmasValidas);
    const std::string nombre = alarmas_definicion(s.alarma).nombre;
    const std::string_view c = l.tomar();
    if (c.empty())
        return error("expect alarm " + nombre + ": missing state" + kCondicionesAlarma);
    s.condicion_alarma = -1;
    // The position in the table is stored as the condition, so the words must stand in the order
    // of escenario_condicion_alarma.
    for (int i = 0; i < 5; ++i)
        if (c == escenario_condiciones_alarma[i])
            s.condicion_alarma = i;
    if (s.condicion_alarma < 0)
        return error("unknown alarm state " + citar(c) + kCondicionesAlarma);
    return true;
}

// Shared by at, during and within, whose statements differ only in their times and type. Reads
// name, operator and value in that order, since the name decides which values are allowed.
bool Analizador::comparacion(Linea& l, escenario_sentencia& s)
{
    const std::string_view c = l.tomar();
    if (c.empty())
        return error("expect: missing cell");
    if (c == "alarm")
        return condicion_alarma(l, s);
    s.celda = buscar_comparable(c);
    if (s.celda < 0)
        return error("unknown cell " + citar(c));
    const char* const nombre = escenario_nombre(s.celda);  // a string only for an error
    const std::string_view o = l.tomar();
    if (o.empty())
        return error(std::string("expect ") + nombre + ": missing comparison (=, !=, <, <=, > or >=)");
    int op = -1;
    // The position in escenario_ops becomes the diagrama_op through the cast below, so that table
    // and the enum must keep the same order.
    for (int i = 0; i < 6; ++i)
        if (o == escenario_ops[i])
            op = i;
    if (op < 0)
        return error("unknown comparison " + citar(o) + " (=, !=, <, <=, > or >=)");
    s.op = static_cast<diagrama_op>(op);
    const std::string_view v = l.tomar();
    if (v.empty())
        return error(std::string("expect ") + nombre + " " + escenario_ops[op] + ": missing value");
    // The range test has to come first: datos_es_binaria() is asked about store cells, and a count
    // or a plant figure has a number past the last of them.
    if (s.celda < ESCENARIO_PRIMER_CONTADOR && datos_es_binaria(s.celda)) {
        if (!leer_valor_senal(s.celda, v, s.valor))
            return error("unknown value " + citar(v) + " for " + nombre + " (" +
                         valores_de_senal(s.celda) + ")");
    } else if (s.celda == CELDA_calidad) {
        // A grade may be given by name or as an integer. buscar_valor() leaves a negative number
        // when the name is unknown, and only then is the word read as an integer, so "calidad =
        // -1" is accepted by this second way.
        s.valor = buscar_valor(s.celda, v);
        if (s.valor < 0 && !leer_entero(v, s.valor))
            return error("unknown value " + citar(v) +
                         " for calidad (CALIDAD_1, CALIDAD_2, CALIDAD_3, DESCARTE or an integer)");
    } else if (!leer_entero(v, s.valor)) {
        return error("value " + citar(v) + " for " + nombre + " is not an integer");
    }
    return true;
}

// Parses what follows "at T". It does not look at words beyond those the action needs; linea()
// turns them down once for every kind of statement.
bool Analizador::accion(Linea& l, escenario_sentencia& s)
{
    const std::string_view a = l.tomar();
    if (a.empty())
        return error("at " + escenario_tiempo(s.desde) +
                     ": missing action (start, stop, press, set, grade, ack, expect or why)");
    if (a == "start") {
        s.tipo = SENTENCIA_START;
    } else if (a == "stop") {
        s.tipo = SENTENCIA_STOP;
    } else if (a == "press") {
        s.tipo = SENTENCIA_PRESS;
        const std::string_view b = l.tomar();
        if (b.empty())
            return error("press: missing button (marcha, paro or modo)");
        // Replaces the default of 0, which is a real button, so that a word not in the table can
        // be told from the first one.
        s.boton = -1;
        for (int i = 0; i < 3; ++i)
            if (b == escenario_botones[i])
                s.boton = i;
        if (s.boton < 0)
            return error("unknown button " + citar(b) + " (marcha, paro or modo)");
    } else if (a == "set") {
        s.tipo = SENTENCIA_SET;
        const std::string_view c = l.tomar();
        if (c.empty())
            return error("set: missing signal");
        s.celda = buscar_celda(c);
        if (s.celda < 0)
            return error("unknown signal " + citar(c));
        const char* const nombre = datos_celdas[s.celda].nombre;  // a string only for an error
        // Any store cell can be named in an expectation, but a scenario may drive only the input
        // lines; other cells are refused while reading, before anything runs.
        if (!escenario_es_entrada(s.celda))
            return error(std::string(nombre) + " is not an input line: set plays sensor_calidad, fc1 ... fc7, "
                                               "fc11 ... fc17 and fc21 ... fc26");
        const std::string_view v = l.tomar();
        if (v.empty())
            return error(std::string("set ") + nombre + ": missing value (ON or OFF)");
        int valor;
        if (!leer_valor_senal(s.celda, v, valor))
            return error("unknown value " + citar(v) + " for " + nombre + " (" +
                         valores_de_senal(s.celda) + ")");
        s.on = valor == DATOS_ON;
    } else if (a == "grade") {
        s.tipo = SENTENCIA_GRADE;
        const std::string_view g = l.tomar();
        if (g.empty())
            return error("grade: missing grade (PRIMERA, SEGUNDA, TERCERA, DESCARTE or random)");
        // A flag is needed because s.calidad can't tell the cases apart: -1 is both its default
        // and the value for random.
        bool hallado = false;
        for (const escenario_grado& gr : escenario_grados)
            if (g == gr.nombre) {
                s.calidad = gr.calidad;
                hallado = true;
            }
        if (!hallado)
            return error("unknown grade " + citar(g) +
                         " (PRIMERA, SEGUNDA, TERCERA, DESCARTE or random)");
    } else if (a == "expect") {
        s.tipo = SENTENCIA_EXPECT;
        return comparacion(l, s);
    } else if (a == "ack") {
        s.tipo = SENTENCIA_ACK;
        const std::string_view n = l.tomar();
        if (n.empty())
            return error(std::string("ack: missing alarm or all") + kAlarmasValidas);
        // For "all" the alarm keeps its default of -1, which an ACK statement reads as every
        // alarm.
        if (n != "all") {
            s.alarma = buscar_alarma(n);
            if (s.alarma < 0)
                return error("unknown alarm " + citar(n) + kAlarmasValidas);
        }
    } else if (a == "why") {
        s.tipo = SENTENCIA_WHY;
        const std::string_view d = l.tomar();
        if (d.empty())
            return error("why: missing chart (M1, APL1 ... APL6, DESCARTE or M2)");
        s.diagrama = buscar_diagrama(d);
        if (s.diagrama < 0)
            return error("unknown chart " + citar(d) + " (M1, APL1 ... APL6, DESCARTE or M2)");
    } else if (a == "plant" || a == "fault" || a == "clear" || a == "release") {
        return planta(a, l, s);
    } else {
        return error("unknown action " + citar(a) +
                     " (start, stop, press, set, grade, ack, expect or why)");
    }
    return true;
}

const char* const kEntradas = "sensor_calidad, fc1 ... fc7, fc11 ... fc17 or fc21 ... fc26";
const char* const kFallos = "SIGNAL stuck ON|OFF, SIGNAL late T, SIGNAL never, jam N, outfeed blocked or flood";

// Parses what follows "fault". The plant-wide faults are recognised by their own words first; any
// other word has to be an input line, followed by the kind of fault.
bool Analizador::fallo(Linea& l, escenario_sentencia& s)
{
    const std::string_view q = l.tomar();
    if (q.empty())
        return error(std::string("fault: missing fault (") + kFallos + ")");
    if (q == "jam") {
        s.que = FALLO_ATASCO;
        const std::string_view n = l.tomar();
        if (n.empty())
            return error("fault jam: missing stretch (1 ... 7: the one before fc1 ... fc7)");
        // The number has to be read before its range is tested, since s.valor holds nothing useful
        // when leer_entero() fails.
        if (!leer_entero(n, s.valor) || s.valor < 1 || s.valor > 7)
            return error("fault jam: " + citar(n) + " is not a stretch (1 ... 7: the one before fc1 ... fc7)");
        return true;
    }
    if (q == "outfeed") {
        s.que = FALLO_SALIDA;
        const std::string_view b = l.tomar();
        if (b != "blocked")
            return error(b.empty() ? std::string("fault outfeed: missing 'blocked'")
                                   : "fault outfeed: unexpected " + citar(b) + " (blocked)");
        return true;
    }
    if (q == "flood") {
        s.que = FALLO_AVALANCHA;
        return true;
    }
    s.celda = buscar_celda(q);
    if (s.celda < 0)
        return error("unknown fault or signal " + citar(q) + " (" + kFallos + ")");
    if (!escenario_es_entrada(s.celda))
        return error(std::string(datos_celdas[s.celda].nombre) + " is not an input line (" + kEntradas + ")");
    const std::string nombre = datos_celdas[s.celda].nombre;
    const std::string_view k = l.tomar();
    if (k == "stuck") {
        s.que = FALLO_FIJO;
        const std::string_view v = l.tomar();
        int valor;
        if (v.empty())
            return error("fault " + nombre + " stuck: missing value (ON or OFF)");
        if (!leer_valor_senal(s.celda, v, valor))
            return error("unknown value " + citar(v) + " for " + nombre + " (" + valores_de_senal(s.celda) + ")");
        s.on = valor == DATOS_ON;
    } else if (k == "late") {
        s.que = FALLO_TARDE;
        const std::string_view t = l.tomar();
        if (t.empty())
            return error("fault " + nombre + " late: missing delay in seconds");
        std::string texto;
        // The delay has the form of a time and is stored in scans: "late 0.5" puts 5 in numero.
        if (!leer_tiempo(t, s.numero, texto))
            return error("fault " + nombre + " late: " + texto);
        // A delay of 0 is a valid time but would not make the line late, so the shortest accepted
        // is one scan.
        if (s.numero < 1)
            return error("fault " + nombre + " late: the delay must be at least 0.1 s");
    } else if (k == "never") {
        s.que = FALLO_NUNCA;
    } else {
        return error(k.empty() ? "fault " + nombre + ": missing kind (stuck ON|OFF, late T or never)"
                               : "fault " + nombre + ": unknown kind " + citar(k) +
                                     " (stuck ON|OFF, late T or never)");
    }
    return true;
}

// Parses the four plant words, reached both from "at T" and, for "plant" alone, from a line that
// starts with it. s.tipo is set here because accion() has not set it for these words.
bool Analizador::planta(std::string_view palabra, Linea& l, escenario_sentencia& s)
{
    if (palabra == "fault") {
        s.tipo = SENTENCIA_FAULT;
        return fallo(l, s);
    }
    if (palabra == "release") {
        s.tipo = SENTENCIA_RELEASE;
        const std::string_view q = l.tomar();
        if (q == "all") {
            s.todos = true;
            return true;
        }
        if (q.empty())
            return error(std::string("release: missing signal or all (") + kEntradas + ")");
        s.celda = buscar_celda(q);
        if (s.celda < 0 || !escenario_es_entrada(s.celda))
            return error("release: " + citar(q) + " is not an input line (" + kEntradas + " or all)");
        return true;
    }
    if (palabra == "clear") {
        s.tipo = SENTENCIA_CLEAR;
        const std::string_view q = l.tomar();
        if (q.empty())
            return error("clear: missing fault (SIGNAL, jam, outfeed, flood or all)");
        if (q == "all")
            s.todos = true;
        else if (q == "jam")
            s.que = FALLO_ATASCO;
        else if (q == "outfeed")
            s.que = FALLO_SALIDA;
        else if (q == "flood")
            s.que = FALLO_AVALANCHA;
        else {
            s.celda = buscar_celda(q);
            if (s.celda < 0 || !escenario_es_entrada(s.celda))
                return error("clear: unknown fault " + citar(q) + " (SIGNAL, jam, outfeed, flood or all)");
            // The statement names a line but no kind of fault, so FALLO_FIJO is recorded whatever
            // the line's fault is.
            s.que = FALLO_FIJO;
        }
        return true;
    }
    s.tipo = SENTENCIA_PLANT;
    // A function and not a string, so that the list is put together only when an error needs it.
    const auto lista = [] {
        std::string r = " (on, off";
        for (const planta_info_ajuste& a : planta_ajustes)
            r += std::string(", ") + a.palabra;
        return r + ")";
    };
    const std::string_view q = l.tomar();
    if (q.empty())
        return error("plant: missing on, off or setting" + lista());
    // s.que keeps its default of -1 here, which is how a PLANT statement for on or off differs
    // from one for a setting.
    if (q == "on" || q == "off") {
        s.on = q == "on";
        return true;
    }
    s.que = -1;
    for (int a = 0; a < PLANTA_NUM_AJUSTES; ++a)
        if (q == planta_ajustes[a].palabra)
            s.que = a;
    if (s.que < 0)
        return error("plant: unknown setting " + citar(q) + lista());
    const std::string que = std::string("plant ") + planta_ajustes[s.que].palabra;
    const std::string_view v = l.tomar();
    if (v.empty())
        return error(que + ": missing value");
    // The setting decides how its own value is read; an empty result means success with the value
    // in s.numero, and otherwise the text ends the error message.
    const std::string mal = planta_leer_ajuste(s.que, v, s.numero);
    if (!mal.empty())
        return error(que + ": " + citar(v) + " " + mal);
    return true;
}

// Stands in for linea() when the text was too long to keep. The line is still counted and
// reported, and the lines after it are parsed as usual.
void Analizador::linea_larga(long long numero)
{
    numero_linea = numero;
    error("line longer than " + std::to_string(ESCENARIO_MAX_LINEA) + " bytes");
}

// Parses one line into a local statement and appends it only at the end, so a bad line leaves
// nothing in the program. texto need not outlive the call, because the statement keeps numbers and
// no words.
void Analizador::linea(long long numero, std::string_view texto)
{
    numero_linea = numero;
    Linea l(texto);
    if (l.vacia())
        return;

    escenario_sentencia s;
    s.linea = numero;
    const std::string_view palabra = l.tomar();
    bool bien;
    if (palabra == "at") {
        // The time is read before the action, whose messages may quote s.desde. The && keeps a bad
        // time from being followed by a second error for the same line.
        bien = tiempo(l, "at", s.desde);
        s.hasta = s.desde;
        bien = bien && accion(l, s);
    } else if (palabra == "during" || palabra == "within") {
        const std::string p(palabra);
        s.tipo = palabra == "during" ? SENTENCIA_DURING : SENTENCIA_WITHIN;
        // The first time must be read before the second call, whose label quotes it; && guarantees
        // that order. The temporary string behind c_str() lives until the whole expression ends,
        // so the pointer is valid during the call. An interval may start and end on the same scan.
        bien = tiempo(l, p.c_str(), s.desde) &&
               tiempo(l, (p + " " + escenario_tiempo(s.desde)).c_str(), s.hasta);
        if (bien && s.hasta < s.desde)
            bien = error(p + ": the interval ends at " + escenario_tiempo(s.hasta) +
                         " s, before it begins at " + escenario_tiempo(s.desde) + " s");
        if (bien) {
            const std::string_view e = l.tomar();
            if (e.empty())
                bien = error(p + " " + escenario_tiempo(s.desde) + " " + escenario_tiempo(s.hasta) +
                             ": missing 'expect'");
            else if (e != "expect")
                bien = error("unknown action " + citar(e) + " after " + p + " (expect)");
        }
        bien = bien && comparacion(l, s);
    } else if (palabra == "plant") {
        // A setting of the whole run: at 0.
        bien = planta(palabra, l, s);
    } else if (palabra == "end") {
        long long k;
        if (!tiempo(l, "end", k))
            return;
        // An end with extra words is reported and not recorded, so a correct end further on is not
        // called a second one.
        if (l.quedan()) {
            error("unexpected " + citar(l.tomar()) + " after the statement");
            return;
        }
        if (linea_fin > 0) {
            error("a second end (the first is at line " + std::to_string(linea_fin) + ")");
            return;
        }
        fin = k;
        linea_fin = numero;
        return;
    } else {
        error("unknown statement " + citar(palabra) + " (at, during, within or end)");
        return;
    }
    if (!bien)
        return;
    if (l.quedan()) {
        error("unexpected " + citar(l.tomar()) + " after the statement");
        return;
    }
    // Only statements accepted in full move the latest time, and it is hasta that counts: "within
    // 3 3.5" sets it to 35 scans, not 30.
    if (s.hasta > ultimo || linea_ultimo == 0) {
        ultimo = std::max(ultimo, s.hasta);
        linea_ultimo = numero;
    }
    programa.sentencias.push_back(s);
}

// Runs once, after the last line, because statements may also follow the end and have to be
// checked against it. With "end 3", fin is 30 and a statement at 3.5 (scan 35) is reported at its
// own place in the file.
void Analizador::cerrar()
{
    if (linea_fin > 0) {
        for (const escenario_sentencia& s : programa.sentencias)
            if (s.hasta > fin)
                errores.push_back({s.linea, "time " + escenario_tiempo(s.hasta) +
                                                " s is after the end of the run, " +
                                                escenario_tiempo(fin) + " s (line " +
                                                std::to_string(linea_fin) + ")"});
        programa.fin = fin;
    } else {
        // With no end, the run goes on for one second past the latest time: 3.5 s gives 35 + 10 =
        // scan 45, and a file with no statements gives 10.
        programa.fin = ultimo + 10;
    }
}

enum class Lectura { LINEA, LARGA, FIN };

// The lines of a stream, read from it in blocks. A line that lies whole in
// the block is handed out where it is; one that runs over the end of a block
// is gathered, at most ESCENARIO_MAX_LINEA + 1 bytes of it (one more than the
// limit, for the \r of a \r\n end), the rest read past, not kept.
class Lector {
public:
    explicit Lector(std::istream& entrada)
        : entrada(entrada), fuente(*entrada.rdbuf()), bloque(new char[kBloque])
    {
        partida.reserve(kGuardados);
    }

    // The next line without its end.
    Lectura siguiente(std::string_view& linea)
    {
        // The true keeps leading white space from being skipped, which would swallow blank lines
        // and upset the count. A stream that has already failed or reached its end gives FIN here.
        const std::istream::sentry abierta(entrada, true);
        if (!abierta)
            return Lectura::FIN;
        partida.clear();
        std::size_t largo = 0;
        bool entera = false;  // the line lies whole in the block
        for (;;) {
            // Refills only when every byte of the block has been used, so nothing unread is
            // overwritten.
            if (pos == fin && !llenar()) {
                // Reading through the buffer bypasses the stream's own flags, so the end is marked
                // by hand. A last line with no \n is still returned, and the next call stops at
                // the sentry.
                entrada.setstate(std::ios::eofbit);
                if (largo == 0)
                    return Lectura::FIN;
                break;
            }
            const char* p = bloque.get() + pos;
            const std::size_t n = fin - pos;
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
            const std::size_t k = nl ? static_cast<std::size_t>(nl - p) : n;
            pos += nl ? k + 1 : k;
            // largo is 0 only on the first piece, so this is a line that begins and ends inside
            // the block and needs no copy.
            if (nl && largo == 0) {
                linea = std::string_view(p, k);
                largo = k;
                entera = true;
                break;
            }
            // The start of a line cut by the block's end must be copied before the next refill
            // overwrites it. Once partida is full the count to append is 0, while largo goes on
            // growing so that the excess is noticed.
            partida.append(p, std::min(k, kGuardados - partida.size()));
            largo += k;
            if (nl)
                break;
        }
        if (!entera)
            linea = partida;
        // Tested on the full length and before the \r is looked at, because partida then lacks the
        // line's end and its last byte means nothing.
        if (largo > kGuardados)
            return Lectura::LARGA;
        if (!linea.empty() && linea.back() == '\r')
            linea.remove_suffix(1);
        // A line of 4097 bytes passes when the last is the \r just removed, leaving 4096, and is
        // too long when it isn't.
        return linea.size() > ESCENARIO_MAX_LINEA ? Lectura::LARGA : Lectura::LINEA;
    }

private:
    static constexpr std::size_t kBloque = 1 << 16;
    static constexpr std::size_t kGuardados = ESCENARIO_MAX_LINEA + 1;

    bool llenar()
    {
        pos = 0;
        // The count is held at 0 or above before the cast, since a negative one would turn into a
        // huge size.
        fin = static_cast<std::size_t>(std::max<std::streamsize>(fuente.sgetn(bloque.get(), kBloque), 0));
        return fin > 0;
    }

    std::istream& entrada;
    std::streambuf& fuente;
    std::unique_ptr<char[]> bloque;
    std::size_t pos = 0, fin = 0;
    std::string partida;
};

// Every line into the analyzer; the number of the line being read.
void leer_lineas(std::istream& entrada, Analizador& analizador, long long& numero)
{
    Lector lector(entrada);
    std::string_view v;
    for (;;) {
        const Lectura l = lector.siguiente(v);
        if (l == Lectura::FIN)
            return;
        ++numero;
        // The view may hold only the start of such a line, so it is not parsed.
        if (l == Lectura::LARGA) {
            analizador.linea_larga(numero);
            continue;
        }
        // A UTF-8 byte order mark at the start of the file would otherwise become part of the
        // first word and make it unknown.
        if (numero == 1 && v.substr(0, 3) == "\xEF\xBB\xBF")
            v.remove_prefix(3);
        analizador.linea(numero, v);
    }
}

bool analizar(const std::string& fichero, std::istream& entrada, escenario_programa& programa,
              std::vector<std::string>& errores, long long& numero)
{
    std::vector<Error> lista;
    Analizador analizador(programa, lista);
    leer_lineas(entrada, analizador, numero);
    if (entrada.bad())
        lista.push_back({numero, "read error"});
    // Also run when lines were bad, so that times past the end are reported together with the
    // other errors.
    analizador.cerrar();
    if (lista.empty())
        return true;
    // cerrar() adds its errors after those of parsing, so the list isn't in line order by itself.
    // The stable sort keeps errors of one line in the order they were found.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const Error& a, const Error& b) { return a.linea < b.linea; });
    for (const Error& e : lista)
        errores.push_back(fichero + ":" + std::to_string(e.linea) + ": " + e.texto);
    return false;
}

} // namespace

bool escenario_analizar(const std::string& fichero, std::istream& entrada,
                        escenario_programa& programa, std::vector<std::string>& errores)
{
    programa = escenario_programa();
    programa.fichero = fichero;
    // Messages already in errores belong to the caller and are kept; this count marks where those
    // of this file start.
    const std::size_t errores_previos = errores.size();
    long long numero = 0;
    bool bien;
    try {
        bien = analizar(fichero, entrada, programa, errores, numero);
    } catch (const std::bad_alloc&) {
        // What was read is let go first, so that the message has room.
        programa = escenario_programa();
        // Drops the messages that were being added for this file, so that running out of memory is
        // the only error reported for it, and frees room for that text.
        errores.resize(errores_previos);
        errores.push_back(fichero + ":" + std::to_string(numero) +
                          ": out of memory: the file holds more than this system can keep");
        bien = false;
    }
    // A file with errors may have filled in its good statements; they are dropped so that a
    // partial program can't be run, and only the file's name is kept.
    if (!bien) {
        programa = escenario_programa();
        programa.fichero = fichero;
    }
    return bien;
}
