/*
 * Copies the store's cells, the stage markings and the alarm states into samples, and turns a
 * sequence of samples into VCD or CSV text. Both writers append to a shared memory buffer and hold
 * the previous sample, against which escribir decides what is new. The first escribir also puts
 * out the header, so nothing reaches the stream before there is a sample or terminar is called.
 * terminar has to come last: it closes the time range and pushes out text still below the block
 * size. Stage positions come from one table, so samples, headers and values agree on their order.
 */
#include "traza.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "diagramas.h"
#include "regulacion.h"

namespace {

struct Posicion {
    int diagrama, etapa;
};

// Where each sample position's stage is, and its marking: a sample is taken
// on every scan, and these few lines are all it reads of the chart tables.
struct Posiciones {
    Posicion de[TRAZA_NUM_ETAPAS];
    // The extra entry closes the last chart: the positions of chart d run from primera[d] up to,
    // not including, primera[d + 1].
    int primera[DIAGRAMA_NUM + 1];
    // Pointers to the live markings, not copies, so each sample reads the value of that moment
    // through them.
    const grafcet_etapa* marca[TRAZA_NUM_ETAPAS];
};

const Posiciones& posiciones()
{
    // Built on the first call and kept from then on. The stage counts of all charts must add up to
    // TRAZA_NUM_ETAPAS, the size of both arrays.
    static const Posiciones p = [] {
        Posiciones r{};
        int i = 0;
        for (int d = 0; d < DIAGRAMA_NUM; ++d) {
            r.primera[d] = i;
            for (int e = 0; e < diagramas[d].num_etapas; ++e) {
                r.marca[i] = diagramas[d].etapas[e].marca;
                r.de[i++] = {d, e};
            }
        }
        r.primera[DIAGRAMA_NUM] = i;
        return r;
    }();
    return p;
}

const diagrama_etapa& etapa_de(int i)
{
    const Posicion& p = posiciones().de[i];
    return diagramas[p.diagrama].etapas[p.etapa];
}

// Flushed to the stream in pieces of about this size.
constexpr std::size_t kBloque = 1 << 16;

void anadir_numero(std::string& s, long long n)
{
    char t[24];
    int i = sizeof t;
    const bool negativo = n < 0;
    // Negated as unsigned, because the most negative long long has no positive counterpart in its
    // own type. The digits then fill t from its end backwards, and the do loop gives zero its one
    // digit.
    unsigned long long u = negativo ? 0ULL - static_cast<unsigned long long>(n) : n;
    do {
        t[--i] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (negativo)
        t[--i] = '-';
    s.append(t + i, sizeof t - i);
}

// Scan 123 gives "12", the point and "3". The scan must not be negative: % keeps the sign, and the
// last character would then not be a digit.
void anadir_tiempo(std::string& s, long long scan)
{
    anadir_numero(s, scan / 10);
    s += '.';
    s += static_cast<char>('0' + scan % 10);
}

// VCD identifiers: printable ASCII '!' ... '~', shortest first; the cells,
// then the stages, then the alarms.
constexpr int kNumVariables = DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS + ALARMAS_NUM;
constexpr int kPrimeraAlarma = DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS;
// Base 94 with the lowest digit first: 0 is "!", 93 is "~" and 94 is "!" followed by the double
// quote. A longer identifier never ends in "!", its top digit being nonzero, so no two numbers
// share one. Alarms have numbers even when they are not traced.
const std::string& identificador(int n)
{
    static const auto ids = [] {
        struct Tabla {
            std::string id[kNumVariables];
        } t;
        for (int i = 0; i < kNumVariables; ++i) {
            int m = i;
            do {
                t.id[i] += static_cast<char>('!' + m % 94);
                m /= 94;
            } while (m);
        }
        return t;
    }();
    return ids.id[n];
}

bool es_entera(int celda) { return !datos_es_binaria(celda); }

// Whether a writer shows a change: the alarms count only when it traces them.
bool cambia(const traza_muestra& a, const traza_muestra& b, bool alarmas)
{
    // Array by array rather than over the whole struct, whose tail may hold padding bytes with no
    // defined value.
    return std::memcmp(a.celdas, b.celdas, sizeof a.celdas) != 0 ||
           std::memcmp(a.etapas, b.etapas, sizeof a.etapas) != 0 ||
           (alarmas && std::memcmp(a.alarmas, b.alarmas, sizeof a.alarmas) != 0);
}

// Whether two runs of at most 8 bytes are equal: one load and one compare
// for a whole word.
inline bool iguales(const void* a, const void* b, std::size_t n)
{
    // Copying through memcpy keeps the load valid at any alignment; a fixed size of 8 lets it
    // become a plain load.
    if (n == 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return x == y;
    }
    return std::memcmp(a, b, n) == 0;
}

// Whether the cells, the markings or (with alarmas) the alarms of two
// samples differ: the exclusive or of every 8-byte word, gathered.
template <std::size_t N>
std::uint64_t diferencia(const unsigned char (&a)[N], const unsigned char (&b)[N])
{
    // One differing bit anywhere leaves r nonzero. The 48 stage bytes are six words with no rest;
    // sizes that are not a multiple of 8 finish byte by byte.
    std::uint64_t r = 0;
    std::size_t i = 0;
    for (; i + 8 <= N; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        r |= x ^ y;
    }
    for (; i < N; ++i)
        r |= a[i] ^ b[i];
    return r;
}

bool difieren(const traza_muestra& a, const traza_muestra& b, bool alarmas)
{
    using Celdas = const unsigned char(&)[sizeof a.celdas];
    // Any object may be read as unsigned char, so the int cells can go through the same byte
    // template as the other two arrays.
    std::uint64_t r = diferencia(reinterpret_cast<Celdas>(a.celdas), reinterpret_cast<Celdas>(b.celdas)) |
                      diferencia(a.etapas, b.etapas);
    if (alarmas)
        r |= diferencia(a.alarmas, b.alarmas);
    return r != 0;
}

// Indexed by the alarm's state number, so the order has to follow alarma_estado.
const char* const kEstadosCsv[ALARMA_NUM_ESTADOS] = {"normal", "active-unacked", "active-acked",
                                                     "returned-unacked", "shelved"};

} // namespace

bool operator==(const traza_muestra& a, const traza_muestra& b)
{
    return !cambia(a, b, true);
}

void traza_tomar(traza_muestra& m)
{
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        m.celdas[c] = datos_consultar(c);
    const Posiciones& p = posiciones();
    // Reduced to 0 or 1, so that two different marked values do not count as a change when samples
    // are compared.
    for (int i = 0; i < TRAZA_NUM_ETAPAS; ++i)
        m.etapas[i] = *p.marca[i] != ETP_NO_MARCADA;
    alarmas_copiar_estados(m.alarmas);
}

bool traza_tomar_si_cambia(traza_muestra& m, traza_vistos& v)
{
    // The counts are read before the sample is taken: a change landing during the copy would leave
    // the stored count behind, and the next call would sample again. They are compared for
    // equality only, so a count that wraps round does no harm.
    const unsigned escrituras = datos_escrituras();
    const unsigned marcas = regulacion_cambios_marcas();
    const unsigned alarmas = alarmas_cambios();
    if (v.tomada && escrituras == v.escrituras && marcas == v.marcas && alarmas == v.alarmas)
        return false;
    traza_tomar(m);
    v = {true, escrituras, marcas, alarmas};
    return true;
}

int traza_diagrama_de_etapa(int i) { return posiciones().de[i].diagrama; }
int traza_primera_etapa(int diagrama) { return posiciones().primera[diagrama]; }

std::string traza_texto_tiempo(long long scan)
{
    std::string s;
    anadir_tiempo(s, scan);
    return s;
}

// The room above kBloque lets the text that crosses the limit fit without growing the string.
traza_escritor_bufer::traza_escritor_bufer(std::ostream& s) : salida(s) { bufer.reserve(kBloque + 4096); }

// Called after a whole sample is appended, so a piece may run past kBloque but never splits a
// sample's text.
void traza_escritor_bufer::volcar()
{
    if (bufer.size() >= kBloque) {
        salida.write(bufer.data(), static_cast<std::streamsize>(bufer.size()));
        bufer.clear();
    }
}

void traza_escritor_bufer::vaciar()
{
    salida.write(bufer.data(), static_cast<std::streamsize>(bufer.size()));
    bufer.clear();
    salida.flush();
}

// --- VCD

traza_vcd::traza_vcd(std::ostream& s, bool alarmas) : traza_escritor_bufer(s), con_alarmas(alarmas) {}

// Scope ziral encloses the others, and its own $upscope is the last one. The numbers given to
// identificador must match those in the valor_ methods, or a change would show up under another
// signal.
void traza_vcd::cabecera()
{
    bufer += "$comment ziral 2.0: store cells and stage markings, one scan every 100 ms $end\n"
             "$timescale 1 ms $end\n"
             "$scope module ziral $end\n"
             "$scope module datos $end\n";
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c) {
        bufer += es_entera(c) ? "$var integer 32 " : "$var wire 1 ";
        bufer += identificador(c);
        bufer += ' ';
        bufer += datos_celdas[c].nombre;
        bufer += " $end\n";
    }
    bufer += "$upscope $end\n";
    for (int d = 0; d < DIAGRAMA_NUM; ++d) {
        bufer += "$scope module ";
        bufer += diagramas[d].nombre;
        bufer += " $end\n";
        for (int e = 0; e < diagramas[d].num_etapas; ++e) {
            bufer += "$var wire 1 ";
            // Chart start plus e is the same position that indexes the etapas array of a sample.
            bufer += identificador(DATOS_NUM_CELDAS + traza_primera_etapa(d) + e);
            bufer += " E";
            anadir_numero(bufer, diagramas[d].etapas[e].numero);
            bufer += " $end\n";
        }
        bufer += "$upscope $end\n";
    }
    if (con_alarmas) {
        bufer += "$scope module alarmas $end\n";
        for (int a = 0; a < ALARMAS_NUM; ++a) {
            // A copy, because the dots are replaced: in a VCD path the dot separates scopes.
            std::string nombre = alarmas_definicion(a).nombre;
            for (char& ch : nombre)
                if (ch == '.')
                    ch = '_';
            bufer += "$var integer 3 ";
            bufer += identificador(kPrimeraAlarma + a);
            bufer += ' ';
            bufer += nombre;
            bufer += " $end\n";
        }
        bufer += "$upscope $end\n";
    }
    bufer += "$upscope $end\n"
             "$enddefinitions $end\n";
}

// Leading zeros are dropped, which VCD readers fill in again: 5 becomes "b101 ", 0 stays "b0 " as
// the search stops at bit 0, and -1 gives 32 ones. A vector needs the space before its identifier,
// a single bit must not have one.
void traza_vcd::valor_celda(int celda, int valor)
{
    if (es_entera(celda)) {
        bufer += 'b';
        const unsigned u = static_cast<unsigned>(valor);
        int bit = 31;
        while (bit > 0 && !(u >> bit & 1u))
            --bit;
        for (; bit >= 0; --bit)
            bufer += (u >> bit & 1u) ? '1' : '0';
        bufer += ' ';
    } else {
        bufer += valor == DATOS_ON ? '1' : '0';
    }
    bufer += identificador(celda);
    bufer += '\n';
}

void traza_vcd::valor_etapa(int etapa, int marca)
{
    bufer += marca ? '1' : '0';
    bufer += identificador(DATOS_NUM_CELDAS + etapa);
    bufer += '\n';
}

void traza_vcd::valor_alarma(int alarma, int estado)
{
    bufer += 'b';
    // Three digits hold states 0 to 4: shelved, 4, is written "b100".
    for (int bit = 2; bit >= 0; --bit)
        bufer += (estado >> bit & 1) ? '1' : '0';
    bufer += ' ';
    bufer += identificador(kPrimeraAlarma + alarma);
    bufer += '\n';
}

void traza_vcd::escribir(long long scan, const traza_muestra& m)
{
    // The first sample is written in full, since previa holds only zeros until then and zero
    // values would be missed.
    if (!empezada) {
        cabecera();
        bufer += '#';
        anadir_numero(bufer, 100 * scan);
        bufer += "\n$dumpvars\n";
        for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
            valor_celda(c, m.celdas[c]);
        for (int e = 0; e < TRAZA_NUM_ETAPAS; ++e)
            valor_etapa(e, m.etapas[e]);
        for (int a = 0; con_alarmas && a < ALARMAS_NUM; ++a)
            valor_alarma(a, m.alarmas[a]);
        bufer += "$end\n";
        empezada = true;
        ultimo_instante = scan;
    } else {
        // At rest most scans change nothing: a pass over the sample with no
        // branch, in 8-byte words, finds that out; otherwise a word that
        // differs is looked into value by value, and previa is brought up
        // to date as it goes.
        if (!difieren(m, previa, con_alarmas))
            return;
        // Written only once a difference is certain, so no time mark stands without a value under
        // it. Scan 123 is #12300 in milliseconds.
        bufer += '#';
        anadir_numero(bufer, 100 * scan);
        bufer += '\n';
        // Two cells a word where int has 4 bytes. With 55 cells the last group starts at 54, hasta
        // is cut to 55, and its 4 bytes go through memcmp.
        constexpr int kCeldasPalabra = 8 / sizeof(int);
        for (int c = 0; c < DATOS_NUM_CELDAS; c += kCeldasPalabra) {
            const int hasta = std::min(c + kCeldasPalabra, static_cast<int>(DATOS_NUM_CELDAS));
            if (!iguales(m.celdas + c, previa.celdas + c, (hasta - c) * sizeof(int)))
                for (int i = c; i < hasta; ++i)
                    if (m.celdas[i] != previa.celdas[i]) {
                        valor_celda(i, m.celdas[i]);
                        previa.celdas[i] = m.celdas[i];
                    }
        }
        for (int e = 0; e < TRAZA_NUM_ETAPAS; e += 8) {
            const int hasta = std::min(e + 8, static_cast<int>(TRAZA_NUM_ETAPAS));
            if (!iguales(m.etapas + e, previa.etapas + e, hasta - e))
                for (int i = e; i < hasta; ++i)
                    if (m.etapas[i] != previa.etapas[i]) {
                        valor_etapa(i, m.etapas[i]);
                        previa.etapas[i] = m.etapas[i];
                    }
        }
        for (int a = 0; con_alarmas && a < ALARMAS_NUM; ++a)
            if (m.alarmas[a] != previa.alarmas[a]) {
                valor_alarma(a, m.alarmas[a]);
                previa.alarmas[a] = m.alarmas[a];
            }
        ultimo_instante = scan;
        volcar();
        return;
    }
    previa = m;
    volcar();
}

// A run with no samples still gets its header. Otherwise a final time mark is added only past the
// last one written: a last change at scan 40 and ultimo 99 add "#9900", while ultimo 40 adds
// nothing.
void traza_vcd::terminar(long long ultimo)
{
    if (!empezada)
        cabecera();
    else if (ultimo > ultimo_instante) {
        // The waveforms run on to the last scan.
        bufer += '#';
        anadir_numero(bufer, 100 * ultimo);
        bufer += '\n';
        ultimo_instante = ultimo;
    }
    vaciar();
}

// --- CSV

traza_csv::traza_csv(std::ostream& s, bool alarmas) : traza_escritor_bufer(s), con_alarmas(alarmas) {}

void traza_csv::titulos()
{
    bufer += "time,scan";
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c) {
        bufer += ',';
        bufer += datos_celdas[c].nombre;
    }
    for (int e = 0; e < TRAZA_NUM_ETAPAS; ++e) {
        bufer += ",E";
        // Column titles follow sample positions, the order in which fila writes the markings.
        anadir_numero(bufer, etapa_de(e).numero);
    }
    for (int a = 0; con_alarmas && a < ALARMAS_NUM; ++a) {
        bufer += ',';
        bufer += alarmas_definicion(a).nombre;
    }
    bufer += '\n';
}

void traza_csv::fila(long long scan, const traza_muestra& m)
{
    anadir_tiempo(bufer, scan);
    bufer += ',';
    anadir_numero(bufer, scan);
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c) {
        bufer += ',';
        const char* nombre = datos_nombre_valor(c, m.celdas[c]);
        // A cell without named values, or a value for which no name comes back, is written as its
        // number.
        if (datos_celdas[c].num_valores > 0 && nombre)
            bufer += nombre;
        else
            anadir_numero(bufer, m.celdas[c]);
    }
    for (int e = 0; e < TRAZA_NUM_ETAPAS; ++e) {
        bufer += ',';
        bufer += m.etapas[e] ? '1' : '0';
    }
    for (int a = 0; con_alarmas && a < ALARMAS_NUM; ++a) {
        bufer += ',';
        // The bound keeps the index inside the table; a state beyond it is written as normal.
        bufer += kEstadosCsv[m.alarmas[a] < ALARMA_NUM_ESTADOS ? m.alarmas[a] : 0];
    }
    bufer += '\n';
}

void traza_csv::escribir(long long scan, const traza_muestra& m)
{
    if (!empezada)
        titulos();
    // Worked out before empezada is set, so the first sample always gets a row. previa is kept
    // even when no row is written, for terminar to use: ten scans from 0 with one change at 4 give
    // rows 0, 4 and, from terminar, 9.
    previa_escrita = !empezada || cambia(m, previa, con_alarmas);
    if (previa_escrita)
        fila(scan, m);
    empezada = true;
    previa = m;
    scan_previa = scan;
    volcar();
}

void traza_csv::terminar(long long ultimo)
{
    // The last row is that of the last sample, which is scan ultimo when the
    // writer has been fed every scan.
    (void)ultimo;
    if (!empezada)
        titulos();
    else if (!previa_escrita)
        fila(scan_previa, previa);
    // With both flags set, a repeated call adds neither titles nor a second last row.
    empezada = true;
    previa_escrita = true;
    vaciar();
}
