// The yardstick of mqtt_carga.sh: a bare libmosquitto publisher that sends,
// for each of N nodes on a thread of its own, the payloads one edge node
// sent (recorded by mqtt_contador --grabar), with each node's topics, the
// same QoS, and the same flow control as the edge node (publish while the
// client's queue is written out, 64 messages a turn). Nothing else: no
// scan, no store, no protobuf.
//
//   mqtt_desnudo PORT GROUP N FILE

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <mosquitto.h>

namespace {

struct Mensaje
{
    std::string tipo;
    int qos;
    std::string carga;
};

void publicar_nodo(int puerto, const std::string& grupo, int i, const std::vector<Mensaje>& mensajes)
{
    const std::string nodo = "desnudo" + std::to_string(i);
    mosquitto* m = mosquitto_new((grupo + "/" + nodo).c_str(), true, nullptr);
    if (mosquitto_connect(m, "127.0.0.1", puerto, 60) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "mqtt_desnudo: node %d cannot connect\n", i);
        return;
    }
    int en_vuelta = 0;
    for (const Mensaje& x : mensajes) {
        const bool dispositivo = x.tipo[0] == 'D';
        const std::string t = "spBv1.0/" + grupo + "/" + x.tipo + "/" + nodo + (dispositivo ? "/machine" : "");
        mosquitto_publish(m, nullptr, t.c_str(), static_cast<int>(x.carga.size()), x.carga.data(), x.qos, false);
        if (++en_vuelta == 64) {
            en_vuelta = 0;
            while (mosquitto_want_write(m))
                if (mosquitto_loop(m, 10, 1) != MOSQ_ERR_SUCCESS)
                    break;
        }
    }
    while (mosquitto_want_write(m))
        if (mosquitto_loop(m, 10, 1) != MOSQ_ERR_SUCCESS)
            break;
    for (int k = 0; k < 20; ++k)
        mosquitto_loop(m, 10, 1);  // the last QoS 1 acknowledged
    mosquitto_disconnect(m);
    mosquitto_loop(m, 10, 1);
    mosquitto_destroy(m);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: mqtt_desnudo PORT GROUP N FILE\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[4], "rb");
    if (!f) {
        std::perror(argv[4]);
        return 2;
    }
    std::vector<Mensaje> mensajes;
    char tipo[16];
    int qos;
    unsigned largo;
    while (std::fscanf(f, "%15s %d %u", tipo, &qos, &largo) == 3) {
        std::fgetc(f);
        // The subscription gave every message at QoS 0: the death goes at 1, as the node sends it.
        Mensaje x{tipo, std::string(tipo) == "NDEATH" ? 1 : 0, std::string(largo, '\0')};
        if (std::fread(x.carga.data(), 1, largo, f) != largo)
            break;
        mensajes.push_back(std::move(x));
    }
    std::fclose(f);
    mosquitto_lib_init();
    std::vector<std::thread> hilos;
    const int n = std::atoi(argv[3]);
    for (int i = 0; i < n; ++i)
        hilos.emplace_back(publicar_nodo, std::atoi(argv[1]), std::string(argv[2]), i, std::cref(mensajes));
    for (std::thread& h : hilos)
        h.join();
    mosquitto_lib_cleanup();
    std::printf("%zu messages per node\n", mensajes.size());
    return 0;
}
