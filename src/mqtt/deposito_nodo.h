#ifndef DEPOSITO_NODO_H
#define DEPOSITO_NODO_H

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// Store-and-forward's file: the batches of changes the broker has not yet
// confirmed, so that what the machine did while the broker was away reaches
// the plant after a restart or a crash. One file per group and node, mode
// 0600, locked (flock on FILE.lock beside it) for as long as its node runs.
//
// A text file of lines, each with its own check:
//   ziral-mqtt-spool<TAB>1<TAB>GROUP<TAB>NODE
//   B ID UTC_MS ALIAS=NUMBER,... ALIAS=HEX,... CHECK    a batch ("-" for an empty list)
//   T ID CHECK                                         every batch up to ID is done with
// CHECK is the FNV-1a hash of the line before it, 8 hex digits. Batches are
// appended as they come and the T lines as the broker confirms them; once
// nothing is pending the file is cut back to its header, and when done-with
// lines outnumber the pending ones it is written again whole (the project's
// safe writer: a temporary file renamed over it).
//
// Only the node's thread uses it once the node runs.
struct lote_guardado
{
    std::uint64_t registro = 0;  // its id in the file
    std::uint64_t utc_ms = 0;
    std::vector<std::pair<int, std::int64_t>> cambios;  // metric index, number
    std::vector<std::pair<int, std::string>> textos;    // metric index, text
};

class DepositoNodo
{
public:
    DepositoNodo() = default;
    ~DepositoNodo();
    DepositoNodo(const DepositoNodo&) = delete;
    DepositoNodo& operator=(const DepositoNodo&) = delete;

    // Locks and reads the file (made, with its folder, when missing). False,
    // with one sentence in `error`, only when another process holds it. A
    // damaged file gives one sentence in `aviso` naming it and what, keeps its
    // good part (in `leidos`, oldest first) and is written again without the
    // rest; a file that is another node's, of a newer format or not a spool
    // at all is left as it is, and so is a folder that cannot be written: the
    // node then keeps its backlog in memory only (activo() false).
    bool abrir(const std::string& ruta, const std::string& grupo, const std::string& nodo,
               std::vector<lote_guardado>& leidos, std::string& aviso, std::string& error);

    bool activo() const { return fd >= 0; }
    const std::string& ruta() const { return fichero; }

    // Appends a batch, giving it its id. A failure to write turns the file
    // off, with one sentence in `aviso`; the node goes on without it.
    void anotar(lote_guardado& lote, std::string& aviso);
    // Every batch up to `registro` is done with (confirmed, or lost beyond
    // the backlog's reach).
    void recortar(std::uint64_t registro, std::string& aviso);
    // What was appended goes to the disk, at most once a second (a power
    // cut loses at most the batches since): called every turn of the node's loop.
    void sincronizar();
    // How many batches the file holds that are not done with.
    std::uint64_t pendientes() const { return ultimo - hecho; }

    // Its lines, for the tests.
    static std::string linea_lote(const lote_guardado& lote);
    static std::string cabecera(const std::string& grupo, const std::string& nodo);

private:
    bool escribir(const std::string& texto, std::string& aviso);
    void rehacer(std::string& aviso);
    void fallar(const std::string& que, int e, std::string& aviso);

    std::string fichero, grupo_, nodo_;
    int fd = -1, cerrojo = -1;
    std::uint64_t ultimo = 0, hecho = 0;  // the last id given; all up to `hecho` done with
    bool sin_sincronizar = false;
    std::int64_t sincronizado_ms = 0;
    std::uint64_t lineas_hechas = 0;      // lines in the file no longer needed
    std::deque<std::pair<std::uint64_t, std::string>> guardados;  // the pending batches' lines, for a rewrite
};

#endif
