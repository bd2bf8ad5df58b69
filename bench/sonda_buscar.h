#ifndef BENCH_SONDA_BUSCAR_H
#define BENCH_SONDA_BUSCAR_H

// For the probes preloaded into the program: a widget, action or timer of
// any of its windows, by object name.

#include <QApplication>
#include <QWidget>

template <typename T>
T* sonda_buscar(const char* nombre)
{
    for (QWidget* ventana : QApplication::topLevelWidgets())
        if (T* hallado = ventana->findChild<T*>(QString::fromLatin1(nombre)))
            return hallado;
    return nullptr;
}

#endif
