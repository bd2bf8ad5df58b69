/*
 * Sets the configuration dialog's starting choices; accepting only hides it, so the same object
 * can be shown again.
 */
#include "configdialog.h"

#include "ui_configdialog.h"

configDialog::configDialog(QWidget* parent) : QDialog(parent), ui(new Ui::configDialog)
{
    ui->setupUi(this);
    ui->cBEtiquetas->setChecked(true);
    ui->cBSimulador->setChecked(true);
    ui->cBTAD->addItem(QString::fromUtf8("NI USB 6008"));
}

configDialog::~configDialog()
{
    delete ui;
}

void configDialog::on_pBAceptar_clicked()
{
    hide();
}
