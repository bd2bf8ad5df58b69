/*
 * Writes a running recording to disk from a thread of its own, and makes a scenario of such a file
 * afterwards. The scan's side touches pendiente and ultimo under cerrojo; the writer takes both at
 * once, then works on its own copy with the lock released. The two halves meet in the mark line:
 * statements count in recovery only when a whole mark follows them.
 */
#include "diario_grabacion.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "escenario.h"

namespace {

const char kMarca[] = "# escaneo ";

} // namespace

DiarioGrabacion::DiarioGrabacion(std::string ruta, std::string cabecera)
    : ruta_(std::move(ruta)), pendiente(std::move(cabecera))
{
    escritor = std::thread([this] { escribir(); });
}

DiarioGrabacion::~DiarioGrabacion()
{
    {
        // Set under the lock, so that the writer cannot test the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard<std::mutex> l(cerrojo);
        terminar = true;
    }
    despertar.notify_one();
    escritor.join();
}

void DiarioGrabacion::anadir(const std::string& lineas)
{
    std::lock_guard<std::mutex> l(cerrojo);
    pendiente += lineas;
}

void DiarioGrabacion::escaneo(long long k)
{
    std::lock_guard<std::mutex> l(cerrojo);
    // Only the newest number is kept: scans 11, 12 and 13 within one period leave one mark, 13.
    ultimo = k;
}

std::string DiarioGrabacion::error() const
{
    std::lock_guard<std::mutex> l(cerrojo);
    return error_;
}

bool DiarioGrabacion::volcar(int fd, const std::string& texto)
{
    std::size_t hecho = 0;
    while (hecho < texto.size()) {
        const ssize_t n = ::write(fd, texto.data() + hecho, texto.size() - hecho);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        hecho += std::size_t(n);
    }
    // EINVAL means that the descriptor cannot be synchronised, as with a pipe, and the write
    // itself went through.
    return ::fdatasync(fd) == 0 || errno == EINVAL;
}

// The writer's thread: the folder and the file first, then every period what
// the scan handed over, with the mark of the last scan after it. After a
// failure it goes on taking what the scan hands over, so that nothing piles
// up, and writes nothing more.
void DiarioGrabacion::escribir()
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(ruta_).parent_path(), ec);
    int fd = ::open(ruta_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // Takes cerrojo, which is not recursive, so it must be called with the lock released. With fd
    // at -1 the later passes still empty pendiente but skip the write.
    const auto fallar = [this, &fd](int numero) {
        std::lock_guard<std::mutex> l(cerrojo);
        error_ = std::strerror(numero);
        fallo_.store(true, std::memory_order_relaxed);
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    };
    if (fd < 0)
        fallar(errno);
    long long escrito = -1;
    std::unique_lock<std::mutex> l(cerrojo);
    for (;;) {
        despertar.wait_for(l, std::chrono::milliseconds(kPeriodoMs), [this] { return terminar; });
        std::string texto;
        texto.swap(pendiente);
        const long long k = ultimo;
        // Read under the same lock as the batch, so what was added before the stop is in the last
        // one written.
        const bool fin = terminar;
        l.unlock();
        // An idle period writes nothing. While ultimo is still -1 the header goes out without a
        // mark.
        if (k != escrito || !texto.empty()) {
            if (k >= 0)
                texto += kMarca + std::to_string(k) + "\n";
            escrito = k;
            if (fd >= 0 && !volcar(fd, texto))
                fallar(errno ? errno : EIO);
        }
        if (fin)
            break;
        l.lock();
    }
    if (fd >= 0 && ::close(fd) != 0)
        fallar(errno);
}

bool diario_recuperar(const std::string& texto, std::string& escenario, long long& ultimo)
{
    ultimo = -1;
    std::size_t hasta = 0;  // the text up to the last mark
    std::string sentencias;
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t fin = texto.find('\n', i);
        if (fin == std::string::npos)
            break;  // a line cut short
        const std::string linea = texto.substr(i, fin - i);
        i = fin + 1;
        if (linea.compare(0, sizeof kMarca - 1, kMarca) == 0) {
            char* resto = nullptr;
            const long long k = std::strtoll(linea.c_str() + sizeof kMarca - 1, &resto, 10);
            if (resto && *resto == '\0' && k >= 0) {
                ultimo = k;
                // With A, mark 5, B and then a mark cut short, hasta stays after A: B is dropped
                // and the scenario ends at 5.
                hasta = sentencias.size();
            }
            continue;
        }
        sentencias += linea + "\n";
    }
    if (ultimo < 0)
        return false;
    escenario = sentencias.substr(0, hasta) + escenario_texto_fin(ultimo) + "\n";
    return true;
}
