// A million scans (about 28 hours of machine time) of the line running by
// itself in plant mode with the default settings and the program's own
// grades, the invariants checked after every scan: every tile that arrived
// is stacked, discarded, on the conveyor or run off (none runs off); the
// production counts are the plant's; every pile is one of eleven tiles, on
// its stacker, on the outfeed or taken away; every full pile is unloaded; a
// stacker at rest holds as many tiles as its chart has counted; no stage's
// alarm is ever raised (DESCARTES alone may be: it judges the grades drawn,
// not the plant); and the journal holds every tile and every pile.

#include <QtTest>

#include <chrono>

#include "alarmas.h"
#include "contadores.h"
#include "datos.h"
#include "diagramas.h"
#include "escaneo.h"
#include "diario.h"
#include "estaciones.h"
#include "filas_sqlite.h"
#include "planta.h"
#include "reglas.h"
#include "regulacion.h"

namespace
{

constexpr long long kEscaneos = 1000000;
constexpr int kPilaLlena = 11;  // the chart counts 10 before the eleventh push

int* const kContadores[6] = {&contador1, &contador2, &contador3, &contador4, &contador5, &contador6};

int num_apilador(const contadores_tomas& c, int s)
{
    const int n[6] = {c.num_APL1, c.num_APL2, c.num_APL3, c.num_APL4, c.num_APL5, c.num_APL6};
    return n[s];
}

} // namespace

class TestPlantaSoak : public QObject
{
    Q_OBJECT

private slots:
    void un_millon_de_escaneos();
};

void TestPlantaSoak::un_millon_de_escaneos()
{
    QTemporaryDir dir;
    const QString diario = dir.filePath("soak.sqlite");
    diario_usar_reloj_virtual(true);
    QCOMPARE(diario_abrir(diario.toStdString(), 400, "tst_planta_soak"), std::string());
    escenario_arranque_en_frio();
    planta_ajustes_por_omision();
    planta_activar(true, diario_programa());
    regulacion_iniciar();
    escenario_pulsar(BOTON_PARO);
    escenario_pulsar(BOTON_MARCHA);

    long long llenas = 0, subidas_descartes = 0;
    int etapa_antes[6] = {};
    bool descartes_antes = false;
    contadores_tomas antes = contadores();
    const auto t0 = std::chrono::steady_clock::now();
    for (long long k = 0; k < kEscaneos; ++k) {
        escaneo_regulacion();
        escaneo_inspeccion();

        const planta_estado& e = planta();
        const planta_cifras& c = e.cifras;
        // The plant takes a tile off on the scan after the chart's push, the
        // one the counts count: it agrees with the counts the scan before left.
        const contadores_tomas& tomas = antes;
        if (c.llegados != c.apilados + c.descartados + e.num_azulejos + c.salidos || c.salidos != 0 ||
            c.apilados != tomas.num_TOTAL || c.descartados != tomas.num_DESCARTE)
            QFAIL(qPrintable(QString("scan %1: %2 arrived, %3 stacked (%4 counted), %5 discarded (%6 counted), "
                                     "%7 on the conveyor, %8 run off")
                                 .arg(k).arg(c.llegados).arg(c.apilados).arg(tomas.num_TOTAL).arg(c.descartados)
                                 .arg(tomas.num_DESCARTE).arg(e.num_azulejos).arg(c.salidos)));
        long long en_pilas = 0;
        for (int s = 0; s < 6; ++s) {
            const planta_apilador& a = e.apiladores[s];
            en_pilas += a.pila;
            if (c.apilados_en[s] != num_apilador(antes, s))
                QFAIL(qPrintable(QString("scan %1: stacker %2 took %3, counted %4")
                                     .arg(k).arg(s + 1).arg(c.apilados_en[s]).arg(num_apilador(antes, s))));
            const estacion_etapas& et = estacion_apilador(s);
            const int registro = datos_consultar(CELDA_etapa_APL1 + s);
            if ((registro == diagramas[DIAGRAMA_APL1 + s].etapas[0].numero || registro == 0) && a.fase == APILADOR_ARRIBA && a.pila != *kContadores[s])
                QFAIL(qPrintable(QString("scan %1: stacker %2 at rest holds %3 tiles, its chart counted %4")
                                     .arg(k).arg(s + 1).arg(a.pila).arg(*kContadores[s])));
            if (registro == et.bajada && etapa_antes[s] != et.bajada)
                ++llenas;
            etapa_antes[s] = registro;
        }
        for (int j = 0; j < e.num_pilas; ++j) {
            en_pilas += e.pilas[j].azulejos;
            if (e.pilas[j].azulejos != kPilaLlena * e.pilas[j].cargas)
                QFAIL(qPrintable(QString("scan %1: a pile of %2 tiles on the outfeed").arg(k).arg(e.pilas[j].azulejos)));
        }
        if (c.apilados != en_pilas + kPilaLlena * c.pilas_retiradas)
            QFAIL(qPrintable(QString("scan %1: %2 stacked, %3 on stackers and the outfeed, %4 piles taken away")
                                 .arg(k).arg(c.apilados).arg(en_pilas).arg(c.pilas_retiradas)));
        for (int a = 0; a < ALARMAS_NUM; ++a)
            if (a != ALARMA_DESCARTES_INDICE && alarmas_estado(a) != ALARMA_NORMAL)
                QFAIL(qPrintable(QString("scan %1: alarm %2 with no fault: %3")
                                     .arg(k).arg(QString::fromStdString(alarmas_definicion(a).nombre),
                                                 QString::fromStdString(alarmas_texto(a)))));
        antes = contadores();
        const bool descartes = alarmas_presente(ALARMA_DESCARTES_INDICE);
        subidas_descartes += descartes && !descartes_antes;
        descartes_antes = descartes;
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    const planta_estado& e = planta();
    const planta_cifras& c = e.cifras;
    // Every full pile has been unloaded, but those whose stacker is on its way down now.
    long long bajando = 0;
    for (int s = 0; s < 6; ++s)
        bajando += datos_consultar(CELDA_etapa_APL1 + s) == estacion_apilador(s).bajada;
    QCOMPARE(c.pilas_descargadas, llenas - bajando);
    long long en_salida = 0;
    for (int j = 0; j < e.num_pilas; ++j)
        en_salida += e.pilas[j].cargas;
    QCOMPARE(c.pilas_descargadas, c.pilas_retiradas + en_salida);
    // The line worked all along: a tile every 100 s, a pile every few hours per stacker.
    QVERIFY(c.llegados >= kEscaneos / 1000);
    QVERIFY(c.pilas_retiradas >= 10);
    QCOMPARE(diario_cerrar(), std::string());
    const contadores_tomas& tomas = contadores();
    // A tile row per take: the stations that took any (stacker 1's pile is
    // back before the next tile, so stacker 2 never takes one; likewise 4, 6).
    QStringList porEstacion;
    for (int s = 0; s < 6; ++s)
        if (num_apilador(tomas, s) > 0)
            porEstacion << QString("APL%1|%2").arg(s + 1).arg(num_apilador(tomas, s));
    porEstacion << QString("DESCARTE|%1").arg(tomas.num_DESCARTE);
    QCOMPARE(filas(diario, "SELECT station, count(*) FROM tiles GROUP BY station ORDER BY station"), porEstacion);
    QCOMPARE(filas(diario, "SELECT count(*) FROM events WHERE kind = 'pile_full'"), QStringList{QString::number(llenas)});
    QCOMPARE(filas(diario, "SELECT count(*) FROM events WHERE kind = 'pile_unloading'"),
             QStringList{QString::number(c.pilas_descargadas)});
    QCOMPARE(filas(diario, "SELECT max(pile) FROM tiles"), QStringList{QString::number(kPilaLlena)});
    qInfo("%lld scans in %.2f s: %lld tiles arrived, %lld stacked, %lld discarded, %lld piles unloaded, "
          "%lld taken away; DESCARTES raised %lld times by the grades drawn",
          kEscaneos, segundos, c.llegados, c.apilados, c.descartados, c.pilas_descargadas, c.pilas_retiradas,
          subidas_descartes);
    planta_activar(false, diario_programa());
}

QTEST_GUILESS_MAIN(TestPlantaSoak)
#include "tst_planta_soak.moc"
