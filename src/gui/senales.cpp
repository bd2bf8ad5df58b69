#include "senales.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "escritura.h"

namespace {

constexpr int kSenales[] = {SIGTERM, SIGHUP, SIGINT};

// The handler's end of the pair, and whether a signal is already on its way.
int escribir = -1;
volatile sig_atomic_t recibida = 0;

void al_recibir(int senal)
{
    if (recibida) {
        // The loop has not answered the first: the default, now, leaving no
        // temporary file of a write under way behind.
        escritura_quitar_temporales();
        std::signal(senal, SIG_DFL);
        std::raise(senal);
        return;
    }
    recibida = senal;
    const int guardado = errno;
    const unsigned char byte = static_cast<unsigned char>(senal);
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(escribir, &byte, 1);
    errno = guardado;
}

const char* nombre(int senal)
{
    switch (senal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "a signal";
    }
}

}  // namespace

bool senales_terminar_por_el_bucle()
{
    int par[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, par) != 0)
        return false;
    escribir = par[0];
    auto* aviso = new QSocketNotifier(par[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(aviso, &QSocketNotifier::activated, aviso, [aviso, lectura = par[1]] {
        unsigned char byte = 0;
        while (::read(lectura, &byte, 1) == 1) {
        }
        aviso->setEnabled(false);
        std::fprintf(stderr, "ziral: %s received; closing.\n", nombre(recibida));
        QCoreApplication::quit();
    });
    struct sigaction accion = {};
    accion.sa_handler = al_recibir;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    for (int s : kSenales)
        sigaction(s, &accion, nullptr);
    return true;
}
