#ifndef ENLACE_MODBUS_H
#define ENLACE_MODBUS_H

#include <QObject>

#include <cstddef>
#include <cstdint>

#include "diario.h"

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
    // started, the selector is in MANU, as for the DAQ card panel, and no
    // replay holds the operator's controls.
    bool escritura_permitida() const;

    // Scans run since the program started, whatever cold starts (Record,
    // Replay) did to the scan's own count: input registers 21-22.
    std::uint32_t escaneos() const;

    // The program exits: the server stops taking requests, and the writes it
    // acknowledged that no scan has applied yet are journaled as dropped, and
    // said on standard error. Run before the journal closes.
    void cerrar();

private:
    void aplicar_escrituras();
    // Journals writes dropped, and why.
    void descartar(std::size_t cuantas, const char* porque);
    void publicar();
    void al_pulsar(int boton);
    bool arranque_en_frio() const;

    ServidorModbus& servidor;
    VentanaPrincipal& ventana;
    bool escritura;
    // The server does not tell one client from another: the journal names
    // the address and port it listens on.
    diario_origen cliente;

    // A Stop, or the selector out of MANU, since the last scan began: what
    // was queued before was taken under a state that has been left, even
    // if it is back by the next scan.
    bool interrumpida = false;
    // escaneo_total() at the last snapshot, and the scans counted before the
    // cold starts since the program started.
    long long total_visto = 0;
    long long antes_de_arranques = 0;
};

#endif
