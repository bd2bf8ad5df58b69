// The entry of ziral-mqtt.so, the edge node's module (nodo_carga.h).
#include "nodo_carga.h"

extern "C" [[gnu::visibility("default")]] NodoMqtt* ziral_mqtt_nodo(const NodoSparkplug::Ajustes& ajustes)
{
    return new NodoSparkplug(ajustes);
}
