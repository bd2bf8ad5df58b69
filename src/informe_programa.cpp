#include "informe_programa.h"

#include <QGuiApplication>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "diario_ventanas.h"
#include "escritura.h"
#include "idioma.h"
#include "informe.h"
#include "informe_pdf.h"
#include "rutas.h"
#include "turnos_ajustes.h"

namespace {

// Events the report lists at most, on as many pages as they need (some 450);
// beyond, the first ones, and the rest are counted.
constexpr std::size_t kEventosPagina = 20000;

int fallar(const std::string& frase)
{
    std::fprintf(stderr, "ziral: %s%s\n", rutas_legible_bytes(frase).c_str(),
                 frase.empty() || frase.back() != '.' ? "." : "");
    return 1;
}

// Qt's notes about a platform with no display (no runtime folder, no
// session) are not the report's: standard error carries only its own
// sentences. What goes wrong in the drawing the report says itself.
void callar_notas_qt(QtMsgType tipo, const QMessageLogContext&, const QString& texto)
{
    if (tipo == QtCriticalMsg || tipo == QtFatalMsg)
        std::fprintf(stderr, "ziral: %s\n", texto.toLocal8Bit().constData());
}

long long ahora_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int escribir_csv(const informe& r, const QString& ruta)
{
    const IdentidadMaquina& m = turnos_ajustes_maquina();
    const std::string texto =
        informe_csv(r, {m.nombre.toStdString(), m.serie.toStdString(), m.linea.toStdString()});
    std::string error;
    if (ruta == QLatin1String("-")) {
        if (std::fwrite(texto.data(), 1, texto.size(), stdout) == texto.size() &&
            std::fflush(stdout) == 0)
            return 0;
        return fallar("cannot write to standard output");
    }
    return escritura_fichero(rutas_a_sistema(ruta), texto, &error) ? 0 : fallar(error);
}

int escribir_pdf(const OrdenZiral& orden, const std::string& fichero, const informe& r, int argc,
                 char* argv[])
{
    std::vector<informe_evento> eventos;
    long long total = 0;
    const std::string error =
        informe_eventos_primeros(fichero, r.desde_ms, r.hasta_ms, kEventosPagina, eventos, total);
    if (!error.empty())
        return fallar(error);
    informe_pdf_ordenar(eventos);
    // Fonts and painting need an application of the GUI, here on no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(callar_notas_qt);
    QGuiApplication aplicacion(argc, argv);
    idioma_instalar(idioma_de_arranque(orden.idioma, QLocale::system().uiLanguages()));
    const QString fallo = informe_pdf_fichero(r, eventos, orden.pdf, QString(), total);
    return fallo.isEmpty() ? 0 : fallar(rutas_a_sistema(fallo));
}

} // namespace

int informe_programa(const OrdenZiral& orden, int argc, char* argv[])
{
    QString aviso;
    turnos_ajustes_iniciar(orden.turnos, &aviso);
    if (!aviso.isEmpty())
        std::fprintf(stderr, "ziral: %s\n", aviso.toLocal8Bit().constData());
    const turnos& t = turnos_ajustes();
    const std::string fichero =
        rutas_a_sistema(orden.diario.isEmpty() ? diario_ventanas_fichero_por_defecto() : orden.diario);
    long long primero = 0, ultimo = 0;
    std::string error = informe_extremos(fichero, primero, ultimo);
    if (!error.empty())
        return fallar(error);
    if (primero == 0 && ultimo == 0)
        primero = ultimo = ahora_ms();
    // A date alone is the plant's day: the shifts that start on it.
    long long desde = orden.desde_dia ? turnos_primer_inicio(t, orden.desde_ms)
                                      : turnos_de(t, orden.con_desde ? orden.desde_ms : primero).inicio_ms;
    long long hasta = 0;
    if (orden.con_hasta) {
        hasta = orden.hasta_dia ? turnos_primer_inicio(t, orden.hasta_ms)
                                : turnos_de(t, orden.hasta_ms - 1).fin_ms;
        if (!orden.con_desde && desde >= hasta)
            desde = turnos_de(t, orden.hasta_ms - 1).inicio_ms;
    } else {
        hasta = std::max(turnos_de(t, ultimo).fin_ms, turnos_de(t, desde).fin_ms);
    }
    // Whole shifts, but none reported before 1970 or after 9999.
    desde = std::max(desde, TURNOS_PRIMER_MS);
    hasta = std::min(hasta, TURNOS_ULTIMO_MS + 1);
    informe r;
    error = informe_leer(fichero, t, desde, hasta, r, orden.fuentes, turnos_ajustes_oee());
    if (!error.empty())
        return fallar(error);
    return orden.csv.isEmpty() ? escribir_pdf(orden, fichero, r, argc, argv)
                               : escribir_csv(r, orden.csv);
}
