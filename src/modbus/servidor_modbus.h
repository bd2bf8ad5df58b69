#ifndef SERVIDOR_MODBUS_H
#define SERVIDOR_MODBUS_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <modbus.h>

#include "mapa_modbus.h"

// Modbus TCP server over snapshots of the store, on libmodbus, in a thread
// of its own. Like a PLC's process image it never sees the store: reads are
// answered from the last snapshot published (after a scan), and accepted coil
// writes wait in a queue that the GUI thread empties at the start of the next
// scan. Nothing a client does reaches the GUI thread but those two hand-overs,
// each a copy under a mutex that no socket operation ever holds.
class ServidorModbus
{
public:
    struct Ajustes
    {
        std::string direccion = "127.0.0.1";
        int puerto = 502;               // 0: any free port (see puerto())
        int max_clientes = 16;          // one more is accepted and closed at once
        // A client that sends no whole request for this long is dropped,
        // however many bytes it trickles in meanwhile.
        int silencio_max_ms = 60000;
        // A request begun must be whole this soon after its first byte, or
        // its client is dropped: a few clients that never finish a frame
        // cannot hold every place for good.
        int trama_max_ms = 5000;
        std::size_t max_escrituras = 8192; // queued coil writes; beyond, exception 06
        // accept() out of descriptors (EMFILE, ENFILE): the listening socket
        // is left alone this long before the next try, and new clients wait
        // in the system's backlog meanwhile.
        int pausa_sin_descriptores_ms = 250;
    };

    // One accepted write request, as the client sent it: function 5 sets one
    // coil, function 15 `cuantas` coils from `direccion`; coil direccion + i
    // takes bit i of `valores`. The client's address and port as the server
    // saw them.
    struct Escritura
    {
        int direccion;
        int cuantas;
        std::uint32_t valores;
        std::string cliente = {};
        int puerto = 0;
        bool on(int i) const { return (valores >> i) & 1u; }
        // In the external controller's block of actuators.
        bool actuadores() const { return direccion >= MAPA_EXTERNO; }
    };
    static_assert(MAPA_BOBINAS <= 32 && MAPA_ACTUADORES <= 32,
                  "a request's coils fit in Escritura::valores");

    explicit ServidorModbus(const Ajustes& ajustes);
    ~ServidorModbus();
    ServidorModbus(const ServidorModbus&) = delete;
    ServidorModbus& operator=(const ServidorModbus&) = delete;

    // Binds, listens and starts serving. On failure, false and one sentence
    // saying where and why in `error`; nothing is left open.
    bool iniciar(std::string& error);
    void detener();

    int puerto() const { return puerto_real; }
    std::string donde() const; // "127.0.0.1:1502", "[::1]:1502"

    // GUI thread: the snapshot of the scan just ended, and the write requests
    // that arrived since the last call, in arrival order.
    void publicar(const InstantaneaModbus& foto);
    std::vector<Escritura> tomar_escrituras();
    // The coils a list of requests sets, counted one by one.
    static std::size_t bobinas(const std::vector<Escritura>& escrituras);

    // What the server had to say since the last call ("" when nothing): that
    // it ran out of descriptors for new connections, that it accepts them
    // again. Each is said once, when it happens, also on standard error.
    std::string aviso();

    // Counters for the message log, the tests and the benchmark.
    std::uint64_t peticiones() const { return n_peticiones.load(); }
    std::uint64_t rechazados() const { return n_rechazados.load(); }
    int clientes() const { return n_clientes.load(); }

private:
    struct Cliente;

    void servir();
    bool leer(Cliente& cliente);
    bool atender(Cliente& cliente, const uint8_t* adu, int longitud);
    bool excepcion(const uint8_t* adu, int codigo);
    void refrescar_mapa();

    Ajustes ajustes;
    modbus_t* contexto = nullptr;
    modbus_mapping_t* mapa = nullptr; // the tables read from, a copy of the snapshot
    modbus_mapping_t* eco = nullptr; // scratch for libmodbus's write replies
    int escucha = -1;
    int despertador = -1;
    int puerto_real = 0;
    std::thread hilo;

    std::mutex mutex_foto;
    InstantaneaModbus foto{};
    std::atomic<std::uint64_t> generacion{0};
    std::uint64_t generacion_mapa = ~std::uint64_t{0};
    bool escritura_permitida = false;
    bool controlador_externo = false;

    std::mutex mutex_cola;
    std::vector<Escritura> cola;
    std::size_t bobinas_en_cola = 0;

    void avisar(const std::string& texto);
    std::mutex mutex_aviso;
    std::string avisos;
    std::atomic<bool> con_aviso{false};

    std::atomic<std::uint64_t> n_peticiones{0};
    std::atomic<std::uint64_t> n_rechazados{0};
    std::atomic<int> n_clientes{0};
};

#endif
