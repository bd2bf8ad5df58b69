#ifndef BENCH_VENTANAS_BANCO_H
#define BENCH_VENTANAS_BANCO_H

// The program's three windows for a benchmark of the window's scan: on the
// offscreen platform unless another is asked for, the scan's timer and the
// DAQ card panel's stopped so that only the benchmark scans. Run from the
// source tree, where img/ is. The program defines principal, td and config.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <cstdio>

#include "configdialog.h"
#include "datos.h"
#include "mainwindow.h"
#include "simTDdialog.h"

extern MainWindow* principal;
extern TarjetaDatos* td;
extern configDialog* config;

inline int ventanas_banco_correr(int argc, char** argv, const char* programa)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    if (!QDir(QStringLiteral("img")).exists())
        std::fprintf(stderr, "%s: no ./img here; the pictures will be empty\n", programa);

    datos_inicializar();
    principal = new MainWindow(nullptr);
    td = new TarjetaDatos(nullptr);
    config = new configDialog(nullptr);
    principal->pausar(true);
    td->my_timer->stop();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete config;
    delete td;
    delete principal;
    return 0;
}

#endif
