#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QLocale>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "ajustes_fichero.h"
#include "configdialog.h"
#include "controltiempo.h"
#include "diario.h"
#include "diario_ventanas.h"
#include "datos.h"
#include "enlace_modbus.h"
#include "enlace_mqtt.h"
#include "escritura.h"
#include "idioma.h"
#include "informe_programa.h"
#include "mainwindow.h"
#include "opciones_ziral.h"
#include "plcopen.h"
#include "rutas.h"
#include "opciones_modbus.h"
#include "opciones_puesta.h"
#include "cliente_io.h"
#include "controlador.h"
#include "nodo_carga.h"
#include "opciones_mqtt.h"
#include "senales.h"
#include "servidor_modbus.h"
#include "simTDdialog.h"
#include "turno_vivo.h"
#include "turnos_ajustes.h"

MainWindow* principal;
TarjetaDatos* td;
configDialog* config;

namespace {

// Qt's own answer to a missing display is a page of plugin diagnostics and an
// abort. While the application object connects to the display its messages
// are held back: if the platform cannot start, the operator gets one
// sentence and status 1; otherwise they go on to the usual output.
struct MensajeRetenido
{
    QtMsgType tipo;
    QByteArray fichero, funcion, categoria;
    int linea;
    QString texto;
};

QList<MensajeRetenido>* retenidos;
QtMessageHandler manejador_previo;

void retener_mensaje(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    if (tipo == QtFatalMsg) {
        std::fputs("ziral: no display to open its windows on; run it on a desktop, or without "
                   "one with QT_QPA_PLATFORM=offscreen or under xvfb-run.\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    retenidos->append({tipo, QByteArray(contexto.file), QByteArray(contexto.function),
                       QByteArray(contexto.category), contexto.line, texto});
}

void soltar_mensajes()
{
    qInstallMessageHandler(manejador_previo);
    for (const MensajeRetenido& m : *retenidos) {
        const QMessageLogContext contexto(m.fichero.constData(), m.linea, m.funcion.constData(),
                                          m.categoria.constData());
        manejador_previo(m.tipo, contexto, m.texto);
    }
    delete retenidos;
    retenidos = nullptr;
}

// ziral --export-plcopen FILE (- for standard output): the charts as a
// PLCopen XML project, written before any window or display exists. Returns
// the exit status.
int exportar_plcopen(const std::string& ruta)
{
    std::time_t fecha;
    std::string error;
    if (!plcopen_fecha_creacion(&fecha, &error)) {
        std::fprintf(stderr, "ziral: %s\n", error.c_str());
        return 2;
    }
    const bool escrito = ruta == "-" ? plcopen_escribir_salida(fecha, &error)
                                     : plcopen_escribir_fichero(ruta, fecha, &error);
    if (!escrito) {
        std::fprintf(stderr, "ziral: %s\n", rutas_legible_bytes(error).c_str());
        return 1;
    }
    return 0;
}

// --modbus: the server listens before any window exists, so that a bad
// option or a port that cannot be had ends the program at once, in one
// sentence.
bool preparar_modbus(int argc, char* argv[], OpcionesModbus& opciones,
                     std::unique_ptr<ServidorModbus>& servidor)
{
    std::string error;
    if (opciones_leer_modbus(argc, argv, opciones, error)) {
        if (!opciones.activo)
            return true;
        ServidorModbus::Ajustes ajustes;
        ajustes.direccion = opciones.direccion;
        ajustes.puerto = opciones.puerto;
        servidor = std::make_unique<ServidorModbus>(ajustes);
        if (servidor->iniciar(error))
            return true;
        servidor.reset();
    }
    std::fprintf(stderr, "ziral: %s.\n", error.c_str());
    return false;
}

// --controller, --watchdog, --io, --io-map: checked before any window, as
// --modbus is. The remote I/O's thread starts here and connects on its own.
bool preparar_puesta(int argc, char* argv[], const OrdenZiral& orden, const OpcionesModbus& modbus,
                     std::unique_ptr<ClienteIO>& cliente)
{
    OpcionesPuesta puesta;
    std::string error;
    if (!opciones_leer_puesta(argc, argv, puesta, error)) {
        std::fprintf(stderr, "ziral: %s.\n", error.c_str());
        return false;
    }
    if (puesta.controlador == CONTROLADOR_EXTERNO && (!orden.planta || !modbus.activo)) {
        std::fprintf(stderr, "ziral: --controller external needs --plant (the plant plays the "
                             "sensors) and --modbus (the server the controller writes to).\n");
        return false;
    }
    if (puesta.io && orden.planta) {
        std::fprintf(stderr, "ziral: --io takes the input lines from the remote I/O; it has no "
                             "meaning with --plant.\n");
        return false;
    }
    controlador_usar(puesta.controlador);
    controlador_fijar_vigilancia(puesta.vigilancia_ms);
    if (!puesta.io)
        return true;
    ClienteIO::Ajustes ajustes;
    ajustes.servidor = puesta.io_servidor;
    ajustes.puerto = puesta.io_puerto;
    if (!puesta.io_mapa.empty()) {
        std::vector<std::string> errores;
        if (!mapa_io_cargar(puesta.io_mapa, ajustes.mapa, errores)) {
            for (const std::string& e : errores)
                std::fprintf(stderr, "ziral: %s.\n", e.c_str());
            return false;
        }
    }
    cliente = std::make_unique<ClienteIO>(ajustes);
    if (!cliente->iniciar(error)) {
        std::fprintf(stderr, "ziral: %s.\n", error.c_str());
        return false;
    }
    controlador_fijar_imagen(cliente.get());
    return true;
}

// --mqtt: the edge node's options are checked and its client set up before
// any window exists, so that an unusable value ends the program at once, in
// one sentence, with status 2. A broker out of reach is no error: the node
// keeps trying and keeps what changes meanwhile.
bool preparar_mqtt(int argc, char* argv[], OpcionesMqtt& opciones, std::unique_ptr<NodoMqtt>& nodo)
{
    std::string error;
    if (opciones_leer_mqtt(argc, argv, opciones, error)) {
        if (!opciones.activo)
            return true;
        nodo = nodo_carga_crear(opciones.ajustes, ZIRAL_MODULOS, error);
        if (nodo && nodo->iniciar(error))
            return true;
        nodo.reset();
    }
    std::fprintf(stderr, "ziral: %s.\n", error.c_str());
    return false;
}

} // namespace

int qMain(int argc, char* argv[])
{
    // Everything the command line can end the program with comes before the
    // application object, which needs a display.
    QCoreApplication::setApplicationVersion(QStringLiteral(ZIRAL_VERSION));
    // The data folder's name, whatever the program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("ziral"));
    // File names stay the bytes they were given, whatever the locale says.
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << rutas_desde_bytes(QByteArray(argv[i]));
    const OrdenZiral orden = orden_leer(argumentos);
    switch (orden.accion) {
    case OrdenZiral::Accion::Ayuda:
    case OrdenZiral::Accion::Version:
        std::fputs(orden.texto.toLocal8Bit().constData(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fputs("ziral: cannot write to standard output.\n", stderr);
            return 1;
        }
        return 0;
    case OrdenZiral::Accion::Error:
        std::fprintf(stderr, "%s\n", rutas_legible(orden.texto).toUtf8().constData());
        return orden.estado;
    case OrdenZiral::Accion::Exportar:
        // A signal leaves no temporary file behind, and ends the command with its status.
        escritura_senales_limpian();
        return exportar_plcopen(rutas_a_sistema(orden.plcopen));
    case OrdenZiral::Accion::Informe:
        escritura_senales_limpian();
        return informe_programa(orden, argc, argv);
    case OrdenZiral::Accion::Ventanas:
        break;
    }

    OpcionesModbus modbus;
    std::unique_ptr<ServidorModbus> servidor;
    if (!preparar_modbus(argc, argv, modbus, servidor))
        return 1;
    std::unique_ptr<ClienteIO> cliente_io;
    if (!preparar_puesta(argc, argv, orden, modbus, cliente_io))
        return 1;
    OpcionesMqtt mqtt;
    std::unique_ptr<NodoMqtt> nodo;
    if (!preparar_mqtt(argc, argv, mqtt, nodo))
        return 2;

    retenidos = new QList<MensajeRetenido>;
    manejador_previo = qInstallMessageHandler(retener_mensaje);
    QApplication aplicacion(argc, argv);
    soltar_mensajes();
    if (!senales_terminar_por_el_bucle())
        std::fputs("ziral: SIGTERM will end the program without closing the journal.\n", stderr);
    if (!idioma_instalar(idioma_de_arranque(orden.idioma, QLocale::system().uiLanguages())))
        qWarning("ziral: the program's translation could not be loaded; the texts stay Spanish.");

    datos_inicializar();

    QString aviso_turnos;
    turnos_ajustes_iniciar(orden.turnos, &aviso_turnos);
    // The live shift (the edge node's shift metrics) by the window's calendar and OEE settings.
    if (nodo)
        turno_vivo_fijar(turnos_ajustes(), turnos_ajustes_oee());
    principal = new MainWindow(nullptr);
    // Said on standard error already, when the file was refused.
    if (!ajustes_rechazo().isEmpty())
        principal->mensaje(Qt::red, ajustes_rechazo());
    if (!aviso_turnos.isEmpty()) {
        std::fprintf(stderr, "ziral: %s\n", aviso_turnos.toLocal8Bit().constData());
        principal->mensaje(Qt::red, aviso_turnos);
    }
    std::unique_ptr<EnlaceModbus> enlace;
    if (servidor) {
        enlace = std::make_unique<EnlaceModbus>(*servidor, *principal, modbus.escritura);
        ServidorModbus* s = servidor.get();
        principal->vigilar_modbus(QString::fromStdString(s->donde()), [s] { return s->clientes(); });
    }
    if (cliente_io)
        principal->fijar_io_remota(QString::fromStdString(cliente_io->donde()));
    std::unique_ptr<EnlaceMqtt> enlace_mqtt;
    if (nodo)
        enlace_mqtt = std::make_unique<EnlaceMqtt>(*nodo, *principal, mqtt.ajustes.escritura);
    // Pictures missing one by one go unsaid; a missing folder is said once.
    if (!principal->comprobar_imagenes())
        std::fprintf(stderr, "ziral: no img/ folder in %s: the machine is drawn without its pictures.\n",
                     QDir::toNativeSeparators(QDir::currentPath()).toLocal8Bit().constData());
    principal->mainwindow_ajustar_a(principal->screen()->availableGeometry());
    principal->show();
    diario_ventanas_abrir(*principal, orden.diario, orden.dias_diario);
    // With the journal open, so that it records the mode.
    principal->planta_al_arrancar(orden.planta);
    // What a session that ended while recording left unsaved.
    principal->tiempo().controltiempo_ofrecer_grabaciones();

    const int estado = aplicacion.exec();
    // Writes acknowledged to a client and not yet applied are journaled
    // before the journal closes; what it could not write it has said on
    // standard error.
    if (enlace)
        enlace->cerrar();
    if (cliente_io) {
        controlador_fijar_imagen(nullptr);
        cliente_io->detener();
    }
    if (enlace_mqtt)
        enlace_mqtt->cerrar();
    diario_cerrar();
    return estado;
}

int main(int argc, char* argv[])
{
    return qMain(argc, argv);
}
