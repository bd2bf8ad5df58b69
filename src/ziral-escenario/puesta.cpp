/*
 * Ties a scenario run to the outside world: wall-clock pacing, a Modbus TCP server and remote I/O.
 * The calls go in the order leer, iniciar, ganchos, terminar: the options fill Estado, iniciar
 * builds from them only what was asked for, and the hooks act on what exists. Before each scan the
 * hooks wait for the deadline and apply the clients' writes; after it they publish a snapshot.
 * terminar takes everything down and gives the actuators back to the charts.
 */
#include "puesta.h"

#include <iostream>
#include <thread>
#include <vector>

#include "cadencia.h"
#include "cliente_io.h"
#include "contadores.h"
#include "controlador.h"
#include "escaneo.h"
#include "mapa_modbus.h"
#include "opciones_modbus.h"
#include "opciones_puesta.h"
#include "servidor_modbus.h"

namespace {

// The scan's period: scan k is at k / 10 s.
constexpr double kPeriodoMs = 100;

} // namespace

// Lets the main option reader step over these options without judging them. valor_aparte says that
// the value may be the next argument, as in "--modbus 1502"; with "--modbus=1502" it is already
// inside.
bool puesta_es_opcion(const std::string& a, bool& valor_aparte)
{
    valor_aparte = false;
    if (a == "--realtime")
        return true;
    if (a == "--modbus") {
        valor_aparte = true;
        return true;
    }
    return a.compare(0, 9, "--modbus=") == 0 || opciones_es_puesta(a, valor_aparte);
}

// A null pointer means that the part is not in use, and that is what the hooks and terminar test.
struct PuestaEscenario::Estado {
    bool tiempo_real = false;
    OpcionesModbus modbus;
    OpcionesPuesta puesta;
    std::unique_ptr<ServidorModbus> servidor;
    std::unique_ptr<ClienteIO> cliente;
    std::unique_ptr<Cadencia> cadencia;
};

PuestaEscenario::PuestaEscenario() : e(std::make_unique<Estado>()) {}
// Covers the callers that return early. After an explicit terminar it finds the pointers null and
// only selects the charts again.
PuestaEscenario::~PuestaEscenario() { terminar(); }

bool PuestaEscenario::tiempo_real() const { return e->tiempo_real; }

bool PuestaEscenario::leer(int argc, const char* const argv[], bool planta, std::string& error)
{
    // The arguments without --realtime, which only this class knows, for the two shared readers.
    // The program's name stays first as in argv, and copying stops at "--", after which there are
    // only files.
    std::vector<const char*> propios{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--")
            break;
        if (a == "--realtime") {
            if (e->tiempo_real) {
                error = "option '--realtime' given twice";
                return false;
            }
            e->tiempo_real = true;
        } else {
            propios.push_back(argv[i]);
        }
    }
    if (!opciones_leer_modbus(int(propios.size()), propios.data(), e->modbus, error) ||
        !opciones_leer_puesta(int(propios.size()), propios.data(), e->puesta, error))
        return false;
    const bool externo = e->puesta.controlador == CONTROLADOR_EXTERNO;
    if (externo && (!planta || !e->modbus.activo || !e->tiempo_real)) {
        error = "--controller external needs --plant (the plant plays the sensors), --modbus "
                "(the server the controller writes to) and --realtime";
        return false;
    }
    // Since an external controller demands --plant and --io refuses it, the two can never be
    // combined.
    if (e->puesta.io && (planta || !e->tiempo_real)) {
        error = planta ? "--io takes the input lines from the remote I/O; it has no meaning with "
                         "--plant"
                       : "--io needs --realtime: the remote I/O keeps the wall clock's time";
        return false;
    }
    return true;
}

// False leaves in place what was already started, for terminar to stop: a bad I/O map is found
// when the Modbus server is already running.
bool PuestaEscenario::iniciar(std::string& error)
{
    controlador_usar(e->puesta.controlador);
    controlador_fijar_vigilancia(e->puesta.vigilancia_ms);
    if (e->modbus.activo) {
        ServidorModbus::Ajustes a;
        a.direccion = e->modbus.direccion;
        a.puerto = e->modbus.puerto;
        e->servidor = std::make_unique<ServidorModbus>(a);
        if (!e->servidor->iniciar(error))
            return false;
        std::cerr << "ziral-escenario: Modbus TCP server on " << e->servidor->donde() << "\n";
    }
    if (e->puesta.io) {
        ClienteIO::Ajustes a;
        a.servidor = e->puesta.io_servidor;
        a.puerto = e->puesta.io_puerto;
        a.periodo_ms = kPeriodoMs;
        if (!e->puesta.io_mapa.empty()) {
            std::vector<std::string> errores;
            if (!mapa_io_cargar(e->puesta.io_mapa, a.mapa, errores)) {
                // Joins the map's errors one to a line, with no newline at the end: "a" and "b"
                // become "a", a newline, "b".
                error.clear();
                for (const std::string& m : errores)
                    error += (error.empty() ? "" : "\n") + m;
                return false;
            }
        }
        e->cliente = std::make_unique<ClienteIO>(a);
        if (!e->cliente->iniciar(error))
            return false;
        // Given only once the client has started. The pointer is borrowed, so it must be withdrawn
        // before the client is destroyed.
        controlador_fijar_imagen(e->cliente.get());
    }
    if (e->tiempo_real)
        e->cadencia = std::make_unique<Cadencia>(kPeriodoMs);
    return true;
}

// Call it after iniciar, since it looks at what was built; a hook with nothing to do stays empty.
// The hooks hold a bare pointer to Estado, and despues uses the server untested, so neither may
// run after terminar.
escenario_ganchos PuestaEscenario::ganchos()
{
    escenario_ganchos g;
    Estado* const s = e.get();
    if (s->cadencia || s->servidor)
        g.antes = [s](long long) {
            if (s->cadencia) {
                // The first scan starts at once; the others on their deadlines.
                for (cadencia_ns w; (w = s->cadencia->espera()) > 0;)
                    std::this_thread::sleep_for(std::chrono::nanoseconds(w));
                s->cadencia->empezar();
            }
            // Taken after the wait, so a write that arrives while the run sleeps still counts for
            // this scan. One time stamp serves the whole batch.
            if (s->servidor) {
                const std::int64_t ahora = escaneo_monotono_ns();
                for (const ServidorModbus::Escritura& w : s->servidor->tomar_escrituras())
                    if (w.actuadores())
                        mapa_escribir_actuadores(w.direccion, w.cuantas, w.valores,
                                                 diario_modbus(w.cliente.c_str(), w.puerto), ahora);
            }
        };
    if (s->servidor)
        g.despues = [s](long long k) {
            const contadores_tomas& c = contadores();
            InstantaneaModbus foto;
            // The snapshot's number is k + 1: scan 0 is published as 1.
            mapa_tomar_instantanea(foto,
                                   {c.num_PRIMERA, c.num_SEGUNDA, c.num_TERCERA, c.num_DESCARTE,
                                    c.num_TOTAL},
                                   std::uint32_t(k + 1), false);
            s->servidor->publicar(foto);
            const std::string aviso = s->servidor->aviso();
            (void)aviso;  // said on standard error by the server already
        };
    return g;
}

void PuestaEscenario::terminar()
{
    if (e->cliente) {
        // The image goes before the client that provides it, or the controller would be left with
        // a dangling pointer.
        controlador_fijar_imagen(nullptr);
        e->cliente->detener();
        e->cliente.reset();
    }
    if (e->servidor) {
        e->servidor->detener();
        e->servidor.reset();
    }
    if (e->cadencia) {
        const cadencia_desbordes& d = e->cadencia->total();
        // Silent when every deadline was kept. The worst delay is turned from nanoseconds to
        // milliseconds: 2500000 is shown as 2.5.
        if (d.desbordes > 0)
            std::cerr << "ziral-escenario: " << d.desbordes << " scan overruns, the worst "
                      << double(d.peor_ns) / 1e6 << " ms late; " << d.saltados
                      << " deadlines skipped\n";
        e->cadencia.reset();
    }
    controlador_usar(CONTROLADOR_DIAGRAMAS);
}
