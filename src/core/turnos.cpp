#include "turnos.h"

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

// The local calendar day that holds a moment.
struct dia_local {
    int anio, mes, dia;
};

dia_local dia_de(long long utc_ms)
{
    const time_t s = static_cast<time_t>(dividir_abajo(utc_ms, 1000));
    struct tm local;
    localtime_r(&s, &local);
    return {local.tm_year, local.tm_mon, local.tm_mday};
}

// The moment, in ms UTC, at which the local clock shows `minutos` on the day
// `desplazamiento` days after d. A time the clock skips (a spring change) is
// the moment just after the skip, as mktime normalises it.
long long momento(const dia_local& d, int desplazamiento, int minutos)
{
    struct tm t {
    };
    t.tm_year = d.anio;
    t.tm_mon = d.mes;
    t.tm_mday = d.dia + desplazamiento;
    t.tm_hour = minutos / 60;
    t.tm_min = minutos % 60;
    t.tm_isdst = -1;
    return static_cast<long long>(mktime(&t)) * 1000;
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
    // The shift's start is the last start at or before utc_ms, on the same
    // local day or the one before; its end the next start after it.
    static const turnos kPorDefecto;
    const std::vector<int>& inicios = t.inicios.empty() ? kPorDefecto.inicios : t.inicios;
    const dia_local d = dia_de(utc_ms);
    const int n = static_cast<int>(inicios.size());
    turno r;
    r.inicio_ms = momento(d, -1, inicios.back());
    r.indice = n - 1;
    for (int desplazamiento = -1; desplazamiento <= 0; ++desplazamiento)
        for (int i = 0; i < n; ++i) {
            const long long m = momento(d, desplazamiento, inicios[i]);
            if (m <= utc_ms && m >= r.inicio_ms) {
                r.inicio_ms = m;
                r.indice = i;
            }
        }
    r.fin_ms = r.indice + 1 < n ? momento(dia_de(r.inicio_ms), 0, inicios[r.indice + 1])
                                : momento(dia_de(r.inicio_ms), 1, inicios[0]);
    // Two starts within the hour a spring change skips can land on one
    // moment; a shift is never of no length, so that walking them ends.
    if (r.fin_ms <= r.inicio_ms)
        r.fin_ms = r.inicio_ms + kMsMinuto;
    return r;
}

std::vector<turno> turnos_entre(const turnos& t, long long desde_ms, long long hasta_ms)
{
    std::vector<turno> r;
    if (desde_ms >= hasta_ms)
        return r;
    for (turno u = turnos_de(t, desde_ms); u.inicio_ms < hasta_ms; u = turnos_de(t, u.fin_ms))
        r.push_back(u);
    return r;
}
