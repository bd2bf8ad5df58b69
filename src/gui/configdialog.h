#ifndef CONFIGDIALOG_H
#define CONFIGDIALOG_H

#include <QDialog>

namespace Ui {
class configDialog;
}

// Card model and display options. Shown only: nothing reads them.
class configDialog : public QDialog
{
    Q_OBJECT

public:
    explicit configDialog(QWidget* parent = nullptr);
    ~configDialog() override;

    Ui::configDialog* ui;

private slots:
    void on_pBAceptar_clicked();
};

// The program's one configuration dialog, made by qMain.
extern configDialog* config;

#endif
