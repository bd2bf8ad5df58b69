#ifndef CLIENTE_IO_H
#define CLIENTE_IO_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controlador.h"
#include "mapa_io.h"

// The charts' I/O on a remote Modbus TCP server (a remote I/O block, a PLC's
// I/O, another ziral with an external controller), on libmodbus's client,
// in a thread of its own. The scan never waits on it: at the end of each
// scan it hands over the outputs and wakes the thread, which writes them and
// reads the inputs in the fewest transactions the map allows; the next scan
// takes the inputs of the last exchange that came back.
//
// A link that fails (no connection, a timeout, a closed connection, an
// exception, a malformed answer), or whose last good exchange is older than
// two scan periods, is lost: the ENLACE_IO alarm names the server, the
// actuators are held off in the store after the charts (what is sent once
// the link is back is what the charts then set), and the thread connects
// again with a growing pause (back-off). An exchange slower than the scan
// period raises the alarm with its round trip. Losses and returns are
// journaled (kind "io_link") by the scan, which is the only one that touches
// the store, the alarms and the journal.
class ClienteIO : public controlador_imagen
{
public:
    struct Ajustes
    {
        std::string servidor = "127.0.0.1";
        int puerto = 502;
        mapa_io mapa = mapa_io_por_omision();
        int unidad = 1;               // the unit identifier sent
        double periodo_ms = 100;      // the scan's period
        // An answer must come this soon, or the link is lost; 0: the period.
        int espera_max_ms = 0;
        int reintento_min_ms = 50;    // back-off: first pause, doubled up to
        int reintento_max_ms = 2000;
    };

    explicit ClienteIO(const Ajustes& ajustes);
    ~ClienteIO() override;
    ClienteIO(const ClienteIO&) = delete;
    ClienteIO& operator=(const ClienteIO&) = delete;

    // Starts the thread, which connects on its own: a server that is not
    // there yet is a lost link, not an error. False with a sentence only
    // for what cannot work at all (libmodbus refuses the address).
    bool iniciar(std::string& error);
    void detener();

    std::string donde() const;  // "127.0.0.1:1502"

    // controlador_imagen, on the scan's thread.
    void tomar_entradas() override;
    void dar_salidas() override;
    bool da_calidad() const override;

    // Whether the link is up, as the scan last saw it.
    bool enlazado() const { return enlazado_; }

    // For the tests and the benchmark: exchanges done, failed, their last
    // round trip, the transactions one exchange takes; and a wait (not for
    // the scan) until `n` exchanges are done or `ms` have gone by.
    std::uint64_t intercambios() const { return n_intercambios.load(); }
    std::uint64_t fallos() const { return n_fallos.load(); }
    std::int64_t ultima_ida_vuelta_ns() const { return ida_vuelta_ns.load(); }
    std::size_t transacciones() const { return plan.size(); }
    bool esperar_intercambios(std::uint64_t n, int ms);

private:
    void trabajar();
    bool conectar(std::string& causa);
    bool intercambiar(const std::vector<std::uint8_t>& salidas, std::vector<int>& entradas,
                      std::string& causa);
    void perder(const std::string& causa);

    Ajustes ajustes;
    std::vector<mapa_io_transaccion> plan;
    std::vector<int> celdas_salida;  // indexes into ajustes.mapa.senales
    std::thread hilo;

    // Shared with the thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable despertar;
    bool parar = false;
    bool pedido = false;                // outputs handed over, not yet sent
    std::vector<std::uint8_t> salidas;  // 0/1 per map signal (outputs only)
    std::vector<int> entradas;          // per map signal, -1 unread
    std::uint64_t generacion = 0;       // bumped by every good exchange
    bool esperando = false;             // the thread waits for outputs
    bool caido = true;                  // the thread's view: no link
    std::string causa_caida = "not connected yet";
    std::condition_variable hecho;

    std::atomic<std::uint64_t> n_intercambios{0};
    std::atomic<std::uint64_t> n_fallos{0};
    std::atomic<std::int64_t> ida_vuelta_ns{-1};

    // The scan's side.
    std::uint64_t generacion_vista = 0;
    std::vector<int> entradas_vistas;  // the last exchange's inputs, taken
    bool enlazado_ = false;
    bool lento = false;
    bool alguna_vez = false;   // the link was up once
    bool alguna_vez_dicho = false;  // a first loss or link journaled
    int sin_respuesta = 0;     // scans since an exchange last came back

    // The thread's own.
    struct _modbus* contexto = nullptr;
};

#endif
