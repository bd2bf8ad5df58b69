#include "servidor_modbus.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Reloj = std::chrono::steady_clock;

// MBAP header: transaction (2), protocol (2, always 0), length (2: the unit
// identifier and the PDU that follow), unit identifier (1).
constexpr int kCabecera = 7;
constexpr int kMaxLongitudMbap = 1 + MODBUS_MAX_PDU_LENGTH;

constexpr uint8_t kLeerBobinas = 0x01;
constexpr uint8_t kLeerEntradas = 0x02;
constexpr uint8_t kLeerRegistrosEntrada = 0x04;
constexpr uint8_t kEscribirBobina = 0x05;
constexpr uint8_t kEscribirBobinas = 0x0F;

// What accept() fails with when the process or the system has no descriptor
// for a new socket: the connection stays in the backlog, so the listening
// socket stays readable, and trying again at once would only spin.
bool sin_descriptores(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

int palabra(const uint8_t* p)
{
    return (p[0] << 8) | p[1];
}

void sin_bloqueo(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The peer's address and port, an IPv4 one mapped into IPv6 as IPv4.
void direccion_de(int fd, std::string& direccion, int& puerto)
{
    sockaddr_storage otro{};
    socklen_t largo = sizeof otro;
    char texto[INET6_ADDRSTRLEN] = "?";
    puerto = 0;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&otro), &largo) == 0) {
        if (otro.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&otro);
            if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr))
                inet_ntop(AF_INET, v6->sin6_addr.s6_addr + 12, texto, sizeof texto);
            else
                inet_ntop(AF_INET6, &v6->sin6_addr, texto, sizeof texto);
            puerto = ntohs(v6->sin6_port);
        } else if (otro.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&otro);
            inet_ntop(AF_INET, &v4->sin_addr, texto, sizeof texto);
            puerto = ntohs(v4->sin_port);
        }
    }
    direccion = texto;
}

} // namespace

struct ServidorModbus::Cliente
{
    int fd;
    std::string direccion; // as getpeername gives it
    int puerto = 0;
    Reloj::time_point ultima;  // connected, or its last whole request answered
    Reloj::time_point empezada; // the first byte of the request it is sending (llenos > 0)
    int llenos = 0;
    // Room for one whole frame and most of the next.
    uint8_t datos[2 * MODBUS_TCP_MAX_ADU_LENGTH];
};

ServidorModbus::ServidorModbus(const Ajustes& a) : ajustes(a) {}

ServidorModbus::~ServidorModbus()
{
    detener();
}

std::string ServidorModbus::donde() const
{
    const bool v6 = ajustes.direccion.find(':') != std::string::npos;
    const std::string nodo = v6 ? "[" + ajustes.direccion + "]" : ajustes.direccion;
    return nodo + ":" + std::to_string(escucha >= 0 ? puerto_real : ajustes.puerto);
}

bool ServidorModbus::iniciar(std::string& error)
{
    const std::string aqui = donde();
    // libmodbus reports an unknown address as a refused connection; look it
    // up first to say what is wrong.
    addrinfo pistas{};
    pistas.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    pistas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const std::string servicio = std::to_string(ajustes.puerto);
    const int gai = getaddrinfo(ajustes.direccion.c_str(), servicio.c_str(), &pistas, &lista);
    if (gai != 0) {
        error = "cannot listen for Modbus TCP on " + aqui + ": " + gai_strerror(gai);
        return false;
    }
    freeaddrinfo(lista);

    contexto = modbus_new_tcp_pi(ajustes.direccion.c_str(), servicio.c_str());
    if (contexto)
        escucha = modbus_tcp_pi_listen(contexto, 2 * ajustes.max_clientes);
    if (escucha < 0) {
        const int causa = errno;
        error = "cannot listen for Modbus TCP on " + aqui + ": " + std::strerror(causa);
        if (causa == EACCES && ajustes.puerto < 1024)
            error += " (ports below 1024 need privileges; try 1502)";
        detener();
        return false;
    }
    sin_bloqueo(escucha);
    sockaddr_storage local{};
    socklen_t largo = sizeof local;
    getsockname(escucha, reinterpret_cast<sockaddr*>(&local), &largo);
    puerto_real = ntohs(local.ss_family == AF_INET6
                            ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                            : reinterpret_cast<sockaddr_in*>(&local)->sin_port);

    mapa = modbus_mapping_new_start_address(0, MAPA_BOBINAS_EXTENSION, 0, MAPA_ENTRADAS_EXTENSION,
                                            0, 0, 0, MAPA_REGISTROS_EXTENSION);
    eco = modbus_mapping_new_start_address(0, MAPA_BOBINAS_EXTENSION, 0, 0, 0, 0, 0, 0);
    despertador = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!mapa || !eco || despertador < 0) {
        error = "cannot start the Modbus TCP server on " + aqui + ": " + std::strerror(errno);
        detener();
        return false;
    }
    refrescar_mapa();
    hilo = std::thread(&ServidorModbus::servir, this);
    return true;
}

void ServidorModbus::detener()
{
    if (hilo.joinable()) {
        const uint64_t uno = 1;
        if (write(despertador, &uno, sizeof uno) < 0) {
            // An eventfd write only fails on counter overflow, and then the
            // thread is awake already.
        }
        hilo.join();
    }
    if (despertador >= 0)
        close(despertador);
    if (escucha >= 0)
        close(escucha);
    despertador = escucha = -1;
    if (contexto) {
        modbus_set_socket(contexto, -1);
        modbus_free(contexto);
    }
    contexto = nullptr;
    modbus_mapping_free(mapa);
    modbus_mapping_free(eco);
    mapa = eco = nullptr;
}

void ServidorModbus::publicar(const InstantaneaModbus& nueva)
{
    std::lock_guard<std::mutex> cerrojo(mutex_foto);
    foto = nueva;
    generacion.fetch_add(1);
}

std::vector<ServidorModbus::Escritura> ServidorModbus::tomar_escrituras()
{
    std::vector<Escritura> llegadas;
    std::lock_guard<std::mutex> cerrojo(mutex_cola);
    llegadas.swap(cola);
    bobinas_en_cola = 0;
    return llegadas;
}

std::size_t ServidorModbus::bobinas(const std::vector<Escritura>& escrituras)
{
    std::size_t n = 0;
    for (const Escritura& e : escrituras)
        n += std::size_t(e.cuantas);
    return n;
}

void ServidorModbus::avisar(const std::string& texto)
{
    std::fprintf(stderr, "ziral: %s\n", texto.c_str());
    std::lock_guard<std::mutex> cerrojo(mutex_aviso);
    avisos += avisos.empty() ? texto : "\n" + texto;
    con_aviso = true;
}

std::string ServidorModbus::aviso()
{
    if (!con_aviso.load(std::memory_order_relaxed))
        return {};
    std::lock_guard<std::mutex> cerrojo(mutex_aviso);
    con_aviso = false;
    std::string texto;
    texto.swap(avisos);
    return texto;
}

void ServidorModbus::refrescar_mapa()
{
    const uint64_t g = generacion.load();
    if (g == generacion_mapa)
        return;
    std::lock_guard<std::mutex> cerrojo(mutex_foto);
    std::copy(std::begin(foto.bobinas), std::end(foto.bobinas), mapa->tab_bits);
    std::copy(std::begin(foto.entradas), std::end(foto.entradas), mapa->tab_input_bits);
    std::copy(std::begin(foto.registros), std::end(foto.registros), mapa->tab_input_registers);
    std::copy(std::begin(foto.alarmas_activas), std::end(foto.alarmas_activas),
              mapa->tab_input_bits + MAPA_ALARMAS_ACTIVAS);
    std::copy(std::begin(foto.alarmas_sin_reconocer), std::end(foto.alarmas_sin_reconocer),
              mapa->tab_input_bits + MAPA_ALARMAS_SIN_RECONOCER);
    mapa->tab_input_registers[MAPA_REGISTRO_ALARMAS] = foto.alarmas_num_sin_reconocer;
    std::copy(std::begin(foto.actuadores), std::end(foto.actuadores), mapa->tab_bits + MAPA_EXTERNO);
    std::copy(std::begin(foto.sensores), std::end(foto.sensores),
              mapa->tab_input_bits + MAPA_EXTERNO);
    escritura_permitida = foto.escritura_permitida;
    controlador_externo = foto.controlador_externo;
    generacion_mapa = g;
}

// --- The server's thread: one poll over the wake-up, the listening socket and
// every client; all sockets non-blocking, so a slow or silent client costs
// only its own turn.

void ServidorModbus::servir()
{
    std::vector<Cliente*> clientes;
    std::vector<pollfd> fds;
    const auto silencio = std::chrono::milliseconds(ajustes.silencio_max_ms);
    const auto trama = std::chrono::milliseconds(ajustes.trama_max_ms);

    // When the client is to be dropped unless it does better: no whole
    // request for too long, or one begun and not finished in time.
    auto plazo_de = [&](const Cliente& c) {
        const auto callado = c.ultima + silencio;
        return c.llenos > 0 ? std::min(callado, c.empezada + trama) : callado;
    };

    // Serves the clients whose sockets poll marked (from fds[desde] on,
    // in the order of `clientes`), drops those that closed, failed or are
    // past their deadline.
    auto atender_clientes = [&](std::size_t desde) {
        std::vector<Cliente*> siguen;
        for (std::size_t i = 0; i < clientes.size(); ++i) {
            Cliente* c = clientes[i];
            const bool sigue =
                (!fds[desde + i].revents || leer(*c)) && Reloj::now() < plazo_de(*c);
            if (sigue) {
                siguen.push_back(c);
            } else {
                close(c->fd);
                delete c;
            }
        }
        clientes.swap(siguen);
        n_clientes = int(clientes.size());
    };

    // Out of descriptors: the listening socket is not polled until `reanudar`,
    // and the server is at its limit until the clients that waited meanwhile
    // have all been taken.
    bool al_limite = false;
    auto reanudar = Reloj::time_point::min();
    const auto pausa = std::chrono::milliseconds(ajustes.pausa_sin_descriptores_ms);

    for (;;) {
        const bool escuchar = !al_limite || Reloj::now() >= reanudar;
        fds.clear();
        fds.push_back({despertador, POLLIN, 0});
        fds.push_back({escuchar ? escucha : -1, POLLIN, 0});
        // At the limit and listening again: look again after a pause even if
        // nobody connects, since the last clients may all have been taken.
        auto plazo = !escuchar ? reanudar
                     : al_limite ? Reloj::now() + pausa
                                 : Reloj::time_point::max();
        for (Cliente* c : clientes) {
            fds.push_back({c->fd, POLLIN, 0});
            plazo = std::min(plazo, plazo_de(*c));
        }
        int espera = -1;
        if (plazo != Reloj::time_point::max()) {
            const auto falta = std::chrono::ceil<std::chrono::milliseconds>(plazo - Reloj::now());
            espera = int(std::max<std::chrono::milliseconds::rep>(0, falta.count()));
        }
        if (poll(fds.data(), fds.size(), espera) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        atender_clientes(2);

        if (al_limite && escuchar && !fds[1].revents) {
            // Nobody waits: accept() said EMFILE without knowing that the
            // queue was empty. A descriptor to spare means new clients are
            // taken again.
            const int libre = fcntl(despertador, F_DUPFD_CLOEXEC, 0);
            if (libre >= 0) {
                close(libre);
                al_limite = false;
                avisar("Modbus TCP server on " + donde() + ": accepting new connections again");
            }
        }
        if (!fds[1].revents)
            continue;
        for (;;) {
            const int fd = accept4(escucha, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                const int causa = errno;
                if (sin_descriptores(causa)) {
                    if (!al_limite)
                        avisar("Modbus TCP server on " + donde() + ": no file descriptor for a "
                               "new connection (" + std::strerror(causa) + "); new clients wait "
                               "until one is free");
                    al_limite = true;
                    reanudar = Reloj::now() + pausa;
                } else if (al_limite) {
                    // Every client that waited has been taken.
                    al_limite = false;
                    avisar("Modbus TCP server on " + donde() + ": accepting new connections again");
                }
                break;
            }
            if (int(clientes.size()) >= ajustes.max_clientes) {
                // Clients that hung up since the poll are no longer counted.
                fds.clear();
                for (Cliente* c : clientes)
                    fds.push_back({c->fd, POLLIN, 0});
                poll(fds.data(), fds.size(), 0);
                atender_clientes(0);
            }
            if (int(clientes.size()) >= ajustes.max_clientes) {
                close(fd);
                ++n_rechazados;
                continue;
            }
            const int si = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &si, sizeof si);
            auto* c = new Cliente;
            c->fd = fd;
            direccion_de(fd, c->direccion, c->puerto);
            c->ultima = Reloj::now();
            clientes.push_back(c);
        }
        n_clientes = int(clientes.size());
    }
    for (Cliente* c : clientes) {
        close(c->fd);
        delete c;
    }
    n_clientes = 0;
}

// Reads what the socket holds, a few reads at most so that the others get
// their turn, and answers every whole frame in it. False when the client is
// to be dropped: it closed, failed, sent a header that is not Modbus TCP
// (the stream cannot be trusted after it), or does not read its answers.
bool ServidorModbus::leer(Cliente& c)
{
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        const ssize_t n =
            recv(c.fd, c.datos + c.llenos, sizeof c.datos - std::size_t(c.llenos), 0);
        if (n == 0)
            return false;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        const auto ahora = Reloj::now();
        if (c.llenos == 0)
            c.empezada = ahora;
        c.llenos += int(n);

        int inicio = 0;
        while (c.llenos - inicio >= kCabecera) {
            const uint8_t* adu = c.datos + inicio;
            const int longitud = palabra(adu + 4);
            if (palabra(adu + 2) != 0 || longitud < 2 || longitud > kMaxLongitudMbap)
                return false;
            const int total = 6 + longitud;
            if (c.llenos - inicio < total)
                break;
            if (!atender(c, adu, total))
                return false;
            inicio += total;
            // What follows it came in this read.
            c.ultima = c.empezada = ahora;
        }
        std::memmove(c.datos, c.datos + inicio, std::size_t(c.llenos - inicio));
        c.llenos -= inicio;
    }
    return true;
}

bool ServidorModbus::excepcion(const uint8_t* adu, int codigo)
{
    uint8_t cabecera[kCabecera + 1];
    std::memcpy(cabecera, adu, sizeof cabecera);
    cabecera[kCabecera] &= 0x7F;
    return modbus_reply_exception(contexto, cabecera, unsigned(codigo)) > 0;
}

// One whole frame. Every unit identifier is answered. The checks go in the
// order the protocol gives: the function (01), the shape of the request
// (03), the addresses (02).
bool ServidorModbus::atender(Cliente& c, const uint8_t* adu, int total)
{
    ++n_peticiones;
    modbus_set_socket(contexto, c.fd);
    refrescar_mapa();
    const uint8_t* pdu = adu + kCabecera;
    const int largo = total - kCabecera;
    const uint8_t funcion = pdu[0];
    // The program is still starting: the store has no snapshot to show yet.
    if (generacion_mapa == 0)
        return excepcion(adu, MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY);

    switch (funcion) {
    case kLeerBobinas:
    case kLeerEntradas:
    case kLeerRegistrosEntrada: {
        if (largo != 5)
            return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        const int direccion = palabra(pdu + 1);
        const int cantidad = palabra(pdu + 3);
        const int limite =
            funcion == kLeerRegistrosEntrada ? MODBUS_MAX_READ_REGISTERS : MODBUS_MAX_READ_BITS;
        const int tabla = funcion == kLeerBobinas    ? MAPA_BOBINAS
                          : funcion == kLeerEntradas ? MAPA_ENTRADAS
                                                     : MAPA_REGISTROS;
        if (cantidad < 1 || cantidad > limite)
            return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        if (!mapa_lectura_valida(funcion, tabla, direccion, cantidad))
            return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        return modbus_reply(contexto, adu, total, mapa) > 0;
    }
    case kEscribirBobina:
    case kEscribirBobinas: {
        // The sensors' coils take writes while the panel's rules allow them
        // (never with an external controller: the plant owns them); the
        // actuators' block only with an external controller.
        const int direccion = largo >= 5 ? palabra(pdu + 1) : 0;
        const bool a_actuadores = direccion >= MAPA_EXTERNO && direccion < MAPA_BOBINAS_EXTENSION;
        if (a_actuadores ? !controlador_externo : (!escritura_permitida || controlador_externo))
            return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
        const int inicio = a_actuadores ? MAPA_EXTERNO : 0;
        const int fin = a_actuadores ? MAPA_BOBINAS_EXTENSION : MAPA_BOBINAS;
        Escritura nueva{direccion, 1, 0, c.direccion, c.puerto};
        if (funcion == kEscribirBobina) {
            const int valor = largo >= 5 ? palabra(pdu + 3) : -1;
            if (largo != 5 || (valor != 0xFF00 && valor != 0x0000))
                return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
            if (direccion < inicio || direccion >= fin)
                return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
            nueva.valores = valor == 0xFF00 ? 1u : 0u;
        } else {
            if (largo < 6)
                return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
            const int cantidad = palabra(pdu + 3);
            const int octetos = pdu[5];
            if (cantidad < 1 || cantidad > MODBUS_MAX_WRITE_BITS || octetos != (cantidad + 7) / 8
                || largo != 6 + octetos)
                return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
            if (direccion < inicio || direccion + cantidad > fin)
                return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
            nueva.cuantas = cantidad;
            for (int i = 0; i < cantidad; ++i)
                nueva.valores |= std::uint32_t((pdu[6 + i / 8] >> (i % 8)) & 1) << i;
        }
        bool llena;
        {
            std::lock_guard<std::mutex> cerrojo(mutex_cola);
            llena = bobinas_en_cola + std::size_t(nueva.cuantas) > ajustes.max_escrituras;
            if (!llena) {
                cola.push_back(nueva);
                bobinas_en_cola += std::size_t(nueva.cuantas);
            }
        }
        if (llena)
            return excepcion(adu, MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY);
        return modbus_reply(contexto, adu, total, eco) > 0;
    }
    default:
        return excepcion(adu, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    }
}
