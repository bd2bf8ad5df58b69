#include <QtTest>

#include <vector>

#include "datos.h"

namespace {

// The store as the machine expects it after start-up, written out here by
// hand so that a slip in the store's own list shows up.
struct FilaCelda {
    const char* nombre;
    int (*leer)();
    void (*escribir)(int);
    std::vector<int> valores;  // the values the cell can take; ON first for a two-valued one
    int inicial;               // value after datos_inicializar
    bool la_fija_inicializar;  // false: start-up leaves it at its static zero
};

#define BINARIA(senal, activo, inactivo, ini)                                       \
    {#senal, [] { return int(datos_consultar_##senal()); },                         \
     [](int v) { datos_almacenar_##senal(static_cast<senal>(v)); }, {activo, inactivo}, \
     ini, true}
#define CONTADOR(celda) \
    {#celda, datos_consultar_##celda, datos_almacenar_##celda, {0, 9, 10, -3, 12345}, 0, true}
#define REGISTRO(celda) \
    {#celda, datos_consultar_##celda, datos_almacenar_##celda, {0, 14, 106, -1}, 0, false}

const std::vector<FilaCelda>& celdas()
{
    static const std::vector<FilaCelda> tabla = {
        {"calidad", [] { return int(datos_consultar_calidad()); },
         [](int v) { datos_almacenar_calidad(static_cast<calidad>(v)); },
         {CALIDAD_1, CALIDAD_2, CALIDAD_3, DESCARTE}, CALIDAD_1, false},
        BINARIA(sensor_calidad, SENSOR_ON, SENSOR_OFF, SENSOR_OFF),
        BINARIA(marcha, MARCHA_ON, MARCHA_OFF, MARCHA_OFF),
        BINARIA(paro, PARO_ON, PARO_OFF, PARO_ON),
        BINARIA(modo, AUTO, MANU, AUTO),
        BINARIA(fc1, FC1_ON, FC1_OFF, FC1_OFF),
        BINARIA(fc2, FC2_ON, FC2_OFF, FC2_OFF),
        BINARIA(fc3, FC3_ON, FC3_OFF, FC3_OFF),
        BINARIA(fc4, FC4_ON, FC4_OFF, FC4_OFF),
        BINARIA(fc5, FC5_ON, FC5_OFF, FC5_OFF),
        BINARIA(fc6, FC6_ON, FC6_OFF, FC6_OFF),
        BINARIA(fc7, FC7_ON, FC7_OFF, FC7_OFF),
        BINARIA(fc11, FC11_ON, FC11_OFF, FC11_OFF),
        BINARIA(fc12, FC12_ON, FC12_OFF, FC12_OFF),
        BINARIA(fc13, FC13_ON, FC13_OFF, FC13_OFF),
        BINARIA(fc14, FC14_ON, FC14_OFF, FC14_OFF),
        BINARIA(fc15, FC15_ON, FC15_OFF, FC15_OFF),
        BINARIA(fc16, FC16_ON, FC16_OFF, FC16_OFF),
        BINARIA(fc17, FC17_ON, FC17_OFF, FC17_OFF),
        BINARIA(fc21, FC21_ON, FC21_OFF, FC21_ON),
        BINARIA(fc22, FC22_ON, FC22_OFF, FC22_ON),
        BINARIA(fc23, FC23_ON, FC23_OFF, FC23_ON),
        BINARIA(fc24, FC24_ON, FC24_OFF, FC24_ON),
        BINARIA(fc25, FC25_ON, FC25_OFF, FC25_ON),
        BINARIA(fc26, FC26_ON, FC26_OFF, FC26_ON),
        BINARIA(motor1, M1_ON, M1_OFF, M1_OFF),
        BINARIA(motor2, M2_ON, M2_OFF, M2_OFF),
        BINARIA(motor11, M11_ON, M11_OFF, M11_OFF),
        BINARIA(motor12, M12_ON, M12_OFF, M12_OFF),
        BINARIA(motor13, M13_ON, M13_OFF, M13_OFF),
        BINARIA(motor14, M14_ON, M14_OFF, M14_OFF),
        BINARIA(motor15, M15_ON, M15_OFF, M15_OFF),
        BINARIA(motor16, M16_ON, M16_OFF, M16_OFF),
        BINARIA(ext1, EXT1_ON, EXT1_OFF, EXT1_OFF),
        BINARIA(ext2, EXT2_ON, EXT2_OFF, EXT2_OFF),
        BINARIA(ext3, EXT3_ON, EXT3_OFF, EXT3_OFF),
        BINARIA(ext4, EXT4_ON, EXT4_OFF, EXT4_OFF),
        BINARIA(ext5, EXT5_ON, EXT5_OFF, EXT5_OFF),
        BINARIA(ext6, EXT6_ON, EXT6_OFF, EXT6_OFF),
        BINARIA(ext7, EXT7_ON, EXT7_OFF, EXT7_OFF),
        CONTADOR(cnt1), CONTADOR(cnt2), CONTADOR(cnt3),
        CONTADOR(cnt4), CONTADOR(cnt5), CONTADOR(cnt6),
        REGISTRO(etapa_M1), REGISTRO(etapa_APL1), REGISTRO(etapa_APL2),
        REGISTRO(etapa_APL3), REGISTRO(etapa_APL4), REGISTRO(etapa_APL5),
        REGISTRO(etapa_APL6), REGISTRO(etapa_DESCARTE), REGISTRO(etapa_M2),
    };
    return tabla;
}

#undef REGISTRO
#undef CONTADOR
#undef BINARIA

std::vector<int> foto()
{
    std::vector<int> r;
    for (const FilaCelda& c : celdas())
        r.push_back(c.leer());
    return r;
}

// A value the cell does not hold at start-up.
int otro_valor(const FilaCelda& c)
{
    for (int v : c.valores)
        if (v != c.inicial)
            return v;
    return c.inicial;
}

} // namespace

class TstDatos : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing has written the store yet.
    void todoCeroAntesDeInicializar();
    void valoresEnumerados();
    void valoresIniciales_data();
    void valoresIniciales();
    void inicializarSobrescribeSoloLoSuyo();
    void idaYVuelta_data();
    void idaYVuelta();
    void cadaEscrituraCuenta_data();
    void cadaEscrituraCuenta();
};

void TstDatos::todoCeroAntesDeInicializar()
{
    for (const FilaCelda& c : celdas())
        QVERIFY2(c.leer() == 0, c.nombre);
}

void TstDatos::valoresEnumerados()
{
    // ON is 0 and OFF is 1 for every two-valued signal, AUTO 0 and MANU 1.
    for (const FilaCelda& c : celdas()) {
        if (c.valores.size() != 2)
            continue;
        QVERIFY2(c.valores[0] == 0 && c.valores[1] == 1, c.nombre);
    }
    QCOMPARE(int(CALIDAD_1), 0);
    QCOMPARE(int(CALIDAD_2), 1);
    QCOMPARE(int(CALIDAD_3), 2);
    QCOMPARE(int(DESCARTE), 3);
}

void TstDatos::valoresIniciales_data()
{
    QTest::addColumn<int>("fila");
    for (size_t i = 0; i < celdas().size(); ++i)
        QTest::newRow(celdas()[i].nombre) << int(i);
}

void TstDatos::valoresIniciales()
{
    QFETCH(int, fila);
    datos_inicializar();
    const FilaCelda& c = celdas()[fila];
    QCOMPARE(c.leer(), c.inicial);
}

void TstDatos::inicializarSobrescribeSoloLoSuyo()
{
    for (const FilaCelda& c : celdas())
        c.escribir(otro_valor(c));
    datos_inicializar();
    for (const FilaCelda& c : celdas()) {
        const int esperado = c.la_fija_inicializar ? c.inicial : otro_valor(c);
        QVERIFY2(c.leer() == esperado, c.nombre);
    }
}

void TstDatos::idaYVuelta_data()
{
    valoresIniciales_data();
}

void TstDatos::idaYVuelta()
{
    QFETCH(int, fila);
    const FilaCelda& c = celdas()[fila];
    for (const FilaCelda& o : celdas())
        o.escribir(o.inicial);
    for (int v : c.valores) {
        std::vector<int> esperado = foto();
        esperado[fila] = v;
        c.escribir(v);
        // The write is seen by the very next read, and by no other cell.
        QCOMPARE(foto(), esperado);
    }
}

void TstDatos::cadaEscrituraCuenta_data()
{
    valoresIniciales_data();
}

// Every write counts one, by the cell's own function or by its number, even
// of the value it holds: the scan's sample and the views read the store
// again only when the count has moved.
void TstDatos::cadaEscrituraCuenta()
{
    QFETCH(int, fila);
    const FilaCelda& c = celdas()[fila];
    const int celda = datos_buscar_celda(c.nombre);
    QVERIFY(celda >= 0);
    const unsigned antes = datos_escrituras();
    c.escribir(c.leer());
    QCOMPARE(datos_escrituras(), antes + 1);
    datos_almacenar(celda, c.valores.back());
    QCOMPARE(datos_escrituras(), antes + 2);
    QCOMPARE(c.leer(), c.valores.back());
    QCOMPARE(datos_consultar(celda), c.valores.back());
}

QTEST_APPLESS_MAIN(TstDatos)
#include "tst_datos.moc"
