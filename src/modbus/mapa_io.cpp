/*
 * Turns a text map of remote signals into a checked list, then into the Modbus transactions that
 * serve it. mapa_io_cargar opens the file and passes the stream to mapa_io_leer, which checks it
 * line by line and hands the list over only if the whole text is good; mapa_io_por_omision builds
 * such a list without a file. mapa_io_planificar groups the list into runs of neighbouring
 * addresses with tramos. Transactions name signals by index into mapa.senales, so a plan belongs
 * to the map it was made from and must be made again if that list changes.
 */
#include "mapa_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "datos.h"
#include "mapa_modbus.h"

namespace {

// Indexed by mapa_io_tabla, so the words must stay in the enum's order: the parser turns a word's
// position straight into the enum value.
const char* const kTablas[IO_NUM_TABLAS] = {"coil", "discrete", "input", "holding"};

// Limits of one request, by the protocol.
constexpr int kMaxLeerBits = 2000, kMaxEscribirBits = 1968;
constexpr int kMaxLeerRegistros = 125;
// Two registers fewer than function 16 takes, because a function 23 request also carries the
// address and count of its read.
constexpr int kMaxEscribir23 = 121;

// The range test relies on the store numbering fc1 to fc26 with no other cell in between; one
// inserted there would be accepted as an input line.
bool es_entrada(int celda)
{
    return celda == CELDA_sensor_calidad || (celda >= CELDA_fc1 && celda <= CELDA_fc26) ||
           celda == CELDA_calidad;
}

// Relies in the same way on motor1 to ext7 being consecutive. mapa_io_leer takes a signal's
// direction from this test alone.
bool es_salida(int celda) { return celda >= CELDA_motor1 && celda <= CELDA_ext7; }

bool es_registro(mapa_io_tabla t) { return t == IO_ENTRADA || t == IO_RETENCION; }

std::string posicion(const mapa_io_senal& s)
{
    return std::string(mapa_io_nombre_tabla(s.tabla)) + " " + std::to_string(s.direccion);
}

} // namespace

// tabla must be one of the four real tables: IO_NUM_TABLAS is the array's size and has no word.
const char* mapa_io_nombre_tabla(mapa_io_tabla tabla) { return kTablas[tabla]; }

// Takes cells and addresses from the same functions and offset as the served block, so sensor i is
// at discrete input 100 + i. The 37 signals plan into three transactions: function 15 at 100 for
// 15 coils, function 2 at 100 for 21 inputs and function 4 at 0 for one register.
mapa_io mapa_io_por_omision()
{
    mapa_io m;
    for (int i = 0; i < MAPA_SENSORES; ++i)
        m.senales.push_back({mapa_celda_sensor(i), IO_DISCRETA, MAPA_EXTERNO + i});
    m.senales.push_back({CELDA_calidad, IO_ENTRADA, 0});
    for (int i = 0; i < MAPA_ACTUADORES; ++i) {
        mapa_io_senal s{mapa_celda_actuador(i), IO_BOBINA, MAPA_EXTERNO + i};
        // Defaults to false, which would make the planner read this coil instead of writing it.
        s.salida = true;
        m.senales.push_back(s);
    }
    return m;
}

bool mapa_io_leer(const std::string& fichero, std::istream& entrada, mapa_io& mapa,
                  std::vector<std::string>& errores)
{
    mapa_io leido;
    // Messages the caller already had in errores do not count against this map; only growth past
    // this mark does.
    const std::size_t antes = errores.size();
    std::map<int, int> linea_de_celda;
    std::string texto;
    int numero = 0;
    // Each use is followed by continue, so a bad line gives one message, the first that applies,
    // and the rest of the file is still checked.
    auto error = [&](const std::string& que) {
        errores.push_back(fichero + ":" + std::to_string(numero) + ": " + que);
    };
    while (std::getline(entrada, texto)) {
        ++numero;
        if (!texto.empty() && texto.back() == '\r')
            texto.pop_back();
        const auto almohadilla = texto.find('#');
        if (almohadilla != std::string::npos)
            texto.erase(almohadilla);
        std::istringstream palabras(texto);
        std::vector<std::string> p;
        for (std::string w; palabras >> w;)
            p.push_back(w);
        if (p.empty())
            continue;
        if (p.size() < 3 || p.size() > 4) {
            error("expected 'SIGNAL TABLE ADDRESS [inverted]', found " + std::to_string(p.size()) +
                  (p.size() == 1 ? " word" : " words"));
            continue;
        }
        mapa_io_senal s;
        s.linea = numero;
        s.celda = datos_buscar_celda(p[0].c_str());
        // A store cell that exists but is neither an input line nor an actuator gets the same
        // message as an unknown name.
        if (s.celda < 0 || (!es_entrada(s.celda) && !es_salida(s.celda))) {
            error("'" + p[0] + "' is not a signal of the remote I/O (input lines sensor_calidad, "
                  "fc1 ... fc26, calidad; actuators motor1, motor2, motor11 ... motor16, ext1 ... "
                  "ext7)");
            continue;
        }
        s.salida = es_salida(s.celda);
        const auto t = std::find(std::begin(kTablas), std::end(kTablas), p[1]);
        if (t == std::end(kTablas)) {
            error("'" + p[1] + "' is not a table (coil, discrete, input or holding)");
            continue;
        }
        s.tabla = mapa_io_tabla(t - std::begin(kTablas));
        const std::string& d = p[2];
        long direccion = -1;
        // Five characters at most keep strtol from overflowing; 99999 still passes here and fails
        // the range test below. A sign, a 0x prefix or six digits such as 000100 leave -1 and end
        // in the same message.
        if (!d.empty() && d.size() <= 5 && std::all_of(d.begin(), d.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            direccion = std::strtol(d.c_str(), nullptr, 10);
        if (direccion < 0 || direccion > 65535) {
            error("'" + d + "' is not an address from 0 to 65535");
            continue;
        }
        s.direccion = int(direccion);
        if (p.size() == 4) {
            if (p[3] != "inverted") {
                error("'" + p[3] + "' after the address: only 'inverted' may follow it");
                continue;
            }
            s.invertida = true;
        }
        const std::string nombre = p[0];
        if (s.salida && (s.tabla == IO_DISCRETA || s.tabla == IO_ENTRADA)) {
            error(nombre + " is an actuator: it is written, and " + kTablas[s.tabla] +
                  (s.tabla == IO_DISCRETA ? " inputs" : " registers") +
                  " are read-only (use coil or holding)");
            continue;
        }
        if (s.celda == CELDA_calidad && !es_registro(s.tabla)) {
            error("calidad is a number from 0 to 3: it goes in a register (input or holding)");
            continue;
        }
        if (s.celda == CELDA_calidad && s.invertida) {
            error("calidad is a number, not a line: it cannot be inverted");
            continue;
        }
        // Holds accepted lines only, so a signal whose first line was refused can appear again
        // without being called a duplicate.
        if (const auto visto = linea_de_celda.find(s.celda); visto != linea_de_celda.end()) {
            error(nombre + " is mapped twice (first at line " + std::to_string(visto->second) + ")");
            continue;
        }
        // Two inputs may share an address, which is then read once, but an output shares with
        // nothing: two outputs would overwrite each other. The other two tables cannot hold
        // outputs by now, so they need no check.
        if (s.tabla == IO_BOBINA || s.tabla == IO_RETENCION) {
            const mapa_io_senal* otra = nullptr;
            for (const mapa_io_senal& o : leido.senales)
                if (o.tabla == s.tabla && o.direccion == s.direccion && (o.salida || s.salida))
                    otra = &o;
            if (otra) {
                error(posicion(s) + " is given to " + nombre + " and to " +
                      datos_celdas[otra->celda].nombre + " (line " + std::to_string(otra->linea) +
                      "): an output's address is its own");
                continue;
            }
        }
        linea_de_celda[s.celda] = numero;
        leido.senales.push_back(s);
    }
    // getline also stops on a read error; without this test a file cut short by one could pass as
    // a complete map.
    if (entrada.bad()) {
        errores.push_back(fichero + ": cannot be read: " + std::strerror(errno));
        return false;
    }
    if (errores.size() > antes)
        return false;
    if (leido.senales.empty()) {
        errores.push_back(fichero + ": no signal mapped (one a line: SIGNAL TABLE ADDRESS "
                                    "[inverted])");
        return false;
    }
    mapa = std::move(leido);
    return true;
}

bool mapa_io_cargar(const std::string& fichero, mapa_io& mapa, std::vector<std::string>& errores)
{
    std::ifstream entrada(fichero, std::ios::binary);
    if (!entrada) {
        errores.push_back(fichero + ": cannot be opened: " + std::strerror(errno));
        return false;
    }
    return mapa_io_leer(fichero, entrada, mapa, errores);
}

namespace {

// cantidad counts addresses, not signals: inputs that share an address make senales longer than
// cantidad.
struct Tramo {
    int direccion, cantidad;
    std::vector<int> senales;
};

// Runs of contiguous addresses (a shared address read once), each no longer
// than `maximo`.
std::vector<Tramo> tramos(const mapa_io& mapa, mapa_io_tabla tabla, bool salidas, int maximo)
{
    std::vector<int> indices;
    for (int i = 0; i < int(mapa.senales.size()); ++i)
        if (mapa.senales[i].tabla == tabla && mapa.senales[i].salida == salidas)
            indices.push_back(i);
    // Sorted by address, the runs come out in one pass; the stable sort keeps signals at one
    // address in the file's order.
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
        return mapa.senales[a].direccion < mapa.senales[b].direccion;
    });
    std::vector<Tramo> r;
    for (int i : indices) {
        const int d = mapa.senales[i].direccion;
        if (!r.empty()) {
            Tramo& t = r.back();
            const int fin = t.direccion + t.cantidad;
            // After sorting, d can only repeat the run's last address here, so the count stays.
            // Addresses 5, 5, 6, 8 give a run of 2 from 5 with three signals, then a run of 1 from
            // 8.
            if (d < fin) {
                t.senales.push_back(i);
                continue;
            }
            // A full run is closed even if the next address follows on: 130 input registers in a
            // row become 125 and 5. A gap closes it too, which keeps addresses the map does not
            // name out of the plan.
            if (d == fin && t.cantidad < maximo) {
                ++t.cantidad;
                t.senales.push_back(i);
                continue;
            }
        }
        r.push_back({d, 1, {i}});
    }
    return r;
}

} // namespace

std::vector<mapa_io_transaccion> mapa_io_planificar(const mapa_io& mapa)
{
    std::vector<mapa_io_transaccion> plan;
    auto anadir = [&](int funcion, const Tramo& t) {
        mapa_io_transaccion x;
        x.funcion = funcion;
        x.direccion = t.direccion;
        x.cantidad = t.cantidad;
        x.senales = t.senales;
        plan.push_back(x);
    };
    for (const Tramo& t : tramos(mapa, IO_BOBINA, true, kMaxEscribirBits))
        anadir(15, t);
    // Holding registers: each written run paired with a read run in one
    // function 23; what is left over alone.
    std::vector<Tramo> escritos = tramos(mapa, IO_RETENCION, true, kMaxEscribir23);
    std::vector<Tramo> leidos = tramos(mapa, IO_RETENCION, false, kMaxLeerRegistros);
    // Runs are paired by position, not by address, since each half of function 23 has its own
    // address and count. Three written runs and one read run give one function 23 and two function
    // 16.
    const std::size_t pares = std::min(escritos.size(), leidos.size());
    for (std::size_t i = 0; i < pares; ++i) {
        mapa_io_transaccion x;
        x.funcion = 23;
        x.direccion = leidos[i].direccion;
        x.cantidad = leidos[i].cantidad;
        x.senales = leidos[i].senales;
        x.direccion_escritura = escritos[i].direccion;
        x.cantidad_escritura = escritos[i].cantidad;
        x.senales_escritura = escritos[i].senales;
        plan.push_back(x);
    }
    for (std::size_t i = pares; i < escritos.size(); ++i) {
        // Runs cut for function 23 fit function 16 too.
        anadir(16, escritos[i]);
    }
    for (std::size_t i = pares; i < leidos.size(); ++i)
        anadir(3, leidos[i]);
    // Only coils mapped as inputs; the written ones are not read back.
    for (const Tramo& t : tramos(mapa, IO_BOBINA, false, kMaxLeerBits))
        anadir(1, t);
    for (const Tramo& t : tramos(mapa, IO_DISCRETA, false, kMaxLeerBits))
        anadir(2, t);
    for (const Tramo& t : tramos(mapa, IO_ENTRADA, false, kMaxLeerRegistros))
        anadir(4, t);
    return plan;
}
