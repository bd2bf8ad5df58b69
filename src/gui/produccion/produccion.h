#ifndef PRODUCCION_H
#define PRODUCCION_H

// The production window: what the journal says of a period, the current
// shift live or any earlier shift or day chosen from a list. Tiles per grade
// and per stacker, discards, piles completed and unloaded; the tiles of each
// hour by grade as a bar chart; the period's events as a table filtered by
// kind and searched. The period goes out as CSV, or as a one-page shift
// report to a PDF file or a printer.
//
// It reads the journal's file alone (informe.h), read-only, while the
// program goes on writing it. Made the first time it is opened.

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

#include "informe.h"
#include "produccion_periodos.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTableView;
class QTimer;
class ProduccionEventos;
class ProduccionFiltro;
class ProduccionEstados;
class ProduccionGrafico;
class QTabWidget;

// How often a live period is read again while the window shows.
constexpr int kProduccionRefrescoMs = 1500;

class VentanaProduccion : public QDialog
{
    Q_OBJECT

public:
    // `fichero` is the journal's (empty when the program has none); `ahora`
    // the clock, milliseconds since 1970 UTC (the calendar when empty).
    VentanaProduccion(QString fichero, turnos t, QWidget* padre = nullptr,
                      std::function<long long()> ahora = {});
    ~VentanaProduccion() override;

    // Another journal's file (the program opens its own after the first
    // paint); the periods are read again when it differs.
    Q_INVOKABLE void fijar_fichero(const QString& fichero);

    // The list of periods built again from the journal's extremes, keeping the
    // one chosen when it is still there.
    void releer_periodos();
    const std::vector<ProduccionPeriodo>& periodos() const { return periodos_; }
    void elegir_periodo(int indice);
    int periodo_elegido() const;
    // The chosen period read again.
    void refrescar();

    const informe& datos() const { return informe_; }
    // Why the journal cannot be shown, in one sentence; empty when it can.
    QString aviso() const { return aviso_; }
    // A period's name as the list shows it.
    static QString nombre_periodo(const ProduccionPeriodo& p);

    // The period's CSV, its PDF report, its report on a printer: "" or the
    // sentence that says why not (the file there was stays whole).
    QString exportar_csv(const QString& ruta);
    QString guardar_pdf(const QString& ruta);
    QString imprimir_en(QPrinter& impresora);

protected:
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private slots:
    void on_btExportarCsv_clicked();
    void on_btGuardarPdf_clicked();
    void on_btImprimir_clicked();

private:
    void construir();
    void traducir();
    void mostrar_cifras();
    void mostrar_oee();
    void leer_eventos(bool desde_el_principio);
    void seguir_en_directo();
    // The period list's tooltip; recortada when it does not reach the journal's first day.
    static QString ayuda_periodo(bool recortada);
    void decir(const QString& texto, bool fallo);
    void guardar_como(const QString& titulo, const char* extension, const QString& filtro,
                      QString (VentanaProduccion::*escribir)(const QString&), const QString& hecho);
    std::vector<informe_evento> eventos_mostrados() const;
    QString titulo_informe() const;

    QString fichero_;
    turnos turnos_;
    std::function<long long()> ahora_;
    std::vector<ProduccionPeriodo> periodos_;
    ProduccionPeriodo elegido_;
    informe informe_;
    QString aviso_;

    QComboBox* periodo_{};
    QLabel* estado_{};
    std::vector<QLabel*> rotulos_;
    std::vector<QLabel*> cifras_;
    ProduccionGrafico* grafico_{};
    ProduccionEstados* estados_{};
    QTabWidget* graficos_{};
    QComboBox* tipo_{};
    QLineEdit* busqueda_{};
    QLabel* rotulo_tipo_{};
    QComboBox* fuentes_{};
    QGroupBox* grupo_oee_{};
    QLabel* oee_{};
    QTableView* tabla_{};
    ProduccionEventos* eventos_{};
    ProduccionFiltro* filtro_{};
    QPushButton* csv_{};
    QPushButton* pdf_{};
    QPushButton* imprimir_{};
    QPushButton* cerrar_{};
    QTimer* reloj_{};
};

#endif
