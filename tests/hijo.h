#ifndef TESTS_HIJO_H
#define TESTS_HIJO_H

// Runs code that may end the process in a child process, capturing what it
// writes to standard output.

#include <QByteArray>

#include <cstdio>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

struct SalidaHijo {
    QByteArray salida;
    bool termino; // ended by exit() rather than by a signal
    int estado;   // exit status; RETORNO_HIJO when the code returned
};

enum { RETORNO_HIJO = 77 };

template <typename F> SalidaHijo en_hijo(F codigo)
{
    SalidaHijo r{{}, false, -1};
    fflush(stdout);
    fflush(stderr);
    int tubo[2];
    if (pipe(tubo) != 0)
        return r;
    const pid_t pid = fork();
    if (pid < 0)
        return r;
    if (pid == 0) {
        close(tubo[0]);
        dup2(tubo[1], STDOUT_FILENO);
        close(tubo[1]);
        // End with the status exit() was given, before the leak sanitizer's
        // exit check: this copy of the parent has lost the parent's other
        // threads, so what only they point to would look leaked.
        on_exit(
            [](int estado, void*) {
                fflush(stdout);
                _exit(estado);
            },
            nullptr);
        codigo();
        fflush(stdout);
        _exit(RETORNO_HIJO);
    }
    close(tubo[1]);
    char trozo[4096];
    ssize_t n;
    while ((n = read(tubo[0], trozo, sizeof trozo)) > 0)
        r.salida.append(trozo, int(n));
    close(tubo[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.termino = WIFEXITED(st);
    r.estado = r.termino ? WEXITSTATUS(st) : -1;
    return r;
}

// What proceso_error writes for a call site and a driver text.
inline QByteArray mensaje_error(int linea, const QByteArray& razon)
{
    return "Error llamando a la biblioteca NiDAX\n"
           "L\xED"
           "nea: " +
           QByteArray::number(linea) +
           "\n"
           "Raz\xF3"
           "n: " +
           razon + "\n\n";
}

#endif
