/*
 * Builds the program's windows for a test, drives them as an operator would and swaps the folder
 * their pictures come from. ventanas_crear() resets the global state and fills principal, td and
 * config; nearly every other ventanas_ helper works through those pointers, so it must run first
 * and ventanas_destruir() last. Clicks and keys are sent as test events to widgets found by object
 * name, so renaming a widget breaks its lookup. A failed QVERIFY inside a helper normally returns
 * from that helper alone, and the calling test goes on.
 */
#include "ventanas.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <cmath>
#ifdef __linux__
#include <sys/timerfd.h>
#endif

#include "cache_imagenes.h"
#include "configdialog.h"
#include "contadores.h"
#include "estados.h"
#include "datos.h"
#include "grafcet.h"
#include "mainwindow.h"
#include "planta.h"
#include "regulacion.h"
#include "simTDdialog.h"
#include "vistasupervision.h"

MainWindow* principal;
TarjetaDatos* td;
configDialog* config;

// What the windows remember (QSettings) goes to a folder of this test
// program's own, never to the user's configuration; set before any window
// reads it.
static QTemporaryDir configuracion;
// Must stay below configuracion, whose path it needs: statics of one file are initialised in the
// order they are declared. The bool exists so that qputenv runs during that initialisation.
[[maybe_unused]] static const bool configuracion_fuera_de_casa =
    qputenv("XDG_CONFIG_HOME", configuracion.path().toLocal8Bit());

// The cells and stages are reset through the lists DATOS_REGISTROS and GRAFCET_ETAPAS, so an entry
// added to either is reset here too. The counters contador1 to contador6 are named by hand.
static void como_proceso_nuevo()
{
    datos_almacenar_calidad(CALIDAD_1);
#define VENTANAS_CERO(celda) datos_almacenar_##celda(0);
    DATOS_REGISTROS(VENTANAS_CERO)
#undef VENTANAS_CERO
#define VENTANAS_DESMARCAR(n) E##n = ETP_NO_MARCADA;
    GRAFCET_ETAPAS(VENTANAS_DESMARCAR)
#undef VENTANAS_DESMARCAR
    contador1 = contador2 = contador3 = contador4 = contador5 = contador6 = 0;
    contadores_reiniciar();
    estados_reiniciar();
    // Manual mode, the plant's defaults, no fault.
    planta_activar(false, diario_programa());
    planta_quitar_todos(diario_programa());
    planta_ajustes_por_omision();
    planta_reiniciar();
}

void ventanas_crear()
{
    // These globals outlive the windows, so without this a second test would start from what the
    // first one left.
    como_proceso_nuevo();
    datos_inicializar();
    principal = new MainWindow(nullptr);
    principal->show();
    td = new TarjetaDatos(nullptr);
    config = new configDialog(nullptr);
}

// Deletes in the reverse order of creation. With the pointers back at null, a second call does
// nothing.
void ventanas_destruir()
{
    delete config;
    delete td;
    delete principal;
    config = nullptr;
    td = nullptr;
    principal = nullptr;
}

void ventanas_parar_timers()
{
    ventanas_temporizador()->stop();
    td->my_timer->stop();
}

QTimer* ventanas_temporizador()
{
    // The name must match the one the main window gives its timer, or this returns null.
    return principal->findChild<QTimer*>(QStringLiteral("temporizadorEscaneo"));
}

void ventanas_verificar_despertar(double periodo_ms)
{
    QTimer* timer = ventanas_temporizador();
    QVERIFY(timer->isActive());
    auto* despertador = principal->findChild<QSocketNotifier*>(QStringLiteral("despertadorEscaneo"));
#ifdef __linux__
    QVERIFY(despertador && despertador->isEnabled());
    QCOMPARE(despertador->type(), QSocketNotifier::Read);
    // timerfd_gettime reports the interval in seconds and nanoseconds, so the period is compared
    // in whole nanoseconds: 16.7 ms must read as 16700000. An it_value of zero would mean a
    // disarmed timer.
    itimerspec armado{};
    QCOMPARE(timerfd_gettime(int(despertador->socket()), &armado), 0);
    QCOMPARE(armado.it_interval.tv_sec * 1000000000LL + armado.it_interval.tv_nsec,
             std::llround(periodo_ms * 1e6));
    QVERIFY(armado.it_value.tv_sec > 0 || armado.it_value.tv_nsec > 0);
    QVERIFY(timer->interval() >= CADENCIA_PERIODO_MAX_MS);
#else
    QVERIFY(!despertador);
    // Rounded to whole milliseconds, so 16.7 allows up to 17.
    QVERIFY(timer->interval() <= int(periodo_ms + 0.5));
#endif
}

const ElementosEscena& ventanas_elementos() { return principal->vista().elementos(); }

EstadoAnimacion& ventanas_animacion() { return principal->vista().estado(); }

// Calls the slot directly, so the scans are done on return, with no need for the event loop.
void ventanas_scan(int veces)
{
    for (int i = 0; i < veces; ++i)
        principal->mainwindow_timerActualizar();
}

void ventanas_refrescar_tarjeta()
{
    td->simTDdialog_timerActualizar();
}

void ventanas_pulsar(QWidget* ventana, const char* nombre)
{
    auto* boton = ventana->findChild<QAbstractButton*>(QString::fromLatin1(nombre));
    QVERIFY2(boton, nombre);
    QTest::mouseClick(boton, Qt::LeftButton);
}

void ventanas_accion(const char* nombre)
{
    auto* accion = principal->findChild<QAction*>(QString::fromLatin1(nombre));
    QVERIFY2(accion, nombre);
    // Takes the first toolbar found; an action that is not on it fails the check on boton.
    auto* barra = principal->findChild<QToolBar*>();
    QVERIFY(barra);
    QWidget* boton = barra->widgetForAction(accion);
    QVERIFY2(boton, nombre);
    QTest::mouseClick(boton, Qt::LeftButton);
}

void ventanas_teclear(QWidget* ventana, const char* nombre)
{
    auto* boton = ventana->findChild<QAbstractButton*>(QString::fromLatin1(nombre));
    QVERIFY2(boton, nombre);
    QVERIFY2(QTest::qWaitForWindowActive(ventana), nombre);
    // The focus is read again on each turn because Tab moves it. The limit of 64 ends the loop
    // when the button is not in the tab order, and the check after it then fails.
    for (int i = 0; i < 64 && QApplication::focusWidget() != boton; ++i) {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : ventana, Qt::Key_Tab);
    }
    QVERIFY2(QApplication::focusWidget() == boton, nombre);
    QTest::keyClick(boton, Qt::Key_Space);
}

void ventanas_atajo(const char* nombre)
{
    auto* accion = principal->findChild<QAction*>(QString::fromLatin1(nombre));
    QVERIFY2(accion && !accion->shortcut().isEmpty(), nombre);
    QWidget* delante = QApplication::activeWindow();
    QVERIFY2(delante, nombre);
    // The keys go to the focused widget, or to the active window when nothing has the focus.
    QWidget* foco = QApplication::focusWidget();
    QTest::keySequence(foco ? foco : delante, accion->shortcut());
}

void ventanas_arrancar_linea()
{
    ventanas_accion("actionIconStart");
    ventanas_pulsar(principal, "btParo");
    ventanas_pulsar(principal, "btMarcha");
}

// A modal box usually holds its opener inside a nested event loop, so the reading has to come from
// a timer that fires within that loop. It looks every 10 ms until a box appears.
void ventanas_al_abrirse_modal(std::function<void(QWidget*)> leer)
{
    auto* sondeo = new QTimer(qApp);
    QObject::connect(sondeo, &QTimer::timeout, sondeo, [sondeo, leer]() {
        // A QPointer, because leer may itself close and delete the box; it then reads null and
        // close() is skipped.
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before leer runs, so that a leer which handles events cannot set it off again.
        // The timer is inside its own signal here, hence deleteLater().
        sondeo->stop();
        sondeo->deleteLater();
        leer(modal);
        if (modal)
            modal->close();
    });
    sondeo->start(10);
}

// One colour per picture of the bundle, by its place in the bundle's list.
static QColor color_de(const QString& fichero)
{
    const QStringList nombres = QDir(QStringLiteral(":/img")).entryList(QDir::Files, QDir::Name);
    const int i = int(nombres.indexOf(fichero));
    if (i < 0)
        return QColor();
    // 37 shares no factor with 360, so the first 360 pictures get different hues. Picture 10 gets
    // hue 370 % 360 = 10 and value 100 + 110 = 210; the value never drops below 100, so none is
    // black.
    return QColor::fromHsv((i * 37) % 360, 255, 100 + (i * 11) % 150);
}

// The pictures are drawn once per test program and shared by every
// CarpetaImgPrueba that wants them; tests only read them.
static QString carpeta_con_img()
{
    static QTemporaryDir comun;
    static bool hecha = false;
    if (!hecha) {
        hecha = true;
        QDir img(comun.path());
        img.mkdir(QStringLiteral("img"));
        img.cd(QStringLiteral("img"));
        const QStringList nombres = QDir(QStringLiteral(":/img")).entryList(QDir::Files, QDir::Name);
        for (const QString& nombre : nombres) {
            // The bundle's picture is loaded just for its size.
            QImage imagen(QPixmap(QStringLiteral(":/img/") + nombre).size(), QImage::Format_ARGB32);
            imagen.fill(color_de(nombre));
            // With no format given, Qt picks it from the file name's suffix. A failed save only
            // warns, and the rest are still written.
            if (!imagen.save(img.filePath(nombre), nullptr, 100))
                qWarning("could not write the test picture %s", qPrintable(nombre));
        }
    }
    return comun.path();
}

CarpetaImgPrueba::CarpetaImgPrueba(bool con_img) : anterior(QDir::currentPath())
{
    QVERIFY(carpeta.isValid());
    QVERIFY(QDir::setCurrent(con_img ? carpeta_con_img() : carpeta.path()));
    // Comes after the change of folder, so that pictures fetched from here on are looked up in the
    // new one.
    cache_imagenes_olvidar();
}

// Goes back before carpeta is destroyed, which happens after this body, so the folder being
// removed is no longer the working directory. Nested objects must end in reverse order for the
// right folder to return.
CarpetaImgPrueba::~CarpetaImgPrueba()
{
    QDir::setCurrent(anterior);
    cache_imagenes_olvidar();
}

bool CarpetaImgPrueba::muestra(const QIcon& icono, const char* fichero)
{
    if (icono.isNull())
        return false;
    // The icon may return less than 32 x 32, so the centre comes from the real size: a 10 x 10
    // picture is read at (5, 5). One pixel is enough because each picture has a single colour. A
    // name outside the bundle gives an invalid colour, which reads as opaque black and matches no
    // test picture.
    const QImage imagen = icono.pixmap(QSize(32, 32)).toImage();
    return imagen.pixel(imagen.width() / 2, imagen.height() / 2)
        == color_de(QString::fromLatin1(fichero)).rgba();
}
