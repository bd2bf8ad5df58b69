/*
 * Runs the operator's panel and drives the controller from a 100 ms timer. The button slots only
 * write commands to the data store; each tick then runs one controller scan over that store and
 * redraws the button faces from it, so a face follows the stored command and not the click itself.
 * Start and Stop switch which controls are enabled, and Start also puts the charts back to their
 * initial stages. The constructor must build the form before anything else, as the message log and
 * the buttons live in it.
 */
#include "mainwindow.h"

#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

#include "configdialog.h"
#include "datos.h"
#include "proceso.h"
#include "regulacion.h"
#include "simTDdialog.h"
#include "ui_mainwindow.h"

int Xazulejo, mov_azulejo, cal;
int num_APL1, num_APL2, num_APL3, num_APL4, num_APL5, num_APL6, num_DESCARTE;
int APL1, APL2, APL3, APL4, APL5, APL6;
int Yapilador1, Yapilador2, Yapilador3, Yapilador4, Yapilador5, Yapilador6;
int PILA1, PILA2, PILA3, PILA4, PILA5, PILA6;
int Xpila1, Xpila2, Xpila3, Xpila4, Xpila5, Xpila6;
int num_PRIMERA, num_SEGUNDA, num_TERCERA, num_TOTAL;

namespace {

// Every picture the panel shows at run time comes from ./img beside the
// working directory, built anew at each use; the form's first faces come
// from the bundle.
QIcon icono_disco(const char* fichero)
{
    // A file that cannot be loaded gives an empty icon and no error, so a wrong working directory
    // shows up as buttons without pictures.
    return QIcon(QPixmap(QString::fromLatin1("./img/") + QString::fromLatin1(fichero)));
}

// Face of each operator button by the command it shows.
struct CaraBoton
{
    // A pointer to member lets the table exist before any window does; mainwindow_imgActualizar
    // applies it to its own form. A new button needs only another row in caras.
    QPushButton* Ui::MainWindow::*boton;
    bool (*activo)();
    const char* fichero_activo;
    const char* fichero_inactivo;
};

const CaraBoton caras[] = {
    {&Ui::MainWindow::btMarcha, [] { return datos_consultar_marcha() == MARCHA_ON; },
     "button_green2.png", "button_green.png"},
    {&Ui::MainWindow::btParo, [] { return datos_consultar_paro() == PARO_ON; },
     "button_red2.png", "button_red.png"},
    {&Ui::MainWindow::btModo, [] { return datos_consultar_modo() == MANU; },
     "selector_1.png", "selector_0.png"},
};

// The colour stays in force for whatever is appended after.
void mensaje(Ui::MainWindow* ui, Qt::GlobalColor color, const char* texto)
{
    ui->txtEditMensajes->setTextColor(color);
    ui->txtEditMensajes->append(QString::fromUtf8(texto));
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ui(new Ui::MainWindow),
      escena(nullptr),
      img_estructura(nullptr),
      txt_calidad(nullptr),
      img_azulejo(nullptr),
      img_fc1(nullptr), img_fc2(nullptr), img_fc3(nullptr), img_fc4(nullptr), img_fc5(nullptr),
      img_fc6(nullptr), img_fc7(nullptr),
      img_fc11(nullptr), img_fc12(nullptr), img_fc13(nullptr), img_fc14(nullptr),
      img_fc15(nullptr), img_fc16(nullptr), img_fc17(nullptr),
      img_fc21(nullptr), img_fc22(nullptr), img_fc23(nullptr), img_fc24(nullptr),
      img_fc25(nullptr), img_fc26(nullptr),
      txt_motor1(nullptr), txt_motor2(nullptr),
      txt_motor11(nullptr), txt_motor12(nullptr), txt_motor13(nullptr), txt_motor14(nullptr),
      txt_motor15(nullptr), txt_motor16(nullptr),
      img_ext1(nullptr), img_ext2(nullptr), img_ext3(nullptr), img_ext4(nullptr),
      img_ext5(nullptr), img_ext6(nullptr), img_ext7(nullptr),
      img_apilador1(nullptr), img_apilador2(nullptr), img_apilador3(nullptr),
      img_apilador4(nullptr), img_apilador5(nullptr), img_apilador6(nullptr),
      img_pila_azulejos1(nullptr), img_pila_azulejos2(nullptr), img_pila_azulejos3(nullptr),
      img_pila_azulejos4(nullptr), img_pila_azulejos5(nullptr), img_pila_azulejos6(nullptr),
      img_pila_azulejosM2(nullptr),
      timer(nullptr)
{
    // setupUi also connects the on_<object>_<signal> slots by name, so renaming a widget in the
    // form or a slot here breaks the link without a compile error.
    ui->setupUi(this);
    setWindowTitle(tr("ziral 2.0"));
    mainwindow_inicializar();
    mainwindow_setupSupervision();

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::mainwindow_timerActualizar);
    // Ticks are delivered by the event loop, so no scan runs while the window is still being
    // built.
    timer->start(100);
}

MainWindow::~MainWindow()
{
    // This frees only the structure of pointers. The widgets and the timer are children of the
    // window and go with it.
    delete ui;
}

// The constructor calls this, but Start does not: a new run keeps these values and the text
// already in the log.
void MainWindow::mainwindow_inicializar()
{
    APL1 = APL2 = APL3 = APL4 = APL5 = APL6 = 0;
    Yapilador1 = Yapilador2 = Yapilador3 = 0;
    PILA1 = PILA2 = PILA3 = PILA4 = PILA5 = PILA6 = 0;
    Xpila1 = Xpila2 = Xpila3 = Xpila4 = Xpila5 = Xpila6 = 0;
    mov_azulejo = 0;
    num_PRIMERA = num_SEGUNDA = num_TERCERA = num_DESCARTE = 0;
    num_APL1 = num_APL2 = num_APL3 = num_APL4 = num_APL5 = num_APL6 = 0;

    // The first line keeps the log's own colour.
    ui->txtEditMensajes->append(QString::fromUtf8("Inicio aplicación ziral 2.0"));
}

// Runs whether or not the simulation is started: before the first Start no
// stage is marked, so the controller changes nothing.
void MainWindow::mainwindow_timerActualizar()
{
    // The scan comes first so that the rest of the tick works on the store as this scan left it.
    mainwindow_evaluarRegulacion();
    mainwindow_simCalidad();
    mainwindow_imgActualizar();
}

void MainWindow::mainwindow_setupSupervision()
{
}

void MainWindow::mainwindow_simprocesoStart()
{
    ui->actionIconStart->setEnabled(false);
    ui->actionIconStop->setEnabled(true);
    ui->actionIconLED->setEnabled(true);
    ui->btMarcha->setEnabled(true);
    ui->btParo->setEnabled(true);
    ui->btModo->setEnabled(true);

    mensaje(ui, Qt::green, "START! simulación proceso...");

    // Marks the nine initial stages directly as ETP_MARCADA and clears the pile counters. Since
    // activar() reacts only to a pending stage, no entry action runs here and no motor or pusher
    // is written.
    regulacion_iniciar();
    proceso_inicializar();
}

// Neither the scans nor the charts stop: they go on over the store, which the
// operator can no longer change.
void MainWindow::mainwindow_simprocesoStop()
{
    ui->actionIconStart->setEnabled(true);
    ui->actionIconStop->setEnabled(false);
    ui->actionIconTarjetaAdquisionDatos->setEnabled(false);
    ui->actionIconLED->setEnabled(false);
    ui->btMarcha->setEnabled(false);
    ui->btParo->setEnabled(false);
    ui->btModo->setEnabled(false);

    mensaje(ui, Qt::red, "simulación proceso... STOP!");

    // The constructor leaves this item null, so it has to be tested before use.
    if (txt_calidad)
        txt_calidad->setPlainText(QString::fromUtf8("Calidad azulejo: ..."));
}

void MainWindow::mainwindow_evaluarRegulacion()
{
    // One call is one full scan. M1 is evaluated first, and unless its register then reads 1 the
    // stackers, the discard pusher and M2 are skipped for this tick.
    regulacion_evaluar_scan();
}

void MainWindow::mainwindow_simCalidad()
{
}

void MainWindow::mainwindow_imgActualizar()
{
    // Three pictures are loaded on each tick, about thirty a second, whether or not a command
    // changed.
    for (const CaraBoton& cara : caras)
        (ui->*cara.boton)->setIcon(icono_disco(cara.activo() ? cara.fichero_activo : cara.fichero_inactivo));

    // Plant animation and counter displays.
}

void MainWindow::on_btMarcha_clicked()
{
    // The button toggles, but the command can only go ON while paro is OFF; otherwise the click
    // has no effect. Switching it OFF does not halt M1: stage E1 leaves on the quality sensor or
    // on paro, and marcha is tested only in E0.
    if (datos_consultar_marcha() == MARCHA_ON) {
        datos_almacenar_marcha(MARCHA_OFF);
    } else if (datos_consultar_paro() == PARO_OFF) {
        datos_almacenar_marcha(MARCHA_ON);
        mensaje(ui, Qt::green, "¡Proceso en MARCHA!");
        ui->actionIconLED->setIcon(icono_disco("led_verde.png"));
    }
}

void MainWindow::on_btParo_clicked()
{
    if (datos_consultar_paro() == PARO_ON) {
        datos_almacenar_paro(PARO_OFF);
    } else {
        // In stage E1 the next scan takes M1 to E0, which switches motor 1 off. Stage E2 does not
        // look at paro and waits for the quality sensor to go OFF. The marcha command is left as
        // it stands.
        datos_almacenar_paro(PARO_ON);
        mensaje(ui, Qt::red, "¡Proceso PARADO!");
        ui->actionIconLED->setIcon(icono_disco("led_rojo.png"));
    }
}

// The controller does not read the mode: it only opens the way to the DAQ
// card panel and turns the selector's face.
void MainWindow::on_btModo_clicked()
{
    if (datos_consultar_modo() == AUTO) {
        datos_almacenar_modo(MANU);
        mensaje(ui, Qt::blue, "Modo funcionamiento proceso: MANUAL");
        ui->actionIconTarjetaAdquisionDatos->setEnabled(true);
    } else {
        datos_almacenar_modo(AUTO);
        mensaje(ui, Qt::blue, "Modo funcionamiento proceso: AUTO");
        ui->actionIconTarjetaAdquisionDatos->setEnabled(false);
    }
}

// The application ends with its last window.
void MainWindow::on_actionIconSalir_triggered()
{
    close();
    // The dialogs are closed as well, because one still visible could keep the application
    // running.
    td->close();
    config->close();
}

void MainWindow::on_actionIconConfig_triggered()
{
    config->show();
}

void MainWindow::on_actionIconStart_triggered()
{
    mainwindow_simprocesoStart();
}

void MainWindow::on_actionIconStop_triggered()
{
    mainwindow_simprocesoStop();
}

void MainWindow::on_actionIconTarjetaAdquisionDatos_triggered()
{
    td->show();
}

void MainWindow::on_actionIconInfo_triggered()
{
    // about() blocks this slot but runs its own event loop, so the timer still fires and scans go
    // on behind the box.
    QMessageBox::about(this, tr("Acerca de ziral 2.0"),
                       tr("<b>ziral 2.0</b> aplicación para el control y supervisión de una máquina "
                          "de apilado y clasificado de una línea de producción industrial del "
                          "sector cerámico."));
}
