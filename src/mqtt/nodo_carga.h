#ifndef NODO_CARGA_H
#define NODO_CARGA_H

#include <memory>
#include <string>

#include "nodo_sparkplug.h"

// The edge node for the window's program, from its module ziral-mqtt.so,
// looked for beside the program (the build folder), then where an
// installation puts it (`modulos`, relative to the program's folder). Only
// the program's own folder is looked in, never the working folder or a
// search path. nullptr, with one sentence in `error`, when the module cannot
// be loaded or holds no node.
std::unique_ptr<NodoMqtt> nodo_carga_crear(const NodoSparkplug::Ajustes& ajustes, const std::string& modulos,
                                           std::string& error);

// The module's entry: a node with those settings, for the program to own.
extern "C" NodoMqtt* ziral_mqtt_nodo(const NodoSparkplug::Ajustes& ajustes);
using NodoCargaFabrica = decltype(&ziral_mqtt_nodo);

#endif
