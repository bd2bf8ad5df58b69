#ifndef OPCIONES_MQTT_H
#define OPCIONES_MQTT_H

#include <cstdint>
#include <string>

#include "nodo_sparkplug.h"

// The edge node's command-line options, the same on both programs:
//   --mqtt HOST[:PORT]        the broker (port 1883, or 8883 with TLS)
//   --mqtt-group ID           the Sparkplug group (default "ziral")
//   --mqtt-node ID            the edge node (default: the host name)
//   --mqtt-primary-host ID    births wait for that host's STATE online
//   --mqtt-cafile FILE        TLS, trusting that authority;
//   --mqtt-cert FILE, --mqtt-key FILE   with a client certificate
//   --mqtt-user NAME          with the password from --mqtt-password-file
//                             FILE or the environment's ZIRAL_MQTT_PASSWORD
//   --mqtt-backlog DURATION   store-and-forward's reach (default 8h):
//                             N, Ns, Nm or Nh
//   --mqtt-spool FILE         the backlog's file, kept across restarts (default
//                             $XDG_DATA_HOME/ziral/mqtt/GROUP-NODE.spool)
//   --mqtt-write              hosts may write the input lines (DCMD)
// Each also as --option=VALUE. A password is never taken from the command line.
struct OpcionesMqtt
{
    bool activo = false;
    NodoSparkplug::Ajustes ajustes;
};

// The environment variable a password may come from.
extern const char opciones_mqtt_variable_clave[];

// Reads those options and leaves every other argument alone. False, with one
// sentence in `error`, for a missing or bad value, a repeated option, a file
// that cannot be read, an option without --mqtt. `entorno` reads the
// environment (getenv, or a test's own).
bool opciones_leer_mqtt(int argc, const char* const argv[], OpcionesMqtt& opciones,
                        std::string& error, const char* (*entorno)(const char*) = nullptr);

// How many arguments from argv[i] an option of the edge node's takes (1 or
// 2), or 0 when argv[i] is not one: for the program's own parser to skip.
int opciones_mqtt_argumentos(int argc, const char* const argv[], int i);

// The lines of --help that tell the options above.
extern const char opciones_mqtt_ayuda[];

#endif
