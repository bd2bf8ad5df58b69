#include "escenario.h"

#include <algorithm>
#include <istream>
#include <string_view>

#include "datos.h"
#include "escenario_palabras.h"

namespace {

struct Error {
    int linea;
    std::string texto;
};

class Linea {
public:
    explicit Linea(std::string_view texto)
    {
        std::size_t i = 0;
        while (i < texto.size()) {
            while (i < texto.size() && es_blanco(texto[i]))
                ++i;
            const std::size_t inicio = i;
            while (i < texto.size() && !es_blanco(texto[i]))
                ++i;
            if (i > inicio)
                palabras.push_back(texto.substr(inicio, i - inicio));
        }
    }
    bool vacia() const { return palabras.empty(); }
    bool quedan() const { return siguiente < palabras.size(); }
    std::string_view tomar() { return quedan() ? palabras[siguiente++] : std::string_view(); }

private:
    static bool es_blanco(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
    std::vector<std::string_view> palabras;
    std::size_t siguiente = 0;
};

// A word of the file in quotes, its control characters as \xNN so that the
// message stays on one visible line.
std::string citar(std::string_view p)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string r = "'";
    for (const char c : p) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            r += "\\x";
            r += kHex[u >> 4];
            r += kHex[u & 15];
        } else {
            r += c;
        }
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
    std::size_t inicio_decimal = i, fin_decimal = i;
    if (i < p.size() && p[i] == '.') {
        inicio_decimal = ++i;
        while (i < p.size() && es_digito(p[i]))
            ++i;
        fin_decimal = i;
    }
    if (fin_entero == inicio_entero || i != p.size() ||
        (fin_decimal == inicio_decimal && fin_entero != p.size())) {
        error = citar(p) + " is not a time in seconds (such as 3 or 2.5)";
        return false;
    }
    if (negativo) {
        error = "negative time " + citar(p);
        return false;
    }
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
        if (segundos > ESCENARIO_MAX_SEGUNDOS) {
            error = "time " + citar(p) + " is beyond the longest run, " +
                    std::to_string(ESCENARIO_MAX_SEGUNDOS) + " s";
            return false;
        }
    }
    const int decima = fin_decimal > inicio_decimal ? p[inicio_decimal] - '0' : 0;
    scan = segundos * 10 + decima;
    if (scan > ESCENARIO_MAX_SEGUNDOS * 10) {
        error = "time " + citar(p) + " is beyond the longest run, " +
                std::to_string(ESCENARIO_MAX_SEGUNDOS) + " s";
        return false;
    }
    return true;
}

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
        if (v > 2147483647LL)
            return false;
    }
    valor = static_cast<int>(p[0] == '-' ? -v : v);
    return true;
}

int buscar_celda(std::string_view p) { return datos_buscar_celda(std::string(p).c_str()); }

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
        valor = datos_buscar_valor(celda, std::string(p).c_str());
    return valor >= 0;
}

class Analizador {
public:
    Analizador(escenario_programa& p, std::vector<Error>& e) : programa(p), errores(e)
    {
    }

    void linea(int numero, std::string_view texto);
    void cerrar();

private:
    bool error(const std::string& texto)
    {
        errores.push_back({numero_linea, texto});
        return false;
    }
    bool tiempo(Linea& l, const char* que, long long& scan);
    bool accion(Linea& l, escenario_sentencia& s);
    bool comparacion(Linea& l, escenario_sentencia& s);

    escenario_programa& programa;
    std::vector<Error>& errores;
    int numero_linea = 0;
    int linea_fin = 0;
    long long fin = -1;
    long long ultimo = 0;  // the latest time seen
    int linea_ultimo = 0;
};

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

bool Analizador::comparacion(Linea& l, escenario_sentencia& s)
{
    const std::string_view c = l.tomar();
    if (c.empty())
        return error("expect: missing cell");
    s.celda = buscar_celda(c);
    if (s.celda < 0)
        return error("unknown cell " + citar(c));
    const std::string nombre = datos_celdas[s.celda].nombre;
    const std::string_view o = l.tomar();
    if (o.empty())
        return error("expect " + nombre + ": missing comparison (=, !=, <, <=, > or >=)");
    int op = -1;
    for (int i = 0; i < 6; ++i)
        if (o == escenario_ops[i])
            op = i;
    if (op < 0)
        return error("unknown comparison " + citar(o) + " (=, !=, <, <=, > or >=)");
    s.op = static_cast<diagrama_op>(op);
    const std::string_view v = l.tomar();
    if (v.empty())
        return error("expect " + nombre + " " + escenario_ops[op] + ": missing value");
    if (datos_es_binaria(s.celda)) {
        if (!leer_valor_senal(s.celda, v, s.valor))
            return error("unknown value " + citar(v) + " for " + nombre + " (" +
                         valores_de_senal(s.celda) + ")");
    } else if (s.celda == CELDA_calidad) {
        s.valor = datos_buscar_valor(s.celda, std::string(v).c_str());
        if (s.valor < 0 && !leer_entero(v, s.valor))
            return error("unknown value " + citar(v) +
                         " for calidad (CALIDAD_1, CALIDAD_2, CALIDAD_3, DESCARTE or an integer)");
    } else if (!leer_entero(v, s.valor)) {
        return error("value " + citar(v) + " for " + nombre + " is not an integer");
    }
    return true;
}

bool Analizador::accion(Linea& l, escenario_sentencia& s)
{
    const std::string_view a = l.tomar();
    if (a.empty())
        return error("at " + escenario_tiempo(s.desde) +
                     ": missing action (start, stop, press, set, grade, expect or why)");
    if (a == "start") {
        s.tipo = SENTENCIA_START;
    } else if (a == "stop") {
        s.tipo = SENTENCIA_STOP;
    } else if (a == "press") {
        s.tipo = SENTENCIA_PRESS;
        const std::string_view b = l.tomar();
        if (b.empty())
            return error("press: missing button (marcha, paro or modo)");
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
        const std::string nombre = datos_celdas[s.celda].nombre;
        if (!escenario_es_entrada(s.celda))
            return error(nombre + " is not an input line: set plays sensor_calidad, fc1 ... fc7, "
                                  "fc11 ... fc17 and fc21 ... fc26");
        const std::string_view v = l.tomar();
        if (v.empty())
            return error("set " + nombre + ": missing value (ON or OFF)");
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
    } else if (a == "why") {
        s.tipo = SENTENCIA_WHY;
        const std::string_view d = l.tomar();
        if (d.empty())
            return error("why: missing chart (M1, APL1 ... APL6, DESCARTE or M2)");
        s.diagrama = diagrama_buscar(std::string(d).c_str());
        if (s.diagrama < 0)
            return error("unknown chart " + citar(d) + " (M1, APL1 ... APL6, DESCARTE or M2)");
    } else {
        return error("unknown action " + citar(a) +
                     " (start, stop, press, set, grade, expect or why)");
    }
    return true;
}

void Analizador::linea(int numero, std::string_view texto)
{
    numero_linea = numero;
    const std::size_t almohadilla = texto.find('#');
    if (almohadilla != std::string_view::npos)
        texto = texto.substr(0, almohadilla);
    Linea l(texto);
    if (l.vacia())
        return;

    escenario_sentencia s;
    s.linea = numero;
    const std::string_view palabra = l.tomar();
    bool bien;
    if (palabra == "at") {
        bien = tiempo(l, "at", s.desde);
        s.hasta = s.desde;
        bien = bien && accion(l, s);
    } else if (palabra == "during" || palabra == "within") {
        const std::string p(palabra);
        s.tipo = palabra == "during" ? SENTENCIA_DURING : SENTENCIA_WITHIN;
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
    } else if (palabra == "end") {
        long long k;
        if (!tiempo(l, "end", k))
            return;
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
    if (s.hasta > ultimo || linea_ultimo == 0) {
        ultimo = std::max(ultimo, s.hasta);
        linea_ultimo = numero;
    }
    programa.sentencias.push_back(s);
}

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
        programa.fin = ultimo + 10;
    }
}

} // namespace

bool escenario_analizar(const std::string& fichero, std::istream& entrada,
                        escenario_programa& programa, std::vector<std::string>& errores)
{
    programa = escenario_programa();
    programa.fichero = fichero;
    std::vector<Error> lista;
    Analizador analizador(programa, lista);
    std::string texto;
    int numero = 0;
    while (std::getline(entrada, texto)) {
        ++numero;
        std::string_view v(texto);
        if (numero == 1 && v.substr(0, 3) == "\xEF\xBB\xBF")
            v.remove_prefix(3);
        if (!v.empty() && v.back() == '\r')
            v.remove_suffix(1);
        analizador.linea(numero, v);
    }
    if (entrada.bad())
        lista.push_back({numero, "read error"});
    analizador.cerrar();
    if (lista.empty())
        return true;
    std::stable_sort(lista.begin(), lista.end(),
                     [](const Error& a, const Error& b) { return a.linea < b.linea; });
    for (const Error& e : lista)
        errores.push_back(fichero + ":" + std::to_string(e.linea) + ": " + e.texto);
    programa = escenario_programa();
    programa.fichero = fichero;
    return false;
}
