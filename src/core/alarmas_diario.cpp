/*
 * Writes a change of alarm state as one line of journal text and reads such a line back into its
 * fields. Both directions share the separators below, so a change to one of them or to the state
 * names cuts off rows already written. The origin put on operators' rows is kept between calls and
 * must be set before the act it belongs to.
 */
#include "alarmas_diario.h"

namespace {

const char* const kPor = " by ";
const char* const kFlecha = " -> ";
const char* const kTexto = ": ";
const char* const kPorque = " because \"";

// The reason as the row holds it: no double quote, no line break.
std::string limpio(std::string motivo)
{
    // The reader ends the reason at the first double quote, so one inside it would cut it short.
    for (char& c : motivo) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
    }
    return motivo;
}

// Used only for rows that carry a name; the others are put down to the program.
diario_origen acto = diario_panel();

// The state of that name, or ALARMA_NUM_ESTADOS.
alarma_estado estado_de(const std::string& nombre)
{
    int e = 0;
    while (e < ALARMA_NUM_ESTADOS && nombre != alarmas_texto_estado(static_cast<alarma_estado>(e)))
        ++e;
    return static_cast<alarma_estado>(e);
}

} // namespace

std::string alarmas_diario_texto(int alarma, alarma_estado antes, alarma_estado ahora,
                                 const std::string& quien, const std::string& motivo)
{
    return alarmas_definicion(alarma).nombre + " " + alarmas_texto_estado(antes) + kFlecha +
           alarmas_texto_estado(ahora) + (quien.empty() ? std::string() : kPor + quien) +
           (motivo.empty() ? std::string() : kPorque + limpio(motivo) + "\"") + kTexto + alarmas_texto(alarma);
}

void alarmas_diario_anotar(int alarma, alarma_estado antes, alarma_estado ahora,
                           const std::string& quien, const std::string& motivo)
{
    // Checked first, so that no text is built for a journal that is not running.
    if (!diario_activo())
        return;
    // The text describes the alarm at this moment, so the call belongs right at the change.
    diario_anotar(DIARIO_ALARMA, quien.empty() ? diario_programa() : acto,
                  alarmas_diario_texto(alarma, antes, ahora, quien, motivo));
}

void alarmas_diario_fijar_acto(const diario_origen& a) { acto = a; }

diario_origen alarmas_diario_acto() { return acto; }

bool alarmas_diario_leer(const std::string& texto, alarmas_fila_diario& fila)
{
    // No state's name and no login name holds ": ", " -> " or " by "; a
    // reason, which may, ends at its closing quote.
    const std::size_t espacio = texto.find(' ');
    const std::size_t flecha = texto.find(kFlecha);
    const std::size_t porque = flecha == std::string::npos ? flecha : texto.find(kPorque, flecha);
    std::size_t cierre = std::string::npos;
    // A reason counts only if it opens before the first ": "; later, the same words belong to the
    // alarm's text.
    if (porque != std::string::npos && porque < texto.find(kTexto)) {
        cierre = texto.find('"', porque + std::string(kPorque).size());
        if (cierre == std::string::npos)
            return false;
    }
    // Searched from the closing quote on, so that a ": " within the reason is passed over.
    const std::size_t dos_puntos = texto.find(kTexto, cierre == std::string::npos ? 0 : cierre);
    if (espacio == std::string::npos || flecha == std::string::npos ||
        dos_puntos == std::string::npos || !(espacio < flecha && flecha < dos_puntos))
        return false;
    alarmas_fila_diario f;
    f.alarma = alarmas_buscar(texto.substr(0, espacio));
    f.antes = estado_de(texto.substr(espacio + 1, flecha - espacio - 1));
    const std::size_t despues = flecha + std::string(kFlecha).size();
    const std::size_t fin_estado = cierre == std::string::npos ? dos_puntos : porque;
    if (cierre != std::string::npos) {
        const std::size_t desde = porque + std::string(kPorque).size();
        f.motivo = texto.substr(desde, cierre - desde);
    }
    std::string ahora = texto.substr(despues, fin_estado - despues);
    // Looked for only between the arrow and the reason or text, where " by " can only precede the
    // name.
    const std::size_t por = ahora.find(kPor);
    if (por != std::string::npos) {
        f.quien = ahora.substr(por + std::string(kPor).size());
        ahora.resize(por);
    }
    f.ahora = estado_de(ahora);
    f.texto = texto.substr(dos_puntos + std::string(kTexto).size());
    // fila is written only once everything has been recognised; on false it keeps what it held.
    if (f.alarma < 0 || f.antes == ALARMA_NUM_ESTADOS || f.ahora == ALARMA_NUM_ESTADOS)
        return false;
    fila = f;
    return true;
}
