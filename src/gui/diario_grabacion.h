#ifndef DIARIO_GRABACION_H
#define DIARIO_GRABACION_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A recording in progress, on disk as it goes: the scan hands over the lines
// of the statements whose scan has run and the number of the last scan run;
// a thread of its own appends them to the file every kPeriodoMs, with a
// comment line "# escaneo N" after them, and flushes it to the disk. The
// scan only appends to a string under a lock the writer holds for a swap,
// never while it writes, so it never waits for the disk. A crash loses at
// most the last period.
//
// The file is a scenario less its end line; diario_recuperar() makes the
// scenario of it.
class DiarioGrabacion
{
public:
    static constexpr int kPeriodoMs = 500;

    // Starts the writer, which makes the folder and the file (replacing one
    // there was) and writes `cabecera` first.
    DiarioGrabacion(std::string ruta, std::string cabecera);
    // Writes what is pending and stops the writer; the file stays.
    ~DiarioGrabacion();

    // For the scan: lines to append (each ending in '\n'), and the last scan
    // run, which they are all at or before.
    void anadir(const std::string& lineas);
    void escaneo(long long k);

    // What went wrong writing, once: empty while all is well. Read on the
    // scan's thread, cheaply.
    bool fallo() const { return fallo_.load(std::memory_order_relaxed); }
    std::string error() const;

    const std::string& ruta() const { return ruta_; }

    DiarioGrabacion(const DiarioGrabacion&) = delete;
    DiarioGrabacion& operator=(const DiarioGrabacion&) = delete;

private:
    void escribir();
    bool volcar(int fd, const std::string& texto);

    const std::string ruta_;
    mutable std::mutex cerrojo;
    std::condition_variable despertar;
    std::string pendiente;
    long long ultimo = -1;
    bool terminar = false;
    std::string error_;
    std::atomic<bool> fallo_{false};
    std::thread escritor;
};

// The scenario held in a recording's file: its statements, then the end at
// the last scan it notes. False when the file notes no scan run (nothing to
// replay); `ultimo` gets that scan.
bool diario_recuperar(const std::string& texto, std::string& escenario, long long& ultimo);

#endif
