#include "informe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sqlite3.h>

#include "diario.h"
#include "estados.h"
#include "planta.h"

namespace {

constexpr long long kMsHora = 3600000;
constexpr int kApiladores = 6;

// A journal open for reading; closed when it goes.
struct lectura {
    sqlite3* db = nullptr;
    ~lectura() { sqlite3_close(db); }
};

struct consulta {
    sqlite3_stmt* st = nullptr;
    ~consulta() { sqlite3_finalize(st); }
};

std::string error_de(const std::string& fichero, sqlite3* db)
{
    return fichero + ": the journal cannot be read: " + (db ? sqlite3_errmsg(db) : "out of memory");
}

bool leer_entero(sqlite3* db, const char* sql, long long& valor)
{
    consulta c;
    if (sqlite3_prepare_v2(db, sql, -1, &c.st, nullptr) != SQLITE_OK ||
        sqlite3_step(c.st) != SQLITE_ROW)
        return false;
    valor = sqlite3_column_int64(c.st, 0);
    return true;
}

// What tells whether a file changed under a reader: no writer's log beside
// it, and the same file, size and time of change.
struct huella {
    bool registro = false; // FILE-wal is there
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    off_t tamano = 0;
    long long cambio_ns = 0;

    bool operator==(const huella& o) const
    {
        return registro == o.registro && dispositivo == o.dispositivo && nodo == o.nodo &&
               tamano == o.tamano && cambio_ns == o.cambio_ns;
    }
};

// The file's huella, or the sentence of why it cannot be read.
std::string tomar_huella(const std::string& fichero, huella& h)
{
    struct stat st;
    if (stat(fichero.c_str(), &st) != 0)
        return fichero + ": the journal cannot be read: " + std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return fichero + ": the journal cannot be read: it is not a regular file";
    struct stat wal;
    h.registro = stat((fichero + "-wal").c_str(), &wal) == 0;
    h.dispositivo = st.st_dev;
    h.nodo = st.st_ino;
    h.tamano = st.st_size;
    h.cambio_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return "";
}

// "file:" and the path, with what a URI gives meaning to escaped.
std::string uri(const std::string& fichero)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string r = "file:";
    for (const char c : fichero) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::strchr("/-._~", c))
            r += c;
        else
            r += {'%', kHex[u >> 4], kHex[u & 15]};
    }
    return r + "?immutable=1";
}

// Opens the file read-only and checks that it is a ziral journal of a schema
// this program knows. Inmutable, the file is read as it is, with no log and no
// shared memory beside it, so that nothing is created.
std::string abrir(const std::string& fichero, bool inmutable, lectura& l)
{
    // The connection is this call's alone, on one thread: no mutex around
    // each of the millions of column reads.
    const int abierto =
        inmutable ? sqlite3_open_v2(uri(fichero).c_str(), &l.db,
                                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
                  : sqlite3_open_v2(fichero.c_str(), &l.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                    nullptr);
    if (abierto != SQLITE_OK)
        return error_de(fichero, l.db);
    sqlite3_busy_timeout(l.db, 2000);
    long long aplicacion = 0, version = 0;
    if (!leer_entero(l.db, "PRAGMA application_id", aplicacion) ||
        !leer_entero(l.db, "PRAGMA user_version", version)) {
        const int codigo = sqlite3_errcode(l.db);
        if (codigo == SQLITE_NOTADB || codigo == SQLITE_CORRUPT)
            return fichero + ": it is not a ziral journal";
        return error_de(fichero, l.db);
    }
    if (aplicacion != DIARIO_APLICACION)
        return fichero + ": it is not a ziral journal";
    if (version > DIARIO_VERSION_ESQUEMA)
        return fichero + ": it was written by a later ziral (journal schema " +
               std::to_string(version) + "; this one reads schema " +
               std::to_string(DIARIO_VERSION_ESQUEMA) + ")";
    return "";
}

// Runs leer on the journal, read-only, and never creates a file. A journal
// that no writer holds has no write-ahead log beside it (a writer removes it
// when it closes) and is read as it is. A journal that a writer holds, or
// one that changed while it was read, is read again beside its writer,
// through the log and the shared memory that writer keeps. A file that is not
// there is never created.
template <typename Lector> std::string con_diario(const std::string& fichero, Lector leer)
{
    huella antes, despues;
    std::string error = tomar_huella(fichero, antes);
    if (!error.empty())
        return error;
    if (!antes.registro) {
        lectura l;
        error = abrir(fichero, true, l);
        if (error.empty())
            error = leer(l.db);
        if (tomar_huella(fichero, despues).empty() && despues == antes)
            return error;
    }
    lectura l;
    error = abrir(fichero, false, l);
    return error.empty() ? leer(l.db) : error;
}

// A station's name (APL1 ... APL6, DESCARTE) as its index: 0 ... 5, 6 for the
// discard, -1 for none.
int estacion(const unsigned char* s)
{
    if (!s)
        return -1;
    if (s[0] == 'A' && s[1] == 'P' && s[2] == 'L' && s[3] >= '1' && s[3] <= '6' && s[4] == 0)
        return s[3] - '1';
    return std::strcmp(reinterpret_cast<const char*>(s), "DESCARTE") == 0 ? kApiladores : -1;
}

// A grade's name as its place in informe_hora::por_calidad, -1 for none.
int calidad(const unsigned char* s)
{
    if (!s)
        return -1;
    static const char* const kCalidades[4] = {"PRIMERA", "SEGUNDA", "TERCERA", "DESCARTE"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(reinterpret_cast<const char*>(s), kCalidades[i]) == 0)
            return i;
    return -1;
}

// The totals follow from the stations the way the production counts do:
// PRIMERA is stackers 1 and 2, SEGUNDA 3 and 4, TERCERA 5 and 6, TOTAL the
// tiles stacked (the discard apart).
void totalizar(informe_cifras& c)
{
    c.num_PRIMERA = c.num_APL[0] + c.num_APL[1];
    c.num_SEGUNDA = c.num_APL[2] + c.num_APL[3];
    c.num_TERCERA = c.num_APL[4] + c.num_APL[5];
    c.num_TOTAL = c.num_PRIMERA + c.num_SEGUNDA + c.num_TERCERA;
}

void sumar(informe_cifras& a, const informe_cifras& b)
{
    for (int f = 0; f < DIARIO_NUM_ORIGENES; ++f)
        a.aparte[f] += b.aparte[f];
    for (int e = 0; e < kApiladores; ++e)
        a.num_APL[e] += b.num_APL[e];
    a.num_DESCARTE += b.num_DESCARTE;
    a.pilas_completas += b.pilas_completas;
    a.pilas_descargadas += b.pilas_descargadas;
    totalizar(a);
}

long long dividir_abajo(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The local offset from UTC, in minutes, at a moment.
int desfase(long long utc_ms)
{
    const time_t s = static_cast<time_t>(dividir_abajo(utc_ms, 1000));
    struct tm local;
    localtime_r(&s, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
}

// The start of the local clock hour that holds a moment.
long long hora_local(long long utc_ms)
{
    const long long desplazado = utc_ms + desfase(utc_ms) * 60000LL;
    return dividir_abajo(desplazado, kMsHora) * kMsHora - desfase(utc_ms) * 60000LL;
}

// The shift of r.turnos that holds a moment (they are in order and touch).
std::size_t turno_de(const informe& r, long long utc_ms)
{
    const auto p = std::upper_bound(
        r.turnos.begin(), r.turnos.end(), utc_ms,
        [](long long ms, const informe_turno& t) { return ms < t.periodo.inicio_ms; });
    return static_cast<std::size_t>(p - r.turnos.begin()) - 1;
}

// The chart's bars of the period: its local hours, or its local days when it
// holds more than INFORME_HORAS_MAXIMAS hours, so that a long period costs
// no more than its shifts.
void preparar_horas(informe& r)
{
    if (r.desde_ms >= r.hasta_ms)
        return;
    const long long primera = hora_local(r.desde_ms);
    if ((r.hasta_ms - primera) / kMsHora < INFORME_HORAS_MAXIMAS) {
        for (long long h = primera; h < r.hasta_ms; h += kMsHora)
            r.horas.push_back({h, h + kMsHora, {}});
        return;
    }
    turnos medianoches;
    medianoches.inicios = {0};
    std::vector<turno> dias;
    // A period within the bound of shifts holds about as many days at most.
    turnos_entre(medianoches, r.desde_ms, r.hasta_ms, dias, 2 * TURNOS_MAXIMO);
    for (const turno& d : dias)
        r.horas.push_back({d.inicio_ms, d.fin_ms, {}});
}

// The bar of r.horas that holds a moment, or r.horas.size() for none. Hours
// follow each other an hour apart from the first: no search for them.
struct barras {
    const std::vector<informe_hora>& horas;
    const bool por_horas = !horas.empty() && horas.front().fin_ms - horas.front().inicio_ms == kMsHora &&
                           horas.back().fin_ms - horas.back().inicio_ms == kMsHora;
    const long long primera = horas.empty() ? 0 : horas.front().inicio_ms;

    std::size_t de(long long utc_ms) const
    {
        if (por_horas) {
            const long long h = dividir_abajo(utc_ms - primera, kMsHora);
            return h >= 0 && h < static_cast<long long>(horas.size()) ? static_cast<std::size_t>(h)
                                                                       : horas.size();
        }
        const auto p = std::upper_bound(
            horas.begin(), horas.end(), utc_ms,
            [](long long ms, const informe_hora& h) { return ms < h.inicio_ms; });
        if (p == horas.begin() || utc_ms >= (p - 1)->fin_ms)
            return horas.size();
        return static_cast<std::size_t>(p - horas.begin()) - 1;
    }
};

bool preparar(sqlite3* db, const char* sql, long long desde_ms, long long hasta_ms, consulta& c)
{
    if (sqlite3_prepare_v2(db, sql, -1, &c.st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(c.st, 1, desde_ms);
    sqlite3_bind_int64(c.st, 2, hasta_ms);
    return true;
}

// A source's name as its diario_origen_tipo, -1 for none. Rows come in runs
// of one source: the last one found is tried first.
int fuente(const unsigned char* s)
{
    static thread_local int ultima = ORIGEN_MAQUINA;
    if (!s)
        return -1;
    const char* t = reinterpret_cast<const char*>(s);
    if (std::strcmp(t, diario_nombre_origen(static_cast<diario_origen_tipo>(ultima))) == 0)
        return ultima;
    for (int f = 0; f < DIARIO_NUM_ORIGENES; ++f)
        if (std::strcmp(t, diario_nombre_origen(static_cast<diario_origen_tipo>(f))) == 0)
            return ultima = f;
    return -1;
}

// Whether a row of that source counts; a source this program does not know never does.
bool cuenta(unsigned fuentes, int f) { return f >= 0 && (fuentes >> f & 1u); }

// One pass over the period's tiles, by the time index. A journal of schema 1
// has no source: its tiles are the machine's.
std::string leer_baldosas(const std::string& fichero, sqlite3* db, informe& r, unsigned fuentes)
{
    // Whether a tile counts is the query's to say; its source is read only
    // for those that do not.
    std::string contadas;
    for (int f = 0; f < DIARIO_NUM_ORIGENES; ++f)
        if (cuenta(fuentes, f))
            contadas += std::string(contadas.empty() ? "'" : ",'") +
                        diario_nombre_origen(static_cast<diario_origen_tipo>(f)) + "'";
    const std::string sql = "SELECT utc_ms, station, grade, source IN (" + contadas +
                            "), source FROM tiles WHERE utc_ms >= ?1 AND utc_ms < ?2";
    const std::string sql1 = "SELECT utc_ms, station, grade, 'machine' IN (" + contadas +
                             "), 'machine' FROM tiles WHERE utc_ms >= ?1 AND utc_ms < ?2";
    consulta c;
    if (!preparar(db, sql.c_str(), r.desde_ms, r.hasta_ms, c) &&
        !preparar(db, sql1.c_str(), r.desde_ms, r.hasta_ms, c))
        return error_de(fichero, db);
    const barras grafico{r.horas};
    int paso;
    while ((paso = sqlite3_step(c.st)) == SQLITE_ROW) {
        const long long ms = sqlite3_column_int64(c.st, 0);
        const int e = estacion(sqlite3_column_text(c.st, 1));
        if (e < 0)
            continue;
        informe_cifras& cifras = r.turnos[turno_de(r, ms)].cifras;
        if (!sqlite3_column_int(c.st, 3)) {
            const int f = fuente(sqlite3_column_text(c.st, 4));
            if (f >= 0)
                ++cifras.aparte[f];
            continue;
        }
        if (e < kApiladores)
            ++cifras.num_APL[e];
        else
            ++cifras.num_DESCARTE;
        int g = calidad(sqlite3_column_text(c.st, 2));
        if (g < 0)
            g = e / 2; // no grade drawn: the grade of the station that took it
        const std::size_t h = grafico.de(ms);
        if (h < r.horas.size())
            ++r.horas[h].por_calidad[g];
    }
    return paso == SQLITE_DONE ? "" : error_de(fichero, db);
}

std::string texto_columna(sqlite3_stmt* st, int columna)
{
    const unsigned char* t = sqlite3_column_text(st, columna);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// --- The machine's states over the period

// From its moment on, the machine was in this state for this cause.
struct tramo {
    long long desde_ms;
    int estado;
    std::string causa;  // "" in execute
};

// A row of the states' timeline as a tramo: a state row of a counted
// source as it says; one of another source is the machine stopped by that
// source; the program's start is stopped, its exit "off". False for a row
// that says nothing this program reads.
bool tramo_de(long long ms, const std::string& tipo, const unsigned char* origen,
              const std::string& texto, unsigned fuentes, tramo& t)
{
    t.desde_ms = ms;
    if (tipo == diario_nombre_tipo(DIARIO_FIN) || tipo == diario_nombre_tipo(DIARIO_INICIO)) {
        t.estado = ESTADO_PARADA;
        t.causa = tipo == diario_nombre_tipo(DIARIO_FIN) ? "off" : estados_nombre_causa(CAUSA_STOP);
        return true;
    }
    const int f = fuente(origen);
    if (!cuenta(fuentes, f)) {
        t.estado = ESTADO_PARADA;
        t.causa = f >= 0 ? diario_nombre_origen(static_cast<diario_origen_tipo>(f)) : "other";
        return true;
    }
    estado_actual e;
    std::string alarma;
    if (!estados_leer_texto(texto, e, &alarma))
        return false;
    t.estado = e.estado;
    t.causa = e.causa == CAUSA_ALARMA ? "alarm " + alarma
              : e.estado == ESTADO_REPOSO ? std::string("idle")
                                          : std::string(estados_nombre_causa(e.causa));
    return true;
}

// The piles full and unloaded, and the states' timeline: the row in force
// at the period's start, then the period's, in one pass over its events.
std::string leer_pilas_y_tramos(const std::string& fichero, sqlite3* db, informe& r, unsigned fuentes,
                                std::vector<tramo>& tramos)
{
    static const char* const kAntes =
        "SELECT utc_ms, kind, source, text FROM events WHERE utc_ms < ?1"
        " AND kind IN ('state','program_start','program_exit') ORDER BY utc_ms DESC, id DESC LIMIT 1";
    static const char* const kDurante =
        "SELECT utc_ms, kind, source, text FROM events WHERE utc_ms >= ?1 AND utc_ms < ?2"
        " AND kind IN ('state','program_start','program_exit','pile_full','pile_unloading')"
        " ORDER BY utc_ms, id";
    consulta antes, durante;
    if (!preparar(db, kAntes, r.desde_ms, TURNOS_PRIMER_MS, antes) ||
        !preparar(db, kDurante, r.desde_ms, r.hasta_ms, durante))
        return error_de(fichero, db);
    for (sqlite3_stmt* st : {antes.st, durante.st}) {
        int paso;
        while ((paso = sqlite3_step(st)) == SQLITE_ROW) {
            const char* tipo = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const bool llena = std::strcmp(tipo, diario_nombre_tipo(DIARIO_PILA_LLENA)) == 0;
            if (llena || std::strcmp(tipo, diario_nombre_tipo(DIARIO_PILA_DESCARGA)) == 0) {
                // Schema 1 journaled the machine's piles as the program's.
                const int f = fuente(sqlite3_column_text(st, 2));
                if (cuenta(fuentes, f == ORIGEN_PROGRAMA ? ORIGEN_MAQUINA : f)) {
                    informe_cifras& cifras = r.turnos[turno_de(r, sqlite3_column_int64(st, 0))].cifras;
                    ++(llena ? cifras.pilas_completas : cifras.pilas_descargadas);
                }
                continue;
            }
            tramo t;
            if (tramo_de(std::max(sqlite3_column_int64(st, 0), r.desde_ms), texto_columna(st, 1),
                         sqlite3_column_text(st, 2), texto_columna(st, 3), fuentes, t))
                tramos.push_back(std::move(t));
        }
        if (paso != SQLITE_DONE)
            return error_de(fichero, db);
    }
    return "";
}

void sumar_causa(std::vector<informe_causa>& causas, const std::string& causa, long long ms, long long veces)
{
    for (informe_causa& c : causas)
        if (c.causa == causa) {
            c.ms += ms;
            c.veces += veces;
            return;
        }
    causas.push_back({causa, ms, veces});
}

// The times of [desde, hasta) from the timeline; i is where to start
// looking (the tramos before it began before desde), and is left at the
// last tramo that began before hasta. Before the first row the machine was off.
void medir(const std::vector<tramo>& tramos, std::size_t& i, long long desde, long long hasta,
           informe_tiempos& t)
{
    if (hasta <= desde)
        return;
    t.transcurrido_ms += hasta - desde;
    while (i + 1 < tramos.size() && tramos[i + 1].desde_ms <= desde)
        ++i;
    static const tramo kApagada{0, ESTADO_PARADA, "off"};
    // The tramo in force at desde (kApagada before the first), then those that begin before hasta.
    const bool antes = tramos.empty() || tramos[i].desde_ms > desde;
    std::size_t k = antes ? i : i + 1;  // the next tramo to begin
    const tramo* u = antes ? &kApagada : &tramos[i];
    long long inicio = desde;
    int anterior = -1;  // the state before u, -1 when it began before the period
    for (;;) {
        const long long fin = k < tramos.size() ? std::min(hasta, tramos[k].desde_ms) : hasta;
        if (fin > inicio) {
            t.en_estado_ms[u->estado] += fin - inicio;
            if (u->estado != ESTADO_EJECUCION) {
                sumar_causa(t.causas, u->causa, fin - inicio, 1);
                if (anterior == ESTADO_EJECUCION)
                    ++t.paradas;
            }
            anterior = u->estado;
        } else if (anterior >= 0 || inicio > desde) {
            anterior = u->estado;  // a tramo of no length still ends the one before
        }
        if (k >= tramos.size() || tramos[k].desde_ms >= hasta)
            break;
        inicio = std::max(inicio, tramos[k].desde_ms);
        u = &tramos[k];
        i = k;
        ++k;
    }
}

double cociente(double a, double b) { return b > 0 ? a / b : -1; }

void sumar_tiempos(informe_tiempos& a, const informe_tiempos& b)
{
    for (int e = 0; e < ESTADO_NUM; ++e)
        a.en_estado_ms[e] += b.en_estado_ms[e];
    a.transcurrido_ms += b.transcurrido_ms;
    a.planificado_ms += b.planificado_ms;
    a.paradas += b.paradas;
    for (const informe_causa& c : b.causas)
        sumar_causa(a.causas, c.causa, c.ms, c.veces);
}

// Each shift's times, its part inside the period and up to now.
void tiempos(informe& r, const std::vector<tramo>& tramos, const informe_ajustes& a, long long ahora_ms)
{
    std::size_t i = 0;
    for (informe_turno& u : r.turnos) {
        const long long desde = std::max(u.periodo.inicio_ms, r.desde_ms);
        const long long hasta = std::min({u.periodo.fin_ms, r.hasta_ms, ahora_ms});
        informe_tiempos& t = u.tiempos;
        medir(tramos, i, desde, hasta, t);
        t.planificado_ms = informe_planificado_ms(t.transcurrido_ms, u.periodo.fin_ms - u.periodo.inicio_ms, a);
        informe_factores(t, u.cifras, a);
        sumar_tiempos(r.tiempos, t);
    }
    informe_factores(r.tiempos, r.total, a);
}

long long ahora_calendario_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

#define COLUMNAS_EVENTO                                                                            \
    "utc_ms, offset_min, kind, outcome, source, source_address, source_port, source_line, text"

// A row count for LIMIT: SQLite's integers are signed.
sqlite3_int64 limite(std::size_t maximo)
{
    return static_cast<sqlite3_int64>(std::min<std::size_t>(maximo, std::size_t{1} << 62));
}

// The rows of a statement over COLUMNAS_EVENTO, into r.
std::string leer_eventos(const std::string& fichero, sqlite3* db, sqlite3_stmt* st,
                         std::vector<informe_evento>& r)
{
    r.clear();
    int paso;
    while ((paso = sqlite3_step(st)) == SQLITE_ROW) {
        informe_evento e;
        e.utc_ms = sqlite3_column_int64(st, 0);
        e.offset_min = sqlite3_column_int(st, 1);
        e.tipo = texto_columna(st, 2);
        e.resultado = texto_columna(st, 3);
        e.origen = texto_columna(st, 4);
        e.direccion = texto_columna(st, 5);
        e.puerto = sqlite3_column_int(st, 6);
        e.linea = sqlite3_column_int64(st, 7);
        e.texto = texto_columna(st, 8);
        r.push_back(std::move(e));
    }
    return paso == SQLITE_DONE ? std::string() : error_de(fichero, db);
}

// A moment as local ISO 8601 with its offset: 2026-01-01T06:00:00+01:00.
std::string iso_local(long long utc_ms)
{
    const time_t s = static_cast<time_t>(dividir_abajo(utc_ms, 1000));
    struct tm local;
    localtime_r(&s, &local);
    const long desfase_min = local.tm_gmtoff / 60;
    const long absoluto = desfase_min < 0 ? -desfase_min : desfase_min;
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  desfase_min < 0 ? '-' : '+', absoluto / 60, absoluto % 60);
    return b;
}

// The sentence of a row timed outside the moments shifts are worked out for:
// the journal, the table, the row and its time.
std::string fuera_de_rango(const std::string& fichero, sqlite3* db, const char* tabla,
                           long long utc_ms)
{
    consulta c;
    const std::string sql = std::string("SELECT id FROM ") + tabla + " WHERE utc_ms = ?1 LIMIT 1";
    long long fila = 0;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &c.st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(c.st, 1, utc_ms);
        if (sqlite3_step(c.st) == SQLITE_ROW)
            fila = sqlite3_column_int64(c.st, 0);
    }
    return fichero + ": row " + std::to_string(fila) + " of table " + tabla + " is timed " +
           std::to_string(utc_ms) +
           " ms since 1970, not within 1970-01-01 to 9999-12-31 UTC; the journal is not reported";
}

} // namespace

void informe_factores(informe_tiempos& t, const informe_cifras& c, const informe_ajustes& a)
{
    t.produccion_ms = t.en_estado_ms[ESTADO_EJECUCION];
    t.producidas = c.num_TOTAL + c.num_DESCARTE;
    t.buenas = ((a.buenas & 1u) ? c.num_PRIMERA : 0) + ((a.buenas & 2u) ? c.num_SEGUNDA : 0) +
               ((a.buenas & 4u) ? c.num_TERCERA : 0);
    t.disponibilidad = cociente(double(t.produccion_ms), double(t.planificado_ms));
    t.rendimiento = cociente(double(informe_ciclo_ideal_ms(a)) * double(t.producidas), double(t.produccion_ms));
    t.calidad = cociente(double(t.buenas), double(t.producidas));
    t.oee = t.disponibilidad < 0 || t.rendimiento < 0 || t.calidad < 0
                ? -1
                : t.disponibilidad * t.rendimiento * t.calidad;
    t.mtbf_ms = t.paradas > 0 ? double(t.produccion_ms) / double(t.paradas) : -1;
    std::stable_sort(t.causas.begin(), t.causas.end(),
                     [](const informe_causa& x, const informe_causa& y) { return x.ms > y.ms; });
}

long long informe_planificado_ms(long long transcurrido_ms, long long largo_ms, const informe_ajustes& a)
{
    // The breaks' share of the part that has passed.
    const long long descanso = std::min<long long>(a.descanso_min * 60000LL, largo_ms);
    return largo_ms > 0 ? transcurrido_ms - descanso * transcurrido_ms / largo_ms : 0;
}

long long informe_ciclo_ideal_ms(const informe_ajustes& a)
{
    if (a.ciclo_ideal_ms > 0)
        return a.ciclo_ideal_ms;
    if (!planta_activa())
        return INFORME_CICLO_MAQUINA_MS;
    // The plant's rate, tiles a minute in tenths.
    const long long decimas = planta_ajuste(PLANTA_CADENCIA);
    return decimas > 0 ? 600000 / decimas : INFORME_CICLO_MAQUINA_MS;
}

long long informe_cifras::total_aparte() const
{
    long long n = 0;
    for (const long long a : aparte)
        n += a;
    return n;
}

std::string informe_leer_fuentes(const std::string& texto, unsigned& fuentes)
{
    if (texto == "all") {
        fuentes = INFORME_TODAS;
        return "";
    }
    unsigned r = 0;
    std::size_t desde = 0;
    for (;;) {
        const std::size_t coma = texto.find(',', desde);
        const std::string nombre = texto.substr(desde, coma == std::string::npos ? coma : coma - desde);
        int f = -1;
        for (const diario_origen_tipo o : {ORIGEN_MAQUINA, ORIGEN_REPETICION, ORIGEN_ESCENARIO,
                                           ORIGEN_PLANTA, ORIGEN_REMOTO})
            if (nombre == diario_nombre_origen(o))
                f = o;
        if (f < 0)
            return "'" + nombre + "' is not a source of production: say all, or machine, replay, "
                   "scenario, plant, remote_controller joined by commas";
        r |= informe_fuente(static_cast<diario_origen_tipo>(f));
        if (coma == std::string::npos)
            break;
        desde = coma + 1;
    }
    fuentes = r;
    return "";
}

std::string informe_leer(const std::string& fichero, const turnos& t, long long desde_ms,
                         long long hasta_ms, informe& salida, unsigned fuentes,
                         const informe_ajustes& ajustes, long long ahora_ms)
{
    if (ahora_ms <= 0)
        ahora_ms = ahora_calendario_ms();
    hasta_ms = std::max(desde_ms, hasta_ms);
    if (!turnos_en_rango(desde_ms) || hasta_ms > TURNOS_ULTIMO_MS + 1)
        return "the period from " + std::to_string(desde_ms) + " to " + std::to_string(hasta_ms) +
               " ms since 1970 is not within 1970-01-01 to 9999-12-31 UTC";
    std::vector<turno> periodos;
    if (!turnos_entre(t, desde_ms, hasta_ms, periodos))
        return "the period from " + iso_local(desde_ms) + " to " + iso_local(hasta_ms) +
               " holds more than " + std::to_string(TURNOS_MAXIMO) +
               " shifts; ask for a shorter one";
    informe vacio;
    vacio.desde_ms = desde_ms;
    vacio.hasta_ms = hasta_ms;
    for (const turno& u : periodos)
        vacio.turnos.push_back({u, {}, {}});
    preparar_horas(vacio);
    informe r;
    std::vector<tramo> tramos;
    const std::string error = con_diario(fichero, [&](sqlite3* db) {
        r = vacio;
        tramos.clear();
        if (r.turnos.empty())
            return std::string();
        // Both passes in one read transaction: one moment of a journal that
        // a running ziral keeps writing.
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return error_de(fichero, db);
        std::string e = leer_baldosas(fichero, db, r, fuentes);
        if (e.empty())
            e = leer_pilas_y_tramos(fichero, db, r, fuentes, tramos);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return e;
    });
    if (!error.empty())
        return error;
    for (informe_turno& u : r.turnos) {
        totalizar(u.cifras);
        sumar(r.total, u.cifras);
    }
    tiempos(r, tramos, ajustes, ahora_ms);
    salida = std::move(r);
    return "";
}

std::string informe_eventos(const std::string& fichero, long long desde_ms, long long hasta_ms,
                            std::vector<informe_evento>& salida, const std::string& tipo,
                            std::size_t maximo)
{
    const char* sql = tipo.empty() ? "SELECT " COLUMNAS_EVENTO " FROM events"
                                     " WHERE utc_ms >= ?1 AND utc_ms < ?2"
                                     " ORDER BY utc_ms DESC, id DESC LIMIT ?3"
                                   : "SELECT " COLUMNAS_EVENTO " FROM events"
                                     " WHERE utc_ms >= ?1 AND utc_ms < ?2 AND kind = ?4"
                                     " ORDER BY utc_ms DESC, id DESC LIMIT ?3";
    std::vector<informe_evento> r;
    const std::string error = con_diario(fichero, [&](sqlite3* db) {
        consulta c;
        if (!preparar(db, sql, desde_ms, hasta_ms, c))
            return error_de(fichero, db);
        sqlite3_bind_int64(c.st, 3, limite(maximo));
        if (!tipo.empty())
            sqlite3_bind_text(c.st, 4, tipo.c_str(), -1, SQLITE_TRANSIENT);
        return leer_eventos(fichero, db, c.st, r);
    });
    if (!error.empty())
        return error;
    std::reverse(r.begin(), r.end());
    salida = std::move(r);
    return "";
}

std::string informe_eventos_primeros(const std::string& fichero, long long desde_ms,
                                     long long hasta_ms, std::size_t maximo,
                                     std::vector<informe_evento>& salida, long long& total)
{
    std::vector<informe_evento> r;
    long long n = 0;
    const std::string error = con_diario(fichero, [&](sqlite3* db) {
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return error_de(fichero, db);
        consulta c, cuenta;
        std::string e;
        if (!preparar(db,
                      "SELECT " COLUMNAS_EVENTO " FROM events WHERE utc_ms >= ?1 AND utc_ms < ?2"
                      " ORDER BY utc_ms, id LIMIT ?3",
                      desde_ms, hasta_ms, c) ||
            !preparar(db, "SELECT count(*) FROM events WHERE utc_ms >= ?1 AND utc_ms < ?2",
                      desde_ms, hasta_ms, cuenta) ||
            sqlite3_step(cuenta.st) != SQLITE_ROW) {
            e = error_de(fichero, db);
        } else {
            n = sqlite3_column_int64(cuenta.st, 0);
            sqlite3_bind_int64(c.st, 3, limite(maximo));
            e = leer_eventos(fichero, db, c.st, r);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return e;
    });
    if (!error.empty())
        return error;
    salida = std::move(r);
    total = n;
    return "";
}

std::string informe_extremos(const std::string& fichero, long long& primero_ms,
                             long long& ultimo_ms)
{
    // Four queries, each one step of an index: min() and max() together would scan.
    const char* const kConsultas[4] = {
        "SELECT min(utc_ms) FROM events", "SELECT min(utc_ms) FROM tiles",
        "SELECT max(utc_ms) FROM events", "SELECT max(utc_ms) FROM tiles"};
    long long valores[4] = {};
    bool hay[4] = {};
    const std::string error = con_diario(fichero, [&](sqlite3* db) {
        for (int i = 0; i < 4; ++i) {
            consulta c;
            if (sqlite3_prepare_v2(db, kConsultas[i], -1, &c.st, nullptr) != SQLITE_OK ||
                sqlite3_step(c.st) != SQLITE_ROW)
                return error_de(fichero, db);
            hay[i] = sqlite3_column_type(c.st, 0) != SQLITE_NULL;
            valores[i] = sqlite3_column_int64(c.st, 0);
        }
        for (int i = 0; i < 4; ++i)
            if (hay[i] && !turnos_en_rango(valores[i]))
                return fuera_de_rango(fichero, db, i % 2 ? "tiles" : "events", valores[i]);
        return std::string();
    });
    if (!error.empty())
        return error;
    primero_ms = ultimo_ms = 0;
    if (!hay[0] && !hay[1])
        return "";
    primero_ms = !hay[1] ? valores[0] : !hay[0] ? valores[1] : std::min(valores[0], valores[1]);
    ultimo_ms = !hay[3] ? valores[2] : !hay[2] ? valores[3] : std::max(valores[2], valores[3]);
    return "";
}

namespace {

// Milliseconds as seconds with their tenths: "3600.0".
std::string segundos(long long ms)
{
    char b[32];
    std::snprintf(b, sizeof b, "%lld.%lld", ms / 1000, (ms % 1000) / 100);
    return b;
}

// A CSV field: quoted, its quotes doubled, when it holds a comma, a quote or a line break.
std::string campo(const std::string& t)
{
    if (t.find_first_of(",\"\r\n") == std::string::npos)
        return t;
    std::string r = "\"";
    for (const char c : t)
        r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + '"';
}

// A factor with four decimals, empty when it cannot be worked out.
std::string factor(double f)
{
    if (f < 0)
        return "";
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", f);
    return b;
}

} // namespace

std::string informe_csv(const informe& i, const informe_identidad& maquina)
{
    std::string s =
        "shift_start,shift_end,num_PRIMERA,num_SEGUNDA,num_TERCERA,num_DESCARTE,num_TOTAL";
    for (int e = 1; e <= kApiladores; ++e)
        s += ",num_APL" + std::to_string(e);
    s += ",piles_unloaded,tiles_apart";
    for (int e = 0; e < ESTADO_NUM; ++e)
        s += std::string(",") + estados_nombre(static_cast<estado_maquina>(e)) + "_s";
    s += ",planned_s,stops,availability,performance,quality,oee,top_cause,machine,serial_number,line\n";
    const std::string identidad =
        ',' + campo(maquina.nombre) + ',' + campo(maquina.serie) + ',' + campo(maquina.linea);
    for (const informe_turno& u : i.turnos) {
        const informe_cifras& c = u.cifras;
        s += iso_local(u.periodo.inicio_ms) + ',' + iso_local(u.periodo.fin_ms);
        for (const long long v :
             {c.num_PRIMERA, c.num_SEGUNDA, c.num_TERCERA, c.num_DESCARTE, c.num_TOTAL})
            s += ',' + std::to_string(v);
        for (const long long v : c.num_APL)
            s += ',' + std::to_string(v);
        s += ',' + std::to_string(c.pilas_descargadas);
        s += ',' + std::to_string(c.total_aparte());
        const informe_tiempos& t = u.tiempos;
        for (const long long ms : t.en_estado_ms)
            s += ',' + segundos(ms);
        s += ',' + segundos(t.planificado_ms) + ',' + std::to_string(t.paradas);
        for (const double f : {t.disponibilidad, t.rendimiento, t.calidad, t.oee})
            s += ',' + factor(f);
        s += ',' + (t.causas.empty() ? std::string() : t.causas.front().causa) + identidad + '\n';
    }
    return s;
}
