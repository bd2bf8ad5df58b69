/*
 * Turns glossary terms and journal codes into the words of the installed language. Fixed tables
 * hold the Spanish source texts, and traducir looks them up in Qt's translator when a word is
 * asked for, so nothing translated is stored here. Terms are found by their enum value and journal
 * codes by comparing strings. An event's free text is instead searched for known phrases, which
 * are replaced in place while the rest stays as the journal wrote it.
 */
#include "glosario.h"

#include <QCoreApplication>

#include <iterator>

#include "informe.h"

namespace {

// Must be the same context as in the QT_TRANSLATE_NOOP marks below: those only mark a text for
// extraction, and a lookup under another context would find no translation.
const char* const kContexto = "Glosario";

// Indexed directly by glosario_termino, so the rows must stand in the enum's order. The first word
// is the key of the translation; glosario() does not use the second.
const glosario_entrada kTerminos[] = {
    {QT_TRANSLATE_NOOP("Glosario", "MARCHA"), "RUN"},
    {QT_TRANSLATE_NOOP("Glosario", "PARO"), "HALT"},
    {QT_TRANSLATE_NOOP("Glosario", "AUTO"), "AUTO"},
    {QT_TRANSLATE_NOOP("Glosario", "MANUAL"), "MANUAL"},
    {QT_TRANSLATE_NOOP("Glosario", "MANU"), "MANU"},
    {QT_TRANSLATE_NOOP("Glosario", "PRIMERA"), "FIRST"},
    {QT_TRANSLATE_NOOP("Glosario", "SEGUNDA"), "SECOND"},
    {QT_TRANSLATE_NOOP("Glosario", "TERCERA"), "THIRD"},
    {QT_TRANSLATE_NOOP("Glosario", "DESCARTE"), "DISCARD"},
    {QT_TRANSLATE_NOOP("Glosario", "Azulejos"), "Tiles"},
    {QT_TRANSLATE_NOOP("Glosario", "apilador"), "stacker"},
    {QT_TRANSLATE_NOOP("Glosario", "pila"), "pile"},
    {QT_TRANSLATE_NOOP("Glosario", "turno"), "shift"},
    {QT_TRANSLATE_NOOP("Glosario", "Línea en marcha"), "Line running"},
    {QT_TRANSLATE_NOOP("Glosario", "Línea parada"), "Line stopped"},
    {QT_TRANSLATE_NOOP("Glosario", "activa sin reconocer"), "active, unacknowledged"},
    {QT_TRANSLATE_NOOP("Glosario", "activa reconocida"), "active, acknowledged"},
    {QT_TRANSLATE_NOOP("Glosario", "vuelta a normal sin reconocer"), "returned, unacknowledged"},
    {QT_TRANSLATE_NOOP("Glosario", "inhibida"), "shelved"},
    {QT_TRANSLATE_NOOP("Glosario", "reconocer"), "acknowledge"},
    {QT_TRANSLATE_NOOP("Glosario", "inhibir"), "shelve"},
    {QT_TRANSLATE_NOOP("Glosario", "alta"), "high"},
    {QT_TRANSLATE_NOOP("Glosario", "media"), "medium"},
    {QT_TRANSLATE_NOOP("Glosario", "baja"), "low"},
};
// Catches a missing or extra row, but not two rows swapped: their order has to be kept by hand.
static_assert(std::size(kTerminos) == GLOSARIO_NUM_TERMINOS, "one entry per glosario_termino");

// A journal code and its words, in the program's Spanish.
struct Codigo {
    // Compared whole and with its case, so it must match the journal's spelling exactly.
    const char* codigo;
    const char* texto;
};

// A kind left out of this table is still shown, as its bare code, because por_codigo falls back to
// it.
const Codigo kTipos[] = {
    {"program_start", QT_TRANSLATE_NOOP("Glosario", "inicio del programa")},
    {"program_exit", QT_TRANSLATE_NOOP("Glosario", "fin del programa")},
    {"start", QT_TRANSLATE_NOOP("Glosario", "Start")},
    {"stop", QT_TRANSLATE_NOOP("Glosario", "Stop")},
    {"marcha", QT_TRANSLATE_NOOP("Glosario", "MARCHA")},
    {"paro", QT_TRANSLATE_NOOP("Glosario", "PARO")},
    {"selector", QT_TRANSLATE_NOOP("Glosario", "selector")},
    {"input", QT_TRANSLATE_NOOP("Glosario", "entrada")},
    {"grade", QT_TRANSLATE_NOOP("Glosario", "calidad")},
    {"modbus_write_dropped", QT_TRANSLATE_NOOP("Glosario", "escritura Modbus descartada")},
    {"recording_start", QT_TRANSLATE_NOOP("Glosario", "inicio de grabación")},
    {"recording_end", QT_TRANSLATE_NOOP("Glosario", "fin de grabación")},
    {"replay_start", QT_TRANSLATE_NOOP("Glosario", "inicio de reproducción")},
    {"replay_end", QT_TRANSLATE_NOOP("Glosario", "fin de reproducción")},
    {"pile_full", QT_TRANSLATE_NOOP("Glosario", "pila llena")},
    {"pile_unloading", QT_TRANSLATE_NOOP("Glosario", "pila en descarga")},
    {"pile_at_outfeed", QT_TRANSLATE_NOOP("Glosario", "pila en la salida")},
    {"events_lost", QT_TRANSLATE_NOOP("Glosario", "sucesos perdidos")},
    {"alarm", QT_TRANSLATE_NOOP("Glosario", "alarma")},
    {"scan_overrun", QT_TRANSLATE_NOOP("Glosario", "desborde de escaneo")},
    {"clock_ahead", QT_TRANSLATE_NOOP("Glosario", "reloj adelantado")},
    {"journal_reopened", QT_TRANSLATE_NOOP("Glosario", "diario reabierto")},
    {"plant", QT_TRANSLATE_NOOP("Glosario", "planta")},
    {"fault", QT_TRANSLATE_NOOP("Glosario", "fallo")},
    {"force", QT_TRANSLATE_NOOP("Glosario", "forzado")},
    {"actuator", QT_TRANSLATE_NOOP("Glosario", "actuador")},
    {"io_link", QT_TRANSLATE_NOOP("Glosario", "enlace de E/S remota")},
    {"state", QT_TRANSLATE_NOOP("Glosario", "estado de la máquina")},
};

const Codigo kResultados[] = {
    {"accepted", QT_TRANSLATE_NOOP("Glosario", "aceptado")},
    {"refused", QT_TRANSLATE_NOOP("Glosario", "rechazado")},
};

const Codigo kOrigenes[] = {
    {"program", QT_TRANSLATE_NOOP("Glosario", "programa")},
    {"operator_panel", QT_TRANSLATE_NOOP("Glosario", "panel del operador")},
    {"daq_panel", QT_TRANSLATE_NOOP("Glosario", "panel de la tarjeta")},
    {"modbus", QT_TRANSLATE_NOOP("Glosario", "Modbus")},
    {"scenario", QT_TRANSLATE_NOOP("Glosario", "escenario")},
    {"replay", QT_TRANSLATE_NOOP("Glosario", "reproducción")},
    {"mqtt", QT_TRANSLATE_NOOP("Glosario", "MQTT")},
    {"machine", QT_TRANSLATE_NOOP("Glosario", "máquina")},
    {"plant", QT_TRANSLATE_NOOP("Glosario", "planta")},
    {"remote_controller", QT_TRANSLATE_NOOP("Glosario", "controlador remoto")},
};

// The commands' words inside an event's text, longest first.
const Codigo kFrases[] = {
    {"press marcha", QT_TRANSLATE_NOOP("Glosario", "pulsar MARCHA")},
    {"press paro", QT_TRANSLATE_NOOP("Glosario", "pulsar PARO")},
    {"press modo", QT_TRANSLATE_NOOP("Glosario", "pulsar el selector")},
    {"PARO is engaged", QT_TRANSLATE_NOOP("Glosario", "PARO está pulsado")},
    {"MARCHA on", QT_TRANSLATE_NOOP("Glosario", "MARCHA pulsado")},
    {"MARCHA off", QT_TRANSLATE_NOOP("Glosario", "MARCHA suelto")},
    {"PARO on", QT_TRANSLATE_NOOP("Glosario", "PARO pulsado")},
    {"PARO off", QT_TRANSLATE_NOOP("Glosario", "PARO suelto")},
    {"PRIMERA", QT_TRANSLATE_NOOP("Glosario", "PRIMERA")},
    {"SEGUNDA", QT_TRANSLATE_NOOP("Glosario", "SEGUNDA")},
    {"TERCERA", QT_TRANSLATE_NOOP("Glosario", "TERCERA")},
    {"DESCARTE", QT_TRANSLATE_NOOP("Glosario", "DESCARTE")},
};

// Looks the text up at the moment of the call, so a translator installed later takes effect on the
// next call. Without a translation Qt returns the source text, which is the Spanish.
QString traducir(const char* texto) { return QCoreApplication::translate(kContexto, texto); }

// Takes the table by reference to learn its length from the type, so a new row needs no count
// changed.
template <std::size_t N>
QString por_codigo(const Codigo (&tabla)[N], const std::string& codigo)
{
    for (const Codigo& c : tabla)
        if (codigo == c.codigo)
            return traducir(c.texto);
    // An unknown code is shown as it is, so that the event does not lose its column.
    return QString::fromStdString(codigo);
}

} // namespace

// The term is not checked against the table: GLOSARIO_NUM_TERMINOS is a count and must not be
// passed.
const glosario_entrada& glosario_entrada_de(glosario_termino termino) { return kTerminos[termino]; }

QString glosario(glosario_termino termino) { return traducir(kTerminos[termino].es); }

// Columns 1 to 3 are looked up by code and column 4 is rewritten phrase by phrase; another column
// gives an empty string. Without a translation, "press paro: PARO off" becomes "pulsar PARO: PARO
// suelto".
QString glosario_evento(const informe_evento& e, int columna)
{
    switch (columna) {
    case 1:
        return por_codigo(kTipos, e.tipo);
    case 2:
        return por_codigo(kResultados, e.resultado);
    case 3:
        return por_codigo(kOrigenes, e.origen);
    case 4: {
        // Each phrase once, where it stands; what follows a known word is
        // the journal's own (a file, an alarm's text).
        QString texto = QString::fromStdString(e.texto);
        // The phrases work one after another on the same text, so a later one also sees the words
        // an earlier one put in. The table's order therefore matters: a phrase that contains
        // another has to come before it.
        for (const Codigo& f : kFrases) {
            const QString frase = QLatin1String(f.codigo);
            for (int i = texto.indexOf(frase); i >= 0; i = texto.indexOf(frase, i)) {
                const int fin = i + frase.size();
                // A match must not touch a letter or a digit on either side: "SEGUNDA" inside
                // "SEGUNDAS" is left alone, while "press paro" before a colon is taken. The two
                // ends of the text count as borders, and testing them first keeps the index in
                // range.
                const bool palabra = (i == 0 || !texto[i - 1].isLetterOrNumber())
                                     && (fin == texto.size() || !texto[fin].isLetterOrNumber());
                if (!palabra) {
                    // Moves past the rejected match; searching again from the same place would
                    // find it without end.
                    i = fin;
                    continue;
                }
                const QString dicho = traducir(f.texto);
                texto.replace(i, frase.size(), dicho);
                // Continues after the inserted words, whose length may differ from the phrase's. A
                // translation can contain its own phrase, as "PRIMERA" does in Spanish, and a
                // search from its start would never finish.
                i += dicho.size();
            }
        }
        return texto;
    }
    default:
        return {};
    }
}
