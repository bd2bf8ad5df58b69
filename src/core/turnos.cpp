#include "turnos.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr long long kMsMinuto = 60000;

// "item 2 (\"06:00\")": how a sentence names the item it is about.
std::string item(std::size_t n, const std::string& texto)
{
    return "item " + std::to_string(n) + " (\"" + texto + "\")";
}

bool digito(char c)
{
    return c >= '0' && c <= '9';
}

// One "HH:MM" into minutes after midnight; "" or what is wrong with it.
std::string leer_hora(const std::string& texto, int& minutos)
{
    if (texto.size() != 5 || texto[2] != ':' || !digito(texto[0]) || !digito(texto[1]) ||
        !digito(texto[3]) || !digito(texto[4]))
        return "is not a time of day written HH:MM, as 06:00";
    const int horas = (texto[0] - '0') * 10 + (texto[1] - '0');
    const int mins = (texto[3] - '0') * 10 + (texto[4] - '0');
    if (horas > 23)
        return "has an hour past 23";
    if (mins > 59)
        return "has minutes past 59";
    minutos = horas * 60 + mins;
    return "";
}

std::string hora_texto(int minutos)
{
    const char b[] = {
        static_cast<char>('0' + minutos / 600),     static_cast<char>('0' + minutos / 60 % 10), ':',
        static_cast<char>('0' + minutos % 60 / 10), static_cast<char>('0' + minutos % 10),      0};
    return b;
}

long long dividir_abajo(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

constexpr long long kSegundosDia = 86400;
// No local clock is more than 15 hours ahead of UTC nor 13 behind.
constexpr long long kAdelantoMaximo = 15 * 3600;
// Transitions looked past, at most, before a local time is given up on.
constexpr int kCambiosMaximos = 8;

// The local clock's offset from UTC, in seconds, at a moment in seconds.
long long desfase(long long s)
{
    const time_t t = static_cast<time_t>(s);
    struct tm local;
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

// What the local clock shows at a moment, as seconds since 1970-01-01 00:00
// of the local calendar.
long long pared(long long s)
{
    return s + desfase(s);
}

// The first moment, in seconds, at which the local clock shows `w` (seconds
// of the local calendar) or later. mktime finds it where the clock shows w
// once; where the clock skips w or shows it twice, the transitions near it
// are looked at one by one.
long long limite(long long w)
{
    const time_t dia = static_cast<time_t>(dividir_abajo(w, kSegundosDia) * kSegundosDia);
    struct tm f;
    gmtime_r(&dia, &f);
    const long long resto = w - dividir_abajo(w, kSegundosDia) * kSegundosDia;
    f.tm_hour = static_cast<int>(resto / 3600);
    f.tm_min = static_cast<int>(resto / 60 % 60);
    f.tm_sec = static_cast<int>(resto % 60);
    f.tm_isdst = -1;
    const time_t m = mktime(&f);
    const long long antes = w - kAdelantoMaximo; // the clock shows less than w here
    // One offset from before the earliest moment that could show w to the
    // moment mktime found: that moment is the first.
    if (m != static_cast<time_t>(-1)) {
        const long long o = desfase(m);
        if (m + o == w && desfase(antes) == o)
            return m;
    }
    long long desde = antes;
    for (int vuelta = 0; vuelta < kCambiosMaximos; ++vuelta) {
        const long long o = desfase(desde);
        const long long llega = w - o; // where w comes with this offset
        if (desfase(llega) == o)
            return llega;
        // The first moment of another offset in (desde, llega].
        long long a = desde, b = llega;
        while (b - a > 1) {
            const long long medio = a + (b - a) / 2;
            (desfase(medio) == o ? a : b) = medio;
        }
        if (pared(b) >= w)
            return b; // w skipped: the moment just after the skip
        desde = b;    // the clock went back, or not far enough forward
    }
    return w - desfase(w);
}

// The starts in one sequence: key k is start k % n of local day k / n.
struct secuencia {
    const std::vector<int>& inicios;
    long long n;

    long long dia(long long k) const { return dividir_abajo(k, n); }
    int indice(long long k) const { return static_cast<int>(k - dia(k) * n); }
    // The moment of start k, in seconds: never before that of k - 1.
    long long momento(long long k) const
    {
        return limite(dia(k) * kSegundosDia + inicios[static_cast<std::size_t>(indice(k))] * 60LL);
    }
    // The last start at or before the moment s (seconds).
    long long ultimo_hasta(long long s) const
    {
        // The day the clock shows at s: every start two days before is at or
        // before s, none three days on is, whatever the offsets.
        const long long d = dividir_abajo(pared(s), kSegundosDia);
        long long bajo = (d - 2) * n, alto = (d + 3) * n;
        while (alto - bajo > 1) {
            const long long medio = bajo + (alto - bajo) / 2;
            (momento(medio) <= s ? bajo : alto) = medio;
        }
        return bajo;
    }
};

const std::vector<int>& inicios_de(const turnos& t)
{
    static const turnos kPorDefecto;
    return t.inicios.empty() ? kPorDefecto.inicios : t.inicios;
}

long long en_rango(long long utc_ms)
{
    return std::clamp(utc_ms, TURNOS_PRIMER_MS, TURNOS_ULTIMO_MS);
}

turno de_clave(const secuencia& q, long long k, long long inicio_s, long long fin_s)
{
    turno r;
    r.inicio_ms = inicio_s * 1000;
    r.fin_ms = fin_s * 1000;
    r.indice = q.indice(k);
    r.dia = q.dia(k);
    return r;
}

} // namespace

std::string turnos_leer(const std::string& texto, turnos& t)
{
    if (texto.find_first_not_of(" \t") == std::string::npos)
        return "the list of shifts is empty; write their starts as 06:00,14:00,22:00";
    std::vector<int> inicios;
    std::size_t desde = 0;
    for (std::size_t n = 1;; ++n) {
        const std::size_t coma = texto.find(',', desde);
        const std::string parte =
            texto.substr(desde, coma == std::string::npos ? std::string::npos : coma - desde);
        if (parte.empty())
            return "item " + std::to_string(n) + " of the list of shifts is empty";
        int minutos = 0;
        const std::string mal = leer_hora(parte, minutos);
        if (!mal.empty())
            return item(n, parte) + " of the list of shifts " + mal;
        if (!inicios.empty() && minutos == inicios.back())
            return item(n, parte) + " of the list of shifts repeats the start before it";
        if (!inicios.empty() && minutos < inicios.back())
            return item(n, parte) + " of the list of shifts comes before " +
                   hora_texto(inicios.back()) + "; write the starts in the order of the day";
        inicios.push_back(minutos);
        if (coma == std::string::npos)
            break;
        desde = coma + 1;
    }
    t.inicios = inicios;
    return "";
}

std::string turnos_texto(const turnos& t)
{
    std::string s;
    for (const int m : t.inicios)
        s += (s.empty() ? "" : ",") + hora_texto(m);
    return s;
}

turno turnos_de(const turnos& t, long long utc_ms)
{
    const std::vector<int>& inicios = inicios_de(t);
    const secuencia q{inicios, static_cast<long long>(inicios.size())};
    const long long k = q.ultimo_hasta(dividir_abajo(en_rango(utc_ms), 1000));
    // The next start is after the moment, so after this one.
    return de_clave(q, k, q.momento(k), q.momento(k + 1));
}

bool turnos_entre(const turnos& t, long long desde_ms, long long hasta_ms,
                  std::vector<turno>& salida, std::size_t maximo)
{
    salida.clear();
    desde_ms = en_rango(desde_ms);
    hasta_ms = std::min(hasta_ms, TURNOS_ULTIMO_MS + 1);
    if (desde_ms >= hasta_ms)
        return true;
    const std::vector<int>& inicios = inicios_de(t);
    const secuencia q{inicios, static_cast<long long>(inicios.size())};
    long long k = q.ultimo_hasta(dividir_abajo(desde_ms, 1000));
    long long inicio = q.momento(k);
    // Each shift starts where the one before ended, at the last of the starts
    // that land on that moment: every step is forward.
    long long siguiente = k + 1, en = q.momento(siguiente);
    while (inicio * 1000 < hasta_ms) {
        if (salida.size() == maximo)
            return false;
        salida.push_back(de_clave(q, k, inicio, en));
        k = siguiente;
        inicio = en;
        // A start that lands on the same moment joins this shift, the later
        // start naming it. The starts' moments grow with their local times,
        // so this ends.
        for (en = q.momento(++siguiente); en <= inicio; en = q.momento(++siguiente))
            k = siguiente;
    }
    return true;
}

long long turnos_primer_inicio(const turnos& t, long long utc_ms)
{
    const turno u = turnos_de(t, utc_ms);
    return u.inicio_ms >= utc_ms ? u.inicio_ms : u.fin_ms;
}
