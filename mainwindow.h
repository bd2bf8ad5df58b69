/*
 * Declares the operator's window together with the counters and positions of the supervision view,
 * which are globals and not members. The window owns its form and its scan timer, and the timer
 * slot leads through the controller scan to the refresh of the view. The slots for buttons and
 * actions are reached from the form by name.
 */
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMainWindow>
#include <QTimer>

namespace Ui {
// A forward declaration is enough for the pointer below and spares includers the generated form
// header. Code that touches the widgets must include it.
class MainWindow;
}

// Animation state of the supervision view, all zero when the program starts.
extern int Xazulejo, mov_azulejo, cal;
// Defined once in mainwindow.cpp and shared by the whole program: a second MainWindow would zero
// num_APL1 to num_APL6 and num_DESCARTE for the first one too.
extern int num_APL1, num_APL2, num_APL3, num_APL4, num_APL5, num_APL6, num_DESCARTE;
extern int APL1, APL2, APL3, APL4, APL5, APL6;
extern int Yapilador1, Yapilador2, Yapilador3, Yapilador4, Yapilador5, Yapilador6;
extern int PILA1, PILA2, PILA3, PILA4, PILA5, PILA6;
extern int Xpila1, Xpila2, Xpila3, Xpila4, Xpila5, Xpila6;
extern int num_PRIMERA, num_SEGUNDA, num_TERCERA, num_TOTAL;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Created in the constructor and deleted in the destructor; no one else may delete it.
    Ui::MainWindow* ui;

    // Supervision scene and the items that the view update moves.
    QGraphicsScene* escena;
    // The constructor sets the scene and its items to null and the destructor deletes none of
    // them, so test each pointer before use.
    QGraphicsPixmapItem* img_estructura;
    QGraphicsTextItem* txt_calidad;
    QGraphicsPixmapItem* img_azulejo;
    QGraphicsPixmapItem *img_fc1, *img_fc2, *img_fc3, *img_fc4, *img_fc5, *img_fc6, *img_fc7;
    QGraphicsPixmapItem *img_fc11, *img_fc12, *img_fc13, *img_fc14, *img_fc15, *img_fc16,
        *img_fc17;
    QGraphicsPixmapItem *img_fc21, *img_fc22, *img_fc23, *img_fc24, *img_fc25, *img_fc26;
    QGraphicsTextItem *txt_motor1, *txt_motor2;
    QGraphicsTextItem *txt_motor11, *txt_motor12, *txt_motor13, *txt_motor14, *txt_motor15,
        *txt_motor16;
    QGraphicsPixmapItem *img_ext1, *img_ext2, *img_ext3, *img_ext4, *img_ext5, *img_ext6,
        *img_ext7;
    QGraphicsPixmapItem *img_apilador1, *img_apilador2, *img_apilador3, *img_apilador4,
        *img_apilador5, *img_apilador6;
    QGraphicsPixmapItem *img_pila_azulejos1, *img_pila_azulejos2, *img_pila_azulejos3,
        *img_pila_azulejos4, *img_pila_azulejos5, *img_pila_azulejos6;
    QGraphicsPixmapItem* img_pila_azulejosM2;

    // Scan cycle: 100 ms, never stopped.
    QTimer* timer;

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
    // These names are part of the link to the form: each must match its object's name and signal
    // exactly.
    void on_btMarcha_clicked();
    void on_btParo_clicked();
    void on_btModo_clicked();
    void on_actionIconSalir_triggered();
    void on_actionIconConfig_triggered();
    void on_actionIconStart_triggered();
    void on_actionIconStop_triggered();
    void on_actionIconTarjetaAdquisionDatos_triggered();
    void on_actionIconInfo_triggered();
};

// The program's main window, made by qMain.
extern MainWindow* principal;

#endif
