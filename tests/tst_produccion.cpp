#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QStackedBarSeries>
#include <QtTest>
#include <QTabWidget>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>

#include <csignal>
#include <ctime>
#include <sstream>

#include <sys/resource.h>

#include <sqlite3.h>

#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "escenario.h"
#include "filas_sqlite.h"
#include "glosario.h"
#include "idioma.h"
#include "turnos_ajustes.h"
#include "informe.h"
#include "mainwindow.h"
#include "produccion.h"
#include "produccion_eventos.h"
#include "produccion_estados.h"
#include "produccion_grafico.h"
#include "produccion_periodos.h"
#include "ventanas.h"

// The production window over a journal written by a scenario on the virtual
// clock (2026-01-01 00:00 UTC onwards, local time UTC here): its figures
// against the journal's rows, the periods it offers, the events table's
// filters, the CSV and the PDF, both languages, and a program without a
// journal. Then the window as the main window opens it.

namespace {

constexpr long long kEpocaMs = ESCANEO_EPOCA_VIRTUAL * 1000LL;
constexpr long long kHoraMs = 3600 * 1000LL;

// The tiles of the plan: when (seconds after the epoch), the grade, the
// limit switch of the station that takes it.
struct Azulejo {
    double t;
    const char* calidad;
    const char* fc;
};

const Azulejo kAzulejos[] = {
    {10, "PRIMERA", "fc1"},  {20, "PRIMERA", "fc1"},  {30, "SEGUNDA", "fc3"},
    {40, "DESCARTE", "fc7"}, {3610, "TERCERA", "fc5"}, {3620, "PRIMERA", "fc1"},
};

std::string plan()
{
    std::ostringstream s;
    s << "at 0 start\nat 0.5 press marcha\nat 1 press paro\nat 1.5 press marcha\n";
    for (const Azulejo& a : kAzulejos) {
        s << "at " << a.t << " grade " << a.calidad << "\n"
          << "at " << a.t << " set sensor_calidad ON\n"
          << "at " << a.t + 0.2 << " set sensor_calidad OFF\n"
          << "at " << a.t + 0.4 << " set " << a.fc << " ON\n"
          << "at " << a.t + 0.8 << " set " << a.fc << " OFF\n";
    }
    s << "end 3700\n";
    return s.str();
}

long long ahora_ms = kEpocaMs;

QString texto(QWidget* w, const char* nombre)
{
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("(no %1)").arg(QLatin1String(nombre));
}

QString sql_numero(const QString& fichero, const QString& sql)
{
    const QStringList r = filas(fichero, sql.toLatin1().constData());
    return r.value(0);
}

// A period of the list by its name.
int buscar_periodo(const VentanaProduccion& v, const QString& nombre)
{
    for (std::size_t i = 0; i < v.periodos().size(); ++i)
        if (VentanaProduccion::nombre_periodo(v.periodos()[i]) == nombre)
            return int(i);
    return -1;
}

// The number of pages of a PDF Qt wrote: its page objects.
int paginas_pdf(const QByteArray& pdf)
{
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(pagina));
}

} // namespace

class TstProduccion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void periodos_data();
    void periodos();
    void periodosEnCambios_data();
    void periodosEnCambios();
    void periodosDeMasiados();
    void cifras_data();
    void cifras();
    void grafico();
    void graficoEstados_data();
    void graficoEstados();
    void graficoEstadosDeUnMes();
    void filtros_data();
    void filtros();
    void en_directo();
    void csv();
    void csv_fallido_data();
    void csv_fallido();
    void pdf_data();
    void pdf();
    void idiomas_data();
    void idiomas();
    void sin_diario_data();
    void sin_diario();
    void desde_la_ventana_principal();
    void fuentesYRendimiento();
    void rotulosDelGrafico();

private:
    QTemporaryDir carpeta;
    QString diario() const { return carpeta.filePath(QStringLiteral("diario.sqlite")); }
    std::unique_ptr<VentanaProduccion> ventana(const turnos& t = {});
    // In a language, a day and a half after the journal began, showing
    // `periodo` (by its name): none when the list does not hold it.
    std::unique_ptr<VentanaProduccion> ventana_del_dia(const QString& idioma, const QString& periodo);
};

void TstProduccion::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
    QVERIFY(carpeta.isValid());
    escenario_arranque_en_frio();
    diario_usar_reloj_virtual(true);
    std::istringstream entrada(plan());
    escenario_programa programa;
    std::vector<std::string> errores;
    QVERIFY(escenario_analizar("plan.esc", entrada, programa, errores));
    QCOMPARE(diario_abrir(diario().toStdString()), std::string());
    std::ostringstream salida;
    escenario_ejecutar(programa, salida, false, {});
    QCOMPARE(diario_cerrar(), std::string());
    diario_usar_reloj_virtual(false);
    // The plan did what it says: every tile journaled where it was meant to go.
    QCOMPARE(filas(diario(), "SELECT grade||' '||station FROM tiles ORDER BY id"),
             (QStringList{"PRIMERA APL1", "PRIMERA APL1", "SEGUNDA APL3", "DESCARTE DESCARTE",
                          "TERCERA APL5", "PRIMERA APL1"}));
}

// A replay's two tiles added to the night shift: apart by default, counted
// with all sources; the panel shows the factors and the time lost by cause.
void TstProduccion::fuentesYRendimiento()
{
    ahora_ms = kEpocaMs + 33 * kHoraMs;
    const QString copia = carpeta.filePath(QStringLiteral("con_repeticion.sqlite"));
    QFile::remove(copia);
    QVERIFY(QFile::copy(diario(), copia));
    const QString sql = QStringLiteral("INSERT INTO tiles(utc_ms,offset_min,grade,station,pile,source) VALUES"
                                       "(%1,0,'PRIMERA','APL2',1,'replay'),(%2,0,'SEGUNDA','APL4',1,'replay');")
                            .arg(kEpocaMs + 100000).arg(kEpocaMs + 101000);
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(copia.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    VentanaProduccion v(copia, turnos{}, nullptr, [] { return ahora_ms; });
    v.elegir_periodo(buscar_periodo(v, QStringLiteral("Día 2025-12-31")));
    QCOMPARE(texto(&v, "cifra_num_TOTAL"), QStringLiteral("5"));
    const QString panel = texto(&v, "lbOee");
    QVERIFY2(panel.contains(QStringLiteral("Aparte, de otras fuentes: 2 azulejos")), qPrintable(panel));
    QVERIFY2(panel.contains(QStringLiteral("Disponibilidad")) && panel.contains(QStringLiteral(" %")), qPrintable(panel));
    QVERIFY2(panel.contains(QStringLiteral("Programa cerrado")), qPrintable(panel));
    QCOMPARE(v.datos().tiempos.transcurrido_ms, 24 * kHoraMs);
    auto* fuentes = v.findChild<QComboBox*>(QStringLiteral("cbFuentes"));
    QVERIFY(fuentes);
    fuentes->setCurrentIndex(1);
    QCOMPARE(texto(&v, "cifra_num_TOTAL"), QStringLiteral("7"));
    QCOMPARE(texto(&v, "cifra_num_APL2"), QStringLiteral("1"));
    QVERIFY(!texto(&v, "lbOee").contains(QStringLiteral("Aparte")));
    QVERIFY(idioma_instalar(QStringLiteral("en")));
    QCoreApplication::sendPostedEvents();
    QVERIFY2(texto(&v, "lbOee").contains(QStringLiteral("Availability")), qPrintable(texto(&v, "lbOee")));
    QVERIFY2(texto(&v, "lbOee").contains(QStringLiteral("Program not running")), qPrintable(texto(&v, "lbOee")));
    QCOMPARE(fuentes->itemText(1), QStringLiteral("All sources"));
}

// The day's 24 bars are labelled by their hour alone, which the default
// window shows whole; a shift's 8 with their minutes; the grades are FIRST …
// in English, in the figures and the legend.
void TstProduccion::rotulosDelGrafico()
{
    ahora_ms = kEpocaMs + 33 * kHoraMs;
    auto v = ventana();
    const auto rotulos = [&v] {
        auto* g = v->findChild<ProduccionGrafico*>();
        const auto ejes = g->chart()->axes(Qt::Horizontal);
        return qobject_cast<QBarCategoryAxis*>(ejes.value(0))->categories();
    };
    v->elegir_periodo(buscar_periodo(*v, QStringLiteral("Día 2025-12-31")));
    const QStringList dia = rotulos();
    QCOMPARE(dia.size(), 24);
    QCOMPARE(dia.first(), QStringLiteral("06"));
    QCOMPARE(dia.last(), QStringLiteral("05"));
    v->elegir_periodo(buscar_periodo(*v, QStringLiteral("Turno 3: 2025-12-31 22:00 – 06:00")));
    QCOMPARE(rotulos().first(), QStringLiteral("22:00"));
    QVERIFY(idioma_instalar(QStringLiteral("en")));
    QCoreApplication::sendPostedEvents();
    QStringList leyenda;
    auto* g = v->findChild<ProduccionGrafico*>();
    for (QAbstractSeries* s : g->chart()->series())
        for (QBarSet* b : static_cast<QStackedBarSeries*>(s)->barSets())
            leyenda << b->label();
    QCOMPARE(leyenda, (QStringList{"FIRST", "SECOND", "THIRD", "DISCARD"}));
    bool primera = false;
    for (QLabel* l : v->findChildren<QLabel*>())
        primera |= l->text() == QLatin1String("FIRST:");
    QVERIFY(primera);
}

void TstProduccion::cleanup()
{
    QVERIFY(idioma_instalar(QString()));
    ahora_ms = kEpocaMs;
}

std::unique_ptr<VentanaProduccion> TstProduccion::ventana(const turnos& t)
{
    return std::make_unique<VentanaProduccion>(diario(), t, nullptr, [] { return ahora_ms; });
}

std::unique_ptr<VentanaProduccion> TstProduccion::ventana_del_dia(const QString& idioma, const QString& periodo)
{
    if (!idioma_instalar(idioma == "es" ? QString() : idioma))
        return nullptr;
    ahora_ms = kEpocaMs + 33 * kHoraMs;
    auto v = ventana();
    const int i = buscar_periodo(*v, periodo);
    if (i < 0)
        return nullptr;
    v->elegir_periodo(i);
    return v;
}

void TstProduccion::periodos_data()
{
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<long long>("ahora");  // ms after the epoch
    QTest::addColumn<QStringList>("nombres");
    QTest::newRow("during the journal's first night")
        << "06:00,14:00,22:00" << 2 * kHoraMs
        << QStringList{"Turno actual, en directo: 2025-12-31 22:00 – 06:00", "Día 2025-12-31"};
    QTest::newRow("a day and a morning later")
        << "06:00,14:00,22:00" << 33 * kHoraMs
        << QStringList{"Turno actual, en directo: 2026-01-02 06:00 – 14:00",
                       "Día 2026-01-02",
                       "Día 2026-01-01",
                       "Turno 3: 2026-01-01 22:00 – 06:00",
                       "Turno 2: 2026-01-01 14:00 – 22:00",
                       "Turno 1: 2026-01-01 06:00 – 14:00",
                       "Día 2025-12-31",
                       "Turno 3: 2025-12-31 22:00 – 06:00"};
    QTest::newRow("two shifts of twelve hours")
        << "07:00,19:00" << 20 * kHoraMs
        << QStringList{"Turno actual, en directo: 2026-01-01 19:00 – 07:00",
                       "Día 2026-01-01",
                       "Turno 1: 2026-01-01 07:00 – 19:00",
                       "Día 2025-12-31",
                       "Turno 2: 2025-12-31 19:00 – 07:00"};
}

void TstProduccion::periodos()
{
    QFETCH(QString, inicios);
    QFETCH(long long, ahora);
    QFETCH(QStringList, nombres);
    turnos t;
    QCOMPARE(turnos_leer(inicios.toStdString(), t), std::string());
    ahora_ms = kEpocaMs + ahora;
    auto v = ventana(t);
    auto* lista = v->findChild<QComboBox*>(QStringLiteral("cbPeriodo"));
    QStringList vistos;
    for (int i = 0; i < lista->count(); ++i)
        vistos << lista->itemText(i);
    QCOMPARE(vistos, nombres);
    QCOMPARE(lista->currentIndex(), 0);
}

// The list over a spring change with a start in the skipped hour (once an
// endless walk), an autumn change and Apia's skipped day: each day once,
// from its first shift to the next day's, its shifts touching inside it.
void TstProduccion::periodosEnCambios_data()
{
    QTest::addColumn<QByteArray>("zona");
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<QString>("primero"); // UTC
    QTest::addColumn<QString>("ahora");
    QTest::addColumn<int>("dias");
    QTest::newRow("Madrid spring, 02:30 and 03:15")
        << QByteArray("Europe/Madrid") << "02:30,03:15" << "2026-03-27T12:00:00Z"
        << "2026-03-31T12:00:00Z" << 5;
    QTest::newRow("Madrid spring, 02:30 and 03:00 one shift")
        << QByteArray("Europe/Madrid") << "02:30,03:00,06:00,14:00,22:00" << "2026-03-27T12:00:00Z"
        << "2026-03-31T12:00:00Z" << 5;
    QTest::newRow("Madrid autumn, every hour of the small hours")
        << QByteArray("Europe/Madrid") << "00:00,01:00,02:00,03:00,04:00" << "2026-10-23T12:00:00Z"
        << "2026-10-27T12:00:00Z" << 5;
    // 2011-12-30's starts are one shift, of six hours from 00:00 of the
    // 31st: the plant's day 2011-12-30 is that shift.
    QTest::newRow("Apia, the day skipped")
        << QByteArray("Pacific/Apia") << "06:00,14:00,22:00" << "2011-12-28T12:00:00Z"
        << "2012-01-01T12:00:00Z" << 6;
}

void TstProduccion::periodosEnCambios()
{
    QFETCH(QByteArray, zona);
    QFETCH(QString, inicios);
    QFETCH(QString, primero);
    QFETCH(QString, ahora);
    QFETCH(int, dias);
    turnos t;
    QCOMPARE(turnos_leer(inicios.toStdString(), t), std::string());
    qputenv("TZ", zona);
    tzset();
    bool recortada = true;
    const std::vector<ProduccionPeriodo> p = produccion_periodos(
        t, QDateTime::fromString(primero, Qt::ISODate).toMSecsSinceEpoch(),
        QDateTime::fromString(ahora, Qt::ISODate).toMSecsSinceEpoch(), &recortada);
    qputenv("TZ", "UTC");
    tzset();
    QVERIFY(!recortada);
    QCOMPARE(p.front().clase, ProduccionPeriodo::TURNO_ACTUAL);
    int vistos = 0;
    long long siguiente_dia = 0;
    QStringList nombres;
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (p[i].clase != ProduccionPeriodo::DIA)
            continue;
        ++vistos;
        QVERIFY2(!nombres.contains(VentanaProduccion::nombre_periodo(p[i])), qPrintable(nombres.join(", ")));
        nombres << VentanaProduccion::nombre_periodo(p[i]);
        const turno& d = p[i].periodo;
        QVERIFY(d.inicio_ms < d.fin_ms);
        if (siguiente_dia)
            QCOMPARE(d.fin_ms, siguiente_dia); // newest first: this day ends where the later begins
        siguiente_dia = d.inicio_ms;
        // Its ended shifts, newest first, inside it and touching.
        long long fin = 0;
        for (std::size_t j = i + 1; j < p.size() && p[j].clase == ProduccionPeriodo::TURNO; ++j) {
            const turno& u = p[j].periodo;
            QVERIFY(u.inicio_ms >= d.inicio_ms && u.fin_ms <= d.fin_ms && u.inicio_ms < u.fin_ms);
            if (fin)
                QCOMPARE(u.fin_ms, fin);
            fin = u.inicio_ms;
        }
    }
    QCOMPARE(vistos, dias);
}

// A journal from 1970 and a shift a minute: the list holds the newest days
// that fit TURNOS_MAXIMO shifts, and says it is cut.
void TstProduccion::periodosDeMasiados()
{
    QStringList minutos;
    for (int m = 0; m < 24 * 60; ++m)
        minutos << QTime(m / 60, m % 60).toString(QStringLiteral("HH:mm"));
    turnos t;
    QCOMPARE(turnos_leer(minutos.join(QLatin1Char(',')).toStdString(), t), std::string());
    bool recortada = false;
    const std::vector<ProduccionPeriodo> p = produccion_periodos(t, 1, kEpocaMs, &recortada);
    QVERIFY(recortada);
    QVERIFY(p.size() <= TURNOS_MAXIMO);
    QVERIFY(p.size() > TURNOS_MAXIMO / 2);
    QCOMPARE(p.front().periodo.inicio_ms, kEpocaMs);
    QVERIFY(!produccion_periodos(turnos{}, kEpocaMs - 30 * 24 * kHoraMs, kEpocaMs, &recortada).empty());
    QVERIFY(!recortada);
}

void TstProduccion::cifras_data()
{
    QTest::addColumn<long long>("ahora");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QStringList>("esperadas");  // PRIMERA SEGUNDA TERCERA DESCARTE TOTAL APL1..6
    const QStringList todas{"3", "1", "1", "1", "5", "3", "0", "1", "0", "1", "0"};
    const QStringList ninguna(11, QStringLiteral("0"));
    QTest::newRow("the night shift, live") << 2 * kHoraMs << "Turno actual, en directo: 2025-12-31 22:00 – 06:00"
                                           << todas;
    QTest::newRow("the night shift, later") << 33 * kHoraMs << "Turno 3: 2025-12-31 22:00 – 06:00" << todas;
    QTest::newRow("its day") << 33 * kHoraMs << "Día 2025-12-31" << todas;
    QTest::newRow("the next day") << 33 * kHoraMs << "Día 2026-01-01" << ninguna;
}

void TstProduccion::cifras()
{
    QFETCH(long long, ahora);
    QFETCH(QString, periodo);
    QFETCH(QStringList, esperadas);
    ahora_ms = kEpocaMs + ahora;
    auto v = ventana();
    const int i = buscar_periodo(*v, periodo);
    QVERIFY2(i >= 0, qPrintable(periodo));
    v->elegir_periodo(i);
    const turno p = v->periodos()[std::size_t(i)].periodo;
    const QString franja = QStringLiteral(" WHERE utc_ms >= %1 AND utc_ms < %2").arg(p.inicio_ms).arg(p.fin_ms);
    const char* const calidades[] = {"PRIMERA", "SEGUNDA", "TERCERA", "DESCARTE"};
    QStringList vistas, del_diario;
    for (const char* c : calidades) {
        vistas << texto(v.get(), qPrintable(QStringLiteral("cifra_num_%1").arg(QLatin1String(c))));
        del_diario << sql_numero(diario(), "SELECT count(*) FROM tiles" + franja + " AND grade='" + c + "'");
    }
    vistas << texto(v.get(), "cifra_num_TOTAL");
    // TOTAL, as the counts: the tiles stacked, the discards apart.
    del_diario << sql_numero(diario(), "SELECT count(*) FROM tiles" + franja + " AND station<>'DESCARTE'");
    for (int a = 1; a <= 6; ++a) {
        vistas << texto(v.get(), qPrintable(QStringLiteral("cifra_num_APL%1").arg(a)));
        del_diario << sql_numero(diario(), "SELECT count(*) FROM tiles" + franja + QStringLiteral(" AND station='APL%1'").arg(a));
    }
    QCOMPARE(vistas, del_diario);
    QCOMPARE(vistas, esperadas);
    QCOMPARE(texto(v.get(), "cifra_pilas_completas"), QStringLiteral("0"));
    QCOMPARE(texto(v.get(), "cifra_pilas_descargadas"), QStringLiteral("0"));
    // The table holds the period's events, every one of them.
    QCOMPARE(QString::number(v->findChild<QTableView*>(QStringLiteral("tablaEventos"))->model()->rowCount()),
             sql_numero(diario(), "SELECT count(*) FROM events" + franja));
}

// The night shift's eight hours: four tiles in its third (00:00), two in its fourth.
void TstProduccion::grafico()
{
    ahora_ms = kEpocaMs + 2 * kHoraMs;
    auto v = ventana();
    auto* g = v->findChild<ProduccionGrafico*>();
    QVERIFY(g);
    QCOMPARE(g->horas(), 8);
    const qreal esperado[8][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 1, 0, 1}, {1, 0, 1, 0}};
    for (int h = 0; h < 8; ++h)
        for (int c = 0; c < 4; ++c)
            QCOMPARE(g->valor(c, h), esperado[h][c]);
}

void TstProduccion::graficoEstados_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QStringList>("rotulos");  // the shifts on the category axis
    QTest::addColumn<QStringList>("leyenda");  // the states' names, then the OEE's
    const QStringList dia{"06:00–14:00", "14:00–22:00", "22:00–06:00"};
    const QStringList es{"Parada", "Reposo", "Producción", "Retenida", "Suspendida", "Fallo", "OEE"};
    const QStringList en{"Stopped", "Idle", "Execute", "Held", "Suspended", "Aborted", "OEE"};
    QTest::newRow("a day, Spanish") << "es" << "Día 2025-12-31" << dia << es;
    QTest::newRow("a day, English") << "en" << "Day 2025-12-31" << dia << en;
    QTest::newRow("the night, English") << "en" << "Shift 3: 2025-12-31 22:00 – 06:00" << QStringList{"22:00–06:00"} << en;
}

// The states' chart over the scripted night: a bar per shift, its hours in
// each state the report's own and the whole shift between them, the OEE's
// marker the report's factor in %, and a shift with no OEE left without one.
void TstProduccion::graficoEstados()
{
    QFETCH(QString, idioma);
    QFETCH(QString, periodo);
    QFETCH(QStringList, rotulos);
    QFETCH(QStringList, leyenda);
    auto v = ventana_del_dia(idioma, periodo);
    QVERIFY2(v, qPrintable(periodo));
    auto* g = v->findChild<ProduccionEstados*>();
    QVERIFY(g);
    // The report read apart, as ziral --report reads it.
    const turno& franja = v->periodos()[std::size_t(v->periodo_elegido())].periodo;
    informe r;
    QCOMPARE(informe_leer(diario().toStdString(), turnos{}, franja.inicio_ms, franja.fin_ms, r, INFORME_MAQUINA,
                          turnos_ajustes_oee(), ahora_ms),
             std::string());
    QCOMPARE(g->turnos(), int(r.turnos.size()));
    QCOMPARE(g->turnos(), int(rotulos.size()));
    bool en_marcha = false;
    for (int t = 0; t < g->turnos(); ++t) {
        QCOMPARE(g->rotulo(t), rotulos[t]);
        const informe_tiempos& esperado = r.turnos[std::size_t(t)].tiempos;
        qreal suma = 0;
        for (int e = 0; e < ESTADO_NUM; ++e) {
            QCOMPARE(g->horas(e, t), qreal(esperado.en_estado_ms[e]) / kHoraMs);
            suma += g->horas(e, t);
        }
        QCOMPARE(suma, 8.0);
        QCOMPARE(g->oee(t), esperado.oee < 0 ? -1.0 : esperado.oee * 100);
        en_marcha = en_marcha || g->horas(ESTADO_EJECUCION, t) > 0;
    }
    // The night ran, then starved after its last tile, and has an OEE; the day's
    // first shift, before the journal, is all stopped (off) and has none.
    const int noche = g->turnos() - 1;
    QString horas;
    for (int e = 0; e < ESTADO_NUM; ++e)
        horas += QString::number(g->horas(e, noche) * 3600) + QLatin1Char(' ');
    QVERIFY2(en_marcha && g->horas(ESTADO_EJECUCION, noche) > 0 && g->horas(ESTADO_SUSPENDIDA, noche) > 0, qPrintable(horas));
    QVERIFY(g->oee(noche) > 0);
    if (g->turnos() == 3) {
        QCOMPARE(g->horas(ESTADO_PARADA, 0), 8.0);
        QCOMPARE(g->oee(0), -1.0);
    }
    QStringList nombres;
    for (QLegendMarker* m : g->chart()->legend()->markers())
        nombres << m->label();
    QCOMPARE(nombres, leyenda);
    // The window's tab of the chart in the language too.
    auto* pestanas = v->findChild<QTabWidget*>(QStringLiteral("pestanasGraficos"));
    QVERIFY(pestanas);
    QCOMPARE(pestanas->tabText(1), idioma == "es" ? QStringLiteral("&Estados y OEE por turno")
                                                   : QStringLiteral("&States and OEE per shift"));
}

// A month's 93 shifts: every seventh named on the axis by date and hour, the
// rest blank, so that at most 14 names share it; shown again with the same
// shifts (as live), the bars and the OEE take the new figures in place.
void TstProduccion::graficoEstadosDeUnMes()
{
    ProduccionEstados g;
    std::vector<turno> franjas;
    turnos_entre(turnos{}, kEpocaMs + 6 * kHoraMs, kEpocaMs + (31 * 24 + 6) * kHoraMs, franjas);
    QCOMPARE(franjas.size(), std::size_t(93));
    std::vector<informe_turno> mes;
    for (const turno& f : franjas)
        mes.push_back({f, {}, {}});
    g.mostrar(mes);
    QCOMPARE(g.turnos(), 93);
    for (int t = 0; t < 93; ++t)
        QCOMPARE(g.rotulo(t).isEmpty(), t % 7 != 0);
    QCOMPARE(g.rotulo(0), QStringLiteral("01-01 06:00"));
    QCOMPARE(g.rotulo(7), QStringLiteral("01-03 14:00"));
    QCOMPARE(g.oee(5), -1.0);
    mes[5].tiempos.en_estado_ms[ESTADO_EJECUCION] = 6 * kHoraMs;
    mes[5].tiempos.en_estado_ms[ESTADO_FALLO] = 2 * kHoraMs;
    mes[5].tiempos.oee = 0.5;
    g.mostrar(mes);
    QCOMPARE(g.horas(ESTADO_EJECUCION, 5), 6.0);
    QCOMPARE(g.horas(ESTADO_FALLO, 5), 2.0);
    QCOMPARE(g.horas(ESTADO_EJECUCION, 4), 0.0);
    QCOMPARE(g.oee(5), 50.0);
    QCOMPARE(g.oee(4), -1.0);
    // The line: one marker, at the fifth shift's 50 %.
    QLineSeries* linea = nullptr;
    for (QAbstractSeries* serie : g.chart()->series())
        linea = linea ? linea : qobject_cast<QLineSeries*>(serie);
    QVERIFY(linea);
    QCOMPARE(linea->points(), (QList<QPointF>{QPointF(5, 50)}));
}

void TstProduccion::filtros_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("busqueda");
    QTest::addColumn<QString>("donde");  // the same rows in SQL
    QTest::newRow("all") << "" << "" << "1";
    QTest::newRow("one kind") << "input" << "" << "kind='input'";
    QTest::newRow("a kind with nothing") << "pile_full" << "" << "kind='pile_full'";
    QTest::newRow("searched, any case") << "" << "FC3" << "text LIKE '%fc3%'";
    QTest::newRow("kind and search") << "marcha" << "at 1.5" << "kind='marcha' AND text LIKE '%at 1.5%'";
    QTest::newRow("searched in the source") << "" << "program" << "source='program'";
}

void TstProduccion::filtros()
{
    QFETCH(QString, tipo);
    QFETCH(QString, busqueda);
    QFETCH(QString, donde);
    ahora_ms = kEpocaMs + 2 * kHoraMs;
    auto v = ventana();
    auto* tipos = v->findChild<QComboBox*>(QStringLiteral("cbTipo"));
    const int i = tipo.isEmpty() ? 0 : tipos->findData(tipo);
    QVERIFY(i >= 0);
    tipos->setCurrentIndex(i);
    QTest::keyClicks(v->findChild<QLineEdit*>(QStringLiteral("leBuscar")), busqueda);
    const QAbstractItemModel* m = v->findChild<QTableView*>(QStringLiteral("tablaEventos"))->model();
    // The journal's texts, in the glossary's words as the window shows them.
    QStringList esperadas;
    for (const QString& texto : filas(diario(), qPrintable("SELECT text FROM events WHERE " + donde + " ORDER BY id"))) {
        informe_evento e;
        e.texto = texto.toStdString();
        esperadas << glosario_evento(e, ProduccionEventos::TEXTO);
    }
    QStringList vistas;
    for (int r = 0; r < m->rowCount(); ++r)
        vistas << m->index(r, 4).data().toString();
    QCOMPARE(vistas, esperadas);
}

// The current shift is read again while the window shows, and only then:
// new rows join the table at its end.
void TstProduccion::en_directo()
{
    ahora_ms = kEpocaMs + 2 * kHoraMs;
    auto v = ventana();
    auto* reloj = v->findChild<QTimer*>(QStringLiteral("temporizadorProduccion"));
    QVERIFY(!reloj->isActive());
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.get()));
    QVERIFY(reloj->isActive());
    QCOMPARE(reloj->interval(), kProduccionRefrescoMs);
    const QAbstractItemModel* m = v->findChild<QTableView*>(QStringLiteral("tablaEventos"))->model();
    const int antes = m->rowCount();

    // On the virtual clock where the plan left it, the moment of its last rows.
    diario_usar_reloj_virtual(true);
    QCOMPARE(diario_abrir(diario().toStdString()), std::string());
    diario_anotar(DIARIO_STOP, diario_panel(), "stop", RESULTADO_ACEPTADO);
    QCOMPARE(diario_cerrar(), std::string());
    diario_usar_reloj_virtual(false);
    v->refrescar();
    // Its start and exit, and the stop between.
    QCOMPARE(m->rowCount(), antes + 3);
    QCOMPARE(m->index(antes + 1, 4).data().toString(), QStringLiteral("stop"));

    v->hide();
    QVERIFY(!reloj->isActive());
    v->show();
    QVERIFY(reloj->isActive());
    // The shift ends while the window shows: the list moves on, the shift
    // just ended joins it, the next one is the current.
    auto* lista = v->findChild<QComboBox*>(QStringLiteral("cbPeriodo"));
    ahora_ms = kEpocaMs + 6 * kHoraMs + 60 * 1000;
    v->refrescar();
    QCOMPARE(lista->itemText(0), QStringLiteral("Turno actual, en directo: 2026-01-01 06:00 – 14:00"));
    QCOMPARE(v->periodo_elegido(), 0);
    QCOMPARE(lista->currentText(), lista->itemText(0));
    QVERIFY(buscar_periodo(*v, QStringLiteral("Turno 3: 2025-12-31 22:00 – 06:00")) > 0);
    QCOMPARE(m->rowCount(), 0);
    QVERIFY(reloj->isActive());
    // A period over is not read again; one that is not over is.
    v->elegir_periodo(buscar_periodo(*v, QStringLiteral("Turno 3: 2025-12-31 22:00 – 06:00")));
    QVERIFY(!reloj->isActive());
    QCOMPARE(m->rowCount(), antes + 3);
    v->elegir_periodo(buscar_periodo(*v, QStringLiteral("Día 2026-01-01")));
    QVERIFY(reloj->isActive());
}

void TstProduccion::csv()
{
    ahora_ms = kEpocaMs + 33 * kHoraMs;
    auto v = ventana();
    v->elegir_periodo(buscar_periodo(*v, QStringLiteral("Día 2025-12-31")));
    const QString ruta = carpeta.filePath(QStringLiteral("dia.csv"));
    QCOMPARE(v->exportar_csv(ruta), QString());
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header and the day's three shifts; the night's figures in the third.
    QCOMPARE(lineas.size(), 4);
    QVERIFY2(lineas[0].startsWith(QStringLiteral("shift_start,shift_end,num_PRIMERA")), qPrintable(lineas[0]));
    // The columns a script reads by position, where they were.
    QCOMPARE(lineas[3].split(QLatin1Char(',')).mid(2, 12),
             (QStringList{"3", "1", "1", "1", "5", "3", "0", "1", "0", "1", "0", "0"}));
    QCOMPARE(lineas[1].split(QLatin1Char(',')).mid(2, 12), QStringList(12, QStringLiteral("0")));
}

void TstProduccion::csv_fallido_data()
{
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<bool>("limitado");  // file size limited to a few bytes
    QTest::addColumn<QString>("porque");
    QTest::newRow("no such folder") << "no-hay/dia.csv" << false << "No such file or directory";
    QTest::newRow("no room for it") << "viejo.csv" << true << "File too large";
}

void TstProduccion::csv_fallido()
{
    QFETCH(QString, fichero);
    QFETCH(bool, limitado);
    QFETCH(QString, porque);
    ahora_ms = kEpocaMs + 2 * kHoraMs;
    auto v = ventana();
    const QString ruta = carpeta.filePath(fichero);
    const QByteArray viejo("lo que había\n");
    if (QFileInfo(ruta).absoluteDir().exists()) {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(viejo);
    }
    const QDir lugar(QFileInfo(ruta).absolutePath());
    const QStringList habia = lugar.entryList(QDir::Files | QDir::Hidden);
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    if (limitado) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit poco = antes;
        poco.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &poco), 0);
    }
    const QString error = v->exportar_csv(ruta);
    setrlimit(RLIMIT_FSIZE, &antes);
    QVERIFY2(error.contains(ruta) && error.contains(porque), qPrintable(error));
    if (QFileInfo::exists(ruta)) {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), viejo);
    }
    // Nothing left beside it.
    QCOMPARE(lugar.entryList(QDir::Files | QDir::Hidden), habia);
}

void TstProduccion::pdf_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<bool>("impresora");  // Print, to a printer that writes PDF
    // The first page, the down-time table's, and the night's events that do
    // not fit under its figures: a third.
    QTest::addColumn<int>("paginas");
    QTest::newRow("the live shift, Spanish") << "es" << "Turno actual, en directo: 2026-01-02 06:00 – 14:00" << false << 2;
    QTest::newRow("a day, English") << "en" << "Day 2025-12-31" << false << 3;
    QTest::newRow("the night, English") << "en" << "Shift 3: 2025-12-31 22:00 – 06:00" << false << 3;
    QTest::newRow("the night, printed") << "es" << "Turno 3: 2025-12-31 22:00 – 06:00" << true << 3;
}

void TstProduccion::pdf()
{
    QFETCH(QString, idioma);
    QFETCH(QString, periodo);
    QFETCH(bool, impresora);
    auto v = ventana_del_dia(idioma, periodo);
    QVERIFY2(v, qPrintable(periodo));
    const QString ruta = carpeta.filePath(QStringLiteral("informe.pdf"));
    QFile::remove(ruta);
    if (impresora) {
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(ruta);
        QCOMPARE(v->imprimir_en(p), QString());
    } else {
        QCOMPARE(v->guardar_pdf(ruta), QString());
    }
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    QFETCH(int, paginas);
    QCOMPARE(paginas_pdf(pdf), paginas);
}

void TstProduccion::idiomas_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QStringList>("textos");  // title, first period, CSV button, a stacker, kind "all"
    QTest::newRow("es") << "es"
                        << QStringList{"Producción", "Turno actual, en directo: 2025-12-31 22:00 – 06:00",
                                       "Exportar &CSV…", "Apilador 1:", "Todos"};
    QTest::newRow("en") << "en"
                        << QStringList{"Production", "Current shift, live: 2025-12-31 22:00 – 06:00",
                                       "Export &CSV…", "Stacker 1:", "All"};
}

void TstProduccion::idiomas()
{
    QFETCH(QString, idioma);
    QFETCH(QStringList, textos);
    QVERIFY(idioma_instalar(idioma == "es" ? QString() : idioma));
    ahora_ms = kEpocaMs + 2 * kHoraMs;
    auto v = ventana();
    QLabel* apl1 = v->findChild<QLabel*>(QStringLiteral("cifra_num_APL1"));
    QLabel* rotulo = nullptr;
    for (QLabel* l : v->findChildren<QLabel*>())
        if (l->buddy() == apl1)
            rotulo = l;
    QVERIFY(rotulo);
    QCOMPARE((QStringList{v->windowTitle(), v->findChild<QComboBox*>(QStringLiteral("cbPeriodo"))->itemText(0),
                          v->findChild<QPushButton*>(QStringLiteral("btExportarCsv"))->text(), rotulo->text(),
                          v->findChild<QComboBox*>(QStringLiteral("cbTipo"))->itemText(0)}),
             textos);
}

void TstProduccion::sin_diario_data()
{
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<QString>("frase");
    QTest::newRow("none open") << ""
                               << "Este programa no tiene diario abierto, así que no hay producción que mostrar.";
    QTest::newRow("not there") << "no-hay.sqlite" << "Sin datos de producción: ";
    QTest::newRow("not a journal") << "otra-cosa.sqlite" << "Sin datos de producción: ";
}

void TstProduccion::sin_diario()
{
    QFETCH(QString, fichero);
    QFETCH(QString, frase);
    const QString ruta = fichero.isEmpty() ? QString() : carpeta.filePath(fichero);
    if (fichero.startsWith(QLatin1String("otra"))) {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no soy un diario\n");
    }
    VentanaProduccion v(ruta, turnos{}, nullptr, [] { return ahora_ms; });
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    const QString estado = texto(&v, "lbEstado");
    QVERIFY2(estado.startsWith(frase) && estado == v.aviso(), qPrintable(estado));
    if (!ruta.isEmpty())
        QVERIFY2(estado.contains(ruta), qPrintable(estado));
    // One sentence, and the window goes on: periods offered, nothing to export.
    QCOMPARE(estado.count(QLatin1String(". ")), 0);
    QVERIFY(!v.periodos().empty());
    QCOMPARE(texto(&v, "cifra_num_TOTAL"), QStringLiteral("0"));
    for (const char* b : {"btExportarCsv", "btGuardarPdf", "btImprimir"})
        QVERIFY(!v.findChild<QPushButton*>(QString::fromLatin1(b))->isEnabled());
    QVERIFY(v.findChild<QPushButton*>(QStringLiteral("btCerrar"))->isEnabled());
    QCOMPARE(v.exportar_csv(carpeta.filePath(QStringLiteral("nada.csv"))), v.aviso());
    QVERIFY(!QFile::exists(carpeta.filePath(QStringLiteral("nada.csv"))));
    if (fichero.startsWith(QLatin1String("otra")))
        QFile::remove(ruta);
}

// Nothing of the window, its chart included, is made before its action
// fires; then its key opens it, not modal, once.
void TstProduccion::desde_la_ventana_principal()
{
    ventanas_crear();
    QAction* accion = principal->findChild<QAction*>(QStringLiteral("actionIconProduccion"));
    QVERIFY(accion);
    QCOMPARE(accion->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    QWidget* boton = principal->findChild<QToolBar*>(QStringLiteral("toolBar"))->widgetForAction(accion);
    QVERIFY(boton);
    QCOMPARE(boton->accessibleName(), QStringLiteral("Producción"));
    QVERIFY(principal->findChildren<VentanaProduccion*>().isEmpty());
    QVERIFY(principal->findChildren<QChartView*>().isEmpty());

    QApplication::setActiveWindow(principal);
    QVERIFY(QTest::qWaitForWindowActive(principal));
    ventanas_atajo("actionIconProduccion");
    QList<VentanaProduccion*> abiertas = principal->findChildren<VentanaProduccion*>();
    QCOMPARE(abiertas.size(), 1);
    VentanaProduccion* v = abiertas.first();
    QVERIFY(v->isVisible());
    QVERIFY(!v->isModal());
    // The fixture opens no journal: the window says so.
    QVERIFY(!v->aviso().isEmpty());
    v->close();
    ventanas_accion("actionIconProduccion");
    QCOMPARE(principal->findChildren<VentanaProduccion*>(), abiertas);
    QVERIFY(v->isVisible());

    // The status bar's last field: the machine's state by its PackML name,
    // in words in its tooltip.
    auto* maquina = principal->findChild<QLabel*>(QStringLiteral("estadoMaquina"));
    QVERIFY(maquina);
    ventanas_parar_timers();
    ventanas_scan();
    QCOMPARE(maquina->text(), QStringLiteral("Stopped"));
    QCOMPARE(maquina->toolTip(), QStringLiteral("Máquina parada (PackML Stopped)"));
    ventanas_accion("actionIconStart");
    ventanas_scan();
    QCOMPARE(maquina->text(), QStringLiteral("Idle"));
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    ventanas_scan();
    QCOMPARE(maquina->text(), QStringLiteral("Execute"));
    datos_almacenar_paro(PARO_ON);
    ventanas_scan();
    QCOMPARE(maquina->text(), QStringLiteral("Held"));
    QCOMPARE(maquina->toolTip(), QStringLiteral("Máquina retenida por PARO (PackML Held)"));
    ventanas_destruir();
}

QTEST_MAIN(TstProduccion)
#include "tst_produccion.moc"
