#ifndef CONTROLTIEMPO_H
#define CONTROLTIEMPO_H

#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <sstream>
#include <vector>

#include "cronograma.h"
#include "escenario.h"
#include "regulacion.h"
#include "traza.h"
#include "vistagrafcet.h"

class DiarioGrabacion;
class VentanaPrincipal;
class QAction;
class QActionGroup;
class QToolBar;
class VentanaGrafcet;

// The main window's "Tiempo" toolbar and what hangs from it: the Grafcet
// window, pause, one scan, the speeds 0.5x ... 8x, recording the session as
// a scenario, replaying a scenario, and exporting the session's trace.
//
// The main window's scan calls controltiempo_antes() and
// controltiempo_despues() around each scan. The timed stages run on the
// calendar clock at 1x with no recording or replay, on the virtual clock of
// the core otherwise; either switch carries the current second over.
class ControlTiempo : public QObject, private escenario_maquina
{
    Q_OBJECT

public:
    explicit ControlTiempo(VentanaPrincipal& principal);
    ~ControlTiempo() override;

    static constexpr int kNumVelocidades = 5;
    static const double kVelocidades[kNumVelocidades];  // 0.5, 1, 2, 4, 8

    void controltiempo_antes();
    void controltiempo_despues();

    QToolBar* barra() const { return barra_; }
    // Built the first time it is asked for: opened from the toolbar, or by
    // whoever wants to look at it. Until then the chronogram's history and
    // the last scan's firings are kept here, so that it opens on them.
    VentanaGrafcet* grafcet();
    const HistoriaEscaneos& controltiempo_historia() const { return historia; }
    bool controltiempo_en_pausa() const { return pausa; }
    double controltiempo_velocidad() const { return kVelocidades[velocidad]; }
    bool controltiempo_grabando() const { return grabando; }
    bool controltiempo_reproduciendo() const { return motor != nullptr; }

    // The statements recorded so far, as the scenario file would hold them.
    std::string controltiempo_texto_grabacion() const;
    // The session's trace since the program started or the last cold start:
    // each sample that differs from the one before, with its scan, and the
    // last scan run. At most controltiempo_limite_traza() samples are kept:
    // past it the oldest go, a sixteenth of the limit at a time, and the log
    // says so once.
    const std::vector<std::pair<long long, traza_muestra>>& controltiempo_traza() const { return traza; }
    long long controltiempo_ultimo_escaneo() const { return ultimo_escaneo; }
    static constexpr std::size_t kLimiteTraza = 100000;  // samples, about 30 MB
    std::size_t controltiempo_limite_traza() const { return limite_traza; }
    void controltiempo_fijar_limite_traza(std::size_t muestras);

    // A recording in progress is on disk as it goes, in the user's data
    // folder (QStandardPaths::AppDataLocation), under this name; one kept
    // for later is renamed grabacion-sin-guardar-FECHA.esc beside it.
    static QString controltiempo_fichero_en_curso();
    // At start-up: every recording of the data folder that was never saved
    // (the program ended while recording, or it was kept for later) is
    // offered back, one dialog each: save it, keep it for later, or discard
    // it. Nothing is removed unasked.
    void controltiempo_ofrecer_grabaciones();
    // The line runs: MARCHA engaged with PARO released (M1 left its rest).
    static bool controltiempo_linea_en_marcha();
    // A question before an act that stops a running line: the consequence in
    // one sentence, `si` on the button that goes ahead. Enter goes ahead,
    // Escape cancels; true to go ahead.
    static bool controltiempo_confirmar(QWidget* padre, const QString& titulo, const QString& consecuencia,
                                        const QString& si);
    // Asked before Salir ends the program: while recording, whether to save
    // the recording first, discard it, or go on. False: the program goes on.
    bool controltiempo_antes_de_salir();

    // A replay file larger than this is refused (16 MiB; the environment
    // variable ZIRAL_LIMITE_REPRODUCCION, in bytes, sets another).
    static constexpr long long kLimiteReproduccion = 16LL << 20;
    long long controltiempo_limite_reproduccion() const { return limite_reproduccion; }
    void controltiempo_fijar_limite_reproduccion(long long bytes) { limite_reproduccion = bytes; }

public slots:
    void controltiempo_mostrar_grafcet();
    void controltiempo_pausar(bool pausar);
    void controltiempo_un_escaneo();
    void controltiempo_fijar_velocidad(int indice);
    // Recording: a cold start, then every command and line played, and every
    // grade drawn, at its scan. Saving writes the scenario to fichero and
    // ends the recording; with no file, or a file that cannot be written
    // (which stays as it was), the recording goes on, to be saved later.
    bool controltiempo_grabar();
    bool controltiempo_guardar_grabacion(const QString& fichero);
    // Replay: the file is read whole first, on a thread of its own while the
    // scans go on; a bad one is refused, line by line in the log, and changes
    // nothing. Returns once the replay has started or been refused.
    bool controltiempo_reproducir(const QString& fichero);
    void controltiempo_parar_reproduccion();
    bool controltiempo_exportar_traza(const QString& fichero);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The machine the replay drives, through the window's own controls.
    bool arrancar() override;
    bool parar() override;
    bool pulsar(escenario_boton boton) override;
    escenario_rechazo rechazo_panel() const override;
    void fijar_entrada(int celda, bool on) override;
    void imponer_calidad(int calidad) override;

    void arranque_en_frio();
    void actualizar_reloj();
    void anotar(const escenario_sentencia& s);
    void volcar_salida();
    void terminar_reproduccion(const QString& motivo, bool completa);
    void al_grabar(bool activar);
    QString pedir_fichero_grabacion();
    bool guardar_con_dialogo();
    bool ofrecer_reintento(const QString& fichero);
    void terminar_grabacion();
    void al_diario(long long k);
    void apartar_en_curso();
    static QString apartar_nombre();
    void ofrecer_grabacion(const QString& ruta, const std::string& escenario, long long ultimo);
    bool guardar_recuperada(const QString& origen, const std::string& escenario, long long ultimo);
    void recortar_traza();
    void al_reproducir(bool activar);
    void al_exportar();

    VentanaPrincipal& principal;
    QToolBar* barra_;
    VentanaGrafcet* grafcet_ = nullptr;
    HistoriaEscaneos historia;
    FranqueosEscaneo franqueos;  // the controller's observer, for the Grafcet window
    QAction *accion_grafcet, *accion_pausa, *accion_un_escaneo, *accion_grabar, *accion_reproducir,
        *accion_exportar;
    QActionGroup* grupo_velocidad;
    QAction* acciones_velocidad[kNumVelocidades];

    bool pausa = false;
    int velocidad = 1;  // index into kVelocidades
    bool reloj_virtual = false;  // the clock last announced

    bool grabando = false;
    std::vector<escenario_sentencia> grabacion;
    int entradas[DATOS_NUM_CELDAS];  // the input lines as the recording last saw them
    int calidad_grabada = -1;
    std::unique_ptr<DiarioGrabacion> diario;
    std::size_t diario_enviadas = 0;  // statements of grabacion handed to the file
    bool diario_avisado = false;

    escenario_programa programa;
    std::unique_ptr<escenario_motor> motor;
    std::ostringstream salida;
    std::size_t salida_leida = 0;
    std::size_t fallos_leidos = 0;
    bool leyendo = false;  // a replay file being read
    long long limite_reproduccion = kLimiteReproduccion;

    std::vector<std::pair<long long, traza_muestra>> traza;
    long long ultimo_escaneo = -1;
    std::size_t limite_traza = kLimiteTraza;
    bool traza_recortada = false;
    // The store's writes and the markings' changes counted when the last
    // sample was taken.
    unsigned escrituras_muestra = 0, marcas_muestra = 0;
};

#endif
