#ifndef NODO_SPARKPLUG_H
#define NODO_SPARKPLUG_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "deposito_nodo.h"
#include "metricas_nodo.h"
#include "nodo_mqtt.h"

struct mosquitto;
struct mosquitto_message;
namespace org::eclipse::tahu::protobuf {
class Payload;
}

// The machine as a Sparkplug B edge node, on libmosquitto, in a thread of
// its own. Like the Modbus server it never touches the store between scans:
// after each scan the scan's thread reads the machine (escanear), and what
// changed goes, as one batch, into a queue the node's thread empties; a DCMD
// write waits in another queue for the next scan (tomar_ordenes).
//
// The node's thread connects with the NDEATH as its will (QoS 1, this
// connection's bdSeq), subscribes to its NCMD and DCMD topics (and to the
// primary host's STATE when one is set), then publishes the NBIRTH (every
// node metric) and the DBIRTH of the machine (every device metric with its
// name, alias, datatype and value), and from then on one DDATA per batch,
// aliases only. seq counts every message but the NDEATH, 0-255.
//
// Store-and-forward: while the broker cannot be reached the batches pile up
// in a backlog that holds at most `historico_ms` of the machine's time; the
// loss of older ones is said once (aviso). Back on the broker the node is
// born again, with the values as they are, then publishes the backlog in
// order with every metric flagged is_historical and timed by its batch,
// then goes on with live data. With a spool (Ajustes::spool) the batches not
// yet confirmed are on the disk too, written by the node's thread: a run
// that ends or dies with the broker away leaves them, and the next run's
// node publishes them, as history, after its births (DepositoNodo).
//
// A scan never waits for the node, except in a headless run that asks for it
// (`espera`): there escanear waits while the queue is full and the broker
// connected, so that a run on the virtual clock goes as fast as the broker
// takes its messages and loses none.
class NodoSparkplug : public NodoMqtt
{
public:
    struct Ajustes
    {
        std::string host = "127.0.0.1";
        int puerto = 1883;
        std::string grupo = "ziral";
        std::string nodo;                  // the edge node's id
        std::string dispositivo = "machine";
        std::string host_primario;          // "" when none is configured
        std::string cafile, certificado, clave_privada;  // TLS when cafile is set
        std::string usuario, contrasena;
        int keepalive_s = 30;
        std::int64_t historico_ms = 8LL * 3600 * 1000;  // one shift of backlog
        bool espera = false;                // a headless run: waits for the broker, timed by its scans
        bool escritura = false;             // --mqtt-write
        std::size_t max_cola = 4096;        // batches waiting for the node's thread
        int reintento_min_ms = 100, reintento_max_ms = 2000;
        std::string spool;                  // the backlog's file (--mqtt-spool); "" for memory only
    };

    explicit NodoSparkplug(const Ajustes& ajustes);
    ~NodoSparkplug() override;
    NodoSparkplug(const NodoSparkplug&) = delete;
    NodoSparkplug& operator=(const NodoSparkplug&) = delete;

    // What NodoMqtt says of each.
    bool iniciar(std::string& error) override;
    void detener(int plazo_ms = 3000) override;
    void escanear(std::uint64_t escaneos, std::uint64_t utc_ms) override;
    std::vector<Orden> tomar_ordenes() override;
    std::string aviso() override;
    std::string perdida() override;
    std::string donde() const override;

    // How many DCMD writes wait for tomar_ordenes.
    std::size_t ordenes_pendientes() const;

    // Waits at most plazo_ms for the broker to take the connection (a
    // headless run, before its first scan, so that a broker at hand gets the
    // run live), or until a try is refused or fails. The births follow the
    // first reading of the machine.
    bool esperar_sesion(int plazo_ms);

    bool conectado() const { return nacido.load(); }

    // Counters for the tests and benchmarks.
    std::uint64_t mensajes() const { return n_mensajes.load(); }
    std::uint64_t nacimientos() const { return n_nacimientos.load(); }
    std::uint64_t perdidos() const { return n_perdidos.load(); }

private:
    // utc_ms, the changes, and its id in the spool (0 when not in it).
    struct Lote : lote_guardado
    {
        bool completo = false;  // the first reading: every metric, the births' values
        std::uint64_t numero = 0;  // its place among the batches published this connection
        std::int64_t publicado_ms = 0;  // when, on the steady clock
    };

    void servir();
    void conectar();
    void atender_cola();
    void nacer();
    bool puede_nacer() const;
    bool hay_trabajo() const;
    void publicar_lote(Lote lote, bool historico);
    void publicar_muerte();
    void publicar(const std::string& topico, const std::string& carga, int qos, int* mid = nullptr);
    void perder_conexion();
    void recibir(const mosquitto_message* mensaje);
    bool leer_orden(const char* tipo, const std::string& carga, org::eclipse::tahu::protobuf::Payload& p);
    void orden_nodo(const std::string& carga);
    void orden_dispositivo(const std::string& topico, const std::string& carga);
    void estado_host(const std::string& carga);
    void rechazar(const std::string& metrica, const std::string& porque);
    void avisar(const std::string& texto);
    void aplicar(const Lote& lote);
    void recortar(std::uint64_t registro);
    void acotar_historico();
    void despertar();
    std::uint64_t ahora_ms() const;
    std::string topico(const char* tipo, bool con_dispositivo) const;

    static void al_conectar(mosquitto*, void* yo, int rc);
    static void al_desconectar(mosquitto*, void* yo, int rc);
    static void al_publicar(mosquitto*, void* yo, int mid);
    static void al_suscribir(mosquitto*, void* yo, int mid, int, const int*);
    void barrera();
    static void al_recibir(mosquitto*, void* yo, const mosquitto_message* m);

    Ajustes ajustes;
    mosquitto* m = nullptr;
    std::thread hilo;
    int despertador = -1;
    std::atomic<bool> parar{false};

    // The scan's side: the machine as last read and queued.
    valores_nodo leidos;
    std::vector<std::int64_t> previos;
    int indice_escaneos = -1;
    metricas_vistos vistos;
    bool primera_lectura = true;

    mutable std::mutex mutex_cola;
    std::condition_variable hay_sitio;
    std::deque<Lote> cola;
    std::uint64_t ultimo_ms = 0;

    // The node's thread alone.
    valores_nodo estado;          // the values after every batch taken from the queue
    bool con_estado = false;
    std::deque<Lote> historico;   // taken while the broker was away
    // The batches not yet confirmed, on the disk too (ajustes.spool): each
    // taken from the queue is appended, and trimmed once confirmed or lost.
    DepositoNodo deposito;
    // Published, but not yet known to have reached the broker: QoS 0 has no
    // acknowledgement, so a SUBSCRIBE follows every so often, and its SUBACK,
    // which the broker sends once it has handled every packet before it,
    // confirms them. A connection lost puts them back in the backlog.
    std::deque<Lote> sin_confirmar;
    // Confirmed lately: what a broker took may still wait in it for the
    // hosts when it dies, so these go out again too, as history.
    std::deque<Lote> confirmados;
    std::uint64_t publicados = 0, barrera_hasta = 0;
    int mid_barrera = -1;
    bool conectado_socket = false;
    std::atomic<bool> en_sesion{false};
    bool host_en_linea = false;
    std::uint64_t host_marca = 0;
    bool renacer = false, morir_por_host = false, muriendo = false;
    bool avisado_perdida = false, avisado_rechazo = false, avisado_primario = false;
    int bdseq = -1;
    std::uint8_t seq = 0;
    int espera_ms = 0;
    std::int64_t proximo_intento = 0;
    std::string carga_muerte;     // this connection's NDEATH, as its will
    int plazo_salida = 0;
    int mid_muerte = -1;
    bool muerte_entregada = false;
    std::atomic<bool> nacido{false};
    std::condition_variable al_nacer;
    bool fallo_conexion = false;  // under mutex_cola
    void senalar_fallo();

    mutable std::mutex mutex_ordenes;
    std::vector<Orden> ordenes;

    std::mutex mutex_aviso;
    std::string avisos, perdidas;
    std::atomic<bool> con_aviso{false}, con_perdida{false};

    std::atomic<std::uint64_t> n_mensajes{0}, n_nacimientos{0}, n_perdidos{0};
};

#endif
