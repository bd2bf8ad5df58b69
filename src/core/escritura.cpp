#include "escritura.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ostream>
#include <random>
#include <streambuf>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes all of it; 0, or the errno of the failure.
int escribir_todo(int fd, const char* datos, size_t largo)
{
    for (size_t hecho = 0; hecho < largo;) {
        const ssize_t n = write(fd, datos + hecho, largo - hecho);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        hecho += static_cast<size_t>(n);
    }
    return 0;
}

// A stream buffer over a file descriptor that keeps the first write error.
class Destino final : public std::streambuf {
public:
    explicit Destino(int fd) : fd(fd), bufer(1 << 16)
    {
        setp(bufer.data(), bufer.data() + bufer.size());
    }

    // Writes what is buffered; 0, or the errno of the first failure.
    int terminar()
    {
        descargar();
        return codigo;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!descargar())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return descargar() ? 0 : -1; }

private:
    bool descargar()
    {
        if (codigo == 0)
            codigo = escribir_todo(fd, pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(bufer.data(), bufer.data() + bufer.size());
        return codigo == 0;
    }

    int fd;
    std::vector<char> bufer;
    int codigo = 0;
};

// The contents into fd; 0, or the errno of the failure.
int volcar(int fd, const escritura_contenido& contenido)
{
    Destino destino(fd);
    std::ostream salida(&destino);
    contenido(salida);
    return destino.terminar();
}

std::string carpeta_de(const std::string& ruta)
{
    const size_t barra = ruta.rfind('/');
    return barra == std::string::npos ? std::string() : ruta.substr(0, barra + 1);
}

// The file a path names once its symbolic links are followed, even where the
// last one names a file not made yet; false with errno set (ELOOP past the
// system's limit of links).
bool seguir_enlaces(std::string& ruta)
{
    for (int saltos = 0;; ++saltos) {
        struct stat st;
        if (lstat(ruta.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (saltos == 40) {
            errno = ELOOP;
            return false;
        }
        std::vector<char> destino(PATH_MAX + 1);
        const ssize_t n = readlink(ruta.c_str(), destino.data(), destino.size() - 1);
        if (n < 0)
            return false;
        const std::string apunta(destino.data(), static_cast<size_t>(n));
        ruta = apunta[0] == '/' ? apunta : carpeta_de(ruta) + apunta;
    }
}

// Into a special file, in place: there is nothing to rename over it.
int escribir_en_sitio(const std::string& ruta, const escritura_contenido& contenido)
{
    const int fd = open(ruta.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int codigo = volcar(fd, contenido);
    if (close(fd) != 0 && codigo == 0)
        return errno;
    return codigo;
}

// A new file named prefijo and six random letters, made as open makes a
// file (0666 less the umask, or the folder's default ACL); its name in
// nombre. -1 with errno set on failure.
int crear_temporal(const std::string& prefijo, std::string& nombre)
{
    static const char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device azar;
    for (int intento = 0; intento < 100; ++intento) {
        nombre = prefijo;
        for (int i = 0; i < 6; ++i)
            nombre += kLetras[azar() % (sizeof kLetras - 1)];
        const int fd = open(nombre.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Through a temporary file beside the target, renamed over it once complete.
int escribir_y_renombrar(const std::string& ruta, const escritura_contenido& contenido,
                         const struct stat* previo)
{
    const std::string carpeta = carpeta_de(ruta);
    std::string temporal;
    const int fd = crear_temporal(
        (carpeta.empty() ? "./." : carpeta + ".") + ruta.substr(carpeta.size()) + ".", temporal);
    if (fd < 0)
        return errno;

    // A file replaced keeps its permissions; a new one has what open gave it.
    int codigo = previo && fchmod(fd, previo->st_mode & 07777) != 0 ? errno : 0;
    if (codigo == 0)
        codigo = volcar(fd, contenido);
    if (codigo == 0 && fsync(fd) != 0)
        codigo = errno;
    if (close(fd) != 0 && codigo == 0)
        codigo = errno;
    if (codigo == 0 && rename(temporal.c_str(), ruta.c_str()) != 0)
        codigo = errno;
    if (codigo != 0) {
        unlink(temporal.c_str());
        return codigo;
    }
    // The rename itself on the disk; the file is whole either way.
    const int dir =
        open(carpeta.empty() ? "." : carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return 0;
}

} // namespace

bool escritura_fichero(const std::string& ruta, const escritura_contenido& contenido,
                       std::string* error)
{
    auto fallo = [&](const std::string& motivo) {
        if (error)
            *error = "cannot write " + (ruta.empty() ? std::string("an empty file name") : ruta) +
                     ": " + motivo + ".";
        return false;
    };
    if (ruta.empty())
        return fallo("no file name given");
    if (ruta.back() == '/')
        return fallo("it names a folder");

    std::string destino = ruta;
    if (!seguir_enlaces(destino))
        return fallo(std::strerror(errno));
    struct stat st;
    const bool existe = stat(destino.c_str(), &st) == 0;
    int codigo;
    if (existe && S_ISDIR(st.st_mode))
        codigo = EISDIR;
    else if (existe && !S_ISREG(st.st_mode))
        codigo = escribir_en_sitio(destino, contenido);
    else if (existe && access(destino.c_str(), W_OK) != 0)
        codigo = errno;
    else
        codigo = escribir_y_renombrar(destino, contenido, existe ? &st : nullptr);
    return codigo == 0 || fallo(std::strerror(codigo));
}

bool escritura_fichero(const std::string& ruta, const std::string& contenido, std::string* error)
{
    return escritura_fichero(
        ruta,
        [&contenido](std::ostream& s) {
            s.write(contenido.data(), static_cast<std::streamsize>(contenido.size()));
        },
        error);
}
