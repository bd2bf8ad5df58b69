// The Grafcet window as a user meets it: its texts in the window's language.

#include <QComboBox>
#include <QtTest>

#include "controltiempo.h"
#include "diagramas.h"
#include "idioma.h"
#include "mainwindow.h"
#include "ventanagrafcet.h"
#include "ventanas.h"
#include "vistagrafcet.h"

namespace {

VentanaGrafcet* ventana() { return principal->tiempo().grafcet(); }
VistaGrafcet* vista() { return ventana()->vista(); }

} // namespace

class TstGrafcetVentana : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void subtitulosEnIngles_data();
    void subtitulosEnIngles();
    void todoTextoTraducido();
};

void TstGrafcetVentana::init()
{
    ventanas_crear();
    ventanas_parar_timers();
}

void TstGrafcetVentana::cleanup()
{
    ventanas_destruir();
    QVERIFY(idioma_instalar(QString()));
}

void TstGrafcetVentana::subtitulosEnIngles_data()
{
    QTest::addColumn<int>("diagrama");
    QTest::addColumn<QString>("subtitulo");
    QTest::addColumn<int>("etapa");
    QTest::addColumn<QString>("texto_etapa");
    QTest::newRow("M1") << int(DIAGRAMA_M1) << "Infeed conveyor: carries each tile" << 1
                        << "E1: Conveyor running, waiting for a tile at the inspection point";
    QTest::newRow("APL4") << int(DIAGRAMA_APL4) << "Stacker 4: second grade, while stacker 3's pile is full"
                          << 43 << "E43: Pile full: the stacker goes down with it to its lower limit";
    QTest::newRow("DESCARTE") << int(DIAGRAMA_DESCARTE) << "Discard pusher: takes the discarded tiles"
                              << 71 << "E71: Discard pusher out (timed stage)";
    QTest::newRow("M2") << int(DIAGRAMA_M2) << "Outfeed conveyor: carries each full pile" << 105
                        << "E105: The outfeed conveyor carries stacker 5's pile";
}

// Under --lang en the chart's subtitle, the selector's tooltip and a stage's
// tooltip are English; the chart's own name stays.
void TstGrafcetVentana::subtitulosEnIngles()
{
    QFETCH(int, diagrama);
    QFETCH(QString, subtitulo);
    QFETCH(int, etapa);
    QFETCH(QString, texto_etapa);
    ventanas_destruir();
    QVERIFY(idioma_instalar(QStringLiteral("en")));
    ventanas_crear();
    ventanas_parar_timers();
    ventana()->ventanagrafcet_mostrar(diagrama);
    const plano_diagrama* p = vista()->vistagrafcet_plano_de(diagrama);
    QVERIFY(p);
    QCOMPARE(p->titulo, QString(diagramas[diagrama].nombre));
    QVERIFY2(p->proposito_abreviado.startsWith(subtitulo) ||
                 subtitulo.startsWith(p->proposito_abreviado.chopped(1)),
             qPrintable(p->proposito_abreviado));
    const QString consejo = ventana()->selector()->itemData(diagrama + 1, Qt::ToolTipRole).toString();
    QVERIFY2(consejo.startsWith(subtitulo), qPrintable(consejo));
    const diagrama_etapa& e = diagramas[diagrama].etapas[diagrama_indice_etapa(diagramas[diagrama], etapa)];
    QCOMPARE(QStringLiteral("E%1: %2").arg(e.numero).arg(plano_proposito(e.proposito)), texto_etapa);
}

// Every chart's and stage's text has its English: none is left as the
// Spanish of the tables.
void TstGrafcetVentana::todoTextoTraducido()
{
    QVERIFY(idioma_instalar(QStringLiteral("en")));
    for (const ::diagrama& d : diagramas) {
        QVERIFY2(plano_proposito(d.proposito) != QString::fromUtf8(d.proposito), d.proposito);
        for (int e = 0; e < d.num_etapas; ++e)
            QVERIFY2(plano_proposito(d.etapas[e].proposito) != QString::fromUtf8(d.etapas[e].proposito),
                     d.etapas[e].proposito);
    }
    QVERIFY(idioma_instalar(QString()));
    QCOMPARE(plano_proposito(diagramas[DIAGRAMA_M1].proposito), QString::fromUtf8(diagramas[DIAGRAMA_M1].proposito));
}

QTEST_MAIN(TstGrafcetVentana)
#include "tst_grafcet_ventana.moc"
