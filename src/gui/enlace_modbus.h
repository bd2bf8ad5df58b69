#ifndef ENLACE_MODBUS_H
#define ENLACE_MODBUS_H

#include <QObject>

class VentanaPrincipal;
class ServidorModbus;

// Ties the Modbus server to the main window's scan: at the start of a scan
// it applies the coil writes that arrived since the last one, in arrival
// order; at its end it publishes the store's snapshot. Both run on the GUI
// thread, so the store is touched only there, between scans.
class EnlaceModbus : public QObject
{
    Q_OBJECT

public:
    // `escritura`: the program was started with --modbus-write. Logs where
    // the server listens and publishes a first snapshot.
    EnlaceModbus(ServidorModbus& servidor, VentanaPrincipal& ventana, bool escritura,
                 QObject* parent = nullptr);

    // Writes are taken while the program allows them, the simulation is
    // started and the selector is in MANU, as for the DAQ card panel.
    bool escritura_permitida() const;

private:
    void aplicar_escrituras();
    void publicar();

    ServidorModbus& servidor;
    VentanaPrincipal& ventana;
    bool escritura;
};

#endif
