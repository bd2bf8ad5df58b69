/*
 * Drives the alarm module from outside and checks its table, limits, states, delays and journal
 * text. A test looks an alarm up by name, brings about its cause (a stage marked by hand, a tile
 * count handed over, a condition signalled) and runs scans, because raising and dropping are
 * worked out in a scan; the tests on handed time call alarmas_evaluar themselves instead. Limits,
 * markings and alarm states are global, so init and cleanup put them back around each data row.
 */
#include <QtTest>

#include "alarmas.h"
#include "alarmas_diario.h"
#include "contadores.h"
#include "datos.h"
#include "diagramas.h"
#include "escaneo.h"
#include "reglas.h"

// The alarms scan by scan: each kind raised on the scan its limit is reached
// and not one before, the texts naming what a stage waits for, every change
// of state, and the delays against an input that chatters. Stages are marked
// by hand from a cold start: with M1's register at 0 the other charts do not
// evolve, so a marked stage stays marked for as long as the row needs.

namespace {

// Keeps each change as one line, such as "TARJETA active, unacked -> active, acked by ana". The "
// by" part appears only when quien is not empty, so a change made by the scan itself reads without
// it.
struct Registro final : alarmas_observador {
    QStringList cambios;
    void cambio(int alarma, alarma_estado antes, alarma_estado ahora, const std::string& quien) override
    {
        // All four texts go into a single arg() call, which fills the markers in one pass; a
        // percent sign inside a name is then not taken for another marker.
        cambios << QString("%1 %2 -> %3%4")
                       .arg(QString::fromStdString(alarmas_definicion(alarma).nombre),
                            alarmas_texto_estado(antes), alarmas_texto_estado(ahora),
                            quien.empty() ? QString() : " by " + QString::fromStdString(quien));
    }
};

// Stops the whole program on an unknown name, because a negative index would otherwise be used by
// the callers to read the definition table.
int alarma(const char* nombre)
{
    const int a = alarmas_buscar(nombre);
    if (a < 0)
        qFatal("no alarm %s", nombre);
    return a;
}

// Only for stage alarms. The definition holds positions in the diagramas table, not stage numbers,
// and the marking is written directly without firing a transition, so the alarm first sees the
// stage on the next scan.
void marcar(int a)
{
    const alarma_definicion& d = alarmas_definicion(a);
    *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_MARCADA;
}

// Runs n whole scans back to back, without waiting for real time; zero runs none.
void escanear(int n)
{
    for (int i = 0; i < n; ++i)
        escaneo_regulacion();
}

// One tile more in the counts, discarded or to stacker 1.
void tile(contadores_tomas& t, bool descartado)
{
    // The totals in t grow from call to call and are handed over whole. One scan follows each
    // tile, so the test can tell on which tile the alarm came up.
    ++(descartado ? t.num_DESCARTE : t.num_APL1);
    contadores_restaurar(t);
    escaneo_regulacion();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies the
// rows of the slot with the same name, and init and cleanup run around each row, not once per
// test.
class TstAlarmas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tabla();
    void etapa_en_su_limite_data();
    void etapa_en_su_limite();
    void texto_de_la_etapa_data();
    void texto_de_la_etapa();
    void partes_de_la_etapa_data();
    void partes_de_la_etapa();
    void descartes_en_su_limite_data();
    void descartes_en_su_limite();
    void estados_data();
    void estados();
    void archivar_hasta_un_momento();
    void tiempo_entregado_data();
    void tiempo_entregado();
    void etapa_en_escaneos_entregados();
    void retardos_contra_una_entrada_que_parpadea_data();
    void retardos_contra_una_entrada_que_parpadea();
    void limites_data();
    void limites();
    void reinicio_al_observador();
    void fila_del_diario_data();
    void fila_del_diario();
};

// The cold start comes last so that the row begins with the default limits in force and no alarm
// left over.
void TstAlarmas::init()
{
    alarmas_limites_por_omision();
    escenario_arranque_en_frio();
}

// Runs after a failed row too: QCOMPARE and QVERIFY return early from the test, so restoring at
// the end of a test body would be skipped.
void TstAlarmas::cleanup()
{
    // Must come before the cold start, which reports changes to the observer. The Registro was a
    // local of the test and no longer exists at this point.
    alarmas_fijar_observador(nullptr);
    alarmas_limites_por_omision();
    escenario_arranque_en_frio();
}

// Pins the names and their order, since the position in this list is the index that the rest of
// the module's calls take.
void TstAlarmas::tabla()
{
    QStringList nombres;
    for (int i = 0; i < ALARMAS_NUM; ++i)
        nombres << QString::fromStdString(alarmas_definicion(i).nombre);
    QCOMPARE(nombres, QStringList({"M1.E2", "APL1.E13", "APL1.E14", "APL2.E23", "APL2.E24", "APL3.E33",
                                   "APL3.E34", "APL4.E43", "APL4.E44", "APL5.E53", "APL5.E54", "APL6.E63",
                                   "APL6.E64", "M2.E101", "M2.E102", "M2.E103", "M2.E104", "M2.E105",
                                   "M2.E106", "DESCARTES", "TARJETA", "DIARIO", "VIGILANCIA",
                                   "ENLACE_IO"}));
    // Stage 32 has no alarm of its own, so a well-formed name is not enough to be found.
    QCOMPARE(alarmas_buscar("APL3.E32"), -1);
    QCOMPARE(alarmas_buscar(""), -1);
    for (int i = 0; i < ALARMAS_NUM; ++i)
        QCOMPARE(alarmas_estado(i), ALARMA_NORMAL);
}

// The limits are written out here instead of being read from the table, so an accidental change of
// a default makes a row fail.
void TstAlarmas::etapa_en_su_limite_data()
{
    // The stage's input is set so that the transition out stays blocked.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("limite");  // scans
    QTest::addColumn<int>("prioridad");
    QTest::newRow("tile at the inspection point") << "M1.E2" << 50 << int(PRIORIDAD_ALTA);
    QTest::newRow("stacker 3 going down") << "APL3.E33" << 150 << int(PRIORIDAD_ALTA);
    QTest::newRow("stacker 6 going up") << "APL6.E64" << 150 << int(PRIORIDAD_ALTA);
    QTest::newRow("outfeed carrying pile 2") << "M2.E102" << 300 << int(PRIORIDAD_MEDIA);
}

// Checks both sides of the limit. The scan that first sees the stage counts as zero, so with a
// limit of 50 the alarm is still down after 50 scans and comes up on the 51st.
void TstAlarmas::etapa_en_su_limite()
{
    QFETCH(QString, nombre);
    QFETCH(int, limite);
    QFETCH(int, prioridad);
    const int a = alarma(qPrintable(nombre));
    QCOMPARE(alarmas_definicion(a).limite, limite);
    QCOMPARE(int(alarmas_definicion(a).prioridad), prioridad);
    // M1.E2 is left when the sensor goes off, so the sensor has to be on before the first scan.
    datos_almacenar_sensor_calidad(SENSOR_ON);
    marcar(a);
    escanear(1);  // entered on this scan
    escanear(limite - 1);
    QVERIFY(!alarmas_activa(a));
    QCOMPARE(alarmas_num_sin_reconocer(), 0);
    escanear(1);
    QVERIFY(alarmas_activa(a));
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_SIN_RECONOCER);
    // The count covers the whole table, so 1 also shows that no other alarm came up along the way.
    QCOMPARE(alarmas_num_sin_reconocer(), 1);
}

// The times follow from the limits at ten scans a second: 150 scans read as 15.0 s, 300 as 30.0 s
// and 50 as 5.0 s.
void TstAlarmas::texto_de_la_etapa_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::newRow("lower limit switch")
        << "APL3.E33" << "APL3 has been in E33 for 15.0 s, waiting for fc13 = FC13_ON (now FC13_OFF)";
    QTest::newRow("upper limit switch")
        << "APL1.E14" << "APL1 has been in E14 for 15.0 s, waiting for fc21 = FC21_ON (now FC21_OFF)";
    QTest::newRow("end of the outfeed")
        << "M2.E101" << "M2 has been in E101 for 30.0 s, waiting for fc17 = FC17_ON (now FC17_OFF)";
    QTest::newRow("sensor stuck on")
        << "M1.E2" << "M1 has been in E2 for 5.0 s, waiting for sensor_calidad = SENSOR_OFF (now SENSOR_ON)";
}

// Sets the inputs for all the rows at once; each row's text names only the input that its own
// stage waits for.
void TstAlarmas::texto_de_la_etapa()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    const int a = alarma(qPrintable(nombre));
    datos_almacenar_sensor_calidad(SENSOR_ON);
    datos_almacenar_fc13(FC13_OFF);
    datos_almacenar_fc21(FC21_OFF);
    datos_almacenar_fc17(FC17_OFF);
    marcar(a);
    // One scan to enter the stage and then the full limit, which makes this the very scan that
    // raises the alarm; a later one would give a longer time in the text.
    escanear(1 + alarmas_definicion(a).limite);
    QVERIFY(alarmas_activa(a));
    QCOMPARE(QString::fromStdString(alarmas_texto(a)), texto);
}

void TstAlarmas::partes_de_la_etapa_data()
{
    // The alarm, its chart and stage, and the one literal that blocks it:
    // its text, its signal, the value it waits for and the value seen.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("diagrama");
    QTest::addColumn<int>("etapa");
    QTest::addColumn<QStringList>("literal");
    QTest::newRow("lower limit switch") << "APL3.E33" << "APL3" << 33
                                        << QStringList{"fc13 = FC13_ON", "fc13", "FC13_ON", "FC13_OFF"};
    QTest::newRow("sensor stuck on")
        << "M1.E2" << "M1" << 2
        << QStringList{"sensor_calidad = SENSOR_OFF", "sensor_calidad", "SENSOR_OFF", "SENSOR_ON"};
}

// Looks at the same alarm twice, first with its stage marked and then just after the stage is
// left, because the parts and the text are built differently in the two cases.
void TstAlarmas::partes_de_la_etapa()
{
    QFETCH(QString, nombre);
    QFETCH(QString, diagrama);
    QFETCH(int, etapa);
    QFETCH(QStringList, literal);
    const int a = alarma(qPrintable(nombre));
    datos_almacenar_sensor_calidad(SENSOR_ON);
    datos_almacenar_fc13(FC13_OFF);
    marcar(a);
    escanear(1 + alarmas_definicion(a).limite);
    alarma_partes p = alarmas_partes(a);
    QCOMPARE(p.tipo, ALARMA_ETAPA);
    QCOMPARE(QString::fromStdString(p.diagrama), diagrama);
    QCOMPARE(p.etapa, etapa);
    QVERIFY(p.marcada);
    // Equal to the limit although one scan more was run: for APL3.E33, 151 scans give 150, as the
    // entry scan counts as zero.
    QCOMPARE(p.escaneos, (long long)alarmas_definicion(a).limite);
    QCOMPARE(p.esperas.size(), std::size_t(1));
    QCOMPARE(p.esperas[0].size(), std::size_t(1));
    const alarma_literal& l = p.esperas[0][0];
    QCOMPARE((QStringList{QString::fromStdString(l.explicado.texto), QString::fromStdString(l.senal),
                          QString::fromStdString(l.querido), QString::fromStdString(l.explicado.valor)}),
             literal);

    // Out of the stage, still raised: the parts say so and give the limit.
    *diagramas[alarmas_definicion(a).diagrama].etapas[alarmas_definicion(a).etapa].marca = ETP_NO_MARCADA;
    // A single scan is enough for the alarm to notice that the stage is gone, and few enough for
    // it to be still raised.
    escanear(1);
    p = alarmas_partes(a);
    QVERIFY(!p.marcada);
    QCOMPARE(p.escaneos, (long long)alarmas_definicion(a).limite);
    QVERIFY(p.esperas.empty());
    // The whole-number division is exact because the limits used here are multiples of ten: 150 /
    // 10 gives "15.0 s".
    QCOMPARE(QString::fromStdString(alarmas_texto(a)),
             diagrama + " in E" + QString::number(etapa) + " for longer than " +
                 QString::number(alarmas_definicion(a).limite / 10) + ".0 s");
}

// The share has to exceed 30 %, and only over a full window of 20 tiles. That is why 19 discards
// in a row raise nothing and 6 of 20 do not either, while 7 of 20 do.
void TstAlarmas::descartes_en_su_limite_data()
{
    // The tiles in order, D discarded, P to stacker 1; the tile on which the
    // alarm is first raised (0: never) and whether it is after the last one.
    QTest::addColumn<QString>("tiles");
    QTest::addColumn<int>("primera");
    QTest::addColumn<bool>("activa");
    QTest::newRow("19 tiles, all discarded") << QString(19, 'D') << 0 << false;
    QTest::newRow("6 of 20, 30 %") << "DDDDDD" + QString(14, 'P') << 0 << false;
    QTest::newRow("7 of 20, 35 %") << "DDDDDDD" + QString(13, 'P') << 20 << true;
    // Raised on tile 20 with 7 discards. Tile 21 pushes the first discard out, leaving 6 of 20,
    // exactly 30 %, and the alarm drops.
    QTest::newRow("the 1st falls out of the window") << "DDDDDDD" + QString(14, 'P') << 20 << false;
    // On tile 37 the window holds tiles 18 to 37, which are 13 good ones and 7 discards. After
    // tile 50 it holds 31 to 50, still with all 7, so the alarm stays up.
    QTest::newRow("7 of the last 20") << QString(30, 'P') + "DDDDDDD" + QString(13, 'P') << 37 << true;
}

// Feeds the tiles one by one and notes the first on which the alarm is up, counted from 1 so that
// 0 can stand for never.
void TstAlarmas::descartes_en_su_limite()
{
    QFETCH(QString, tiles);
    QFETCH(int, primera);
    QFETCH(bool, activa);
    const int a = alarma("DESCARTES");
    contadores_tomas t;
    int visto = 0;
    for (int i = 0; i < tiles.size(); ++i) {
        tile(t, tiles[i] == 'D');
        // Once visto is set it is kept, so a later drop and return would not move the first tile.
        if (visto == 0 && alarmas_activa(a))
            visto = i + 1;
    }
    QCOMPARE(visto, primera);
    QCOMPARE(alarmas_activa(a), activa);
    if (activa)
        QCOMPARE(QString::fromStdString(alarmas_texto(a)),
                 QString("7 of the last 20 tiles discarded (35 %), the limit is 30 % of 20"));
}

void TstAlarmas::estados_data()
{
    // A script over the card's alarm (no delays here): + the condition
    // comes, - it goes, a ack, s shelve for 5 scans, u unshelve, then a scan.
    QTest::addColumn<QString>("guion");
    QTest::addColumn<QStringList>("cambios");
    QTest::newRow("ack while active, then it returns")
        << "+ a -" << QStringList{"TARJETA normal -> active, unacked", "TARJETA active, unacked -> active, acked by ana",
                                   "TARJETA active, acked -> normal"};
    QTest::newRow("returns, then ack")
        << "+ - a" << QStringList{"TARJETA normal -> active, unacked", "TARJETA active, unacked -> returned, unacked",
                                   "TARJETA returned, unacked -> normal by ana"};
    QTest::newRow("returned and back before ack")
        << "+ - + a" << QStringList{"TARJETA normal -> active, unacked", "TARJETA active, unacked -> returned, unacked",
                                     "TARJETA returned, unacked -> active, unacked",
                                     "TARJETA active, unacked -> active, acked by ana"};
    // An acknowledgement without anything to acknowledge must not reach the observer either, hence
    // the empty list.
    QTest::newRow("ack with nothing to ack") << "a" << QStringList{};
    QTest::newRow("shelve and unshelve while active")
        << "+ s u" << QStringList{"TARJETA normal -> active, unacked", "TARJETA active, unacked -> shelved by ana",
                                   "TARJETA shelved -> active, unacked by ana"};
    QTest::newRow("shelved, gone meanwhile")
        << "+ s - u" << QStringList{"TARJETA normal -> active, unacked", "TARJETA active, unacked -> shelved by ana",
                                     "TARJETA shelved -> normal by ana"};
    // The script runs seven scans, more than the 5 of the shelving. The condition that came
    // meanwhile shows only when the shelving ends, and that change carries no name because nobody
    // asked for it.
    QTest::newRow("shelved, comes meanwhile, ends by itself")
        << "s + . . . . ." << QStringList{"TARJETA normal -> shelved by ana", "TARJETA shelved -> active, unacked"};
    QTest::newRow("ack while shelved does nothing")
        << "+ s a" << QStringList{"TARJETA normal -> active, unacked", "TARJETA active, unacked -> shelved by ana"};
}

// Plays the script and compares the full list of changes, so an extra or repeated report fails as
// surely as a missing one.
void TstAlarmas::estados()
{
    QFETCH(QString, guion);
    QFETCH(QStringList, cambios);
    const int a = alarma("TARJETA");
    // Without delays a condition takes effect on the scan after it is signalled, which lets each
    // step of the script be a single scan.
    QVERIFY(alarmas_fijar_retardos(a, 0, 0));
    Registro r;
    alarmas_fijar_observador(&r);
    for (const QString& paso : guion.split(' ')) {
        if (paso == "+" || paso == "-")
            alarmas_senalar(a, paso == "+");
        else if (paso == "a")
            alarmas_reconocer(a, "ana");
        else if (paso == "s")
            QVERIFY(alarmas_archivar_durante(a, 5, "ana"));
        else if (paso == "u")
            QVERIFY(alarmas_desarchivar(a, "ana"));
        // Runs after every step, and is all that a "." does.
        escanear(1);
        // Checked after each step and not just at the end: the flag must agree with the two
        // unacknowledged states, so a shelved alarm does not count as waiting for anyone.
        QCOMPARE(alarmas_sin_reconocer(a), alarmas_estado(a) == ALARMA_ACTIVA_SIN_RECONOCER ||
                                               alarmas_estado(a) == ALARMA_VUELTA_SIN_RECONOCER);
        QCOMPARE(alarmas_num_sin_reconocer(), int(alarmas_sin_reconocer(a)));
        if (alarmas_estado(a) == ALARMA_ARCHIVADA)
            QVERIFY(!alarmas_activa(a));
    }
    QCOMPARE(r.cambios, cambios);
}

// Shelves up to a second of the scan's clock and runs until the alarm comes back by itself.
void TstAlarmas::archivar_hasta_un_momento()
{
    const int a = alarma("TARJETA");
    QVERIFY(alarmas_fijar_retardos(a, 0, 0));
    alarmas_senalar(a, true);
    escanear(1);
    const long long hasta = escaneo_ahora() + 2;
    QVERIFY(!alarmas_archivar_hasta(a, escaneo_ahora(), "ana"));  // a moment already here
    QVERIFY(alarmas_archivar_hasta(a, hasta, "ana"));
    int escaneos = 0;
    // The cap of 100 turns a shelving that never ends into a failed comparison instead of an
    // endless loop; two seconds at ten scans each need about 20.
    while (alarmas_estado(a) == ALARMA_ARCHIVADA && escaneos < 100) {
        escanear(1);
        ++escaneos;
    }
    // The shelving ends on the first scan whose second reaches hasta, not on the one after.
    QCOMPARE(escaneo_ahora(), time_t(hasta));
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_SIN_RECONOCER);
    // Both are refused: the alarm is no longer shelved, and a shelving for zero scans would be
    // over at once.
    QVERIFY(!alarmas_desarchivar(a, "ana"));
    QVERIFY(!alarmas_archivar_durante(a, 0, "ana"));
}

// The alarms read no clock of their own: they are handed the scan's number
// and second, here far from the scan's own count (-1 after the cold start)
// and from its virtual clock, and whatever is called between scans measures
// from the time last handed.
void TstAlarmas::tiempo_entregado_data()
{
    // Before: "fijar K:S" hands the time between scans, "evaluar K:S" runs
    // the alarms at that time. Then the shelving ("durante N" scans, "hasta
    // S" second) and the scans that follow, each K:S; the state after each:
    // s shelved, a active and unacknowledged (the card's condition is
    // present all along).
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("escaneos");
    QTest::addColumn<QString>("estados");
    // Three scans from 1000 end at 1003, so 1001 and 1002 are still shelved and 1003 is not.
    QTest::newRow("for scans, from the scan last run")
        << "evaluar 1000:5000" << "durante 3" << "1001:5000 1002:5000 1003:5000 1004:5000" << "ssaa";
    // Counted from 2000, the shelving ends at 2002. Counted from the 1000 last evaluated it would
    // be over by 2001, and the row would read "aa".
    QTest::newRow("for scans, from a time handed between scans")
        << "evaluar 1000:5000 fijar 2000:9000" << "durante 2" << "2001:9000 2002:9000" << "sa";
    QTest::newRow("a cold start keeps the time handed")
        << "evaluar 1000:5000 reiniciar" << "durante 2" << "1001:5000 1002:5000" << "sa";
    QTest::newRow("until a second, on the seconds handed")
        << "evaluar 1000:5000" << "hasta 5002" << "1001:5000 1002:5001 1003:5002" << "ssa";
    // No scan falls on second 5002, so the end has to be tested as reached or passed, not as
    // equal.
    QTest::newRow("until a second the scans skip over")
        << "evaluar 1000:5000" << "hasta 5002" << "1001:5001 1002:5009" << "sa";
    QTest::newRow("until a second, handed between scans")
        << "evaluar 1000:5000 fijar 1000:7000" << "hasta 7001" << "1001:7000 1002:7001" << "sa";
}

// Replays the preparation, asks for the shelving and then hands over each scan's number and
// second, adding one letter per scan to a string that shows at a glance where the shelving ended.
void TstAlarmas::tiempo_entregado()
{
    QFETCH(QString, antes);
    QFETCH(QString, archivo);
    QFETCH(QString, escaneos);
    QFETCH(QString, estados);
    const int a = alarma("TARJETA");
    QVERIFY(alarmas_fijar_retardos(a, 0, 0));
    alarmas_senalar(a, true);
    const auto instante = [](const QString& t, long long& k, long long& s) {
        const QStringList partes = t.split(':');
        k = partes[0].toLongLong();
        s = partes[1].toLongLong();
    };
    const QStringList pasos = antes.split(' ');
    for (int i = 0; i < pasos.size(); ++i) {
        long long k = 0, s = 0;
        if (pasos[i] == "reiniciar") {
            // The restart puts the alarm back to normal, so the condition is signalled again to be
            // present for the scans that follow.
            alarmas_reiniciar();
            alarmas_senalar(a, true);
            continue;
        }
        // Moves i on to the time; the word that says what to do with it is then at i - 1.
        instante(pasos[++i], k, s);
        if (pasos[i - 1] == "fijar")
            alarmas_fijar_instante(k, s);
        else
            alarmas_evaluar(k, s);
    }
    const QStringList orden = archivo.split(' ');
    const long long cuanto = orden[1].toLongLong();
    if (orden[0] == "durante") {
        QVERIFY(alarmas_archivar_durante(a, cuanto, "ana"));
    } else {
        // For 5002 this asks for 5000, the very second handed. For 7001 it asks for 6999, which is
        // past the last evaluated second, 5000, but not past the 7000 handed later, so the refusal
        // must use the latter.
        QVERIFY(!alarmas_archivar_hasta(a, cuanto - 2, "ana"));  // before the second handed
        QVERIFY(alarmas_archivar_hasta(a, cuanto, "ana"));
    }
    QString vistos;
    for (const QString& t : escaneos.split(' ')) {
        long long k = 0, s = 0;
        instante(t, k, s);
        alarmas_evaluar(k, s);
        const alarma_estado e = alarmas_estado(a);
        // Any other state leaves a '?', which can match no row.
        vistos += e == ALARMA_ARCHIVADA ? 's' : e == ALARMA_ACTIVA_SIN_RECONOCER ? 'a' : '?';
    }
    QCOMPARE(vistos, estados);
}

// The scans a stage has been marked, for its text between scans, count on
// the scans handed, whatever the scan's own count.
void TstAlarmas::etapa_en_escaneos_entregados()
{
    const int a = alarma("APL3.E33");
    marcar(a);
    // This evaluation first sees the stage, so 5000 is the zero from which the scans below are
    // counted: 5012 gives 12.
    alarmas_evaluar(5000, 0);
    alarmas_evaluar(5012, 1);
    QCOMPARE(alarmas_partes(a).escaneos, 12LL);
    // Handing the time alone already moves the count to 20, without an evaluation.
    alarmas_fijar_instante(5020, 2);
    QCOMPARE(alarmas_partes(a).escaneos, 20LL);
    QVERIFY(!alarmas_presente(a));
    const long long limite = alarmas_definicion(a).limite;
    // The number jumps from 5012 almost to the limit, so the alarm must go by the difference
    // between scan numbers and not by how often it was called: with 150, 5149 is too early and
    // 5150 raises it.
    alarmas_evaluar(5000 + limite - 1, 3);
    QVERIFY(!alarmas_presente(a));
    alarmas_evaluar(5000 + limite, 3);
    QVERIFY(alarmas_presente(a));
}

void TstAlarmas::retardos_contra_una_entrada_que_parpadea_data()
{
    // The condition scan by scan (1 present), with on-delay 2 and off-delay
    // 3; the alarm's raised state after each scan.
    QTest::addColumn<QString>("condicion");
    QTest::addColumn<QString>("presente");
    // An on-delay of 2 asks for three present scans in a row, the first counting as zero. Here
    // there are never more than two, so nothing is raised.
    QTest::newRow("chatter shorter than the on-delay") << "1101101101" << "0000000000";
    // Raised on the 3rd scan. The condition is gone from the 4th, and the alarm holds through the
    // 6th and drops on the 7th, the fourth absent scan.
    QTest::newRow("held through the on-delay") << "1110000000" << "0011110000";
    // Each single gap restarts the off-delay. The last present scan is the 12th, so the alarm
    // drops on the 16th.
    QTest::newRow("chatter shorter than the off-delay") << "11101101101100000" << "00111111111111100";
    // Three absent scans are one too few for the off-delay, so the alarm never drops in between.
    QTest::newRow("held on again") << "111000111" << "001111111";
}

// Signals the condition before each scan and records the raised state after it, one character per
// scan to line up with the input.
void TstAlarmas::retardos_contra_una_entrada_que_parpadea()
{
    QFETCH(QString, condicion);
    QFETCH(QString, presente);
    const int a = alarma("TARJETA");
    QVERIFY(alarmas_fijar_retardos(a, 2, 3));
    Registro r;
    alarmas_fijar_observador(&r);
    QString visto;
    for (const QChar c : condicion) {
        alarmas_senalar(a, c == '1');
        escanear(1);
        visto += alarmas_presente(a) ? '1' : '0';
    }
    QCOMPARE(visto, presente);
    // One change up and one down at most: chatter within the delays must not fill the observer's
    // list.
    QVERIFY(r.cambios.size() <= 2);
}

void TstAlarmas::limites_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("limite");
    QTest::addColumn<bool>("aceptado");
    QTest::newRow("stage, 1 s") << "APL3.E33" << 10 << true;
    QTest::newRow("stage, zero") << "APL3.E33" << 0 << false;
    QTest::newRow("discards, 50 %") << "DESCARTES" << 50 << true;
    // The alarm needs a share above its limit, and no share can be above 100 %.
    QTest::newRow("discards, 100 %") << "DESCARTES" << 100 << false;
    QTest::newRow("the card has none") << "TARJETA" << 5 << false;
}

// A refused limit must leave the old one in place; an accepted one must also be what the scans go
// by.
void TstAlarmas::limites()
{
    QFETCH(QString, nombre);
    QFETCH(int, limite);
    QFETCH(bool, aceptado);
    const int a = alarma(qPrintable(nombre));
    const int antes = alarmas_definicion(a).limite;
    QCOMPARE(alarmas_fijar_limite(a, limite), aceptado);
    QCOMPARE(alarmas_definicion(a).limite, aceptado ? limite : antes);
    // One index on each side of the table, to show that both ends are checked.
    QVERIFY(!alarmas_fijar_limite(-1, 10));
    QVERIFY(!alarmas_fijar_limite(ALARMAS_NUM, 10));
    QVERIFY(!alarmas_fijar_retardos(a, -1, 0));
    if (aceptado && nombre == "APL3.E33") {
        datos_almacenar_fc13(FC13_OFF);
        marcar(a);
        // With a limit of 10, the entry scan and nine more leave the alarm down, and the 11th
        // raises it.
        escanear(limite);
        QVERIFY(!alarmas_activa(a));
        escanear(1);
        QVERIFY(alarmas_activa(a));
    }
}

// A cold start puts every alarm back to normal, and the observer (the
// window's history, the journal) is told of each that was not.
void TstAlarmas::reinicio_al_observador()
{
    Registro r;
    alarmas_fijar_observador(&r);
    const int a = alarma("TARJETA");
    QVERIFY(alarmas_fijar_retardos(a, 0, 0));
    alarmas_senalar(a, true);
    escanear(1);
    alarmas_reconocer(a, "ana");
    // Called while r is still the observer, so the return to normal is recorded. It carries no
    // name, even though ana made the change before it.
    escenario_arranque_en_frio();
    QCOMPARE(r.cambios, (QStringList{"TARJETA normal -> active, unacked", "TARJETA active, unacked -> active, acked by ana",
                                     "TARJETA active, acked -> normal"}));
    QCOMPARE(alarmas_estado(a), ALARMA_NORMAL);
}

void TstAlarmas::fila_del_diario_data()
{
    // A journal row's text, and what it reads back as: alarm, before, after,
    // who, text; empty when it is not an alarm's row.
    QTest::addColumn<QString>("texto");
    // Six parts: the reason stands between who and the text, and stays empty when the row gives
    // none.
    QTest::addColumn<QStringList>("leido");
    QTest::newRow("raised") << "APL3.E33 normal -> active, unacked: APL3 has been in E33 for 15.0 s, waiting for fc13 = FC13_ON (now FC13_OFF)"
                            << QStringList{"APL3.E33", "normal", "active, unacked", "", "",
                                           "APL3 has been in E33 for 15.0 s, waiting for fc13 = FC13_ON (now FC13_OFF)"};
    QTest::newRow("acknowledged") << "DIARIO returned, unacked -> normal by ana: the journal cannot be written"
                                  << QStringList{"DIARIO", "returned, unacked", "normal", "ana", "", "the journal cannot be written"};
    QTest::newRow("shelved") << "M2.E101 active, acked -> shelved by j.doe: M2 has been in E101 for 40.0 s"
                             << QStringList{"M2.E101", "active, acked", "shelved", "j.doe", "", "M2 has been in E101 for 40.0 s"};
    // The reason may hold what separates the other parts.
    QTest::newRow("shelved with a reason")
        << "M2.E101 active, acked -> shelved by j.doe because \"fc17: replaced -> by ana\": M2 has been in E101 for 40.0 s"
        << QStringList{"M2.E101", "active, acked", "shelved", "j.doe", "fc17: replaced -> by ana",
                       "M2 has been in E101 for 40.0 s"};
    // Without the closing quote there is no telling where the reason ends, so the whole row is
    // refused instead of being read in part.
    QTest::newRow("a reason not closed") << "M2.E101 active, acked -> shelved by j.doe because \"fc17: x" << QStringList{};
    QTest::newRow("no such alarm") << "APL9.E93 normal -> active, unacked: x" << QStringList{};
    QTest::newRow("no such state") << "DIARIO normal -> broken: x" << QStringList{};
    QTest::newRow("no arrow") << "DIARIO normal: x" << QStringList{};
    QTest::newRow("no text") << "DIARIO normal -> shelved" << QStringList{};
    QTest::newRow("another event's text") << "set fc3 ON" << QStringList{};
}

// Reads a row, compares its parts and then goes the other way, from parts to text. The written row
// takes the alarm's present text, so it is compared with the original only when both texts are the
// same.
void TstAlarmas::fila_del_diario()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, leido);
    alarmas_fila_diario f;
    const bool ok = alarmas_diario_leer(texto.toStdString(), f);
    QCOMPARE(ok, !leido.isEmpty());
    if (!ok) {
        // A refused row must leave no usable index behind for a caller that ignores the result.
        QCOMPARE(f.alarma, -1);
        return;
    }
    QCOMPARE((QStringList{QString::fromStdString(alarmas_definicion(f.alarma).nombre), alarmas_texto_estado(f.antes),
                          alarmas_texto_estado(f.ahora), QString::fromStdString(f.quien),
                          QString::fromStdString(f.motivo), QString::fromStdString(f.texto)}),
             leido);
    // Written back, the same text.
    if (f.texto == alarmas_texto(f.alarma))
        QCOMPARE(QString::fromStdString(alarmas_diario_texto(f.alarma, f.antes, f.ahora, f.quien, f.motivo)), texto);
    // A reason's quotes and line breaks never reach the row.
    alarmas_fila_diario otra;
    // Double quotes would end the reason early and a line break would split the row, so they come
    // back as single quotes and a space; the colon inside the reason survives.
    QVERIFY(alarmas_diario_leer(alarmas_diario_texto(f.alarma, f.antes, f.ahora, "ana", "a \"b\"\nc: d"), otra));
    QCOMPARE(QString::fromStdString(otra.motivo), QString("a 'b' c: d"));
    QCOMPARE(QString::fromStdString(otra.texto), QString::fromStdString(alarmas_texto(f.alarma)));
}

// Starts without a GUI application, so the tests run with no display. The moc include has to
// follow the class, whose Q_OBJECT code it defines.
QTEST_GUILESS_MAIN(TstAlarmas)
#include "tst_alarmas.moc"
