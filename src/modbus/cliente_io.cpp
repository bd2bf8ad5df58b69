/*
 * Exchanges the mapped inputs and outputs with a remote Modbus TCP server on a thread of its own,
 * so that the scan does not wait for the network. dar_salidas copies the output cells and asks for
 * an exchange; the thread runs the planned transactions and publishes the inputs under a new
 * generation number; tomar_entradas moves them to the store and judges the link. The mutex guards
 * the buffers and flags the two sides share, and the thread releases it while connecting or
 * exchanging. The link state kept by tomar_entradas and perder has no lock, so both belong to a
 * single calling thread.
 */
#include "cliente_io.h"

#include <modbus.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "alarmas.h"
#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "opciones_puesta.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Steady time, so that a change of the system clock cannot distort a measured round trip.
std::int64_t ahora_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Reloj::now().time_since_epoch())
        .count();
}

std::string milisegundos(std::int64_t ns)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.2f ms", double(ns) / 1e6);
    return texto;
}

const char* tabla_de_funcion(int funcion)
{
    switch (funcion) {
    case 1:
    case 15:
        return "coils";
    case 2:
        return "discrete inputs";
    case 4:
        return "input registers";
    default:
        return "holding registers";
    }
}

// Both ends are inclusive: address 100 with 21 items gives "100-120".
std::string rango(int direccion, int cantidad)
{
    return cantidad == 1 ? std::to_string(direccion)
                         : std::to_string(direccion) + "-" + std::to_string(direccion + cantidad - 1);
}

// What failed, for the alarm and the journal: "function 2 (discrete inputs
// 100-120): Illegal data address".
std::string causa_de(const mapa_io_transaccion& t, int error)
{
    const bool escribe = t.funcion == 15 || t.funcion == 16;
    std::string que = "function " + std::to_string(t.funcion) + " (" + tabla_de_funcion(t.funcion) +
                      " " + rango(t.direccion, t.cantidad);
    if (t.funcion == 23)
        que += ", writing " + rango(t.direccion_escritura, t.cantidad_escritura);
    que += escribe ? ", written)" : ")";
    if (error == ETIMEDOUT)
        return que + ": no answer in time";
    // These system errors all get one plain sentence; any other code goes to modbus_strerror,
    // which also knows the library's own Modbus exceptions.
    if (error == ECONNRESET || error == EPIPE || error == ECONNREFUSED)
        return que + ": the server closed the connection";
    return que + ": " + modbus_strerror(error);
}

} // namespace

// The buffers are indexed by the signal's position in the map. An input of -1 means not read yet,
// and tomar_entradas leaves its cell alone.
ClienteIO::ClienteIO(const Ajustes& a) : ajustes(a), plan(mapa_io_planificar(a.mapa))
{
    const std::size_t n = ajustes.mapa.senales.size();
    salidas.assign(n, 0);
    entradas.assign(n, -1);
}

// A std::thread destroyed while still joinable ends the program, so the thread is joined here at
// the latest.
ClienteIO::~ClienteIO() { detener(); }

std::string ClienteIO::donde() const
{
    return opciones_texto_servidor(ajustes.servidor, ajustes.puerto);
}

// Does not connect: it fails only when the context cannot be created. A server out of reach shows
// up later, through tomar_entradas. Call detener before starting again, as assigning over a
// running thread ends the program.
bool ClienteIO::iniciar(std::string& error)
{
    const std::string puerto = std::to_string(ajustes.puerto);
    contexto = modbus_new_tcp_pi(ajustes.servidor.c_str(), puerto.c_str());
    if (!contexto) {
        error = "cannot use the remote I/O at " + donde() + ": " + modbus_strerror(errno);
        return false;
    }
    // Without a limit of its own, the wait is the scan period rounded up: 12.5 ms gives 13.
    const int espera = ajustes.espera_max_ms > 0 ? ajustes.espera_max_ms
                                           : int(std::ceil(ajustes.periodo_ms));
    // Seconds and microseconds go separately: 1500 ms becomes 1 and 500000. libmodbus applies this
    // timeout to the connection attempt too.
    modbus_set_response_timeout(contexto, uint32_t(espera / 1000),
                                uint32_t(espera % 1000) * 1000);
    modbus_set_slave(contexto, ajustes.unidad);
    parar = false;
    hilo = std::thread(&ClienteIO::trabajar, this);
    return true;
}

// May be called repeatedly. It waits for a connection attempt or exchange in progress to finish,
// since the flag is looked at only between them.
void ClienteIO::detener()
{
    if (hilo.joinable()) {
        {
            // Set under the mutex, so that the thread cannot miss the notification between testing
            // the flag and going to sleep.
            std::lock_guard<std::mutex> cerrojo(mutex);
            parar = true;
        }
        despertar.notify_all();
        hilo.join();
    }
    // Only after the join: the thread uses the context without a lock.
    if (contexto) {
        modbus_close(contexto);
        modbus_free(contexto);
        contexto = nullptr;
    }
}

bool ClienteIO::conectar(std::string& causa)
{
    modbus_close(contexto);
    if (modbus_connect(contexto) == 0)
        return true;
    // Kept at once, because later library calls may change errno.
    const int e = errno;
    causa = e == ETIMEDOUT ? "no connection in time" : std::string("cannot connect: ") + std::strerror(e);
    return false;
}

// One exchange: every transaction of the plan, writes first. The inputs
// land in `leidas` by map signal.
bool ClienteIO::intercambiar(const std::vector<std::uint8_t>& fuera, std::vector<int>& leidas,
                             std::string& causa)
{
    const std::vector<mapa_io_senal>& senales = ajustes.mapa.senales;
    // Room for the largest read Modbus allows in one request: 2000 bits or 125 registers. The
    // plan's transactions must stay within that.
    std::uint8_t bits[2000];
    std::uint16_t registros[125], escritos[125];
    for (const mapa_io_transaccion& t : plan) {
        int r = 0;
        switch (t.funcion) {
        case 15:
            for (int i : t.senales)
                bits[senales[i].direccion - t.direccion] = fuera[std::size_t(i)];
            r = modbus_write_bits(contexto, t.direccion, t.cantidad, bits);
            break;
        case 16:
            for (int i : t.senales)
                registros[senales[i].direccion - t.direccion] = fuera[std::size_t(i)];
            r = modbus_write_registers(contexto, t.direccion, t.cantidad, registros);
            break;
        // One request writes and reads, each with its own signal list and base address. The server
        // does the write first.
        case 23:
            for (int i : t.senales_escritura)
                escritos[senales[i].direccion - t.direccion_escritura] = fuera[std::size_t(i)];
            r = modbus_write_and_read_registers(contexto, t.direccion_escritura,
                                                t.cantidad_escritura, escritos, t.direccion,
                                                t.cantidad, registros);
            break;
        case 1:
        case 2:
            r = (t.funcion == 1 ? modbus_read_bits : modbus_read_input_bits)(contexto, t.direccion,
                                                                              t.cantidad, bits);
            break;
        case 3:
        case 4:
            r = (t.funcion == 3 ? modbus_read_registers : modbus_read_input_registers)(
                contexto, t.direccion, t.cantidad, registros);
            break;
        }
        // The first failure ends the exchange. Writes already made stay made, while the caller
        // drops the partly filled inputs.
        if (r < 0) {
            causa = causa_de(t, errno);
            return false;
        }
        const bool con_bits = t.funcion == 1 || t.funcion == 2;
        if (t.funcion == 15 || t.funcion == 16)
            continue;
        for (int i : t.senales) {
            // Position within the answer: a signal at address 105 in a read that starts at 100 is
            // element 5.
            const int k = senales[i].direccion - t.direccion;
            leidas[std::size_t(i)] = con_bits ? bits[k] : registros[k];
        }
    }
    return true;
}

// Holds the mutex except while it sleeps, connects or exchanges. Each pass connects if needed,
// waits for a request and serves it with one exchange.
void ClienteIO::trabajar()
{
    std::unique_lock<std::mutex> cerrojo(mutex);
    int pausa = ajustes.reintento_min_ms;
    bool conectado = false;
    bool recien = false;  // connected again: the first write sends every output off
    std::vector<std::uint8_t> fuera;
    std::vector<int> leidas;
    // Needs the mutex held, as the pause waits on it. Only a stop cuts the pause short. Pauses
    // double up to the maximum: from 100 with a limit of 1000 they run 100, 200, 400, 800, 1000.
    auto fallar = [&](const std::string& causa) {
        caido = true;
        causa_caida = causa;
        ++n_fallos;
        conectado = false;
        hecho.notify_all();
        despertar.wait_for(cerrojo, std::chrono::milliseconds(pausa), [&] { return parar; });
        pausa = std::min(2 * pausa, ajustes.reintento_max_ms);
    };
    while (!parar) {
        if (!conectado) {
            std::string causa;
            cerrojo.unlock();
            const bool ok = conectar(causa);
            cerrojo.lock();
            if (!ok) {
                fallar(causa);
                continue;
            }
            conectado = recien = true;
        }
        esperando = true;
        despertar.wait(cerrojo, [&] { return parar || pedido; });
        esperando = false;
        if (parar)
            break;
        // Requests made during an exchange merge into one, which sends the latest outputs.
        pedido = false;
        fuera = salidas;
        // Off on the wire is 1 for an inverted signal. The next request after a successful
        // exchange sends the real outputs.
        if (recien)
            for (const mapa_io_senal& s : ajustes.mapa.senales)
                if (s.salida)
                    fuera[std::size_t(&s - ajustes.mapa.senales.data())] = s.invertida ? 1 : 0;
        // Starts from the last inputs, so that a signal the plan does not read keeps its value, -1
        // included.
        leidas = entradas;
        cerrojo.unlock();
        std::string causa;
        const std::int64_t t0 = ahora_ns();
        const bool ok = intercambiar(fuera, leidas, causa);
        const std::int64_t t1 = ahora_ns();
        cerrojo.lock();
        if (!ok) {
            // Dropping the connection keeps a late answer from being taken for the reply to a
            // later request.
            modbus_close(contexto);
            fallar(causa);
            continue;
        }
        recien = false;
        pausa = ajustes.reintento_min_ms;
        entradas.swap(leidas);
        ++generacion;
        caido = false;
        ida_vuelta_ns = t1 - t0;
        ++n_intercambios;
        hecho.notify_all();
    }
}

// Here n is the total of successful exchanges, not how many more to wait for. Returns false if the
// time runs out first.
bool ClienteIO::esperar_intercambios(std::uint64_t n, int ms)
{
    std::unique_lock<std::mutex> cerrojo(mutex);
    return hecho.wait_for(cerrojo, std::chrono::milliseconds(ms),
                          [&] { return n_intercambios.load() >= n; });
}

void ClienteIO::perder(const std::string& causa)
{
    enlazado_ = false;
    lento = false;
    // The same alarm serves a lost and a slow link; -1 takes the place of the round trip, as there
    // is none to give.
    alarmas_senalar_con(ALARMA_ENLACE_IO_INDICE, true, donde(), -1);
    diario_anotar(DIARIO_ENLACE_IO, diario_programa(),
                  "remote I/O at " + donde() + " lost: " + causa +
                      "; outputs held off, connecting again with back-off");
    std::fprintf(stderr, "ziral: remote I/O at %s lost: %s\n", donde().c_str(), causa.c_str());
}

// Copies under the mutex and does the rest outside it, so that store, alarm and journal work does
// not hold up the thread.
void ClienteIO::tomar_entradas()
{
    std::uint64_t g;
    bool caido_hilo;
    std::string causa;
    std::vector<int>& llegadas = entradas_vistas;
    {
        std::lock_guard<std::mutex> cerrojo(mutex);
        g = generacion;
        caido_hilo = caido;
        if (caido_hilo)
            causa = causa_caida;
        if (g != generacion_vista)
            llegadas.assign(entradas.begin(), entradas.end());
    }
    const std::int64_t ida_vuelta = ida_vuelta_ns.load();
    const double periodo_ns = ajustes.periodo_ms * 1e6;
    const bool nuevo = g != generacion_vista;
    generacion_vista = g;
    if (nuevo) {
        const std::vector<mapa_io_senal>& senales = ajustes.mapa.senales;
        for (std::size_t i = 0; i < senales.size(); ++i) {
            const mapa_io_senal& s = senales[i];
            if (s.salida || llegadas[i] < 0)
                continue;
            // The grade is a number, not on or off: a value above DESCARTE is ignored and the
            // store keeps the previous one.
            if (s.celda == CELDA_calidad) {
                if (llegadas[i] <= DESCARTE)
                    datos_almacenar(CELDA_calidad, llegadas[i]);
                continue;
            }
            // Inversion swaps the reading: a raw 1 on an inverted signal is off, a raw 0 is on.
            const bool on = (llegadas[i] != 0) != s.invertida;
            const int valor = on ? DATOS_ON : DATOS_OFF;
            if (datos_consultar(s.celda) != valor)
                datos_almacenar(s.celda, valor);
        }
        sin_respuesta = 0;
    } else {
        ++sin_respuesta;
    }
    // Lost: the thread saw an exchange or a connection fail (at the start,
    // once the first exchange is two scans late), or no exchange has come
    // back for two scans.
    const bool perdido = sin_respuesta >= 2 || (caido_hilo && alguna_vez);
    if (perdido) {
        // Said once per loss: perder clears enlazado_, and the other flag covers a link that has
        // not come up since the start.
        if (enlazado_ || !alguna_vez_dicho) {
            alguna_vez_dicho = true;
            perder(caido_hilo ? causa : "no answer within two scan periods");
        }
        return;
    }
    if (!enlazado_ && nuevo) {
        enlazado_ = true;
        // Read before the flag is set, to tell a first link from a return.
        const bool vuelta = alguna_vez;
        alguna_vez = alguna_vez_dicho = true;
        alarmas_senalar_con(ALARMA_ENLACE_IO_INDICE, false, donde(), ida_vuelta / 1000000);
        diario_anotar(DIARIO_ENLACE_IO, diario_programa(),
                      "remote I/O at " + donde() + (vuelta ? " back" : " linked") +
                          ", round trip " + milisegundos(ida_vuelta));
        if (vuelta)
            std::fprintf(stderr, "ziral: remote I/O at %s back\n", donde().c_str());
    }
    if (!enlazado_)
        return;
    // Only a new exchange can change the verdict; a scan without one keeps the last.
    const bool es_lento = nuevo ? double(ida_vuelta) > periodo_ns : lento;
    if (es_lento != lento) {
        lento = es_lento;
        // Rounded up, so that 10.2 ms against a 10 ms period is shown as 11 and not as a value
        // within the period.
        const long long ms = (ida_vuelta + 999999) / 1000000;
        alarmas_senalar_con(ALARMA_ENLACE_IO_INDICE, lento, donde(), ms);
        if (lento)
            diario_anotar(DIARIO_ENLACE_IO, diario_programa(),
                          "remote I/O at " + donde() + " slow: round trip " +
                              milisegundos(ida_vuelta) + ", longer than the scan's period");
    }
}

// Hands over the outputs without waiting for them to be sent. An inverted signal goes out as 0
// when its cell is on.
void ClienteIO::dar_salidas()
{
    {
        std::lock_guard<std::mutex> cerrojo(mutex);
        const std::vector<mapa_io_senal>& senales = ajustes.mapa.senales;
        for (std::size_t i = 0; i < senales.size(); ++i) {
            const mapa_io_senal& s = senales[i];
            if (!s.salida)
                continue;
            const bool on = datos_consultar(s.celda) == DATOS_ON;
            salidas[i] = on != s.invertida ? 1 : 0;
        }
        pedido = true;
        // A thread busy with an exchange takes these when it is done.
        if (!esperando)
            return;
    }
    // Notified with the mutex already free, so that the woken thread need not wait for it.
    despertar.notify_one();
}

// Depends on the map alone, so the answer is the same with the link up or down.
bool ClienteIO::da_calidad() const
{
    for (const mapa_io_senal& s : ajustes.mapa.senales)
        if (s.celda == CELDA_calidad)
            return true;
    return false;
}
