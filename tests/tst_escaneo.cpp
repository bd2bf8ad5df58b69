#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include "almacen.h"
#include "cadencia.h"
#include "datos.h"
#include "escaneo.h"
#include "regulacion.h"

// The store read and written by cell number, and the scan of the core: its
// count, its clocks, its cadence and the quality inspection.

// The wall clock of this process, shifted by hand: every reading of the
// calendar (time, gettimeofday, clock_gettime on a real-time clock) goes
// through here, so a stage that read the calendar would follow the shift.
namespace
{
std::atomic<long long> pared_desplazada_s{0};
}

extern "C" int clock_gettime(clockid_t reloj, struct timespec* t) noexcept
{
    const long r = syscall(SYS_clock_gettime, reloj, t);
    if (r == 0 && (reloj == CLOCK_REALTIME || reloj == CLOCK_REALTIME_COARSE))
        t->tv_sec += static_cast<time_t>(pared_desplazada_s.load());
    return static_cast<int>(r);
}

extern "C" time_t time(time_t* t) noexcept
{
    timespec ahora{};
    clock_gettime(CLOCK_REALTIME, &ahora);
    if (t)
        *t = ahora.tv_sec;
    return ahora.tv_sec;
}

extern "C" int gettimeofday(struct timeval* tv, void*) noexcept
{
    timespec ahora{};
    const int r = clock_gettime(CLOCK_REALTIME, &ahora);
    tv->tv_sec = ahora.tv_sec;
    tv->tv_usec = static_cast<suseconds_t>(ahora.tv_nsec / 1000);
    return r;
}

class TstEscaneo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void celdaPorNumero_data();
    void celdaPorNumero();
    void nombresDeValores_data();
    void nombresDeValores();

    void relojVirtualCuentaEscaneos();
    void etapaTemporizadaEnVirtual_data();
    void etapaTemporizadaEnVirtual();
    void cambioDeRelojConservaElSegundo();
    void empujeConLaParedMovida_data();
    void empujeConLaParedMovida();

    void cadencia_data();
    void cadencia();
    void cadenciaMediaExacta_data();
    void cadenciaMediaExacta();
    void cadenciaPeriodosMalos();
    void cadenciaInformeCadaMinuto();

    void inspeccion_data();
    void inspeccion();
    void sorteoPropio();
};

namespace
{

// Line running in E1, every other chart waiting in its initial stage.
void linea_en_marcha()
{
    datos_almacenar_paro(PARO_OFF);
    datos_almacenar_marcha(MARCHA_ON);
    escaneo_ejecutar();
}

} // namespace

void TstEscaneo::init()
{
    for (const Celda& c : celdas_almacen)
        c.escribir(0);
    datos_inicializar();
    regulacion_iniciar();
    escaneo_reiniciar_virtual();
}

void TstEscaneo::cleanupTestCase()
{
    pared_desplazada_s = 0;
    escaneo_fijar_monotono(nullptr);
    escaneo_usar_calendario();
    regulacion_fijar_reloj(nullptr);
}

void TstEscaneo::celdaPorNumero_data()
{
    QTest::addColumn<int>("indice");
    for (int i = 0; i < int(std::size(celdas_almacen)); ++i)
        QTest::newRow(celdas_almacen[i].nombre) << i;
}

// Every cell of the table is the store's own cell of that name: what one
// side writes, the other reads, and no other cell changes.
void TstEscaneo::celdaPorNumero()
{
    QFETCH(int, indice);
    const Celda& c = celdas_almacen[indice];
    const int celda = datos_buscar_celda(c.nombre);
    QVERIFY(celda >= 0);
    QCOMPARE(QString(datos_celdas[celda].nombre), QString(c.nombre));

    const int valor = datos_celdas[celda].num_valores == 4 ? 3 : (datos_es_binaria(celda) ? 1 : 7);
    c.escribir(0);
    const std::vector<int> antes = foto_almacen();
    datos_almacenar(celda, valor);
    QCOMPARE(c.leer(), valor);
    std::vector<int> despues = foto_almacen();
    despues[size_t(indice)] = 0;
    QVERIFY(despues == antes);

    c.escribir(valor);
    QCOMPARE(datos_consultar(celda), valor);
}

void TstEscaneo::nombresDeValores_data()
{
    QTest::addColumn<QString>("celda");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("valor");

    QTest::newRow("ON is 0") << "fc17" << "FC17_ON" << 0;
    QTest::newRow("OFF is 1") << "motor2" << "M2_OFF" << 1;
    QTest::newRow("AUTO") << "modo" << "AUTO" << 0;
    QTest::newRow("MANU") << "modo" << "MANU" << 1;
    QTest::newRow("discard grade") << "calidad" << "DESCARTE" << 3;
    QTest::newRow("second grade") << "calidad" << "CALIDAD_2" << 1;
    QTest::newRow("another signal's name") << "fc1" << "FC2_ON" << -1;
    QTest::newRow("a counter has none") << "cnt1" << "CALIDAD_1" << -1;
}

void TstEscaneo::nombresDeValores()
{
    QFETCH(QString, celda);
    QFETCH(QString, nombre);
    QFETCH(int, valor);
    const int c = datos_buscar_celda(celda.toLatin1().constData());
    QVERIFY(c >= 0);
    QCOMPARE(datos_buscar_valor(c, nombre.toLatin1().constData()), valor);
    if (valor >= 0)
        QCOMPARE(QString(datos_nombre_valor(c, valor)), nombre);
}

// At scan k the virtual clock reads its epoch plus k / 10 seconds.
void TstEscaneo::relojVirtualCuentaEscaneos()
{
    QCOMPARE(escaneo_actual(), -1LL);
    for (long long k = 0; k < 35; ++k) {
        escaneo_ejecutar();
        QCOMPARE(escaneo_actual(), k);
        QCOMPARE(escaneo_total(), k + 1);
        QCOMPARE(escaneo_ahora(), ESCANEO_EPOCA_VIRTUAL + time_t(k / 10));
    }
    QCOMPARE(datos_buscar_celda("no_existe"), -1);
}

void TstEscaneo::etapaTemporizadaEnVirtual_data()
{
    QTest::addColumn<int>("entrada");
    QTest::addColumn<int>("salida");
    QTest::newRow("entered at a second's start") << 10 << 20;
    QTest::newRow("entered just before the boundary") << 19 << 20;
    QTest::newRow("entered in the middle") << 14 << 20;
}

// A timed stage is left at the first scan of the next second of the virtual
// clock, however fast the scans run.
void TstEscaneo::etapaTemporizadaEnVirtual()
{
    QFETCH(int, entrada);
    QFETCH(int, salida);
    linea_en_marcha();
    while (escaneo_total() < entrada)
        escaneo_ejecutar();
    datos_almacenar_calidad(CALIDAD_1);
    datos_almacenar_fc1(FC1_ON);
    escaneo_regulacion();
    QCOMPARE(escaneo_actual(), (long long)entrada);
    QCOMPARE(datos_consultar_etapa_APL1(), 11);
    datos_almacenar_fc1(FC1_OFF);
    while (datos_consultar_etapa_APL1() == 11)
        escaneo_regulacion();
    QCOMPARE(escaneo_actual(), (long long)salida);
    QCOMPARE(datos_consultar_ext1(), EXT1_OFF);
}

// Either switch of clock reads on from the second shown: a stage stamped on
// one clock is neither cut short nor held on the other.
void TstEscaneo::cambioDeRelojConservaElSegundo()
{
    for (int k = 0; k < 25; ++k)
        escaneo_ejecutar();
    const time_t virtual_ahora = escaneo_ahora();
    QCOMPARE(virtual_ahora, ESCANEO_EPOCA_VIRTUAL + 2);

    escaneo_usar_calendario();
    QVERIFY(!escaneo_reloj_virtual());
    const time_t calendario = escaneo_ahora();
    QVERIFY(calendario >= virtual_ahora && calendario <= virtual_ahora + 5);

    escaneo_usar_virtual();
    QVERIFY(escaneo_reloj_virtual());
    const time_t de_nuevo = escaneo_ahora();
    QVERIFY(de_nuevo >= calendario && de_nuevo <= calendario + 5);
    // The second shown at the switch lasts ten scans from there.
    for (int k = 0; k < 10; ++k) {
        escaneo_ejecutar();
        QCOMPARE(escaneo_ahora(), de_nuevo);
    }
    escaneo_ejecutar();
    QCOMPARE(escaneo_ahora(), de_nuevo + 1);
}

namespace
{
std::int64_t monotono_falso_ns;
std::int64_t monotono_falso() { return monotono_falso_ns; }
constexpr std::int64_t kSegundoNs = 1000000000;
} // namespace

void TstEscaneo::empujeConLaParedMovida_data()
{
    QTest::addColumn<long long>("salto");
    QTest::newRow("wall clock left alone") << 0LL;
    QTest::newRow("set back an hour mid-push") << -3600LL;
    QTest::newRow("set forward a day mid-push") << 86400LL;
    QTest::newRow("set back a year mid-push") << -365LL * 86400;
}

// On the real-time clock a push lasts its second of the monotonic clock,
// whatever the wall clock does meanwhile: set back it does not hold the
// stacker, set forward it does not cut the push short. Scans a tenth of a
// second apart on a monotonic clock the test moves.
void TstEscaneo::empujeConLaParedMovida()
{
    QFETCH(long long, salto);
    pared_desplazada_s = 0;
    monotono_falso_ns = 7200 * kSegundoNs + 30000000;
    escaneo_fijar_monotono(monotono_falso);
    escaneo_usar_calendario();
    QVERIFY(!escaneo_reloj_virtual());
    auto escanear = [] {
        monotono_falso_ns += kSegundoNs / 10;
        escaneo_regulacion();
    };

    linea_en_marcha();
    for (int k = 0; k < 4; ++k)
        escanear();
    datos_almacenar_calidad(CALIDAD_1);
    datos_almacenar_fc1(FC1_ON);
    escanear();
    QCOMPARE(datos_consultar_etapa_APL1(), 11);
    QCOMPARE(datos_consultar_ext1(), EXT1_ON);
    const std::int64_t entrada_s = monotono_falso_ns / kSegundoNs;
    datos_almacenar_fc1(FC1_OFF);
    escanear();
    escanear();
    pared_desplazada_s = salto;
    QCOMPARE(static_cast<long long>(time(nullptr) - std::time_t(salto)) / 10,
             static_cast<long long>(QDateTime::currentSecsSinceEpoch() - salto) / 10);
    int escaneos = 2;
    while (datos_consultar_etapa_APL1() == 11 && escaneos < 100) {
        escanear();
        ++escaneos;
    }
    // Left at the first scan of the next monotonic second, not before.
    QCOMPARE(monotono_falso_ns / kSegundoNs, entrada_s + 1);
    QVERIFY(monotono_falso_ns - kSegundoNs / 10 < (entrada_s + 1) * kSegundoNs);
    QCOMPARE(datos_consultar_ext1(), EXT1_OFF);
    pared_desplazada_s = 0;
    escaneo_fijar_monotono(nullptr);
}

namespace
{
struct Reloj_cadencia {
    cadencia_ns ahora = 0;
};

cadencia_ns ms(double v) { return std::llround(v * 1e6); }
} // namespace

void TstEscaneo::cadencia_data()
{
    // A script of moments, in ms of a fake clock: sT the timer fires at T
    // (a scan when its deadline has come), vT=P the period set to P at T,
    // zT pause, rT resume. Then what it leaves: scans run, overruns, deadlines
    // skipped, the worst lateness and the next deadline.
    QTest::addColumn<double>("periodo");
    QTest::addColumn<QString>("guion");
    QTest::addColumn<int>("escaneos");
    QTest::addColumn<int>("desbordes");
    QTest::addColumn<int>("saltados");
    QTest::addColumn<double>("peor");
    QTest::addColumn<double>("plazo");

    QTest::newRow("on time") << 100.0 << "s100 s200 s300" << 3 << 0 << 0 << 0.0 << 400.0;
    QTest::newRow("a tick's own time does not add up")
        << 100.0 << "s100.6 s200.9 s300.4" << 3 << 0 << 0 << 0.0 << 400.0;
    QTest::newRow("early by less than a millisecond: on time") << 100.0 << "s99.2 s199.5" << 2 << 0 << 0 << 0.0
                                                               << 300.0;
    QTest::newRow("early by a millisecond or more: waits") << 100.0 << "s99 s100" << 1 << 0 << 0 << 0.0 << 200.0;
    QTest::newRow("a millisecond late: an overrun") << 100.0 << "s100 s201 s300" << 3 << 1 << 0 << 1.0 << 400.0;
    QTest::newRow("overrun: the next deadline stays put")
        << 100.0 << "s160 s200 s300" << 3 << 1 << 0 << 60.0 << 400.0;
    QTest::newRow("stall: deadlines skipped, re-anchored, no burst")
        << 100.0 << "s100 s450 s500 s550" << 3 << 1 << 2 << 250.0 << 650.0;
    QTest::newRow("a whole period late skips one") << 100.0 << "s100 s300" << 2 << 1 << 1 << 100.0 << 400.0;
    QTest::newRow("an hour stalled") << 12.5 << "s12.5 s3600012.5" << 2 << 1 << 287999 << 3599987.5
                                     << 3600025.0;
    QTest::newRow("faster mid-run: from the last deadline, or now")
        << 100.0 << "s100 v150=12.5 s150 s162.5 s175" << 4 << 0 << 0 << 0.0 << 187.5;
    QTest::newRow("faster mid-run, soon after a scan")
        << 100.0 << "s100 v105=12.5 s112.5 s125" << 3 << 0 << 0 << 0.0 << 137.5;
    QTest::newRow("slower mid-run") << 12.5 << "s12.5 s25 v30=100 s125" << 3 << 0 << 0 << 0.0 << 225.0;
    QTest::newRow("same period: nothing moves") << 100.0 << "s100 v150=100 s200" << 2 << 0 << 0 << 0.0 << 300.0;
    QTest::newRow("paused: no scan, resume anchors afresh")
        << 100.0 << "s100 z150 s200 s900 r1000 s1100" << 2 << 0 << 0 << 0.0 << 1200.0;
    QTest::newRow("period set while paused") << 100.0 << "z50 v60=25 r70 s95" << 1 << 0 << 0 << 0.0 << 120.0;
}

void TstEscaneo::cadencia()
{
    QFETCH(double, periodo);
    QFETCH(QString, guion);
    QFETCH(int, escaneos);
    QFETCH(int, desbordes);
    QFETCH(int, saltados);
    QFETCH(double, peor);
    QFETCH(double, plazo);

    auto reloj = std::make_shared<Reloj_cadencia>();
    Cadencia c(periodo, [reloj] { return reloj->ahora; });
    QCOMPARE(c.plazo(), ms(periodo));
    int hechos = 0;
    for (const QString& paso : guion.split(QLatin1Char(' '))) {
        const QStringList partes = paso.mid(1).split(QLatin1Char('='));
        reloj->ahora = ms(partes[0].toDouble());
        switch (paso[0].toLatin1()) {
        case 's':
            if (c.vencido()) {
                c.empezar();
                ++hechos;
            }
            break;
        case 'v':
            QVERIFY(c.fijar_periodo(partes[1].toDouble()));
            break;
        case 'z':
            c.pausar();
            QVERIFY(c.en_pausa());
            QCOMPARE(c.espera(), cadencia_ns(-1));
            break;
        case 'r':
            c.reanudar();
            break;
        default:
            QFAIL(qPrintable(paso));
        }
    }
    QCOMPARE(hechos, escaneos);
    QCOMPARE(c.total().desbordes, (long long)desbordes);
    QCOMPARE(c.total().saltados, (long long)saltados);
    QCOMPARE(c.total().peor_ns, ms(peor));
    QCOMPARE(c.plazo(), ms(plazo));
    QCOMPARE(c.espera(), std::max<cadencia_ns>(0, ms(plazo) - reloj->ahora));
}

void TstEscaneo::cadenciaMediaExacta_data()
{
    QTest::addColumn<double>("periodo");
    QTest::addColumn<int>("retraso_max_us");
    QTest::addColumn<bool>("desborda");
    QTest::newRow("8x, timer late up to 0.9 ms") << 12.5 << 900 << false;
    QTest::newRow("8x, on the dot") << 12.5 << 0 << false;
    QTest::newRow("8x, timer late up to 5 ms") << 12.5 << 5000 << true;
    QTest::newRow("0.5x") << 200.0 << 900 << false;
    QTest::newRow("a third of 100 ms") << 100.0 / 3 << 900 << false;
}

// Driven the way the window drives it: the timer set to the wait's whole
// milliseconds, firing up to some jitter later, the rest of a due deadline
// slept; over many scans the mean period is the nominal one, not the rounded
// one: late timers overrun, but their lateness does not add up.
void TstEscaneo::cadenciaMediaExacta()
{
    QFETCH(double, periodo);
    QFETCH(int, retraso_max_us);
    QFETCH(bool, desborda);
    auto reloj = std::make_shared<Reloj_cadencia>();
    reloj->ahora = 5 * kSegundoNs;
    Cadencia c(periodo, [reloj] { return reloj->ahora; });
    std::srand(11);
    constexpr int kEscaneos = 20000;
    cadencia_ns primero = -1, ultimo = 0;
    int escaneos = 0;
    while (escaneos < kEscaneos) {
        const cadencia_ns espera_ms = c.espera() / 1000000;
        reloj->ahora += espera_ms * 1000000;
        if (retraso_max_us > 0)
            reloj->ahora += cadencia_ns(std::rand() % retraso_max_us) * 1000;
        if (!c.vencido())
            continue;
        reloj->ahora += c.espera();
        c.empezar();
        ++escaneos;
        if (primero < 0)
            primero = reloj->ahora;
        ultimo = reloj->ahora;
        reloj->ahora += 300000;  // the scan's own time
    }
    QCOMPARE(c.total().desbordes > 0, desborda);
    QCOMPARE(c.total().saltados, 0LL);
    const double media_ms = double(ultimo - primero) / 1e6 / (kEscaneos - 1);
    QVERIFY2(std::fabs(media_ms - periodo) < 0.001 * periodo, qPrintable(QString::number(media_ms)));
    // The deadlines themselves are exact: the last one is the first plus
    // (n - 1) periods, to the nanosecond.
    QCOMPARE(c.plazo() - 5 * kSegundoNs, cadencia_ns(kEscaneos + 1) * std::llround(periodo * 1e6));
}

void TstEscaneo::cadenciaPeriodosMalos()
{
    for (double malo : {0.0, -12.5, 0.5, std::nan(""), HUGE_VAL, CADENCIA_PERIODO_MAX_MS * 2}) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Cadencia(malo, [] { return cadencia_ns(0); }));
        Cadencia c(25, [] { return cadencia_ns(0); });
        QVERIFY(!c.fijar_periodo(malo));
        QCOMPARE(c.periodo_ms(), 25.0);
        QCOMPARE(c.plazo(), ms(25));
    }
}

// The first overrun is a row at once; the next ones wait for the minute and
// go out together, the worst of them named; at exit whatever is left goes.
void TstEscaneo::cadenciaInformeCadaMinuto()
{
    auto reloj = std::make_shared<Reloj_cadencia>();
    Cadencia c(100, [reloj] { return reloj->ahora; });
    cadencia_desbordes informe;
    QVERIFY(!c.tomar_informe(informe));
    QVERIFY(!c.tomar_informe(informe, true));

    reloj->ahora = ms(103.5);
    c.empezar();
    QVERIFY(c.informe_pendiente());
    QVERIFY(c.tomar_informe(informe));
    QCOMPARE(informe, (cadencia_desbordes{1, 0, ms(3.5)}));
    QCOMPARE(QString::fromStdString(cadencia_texto_informe(informe)),
             QString("1 scan overrun since the last row, the worst 3.5 ms late; 0 deadlines skipped"));
    QVERIFY(!c.informe_pendiente());

    reloj->ahora = ms(10205);  // deadline 200: 100 skipped, re-anchored at 10205
    c.empezar();
    reloj->ahora = ms(10307);
    c.empezar();
    reloj->ahora = ms(60103);
    QVERIFY(!c.tomar_informe(informe));
    reloj->ahora = ms(60103.5);
    QVERIFY(c.tomar_informe(informe));
    QCOMPARE(informe, (cadencia_desbordes{2, 100, ms(10005)}));
    QCOMPARE(QString::fromStdString(cadencia_texto_informe(informe)),
             QString("2 scan overruns since the last row, the worst 10005.0 ms late; 100 deadlines skipped"));
    QCOMPARE(c.total(), (cadencia_desbordes{3, 100, ms(10005)}));

    reloj->ahora = ms(60410);
    c.empezar();
    QVERIFY(!c.tomar_informe(informe));
    QVERIFY(c.tomar_informe(informe, true));
    QCOMPARE(informe.desbordes, 1LL);
}

void TstEscaneo::inspeccion_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<int>("impuesta");
    QTest::addColumn<int>("sorteo");
    QTest::addColumn<int>("calidad");

    QTest::newRow("first grade imposed") << int(SENSOR_ON) << int(CALIDAD_1) << 1 << int(CALIDAD_1);
    QTest::newRow("second grade imposed") << int(SENSOR_ON) << int(CALIDAD_2) << 2 << int(CALIDAD_2);
    QTest::newRow("third grade imposed") << int(SENSOR_ON) << int(CALIDAD_3) << 3 << int(CALIDAD_3);
    QTest::newRow("discard imposed") << int(SENSOR_ON) << int(DESCARTE) << 0 << int(DESCARTE);
    QTest::newRow("sensor off draws nothing") << int(SENSOR_OFF) << int(DESCARTE) << -1 << int(CALIDAD_2);
}

void TstEscaneo::inspeccion()
{
    QFETCH(int, sensor);
    QFETCH(int, impuesta);
    QFETCH(int, sorteo);
    QFETCH(int, calidad);
    datos_almacenar_calidad(CALIDAD_2);
    datos_almacenar_sensor_calidad(static_cast<sensor_calidad>(sensor));
    escaneo_imponer_calidad(impuesta);
    QCOMPARE(escaneo_calidad_impuesta(), impuesta);
    QCOMPARE(escaneo_inspeccion(), sorteo);
    QCOMPARE(int(datos_consultar_calidad()), calidad);
    if (sorteo >= 0) {
        QCOMPARE(escaneo_calidad_de_sorteo(sorteo), calidad);
        QCOMPARE(escaneo_sorteo_de_calidad(calidad), sorteo);
    }
}

// The program's own draw is rand() % 4, numbered 0 discard, 1 first, 2
// second, 3 third; imposing -1 goes back to it.
void TstEscaneo::sorteoPropio()
{
    escaneo_imponer_calidad(CALIDAD_3);
    escaneo_imponer_calidad(-1);
    datos_almacenar_sensor_calidad(SENSOR_ON);
    srand(7);
    QList<int> esperados;
    for (int i = 0; i < 12; ++i)
        esperados << rand() % 4;
    srand(7);
    static const calidad grados[] = {DESCARTE, CALIDAD_1, CALIDAD_2, CALIDAD_3};
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(escaneo_inspeccion(), esperados[i]);
        QCOMPARE(datos_consultar_calidad(), grados[esperados[i]]);
    }
}

QTEST_MAIN(TstEscaneo)
#include "tst_escaneo.moc"
