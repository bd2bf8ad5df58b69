#ifndef NODO_MQTT_H
#define NODO_MQTT_H

#include <cstdint>
#include <string>
#include <vector>

// What the window's program asks of the Sparkplug B edge node. The node
// (NodoSparkplug), and libmosquitto, OpenSSL and the protobuf runtime under
// it, live in a module of their own, ziral-mqtt.so, which the program loads
// only when started with --mqtt (nodo_carga.h): without it, none of them is
// mapped. The headless program and the tests link the node itself.
class NodoMqtt
{
public:
    // A DCMD write that passed the node's checks (a writable input line,
    // a Boolean), for the scan to apply by the machine's rules; or one the
    // node refused, with why, for the scan's thread to journal.
    struct Orden
    {
        int bobina = -1;        // the coil of mapa_modbus; -1 for a refusal
        bool on = false;
        std::string metrica;    // as the host named it
        std::string rechazo;    // "" when accepted by the node
    };

    virtual ~NodoMqtt() = default;

    // Sets libmosquitto up and starts the node's thread, which connects and
    // keeps connecting. False with one sentence in `error` for what cannot
    // work at all (a certificate that cannot be read); an unreachable broker
    // is not an error.
    virtual bool iniciar(std::string& error) = 0;
    // A clean exit: what is queued is published (while connected), then the
    // NDEATH, then the disconnect; waits at most `plazo_ms` for the broker.
    virtual void detener(int plazo_ms = 3000) = 0;

    // The scan's thread, after a scan: reads the machine and queues what
    // changed, timed utc_ms. `escaneos` is the scan counter to publish; it
    // goes with the next batch that has anything else in it.
    virtual void escanear(std::uint64_t escaneos, std::uint64_t utc_ms) = 0;
    // The DCMD writes and refusals that came since the last call.
    virtual std::vector<Orden> tomar_ordenes() = 0;
    // What the node had to say since the last call ("" when nothing): a
    // refused connection, the broker lost and found, backlog lost. Each is
    // said once, when it happens.
    virtual std::string aviso() = 0;
    // The sentence of a backlog that overflowed, once for each outage that
    // overflowed it ("" otherwise), for the scan's thread to journal.
    virtual std::string perdida() = 0;

    virtual std::string donde() const = 0;  // "127.0.0.1:1883"
};

#endif
