#include "escritura.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <streambuf>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

std::string carpeta_de(const std::string& ruta)
{
    const size_t barra = ruta.rfind('/');
    return barra == std::string::npos ? std::string() : ruta.substr(0, barra + 1);
}

std::string carpeta_o_actual(const std::string& carpeta) { return carpeta.empty() ? "." : carpeta; }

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

// --- The temporaries a signal handler may remove: each place holds a folder
// (open, so that a later chdir or a long path does not matter) and a name.
// A place is claimed with a compare-and-swap, by its writer to free it or by
// the handler to remove its file, so that the two never both act on it.

enum : int { kLibre, kTomado, kVivo };
constexpr int kMaxTemporales = 64;

struct Temporal {
    std::atomic<int> estado{kLibre};
    int carpeta = -1;
    char nombre[NAME_MAX + 1] = {};
};
Temporal temporales[kMaxTemporales];

// -1 when there is no room or the folder cannot be held: the file is then
// written as before, only a signal would leave it behind.
int registrar(const std::string& ruta)
{
    const std::string carpeta = carpeta_de(ruta);
    const std::string nombre = ruta.substr(carpeta.size());
    if (nombre.size() > NAME_MAX)
        return -1;
    for (int i = 0; i < kMaxTemporales; ++i) {
        int libre = kLibre;
        if (!temporales[i].estado.compare_exchange_strong(libre, kTomado))
            continue;
        Temporal& t = temporales[i];
        t.carpeta = open(carpeta_o_actual(carpeta).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (t.carpeta < 0) {
            t.estado = kLibre;
            return -1;
        }
        std::memcpy(t.nombre, nombre.c_str(), nombre.size() + 1);
        t.estado = kVivo;
        return i;
    }
    return -1;
}

void olvidar(int i)
{
    if (i < 0)
        return;
    int vivo = kVivo;
    // Lost to a handler: the program is ending, the place stays its.
    if (!temporales[i].estado.compare_exchange_strong(vivo, kTomado))
        return;
    close(temporales[i].carpeta);
    temporales[i].carpeta = -1;
    temporales[i].estado = kLibre;
}

void al_recibir_senal(int senal)
{
    const int guardado = errno;
    escritura_quitar_temporales();
    errno = guardado;
    // SA_RESETHAND has put the default back: the signal, again, ends the program.
    raise(senal);
}

// ".NAME.tmp-PID-" and six letters or digits: the temporaries of a write to NAME.
bool es_temporal_de(const char* entrada, const std::string& prefijo, pid_t& pid)
{
    if (std::strncmp(entrada, prefijo.c_str(), prefijo.size()) != 0)
        return false;
    const char* p = entrada + prefijo.size();
    char* fin = nullptr;
    errno = 0;
    const long n = std::strtol(p, &fin, 10);
    if (fin == p || *p < '1' || *p > '9' || errno != 0 || n <= 0 || n > INT_MAX || *fin != '-')
        return false;
    for (int i = 1; i <= 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(fin[i])))
            return false;
    if (fin[7] != '\0')
        return false;
    pid = static_cast<pid_t>(n);
    return true;
}

// Removes what a dead process left beside destino: a temporary whose process
// is gone (kill answers ESRCH) and that no one holds locked. A live
// process's temporary, or one of this process, is left alone.
void quitar_abandonados(const std::string& destino)
{
    const std::string carpeta = carpeta_de(destino);
    const std::string prefijo = "." + destino.substr(carpeta.size()) + ".tmp-";
    const int dir = open(carpeta_o_actual(carpeta).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    DIR* lista = fdopendir(dir);
    if (!lista) {
        close(dir);
        return;
    }
    while (const dirent* e = readdir(lista)) {
        pid_t pid = 0;
        if (!es_temporal_de(e->d_name, prefijo, pid) || pid == getpid())
            continue;
        if (kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const int fd = openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dir, e->d_name, 0);
        close(fd);
    }
    closedir(lista);
}

// A new file named prefijo, the process's number and six random letters,
// made as open makes a file (0666 less the umask, or the folder's default
// ACL) and locked for as long as it is open; its name in nombre. -1 with
// errno set on failure.
int crear_temporal(const std::string& prefijo, std::string& nombre)
{
    static const char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device azar;
    const std::string propio = prefijo + "tmp-" + std::to_string(getpid()) + "-";
    for (int intento = 0; intento < 100; ++intento) {
        nombre = propio;
        for (int i = 0; i < 6; ++i)
            nombre += kLetras[azar() % (sizeof kLetras - 1)];
        const int fd = open(nombre.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Only another writer's clean-up takes this lock; it fails on a
            // file system without locks, which changes nothing.
            flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// What a write to ruta does: where, and to what kind of file.
struct Plan {
    std::string destino;
    bool existe = false;
    bool especial = false;  // written in place
    struct stat st {};
};

// The plan for ruta and every check that can be made without writing;
// 0 or the errno of what stands in the way.
int planear(const std::string& ruta, Plan& plan)
{
    if (ruta.empty())
        return ENOENT;
    if (ruta.back() == '/')
        return EISDIR;
    // A special file is opened as named, so that the links of /proc
    // (/dev/stdout, /proc/self/fd/1 on a pipe) lead where the system says.
    if (stat(ruta.c_str(), &plan.st) == 0 && !S_ISREG(plan.st.st_mode)) {
        if (S_ISDIR(plan.st.st_mode))
            return EISDIR;
        plan.destino = ruta;
        plan.existe = plan.especial = true;
        return access(ruta.c_str(), W_OK) == 0 ? 0 : errno;
    }
    plan.destino = ruta;
    if (!seguir_enlaces(plan.destino))
        return errno;
    plan.existe = stat(plan.destino.c_str(), &plan.st) == 0;
    if (plan.existe && S_ISDIR(plan.st.st_mode))
        return EISDIR;
    if (plan.existe && access(plan.destino.c_str(), W_OK) != 0)
        return errno;
    const std::string carpeta = carpeta_o_actual(carpeta_de(plan.destino));
    return access(carpeta.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

} // namespace

// --- A stream over a file descriptor

struct escritura_salida::Datos {
    explicit Datos(int fd) : destino(fd), flujo(&destino) {}
    Destino destino;
    std::ostream flujo;
};

escritura_salida::escritura_salida(int fd) : datos(new Datos(fd)) {}
escritura_salida::~escritura_salida() { delete datos; }
std::ostream& escritura_salida::flujo() { return datos->flujo; }
int escritura_salida::vaciar() { return datos->destino.terminar(); }

// --- A file written in steps

escritura_abierta::escritura_abierta() = default;
escritura_abierta::~escritura_abierta() { descartar(); }

int escritura_abierta::abrir(const std::string& ruta)
{
    descartar();
    Plan plan;
    if (const int codigo = planear(ruta, plan))
        return codigo;
    destino = plan.destino;
    if (plan.especial) {
        fd = open(destino.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return errno;
    } else {
        const std::string carpeta = carpeta_de(destino);
        quitar_abandonados(destino);
        fd = crear_temporal(
            (carpeta.empty() ? "./." : carpeta + ".") + destino.substr(carpeta.size()) + ".",
            temporal);
        if (fd < 0) {
            const int codigo = errno;
            temporal.clear();
            return codigo;
        }
        registro = registrar(temporal);
        // A file replaced keeps its permissions; a new one has what open gave it.
        if (plan.existe && fchmod(fd, plan.st.st_mode & 07777) != 0) {
            const int codigo = errno;
            descartar();
            return codigo;
        }
    }
    salida = new escritura_salida(fd);
    return 0;
}

std::ostream& escritura_abierta::flujo() { return salida->flujo(); }

bool escritura_abierta::en_sitio() const { return fd >= 0 && temporal.empty(); }

int escritura_abierta::vaciar()
{
    if (!salida)
        return EBADF;
    int codigo = salida->vaciar();
    if (codigo == 0 && !temporal.empty() && fsync(fd) != 0)
        codigo = errno;
    vaciado = codigo == 0;
    return codigo;
}

int escritura_abierta::terminar()
{
    int codigo = vaciado ? 0 : vaciar();
    if (fd >= 0 && close(fd) != 0 && codigo == 0)
        codigo = errno;
    fd = -1;
    if (codigo == 0 && !temporal.empty() && rename(temporal.c_str(), destino.c_str()) != 0)
        codigo = errno;
    if (codigo != 0) {
        descartar();
        return codigo;
    }
    if (!temporal.empty()) {
        olvidar(registro);
        registro = -1;
        temporal.clear();
        // The rename itself on the disk; the file is whole either way.
        const int dir = open(carpeta_o_actual(carpeta_de(destino)).c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    delete salida;
    salida = nullptr;
    vaciado = false;
    return 0;
}

void escritura_abierta::descartar()
{
    delete salida;
    salida = nullptr;
    if (fd >= 0)
        close(fd);
    fd = -1;
    if (!temporal.empty())
        unlink(temporal.c_str());
    olvidar(registro);
    registro = -1;
    temporal.clear();
    vaciado = false;
}

// --- Signals

void escritura_quitar_temporales()
{
    for (Temporal& t : temporales) {
        int vivo = kVivo;
        if (t.estado.compare_exchange_strong(vivo, kTomado))
            unlinkat(t.carpeta, t.nombre, 0);
    }
}

void escritura_senales_limpian()
{
    struct sigaction accion = {};
    accion.sa_handler = al_recibir_senal;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int senal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(senal, &accion, nullptr);
}

// --- Checks and places

int escritura_comprobar(const std::string& ruta)
{
    Plan plan;
    return planear(ruta, plan);
}

int escritura_lugar_de(const std::string& ruta, escritura_lugar& lugar)
{
    lugar = escritura_lugar();
    struct stat st;
    if (stat(ruta.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return errno;
        std::string destino = ruta;
        if (!seguir_enlaces(destino))
            return errno;
        const std::string carpeta = carpeta_de(destino);
        if (stat(carpeta_o_actual(carpeta).c_str(), &st) != 0)
            return errno;
        lugar.nombre = destino.substr(carpeta.size());
    }
    lugar.dispositivo = st.st_dev;
    lugar.nodo = st.st_ino;
    return 0;
}

int escritura_lugar_fd(int fd, escritura_lugar& lugar)
{
    lugar = escritura_lugar();
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    lugar.dispositivo = st.st_dev;
    lugar.nodo = st.st_ino;
    return 0;
}

// --- The whole file at once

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

    escritura_abierta fichero;
    int codigo = fichero.abrir(ruta);
    if (codigo == 0) {
        contenido(fichero.flujo());
        codigo = fichero.terminar();
    }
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
