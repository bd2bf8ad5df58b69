// Traces: the sample of the store and markings, the VCD and CSV writers fed
// made-up samples and real runs, and a VCD read back through GTKWave's
// vcd2fst and fst2vcd.

#include <QtTest>

#include <fstream>
#include <sstream>

#include "alarmas.h"
#include "datos.h"
#include "diagramas.h"
#include "escenario.h"
#include "traza.h"
#include "vcd.h"

namespace
{

// Resets the shared store and markings by a cold start before sampling, so a test does not start
// from what an earlier one left there. The sample is returned by value, and tests edit copies of
// it without touching the store.
traza_muestra reposo()
{
    escenario_arranque_en_frio();
    traza_muestra m;
    traza_tomar(m);
    return m;
}

// Text the VCD writer makes of samples given as (scan, sample) pairs in rising scan order. The end
// scan, ultimo, may lie beyond the last sample, as in vcd_por_bloques.
QString vcd_de(const QList<QPair<long long, traza_muestra>>& muestras, long long ultimo)
{
    std::ostringstream s;
    {
        // The inner scope destroys the writer before the stream is read, so the text is complete
        // whether terminar or the destructor delivers its last part.
        traza_vcd w(s);
        for (const auto& m : muestras)
            w.escribir(m.first, m.second);
        w.terminar(ultimo);
    }
    return QString::fromStdString(s.str());
}

// Same contract as vcd_de, but the stream is read while the writer still lives: terminar alone
// must have delivered all the rows.
QString csv_de(const QList<QPair<long long, traza_muestra>>& muestras, long long ultimo)
{
    std::ostringstream s;
    traza_csv w(s);
    for (const auto& m : muestras)
        w.escribir(m.first, m.second);
    w.terminar(ultimo);
    return QString::fromStdString(s.str());
}

// Keeps every sample it is fed, to compare a trace with.
struct Grabadora final : traza_escritor {
    QList<QPair<long long, traza_muestra>> muestras;
    long long ultimo = -1;
    // Stores a copy for each call, repeated samples included, so the recording has one entry per
    // scan fed, even where a trace leaves unchanged scans out.
    void escribir(long long k, const traza_muestra& m) override { muestras.append({k, m}); }
    void terminar(long long u) override { ultimo = u; }
};

// Entries are numbered with the cells first and the stages of all diagrams after them; valor_vcd
// uses the same numbering. With 55 cells and M2 starting at stage 41, entry 102 is stage 47, the
// seventh of M2 (47 - 41 = 6), hence ziral.M2.E106.
QString nombre_vcd(int i)
{
    if (i < DATOS_NUM_CELDAS)
        return QString("ziral.datos.") + datos_celdas[i].nombre;
    const int e = i - DATOS_NUM_CELDAS;
    const diagrama& d = diagramas[traza_diagrama_de_etapa(e)];
    return QString("ziral.%1.E%2").arg(d.nombre).arg(d.etapas[e - traza_primera_etapa(traza_diagrama_de_etapa(e))].numero);
}

// The value a VCD shows for a sample's entry: 1 for a signal's ON.
long long valor_vcd(const traza_muestra& m, int i)
{
    if (i >= DATOS_NUM_CELDAS)
        return m.etapas[i - DATOS_NUM_CELDAS];
    // Signals are compared with DATOS_ON and not passed through, since a one-bit wire can only
    // show 1 or 0.
    if (datos_es_binaria(i))
        return m.celdas[i] == DATOS_ON ? 1 : 0;
    // The number keeps its sign here, while vcd_leer gives back the 32-bit pattern (-3 is read as
    // 0xFFFFFFFD in vcd_solo_cambios). Samples handed to comparar must therefore hold no negative
    // cells.
    return m.celdas[i];
}

// Replays a VCD scan by scan and compares it with the samples: every entry
// at every scan, and no change written where none happened.
QString comparar(const Vcd& v, const QList<QPair<long long, traza_muestra>>& muestras)
{
    if (!v.valido)
        return "not read: " + v.error;
    // Values last read for each variable. They carry over from scan to scan, because a VCD says
    // nothing of what stays the same.
    QMap<QString, long long> ahora;
    int c = 0;
    for (const auto& [k, m] : muestras) {
        int escritos = 0;
        // A scan lasts 100 ms, so scan 30 is instant 3000. The loop takes the changes up to this
        // sample; one at any other instant, even that of a scan left out of the samples, is
        // reported as an error.
        while (c < v.cambios.size() && v.cambios[c].instante <= 100 * k) {
            if (v.cambios[c].instante != 100 * k)
                return QString("change at %1 ms, between scans").arg(v.cambios[c].instante);
            ahora[v.cambios[c].variable] = v.cambios[c].valor;
            ++c;
            ++escritos;
        }
        for (int i = 0; i < DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS; ++i) {
            const QString n = nombre_vcd(i);
            // Checked before reading because QMap's operator[] would insert a 0 for a missing
            // name, and a variable never dumped would pass as a zero.
            if (!ahora.contains(n))
                return "no value for " + n;
            if (ahora[n] != valor_vcd(m, i))
                return QString("%1 is %2 at scan %3, the sample has %4").arg(n).arg(ahora[n]).arg(k).arg(valor_vcd(m, i));
        }
        if (k > muestras.first().first && escritos > DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS)
            return QString("scan %1 wrote more than every entry").arg(k);
    }
    // Changes still unread belong to no sample. A closing time mark without values is not a change
    // and does not count here.
    if (c != v.cambios.size())
        return "changes after the last sample";
    // An empty text means equal; the callers compare with QString() so that a failure prints the
    // first difference.
    return {};
}

// A file that cannot be opened reads as an empty array, with no error of its own.
QByteArray leer(const QString& fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A first-quality tile to stacker 1, and a discarded one.
const char* const kCorrida = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n"
                             "at 2 grade PRIMERA\nat 2 set sensor_calidad ON\nat 2.5 set sensor_calidad OFF\n"
                             "at 3 set fc1 ON\nat 3.5 set fc1 OFF\n"
                             "at 5 grade DESCARTE\nat 5 set sensor_calidad ON\nat 5.5 set sensor_calidad OFF\n"
                             "at 6 set fc7 ON\nat 6.2 set fc7 OFF\nat 7 press paro\nend 9\n";

// Runs a scenario and returns its samples. The list of writers is taken by value, so adding the
// local recorder leaves the caller's list without a pointer to a dead object. The writers passed
// in stay the caller's and must live until the run ends.
QList<QPair<long long, traza_muestra>> grabar(const char* texto, std::vector<traza_escritor*> otras = {})
{
    std::istringstream entrada(texto);
    escenario_programa p;
    std::vector<std::string> e;
    // The scenarios are constants of the tests, so one that does not parse is a mistake in the
    // test itself and aborts the whole program.
    if (!escenario_analizar("t.esc", entrada, p, e))
        qFatal("bad scenario");
    Grabadora g;
    // The recorder joins the caller's writers in a single run, which makes its samples a fair
    // reference for what they wrote.
    otras.push_back(&g);
    std::ostringstream salida;
    escenario_ejecutar(p, salida, false, otras);
    return g.muestras;
}

} // namespace

class TestTraza : public QObject
{
    Q_OBJECT

private slots:
    void posiciones_de_etapas();
    void muestra_del_almacen();
    void vcd_cabecera();
    void vcd_solo_cambios();
    void vcd_sin_muestras();
    void vcd_de_una_corrida();
    void vcd_por_bloques();
    void vcd2fst_lo_lee();
    void csv_filas();
    void csv_de_una_corrida();
    void csv_sin_muestras();
    void texto_tiempo_data();
    void texto_tiempo();
    void alarmas_en_las_trazas();
};

// Walks the stages in diagram order with one running index and checks the two lookups against each
// other: the first stage of each diagram, and the diagram of each stage.
void TestTraza::posiciones_de_etapas()
{
    int i = 0;
    for (int d = 0; d < DIAGRAMA_NUM; ++d) {
        QCOMPARE(traza_primera_etapa(d), i);
        for (int e = 0; e < diagramas[d].num_etapas; ++e, ++i)
            QCOMPARE(traza_diagrama_de_etapa(i), d);
    }
    // After the walk the index equals the number of stages. With 48 in all and 41 before M2, M2
    // holds the last seven.
    QCOMPARE(i, int(TRAZA_NUM_ETAPAS));
    QCOMPARE(traza_primera_etapa(DIAGRAMA_M2), 41);
}

void TestTraza::muestra_del_almacen()
{
    traza_muestra m = reposo();
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        QCOMPARE(m.celdas[c], datos_consultar(c));
    for (unsigned char e : m.etapas)
        QCOMPARE(int(e), 0);

    // Two cells and two stages of different diagrams are changed directly, without running a scan,
    // so the second sample differs from the first only by what is set here.
    datos_almacenar_fc26(FC26_OFF);
    datos_almacenar_cnt4(7);
    E43 = ETP_MARCADA;
    E105 = ETP_MARCADA;
    traza_muestra n;
    traza_tomar(n);
    QVERIFY(n != m);
    QCOMPARE(n.celdas[CELDA_fc26], int(FC26_OFF));
    QCOMPARE(n.celdas[CELDA_cnt4], 7);
    QCOMPARE(int(n.etapas[traza_primera_etapa(DIAGRAMA_APL4) + 3]), 1);
    QCOMPARE(int(n.etapas[traza_primera_etapa(DIAGRAMA_M2) + 5]), 1);
    int marcadas = 0;
    for (unsigned char e : n.etapas)
        marcadas += e;
    // The sum of all marks shows that no stage other than the two checked above was sampled as
    // marked.
    QCOMPARE(marcadas, 2);
    // The markings are globals shared by the tests of this program, so they are cleared again
    // here.
    E43 = E105 = ETP_NO_MARCADA;
}

void TestTraza::vcd_cabecera()
{
    const traza_muestra m = reposo();
    const Vcd v = vcd_leer(vcd_de({{0, m}}, 0).toLatin1());
    QVERIFY2(v.valido, qPrintable(v.error));
    QCOMPARE(v.escala, QString("1 ms"));
    QStringList esperadas;
    for (int i = 0; i < DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS; ++i)
        esperadas << nombre_vcd(i);
    // Compares order as well as names: declarations must follow the numbering of nombre_vcd.
    QCOMPARE(v.variables, esperadas);
    QCOMPARE(v.variables[0], QString("ziral.datos.sensor_calidad"));
    QCOMPARE(v.variables.last(), QString("ziral.M2.E106"));
    QCOMPARE(v.tipos["ziral.datos.fc17"], QString("wire 1"));
    QCOMPARE(v.tipos["ziral.datos.calidad"], QString("integer 32"));
    QCOMPARE(v.tipos["ziral.datos.cnt6"], QString("integer 32"));
    // A cell named after a stage holds a stage number and is an integer, whereas the stage's own
    // mark, such as APL3.E32, is one bit.
    QCOMPARE(v.tipos["ziral.datos.etapa_DESCARTE"], QString("integer 32"));
    QCOMPARE(v.tipos["ziral.APL3.E32"], QString("wire 1"));
    // The first sample is dumped whole.
    QCOMPARE(v.cambios.size(), DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS);
    // Scan 0 is both the first sample and the end, so closing the trace must not add a second time
    // mark.
    QCOMPARE(v.instantes, QList<long long>({0}));
    QCOMPARE(v.final["ziral.datos.paro"], 1LL);
    QCOMPARE(v.final["ziral.datos.marcha"], 0LL);
    QCOMPARE(v.final["ziral.datos.fc21"], 1LL);
}

void TestTraza::vcd_solo_cambios()
{
    traza_muestra a = reposo();
    traza_muestra b = a;
    b.celdas[CELDA_fc1] = FC1_ON;
    traza_muestra c = b;
    c.celdas[CELDA_cnt1] = 5;
    c.celdas[CELDA_etapa_APL1] = 11;
    c.etapas[traza_primera_etapa(DIAGRAMA_APL1) + 1] = 1;
    traza_muestra d = c;
    d.celdas[CELDA_cnt1] = -3;
    // Scans 1, 4, 5 and 7 repeat the sample before them, so only 0, 2, 3 and 6 bring values.
    // Instant 700 appears as well because the end of the trace is marked even when nothing changes
    // in it.
    const QString texto = vcd_de({{0, a}, {1, a}, {2, b}, {3, c}, {4, c}, {5, c}, {6, d}, {7, d}}, 7);
    const Vcd v = vcd_leer(texto.toLatin1());
    QVERIFY2(v.valido, qPrintable(v.error));
    QCOMPARE(v.instantes, QList<long long>({0, 200, 300, 600, 700}));
    // Skips the initial dump, one change per entry, to leave just the later ones. Within scan 3
    // they come in entry order: cells first, then the stage.
    const QList<VcdCambio> despues = v.cambios.mid(DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS);
    QCOMPARE(despues, QList<VcdCambio>({{200, "ziral.datos.fc1", 1},
                                        {300, "ziral.datos.cnt1", 5},
                                        {300, "ziral.datos.etapa_APL1", 11},
                                        {300, "ziral.APL1.E11", 1},
                                        {600, "ziral.datos.cnt1", 0xFFFFFFFDLL}}));
    // Integers in binary without leading zeros; one line per change.
    QVERIFY(texto.contains("\n#300\nb101 "));
    QVERIFY(texto.endsWith("\n#700\n"));
}

// The header does not depend on a first sample: all variables are declared and none has a value.
void TestTraza::vcd_sin_muestras()
{
    const Vcd v = vcd_leer(vcd_de({}, 0).toLatin1());
    QVERIFY2(v.valido, qPrintable(v.error));
    QCOMPARE(v.variables.size(), DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS);
    QVERIFY(v.cambios.isEmpty());
}

void TestTraza::vcd_de_una_corrida()
{
    std::ostringstream s;
    traza_vcd w(s);
    const auto muestras = grabar(kCorrida, {&w});
    // Ten scans per second up to 9 s, with both ends counted: scans 0 to 90.
    QCOMPARE(muestras.size(), 91);
    const Vcd v = vcd_leer(QByteArray::fromStdString(s.str()));
    QCOMPARE(comparar(v, muestras), QString());
    QCOMPARE(v.instantes.last(), 9000LL);
    // The tile reached stacker 1 and the discard pusher went out.
    QVERIFY(v.cambios.contains(VcdCambio{3000, "ziral.datos.ext1", 1}));
    // The pusher's output changes in the same scan as the limit switch set at 6 s, with no scan of
    // delay.
    QVERIFY(v.cambios.contains(VcdCambio{6000, "ziral.datos.ext7", 1}));
    QVERIFY(v.cambios.contains(VcdCambio{6000, "ziral.DESCARTE.E71", 1}));
}

// A run long enough to fill the writer's block many times over.
void TestTraza::vcd_por_bloques()
{
    traza_muestra m = reposo();
    QList<QPair<long long, traza_muestra>> muestras;
    for (long long k = 0; k < 20000; ++k) {
        // Relies on the twenty cells from fc1, and the six from cnt1 below, being consecutive.
        // Each scan flips one signal and one stage and gives one counter a value from 0 to 10,
        // never negative, as comparar needs.
        m.celdas[CELDA_fc1 + k % 20] ^= 1;
        m.celdas[CELDA_cnt1 + k % 6] = int(k % 11);
        m.etapas[k % TRAZA_NUM_ETAPAS] ^= 1;
        // Scans divisible by 7 are not fed, though their changes stay in m: the sample of scan 8
        // carries those of 7 and 8. As 19999 is 7 × 2857, the trace also ends one scan after its
        // last sample.
        if (k % 7)
            muestras.append({k, m});
    }
    const QString texto = vcd_de(muestras, 19999);
    QVERIFY(texto.size() > 2 * 65536);
    QCOMPARE(comparar(vcd_leer(texto.toLatin1()), muestras), QString());
}

// GTKWave's converter reads the trace, and its inverse gives back the same
// variables and the same changes.
void TestTraza::vcd2fst_lo_lee()
{
    const QString vcd2fst = QStandardPaths::findExecutable("vcd2fst");
    const QString fst2vcd = QStandardPaths::findExecutable("fst2vcd");
    // Missing tools fail the test instead of skipping it, so the check cannot drop out unnoticed.
    if (vcd2fst.isEmpty() || fst2vcd.isEmpty())
        QFAIL("vcd2fst and fst2vcd (Debian package gtkwave, installed by tools/deps.sh) are missing");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString nombre = dir.filePath("corrida.vcd");
    QList<QPair<long long, traza_muestra>> muestras;
    {
        // The scope ends before the converter starts: the writer goes first, then the stream,
        // which flushes and closes the file. Without it vcd2fst could read a truncated trace.
        std::ofstream f(nombre.toStdString(), std::ios::binary);
        traza_vcd w(f);
        muestras = grabar(kCorrida, {&w});
    }
    QProcess p;
    p.start(vcd2fst, {nombre, dir.filePath("corrida.fst")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY(QFileInfo(dir.filePath("corrida.fst")).size() > 0);
    // The same process object can be started again because waitForFinished has seen the first
    // program end.
    p.start(fst2vcd, {dir.filePath("corrida.fst"), "-o", dir.filePath("vuelta.vcd")});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    const Vcd nuestro = vcd_leer(leer(nombre));
    const Vcd vuelta = vcd_leer(leer(dir.filePath("vuelta.vcd")));
    QVERIFY2(vuelta.valido, qPrintable(vuelta.error));
    QCOMPARE(vuelta.variables, nuestro.variables);
    QCOMPARE(vuelta.final, nuestro.final);
    // Equal final values would not reveal a change lost or moved midway, so the converted trace is
    // also replayed against the recorded samples.
    QCOMPARE(comparar(vuelta, muestras), QString());
}

void TestTraza::csv_filas()
{
    traza_muestra a = reposo();
    traza_muestra b = a;
    b.celdas[CELDA_motor1] = M1_ON;
    b.celdas[CELDA_calidad] = CALIDAD_3;
    traza_muestra c = b;
    c.celdas[CELDA_cnt2] = 4;
    c.etapas[0] = 1;
    // Scans 1, 3 and 5 repeat the previous sample and get no row. Scan 6 repeats too, but is
    // written as the last one.
    const QString texto = csv_de({{0, a}, {1, a}, {2, b}, {3, b}, {4, c}, {5, c}, {6, c}}, 6);
    const QStringList filas = texto.split('\n');
    // Six pieces: the titles, the rows of scans 0, 2, 4 and 6, and the empty piece after the final
    // newline.
    QCOMPARE(filas.size(), 6);
    QCOMPARE(filas.last(), QString());
    QStringList titulos = {"time", "scan"};
    for (const datos_info_celda& i : datos_celdas)
        titulos << i.nombre;
    for (const diagrama& d : diagramas)
        for (int e = 0; e < d.num_etapas; ++e)
            titulos << QString("E%1").arg(d.etapas[e].numero);
    QCOMPARE(filas[0].split(','), titulos);
    QCOMPARE(filas[0].split(',').size(), 2 + 55 + 48);
    QStringList primera = filas[1].split(',');
    QCOMPARE(primera.size(), titulos.size());
    QCOMPARE(primera.mid(0, 6), QStringList({"0.0", "0", "SENSOR_OFF", "MARCHA_OFF", "PARO_ON", "AUTO"}));
    // Time and scan take the first two columns, so a cell's column is its index plus 2, and the
    // stages begin at 2 + 55 = 57.
    QCOMPARE(primera[2 + CELDA_calidad], QString("CALIDAD_1"));
    QCOMPARE(primera[2 + CELDA_cnt2], QString("0"));
    QCOMPARE(primera[2 + CELDA_etapa_M2], QString("0"));
    QCOMPARE(primera[2 + DATOS_NUM_CELDAS], QString("0"));
    const QStringList segunda = filas[2].split(',');
    QCOMPARE(segunda.mid(0, 2), QStringList({"0.2", "2"}));
    QCOMPARE(segunda[2 + CELDA_motor1], QString("M1_ON"));
    QCOMPARE(segunda[2 + CELDA_calidad], QString("CALIDAD_3"));
    const QStringList tercera = filas[3].split(',');
    QCOMPARE(tercera.mid(0, 2), QStringList({"0.4", "4"}));
    QCOMPARE(tercera[2 + CELDA_cnt2], QString("4"));
    QCOMPARE(tercera[2 + DATOS_NUM_CELDAS], QString("1"));
    // The last scan, though nothing changed in it.
    QStringList ultima = filas[4].split(',');
    QCOMPARE(ultima.mid(0, 2), QStringList({"0.6", "6"}));
    // The first two columns differ by nature; from the third on, the closing row must repeat the
    // row of scan 4.
    QCOMPARE(ultima.mid(2), tercera.mid(2));
}

void TestTraza::csv_de_una_corrida()
{
    std::ostringstream s;
    traza_csv w(s);
    const auto muestras = grabar(kCorrida, {&w});
    QStringList filas = QString::fromStdString(s.str()).split('\n');
    // Removes the empty piece after the last newline, and so also checks that the final row is
    // terminated.
    QCOMPARE(filas.takeLast(), QString());
    filas.removeFirst();
    // Counts by the writer's rule: the first sample, the last one, and those that differ from the
    // one before.
    int esperadas = 0;
    for (int i = 0; i < muestras.size(); ++i)
        if (i == 0 || i == muestras.size() - 1 ||
            !(muestras[i].second == muestras[i - 1].second))
            ++esperadas;
    QCOMPARE(filas.size(), esperadas);
    // Guards against a run that proves nothing: some rows must appear, yet clearly fewer than the
    // 91 scans.
    QVERIFY(esperadas > 5 && esperadas < 60);
    QVERIFY(filas.first().startsWith("0.0,0,"));
    QVERIFY(filas.last().startsWith("9.0,90,"));
}

void TestTraza::csv_sin_muestras()
{
    const QString texto = csv_de({}, 0);
    QCOMPARE(texto.count('\n'), 1);
    QVERIFY(texto.startsWith("time,scan,sensor_calidad,"));
}

// Scans are tenths of a second: 123 gives 12.3, and the 288000 scans of an eight-hour shift give
// 28800.0, with no exponent or digit grouping.
void TestTraza::texto_tiempo_data()
{
    QTest::addColumn<long long>("scan");
    QTest::addColumn<QString>("texto");
    QTest::newRow("0") << 0LL << "0.0";
    QTest::newRow("9") << 9LL << "0.9";
    QTest::newRow("10") << 10LL << "1.0";
    QTest::newRow("123") << 123LL << "12.3";
    QTest::newRow("shift") << 288000LL << "28800.0";
}

void TestTraza::texto_tiempo()
{
    QFETCH(long long, scan);
    QFETCH(QString, texto);
    QCOMPARE(QString::fromStdString(traza_texto_tiempo(scan)), texto);
}

// A tile stuck at the inspection sensor: M1.E2's alarm raised at 7 s,
// acknowledged at 7.5 s, in the VCD's last scope and the CSV's last columns
// of writers asked for them.
void TestTraza::alarmas_en_las_trazas()
{
    std::ostringstream vcd, csv;
    // The flag adds the alarms to the trace; the writers in the other tests go without it and end
    // at the stages.
    traza_vcd v(vcd, true);
    traza_csv c(csv, true);
    grabar("at 0 start\nat 0.5 press paro\nat 1 press marcha\nat 2 set sensor_calidad ON\n"
           "at 7.5 ack M1.E2\nend 8",
           {&v, &c});
    const Vcd leido = vcd_leer(QByteArray::fromStdString(vcd.str()));
    QVERIFY2(leido.valido, qPrintable(leido.error));
    QCOMPARE(leido.variables.size(), DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS + ALARMAS_NUM);
    // The VCD name has an underscore where the scenario and the CSV title write M1.E2, since the
    // dot already separates scopes in these names.
    QCOMPARE(leido.variables[DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS], QString("ziral.alarmas.M1_E2"));
    QCOMPARE(leido.variables.last(), QString("ziral.alarmas.ENLACE_IO"));
    QCOMPARE(leido.tipos["ziral.alarmas.APL3_E33"], QString("integer 3"));
    QList<VcdCambio> alarmas;
    // Only this alarm's changes are kept, so the comparison also proves that it did not change at
    // any other instant.
    for (const VcdCambio& k : leido.cambios)
        if (k.variable == "ziral.alarmas.M1_E2")
            alarmas << k;
    QCOMPARE(alarmas, QList<VcdCambio>({{0, "ziral.alarmas.M1_E2", ALARMA_NORMAL},
                                        {7000, "ziral.alarmas.M1_E2", ALARMA_ACTIVA_SIN_RECONOCER},
                                        {7500, "ziral.alarmas.M1_E2", ALARMA_ACTIVA_RECONOCIDA}}));
    const QStringList filas = QString::fromStdString(csv.str()).split('\n');
    const QStringList titulos = filas[0].split(',');
    QCOMPARE(titulos.size(), 2 + DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS + ALARMAS_NUM);
    const int columna = titulos.indexOf("M1.E2");
    QCOMPARE(columna, 2 + DATOS_NUM_CELDAS + TRAZA_NUM_ETAPAS);
    // Rows are looked up by their time text, as unchanged scans have none. A time without a row
    // gives an empty text, so each check below also requires that its row exists.
    QMap<QString, QString> por_tiempo;
    for (const QString& f : filas.mid(1))
        if (!f.isEmpty())
            por_tiempo[f.section(',', 0, 0)] = f.split(',')[columna];
    QCOMPARE(por_tiempo["6.9"], QString("normal"));
    QCOMPARE(por_tiempo["7.0"], QString("active-unacked"));
    QCOMPARE(por_tiempo["7.5"], QString("active-acked"));
    QCOMPARE(por_tiempo["0.0"], QString("normal"));
}

// Q_OBJECT is used in a source file and not in a header, so the moc output has to be included
// after the class.
QTEST_MAIN(TestTraza)
#include "tst_traza.moc"
