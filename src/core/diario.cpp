#include "diario.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <new>
#include <type_traits>
#include <sched.h>
#include <semaphore.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contadores.h"
#include "controlador.h"
#include "planta.h"
#include "datos.h"
#include "escaneo.h"
#include "estaciones.h"

namespace {

// --- What the producers hand over: one compact record, events and tiles
// alike. What happened, never a text made from it: the writer formats.

enum { SIN_PILA = -1 };
enum clase_registro : unsigned char { EVENTO, BALDOSA, ENTRADAS, PILA };

struct registro {
    long long ms = 0;          // since the epoch, on the calendar or the virtual clock
    long long linea = 0;       // a scenario's or a replay's line
    const char* (*nombre_entrada)(int) = nullptr;  // ENTRADAS: the lines' names
    const char* rango = nullptr;
    unsigned long long valores = 0;
    char* largo = nullptr;     // a text beyond texto's room, on the heap, owned
    int puerto = 0;
    int pila = SIN_PILA;       // tiles: the pile count, SIN_PILA for the discard
    int primera = 0;           // ENTRADAS: the first line's address, and how many
    int cuantas = 0;
    clase_registro clase = EVENTO;
    unsigned char tipo = DIARIO_INICIO;
    unsigned char resultado = RESULTADO_NINGUNO;
    unsigned char origen = ORIGEN_PROGRAMA;
    signed char calidad = -1;  // tiles: a calidad, -1 when none was drawn
    unsigned char estacion = 0;  // tiles and piles: 0 ... 5 the stackers, 6 the discard
    bool virtual_ = false;     // timed on the virtual clock: offset 0
    char direccion[sizeof diario_origen::direccion] = {};
    char texto[DIARIO_TEXTO_CORTO + 1] = {};

    const char* cadena() const { return largo ? largo : texto; }
};

void soltar(registro& r)
{
    std::free(r.largo);
    r.largo = nullptr;
}

// The text whole, or cut at a character boundary with an ellipsis within
// DIARIO_TEXTO_MAX bytes.
void poner_texto(registro& r, const char* t, std::size_t n)
{
    static const char kPuntos[] = "\xE2\x80\xA6";  // …
    bool cortado = false;
    if (n > static_cast<std::size_t>(DIARIO_TEXTO_MAX)) {
        n = DIARIO_TEXTO_MAX - (sizeof kPuntos - 1);
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
            --n;
        cortado = true;
    }
    const std::size_t total = n + (cortado ? sizeof kPuntos - 1 : 0);
    char* destino = r.texto;
    if (total > static_cast<std::size_t>(DIARIO_TEXTO_CORTO)) {
        r.largo = static_cast<char*>(std::malloc(total + 1));
        if (!r.largo) {  // out of memory: what fits, at a character boundary
            n = DIARIO_TEXTO_CORTO - (sizeof kPuntos - 1);
            while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
                --n;
            cortado = true;
        } else {
            destino = r.largo;
        }
    }
    std::memcpy(destino, t, n);
    if (cortado) {
        std::memcpy(destino + n, kPuntos, sizeof kPuntos - 1);
        n += sizeof kPuntos - 1;
    }
    destino[n] = '\0';
}

static_assert(std::is_trivially_copyable<registro>::value, "the queue copies records as bytes");

// A bounded queue for many producers and one consumer, on a ring of cells
// each with its sequence number (after D. Vyukov): a push claims a cell with
// one compare-and-swap, copies, and publishes; a full ring refuses at once.
// The ring is anonymous memory from the system, which is zero and not yet
// resident: a cell's number is kept less its index, so that zero is its
// initial value, and only the pages of cells used so far cost memory.
class cola_acotada {
public:
    // Refused when full; else true and, in `llenas`, the cells taken then.
    // The claim is sequentially consistent: a producer that then reads the
    // writer's `ocioso` false is seen by the writer's look at the queue.
    bool poner(const registro& r, std::size_t& llenas)
    {
        std::size_t pos = cabeza.load(std::memory_order_relaxed);
        for (;;) {
            celda& c = celdas[pos % DIARIO_COLA];
            const std::size_t sec = secuencia(c, pos, __ATOMIC_ACQUIRE);
            const long dif = static_cast<long>(sec) - static_cast<long>(pos);
            if (dif == 0) {
                if (cabeza.compare_exchange_weak(pos, pos + 1, std::memory_order_seq_cst,
                                                 std::memory_order_relaxed)) {
                    std::memcpy(c.r, &r, sizeof r);
                    publicar(c, pos, pos + 1);
                    llenas = pos + 1 - cola.load(std::memory_order_relaxed);
                    return true;
                }
            } else if (dif < 0) {
                return false;
            } else {
                pos = cabeza.load(std::memory_order_relaxed);
            }
        }
    }

    // The consumer's alone.
    bool tomar(registro& r)
    {
        const std::size_t pos = cola.load(std::memory_order_relaxed);
        celda& c = celdas[pos % DIARIO_COLA];
        if (static_cast<long>(secuencia(c, pos, __ATOMIC_ACQUIRE)) -
                static_cast<long>(pos + 1) < 0)
            return false;
        std::memcpy(&r, c.r, sizeof r);
        publicar(c, pos, pos + DIARIO_COLA);
        cola.store(pos + 1, std::memory_order_relaxed);
        return true;
    }

    std::size_t llenas() const
    {
        return cabeza.load(std::memory_order_relaxed) - cola.load(std::memory_order_relaxed);
    }

    // Whether a push has been claimed and not taken, read in the same
    // order as the producers' claims (see poner).
    bool alguna() const
    {
        return cabeza.load(std::memory_order_seq_cst) != cola.load(std::memory_order_relaxed);
    }

    cola_acotada()
    {
        const std::size_t bytes = sizeof(celda) * DIARIO_COLA;
        void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Without a mapping, zeroed memory of the heap (resident, but the same ring).
        celdas = static_cast<celda*>(m != MAP_FAILED ? m : std::calloc(DIARIO_COLA, sizeof(celda)));
        if (!celdas)
            throw std::bad_alloc();
    }

private:
    // The number kept less the cell's index: zero is the cell's first.
    struct celda {
        std::size_t secuencia;
        alignas(registro) unsigned char r[sizeof(registro)];
    };
    static std::size_t secuencia(const celda& c, std::size_t pos, int orden)
    {
        return __atomic_load_n(&c.secuencia, orden) + pos % DIARIO_COLA;
    }
    static void publicar(celda& c, std::size_t pos, std::size_t valor)
    {
        __atomic_store_n(&c.secuencia, valor - pos % DIARIO_COLA, __ATOMIC_RELEASE);
    }
    celda* celdas = nullptr;
    // Each on a cache line of its own: the producers' pushes and the
    // consumer's takes do not take the same line from each other.
    alignas(64) std::atomic<std::size_t> cabeza{0};
    alignas(64) std::atomic<std::size_t> cola{0};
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
    " offset_min INTEGER NOT NULL, grade TEXT, station TEXT NOT NULL, pile INTEGER,"
    " source TEXT NOT NULL DEFAULT 'machine');"
    "CREATE INDEX tiles_time ON tiles(utc_ms);";

// Schema 1 to 2: tiles.source, and the pile rows' source, told from the
// events around them. A stretch runs from its opening event to the next
// event that ends it (or to the end of the journal).
const char* const kMigracion2 =
    "ALTER TABLE tiles ADD COLUMN source TEXT NOT NULL DEFAULT 'machine';"
    "CREATE TEMP TABLE tramos AS"
    " SELECT s.utc_ms AS desde, coalesce((SELECT e.utc_ms FROM events e WHERE e.id > s.id AND"
    "  e.kind IN ('replay_end','program_start','program_exit') ORDER BY e.id LIMIT 1),"
    "  9223372036854775807) AS hasta, 'replay' AS fuente FROM events s WHERE s.kind = 'replay_start'"
    " UNION ALL"
    " SELECT s.utc_ms, coalesce((SELECT e.utc_ms FROM events e WHERE e.id > s.id AND"
    "  e.kind IN ('program_start','program_exit') ORDER BY e.id LIMIT 1), 9223372036854775807),"
    "  'scenario' FROM events s WHERE s.kind = 'program_start' AND s.text LIKE 'ziral-escenario %';"
    "UPDATE tiles SET source = (SELECT fuente FROM tramos WHERE tiles.utc_ms >= desde AND"
    " tiles.utc_ms <= hasta LIMIT 1) WHERE EXISTS (SELECT 1 FROM tramos WHERE tiles.utc_ms >= desde"
    " AND tiles.utc_ms <= hasta);"
    "UPDATE events SET source = coalesce((SELECT fuente FROM tramos WHERE events.utc_ms >= desde AND"
    " events.utc_ms <= hasta LIMIT 1), 'machine') WHERE source = 'program' AND"
    " kind IN ('pile_full','pile_unloading','pile_at_outfeed');"
    "DROP TABLE tramos;";

// --- The clock

std::atomic<bool> reloj_virtual{false};
// The number the scan last handed (diario_escanear); -1 before the first.
std::atomic<long long> ultimo_escaneo{-1};

long long ms_virtual(long long escaneo)
{
    return static_cast<long long>(ESCANEO_EPOCA_VIRTUAL) * 1000 + escaneo * 100;
}

// Now, as a producer stamps it: on the virtual clock an event between scans
// belongs to the scan it comes before.
void sellar(registro& r)
{
    if (reloj_virtual.load(std::memory_order_relaxed)) {
        r.virtual_ = true;
        r.ms = ms_virtual(ultimo_escaneo.load(std::memory_order_relaxed) + 1);
        return;
    }
    using namespace std::chrono;
    r.ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The writer's local offsets, worked out once a second of the calendar at
// most: an offset changes only at a zone's transition, on a whole second.
struct desfases {
    long long segundo = LLONG_MIN;
    int minutos = 0;

    int de(const registro& r)
    {
        if (r.virtual_)
            return 0;
        const long long s = r.ms >= 0 ? r.ms / 1000 : -((-r.ms + 999) / 1000);
        if (s != segundo) {
            const time_t t = static_cast<time_t>(s);
            struct tm local;
            minutos = localtime_r(&t, &local) ? static_cast<int>(local.tm_gmtoff / 60) : 0;
            segundo = s;
        }
        return minutos;
    }
};

// UTC as ISO 8601, for the sentences.
std::string fecha_utc(long long ms)
{
    const time_t t = static_cast<time_t>(ms / 1000);
    struct tm utc;
    char texto[40] = "?";
    if (gmtime_r(&t, &utc))
        std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%SZ", &utc);
    return texto;
}

// --- The file

// Rows one statement inserts while a batch lasts; the batch's remainder
// goes through the table's one-row statement.
constexpr int kFilasPorInsercion = 32;

// The inserts into one table: its one-row and its kFilasPorInsercion-row
// statements, and the rows bound to the latter so far, with the texts the
// writer made for them (kept until the statement runs, their room reused).
struct insercion {
    sqlite3_stmt* una = nullptr;
    sqlite3_stmt* varias = nullptr;
    int ligadas = 0;
    const registro* filas[kFilasPorInsercion] = {};
    std::string hechos[kFilasPorInsercion];

    void cerrar()
    {
        sqlite3_finalize(una);
        sqlite3_finalize(varias);
        una = varias = nullptr;
        ligadas = 0;
    }
};

// The write-ahead log's frames past which its pages are copied into the file.
constexpr int kPaginasCopia = 1000;

// One open journal file: its lock, its connection, its statements, and the
// identities of the file and its write-ahead log as they were opened.
// The log is copied into the file (checkpointed) on a connection and a
// thread of its own, the copier's, so that the writer goes on inserting
// meanwhile; m_copia keeps the two from using that connection at once.
struct fichero_diario {
    int cerrojo = -1;
    sqlite3* db = nullptr;
    insercion eventos, baldosas;
    std::mutex m_copia;
    sqlite3* copia = nullptr;
    bool nuevo = false;      // no tables yet: the writer makes them
    long long version = 0;   // the schema it was opened with
    bool comprobar = false;  // the last exit was not clean: check it first
    bool preparado = false;  // set up for writing (WAL, schema, statements)
    dev_t dispositivo = 0;
    ino_t inodo = 0;
    bool wal_conocido = false;
    dev_t wal_dispositivo = 0;
    ino_t wal_inodo = 0;

    void cerrar()
    {
        eventos.cerrar();
        baldosas.cerrar();
        {
            std::lock_guard<std::mutex> l(m_copia);
            sqlite3_close(copia);
            copia = nullptr;
        }
        // The last connection: what the log holds goes into the file.
        sqlite3_close(db);
        db = nullptr;
        // Only now: closing a descriptor of the file drops the process's
        // POSIX locks on it, SQLite's among them.
        if (cerrojo >= 0)
            close(cerrojo);
        cerrojo = -1;
        nuevo = comprobar = preparado = wal_conocido = false;
    }
};

// ABIERTO: open (the writer sets it up); FALLO: tried again later; AJENO:
// put aside and a new one started; OCUPADO, RECHAZADO, POSTERIOR: left
// alone, the program runs without a journal.
enum apertura { ABIERTO, FALLO, AJENO, OCUPADO, RECHAZADO, POSTERIOR };

std::string error_sqlite(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool ejecutar(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The first column of the first row; false on an error, `nulo` for no row or NULL.
bool entero(sqlite3* db, const char* sql, long long& valor, bool* nulo = nullptr)
{
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
    const int paso = ok ? sqlite3_step(st) : SQLITE_ERROR;
    ok = paso == SQLITE_ROW || (nulo && paso == SQLITE_DONE);
    if (nulo)
        *nulo = paso != SQLITE_ROW || sqlite3_column_type(st, 0) == SQLITE_NULL;
    if (paso == SQLITE_ROW)
        valor = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
}

// The first column of the first row as text ("" for none); false on an error.
bool texto(sqlite3* db, const char* sql, std::string& valor)
{
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
    const int paso = ok ? sqlite3_step(st) : SQLITE_ERROR;
    ok = paso == SQLITE_ROW || paso == SQLITE_DONE;
    valor.clear();
    if (paso == SQLITE_ROW && sqlite3_column_text(st, 0))
        valor = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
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

// What a file that is not a regular one is, for the sentence; "" for a
// regular file or a folder (which fails to open as a journal, and is tried again).
const char* no_regular(mode_t modo)
{
    if (S_ISCHR(modo))
        return "a character device";
    if (S_ISBLK(modo))
        return "a block device";
    if (S_ISFIFO(modo))
        return "a FIFO";
    if (S_ISSOCK(modo))
        return "a socket";
    return "";
}

// Opens the file and reads its first pages: whether it is a ziral journal,
// of which schema, and whether its last exit was clean. Writes nothing (a
// new file aside, made empty) so that the caller's thread does not wait on
// the disk. `porque` gets what went wrong.
apertura abrir_fichero(const std::string& nombre, fichero_diario& f, std::string& porque)
{
    struct stat st;
    // Never opened, so never waited on: a device, a FIFO, a socket.
    if (stat(nombre.c_str(), &st) == 0 && *no_regular(st.st_mode)) {
        porque = no_regular(st.st_mode);
        return RECHAZADO;
    }
    f.cerrojo = open(nombre.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (f.cerrojo < 0) {
        porque = std::strerror(errno);
        return FALLO;
    }
    // What was opened, should the name have changed meanwhile.
    if (fstat(f.cerrojo, &st) != 0 || *no_regular(st.st_mode)) {
        porque = fstat(f.cerrojo, &st) != 0 ? std::strerror(errno) : no_regular(st.st_mode);
        return *no_regular(st.st_mode) ? RECHAZADO : FALLO;
    }
    f.dispositivo = st.st_dev;
    f.inodo = st.st_ino;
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
    // One thread at a time uses the connection (the opener's, then the
    // writer's, which starts after): SQLite's own locking is not needed.
    if (sqlite3_open_v2(nombre.c_str(), &f.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        porque = error_sqlite(f.db);
        return FALLO;
    }
    sqlite3_busy_timeout(f.db, 200);
    long long aplicacion = 0, version = 0, tablas = 0;
    const auto corrupto = [&f, &porque] {
        const int codigo = sqlite3_errcode(f.db);
        porque = error_sqlite(f.db);
        return codigo == SQLITE_CORRUPT || codigo == SQLITE_NOTADB ? AJENO : FALLO;
    };
    if (!entero(f.db, "PRAGMA application_id", aplicacion) ||
        !entero(f.db, "PRAGMA user_version", version) ||
        !entero(f.db, "SELECT count(*) FROM sqlite_master", tablas))
        return corrupto();
    if (tablas > 0 && aplicacion != DIARIO_APLICACION) {
        porque = "it is an SQLite file of another program";
        return AJENO;
    }
    if (version > DIARIO_VERSION_ESQUEMA) {
        porque = "it was written by a later ziral (schema " + std::to_string(version) + ")";
        return POSTERIOR;
    }
    f.nuevo = tablas == 0;
    f.version = version;
    if (!f.nuevo) {
        // The mark of a clean exit: the last row is the program's exit.
        std::string ultimo;
        if (!texto(f.db, "SELECT kind FROM events ORDER BY id DESC LIMIT 1", ultimo))
            return corrupto();
        f.comprobar = ultimo != kTipos[DIARIO_FIN];
    }
    return ABIERTO;
}

// Told after each commit of the writer how many frames the log holds
// (replacing SQLite's own copy at that point): past kPaginasCopia, the
// copier is woken.
int pedir_copia(void*, sqlite3*, const char*, int paginas);

// A table's insert: its columns, how many, one row's "(?,...)".
struct tabla_insercion {
    const char* cabeza;
    int columnas;
};
const tabla_insercion kInsercionEventos = {
    "INSERT INTO events(utc_ms,offset_min,kind,outcome,source,source_address,source_port,"
    "source_line,text) VALUES",
    9};
const tabla_insercion kInsercionBaldosas = {
    "INSERT INTO tiles(utc_ms,offset_min,grade,station,pile,source) VALUES", 6};

bool preparar_insercion(sqlite3* db, const tabla_insercion& t, insercion& i)
{
    std::string fila = "(?";
    for (int c = 1; c < t.columnas; ++c)
        fila += ",?";
    fila += ")";
    std::string varias = t.cabeza + fila;
    for (int n = 1; n < kFilasPorInsercion; ++n)
        varias += "," + fila;
    i.ligadas = 0;
    return sqlite3_prepare_v2(db, (t.cabeza + fila).c_str(), -1, &i.una, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db, varias.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &i.varias,
                              nullptr) == SQLITE_OK;
}

// Sets an opened file up for writing, on the writer's thread: its
// write-ahead log, a new file's schema, the integrity check when its last
// exit was not clean, the statements. `comprobado` tells whether the check ran.
apertura preparar_fichero(fichero_diario& f, const std::string& nombre, std::string& porque,
                          bool& comprobado)
{
    comprobado = false;
    if (f.comprobar) {
        comprobado = true;
        std::string resultado;
        if (!texto(f.db, "PRAGMA quick_check", resultado) || resultado != "ok") {
            porque = "its integrity check fails";
            return AJENO;
        }
    }
    std::string modo;
    if (!texto(f.db, "PRAGMA journal_mode=WAL", modo) || modo != "wal" ||
        !ejecutar(f.db, "PRAGMA synchronous=FULL")) {
        porque = modo == "wal" || modo.empty() ? error_sqlite(f.db)
                                               : "its folder does not let it keep a write-ahead log";
        return FALLO;
    }
    // A new file's schema, or an older one's migration, in one transaction
    // that leaves the file at this program's schema.
    if (f.nuevo || f.version < DIARIO_VERSION_ESQUEMA) {
        const std::string cambio =
            std::string("BEGIN;") +
            (f.nuevo ? std::string(kEsquema) + "PRAGMA application_id=" + std::to_string(DIARIO_APLICACION) + ";"
                     : std::string(kMigracion2)) +
            "PRAGMA user_version=" + std::to_string(DIARIO_VERSION_ESQUEMA) + ";COMMIT;";
        if (!ejecutar(f.db, cambio.c_str())) {
            porque = error_sqlite(f.db);
            ejecutar(f.db, "ROLLBACK");
            return FALLO;
        }
        f.nuevo = false;
        f.version = DIARIO_VERSION_ESQUEMA;
    }
    // The copier's connection; without it the writer copies the log itself,
    // as SQLite does by default.
    {
        std::lock_guard<std::mutex> l(f.m_copia);
        if (sqlite3_open_v2(nombre.c_str(), &f.copia, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK ||
            !ejecutar(f.copia, "PRAGMA synchronous=FULL")) {
            sqlite3_close(f.copia);
            f.copia = nullptr;
        }
    }
    if (f.copia)
        sqlite3_wal_hook(f.db, pedir_copia, nullptr);
    if (!preparar_insercion(f.db, kInsercionEventos, f.eventos) ||
        !preparar_insercion(f.db, kInsercionBaldosas, f.baldosas)) {
        porque = error_sqlite(f.db);
        return FALLO;
    }
    struct stat w;
    if (stat((nombre + "-wal").c_str(), &w) == 0) {
        f.wal_conocido = true;
        f.wal_dispositivo = w.st_dev;
        f.wal_inodo = w.st_ino;
    }
    f.preparado = true;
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

void anadir_entero(std::string& t, long long n)
{
    char cifras[24];
    const int largo = std::snprintf(cifras, sizeof cifras, "%lld", n);
    t.append(cifras, static_cast<std::size_t>(largo));
}

// What a request set, line by line: "set fc1 ON, fc2 OFF (coils 1-2)".
void texto_entradas(const registro& r, std::string& t)
{
    t.assign("set ");
    for (int i = 0; i < r.cuantas; ++i) {
        const char* nombre = r.nombre_entrada(r.primera + i);
        if (i > 0)
            t += ", ";
        t += nombre ? nombre : "?";
        t += (r.valores >> i) & 1u ? " ON" : " OFF";
    }
    if (r.cuantas > 1) {
        t += " (";
        t += r.rango ? r.rango : "lines";
        t += ' ';
        anadir_entero(t, r.primera);
        t += '-';
        anadir_entero(t, r.primera + r.cuantas - 1);
        t += ')';
    }
}

// What a stacker's pile did: "stacker 2: pile full, going down".
void texto_pila(const registro& r, std::string& t)
{
    const char* que = r.tipo == DIARIO_PILA_LLENA      ? "pile full, going down"
                      : r.tipo == DIARIO_PILA_DESCARGA ? "pile left on the outfeed, going up"
                                                       : "pile carried by the outfeed";
    t.assign("stacker ");
    anadir_entero(t, r.estacion + 1);
    t += ": ";
    t += que;
}

void ligar_texto(sqlite3_stmt* st, int columna, const char* t)
{
    if (t)
        sqlite3_bind_text(st, columna, t, -1, SQLITE_STATIC);
    else
        sqlite3_bind_null(st, columna);
}

// A row's columns bound from `primera` on, every one of them (NULL where
// the row has none), its text made into `hecho` when the writer makes it.
void ligar(sqlite3_stmt* st, int primera, desfases& zona, const registro& r, std::string& hecho)
{
    sqlite3_bind_int64(st, primera, r.ms);
    sqlite3_bind_int(st, primera + 1, zona.de(r));
    if (r.clase == BALDOSA) {
        ligar_texto(st, primera + 2, r.calidad >= 0 && r.calidad < 4 ? kCalidades[r.calidad] : nullptr);
        sqlite3_bind_text(st, primera + 3, kEstaciones[r.estacion], -1, SQLITE_STATIC);
        if (r.pila != SIN_PILA)
            sqlite3_bind_int(st, primera + 4, r.pila);
        else
            sqlite3_bind_null(st, primera + 4);
        sqlite3_bind_text(st, primera + 5, kOrigenes[r.origen], -1, SQLITE_STATIC);
        return;
    }
    sqlite3_bind_text(st, primera + 2, kTipos[r.tipo], -1, SQLITE_STATIC);
    ligar_texto(st, primera + 3, kResultados[r.resultado]);
    sqlite3_bind_text(st, primera + 4, kOrigenes[r.origen], -1, SQLITE_STATIC);
    if (r.origen == ORIGEN_MODBUS || r.origen == ORIGEN_MQTT) {
        sqlite3_bind_text(st, primera + 5, r.direccion, -1, SQLITE_STATIC);
        sqlite3_bind_int(st, primera + 6, r.puerto);
    } else {
        sqlite3_bind_null(st, primera + 5);
        sqlite3_bind_null(st, primera + 6);
    }
    if (r.origen == ORIGEN_ESCENARIO || r.origen == ORIGEN_REPETICION)
        sqlite3_bind_int64(st, primera + 7, r.linea);
    else
        sqlite3_bind_null(st, primera + 7);
    if (r.clase == ENTRADAS || r.clase == PILA) {
        if (r.clase == ENTRADAS)
            texto_entradas(r, hecho);
        else
            texto_pila(r, hecho);
        sqlite3_bind_text(st, primera + 8, hecho.data(), static_cast<int>(hecho.size()), SQLITE_STATIC);
    } else {
        sqlite3_bind_text(st, primera + 8, r.cadena(), -1, SQLITE_STATIC);
    }
}

bool paso(sqlite3_stmt* st)
{
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    return ok;
}

// A row into its table's statement of many rows, which runs once it holds
// kFilasPorInsercion of them; the row stays the caller's until then.
bool insertar(fichero_diario& f, desfases& zona, const registro& r)
{
    insercion& i = r.clase == BALDOSA ? f.baldosas : f.eventos;
    const int columnas = r.clase == BALDOSA ? kInsercionBaldosas.columnas : kInsercionEventos.columnas;
    i.filas[i.ligadas] = &r;
    ligar(i.varias, 1 + i.ligadas * columnas, zona, r, i.hechos[i.ligadas]);
    if (++i.ligadas < kFilasPorInsercion)
        return true;
    i.ligadas = 0;
    return paso(i.varias);
}

// The rows bound and not yet inserted, one by one, table by table (each
// table's rows keep their order); the texts made for them made again.
bool terminar_inserciones(fichero_diario& f, desfases& zona)
{
    for (insercion* i : {&f.eventos, &f.baldosas}) {
        const int n = i->ligadas;
        i->ligadas = 0;
        for (int k = 0; k < n; ++k) {
            ligar(i->una, 1, zona, *i->filas[k], i->hechos[k]);
            if (!paso(i->una))
                return false;
        }
    }
    return true;
}

// --- The writer

struct diario_estado {
    std::string nombre;
    std::string programa;
    int dias = DIARIO_DIAS_POR_DEFECTO;
    diario_espera espera = DIARIO_SIN_ESPERA;

    // The hand-over between the producers' queue, the collector and the
    // writer; whoever holds m_lote is the queue's one consumer.
    std::mutex m_lote;
    std::condition_variable cv_escritor;   // the writer: a large batch, a wake-up, the end
    std::condition_variable cv_recogedor;  // the collector: room again in lote
    std::vector<registro> lote;
    bool despertar_escritor = false;
    bool parar_escritor = false;
    std::atomic<bool> parar_recogedor{false};
    std::thread escritor, recogedor, copista;
    // The copier's: woken by the writer's commits, stopped at the exit.
    std::mutex m_copista;
    std::condition_variable cv_copista;
    bool copia_pedida = false;
    bool parar_copista = false;

    // The writer's alone (and diario_abrir's before it starts, diario_cerrar's after).
    fichero_diario f;
    bool fallo_anunciado = false;
    std::deque<registro> pendientes;
    long long descartados = 0;  // the oldest, dropped from memory
    std::chrono::steady_clock::time_point proximo_intento;
    desfases zona;
    bool retencion_pendiente = false;
    long long retencion_limite = 0;
    bool reloj_dicho = false;
    long long escritos_fichero = 0;  // rows committed to this file since it was opened

    // What the windows read while the writer writes.
    std::mutex m_avisos;
    std::string avisos;
    long long commits = 0, escritos = 0, comprobaciones = 0, borrados = 0;
    bool listo = false;
    std::vector<double> duraciones_ms;  // of the last kMedidas commits, a ring
};

constexpr std::size_t kMedidas = 65536;
// The writer is woken by a batch this large, not only by its period.
constexpr std::size_t kLoteDespertar = DIARIO_COLA;
// Past this, a batch's room is given back once written.
constexpr std::size_t kLoteGuardado = 4 * DIARIO_COLA;

std::atomic<bool> activo{false};
std::atomic<bool> cerrando{false};     // the exit: every producer waits for room
std::atomic<bool> con_espera{false};   // the opening's choice: wait rather than drop
std::atomic<long long> perdidos{0};    // refused since the writer last counted them
std::atomic<long long> perdidos_total{0};
std::atomic<bool> en_fallo{false};     // diario_en_fallo
// Told of each warning and each change of en_fallo (diario_al_cambiar).
std::atomic<void (*)()> al_cambiar{nullptr};
// The writer sleeps its long period: the first event wakes it.
std::atomic<bool> ocioso{false};
std::atomic<bool> recogedor_dormido{false};
cola_acotada* cola = nullptr;
// Posted by the producers to wake the collector; never destroyed, as the
// queue, for a producer may still be pushing when the journal closes.
sem_t* aviso_recogedor = nullptr;
diario_estado* estado = nullptr;

void copista(diario_estado& e);

int pedir_copia(void*, sqlite3*, const char*, int paginas)
{
    if (paginas >= kPaginasCopia && estado) {
        // Started by the first log that needs copying (on the writer's thread).
        if (!estado->copista.joinable())
            estado->copista = std::thread(copista, std::ref(*estado));
        {
            std::lock_guard<std::mutex> l(estado->m_copista);
            estado->copia_pedida = true;
        }
        estado->cv_copista.notify_one();
    }
    return SQLITE_OK;
}

void cambiado()
{
    if (void (*f)() = al_cambiar.load())
        f();
}

// en_fallo, and whoever asked told when it changes.
void poner_fallo(bool fallo)
{
    if (en_fallo.exchange(fallo) != fallo)
        cambiado();
}

void despertar_recogedor()
{
    if (recogedor_dormido.exchange(false) && aviso_recogedor)
        sem_post(aviso_recogedor);
}

void avisar(diario_estado& e, const std::string& frase)
{
    std::cerr << "ziral: " << frase << "\n";
    {
        std::lock_guard<std::mutex> l(e.m_avisos);
        if (!e.avisos.empty())
            e.avisos += "\n";
        e.avisos += frase;
    }
    cambiado();
}

std::string frase_memoria(const std::string& nombre, const std::string& porque)
{
    return "cannot write the journal '" + nombre + "' (" + porque + "): keeping up to " +
           std::to_string(DIARIO_MAX_MEMORIA) + " events in memory until it can be written.";
}

void guardar_en_memoria(diario_estado& e, const registro& r)
{
    if (e.pendientes.size() >= static_cast<std::size_t>(DIARIO_MAX_MEMORIA)) {
        soltar(e.pendientes.front());
        e.pendientes.pop_front();
        ++e.descartados;
    }
    e.pendientes.push_back(r);
}

// A row of the program's own, made on the writer's side.
void anotar_programa(diario_estado& e, diario_tipo tipo, const std::string& t)
{
    registro r;
    r.tipo = static_cast<unsigned char>(tipo);
    sellar(r);
    poner_texto(r, t.data(), t.size());
    guardar_en_memoria(e, r);
}

void anotar_perdidos(diario_estado& e, long long n, const char* donde)
{
    anotar_programa(e, DIARIO_PERDIDOS, std::to_string(n) + " events lost: " + donde);
}

// The program goes on without the journal: its events are dropped.
void sin_diario(diario_estado& e, const std::string& frase)
{
    avisar(e, frase);
    e.f.cerrar();
    activo = false;
    poner_fallo(true);
    for (registro& r : e.pendientes)
        soltar(r);
    e.pendientes.clear();
}

// A file that is not a journal, or is corrupt, renamed aside (its log and
// index removed) and said; false, with why added to `porque`, when it cannot be.
bool apartar(diario_estado& e, std::string& porque)
{
    e.f.cerrar();
    const std::string aparte = nombre_aparte(e.nombre);
    if (std::rename(e.nombre.c_str(), aparte.c_str()) != 0) {
        porque += std::string(", and it cannot be renamed aside: ") + std::strerror(errno);
        return false;
    }
    for (const char* resto : {"-wal", "-shm"})
        std::remove((e.nombre + resto).c_str());
    avisar(e, "the journal '" + e.nombre + "' is not a ziral journal or is corrupt (" + porque +
                  "): renamed to '" + aparte + "'; a new journal is started.");
    return true;
}

// The first stage of an opening (diario_abrir's thread, or the writer's on
// a retry): the file opened and read, put aside when it is not a journal.
// False, with a sentence said, when there is no file to write.
bool abrir(diario_estado& e)
{
    std::string porque;
    apertura a = abrir_fichero(e.nombre, e.f, porque);
    if (a == AJENO)
        a = apartar(e, porque) ? abrir_fichero(e.nombre, e.f, porque) : FALLO;
    if (a == ABIERTO)
        return true;
    e.f.cerrar();
    switch (a) {
    case OCUPADO:
        sin_diario(e, "the journal '" + e.nombre +
                          "' is in use by another ziral process: this one runs without a journal.");
        return false;
    case RECHAZADO:
        sin_diario(e, "the journal '" + e.nombre + "' is " + porque +
                          ", not a regular file: it is left alone and this one runs without a journal.");
        return false;
    case POSTERIOR:
        sin_diario(e, "the journal '" + e.nombre + "' " + porque.substr(3) +
                          ": it is left alone and this one runs without a journal.");
        return false;
    default:
        break;
    }
    if (!e.fallo_anunciado)
        avisar(e, frase_memoria(e.nombre, porque));
    e.fallo_anunciado = true;
    poner_fallo(true);
    return false;
}

// The file's write failed or cannot be trusted: closed, said once, tried again.
void fallo_de_escritura(diario_estado& e, const std::string& porque)
{
    e.f.cerrar();
    if (!e.fallo_anunciado)
        avisar(e, frase_memoria(e.nombre, porque));
    e.fallo_anunciado = true;
    poner_fallo(true);
    {
        std::lock_guard<std::mutex> l(e.m_avisos);
        e.listo = false;
    }
}

// The retention's bound: `dias` back from now, or from the newest row when
// the clock is more than a day ahead of it (a clock set wrong must not
// empty the journal), which is said once.
void plan_de_retencion(diario_estado& e)
{
    registro ahora;
    sellar(ahora);
    long long eventos = 0, baldosas = 0;
    bool sin_eventos = true, sin_baldosas = true;
    entero(e.f.db, "SELECT max(utc_ms) FROM events", eventos, &sin_eventos);
    entero(e.f.db, "SELECT max(utc_ms) FROM tiles", baldosas, &sin_baldosas);
    long long referencia = ahora.ms;
    if (!sin_eventos || !sin_baldosas) {
        const long long nuevo = sin_eventos ? baldosas : sin_baldosas ? eventos : std::max(eventos, baldosas);
        if (ahora.ms > nuevo + 86400000LL) {
            referencia = nuevo;
            if (!e.reloj_dicho) {
                e.reloj_dicho = true;
                const std::string dicho = "the clock (" + fecha_utc(ahora.ms) +
                                          ") is ahead of the journal's newest row (" +
                                          fecha_utc(nuevo) + ") by more than a day";
                avisar(e, dicho + ": '" + e.nombre + "' keeps " + std::to_string(e.dias) +
                              " days back from that row instead.");
                anotar_programa(e, DIARIO_RELOJ_ADELANTADO,
                                dicho + ": the retention counts " + std::to_string(e.dias) +
                                    " days back from that row");
            }
        }
    }
    e.retencion_limite = referencia - static_cast<long long>(e.dias) * 86400000LL;
    e.retencion_pendiente = true;
}

// The second stage: the file set up for writing, checked when it must be,
// put aside when the check fails. False while there is no file to write.
bool disponible(diario_estado& e)
{
    if (!activo)
        return false;
    if (e.f.preparado)
        return true;
    if (!e.f.db) {
        const auto ahora = std::chrono::steady_clock::now();
        if (ahora < e.proximo_intento)
            return false;
        e.proximo_intento = ahora + std::chrono::milliseconds(DIARIO_REINTENTO_MS);
        if (!abrir(e))
            return false;
    }
    std::string porque;
    bool comprobado = false;
    apertura a = preparar_fichero(e.f, e.nombre, porque, comprobado);
    if (comprobado) {
        std::lock_guard<std::mutex> l(e.m_avisos);
        ++e.comprobaciones;
    }
    if (a == AJENO) {
        if (!apartar(e, porque)) {
            fallo_de_escritura(e, porque);
            return false;
        }
        if (!abrir(e))
            return false;
        a = preparar_fichero(e.f, e.nombre, porque, comprobado);
    }
    if (a != ABIERTO) {
        fallo_de_escritura(e, porque);
        return false;
    }
    e.escritos_fichero = 0;
    plan_de_retencion(e);
    std::lock_guard<std::mutex> l(e.m_avisos);
    e.listo = true;
    return true;
}

// Whether the file and its write-ahead log are still those opened: a file
// removed or replaced, or a log removed, under the open connection would
// take what is committed with it at the next crash. The log's content is
// copied into the file through the connection, which still holds it, and
// the journal opened again; rows of a file gone are counted as lost.
// False when the journal is not writable for now.
bool identidad(diario_estado& e)
{
    struct stat abierto, ahora, wal;
    const bool fichero_igual = fstat(e.f.cerrojo, &abierto) == 0 &&
                               stat(e.nombre.c_str(), &ahora) == 0 &&
                               abierto.st_dev == ahora.st_dev && abierto.st_ino == ahora.st_ino;
    const bool hay_wal = stat((e.nombre + "-wal").c_str(), &wal) == 0;
    const bool wal_igual = !e.f.wal_conocido || (hay_wal && wal.st_dev == e.f.wal_dispositivo &&
                                                 wal.st_ino == e.f.wal_inodo);
    if (fichero_igual && wal_igual) {
        if (!e.f.wal_conocido && hay_wal) {
            e.f.wal_conocido = true;
            e.f.wal_dispositivo = wal.st_dev;
            e.f.wal_inodo = wal.st_ino;
        }
        return true;
    }
    std::string frase;
    if (!fichero_igual) {
        frase = "the journal '" + e.nombre + "' was removed or replaced while it was being written: " +
                std::to_string(e.escritos_fichero) +
                " rows written to it since it was opened are not in it now; it is opened again.";
    } else {
        long long log = -1, copiadas = -1;
        std::lock_guard<std::mutex> l(e.f.m_copia);
        sqlite3_stmt* st = nullptr;
        bool copiado = sqlite3_prepare_v2(e.f.db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &st,
                                          nullptr) == SQLITE_OK &&
                       sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0;
        if (copiado) {
            log = sqlite3_column_int64(st, 1);
            copiadas = sqlite3_column_int64(st, 2);
            copiado = log == copiadas;
        }
        sqlite3_finalize(st);
        frase = "the journal's write-ahead log '" + e.nombre + "-wal' was removed while it was being written: " +
                (copiado ? std::string("what it held is copied into the journal, which is opened again; nothing is lost.")
                         : "up to " + std::to_string(e.escritos_fichero) +
                               " rows written since the journal was opened may be lost; it is opened again.");
    }
    avisar(e, frase);
    e.f.cerrar();
    e.proximo_intento = {};
    if (!disponible(e))
        return false;
    anotar_programa(e, DIARIO_REABIERTO, frase);
    return true;
}

// What memory holds and the batch just taken (`nuevos`), written out in one
// transaction; what could not be is kept in memory for the next try.
void escribir(diario_estado& e, std::vector<registro>& nuevos)
{
    if (const long long n = perdidos.exchange(0))
        anotar_perdidos(e, n, "the journal's memory was full");
    if (e.descartados) {
        anotar_perdidos(e, e.descartados, "the journal could not be written for too long");
        e.descartados = 0;
    }
    const auto guardar = [&e, &nuevos] {
        for (const registro& r : nuevos)
            guardar_en_memoria(e, r);
        nuevos.clear();
    };
    if ((e.pendientes.empty() && nuevos.empty()) || !disponible(e) || !identidad(e))
        return guardar();
    const auto inicio = std::chrono::steady_clock::now();
    e.f.eventos.ligadas = e.f.baldosas.ligadas = 0;
    bool ok = ejecutar(e.f.db, "BEGIN");
    for (std::size_t i = 0; ok && i < e.pendientes.size(); ++i)
        ok = insertar(e.f, e.zona, e.pendientes[i]);
    for (std::size_t i = 0; ok && i < nuevos.size(); ++i)
        ok = insertar(e.f, e.zona, nuevos[i]);
    ok = ok && terminar_inserciones(e.f, e.zona) && ejecutar(e.f.db, "COMMIT");
    if (!ok) {
        const std::string porque = error_sqlite(e.f.db);
        ejecutar(e.f.db, "ROLLBACK");
        fallo_de_escritura(e, porque);
        return guardar();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    const std::size_t n = e.pendientes.size() + nuevos.size();
    for (registro& r : e.pendientes)
        soltar(r);
    for (registro& r : nuevos)
        soltar(r);
    e.pendientes.clear();
    nuevos.clear();
    e.escritos_fichero += static_cast<long long>(n);
    {
        std::lock_guard<std::mutex> l(e.m_avisos);
        if (e.duraciones_ms.size() < kMedidas)
            e.duraciones_ms.push_back(ms);
        else
            e.duraciones_ms[static_cast<std::size_t>(e.commits) % kMedidas] = ms;
        ++e.commits;
        e.escritos += static_cast<long long>(n);
    }
    if (e.fallo_anunciado)
        avisar(e, "the journal '" + e.nombre + "' can be written again: the " + std::to_string(n) +
                      " events kept in memory are in it now.");
    e.fallo_anunciado = false;
    poner_fallo(false);
}

// One transaction of the retention: up to DIARIO_RETENCION_LOTE rows of
// events, then of tiles. Done when none is left.
void retener(diario_estado& e)
{
    if (!e.retencion_pendiente || !disponible(e))
        return;
    long long borradas = 0;
    bool ok = true;
    for (const char* tabla : {"events", "tiles"}) {
        const std::string sql = std::string("DELETE FROM ") + tabla + " WHERE id IN (SELECT id FROM " +
                                tabla + " WHERE utc_ms<" + std::to_string(e.retencion_limite) +
                                " ORDER BY utc_ms LIMIT " +
                                std::to_string(DIARIO_RETENCION_LOTE - borradas) + ")";
        ok = ejecutar(e.f.db, "BEGIN") && ejecutar(e.f.db, sql.c_str());
        const long long n = ok ? sqlite3_changes(e.f.db) : 0;
        ok = ok && ejecutar(e.f.db, "COMMIT");
        if (!ok)
            break;
        borradas += n;
        if (borradas >= DIARIO_RETENCION_LOTE)
            break;
    }
    if (!ok) {
        const std::string porque = error_sqlite(e.f.db);
        ejecutar(e.f.db, "ROLLBACK");
        fallo_de_escritura(e, porque);
        return;
    }
    {
        std::lock_guard<std::mutex> l(e.m_avisos);
        e.borrados += borradas;
    }
    if (borradas < DIARIO_RETENCION_LOTE)
        e.retencion_pendiente = false;
}

// Into lote what the queue holds, while there is room (the caller holds m_lote).
bool tomar_de_la_cola(diario_estado& e)
{
    registro r;
    bool alguno = false;
    while (e.lote.size() < static_cast<std::size_t>(DIARIO_MAX_MEMORIA) && cola->tomar(r)) {
        e.lote.push_back(r);
        alguno = true;
    }
    return alguno;
}

// The writer: every period (or at once, woken by a large batch, the first
// event after a sleep, or the end) takes what was collected, writes it in
// one transaction, then deletes one batch of the retention.
void escritor(diario_estado& e)
{
    std::vector<registro> entrantes;
    bool ocupado = true;
    bool primero = true;
    for (;;) {
        bool parar = false;
        {
            std::unique_lock<std::mutex> l(e.m_lote);
            // A headless run, which waits for the writer, is written as it
            // goes: whatever came while the last batch was written is the next.
            const bool seguido = con_espera && ocupado && (!e.lote.empty() || cola->llenas() > 0);
            const bool prisa = primero || seguido || (e.f.db && !e.f.preparado) ||
                               (e.retencion_pendiente && e.f.preparado);
            if (!prisa && !e.parar_escritor && !e.despertar_escritor &&
                e.lote.size() < kLoteDespertar) {
                const auto despierto = [&e] {
                    return e.parar_escritor || e.despertar_escritor ||
                           e.lote.size() >= kLoteDespertar;
                };
                const auto ahora = std::chrono::steady_clock::now();
                ocioso = !ocupado;
                if (!e.pendientes.empty()) {
                    // Events wait for a file that could not be written: its next try.
                    e.cv_escritor.wait_until(
                        l, std::max(e.proximo_intento, ahora + std::chrono::milliseconds(DIARIO_PERIODO_MS)),
                        despierto);
                } else if (ocupado || !e.lote.empty() || cola->alguna()) {
                    e.cv_escritor.wait_for(l, std::chrono::milliseconds(DIARIO_PERIODO_MS), despierto);
                } else {
                    // Nothing to write: asleep until an event comes (the
                    // producer that finds the writer ocioso wakes it through
                    // the collector) or the end.
                    e.cv_escritor.wait(l, despierto);
                }
                ocioso = false;
            }
            primero = false;
            e.despertar_escritor = false;
            tomar_de_la_cola(e);
            entrantes.swap(e.lote);
            parar = e.parar_escritor && cola->llenas() == 0;
        }
        e.cv_recogedor.notify_one();
        const bool habia = !entrantes.empty();
        escribir(e, entrantes);
        // A window gives a flood's room back; a headless run, which waits
        // for the writer anyway, keeps it for the next batch.
        if (entrantes.capacity() > kLoteGuardado && !con_espera)
            std::vector<registro>().swap(entrantes);
        retener(e);
        ocupado = habia || !e.pendientes.empty();
        if (parar) {
            while (e.retencion_pendiente && e.f.preparado)
                retener(e);
            break;
        }
    }
}

// The collector: woken when the queue passes DIARIO_UMBRAL, it moves the
// queue into memory while the writer is busy with the disk. Past
// DIARIO_MAX_MEMORIA waiting, it drops and counts, or waits for the writer
// when the opening said so (and always at the exit).
void recogedor(diario_estado& e)
{
    for (;;) {
        recogedor_dormido = true;
        // A push that found the writer asleep and this one awake is taken
        // now: nobody else would wake for it.
        const bool para_el_escritor = ocioso && cola->alguna();
        if (cola->llenas() < static_cast<std::size_t>(DIARIO_UMBRAL) && !e.parar_recogedor &&
            !para_el_escritor) {
            while (sem_wait(aviso_recogedor) != 0 && errno == EINTR) {
            }
        } else if (para_el_escritor && !e.parar_recogedor) {
            sched_yield();  // the push may still be copying its record
        }
        recogedor_dormido = false;
        const bool parar = e.parar_recogedor;
        {
            std::unique_lock<std::mutex> l(e.m_lote);
            for (;;) {
                tomar_de_la_cola(e);
                // What is left with room in memory is a push claimed and still
                // being copied: its producer wakes whoever sleeps once it is in.
                if (cola->llenas() == 0 ||
                    e.lote.size() < static_cast<std::size_t>(DIARIO_MAX_MEMORIA))
                    break;
                // Memory is full and the queue is not empty.
                if (con_espera || cerrando) {
                    e.despertar_escritor = true;
                    e.cv_escritor.notify_one();
                    e.cv_recogedor.wait(l, [&e] {
                        return e.lote.size() < static_cast<std::size_t>(DIARIO_MAX_MEMORIA);
                    });
                    continue;
                }
                registro r;
                long long n = 0;
                while (cola->tomar(r)) {
                    soltar(r);
                    ++n;
                }
                perdidos += n;
                perdidos_total += n;
                break;
            }
            if (!e.lote.empty() && (e.lote.size() >= kLoteDespertar || ocioso)) {
                e.despertar_escritor = true;
                e.cv_escritor.notify_one();
            }
        }
        if (parar && cola->llenas() == 0)
            break;
    }
}

// The copier: the log's committed pages into the file, beside the writer
// (a passive checkpoint: it never waits for the writer nor holds it up).
void copista(diario_estado& e)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> l(e.m_copista);
            e.cv_copista.wait(l, [&e] { return e.copia_pedida || e.parar_copista; });
            if (e.parar_copista)
                return;
            e.copia_pedida = false;
        }
        std::lock_guard<std::mutex> l(e.f.m_copia);
        if (e.f.copia)
            sqlite3_wal_checkpoint_v2(e.f.copia, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

// --- The producers

// Into the queue; when it is full, waits for the collector if the opening
// said so (or the program is exiting), else drops and counts.
void poner(registro& r)
{
    const bool esperar = con_espera.load(std::memory_order_relaxed) ||
                         cerrando.load(std::memory_order_relaxed);
    for (unsigned intento = 0;; ++intento) {
        std::size_t llenas = 0;
        if (cola->poner(r, llenas)) {
            if (llenas >= static_cast<std::size_t>(DIARIO_UMBRAL) || ocioso.load())
                despertar_recogedor();
            return;
        }
        despertar_recogedor();
        if (!esperar || !activo.load(std::memory_order_relaxed)) {
            soltar(r);
            perdidos.fetch_add(1, std::memory_order_relaxed);
            perdidos_total.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if (intento < 64)
            sched_yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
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

void reiniciar_estaciones()
{
    for (int& r : anterior)
        r = 0;
    anterior_salida = 0;
}

// What scan `escaneo` saw, timed by it.
void sellar_escaneo(registro& r, long long escaneo)
{
    if (reloj_virtual.load(std::memory_order_relaxed)) {
        r.virtual_ = true;
        r.ms = ms_virtual(escaneo);
    } else {
        sellar(r);
    }
}

std::atomic<int> produccion{ORIGEN_MAQUINA};

unsigned char fuente_de_produccion()
{
    return static_cast<unsigned char>(diario_produccion());
}

void anotar_pila(diario_tipo tipo, int estacion, long long escaneo)
{
    registro r;
    r.clase = PILA;
    r.origen = fuente_de_produccion();
    r.tipo = static_cast<unsigned char>(tipo);
    r.estacion = static_cast<unsigned char>(estacion);
    sellar_escaneo(r, escaneo);
    poner(r);
}

// The `cuantas` tiles the station took in one scan, in order: a push entered
// again within the evaluation took each of them with the same grade.
void anotar_baldosas(int estacion, int cuantas, long long escaneo)
{
    registro r;
    r.clase = BALDOSA;
    r.origen = fuente_de_produccion();
    sellar_escaneo(r, escaneo);
    // The push stage's entry read the grade from calidad, which inspection
    // redraws only after this; the pile's cell holds the count before the
    // last tile.
    r.calidad = static_cast<signed char>(datos_consultar_calidad());
    r.estacion = static_cast<unsigned char>(estacion);
    const int ultima = estacion < ESTACIONES_APILADORES ? kPilas[estacion]() + 1 : SIN_PILA;
    for (int i = cuantas - 1; i >= 0; --i) {
        r.pila = ultima == SIN_PILA ? SIN_PILA : ultima - i;
        poner(r);
    }
}

// An event of `origen`, timed now.
registro de(const diario_origen& origen, diario_tipo tipo)
{
    registro r;
    r.tipo = static_cast<unsigned char>(tipo);
    r.origen = static_cast<unsigned char>(origen.tipo);
    if (origen.tipo == ORIGEN_MODBUS || origen.tipo == ORIGEN_MQTT) {
        std::memcpy(r.direccion, origen.direccion, sizeof r.direccion);
        r.direccion[sizeof r.direccion - 1] = '\0';
        r.puerto = origen.puerto;
    }
    r.linea = origen.linea;
    sellar(r);
    return r;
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

diario_origen diario_mqtt(const char* broker, int puerto)
{
    diario_origen o = diario_modbus(broker, puerto);
    o.tipo = ORIGEN_MQTT;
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

void diario_fijar_produccion(diario_origen_tipo fuente) { produccion = fuente; }

ZIRAL_CALIENTE diario_origen_tipo diario_produccion()
{
    const auto f = static_cast<diario_origen_tipo>(produccion.load(std::memory_order_relaxed));
    if (f != ORIGEN_MAQUINA)
        return f;
    // The actuators a controller outside drives make its production, not ours.
    if (controlador_externo())
        return ORIGEN_REMOTO;
    return planta_activa() ? ORIGEN_PLANTA : f;
}

void diario_al_cambiar(void (*aviso)()) { al_cambiar = aviso; }

std::string diario_abrir(const std::string& fichero, int dias, const std::string& programa,
                         diario_espera espera)
{
    if (estado)
        diario_cerrar();
    if (!cola) {  // kept to the end: a producer may still be pushing
        cola = new cola_acotada;
        aviso_recogedor = new sem_t;
        sem_init(aviso_recogedor, 0, 0);
    }
    estado = new diario_estado;
    estado->nombre = fichero;
    estado->programa = programa;
    estado->dias = dias;
    estado->espera = espera;
    con_espera = espera == DIARIO_CON_ESPERA;
    activo = true;
    en_fallo = false;
    perdidos = 0;
    perdidos_total = 0;
    reiniciar_estaciones();
    // Only what reads the file's first pages, here; the rest on the writer.
    estado->proximo_intento =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(DIARIO_REINTENTO_MS);
    abrir(*estado);
    std::string aviso;
    {
        std::lock_guard<std::mutex> l(estado->m_avisos);
        aviso.swap(estado->avisos);
    }
    if (activo) {
        estado->recogedor = std::thread(recogedor, std::ref(*estado));
        estado->escritor = std::thread(escritor, std::ref(*estado));
    }
    diario_anotar(DIARIO_INICIO, diario_programa(), programa + " " + ZIRAL_VERSION + " started");
    return aviso;
}

std::string diario_cerrar()
{
    if (!estado)
        return "";
    diario_estado& e = *estado;
    cerrando = true;
    diario_anotar(DIARIO_FIN, diario_programa(), e.programa + " exits");
    if (e.recogedor.joinable()) {
        e.parar_recogedor = true;
        recogedor_dormido = false;
        sem_post(aviso_recogedor);
        e.recogedor.join();
    }
    if (e.escritor.joinable()) {
        {
            std::lock_guard<std::mutex> l(e.m_lote);
            e.parar_escritor = true;
        }
        e.cv_escritor.notify_one();
        e.escritor.join();
    }
    if (e.copista.joinable()) {
        {
            std::lock_guard<std::mutex> l(e.m_copista);
            e.parar_copista = true;
        }
        e.cv_copista.notify_one();
        e.copista.join();
    }
    // Whatever is left (a file that could not be written): one last try.
    std::vector<registro> resto;
    {
        std::lock_guard<std::mutex> l(e.m_lote);
        tomar_de_la_cola(e);
        resto.swap(e.lote);
    }
    e.proximo_intento = {};
    escribir(e, resto);
    if (!e.pendientes.empty() && activo)
        avisar(e, std::to_string(e.pendientes.size()) +
                      (e.pendientes.size() == 1 ? " event" : " events") +
                      " could not be written to the journal '" + e.nombre + "' and are lost.");
    for (registro& r : e.pendientes)
        soltar(r);
    e.pendientes.clear();
    e.f.cerrar();
    // Stale wake-ups must not wake the next opening's collector for nothing.
    while (sem_trywait(aviso_recogedor) == 0) {
    }
    std::string aviso;
    {
        std::lock_guard<std::mutex> l(e.m_avisos);
        aviso.swap(e.avisos);
    }
    activo = false;
    en_fallo = false;
    cerrando = false;
    con_espera = false;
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
        std::lock_guard<std::mutex> l(estado->m_avisos);
        c.commits = estado->commits;
        c.escritos = estado->escritos;
        c.comprobaciones = estado->comprobaciones;
        c.borrados = estado->borrados;
        c.listo = estado->listo;
        d = estado->duraciones_ms;
    }
    c.perdidos = perdidos_total;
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
    std::lock_guard<std::mutex> l(estado->m_avisos);
    std::string a;
    a.swap(estado->avisos);
    return a;
}

void diario_anotar(diario_tipo tipo, const diario_origen& origen, const std::string& texto,
                   diario_resultado resultado)
{
    if (!activo.load(std::memory_order_relaxed))
        return;
    registro r = de(origen, tipo);
    r.resultado = static_cast<unsigned char>(resultado);
    poner_texto(r, texto.data(), texto.size());
    poner(r);
}

void diario_anotar_entradas(const diario_origen& origen, const char* (*nombre)(int),
                            const char* rango, int primera, int cuantas, unsigned long valores)
{
    if (!activo.load(std::memory_order_relaxed) || cuantas <= 0 || !nombre)
        return;
    registro r = de(origen, DIARIO_ENTRADA);
    r.clase = ENTRADAS;
    r.nombre_entrada = nombre;
    r.rango = rango;
    r.primera = primera;
    r.cuantas = std::min<int>(cuantas, static_cast<int>(sizeof valores * 8));
    r.valores = valores;
    poner(r);
}

ZIRAL_CALIENTE void diario_escanear(long long escaneo)
{
    ultimo_escaneo.store(escaneo, std::memory_order_relaxed);
    if (!activo.load(std::memory_order_relaxed))
        return;
    // The take-overs are the counts' own, found once by them in this scan.
    const unsigned tomas = contadores_tomas_del_escaneo();
    for (int e = 0; e <= ESTACIONES_APILADORES; ++e) {
        if (tomas & (1u << e))
            anotar_baldosas(e, contadores_tomas_de(e), escaneo);
        const int registro_ = kRegistros[e]();
        if (registro_ == anterior[e])
            continue;
        anterior[e] = registro_;
        const estacion_etapas& s = e < ESTACIONES_APILADORES ? estacion_apilador(e)
                                                             : estacion_descarte();
        if (registro_ == s.bajada)
            anotar_pila(DIARIO_PILA_LLENA, e, escaneo);
        else if (registro_ == s.subida)
            anotar_pila(DIARIO_PILA_DESCARGA, e, escaneo);
    }
    const int salida = datos_consultar_etapa_M2();
    if (salida != anterior_salida) {
        anterior_salida = salida;
        for (int e = 0; e < ESTACIONES_APILADORES; ++e)
            if (salida == estacion_apilador(e).evacuacion)
                anotar_pila(DIARIO_PILA_SALIDA, e, escaneo);
    }
}

void diario_reiniciar_escaneo()
{
    ultimo_escaneo = -1;
    reiniciar_estaciones();
}
