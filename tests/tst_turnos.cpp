#include <QtTest>

#include <cstdlib>
#include <ctime>

#include "turnos.h"

// The plant's shifts: the list as a user writes it, and the shift that holds
// a moment, in Madrid's local time, across both daylight-saving changes.
// Moments are written in UTC, so that the expected figures do not come from
// the same local-time arithmetic they check.

namespace {

long long utc(const char* texto)
{
    QDateTime d = QDateTime::fromString(QString::fromLatin1(texto), Qt::ISODateWithMs);
    Q_ASSERT(d.isValid());
    d.setTimeSpec(Qt::UTC);
    return d.toMSecsSinceEpoch();
}

} // namespace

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
};

void TstTurnos::initTestCase()
{
    qputenv("TZ", "Europe/Madrid");
    tzset();
}

void TstTurnos::leer_data()
{
    QTest::addColumn<QString>("texto");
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
    t.inicios = {450, 1170};
    QCOMPARE(QString::fromStdString(turnos_leer(texto.toStdString(), t)), frase);
    QCOMPARE(t.inicios, (std::vector<int>{450, 1170}));
}

void TstTurnos::turnoDe_data()
{
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<QString>("momento");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fin");
    QTest::addColumn<int>("indice");
    QTest::addColumn<int>("horas");
    // Madrid is UTC+1 in winter, UTC+2 in summer.
    const QString tres = "06:00,14:00,22:00";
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
    QTest::newRow("spring night lasts 7 h") << tres << "2026-03-29T01:30:00.000"
                                            << "2026-03-28T21:00:00.000"
                                            << "2026-03-29T04:00:00.000" << 2 << 7;
    QTest::newRow("spring night, before the change") << tres << "2026-03-29T00:59:59.999"
                                                     << "2026-03-28T21:00:00.000"
                                                     << "2026-03-29T04:00:00.000" << 2 << 7;
    QTest::newRow("autumn night lasts 9 h") << tres << "2026-10-25T01:30:00.000"
                                            << "2026-10-24T20:00:00.000"
                                            << "2026-10-25T05:00:00.000" << 2 << 9;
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
    QTest::newRow("one millisecond into the next")
        << "2026-01-15T05:00:00.000"
        << "2026-01-15T13:00:00.001"
        << QStringList{"2026-01-15T05:00:00.000", "2026-01-15T13:00:00.000"};
    QTest::newRow("across the spring change")
        << "2026-03-28T20:00:00.000"
        << "2026-03-29T05:00:00.000"
        << QStringList{"2026-03-28T13:00:00.000", "2026-03-28T21:00:00.000",
                       "2026-03-29T04:00:00.000"};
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
    const turnos t;
    std::vector<turno> r;
    QVERIFY(turnos_entre(t, utc(desde.toLatin1().constData()), utc(hasta.toLatin1().constData()), r));
    QCOMPARE(static_cast<int>(r.size()), inicios.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        QCOMPARE(r[i].inicio_ms, utc(inicios[static_cast<int>(i)].toLatin1().constData()));
        if (i > 0)
            QCOMPARE(r[i].inicio_ms, r[i - 1].fin_ms);
    }
}

QTEST_APPLESS_MAIN(TstTurnos)
#include "tst_turnos.moc"
