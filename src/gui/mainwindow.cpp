#include "mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPixmap>
#include <QSettings>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include "ajustes_fichero.h"
#include "alarmas.h"
#include "alarmas_ventana.h"
#include "barra_estado.h"
#include "configdialog.h"
#include "controlador.h"
#include "controltiempo.h"
#include "datos.h"
#include "densidad.h"
#include "diario_ventanas.h"
#include "escaneo.h"
#include "estados.h"
#include "planta.h"
#include "planta_ventana.h"
#include "reglas.h"
#include "proceso.h"
#include "produccion_carga.h"
#include "regulacion.h"
#include "simTDdialog.h"
#include "teclado.h"
#include "turnos_ajustes.h"
#include "ui_mainwindow.h"
#include "ventanagrafcet.h"
#include "vistasupervision.h"

namespace {

// The operator buttons by escenario_boton.
QPushButton* Ui::MainWindow::* const kBotones[] = {&Ui::MainWindow::btMarcha, &Ui::MainWindow::btParo,
                                                   &Ui::MainWindow::btModo};
static_assert(std::size(kBotones) == BOTON_MODO + 1, "one button per escenario_boton");

// What the log says of a command left undone, by escenario_rechazo. The
// names are the panel's signals, MARCHA and PARO, in every language.
const char* const kRechazos[] = {
    "",
    QT_TRANSLATE_NOOP("MainWindow", "MARCHA ignorado: PARO está pulsado"),
};
static_assert(std::size(kRechazos) == RECHAZO_NUM, "one line per escenario_rechazo");

// What the journal says of a button, by escenario_boton, and why a command
// was left undone, by escenario_rechazo.
const diario_tipo kTiposDiario[] = {DIARIO_MARCHA, DIARIO_PARO, DIARIO_SELECTOR};
const char* const kPulsaciones[] = {"press marcha", "press paro", "press modo"};
const char* const kPorQue[] = {"", "PARO is engaged"};
static_assert(std::size(kTiposDiario) == BOTON_MODO + 1 && std::size(kPulsaciones) == BOTON_MODO + 1,
              "one journal kind and text per escenario_boton");
static_assert(std::size(kPorQue) == RECHAZO_NUM, "one reason per escenario_rechazo");

// While the scans are paused, the Modbus clients are counted this often.
constexpr int kIntervaloModbusMs = 1000;

bool es_senal_de_escaneo(const QMetaMethod& senal)
{
    return senal == QMetaMethod::fromSignal(&VentanaPrincipal::escaneo_empieza)
           || senal == QMetaMethod::fromSignal(&VentanaPrincipal::escaneo_termina);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : VentanaPrincipal(parent), ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    densidad_acotar_iconos(this);
    poner_desplazamiento();
    vista_ = std::make_unique<VistaSupervision>(*ui);
    setWindowTitle(tr("ziral 2.0"));
    mainwindow_inicializar();
    mainwindow_setupSupervision();
    teclado_preparar(*this, *ui);
    densidad_etiqueta(ui->img_logo, QStringLiteral(":/img/ziral2.0_.png"));
    // The 1600 x 1200 background shows only the part its label covers: only
    // that part is decoded.
    densidad_etiqueta_recortada(ui->img_blackground, QStringLiteral(":/img/blackground.jpg"));

    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("temporizadorEscaneo"));
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &MainWindow::mainwindow_plazo);
    preparar_despertador();
    aplicar_periodo();

    tiempo_ = new ControlTiempo(*this);
    tiempo_teclado(*this);

    barra_estado = std::make_unique<BarraEstado>(*ui->statusbar);
    // Pause, speed, recording and replay change between scans too, and the
    // time control takes them first: the bar follows once it has.
    for (QAction* accion : tiempo_->barra()->actions()) {
        connect(accion, &QAction::toggled, this, &MainWindow::actualizar_barra, Qt::QueuedConnection);
        connect(accion, &QAction::triggered, this, &MainWindow::actualizar_barra, Qt::QueuedConnection);
    }
    actualizar_barra();
    seguir_desbordes();
    // Overruns not yet journaled are, on the way out, while the journal is open.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { seguir_desbordes(true); });

    // The alarms' limits from the settings, and a log line for each key
    // refused.
    QSettings ajustes = ajustes_abrir();
    for (const QString& error : alarmas_aplicar_ajustes(ajustes))
        mensaje(Qt::red, error);
    alarmas_ = new AlarmasVentana(*this, *ui->statusbar);
    alarmas_->fijar_vista(vista_.get());
    connect(alarmas_, &AlarmasVentana::ver_en_grafcet, this, &VentanaPrincipal::alarma_en_grafcet);

    // The plant's settings likewise, the mode remembered, its action and the
    // Faults menu.
    for (const QString& error : planta_aplicar_ajustes(ajustes, planta_recordada_))
        mensaje(Qt::red, error);
    ui->actionPlanta->setChecked(planta_activa());
    connect(ui->actionPlanta, &QAction::triggered, this, [this](bool encendida) {
        // A replay drives the machine, and nothing else may.
        if (mandos_bloqueados()) {
            ui->actionPlanta->setChecked(planta_activa());
            return;
        }
        fijar_planta(encendida, diario_panel());
        planta_recordar_modo(encendida);
    });
    planta_menu_fallos(*ui->menubar, *this);
}

void MainWindow::fijar_planta(bool encendida, const diario_origen& origen)
{
    const bool antes = planta_activa();
    planta_activar(encendida, origen);
    ui->actionPlanta->setChecked(planta_activa());
    if (antes != planta_activa()) {
        vista_->cambio_de_modo();
        mensaje(Qt::blue, planta_activa() ? tr("Modo planta: la planta mueve la máquina y juega las "
                                               "entradas; una línea conmutada queda forzada")
                                          : tr("Modo manual: las entradas se juegan a mano"));
    }
    if (td)
        td->simTDdialog_timerActualizar();
    actualizar_barra();
}

void MainWindow::planta_al_arrancar(bool opcion)
{
    if (opcion || planta_recordada_)
        fijar_planta(true, diario_programa());
}

MainWindow::~MainWindow() { soltar_despertador(); }

void MainWindow::mensaje(Qt::GlobalColor color, const QString& texto)
{
    ui->txtEditMensajes->setTextColor(color);
    ui->txtEditMensajes->append(texto);
}

void MainWindow::rechazar(escenario_rechazo rechazo)
{
    rechazo_ = rechazo;
    if (rechazo != RECHAZO_NINGUNO)
        mensaje(Qt::darkYellow, tr(kRechazos[rechazo]));
}

// A replay's own commands are journaled by its engine, with their lines.
void MainWindow::anotar(diario_tipo tipo, const std::string& texto, diario_resultado resultado)
{
    if (!mandos_bloqueados())
        diario_anotar(tipo, diario_panel(), texto, resultado);
}

void MainWindow::anotar_boton(escenario_boton boton, escenario_rechazo rechazo, const char* ahora)
{
    std::string texto = kPulsaciones[boton];
    if (rechazo != RECHAZO_NINGUNO)
        texto = texto + ": " + kPorQue[rechazo];
    else if (ahora)
        texto = texto + ": " + ahora;
    anotar(kTiposDiario[boton], texto, rechazo == RECHAZO_NINGUNO ? RESULTADO_ACEPTADO : RESULTADO_RECHAZADO);
}

void MainWindow::fijar_io_remota(const QString& donde) { barra_estado->fijar_io(donde); }

void MainWindow::vigilar_modbus(const QString& donde, std::function<int()> clientes)
{
    clientes_modbus = std::move(clientes);
    barra_estado->fijar_modbus(donde);
    if (!reloj_modbus) {
        reloj_modbus = new QTimer(this);
        reloj_modbus->setObjectName(QStringLiteral("temporizadorModbus"));
        reloj_modbus->setInterval(kIntervaloModbusMs);
        connect(reloj_modbus, &QTimer::timeout, this, &MainWindow::actualizar_barra);
    }
    if (tiempo_->controltiempo_en_pausa())
        reloj_modbus->start();
    actualizar_barra();
}

bool MainWindow::comprobar_imagenes()
{
    if (QFileInfo(QStringLiteral("img")).isDir())
        return true;
    mensaje(Qt::red, tr("No hay carpeta img/ en %1: la máquina se dibuja sin sus imágenes")
                         .arg(QDir::toNativeSeparators(QDir::currentPath())));
    return false;
}

ZIRAL_CALIENTE void MainWindow::actualizar_barra()
{
    EstadoBarra e;
    e.iniciada = iniciada_;
    e.manual = datos_consultar_modo() == MANU;
    e.paro = datos_consultar_paro() == PARO_ON;
    e.marcha = datos_consultar_marcha() == MARCHA_ON;
    e.velocidad = tiempo_->controltiempo_velocidad();
    e.pausa = tiempo_->controltiempo_en_pausa();
    e.grabando = tiempo_->controltiempo_grabando();
    e.reproduciendo = tiempo_->controltiempo_reproduciendo();
    e.clientes = clientes_modbus ? clientes_modbus() : -1;
    e.planta = planta_activa();
    e.forzadas = e.planta ? planta_mascara_forzadas() : 0;
    e.externo = controlador_externo();
    e.vigilancia = controlador_disparado();
    e.io_alarma = alarmas_presente(ALARMA_ENLACE_IO_INDICE);
    e.maquina = estados();
    // A scenario replayed can change the mode too; the action's own clicks
    // are set back by its slot.
    if (e.planta != planta_vista_) {
        planta_vista_ = e.planta;
        if (ui->actionPlanta->isChecked() != e.planta)
            ui->actionPlanta->setChecked(e.planta);
    }
    barra_estado->mostrar(e);
}

bool MainWindow::simulacion_iniciada() const { return iniciada_; }

// The animation starts from nothing, and the log from its first line, which
// keeps the log's own colour.
void MainWindow::mainwindow_inicializar()
{
    vista_->estado() = EstadoAnimacion{};
    ui->txtEditMensajes->append(tr("Inicio aplicación ziral 2.0"));
}

// Runs whether or not the simulation is started: before the first Start no
// stage is marked, so the controller changes nothing.
ZIRAL_CALIENTE void MainWindow::mainwindow_timerActualizar()
{
    if (receptores_escaneo)
        emit escaneo_empieza();
    // After the writes queued for this scan, so that a recording sees them
    // at this scan.
    tiempo_->controltiempo_antes();
    mainwindow_evaluarRegulacion();
    mainwindow_simCalidad();
    mainwindow_imgActualizar();
    tiempo_->controltiempo_despues();
    if (receptores_escaneo)
        emit escaneo_termina();
    actualizar_barra();
    alarmas_->seguir();
}

void MainWindow::connectNotify(const QMetaMethod& senal)
{
    if (es_senal_de_escaneo(senal))
        ++receptores_escaneo;
    VentanaPrincipal::connectNotify(senal);
}

void MainWindow::disconnectNotify(const QMetaMethod& senal)
{
    // An invalid method: every connection of the object went at once.
    if (!senal.isValid() || es_senal_de_escaneo(senal))
        receptores_escaneo = senal.isValid() ? std::max(0, receptores_escaneo - 1) : 0;
    VentanaPrincipal::disconnectNotify(senal);
}

// --- The scan, for the time control

void MainWindow::escanear() { mainwindow_timerActualizar(); }

void MainWindow::pausar(bool pausa)
{
    // The scans bring the status bar up to date; without them, its clock.
    if (reloj_modbus) {
        if (pausa)
            reloj_modbus->start();
        else
            reloj_modbus->stop();
    }
    if (pausa)
        cadencia_.pausar();
    else
        cadencia_.reanudar();
    aplicar_periodo();
}

bool MainWindow::en_pausa() const { return cadencia_.en_pausa(); }

void MainWindow::fijar_periodo(double ms)
{
    if (ms == cadencia_.periodo_ms() || !cadencia_.fijar_periodo(ms))
        return;
    aplicar_periodo();
    desbordes_mostrados = -1;
    seguir_desbordes();
}

void MainWindow::usar_reloj_de_escaneo(cadencia_reloj reloj)
{
    // The deadlines are no longer on the monotonic clock: the timer alone
    // can follow them.
    soltar_despertador();
    const bool pausa = cadencia_.en_pausa();
    cadencia_ = Cadencia(cadencia_.periodo_ms(), std::move(reloj));
    if (pausa)
        cadencia_.pausar();
    aplicar_periodo();
    desbordes_mostrados = -1;
    seguir_desbordes();
}

// On Linux a timerfd on the monotonic clock, the steady clock the cadence
// reads, wakes the event loop on each deadline itself, to the nanosecond:
// one wake-up a scan, and nothing slept. Without one (the call fails, or
// another system) the timer does it alone.
void MainWindow::preparar_despertador()
{
#ifdef __linux__
    despertador_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (despertador_fd < 0)
        return;
    despertador = new QSocketNotifier(despertador_fd, QSocketNotifier::Read, this);
    despertador->setObjectName(QStringLiteral("despertadorEscaneo"));
    connect(despertador, &QSocketNotifier::activated, this, &MainWindow::mainwindow_despertar);
#endif
}

void MainWindow::soltar_despertador()
{
#ifdef __linux__
    delete despertador;
    despertador = nullptr;
    if (despertador_fd >= 0)
        ::close(despertador_fd);
    despertador_fd = -1;
#endif
    despertador_plazo = 0;
}

// The timerfd armed to expire at plazo (absolute) and every periodo after
// it, the cadence's deadlines as long as nothing moves them; or disarmed
// (plazo 0). False when it cannot be.
bool MainWindow::armar_despertador(cadencia_ns plazo, cadencia_ns periodo)
{
    despertador_plazo = 0;
#ifdef __linux__
    if (despertador_fd < 0)
        return false;
    constexpr cadencia_ns kS = 1000000000;
    itimerspec cuando{};
    cuando.it_value.tv_sec = time_t(plazo / kS);
    cuando.it_value.tv_nsec = long(plazo % kS);
    cuando.it_interval.tv_sec = time_t(periodo / kS);
    cuando.it_interval.tv_nsec = long(periodo % kS);
    if (timerfd_settime(despertador_fd, TFD_TIMER_ABSTIME, &cuando, nullptr) != 0)
        return false;
    despertador_plazo = plazo;
    despertador_periodo = periodo;
    return true;
#else
    (void)plazo;
    (void)periodo;
    return false;
#endif
}

// The scan timer to the next deadline, or stopped in a pause.
//
// Beside the timerfd, nothing is set at a scan that keeps to the cadence:
// the timerfd, armed once to the deadlines a period apart, goes on expiring
// on them by itself, and is armed again only when the cadence moves them (a
// stall, a change of speed, a pause). The timer then stands by, started once
// for longer than any period: it does not fire while the timerfd wakes the
// loop, and whether it runs still says whether the scans do. Setting either
// at every scan would cost a system call and a trip through the event
// loop's timers each time, for nothing.
//
// Alone, the timer is set anew after every scan and counts whole
// milliseconds: the wait rounded down, so that it fires less than a
// millisecond before the deadline, never after it because of the rounding.
void MainWindow::aplicar_periodo()
{
    if (cadencia_.en_pausa()) {
        timer->stop();
        if (despertador)
            armar_despertador(0, 0);
        return;
    }
    if (despertador) {
        // A deadline of 0 would disarm it: one gone by is due at once.
        const cadencia_ns plazo = std::max<cadencia_ns>(cadencia_.plazo(), 1);
        if ((plazo == despertador_plazo && cadencia_.periodo_ns() == despertador_periodo)
            || armar_despertador(plazo, cadencia_.periodo_ns())) {
            if (!timer->isActive() || timer->interval() != kReservaEscaneoMs)
                timer->start(kReservaEscaneoMs);
            return;
        }
        soltar_despertador();
    }
    constexpr cadencia_ns kMs = 1000000;
    timer->start(int(cadencia_.espera() / kMs));
}

// The timerfd's wake-up: a deadline has come (each expiry read moves the one
// it waits for by a period), unless the scan timer was stopped meanwhile:
// then no scan, until the timer is started again.
ZIRAL_CALIENTE void MainWindow::mainwindow_despertar()
{
#ifdef __linux__
    std::uint64_t vencimientos = 0;
    if (::read(despertador_fd, &vencimientos, sizeof vencimientos) < 0 && errno != EAGAIN)
        return;
    if (despertador_plazo)
        despertador_plazo += cadencia_ns(vencimientos) * despertador_periodo;
#endif
    if (timer->isActive())
        plazo_cumplido(true);
}

ZIRAL_CALIENTE void MainWindow::mainwindow_plazo() { plazo_cumplido(false); }

// From the timerfd, with the timer found running: when the scan keeps to the
// deadlines the timerfd is armed to, nothing is set again, and the timer,
// running, is not asked twice. Whoever restarts it with another interval
// gets its timeout, which sets it back (from the timer, everything is
// checked).
ZIRAL_CALIENTE void MainWindow::plazo_cumplido(bool del_despertador)
{
    if (cadencia_.en_pausa())
        return;
    // Fired a millisecond or more early: the deadline is still to come. Less
    // early, the scan is due: the fraction of a millisecond left is slept, so
    // that the scan starts on its deadline rather than up to a millisecond
    // off it.
    if (cadencia_.vencido()) {
        const cadencia_ns resto = cadencia_.espera();
        if (resto > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(resto));
        cadencia_.empezar();
        mainwindow_timerActualizar();
    }
    if (!del_despertador || despertador_plazo == 0 || cadencia_.plazo() != despertador_plazo
        || cadencia_.periodo_ns() != despertador_periodo || cadencia_.en_pausa())
        aplicar_periodo();
    if (cadencia_.total().desbordes != desbordes_mostrados || cadencia_.informe_pendiente())
        seguir_desbordes();
}

void MainWindow::seguir_desbordes(bool forzar)
{
    if (barra_estado && cadencia_.total().desbordes != desbordes_mostrados) {
        desbordes_mostrados = cadencia_.total().desbordes;
        barra_estado->mostrar_desbordes(cadencia_.total(), cadencia_.periodo_ms());
    }
    cadencia_desbordes informe;
    if (cadencia_.informe_pendiente() && cadencia_.tomar_informe(informe, forzar))
        diario_anotar(DIARIO_DESBORDE, diario_programa(), cadencia_texto_informe(informe));
}

// --- The panel, for the time control's replay

bool MainWindow::arrancar()
{
    if (!ui->actionIconStart->isEnabled())
        return false;
    ui->actionIconStart->trigger();
    return true;
}

bool MainWindow::parar()
{
    if (!ui->actionIconStop->isEnabled())
        return false;
    ui->actionIconStop->trigger();
    return true;
}

bool MainWindow::pulsar(escenario_boton boton)
{
    QPushButton* b = ui.get()->*kBotones[boton];
    if (!b->isEnabled())
        return false;
    b->click();
    return true;
}

escenario_rechazo MainWindow::rechazo_panel() const { return rechazo_; }

bool MainWindow::es_mando_del_operador(const QObject* objeto) const
{
    auto* w = qobject_cast<const QWidget*>(objeto);
    if (!w)
        return false;
    if (td && w->window() == td)
        return true;
    if (ui->gbControl->isAncestorOf(w))
        return true;
    QToolBar* barra = ui->toolBar;
    return w == barra->widgetForAction(ui->actionIconStart) || w == barra->widgetForAction(ui->actionIconStop);
}

bool MainWindow::mandos_bloqueados() const { return tiempo_->controltiempo_reproduciendo(); }

void MainWindow::reposo()
{
    if (ui->actionIconStop->isEnabled())
        mainwindow_simprocesoStop();
    ui->actionIconLED->setIcon(QIcon(QStringLiteral(":/img/led_gris.png")));
    vista_->reposo();
}

TotalesVista MainWindow::totales() const { return vista_->totales(); }

// --- The supervision view

void MainWindow::mainwindow_setupSupervision() { vista_->preparar(); }

void MainWindow::mainwindow_simprocesoStart()
{
    iniciada_ = true;
    ui->actionIconStart->setEnabled(false);
    ui->actionIconStop->setEnabled(true);
    ui->actionIconLED->setEnabled(true);
    ui->btMarcha->setEnabled(true);
    ui->btParo->setEnabled(true);
    ui->btModo->setEnabled(true);

    mensaje(Qt::green, tr("START! simulación proceso..."));

    estados_arrancar(true);
    regulacion_iniciar();
    proceso_inicializar();
    actualizar_barra();
}

// Neither the scans nor the charts stop: they go on over the store, which the
// operator can no longer change.
void MainWindow::mainwindow_simprocesoStop()
{
    iniciada_ = false;
    ui->actionIconStart->setEnabled(true);
    ui->actionIconStop->setEnabled(false);
    ui->actionIconTarjetaAdquisionDatos->setEnabled(false);
    ui->actionIconLED->setEnabled(false);
    ui->btMarcha->setEnabled(false);
    ui->btParo->setEnabled(false);
    ui->btModo->setEnabled(false);

    mensaje(Qt::red, tr("simulación proceso... STOP!"));

    vista_->calidad_pendiente();
    estados_arrancar(false);
    actualizar_barra();
}

ZIRAL_CALIENTE void MainWindow::mainwindow_evaluarRegulacion()
{
    escaneo_regulacion();
}

ZIRAL_CALIENTE void MainWindow::mainwindow_simCalidad() { vista_->inspeccion(); }

ZIRAL_CALIENTE void MainWindow::mainwindow_imgActualizar() { vista_->actualizar(); }

// --- The operator panel

// The store side of each button is the panel's one rule, escenario_pulsar,
// which scenarios play too; the window adds the log line, the lamp and the
// way to the DAQ card panel.
void MainWindow::on_btMarcha_clicked()
{
    const bool enMarcha = datos_consultar_marcha() == MARCHA_ON;
    const escenario_rechazo rechazo = escenario_pulsar(BOTON_MARCHA);
    rechazar(rechazo);
    anotar_boton(BOTON_MARCHA, rechazo, datos_consultar_marcha() == MARCHA_ON ? "MARCHA on" : "MARCHA off");
    if (!enMarcha && datos_consultar_marcha() == MARCHA_ON) {
        mensaje(Qt::green, tr("¡Proceso en MARCHA!"));
        ui->actionIconLED->setIcon(icono_img("led_verde.png"));
        piloto_nombrar(*ui, tr("MARCHA"));
    }
    actualizar_barra();
    emit pulsado(BOTON_MARCHA);
}

void MainWindow::on_btParo_clicked()
{
    const escenario_rechazo rechazo = escenario_pulsar(BOTON_PARO);
    rechazar(rechazo);
    anotar_boton(BOTON_PARO, rechazo, datos_consultar_paro() == PARO_ON ? "PARO on" : "PARO off");
    if (datos_consultar_paro() == PARO_ON) {
        mensaje(Qt::red, tr("¡Proceso PARADO!"));
        ui->actionIconLED->setIcon(icono_img("led_rojo.png"));
        piloto_nombrar(*ui, tr("PARO"));
    }
    actualizar_barra();
    emit pulsado(BOTON_PARO);
}

// The controller does not read the mode: it only opens the way to the DAQ
// card panel and turns the selector's face.
void MainWindow::on_btModo_clicked()
{
    const escenario_rechazo rechazo = escenario_pulsar(BOTON_MODO);
    rechazar(rechazo);
    const bool manual = datos_consultar_modo() == MANU;
    anotar_boton(BOTON_MODO, rechazo, manual ? "MANU" : "AUTO");
    mensaje(Qt::blue, manual ? tr("Modo funcionamiento proceso: MANUAL")
                                        : tr("Modo funcionamiento proceso: AUTO"));
    ui->actionIconTarjetaAdquisionDatos->setEnabled(manual);
    actualizar_barra();
    emit pulsado(BOTON_MODO);
}

// The application ends with its last window.
void MainWindow::on_actionIconSalir_triggered()
{
    // A running line is not stopped unasked, nor a recording lost.
    if (ControlTiempo::controltiempo_linea_en_marcha()
        && !ControlTiempo::controltiempo_confirmar(this, tr("Salir"),
                                                   tr("La línea está en marcha: salir la para y cierra el programa."),
                                                   tr("Parar y salir")))
        return;
    if (!tiempo_->controltiempo_antes_de_salir())
        return;
    close();
    if (td)
        td->close();
    if (config)
        config->close();
    emit saliendo();
}

void MainWindow::poner_desplazamiento()
{
    // The form keeps the seed's geometry, every widget where the form put
    // it; the window around it may be smaller, and the form then scrolls.
    // Its extent is that of its parts, the background picture aside, which
    // overflows on purpose.
    QWidget* formulario = takeCentralWidget();
    QRect partes;
    for (QWidget* hijo : formulario->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (hijo != ui->img_blackground)
            partes |= hijo->geometry();
    formulario->setMinimumSize(partes.right() + 1, partes.bottom() + 1);
    auto* desplazamiento = new QScrollArea(this);
    desplazamiento->setObjectName(QStringLiteral("desplazamientoFormulario"));
    desplazamiento->setFrameShape(QFrame::NoFrame);
    desplazamiento->setWidgetResizable(true);
    desplazamiento->setFocusPolicy(Qt::NoFocus);
    desplazamiento->setWidget(formulario);
    setCentralWidget(desplazamiento);
}

void MainWindow::mainwindow_ajustar_a(const QRect& libre)
{
    // On a screen too small for it (a laptop's 768 lines less a title bar
    // and a panel) the window takes the free area and the form scrolls;
    // where it fits, it keeps the seed's size and place.
    QRect cabe = ventanagrafcet_geometria(libre, geometry());
    if (cabe.size() == size())
        return;
    // Shorter, the form scrolls up and down: the window is made wider by the
    // vertical scroll bar where the screen has room, so that it does not
    // scroll sideways too.
    if (cabe.height() < height()) {
        const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        cabe = ventanagrafcet_geometria(libre, QRect(cabe.topLeft(), QSize(width() + barra, cabe.height())));
    }
    setGeometry(cabe);
}

void MainWindow::closeEvent(QCloseEvent* evento)
{
    if (evento->spontaneous()) {
        evento->ignore();
        on_actionIconSalir_triggered();
        return;
    }
    VentanaPrincipal::closeEvent(evento);
}

// The configuration and the DAQ card panel are made the first time they are
// asked for: until then they cost no memory and the panel no refresh.
void MainWindow::on_actionIconConfig_triggered()
{
    if (!config)
        config = new configDialog(nullptr);
    config->show();
}

void MainWindow::on_actionIconStart_triggered()
{
    mainwindow_simprocesoStart();
    anotar(DIARIO_START, "start", RESULTADO_ACEPTADO);
    emit arrancada();
}

void MainWindow::on_actionIconStop_triggered()
{
    mainwindow_simprocesoStop();
    anotar(DIARIO_STOP, "stop", RESULTADO_ACEPTADO);
    emit parada();
}

// Already open behind another window, it comes to the front.
void MainWindow::on_actionIconTarjetaAdquisionDatos_triggered()
{
    if (!td) {
        td = new TarjetaDatos(nullptr);
        // Its lines as they are now, not only at its first refresh.
        td->simTDdialog_timerActualizar();
    }
    td->simTDdialog_mostrar_junto_a(*this);
}

void MainWindow::on_actionIconInfo_triggered()
{
    QMessageBox::about(this, tr("Acerca de ziral 2.0"),
                       tr("<b>ziral 2.0</b> aplicación para el control y supervisión de una máquina "
                          "de apilado y clasificado de una línea de producción industrial del "
                          "sector cerámico."));
}


void MainWindow::on_actionIconProduccion_triggered()
{
    if (!produccion_) {
        QString error;
        produccion_ = produccion_carga_crear(diario_ventanas_fichero(), turnos_ajustes(), this, &error);
        if (!produccion_) {
            mensaje(Qt::red, tr("La ventana de producción no se puede abrir: %1.").arg(error));
            return;
        }
    }
    produccion_carga_fijar_fichero(produccion_, diario_ventanas_fichero());
    produccion_->show();
    produccion_->raise();
    produccion_->activateWindow();
}
