/*
 * Checks how a written list of shift starts is parsed and which shift holds a given moment, first
 * against fixed UTC figures, then by reading the C library's clock in the time zones of the system
 * database. The rows of a data slot feed the test slot it is named after. The TZ variable is state
 * shared by the whole process, so a test that needs another zone sets it before computing and puts
 * Madrid back afterwards. The last test runs the free helpers in forked children, which send the
 * first problem they find back as text through a pipe.
 */
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>

#include "turnos.h"

// The plant's shifts: the list as a user writes it, and the shift that holds
// a moment, in Madrid's local time, across both daylight-saving changes.
// Moments are written in UTC, so that the expected figures do not come from
// the same local-time arithmetic they check.

namespace {

// Reads an ISO text as UTC and gives milliseconds since 1970, so "1970-01-01T00:00:01.000" is
// 1000.
long long utc(const char* texto)
{
    QDateTime d = QDateTime::fromString(QString::fromLatin1(texto), Qt::ISODateWithMs);
    Q_ASSERT(d.isValid());
    // Relabels the parsed date as UTC without moving its digits; converting it instead would shift
    // the result by the offset of the zone in TZ.
    d.setTimeSpec(Qt::UTC);
    return d.toMSecsSinceEpoch();
}

long long utc(const QString& texto)
{
    // The temporary byte array lives until the end of this expression, so the pointer stays valid
    // for the whole call.
    return utc(texto.toLatin1().constData());
}

// Changes the zone of the whole process, not of one call, so whoever sets a zone for a while has
// to restore the previous one.
void fijar_zona(const QByteArray& zona)
{
    qputenv("TZ", zona);
    // Makes the C library take up the new TZ value; localtime_r is not required to look at the
    // variable again by itself.
    tzset();
}

// What the local clock shows at a moment (s), in seconds of its calendar.
long long pared(long long s)
{
    const time_t t = static_cast<time_t>(s);
    struct tm l;
    localtime_r(&t, &l);
    // Adding the offset gives a count in which a day is 86400 long and starts at local midnight.
    // In Madrid in winter, 05:00 UTC comes out as 06:00 of the same day, which can be compared
    // directly with a start written as day and minute.
    return s + l.tm_gmtoff;
}

// Seconds the local clock is ahead of UTC: 3600 for Madrid in winter, 7200 in summer, negative
// west of Greenwich.
long long desfase(long long s)
{
    return pared(s) - s;
}

// The zone's changes of offset in [desde, hasta) (seconds): looked for every
// six hours and pinned to the second.
std::vector<long long> cambios(long long desde, long long hasta)
{
    std::vector<long long> r;
    long long antes = desfase(desde);
    // A change is noticed by comparing the offsets at the two ends of a six-hour step, so two
    // changes that cancel out inside one step would not be seen.
    for (long long a = desde; a < hasta; a += 6 * 3600) {
        long long b = a + 6 * 3600;
        const long long despues = desfase(b);
        if (antes == despues)
            continue;
        // From here x has the old offset and b the new one. Halving keeps that true until they are
        // one second apart; 21600 seconds take at most 15 rounds.
        long long x = a;
        while (b - x > 1) {
            const long long m = x + (b - x) / 2;
            (desfase(m) == antes ? x : b) = m;
        }
        // b is the first second with the new offset, so b - 1 is the last one with the old.
        // comprobar depends on this exact meaning.
        r.push_back(b);
        antes = despues;
    }
    return r;
}

// "" when the shifts of [desde_ms, hasta_ms) tile it and each starts where
// the rule puts it, or what is wrong, named.
QString comprobar(const turnos& t, long long desde_ms, long long hasta_ms,
                  const std::vector<long long>& cambios_s)
{
    // Problems come back as text instead of through QVERIFY, because this runs in a forked child
    // that has to hand its result to the parent.
    std::vector<turno> r;
    if (!turnos_entre(t, desde_ms, hasta_ms, r))
        return QStringLiteral("more than the bound");
    // Upper limit on the number of shifts, with three days to spare for the partial days at the
    // ends. The two years 2011 and 2012 are 731 days, so three starts a day allow 734 * 3 = 2202
    // shifts.
    const std::size_t dias = static_cast<std::size_t>((hasta_ms - desde_ms) / 86400000 + 3);
    if (r.empty() || r.size() > dias * t.inicios.size())
        return QStringLiteral("%1 shifts").arg(r.size());
    // The first shift may begin before the period and the last may end after it; what matters is
    // that no part is left out.
    if (r.front().inicio_ms > desde_ms || r.back().fin_ms < hasta_ms)
        return QStringLiteral("the period is not covered");
    // Cursor into the changes, which are in ascending order. It moves forward and never back,
    // which works because the shifts have to follow one another in time.
    auto c = cambios_s.begin();
    for (std::size_t i = 0; i < r.size(); ++i) {
        const turno& u = r[i];
        const auto donde = [&] { return QStringLiteral("shift %1 from %2 ms").arg(i).arg(u.inicio_ms); };
        // A start has to be a whole second, or the division by 1000 below would lose part of it
        // and the clock would be read at another moment.
        if (u.fin_ms <= u.inicio_ms || u.inicio_ms % 1000 != 0)
            return donde() + QStringLiteral(": ends at %1").arg(u.fin_ms);
        if (i + 1 < r.size() && r[i + 1].inicio_ms != u.fin_ms)
            return donde() + QStringLiteral(": the next does not start at its end");
        // Has to come before the index is used to look up the start a few lines below.
        if (u.indice < 0 || u.indice >= int(t.inicios.size()))
            return donde() + QStringLiteral(": index %1").arg(u.indice);
        // The first moment at which the clock shows its start: the clock
        // shows it, or the start was skipped and this is the first moment
        // after the skip; and no moment before showed it.
        const long long s = u.inicio_ms / 1000;
        // The start as the wall clock would show it, in the same count as pared: local day number
        // times 86400 plus the minutes in seconds. Start 06:00 on day 1 is 86400 + 21600 = 108000.
        const long long w = u.dia * 86400 + t.inicios[std::size_t(u.indice)] * 60LL;
        // Drops changes 30 hours or more before this start. Later shifts start later, so they will
        // not need them either.
        while (c != cambios_s.end() && *c <= s - 30 * 3600)
            ++c;
        bool cambio = false;
        // Between changes the clock only rises, so its highest reading before a change is the
        // second just before it. Testing those peaks, and s - 1 below, covers all the moments
        // since the oldest change kept.
        for (auto k = c; k != cambios_s.end() && *k <= s; ++k) {
            cambio = cambio || *k == s;
            // Catches a start placed on the second pass of a repeated hour. For 02:30 in Madrid's
            // autumn, a shift at 01:30 UTC fails: the change is at 01:00 UTC, and one second
            // earlier the clock already showed 02:59:59.
            if (pared(*k - 1) >= w)
                return donde() + QStringLiteral(": the clock showed its start before, at %1 s").arg(*k - 1);
        }
        // A reading past the start is accepted only when a change falls exactly on s. For 02:30 in
        // Madrid's spring, s is 01:00 UTC: the clock shows 03:00 there and 01:59:59 one second
        // before, so the shift is right.
        if (pared(s - 1) >= w || (pared(s) != w && !(cambio && pared(s) > w)))
            return donde() + QStringLiteral(": not the first moment the clock shows its start");
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order declared here, initTestCase once before the rest. A
// slot with a _data partner is run once for each row the partner adds.
class TstTurnos : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void leer_data();
    void leer();
    void errores_data();
    void errores();
    void turnoDe_data();
    void turnoDe();
    void entre_data();
    void entre();
    void cambios_data();
    void cambios();
    void bordes_data();
    void bordes();
    void todasLasZonas();
};

void TstTurnos::initTestCase()
{
    // The literal figures of most tests hold for Madrid's clock, so the zone is fixed here
    // whatever the machine uses.
    qputenv("TZ", "Europe/Madrid");
    tzset();
}

void TstTurnos::leer_data()
{
    QTest::addColumn<QString>("texto");
    // Starts are held as minutes since local midnight: 06:00 is 360 and 23:59 is 23 * 60 + 59 =
    // 1439.
    QTest::addColumn<QList<int>>("inicios");
    QTest::addColumn<QString>("vuelta");
    QTest::newRow("three of eight")
        << "06:00,14:00,22:00" << QList<int>{360, 840, 1320} << "06:00,14:00,22:00";
    QTest::newRow("one of a day at midnight") << "00:00" << QList<int>{0} << "00:00";
    QTest::newRow("two of twelve") << "07:30,19:30" << QList<int>{450, 1170} << "07:30,19:30";
    QTest::newRow("last minute of the day")
        << "00:00,23:59" << QList<int>{0, 1439} << "00:00,23:59";
}

void TstTurnos::leer()
{
    QFETCH(QString, texto);
    QFETCH(QList<int>, inicios);
    QFETCH(QString, vuelta);
    turnos t;
    // An empty string from turnos_leer means success; otherwise it is the sentence for the user,
    // which this comparison would print.
    QCOMPARE(QString::fromStdString(turnos_leer(texto.toStdString(), t)), QString());
    QCOMPARE(QList<int>(t.inicios.begin(), t.inicios.end()), inicios);
    QCOMPARE(QString::fromStdString(turnos_texto(t)), vuelta);
}

void TstTurnos::errores_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("frase");
    QTest::newRow("empty")
        << ""
        << "the list of shifts is empty; write their starts as 06:00,14:00,22:00";
    // A list of nothing but spaces counts as empty, while spaces around an item are an error of
    // that item, as a later row shows.
    QTest::newRow("blank")
        << "  "
        << "the list of shifts is empty; write their starts as 06:00,14:00,22:00";
    QTest::newRow("one-digit hour")
        << "6:00"
        << "item 1 (\"6:00\") of the list of shifts is not a time of day written HH:MM, as 06:00";
    QTest::newRow("seconds") << "06:00:00"
                             << "item 1 (\"06:00:00\") of the list of shifts is not a time of day "
                                "written HH:MM, as 06:00";
    QTest::newRow("a word")
        << "06:00,noon"
        << "item 2 (\"noon\") of the list of shifts is not a time of day written HH:MM, as 06:00";
    // The item is quoted with its leading space, so the parser must not trim it before building
    // the message.
    QTest::newRow("spaces around")
        << "06:00, 14:00"
        << "item 2 (\" 14:00\") of the list of shifts is not a time of day written HH:MM, as 06:00";
    QTest::newRow("hour 25") << "25:00"
                             << "item 1 (\"25:00\") of the list of shifts has an hour past 23";
    QTest::newRow("hour 24") << "06:00,24:00"
                             << "item 2 (\"24:00\") of the list of shifts has an hour past 23";
    QTest::newRow("minute 60") << "06:60"
                               << "item 1 (\"06:60\") of the list of shifts has minutes past 59";
    QTest::newRow("unsorted") << "14:00,06:00"
                              << "item 2 (\"06:00\") of the list of shifts comes before 14:00; "
                                 "write the starts in the order of the day";
    QTest::newRow("duplicate")
        << "06:00,14:00,14:00"
        << "item 3 (\"14:00\") of the list of shifts repeats the start before it";
    // Commas separate items strictly: one at the end opens an empty second item and is not
    // ignored.
    QTest::newRow("trailing comma") << "06:00,"
                                    << "item 2 of the list of shifts is empty";
    QTest::newRow("leading comma") << ",06:00"
                                   << "item 1 of the list of shifts is empty";
    QTest::newRow("two commas") << "06:00,,14:00"
                                << "item 2 of the list of shifts is empty";
}

void TstTurnos::errores()
{
    QFETCH(QString, texto);
    QFETCH(QString, frase);
    turnos t;
    // Starts from a valid list that appears in none of the rows, so that any write by a failed
    // parse would show.
    t.inicios = {450, 1170};
    QCOMPARE(QString::fromStdString(turnos_leer(texto.toStdString(), t)), frase);
    // A failed parse must leave the caller's list untouched, even when its first items were good,
    // as in "06:00,noon".
    QCOMPARE(t.inicios, (std::vector<int>{450, 1170}));
}

void TstTurnos::turnoDe_data()
{
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<QString>("momento");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fin");
    QTest::addColumn<int>("indice");
    // Real hours elapsed, not the difference between clock readings; the two disagree on the
    // nights the clock changes.
    QTest::addColumn<int>("horas");
    // Madrid is UTC+1 in winter, UTC+2 in summer.
    const QString tres = "06:00,14:00,22:00";
    // With the next row this pins the boundary: a shift owns its first millisecond, and the time
    // just before still belongs to the night begun the day before.
    QTest::newRow("05:59:59.9 local is the night's") << tres << "2026-01-15T04:59:59.900"
                                                     << "2026-01-14T21:00:00.000"
                                                     << "2026-01-15T05:00:00.000" << 2 << 8;
    QTest::newRow("06:00:00.0 local is the morning's") << tres << "2026-01-15T05:00:00.000"
                                                       << "2026-01-15T05:00:00.000"
                                                       << "2026-01-15T13:00:00.000" << 0 << 8;
    QTest::newRow("13:59:59.999 local in summer") << tres << "2026-07-01T11:59:59.999"
                                                  << "2026-07-01T04:00:00.000"
                                                  << "2026-07-01T12:00:00.000" << 0 << 8;
    QTest::newRow("22:00 local in summer") << tres << "2026-07-01T20:00:00.000"
                                           << "2026-07-01T20:00:00.000"
                                           << "2026-07-02T04:00:00.000" << 2 << 8;
    QTest::newRow("night before midnight") << tres << "2026-01-15T22:30:00.000"
                                           << "2026-01-15T21:00:00.000"
                                           << "2026-01-16T05:00:00.000" << 2 << 8;
    // 22:00 to 06:00 reads as eight hours, but the clock jumps from 02:00 to 03:00, so 21:00 to
    // 04:00 UTC is seven.
    QTest::newRow("spring night lasts 7 h") << tres << "2026-03-29T01:30:00.000"
                                            << "2026-03-28T21:00:00.000"
                                            << "2026-03-29T04:00:00.000" << 2 << 7;
    QTest::newRow("spring night, before the change") << tres << "2026-03-29T00:59:59.999"
                                                     << "2026-03-28T21:00:00.000"
                                                     << "2026-03-29T04:00:00.000" << 2 << 7;
    QTest::newRow("autumn night lasts 9 h") << tres << "2026-10-25T01:30:00.000"
                                            << "2026-10-24T20:00:00.000"
                                            << "2026-10-25T05:00:00.000" << 2 << 9;
    // 00:30 UTC is the first time the clock shows 02:30 and 01:30 UTC, in the row above, the
    // second; both must land in the same nine-hour shift.
    QTest::newRow("autumn, the repeated hour") << tres << "2026-10-25T00:30:00.000"
                                               << "2026-10-24T20:00:00.000"
                                               << "2026-10-25T05:00:00.000" << 2 << 9;
    QTest::newRow("morning after the spring change") << tres << "2026-03-29T04:00:00.000"
                                                     << "2026-03-29T04:00:00.000"
                                                     << "2026-03-29T12:00:00.000" << 0 << 8;
    QTest::newRow("a day's shift on the spring day") << "00:00"
                                                     << "2026-03-29T12:00:00.000"
                                                     << "2026-03-28T23:00:00.000"
                                                     << "2026-03-29T22:00:00.000" << 0 << 23;
    // 07:29 local is one minute before the first start of the day, so the search has to go back to
    // the 19:30 of the previous day.
    QTest::newRow("two of twelve, the evening's") << "07:30,19:30"
                                                  << "2026-01-15T06:29:00.000"
                                                  << "2026-01-14T18:30:00.000"
                                                  << "2026-01-15T06:30:00.000" << 1 << 12;
}

void TstTurnos::turnoDe()
{
    QFETCH(QString, inicios);
    QFETCH(QString, momento);
    QFETCH(QString, inicio);
    QFETCH(QString, fin);
    QFETCH(int, indice);
    QFETCH(int, horas);
    turnos t;
    QCOMPARE(QString::fromStdString(turnos_leer(inicios.toStdString(), t)), QString());
    const turno u = turnos_de(t, utc(momento.toLatin1().constData()));
    QCOMPARE(u.inicio_ms, utc(inicio.toLatin1().constData()));
    QCOMPARE(u.fin_ms, utc(fin.toLatin1().constData()));
    QCOMPARE(u.indice, indice);
    QCOMPARE(u.fin_ms - u.inicio_ms, horas * 3600000LL);
}

void TstTurnos::entre_data()
{
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QStringList>("inicios");
    QTest::newRow("a local day: the night before and three")
        << "2026-01-14T23:00:00.000"
        << "2026-01-15T23:00:00.000"
        << QStringList{"2026-01-14T21:00:00.000", "2026-01-15T05:00:00.000",
                       "2026-01-15T13:00:00.000", "2026-01-15T21:00:00.000"};
    QTest::newRow("exactly one shift")
        << "2026-01-15T05:00:00.000"
        << "2026-01-15T13:00:00.000" << QStringList{"2026-01-15T05:00:00.000"};
    // The end of the period is exclusive: ending exactly at 13:00 UTC leaves the next shift out,
    // one millisecond more brings it in.
    QTest::newRow("one millisecond into the next")
        << "2026-01-15T05:00:00.000"
        << "2026-01-15T13:00:00.001"
        << QStringList{"2026-01-15T05:00:00.000", "2026-01-15T13:00:00.000"};
    QTest::newRow("across the spring change")
        << "2026-03-28T20:00:00.000"
        << "2026-03-29T05:00:00.000"
        << QStringList{"2026-03-28T13:00:00.000", "2026-03-28T21:00:00.000",
                       "2026-03-29T04:00:00.000"};
    // An empty or reversed period is not an error: the call still returns true, with no shifts.
    QTest::newRow("nothing") << "2026-01-15T05:00:00.000"
                             << "2026-01-15T05:00:00.000" << QStringList{};
    QTest::newRow("backwards") << "2026-01-15T06:00:00.000"
                               << "2026-01-15T05:00:00.000" << QStringList{};
}

void TstTurnos::entre()
{
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QStringList, inicios);
    // Left as built on purpose: the expected starts below are those of 06:00, 14:00 and 22:00, so
    // this also fixes the default shifts.
    const turnos t;
    std::vector<turno> r;
    QVERIFY(turnos_entre(t, utc(desde.toLatin1().constData()), utc(hasta.toLatin1().constData()), r));
    // Has to pass before the loop, which uses the same index in both lists; a failed QCOMPARE
    // leaves the function.
    QCOMPARE(static_cast<int>(r.size()), inicios.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        QCOMPARE(r[i].inicio_ms, utc(inicios[static_cast<int>(i)].toLatin1().constData()));
        if (i > 0)
            QCOMPARE(r[i].inicio_ms, r[i - 1].fin_ms);
    }
}

// Starts inside an hour the clock skips or repeats, and a skipped day: the
// shifts of a local day or two, their starts in UTC, their indices, and the
// last one's end. Each shift ends where the next begins.
void TstTurnos::cambios_data()
{
    QTest::addColumn<QByteArray>("zona");
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QStringList>("comienzos");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QString>("fin");
    // Madrid: 2026-03-29 02:00 CET is 03:00 CEST (01:00 UTC); 2026-10-25
    // 03:00 CEST is 02:00 CET (01:00 UTC).
    QTest::newRow("Madrid spring, 02:30 skipped, 03:15 after")
        << QByteArray("Europe/Madrid") << "02:30,03:15" << "2026-03-28T23:00:00.000"
        << "2026-03-29T22:00:00.000"
        << QStringList{"2026-03-28T02:15:00.000", "2026-03-29T01:00:00.000", "2026-03-29T01:15:00.000"}
        << QList<int>{1, 0, 1} << "2026-03-30T00:30:00.000";
    // The skipped 02:30 and the real 03:00 both fall on 01:00 UTC. They give a single shift with
    // the later index, 1, and not an extra one of zero length.
    QTest::newRow("Madrid spring, 02:30 and 03:00 one shift")
        << QByteArray("Europe/Madrid") << "02:30,03:00,06:00,14:00,22:00" << "2026-03-29T00:00:00.000"
        << "2026-03-29T06:00:00.000"
        << QStringList{"2026-03-28T21:00:00.000", "2026-03-29T01:00:00.000", "2026-03-29T04:00:00.000"}
        << QList<int>{4, 1, 2} << "2026-03-29T12:00:00.000";
    // New York: 2026-03-08 02:00 EST is 03:00 EDT (07:00 UTC).
    QTest::newRow("New York spring, 02:30 and 03:00 one shift")
        << QByteArray("America/New_York") << "02:30,03:00" << "2026-03-08T05:00:00.000"
        << "2026-03-09T04:00:00.000"
        << QStringList{"2026-03-07T08:00:00.000", "2026-03-08T07:00:00.000"} << QList<int>{1, 1}
        << "2026-03-09T06:30:00.000";
    // Sydney: 2026-10-04 02:00 AEST is 03:00 AEDT (16:00 UTC the day before).
    QTest::newRow("Sydney spring, 02:45 skipped, 03:30 after")
        << QByteArray("Australia/Sydney") << "02:45,03:30" << "2026-10-03T14:00:00.000"
        << "2026-10-04T13:00:00.000"
        << QStringList{"2026-10-02T17:30:00.000", "2026-10-03T16:00:00.000", "2026-10-03T16:30:00.000"}
        << QList<int>{1, 0, 1} << "2026-10-04T15:45:00.000";
    // 02:00 counts from its first showing, 00:00 UTC, and 03:00 is first shown at 02:00 UTC, so
    // the shift with index 2 takes both passes.
    QTest::newRow("Madrid autumn, 02:00 its first pass, two hours long")
        << QByteArray("Europe/Madrid") << "00:00,01:00,02:00,03:00,04:00" << "2026-10-24T22:00:00.000"
        << "2026-10-25T23:00:00.000"
        << QStringList{"2026-10-24T22:00:00.000", "2026-10-24T23:00:00.000", "2026-10-25T00:00:00.000",
                       "2026-10-25T02:00:00.000", "2026-10-25T03:00:00.000"}
        << QList<int>{0, 1, 2, 3, 4} << "2026-10-25T23:00:00.000";
    QTest::newRow("Madrid autumn, half hours in the repeated hour")
        << QByteArray("Europe/Madrid") << "01:30,02:00,02:30,03:00" << "2026-10-24T22:00:00.000"
        << "2026-10-25T23:00:00.000"
        << QStringList{"2026-10-24T01:00:00.000", "2026-10-24T23:30:00.000", "2026-10-25T00:00:00.000",
                       "2026-10-25T00:30:00.000", "2026-10-25T02:00:00.000"}
        << QList<int>{3, 0, 1, 2, 3} << "2026-10-26T00:30:00.000";
    // Havana changes at midnight: 2026-11-01 01:00 CDT is 00:00 CST (05:00
    // UTC); 2026-03-08 00:00 CST is 01:00 CDT (05:00 UTC).
    QTest::newRow("Havana autumn, midnight repeated")
        << QByteArray("America/Havana") << "00:00,00:30,23:30" << "2026-11-01T04:00:00.000"
        << "2026-11-02T05:00:00.000"
        << QStringList{"2026-11-01T04:00:00.000", "2026-11-01T04:30:00.000", "2026-11-02T04:30:00.000"}
        << QList<int>{0, 1, 2} << "2026-11-02T05:00:00.000";
    // At 05:00 UTC on the 8th the clock goes straight to 01:00, so 00:00 and 00:30 are both
    // skipped and merge into one shift with index 1.
    QTest::newRow("Havana spring, midnight skipped")
        << QByteArray("America/Havana") << "00:00,00:30,23:30" << "2026-03-07T05:00:00.000"
        << "2026-03-09T04:00:00.000"
        << QStringList{"2026-03-07T05:00:00.000", "2026-03-07T05:30:00.000", "2026-03-08T04:30:00.000",
                       "2026-03-08T05:00:00.000", "2026-03-09T03:30:00.000"}
        << QList<int>{0, 1, 2, 1, 2} << "2026-03-09T04:00:00.000";
    // Apia went from 2011-12-29 23:59:59 -10 to 2011-12-31 00:00 +14 (10:00
    // UTC): the starts of the 30th are one shift, from that moment.
    QTest::newRow("Apia, the day skipped")
        << QByteArray("Pacific/Apia") << "06:00,14:00,22:00" << "2011-12-29T10:00:00.000"
        << "2011-12-31T10:00:00.000"
        << QStringList{"2011-12-29T08:00:00.000", "2011-12-29T16:00:00.000", "2011-12-30T00:00:00.000",
                       "2011-12-30T08:00:00.000", "2011-12-30T10:00:00.000", "2011-12-30T16:00:00.000",
                       "2011-12-31T00:00:00.000", "2011-12-31T08:00:00.000"}
        << QList<int>{2, 0, 1, 2, 2, 0, 1, 2} << "2011-12-31T16:00:00.000";
}

void TstTurnos::cambios()
{
    QFETCH(QByteArray, zona);
    QFETCH(QString, inicios);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QStringList, comienzos);
    QFETCH(QList<int>, indices);
    QFETCH(QString, fin);
    fijar_zona(zona);
    turnos t;
    QCOMPARE(QString::fromStdString(turnos_leer(inicios.toStdString(), t)), QString());
    std::vector<turno> r;
    // The result is kept and checked after the zone is restored: a QVERIFY that fails returns at
    // once and would leave this row's zone set for the tests that follow.
    const bool entero = turnos_entre(t, utc(desde), utc(hasta), r);
    fijar_zona("Europe/Madrid");
    QVERIFY(entero);
    QStringList vistos;
    QList<int> vistos_indices;
    for (const turno& u : r) {
        // The text of a UTC time ends in "Z"; chopping one character makes it match the way the
        // rows are written.
        vistos << QDateTime::fromMSecsSinceEpoch(u.inicio_ms, Qt::UTC).toString(Qt::ISODateWithMs).chopped(1);
        vistos_indices << u.indice;
    }
    QCOMPARE(vistos, comienzos);
    QCOMPARE(vistos_indices, indices);
    // The list is known not to be empty here: it has just matched the expected starts, and all the
    // rows have some.
    QCOMPARE(r.back().fin_ms, utc(fin));
    // turnos_de works in the zone set in TZ, so the row's zone is needed again for the reverse
    // check.
    fijar_zona(zona);
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (i > 0)
            QCOMPARE(r[i].inicio_ms, r[i - 1].fin_ms);
        // The shift that holds its first and its last moment is this one.
        for (const long long m : {r[i].inicio_ms, r[i].fin_ms - 1}) {
            // Asks for the shift by moment and expects the one found by period. The end is
            // exclusive, so the last moment tried is fin_ms - 1.
            const turno u = turnos_de(t, m);
            QCOMPARE(u.inicio_ms, r[i].inicio_ms);
            QCOMPARE(u.fin_ms, r[i].fin_ms);
            QCOMPARE(u.indice, r[i].indice);
            QCOMPARE(u.dia, r[i].dia);
        }
    }
    fijar_zona("Europe/Madrid");
}

// Moments at and past the ends of the years worked out, and a period too
// long: no overflow, no endless walk.
void TstTurnos::bordes_data()
{
    QTest::addColumn<long long>("momento");
    // The moment the answer must hold once the input is brought into the supported range; inside
    // the range it is the input itself.
    QTest::addColumn<long long>("tomado");
    QTest::newRow("INT64_MIN") << LLONG_MIN << TURNOS_PRIMER_MS;
    QTest::newRow("one before 1970") << -1LL << TURNOS_PRIMER_MS;
    QTest::newRow("1970") << 0LL << 0LL;
    QTest::newRow("the last of 9999") << TURNOS_ULTIMO_MS << TURNOS_ULTIMO_MS;
    QTest::newRow("year 10000") << 253402300800000LL << TURNOS_ULTIMO_MS;
    QTest::newRow("99999999999999999") << 99999999999999999LL << TURNOS_ULTIMO_MS;
    QTest::newRow("INT64_MAX") << LLONG_MAX << TURNOS_ULTIMO_MS;
}

void TstTurnos::bordes()
{
    QFETCH(long long, momento);
    QFETCH(long long, tomado);
    for (const char* inicios : {"06:00,14:00,22:00", "00:00", "23:59"}) {
        turnos t;
        QCOMPARE(turnos_leer(inicios, t), std::string());
        const turno u = turnos_de(t, momento);
        // The shift may start outside the range as long as it holds the moment. For moment 0 and a
        // 23:59 start, Madrid's clock shows 01:00, so the shift began 61 minutes earlier and
        // inicio_ms is -3660000.
        QVERIFY2(u.inicio_ms <= tomado && tomado < u.fin_ms, inicios);
        // One start a day gives 24 hours, or 25 when the clock goes back; 26 leaves room and still
        // catches a shift that swallows a second day.
        QVERIFY2(u.fin_ms - u.inicio_ms <= 26 * 3600000LL, inicios);
    }
    // The walk stops at the bound, every step forward.
    const turnos t;
    std::vector<turno> r;
    // With the bound at 1000, early moments must report false for stopping short, while those near
    // the last year may finish with fewer shifts.
    QVERIFY(!turnos_entre(t, momento, LLONG_MAX, r, 1000) || r.size() < 1000);
    QVERIFY(r.size() <= 1000);
    for (std::size_t i = 1; i < r.size(); ++i)
        QCOMPARE(r[i].inicio_ms, r[i - 1].fin_ms);
}

void TstTurnos::todasLasZonas()
{
    QFile zi(QStringLiteral("/usr/share/zoneinfo/tzdata.zi"));
    QVERIFY2(zi.open(QIODevice::ReadOnly | QIODevice::Text),
             "no time zone database (tools/deps.sh installs tzdata)");
    QList<QByteArray> zonas;
    while (!zi.atEnd()) {
        const QByteArray linea = zi.readLine();
        // In this compact format a line beginning with "Z" opens a zone and its second field is
        // the name. Alias lines are not collected.
        if (linea.startsWith("Z "))
            zonas << linea.split(' ').value(1).trimmed();
    }
    // Without a minimum, a file in another format would give no zones and the test would pass
    // having checked nothing.
    QVERIFY(zonas.size() > 300);
    std::vector<turnos> pautas;
    for (const char* inicios : {"06:00,14:00,22:00", "00:00", "02:30,03:15", "01:30,02:00,02:30,03:00",
                                "00:00,00:30,23:30"}) {
        pautas.emplace_back();
        QCOMPARE(turnos_leer(inicios, pautas.back()), std::string());
    }
    // Two years with both yearly changes, and with the day Apia skipped at the end of 2011.
    const long long desde = utc("2011-01-01T00:00:00.000"), hasta = utc("2013-01-01T00:00:00.000");
    // Zones a few at a time, each batch in a child process of its own: the C
    // library keeps every zone abbreviation it has loaded and looks through
    // them all on each conversion.
    constexpr qsizetype kLote = 16;
    QString fallo;
    for (qsizetype primera = 0; primera < zonas.size(); primera += kLote) {
        int tubo[2];
        QVERIFY(pipe(tubo) == 0);
        const pid_t hijo = fork();
        QVERIFY(hijo >= 0);
        if (hijo == 0) {
            // The child keeps just the writing end. It never uses QVERIFY, which would return into
            // the test runner inside the copy of the process.
            close(tubo[0]);
            QByteArray f;
            for (const QByteArray& zona : zonas.mid(primera, kLote)) {
                fijar_zona(zona);
                // The leading colons are needed because the test slot of the same name hides the
                // free function here. Two days are added at each side since shifts can overrun the
                // period and comprobar looks back up to 30 hours.
                const std::vector<long long> c = ::cambios(desde / 1000 - 2 * 86400, hasta / 1000 + 2 * 86400);
                for (const turnos& t : pautas) {
                    const QString e = comprobar(t, desde, hasta, c);
                    if (!e.isEmpty() && f.isEmpty())
                        f = zona + ", shifts " + QByteArray::fromStdString(turnos_texto(t)) + ": " + e.toUtf8();
                }
            }
            // Nothing wrong means zero bytes written, which still counts as a complete write and
            // exits with 0.
            const ssize_t escrito = write(tubo[1], f.constData(), std::size_t(f.size()));
            // _exit ends the child at once, without running exit handlers or flushing output
            // buffers copied from the parent, which would print its text twice.
            _exit(escrito == f.size() ? 0 : 1);
        }
        // The parent must close its own copy of the writing end, or the read loop would never see
        // the end of the data.
        close(tubo[1]);
        QByteArray f;
        char b[512];
        // Reads to the end before waiting: a child blocked on a full pipe could not exit, and
        // waitpid would hang.
        for (ssize_t n; (n = read(tubo[0], b, sizeof b)) > 0;)
            f.append(b, n);
        close(tubo[0]);
        int estado = 0;
        QCOMPARE(waitpid(hijo, &estado, 0), hijo);
        // A child that died without a message is still a failure. The zone it was on is unknown,
        // so the first of its batch is named.
        if (!(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) && f.isEmpty())
            f = zonas.at(primera) + " and the zones after it: the check did not end well";
        // The remaining batches still run after a failure, but the first message is the one
        // reported.
        if (!f.isEmpty() && fallo.isEmpty())
            fallo = QString::fromUtf8(f);
    }
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
}

// Supplies a main without creating an application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TstTurnos)
#include "tst_turnos.moc"
