#ifndef ALARMAS_VENTANA_H
#define ALARMAS_VENTANA_H

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "alarmas.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;
class QStatusBar;
class QTreeWidget;

// The alarms in the main window: a banner in the status bar with the
// highest-priority unacknowledged alarm, in its priority's colour, and how
// many more; F12 or a click on it opens the alarm list, where the operator
// acknowledges one, acknowledges all or shelves one for a number of minutes
// or until the end of the shift.

// The operator's login name, who acknowledges and shelves: $USER, else the
// password database's entry for the process's user, else "?".
QString alarmas_operador();

// The colour of a priority: high red, medium orange, low yellow.
QColor alarmas_color(alarma_prioridad prioridad);

// The alarm's text in the installed language (in English, alarmas_texto's
// very words), and a state's name as the list shows it.
QString alarmas_texto_ventana(int alarma);
QString alarmas_texto_estado_ventana(alarma_estado estado);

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
    QString quien;  // the operator, for an acknowledgement or a shelving
    QString texto;  // the alarm's text at the change
};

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
    DialogoAlarmas* lista() const { return lista_; }
    void abrir_lista();

    const std::vector<CambioAlarma>& historial() const { return historial_; }
    // When the alarm last changed state in this session (null when never).
    QDateTime desde(int alarma) const { return desde_[alarma]; }

    // The operator's acts, with alarmas_operador() as who.
    bool reconocer(int alarma);
    int reconocer_todas();
    bool archivar(int alarma, int minutos);
    // Until the end of the shift now running (turnos_ajustes()), carried
    // over to the scan's clock.
    bool archivar_hasta_fin_de_turno(int alarma);

    // The banner's text for the present states, in the installed language.
    static QString texto_banner();

signals:
    // A stage alarm chosen in the list to be seen in its chart: a double
    // click or Enter on its row, or the list's "Ver en el Grafcet".
    void ver_en_grafcet(int alarma);

private:
    void cambio(int alarma, alarma_estado antes, alarma_estado ahora, const std::string& quien) override;
    void mostrar();
    void mostrar_banner();

    QWidget& ventana_;
    QPushButton* banner_{};
    DialogoAlarmas* lista_{};
    unsigned visto_ = 0;
    bool primera_ = true;
    int estilo_banner_ = -1;  // the priority whose colours the banner wears, or -1 for the bar's own
    qint64 hora_ms_ = -1;  // when hora_, the last change's local time, was taken
    QDateTime hora_;
    std::array<QDateTime, ALARMAS_NUM> desde_{};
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
    // The journal's rows again, for the history (abrir_lista does it).
    void leer_diario();
    // The alarm of the row chosen in the list, or -1.
    int elegida() const;
    void elegir(int alarma);

    QTreeWidget* activas() const { return activas_; }
    QTreeWidget* historia() const { return historia_; }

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
    QSpinBox* minutos_{};
    QCheckBox* fin_de_turno_{};
    QPushButton* ver_grafcet_{};
};

#endif
