#include <QtTest>

#include <cstdlib>

#include "almacen.h"
#include "datos.h"
#include "escaneo.h"
#include "regulacion.h"

// The store read and written by cell number, and the scan of the core: its
// count, its two clocks and the quality inspection.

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
