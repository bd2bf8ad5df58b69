// The counting host of mqtt_carga.sh: subscribes to spBv1.0/GROUP/# on one
// broker and counts, per edge node, the messages and the seq gaps (every
// message but NDEATH one more than the last, 255 then 0, the NBIRTH at 0),
// until it has seen N deaths or the broker is quiet for a while. Prints one
// line: messages, nodes, births, deaths, gaps, seconds from the first
// message to the last, and messages a second. With --grabar FILE NODE it
// also writes that node's messages (type, QoS, payload) to FILE, for the bare
// publisher to send the same payloads.
//
//   mqtt_contador PORT GROUP N [--grabar FILE NODE]

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <mosquitto.h>

namespace {

using Reloj = std::chrono::steady_clock;

struct Nodo
{
    int ultimo = -1;
};

struct Cuenta
{
    std::map<std::string, Nodo> nodos;
    long long mensajes = 0, nacimientos = 0, muertes = 0, huecos = 0;
    Reloj::time_point primero, ultimo;
    bool listo = false;
    std::FILE* grabacion = nullptr;
    std::string grabado;
};

bool leer_varint(const unsigned char*& p, const unsigned char* fin, std::uint64_t& v)
{
    v = 0;
    for (int s = 0; p < fin && s < 64; s += 7) {
        const unsigned char b = *p++;
        v |= std::uint64_t(b & 0x7F) << s;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// The payload's top-level field 3 (seq), or -1.
int seq_de(const void* datos, int n)
{
    const auto* p = static_cast<const unsigned char*>(datos);
    const unsigned char* fin = p + n;
    while (p < fin) {
        std::uint64_t clave, v;
        if (!leer_varint(p, fin, clave))
            return -1;
        switch (clave & 7) {
        case 0:
            if (!leer_varint(p, fin, v))
                return -1;
            if ((clave >> 3) == 3)
                return static_cast<int>(v);
            break;
        case 1: p += 8; break;
        case 2:
            if (!leer_varint(p, fin, v) || v > std::uint64_t(fin - p))
                return -1;
            p += v;
            break;
        case 5: p += 4; break;
        default: return -1;
        }
    }
    return -1;
}

int esperadas = 0;

void al_mensaje(mosquitto*, void* u, const mosquitto_message* m)
{
    auto& c = *static_cast<Cuenta*>(u);
    const auto ahora = Reloj::now();
    if (c.mensajes == 0)
        c.primero = ahora;
    c.ultimo = ahora;
    ++c.mensajes;
    // spBv1.0/GROUP/TYPE/NODE[/DEVICE]
    std::string t = m->topic;
    std::string partes[5];
    int n = 0;
    for (std::size_t a = 0; n < 5;) {
        const std::size_t b = t.find('/', a);
        partes[n++] = t.substr(a, b == std::string::npos ? std::string::npos : b - a);
        if (b == std::string::npos)
            break;
        a = b + 1;
    }
    const std::string& tipo = partes[2];
    Nodo& nodo = c.nodos[partes[3]];
    if (c.grabacion && partes[3] == c.grabado) {
        const std::uint32_t largo = static_cast<std::uint32_t>(m->payloadlen);
        std::fprintf(c.grabacion, "%s %d %u\n", tipo.c_str(), m->qos, largo);
        std::fwrite(m->payload, 1, largo, c.grabacion);
    }
    if (tipo == "NDEATH") {
        ++c.muertes;
        nodo.ultimo = -1;
        if (c.muertes >= esperadas)
            c.listo = true;
        return;
    }
    const int seq = seq_de(m->payload, m->payloadlen);
    if (tipo == "NBIRTH") {
        ++c.nacimientos;
        if (seq != 0)
            ++c.huecos;
    } else if (nodo.ultimo < 0 || seq != (nodo.ultimo + 1) % 256) {
        ++c.huecos;
    }
    nodo.ultimo = seq;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4 && argc != 7) {
        std::fprintf(stderr, "usage: mqtt_contador PORT GROUP N [--grabar FILE NODE]\n");
        return 2;
    }
    esperadas = std::atoi(argv[3]);
    Cuenta c;
    if (argc == 7) {
        c.grabacion = std::fopen(argv[5], "wb");
        c.grabado = argv[6];
        if (!c.grabacion) {
            std::perror(argv[5]);
            return 2;
        }
    }
    mosquitto_lib_init();
    mosquitto* m = mosquitto_new("contador", true, &c);
    mosquitto_message_callback_set(m, al_mensaje);
    if (mosquitto_connect(m, "127.0.0.1", std::atoi(argv[1]), 60) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "mqtt_contador: cannot connect\n");
        return 2;
    }
    const std::string tema = std::string("spBv1.0/") + argv[2] + "/#";
    mosquitto_subscribe(m, nullptr, tema.c_str(), 0);
    // Ready once subscribed: the script starts the publishers after this line.
    while (mosquitto_loop(m, 100, 1) == MOSQ_ERR_SUCCESS && c.mensajes == 0) {
        static bool dicho = false;
        if (!dicho) {
            std::printf("ready\n");
            std::fflush(stdout);
            dicho = true;
        }
    }
    auto quieto = Reloj::now();
    long long vistos = c.mensajes;
    while (!c.listo) {
        if (mosquitto_loop(m, 100, 1000) != MOSQ_ERR_SUCCESS)
            break;
        if (c.mensajes != vistos) {
            vistos = c.mensajes;
            quieto = Reloj::now();
        } else if (Reloj::now() - quieto > std::chrono::seconds(20)) {
            break;
        }
    }
    const double s = std::chrono::duration<double>(c.ultimo - c.primero).count();
    std::printf("messages %lld nodes %zu births %lld deaths %lld gaps %lld seconds %.3f msgs_per_s %.0f\n",
                c.mensajes, c.nodos.size(), c.nacimientos, c.muertes, c.huecos, s, s > 0 ? c.mensajes / s : 0.0);
    if (c.grabacion)
        std::fclose(c.grabacion);
    mosquitto_destroy(m);
    mosquitto_lib_cleanup();
    return c.listo ? 0 : 1;
}
