#ifndef SIMTDDIALOG_H
#define SIMTDDIALOG_H

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <optional>

class QToolButton;

namespace Ui {
class TarjetaDatos;
}

// Hand-played stand-in for the 24 digital lines of the NI USB-6008: one LED
// push button per line mirrors the signal bound to it and toggles it.
class TarjetaDatos : public QDialog
{
    Q_OBJECT

public:
    explicit TarjetaDatos(QWidget* parent = nullptr);
    ~TarjetaDatos() override;

    Ui::TarjetaDatos* ui;

    // LED refresh, 200 ms, running whether the panel is shown or hidden.
    QTimer* my_timer;

    // In plant mode only: releases every forced line.
    QToolButton* liberar_todas{};

    // Shown from the main window: beside it (right, else left) where the
    // screen has room for the whole panel, else where it was last left (the
    // settings' tarjeta/posicion, kept whenever it is moved or hidden), else
    // at the free area's top right.
    void simTDdialog_mostrar_junto_a(const QWidget& principal);

public slots:
    void simTDdialog_timerActualizar();

protected:
    void moveEvent(QMoveEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    void recordar_sitio();
    bool colocando_ = false;  // the panel being placed: its move is not the operator's

    void preparar_liberar_todas();

private slots:
    void on_pbP00_clicked();
    void on_pbP01_clicked();
    void on_pbP02_clicked();
    void on_pbP03_clicked();
    void on_pbP04_clicked();
    void on_pbP05_clicked();
    void on_pbP06_clicked();
    void on_pbP07_clicked();
    void on_pbP11_clicked();
    void on_pbP10_clicked();
    void on_pbP12_clicked();
    void on_pbP13_clicked();
    void on_pbP14_clicked();
    void on_pbP15_clicked();
    void on_pbP17_clicked();
    void on_pbP16_clicked();
    void on_pbP21_clicked();
    void on_pbP22_clicked();
    void on_pbP23_clicked();
    void on_pbP24_clicked();
    void on_pbP25_clicked();
    void on_pbP26_clicked();
};

// Where the panel's frame goes: `principal` and `panel` are frames, the
// screen's free area `disponible`; `dejada` the panel's last place, if any.
QPoint simTDdialog_sitio(const QRect& disponible, const QRect& principal, const QSize& panel,
                         const std::optional<QPoint>& dejada);

// The program's one panel, made by qMain.
extern TarjetaDatos* td;

#endif
