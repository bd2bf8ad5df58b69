#ifndef ALARMAS_VENTANA_H
#define ALARMAS_VENTANA_H

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

#include "alarmas.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;
class QStatusBar;
class QTimer;
class VistaSupervision;
class QTreeWidget;

// The alarms in the main window: a banner in the status bar with the most
// important standing alarm, the count of the others beside it, and the
// alarm list that F12 or a click on the banner opens, where the operator
// acknowledges one or all, shelves one ("inhibir": for a number of minutes
// or until the end of the shift, with a reason) and unshelves it.
//
// The banner's choice: an active unacknowledged alarm first, then a returned
// unacknowledged one, then an active acknowledged one; among the same state
// the higher priority, then the table's order. Its form: unacknowledged and
// active, it flashes in its priority's colour; acknowledged, it stands steady
// in it; returned, unacknowledged, it is calmer, the bar's own background
// framed in the colour. It reads the priority, the state, the activation
// time and how long the alarm has stood, counted on every second.

// The operator's login name, who acknowledges and shelves: $USER, else the
// password database's entry for the process's user, else "?".
QString alarmas_operador();

// The colour of a priority: high red, medium orange, low yellow.
QColor alarmas_color(alarma_prioridad prioridad);

// The alarm's text in the installed language (in English, alarmas_texto's
// very words), and a state's name as the list shows it.
QString alarmas_texto_ventana(int alarma);
QString alarmas_texto_estado_ventana(alarma_estado estado);
QString alarmas_texto_prioridad_ventana(alarma_prioridad prioridad);
// A standing time as the banner and the list read it: "25 s", "3 min 05 s",
// "2 h 07 min".
QString alarmas_texto_duracion(qint64 segundos);

// Where a state ranks in the banner: 0 active unacknowledged, 1 returned
// unacknowledged, 2 active acknowledged; -1 for one that does not stand
// (normal, shelved).
int alarmas_rango_banner(alarma_estado estado);
// The standing alarm the banner shows, or -1; `otras`: how many others stand.
int alarmas_para_banner(int& otras);

// Why the operator may not shelve that alarm now, or empty when it may: an
// unacknowledged high-priority alarm is acknowledged first.
QString alarmas_por_que_no_inhibir(int alarma);

// The stacker (1 ... 6) a stage alarm stalls: its own travel, or M2 carrying
// its pile; 0 for an alarm of no stacker.
int alarmas_apilador(int alarma);

// Whether a new high-priority alarm sounds (the settings' alarmas/sonido,
// false unless set), as alarmas_aplicar_ajustes last read it.
bool alarmas_sonido();

// Every limit and delay back to its default, then those the settings give
// under alarmas/NAME/: limite_s (a supervised stage's limit, seconds),
// limite_pct (DESCARTES's percentage), retardo_on_s and retardo_off_s (the
// delays, seconds). Returns one line per key that names no alarm, is not a
// number or is refused by the core, saying which key and what it holds;
// such a key changes nothing.
QStringList alarmas_aplicar_ajustes(QSettings& ajustes);

// One change of state, seen in this session or read from the journal.
struct CambioAlarma {
    QDateTime cuando;
    int alarma;
    alarma_estado antes, ahora;
    QString quien;   // the operator, for an acknowledgement or a shelving
    QString texto;   // the alarm's text at the change
    QString motivo;  // a shelving's reason
};

// How the banner is drawn.
enum class FormaBanner { Ninguna, Parpadeo, Fija, Vuelta };

class DialogoAlarmas;

class AlarmasVentana : public QObject, private alarmas_observador
{
    Q_OBJECT

public:
    // The banner goes at the right end of the status bar; the list is a
    // dialog of `ventana`'s, made when first opened.
    AlarmasVentana(QWidget& ventana, QStatusBar& barra);
    ~AlarmasVentana() override;

    // Run at every scan: nothing but a comparison unless the alarms' change
    // counter moved; then the banner and an open list follow. The history
    // and the journal are told of each change as it happens (the window is
    // the core's alarm observer while it lives), so that two changes between
    // two of these calls are two rows.
    void seguir();

    QPushButton* banner() const { return banner_; }
    // The count of the other standing alarms, right of the banner, at its
    // own width ("contadorAlarmas"); hidden when there are none.
    QLabel* contador() const { return contador_; }
    DialogoAlarmas* lista() const { return lista_; }
    void abrir_lista();

    const std::vector<CambioAlarma>& historial() const { return historial_; }
    // When the alarm last changed state in this session (null when never),
    // and when it last became active.
    QDateTime desde(int alarma) const { return desde_[alarma]; }
    QDateTime activada(int alarma) const { return activada_[alarma]; }

    // The clock the times are taken on (the calendar's; tests set another).
    using Reloj = std::function<QDateTime()>;
    void fijar_reloj(Reloj reloj) { reloj_ = std::move(reloj); }
    QDateTime ahora() const { return reloj_ ? reloj_() : QDateTime::currentDateTime(); }

    // The operator's acts, with alarmas_operador() as who. Shelving takes a
    // reason, journaled with it, and is refused for an alarm
    // alarmas_por_que_no_inhibir names.
    bool reconocer(int alarma);
    int reconocer_todas();
    bool archivar(int alarma, int minutos, const QString& motivo);
    // Until the end of the shift now running (turnos_ajustes()), carried
    // over to the scan's clock.
    bool archivar_hasta_fin_de_turno(int alarma, const QString& motivo);
    bool desarchivar(int alarma);
    // When a shelved alarm comes back, on this clock (null when not shelved).
    QDateTime vuelve(int alarma) const;

    // The banner's text for the present states, in the installed language.
    QString texto_banner() const;
    FormaBanner forma_banner() const { return forma_; }
    // The flash's phase: on, the priority's colour; off, the bar's own.
    bool encendido() const { return encendido_; }
    // The flash's half period, and the banner's second: run by their timers
    // ("parpadeoAlarmas", "relojAlarmas"), called by tests.
    void parpadear();
    void refrescar();
    // The supervision view whose stackers are marked: each stalled one framed
    // in the colour of its most important standing alarm (an item
    // "marcaAlarma" over the stacker's picture).
    void fijar_vista(const VistaSupervision* vista);
    // The audible signals given so far (a new high-priority alarm, with
    // alarmas_sonido()).
    int pitidos() const { return pitidos_; }

signals:
    // A stage alarm chosen in the list to be seen in its chart: a double
    // click or Enter on its row, or the list's "Ver en el Grafcet".
    void ver_en_grafcet(int alarma);

private:
    void cambio(int alarma, alarma_estado antes, alarma_estado ahora, const std::string& quien) override;
    void mostrar();
    void mostrar_banner();
    // Once the journal is open: each alarm whose last row there differs from
    // its state now (the program ended with it shelved or standing) gets a
    // row that brings the journal to the truth.
    void conciliar_con_diario();
    void marcar_apiladores();

    QWidget& ventana_;
    QPushButton* banner_{};
    QLabel* contador_{};
    DialogoAlarmas* lista_{};
    const VistaSupervision* vista_{};
    QTimer* parpadeo_{};
    QTimer* segundero_{};
    unsigned visto_ = 0;
    bool primera_ = true;
    bool conciliado_ = false;
    FormaBanner forma_ = FormaBanner::Ninguna;
    bool encendido_ = true;
    bool sonido_ = false;
    int pitidos_ = 0;
    QString motivo_;  // the reason of the shelving being made, for its journal row
    Reloj reloj_;
    std::array<QDateTime, ALARMAS_NUM> desde_{};
    std::array<QDateTime, ALARMAS_NUM> activada_{};
    std::vector<CambioAlarma> historial_;
};

// The alarm list: the alarms not normal (active ones first, by priority,
// then the others), and below them the history, newest first: with a
// journal open, its alarm rows of the last kDiasHistoria days (at most
// kMaximoHistoria, read when the list is opened) and the session's changes
// since; without one, the session's changes.
constexpr int kDiasHistoria = 7;
constexpr int kMaximoHistoria = 500;

class DialogoAlarmas : public QDialog
{
    Q_OBJECT

public:
    DialogoAlarmas(AlarmasVentana& alarmas, QWidget* padre);

    void rellenar();
    // The columns of the alarms present.
    enum { COL_ALARMA, COL_PRIORIDAD, COL_ESTADO, COL_ACTIVADA, COL_CAMBIO, COL_TEXTO, NUM_COLUMNAS };
    // The journal's rows again, for the history (abrir_lista does it).
    void leer_diario();
    // The alarm of the row chosen in the list, or -1.
    int elegida() const;
    void elegir(int alarma);

    QTreeWidget* activas() const { return activas_; }
    QTreeWidget* historia() const { return historia_; }
    QLabel* aviso() const { return aviso_; }

    // The texts and times of the rows shown, brought up to date (every second
    // while the list is open) without building the rows anew.
    void refrescar_activas();
    // Shelving the chosen alarm: refused, in aviso(), for one that may not
    // be; else a question (DialogoInhibir) for the minutes or the shift's
    // end and the reason.
    void inhibir();

private:
    AlarmasVentana& alarmas_;
    QTreeWidget* activas_{};
    QTreeWidget* historia_{};
    QLabel* titulo_historia_{};
    std::vector<CambioAlarma> del_diario_;  // oldest first
    long long diario_hasta_ms_ = 0;         // the newest one's time: later changes are the session's
    bool con_diario_ = false;
    QString error_diario_;
    QPushButton* reconocer_{};
    QPushButton* reconocer_todas_{};
    QPushButton* archivar_{};
    QPushButton* desarchivar_{};
    QPushButton* ver_grafcet_{};
    QLabel* aviso_{};  // why the last act was refused
};

// The shelving's question: for how many minutes, or until the end of the
// shift, and why. Its button stays disabled until a reason is written;
// Enter shelves, Escape cancels.
class DialogoInhibir : public QDialog
{
    Q_OBJECT

public:
    DialogoInhibir(const QString& alarma, const QString& fin_de_turno, QWidget* padre);
    int minutos() const;
    bool hasta_fin_de_turno() const;
    QString motivo() const;

private:
    QSpinBox* minutos_{};
    QCheckBox* fin_de_turno_{};
    class QLineEdit* motivo_{};
};

#endif
