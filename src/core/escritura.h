#ifndef ESCRITURA_H
#define ESCRITURA_H

// Files written in one piece, the way careful tools write them: the contents
// go to a temporary file beside the target, are flushed to the disk, and the
// temporary file is renamed over the target. On any failure the target is as
// it was and nothing is left beside it. A symbolic link is followed (the file
// it names is replaced, the link stays); a special file such as /dev/null or a
// terminal is written in place; a file the user may not write is refused; a
// file replaced keeps its permissions, a new one gets 0666 less the umask.
//
// On failure, error (when given) gets one sentence naming the file and the
// reason: "cannot write out/run.vcd: No such file or directory."
//
// The temporary file is ".NAME.tmp-PID-XXXXXX" beside NAME, and locked
// (flock) while its process writes it. A process killed before its rename
// leaves one behind; the next write to the same NAME removes those of a
// process that no longer exists and that no one holds locked, never those
// of a process alive. A signal is handled further below.

#include <functional>
#include <iosfwd>
#include <string>

// The contents, written by the caller into the stream given. The stream
// writes through to the temporary file in large pieces, so contents of any
// size need no copy in memory; a failed write is found and reported by the
// writer, whatever the caller does with the stream's state.
typedef std::function<void(std::ostream&)> escritura_contenido;

bool escritura_fichero(const std::string& ruta, const escritura_contenido& contenido,
                       std::string* error);
bool escritura_fichero(const std::string& ruta, const std::string& contenido, std::string* error);

// The same writer in steps, for contents that stream while something else
// runs (a trace written scan by scan) and for several files that succeed or
// fail together. The calls that can fail return 0 or the errno of the
// failure.
//
//     escritura_abierta vcd;
//     if (int e = vcd.abrir(ruta)) ...   // checked; temporary file made
//     ... write vcd.flujo() ...
//     if (int e = vcd.vaciar()) ...      // all of it on the disk
//     vcd.terminar();                    // renamed over the target
//
// Destroyed before terminar, it leaves the target as it was and nothing
// beside it (a special file, written in place, keeps what was written).
class escritura_salida;
class escritura_abierta {
public:
    escritura_abierta();
    ~escritura_abierta();
    escritura_abierta(const escritura_abierta&) = delete;
    escritura_abierta& operator=(const escritura_abierta&) = delete;

    int abrir(const std::string& ruta);
    // Valid between abrir and terminar.
    std::ostream& flujo();
    // Whether abrir opened a special file to write in place.
    bool en_sitio() const;
    int vaciar();
    int terminar();
    void descartar();

private:
    int fd = -1;
    std::string destino, temporal;  // temporal empty for a special file
    int registro = -1;              // its place in the signal handler's registry
    escritura_salida* salida = nullptr;
    bool vaciado = false;
};

// Signals. Every temporary file not yet renamed or removed is kept in a
// registry that a signal handler may walk: escritura_quitar_temporales
// removes them all and is async-signal-safe, for a handler of the program's
// own. escritura_senales_limpian installs one for SIGTERM, SIGINT and SIGHUP
// in a program with no event loop to end through: it removes the
// temporaries, then the signal ends the program as its default would, with
// its status.
void escritura_quitar_temporales();
void escritura_senales_limpian();

// Whether a file could be written there, without writing or making anything:
// the checks abrir makes first. 0 or the errno of what stands in the way.
int escritura_comprobar(const std::string& ruta);

// Where a path leads once its links are followed: the device and inode of
// the file, or of its folder with its own name for a file not made yet.
// Two paths with the same place name the same file. 0 or the errno.
struct escritura_lugar {
    unsigned long long dispositivo = 0, nodo = 0;
    std::string nombre;  // empty for a file that exists
    bool operator==(const escritura_lugar& o) const
    {
        return dispositivo == o.dispositivo && nodo == o.nodo && nombre == o.nombre;
    }
};
int escritura_lugar_de(const std::string& ruta, escritura_lugar& lugar);
// The place of an open file descriptor's file (standard input or output).
int escritura_lugar_fd(int fd, escritura_lugar& lugar);

// A stream over a file descriptor already open (standard output) that keeps
// the first write error, whatever the writer does with the stream's state.
class escritura_salida {
public:
    explicit escritura_salida(int fd);
    ~escritura_salida();
    escritura_salida(const escritura_salida&) = delete;
    escritura_salida& operator=(const escritura_salida&) = delete;

    std::ostream& flujo();
    // Writes what is buffered; 0, or the errno of the first failure.
    int vaciar();

private:
    struct Datos;
    Datos* datos;
};

#endif
