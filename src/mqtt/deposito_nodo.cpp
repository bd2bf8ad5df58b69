/*
 * Keeps the node's unconfirmed batches in an append-only text file and gives them back at the next
 * start. abrir takes the lock, reads the lines that are sound and writes the file again; after
 * that anotar appends batches, recortar drops those done with, and sincronizar pushes the appended
 * bytes to the disk. `guardados` mirrors in memory the lines still pending, so a rewrite never has
 * to read the file. An error on the file once it is in use closes it and sets fd to -1, and from
 * then on the other methods return at once: the node runs on memory alone.
 */
#include "deposito_nodo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "escritura.h"
#include "metricas_nodo.h"

namespace {

const char kMarca[] = "ziral-mqtt-spool";
// Written in the header and compared by abrir: a greater number is refused as a newer format and
// any other mismatch as not a spool. In both cases the file is left untouched.
constexpr int kFormato = 1;
// Done-with lines kept before the file is written again whole (also never
// fewer than the pending ones, so a rewrite costs at most as much as it saves).
constexpr std::uint64_t kMaxHechas = 4096;

// 32-bit FNV-1a; the multiplication is meant to wrap. The cast to unsigned char gives bytes above
// 127 the same hash whether or not plain char is signed. Changing anything here makes every line
// already on disk fail its check.
std::uint32_t fnv(const char* p, std::size_t n)
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 16777619u;
    }
    return h;
}

// The hash covers the line without the space that precedes the check, and abrir hashes the same
// span, up to the last space. The buffer of 10 is exact: a space, 8 digits and the terminating
// null.
std::string con_control(std::string linea)
{
    char c[10];
    std::snprintf(c, sizeof c, " %08x", fnv(linea.data(), linea.size()));
    return linea + c + "\n";
}

const char kHex[] = "0123456789abcdef";

// The folders of a path, made 0700 where missing.
int hacer_carpetas(const std::string& ruta)
{
    // The search starts at 1 so that the root slash of an absolute path does not yield an empty
    // name. What follows the last slash is the file and is not made: "a/b/c" makes "a" and "a/b".
    for (std::size_t p = ruta.find('/', 1); p != std::string::npos; p = ruta.find('/', p + 1)) {
        const std::string carpeta = ruta.substr(0, p);
        struct stat st;
        // A folder that exists already is fine. When stat succeeds but finds something else, errno
        // is still mkdir's EEXIST, which is turned into ENOTDIR so that the message makes sense;
        // when stat itself fails, its own error is returned.
        if (mkdir(carpeta.c_str(), 0700) != 0
            && (errno != EEXIST || stat(carpeta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            return errno == EEXIST ? ENOTDIR : errno;
    }
    return 0;
}

// Reads decimal digits from p and leaves p on the first character not taken; false when there is
// none. It stops after 20 digits, the length of the largest 64-bit number, so a longer run leaves
// p on a digit and the caller's test for a separator or the end fails.
bool numero(const std::string& s, std::size_t& p, std::uint64_t& v)
{
    const std::size_t inicio = p;
    v = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9' && p - inicio < 20)
        v = v * 10 + static_cast<std::uint64_t>(s[p++] - '0');
    return p > inicio;
}

// One pair list, "-" or "ALIAS=VALUE,...", up to the next space. False for
// anything else; `metrica` gets the alias no metric has.
template <typename F>
bool lista(const std::string& s, std::size_t& p, F&& valor)
{
    if (p < s.size() && s[p] == '-') {
        ++p;
        return true;
    }
    while (true) {
        std::uint64_t alias;
        // `valor` is called with p just past the '=' and must move p to the end of the value; only
        // a comma there leads to another pair. Any other character ends the list, and it is for
        // the caller to check it.
        if (!numero(s, p, alias) || p >= s.size() || s[p] != '=')
            return false;
        ++p;
        if (!valor(alias, p))
            return false;
        if (p < s.size() && s[p] == ',') {
            ++p;
            continue;
        }
        return true;
    }
}

// A batch line without its check, or false.
bool leer_lote(const std::string& s, lote_guardado& lote, std::string& porque)
{
    // Skips the "B " that abrir has already matched. The fields are chained through `ok`, so the
    // first that fails stops the reading, and `porque` is filled only for an unknown alias.
    std::size_t p = 2;
    bool ok = numero(s, p, lote.registro) && p < s.size() && s[p++] == ' ' && numero(s, p, lote.utc_ms)
              && p < s.size() && s[p++] == ' ';
    auto indice = [&](std::uint64_t alias) {
        const int i = metricas_de_alias(alias);
        if (i < 0)
            porque = "a batch names the metric alias " + std::to_string(alias) + ", which this machine has not";
        return i;
    };
    ok = ok && lista(s, p, [&](std::uint64_t alias, std::size_t& q) {
        const int i = indice(alias);
        const bool menos = q < s.size() && s[q] == '-';
        if (menos)
            ++q;
        std::uint64_t v;
        constexpr std::uint64_t kMaximo = static_cast<std::uint64_t>(INT64_MAX);
        // A negative number may reach one more than a positive one, as INT64_MIN has no positive
        // twin. The sign is applied in unsigned arithmetic, where nothing overflows: for "-5", 0 -
        // 5 wraps to 2^64 - 5, which converts to -5.
        if (i < 0 || !numero(s, q, v) || v > kMaximo + (menos ? 1 : 0))
            return false;
        lote.cambios.emplace_back(i, menos ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v));
        return true;
    });
    ok = ok && p < s.size() && s[p++] == ' ';
    ok = ok && lista(s, p, [&](std::uint64_t alias, std::size_t& q) {
        const int i = indice(alias);
        if (i < 0)
            return false;
        std::string t;
        // Two digits make a byte: "4f4b" gives "OK", and no digits give an empty text. The tests
        // of s[q] itself are needed because strchr also finds the terminating null of kHex. An odd
        // digit left over stays unread and makes the line fail at the next separator or at the
        // end.
        while (q + 1 < s.size() && std::strchr(kHex, s[q]) && std::strchr(kHex, s[q + 1]) && s[q] && s[q + 1]) {
            t += static_cast<char>((std::strchr(kHex, s[q]) - kHex) * 16 + (std::strchr(kHex, s[q + 1]) - kHex));
            q += 2;
        }
        lote.textos.emplace_back(i, t);
        return true;
    });
    return ok && p == s.size();
}

std::string dicho(const std::string& ruta)
{
    return "the MQTT spool '" + ruta + "'";
}

} // namespace

// Closing the lock file releases the flock. It goes last, so that no other process can take the
// spool while this one still has it open.
DepositoNodo::~DepositoNodo()
{
    if (fd >= 0)
        close(fd);
    if (cerrojo >= 0)
        close(cerrojo);
}

std::string DepositoNodo::cabecera(const std::string& grupo, const std::string& nodo)
{
    return std::string(kMarca) + "\t" + std::to_string(kFormato) + "\t" + grupo + "\t" + nodo + "\n";
}

// Metrics are written by alias, not by index, and leer_lote maps them back. Texts go in
// hexadecimal so that a space, comma or newline inside them cannot break the line. Batch 7 at time
// 1000 with both lists empty is "B 7 1000 - -" plus its check. The indices must be valid for
// metricas_dispositivo(): they are not checked here.
std::string DepositoNodo::linea_lote(const lote_guardado& lote)
{
    const auto& metricas = metricas_dispositivo();
    std::string s = "B " + std::to_string(lote.registro) + " " + std::to_string(lote.utc_ms) + " ";
    if (lote.cambios.empty())
        s += "-";
    for (std::size_t k = 0; k < lote.cambios.size(); ++k) {
        const auto& [i, v] = lote.cambios[k];
        s += (k ? "," : "") + std::to_string(metricas[i].alias) + "=" + std::to_string(v);
    }
    s += " ";
    if (lote.textos.empty())
        s += "-";
    for (std::size_t k = 0; k < lote.textos.size(); ++k) {
        const auto& [i, t] = lote.textos[k];
        s += (k ? "," : "") + std::to_string(metricas[i].alias) + "=";
        for (unsigned char c : t) {
            s += kHex[c >> 4];
            s += kHex[c & 15];
        }
    }
    return con_control(s);
}

// Nothing is read before the lock is held, since its holder may be appending. A true result does
// not mean that the file is in use: only activo() tells. `leidos` must come in empty, because its
// first element sets `hecho` and all of it goes into `guardados`.
bool DepositoNodo::abrir(const std::string& ruta, const std::string& grupo, const std::string& nodo,
                         std::vector<lote_guardado>& leidos, std::string& aviso, std::string& error)
{
    fichero = ruta;
    grupo_ = grupo;
    nodo_ = nodo;
    const std::string solo_memoria = "; this run keeps its backlog in memory only";
    if (int e = hacer_carpetas(ruta)) {
        aviso = "cannot make the folder of " + dicho(ruta) + ": " + std::strerror(e) + solo_memoria;
        return true;
    }
    // The lock is on a file of its own because rehacer replaces the spool by renaming: a lock on
    // the spool would stay with the old file, and another process could lock the new one.
    const std::string ruta_cerrojo = ruta + ".lock";
    cerrojo = open(ruta_cerrojo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (cerrojo < 0) {
        aviso = "cannot lock " + dicho(ruta) + " (" + ruta_cerrojo + "): " + std::strerror(errno) + solo_memoria;
        return true;
    }
    if (flock(cerrojo, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        close(cerrojo);
        cerrojo = -1;
        // Only a lock held elsewhere is fatal, as two nodes would mix their lines in one file. Any
        // other failure of flock just costs the persistence.
        if (e == EWOULDBLOCK) {
            error = dicho(ruta) + " is in use by another process: is another edge node running as "
                    + grupo + "/" + nodo + "? Give each node its own --mqtt-node (or --mqtt-spool)";
            return false;
        }
        aviso = "cannot lock " + dicho(ruta) + ": " + std::strerror(e) + solo_memoria;
        return true;
    }

    // O_APPEND matters beyond the appends: after ftruncate to 0 the next write lands at the start,
    // although the descriptor's offset is still where the reading or the last write left it.
    fd = open(ruta.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        aviso = "cannot open " + dicho(ruta) + ": " + std::strerror(errno) + solo_memoria;
        return true;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        aviso = dicho(ruta) + " is not a regular file: it is left as it is" + solo_memoria;
        close(fd);
        fd = -1;
        return true;
    }
    std::string todo;
    {
        char trozo[65536];
        ssize_t n;
        while ((n = read(fd, trozo, sizeof trozo)) > 0)
            todo.append(trozo, static_cast<std::size_t>(n));
        if (n < 0) {
            aviso = "cannot read " + dicho(ruta) + ": " + std::strerror(errno) + solo_memoria;
            close(fd);
            fd = -1;
            return true;
        }
    }
    const std::string propia = cabecera(grupo, nodo);
    // A file with no newline that matches the beginning of this node's own header is what a crash
    // leaves between emptying the file and finishing the header, so it can be started afresh
    // without losing a batch.
    if (todo.empty() || (todo.find('\n') == std::string::npos && propia.compare(0, todo.size(), todo) == 0)) {
        // New, or its header cut short: nothing in it yet.
        if (ftruncate(fd, 0) != 0)
            fallar("empty", errno, aviso);
        else
            escribir(propia, aviso);
        return true;
    }
    // The header: whose and which format.
    const std::size_t fin_cabecera = todo.find('\n');
    const std::string primera = todo.substr(0, fin_cabecera);
    auto dejar = [&](const std::string& que) {
        aviso = dicho(ruta) + " " + que + ": it is left as it is" + solo_memoria;
        close(fd);
        fd = -1;
        return true;
    };
    const std::string marca = std::string(kMarca) + "\t";
    if (primera.compare(0, marca.size(), marca) != 0)
        return dejar("is not a ziral MQTT spool");
    {
        std::size_t p = marca.size();
        std::uint64_t version = 0;
        if (!numero(primera, p, version) || p >= primera.size() || primera[p] != '\t')
            return dejar("is not a ziral MQTT spool");
        if (version > static_cast<std::uint64_t>(kFormato))
            return dejar("is of a newer format (" + std::to_string(version) + ") than this program's ("
                         + std::to_string(kFormato) + ")");
        if (version != static_cast<std::uint64_t>(kFormato))
            return dejar("is not a ziral MQTT spool");
        const std::string suyo = primera.substr(p + 1);
        const std::string mio = grupo + "\t" + nodo;
        if (suyo != mio) {
            auto barra = suyo;
            std::replace(barra.begin(), barra.end(), '\t', '/');
            return dejar("is the node " + barra + "'s, not this one's (" + grupo + "/" + nodo + ")");
        }
    }
    // The lines, up to the first that is not whole and sound.
    std::string danio;
    std::size_t numero_linea = 1;
    std::vector<lote_guardado> todos;
    // `hasta` is the highest id of the T lines and `visto` the id of the last batch read. Ids must
    // grow strictly from line to line, starting above 0; one that does not is taken as damage.
    std::uint64_t hasta = 0, visto = 0;
    std::size_t p = fin_cabecera == std::string::npos ? todo.size() : fin_cabecera + 1;
    while (p < todo.size()) {
        ++numero_linea;
        const std::size_t fin = todo.find('\n', p);
        if (fin == std::string::npos) {
            danio = "is cut short in its line " + std::to_string(numero_linea) + " (a write that did not end)";
            break;
        }
        const std::string linea = todo.substr(p, fin - p);
        p = fin + 1;
        const std::size_t sp = linea.rfind(' ');
        char esperado[9];
        if (sp != std::string::npos)
            std::snprintf(esperado, sizeof esperado, "%08x", fnv(linea.data(), sp));
        // The check is the last space and exactly 8 digits, hence 9. Without a space `esperado` is
        // never filled in, and the first test keeps it from being read.
        if (sp == std::string::npos || linea.size() - sp != 9 || linea.compare(sp + 1, 8, esperado) != 0) {
            danio = "is damaged in its line " + std::to_string(numero_linea) + " (its check does not match)";
            break;
        }
        const std::string cuerpo = linea.substr(0, sp);
        std::string porque;
        if (cuerpo.rfind("B ", 0) == 0) {
            lote_guardado lote;
            if (!leer_lote(cuerpo, lote, porque) || lote.registro <= visto) {
                danio = "is damaged in its line " + std::to_string(numero_linea) + " ("
                        + (porque.empty() ? std::string("not a batch of this format") : porque) + ")";
                break;
            }
            visto = lote.registro;
            todos.push_back(std::move(lote));
        } else if (cuerpo.rfind("T ", 0) == 0) {
            std::size_t q = 2;
            std::uint64_t r;
            if (!numero(cuerpo, q, r) || q != cuerpo.size()) {
                danio = "is damaged in its line " + std::to_string(numero_linea) + " (not a line of this format)";
                break;
            }
            hasta = std::max(hasta, r);
        } else {
            danio = "is damaged in its line " + std::to_string(numero_linea) + " (not a line of this format)";
            break;
        }
    }
    // Filtered only after the whole file is read, since a T line comes after the batches it
    // closes: batches 3, 4 and 5 followed by "T 4" leave just 5.
    for (auto& lote : todos)
        if (lote.registro > hasta)
            leidos.push_back(std::move(lote));
    if (!danio.empty())
        aviso = dicho(ruta) + " " + danio + ": the " + std::to_string(leidos.size())
                + " batches before it are kept, the rest is dropped";
    // New ids go on from the last one read. In the example of 3, 4, 5 and "T 4", ultimo is 5 and
    // hecho 4, so one batch is pending; with nothing pending both are equal.
    ultimo = hecho = visto;
    if (!leidos.empty())
        hecho = leidos.front().registro - 1;
    for (const lote_guardado& lote : leidos)
        guardados.emplace_back(lote.registro, linea_lote(lote));
    // Written again: without the damage and what is done with.
    lineas_hechas = kMaxHechas + 1;
    // A separate string, because rehacer assigns its message over what is there and would wipe the
    // sentence about the damage.
    std::string fallo;
    rehacer(fallo);
    if (!fallo.empty())
        aviso += (aviso.empty() ? "" : "; ") + fallo;
    return true;
}

// The descriptor is closed but the lock is kept until the destructor, so no other process takes
// over the spool while this node runs. `guardados` is emptied because it serves only rewrites,
// which can no longer happen.
void DepositoNodo::fallar(const std::string& que, int e, std::string& aviso)
{
    aviso = "cannot " + que + " " + dicho(fichero) + ": " + std::strerror(e)
            + "; the node goes on with its backlog in memory only";
    if (fd >= 0)
        close(fd);
    fd = -1;
    guardados.clear();
}

// write may take only part of the text, so it goes on from where it stopped; a write of 0 bytes is
// reported as a full disk. A failure midway leaves a line without its end, which abrir recognises
// as cut short at the next start.
bool DepositoNodo::escribir(const std::string& texto, std::string& aviso)
{
    sin_sincronizar = true;
    std::size_t hecho_ = 0;
    while (hecho_ < texto.size()) {
        const ssize_t n = write(fd, texto.data() + hecho_, texto.size() - hecho_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fallar("write", n < 0 ? errno : ENOSPC, aviso);
            return false;
        }
        hecho_ += static_cast<std::size_t>(n);
    }
    return true;
}

void DepositoNodo::sincronizar()
{
    if (fd < 0 || !sin_sincronizar)
        return;
    using namespace std::chrono;
    const std::int64_t ahora = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Within the second nothing is done, but sin_sincronizar stays true, so a later call does the
    // work. This relies on being called again and again, not just after an append.
    if (ahora - sincronizado_ms < 1000)
        return;
    fdatasync(fd);
    sincronizado_ms = ahora;
    sin_sincronizar = false;
}

// With the file off the batch keeps the id it came with. The line is stored in `guardados` exactly
// as written, so that a rewrite copies it without formatting it again.
void DepositoNodo::anotar(lote_guardado& lote, std::string& aviso)
{
    if (fd < 0)
        return;
    lote.registro = ++ultimo;
    std::string linea = linea_lote(lote);
    if (escribir(linea, aviso))
        guardados.emplace_back(lote.registro, std::move(linea));
}

void DepositoNodo::recortar(std::uint64_t registro, std::string& aviso)
{
    // A confirmation that is repeated or older than the last one changes nothing. Below, the cap
    // at `ultimo` keeps hecho from passing it, which would make the unsigned subtraction in
    // pendientes() wrap.
    if (fd < 0 || registro <= hecho)
        return;
    hecho = std::min(registro, ultimo);
    std::size_t quitados = 0;
    while (!guardados.empty() && guardados.front().first <= hecho) {
        guardados.pop_front();
        ++quitados;
    }
    lineas_hechas += quitados;
    if (guardados.empty()) {
        // Nothing pending: back to its header alone.
        if (ftruncate(fd, 0) != 0) {
            fallar("empty", errno, aviso);
            return;
        }
        lineas_hechas = 0;
        escribir(cabecera(grupo_, nodo_), aviso);
        return;
    }
    // Both conditions must hold: with 100 pending the rewrite comes at 4097 useless lines, with
    // 5000 pending at 5001. No T line is needed then, as the batches done with are simply not in
    // the new file.
    if (lineas_hechas > kMaxHechas && lineas_hechas > guardados.size()) {
        rehacer(aviso);
        return;
    }
    escribir(con_control("T " + std::to_string(hecho)), aviso);
    // The T line counts as useless too, since the next one supersedes it and a rewrite leaves it
    // out.
    ++lineas_hechas;
}

void DepositoNodo::rehacer(std::string& aviso)
{
    if (fd < 0)
        return;
    std::string error;
    const bool ok = escritura_fichero(fichero, [&](std::ostream& f) {
        f << cabecera(grupo_, nodo_);
        for (const auto& g : guardados)
            f << g.second;
    }, &error);
    if (!ok) {
        aviso = error + " The node goes on with its backlog in memory only";
        close(fd);
        fd = -1;
        guardados.clear();
        return;
    }
    // The file replaced: appends go to the new one.
    close(fd);
    fd = open(fichero.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        fallar("open", errno, aviso);
        return;
    }
    lineas_hechas = 0;
}
