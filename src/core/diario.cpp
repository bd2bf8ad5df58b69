#include "diario.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contadores.h"
#include "datos.h"
#include "escaneo.h"
#include "estaciones.h"

namespace {

// --- What the scan hands over: one fixed-size record, events and tiles alike.

enum { TEXTO_MAX = 160, SIN_PILA = -1 };

struct registro {
    bool baldosa = false;
    diario_tipo tipo = DIARIO_INICIO;
    diario_resultado resultado = RESULTADO_NINGUNO;
    diario_origen origen;
    long long ms = 0;
    int desfase_min = 0;
    char texto[TEXTO_MAX] = {};
    int calidad = -1;   // tiles: a calidad, -1 when none was drawn
    int estacion = 0;   // tiles: 0 ... 5 the stackers, 6 the discard
    int pila = SIN_PILA;
    // Input lines of one request, named and written out by the writer.
    const char* (*nombre_entrada)(int) = nullptr;
    const char* rango = nullptr;
    int primera = 0, cuantas = 0;
    unsigned long valores = 0;
};

// A bounded queue for many producers and one consumer, on a ring of
// preallocated cells each with its sequence number (after D. Vyukov): a
// push claims a cell with one compare-and-swap, copies, and publishes; a
// full ring refuses at once.
class cola_acotada {
public:
    bool poner(const registro& r)
    {
        std::size_t pos = cabeza.load(std::memory_order_relaxed);
        for (;;) {
            celda& c = celdas[pos % DIARIO_COLA];
            const std::size_t sec = c.secuencia.load(std::memory_order_acquire);
            const long dif = static_cast<long>(sec) - static_cast<long>(pos);
            if (dif == 0) {
                if (cabeza.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    c.r = r;
                    c.secuencia.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (dif < 0) {
                return false;
            } else {
                pos = cabeza.load(std::memory_order_relaxed);
            }
        }
    }

    bool tomar(registro& r)
    {
        celda& c = celdas[cola % DIARIO_COLA];
        if (static_cast<long>(c.secuencia.load(std::memory_order_acquire)) -
                static_cast<long>(cola + 1) < 0)
            return false;
        r = c.r;
        c.secuencia.store(cola + DIARIO_COLA, std::memory_order_release);
        ++cola;
        return true;
    }

    cola_acotada()
    {
        for (std::size_t i = 0; i < DIARIO_COLA; ++i)
            celdas[i].secuencia.store(i, std::memory_order_relaxed);
    }

private:
    struct celda {
        std::atomic<std::size_t> secuencia{0};
        registro r;
    };
    celda celdas[DIARIO_COLA];
    std::atomic<std::size_t> cabeza{0};
    std::size_t cola = 0;  // the writer's alone
};

const char* const kTipos[DIARIO_NUM_TIPOS] = {
#define DIARIO_TEXTO(id, nombre) nombre,
    DIARIO_TIPOS(DIARIO_TEXTO)
#undef DIARIO_TEXTO
};

const char* const kOrigenes[DIARIO_NUM_ORIGENES] = {
#define DIARIO_TEXTO(id, nombre) nombre,
    DIARIO_ORIGENES(DIARIO_TEXTO)
#undef DIARIO_TEXTO
};

const char* const kResultados[] = {nullptr, "accepted", "refused"};

// calidad's values (CALIDAD_1 ... DESCARTE) by name.
const char* const kCalidades[4] = {"PRIMERA", "SEGUNDA", "TERCERA", "DESCARTE"};
const char* const kEstaciones[ESTACIONES_APILADORES + 1] = {"APL1", "APL2", "APL3", "APL4",
                                                            "APL5", "APL6", "DESCARTE"};

const char* const kEsquema =
    "CREATE TABLE events(id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL,"
    " offset_min INTEGER NOT NULL, kind TEXT NOT NULL, outcome TEXT, source TEXT NOT NULL,"
    " source_address TEXT, source_port INTEGER, source_line INTEGER, text TEXT NOT NULL);"
    "CREATE INDEX events_time ON events(utc_ms);"
    "CREATE TABLE tiles(id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL,"
    " offset_min INTEGER NOT NULL, grade TEXT, station TEXT NOT NULL, pile INTEGER);"
    "CREATE INDEX tiles_time ON tiles(utc_ms);";

// --- The clock

std::atomic<bool> reloj_virtual{false};

// On the virtual clock an event belongs to the scan it comes before (a
// command applied ahead of scan k is timed k), one seen by the scan to that scan.
void ahora(long long& ms, int& desfase_min, bool en_escaneo = false)
{
    if (reloj_virtual.load(std::memory_order_relaxed)) {
        const long long k = en_escaneo ? escaneo_actual() : escaneo_total();
        ms = static_cast<long long>(ESCANEO_EPOCA_VIRTUAL) * 1000 + k * 100;
        desfase_min = 0;
        return;
    }
    using namespace std::chrono;
    ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const time_t s = static_cast<time_t>(ms / 1000);
    struct tm local;
    localtime_r(&s, &local);
    desfase_min = static_cast<int>(local.tm_gmtoff / 60);
}

// --- The file

// One open journal file: its lock, its connection, its statements.
struct fichero_diario {
    int cerrojo = -1;
    sqlite3* db = nullptr;
    sqlite3_stmt* evento = nullptr;
    sqlite3_stmt* baldosa = nullptr;

    void cerrar()
    {
        sqlite3_finalize(evento);
        sqlite3_finalize(baldosa);
        sqlite3_close(db);
        evento = baldosa = nullptr;
        db = nullptr;
        // Only now: closing a descriptor of the file drops the process's
        // POSIX locks on it, SQLite's among them.
        if (cerrojo >= 0)
            close(cerrojo);
        cerrojo = -1;
    }
};

enum apertura { ABIERTO, FALLO, AJENO, OCUPADO };

std::string error_sqlite(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool ejecutar(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool entero(sqlite3* db, const char* sql, long long& valor)
{
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW;
    if (ok)
        valor = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
}

bool texto_ok(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    return ok;
}

// Whether the first bytes of the file say SQLite; an empty file is a new journal.
bool cabecera_sqlite(int fd, bool& vacio)
{
    char cabecera[16] = {};
    const ssize_t n = pread(fd, cabecera, sizeof cabecera, 0);
    vacio = n == 0;
    return n == static_cast<ssize_t>(sizeof cabecera) &&
           std::memcmp(cabecera, "SQLite format 3", 16) == 0;
}

// Opens, checks and sets up the file. `porque` gets what went wrong.
apertura abrir_fichero(const std::string& nombre, int dias, long long ahora_ms,
                       fichero_diario& f, std::string& porque)
{
    f.cerrojo = open(nombre.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (f.cerrojo < 0) {
        porque = std::strerror(errno);
        return FALLO;
    }
    if (flock(f.cerrojo, LOCK_EX | LOCK_NB) != 0) {
        const int codigo = errno;
        porque = std::strerror(codigo);
        return codigo == EWOULDBLOCK ? OCUPADO : FALLO;
    }
    bool vacio = false;
    if (!cabecera_sqlite(f.cerrojo, vacio) && !vacio) {
        porque = "it is not an SQLite file";
        return AJENO;
    }
    if (sqlite3_open_v2(nombre.c_str(), &f.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        porque = error_sqlite(f.db);
        return FALLO;
    }
    sqlite3_busy_timeout(f.db, 200);
    long long aplicacion = 0, version = 0, tablas = 0;
    if (!entero(f.db, "PRAGMA application_id", aplicacion) ||
        !entero(f.db, "PRAGMA user_version", version) ||
        !entero(f.db, "SELECT count(*) FROM sqlite_master", tablas)) {
        const int codigo = sqlite3_errcode(f.db);
        porque = error_sqlite(f.db);
        return codigo == SQLITE_CORRUPT || codigo == SQLITE_NOTADB ? AJENO : FALLO;
    }
    if (tablas > 0 && aplicacion != DIARIO_APLICACION) {
        porque = "it is an SQLite file of another program";
        return AJENO;
    }
    if (tablas > 0 && !texto_ok(f.db, "PRAGMA quick_check")) {
        porque = "its integrity check fails";
        return AJENO;
    }
    if (version > DIARIO_VERSION_ESQUEMA) {
        porque = "it was written by a later ziral (schema " + std::to_string(version) + ")";
        return FALLO;
    }
    sqlite3_stmt* modo = nullptr;
    const bool wal = sqlite3_prepare_v2(f.db, "PRAGMA journal_mode=WAL", -1, &modo, nullptr) == SQLITE_OK &&
                     sqlite3_step(modo) == SQLITE_ROW &&
                     std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(modo, 0)), "wal") == 0;
    sqlite3_finalize(modo);
    if (!wal || !ejecutar(f.db, "PRAGMA synchronous=FULL")) {
        porque = wal ? error_sqlite(f.db) : "its folder does not let it keep a write-ahead log";
        return FALLO;
    }
    if (tablas == 0) {
        const std::string crear = std::string("BEGIN;") + kEsquema +
                                  "PRAGMA application_id=" + std::to_string(DIARIO_APLICACION) +
                                  ";PRAGMA user_version=" +
                                  std::to_string(DIARIO_VERSION_ESQUEMA) + ";COMMIT;";
        if (!ejecutar(f.db, crear.c_str())) {
            porque = error_sqlite(f.db);
            ejecutar(f.db, "ROLLBACK");
            return FALLO;
        }
    }
    const long long limite = ahora_ms - static_cast<long long>(dias) * 86400000LL;
    const std::string retener = "BEGIN;DELETE FROM events WHERE utc_ms<" + std::to_string(limite) +
                                ";DELETE FROM tiles WHERE utc_ms<" + std::to_string(limite) +
                                ";COMMIT;";
    if (!ejecutar(f.db, retener.c_str()) ||
        sqlite3_prepare_v2(f.db,
                           "INSERT INTO events(utc_ms,offset_min,kind,outcome,source,"
                           "source_address,source_port,source_line,text)"
                           " VALUES(?,?,?,?,?,?,?,?,?)",
                           -1, &f.evento, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(f.db,
                           "INSERT INTO tiles(utc_ms,offset_min,grade,station,pile)"
                           " VALUES(?,?,?,?,?)",
                           -1, &f.baldosa, nullptr) != SQLITE_OK) {
        porque = error_sqlite(f.db);
        ejecutar(f.db, "ROLLBACK");
        return FALLO;
    }
    return ABIERTO;
}

// The file's name for a journal put aside, unused so far.
std::string nombre_aparte(const std::string& nombre)
{
    const time_t t = time(nullptr);
    struct tm utc;
    gmtime_r(&t, &utc);
    char sello[32];
    std::strftime(sello, sizeof sello, "%Y%m%dT%H%M%SZ", &utc);
    std::string aparte = nombre + ".unreadable-" + sello;
    struct stat st;
    for (int n = 2; stat(aparte.c_str(), &st) == 0; ++n)
        aparte = nombre + ".unreadable-" + sello + "-" + std::to_string(n);
    return aparte;
}

// What a request set, line by line: "set fc1 ON, fc2 OFF (coils 1-2)".
std::string texto_entradas(const registro& r)
{
    std::string t = "set ";
    for (int i = 0; i < r.cuantas; ++i) {
        const char* nombre = r.nombre_entrada(r.primera + i);
        if (i > 0)
            t += ", ";
        t += nombre ? nombre : "?";
        t += (r.valores >> i) & 1u ? " ON" : " OFF";
    }
    if (r.cuantas > 1)
        t += " (" + std::string(r.rango) + " " + std::to_string(r.primera) + "-" +
             std::to_string(r.primera + r.cuantas - 1) + ")";
    return t;
}

bool insertar(fichero_diario& f, const registro& r)
{
    sqlite3_stmt* st = r.baldosa ? f.baldosa : f.evento;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    sqlite3_bind_int64(st, 1, r.ms);
    sqlite3_bind_int(st, 2, r.desfase_min);
    if (r.baldosa) {
        if (r.calidad >= 0 && r.calidad < 4)
            sqlite3_bind_text(st, 3, kCalidades[r.calidad], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, kEstaciones[r.estacion], -1, SQLITE_STATIC);
        if (r.pila != SIN_PILA)
            sqlite3_bind_int(st, 5, r.pila);
    } else {
        sqlite3_bind_text(st, 3, kTipos[r.tipo], -1, SQLITE_STATIC);
        if (kResultados[r.resultado])
            sqlite3_bind_text(st, 4, kResultados[r.resultado], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, kOrigenes[r.origen.tipo], -1, SQLITE_STATIC);
        if (r.origen.tipo == ORIGEN_MODBUS) {
            sqlite3_bind_text(st, 6, r.origen.direccion, -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 7, r.origen.puerto);
        }
        if (r.origen.tipo == ORIGEN_ESCENARIO || r.origen.tipo == ORIGEN_REPETICION)
            sqlite3_bind_int64(st, 8, r.origen.linea);
        if (r.nombre_entrada)
            sqlite3_bind_text(st, 9, texto_entradas(r).c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_text(st, 9, r.texto, -1, SQLITE_STATIC);
    }
    return sqlite3_step(st) == SQLITE_DONE;
}

// --- The writer

struct diario_estado {
    std::mutex mutex;  // the writer's state below, never the queue
    std::condition_variable despertar;
    std::thread hilo;
    bool parar = false;
    std::string nombre;
    std::string programa;
    int dias = DIARIO_DIAS_POR_DEFECTO;
    fichero_diario f;
    bool fallo_anunciado = false;
    std::deque<registro> pendientes;
    long long descartados = 0;  // the oldest, dropped from memory
    std::chrono::steady_clock::time_point proximo_intento;
    std::string avisos;
    long long commits = 0, escritos = 0;
    std::vector<double> duraciones_ms;  // of the last kMedidas commits, a ring
};

constexpr std::size_t kMedidas = 65536;

std::atomic<bool> activo{false};
std::atomic<long long> perdidos{0};  // refused by a full queue
std::atomic<bool> en_fallo{false};   // diario_en_fallo
// The writer found nothing at its last look and sleeps its long period: the
// first event after that wakes it, once.
std::atomic<bool> ocioso{false};
cola_acotada* cola = nullptr;
diario_estado* estado = nullptr;

void avisar(diario_estado& e, const std::string& frase)
{
    std::cerr << "ziral: " << frase << "\n";
    if (!e.avisos.empty())
        e.avisos += "\n";
    e.avisos += frase;
}

std::string frase_memoria(const std::string& nombre, const std::string& porque)
{
    return "cannot write the journal '" + nombre + "' (" + porque + "): keeping up to " +
           std::to_string(DIARIO_MAX_MEMORIA) + " events in memory until it can be written.";
}

void guardar_en_memoria(diario_estado& e, const registro& r)
{
    if (e.pendientes.size() >= static_cast<std::size_t>(DIARIO_MAX_MEMORIA)) {
        e.pendientes.pop_front();
        ++e.descartados;
    }
    e.pendientes.push_back(r);
}

void anotar_perdidos(diario_estado& e, long long n, const char* donde)
{
    registro r;
    r.tipo = DIARIO_PERDIDOS;
    ahora(r.ms, r.desfase_min);
    std::snprintf(r.texto, sizeof r.texto, "%lld events lost: %s", n, donde);
    guardar_en_memoria(e, r);
}

// With the mutex held. An open file, or a sentence logged and false.
bool intentar_abrir(diario_estado& e)
{
    if (e.f.db)
        return true;
    if (std::chrono::steady_clock::now() < e.proximo_intento)
        return false;
    e.proximo_intento = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(DIARIO_REINTENTO_MS);
    long long ms;
    int desfase;
    ahora(ms, desfase);
    std::string porque;
    apertura a = abrir_fichero(e.nombre, e.dias, ms, e.f, porque);
    if (a == AJENO) {
        e.f.cerrar();
        const std::string aparte = nombre_aparte(e.nombre);
        if (std::rename(e.nombre.c_str(), aparte.c_str()) != 0) {
            porque += std::string(", and it cannot be renamed aside: ") + std::strerror(errno);
            a = FALLO;
        } else {
            for (const char* resto : {"-wal", "-shm"})
                std::remove((e.nombre + resto).c_str());
            avisar(e, "the journal '" + e.nombre + "' is not a ziral journal or is corrupt (" +
                          porque + "): renamed to '" + aparte + "'; a new journal is started.");
            a = abrir_fichero(e.nombre, e.dias, ms, e.f, porque);
        }
    }
    if (a == ABIERTO) {
        if (e.fallo_anunciado)
            avisar(e, "the journal '" + e.nombre + "' can be written again: the " +
                          std::to_string(e.pendientes.size()) +
                          " events kept in memory go into it now.");
        e.fallo_anunciado = false;
        en_fallo = false;
        return true;
    }
    e.f.cerrar();
    if (a == OCUPADO) {
        avisar(e, "the journal '" + e.nombre +
                      "' is in use by another ziral process: this one runs without a journal.");
        activo = false;
        en_fallo = true;
        e.pendientes.clear();
        return false;
    }
    if (!e.fallo_anunciado)
        avisar(e, frase_memoria(e.nombre, porque));
    e.fallo_anunciado = true;
    en_fallo = true;
    return false;
}

void vaciar_memoria(diario_estado& e);

// With the mutex held: moves the queue into memory and writes memory out.
// False when there was nothing to do.
bool vaciar(diario_estado& e)
{
    registro r;
    bool tomado = false;
    while (cola->tomar(r)) {
        guardar_en_memoria(e, r);
        tomado = true;
    }
    vaciar_memoria(e);
    return tomado || !e.pendientes.empty();
}

// With the mutex held: what the queue lost and what memory holds, written out.
void vaciar_memoria(diario_estado& e)
{
    if (const long long n = perdidos.exchange(0))
        anotar_perdidos(e, n, "the journal's queue was full");
    if (e.descartados) {
        anotar_perdidos(e, e.descartados, "the journal could not be written for too long");
        e.descartados = 0;
    }
    if (e.pendientes.empty() || !activo || !intentar_abrir(e))
        return;
    const auto inicio = std::chrono::steady_clock::now();
    bool ok = ejecutar(e.f.db, "BEGIN");
    std::size_t escritos = 0;
    for (; ok && escritos < e.pendientes.size(); ++escritos)
        ok = insertar(e.f, e.pendientes[escritos]);
    ok = ok && ejecutar(e.f.db, "COMMIT");
    if (ok) {
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - inicio).count();
        if (e.duraciones_ms.size() < kMedidas)
            e.duraciones_ms.push_back(ms);
        else
            e.duraciones_ms[static_cast<std::size_t>(e.commits) % kMedidas] = ms;
        ++e.commits;
        e.escritos += static_cast<long long>(e.pendientes.size());
        e.pendientes.clear();
        return;
    }
    const std::string porque = error_sqlite(e.f.db);
    ejecutar(e.f.db, "ROLLBACK");
    e.f.cerrar();
    if (!e.fallo_anunciado)
        avisar(e, frase_memoria(e.nombre, porque));
    e.fallo_anunciado = true;
    en_fallo = true;
}

void escritor(diario_estado& e)
{
    std::unique_lock<std::mutex> l(e.mutex);
    bool ocupado = true;
    while (!e.parar) {
        ocioso.store(!ocupado, std::memory_order_relaxed);
        e.despertar.wait_for(
            l, std::chrono::milliseconds(ocupado ? DIARIO_PERIODO_MS : DIARIO_PERIODO_OCIOSO_MS));
        ocupado = vaciar(e);
    }
}

// --- The stations, as the last scan left them

int (*const kRegistros[ESTACIONES_APILADORES + 1])() = {
    datos_consultar_etapa_APL1, datos_consultar_etapa_APL2, datos_consultar_etapa_APL3,
    datos_consultar_etapa_APL4, datos_consultar_etapa_APL5, datos_consultar_etapa_APL6,
    datos_consultar_etapa_DESCARTE};
int (*const kPilas[ESTACIONES_APILADORES])() = {
    datos_consultar_cnt1, datos_consultar_cnt2, datos_consultar_cnt3,
    datos_consultar_cnt4, datos_consultar_cnt5, datos_consultar_cnt6};
int anterior[ESTACIONES_APILADORES + 1];
int anterior_salida;

bool poner(const registro& r)
{
    if (cola->poner(r)) {
        // A wake-up lost to the writer's going to sleep costs at most its
        // long period.
        if (ocioso.exchange(false, std::memory_order_relaxed) && estado)
            estado->despertar.notify_one();
        return true;
    }
    perdidos.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void anotar_pila(diario_tipo tipo, int estacion, const char* que)
{
    registro r;
    r.tipo = tipo;
    ahora(r.ms, r.desfase_min, true);
    std::snprintf(r.texto, sizeof r.texto, "stacker %d: %s", estacion + 1, que);
    poner(r);
}

void anotar_baldosa(int estacion)
{
    registro r;
    r.baldosa = true;
    ahora(r.ms, r.desfase_min, true);
    // The push stage's entry read the grade from calidad, which inspection
    // redraws only after this; the pile's cell holds the count before this tile.
    r.calidad = datos_consultar_calidad();
    r.estacion = estacion;
    r.pila = estacion < ESTACIONES_APILADORES ? kPilas[estacion]() + 1 : SIN_PILA;
    poner(r);
}

}  // namespace

const char* diario_nombre_tipo(diario_tipo tipo) { return kTipos[tipo]; }
const char* diario_nombre_origen(diario_origen_tipo origen) { return kOrigenes[origen]; }

diario_origen diario_programa() { return diario_origen{}; }

diario_origen diario_panel()
{
    diario_origen o;
    o.tipo = ORIGEN_PANEL;
    return o;
}

diario_origen diario_tarjeta()
{
    diario_origen o;
    o.tipo = ORIGEN_TARJETA;
    return o;
}

diario_origen diario_modbus(const char* direccion, int puerto)
{
    diario_origen o;
    o.tipo = ORIGEN_MODBUS;
    std::snprintf(o.direccion, sizeof o.direccion, "%s", direccion);
    o.puerto = puerto;
    return o;
}

diario_origen diario_escenario(long long linea)
{
    diario_origen o;
    o.tipo = ORIGEN_ESCENARIO;
    o.linea = linea;
    return o;
}

diario_origen diario_repeticion(long long linea)
{
    diario_origen o = diario_escenario(linea);
    o.tipo = ORIGEN_REPETICION;
    return o;
}

void diario_usar_reloj_virtual(bool virtual_) { reloj_virtual = virtual_; }

std::string diario_abrir(const std::string& fichero, int dias, const std::string& programa)
{
    if (estado)
        diario_cerrar();
    if (!cola)
        cola = new cola_acotada;  // kept to the end: the scan may still be pushing
    estado = new diario_estado;
    estado->nombre = fichero;
    estado->programa = programa;
    estado->dias = dias;
    activo = true;
    en_fallo = false;
    diario_reiniciar_escaneo();
    std::string aviso;
    {
        std::lock_guard<std::mutex> l(estado->mutex);
        intentar_abrir(*estado);
        aviso.swap(estado->avisos);
    }
    if (activo)
        estado->hilo = std::thread(escritor, std::ref(*estado));
    diario_anotar(DIARIO_INICIO, diario_programa(), programa + " " + ZIRAL_VERSION + " started");
    return aviso;
}

std::string diario_cerrar()
{
    if (!estado)
        return "";
    diario_anotar(DIARIO_FIN, diario_programa(), estado->programa + " exits");
    {
        std::lock_guard<std::mutex> l(estado->mutex);
        estado->parar = true;
    }
    estado->despertar.notify_one();
    if (estado->hilo.joinable())
        estado->hilo.join();
    std::string aviso;
    {
        std::lock_guard<std::mutex> l(estado->mutex);
        estado->proximo_intento = {};
        vaciar(*estado);
        if (!estado->pendientes.empty() && activo)
            avisar(*estado, std::to_string(estado->pendientes.size()) +
                                (estado->pendientes.size() == 1 ? " event" : " events") +
                                " could not be written to the journal '" +
                                estado->nombre + "' and are lost.");
        estado->f.cerrar();
        aviso.swap(estado->avisos);
    }
    activo = false;
    en_fallo = false;
    delete estado;
    estado = nullptr;
    return aviso;
}

bool diario_activo() { return activo; }

bool diario_en_fallo() { return en_fallo; }

std::string diario_fichero() { return estado ? estado->nombre : std::string(); }

diario_cifras diario_medidas()
{
    diario_cifras c;
    if (!estado)
        return c;
    std::vector<double> d;
    {
        std::lock_guard<std::mutex> l(estado->mutex);
        c.commits = estado->commits;
        c.escritos = estado->escritos;
        d = estado->duraciones_ms;
    }
    if (d.empty())
        return c;
    std::sort(d.begin(), d.end());
    const auto cuantil = [&d](double q) { return d[static_cast<std::size_t>(q * (d.size() - 1))]; };
    c.p50_ms = cuantil(0.5);
    c.p99_ms = cuantil(0.99);
    c.max_ms = d.back();
    return c;
}

std::string diario_aviso()
{
    if (!estado)
        return "";
    std::lock_guard<std::mutex> l(estado->mutex);
    std::string a;
    a.swap(estado->avisos);
    return a;
}

void diario_anotar(diario_tipo tipo, const diario_origen& origen, const std::string& texto,
                   diario_resultado resultado)
{
    if (!activo.load(std::memory_order_relaxed))
        return;
    registro r;
    r.tipo = tipo;
    r.resultado = resultado;
    r.origen = origen;
    ahora(r.ms, r.desfase_min);
    std::snprintf(r.texto, sizeof r.texto, "%s", texto.c_str());
    poner(r);
}

void diario_anotar_entradas(const diario_origen& origen, const char* (*nombre)(int),
                            const char* rango, int primera, int cuantas, unsigned long valores)
{
    if (!activo.load(std::memory_order_relaxed) || cuantas <= 0)
        return;
    registro r;
    r.tipo = DIARIO_ENTRADA;
    r.origen = origen;
    ahora(r.ms, r.desfase_min);
    r.nombre_entrada = nombre;
    r.rango = rango;
    r.primera = primera;
    r.cuantas = std::min<int>(cuantas, static_cast<int>(sizeof valores * 8));
    r.valores = valores;
    poner(r);
}

ZIRAL_CALIENTE void diario_escanear(long long)
{
    if (!activo.load(std::memory_order_relaxed))
        return;
    // The take-overs are the counts' own, found once by them in this scan.
    const unsigned tomas = contadores_tomas_del_escaneo();
    for (int e = 0; e <= ESTACIONES_APILADORES; ++e) {
        if (tomas & (1u << e))
            anotar_baldosa(e);
        const int registro_ = kRegistros[e]();
        if (registro_ == anterior[e])
            continue;
        anterior[e] = registro_;
        const estacion_etapas& s = e < ESTACIONES_APILADORES ? estacion_apilador(e)
                                                             : estacion_descarte();
        if (registro_ == s.bajada)
            anotar_pila(DIARIO_PILA_LLENA, e, "pile full, going down");
        else if (registro_ == s.subida)
            anotar_pila(DIARIO_PILA_DESCARGA, e, "pile left on the outfeed, going up");
    }
    const int salida = datos_consultar_etapa_M2();
    if (salida != anterior_salida) {
        anterior_salida = salida;
        for (int e = 0; e < ESTACIONES_APILADORES; ++e)
            if (salida == estacion_apilador(e).evacuacion)
                anotar_pila(DIARIO_PILA_SALIDA, e, "pile carried by the outfeed");
    }
}

void diario_reiniciar_escaneo()
{
    for (int& r : anterior)
        r = 0;
    anterior_salida = 0;
}
