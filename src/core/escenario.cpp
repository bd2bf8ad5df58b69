#include "escenario.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include "datos.h"
#include "escaneo.h"
#include "explicacion.h"
#include "proceso.h"
#include "traza.h"

namespace {

const char* const kBotones[3] = {"marcha", "paro", "modo"};

// The comparisons as scenario files write them, in diagrama_op order.
const char* const kOps[6] = {"=", "!=", "<", "<=", ">", ">="};

struct Grado {
    const char* nombre;
    int calidad;
};
const Grado kGrados[5] = {
    {"PRIMERA", CALIDAD_1}, {"SEGUNDA", CALIDAD_2}, {"TERCERA", CALIDAD_3},
    {"DESCARTE", DESCARTE}, {"random", -1},
};

const char* nombre_grado(int calidad)
{
    for (const Grado& g : kGrados)
        if (g.calidad == calidad)
            return g.nombre;
    return "random";
}

std::string tiempo(long long scan) { return traza_texto_tiempo(scan); }

// "1.5 s (scan 15)"
std::string instante(long long scan)
{
    return tiempo(scan) + " s (scan " + std::to_string(scan) + ")";
}

std::string texto_comparacion(const escenario_sentencia& s)
{
    return std::string(datos_celdas[s.celda].nombre) + " " + kOps[s.op] + " " +
           datos_texto_valor(s.celda, s.valor);
}

// --- Parser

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
        if (o == kOps[i])
            op = i;
    if (op < 0)
        return error("unknown comparison " + citar(o) + " (=, !=, <, <=, > or >=)");
    s.op = static_cast<diagrama_op>(op);
    const std::string_view v = l.tomar();
    if (v.empty())
        return error("expect " + nombre + " " + kOps[op] + ": missing value");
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
        return error("at " + ::tiempo(s.desde) +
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
            if (b == kBotones[i])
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
        for (const Grado& gr : kGrados)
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
        bien = tiempo(l, p.c_str(), s.desde) && tiempo(l, (p + " " + ::tiempo(s.desde)).c_str(), s.hasta);
        if (bien && s.hasta < s.desde)
            bien = error(p + ": the interval ends at " + ::tiempo(s.hasta) + " s, before it begins at " +
                         ::tiempo(s.desde) + " s");
        if (bien) {
            const std::string_view e = l.tomar();
            if (e.empty())
                bien = error(p + " " + ::tiempo(s.desde) + " " + ::tiempo(s.hasta) + ": missing 'expect'");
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
                errores.push_back({s.linea, "time " + ::tiempo(s.hasta) + " s is after the end of the run, " +
                                                ::tiempo(fin) + " s (line " + std::to_string(linea_fin) + ")"});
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

// --- Texts of statements

std::string escenario_texto(const escenario_sentencia& s)
{
    const std::string at = "at " + tiempo(s.desde) + " ";
    switch (s.tipo) {
    case SENTENCIA_START:
        return at + "start";
    case SENTENCIA_STOP:
        return at + "stop";
    case SENTENCIA_PRESS:
        return at + "press " + kBotones[s.boton];
    case SENTENCIA_SET:
        return at + "set " + datos_celdas[s.celda].nombre + (s.on ? " ON" : " OFF");
    case SENTENCIA_GRADE:
        return at + "grade " + nombre_grado(s.calidad);
    case SENTENCIA_EXPECT:
        return at + "expect " + texto_comparacion(s);
    case SENTENCIA_DURING:
        return "during " + tiempo(s.desde) + " " + tiempo(s.hasta) + " expect " + texto_comparacion(s);
    case SENTENCIA_WITHIN:
        return "within " + tiempo(s.desde) + " " + tiempo(s.hasta) + " expect " + texto_comparacion(s);
    case SENTENCIA_WHY:
        return at + "why " + diagramas[s.diagrama].nombre;
    }
    return {};
}

std::string escenario_texto_fin(long long fin) { return "end " + tiempo(fin); }

namespace {
escenario_sentencia en(escenario_tipo tipo, long long k)
{
    escenario_sentencia s;
    s.tipo = tipo;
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
    s.calidad = calidad >= 0 && calidad <= 3 ? calidad : -1;
    return s;
}

// --- The machine

bool escenario_es_entrada(int celda)
{
    if (celda < 0 || celda >= DATOS_NUM_CELDAS)
        return false;
    const datos_familia f = datos_celdas[celda].familia;
    return f == FAMILIA_SENSOR || f == FAMILIA_FINAL_CARRERA;
}

bool escenario_maquina_local::arrancar()
{
    if (iniciada)
        return false;
    iniciada = true;
    regulacion_iniciar();
    proceso_inicializar();
    return true;
}

bool escenario_maquina_local::parar()
{
    if (!iniciada)
        return false;
    iniciada = false;
    return true;
}

bool escenario_maquina_local::pulsar(escenario_boton boton)
{
    if (!iniciada)
        return false;
    escenario_pulsar(boton);
    return true;
}

void escenario_maquina_local::fijar_entrada(int celda, bool on)
{
    if (escenario_es_entrada(celda))
        datos_almacenar(celda, on ? DATOS_ON : DATOS_OFF);
}

void escenario_maquina_local::imponer_calidad(int calidad) { escaneo_imponer_calidad(calidad); }

// --- The engine

escenario_motor::escenario_motor(const escenario_programa& p, escenario_maquina& m,
                                 std::ostream& s, bool e)
    : programa(p), maquina(m), salida(s), explicar(e)
{
    for (int i = 0; i < static_cast<int>(p.sentencias.size()); ++i)
        (p.sentencias[i].tipo <= SENTENCIA_GRADE ? acciones : controles).push_back(i);
    const auto por_scan = [&p](int a, int b) { return p.sentencias[a].desde < p.sentencias[b].desde; };
    std::stable_sort(acciones.begin(), acciones.end(), por_scan);
    std::stable_sort(controles.begin(), controles.end(), por_scan);
}

std::string escenario_motor::resumen() const
{
    return std::to_string(aprobadas()) + " passed, " + std::to_string(fallidas()) + " failed";
}

void escenario_motor::fallar(const escenario_sentencia& s, const std::string& texto)
{
    fallos_.push_back(programa.fichero + ":" + std::to_string(s.linea) + ": " + texto);
    salida << fallos_.back() << '\n';
}

void escenario_motor::aplicar(const escenario_sentencia& s)
{
    if (explicar)
        salida << instante(scan) << ": " << escenario_texto(s) << " (line " << s.linea << ")\n";
    switch (s.tipo) {
    case SENTENCIA_START:
        if (!maquina.arrancar())
            fallar(s, "start at " + instante(scan) + ": the machine is already started");
        break;
    case SENTENCIA_STOP:
        if (!maquina.parar())
            fallar(s, "stop at " + instante(scan) + ": the machine is not started");
        break;
    case SENTENCIA_PRESS:
        if (!maquina.pulsar(static_cast<escenario_boton>(s.boton)))
            fallar(s, std::string("press ") + kBotones[s.boton] + " at " + instante(scan) +
                          ": the operator buttons work only between start and stop");
        break;
    case SENTENCIA_SET:
        maquina.fijar_entrada(s.celda, s.on);
        break;
    case SENTENCIA_GRADE:
        maquina.imponer_calidad(s.calidad);
        break;
    default:
        break;
    }
}

void escenario_motor::antes(long long k)
{
    scan = k;
    while (siguiente_accion < acciones.size() &&
           programa.sentencias[acciones[siguiente_accion]].desde <= k)
        aplicar(programa.sentencias[acciones[siguiente_accion++]]);
}

bool escenario_motor::comprobar(const escenario_sentencia& s, long long k)
{
    if (s.tipo == SENTENCIA_WHY) {
        por_que(s, k);
        return true;
    }
    const int visto = datos_consultar(s.celda);
    const bool cumple = diagrama_comparar(visto, s.op, s.valor);
    const std::string esperado = "expected " + texto_comparacion(s);
    switch (s.tipo) {
    case SENTENCIA_EXPECT:
        if (cumple)
            ++num_aprobadas;
        else
            fallar(s, esperado + " at " + instante(k) + ", saw " + datos_texto_valor(s.celda, visto));
        return true;
    case SENTENCIA_DURING:
        if (!cumple) {
            fallar(s, esperado + " during " + tiempo(s.desde) + " s to " + tiempo(s.hasta) +
                          " s, broke at " + instante(k) + ": saw " + datos_texto_valor(s.celda, visto));
            return true;
        }
        if (k >= s.hasta) {
            ++num_aprobadas;
            return true;
        }
        return false;
    case SENTENCIA_WITHIN:
        if (cumple) {
            ++num_aprobadas;
            return true;
        }
        if (k >= s.hasta) {
            fallar(s, esperado + " within " + tiempo(s.desde) + " s to " + tiempo(s.hasta) +
                          " s (scans " + std::to_string(s.desde) + " to " + std::to_string(s.hasta) +
                          "), never held; at the end saw " + datos_texto_valor(s.celda, visto));
            return true;
        }
        return false;
    default:
        return true;
    }
}

void escenario_motor::despues(long long k)
{
    scan = k;
    while (siguiente_control < controles.size() &&
           programa.sentencias[controles[siguiente_control]].desde <= k) {
        const int i = controles[siguiente_control++];
        activos.insert(std::upper_bound(activos.begin(), activos.end(), i), i);
    }
    std::size_t quedan = 0;
    for (std::size_t a = 0; a < activos.size(); ++a)
        if (!comprobar(programa.sentencias[activos[a]], k))
            activos[quedan++] = activos[a];
    activos.resize(quedan);
}

void escenario_motor::por_que(const escenario_sentencia& s, long long k)
{
    const diagrama& d = diagramas[s.diagrama];
    std::string texto = programa.fichero + ":" + std::to_string(s.linea) + ": why " + d.nombre +
                        " at " + instante(k) + ": ";
    bool alguna = false;
    for (int e = 0; e < d.num_etapas; ++e)
        if (*d.etapas[e].marca != ETP_NO_MARCADA) {
            texto += std::string(alguna ? ", E" : "E") + std::to_string(d.etapas[e].numero);
            alguna = true;
        }
    texto += alguna ? " marked\n" : "no stage is marked\n";
    if (s.diagrama != DIAGRAMA_M1 && !diagrama_guarda_abierta())
        texto += "  not evaluated in this scan: etapa_M1 is " +
                 std::to_string(datos_consultar_etapa_M1()) +
                 ", and the other charts run only while it is " + std::to_string(DIAGRAMA_ETAPA_GUARDA) + "\n";
    for (int t = 0; t < d.num_transiciones; ++t) {
        const explicacion_transicion x = explicacion_calcular(s.diagrama, t);
        if (!x.validada)
            continue;
        texto += "  E" + std::to_string(x.origen) + " -> E" + std::to_string(x.destino) +
                 (x.cumple ? ": holds\n" : ": blocked\n");
        for (const explicacion_literal& l : x.literales) {
            texto += "    " + l.texto + (l.cumple ? ": true (" : ": false (");
            switch (l.literal->tipo) {
            case LITERAL_CELDA:
                texto += std::string(datos_celdas[l.literal->celda].nombre) + " is " + l.valor;
                break;
            case LITERAL_TIEMPO:
                texto += std::to_string(l.visto) + " s on the clock since E" + std::to_string(x.origen) +
                         " was entered";
                break;
            case LITERAL_SIN_PARADA:
                texto += l.visto ? "a stop fired in the last evaluation" : "no stop fired in the last evaluation";
                break;
            }
            texto += ")\n";
        }
    }
    salida << texto;
}

void escenario_motor::franqueo(int diagrama, int transicion)
{
    if (!explicar)
        return;
    const struct diagrama& d = diagramas[diagrama];
    const diagrama_transicion& t = d.transiciones[transicion];
    salida << instante(scan) << ": " << d.nombre << " E" << d.etapas[t.origen].numero << " -> E"
           << d.etapas[t.destino].numero << ": " << diagrama_texto_condicion(d, t) << '\n';
}

void escenario_motor::activacion(int, int) {}

int escenario_ejecutar(const escenario_programa& programa, std::ostream& salida, bool explicar,
                       const std::vector<traza_escritor*>& trazas, int* aprobadas)
{
    escenario_arranque_en_frio();
    escenario_maquina_local maquina;
    escenario_motor motor(programa, maquina, salida, explicar);
    if (explicar)
        regulacion_fijar_observador(&motor);
    traza_muestra muestra;
    for (long long k = 0; k <= programa.fin; ++k) {
        motor.antes(k);
        escaneo_regulacion();
        escaneo_inspeccion();
        if (!trazas.empty()) {
            traza_tomar(muestra);
            for (traza_escritor* t : trazas)
                t->escribir(k, muestra);
        }
        motor.despues(k);
    }
    for (traza_escritor* t : trazas)
        t->terminar(programa.fin);
    if (explicar)
        regulacion_fijar_observador(nullptr);
    if (aprobadas)
        *aprobadas = motor.aprobadas();
    return motor.fallidas();
}
