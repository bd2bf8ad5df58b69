// The Grafcet window: every stage and transition of the nine charts drawn
// from the tables with its texts and nothing on top of anything else, the
// live marks after a scripted run, the literals of a clicked transition, the
// chronogram's rows and its "nothing changed, nothing painted".

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include <cstring>
#include <memory>

#include "datos.h"
#include "diagramas.h"
#include "escaneo.h"
#include "controltiempo.h"
#include "cronograma.h"
#include "ventanagrafcet.h"
#include "vistagrafcet.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "ventanas.h"

namespace {

VentanaGrafcet* ventana() { return principal->tiempo().grafcet(); }
VistaGrafcet* vista() { return ventana()->vista(); }

const plano_transicion& transicion(int d, int t)
{
    const plano_diagrama* p = vista()->vistagrafcet_plano_de(d);
    for (const plano_transicion& pt : p->transiciones)
        if (pt.transicion == t)
            return pt;
    qFatal("transition %d of chart %d not laid out", t, d);
}

const plano_etapa& etapa(int d, int numero)
{
    const plano_diagrama* p = vista()->vistagrafcet_plano_de(d);
    for (const plano_etapa& e : p->etapas)
        if (diagramas[d].etapas[e.etapa].numero == numero)
            return e;
    qFatal("stage %d of chart %d not laid out", numero, d);
}

// Colour classes of the picture.
bool oscuro(QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 90; }
// A line, maybe smoothed over two pixels.
bool trazo(QColor c) { return c.red() < 130 && c.green() < 130 && c.blue() < 140; }
// The chronogram's trace of a signal.
bool azul(QColor c) { return c.blue() > 120 && c.red() < 60 && c.green() < 110; }
bool rojo(QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }
bool verde(QColor c) { return c.green() > 90 && c.red() < 90 && c.blue() < 110; }

// How many pixels of the rectangle are of the class.
int cuenta(const QImage& img, QRectF r, bool (*clase)(QColor))
{
    int n = 0;
    const QRect a = r.toAlignedRect().intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            n += clase(img.pixelColor(x, y));
    return n;
}

QImage dibujo()
{
    return vista()->grab().toImage();
}

// The literal's mark: its square at the left of its text line.
QRectF marca(const plano_transicion& t, int i)
{
    plano_medidas m;
    const qreal linea = t.texto.height() / t.literales.size();
    return QRectF(t.texto.left(), t.texto.top() + i * linea, m.marca, linea);
}

} // namespace

class TstGrafcet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void todoDeLasTablas_data();
    void todoDeLasTablas();
    void nadaSeSolapa_data();
    void nadaSeSolapa();
    void todosLosDiagramasALaVez();
    void marcasTrasUnaSecuencia();
    void literalQueBloquea();
    void clicEnUnaTransicion();
    void filasDelCronograma_data();
    void filasDelCronograma();
    void cronogramaSigueLosEscaneos();
    void historiaRepetida_data();
    void historiaRepetida();
    void cronogramaDibujado();
    void nadaCambiaNadaSePinta();
    void accionYSalir();
    void exportarPLCopen();
};

void TstGrafcet::init()
{
    ventanas_crear();
    ventanas_parar_timers();
}

void TstGrafcet::cleanup()
{
    ventanas_destruir();
}

void TstGrafcet::todoDeLasTablas_data()
{
    QTest::addColumn<int>("diagrama");
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        QTest::newRow(diagramas[d].nombre) << d;
}

// Each stage with its number and entry actions, each transition with its
// literals in the tables' words, and nothing else.
void TstGrafcet::todoDeLasTablas()
{
    QFETCH(int, diagrama);
    ventana()->ventanagrafcet_mostrar(diagrama);
    QCOMPARE(ventana()->selector()->currentText(), QString(diagramas[diagrama].nombre));
    QCOMPARE(int(vista()->vistagrafcet_plano().diagramas.size()), 1);
    const plano_diagrama* p = vista()->vistagrafcet_plano_de(diagrama);
    QVERIFY(p);
    const ::diagrama& d = diagramas[diagrama];
    QCOMPARE(p->titulo, QString(d.nombre));
    QCOMPARE(int(p->etapas.size()), d.num_etapas);
    QCOMPARE(int(p->transiciones.size()), d.num_transiciones);
    for (int e = 0; e < d.num_etapas; ++e) {
        const plano_etapa& pe = etapa(diagrama, d.etapas[e].numero);
        QCOMPARE(pe.etapa, e);
        QStringList acciones;
        for (int a = 0; a < d.etapas[e].num_acciones; ++a)
            acciones << QString::fromStdString(diagrama_texto_accion(d.etapas[e].acciones[a]));
        QCOMPARE(pe.textos_acciones, acciones);
        QCOMPARE(pe.acciones.isNull(), acciones.isEmpty());
    }
    for (int t = 0; t < d.num_transiciones; ++t) {
        const diagrama_transicion& tr = d.transiciones[t];
        const plano_transicion& pt = transicion(diagrama, t);
        QCOMPARE(int(pt.literales.size()), tr.num_literales);
        QCOMPARE(pt.literales.join(' '), QString::fromStdString(diagrama_texto_condicion(d, tr)));
        // The bar lies on a link that leaves its source stage downwards.
        const QRectF origen = etapa(diagrama, d.etapas[tr.origen].numero).caja;
        QVERIFY2(pt.barra.y1() > origen.bottom(), qPrintable(pt.literales.join(' ')));
        bool en_enlace = false;
        for (const QLineF& l : p->enlaces)
            if (l.x1() == l.x2() && qAbs(l.x1() - pt.barra.center().x()) < 0.01 &&
                qMin(l.y1(), l.y2()) < pt.barra.y1() && qMax(l.y1(), l.y2()) > pt.barra.y1())
                en_enlace = true;
        QVERIFY2(en_enlace, qPrintable(pt.literales.join(' ')));
    }
    // Every stage entered by a return has its arrow.
    int retornos = 0;
    for (int e = 0; e < d.num_etapas; ++e)
        for (int t = 0; t < d.num_transiciones; ++t)
            if (d.transiciones[t].destino == e && etapa(diagrama, d.etapas[d.transiciones[t].destino].numero).caja.top() <
                                                       etapa(diagrama, d.etapas[d.transiciones[t].origen].numero).caja.top() + 1) {
                ++retornos;
                break;
            }
    QCOMPARE(int(p->flechas.size()), retornos);

    // Drawn: the square of each stage, the initial one doubled.
    const QImage img = dibujo();
    for (int e = 0; e < d.num_etapas; ++e) {
        const QRectF caja = etapa(diagrama, d.etapas[e].numero).caja;
        QVERIFY(cuenta(img, QRectF(caja.left() - 1, caja.center().y() - 10, 2.5, 4), trazo) > 0);
        QCOMPARE(cuenta(img, QRectF(caja.left() + 3, caja.center().y() - 10, 2.5, 4), trazo) > 0,
                 d.etapas[e].inicial);
    }
}

void TstGrafcet::nadaSeSolapa_data()
{
    todoDeLasTablas_data();
}

// Legible: no square, action box or receptivity text covers another, and
// all lie within the chart's frame below its title.
void TstGrafcet::nadaSeSolapa()
{
    QFETCH(int, diagrama);
    ventana()->ventanagrafcet_mostrar(diagrama);
    const plano_diagrama* p = vista()->vistagrafcet_plano_de(diagrama);
    QList<QPair<QString, QRectF>> cajas;
    for (const plano_etapa& e : p->etapas) {
        cajas << qMakePair(QString("E%1").arg(diagramas[diagrama].etapas[e.etapa].numero), e.caja);
        if (!e.acciones.isNull())
            cajas << qMakePair(QString("acciones E%1").arg(diagramas[diagrama].etapas[e.etapa].numero), e.acciones);
    }
    for (const plano_transicion& t : p->transiciones)
        cajas << qMakePair(t.literales.join(' '), t.texto);
    for (int i = 0; i < cajas.size(); ++i) {
        QVERIFY2(p->marco.adjusted(0, 30, 0, 0).contains(cajas[i].second), qPrintable(cajas[i].first));
        for (int j = i + 1; j < cajas.size(); ++j)
            QVERIFY2(!cajas[i].second.intersects(cajas[j].second),
                     qPrintable(cajas[i].first + " / " + cajas[j].first));
    }
    // No link runs through a text.
    for (const QLineF& l : p->enlaces)
        for (const plano_transicion& t : p->transiciones)
            QVERIFY2(!t.texto.adjusted(1, 1, -1, -1).intersects(QRectF(l.p1(), l.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5)),
                     qPrintable(t.literales.join(' ')));
}

// The nine at once, none over another, the whole page within the view.
void TstGrafcet::todosLosDiagramasALaVez()
{
    ventana()->ventanagrafcet_mostrar(-1);
    QCOMPARE(ventana()->selector()->currentText(), QString("Todos"));
    const plano_pagina& pagina = vista()->vistagrafcet_plano();
    QCOMPARE(int(pagina.diagramas.size()), int(DIAGRAMA_NUM));
    for (std::size_t i = 0; i < pagina.diagramas.size(); ++i) {
        QCOMPARE(pagina.diagramas[i].diagrama, int(i));
        QVERIFY(QRectF(QPointF(0, 0), vista()->size()).contains(pagina.diagramas[i].marco));
        for (std::size_t j = i + 1; j < pagina.diagramas.size(); ++j)
            QVERIFY(!pagina.diagramas[i].marco.intersects(pagina.diagramas[j].marco));
    }
    // M2 is a star: E100 above E101 ... E106, which stand in one row.
    const QRectF e100 = etapa(DIAGRAMA_M2, 100).caja;
    for (int n = 101; n <= 106; ++n) {
        QCOMPARE(etapa(DIAGRAMA_M2, n).caja.top(), etapa(DIAGRAMA_M2, 101).caja.top());
        QVERIFY(etapa(DIAGRAMA_M2, n).caja.top() > e100.bottom());
        if (n > 101)
            QVERIFY(etapa(DIAGRAMA_M2, n).caja.left() > etapa(DIAGRAMA_M2, n - 1).caja.right());
    }
    QVERIFY(e100.left() > etapa(DIAGRAMA_M2, 101).caja.right());
    QVERIFY(e100.right() < etapa(DIAGRAMA_M2, 106).caja.left());
    // A stacker's main sequence goes straight down.
    for (int n = 11; n <= 15; ++n) {
        QCOMPARE(etapa(DIAGRAMA_APL1, n).caja.left(), etapa(DIAGRAMA_APL1, 10).caja.left());
        QVERIFY(etapa(DIAGRAMA_APL1, n).caja.top() > etapa(DIAGRAMA_APL1, n - 1).caja.bottom());
    }
}

// Start, PARO released, MARCHA, a first-quality tile to stacker 1: at each
// point the token sits in the marked stages only, and the transition that
// fired in the last scan is marked for that scan alone.
void TstGrafcet::marcasTrasUnaSecuencia()
{
    ventana()->show();
    ventana()->ventanagrafcet_mostrar(-1);
    auto comprobar_fichas = [](const char* donde) {
        ventana()->ventanagrafcet_escaneo();
        const QImage img = dibujo();
        for (int d = 0; d < DIAGRAMA_NUM; ++d)
            for (int e = 0; e < diagramas[d].num_etapas; ++e) {
                const bool marcada = *diagramas[d].etapas[e].marca == ETP_MARCADA;
                const QRectF caja = etapa(d, diagramas[d].etapas[e].numero).caja;
                const QString que = QString("%1: E%2").arg(donde).arg(diagramas[d].etapas[e].numero);
                QVERIFY2(vista()->vistagrafcet_marcada(d, e) == marcada, qPrintable(que));
                QVERIFY2(oscuro(img.pixelColor(caja.center().x(), caja.bottom() - 10)) == marcada, qPrintable(que));
            }
    };

    ventanas_scan();
    comprobar_fichas("before Start");
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        QVERIFY(!vista()->vistagrafcet_marcada(d, 0));

    ventanas_arrancar_linea();
    ventanas_scan();
    comprobar_fichas("running");
    QVERIFY(vista()->vistagrafcet_marcada(DIAGRAMA_M1, 1));
    QVERIFY(vista()->vistagrafcet_disparada(DIAGRAMA_M1, 0));
    ventanas_scan();
    QVERIFY(!vista()->vistagrafcet_disparada(DIAGRAMA_M1, 0));

    escaneo_imponer_calidad(CALIDAD_1);
    datos_almacenar_sensor_calidad(SENSOR_ON);
    ventanas_scan();
    comprobar_fichas("inspection");
    QVERIFY(vista()->vistagrafcet_marcada(DIAGRAMA_M1, 2));
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    ventanas_scan();
    datos_almacenar_fc1(FC1_ON);
    ventanas_scan();
    comprobar_fichas("pusher out");
    QVERIFY(vista()->vistagrafcet_marcada(DIAGRAMA_APL1, 1));
    QVERIFY(vista()->vistagrafcet_disparada(DIAGRAMA_APL1, 0));
    for (int t = 1; t < diagramas[DIAGRAMA_APL1].num_transiciones; ++t)
        QVERIFY(!vista()->vistagrafcet_disparada(DIAGRAMA_APL1, t));
    // The firing drawn: the bar in its own colour, thicker.
    const QImage img = dibujo();
    const QLineF barra = transicion(DIAGRAMA_APL1, 0).barra;
    const QColor c = img.pixelColor(barra.center().x() + 6, barra.y1() + 2);
    QVERIFY2(c.red() > 200 && c.green() > 90 && c.green() < 160 && c.blue() < 60, qPrintable(c.name()));
    escaneo_imponer_calidad(-1);
}

// For the transitions whose source is marked, each literal's mark: a tick
// for one that holds, a red cross (and bold text) for one that blocks; the
// others carry none.
void TstGrafcet::literalQueBloquea()
{
    ventana()->show();
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_M1);
    ventanas_accion("actionIconStart");
    ventanas_pulsar(principal, "btParo");
    ventanas_scan();
    ventana()->ventanagrafcet_escaneo();
    // E0: PARO released, MARCHA not pressed yet.
    QVERIFY(vista()->vistagrafcet_marcada(DIAGRAMA_M1, 0));
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_M1, 0, 0), int(VistaGrafcet::LITERAL_BLOQUEA));
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_M1, 0, 1), int(VistaGrafcet::LITERAL_CUMPLE));
    for (int t = 1; t < diagramas[DIAGRAMA_M1].num_transiciones; ++t)
        for (int i = 0; i < diagramas[DIAGRAMA_M1].transiciones[t].num_literales; ++i)
            QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_M1, t, i), int(VistaGrafcet::LITERAL_SIN_MARCA));
    QImage img = dibujo();
    const plano_transicion& t0 = transicion(DIAGRAMA_M1, 0);
    QVERIFY(cuenta(img, marca(t0, 0), rojo) > 6);
    QCOMPARE(cuenta(img, marca(t0, 0), verde), 0);
    QVERIFY(cuenta(img, marca(t0, 1), verde) > 6);
    QCOMPARE(cuenta(img, marca(t0, 1), rojo), 0);
    const plano_transicion& t1 = transicion(DIAGRAMA_M1, 1);
    QCOMPARE(cuenta(img, marca(t1, 0), rojo) + cuenta(img, marca(t1, 0), verde), 0);

    // MARCHA: E1, where the tile at the inspection point is what is missing.
    ventanas_pulsar(principal, "btMarcha");
    ventanas_scan();
    ventana()->ventanagrafcet_escaneo();
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_M1, 0, 0), int(VistaGrafcet::LITERAL_SIN_MARCA));
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_M1, 1, 0), int(VistaGrafcet::LITERAL_BLOQUEA));
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_M1, 1, 1), int(VistaGrafcet::LITERAL_CUMPLE));
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_M1, 2, 0), int(VistaGrafcet::LITERAL_BLOQUEA));
    // APL1 waits for a tile: fc1 blocks; its pile has room.
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_APL1, 0, 0), int(VistaGrafcet::LITERAL_BLOQUEA));
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_APL1, 0, 2), int(VistaGrafcet::LITERAL_CUMPLE));
    // APL2 waits while stacker 1's pile has room: the last literal blocks.
    QCOMPARE(vista()->vistagrafcet_literal(DIAGRAMA_APL2, 0, 2), int(VistaGrafcet::LITERAL_BLOQUEA));
    img = dibujo();
    QVERIFY(cuenta(img, marca(t1, 0), rojo) > 6);
    QCOMPARE(cuenta(img, marca(t0, 0), rojo) + cuenta(img, marca(t0, 0), verde), 0);
}

// A click on a transition lists its literals with the store's values now.
void TstGrafcet::clicEnUnaTransicion()
{
    ventana()->show();
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_APL1);
    ventanas_arrancar_linea();
    ventanas_scan();
    QTest::mouseClick(vista(), Qt::LeftButton, {}, transicion(DIAGRAMA_APL1, 0).barra.center().toPoint());
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), int(DIAGRAMA_APL1));
    QCOMPARE(vista()->vistagrafcet_elegida_transicion(), 0);
    QString texto = ventana()->detalle()->toPlainText();
    QVERIFY2(texto.contains("APL1: transición E10 → E11"), qPrintable(texto));
    QVERIFY2(texto.contains("Validada: la etapa E10 está marcada."), qPrintable(texto));
    QVERIFY(texto.contains("fc1 = FC1_ON"));
    QVERIFY(texto.contains("fc1 = FC1_OFF"));
    QVERIFY(texto.contains("cnt1 <= 9"));
    QVERIFY(texto.contains("cnt1 = 0"));
    QVERIFY(texto.contains("bloquea"));
    QVERIFY(texto.contains("La receptividad no se cumple."));

    // The values follow the store at the next scan.
    datos_almacenar_fc1(FC1_ON);
    datos_almacenar_calidad(CALIDAD_2);
    ventanas_scan();
    texto = ventana()->detalle()->toPlainText();
    QVERIFY2(texto.contains("fc1 = FC1_ON\tfc1 = FC1_ON") || texto.contains("fc1 = FC1_ON\nfc1 = FC1_ON"),
             qPrintable(texto));
    QVERIFY(texto.contains("calidad = CALIDAD_2"));

    // The text picks it too; a click on nothing lets it go.
    QTest::mouseClick(vista(), Qt::LeftButton, {}, transicion(DIAGRAMA_APL1, 1).texto.center().toPoint());
    QCOMPARE(vista()->vistagrafcet_elegida_transicion(), 1);
    QVERIFY(ventana()->detalle()->toPlainText().contains("E11.T >= T#1S"));
    QTest::mouseClick(vista(), Qt::LeftButton, {}, QPoint(2, vista()->height() - 2));
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), -1);
    QVERIFY(ventana()->detalle()->toPlainText().startsWith("Pulse"));
}

void TstGrafcet::filasDelCronograma_data()
{
    QTest::addColumn<int>("diagrama");
    QTest::addColumn<QStringList>("filas");
    QTest::newRow("M1") << int(DIAGRAMA_M1)
                        << QStringList{"sensor_calidad", "marcha", "paro", "motor1", "etapa_M1", "E0", "E1", "E2"};
    QTest::newRow("APL3") << int(DIAGRAMA_APL3)
                          << QStringList{"fc3", "fc13", "fc23", "calidad", "cnt3", "motor13", "ext3",
                                         "etapa_APL3", "E30", "E31", "E32", "E33", "E34", "E35"};
    QTest::newRow("DESCARTE") << int(DIAGRAMA_DESCARTE)
                              << QStringList{"fc7", "calidad", "ext7", "etapa_DESCARTE", "E70", "E71"};
    QTest::newRow("M2") << int(DIAGRAMA_M2)
                        << QStringList{"fc17", "motor2", "etapa_APL1", "etapa_APL2", "etapa_APL3",
                                       "etapa_APL4", "etapa_APL5", "etapa_APL6", "etapa_M2", "E100",
                                       "E101", "E102", "E103", "E104", "E105", "E106"};
}

// Inputs, outputs, the stage register, the markings.
void TstGrafcet::filasDelCronograma()
{
    QFETCH(int, diagrama);
    QFETCH(QStringList, filas);
    ventana()->ventanagrafcet_mostrar(diagrama);
    QStringList vistas;
    for (const cronograma_fila& f : ventana()->cronograma()->cronograma_filas_mostradas())
        vistas << f.nombre;
    QCOMPARE(vistas, filas);
}

// The history keeps the last 300 scans, each as the store and markings
// after it.
void TstGrafcet::cronogramaSigueLosEscaneos()
{
    const HistoriaEscaneos& h = ventana()->historia();
    const int antes = h.historia_cuenta();
    ventanas_arrancar_linea();
    ventanas_scan();
    QCOMPARE(h.historia_cuenta(), antes + 1);
    const HistoriaEscaneos::Muestra& m = h.historia_muestra(h.historia_cuenta() - 1);
    QCOMPARE(m.scan, escaneo_actual());
    QCOMPARE(m.celdas[CELDA_motor1], int(M1_ON));
    QCOMPARE(int(m.etapas[DIAGRAMA_M1][1]), 1);
    const cronograma_fila motor{CELDA_motor1, -1, -1, "motor1", true};
    QCOMPARE(Cronograma::cronograma_valor(motor, m), 1);
    ventanas_scan(HistoriaEscaneos::kEscaneos + 5);
    QCOMPARE(h.historia_cuenta(), int(HistoriaEscaneos::kEscaneos));
    QCOMPARE(h.historia_muestra(0).scan, escaneo_actual() - HistoriaEscaneos::kEscaneos + 1);
}

void TstGrafcet::historiaRepetida_data()
{
    QTest::addColumn<int>("repetidos");
    QTest::addColumn<int>("salto");  // scans skipped before one more repeated scan
    QTest::newRow("a few") << 3 << 0;
    QTest::newRow("up to a full history") << HistoriaEscaneos::kEscaneos - 1 << 0;
    QTest::newRow("more than it keeps") << 2 * HistoriaEscaneos::kEscaneos + 7 << 0;
    QTest::newRow("a scan number skipped") << 4 << 5;
}

// Scans that repeat the one before are kept as a count and spelled out when
// read: the same scans and samples as when added one by one.
void TstGrafcet::historiaRepetida()
{
    QFETCH(int, repetidos);
    QFETCH(int, salto);
    auto contada = std::make_unique<HistoriaEscaneos>();
    auto anadida = std::make_unique<HistoriaEscaneos>();
    contada->historia_repetir(0);
    QVERIFY(contada->historia_vacia());

    traza_muestra a{}, b{};
    b.celdas[CELDA_motor1] = 1;
    b.etapas[traza_primera_etapa(DIAGRAMA_M2) + 2] = 1;
    long long k = 40;
    contada->historia_anadir(k, a);
    anadida->historia_anadir(k, a);
    contada->historia_anadir(++k, b);
    anadida->historia_anadir(k, b);
    for (int i = 0; i < repetidos; ++i) {
        contada->historia_repetir(++k);
        anadida->historia_anadir(k, b);
    }
    k += salto;
    contada->historia_repetir(++k);
    anadida->historia_anadir(k, b);
    contada->historia_anadir(++k, a);
    anadida->historia_anadir(k, a);

    QCOMPARE(contada->historia_cuenta(), anadida->historia_cuenta());
    for (int i = 0; i < anadida->historia_cuenta(); ++i) {
        const HistoriaEscaneos::Muestra& x = contada->historia_muestra(i);
        const HistoriaEscaneos::Muestra& y = anadida->historia_muestra(i);
        QCOMPARE(x.scan, y.scan);
        QVERIFY(std::memcmp(x.celdas, y.celdas, sizeof x.celdas) == 0);
        QVERIFY(std::memcmp(x.etapas, y.etapas, sizeof x.etapas) == 0);
    }
    QCOMPARE(contada->historia_muestra(contada->historia_cuenta() - 1).scan, k);
    QCOMPARE(int(contada->historia_muestra(contada->historia_cuenta() - 2).etapas[DIAGRAMA_M2][2]), 1);
}

// The chronogram as drawn: a pulse of the quality sensor high in its own
// scans' columns and low around them, the register's value written, and the
// same after the ring of columns has wrapped round.
void TstGrafcet::cronogramaDibujado()
{
    ventana()->show();
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_M1);
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    Cronograma* c = ventana()->cronograma();
    ventanas_arrancar_linea();
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        ventanas_scan(20);
        const long long inicio = escaneo_total();
        datos_almacenar_sensor_calidad(SENSOR_ON);
        ventanas_scan(4);
        datos_almacenar_sensor_calidad(SENSOR_OFF);
        ventanas_scan(40);
        QCoreApplication::processEvents();
        const QImage img = c->grab().toImage();
        // Row 0 is sensor_calidad: its level 3 px below the row's top when
        // ON, 4 px above its bottom when OFF.
        for (long long k = inicio - 6; k < inicio + 10; ++k) {
            const QRect celda = c->cronograma_celda(0, k);
            QVERIFY(!celda.isNull());
            const bool on = k >= inicio && k < inicio + 4;
            const QString que = QString("scan %1 (pulse at %2)").arg(k).arg(inicio);
            // An edge takes the last two pixels of the column before it;
            // the rest of the cell is at one level.
            for (int x = celda.left(); x <= celda.right() - 2; ++x) {
                QVERIFY2(azul(img.pixelColor(x, celda.top() + 3)) == on, qPrintable(que));
                QVERIFY2(azul(img.pixelColor(x, celda.bottom() - 4)) == !on, qPrintable(que));
            }
        }
        // etapa_M1 (row 4) written as its value at the start of the run of 1.
        const QRect registro = c->cronograma_celda(4, inicio + 4).united(c->cronograma_celda(4, inicio + 20));
        QVERIFY(cuenta(img, registro.adjusted(0, 4, 0, -5), oscuro) > 3);
        ventanas_scan(HistoriaEscaneos::kEscaneos - 64 + 150);
    }
    QVERIFY(c->cronograma_celda(0, escaneo_actual() - HistoriaEscaneos::kEscaneos).isNull());
}

// A machine that does nothing repaints neither the charts nor, once its
// rows have been flat for the whole window, the chronogram.
void TstGrafcet::nadaCambiaNadaSePinta()
{
    ventana()->show();
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_M1);
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    ventanas_arrancar_linea();
    ventanas_scan(HistoriaEscaneos::kEscaneos + 2);
    QCoreApplication::processEvents();
    const int charts = vista()->vistagrafcet_pintados();
    const int crono = ventana()->cronograma()->cronograma_pintados();
    for (int i = 0; i < 20; ++i) {
        ventanas_scan();
        QCoreApplication::processEvents();
    }
    QCOMPARE(vista()->vistagrafcet_pintados(), charts);
    QCOMPARE(ventana()->cronograma()->cronograma_pintados(), crono);

    // A change is painted at once.
    datos_almacenar_sensor_calidad(SENSOR_ON);
    ventanas_scan();
    QTRY_VERIFY(vista()->vistagrafcet_pintados() > charts);
    QTRY_VERIFY(ventana()->cronograma()->cronograma_pintados() > crono);
    datos_almacenar_sensor_calidad(SENSOR_OFF);
}

// The toolbar action opens the window; Salir closes it with the others.
void TstGrafcet::accionYSalir()
{
    QVERIFY(ventana()->isHidden());
    QAction* a = principal->findChild<QAction*>("actionIconGrafcet");
    QVERIFY(a);
    QVERIFY(!a->icon().isNull());
    QCOMPARE(a->icon().pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(":/img/icon_grafcet.png").convertToFormat(QImage::Format_ARGB32));
    a->trigger();
    QVERIFY(ventana()->isVisible());
    QCOMPARE(ventana()->windowTitle(), QString("Grafcet"));
    ventanas_accion("actionIconSalir");
    QVERIFY(ventana()->isHidden());
    for (QWidget* v : QApplication::topLevelWidgets())
        QVERIFY2(!v->isVisible(), qPrintable(v->objectName()));
}

// The window's menu writes the charts as PLCopen XML and says so in the log;
// a path that cannot be written leaves nothing behind.
void TstGrafcet::exportarPLCopen()
{
    QAction* a = ventana()->findChild<QAction*>("actionExportarPLCopen");
    QVERIFY(a);
    QVERIFY(ventana()->menuArchivo()->actions().contains(a));
    QTemporaryDir dir;
    const QString fichero = dir.filePath("ziral.xml");
    auto* log = principal->findChild<QTextEdit*>("txtEditMensajes");
    QVERIFY(ventana()->ventanagrafcet_exportar_plcopen(fichero));
    QCOMPARE(log->document()->lastBlock().text(), QString("Diagramas exportados a %1 (PLCopen XML)").arg(fichero));
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    QVERIFY(xml.startsWith("<?xml"));
    for (const ::diagrama& d : diagramas)
        QVERIFY2(xml.contains(QByteArray("name=\"") + d.nombre + "\""), d.nombre);

    const QString malo = dir.filePath("no/hay/carpeta.xml");
    QVERIFY(!ventana()->ventanagrafcet_exportar_plcopen(malo));
    QVERIFY2(log->document()->lastBlock().text().startsWith("Exportación PLCopen fallida: cannot write " + malo),
             qPrintable(log->document()->lastBlock().text()));
    QVERIFY(!QFile::exists(malo));
}

QTEST_MAIN(TstGrafcet)
#include "tst_grafcet.moc"
