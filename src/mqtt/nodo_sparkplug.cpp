/*
 * Publishes the machine's changes to an MQTT broker as Sparkplug B births, data and deaths, and
 * takes commands back. On the scan's thread escanear turns a reading into a batch and queues it in
 * cola; on the node's thread servir connects, lets atender_cola drain the queue and runs
 * libmosquitto's callbacks. A batch is published while the node is born, and otherwise kept in
 * historico for the next birth. Published batches wait in sin_confirmar, then in confirmados, and
 * a lost connection returns both to historico. Orders and notices go back to the scan's thread
 * through lists with their own mutexes.
 */
#include "nodo_sparkplug.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <mosquitto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "sparkplug_b.pb.h"

using org::eclipse::tahu::protobuf::Payload;

namespace {

const char kEspacio[] = "spBv1.0";
// Batches published in one turn of the loop before the socket is served again.
constexpr int kLotesPorVuelta = 64;
// Batches published and not yet confirmed: past this many the node waits
// for the broker's confirmation before it publishes more.
constexpr std::size_t kMaxSinConfirmar = 1024;
// Confirmed batches kept to be sent again, as history, after a connection
// lost: those of the last kRetencionMs, at most kMaxRetenidos.
constexpr std::int64_t kRetencionMs = 2000;
constexpr std::size_t kMaxRetenidos = 4096;

// Monotonic time for the retries, the exit's deadline and the age of confirmed batches, so that
// setting the calendar cannot stretch or cut them. Its values cannot be compared with a batch's
// utc_ms.
std::int64_t reloj_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The library must be set up before its other calls, and that setup is not thread-safe; the flag
// gives it a single run however many nodes start.
void preparar_biblioteca()
{
    static std::once_flag hecho;
    std::call_once(hecho, [] { mosquitto_lib_init(); });
}

// The metric's type picks the payload field. Negative numbers travel as two's complement in
// unsigned fields: an INT32 of -1 goes out as 4294967295. Only a String uses texto, and only a
// Double reads numero as bits.
void poner_valor(Payload::Metric& m, tipo_metrica tipo, std::int64_t numero, const std::string& texto)
{
    switch (tipo) {
    case METRICA_BOOLEAN: m.set_boolean_value(numero != 0); break;
    case METRICA_INT32: m.set_int_value(static_cast<std::uint32_t>(numero)); break;
    case METRICA_STRING: m.set_string_value(texto); break;
    case METRICA_DOUBLE: {
        // A figure that cannot be worked out is Sparkplug's null: no value.
        const double d = metricas_doble(numero);
        if (std::isnan(d))
            m.set_is_null(true);
        else
            m.set_double_value(d);
        break;
    }
    case METRICA_INT64:
    case METRICA_UINT64: m.set_long_value(static_cast<std::uint64_t>(numero)); break;
    }
}

// "8 h", "90 min", "45 s": a backlog's reach.
std::string texto_duracion(std::int64_t ms)
{
    // The largest unit that divides ms exactly wins: 5400000 is not a whole number of hours but is
    // 90 whole minutes, so it reads "90 min". What is left under a second is cut: 45500 gives "45
    // s".
    if (ms % 3600000 == 0)
        return std::to_string(ms / 3600000) + " h";
    if (ms % 60000 == 0)
        return std::to_string(ms / 60000) + " min";
    return std::to_string(ms / 1000) + " s";
}

// A JSON value's text after "key": in a flat object; "" when absent.
std::string valor_json(const std::string& json, const char* clave)
{
    // The quotes are part of the search, so a longer key that merely contains this one does not
    // match. From {"online":true,"timestamp":17} the key timestamp yields 17. A string value keeps
    // its quotes, so an online sent as a string is not equal to true in estado_host.
    const std::string buscada = std::string("\"") + clave + "\"";
    auto p = json.find(buscada);
    if (p == std::string::npos)
        return "";
    p = json.find(':', p + buscada.size());
    if (p == std::string::npos)
        return "";
    ++p;
    while (p < json.size() && (json[p] == ' ' || json[p] == '\t' || json[p] == '\n' || json[p] == '\r'))
        ++p;
    auto fin = p;
    while (fin < json.size() && json[fin] != ',' && json[fin] != '}' && json[fin] != ' ')
        ++fin;
    return json.substr(p, fin - p);
}

} // namespace

NodoSparkplug::NodoSparkplug(const Ajustes& a) : ajustes(a)
{
    indice_escaneos = metricas_buscar("scans");
}

NodoSparkplug::~NodoSparkplug()
{
    // With 0 ms servir gives up at its first look at the deadline. An owner who wants the queue
    // and the death delivered calls detener with a longer time first.
    detener(0);
}

std::string NodoSparkplug::donde() const
{
    // A colon in the host marks an IPv6 address, which gets brackets to keep the port apart: ::1
    // with port 1883 gives [::1]:1883.
    const bool v6 = ajustes.host.find(':') != std::string::npos;
    return (v6 ? "[" + ajustes.host + "]" : ajustes.host) + ":" + std::to_string(ajustes.puerto);
}

// Group g, node n and device d give spBv1.0/g/DDATA/n/d with the device, and spBv1.0/g/NBIRTH/n
// without it.
std::string NodoSparkplug::topico(const char* tipo, bool con_dispositivo) const
{
    std::string t = std::string(kEspacio) + "/" + ajustes.grupo + "/" + tipo + "/" + ajustes.nodo;
    if (con_dispositivo)
        t += "/" + ajustes.dispositivo;
    return t;
}

// The thread starts last, once the spool, the client, its TLS files and the wake-up descriptor are
// ready, so a failure on the way never leaves a thread running. Connecting is left to servir,
// which is why an unreachable broker gives no error here.
bool NodoSparkplug::iniciar(std::string& error)
{
    preparar_biblioteca();
    if (!ajustes.spool.empty()) {
        // What an earlier run left unconfirmed goes first, as history.
        std::vector<lote_guardado> leidos;
        std::string aviso_spool;
        if (!deposito.abrir(ajustes.spool, ajustes.grupo, ajustes.nodo, leidos, aviso_spool, error))
            return false;
        if (!aviso_spool.empty())
            avisar(aviso_spool);
        for (lote_guardado& g : leidos) {
            Lote lote;
            // Only the stored part is moved in; publicar_lote gives the batch its numero and
            // publicado_ms when it goes out.
            static_cast<lote_guardado&>(lote) = std::move(g);
            historico.push_back(std::move(lote));
        }
        acotar_historico();
    }
    const std::string id = ajustes.grupo + "/" + ajustes.nodo;
    // A clean session, so the broker keeps no subscriptions between connections and al_conectar
    // makes them each time. `this` is the pointer the static callbacks turn back into the node. A
    // broker allows one connection per client id, so two nodes with the same group and name would
    // push each other off.
    m = mosquitto_new(id.c_str(), true, this);
    if (!m) {
        error = "cannot set up the MQTT client: " + std::string(std::strerror(errno));
        return false;
    }
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (!ajustes.cafile.empty()) {
        const char* cert = ajustes.certificado.empty() ? nullptr : ajustes.certificado.c_str();
        const char* clave = ajustes.clave_privada.empty() ? nullptr : ajustes.clave_privada.c_str();
        const int rc = mosquitto_tls_set(m, ajustes.cafile.c_str(), nullptr, cert, clave, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            error = "cannot use the TLS files (--mqtt-cafile '" + ajustes.cafile + "'"
                    + (cert ? ", --mqtt-cert '" + ajustes.certificado + "'" : std::string())
                    + (clave ? ", --mqtt-key '" + ajustes.clave_privada + "'" : std::string())
                    + "): " + mosquitto_strerror(rc);
            mosquitto_destroy(m);
            m = nullptr;
            return false;
        }
    }
    if (!ajustes.usuario.empty())
        mosquitto_username_pw_set(m, ajustes.usuario.c_str(),
                                  ajustes.contrasena.empty() ? nullptr : ajustes.contrasena.c_str());
    mosquitto_connect_callback_set(m, &NodoSparkplug::al_conectar);
    mosquitto_disconnect_callback_set(m, &NodoSparkplug::al_desconectar);
    mosquitto_publish_callback_set(m, &NodoSparkplug::al_publicar);
    mosquitto_subscribe_callback_set(m, &NodoSparkplug::al_suscribir);
    mosquitto_message_callback_set(m, &NodoSparkplug::al_recibir);
    // Lets another thread cut servir's poll short. Non-blocking, so that neither the write nor the
    // read can hang.
    despertador = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (despertador < 0) {
        error = "cannot set up the MQTT client: " + std::string(std::strerror(errno));
        mosquitto_destroy(m);
        m = nullptr;
        return false;
    }
    // Empty means not built yet; atender_cola or nacer sizes it on the node's thread.
    estado.numeros.clear();
    hilo = std::thread(&NodoSparkplug::servir, this);
    return true;
}

// A second call, or one after a failed iniciar, finds no thread to join and returns. It joins the
// node's thread, so it must not be called from it. The client and the descriptor are released only
// after the join, because servir works with both.
void NodoSparkplug::detener(int plazo_ms)
{
    if (!hilo.joinable())
        return;
    {
        // plazo_salida is set before parar, since servir works out its deadline as soon as it sees
        // parar. The mutex keeps a scan waiting in escanear from missing the change between its
        // test and its sleep.
        std::lock_guard<std::mutex> l(mutex_cola);
        plazo_salida = plazo_ms;
        parar = true;
    }
    hay_sitio.notify_all();
    despertar();
    hilo.join();
    mosquitto_destroy(m);
    m = nullptr;
    close(despertador);
    despertador = -1;
}

void NodoSparkplug::despertar()
{
    const std::uint64_t uno = 1;
    // Wake-ups add up in the descriptor's counter, and one read clears them all. The result is
    // ignored: a write refused because the counter is full still leaves the poll due to wake.
    if (despertador >= 0)
        (void)!write(despertador, &uno, sizeof uno);
}

// --- The scan's side

void NodoSparkplug::escanear(std::uint64_t escaneos, std::uint64_t utc_ms)
{
    bool alarmas = false;
    if (!metricas_cambiaron(vistos, alarmas))
        return;
    // The numbers of the last reading stay in `previos` (swapped, not
    // copied); the texts change only with the alarms, and only then are
    // copied to compare.
    std::swap(leidos.numeros, previos);
    // The first reading has nothing to be compared with, so all its metrics go into one batch
    // marked completo, which the births later carry instead of a DDATA.
    const bool todo = primera_lectura;
    std::vector<std::string> textos_antes;
    if (alarmas && !todo)
        textos_antes = leidos.textos;
    metricas_leer(leidos, escaneos, alarmas);
    Lote lote;
    lote.utc_ms = utc_ms;
    lote.completo = todo;
    const auto& metricas = metricas_dispositivo();
    bool algo = todo;
    for (std::size_t i = 0; i < metricas.size(); ++i) {
        // The counter moves from scan to scan, so comparing it would turn every reading into a
        // batch. It is added below, once something else has changed.
        if (static_cast<int>(i) == indice_escaneos)
            continue;
        if (metricas[i].tipo == METRICA_STRING) {
            if (todo || (alarmas && leidos.textos[i] != textos_antes[i])) {
                lote.textos.emplace_back(static_cast<int>(i), leidos.textos[i]);
                algo = true;
            }
        } else if (todo || leidos.numeros[i] != previos[i]) {
            // Doubles are compared as their bits, so a NaN that stays the same NaN is no change,
            // whereas compared as doubles it would differ from itself and be queued at every
            // reading.
            lote.cambios.emplace_back(static_cast<int>(i), leidos.numeros[i]);
            algo = true;
        }
    }
    if (!algo) {
        // Nothing to publish: the reading that counts stays the previous one.
        std::swap(leidos.numeros, previos);
        return;
    }
    lote.cambios.emplace_back(indice_escaneos, leidos.numeros[indice_escaneos]);
    primera_lectura = false;
    bool estaba_vacia;
    {
        std::unique_lock<std::mutex> l(mutex_cola);
        // With espera the scan blocks until the node's thread has taken batches out, so a slow
        // broker slows the run instead of losing its changes. parar is in the condition so that a
        // stop frees the scan even when nobody drains the queue any more.
        if (ajustes.espera)
            hay_sitio.wait(l, [this] { return cola.size() < ajustes.max_cola || parar; });
        else if (cola.size() >= ajustes.max_cola) {
            // A window's scan never waits: the oldest batch goes, counted.
            cola.pop_front();
            ++n_perdidos;
        }
        estaba_vacia = cola.empty();
        cola.push_back(std::move(lote));
        ultimo_ms = utc_ms;
    }
    // The node's thread goes on by itself while its queue is not empty.
    if (estaba_vacia)
        despertar();
}

bool NodoSparkplug::esperar_sesion(int plazo_ms)
{
    // Returns early on a session or on a first failed attempt, so false means either that the time
    // ran out or that the broker could not be reached. The session is the broker's acceptance; the
    // births may still be to come.
    std::unique_lock<std::mutex> l(mutex_cola);
    al_nacer.wait_for(l, std::chrono::milliseconds(plazo_ms),
                      [this] { return en_sesion.load() || fallo_conexion; });
    return en_sesion.load();
}

// A first try refused or failed: whoever waits for the session need wait no longer.
void NodoSparkplug::senalar_fallo()
{
    {
        std::lock_guard<std::mutex> l(mutex_cola);
        fallo_conexion = true;
    }
    al_nacer.notify_all();
}

std::size_t NodoSparkplug::ordenes_pendientes() const
{
    std::lock_guard<std::mutex> l(mutex_ordenes);
    return ordenes.size();
}

std::vector<NodoSparkplug::Orden> NodoSparkplug::tomar_ordenes()
{
    // The swap hands over the whole list and leaves an empty one, so each order is seen once and
    // the lock is held only briefly.
    std::lock_guard<std::mutex> l(mutex_ordenes);
    std::vector<Orden> r;
    r.swap(ordenes);
    return r;
}

std::string NodoSparkplug::perdida()
{
    // The flag is looked at before the mutex, so the usual case of nothing to say costs the scan's
    // thread no lock.
    if (!con_perdida.load())
        return "";
    con_perdida = false;
    std::lock_guard<std::mutex> l(mutex_aviso);
    std::string r;
    r.swap(perdidas);
    return r;
}

std::string NodoSparkplug::aviso()
{
    if (!con_aviso.load())
        return "";
    // Flag and text change under the same lock, as in avisar, so a sentence added at this moment
    // is either returned now or still flagged for the next call.
    std::lock_guard<std::mutex> l(mutex_aviso);
    con_aviso = false;
    std::string r;
    r.swap(avisos);
    return r;
}

void NodoSparkplug::avisar(const std::string& texto)
{
    // Goes to stderr at once, and is also kept for aviso, one line per sentence. It takes
    // mutex_aviso itself, so it must not be called with that mutex held.
    std::fprintf(stderr, "ziral: MQTT %s: %s\n", donde().c_str(), texto.c_str());
    std::lock_guard<std::mutex> l(mutex_aviso);
    if (!avisos.empty())
        avisos += "\n";
    avisos += texto;
    con_aviso = true;
}

// --- The node's thread

// The births' time: a headless run's is its virtual clock, the last scan
// handed; the window's the calendar.
std::uint64_t NodoSparkplug::ahora_ms() const
{
    // Takes mutex_cola, so callers must not hold it; conectar and nacer ask for the time before
    // they lock anything. Until a first scan has been handed over ultimo_ms is 0 and the calendar
    // serves.
    if (ajustes.espera) {
        std::lock_guard<std::mutex> l(mutex_cola);
        if (ultimo_ms)
            return ultimo_ms;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The will has to be in place before the CONNECT, as the broker receives it there. Its payload
// stays in carga_muerte, so a death the node publishes itself carries the same bdSeq as the will,
// and nacer puts that number in the NBIRTH for hosts to pair the two. The count wraps: after 255
// comes 0.
void NodoSparkplug::conectar()
{
    // bdSeq counts the CONNECTs sent: a broker not reached leaves it alone.
    const int candidato = (bdseq + 1) % 256;
    Payload muerte;
    muerte.set_timestamp(ahora_ms());
    Payload::Metric* b = muerte.add_metrics();
    b->set_name(METRICA_BDSEQ);
    b->set_datatype(METRICA_INT64);
    b->set_long_value(static_cast<std::uint64_t>(candidato));
    carga_muerte = muerte.SerializeAsString();
    const std::string t = topico("NDEATH", false);
    mosquitto_will_set(m, t.c_str(), static_cast<int>(carga_muerte.size()), carga_muerte.data(), 1, false);
    // Without blocking: a broker that never answers keeps the node waiting in
    // its loop, where a stop still ends it.
    const int rc = mosquitto_connect_async(m, ajustes.host.c_str(), ajustes.puerto, ajustes.keepalive_s);
    if (rc == MOSQ_ERR_SUCCESS) {
        bdseq = candidato;
        // Only says that an attempt is under way; en_sesion follows when the broker accepts it in
        // al_conectar.
        conectado_socket = true;
        return;
    }
    if (!avisado_rechazo) {
        avisar("cannot reach the broker: " + std::string(rc == MOSQ_ERR_ERRNO ? std::strerror(errno)
                                                                                : mosquitto_strerror(rc))
               + "; trying again");
        avisado_rechazo = true;
        senalar_fallo();
    }
    // Each attempt that fails at once doubles the pause up to the maximum: with a minimum of 1000
    // and a maximum of 5000 it goes 1000, 2000, 4000, 5000. A session sets it back to 0.
    espera_ms = espera_ms ? std::min(espera_ms * 2, ajustes.reintento_max_ms) : ajustes.reintento_min_ms;
    proximo_intento = reloj_ms() + espera_ms;
}

// Runs inside the library's read on the node's thread. A refusal is only reported here, once; the
// lost connection and the next attempt are handled by perder_conexion. An acceptance opens the
// session, subscribes to the commands and gives birth, unless a primary host has to be online
// first or no full reading has been taken yet.
void NodoSparkplug::al_conectar(mosquitto*, void* yo, int rc)
{
    auto& n = *static_cast<NodoSparkplug*>(yo);
    if (rc != 0) {
        if (!n.avisado_rechazo) {
            n.avisar(std::string("the broker refused the connection: ") + mosquitto_connack_string(rc));
            n.avisado_rechazo = true;
            n.senalar_fallo();
        }
        return;
    }
    if (n.avisado_rechazo || n.n_nacimientos > 0)
        n.avisar("connected");
    n.avisado_rechazo = false;
    n.espera_ms = 0;
    {
        // Set under the mutex so that esperar_sesion cannot test the flag, miss this change and
        // then sleep through the notification.
        std::lock_guard<std::mutex> l(n.mutex_cola);
        n.en_sesion = true;
    }
    n.al_nacer.notify_all();
    // What the last session knew of the host no longer counts; the STATE subscription below has to
    // say it again.
    n.host_en_linea = false;
    const std::string ncmd = n.topico("NCMD", false);
    const std::string dcmd = n.topico("DCMD", false) + "/#";
    mosquitto_subscribe(n.m, nullptr, ncmd.c_str(), 1);
    mosquitto_subscribe(n.m, nullptr, dcmd.c_str(), 1);
    if (!n.ajustes.host_primario.empty()) {
        if (!n.avisado_primario)
            n.avisar("births wait for the primary host '" + n.ajustes.host_primario + "' to be online");
        n.avisado_primario = true;
        const std::string state = std::string(kEspacio) + "/STATE/" + n.ajustes.host_primario;
        mosquitto_subscribe(n.m, nullptr, state.c_str(), 1);
    } else if (n.puede_nacer()) {
        n.nacer();
    }
}

void NodoSparkplug::al_desconectar(mosquitto*, void* yo, int)
{
    auto& n = *static_cast<NodoSparkplug*>(yo);
    n.perder_conexion();
}

// Returns the node to its unconnected state and sets the time of the next attempt. While a stop is
// under way, or when the node was not born, the loss is not announced.
void NodoSparkplug::perder_conexion()
{
    if (nacido.load() && !parar)
        avisar("lost the broker; keeping what changes until it is back");
    conectado_socket = false;
    en_sesion = false;
    nacido = false;
    // What the broker may not have had, or not yet handed to the hosts,
    // goes out again, as history.
    for (std::deque<Lote>* q : {&sin_confirmar, &confirmados})
        while (!q->empty()) {
            historico.push_front(std::move(q->back()));
            q->pop_back();
        }
    mid_barrera = -1;
    // Keeps a pause already grown by failed attempts and does not double it; after a good session
    // it starts from the minimum.
    if (!espera_ms)
        espera_ms = ajustes.reintento_min_ms;
    proximo_intento = reloj_ms() + espera_ms;
}

void NodoSparkplug::al_publicar(mosquitto*, void* yo, int mid)
{
    // Only the death is published with QoS 1, so its acknowledgement is the one that matters here.
    // Batches still unconfirmed count as delivered with it and leave the spool, and nothing is
    // kept for sending again.
    auto& n = *static_cast<NodoSparkplug*>(yo);
    if (mid != n.mid_muerte)
        return;
    // The death's acknowledgement comes after the broker handled everything before it.
    n.muerte_entregada = true;
    for (const Lote& lote : n.sin_confirmar)
        n.recortar(lote.registro);
    n.sin_confirmar.clear();
    n.confirmados.clear();
}

void NodoSparkplug::al_suscribir(mosquitto*, void* yo, int mid, int, const int*)
{
    // The other end of barrera: the broker's answer to the repeated subscription confirms the
    // batches published before it. Answers to the ordinary subscriptions of al_conectar have
    // another mid and are passed over.
    auto& n = *static_cast<NodoSparkplug*>(yo);
    if (mid != n.mid_barrera)
        return;
    std::uint64_t registro = 0;
    // Batches published after the barrier was sent stay. With barrera_hasta at 200 and 230
    // published, 1 to 200 are confirmed and 201 to 230 wait for the next barrier.
    while (!n.sin_confirmar.empty() && n.sin_confirmar.front().numero <= n.barrera_hasta) {
        registro = std::max(registro, n.sin_confirmar.front().registro);
        n.confirmados.push_back(std::move(n.sin_confirmar.front()));
        n.sin_confirmar.pop_front();
    }
    n.recortar(registro);
    const std::int64_t antiguo = reloj_ms() - kRetencionMs;
    // Oldest first, until what is left is both few enough and recent enough. These batches have
    // already been cut from the spool; they are held in memory only for a connection lost shortly
    // after.
    while (!n.confirmados.empty()
           && (n.confirmados.size() > kMaxRetenidos || n.confirmados.front().publicado_ms < antiguo))
        n.confirmados.pop_front();
    n.mid_barrera = -1;
}

// DDATA goes out with QoS 0, which the broker does not acknowledge. Subscribing again to NCMD
// changes nothing for the node but does get an answer, and that answer comes behind the data sent
// earlier on the same connection. One barrier is open at a time; mid_barrera is -1 when there is
// none.
void NodoSparkplug::barrera()
{
    if (mid_barrera >= 0 || sin_confirmar.empty())
        return;
    barrera_hasta = publicados;
    const std::string ncmd = topico("NCMD", false);
    if (mosquitto_subscribe(m, &mid_barrera, ncmd.c_str(), 1) != MOSQ_ERR_SUCCESS)
        mid_barrera = -1;
}

void NodoSparkplug::al_recibir(mosquitto*, void* yo, const mosquitto_message* mensaje)
{
    static_cast<NodoSparkplug*>(yo)->recibir(mensaje);
}

void NodoSparkplug::publicar(const std::string& t, const std::string& carga, int qos, int* mid)
{
    mosquitto_publish(m, mid, t.c_str(), static_cast<int>(carga.size()), carga.data(), qos, false);
    ++n_mensajes;
}

void NodoSparkplug::recortar(std::uint64_t registro)
{
    // Zero is what the callers hold when no batch had a spool record, so the spool is left alone.
    if (!registro)
        return;
    std::string aviso_spool;
    deposito.recortar(registro, aviso_spool);
    if (!aviso_spool.empty())
        avisar(aviso_spool);
}

// Keeps estado at the values after the last batch taken, which is what a birth announces. The
// indices are those of metricas_dispositivo, and both vectors must already have its size.
void NodoSparkplug::aplicar(const Lote& lote)
{
    for (const auto& [i, v] : lote.cambios)
        estado.numeros[i] = v;
    for (const auto& [i, t] : lote.textos)
        estado.textos[i] = t;
}

// Decides whether servir polls without waiting. It must be false whenever atender_cola would leave
// the queue as it is, or the loop would spin: with output still to be written, with too many
// batches unconfirmed, or in a headless run that waits for its primary host.
bool NodoSparkplug::hay_trabajo() const
{
    {
        std::lock_guard<std::mutex> l(mutex_cola);
        if (cola.empty())
            return false;
    }
    if (!nacido)
        return !(ajustes.espera && en_sesion && con_estado);
    return !mosquitto_want_write(m) && sin_confirmar.size() < kMaxSinConfirmar;
}

bool NodoSparkplug::puede_nacer() const
{
    // con_estado keeps the births back until a full reading has been applied; without it they
    // would announce zeros and empty texts as the machine's values.
    return en_sesion && !nacido && con_estado && (ajustes.host_primario.empty() || host_en_linea);
}

// Sends NBIRTH, then DBIRTH, then the backlog; hosts need the births first, because the data that
// follows names its metrics by alias only. Also used for a rebirth in a running session. It asks
// for the time before locking, since ahora_ms takes mutex_cola.
void NodoSparkplug::nacer()
{
    // The births carry the values after every batch taken so far; what is
    // still queued is newer and follows as live data.
    const auto& metricas = metricas_dispositivo();
    if (estado.numeros.size() != metricas.size()) {
        estado.numeros.assign(metricas.size(), 0);
        estado.textos.assign(metricas.size(), std::string());
    }
    const std::uint64_t ms = ahora_ms();
    // The sequence starts again with each birth: NBIRTH has 0, DBIRTH 1 and the first DDATA 2.
    seq = 0;
    Payload nodo;
    nodo.set_timestamp(ms);
    nodo.set_seq(seq++);
    Payload::Metric* r = nodo.add_metrics();
    r->set_name(METRICA_REBIRTH);
    r->set_alias(METRICA_ALIAS_REBIRTH);
    r->set_datatype(METRICA_BOOLEAN);
    r->set_boolean_value(false);
    Payload::Metric* b = nodo.add_metrics();
    b->set_name(METRICA_BDSEQ);
    b->set_alias(METRICA_ALIAS_BDSEQ);
    b->set_datatype(METRICA_INT64);
    b->set_long_value(static_cast<std::uint64_t>(bdseq));
    publicar(topico("NBIRTH", false), nodo.SerializeAsString(), 0);

    Payload maquina;
    maquina.set_timestamp(ms);
    maquina.set_seq(seq++);
    for (std::size_t i = 0; i < metricas.size(); ++i) {
        Payload::Metric* x = maquina.add_metrics();
        x->set_name(metricas[i].nombre);
        x->set_alias(metricas[i].alias);
        x->set_datatype(metricas[i].tipo);
        x->set_timestamp(ms);
        poner_valor(*x, metricas[i].tipo, estado.numeros[i], estado.textos[i]);
    }
    publicar(topico("DBIRTH", true), maquina.SerializeAsString(), 0);
    {
        std::lock_guard<std::mutex> l(mutex_cola);
        nacido = true;
    }
    al_nacer.notify_all();
    ++n_nacimientos;
    // Arms the backlog's sentence again, so the next outage that overflows it is reported too.
    avisado_perdida = false;
    renacer = false;
    // What happened while the broker was away, oldest first.
    while (!historico.empty()) {
        Lote lote = std::move(historico.front());
        historico.pop_front();
        publicar_lote(std::move(lote), true);
    }
}

// Sends one batch as a DDATA and keeps it in sin_confirmar until a barrier confirms it. The
// metrics carry an alias and a value, without name or type, which the DBIRTH gave. Historical ones
// also get the batch's own time, so a host can file them without taking them for the present
// state.
void NodoSparkplug::publicar_lote(Lote lote, bool historico_)
{
    const auto& metricas = metricas_dispositivo();
    Payload p;
    p.set_timestamp(lote.utc_ms);
    p.set_seq(seq++);
    for (const auto& [i, v] : lote.cambios) {
        Payload::Metric* x = p.add_metrics();
        x->set_alias(metricas[i].alias);
        if (historico_) {
            x->set_is_historical(true);
            x->set_timestamp(lote.utc_ms);
        }
        poner_valor(*x, metricas[i].tipo, v, std::string());
    }
    for (const auto& [i, t] : lote.textos) {
        Payload::Metric* x = p.add_metrics();
        x->set_alias(metricas[i].alias);
        if (historico_) {
            x->set_is_historical(true);
            x->set_timestamp(lote.utc_ms);
        }
        x->set_string_value(t);
    }
    publicar(topico("DDATA", true), p.SerializeAsString(), 0);
    // Numbers rise by one in the order of publication, so sin_confirmar is sorted by numero and
    // al_suscribir can stop at the first batch past the barrier.
    lote.numero = ++publicados;
    lote.publicado_ms = reloj_ms();
    sin_confirmar.push_back(std::move(lote));
    // From 64 unconfirmed batches on, each further one asks for a barrier; barrera ignores the
    // request while one is open.
    if (sin_confirmar.size() >= kLotesPorVuelta)
        barrera();
}

// One turn of the node's work, in a fixed order: a death owed to the host's absence, the wait for
// its delivery, a rebirth asked for, then the queue. Callbacks only set flags for the first three,
// so that no death, disconnection or rebirth happens inside the library's read.
void NodoSparkplug::atender_cola()
{
    if (nacido && morir_por_host) {
        // Its death first; once the broker has it, a new connection that
        // waits for the host again. No data between.
        morir_por_host = false;
        nacido = false;
        muriendo = true;
        publicar_muerte();
        return;
    }
    if (muriendo) {
        if (!muerte_entregada)
            return;
        muriendo = false;
        mosquitto_disconnect(m);
        // Pushes the DISCONNECT out before the connection is given up, so the broker sees a clean
        // end and does not publish the will after a death already sent.
        while (mosquitto_want_write(m) && mosquitto_loop_write(m, 1) == MOSQ_ERR_SUCCESS) {
        }
        // The library may have called al_desconectar during the lines above, and then the batches
        // have already been moved back.
        if (conectado_socket)
            perder_conexion();
        mid_muerte = -1;
        return;
    }
    if (nacido && renacer)
        nacer();
    // Published only once the previous turn's messages are out: the node
    // goes as fast as the broker takes them, and its memory stays bounded.
    if (nacido && (mosquitto_want_write(m) || sin_confirmar.size() >= kMaxSinConfirmar)) {
        // No more goes out for now, so the barrier is what will make room: its answer empties
        // sin_confirmar.
        barrera();
        return;
    }
    // A headless run on a broker, not yet born (its primary host offline):
    // its queue fills and its scans wait, as they do for a slow broker.
    if (!nacido && ajustes.espera && en_sesion && con_estado)
        return;
    std::deque<Lote> tomados;
    {
        std::lock_guard<std::mutex> l(mutex_cola);
        // While born, at most 64 batches, so the socket is served in between. Otherwise the whole
        // queue moves to historico, where acotar_historico limits it by time rather than by count.
        const std::size_t n = nacido ? std::min<std::size_t>(cola.size(), kLotesPorVuelta) : cola.size();
        for (std::size_t i = 0; i < n; ++i) {
            tomados.push_back(std::move(cola.front()));
            cola.pop_front();
        }
    }
    if (tomados.empty()) {
        if (nacido)
            barrera();  // the queue is empty: confirm what went
        return;
    }
    // Wakes a scan blocked in escanear as soon as there is room, before the slower work of writing
    // and publishing.
    hay_sitio.notify_all();
    if (estado.numeros.empty()) {
        estado.numeros.assign(metricas_dispositivo().size(), 0);
        estado.textos.assign(metricas_dispositivo().size(), std::string());
    }
    for (Lote& lote : tomados) {
        aplicar(lote);
        if (lote.completo) {
            // The births carry it.
            con_estado = true;
            if (puede_nacer())
                nacer();
            continue;
        }
        // Written to the spool before it is published, so a run that ends abruptly still leaves
        // the batch for the next one.
        if (deposito.activo()) {
            std::string aviso_spool;
            deposito.anotar(lote, aviso_spool);
            if (!aviso_spool.empty())
                avisar(aviso_spool);
        }
        if (nacido) {
            publicar_lote(std::move(lote), false);
            continue;
        }
        historico.push_back(std::move(lote));
    }
    acotar_historico();
}

void NodoSparkplug::acotar_historico()
{
    // The backlog keeps the machine's last historico_ms; older batches go,
    // said once until the broker is back. (An earlier run's batches on a
    // virtual clock may be timed after this run's.)
    std::size_t perdidos = 0;
    std::uint64_t registro = 0;
    // With a backlog of one hour and a newest batch of 10:30, one of 09:29 goes and one of exactly
    // 09:30 stays. The span is added to the older side, not subtracted from the newer, so a front
    // timed after the back is kept instead of wrapping below zero.
    while (!historico.empty() && historico.front().utc_ms + static_cast<std::uint64_t>(ajustes.historico_ms)
                                     < historico.back().utc_ms) {
        registro = std::max(registro, historico.front().registro);
        historico.pop_front();
        ++perdidos;
    }
    recortar(registro);
    if (perdidos) {
        n_perdidos += perdidos;
        if (!avisado_perdida) {
            const std::string texto = "the broker has been away longer than the backlog holds ("
                                      + texto_duracion(ajustes.historico_ms)
                                      + "): changes older than that are not published";
            avisar(texto);
            // Locked only after avisar, which takes the same mutex itself and would otherwise
            // block for good.
            std::lock_guard<std::mutex> l(mutex_aviso);
            perdidas = texto;
            con_perdida = true;
            avisado_perdida = true;
        }
    }
}

// Repeats the will's payload as an ordinary message, with QoS 1 so that al_publicar learns when
// the broker has it. A clean disconnect makes the broker discard the will, so without this hosts
// would not be told.
void NodoSparkplug::publicar_muerte()
{
    muerte_entregada = false;
    publicar(topico("NDEATH", false), carga_muerte, 1, &mid_muerte);
}

// The node's thread from start to exit. Each turn connects if it is time, works through the queue,
// syncs the spool, waits in poll and then lets the library read, write and keep the connection
// alive. The callbacks run inside those library calls, so the state they share with this loop
// needs no lock between them.
void NodoSparkplug::servir()
{
    bool saliendo = false;
    std::int64_t limite_salida = 0;
    while (true) {
        if (parar && !saliendo) {
            saliendo = true;
            limite_salida = reloj_ms() + plazo_salida;
        }
        if (saliendo) {
            // Everything queued out, then the death, then the disconnect.
            bool vacia;
            {
                std::lock_guard<std::mutex> l(mutex_cola);
                vacia = cola.empty();
            }
            if (reloj_ms() >= limite_salida)
                break;  // past the time allowed the broker's copy of the will says it
            // A node born once waits for its broker to come back, for the
            // backlog; one never born has nobody to tell.
            const bool pendiente = !vacia || !historico.empty();
            if (!conectado_socket && (n_nacimientos == 0 || !pendiente))
                break;
            if (en_sesion && !nacido && vacia) {
                mosquitto_disconnect(m);  // never born: no death to publish
                break;
            }
            // mid_muerte is negative until a death has been published, so it goes out once; later
            // turns only wait for muerte_entregada.
            if (nacido && vacia && !mosquitto_want_write(m) && mid_muerte < 0)
                publicar_muerte();
            if (muerte_entregada) {
                mosquitto_disconnect(m);
                break;
            }
        }
        if (!conectado_socket && reloj_ms() >= proximo_intento)
            conectar();
        atender_cola();
        deposito.sincronizar();

        const int s = conectado_socket ? mosquitto_socket(m) : -1;
        pollfd fds[2] = {{despertador, POLLIN, 0}, {s, POLLIN, 0}};
        if (s >= 0 && mosquitto_want_write(m))
            fds[1].events |= POLLOUT;
        // One second at most while connected, because mosquitto_loop_misc has to run regularly to
        // send the keepalive pings. Without a connection the wait lasts until the next attempt,
        // and on the way out 10 ms keeps the deadline in view.
        int espera = hay_trabajo() ? 0 : 1000;
        if (!conectado_socket)
            espera = static_cast<int>(std::max<std::int64_t>(0, proximo_intento - reloj_ms()));
        if (saliendo)
            espera = 10;
        poll(fds, s >= 0 ? 2 : 1, espera);
        if (fds[0].revents & POLLIN) {
            std::uint64_t cuenta;
            (void)!read(despertador, &cuenta, sizeof cuenta);
        }
        if (s < 0)
            continue;
        int rc = MOSQ_ERR_SUCCESS;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            rc = mosquitto_loop_read(m, 1);
        // Each step runs only if the one before it succeeded, so rc still holds the first error
        // when it is reported.
        if (rc == MOSQ_ERR_SUCCESS && mosquitto_want_write(m))
            rc = mosquitto_loop_write(m, 1);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_loop_misc(m);
        // al_desconectar may have run inside the calls above and cleared conectado_socket; the
        // test keeps the loss from being handled twice.
        if (rc != MOSQ_ERR_SUCCESS && conectado_socket) {
            // A connection begun that never came to a session: said once.
            if (!en_sesion && !avisado_rechazo) {
                avisar("cannot reach the broker: "
                       + std::string(rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc))
                       + "; trying again");
                avisado_rechazo = true;
                senalar_fallo();
            }
            perder_conexion();
        }
    }
    if (conectado_socket) {
        while (mosquitto_want_write(m) && mosquitto_loop_write(m, 1) == MOSQ_ERR_SUCCESS) {
        }
    }
    std::size_t sin_publicar;
    {
        std::lock_guard<std::mutex> l(mutex_cola);
        // Counts what was still queued as well as the backlog. A full reading left in the queue is
        // counted but not put in the spool, as it is no change and the next run makes its own.
        sin_publicar = cola.size() + historico.size();
        // What the scans queued last waits in the spool with the rest.
        for (Lote& lote : cola)
            if (!lote.completo && deposito.activo()) {
                std::string aviso_spool;
                deposito.anotar(lote, aviso_spool);
                if (!aviso_spool.empty())
                    std::fprintf(stderr, "ziral: MQTT %s: %s\n", donde().c_str(), aviso_spool.c_str());
            }
    }
    if (sin_publicar && deposito.activo())
        std::fprintf(stderr, "ziral: MQTT %s: %zu batches of changes not published: the broker was not "
                             "reached before the exit; they wait in the spool '%s' for the next run\n",
                     donde().c_str(), sin_publicar, deposito.ruta().c_str());
    else if (sin_publicar)
        std::fprintf(stderr, "ziral: MQTT %s: %zu batches of changes not published: the broker was not "
                             "reached before the exit (the journal holds the events)\n",
                     donde().c_str(), sin_publicar);
}

// --- Commands from the hosts

void NodoSparkplug::recibir(const mosquitto_message* mensaje)
{
    // Sorts the message by its topic. The slash after DCMD/node is part of the prefix, so node n
    // does not take the topics of a node n2.
    const std::string t = mensaje->topic ? mensaje->topic : "";
    const std::string carga(static_cast<const char*>(mensaje->payload),
                            static_cast<std::size_t>(mensaje->payloadlen));
    if (t == topico("NCMD", false))
        orden_nodo(carga);
    else if (t.rfind(topico("DCMD", false) + "/", 0) == 0)
        orden_dispositivo(t, carga);
    else if (!ajustes.host_primario.empty() && t == std::string(kEspacio) + "/STATE/" + ajustes.host_primario)
        estado_host(carga);
}

void NodoSparkplug::rechazar(const std::string& metrica, const std::string& porque)
{
    std::lock_guard<std::mutex> l(mutex_ordenes);
    // A coil of -1 marks a refusal. It shares the list with accepted writes, so the scan's thread
    // gets both in the order they came.
    ordenes.push_back({-1, false, metrica, porque});
}

// A command's payload, or false with its refusal made: not Sparkplug B,
// or no metric in it.
bool NodoSparkplug::leer_orden(const char* tipo, const std::string& carga, Payload& p)
{
    if (!p.ParseFromString(carga)) {
        rechazar("", std::string(tipo) + " refused: its payload (" + std::to_string(carga.size())
                         + " bytes) is not a Sparkplug B payload");
        return false;
    }
    // An empty payload ends here and not above, since zero bytes parse as a message without
    // metrics.
    if (p.metrics_size() == 0) {
        rechazar("", std::string(tipo) + " refused: it holds no metric");
        return false;
    }
    return true;
}

void NodoSparkplug::orden_nodo(const std::string& carga)
{
    Payload p;
    if (!leer_orden("NCMD", carga, p))
        return;
    for (const Payload::Metric& x : p.metrics()) {
        // The alias counts only when no name is given, so a named metric is judged by its name
        // alone.
        const bool es_rebirth = x.name() == METRICA_REBIRTH
                                || (!x.has_name() && x.has_alias() && x.alias() == METRICA_ALIAS_REBIRTH);
        if (!es_rebirth) {
            rechazar(x.name(), "NCMD refused: '" + (x.has_name() ? x.name() : "alias " + std::to_string(x.alias()))
                                   + "' is not a node command (the node takes " + METRICA_REBIRTH + ")");
            continue;
        }
        if (x.value_case() != Payload::Metric::kBooleanValue) {
            rechazar(x.name(), std::string("NCMD refused: ") + METRICA_REBIRTH + " takes a Boolean");
            continue;
        }
        // Only a flag: atender_cola gives birth on its next turn, and several requests before that
        // make one birth. Not born, the node ignores the request, since its next birth is still
        // ahead.
        if (x.boolean_value() && nacido)
            renacer = true;
    }
}

void NodoSparkplug::orden_dispositivo(const std::string& t, const std::string& carga)
{
    if (t != topico("DCMD", true)) {
        // What follows DCMD/node/ in the topic is shown as the device: spBv1.0/g/DCMD/n/otro is
        // refused with 'otro'.
        rechazar("", "DCMD refused: no device '" + t.substr(topico("DCMD", false).size() + 1)
                         + "' on this node (its device is '" + ajustes.dispositivo + "')");
        return;
    }
    Payload p;
    if (!leer_orden("DCMD", carga, p))
        return;
    for (const Payload::Metric& x : p.metrics()) {
        // Each metric is judged by itself, so one message may hold both accepted writes and
        // refusals, and the first test that fails gives the reason. With neither name nor alias
        // the alias reads as 0, below the device's first, 100, and is refused as unknown.
        const int i = x.has_name() ? metricas_buscar(x.name()) : metricas_de_alias(x.alias());
        const std::string nombre = i >= 0 ? metricas_dispositivo()[i].nombre
                                          : x.has_name() ? x.name() : "alias " + std::to_string(x.alias());
        if (i < 0) {
            rechazar(nombre, "DCMD refused: the machine has no metric '" + nombre + "'");
        } else if (!ajustes.escritura) {
            rechazar(nombre, "DCMD refused: writes to '" + nombre + "' are off (start with --mqtt-write)");
        } else if (metricas_bobina(i) < 0) {
            rechazar(nombre, "DCMD refused: '" + nombre
                                 + "' is not an input line a host may write (sensor_calidad and the limit switches fc1-fc26)");
        } else if (x.value_case() != Payload::Metric::kBooleanValue) {
            rechazar(nombre, "DCMD refused: '" + nombre + "' takes a Boolean");
        } else {
            std::lock_guard<std::mutex> l(mutex_ordenes);
            ordenes.push_back({metricas_bobina(i), x.boolean_value(), nombre, ""});
        }
    }
}

void NodoSparkplug::estado_host(const std::string& carga)
{
    const std::string en_linea = valor_json(carga, "online");
    const std::string marca = valor_json(carga, "timestamp");
    if (en_linea != "true" && en_linea != "false")
        return;
    // An older statement than the last one heeded is dropped, so a late message cannot undo a
    // newer one; an equal time is accepted. Without a timestamp the text is empty and counts as 0,
    // which loses to any later mark already seen.
    const std::uint64_t cuando = std::strtoull(marca.c_str(), nullptr, 10);
    if (cuando < host_marca)
        return;
    host_marca = cuando;
    if (en_linea == "true") {
        host_en_linea = true;
        if (puede_nacer())
            nacer();
    } else if (nacido) {
        // The primary host is gone: the node dies, out of this callback.
        host_en_linea = false;
        morir_por_host = true;
    }
}
