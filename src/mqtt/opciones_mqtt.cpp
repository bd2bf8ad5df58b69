/*
 * Turns the --mqtt options of a command line into the settings of a NodoSparkplug, touching
 * neither the network nor the spool. One pass over argv gathers the raw text of each option,
 * refusing unknown, repeated or valueless ones; a second part then checks the texts against each
 * other, fills in defaults and converts them. The first problem ends the reading with a sentence
 * in error and a false return. Both public functions recognise options through buscar, so that a
 * program's own argument loop can step over exactly what is read here.
 */
#include "opciones_mqtt.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Used for the lookup and in the error sentences; the help below spells the name out by hand, so a
// rename has to change both.
const char opciones_mqtt_variable_clave[] = "ZIRAL_MQTT_PASSWORD";

// The defaults told here are set elsewhere: group, port 1883 and the 8 hours in
// NodoSparkplug::Ajustes, port 8883, the node id and the spool's path in opciones_leer_mqtt. A
// change there has to be repeated here.
const char opciones_mqtt_ayuda[] =
    "  --mqtt HOST[:PORT]      publish the machine as a Sparkplug B edge node to\n"
    "                          that MQTT broker (port 1883, 8883 with TLS)\n"
    "  --mqtt-group ID         the Sparkplug group (default ziral)\n"
    "  --mqtt-node ID          the edge node's id (default: the host name)\n"
    "  --mqtt-primary-host ID  publish only while that host's STATE is online\n"
    "  --mqtt-cafile FILE      TLS, trusting that certificate authority\n"
    "  --mqtt-cert FILE        the client's certificate (with --mqtt-key)\n"
    "  --mqtt-key FILE         the client's private key\n"
    "  --mqtt-user NAME        log in as NAME; the password comes from\n"
    "                          --mqtt-password-file FILE or ZIRAL_MQTT_PASSWORD\n"
    "  --mqtt-backlog TIME     how far back store-and-forward reaches while the\n"
    "                          broker is away: N s, Nm or Nh (default 8h, a shift)\n"
    "  --mqtt-spool FILE       keep that backlog in FILE across restarts (default\n"
    "                          $XDG_DATA_HOME/ziral/mqtt/GROUP-NODE.spool)\n"
    "  --mqtt-write            hosts may set the input lines (DCMD) after Start, in MANU\n";

namespace {

// Indexes for kOpciones and for the valores and dados arrays of the reader. O_CLAVE is the TLS
// private key, while O_FICHERO_CLAVE and O_CONTRASENA concern the password. O_NUM must stay last,
// as it sizes the arrays.
enum clave_opcion {
    O_MQTT, O_GRUPO, O_NODO, O_PRIMARIO, O_CA, O_CERT, O_CLAVE, O_USUARIO, O_FICHERO_CLAVE,
    O_HISTORICO, O_SPOOL, O_ESCRITURA, O_CONTRASENA, O_NUM
};

struct opcion
{
    const char* nombre;
    bool con_valor;
    const char* que;  // what the value is, for the sentences
};

// In the order of clave_opcion, because rows are found by index: a row out of place would give one
// option's value to another. The last row is absent from the help; it exists so that
// --mqtt-password gets its own refusal.
const opcion kOpciones[O_NUM] = {
    {"--mqtt", true, "the broker, HOST[:PORT], e.g. --mqtt 127.0.0.1:1883"},
    {"--mqtt-group", true, "a Sparkplug group id"},
    {"--mqtt-node", true, "a Sparkplug edge node id"},
    {"--mqtt-primary-host", true, "a primary host's id"},
    {"--mqtt-cafile", true, "a certificate authority's file (PEM)"},
    {"--mqtt-cert", true, "the client's certificate file (PEM)"},
    {"--mqtt-key", true, "the client's private key file (PEM)"},
    {"--mqtt-user", true, "a user name"},
    {"--mqtt-password-file", true, "a file whose first line is the password"},
    {"--mqtt-backlog", true, "a time, N seconds or Ns, Nm, Nh"},
    {"--mqtt-spool", true, "the backlog's file"},
    {"--mqtt-write", false, ""},
    {"--mqtt-password", true, ""},
};

// Gives the option's index, or -1. valor points into arg after the '=' for the --name=value form
// and is null otherwise, which tells callers to look at the next argument.
int buscar(const char* arg, const char*& valor)
{
    valor = nullptr;
    for (int o = 0; o < O_NUM; ++o) {
        const std::size_t n = std::strlen(kOpciones[o].nombre);
        if (std::strncmp(arg, kOpciones[o].nombre, n) != 0)
            continue;
        // A matching prefix is not enough: --mqtt also begins --mqtt-group, where the next
        // character is '-', so the search goes on to the longer name. A flag written with '=',
        // such as --mqtt-write=1, matches nothing and ends as -1.
        if (arg[n] == '\0')
            return o;
        if (arg[n] == '=' && kOpciones[o].con_valor) {
            valor = arg + n + 1;
            return o;
        }
    }
    return -1;
}

// A Sparkplug id: not empty, no '+', '/' or '#', valid UTF-8 with no control characters.
bool id_valido(const std::string& id, std::string& porque)
{
    if (id.empty()) {
        porque = "it is empty";
        return false;
    }
    for (std::size_t i = 0; i < id.size();) {
        const unsigned char c = static_cast<unsigned char>(id[i]);
        if (c == '+' || c == '/' || c == '#') {
            porque = std::string("it holds '") + static_cast<char>(c) + "', which MQTT topics reserve";
            return false;
        }
        if (c < 0x20 || c == 0x7F) {
            porque = "it holds a control character";
            return false;
        }
        // The lead byte tells how many continuation bytes follow: 0xC3 >> 5 is 6, so one; 0xE2 >>
        // 4 is 14, so two; 0xF0 >> 3 is 30, so three. A stray continuation byte such as 0xA9 gives
        // -1. The bounds test then refuses a sequence cut off by the end of the id, before the
        // loop below reads past it.
        int mas = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (mas < 0 || i + mas >= id.size() + (mas ? 0 : 1)) {
            porque = "it is not UTF-8";
            return false;
        }
        for (int k = 1; k <= mas; ++k)
            if ((static_cast<unsigned char>(id[i + k]) >> 6) != 2) {
                porque = "it is not UTF-8";
                return false;
            }
        i += 1 + mas;
    }
    return true;
}

// Accepts decimal digits alone, from 1 to maximo, with no sign or spaces; valor is left as it was
// on failure.
bool leer_numero(const std::string& texto, long long maximo, long long& valor)
{
    // Twelve digits at most keep v far below the limit of a long long, so the sum below cannot
    // overflow before the range is checked.
    if (texto.empty() || texto.size() > 12)
        return false;
    long long v = 0;
    for (char c : texto) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > maximo)
        return false;
    valor = v;
    return true;
}

// Splits HOST[:PORT]. Without a port, puerto keeps the caller's default and con_puerto is not
// written, so the caller must start it at false. On failure host may already have been changed.
bool leer_destino(const std::string& valor, std::string& host, int& puerto, bool& con_puerto)
{
    std::string p;
    if (!valor.empty() && valor[0] == '[') {
        // For "[::1]:1883" the bracket closes at 4, so the host is "::1" and the port text "1883".
        // Closing at 1 means "[]", an empty host.
        const auto cierre = valor.find(']');
        if (cierre == std::string::npos || cierre == 1)
            return false;
        host = valor.substr(1, cierre - 1);
        if (cierre + 1 < valor.size()) {
            if (valor[cierre + 1] != ':')
                return false;
            p = valor.substr(cierre + 2);
            con_puerto = true;
        }
    } else {
        const auto dos = valor.find(':');
        // With no colon both searches give npos, so a bare host name passes and substr takes it
        // whole.
        if (dos != valor.rfind(':'))
            return false;  // an IPv6 address goes in brackets
        host = valor.substr(0, dos);
        if (dos != std::string::npos) {
            p = valor.substr(dos + 1);
            con_puerto = true;
        }
    }
    if (host.empty() || host.find_first_of(" /") != std::string::npos)
        return false;
    long long n = 0;
    if (con_puerto) {
        // A colon with nothing after it, as in "broker:", arrives here as an empty text and is
        // refused instead of falling back to the default port.
        if (!leer_numero(p, 65535, n))
            return false;
        puerto = static_cast<int>(n);
    }
    return true;
}

bool fichero_legible(const std::string& fichero, std::string& porque)
{
    struct stat st;
    if (stat(fichero.c_str(), &st) != 0) {
        porque = std::strerror(errno);
        return false;
    }
    // Opening a directory for reading can succeed on POSIX, and access would approve it too, so it
    // is refused apart.
    if (S_ISDIR(st.st_mode)) {
        porque = std::strerror(EISDIR);
        return false;
    }
    if (access(fichero.c_str(), R_OK) != 0) {
        porque = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

// How many arguments the option at argv[i] takes: 0 when it is not one of these, 1 for a flag or
// --name=value, 2 when the value follows. It judges nothing: a value missing at the end counts 1,
// and opciones_leer_mqtt reports it.
int opciones_mqtt_argumentos(int argc, const char* const argv[], int i)
{
    const char* valor;
    const int o = buscar(argv[i], valor);
    if (o < 0)
        return 0;
    if (!kOpciones[o].con_valor || valor)
        return 1;
    return i + 1 < argc ? 2 : 1;
}

// With no --mqtt option at all it returns true and leaves opciones alone. On failure opciones may
// be partly filled, but activo is set only once everything has passed.
bool opciones_leer_mqtt(int argc, const char* const argv[], OpcionesMqtt& opciones,
                        std::string& error, const char* (*entorno)(const char*))
{
    // The password, XDG_DATA_HOME and HOME are looked up through this function, so a caller can
    // supply an environment of its own.
    if (!entorno)
        entorno = [](const char* nombre) -> const char* { return std::getenv(nombre); };
    std::string valores[O_NUM];
    bool dados[O_NUM] = {};
    for (int i = 1; i < argc; ++i) {
        const char* en_linea;
        const int o = buscar(argv[i], en_linea);
        if (o < 0) {
            if (std::strncmp(argv[i], "--mqtt", 6) == 0) {
                error = std::string("unknown option '") + argv[i]
                        + "' (the edge node's options are --mqtt, --mqtt-group, --mqtt-node, "
                          "--mqtt-primary-host, --mqtt-cafile, --mqtt-cert, --mqtt-key, --mqtt-user, "
                          "--mqtt-password-file, --mqtt-backlog, --mqtt-spool and --mqtt-write)";
                return false;
            }
            continue;
        }
        const opcion& op = kOpciones[o];
        // Before the value is looked at, so the sentence never repeats the password, as the one
        // for unknown options would with --mqtt-password=TEXT.
        if (o == O_CONTRASENA) {
            error = std::string("a password is never given on the command line, where every user "
                                "can read it: use --mqtt-password-file FILE or ")
                    + opciones_mqtt_variable_clave;
            return false;
        }
        if (dados[o]) {
            error = std::string(op.nombre) + " is given twice";
            return false;
        }
        dados[o] = true;
        if (!op.con_valor)
            continue;
        // A separate value may not begin with '-', so that in "--mqtt-node --mqtt-write" the
        // second option is not swallowed as an id. A value that does begin with '-' can still be
        // given after '='.
        if (en_linea) {
            valores[o] = en_linea;
        } else if (i + 1 < argc && argv[i + 1][0] != '-') {
            valores[o] = argv[++i];
        } else {
            error = std::string(op.nombre) + " needs a value: " + op.que;
            return false;
        }
        // Catches "--mqtt-group=" and a quoted empty argument. Later steps count on it: the
        // backlog's v.back() needs at least one character.
        if (valores[o].empty()) {
            error = std::string(op.nombre) + " needs a value: " + op.que;
            return false;
        }
    }
    if (!dados[O_MQTT]) {
        for (int o = 0; o < O_NUM; ++o)
            if (dados[o]) {
                error = std::string(kOpciones[o].nombre) + " needs --mqtt HOST[:PORT]";
                return false;
            }
        return true;
    }
    NodoSparkplug::Ajustes& a = opciones.ajustes;
    bool con_puerto = false;
    if (!leer_destino(valores[O_MQTT], a.host, a.puerto, con_puerto)) {
        error = "bad --mqtt value '" + valores[O_MQTT] + "': give the broker as HOST or HOST:PORT "
                "(port 1-65535; an IPv6 address in brackets, [::1]:1883)";
        return false;
    }
    if (dados[O_GRUPO])
        a.grupo = valores[O_GRUPO];
    if (dados[O_NODO]) {
        a.nodo = valores[O_NODO];
    } else {
        // One byte is held back and the array starts zeroed, because gethostname need not
        // terminate a name it truncates.
        char nombre[256] = {};
        if (gethostname(nombre, sizeof nombre - 1) != 0 || !nombre[0]) {
            error = "the host has no name to serve as the edge node's id: give --mqtt-node ID";
            return false;
        }
        a.nodo = nombre;
    }
    const struct { int o; std::string* id; } ids[] = {
        {O_GRUPO, &a.grupo}, {O_NODO, &a.nodo}, {O_PRIMARIO, &valores[O_PRIMARIO]}};
    // The ids are checked after the defaults are in, since a host name may also be unfit. The
    // primary host is skipped when not given: its empty text means none, yet id_valido would
    // refuse it.
    for (const auto& [o, id] : ids) {
        if (o == O_PRIMARIO && !dados[o])
            continue;
        std::string porque;
        if (!id_valido(*id, porque)) {
            error = std::string(kOpciones[o].nombre) + (dados[o] ? "" : " (the host name)") + " '" + *id
                    + "' cannot be a Sparkplug id: " + porque;
            return false;
        }
    }
    a.host_primario = valores[O_PRIMARIO];
    if ((dados[O_CERT] || dados[O_CLAVE]) && !dados[O_CA]) {
        error = std::string(dados[O_CERT] ? "--mqtt-cert" : "--mqtt-key")
                + " needs --mqtt-cafile FILE: a client certificate travels only over TLS";
        return false;
    }
    // By now a certificate authority is known to be there if either was given; what remains is
    // that certificate and key come together or not at all.
    if (dados[O_CERT] != dados[O_CLAVE]) {
        error = dados[O_CERT] ? "--mqtt-cert needs --mqtt-key FILE, its private key"
                              : "--mqtt-key needs --mqtt-cert FILE, its certificate";
        return false;
    }
    for (int o : {O_CA, O_CERT, O_CLAVE, O_FICHERO_CLAVE}) {
        std::string porque;
        if (dados[o] && !fichero_legible(valores[o], porque)) {
            error = std::string("cannot read ") + kOpciones[o].nombre + " '" + valores[o] + "': " + porque;
            return false;
        }
    }
    a.cafile = valores[O_CA];
    a.certificado = valores[O_CERT];
    a.clave_privada = valores[O_CLAVE];
    // con_puerto is needed because a typed 1883 looks the same as the default: "broker:1883" with
    // a CA file keeps 1883, while "broker" alone moves to 8883.
    if (dados[O_CA] && !con_puerto)
        a.puerto = 8883;
    const char* de_entorno = entorno(opciones_mqtt_variable_clave);
    // An environment variable set to nothing counts as no password, so it does not demand a user
    // name.
    if (dados[O_FICHERO_CLAVE] || (de_entorno && *de_entorno)) {
        if (!dados[O_USUARIO]) {
            error = std::string("a password (") + (dados[O_FICHERO_CLAVE] ? "--mqtt-password-file" :
                    opciones_mqtt_variable_clave) + ") needs --mqtt-user NAME";
            return false;
        }
    }
    if (dados[O_USUARIO]) {
        a.usuario = valores[O_USUARIO];
        // The file wins over the environment variable when both are present.
        if (dados[O_FICHERO_CLAVE]) {
            std::ifstream f(valores[O_FICHERO_CLAVE], std::ios::binary);
            std::string linea;
            if (!f || !std::getline(f, linea)) {
                error = "cannot read --mqtt-password-file '" + valores[O_FICHERO_CLAVE]
                        + "': it holds no line";
                return false;
            }
            // A file saved with CRLF line ends would otherwise leave a carriage return as part of
            // the password. Other trailing blanks are kept.
            if (!linea.empty() && linea.back() == '\r')
                linea.pop_back();
            a.contrasena = linea;
        } else if (de_entorno) {
            a.contrasena = de_entorno;
        }
    }
    if (dados[O_HISTORICO]) {
        std::string v = valores[O_HISTORICO];
        // A number without a letter is in seconds. For "90m" the letter is cut, the scale is 60000
        // and the result 5400000 ms; a lone "h" leaves an empty text, which leer_numero refuses.
        long long escala = 1000;
        const char u = v.back();
        if (u == 's' || u == 'm' || u == 'h') {
            escala = u == 's' ? 1000 : u == 'm' ? 60000 : 3600000;
            v.pop_back();
        }
        // The limit is expressed in the unit given, 8784 for hours or 527040 for minutes, so the
        // product below stays within 366 days and cannot overflow.
        long long n = 0;
        // At most a year: the backlog is a memory, not an archive.
        if (!leer_numero(v, 366LL * 24 * 3600000 / escala, n)) {
            error = "bad --mqtt-backlog '" + valores[O_HISTORICO] + "': give " + kOpciones[O_HISTORICO].que
                    + " (from 1 s to 366 days), e.g. 8h";
            return false;
        }
        a.historico_ms = n * escala;
    }
    if (dados[O_SPOOL]) {
        a.spool = valores[O_SPOOL];
    } else {
        // Beside the journal, in the program's data folder.
        std::string datos;
        const char* xdg = entorno("XDG_DATA_HOME");
        const char* casa = entorno("HOME");
        // Relative paths are passed over, as the spool would then depend on the folder the program
        // was started from. The account's own home is the last resort, for a service started
        // without HOME.
        if (xdg && xdg[0] == '/') {
            datos = xdg;
        } else if (casa && casa[0] == '/') {
            datos = std::string(casa) + "/.local/share";
        } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
            datos = std::string(pw->pw_dir) + "/.local/share";
        } else {
            error = "no data folder for the MQTT spool (neither XDG_DATA_HOME nor HOME is set): "
                    "give --mqtt-spool FILE";
            return false;
        }
        // Both ids have passed id_valido, so neither holds a '/' and the name stays inside the
        // mqtt folder.
        a.spool = datos + "/ziral/mqtt/" + a.grupo + "-" + a.nodo + ".spool";
    }
    a.escritura = dados[O_ESCRITURA];
    opciones.activo = true;
    return true;
}
