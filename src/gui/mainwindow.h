#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMainWindow>
#include <QTimer>

namespace Ui {
class MainWindow;
}
class ControlTiempo;

// Animation state of the supervision view, plain ints of this module, all
// zero when the program starts.
#define MAINWINDOW_ANIMACION(X)                                                            \
    X(Xazulejo) X(mov_azulejo) X(cal)                                                      \
    X(num_APL1) X(num_APL2) X(num_APL3) X(num_APL4) X(num_APL5) X(num_APL6) X(num_DESCARTE) \
    X(APL1) X(APL2) X(APL3) X(APL4) X(APL5) X(APL6)                                        \
    X(Yapilador1) X(Yapilador2) X(Yapilador3) X(Yapilador4) X(Yapilador5) X(Yapilador6)    \
    X(PILA1) X(PILA2) X(PILA3) X(PILA4) X(PILA5) X(PILA6)                                  \
    X(Xpila1) X(Xpila2) X(Xpila3) X(Xpila4) X(Xpila5) X(Xpila6)                            \
    X(num_PRIMERA) X(num_SEGUNDA) X(num_TERCERA) X(num_TOTAL)

#define MAINWINDOW_DECLARAR(variable) extern int variable;
MAINWINDOW_ANIMACION(MAINWINDOW_DECLARAR)
#undef MAINWINDOW_DECLARAR

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow* ui;

    // Supervision scene and the items that the view update moves.
    QGraphicsScene* escena{};
    QGraphicsPixmapItem* img_estructura{};
    QGraphicsTextItem* txt_calidad{};
    QGraphicsPixmapItem* img_azulejo{};
    QGraphicsPixmapItem *img_fc1{}, *img_fc2{}, *img_fc3{}, *img_fc4{}, *img_fc5{}, *img_fc6{},
        *img_fc7{};
    QGraphicsPixmapItem *img_fc11{}, *img_fc12{}, *img_fc13{}, *img_fc14{}, *img_fc15{},
        *img_fc16{}, *img_fc17{};
    QGraphicsPixmapItem *img_fc21{}, *img_fc22{}, *img_fc23{}, *img_fc24{}, *img_fc25{},
        *img_fc26{};
    QGraphicsTextItem *txt_motor1{}, *txt_motor2{};
    QGraphicsTextItem *txt_motor11{}, *txt_motor12{}, *txt_motor13{}, *txt_motor14{},
        *txt_motor15{}, *txt_motor16{};
    QGraphicsPixmapItem *img_ext1{}, *img_ext2{}, *img_ext3{}, *img_ext4{}, *img_ext5{},
        *img_ext6{}, *img_ext7{};
    QGraphicsPixmapItem *img_apilador1{}, *img_apilador2{}, *img_apilador3{}, *img_apilador4{},
        *img_apilador5{}, *img_apilador6{};
    QGraphicsPixmapItem *img_pila_azulejos1{}, *img_pila_azulejos2{}, *img_pila_azulejos3{},
        *img_pila_azulejos4{}, *img_pila_azulejos5{}, *img_pila_azulejos6{};
    QGraphicsPixmapItem* img_pila_azulejosM2{};

    // Scan cycle: 100 ms, never stopped but by the time control's pause.
    QTimer* timer{};

    // The "Tiempo" toolbar: Grafcet window, pause, one scan, speed, record,
    // replay, trace export.
    ControlTiempo* tiempo{};

    // Appends a line to the message log in the given colour, which stays in
    // force for what follows.
    void mainwindow_mensaje(Qt::GlobalColor color, const QString& texto);

    // Start pressed and not stopped since.
    bool mainwindow_simulacionIniciada() const;

signals:
    // Around every scan, for what hands data to the store only between scans.
    void mainwindow_scanEmpieza();
    void mainwindow_scanTermina();

public slots:
    void mainwindow_inicializar();
    void mainwindow_timerActualizar();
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

protected:
    void connectNotify(const QMetaMethod& senal) override;
    void disconnectNotify(const QMetaMethod& senal) override;

private:
    // Connections to the scan's two signals: with none (no Modbus server),
    // the scan emits neither. A receiver destroyed without a disconnection
    // leaves the count high, which only costs the emission.
    int receptores_escaneo = 0;
};

// The program's main window, made by qMain.
extern MainWindow* principal;

#endif
