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
    };

    struct Escritura
    {
        int direccion;
        bool on;
    };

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

    // GUI thread: the snapshot of the scan just ended, and the writes that
    // arrived since the last call, in arrival order.
    void publicar(const InstantaneaModbus& foto);
    std::vector<Escritura> tomar_escrituras();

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

    std::mutex mutex_cola;
    std::vector<Escritura> cola;

    std::atomic<std::uint64_t> n_peticiones{0};
    std::atomic<std::uint64_t> n_rechazados{0};
    std::atomic<int> n_clientes{0};
};

#endif
