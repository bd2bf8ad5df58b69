// The alarms in the Grafcet window: a stage in alarm framed in its alarm's
// colour, on the screen as a full repaint would draw it, repainted only when
// an alarm changes; and an alarm chosen in the alarm list opening the window
// on its stage.
// Stages are marked by hand after the windows' fresh start: with M1's
// register at 0 no chart evolves, so a stage marked with the switch it waits
// for OFF stays marked scan after scan.

#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>

#include "alarmas.h"
#include "alarmas_ventana.h"
#include "controltiempo.h"
#include "datos.h"
#include "diagramas.h"
#include "mainwindow.h"
#include "ventanagrafcet.h"
#include "ventanas.h"
#include "vistagrafcet.h"

namespace {

VentanaGrafcet* ventana() { return principal->tiempo().grafcet(); }
VistaGrafcet* vista() { return ventana()->vista(); }

int alarma(const QString& nombre)
{
    const int a = alarmas_buscar(nombre.toStdString());
    if (a < 0)
        qFatal("no alarm %s", qPrintable(nombre));
    return a;
}

const alarma_definicion& def(int a) { return alarmas_definicion(a); }

grafcet_etapa& marca(int a) { return *diagramas[def(a).diagrama].etapas[def(a).etapa].marca; }

// The alarm's stage marked and held through its limit by the window's scans.
void provocar(int a)
{
    if (def(a).diagrama == DIAGRAMA_M1)
        datos_almacenar_sensor_calidad(SENSOR_ON);  // the tile stays at the inspection point
    marca(a) = ETP_MARCADA;
    ventanas_scan(def(a).limite + 1);
    QVERIFY2(alarmas_activa(a), def(a).nombre.c_str());
}

// The stage left: the alarm returns on the next scan.
void volver(int a)
{
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    marca(a) = ETP_NO_MARCADA;
    ventanas_scan();
    QVERIFY2(!alarmas_presente(a), def(a).nombre.c_str());
}

void abrir_en(int diagrama)
{
    ventana()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ventana()));
    ventana()->ventanagrafcet_mostrar(diagrama);
    QCoreApplication::processEvents();
}

const plano_etapa* etapa_en_plano(int d, int e)
{
    if (const plano_diagrama* p = vista()->vistagrafcet_plano_de(d))
        for (const plano_etapa& pe : p->etapas)
            if (pe.etapa == e)
                return &pe;
    return nullptr;
}

// The frame's line of a stage, as the view's pixels: the band `ancho` wide
// along the middle of its line.
QRegion banda(const plano_etapa& e, qreal ancho)
{
    const QRectF m = VistaGrafcet::vistagrafcet_marco_alarma(e);
    const qreal h = ancho / 2;
    return QRegion(vista()->vistagrafcet_en_pantalla(m.adjusted(-h, -h, h, h)))
        .subtracted(QRegion(vista()->vistagrafcet_en_pantalla(m.adjusted(h, h, -h, -h))));
}

int pixeles_de(const QImage& img, const QRegion& donde, QColor color)
{
    int n = 0;
    for (const QRect& r : donde)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.rect().contains(x, y) && img.pixelColor(x, y) == color)
                    ++n;
    return n;
}

int area(const QRegion& r)
{
    int n = 0;
    for (const QRect& x : r)
        n += x.width() * x.height();
    return n;
}

// The chart's stages: the one of the alarm framed in the colour of its
// priority, no pixel of any alarm colour anywhere else in the view.
void comprobar_marco(int d, int etapa_en_alarma, int prioridad)
{
    const QImage img = vista()->grab().toImage();
    QRegion marcada;
    if (etapa_en_alarma >= 0) {
        const plano_etapa* pe = etapa_en_plano(d, etapa_en_alarma);
        QVERIFY(pe);
        // The line's middle in its colour, but where the transition bar
        // under it crosses it; the line whole kept out of the rest.
        const QRegion medio = banda(*pe, 1);
        marcada = banda(*pe, 5);
        const int en_color = pixeles_de(img, medio, alarmas_color(alarma_prioridad(prioridad)));
        QVERIFY2(en_color > area(medio) * 8 / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(en_color).arg(area(medio))));
    }
    const QRegion resto = QRegion(img.rect()).subtracted(marcada);
    for (int p = PRIORIDAD_ALTA; p <= PRIORIDAD_BAJA; ++p)
        QCOMPARE(pixeles_de(img, resto, alarmas_color(alarma_prioridad(p))), 0);
    for (int e = 0; e < diagramas[d].num_etapas; ++e)
        QCOMPARE(vista()->vistagrafcet_alarma(d, e), e == etapa_en_alarma ? prioridad : -1);
}

// What the screen shows around stage e of chart d (the repaints of the scans
// so far) against a full paint of the same.
void pantalla_como_pintado_entero(int d, int e)
{
    QCoreApplication::processEvents();
    const plano_etapa* pe = etapa_en_plano(d, e);
    QVERIFY(pe);
    QWidget* puerto = ventana()->desplazable()->viewport();
    const QRect visible = QRect(vista()->mapFrom(puerto, QPoint(0, 0)), puerto->size()).intersected(vista()->rect());
    const QRect zona = vista()->vistagrafcet_en_pantalla(pe->caja.united(pe->acciones.isNull() ? pe->caja : pe->acciones)
                                                             .adjusted(-12, -12, 12, 12)).intersected(visible);
    QVERIFY(!zona.isEmpty());
    const QPoint en_ventana = vista()->mapTo(ventana(), zona.topLeft());
    const qreal ppp = ventana()->devicePixelRatioF();
    QImage pantalla = ventana()->screen()->grabWindow(ventana()->winId()).toImage();
    pantalla = pantalla.copy(QRect(en_ventana * ppp, zona.size() * ppp)).convertToFormat(QImage::Format_RGB32);
    const QImage entero = vista()->grab(zona).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(pantalla.size(), entero.size());
    QVERIFY(pantalla == entero);
}

DialogoAlarmas* abrir_lista()
{
    QTest::keyClick(principal, Qt::Key_F12);
    auto* lista = principal->findChild<DialogoAlarmas*>(QStringLiteral("dialogoAlarmas"));
    if (!lista)
        return nullptr;
    // The offscreen platform leaves the window that opened it active.
    QApplication::setActiveWindow(lista);
    return QTest::qWaitForWindowActive(lista) ? lista : nullptr;
}

QTreeWidgetItem* fila_de(QTreeWidget* lista, int a)
{
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        if (lista->topLevelItem(i)->data(0, Qt::UserRole).toInt() == a)
            return lista->topLevelItem(i);
    return nullptr;
}

enum Eleccion { DOBLE_CLIC, INTRO, BOTON, ATAJO };

// The operator's way of choosing the row of alarm a in the list.
void elegir(DialogoAlarmas* lista, int a, Eleccion como)
{
    QTreeWidget* activas = lista->activas();
    QTreeWidgetItem* fila = fila_de(activas, a);
    QVERIFY(fila);
    activas->setCurrentItem(fila);
    switch (como) {
    case DOBLE_CLIC: {
        const QPoint en = activas->visualItemRect(fila).center();
        QTest::mouseClick(activas->viewport(), Qt::LeftButton, {}, en);
        QTest::mouseDClick(activas->viewport(), Qt::LeftButton, {}, en);
        break;
    }
    case INTRO:
        activas->setFocus();
        QTest::keyClick(activas, Qt::Key_Return);
        break;
    case BOTON: ventanas_pulsar(lista, "btVerGrafcet"); break;
    case ATAJO: QTest::keyClick(lista, Qt::Key_G, Qt::ControlModifier); break;
    }
    QCoreApplication::processEvents();
}

} // namespace

class TstGrafcetAlarmas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marco_data();
    void marco();
    void estados_data();
    void estados();
    void avalanchaEnPantalla();
    void sinCambiosNadaSePinta();
    void otroDiagrama();
    void elegirEnLaLista_data();
    void elegirEnLaLista();
    void sinEtapaNoHayGrafcet();
};

void TstGrafcetAlarmas::init()
{
    QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).clear();
    ventanas_crear();
    ventanas_parar_timers();
    alarmas_reiniciar();
    // The switches the stages below wait for, OFF: no stacker or pile arrives.
    for (const char* fc : {"fc11", "fc13", "fc16", "fc17", "fc21", "fc23", "fc26"}) {
        const int celda = datos_buscar_celda(fc);
        const int off = celda < 0 ? -1 : datos_buscar_valor(celda, QByteArray(fc).toUpper().append("_OFF").constData());
        QVERIFY2(off >= 0, fc);
        datos_almacenar(celda, off);
    }
    QApplication::setActiveWindow(principal);
    QVERIFY(QTest::qWaitForWindowActive(principal));
}

void TstGrafcetAlarmas::cleanup()
{
    ventanas_destruir();
    alarmas_reiniciar();
    alarmas_limites_por_omision();
    QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).clear();
}

void TstGrafcetAlarmas::marco_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("prioridad");
    QTest::addColumn<bool>("todos");  // every chart shown, or its own alone
    QTest::newRow("stacker 3 going down, high: red") << "APL3.E33" << int(PRIORIDAD_ALTA) << false;
    QTest::newRow("stacker 1 going up, high: red") << "APL1.E14" << int(PRIORIDAD_ALTA) << false;
    QTest::newRow("outfeed with pile 1, medium: orange") << "M2.E101" << int(PRIORIDAD_MEDIA) << false;
    QTest::newRow("tile at the inspection point, high: red") << "M1.E2" << int(PRIORIDAD_ALTA) << false;
    QTest::newRow("every chart shown: stacker 3") << "APL3.E33" << int(PRIORIDAD_ALTA) << true;
}

// The stage of the alarm, and no other, framed in its colour; on the screen
// as a full paint draws it.
void TstGrafcetAlarmas::marco()
{
    QFETCH(QString, nombre);
    QFETCH(int, prioridad);
    QFETCH(bool, todos);
    const int a = alarma(nombre);
    QCOMPARE(int(def(a).prioridad), prioridad);
    abrir_en(todos ? -1 : def(a).diagrama);
    ventana()->ventanagrafcet_tamano_real();
    const plano_etapa* pe = etapa_en_plano(def(a).diagrama, def(a).etapa);
    QVERIFY(pe);
    const QRect r = vista()->vistagrafcet_en_pantalla(pe->caja);
    ventana()->desplazable()->ensureVisible(r.center().x(), r.center().y(), r.width(), r.height());
    comprobar_marco(def(a).diagrama, -1, -1);
    provocar(a);
    comprobar_marco(def(a).diagrama, def(a).etapa, prioridad);
    if (qEnvironmentVariableIsSet("TST_GRAFCET_ALARMAS_PNG"))
        vista()->grab().save(qEnvironmentVariable("TST_GRAFCET_ALARMAS_PNG") + QLatin1Char('/') +
                             QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
    pantalla_como_pintado_entero(def(a).diagrama, def(a).etapa);
    volver(a);
    comprobar_marco(def(a).diagrama, -1, -1);
    pantalla_como_pintado_entero(def(a).diagrama, def(a).etapa);
}

void TstGrafcetAlarmas::estados_data()
{
    QTest::addColumn<QString>("pasos");  // what the operator and the plant do, in order
    QTest::addColumn<bool>("enmarcada");
    QTest::addColumn<int>("estado");
    QTest::newRow("raised") << "alarma" << true << int(ALARMA_ACTIVA_SIN_RECONOCER);
    QTest::newRow("acknowledged while active") << "alarma reconocer" << true << int(ALARMA_ACTIVA_RECONOCIDA);
    QTest::newRow("returned, unacknowledged") << "alarma volver" << false << int(ALARMA_VUELTA_SIN_RECONOCER);
    QTest::newRow("acknowledged, then returned") << "alarma reconocer volver" << false << int(ALARMA_NORMAL);
    QTest::newRow("shelved") << "alarma archivar" << false << int(ALARMA_ARCHIVADA);
    QTest::newRow("shelved, then unshelved") << "alarma archivar desarchivar" << true
                                             << int(ALARMA_ACTIVA_SIN_RECONOCER);
    QTest::newRow("raised again after returning") << "alarma volver alarma" << true
                                                  << int(ALARMA_ACTIVA_SIN_RECONOCER);
}

// Framed while active, acknowledged or not; not once returned, nor while
// shelved.
void TstGrafcetAlarmas::estados()
{
    QFETCH(QString, pasos);
    QFETCH(bool, enmarcada);
    QFETCH(int, estado);
    const int a = alarma(QStringLiteral("APL3.E33"));
    abrir_en(def(a).diagrama);
    for (const QString& paso : pasos.split(QLatin1Char(' '))) {
        if (paso == QLatin1String("alarma"))
            provocar(a);
        else if (paso == QLatin1String("volver"))
            volver(a);
        else if (paso == QLatin1String("reconocer"))
            QVERIFY(alarmas_reconocer(a, "prueba"));
        else if (paso == QLatin1String("archivar"))
            QVERIFY(alarmas_archivar_durante(a, 6000, "prueba"));
        else if (paso == QLatin1String("desarchivar"))
            QVERIFY(alarmas_desarchivar(a, "prueba"));
        else
            QFAIL(qPrintable(paso));
        ventanas_scan();
    }
    QCOMPARE(int(alarmas_estado(a)), estado);
    comprobar_marco(def(a).diagrama, enmarcada ? def(a).etapa : -1, enmarcada ? int(def(a).prioridad) : -1);
    pantalla_como_pintado_entero(def(a).diagrama, def(a).etapa);
}

// Several stages of several charts raised in the same scan, every chart in
// view at its own size: each framed, on the screen as a full paint draws it,
// and each frame gone again when they all return in one scan.
void TstGrafcetAlarmas::avalanchaEnPantalla()
{
    const QStringList nombres{"M1.E2", "APL1.E13", "APL4.E44", "APL6.E64"};
    abrir_en(-1);
    ventana()->resize(2400, 2000);
    ventana()->ventanagrafcet_tamano_real();
    QCoreApplication::processEvents();
    QWidget* puerto = ventana()->desplazable()->viewport();
    for (const QString& n : nombres) {
        const plano_etapa* pe = etapa_en_plano(def(alarma(n)).diagrama, def(alarma(n)).etapa);
        QVERIFY(pe);
        const QRect r = vista()->vistagrafcet_en_pantalla(VistaGrafcet::vistagrafcet_marco_alarma(*pe));
        QVERIFY2(puerto->rect().contains(QRect(vista()->mapTo(puerto, r.topLeft()), r.size())), qPrintable(n));
    }
    for (const QString& n : nombres) {
        QVERIFY(alarmas_fijar_limite(alarma(n), 1));
        if (def(alarma(n)).diagrama == DIAGRAMA_M1)
            datos_almacenar_sensor_calidad(SENSOR_ON);
        marca(alarma(n)) = ETP_MARCADA;
    }
    ventanas_scan(2);
    for (const QString& n : nombres) {
        const int a = alarma(n);
        QVERIFY2(alarmas_activa(a), qPrintable(n));
        QCOMPARE(vista()->vistagrafcet_alarma(def(a).diagrama, def(a).etapa), int(def(a).prioridad));
        pantalla_como_pintado_entero(def(a).diagrama, def(a).etapa);
    }
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    for (const QString& n : nombres)
        marca(alarma(n)) = ETP_NO_MARCADA;
    ventanas_scan();
    for (const QString& n : nombres) {
        const int a = alarma(n);
        QCOMPARE(vista()->vistagrafcet_alarma(def(a).diagrama, def(a).etapa), -1);
        pantalla_como_pintado_entero(def(a).diagrama, def(a).etapa);
    }
}

// Scans in which no alarm changes state paint nothing; an acknowledgement,
// which changes a state but no frame, paints nothing either; the alarm's
// return repaints.
void TstGrafcetAlarmas::sinCambiosNadaSePinta()
{
    const int a = alarma(QStringLiteral("APL3.E33"));
    abrir_en(def(a).diagrama);
    provocar(a);
    QCoreApplication::processEvents();
    const int antes = vista()->vistagrafcet_pintados();
    ventanas_scan(20);
    QCoreApplication::processEvents();
    QCOMPARE(vista()->vistagrafcet_pintados(), antes);
    const unsigned cambios = alarmas_cambios();
    QVERIFY(alarmas_reconocer(a, "prueba"));
    QVERIFY(alarmas_cambios() != cambios);
    ventanas_scan();
    QCoreApplication::processEvents();
    QCOMPARE(vista()->vistagrafcet_pintados(), antes);
    marca(a) = ETP_NO_MARCADA;
    ventanas_scan();
    QTRY_VERIFY(vista()->vistagrafcet_pintados() > antes);
}

// An alarm of a chart not shown changes nothing on the one shown, and is
// framed once its chart is chosen.
void TstGrafcetAlarmas::otroDiagrama()
{
    const int a = alarma(QStringLiteral("M2.E101"));
    abrir_en(DIAGRAMA_APL3);
    QCoreApplication::processEvents();
    const int antes = vista()->vistagrafcet_pintados();
    provocar(a);
    QCoreApplication::processEvents();
    QCOMPARE(vista()->vistagrafcet_pintados(), antes);
    ventana()->ventanagrafcet_mostrar(DIAGRAMA_M2);
    comprobar_marco(DIAGRAMA_M2, def(a).etapa, PRIORIDAD_MEDIA);
}

void TstGrafcetAlarmas::elegirEnLaLista_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("como");
    QTest::newRow("double click, stacker 3 going down") << "APL3.E33" << int(DOBLE_CLIC);
    QTest::newRow("Enter, stacker 6 going up") << "APL6.E64" << int(INTRO);
    QTest::newRow("button, outfeed with pile 4") << "M2.E104" << int(BOTON);
    QTest::newRow("Ctrl+G, tile at the inspection point") << "M1.E2" << int(ATAJO);
}

// Chosen in the list, the alarm opens the Grafcet window in front on its
// chart, its stage framed and in view, the transition it waits on picked and
// the charts with the focus; a second alarm up at the same time does not
// mislead it.
void TstGrafcetAlarmas::elegirEnLaLista()
{
    QFETCH(QString, nombre);
    QFETCH(int, como);
    const int a = alarma(nombre);
    const int otra = alarma(QStringLiteral("APL1.E13"));
    provocar(otra);
    // Far from it: every chart, enlarged, at the top left.
    abrir_en(-1);
    ventana()->ventanagrafcet_zoom(3);
    ventana()->desplazable()->horizontalScrollBar()->setValue(0);
    ventana()->desplazable()->verticalScrollBar()->setValue(0);
    ventana()->hide();
    QApplication::setActiveWindow(principal);
    QVERIFY(QTest::qWaitForWindowActive(principal));
    provocar(a);
    QVERIFY(alarmas_activa(otra));

    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    elegir(lista, a, Eleccion(como));

    QVERIFY(ventana()->isVisible());
    QCOMPARE(ventana()->selector()->currentData().toInt(), def(a).diagrama);
    QCOMPARE(vista()->vistagrafcet_diagrama(), def(a).diagrama);
    const plano_etapa* pe = etapa_en_plano(def(a).diagrama, def(a).etapa);
    QVERIFY(pe);
    QWidget* puerto = ventana()->desplazable()->viewport();
    const QRect marco = vista()->vistagrafcet_en_pantalla(VistaGrafcet::vistagrafcet_marco_alarma(*pe));
    const QRect en_vista(vista()->mapTo(puerto, marco.topLeft()), marco.size());
    QVERIFY2(puerto->rect().contains(en_vista),
             qPrintable(QStringLiteral("%1,%2 %3x%4 out of %5x%6")
                            .arg(en_vista.x()).arg(en_vista.y()).arg(en_vista.width()).arg(en_vista.height())
                            .arg(puerto->width()).arg(puerto->height())));
    QCOMPARE(vista()->vistagrafcet_elegida_diagrama(), def(a).diagrama);
    QCOMPARE(diagramas[def(a).diagrama].transiciones[vista()->vistagrafcet_elegida_transicion()].origen,
             def(a).etapa);
    QCOMPARE(ventana()->focusWidget(), static_cast<QWidget*>(vista()));
    comprobar_marco(def(a).diagrama, def(a).etapa, int(def(a).prioridad));
}

// An alarm that is no stage's has no chart: the button is off, and neither
// it nor Enter opens the Grafcet window.
void TstGrafcetAlarmas::sinEtapaNoHayGrafcet()
{
    const int a = alarma(QStringLiteral("TARJETA"));
    alarmas_senalar(a, true);
    ventanas_scan(def(a).retardo_on + 1);
    QVERIFY(alarmas_activa(a));
    QVERIFY(!ventana()->isVisible());
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    auto* boton = lista->findChild<QPushButton*>(QStringLiteral("btVerGrafcet"));
    QVERIFY(boton);
    QVERIFY(!boton->accessibleName().isEmpty());
    QVERIFY(boton->accessibleDescription().contains(QKeySequence(Qt::CTRL | Qt::Key_G).toString(QKeySequence::NativeText)));
    QCOMPARE(lista->elegida(), a);
    QVERIFY(!boton->isEnabled());
    for (Eleccion como : {INTRO, ATAJO, DOBLE_CLIC})
        elegir(lista, a, como);
    QVERIFY(!ventana()->isVisible());
    alarmas_senalar(a, false);
}

QTEST_MAIN(TstGrafcetAlarmas)
#include "tst_grafcet_alarmas.moc"
