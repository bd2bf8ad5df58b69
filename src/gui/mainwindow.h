#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <functional>
#include <memory>
#include <string>

#include "cadencia.h"
#include "diario.h"
#include "ventanaprincipal.h"

namespace Ui {
class MainWindow;
}
class AlarmasVentana;
class QSocketNotifier;
class BarraEstado;
class ControlTiempo;
class QDialog;
class QTimer;
class VistaSupervision;

// The main window: the operator panel, the message log, the counters and the
// supervision view, the scan timer that drives the whole machine, and the
// "Tiempo" toolbar of the time control. The parts that hang from it see it
// as a VentanaPrincipal.
class MainWindow : public VentanaPrincipal
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    VistaSupervision& vista() { return *vista_; }
    const VistaSupervision& vista() const { return *vista_; }
    ControlTiempo& tiempo() { return *tiempo_; }

    // VentanaPrincipal
    void escanear() override;
    void pausar(bool pausa) override;
    bool en_pausa() const override;
    void fijar_periodo(double ms) override;
    bool arrancar() override;
    bool parar() override;
    bool pulsar(escenario_boton boton) override;
    escenario_rechazo rechazo_panel() const override;
    bool simulacion_iniciada() const override;
    bool es_mando_del_operador(const QObject* objeto) const override;
    bool mandos_bloqueados() const override;
    void reposo() override;
    TotalesVista totales() const override;
    void mensaje(Qt::GlobalColor color, const QString& texto) override;

    // One line in the log saying why the panel left a command undone.
    void rechazar(escenario_rechazo rechazo);
    escenario_rechazo rechazo_ = RECHAZO_NINGUNO; // the last press's, for rechazo_panel()
    // The operator's command in the journal, from the operator panel; `ahora`
    // says what an accepted press did.
    void anotar(diario_tipo tipo, const std::string& texto, diario_resultado resultado);
    void anotar_boton(escenario_boton boton, escenario_rechazo rechazo, const char* ahora);

    // The Modbus server in the status bar: where it listens and, asked at
    // every scan (every second while the scans pause), how many clients it
    // has.
    void vigilar_modbus(const QString& donde, std::function<int()> clientes);
    // The remote I/O's server, for the status bar's controller field.
    void fijar_io_remota(const QString& donde);

    // At start-up, before it is shown: a window larger than the screen's
    // free area `libre` is fitted into it, frame included, its form then
    // scrolling; one that fits stays as it is.
    void mainwindow_ajustar_a(const QRect& libre);

    // At start-up: without an img/ folder in the working directory the
    // machine is drawn without its pictures. Then one line in the log names
    // the folder looked in, and the function returns false.
    bool comprobar_imagenes();

    // The status bar brought up to date; it changes only what differs.
    void actualizar_barra();

    // The scan's deadlines, kept by the scan timer.
    const Cadencia& cadencia() const { return cadencia_; }
    // The deadlines on another clock (tests), anchored afresh on it, at the
    // same period and pause; the overruns counted so far start again.
    void usar_reloj_de_escaneo(cadencia_reloj reloj);
    // Plant mode (the plant model plays the input lines) or manual mode,
    // journaled with its source: the toolbar action and its key, --plant.
    // The view, the DAQ card panel and the status bar follow.
    void fijar_planta(bool encendida, const diario_origen& origen);
    // At start-up, once the journal is open: plant mode with --plant, or
    // when the settings remember it.
    void planta_al_arrancar(bool opcion);

public slots:
    void mainwindow_inicializar();
    void mainwindow_timerActualizar();
    // The scan timer's tick: the scan when its deadline has come, then the
    // timer set to the next one.
    void mainwindow_plazo();
    // The timerfd's wake-up on a deadline (Linux): the tick, while the scan
    // timer runs.
    void mainwindow_despertar();
    void mainwindow_setupSupervision();
    void mainwindow_simprocesoStart();
    void mainwindow_simprocesoStop();
    void mainwindow_evaluarRegulacion();
    void mainwindow_simCalidad();
    void mainwindow_imgActualizar();

private slots:
    void on_btMarcha_clicked();
    void on_btParo_clicked();
    void on_btModo_clicked();
    void on_actionIconSalir_triggered();
    void on_actionIconConfig_triggered();
    void on_actionIconStart_triggered();
    void on_actionIconStop_triggered();
    void on_actionIconTarjetaAdquisionDatos_triggered();
    void on_actionIconInfo_triggered();
    void on_actionIconProduccion_triggered();

protected:
    // The window manager's close is Salir's: it asks the same questions.
    void closeEvent(QCloseEvent* evento) override;

    void connectNotify(const QMetaMethod& senal) override;
    void disconnectNotify(const QMetaMethod& senal) override;

private:
    // The form in a scroll area, the central widget.
    void poner_desplazamiento();
    // The scan timer (and the timerfd beside it) set to fire at the next
    // deadline, or stopped in a pause.
    void aplicar_periodo();
    // A deadline come, from the timerfd or from the timer: the scan, then
    // the timer set again (from the timerfd, only when it must be).
    void plazo_cumplido(bool del_despertador);
    // The timerfd that wakes the loop on each deadline: made at start-up
    // where the system has one, dropped for good for an injected clock or
    // when it cannot be armed.
    void preparar_despertador();
    void soltar_despertador();
    bool armar_despertador(cadencia_ns plazo, cadencia_ns periodo);
    // Overruns to the status bar's tooltip and, once a minute at most, to the
    // journal (forzar: whatever the minute).
    void seguir_desbordes(bool forzar = false);

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<VistaSupervision> vista_;

    // Scan cycle: 100 ms, never stopped but by the time control's pause. A
    // single-shot precise timer, object name "temporizadorEscaneo", set anew
    // to each of the cadence's deadlines. On Linux a timerfd armed to the
    // deadlines a period apart wakes the loop instead, watched by the
    // notifier "despertadorEscaneo"; the timer, started once for
    // kReservaEscaneoMs, then only stands by, and whether it runs still says
    // whether the scans do.
    static constexpr int kReservaEscaneoMs = int(2 * CADENCIA_PERIODO_MAX_MS);
    QTimer* timer{};
    QSocketNotifier* despertador{};
    int despertador_fd = -1;
    cadencia_ns despertador_plazo = 0;    // its next expiry; 0: disarmed
    cadencia_ns despertador_periodo = 0;  // between its expiries
    // Started (Start, until Stop): the actions' state, kept here so that a
    // scan reads it without touching them.
    bool iniciada_ = false;
    // The plant mode the action was last brought to.
    bool planta_vista_ = false;
    Cadencia cadencia_{100};
    long long desbordes_mostrados = -1;  // the overruns the tooltip shows

    std::unique_ptr<BarraEstado> barra_estado;
    std::function<int()> clientes_modbus;
    QTimer* reloj_modbus{};

    // The "Tiempo" toolbar: Grafcet window, pause, one scan, speed, record,
    // replay, trace export.
    ControlTiempo* tiempo_{};

    // The alarm banner in the status bar and the alarm list it opens.
    AlarmasVentana* alarmas_{};

    // The production window, made when first opened.
    QDialog* produccion_{};

    // The settings' [planta] remembers plant mode for the next start.
    bool planta_recordada_ = false;

    // Connections to the scan's two signals: with none (no Modbus server),
    // the scan emits neither. A receiver destroyed without a disconnection
    // leaves the count high, which only costs the emission.
    int receptores_escaneo = 0;
};

// The program's main window, made by qMain.
extern MainWindow* principal;

#endif
