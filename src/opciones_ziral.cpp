/*
 * Turns the command line into one OrdenZiral: the action to take, the values that go with it, or
 * an error text and exit status. Arguments pass through three filters in order: Qt's own options
 * are removed, then those of the MQTT edge node, and the rest goes to a QCommandLineParser filled
 * from a single table. The parsed options are then checked one by one, and the first check that
 * fails decides the error. Nothing is opened or written here; the caller acts on the order it gets
 * back.
 */
#include "opciones_ziral.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QList>

#include <QRegularExpression>

#include <algorithm>
#include <ctime>

#include "idioma.h"
#include "opciones_modbus.h"
#include "opciones_mqtt.h"
#include "informe.h"
#include "turnos.h"

namespace {

// Long names without their dashes, as QCommandLineParser wants them. The table, the lookups and
// the comparisons with `sin_valor` share these constants, so an option cannot be declared under
// one spelling and read under another.
const QString kAyuda = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kIdioma = QStringLiteral("lang");
const QString kPlcopen = QStringLiteral("export-plcopen");
const QString kModbus = QStringLiteral("modbus");
const QString kDiario = QStringLiteral("journal");
const QString kDias = QStringLiteral("journal-days");
const QString kTurnos = QStringLiteral("shifts");
const QString kInforme = QStringLiteral("report");
const QString kDesde = QStringLiteral("from");
const QString kHasta = QStringLiteral("to");
const QString kCsv = QStringLiteral("csv");
const QString kPdf = QStringLiteral("pdf");
const QString kPlanta = QStringLiteral("plant");
const QString kFuente = QStringLiteral("source");
// Beyond, a retention is a typing error rather than a wish (some 270 years).
constexpr int kMaxDias = 100000;

// One row of the table. The rows are brace-initialised by position, so the order of these fields
// is part of the table's format.
struct Opcion
{
    // Aliases of one option: asking the parser for any of them finds the others, so isSet(kAyuda)
    // also answers for -h.
    QStringList nombres;
    QString valor; // the value's name in the help; empty for an option without one
    QString descripcion;
};

// The program's options, in the order --help lists them.
const QList<Opcion>& opciones()
{
    // Built on the first call and kept until the program ends, which is what makes returning a
    // reference valid.
    static const QList<Opcion> tabla{
        {{QStringLiteral("h"), kAyuda}, {}, QStringLiteral("Show these options and exit.")},
        {{QStringLiteral("v"), kVersion}, {}, QStringLiteral("Show the version and exit.")},
        {{kIdioma},
         QStringLiteral("es|en"),
         QStringLiteral("The language of the windows; without it, the system's.")},
        {{kPlcopen},
         QStringLiteral("file"),
         QStringLiteral("Write the charts as a PLCopen XML project to <file> (- for standard "
                        "output) and exit, with no window and no display.")},
        {{kModbus},
         QStringLiteral("[address:]port"),
         QStringLiteral("Serve the machine over Modbus TCP on that port, on 127.0.0.1 unless an "
                        "address is given (0.0.0.0:1502, [::1]:1502).")},
        {{QStringLiteral("modbus-write")},
         {},
         QStringLiteral("Accept Modbus writes (after Start, in MANU).")},
        {{kPlanta},
         {},
         QStringLiteral("Start in plant mode: the plant model plays the input lines, and a line "
                        "played from the DAQ card panel or by Modbus is forced; without it, the "
                        "mode the settings remember.")},
        // Virtual commissioning: read by opciones_leer_puesta, which judges the values.
        {{QStringLiteral("controller")},
         QStringLiteral("charts|external"),
         QStringLiteral("Who drives the actuators: ziral's charts (the default), or a controller "
                        "outside writing them over the Modbus server (needs --plant and "
                        "--modbus).")},
        {{QStringLiteral("watchdog")},
         QStringLiteral("ms"),
         QStringLiteral("With an external controller: every actuator off when no client has "
                        "written them for <ms> milliseconds (default 500).")},
        {{QStringLiteral("io")},
         QStringLiteral("modbus:host:port"),
         QStringLiteral("The charts' inputs and outputs on a remote Modbus TCP server.")},
        {{QStringLiteral("io-map")},
         QStringLiteral("file"),
         QStringLiteral("The remote I/O's map, one signal a line; without it, ziral's own "
                        "external controller block.")},
        {{kDiario},
         QStringLiteral("file"),
         QStringLiteral("Keep the journal of events and tiles in <file> (SQLite); without it, "
                        "diario.sqlite in the user's data folder.")},
        {{kDias},
         QStringLiteral("days"),
         QStringLiteral("Keep the journal's last <days> days; older rows go at start-up "
                        "(default %1).")
             .arg(DIARIO_DIAS_POR_DEFECTO)},
        {{kTurnos},
         QStringLiteral("list"),
         QStringLiteral("The local times at which the shifts start, as 06:00,14:00,22:00 (the "
                        "default); without it, the settings' turnos/inicios.")},
        {{kInforme},
         {},
         QStringLiteral("Write the production report of the journal, shift by shift, with --csv "
                        "or --pdf, and exit, with no window and no display.")},
        {{kDesde},
         QStringLiteral("date-time"),
         QStringLiteral("The report from the shift that holds this local time (YYYY-MM-DD, "
                        "YYYY-MM-DDTHH:MM or 'YYYY-MM-DD HH:MM[:SS]'; a date alone: from the "
                        "first shift that starts on it); default: the journal's first shift.")},
        {{kHasta},
         QStringLiteral("date-time"),
         QStringLiteral("The report up to the end of the shift that holds this local time (a "
                        "date alone: up to the end of the last shift that starts on it); default: "
                        "the journal's last shift.")},
        {{kFuente},
         QStringLiteral("sources"),
         QStringLiteral("Whose production the report counts: machine (the default), replay, "
                        "scenario, plant, remote_controller, joined by commas, or all; the "
                        "other tiles are counted apart.")},
        {{kCsv},
         QStringLiteral("file"),
         QStringLiteral("The report as CSV, one row per shift, to <file> (- for standard "
                        "output).")},
        {{kPdf},
         QStringLiteral("file"),
         QStringLiteral("The report as a one-page PDF to <file> (- for standard output).")},
    };
    return tabla;
}

const char* const kDescripcion =
    "Control and supervision of the ceramic-tile sorting and stacking machine:\n"
    "the supervision view, the operator panel and the DAQ card panel.\n"
    "The windows need a display: a desktop, QT_QPA_PLATFORM=offscreen or xvfb-run.\n"
    "Qt's own options (-platform, -style, ...) are taken as well.";

// Qt's own options, which the application object takes out of the command
// line itself; with one dash or two, their value in the next argument
// (`siguiente`) or after '=' (`igual`).
struct OpcionQt
{
    // Without dashes; opcion_qt strips one or two from the argument before it compares.
    const char* nombre;
    // The two flags are independent: style takes both `-style fusion` and `-style=fusion`,
    // platform only the first form, qmljsdebugger only the second, and reverse has no value at
    // all.
    bool siguiente;
    bool igual;
};

// Names are compared whole, so platform and platformtheme do not clash and the order of the rows
// is free.
const OpcionQt kOpcionesQt[] = {
    {"platform", true, false},    {"platformpluginpath", true, false},
    {"platformtheme", true, false}, {"plugin", true, false},
    {"qwindowgeometry", true, false}, {"geometry", true, false},
    {"qwindowtitle", true, false}, {"title", true, false},
    {"qwindowicon", true, false}, {"icon", true, false},
    {"session", true, false},     {"display", true, false},
    {"name", true, false},        {"visual", true, false},
    {"style", true, true},        {"stylesheet", true, true},
    {"qmljsdebugger", false, true}, {"reverse", false, false},
    {"widgetcount", false, false}, {"testability", false, false},
    {"nograb", false, false},     {"dograb", false, false},
};

// Finds the row for an argument, or null when it is not one of Qt's. `con_igual` tells whether the
// argument carries its value after '='; it is left untouched for an argument without a leading
// dash, so the caller sets it beforehand.
const OpcionQt* opcion_qt(const QString& argumento, bool& con_igual)
{
    if (!argumento.startsWith(QLatin1Char('-')))
        return nullptr;
    QString nombre = argumento.mid(argumento.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype igual = nombre.indexOf(QLatin1Char('='));
    con_igual = igual >= 0;
    if (con_igual)
        nombre.truncate(igual);
    for (const OpcionQt& o : kOpcionesQt) {
        // A form with '=' counts only where the row allows it: `-platform=offscreen` matches
        // nothing, stays in the command line and is left for the program's own parser to judge.
        if (nombre == QLatin1String(o.nombre) && (con_igual ? o.igual : true))
            return &o;
    }
    return nullptr;
}

// Builds the refusal that every check returns. The status is 2 unless the caller gives another,
// and the program's name is put in front here, so the sentences passed in must not carry it.
OrdenZiral error(const QString& texto, int estado = 2)
{
    OrdenZiral orden;
    orden.accion = OrdenZiral::Accion::Error;
    orden.texto = QStringLiteral("ziral: ") + texto;
    orden.estado = estado;
    return orden;
}

// The arguments without the program's name and without Qt's own options; a
// Qt option that lacks its value is an error.
bool quitar_opciones_qt(const QStringList& argumentos, QStringList& resto, QString& falta)
{
    // The program's name stays first because QCommandLineParser::parse skips the first element;
    // value(0) gives an empty string, not a failed access, when the list is empty.
    resto = QStringList{argumentos.value(0)};
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QLatin1String("--")) {
            // Everything from "--" on is copied as it stands, the "--" included, so the parser
            // still sees the marker and takes what follows as positional arguments.
            resto += argumentos.mid(i);
            break;
        }
        bool con_igual = false;
        const OpcionQt* qt = opcion_qt(a, con_igual);
        if (!qt) {
            // When the value is in the next argument, the condition's ++i steps over it and the
            // loop's ++i goes on from there. For `ziral -platform offscreen --plant`, i goes 1, 2,
            // 3 and `resto` ends as ziral, --plant. If ++i reaches the size, there was no value to
            // skip.
            resto << a;
        } else if (qt->siguiente && !con_igual && ++i == argumentos.size()) {
            falta = a;
            return false;
        }
    }
    return true;
}

// Both parsers of orden_leer are declared through here, so they know the same options. An empty
// value name makes QCommandLineParser treat the option as a plain switch.
void declarar(QCommandLineParser& lector)
{
    lector.setApplicationDescription(QString::fromLatin1(kDescripcion));
    for (const Opcion& o : opciones())
        lector.addOption(QCommandLineOption(o.nombres, o.descripcion, o.valor));
}

QString ayuda(const QCommandLineParser& lector)
{
    // Without an application object the parser cannot name the program in
    // its first line.
    const QString texto = lector.helpText();
    // The parser's first line is replaced up to its newline. Without a newline indexOf gives -1,
    // the cut starts at 0 and the whole text is kept.
    return QStringLiteral("Usage: ziral [options]\n") + texto.mid(texto.indexOf(QLatin1Char('\n')) + 1)
           + QStringLiteral("\nThe plant's network (Sparkplug B over MQTT):\n")
           + QString::fromLatin1(opciones_mqtt_ayuda);
}

// The value of an option given at most once; "" when it is not given. A
// second one, an empty one or a missing one is `fallo`'s sentence.
QString valor_unico(const QCommandLineParser& lector, const QString& nombre,
                    const QString& sin_valor, QString& fallo)
{
    // `fallo` is written only on a fault and never cleared, so a caller can start with it empty,
    // read several options in a row and test it once; if several are at fault, the last one's
    // sentence remains.
    QStringList valores = lector.values(nombre);
    // The valueless last option was cut off before parsing, so it is put back as an empty value.
    // With `--csv a.csv --csv` the list becomes a.csv and an empty string, and the repetition is
    // reported first.
    if (sin_valor == nombre)
        valores << QString();
    // The parser takes the next argument as the value whatever it looks like: `--csv --pdf x`
    // gives csv the value --pdf. The test for two dashes catches that, while a lone "-", meaning
    // standard output, passes.
    if (valores.size() > 1)
        fallo = QStringLiteral("--%1 given twice ('%2' and '%3').")
                    .arg(nombre, valores.at(0), valores.at(1));
    else if (!valores.isEmpty() && (valores.constFirst().isEmpty() ||
                                    (valores.constFirst().startsWith(QLatin1String("--")))))
        fallo = QStringLiteral("--%1 needs a value after it (ziral --help says which).")
                    .arg(nombre);
    // The result means something only while `fallo` is empty; after a fault it is just the first
    // value found.
    return valores.value(0);
}

// --report and the options that go with it alone. Accion::Ventanas when
// --report is not given.
OrdenZiral interpretar_informe(const QCommandLineParser& lector, const QString& sin_valor)
{
    OrdenZiral orden;
    QString fallo;
    const QString fechas[2] = {valor_unico(lector, kDesde, sin_valor, fallo),
                               valor_unico(lector, kHasta, sin_valor, fallo)};
    orden.csv = valor_unico(lector, kCsv, sin_valor, fallo);
    orden.pdf = valor_unico(lector, kPdf, sin_valor, fallo);
    const QString fuentes = valor_unico(lector, kFuente, sin_valor, fallo);
    if (!fallo.isEmpty())
        return error(fallo);
    // Without --report its companions are refused rather than ignored, so a forgotten --report
    // does not open the windows by surprise.
    if (!lector.isSet(kInforme)) {
        for (const QString& propia : {kDesde, kHasta, kCsv, kPdf, kFuente})
            if (lector.isSet(propia) || sin_valor == propia)
                return error(QStringLiteral("--%1 goes with --report.").arg(propia));
        return orden;
    }
    // What only the windows do.
    for (const QString& ajena : {kModbus, QStringLiteral("modbus-write"), kDias, kPlcopen, kPlanta})
        if (lector.isSet(ajena) || sin_valor == ajena)
            return error(QStringLiteral("--%1 has no meaning with --report, which opens no window.")
                             .arg(ajena));
    // Equal emptiness means that neither or both were given; exactly one output must remain. The
    // inner choice then tells the two cases apart.
    if (orden.csv.isEmpty() == orden.pdf.isEmpty())
        return error(orden.csv.isEmpty()
                         ? QStringLiteral("--report needs --csv FILE or --pdf FILE.")
                         : QStringLiteral("--report writes --csv or --pdf, not both."));
    // Without --source, `orden.fuentes` keeps the value it was constructed with.
    if (lector.isSet(kFuente)) {
        const std::string e = informe_leer_fuentes(fuentes.toStdString(), orden.fuentes);
        if (!e.empty())
            return error(QStringLiteral("--source: %1.").arg(QString::fromStdString(e)));
    }
    // Parallel arrays, index 0 for --from and 1 for --to, so that both ends go through the same
    // checks. The order must match that of `fechas` above.
    long long* const destinos[2] = {&orden.desde_ms, &orden.hasta_ms};
    bool* const dados[2] = {&orden.con_desde, &orden.con_hasta};
    bool* const dias[2] = {&orden.desde_dia, &orden.hasta_dia};
    const QString nombres[2] = {kDesde, kHasta};
    for (int i = 0; i < 2; ++i) {
        if (!lector.isSet(nombres[i]))
            continue;
        // Only --to asks for the end of the day: a plain 2024-05-01 gives 1 May 00:00 as --from
        // but 2 May 00:00 as --to.
        if (!orden_leer_fecha(fechas[i], i == 1, *destinos[i]))
            return error(QStringLiteral("--%1 '%2' is not a local date and time; write YYYY-MM-DD, "
                                        "YYYY-MM-DDTHH:MM or 'YYYY-MM-DD HH:MM[:SS]'.")
                             .arg(nombres[i], fechas[i]));
        // The years a journal's rows can be timed in; a moment a few hours
        // outside them, by the local offset, is their nearer end.
        const int anio = QStringView(fechas[i]).left(4).toInt();
        if (anio < 1970 || anio > 9999)
            return error(QStringLiteral("--%1 '%2' is outside the years a journal holds; write a "
                                        "date from 1970-01-01 to 9999-12-31.")
                             .arg(nombres[i], fechas[i]));
        *destinos[i] = std::clamp(*destinos[i], TURNOS_PRIMER_MS, TURNOS_ULTIMO_MS + 1);
        *dados[i] = true;
        *dias[i] = fechas[i].size() == 10;
    }
    // Compared after date-only ends are expanded, so `--from 2024-05-01 --to 2024-05-01` is a
    // valid one-day range, while equal times with hours are refused.
    if (orden.con_desde && orden.con_hasta && orden.desde_ms >= orden.hasta_ms)
        return error(QStringLiteral("--from '%1' is not before --to '%2'.")
                         .arg(fechas[0], fechas[1]));
    orden.accion = OrdenZiral::Accion::Informe;
    return orden;
}

// What the parsed options ask for. `sin_valor` names the option given last
// with no value, which its check reports as it reports an empty one.
OrdenZiral interpretar(const QCommandLineParser& lector, const QString& sin_valor)
{
    OrdenZiral orden;
    // Help and then version come before the other checks, so `--help --lang xx` still shows the
    // help instead of complaining about xx.
    if (lector.isSet(kAyuda)) {
        orden.accion = OrdenZiral::Accion::Ayuda;
        orden.texto = ayuda(lector);
        return orden;
    }
    if (lector.isSet(kVersion)) {
        orden.accion = OrdenZiral::Accion::Version;
        // Takes the version registered with QCoreApplication at this moment, so it has to be set
        // before the command line is read.
        orden.texto = QStringLiteral("ziral %1\n").arg(QCoreApplication::applicationVersion());
        return orden;
    }
    if (!lector.positionalArguments().isEmpty())
        return error(QStringLiteral("unexpected argument '%1'; ziral takes options only "
                                    "(ziral --help lists them).")
                         .arg(lector.positionalArguments().constFirst()));

    // A missing value is a usage error, as for the other options; a bad one
    // is the server's to judge.
    const QStringList puertos = lector.values(kModbus);
    // A value that starts with a dash is the following option swallowed as the value, as in
    // `--modbus --modbus-write`.
    if (sin_valor == kModbus
        || std::any_of(puertos.begin(), puertos.end(),
                       [](const QString& v) { return v.startsWith(QLatin1Char('-')); }))
        return error(QStringLiteral("--modbus needs a value: %1.")
                         .arg(QString::fromLatin1(opciones_modbus_uso)));

    // Given more than once, each must be good and the last counts.
    QStringList idiomas = lector.values(kIdioma);
    if (sin_valor == kIdioma)
        idiomas << QString();
    // A good last language does not excuse an earlier bad one: `--lang xx --lang en` is an error,
    // while `--lang es --lang en` gives en.
    for (const QString& idioma : idiomas) {
        if (idioma.isEmpty())
            return error(QStringLiteral("--lang needs a language after it: es or en."));
        if (!idioma_valido(idioma))
            return error(QStringLiteral("--lang '%1' is not a language of the program; use es or en.")
                             .arg(idioma));
    }
    if (!idiomas.isEmpty())
        orden.idioma = idiomas.constLast();
    orden.planta = lector.isSet(kPlanta);

    QStringList diarios = lector.values(kDiario);
    if (sin_valor == kDiario)
        diarios << QString();
    // Unlike the export and report files, the journal cannot be "-": it is a database file, not a
    // stream. An empty or dashed name is reported before a repetition.
    if (diarios.contains(QString()) || std::any_of(diarios.begin(), diarios.end(), [](const QString& v) {
            return v.startsWith(QLatin1Char('-'));
        }))
        return error(QStringLiteral("--journal needs a file name after it."));
    if (diarios.size() > 1)
        return error(QStringLiteral("--journal given twice ('%1' and '%2').").arg(diarios.at(0), diarios.at(1)));
    if (!diarios.isEmpty())
        orden.diario = diarios.constFirst();

    QStringList dias = lector.values(kDias);
    if (sin_valor == kDias)
        dias << QString();
    // Repeats are allowed: each must be valid and the last one stays. toInt clears `numero` for an
    // empty text, for one such as 30d and for a number too large for an int, so all three get the
    // same sentence; 0 and 100001 fail on the range.
    for (const QString& d : dias) {
        bool numero = false;
        const int n = d.toInt(&numero);
        if (!numero || n < 1 || n > kMaxDias)
            return error(QStringLiteral("--journal-days '%1' is not a number of days from 1 to %2.")
                             .arg(d)
                             .arg(kMaxDias));
        orden.dias_diario = n;
    }

    QString fallo;
    const QString lista = valor_unico(lector, kTurnos, sin_valor, fallo);
    if (!fallo.isEmpty())
        return error(fallo);
    if (lector.isSet(kTurnos)) {
        // `t` only serves to check the list. The order carries the text, so whoever uses it reads
        // it again.
        turnos t;
        const std::string e = turnos_leer(lista.toStdString(), t);
        if (!e.empty())
            return error(QStringLiteral("--shifts: %1.").arg(QString::fromStdString(e)));
        orden.turnos = lista;
    }
    // Called even without --report, since it is also what refuses a stray --from or --csv.
    const OrdenZiral informe = interpretar_informe(lector, sin_valor);
    if (informe.accion == OrdenZiral::Accion::Error)
        return informe;
    // Copied field by field because `orden` already holds the language, journal and shifts read
    // above, which `informe` lacks; assigning it whole would lose them. A new report field must be
    // added here too.
    if (informe.accion == OrdenZiral::Accion::Informe) {
        orden.accion = informe.accion;
        orden.csv = informe.csv;
        orden.pdf = informe.pdf;
        orden.con_desde = informe.con_desde;
        orden.con_hasta = informe.con_hasta;
        orden.desde_ms = informe.desde_ms;
        orden.hasta_ms = informe.hasta_ms;
        orden.desde_dia = informe.desde_dia;
        orden.hasta_dia = informe.hasta_dia;
        orden.fuentes = informe.fuentes;
        return orden;
    }

    // One file only: a second one is not silently left out.
    QStringList ficheros = lector.values(kPlcopen);
    if (sin_valor == kPlcopen)
        ficheros << QString();
    if (!ficheros.isEmpty()) {
        // The empty name is looked for before the count, so `--export-plcopen a.xml
        // --export-plcopen` says that a name is missing, not that the option was repeated.
        if (ficheros.contains(QString()))
            return error(QStringLiteral(
                "--export-plcopen needs a file name, or - for standard output."));
        if (ficheros.size() > 1)
            return error(QStringLiteral("--export-plcopen given twice ('%1' and '%2').")
                             .arg(ficheros.at(0), ficheros.at(1)));
        orden.accion = OrdenZiral::Accion::Exportar;
        orden.plcopen = ficheros.constFirst();
    }
    // With neither report nor export, the action is still the one a new OrdenZiral starts with.
    return orden;
}

} // namespace

// Converts a local date, with or without a time, to UTC milliseconds. The pattern fixes the shape,
// QDate rejects days such as 30 February, and mktime applies the time zone. `utc_ms` is written
// only on success.
bool orden_leer_fecha(const QString& texto, bool fin_del_dia, long long& utc_ms)
{
    static const QRegularExpression forma(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch())
        return false;
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const bool con_hora = m.hasCaptured(4);
    // Groups that took no part give an empty text, whose toInt is 0: a date alone becomes
    // 00:00:00, and a time without seconds gets second 0.
    const int h = m.captured(4).toInt(), min = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (!dia.isValid() || h > 23 || min > 59 || s > 59)
        return false;
    // Local time as the shifts reckon it (the C library's, TZ).
    struct tm t {};
    t.tm_year = dia.year() - 1900;
    t.tm_mon = dia.month() - 1;
    // The end of a day is the start of the next. mktime normalises a day past the month's end, so
    // 31 January plus one, day 32, becomes 1 February.
    t.tm_mday = dia.day() + (!con_hora && fin_del_dia ? 1 : 0);
    t.tm_hour = h;
    t.tm_min = min;
    t.tm_sec = s;
    // A negative value has mktime work out whether summer time applies on that date; 0 would
    // assert standard time and shift summer dates by an hour.
    t.tm_isdst = -1;
    // Widened before multiplying, so the milliseconds do not overflow where time_t is 32 bits.
    utc_ms = static_cast<long long>(mktime(&t)) * 1000;
    return true;
}

// Takes the edge node's options out of `propios`; whether there were any.
static bool quitar_opciones_mqtt(QStringList& propios)
{
    // Owns the 8-bit texts that `argv` points into, so it must live as long as `argv` is used. It
    // is filled completely before the first pointer is taken.
    std::vector<QByteArray> bytes;
    std::vector<const char*> argv{"ziral"};
    for (const QString& a : propios)
        bytes.push_back(a.toLocal8Bit());
    for (const QByteArray& b : bytes)
        argv.push_back(b.constData());
    QStringList quedan;
    bool alguna = false;
    const int argc = static_cast<int>(argv.size());
    for (int i = 1; i < argc; ++i) {
        // `argv` has its own name in front and `propios` still begins with the program's, so
        // argv[i] is propios[i - 1]. The program's name thus goes through this test too and stays
        // first in what remains.
        const int n = opciones_mqtt_argumentos(argc, argv.data(), i);
        if (n == 0) {
            quedan << propios.at(i - 1);
            continue;
        }
        alguna = true;
        // The loop adds the other step. An option with a separate value gives n = 2, so i advances
        // by two in total and the value is dropped with its option.
        i += n - 1;
    }
    propios = quedan;
    return alguna;
}

// The edge node publishes the windows' machine: a command that opens none
// has no use for it.
static OrdenZiral sin_nodo(OrdenZiral orden, bool con_mqtt)
{
    // Help, version, errors and the windows pass through unchanged, so `--mqtt host --help` still
    // shows the help.
    if (!con_mqtt)
        return orden;
    if (orden.accion == OrdenZiral::Accion::Informe)
        return error(QStringLiteral("--mqtt has no meaning with --report, which opens no window."));
    if (orden.accion == OrdenZiral::Accion::Exportar)
        return error(QStringLiteral("--mqtt has no meaning with --export-plcopen, which opens no window."));
    return orden;
}

// Works on the list alone and needs no application object. The two removals must come before the
// parser, which knows neither Qt's nor the edge node's options and would report them as unknown.
OrdenZiral orden_leer(const QStringList& argumentos)
{
    QStringList propios;
    QString falta_qt;
    if (!quitar_opciones_qt(argumentos, propios, falta_qt))
        return error(QStringLiteral("Qt's option %1 needs a value after it.").arg(falta_qt));
    // The edge node's options are its own to read (opciones_leer_mqtt).
    const bool con_mqtt = quitar_opciones_mqtt(propios);

    QCommandLineParser lector;
    declarar(lector);
    if (lector.parse(propios))
        return sin_nodo(interpretar(lector, QString()), con_mqtt);
    // An unknown name is reported before a missing value is considered, since parsing again
    // without the last argument would not cure it.
    if (!lector.unknownOptionNames().isEmpty())
        return error(lector.errorText());

    // Missing values are only possible at the end: an option given last with
    // none, parsed again without it, goes to its own check (--modbus to the
    // server's options), which says what it needs.
    const QString ultimo = propios.constLast();
    // For `ziral --plant --modbus` this gives modbus: the second parse sees only `ziral --plant`,
    // and the name travels apart as `sin_valor`. An argument without two dashes gives an empty
    // name, which is not in the list.
    const QString nombre = ultimo.startsWith(QLatin1String("--")) ? ultimo.mid(2) : QString();
    // An option left out of this list gets the parser's own sentence for the missing value instead
    // of one from a check in `interpretar`.
    const QStringList con_valor{kIdioma, kPlcopen, kModbus, kDiario, kDias,
                                kTurnos, kDesde, kHasta, kCsv, kPdf,
                                QStringLiteral("controller"), QStringLiteral("watchdog"),
                                QStringLiteral("io"), QStringLiteral("io-map")};
    if (!con_valor.contains(nombre))
        return error(lector.errorText());
    QCommandLineParser sin_ultimo;
    declarar(sin_ultimo);
    // Can still fail once the last argument is gone, and then the second parser's sentence is the
    // one to show.
    if (!sin_ultimo.parse(propios.mid(0, propios.size() - 1)))
        return error(sin_ultimo.errorText());
    return sin_nodo(interpretar(sin_ultimo, nombre), con_mqtt);
}
