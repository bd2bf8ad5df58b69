// Why a transition holds or is blocked: the literals, the values they look
// at, whether each holds, for cells with enumerators and without, a timed
// stage on both sides of its second, M2's NOT parada, and a transition whose
// source stage is not marked.

#include <QtTest>

#include "datos.h"
#include "diagramas.h"
#include "escenario.h"
#include "explicacion.h"
#include "regulacion.h"
#include "reloj_falso.h"

namespace
{

// Searches by the stage's number, not its index, across the charts in table order, and returns a
// pointer to the live marking, so a write through it changes the state the explanation reads.
grafcet_etapa* marca(int numero)
{
    for (const diagrama& d : diagramas)
        for (int e = 0; e < d.num_etapas; ++e)
            if (d.etapas[e].numero == numero)
                return d.etapas[e].marca;
    // No chart has a stage of that number; preparar() turns this into a failed row.
    return nullptr;
}

// "cell=VALUE" (an enumerator name or a number), "+E11" marks a stage,
// "-E10" unmarks one, "clock=N" puts the calendar clock at second N.
bool preparar(const QStringList& pasos)
{
    for (const QString& p : pasos) {
        if (p.startsWith('+') || p.startsWith('-')) {
            // Skips the sign and the letter: "+E11" gives 11.
            grafcet_etapa* m = marca(p.mid(2).toInt());
            if (!m)
                return false;
            *m = p.startsWith('+') ? ETP_MARCADA : ETP_NO_MARCADA;
            continue;
        }
        const QStringList partes = p.split('=');
        // Taken before the cell lookup, since the clock is the fake one's variable and not a cell
        // of the store.
        if (partes[0] == "clock") {
            reloj_ahora = partes[1].toLongLong();
            continue;
        }
        const int celda = datos_buscar_celda(qPrintable(partes[0]));
        if (celda < 0)
            return false;
        // An enumerator name is tried first and a plain number second: "paro=PARO_ON" stores 0,
        // "cnt1=10" stores 10. Text that is neither fails the step, though the steps before it
        // stay applied.
        int valor = datos_buscar_valor(celda, qPrintable(partes[1]));
        bool numero = true;
        if (valor < 0)
            valor = partes[1].toInt(&numero);
        if (!numero)
            return false;
        datos_almacenar(celda, valor);
    }
    return true;
}

} // namespace

// QtTest runs init() and cleanup() around each row of transicion(), so the markings, cells and
// clock set by one row don't reach the next.
class TstExplicacion : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        escenario_arranque_en_frio();
        regulacion_iniciar();
        // After the cold start, which puts the virtual clock in.
        regulacion_fijar_reloj(reloj_falso);
        // The timed rows count from here: with "clock=3" E11.T must read 3.
        reloj_ahora = 0;
        reloj_avances = 0;
    }
    void cleanup() { regulacion_fijar_reloj(nullptr); }
    void transicion_data();
    void transicion();
};

// "transicion" is an index into the chart's table, while "origen" and "destino" are stage numbers:
// APL1's transition 0 goes from 10 to 11.
void TstExplicacion::transicion_data()
{
    QTest::addColumn<QString>("diagrama");
    QTest::addColumn<int>("transicion");
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<int>("origen");
    QTest::addColumn<int>("destino");
    QTest::addColumn<bool>("validada");
    QTest::addColumn<bool>("cumple");
    // "text | value seen as text | value seen | holds"
    QTest::addColumn<QStringList>("literales");

    QTest::newRow("M1 start held off by paro")
        << "M1" << 0 << QStringList{"marcha=MARCHA_ON", "paro=PARO_ON"} << 0 << 1 << true << false
        << QStringList{"marcha = MARCHA_ON | MARCHA_ON | 0 | 1", "paro = PARO_OFF | PARO_ON | 0 | 0"};
    QTest::newRow("M1 start holds")
        << "M1" << 0 << QStringList{"marcha=MARCHA_ON", "paro=PARO_OFF"} << 0 << 1 << true << true
        << QStringList{"marcha = MARCHA_ON | MARCHA_ON | 0 | 1", "paro = PARO_OFF | PARO_OFF | 1 | 1"};
    // Only E0 is marked, so E1's transition is not validated, yet its literals are still evaluated
    // and all hold: "validada" and "cumple" are independent.
    QTest::newRow("source not marked")
        << "M1" << 1 << QStringList{"sensor_calidad=SENSOR_ON", "paro=PARO_OFF"} << 1 << 2
        << false << true
        << QStringList{"sensor_calidad = SENSOR_ON | SENSOR_ON | 0 | 1",
                       "paro = PARO_OFF | PARO_OFF | 1 | 1"};
    // The literal after the failing one is still reported: calidad blocks, and cnt1 is seen as 3
    // and holds.
    QTest::newRow("tile of another grade")
        << "APL1" << 0 << QStringList{"fc1=FC1_ON", "calidad=CALIDAD_2", "cnt1=3"} << 10 << 11 << true
        << false
        << QStringList{"fc1 = FC1_ON | FC1_ON | 0 | 1", "calidad = CALIDAD_1 | CALIDAD_2 | 1 | 0",
                       "cnt1 <= 9 | 3 | 3 | 1"};
    // The token is moved by hand from E10 to E12. Without an enumerator for 10, the value's text
    // is the number itself.
    QTest::newRow("counter without names")
        << "APL1" << 2 << QStringList{"-E10", "+E12", "cnt1=10"} << 12 << 10 << true << false
        << QStringList{"cnt1 <= 9 | 10 | 10 | 0"};
    QTest::newRow("timed stage within its second")
        << "APL1" << 1 << QStringList{"-E10", "+E11", "clock=0"} << 11 << 12 << true << false
        << QStringList{"E11.T >= T#1S |  | 0 | 0"};
    QTest::newRow("timed stage after its second")
        << "APL1" << 1 << QStringList{"-E10", "+E11", "clock=3"} << 11 << 12 << true << true
        << QStringList{"E11.T >= T#1S |  | 3 | 1"};
    // The value seen is that of parada itself, 0; the negation is what makes the literal hold.
    QTest::newRow("M2 start, no stop fired")
        << "M2" << 0 << QStringList{"etapa_APL1=14", "motor2=M2_OFF"} << 100 << 101 << true << true
        << QStringList{"etapa_APL1 = 14 | 14 | 14 | 1", "motor2 = M2_OFF | M2_OFF | 1 | 1",
                       "NOT parada |  | 0 | 1"};
}

void TstExplicacion::transicion()
{
    QFETCH(QString, diagrama);
    QFETCH(int, transicion);
    QFETCH(QStringList, pasos);
    // A mistyped step fails the row here instead of explaining a state that was never set up.
    QVERIFY(preparar(pasos));

    const int id = diagrama_buscar(qPrintable(diagrama));
    QVERIFY(id >= 0);
    const explicacion_transicion x = explicacion_calcular(id, transicion);
    QTEST(x.origen, "origen");
    QTEST(x.destino, "destino");
    QTEST(x.validada, "validada");
    QTEST(x.cumple, "cumple");
    QStringList literales;
    for (const explicacion_literal& l : x.literales) {
        // The list's size is the index of the literal about to be added, so each must point at the
        // table's own entry, in table order.
        QVERIFY(l.literal == &diagramas[id].transiciones[transicion].literales[literales.size()]);
        literales << QString::fromStdString(l.texto + " | " + l.valor + " | " + std::to_string(l.visto) +
                                            " | " + (l.cumple ? "1" : "0"));
    }
    // Comparing whole lists also catches a missing or an extra literal.
    QTEST(literales, "literales");
}

QTEST_MAIN(TstExplicacion)
#include "tst_explicacion.moc"
