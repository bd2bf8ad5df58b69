/*
 * Opens the configuration dialog through the main window's action and checks first its starting
 * contents, then what accepting it changes. QtTest runs init before each test and cleanup after
 * it, so each test gets newly made windows and the second does not depend on the first. The
 * widgets are found by object name, and the effect on the signals is read from the data store.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

#include "configdialog.h"
#include "datos.h"
#include "mainwindow.h"
#include "simTDdialog.h"
#include "ventanas.h"

namespace {

QCheckBox* casilla(const char* nombre)
{
    // Null when no check box has that name; marcar tests for it, the direct callers do not.
    return config->findChild<QCheckBox*>(QString::fromLatin1(nombre));
}

// On the box itself, whatever the length of its text.
void marcar(const char* nombre)
{
    QCheckBox* c = casilla(nombre);
    // On failure this returns from marcar alone; the calling test goes on to its next line.
    QVERIFY2(c, nombre);
    // The y follows the height: a box 20 pixels high is clicked at (7, 10).
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(7, c->height() / 2));
}

} // namespace

class TstConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valoresIniciales();
    void aceptarSoloOculta();
};

void TstConfig::init()
{
    ventanas_crear();
}

void TstConfig::cleanup()
{
    ventanas_destruir();
}

void TstConfig::valoresIniciales()
{
    QVERIFY(config->isHidden());
    ventanas_accion("actionIconConfig");
    QVERIFY(config->isVisible());

    QCOMPARE(config->windowTitle(), QString("Configuración"));
    QCOMPARE(config->size(), QSize(593, 434));
    QVERIFY(!config->windowIcon().isNull());
    QCOMPARE(config->findChild<QGroupBox*>("gBHab")->title(), QString("Opciones"));
    QCOMPARE(config->findChild<QGroupBox*>("groupBox")->title(),
             QString("Tarjeta de Adquisición de Datos"));
    QCOMPARE(casilla("cBSimulador")->text(), QString("Simulador Tarjeta Adquisición de Datos"));
    QCOMPARE(casilla("cBEtiquetas")->text(), QString("Ver etiquetas máquina"));
    QVERIFY(casilla("cBSimulador")->isChecked());
    QVERIFY(casilla("cBEtiquetas")->isChecked());

    auto* tarjeta = config->findChild<QComboBox*>("cBTAD");
    QCOMPARE(tarjeta->count(), 1);
    QCOMPARE(tarjeta->currentIndex(), 0);
    QCOMPARE(tarjeta->currentText(), QString("NI USB 6008"));
    // The entry carries no user data, so the card can be told only by its text or index.
    QVERIFY(!tarjeta->currentData().isValid());
    QCOMPARE(config->findChild<QPushButton*>("pBAceptar")->text(), QString("Aceptar"));
}

// Aceptar hides the dialog and applies nothing: the DAQ card panel still
// opens and drives the signals; reopened, the dialog shows what was left.
void TstConfig::aceptarSoloOculta()
{
    ventanas_accion("actionIconConfig");
    marcar("cBSimulador");
    // The box starts ticked, so one click unticks it.
    QVERIFY(!casilla("cBSimulador")->isChecked());
    ventanas_pulsar(config, "pBAceptar");
    QVERIFY(config->isHidden());
    QVERIFY(casilla("cBEtiquetas")->isChecked());

    ventanas_accion("actionIconStart");
    ventanas_pulsar(principal, "btModo");
    ventanas_accion("actionIconTarjetaAdquisionDatos");
    QVERIFY(td->isVisible());
    ventanas_pulsar(td, "pbP01");
    // The panel's button reaches the store although the simulator box was left unticked.
    QCOMPARE(datos_consultar_fc1(), FC1_ON);

    ventanas_accion("actionIconConfig");
    QVERIFY(config->isVisible());
    QVERIFY(!casilla("cBSimulador")->isChecked());
    QVERIFY(casilla("cBEtiquetas")->isChecked());
}

QTEST_MAIN(TstConfig)
#include "tst_config.moc"
