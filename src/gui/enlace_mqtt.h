#ifndef ENLACE_MQTT_H
#define ENLACE_MQTT_H

#include <QObject>

#include <cstdint>

#include "diario.h"

class VentanaPrincipal;
class NodoMqtt;

// Ties the Sparkplug B edge node to the main window's scan: at the start of
// a scan it applies the DCMD writes that came since the last one, by the
// rules of the Modbus writes (the program started with --mqtt-write, the
// simulation started, the selector in MANU, no replay, and neither a Stop
// nor the selector out of MANU since the last scan began), each journaled
// with the source mqtt; at its end the node reads the machine. Both on the GUI
// thread, so the store is touched only there, between scans.
class EnlaceMqtt : public QObject
{
    Q_OBJECT

public:
    EnlaceMqtt(NodoMqtt& nodo, VentanaPrincipal& ventana, bool escritura,
               QObject* parent = nullptr);

    // The program exits: the node publishes what is queued and its death.
    // Run before the journal closes.
    void cerrar();

private:
    void aplicar_escrituras();
    void publicar();

    NodoMqtt& nodo;
    VentanaPrincipal& ventana;
    bool escritura;
    diario_origen origen;
    std::uint64_t escaneos = 0;  // scans run since the program started
    // A Stop, or the selector out of MANU, since the last scan began: what
    // came before was sent under a state that has been left.
    bool interrumpida = false;
};

#endif
