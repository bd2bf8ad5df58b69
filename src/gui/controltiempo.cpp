/*
 * Adds the tool bar that governs time: pause, single scan, speed, recording, replay and export of
 * the trace, around scans that the main window runs. controltiempo_antes and controltiempo_despues
 * frame each scan: the first notes input changes and lets a replay act, the second samples the
 * result, feeds the history and the recording's file, and ends a replay. A recording is a list of
 * scenario statements, and a replay runs such a scenario through motor. The two exclude each
 * other, both start from arranque_en_frio, and both put the timed stages on the virtual clock.
 */
#include "controltiempo.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "alarmas_ventana.h"
#include "datos.h"
#include "diario.h"
#include "diario_grabacion.h"
#include "escaneo.h"
#include "escritura.h"
#include "reglas.h"
#include "ventanagrafcet.h"
#include "ventanaprincipal.h"
#include "vistagrafcet.h"

// Divisors of the 100 ms scan period: 0.5 gives 200 ms, 1 gives 100 and 8 gives 12.5. velocidad
// holds an index into this table, not a factor, and actualizar_reloj takes index 1 for normal
// speed; kTextosVelocidad must keep the same order.
const double ControlTiempo::kVelocidades[kNumVelocidades] = {0.5, 1, 2, 4, 8};

namespace {

const char* const kTextosVelocidad[ControlTiempo::kNumVelocidades] = {"0.5×", "1×", "2×", "4×", "8×"};

QString texto_velocidad(int i) { return QString::fromUtf8(kTextosVelocidad[i]); }

// Heads both the text that is saved and the file of the recording under way.
const char kCabeceraGrabacion[] = "# Sesión grabada en ziral 2.0, desde un arranque en frío (escaneo 0).\n";

// A regular file read whole, opened without blocking (a FIFO or a device
// is no file to read): NoSeAbre when it cannot be read, Grande past `limite`
// bytes, with what it takes in `tamano`.
struct Leido {
    // Starts as NoSeAbre, so that the early returns of leer_regular need to set nothing.
    enum { Bien, NoSeAbre, Grande } estado = NoSeAbre;
    long long tamano = 0;
    std::string texto;
};

Leido leer_regular(const std::string& ruta, long long limite)
{
    Leido r;
    // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer before fstat could
    // turn it down.
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return r;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return r;
    }
    r.tamano = st.st_size;
    // Refused by its size before any memory is taken for it; tamano is set already, for the
    // message.
    if (r.tamano > limite) {
        ::close(fd);
        r.estado = Leido::Grande;
        return r;
    }
    r.texto.resize(std::size_t(r.tamano));
    // hecho counts the bytes read so far; the text is kept larger than that while reading and cut
    // to it at the end.
    std::size_t hecho = 0;
    for (;;) {
        if (hecho == r.texto.size()) {
            // A file that grew since: read on, up to the limit.
            if ((long long)hecho > limite)
                break;
            // Room past the known size, to find the real end. A file of 10 bytes fills the buffer
            // at the first read, which then grows to 65546; the next read gives 0 and ends the
            // loop.
            r.texto.resize(hecho + 65536);
        }
        const ssize_t n = ::read(fd, &r.texto[hecho], r.texto.size() - hecho);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return r;
        }
        if (n == 0)
            break;
        hecho += std::size_t(n);
    }
    ::close(fd);
    r.texto.resize(hecho);
    r.tamano = (long long)hecho;
    // Judged again by what was read, since the file may have grown past the limit after fstat.
    r.estado = r.tamano > limite ? Leido::Grande : Leido::Bien;
    return r;
}

// A replay file read and checked, off the GUI thread.
struct LecturaEscenario {
    Leido leido;
    bool valido = false;
    escenario_programa programa;
    std::vector<std::string> errores;
};

// Runs on the reader thread of controltiempo_reproducir and touches nothing but its arguments; the
// caller reads r only after joining the thread.
void leer_escenario(const std::string& ruta, long long limite, LecturaEscenario& r)
{
    r.leido = leer_regular(ruta, limite);
    if (r.leido.estado != Leido::Bien)
        return;
    std::istringstream entrada(r.leido.texto);
    r.leido.texto = std::string();  // the stream holds its own copy
    r.valido = escenario_analizar(ruta, entrada, r.programa, r.errores);
}

long long limite_del_entorno()
{
    bool bien = false;
    const long long n = qEnvironmentVariable("ZIRAL_LIMITE_REPRODUCCION").toLongLong(&bien);
    // A variable that is unset, not a number or negative leaves the built-in limit. Zero is
    // accepted, and then any file with content is too large.
    return bien && n >= 0 ? n : ControlTiempo::kLimiteReproduccion;
}

QString carpeta_datos() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

} // namespace

ControlTiempo::ControlTiempo(VentanaPrincipal& ventana)
    : QObject(&ventana), principal(ventana), limite_reproduccion(limite_del_entorno())
{
    barra_ = new QToolBar(tr("Tiempo"), &principal);
    barra_->setObjectName(QStringLiteral("toolBarTiempo"));
    barra_->setIconSize(QSize(36, 36));
    barra_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    principal.addToolBar(Qt::TopToolBarArea, barra_);

    // The observer is this object's own member, so the destructor has to take it back before the
    // member goes.
    regulacion_fijar_observador(&franqueos);

    QStyle* estilo = principal.style();
    accion_grafcet = barra_->addAction(QIcon(QStringLiteral(":/img/icon_grafcet.png")), tr("Grafcet"));
    accion_grafcet->setObjectName(QStringLiteral("actionIconGrafcet"));
    accion_grafcet->setToolTip(tr("Diagramas Grafcet en vivo y cronograma"));
    barra_->widgetForAction(accion_grafcet)->setProperty("toolButtonStyle", int(Qt::ToolButtonIconOnly));
    barra_->addSeparator();

    accion_pausa = barra_->addAction(estilo->standardIcon(QStyle::SP_MediaPause), tr("Pausa"));
    accion_pausa->setObjectName(QStringLiteral("actionPausa"));
    accion_pausa->setCheckable(true);
    accion_pausa->setToolTip(tr("Detiene los escaneos: diagramas y vista quedan congelados"));
    accion_un_escaneo = barra_->addAction(estilo->standardIcon(QStyle::SP_MediaSkipForward), tr("Un escaneo"));
    accion_un_escaneo->setObjectName(QStringLiteral("actionUnEscaneo"));
    accion_un_escaneo->setToolTip(tr("Ejecuta exactamente un escaneo y queda en pausa"));

    grupo_velocidad = new QActionGroup(this);
    grupo_velocidad->setExclusive(true);
    for (int i = 0; i < kNumVelocidades; ++i) {
        QAction* a = barra_->addAction(texto_velocidad(i));
        a->setObjectName(QStringLiteral("actionVelocidad%1").arg(i));
        a->setCheckable(true);
        a->setToolTip(tr("Un escaneo cada %1 ms").arg(100 / kVelocidades[i]));
        grupo_velocidad->addAction(a);
        acciones_velocidad[i] = a;
        // triggered comes from the user's click and not from setChecked, so
        // controltiempo_fijar_velocidad can check the action without calling itself.
        connect(a, &QAction::triggered, this, [this, i] { controltiempo_fijar_velocidad(i); });
    }
    acciones_velocidad[velocidad]->setChecked(true);
    barra_->addSeparator();

    accion_grabar = barra_->addAction(estilo->standardIcon(QStyle::SP_DialogSaveButton), tr("Grabar"));
    accion_grabar->setObjectName(QStringLiteral("actionGrabar"));
    accion_grabar->setCheckable(true);
    accion_grabar->setToolTip(tr("Graba la sesión como escenario desde un arranque en frío; al parar, "
                                 "se guarda en un fichero"));
    accion_reproducir = barra_->addAction(estilo->standardIcon(QStyle::SP_MediaPlay), tr("Reproducir"));
    accion_reproducir->setObjectName(QStringLiteral("actionReproducir"));
    accion_reproducir->setCheckable(true);
    accion_reproducir->setToolTip(tr("Reproduce un fichero de escenario y comprueba sus expectativas"));
    accion_exportar = barra_->addAction(estilo->standardIcon(QStyle::SP_FileDialogDetailedView), tr("Exportar traza"));
    accion_exportar->setObjectName(QStringLiteral("actionExportarTraza"));
    accion_exportar->setToolTip(tr("Escribe la traza de la sesión en VCD (GTKWave)"));

    connect(accion_grafcet, &QAction::triggered, this, &ControlTiempo::controltiempo_mostrar_grafcet);
    connect(&principal, &VentanaPrincipal::alarma_en_grafcet, this,
            [this](int alarma) { grafcet()->ventanagrafcet_ver_alarma(alarma); });
    // Pause listens to toggled, which setChecked emits too, so the button and the state cannot
    // part. Recording and replay listen to triggered, so that the code can correct their buttons
    // without starting or stopping anything.
    connect(accion_pausa, &QAction::toggled, this, &ControlTiempo::controltiempo_pausar);
    connect(accion_un_escaneo, &QAction::triggered, this, &ControlTiempo::controltiempo_un_escaneo);
    connect(accion_grabar, &QAction::triggered, this, &ControlTiempo::al_grabar);
    connect(accion_reproducir, &QAction::triggered, this, &ControlTiempo::al_reproducir);
    connect(accion_exportar, &QAction::triggered, this, &ControlTiempo::al_exportar);

    // What the recording takes from the operator: Start, Stop and the
    // buttons as the window carries them out, the lines of the DAQ card (or
    // any other writer of an input) by the store's change between scans.
    connect(&principal, &VentanaPrincipal::arrancada, this, [this] { anotar(escenario_start(escaneo_total())); });
    connect(&principal, &VentanaPrincipal::parada, this, [this] { anotar(escenario_stop(escaneo_total())); });
    connect(&principal, &VentanaPrincipal::pulsado, this,
            [this](int b) { anotar(escenario_press(escaneo_total(), escenario_boton(b))); });
}

ControlTiempo::~ControlTiempo()
{
    qApp->removeEventFilter(this);
    // The chart window is made without a parent, so it is deleted here, while historia and
    // franqueos, which it was given, still exist.
    delete grafcet_;
    regulacion_fijar_observador(nullptr);
}

VentanaGrafcet* ControlTiempo::grafcet()
{
    // Made at its first use and then kept. Until then the scan hooks skip its refresh, and the
    // history grows all the same, so a window opened late has the past scans to show.
    if (grafcet_)
        return grafcet_;
    grafcet_ = new VentanaGrafcet(historia, franqueos, nullptr);
    grafcet_->vista()->vistagrafcet_colores_alarma(alarmas_color);
    connect(grafcet_, &VentanaGrafcet::ventanagrafcet_mensaje, &principal, &VentanaPrincipal::mensaje);
    // Salir ends the program with its last window, this one included.
    connect(&principal, &VentanaPrincipal::saliendo, grafcet_, &QWidget::close);
    return grafcet_;
}

void ControlTiempo::controltiempo_mostrar_grafcet()
{
    VentanaGrafcet* ventana = grafcet();
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
}

// --- Time

void ControlTiempo::actualizar_reloj()
{
    // The virtual clock counts scans instead of real time, so the timed stages keep step with the
    // charts when scans stop, change pace or must be repeatable. At 4× a scan takes 25 ms, so ten
    // of them, one virtual second, pass in 250 ms. velocidad is the index here, and 1 is the 1×
    // entry.
    const bool quiere_virtual = pausa || velocidad != 1 || grabando || motor;
    if (quiere_virtual != escaneo_reloj_virtual()) {
        if (quiere_virtual)
            escaneo_usar_virtual();
        else
            escaneo_usar_calendario();
    }
    // Compared with what was last announced, not with the clock in use, so that the message comes
    // once for each change.
    if (quiere_virtual == reloj_virtual)
        return;
    reloj_virtual = quiere_virtual;
    principal.mensaje(
        Qt::blue, quiere_virtual ? tr("Reloj de las etapas temporizadas: virtual (un segundo cada diez escaneos)")
                                 : tr("Reloj de las etapas temporizadas: tiempo real"));
}

void ControlTiempo::controltiempo_pausar(bool pausar)
{
    // A call from the code goes through the button: setChecked emits toggled, which calls this
    // again with the button already agreeing, and that second call does the work.
    if (accion_pausa->isChecked() != pausar) {
        accion_pausa->setChecked(pausar);  // comes back here through toggled
        return;
    }
    if (pausar == pausa)
        return;
    pausa = pausar;
    principal.pausar(pausa);
    if (pausa) {
        principal.mensaje(Qt::blue, tr("Escaneo en pausa tras el escaneo %1").arg(escaneo_actual()));
    } else {
        principal.mensaje(Qt::blue, tr("Escaneo en marcha a %1").arg(texto_velocidad(velocidad)));
    }
    // After pausa is set, since the choice of clock depends on it.
    actualizar_reloj();
}

void ControlTiempo::controltiempo_un_escaneo()
{
    // Pauses first, so that no timed scan joins the one asked for; when already paused this
    // changes nothing. The scan is then run directly.
    controltiempo_pausar(true);
    principal.escanear();
    principal.mensaje(Qt::blue, tr("Un escaneo: escaneo %1").arg(escaneo_actual()));
}

void ControlTiempo::controltiempo_fijar_velocidad(int i)
{
    // An index outside the table is ignored.
    if (i < 0 || i >= kNumVelocidades)
        return;
    acciones_velocidad[i]->setChecked(true);
    // Choosing the current speed again announces nothing and leaves the period alone, but it still
    // ends a pause below.
    if (i != velocidad) {
        velocidad = i;
        principal.mensaje(Qt::blue, tr("Velocidad de escaneo: %1 (un escaneo cada %2 ms)")
                                                    .arg(texto_velocidad(i))
                                                    .arg(100 / kVelocidades[i]));
        principal.fijar_periodo(100 / kVelocidades[i]);
    }
    // A speed chosen while paused runs at it.
    if (pausa)
        controltiempo_pausar(false);
    actualizar_reloj();
}

// --- The scan's hooks

ZIRAL_CALIENTE void ControlTiempo::controltiempo_antes()
{
    // The number of the scan about to run. The operator's commands between scans are noted with
    // the same count: after scans 0 to 40, a press belongs to scan 41.
    const long long k = escaneo_total();
    if (grabando)
        for (int c = 0; c < DATOS_NUM_CELDAS; ++c) {
            // Compared with the copy of the last value noted, so that only a change becomes a
            // statement, whoever wrote the input.
            if (!escenario_es_entrada(c) || datos_consultar(c) == entradas[c])
                continue;
            entradas[c] = datos_consultar(c);
            anotar(escenario_set(k, c, entradas[c] == DATOS_ON));
        }
    // The replay acts after the inputs were looked at and before the scan runs, so that the scan
    // sees what the scenario sets for it.
    if (motor && k <= motor->fin())
        motor->antes(k);
}

ZIRAL_CALIENTE void ControlTiempo::controltiempo_despues()
{
    const long long k = escaneo_actual();
    ultimo_escaneo = k;
    // With nothing written to the store and no marking changed since the
    // last sample, this scan's is the same, and neither is read again: at
    // rest a scan costs the trace and the history two comparisons.
    const unsigned escrituras = datos_escrituras(), marcas = regulacion_cambios_marcas();
    // Equal counters prove the sample unchanged only if there is one to repeat: after a cold start
    // the trace is empty and a sample is taken whatever they say.
    const bool igual = !traza.empty() && escrituras == escrituras_muestra && marcas == marcas_muestra;
    if (!igual) {
        // Noted before the sample is compared, so that a write that left the same values is not
        // examined again at the next scan.
        escrituras_muestra = escrituras;
        marcas_muestra = marcas;
        traza_muestra tomada;
        traza_tomar(tomada);
        // The trace keeps changes only, each with its scan. If scans 5 to 90 give the same sample,
        // one entry with 5 stands for them all.
        if (traza.empty() || traza.back().second != tomada) {
            traza.emplace_back(k, tomada);
            if (traza.size() > limite_traza)
                recortar_traza();
        }
    }
    // The sample of this scan, just added or equal to the last one. recortar_traza drops from the
    // front and leaves at least one, so back() is there.
    const traza_muestra& m = traza.back().second;

    // The inspection drew a grade in this scan: recorded when it is not the
    // one imposed already.
    if (grabando && datos_consultar_sensor_calidad() == SENSOR_ON) {
        // The grade is known only once the scan has drawn it, so it is noted here with the number
        // of the scan that just ran, not of the next.
        const int calidad = datos_consultar(CELDA_calidad);
        if (calidad != calidad_grabada) {
            calidad_grabada = calidad;
            anotar(escenario_grade(k, calidad));
        }
    }

    // After the grade, so that the file receives it together with the rest of its scan.
    if (diario)
        al_diario(k);

    // The history is told of every scan, even one without changes. When it is empty there is
    // nothing to repeat, and the sample is given whole.
    if (igual && !historia.historia_vacia())
        historia.historia_repetir(k);
    else
        historia.historia_anadir(k, m);
    if (grafcet_)
        grafcet_->ventanagrafcet_refrescar();

    // Last, because the replay may end here and motor is then gone. The lines of the final scan
    // are shown before the summary.
    if (motor) {
        motor->despues(k);
        volcar_salida();
        if (k >= motor->fin())
            terminar_reproduccion(QString(), true);
    }
}

// --- Cold start, recording

// The oldest samples go, a sixteenth of the limit at once, so that a full
// trace costs one move of the rest every limit / 16 changes.
void ControlTiempo::recortar_traza()
{
    // With a limit of 1600 samples, 1500 stay, and the next hundred changes cost no move. Below 16
    // the sixteenth is 0, and each new change drops one sample.
    const std::size_t quedan = std::max<std::size_t>(1, limite_traza - limite_traza / 16);
    // Said once for each trace; the cold start clears the flag.
    if (!traza_recortada) {
        traza_recortada = true;
        principal.mensaje(Qt::blue, tr("Traza de la sesión: alcanzado el límite de %1 muestras; se descartan "
                                       "las más antiguas")
                                        .arg(limite_traza));
    }
    if (traza.size() > quedan)
        traza.erase(traza.begin(), traza.begin() + std::ptrdiff_t(traza.size() - quedan));
}

void ControlTiempo::controltiempo_fijar_limite_traza(std::size_t muestras)
{
    // At least one sample, since controltiempo_despues reads the last one after trimming.
    limite_traza = std::max<std::size_t>(1, muestras);
    if (traza.size() > limite_traza)
        recortar_traza();
}

// The statements of the scans run go to the file's writer, with the scan.
void ControlTiempo::al_diario(long long k)
{
    std::string lineas;
    // diario_enviadas marks how far the list has been handed over. The loop stops at the first
    // statement of a later scan: a press noted for scan 41 waits until 41 has run.
    for (; diario_enviadas < grabacion.size() && grabacion[diario_enviadas].desde <= k; ++diario_enviadas)
        lineas += escenario_texto(grabacion[diario_enviadas]) + "\n";
    if (!lineas.empty())
        diario->anadir(lineas);
    // Told at every scan, with or without statements, so that the file knows how far the session
    // got.
    diario->escaneo(k);
    // The recording goes on in memory after a write error, and the operator is told only once.
    if (diario->fallo() && !diario_avisado) {
        diario_avisado = true;
        principal.mensaje(Qt::red, tr("%1: no se puede escribir la grabación en curso (%2); queda solo en "
                                      "memoria hasta que se guarde")
                                       .arg(QString::fromStdString(diario->ruta()),
                                            QString::fromLocal8Bit(diario->error().c_str())));
    }
}

void ControlTiempo::arranque_en_frio()
{
    escenario_arranque_en_frio();
    // The panel as at program start: stopped, the view at rest.
    principal.reposo();
    traza.clear();
    traza_recortada = false;
    // -1 means that no scan has run since the cold start; saving a recording relies on it.
    ultimo_escaneo = -1;
    if (grafcet_)
        grafcet_->ventanagrafcet_vaciar_historia();
    else
        historia.historia_vaciar();
}

void ControlTiempo::anotar(const escenario_sentencia& s)
{
    // The window's signals arrive here at any time; outside a recording they are dropped.
    if (grabando)
        grabacion.push_back(s);
}

std::string ControlTiempo::controltiempo_texto_grabacion() const
{
    // Only what took effect is written: with 40 as the last scan run, a command noted for 41 is
    // left out and the closing line says 40.
    std::string texto = kCabeceraGrabacion;
    for (const escenario_sentencia& s : grabacion)
        if (s.desde <= ultimo_escaneo)
            texto += escenario_texto(s) + "\n";
    texto += escenario_texto_fin(std::max(0LL, ultimo_escaneo)) + "\n";
    return texto;
}

bool ControlTiempo::controltiempo_grabar()
{
    if (grabando)
        return false;
    if (motor || leyendo) {
        principal.mensaje(Qt::red, tr("No se puede grabar durante una reproducción"));
        // The click has checked the button already, so a refusal has to uncheck it.
        accion_grabar->setChecked(false);
        return false;
    }
    // Before grabando is set, so that nothing the cold start sets off is noted as the operator's
    // doing.
    arranque_en_frio();
    grabando = true;
    grabacion.clear();
    // The starting values to compare with, taken after the cold start; taken before it, the reset
    // itself would be recorded as input changes.
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        entradas[c] = datos_consultar(c);
    // -1 stands for no grade noted yet.
    calidad_grabada = -1;
    // Before the new writer is made, because it uses the same file name.
    apartar_en_curso();
    diario_enviadas = 0;
    diario_avisado = false;
    diario = std::make_unique<DiarioGrabacion>(controltiempo_fichero_en_curso().toStdString(),
                                               kCabeceraGrabacion);
    accion_grabar->setChecked(true);
    accion_reproducir->setEnabled(false);
    diario_anotar(DIARIO_GRABACION_INICIO, diario_panel(), "cold start, recorded from scan 0");
    principal.mensaje(Qt::blue, tr("Grabación: arranque en frío (almacén, etapas, contadores y "
                                               "reloj virtual a cero); la sesión se graba desde el escaneo 0"));
    actualizar_reloj();
    return true;
}

bool ControlTiempo::controltiempo_guardar_grabacion(const QString& fichero)
{
    if (!grabando)
        return false;
    // With no scan run there is nothing to save: the recording ends, whatever name was given.
    if (ultimo_escaneo < 0) {
        terminar_grabacion();
        principal.mensaje(Qt::red, tr("Grabación vacía: no se ha ejecutado ningún escaneo"));
        return false;
    }
    // No name means that the dialog was cancelled, and the recording goes on.
    if (fichero.isEmpty()) {
        principal.mensaje(Qt::blue, tr("Grabación sin guardar: sigue en curso; Grabar otra vez la guarda"));
        return false;
    }
    // Written whole or not at all: a failed save leaves the file there was.
    if (!escritura_fichero(fichero.toStdString(), controltiempo_texto_grabacion(), nullptr)) {
        principal.mensaje(Qt::red, tr("%1: no se puede escribir la grabación").arg(fichero));
        principal.mensaje(Qt::red, tr("El fichero queda como estaba y la grabación sigue en curso; Grabar otra "
                                      "vez la guarda"));
        return false;
    }
    // Only after the file is written. It leaves grabacion as it is, so the counts below can still
    // be made.
    terminar_grabacion();
    // The commands noted for a scan that never ran, left out of the file: with 40 as the last
    // scan, a press for 41 counts as one.
    int pendientes = 0;
    for (const escenario_sentencia& s : grabacion)
        pendientes += s.desde > ultimo_escaneo;
    principal.mensaje(Qt::blue, tr("Grabación guardada en %1: escaneos 0 a %2, %3 sentencias")
                                                .arg(fichero)
                                                .arg(ultimo_escaneo)
                                                .arg(grabacion.size() - pendientes));
    if (pendientes)
        principal.mensaje(Qt::red, tr("%1 mandos posteriores al último escaneo no se graban")
                                                   .arg(pendientes));
    return true;
}

// The recording ends, saved or given up: its file in the data folder goes.
void ControlTiempo::terminar_grabacion()
{
    grabando = false;
    diario_anotar(DIARIO_GRABACION_FIN, diario_panel(),
                  "scans 0 to " + std::to_string(std::max(0LL, ultimo_escaneo)));
    if (diario) {
        // The path is copied before the writer that holds it is destroyed, and the file is removed
        // once the writer is gone.
        const QString ruta = QString::fromStdString(diario->ruta());
        diario.reset();
        QFile::remove(ruta);
    }
    accion_grabar->setChecked(false);
    accion_reproducir->setEnabled(true);
    actualizar_reloj();
}

bool ControlTiempo::controltiempo_linea_en_marcha()
{
    // M1 leaves its rest on MARCHA with PARO released, as the status bar says.
    return datos_consultar_marcha() == MARCHA_ON && datos_consultar_paro() == PARO_OFF;
}

bool ControlTiempo::controltiempo_confirmar(QWidget* padre, const QString& titulo, const QString& consecuencia,
                                            const QString& si)
{
    QMessageBox caja(QMessageBox::Warning, titulo, consecuencia, QMessageBox::Ok | QMessageBox::Cancel, padre);
    caja.setObjectName(QStringLiteral("preguntaLineaEnMarcha"));
    caja.button(QMessageBox::Ok)->setText(si);
    // Enter accepts and stops the line; Escape cancels.
    caja.setDefaultButton(QMessageBox::Ok);
    caja.setEscapeButton(QMessageBox::Cancel);
    return caja.exec() == QMessageBox::Ok;
}

void ControlTiempo::al_grabar(bool activar)
{
    // The question is skipped when recording cannot start anyway; controltiempo_grabar then gives
    // the refusal.
    if (activar) {
        // A recording starts from a cold start: a running line is asked first.
        if (controltiempo_linea_en_marcha() && !grabando && !motor && !leyendo
            && !controltiempo_confirmar(&principal, tr("Grabar"),
                                        tr("La línea está en marcha: grabar la para y hace un arranque en frío "
                                           "(almacén, etapas, contadores y vista a cero, selector en AUTO)."),
                                        tr("Parar y grabar"))) {
            // The click checked the button, but nothing started.
            accion_grabar->setChecked(false);
            return;
        }
        controltiempo_grabar();
        return;
    }
    // The second click asks for the file first; the recording ends only when the save succeeds.
    guardar_con_dialogo();
}

QString ControlTiempo::pedir_fichero_grabacion()
{
    return QFileDialog::getSaveFileName(&principal, tr("Guardar grabación"), QStringLiteral("sesion.esc"),
                                        tr("Escenarios (*.esc);;Todos (*)"));
}

// The save dialog, and after a failed save the offer to try again. Escape in
// either keeps the recording going.
bool ControlTiempo::guardar_con_dialogo()
{
    // The click unchecked the button while the recording still runs, so it is checked again until
    // the save has ended it.
    accion_grabar->setChecked(grabando);
    // Tested on every turn, because scans go on and a recording can end while a dialog is open.
    while (grabando) {
        const QString fichero = pedir_fichero_grabacion();
        if (controltiempo_guardar_grabacion(fichero))
            return true;
        // A cancelled dialog, or a recording without scans that the save call has just ended:
        // there is nothing to retry.
        if (fichero.isEmpty() || !grabando)
            return false;
        if (!ofrecer_reintento(fichero)) {
            principal.mensaje(Qt::blue, tr("Grabación sin guardar: sigue en curso; Grabar otra vez la guarda"));
            return false;
        }
    }
    return false;
}

bool ControlTiempo::ofrecer_reintento(const QString& fichero)
{
    return QMessageBox::warning(&principal, tr("Guardar grabación"),
                                tr("No se puede escribir la grabación en %1; el fichero queda como estaba. "
                                   "¿Probar otra vez con otro nombre o en otra carpeta?")
                                    .arg(fichero),
                                QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry)
           == QMessageBox::Retry;
}

// True when the program may quit: no recording under way, one saved or one discarded. Cancel, or a
// save that does not succeed, keeps it running.
bool ControlTiempo::controltiempo_antes_de_salir()
{
    if (!grabando)
        return true;
    QMessageBox caja(QMessageBox::Question, tr("Salir"),
                     tr("Hay una grabación en curso. ¿Guardarla antes de salir?"),
                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &principal);
    caja.setDefaultButton(QMessageBox::Save);
    caja.setEscapeButton(QMessageBox::Cancel);
    switch (caja.exec()) {
    case QMessageBox::Save:
        return guardar_con_dialogo();
    case QMessageBox::Discard:
        terminar_grabacion();
        principal.mensaje(Qt::red, tr("Grabación descartada al salir"));
        return true;
    default:
        return false;
    }
}

// --- Recordings left unsaved

QString ControlTiempo::controltiempo_fichero_en_curso()
{
    return carpeta_datos() + QStringLiteral("/grabacion-en-curso.esc");
}

// A recording of this folder that no session of this program is writing
// (one left by a session that ended, kept for later) moves aside before a
// new one takes its name, so that it is offered back at the next start.
void ControlTiempo::apartar_en_curso()
{
    const QString en_curso = controltiempo_fichero_en_curso();
    if (!QFileInfo::exists(en_curso))
        return;
    // Moved to a name of its own, stamped with the time; it still begins with "grabacion-", so
    // controltiempo_ofrecer_grabaciones finds it.
    const QString aparte = apartar_nombre();
    if (QFile::rename(en_curso, aparte))
        principal.mensaje(Qt::blue, tr("La grabación sin guardar que había se conserva en %1").arg(aparte));
}

QString ControlTiempo::apartar_nombre()
{
    const QString base = carpeta_datos() + QStringLiteral("/grabacion-sin-guardar-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nombre = base + QStringLiteral(".esc");
    // Two files within the same second get "-2", "-3" and so on, so that neither replaces the
    // other.
    for (int n = 2; QFileInfo::exists(nombre); ++n)
        nombre = base + QStringLiteral("-%1.esc").arg(n);
    return nombre;
}

void ControlTiempo::controltiempo_ofrecer_grabaciones()
{
    const QDir carpeta(carpeta_datos());
    // "grabacion-*.esc" by hand: a name filter would compile a regular
    // expression, and bring the whole of PCRE's code into memory, at start-up.
    const QStringList ficheros = carpeta.entryList(QDir::Files, QDir::Name);
    for (const QString& nombre : ficheros) {
        if (!nombre.startsWith(QLatin1String("grabacion-")) || !nombre.endsWith(QLatin1String(".esc")))
            continue;
        const QString ruta = carpeta.filePath(nombre);
        // The file that this session is writing is not a leftover.
        if (grabando && ruta == controltiempo_fichero_en_curso())
            continue;
        // A file that cannot be read or is past the limit is passed over and stays on disk; only
        // one that was read and holds no scan is removed.
        const Leido leido = leer_regular(ruta.toStdString(), kLimiteReproduccion);
        std::string escenario;
        long long ultimo = -1;
        if (leido.estado != Leido::Bien || !diario_recuperar(leido.texto, escenario, ultimo)) {
            // Cut before its first scan: nothing to replay in it.
            if (leido.estado == Leido::Bien)
                QFile::remove(ruta);
            continue;
        }
        ofrecer_grabacion(ruta, escenario, ultimo);
    }
}

void ControlTiempo::ofrecer_grabacion(const QString& ruta, const std::string& escenario, long long ultimo)
{
    const QString fecha = QFileInfo(ruta).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QMessageBox caja(QMessageBox::Question, tr("Grabación sin guardar"),
                     tr("Hay una grabación que no se guardó: escaneos 0 a %1, escrita por última vez el %2.\n"
                        "¿Guardarla ahora, conservarla para más tarde o descartarla?")
                         .arg(ultimo)
                         .arg(fecha),
                     QMessageBox::NoButton, &principal);
    caja.setObjectName(QStringLiteral("cajaGrabacionSinGuardar"));
    QPushButton* guardar = caja.addButton(tr("Guardar…"), QMessageBox::AcceptRole);
    QPushButton* conservar = caja.addButton(tr("Más tarde"), QMessageBox::RejectRole);
    QPushButton* descartar = caja.addButton(tr("Descartar"), QMessageBox::DestructiveRole);
    guardar->setObjectName(QStringLiteral("guardar"));
    conservar->setObjectName(QStringLiteral("conservar"));
    descartar->setObjectName(QStringLiteral("descartar"));
    caja.setDefaultButton(guardar);
    // Escape keeps the recording, so that only the discard button deletes it.
    caja.setEscapeButton(conservar);
    caja.exec();
    if (caja.clickedButton() == descartar) {
        QFile::remove(ruta);
        principal.mensaje(Qt::red, tr("Grabación sin guardar descartada: %1").arg(ruta));
        return;
    }
    // A save that was cancelled or failed falls through and is treated as kept for later.
    if (caja.clickedButton() == guardar && guardar_recuperada(ruta, escenario, ultimo))
        return;
    // Kept: under a name of its own, so that the next recording does not take it.
    QString conservada = ruta;
    // Only the file under the in-progress name has to move. If the rename fails it stays where it
    // is, and the message gives that path.
    if (ruta == controltiempo_fichero_en_curso()) {
        conservada = apartar_nombre();
        if (!QFile::rename(ruta, conservada))
            conservada = ruta;
    }
    principal.mensaje(Qt::blue, tr("Grabación sin guardar conservada en %1; se ofrecerá otra vez al arrancar")
                                    .arg(conservada));
}

bool ControlTiempo::guardar_recuperada(const QString& origen, const std::string& escenario, long long ultimo)
{
    for (;;) {
        const QString fichero = pedir_fichero_grabacion();
        if (fichero.isEmpty())
            return false;
        if (escritura_fichero(fichero.toStdString(), escenario, nullptr)) {
            // The leftover is removed only once its copy is written.
            QFile::remove(origen);
            principal.mensaje(Qt::blue, tr("Grabación recuperada guardada en %1: escaneos 0 a %2")
                                            .arg(fichero)
                                            .arg(ultimo));
            return true;
        }
        principal.mensaje(Qt::red, tr("%1: no se puede escribir la grabación").arg(fichero));
        if (!ofrecer_reintento(fichero))
            return false;
    }
}

// --- Replay

bool ControlTiempo::controltiempo_reproducir(const QString& fichero)
{
    // The click may have changed the button; it is set back to what is running before any refusal
    // can return.
    accion_reproducir->setChecked(motor != nullptr);
    if (motor || grabando || leyendo) {
        principal.mensaje(Qt::red, grabando ? tr("No se puede reproducir durante una grabación")
                                                        : tr("Ya hay una reproducción en curso"));
        return false;
    }
    // Read and checked on a thread of its own; meanwhile the scans go on in
    // this loop, which ends when the thread is done.
    leyendo = true;
    LecturaEscenario lectura;
    QEventLoop espera;
    const std::string ruta = fichero.toStdString();
    // The thread takes the path and the limit by copy and writes only to locals of this call, so
    // it needs nothing of this object, which may be destroyed meanwhile.
    std::thread lector([&lectura, &espera, ruta, limite = limite_reproduccion] {
        leer_escenario(ruta, limite, lectura);
        // Queued, so it runs in this thread. If the reader finishes before exec starts, the event
        // waits in the queue and the loop still ends.
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QPointer<ControlTiempo> vivo(this);
    espera.exec();
    // Before any return, since the thread uses lectura and espera, which live on this stack.
    lector.join();
    // The nested loop may have closed the window and deleted this object with it; no member may be
    // touched then.
    if (!vivo)
        return false;
    leyendo = false;
    if (lectura.leido.estado == Leido::NoSeAbre) {
        principal.mensaje(Qt::red, tr("%1: no se puede abrir el escenario").arg(fichero));
        return false;
    }
    if (lectura.leido.estado == Leido::Grande) {
        principal.mensaje(Qt::red, tr("%1: el escenario ocupa %2 bytes, más de los %3 que se reproducen como "
                                      "máximo; no se ha cambiado nada")
                                       .arg(fichero)
                                       .arg(lectura.leido.tamano)
                                       .arg(limite_reproduccion));
        return false;
    }
    // Asked again, because other events were handled while the file was read.
    if (grabando || motor) {
        principal.mensaje(Qt::red, grabando ? tr("No se puede reproducir durante una grabación")
                                            : tr("Ya hay una reproducción en curso"));
        return false;
    }
    if (!lectura.valido) {
        for (const std::string& e : lectura.errores)
            principal.mensaje(Qt::red, QString::fromStdString(e));
        principal.mensaje(Qt::red, tr("Escenario rechazado (errores: %1): no se ha cambiado nada")
                                                   .arg(lectura.errores.size()));
        return false;
    }
    // The refusals end here: from this point on the replay replaces the session.
    programa = std::move(lectura.programa);
    arranque_en_frio();
    // str empties the text and clear resets the stream's state; the two read marks below must go
    // back to zero with them, or volcar_salida would skip the new lines.
    salida.str(std::string());
    salida.clear();
    salida_leida = 0;
    fallos_leidos = 0;
    // The runner is given this object as its machine, and acts on the panel through arrancar,
    // parar, pulsar and the other functions below.
    motor = std::make_unique<escenario_motor>(programa, static_cast<escenario_maquina&>(*this), salida);
    motor->anotar_como_repeticion();
    diario_anotar(DIARIO_REPETICION_INICIO, diario_panel(), ruta);
    diario_fijar_produccion(ORIGEN_REPETICION);
    accion_reproducir->setChecked(true);
    accion_grabar->setEnabled(false);
    // On the whole application, and only during a replay, so that at other times events do not
    // pass through here.
    qApp->installEventFilter(this);
    principal.mensaje(Qt::blue, tr("Reproducción de %1: arranque en frío; escaneos 0 a %2 a %3")
                                                .arg(fichero)
                                                .arg(programa.fin)
                                                .arg(texto_velocidad(velocidad)));
    actualizar_reloj();
    return true;
}

void ControlTiempo::volcar_salida()
{
    const std::string texto = salida.str();
    // Takes whole lines only: text without its line end stays for the next call, since
    // salida_leida is not moved past it.
    while (salida_leida < texto.size()) {
        const std::size_t fin = texto.find('\n', salida_leida);
        if (fin == std::string::npos)
            break;
        const std::string linea = texto.substr(salida_leida, fin - salida_leida);
        salida_leida = fin + 1;
        bool fallo = false;
        // Failures are looked for from the last one matched onwards, so that each colours one line
        // red, and an equal line later needs a failure of its own.
        for (std::size_t i = fallos_leidos; i < motor->fallos().size(); ++i)
            if (motor->fallos()[i] == linea) {
                fallo = true;
                fallos_leidos = i + 1;
                break;
            }
        principal.mensaje(fallo ? Qt::red : Qt::blue, QString::fromStdString(linea));
    }
}

void ControlTiempo::terminar_reproduccion(const QString& motivo, bool completa)
{
    // Does nothing without a replay, so a stop asked for late is harmless.
    if (!motor)
        return;
    // The runner's own summary is English; the window says it in its language.
    const QString resumen = tr("superadas %1, fallidas %2").arg(motor->aprobadas()).arg(motor->fallidas());
    const bool bien = motor->fallidas() == 0;
    diario_anotar(DIARIO_REPETICION_FIN, diario_panel(),
                  (completa ? "ended: " : "stopped after scan " + std::to_string(escaneo_actual()) + ": ")
                      + motor->resumen());
    motor.reset();
    // Undoes what the start set: production is noted as the machine's again, the filter goes and
    // recording is allowed.
    diario_fijar_produccion(ORIGEN_MAQUINA);
    qApp->removeEventFilter(this);
    accion_reproducir->setChecked(false);
    accion_grabar->setEnabled(true);
    if (completa)
        principal.mensaje(bien ? Qt::green : Qt::red, tr("Reproducción terminada: %1").arg(resumen));
    else
        principal.mensaje(Qt::red, tr("Reproducción parada %1: %2").arg(motivo, resumen));
    // After motor is gone, so that the clock can return to real time if nothing else holds it
    // virtual.
    actualizar_reloj();
}

void ControlTiempo::controltiempo_parar_reproduccion()
{
    terminar_reproduccion(tr("tras el escaneo %1").arg(escaneo_actual()), false);
}

void ControlTiempo::al_reproducir(bool activar)
{
    if (!activar) {
        controltiempo_parar_reproduccion();
        return;
    }
    // The click checked the button, but the replay begins only after a question, a dialog and the
    // reading of the file; controltiempo_reproducir checks it once it runs.
    accion_reproducir->setChecked(false);
    // A replay starts from a cold start: a running line is asked first.
    if (controltiempo_linea_en_marcha() && !grabando && !motor && !leyendo
        && !controltiempo_confirmar(&principal, tr("Reproducir"),
                                    tr("La línea está en marcha: reproducir la para y hace un arranque en frío "
                                       "(almacén, etapas, contadores y vista a cero, selector en AUTO)."),
                                    tr("Parar y reproducir")))
        return;
    const QString fichero = QFileDialog::getOpenFileName(&principal, tr("Reproducir escenario"), QString(),
                                                         tr("Escenarios (*.esc);;Todos (*)"));
    if (!fichero.isEmpty())
        controltiempo_reproducir(fichero);
}

// The scenario's commands go through the same window that carries out the operator's.
bool ControlTiempo::arrancar() { return principal.arrancar(); }

bool ControlTiempo::parar() { return principal.parar(); }

bool ControlTiempo::pulsar(escenario_boton boton) { return principal.pulsar(boton); }

escenario_rechazo ControlTiempo::rechazo_panel() const { return principal.rechazo_panel(); }

void ControlTiempo::fijar_entrada(int celda, bool on)
{
    // A scenario may set input cells only; any other cell is left untouched.
    if (escenario_es_entrada(celda))
        datos_almacenar(celda, on ? DATOS_ON : DATOS_OFF);
}

void ControlTiempo::imponer_calidad(int calidad) { escaneo_imponer_calidad(calidad); }

bool ControlTiempo::eventFilter(QObject* objeto, QEvent* evento)
{
    // Mouse movement, painting and the rest pass at once; only clicks and keys are held back.
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    // During a replay the operator's controls (the panel's buttons, Start and
    // Stop, the DAQ card's lines) take no click and no key.
    if (!motor || !principal.es_mando_del_operador(objeto))
        return false;
    // The notice comes for a press, not for its release nor for a key held down; those are
    // swallowed in silence.
    if (evento->type() == QEvent::MouseButtonPress ||
        (evento->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(evento)->isAutoRepeat()))
        principal.mensaje(Qt::red, tr("Reproducción en curso: los mandos del operador no responden "
                                                  "hasta que termine o se pare"));
    return true;
}

// --- Trace

bool ControlTiempo::controltiempo_exportar_traza(const QString& fichero)
{
    // Before the file is opened, so that an empty trace does not replace an existing one.
    if (traza.empty()) {
        principal.mensaje(Qt::red, tr("No hay traza que exportar: no se ha ejecutado ningún escaneo"));
        return false;
    }
    const auto escribir = [this](std::ostream& f) {
        traza_vcd vcd(f);
        for (const auto& [k, m] : traza)
            vcd.escribir(k, m);
        // The last sample may be older than the last scan, since only changes are kept: one taken
        // at scan 5 still holds at 90, and 90 is what closes the file.
        vcd.terminar(ultimo_escaneo);
    };
    if (!escritura_fichero(fichero.toStdString(), escribir, nullptr)) {
        principal.mensaje(Qt::red, tr("%1: no se puede escribir la traza").arg(fichero));
        return false;
    }
    // An untrimmed trace holds the session since its start; after trimming, the message tells that
    // only the latest changes are in the file.
    if (!traza_recortada) {
        principal.mensaje(Qt::blue, tr("Traza exportada a %1 (VCD): escaneos %2 a %3")
                                        .arg(fichero)
                                        .arg(traza.front().first)
                                        .arg(ultimo_escaneo));
        return true;
    }
    principal.mensaje(Qt::blue, tr("Traza exportada a %1 (VCD): escaneos %2 a %3, los últimos que guarda la "
                                   "sesión (a lo sumo %4 cambios)")
                                    .arg(fichero)
                                    .arg(traza.front().first)
                                    .arg(ultimo_escaneo)
                                    .arg(limite_traza));
    return true;
}

void ControlTiempo::al_exportar()
{
    const QString fichero = QFileDialog::getSaveFileName(&principal, tr("Exportar traza"), QStringLiteral("traza.vcd"),
                                                         tr("VCD (*.vcd);;Todos (*)"));
    if (!fichero.isEmpty())
        controltiempo_exportar_traza(fichero);
}
