#include <QtTest>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <sqlite3.h>

#include "contadores.h"
#include "diario.h"
#include "escaneo.h"
#include "escenario.h"
#include "informe.h"
#include "reglas.h"

// The production report read back from the journal of scripted runs: its
// figures are the run's own counts, its CSV is exact, and a file that is not
// a journal it can read is its one sentence, changing nothing.

namespace {

constexpr long long kEpocaMs = static_cast<long long>(ESCANEO_EPOCA_VIRTUAL) * 1000;
constexpr long long kHoraMs = 3600000;

void fijar_zona(const char* zona)
{
    qputenv("TZ", zona);
    tzset();
}

void ejecutar_sql(const QString& fichero, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(fichero.toLocal8Bit().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The whole informe_cifras as one line, so that a difference shows whole.
QString cifras(const informe_cifras& c)
{
    QStringList r;
    for (const long long v : c.num_APL)
        r << QString::number(v);
    for (const long long v : {c.num_DESCARTE, c.num_PRIMERA, c.num_SEGUNDA, c.num_TERCERA,
                              c.num_TOTAL, c.pilas_completas, c.pilas_descargadas})
        r << QString::number(v);
    return r.join(QLatin1Char(' '));
}

QString cuentas_de_la_ejecucion(long long pilas_llenas, long long descargadas)
{
    const contadores_tomas& c = contadores();
    QStringList r;
    for (const int v : {c.num_APL1, c.num_APL2, c.num_APL3, c.num_APL4, c.num_APL5, c.num_APL6,
                        c.num_DESCARTE, c.num_PRIMERA, c.num_SEGUNDA, c.num_TERCERA, c.num_TOTAL})
        r << QString::number(v);
    r << QString::number(pilas_llenas) << QString::number(descargadas);
    return r.join(QLatin1Char(' '));
}

} // namespace

class TstInforme : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void cuentas_data();
    void cuentas();
    void horas();
    void csv_data();
    void csv();
    void eventos();
    void extremos();
    void errores_data();
    void errores();
    void lecturaSinCrear();
    void juntoAUnEscritor();

  private:
    // A journal of the plan's headless run, as ziral-escenario --journal writes it.
    void ejecutar(const QString& plan);
    QString fichero() const { return carpeta.filePath(QStringLiteral("diario.sqlite")); }
    QTemporaryDir carpeta;
};

void TstInforme::init()
{
    QVERIFY(carpeta.isValid());
    fijar_zona("UTC");
}

void TstInforme::cleanup()
{
    for (const char* resto : {"", "-wal", "-shm"})
        QFile::remove(fichero() + QLatin1String(resto));
}

void TstInforme::ejecutar(const QString& plan)
{
    std::ifstream entrada(plan.toStdString());
    QVERIFY2(entrada, qPrintable(plan));
    escenario_programa programa;
    std::vector<std::string> errores;
    QVERIFY(escenario_analizar(plan.toStdString(), entrada, programa, errores));
    escenario_arranque_en_frio();
    diario_usar_reloj_virtual(true);
    QCOMPARE(diario_abrir(fichero().toStdString(), 400, "ziral-escenario"), std::string());
    std::ostringstream salida;
    QCOMPARE(escenario_ejecutar(programa, salida, false, {}), 0);
    QCOMPARE(diario_cerrar(), std::string());
    diario_usar_reloj_virtual(false);
}

void TstInforme::cuentas_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("llenas");
    QTest::addColumn<int>("descargadas");
    QTest::newRow("each grade and the discard")
        << ZIRAL_FUENTES "/tests/informe_turno.esc" << 0 << 0;
    QTest::newRow("a full pile") << ZIRAL_FUENTES "/examples/pila_llena.esc" << 1 << 1;
    QTest::newRow("stackers 1 and 2")
        << ZIRAL_FUENTES "/examples/pareja_apiladores_1_2.esc" << 1 << 1;
    QTest::newRow("a discard") << ZIRAL_FUENTES "/examples/descarte.esc" << 0 << 0;
    QTest::newRow("a push during paro")
        << ZIRAL_FUENTES "/examples/paro_durante_empuje.esc" << 0 << 0;
}

// The report of the run's day equals the counts the run ended with, in total
// and in its one shift.
void TstInforme::cuentas()
{
    QFETCH(QString, plan);
    QFETCH(int, llenas);
    QFETCH(int, descargadas);
    ejecutar(plan);
    const QString esperado = cuentas_de_la_ejecucion(llenas, descargadas);
    informe r;
    QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, kEpocaMs - 2 * kHoraMs,
                          kEpocaMs + 22 * kHoraMs, r),
             std::string());
    QCOMPARE(cifras(r.total), esperado);
    QCOMPARE(static_cast<int>(r.turnos.size()), 3);
    QCOMPARE(cifras(r.turnos[0].cifras), esperado);
    QCOMPARE(cifras(r.turnos[1].cifras), cifras(informe_cifras{}));
    QCOMPARE(cifras(r.turnos[2].cifras), cifras(informe_cifras{}));
}

// Tiles per hour by the grade drawn, every hour of the period, empty ones too.
void TstInforme::horas()
{
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    informe r;
    // From 22:30 the day before: its first hour is 22:00's.
    QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, kEpocaMs - 90 * 60000,
                          kEpocaMs + 3 * kHoraMs, r),
             std::string());
    QCOMPARE(static_cast<int>(r.horas.size()), 5);
    for (int h = 0; h < 5; ++h) {
        QCOMPARE(r.horas[h].inicio_ms, kEpocaMs + (h - 2) * kHoraMs);
        const long long una = h == 2 ? 1 : 0;
        for (const long long v : r.horas[h].por_calidad)
            QCOMPARE(v, una);
    }
}

void TstInforme::csv_data()
{
    QTest::addColumn<QString>("zona");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<long long>("desde");
    QTest::addColumn<long long>("hasta");
    QTest::addColumn<QString>("csv");
    const QString cabecera =
        "shift_start,shift_end,num_PRIMERA,num_SEGUNDA,num_TERCERA,num_DESCARTE,num_TOTAL,"
        "num_APL1,num_APL2,num_APL3,num_APL4,num_APL5,num_APL6,piles_unloaded\n";
    const QString turno = ZIRAL_FUENTES "/tests/informe_turno.esc";
    QTest::newRow("a scripted shift, UTC")
        << "UTC" << turno << "06:00,14:00,22:00" << kEpocaMs << kEpocaMs + 6 * kHoraMs
        << cabecera +
               "2025-12-31T22:00:00+00:00,2026-01-01T06:00:00+00:00,1,1,1,1,3,1,0,1,0,1,0,0\n";
    QTest::newRow("a scripted shift and two empty ones, Madrid")
        << "Europe/Madrid" << turno << "06:00,14:00,22:00" << kEpocaMs - kHoraMs
        << kEpocaMs + 21 * kHoraMs
        << cabecera +
               "2025-12-31T22:00:00+01:00,2026-01-01T06:00:00+01:00,1,1,1,1,3,1,0,1,0,1,0,0\n"
               "2026-01-01T06:00:00+01:00,2026-01-01T14:00:00+01:00,0,0,0,0,0,0,0,0,0,0,0,0\n"
               "2026-01-01T14:00:00+01:00,2026-01-01T22:00:00+01:00,0,0,0,0,0,0,0,0,0,0,0,0\n";
    QTest::newRow("a shift from midnight holds the run")
        << "UTC" << ZIRAL_FUENTES "/examples/pila_llena.esc"
        << "00:00,12:00" << kEpocaMs << kEpocaMs + kHoraMs
        << cabecera +
               "2026-01-01T00:00:00+00:00,2026-01-01T12:00:00+00:00,11,0,0,0,11,11,0,0,0,0,0,1\n";
    QTest::newRow("the run after the period: zeros")
        << "UTC" << turno << "00:00" << kEpocaMs - 24 * kHoraMs << kEpocaMs
        << cabecera +
               "2025-12-31T00:00:00+00:00,2026-01-01T00:00:00+00:00,0,0,0,0,0,0,0,0,0,0,0,0\n";
    QTest::newRow("an empty period: the header alone")
        << "UTC" << turno << "06:00,14:00,22:00" << kEpocaMs << kEpocaMs << cabecera;
}

void TstInforme::csv()
{
    QFETCH(QString, zona);
    QFETCH(QString, plan);
    QFETCH(QString, inicios);
    QFETCH(long long, desde);
    QFETCH(long long, hasta);
    QFETCH(QString, csv);
    ejecutar(plan);
    fijar_zona(zona.toLatin1().constData());
    turnos t;
    QCOMPARE(turnos_leer(inicios.toStdString(), t), std::string());
    informe r;
    QCOMPARE(informe_leer(fichero().toStdString(), t, desde, hasta, r), std::string());
    QCOMPARE(QString::fromStdString(informe_csv(r)), csv);
}

void TstInforme::eventos()
{
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    const std::string f = fichero().toStdString();
    std::vector<informe_evento> todos, calidades, ultimos;
    QCOMPARE(informe_eventos(f, kEpocaMs, kEpocaMs + kHoraMs, todos), std::string());
    QCOMPARE(informe_eventos(f, kEpocaMs, kEpocaMs + kHoraMs, calidades, "grade"), std::string());
    QCOMPARE(informe_eventos(f, kEpocaMs, kEpocaMs + kHoraMs, ultimos, "", 2), std::string());
    // program_start, start, paro, marcha, 4 grades, 28 inputs, program_exit.
    QCOMPARE(static_cast<int>(todos.size()), 37);
    QCOMPARE(todos.front().tipo, std::string("program_start"));
    QCOMPARE(todos.front().utc_ms, kEpocaMs);
    QCOMPARE(todos[1].tipo, std::string("start"));
    QCOMPARE(todos[1].resultado, std::string("accepted"));
    QCOMPARE(todos[1].origen, std::string("scenario"));
    QCOMPARE(todos[1].linea, 3LL);
    QCOMPARE(todos[1].texto, std::string("at 0.0 start"));
    QCOMPARE(todos.back().tipo, std::string("program_exit"));
    for (std::size_t i = 1; i < todos.size(); ++i)
        QVERIFY(todos[i - 1].utc_ms <= todos[i].utc_ms);
    QCOMPARE(static_cast<int>(calidades.size()), 4);
    QCOMPARE(calidades[3].texto, std::string("at 14.0 grade DESCARTE"));
    QCOMPARE(calidades[3].utc_ms, kEpocaMs + 14000);
    QCOMPARE(static_cast<int>(ultimos.size()), 2);
    QCOMPARE(ultimos[0].texto, todos[35].texto);
    QCOMPARE(ultimos[1].tipo, std::string("program_exit"));
    std::vector<informe_evento> primeros;
    long long total = -1;
    QCOMPARE(informe_eventos_primeros(f, kEpocaMs, kEpocaMs + kHoraMs, 3, primeros, total),
             std::string());
    QCOMPARE(total, 37LL);
    QCOMPARE(static_cast<int>(primeros.size()), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(primeros[i].texto, todos[i].texto);
    QCOMPARE(
        informe_eventos_primeros(f, kEpocaMs + 14000, kEpocaMs + kHoraMs, 1000, primeros, total),
        std::string());
    QCOMPARE(total, 6LL); // the discard's grade, its four inputs, the exit
    QCOMPARE(static_cast<int>(primeros.size()), 6);
    QCOMPARE(primeros[0].texto, std::string("at 14.0 grade DESCARTE"));
    std::vector<informe_evento> nada;
    QCOMPARE(informe_eventos(f, kEpocaMs + kHoraMs, kEpocaMs + 2 * kHoraMs, nada), std::string());
    QVERIFY(nada.empty());
}

void TstInforme::extremos()
{
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    long long primero = -1, ultimo = -1;
    QCOMPARE(informe_extremos(fichero().toStdString(), primero, ultimo), std::string());
    QCOMPARE(primero, kEpocaMs);
    QCOMPARE(ultimo, kEpocaMs + 17100); // program_exit, after the last scan
    ejecutar_sql(fichero(), "DELETE FROM events; DELETE FROM tiles;");
    QCOMPARE(informe_extremos(fichero().toStdString(), primero, ultimo), std::string());
    QCOMPARE(primero, 0LL);
    QCOMPARE(ultimo, 0LL);
}

enum Journal { FALTA, TEXTO, OTRO_PROGRAMA, ESQUEMA_POSTERIOR, CARPETA };

void TstInforme::errores_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("frase");
    QTest::newRow("missing") << int(FALTA)
                             << "F: the journal cannot be read: No such file or directory";
    QTest::newRow("not SQLite") << int(TEXTO) << "F: it is not a ziral journal";
    QTest::newRow("another program's SQLite")
        << int(OTRO_PROGRAMA) << "F: it is not a ziral journal";
    QTest::newRow("a later schema")
        << int(ESQUEMA_POSTERIOR)
        << "F: it was written by a later ziral (journal schema 2; this one reads schema 1)";
    QTest::newRow("a folder") << int(CARPETA)
                              << "F: the journal cannot be read: it is not a regular file";
}

// Each reader says the same sentence and leaves what it was given alone.
void TstInforme::errores()
{
    QFETCH(int, caso);
    QFETCH(QString, frase);
    const QString f = fichero();
    switch (caso) {
    case FALTA:
        break;
    case TEXTO: {
        QFile texto(f);
        QVERIFY(texto.open(QIODevice::WriteOnly));
        texto.write("shift_start,shift_end\n2026-01-01T06:00:00+00:00,2026-01-01T14:00:00+00:00\n");
        break;
    }
    case OTRO_PROGRAMA:
        ejecutar_sql(f, "CREATE TABLE events(utc_ms INTEGER); CREATE TABLE tiles(utc_ms INTEGER);");
        break;
    case ESQUEMA_POSTERIOR:
        ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
        ejecutar_sql(f, "PRAGMA user_version=2");
        break;
    case CARPETA:
        QVERIFY(QDir().mkpath(f));
        break;
    }
    const std::string esperado = frase.replace(QLatin1String("F:"), f + ':').toStdString();
    informe r;
    r.desde_ms = 7;
    QCOMPARE(informe_leer(f.toStdString(), turnos{}, kEpocaMs, kEpocaMs + kHoraMs, r), esperado);
    QCOMPARE(r.desde_ms, 7LL);
    QVERIFY(r.turnos.empty());
    std::vector<informe_evento> e(1);
    QCOMPARE(informe_eventos(f.toStdString(), kEpocaMs, kEpocaMs + kHoraMs, e), esperado);
    QCOMPARE(static_cast<int>(e.size()), 1);
    long long primero = 3, ultimo = 4;
    QCOMPARE(informe_extremos(f.toStdString(), primero, ultimo), esperado);
    QCOMPARE(primero, 3LL);
    QCOMPARE(ultimo, 4LL);
    QCOMPARE(QFileInfo::exists(f), caso != FALTA);
    if (caso == CARPETA)
        QVERIFY(QDir(f).removeRecursively());
}

// Reading changes nothing on the disk: no file is made beside the journal,
// and the journal's bytes are as they were.
void TstInforme::lecturaSinCrear()
{
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    const QStringList antes = QDir(carpeta.path()).entryList(QDir::Files, QDir::Name);
    QFile f(fichero());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    informe r;
    QCOMPARE(informe_leer(fichero().toStdString(), turnos{}, kEpocaMs, kEpocaMs + kHoraMs, r),
             std::string());
    QCOMPARE(r.total.num_TOTAL, 3LL);
    QCOMPARE(QDir(carpeta.path()).entryList(QDir::Files, QDir::Name), antes);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

// A journal that a writer holds is read through the writer's log: what it
// committed and has not yet moved into the file is in the report.
void TstInforme::juntoAUnEscritor()
{
    ejecutar(ZIRAL_FUENTES "/tests/informe_turno.esc");
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(fichero().toLocal8Bit().constData(), &db), SQLITE_OK);
    const QByteArray sql = "PRAGMA journal_mode=WAL; INSERT INTO tiles(utc_ms,offset_min,grade,"
                           "station,pile) VALUES(" +
                           QByteArray::number(kEpocaMs + 20000) + ",0,'SEGUNDA','APL4',1)";
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(QFile::exists(fichero() + "-wal"));
    informe r;
    const std::string error =
        informe_leer(fichero().toStdString(), turnos{}, kEpocaMs, kEpocaMs + kHoraMs, r);
    sqlite3_close(db);
    QCOMPARE(error, std::string());
    QCOMPARE(r.total.num_APL[3], 1LL);
    QCOMPARE(r.total.num_SEGUNDA, 2LL);
    QCOMPARE(r.total.num_TOTAL, 4LL);
}

QTEST_APPLESS_MAIN(TstInforme)
#include "tst_informe.moc"
