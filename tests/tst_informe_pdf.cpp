/*
 * Qt Test cases that build small reports in memory, have them drawn on an image or written as PDF,
 * and compare the result with figures worked out by hand. The helpers at the top make the input (a
 * uniform period, a run of events, one scripted shift) and read the output back, by counting page
 * objects in the raw bytes or through the external pdftotext. The settings cases go another way:
 * they write a real settings file, load it and delete it. The slots share a temporary directory,
 * the installed language and the loaded settings, so those that look for words install their
 * language first. Clock times read as UTC because initTestCase fixes the zone before the other
 * slots run.
 */
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QtTest>
#include <QProcess>
#include <QStandardPaths>

#include <ctime>

#include "idioma.h"
#include "informe.h"
#include "estados.h"
#include "informe_pdf.h"
#include "turnos_ajustes.h"

// The one-page report in both languages, however much the period holds, and
// the shifts the program runs with: --shifts over the settings' key, a bad
// key one sentence and the default.

namespace {

constexpr long long kEpocaMs = 1767225600000LL; // 2026-01-01 00:00 UTC
constexpr long long kHoraMs = 3600000;

// A period of `dias` days of three shifts, `por_hora` first-quality tiles
// an hour, and `eventos` events.
informe periodo(int dias, int por_hora)
{
    informe r;
    // The period opens at 22:00 UTC on 31 December, which is a shift start, so a day splits into
    // whole shifts: 22-06, 06-14 and 14-22. Starting at midnight would cut a shift and break the 8
    // * por_hora given to each one below.
    r.desde_ms = kEpocaMs - 2 * kHoraMs;
    r.hasta_ms = r.desde_ms + dias * 24 * kHoraMs;
    std::vector<turno> turnos_periodo;
    turnos_entre(turnos{}, r.desde_ms, r.hasta_ms, turnos_periodo);
    for (const turno& u : turnos_periodo) {
        // The state times stay empty here, so these shifts have no causes of down time.
        // paradasEnPaginas fills them in afterwards from the scripted shift.
        informe_turno t{u, {}, {}};
        t.cifras.num_APL[0] = 8 * por_hora;
        t.cifras.num_PRIMERA = t.cifras.num_TOTAL = 8 * por_hora;
        r.turnos.push_back(t);
    }
    // One entry per hour, the end excluded, all of the first grade (index 0). One day gives 24
    // entries and 31 days give 744.
    for (long long h = r.desde_ms; h < r.hasta_ms; h += kHoraMs) {
        informe_hora x;
        x.inicio_ms = h;
        x.fin_ms = h + kHoraMs;
        x.por_calidad[0] = por_hora;
        r.horas.push_back(x);
    }
    // The total comes from the number of hour entries, so it agrees with the shifts too: one day
    // at 100 an hour is 24 * 100 = 2400, the same as three shifts of 800.
    r.total.num_PRIMERA = r.total.num_TOTAL = r.total.num_APL[0] =
        static_cast<long long>(r.horas.size()) * por_hora;
    return r;
}

// Events one second apart, already in time order and alike but for their time, so the space they
// take in the report depends on their number alone.
std::vector<informe_evento> sucesos(int n)
{
    std::vector<informe_evento> e(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        e[static_cast<std::size_t>(i)].utc_ms = kEpocaMs + i * 1000LL;
        e[static_cast<std::size_t>(i)].tipo = "input";
        e[static_cast<std::size_t>(i)].origen = "operator_panel";
        e[static_cast<std::size_t>(i)].texto = "set fc1 ON";
    }
    return e;
}

// Counts the page objects by searching the PDF's bytes, so it relies on their dictionaries being
// written uncompressed. The node of the page tree is "/Type /Pages", which the same search also
// finds; the character after the 11 matched ones tells them apart, and an "s" adds nothing to the
// count.
int paginas(const QByteArray& pdf)
{
    int n = 0;
    for (qsizetype i = pdf.indexOf("/Type /Page"); i >= 0; i = pdf.indexOf("/Type /Page", i + 1))
        n += pdf.mid(i + 11, 1) != "s";
    return n;
}

// A scripted shift, 06:00-14:00 of 2026-01-01: 6 h in execute, its two
// hours of down time by five causes, and its factors.
informe_turno turno_guionado()
{
    std::vector<turno> t;
    // The window is exactly one shift, so turnos_entre must give at least that one: at(0) throws
    // if the list comes back empty, rather than reading past its end.
    turnos_entre(turnos{}, kEpocaMs + 6 * kHoraMs, kEpocaMs + 14 * kHoraMs, t);
    informe_turno u{t.at(0), {}, {}};
    const long long minuto = 60000;
    // In the order of the states' columns: stopped, idle, execute, held, suspended, aborted. They
    // add up to 480 minutes, the whole shift, and what is not execute is 480 - 360 = 120 minutes
    // of down time. The five causes below add up to the same 120, which makes the percentages in
    // paradas_data come out.
    const long long en_estado[ESTADO_NUM] = {30 * minuto, 15 * minuto, 360 * minuto, 20 * minuto, 45 * minuto, 10 * minuto};
    std::copy(std::begin(en_estado), std::end(en_estado), u.tiempos.en_estado_ms);
    // Each cause has its key, its time and how many times it happened, listed longest first as the
    // table is expected to show them.
    u.tiempos.causas = {{"starved", 45 * minuto, 3}, {"stop", 30 * minuto, 1}, {"paro", 20 * minuto, 2},
                        {"idle", 15 * minuto, 1},    {"alarm APL3.E33", 10 * minuto, 1}};
    u.tiempos.transcurrido_ms = 8 * kHoraMs;
    u.tiempos.paradas = 6;
    // The factors are set by hand, not worked out from the times above; they only have to agree
    // among themselves: 0.8 * 0.9 * 0.95 = 0.684, printed as 68.4 %.
    u.tiempos.disponibilidad = 0.8;
    u.tiempos.rendimiento = 0.9;
    u.tiempos.calidad = 0.95;
    u.tiempos.oee = 0.684;
    return u;
}

// The text of a PDF by poppler's pdftotext, page by page, each line's runs
// of spaces made one.
QStringList texto_pdf(const QString& ruta)
{
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the cells of a table row
    // on one line, which the row comparisons need.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    // A program that does not start, runs over a minute or exits with an error gives an empty
    // list, so the callers' checks on pages or words fail instead of passing on partial text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, the last one included, so the split leaves an
    // empty piece at the end. Left in, it would make the page count one too high.
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    static const QRegularExpression espacios(QStringLiteral("[ \t]+"));
    for (QString& pagina : paginas) {
        QStringList lineas = pagina.split(QLatin1Char('\n'));
        // With the padding between columns reduced to one space, a table row can be looked up as
        // its cells joined by single spaces.
        for (QString& l : lineas)
            l = l.replace(espacios, QStringLiteral(" ")).trimmed();
        pagina = lineas.join(QLatin1Char('\n'));
    }
    return paginas;
}

// Lets a test fail with a message that names the missing tool, instead of with an empty text that
// looks like a wrong report.
bool hay_pdftotext()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

} // namespace

// Qt Test runs the private slots in the order declared, except that initTestCase goes first and
// cleanupTestCase last wherever they stand. A slot named with _data supplies the rows for the slot
// of the same name, which runs once per row.
class TstInformePdf : public QObject
{
    Q_OBJECT

  private slots:
    void ajustesOee_data();
    void ajustesOee();
    void sucesosEnSuIdioma_data();
    void sucesosEnSuIdioma();
    void orden();
    void initTestCase();
    void cleanupTestCase();
    void pagina_data();
    void pagina();
    void barras();
    void ajustes_data();
    void ajustes();
    void paradas_data();
    void paradas();
    void paradasEnPaginas_data();
    void paradasEnPaginas();

  private:
    // Removed with its contents when the test object is destroyed. Some file names are reused from
    // row to row, so a PDF here is the one written last.
    QTemporaryDir carpeta;
};

void TstInformePdf::initTestCase()
{
    // The report prints shift times on the local clock, while the expected strings are written for
    // UTC. tzset makes the C library take up the changed variable, and it has to happen before a
    // time is formatted.
    qputenv("TZ", "UTC");
    tzset();
    QVERIFY(carpeta.isValid());
}

void TstInformePdf::cleanupTestCase()
{
    // The language is state of the whole process, so it is put back to the one installed for
    // Spanish.
    idioma_instalar(QString());
}

void TstInformePdf::pagina_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<int>("dias");
    QTest::addColumn<int>("eventos");
    // The number of events the period really had, which may be more than those handed over; -1
    // stands for "the same as handed over".
    QTest::addColumn<long long>("total");
    QTest::addColumn<bool>("todos_los_turnos");
    QTest::addColumn<bool>("todos_los_eventos");
    // The PDF's pages: the first, then the down-time table (two lines a
    // shift with no stop, 45 lines to a page), then the events left, 44 to a page.
    QTest::addColumn<int>("hojas");
    for (const char* idioma : {"es", "en"}) {
        const QByteArray l(idioma);
        QTest::newRow(l + ": a shift") << idioma << 0 << 0 << -1LL << true << true << 2;
        QTest::newRow(l + ": a day, a few events") << idioma << 1 << 12 << -1LL << true << true << 2;
        // 31 days are 93 shifts. At two lines each, 22 whole shifts fit in 45 lines, so the table
        // takes 5 pages. With the first page that leaves 74 - 6 = 68 pages for the events the
        // first page has no room for.
        QTest::newRow(l + ": a month, many events")
            << idioma << 31 << 3000 << -1LL << false << false << 74;
        // 200 events are passed as the first of 123456. Only the 200 can be listed: one first
        // page, one of the table and five of events make 7.
        QTest::newRow(l + ": the first of many") << idioma << 1 << 200 << 123456LL << true << false << 7;
    }
}

// The events as the report lists them: alarms, the operator's acts, the
// rest, the DAQ card panel's clicks last, each class in time order.
void TstInformePdf::orden()
{
    const auto ev = [](long long ms, const char* tipo, const char* origen) {
        informe_evento e;
        e.utc_ms = ms;
        e.tipo = tipo;
        e.origen = origen;
        return e;
    };
    // Event 8 is an alarm raised from the operator's panel and still sorts with the alarms, so the
    // type counts before the origin. Event 6, a start from the scenario, goes with the operator's
    // acts. Inside a class the times ascend, as in 4 then 8.
    std::vector<informe_evento> e{ev(1, "input", "daq_panel"),   ev(2, "marcha", "operator_panel"),
                                  ev(3, "state", "machine"),     ev(4, "alarm", "program"),
                                  ev(5, "input", "daq_panel"),   ev(6, "start", "scenario"),
                                  ev(7, "pile_full", "machine"), ev(8, "alarm", "operator_panel")};
    informe_pdf_ordenar(e);
    QStringList visto;
    for (const informe_evento& x : e)
        visto << QString::number(x.utc_ms);
    QCOMPARE(visto, (QStringList{"4", "8", "2", "6", "3", "7", "1", "5"}));
}

// The events read in the PDF's language, as the production window shows
// them: the journal's codes and the commands' words translated, its own
// texts kept.
void TstInformePdf::sucesosEnSuIdioma_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QStringList>("dichos");
    QTest::addColumn<QStringList>("ausentes");
    QTest::newRow("Spanish") << "es" << QStringList{"MARCHA", "panel del operador", "PARO"}
                             << QStringList{"operator_panel", "press paro", "accepted"};
    QTest::newRow("English") << "en" << QStringList{"RUN", "HALT"}
                             << QStringList{"MARCHA", "PARO"};
}

void TstInformePdf::sucesosEnSuIdioma()
{
    QFETCH(QString, idioma);
    QFETCH(QStringList, dichos);
    QFETCH(QStringList, ausentes);
    // Spanish is asked for with an empty name here, and any other language by its code.
    QVERIFY(idioma_instalar(idioma == "es" ? QString() : idioma));
    QVERIFY2(hay_pdftotext(), "pdftotext (poppler-utils, tools/deps.sh) is needed");
    informe r = periodo(1, 10);
    informe_evento e;
    // Placed a minute inside the period, so the event belongs to the report's first shift.
    e.utc_ms = r.desde_ms + 60000;
    e.tipo = "marcha";
    e.resultado = "accepted";
    e.origen = "operator_panel";
    // The words the rows list as absent come from these codes and texts. In English neither MARCHA
    // nor PARO may remain, so the event's text has to be translated as well as its type.
    e.texto = "press marcha: MARCHA on";
    informe_evento f = e;
    f.utc_ms += 1000;
    f.tipo = "paro";
    f.texto = "press paro: PARO off";
    const QString ruta = carpeta.filePath(QStringLiteral("sucesos-%1.pdf").arg(idioma));
    // informe_pdf_fichero returns an empty string on success and otherwise a message, so comparing
    // with QString() shows the reason when it fails.
    QCOMPARE(informe_pdf_fichero(r, {e, f}, ruta, QStringLiteral("06:00,14:00,22:00")), QString());
    const QString texto = texto_pdf(ruta).join(QLatin1Char('\n'));
    for (const QString& d : dichos)
        QVERIFY2(texto.contains(d), qPrintable(d + QStringLiteral(" missing in\n") + texto));
    for (const QString& a : ausentes)
        QVERIFY2(!texto.contains(a), qPrintable(a + QStringLiteral(" still in\n") + texto));
}

// The first page holds what fits of the events; the PDF goes on with the
// rest, as many pages as they need.
void TstInformePdf::pagina()
{
    QFETCH(QString, idioma);
    QFETCH(int, dias);
    QFETCH(int, eventos);
    QFETCH(long long, total);
    QFETCH(bool, todos_los_turnos);
    QFETCH(bool, todos_los_eventos);
    QVERIFY(idioma_instalar(idioma));
    informe r = periodo(dias, 100);
    // Zero days stands for a single shift: a normal day is built and cut down to its first shift.
    // The hours and the total stay those of the whole day.
    if (dias == 0) {
        r = periodo(1, 100);
        r.turnos.resize(1);
    }
    const std::vector<informe_evento> e = sucesos(eventos);

    // Twice the size of the rectangle drawn into, 774 by 527, to match the scale of 2. The layout
    // is measured in the rectangle's units, so the finer image does not change how much fits.
    QImage imagen(1548, 1054, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    QPainter pintor(&imagen);
    pintor.scale(2, 2);
    const informe_pdf_medidas m =
        informe_pdf_dibujar(pintor, QRectF(0, 0, 774, 527), r, e, QString(), total);
    pintor.end();
    // The flag says whether everything should fit, so the comparison also fails when a month's 93
    // shifts are all reported as drawn on one page.
    QCOMPARE(m.turnos == static_cast<int>(r.turnos.size()), todos_los_turnos);
    QCOMPARE(m.eventos == eventos, todos_los_eventos);
    QCOMPARE(m.eventos_del_periodo, total < 0 ? eventos : total);
    // Even when not all fits, the first page must hold at least one shift and, if there are
    // events, more than ten of them.
    QVERIFY(m.turnos > 0);
    QVERIFY(eventos == 0 || m.eventos > 10);

    const QString ruta = carpeta.filePath(QStringLiteral("informe.pdf"));
    QCOMPARE(informe_pdf_fichero(r, e, ruta, QStringLiteral("06:00,14:00,22:00"), total),
             QString());
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    // A rough floor on the size, to catch a file that has a header but hardly any drawing in it.
    QVERIFY(pdf.size() > 10000);
    QFETCH(int, hojas);
    QCOMPARE(paginas(pdf), hojas);
}

// The bars are drawn by grade, in proportion: an hour of first-quality
// tiles fills the chart with their colour and leaves no discard's red but
// the legend's.
void TstInformePdf::barras()
{
    // These two colours must match the ones the chart is painted with, since pixels are compared
    // for equality; changing the report's palette means changing them here.
    const QRgb primera = qRgb(0x2e, 0x7d, 0x32), descarte = qRgb(0xc6, 0x28, 0x28);
    int cuenta[2][2] = {};
    for (int caso = 0; caso < 2; ++caso) {
        informe r = periodo(1, 50);
        // The second case moves each hour's tiles from the first grade to index 3, the discards.
        // The shifts and the total keep their first-quality figures, so the bars have to take
        // their colours from the hours alone.
        if (caso == 1)
            for (informe_hora& h : r.horas)
                std::swap(h.por_calidad[0], h.por_calidad[3]);
        QImage imagen(774, 527, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        informe_pdf_dibujar(pintor, QRectF(0, 0, 774, 527), r, {});
        pintor.end();
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x) {
                // The top byte is masked off on both sides so that only red, green and blue are
                // compared. Blended pixels at the edges of shapes do not match and are not
                // counted.
                const QRgb c = imagen.pixel(x, y) & 0xffffff;
                cuenta[caso][0] += c == (primera & 0xffffff);
                cuenta[caso][1] += c == (descarte & 0xffffff);
            }
    }
    // The legend's swatch of each colour may cover up to 49 pixels. The grade that fills the hours
    // must pass 100 times that, 4900 pixels, while the other must not exceed its swatch.
    const int leyenda = 7 * 7;
    QVERIFY2(cuenta[0][0] > 100 * leyenda, qPrintable(QString::number(cuenta[0][0])));
    QVERIFY(cuenta[0][1] <= leyenda);
    QVERIFY(cuenta[1][1] > 100 * leyenda);
    QVERIFY(cuenta[1][0] <= leyenda);
}

void TstInformePdf::ajustes_data()
{
    QTest::addColumn<QString>("ajuste"); // the settings file's line, as a user writes it
    QTest::addColumn<QString>("orden");  // --shifts
    QTest::addColumn<QString>("vigentes");
    QTest::addColumn<QString>("aviso"); // FILE for the settings file
    QTest::newRow("default") << ""
                             << ""
                             << "06:00,14:00,22:00"
                             << "";
    QTest::newRow("the settings'") << "inicios=07:00,19:00"
                                   << ""
                                   << "07:00,19:00"
                                   << "";
    // In an INI file QSettings takes unquoted commas as a list of strings and a quoted value as
    // one string; both spellings must give the same shifts.
    QTest::newRow("the settings', quoted") << "inicios=\"07:00,19:00\""
                                           << ""
                                           << "07:00,19:00"
                                           << "";
    QTest::newRow("one shift") << "inicios=06:00"
                               << ""
                               << "06:00"
                               << "";
    QTest::newRow("--shifts over the settings") << "inicios=07:00,19:00"
                                                << "05:30,13:30,21:30"
                                                << "05:30,13:30,21:30"
                                                << "";
    // The key is not well formed, yet no warning is expected: with --shifts given, the bad value
    // has no effect worth telling.
    QTest::newRow("--shifts over a bad key") << "inicios=7:00"
                                             << "08:00"
                                             << "08:00"
                                             << "";
    // Each start is well formed by itself; the fault is the order. The whole list is then dropped
    // for the default, not just the item at fault.
    QTest::newRow("a bad key")
        << "inicios=07:00,06:00"
        << ""
        << "06:00,14:00,22:00"
        << "FILE: key turnos/inicios (\"VALUE\"): item 2 (\"06:00\") of the list of shifts comes before "
           "07:00; write the starts in the order of the day; the shifts are 06:00,14:00,22:00.";
    // QSettings takes a ';' for the start of a comment: the value is read whole.
    QTest::newRow("a semicolon between starts")
        << "inicios=06:00;14:00"
        << ""
        << "06:00,14:00,22:00"
        << "FILE: key turnos/inicios (\"VALUE\"): item 1 (\"06:00;14:00\") of the list of shifts is not a "
           "time of day written HH:MM, as 06:00; the shifts are 06:00,14:00,22:00.";
    QTest::newRow("a comment after the starts")
        << "inicios = 07:00,19:00 ; day and night"
        << ""
        << "06:00,14:00,22:00"
        << "FILE: key turnos/inicios (\"VALUE\"): item 2 (\"19:00 ; day and night\") of the list of shifts is "
           "not a time of day written HH:MM, as 06:00; the shifts are 06:00,14:00,22:00.";
    QTest::newRow("a comma alone")
        << "inicios=,"
        << ""
        << "06:00,14:00,22:00"
        << "FILE: key turnos/inicios (\"VALUE\"): item 1 of the list of shifts is empty; the shifts are "
           "06:00,14:00,22:00.";
    QTest::newRow("an empty key")
        << "inicios="
        << ""
        << "06:00,14:00,22:00"
        << "FILE: key turnos/inicios (\"VALUE\"): the list of shifts is empty; write their starts as "
           "06:00,14:00,22:00; the shifts are 06:00,14:00,22:00.";
}

void TstInformePdf::ajustes()
{
    QFETCH(QString, ajuste);
    QFETCH(QString, orden);
    QFETCH(QString, vigentes);
    QFETCH(QString, aviso);
    // Asks QSettings for the path, so the test writes the very file those names lead to. The run
    // needs XDG_CONFIG_HOME pointing at a scratch directory, because the file is overwritten here
    // and deleted at the end.
    const QString fichero = QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).fileName();
    QVERIFY2(fichero.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))),
             qPrintable(fichero));
    QVERIFY(QDir().mkpath(QFileInfo(fichero).path()));
    {
        // The inner block closes the file, and so flushes it, before the settings are read from
        // it.
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[turnos]\n" + ajuste.toUtf8() + "\n");
    }
    aviso.replace(QLatin1String("FILE"), fichero);
    // The value is what follows the first "=", trimmed, so "inicios = 07:00,19:00 ; day and night"
    // is quoted in the warning as "07:00,19:00 ; day and night".
    aviso.replace(QLatin1String("VALUE"), ajuste.section(QLatin1Char('='), 1).trimmed());
    // Starts as a mark that is no valid result: the rows without a warning expect an empty string,
    // which shows that the call clears the text and does not merely leave it alone.
    QString dicho = QStringLiteral("?");
    turnos_ajustes_iniciar(orden, &dicho);
    QCOMPARE(dicho, aviso);
    QCOMPARE(QString::fromStdString(turnos_texto(turnos_ajustes())), vigentes);
    QVERIFY(QFile::remove(fichero));
}

void TstInformePdf::ajustesOee_data()
{
    // The settings file's lines; then the planned breaks, the ideal cycle
    // in ms, the good grades' bits, the starvation scans, the identity, and
    // the warning (FILE for the file's name).
    QTest::addColumn<QString>("lineas");
    QTest::addColumn<int>("descanso");
    QTest::addColumn<long long>("ciclo");
    QTest::addColumn<unsigned>("buenas");
    QTest::addColumn<int>("falta");
    QTest::addColumn<QString>("identidad");
    QTest::addColumn<QString>("aviso");
    // The good grades are bits, the first grade lowest: 7 is all three and 3 is PRIMERA and
    // SEGUNDA. The starvation limit is written in seconds but kept in scans of a tenth of a
    // second, so 12.5 becomes 125 and the default 300 is 30 seconds.
    QTest::newRow("the defaults") << "" << 0 << 0LL << 7u << 300 << "" << "";
    QTest::newRow("every key")
        << "[turnos]\ndescanso=30\nciclo_ideal=1.25\nbuenas=PRIMERA,SEGUNDA\n[estados]\nfalta=12.5\n"
           "[maquina]\nnombre=Clasificadora 3\nserie=ZS-0042\nlinea=2\n"
        << 30 << 1250LL << 3u << 125 << "Clasificadora 3 · nº ZS-0042 · línea 2" << "";
    // Each bad key falls back by itself and adds one line to the warning. The identity is built
    // only from the parts given, so a serial number alone reads "nº 7" with no separators.
    QTest::newRow("bad values: each said, its default used")
        << "[turnos]\ndescanso=-5\nciclo_ideal=rápido\nbuenas=PRIMERA,CUARTA\n[estados]\nfalta=0\n"
           "[maquina]\nserie=7\n"
        << 0 << 0LL << 7u << 300 << "nº 7"
        << "FILE: key turnos/descanso (\"-5\"): not a number of minutes from 0 to 1440; the default is used.\n"
           "FILE: key turnos/ciclo_ideal (\"rápido\"): not a number of seconds from 0 to 3600; the default is used.\n"
           "FILE: key turnos/buenas (\"PRIMERA,CUARTA\"): not grades among PRIMERA, SEGUNDA, TERCERA joined by "
           "commas; the default is used.\n"
           "FILE: key estados/falta (\"0\"): not a number of seconds from 0.1 to 86400; the default is used.";
}

void TstInformePdf::ajustesOee()
{
    QFETCH(QString, lineas);
    QFETCH(int, descanso);
    QFETCH(long long, ciclo);
    QFETCH(unsigned, buenas);
    QFETCH(int, falta);
    QFETCH(QString, identidad);
    QFETCH(QString, aviso);
    const QString fichero = QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).fileName();
    QVERIFY(fichero.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
    QVERIFY(QDir().mkpath(QFileInfo(fichero).path()));
    {
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lineas.toUtf8());
    }
    QString dicho = QStringLiteral("?");
    turnos_ajustes_iniciar(QString(), &dicho);
    // The warnings name the file once per line, and replace changes all the occurrences.
    QCOMPARE(dicho, QString(aviso).replace(QLatin1String("FILE"), fichero));
    QCOMPARE(turnos_ajustes_oee().descanso_min, descanso);
    QCOMPARE(turnos_ajustes_oee().ciclo_ideal_ms, ciclo);
    QCOMPARE(turnos_ajustes_oee().buenas, buenas);
    QCOMPARE(estados_falta(), falta);
    QCOMPARE(turnos_ajustes_texto_maquina(), identidad);
    QVERIFY(QFile::remove(fichero));
    // Loads the settings again with the file gone, so the breaks, grades or machine name of this
    // row do not reach the reports of later tests.
    turnos_ajustes_iniciar(QString());
}

void TstInformePdf::paradas_data()
{
    QTest::addColumn<QString>("idioma");
    // The shift's block, then the period's, cells joined by |; D is the
    // locale's decimal point.
    QTest::addColumn<QStringList>("lineas");
    // The percentages are shares of the 120 minutes down: 45 is 37.5, 30 is 25.0, 20 is 16.7, 15
    // is 12.5 and 10 is 8.3. A row that starts with | has an empty first cell and belongs to the
    // shift above it. A shift or period with no down time has one sentence in place of the causes.
    QTest::newRow("Spanish") << "es"
                             << QStringList{"2026-01-01 06:00–14:00|0:30|0:15|6:00|0:20|0:45|0:10|80D0 %|90D0 %|95D0 %|68D4 %|6",
                                            "|Causa|Veces|Tiempo|% de la parada",
                                            "|Falta de azulejos|3|0:45|37D5 %",
                                            "|Simulación detenida|1|0:30|25D0 %",
                                            "|PARO del operario|2|0:20|16D7 %",
                                            "|Línea sin MARCHA|1|0:15|12D5 %",
                                            "|Alarma APL3.E33|1|0:10|8D3 %",
                                            "2026-01-01 14:00–22:00|0:00|0:00|0:00|0:00|0:00|0:00|—|—|—|—|0",
                                            "|Aún no ha empezado",
                                            "Total del periodo|0:00|0:00|0:00|0:00|0:00|0:00|—|—|—|—|0",
                                            "|Sin tiempo de parada"};
    QTest::newRow("English") << "en"
                             << QStringList{"2026-01-01 06:00–14:00|0:30|0:15|6:00|0:20|0:45|0:10|80D0 %|90D0 %|95D0 %|68D4 %|6",
                                            "|Cause|Times|Time|% of down time",
                                            "|Starved of tiles|3|0:45|37D5 %",
                                            "|Simulation stopped|1|0:30|25D0 %",
                                            "|The operator's HALT|2|0:20|16D7 %",
                                            "|Line without RUN|1|0:15|12D5 %",
                                            "|Alarm APL3.E33|1|0:10|8D3 %",
                                            "2026-01-01 14:00–22:00|0:00|0:00|0:00|0:00|0:00|0:00|—|—|—|—|0",
                                            "|Not yet begun",
                                            "Period total|0:00|0:00|0:00|0:00|0:00|0:00|—|—|—|—|0",
                                            "|No down time"};
}

// The down-time table of a scripted shift against its figures worked out by
// hand (2 h down: 45 min is 37D5 %), longest first; and the same in the
// PDF's text, under the states' names, on page 2 of 2.
void TstInformePdf::paradas()
{
    QFETCH(QString, idioma);
    QFETCH(QStringList, lineas);
    QVERIFY(idioma_instalar(idioma == "es" ? QString() : idioma));
    // Done after the language is installed, so the decimal point is that of the locale then in
    // force. Since each capital D is replaced, no label in the rows may contain one.
    for (QString& l : lineas)
        l.replace(QLatin1Char('D'), QLocale().decimalPoint());
    // The scripted shift, then the next one, still to come; the period's
    // total passed but left without down time.
    informe r;
    r.turnos = {turno_guionado()};
    std::vector<turno> despues;
    turnos_entre(turnos{}, r.turnos[0].periodo.fin_ms, r.turnos[0].periodo.fin_ms + 8 * kHoraMs, despues);
    // With no elapsed time this shift counts as not yet begun. The period's block has eight hours
    // elapsed and no causes, so it says there was no down time instead.
    r.turnos.push_back({despues.at(0), {}, {}});
    r.desde_ms = r.turnos[0].periodo.inicio_ms;
    r.hasta_ms = r.turnos[1].periodo.fin_ms;
    // Only the elapsed time is set. The expected total row is all 0:00 although the first shift
    // has times, so the table prints the period's own figures and does not add up the shifts.
    r.tiempos.transcurrido_ms = 8 * kHoraMs;
    QStringList vistas;
    for (const informe_pdf_linea& l : informe_pdf_paradas(r))
        vistas << l.textos.join(QLatin1Char('|'));
    // Checks the rows before the PDF is made, so a wrong figure is told apart from a fault in the
    // layout or in the extracted text.
    QCOMPARE(vistas, lineas);

    QVERIFY2(hay_pdftotext(), "pdftotext (poppler-utils, tools/deps.sh) is needed");
    const QString ruta = carpeta.filePath(QStringLiteral("paradas.pdf"));
    QCOMPARE(informe_pdf_fichero(r, {}, ruta, QStringLiteral("06:00,14:00,22:00")), QString());
    const QStringList paginas = texto_pdf(ruta);
    QCOMPARE(paginas.size(), 2);
    const QString es = idioma == "es" ? "página %1 de 2" : "page %1 of 2";
    for (int n = 1; n <= 2; ++n)
        QVERIFY2(paginas[n - 1].contains(es.arg(n)), qPrintable(paginas[n - 1]));
    const QString segunda = paginas[1];
    const QStringList estados = idioma == "es" ? QStringList{"Parada", "Reposo", "Producción", "Retenida", "Suspendida", "Fallo"}
                                               : QStringList{"Stopped", "Idle", "Execute", "Held", "Suspended", "Aborted"};
    // The six names must stand side by side in this order on one line, the order of the times in
    // turno_guionado.
    QVERIFY2(segunda.contains(estados.join(QLatin1Char(' '))), qPrintable(segunda));
    for (const QString& l : lineas)
        QVERIFY2(segunda.contains(QString(l).replace(QLatin1Char('|'), QLatin1Char(' ')).trimmed()),
                 qPrintable(l + QStringLiteral("\n") + segunda));
}

void TstInformePdf::paradasEnPaginas_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<int>("dias");
    QTest::addColumn<int>("hojas");  // the table's pages, the first page besides
    for (const char* idioma : {"es", "en"}) {
        QTest::newRow(QByteArray(idioma) + ": a day") << idioma << 1 << 1;
        // 93 shifts of 8 lines, six to an A4 page, and the period's block
        // after the last three.
        QTest::newRow(QByteArray(idioma) + ": a month") << idioma << 31 << 16;
    }
}

// A period long enough for several pages of the down-time table: each
// shift once, in order, its block never split from its row, every page
// numbered of the whole and the period's total last.
void TstInformePdf::paradasEnPaginas()
{
    QFETCH(QString, idioma);
    QFETCH(int, dias);
    QFETCH(int, hojas);
    QVERIFY(idioma_instalar(idioma == "es" ? QString() : idioma));
    informe r = periodo(dias, 100);
    const informe_turno guion = turno_guionado();
    // The same scripted times in each shift make all the blocks equally tall, so the number of
    // pages can be worked out beforehand, and they all end in the same last cause.
    for (informe_turno& u : r.turnos)
        u.tiempos = guion.tiempos;
    // The period's: its shifts' starvation summed, past a day of hours.
    const long long shifts = static_cast<long long>(r.turnos.size());
    // Starvation is the period's only cause, so its share is 100 %. For 93 shifts it is 279 times
    // and 4185 minutes, printed 69:45; for three, 9 times and 2:15. Hours must go on past 24 and
    // not wrap into days.
    r.tiempos.causas = {{"starved", shifts * 45 * 60000, shifts * 3}};
    QVERIFY2(hay_pdftotext(), "pdftotext (poppler-utils, tools/deps.sh) is needed");
    const QString ruta = carpeta.filePath(QStringLiteral("paginas.pdf"));
    QCOMPARE(informe_pdf_fichero(r, {}, ruta, QStringLiteral("06:00,14:00,22:00")), QString());
    const QStringList paginas = texto_pdf(ruta);
    QCOMPARE(paginas.size(), 1 + hojas);
    const QString de = idioma == "es" ? "página %1 de %2" : "page %1 of %2";
    const QString tabla = idioma == "es" ? "Tiempo en cada estado y paradas por causa, por turno (página %1 de %2)"
                                         : "Time in each state and stops by cause, per shift (page %1 of %2)";
    // The shortest cause, and so the last row of a shift's block. Finding it after the shift's
    // name on the same page shows that the block was not cut.
    const QString ultima = (idioma == "es" ? QStringLiteral("Alarma APL3.E33 1 0:10 8") : QStringLiteral("Alarm APL3.E33 1 0:10 8")) +
                           QLocale().decimalPoint() + QStringLiteral("3 %");
    // Index of the next shift to be found, carried from page to page. A shift that is missing or
    // out of order stops the count there, and the comparison after the loop fails.
    std::size_t siguiente = 0;
    for (int n = 1; n <= paginas.size(); ++n) {
        const QString& pagina = paginas[n - 1];
        QVERIFY2(pagina.contains(de.arg(n).arg(paginas.size())), qPrintable(pagina));
        // The first page has no down-time table; it is only checked for its page number.
        if (n == 1)
            continue;
        QVERIFY2(pagina.contains(tabla.arg(n).arg(paginas.size())), qPrintable(pagina));
        // Each shift on the page whole: its row, then its causes to the last.
        for (;;) {
            if (siguiente >= r.turnos.size())
                break;
            const turno& u = r.turnos[siguiente].periodo;
            // Built in local time like the report's own label, which works because the zone was
            // fixed in initTestCase. The dash between the two times is an en dash, as in the
            // table.
            const QString nombre = QDateTime::fromMSecsSinceEpoch(u.inicio_ms).toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                                   QStringLiteral("–") + QDateTime::fromMSecsSinceEpoch(u.fin_ms).toString(QStringLiteral("HH:mm"));
            const qsizetype en = pagina.indexOf(nombre);
            // Not on this page: the same shift is looked for again on the next one.
            if (en < 0)
                break;
            QVERIFY2(pagina.indexOf(ultima, en) > en, qPrintable(nombre + QStringLiteral("\n") + pagina));
            ++siguiente;
        }
    }
    QCOMPARE(siguiente, r.turnos.size());
    const QString total = idioma == "es" ? "Total del periodo" : "Period total";
    // %1 to %4 are filled in turn, the minutes padded to two digits. The text stops at "100", so
    // the check does not depend on how the decimals of the percentage are written.
    QVERIFY(paginas.last().contains(total));
    const QString suma = QStringLiteral("%1 %2 %3:%4 100").arg(idioma == "es" ? "Falta de azulejos" : "Starved of tiles")
                             .arg(shifts * 3).arg(shifts * 45 / 60).arg(shifts * 45 % 60, 2, 10, QLatin1Char('0'));
    QVERIFY2(paginas.last().contains(suma), qPrintable(suma + QStringLiteral("\n") + paginas.last()));
}

// The class is defined in a .cpp, so the meta-object code moc makes for it has to be included
// here, after the definition. QTEST_MAIN also creates the application object that drawing text
// with Qt needs.
QTEST_MAIN(TstInformePdf)
#include "tst_informe_pdf.moc"
