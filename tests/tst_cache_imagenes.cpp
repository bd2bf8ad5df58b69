#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLCDNumber>
#include <QProcess>
#include <QPushButton>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "cache_imagenes.h"
#include "configdialog.h"
#include "datos.h"
#include "escaneo.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "simTDdialog.h"
#include "ventanas.h"

// The pictures kept between uses against the files on disk: after the cache
// is warm, a picture rewritten, replaced, removed or restored, and a folder
// removed, recreated or swapped, show at the next use, the event loop having
// run in between as it does between two scans. And with nothing changed,
// neither on disk nor in the store, a refresh gives no item anything new.

namespace {

const QColor kColorPrimero(20, 200, 40);
const QColor kColorSegundo(200, 30, 180);

// A picture of that size in one colour, written in place.
void escribir(const QString& archivo, QSize tamano, const QColor& color)
{
    QImage imagen(tamano, QImage::Format_ARGB32);
    imagen.fill(color);
    QVERIFY2(imagen.save(archivo, "PNG"), qPrintable(archivo));
}

// The colour in the middle of what a widget or item shows; invalid when it
// shows nothing.
QColor centro(const QImage& imagen)
{
    if (imagen.isNull())
        return QColor();
    return imagen.pixelColor(imagen.width() / 2, imagen.height() / 2);
}

QColor centro(const QIcon& icono)
{
    return icono.isNull() ? QColor() : centro(icono.pixmap(QSize(32, 32)).toImage());
}

// Every picture of the source tree's img/ copied into the folder.
void copiar_img(const QString& desde, const QString& hacia)
{
    QVERIFY(QDir().mkpath(hacia));
    const QDir origen(desde);
    for (const QString& nombre : origen.entryList(QDir::Files))
        QVERIFY(QFile::copy(origen.filePath(nombre), QDir(hacia).filePath(nombre)));
}

template <typename T> T* hijo(QWidget* ventana, const char* nombre)
{
    return ventana->findChild<T*>(QString::fromLatin1(nombre));
}

// A use of a picture as the program makes it, and what it then shows.
struct Uso {
    const char* nombre;
    const char* fichero;
    QColor (*usar)();
};

const Uso kUsos[] = {
    {"pusher in the scene", "ext_OFF.png",
     [] {
         ventanas_scan();
         return centro(ventanas_elementos().img_ext1->pixmap().toImage());
     }},
    {"PARO face", "button_red2.png",
     [] {
         ventanas_scan();
         return centro(hijo<QPushButton>(principal, "btParo")->icon());
     }},
    {"panel LED", "led_rojo.png",
     [] {
         ventanas_refrescar_tarjeta();
         return centro(hijo<QPushButton>(td, "pbP01")->icon());
     }},
    {"status lamp", "led_rojo.png",
     [] {
         if (!hijo<QPushButton>(principal, "btParo")->isEnabled())
             ventanas_accion("actionIconStart");
         datos_almacenar_paro(PARO_OFF);
         ventanas_pulsar(principal, "btParo");
         return centro(hijo<QAction>(principal, "actionIconLED")->icon());
     }},
};

// What happens on disk between two uses. `color` is what the second use
// shows, invalid for nothing; with `intermedio`, a use in between shows
// nothing.
struct Cambio {
    const char* nombre;
    void (*hacer)(const QString& img, const QString& archivo, QSize tamano);
    bool intermedio;
    void (*rehacer)(const QString& img, const QString& archivo, QSize tamano);
    QColor color;
};

void reescribir(const QString&, const QString& archivo, QSize tamano)
{
    escribir(archivo, tamano, kColorSegundo);
}

// Written beside and renamed over it, as editors and installers do.
void sustituir(const QString& img, const QString& archivo, QSize tamano)
{
    const QString nuevo = QDir(img).filePath(QStringLiteral("nuevo.tmp"));
    escribir(nuevo, tamano, kColorSegundo);
    QVERIFY(std::rename(QFile::encodeName(nuevo).constData(),
                        QFile::encodeName(archivo).constData()) == 0);
}

void borrar(const QString&, const QString& archivo, QSize)
{
    QVERIFY(QFile::remove(archivo));
}

void restaurar(const QString&, const QString& archivo, QSize tamano)
{
    escribir(archivo, tamano, kColorPrimero);
}

void borrar_carpeta(const QString& img, const QString&, QSize)
{
    QVERIFY(QDir(img).removeRecursively());
}

void recrear_carpeta(const QString& img, const QString& archivo, QSize tamano)
{
    copiar_img(QDir(img).filePath(QStringLiteral("../../original")), img);
    escribir(archivo, tamano, kColorSegundo);
}

// The folder renamed away and another renamed into its place.
void cambiar_carpeta(const QString& img, const QString& archivo, QSize tamano)
{
    const QString otra = img + QStringLiteral("_otra");
    copiar_img(QDir(img).filePath(QStringLiteral("../../original")), otra);
    escribir(QDir(otra).filePath(QFileInfo(archivo).fileName()), tamano, kColorSegundo);
    QVERIFY(QDir().rename(img, img + QStringLiteral("_vieja")));
    QVERIFY(QDir().rename(otra, img));
}

// A FIFO that nobody writes to in the picture's place: opening it to read
// would wait for a writer for ever.
void fifo(const QString&, const QString& archivo, QSize)
{
    QVERIFY(QFile::remove(archivo));
    QVERIFY(mkfifo(QFile::encodeName(archivo).constData(), 0644) == 0);
}

// A link to a device that never ends.
void dispositivo(const QString&, const QString& archivo, QSize)
{
    QVERIFY(QFile::remove(archivo));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), archivo));
}

void quitar_y_restaurar(const QString& img, const QString& archivo, QSize tamano)
{
    QVERIFY(QFile::remove(archivo));
    restaurar(img, archivo, tamano);
}

const Cambio kCambios[] = {
    {"replaced by a FIFO", fifo, false, nullptr, QColor()},
    {"replaced by a link to /dev/zero", dispositivo, false, nullptr, QColor()},
    {"replaced by a FIFO, then restored", fifo, true, quitar_y_restaurar, kColorPrimero},
    {"rewritten in place", reescribir, false, nullptr, kColorSegundo},
    {"replaced by a rename", sustituir, false, nullptr, kColorSegundo},
    {"removed", borrar, false, nullptr, QColor()},
    {"removed and restored", borrar, true, restaurar, kColorPrimero},
    {"folder removed", borrar_carpeta, false, nullptr, QColor()},
    {"folder removed and recreated", borrar_carpeta, true, recrear_carpeta, kColorSegundo},
    {"folder swapped for another", cambiar_carpeta, false, nullptr, kColorSegundo},
};

// The event loop's turn between two scans, when the watcher's news come in.
void dejar_pasar()
{
    QCoreApplication::processEvents();
}

// What every item and widget that a refresh sets shows, to compare.
struct Estado {
    QList<qint64> imagenes;
    QList<QPointF> posiciones;
    QList<bool> visibles;
    QStringList textos;
    QList<qint64> iconos;
    QList<double> numeros;

    bool operator==(const Estado& otro) const
    {
        return imagenes == otro.imagenes && posiciones == otro.posiciones &&
               visibles == otro.visibles && textos == otro.textos && iconos == otro.iconos &&
               numeros == otro.numeros;
    }
};

Estado estado_actual()
{
    Estado e;
    for (QGraphicsItem* item : principal->vista().escena()->items(Qt::AscendingOrder)) {
        if (auto* imagen = dynamic_cast<QGraphicsPixmapItem*>(item))
            e.imagenes.append(imagen->pixmap().cacheKey());
        if (auto* texto = dynamic_cast<QGraphicsTextItem*>(item))
            e.textos.append(texto->toPlainText());
        e.posiciones.append(item->pos());
        e.visibles.append(item->isVisible());
    }
    for (QWidget* ventana : {static_cast<QWidget*>(principal), static_cast<QWidget*>(td)})
        for (QAbstractButton* boton : ventana->findChildren<QAbstractButton*>())
            e.iconos.append(boton->icon().cacheKey());
    for (QLCDNumber* lcd : principal->findChildren<QLCDNumber*>())
        e.numeros.append(lcd->value());
    return e;
}

// Counts the repaints of what a refresh sets: buttons, displays and the view.
class Repintados : public QObject
{
public:
    int veces = 0;
    QWidget* vista = principal->findChild<QGraphicsView*>(QStringLiteral("gvVista"))->viewport();
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint &&
            (qobject_cast<QAbstractButton*>(objeto) || qobject_cast<QLCDNumber*>(objeto) ||
             objeto == vista))
            ++veces;
        return false;
    }
};

} // namespace

class TstCacheImagenes : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> carpeta;
    QString anterior;

    QString img() const { return carpeta->filePath(QStringLiteral("trabajo/img")); }

private slots:
    void init();
    void cleanup();

    void sigueAlDisco_data();
    void sigueAlDisco();
    void refrescoSinCambios_data();
    void refrescoSinCambios();
    void movidoPorOtro_data();
    void movidoPorOtro();
    void dobleDensidad();
    void fifoEnImg();
    void otrosCambios_data();
    void otrosCambios();
    void carpetaEnlazada();
};

// The windows started in a folder of their own, with a copy of img/ that the
// test may change, and "original/" to restore from.
void TstCacheImagenes::init()
{
    anterior = QDir::currentPath();
    carpeta = std::make_unique<QTemporaryDir>();
    QVERIFY(carpeta->isValid());
    copiar_img(QDir(anterior).filePath(QStringLiteral("img")),
               carpeta->filePath(QStringLiteral("original")));
    copiar_img(QDir(anterior).filePath(QStringLiteral("img")), img());
    QVERIFY(QDir::setCurrent(carpeta->filePath(QStringLiteral("trabajo"))));
    cache_imagenes_olvidar();
    ventanas_crear();
    ventanas_parar_timers();
}

void TstCacheImagenes::cleanup()
{
    ventanas_destruir();
    QDir::setCurrent(anterior);
    cache_imagenes_olvidar();
    carpeta.reset();
}

void TstCacheImagenes::sigueAlDisco_data()
{
    QTest::addColumn<int>("uso");
    QTest::addColumn<int>("cambio");
    for (int u = 0; u < int(std::size(kUsos)); ++u)
        for (int c = 0; c < int(std::size(kCambios)); ++c)
            QTest::addRow("%s, %s", kUsos[u].nombre, kCambios[c].nombre) << u << c;
}

void TstCacheImagenes::sigueAlDisco()
{
    QFETCH(int, uso);
    QFETCH(int, cambio);
    const Uso& u = kUsos[uso];
    const Cambio& c = kCambios[cambio];
    const QString archivo = QDir(img()).filePath(QString::fromLatin1(u.fichero));
    const QSize tamano = QImage(archivo).size();
    QVERIFY(!tamano.isEmpty());

    escribir(archivo, tamano, kColorPrimero);
    dejar_pasar();
    QCOMPARE(u.usar(), kColorPrimero);
    QCOMPARE(u.usar(), kColorPrimero);

    c.hacer(img(), archivo, tamano);
    if (c.intermedio) {
        dejar_pasar();
        QCOMPARE(u.usar(), QColor());
        c.rehacer(img(), archivo, tamano);
    }
    dejar_pasar();
    QCOMPARE(u.usar(), c.color);
    dejar_pasar();
    QCOMPARE(u.usar(), c.color);
}

void TstCacheImagenes::refrescoSinCambios_data()
{
    QTest::addColumn<int>("situacion");
    QTest::newRow("started, nothing pressed") << 0;
    QTest::newRow("line running empty") << 1;
    QTest::newRow("pushers out, piles, lamps and motors on") << 2;
}

// Nothing repainted, no picture, text, position, visibility, icon or number
// other than before, over scans and panel refreshes with the store left alone.
void TstCacheImagenes::refrescoSinCambios()
{
    QFETCH(int, situacion);
    if (situacion == 1)
        ventanas_arrancar_linea();
    if (situacion == 2) {
#define TST_ON(senal, on, off, inicial) datos_almacenar_##senal(on);
        DATOS_FINALES_CARRERA(TST_ON)
        DATOS_EMPUJADORES(TST_ON)
        DATOS_MOTORES(TST_ON)
#undef TST_ON
        void (*const contadores[])(int) = {datos_almacenar_cnt1, datos_almacenar_cnt2,
                                           datos_almacenar_cnt3, datos_almacenar_cnt4,
                                           datos_almacenar_cnt5, datos_almacenar_cnt6};
        for (int n = 0; n < 6; ++n)
            contadores[n](n + 3);
    }
    td->show();
    QVERIFY(QTest::qWaitForWindowExposed(principal));
    QVERIFY(QTest::qWaitForWindowExposed(td));
    ventanas_scan(2);
    ventanas_refrescar_tarjeta();
    QTest::qWait(20);

    const Estado antes = estado_actual();
    int cambios = 0;
    connect(principal->vista().escena(), &QGraphicsScene::changed, this, [&cambios] { ++cambios; });
    Repintados repintados;
    qApp->installEventFilter(&repintados);
    for (int i = 0; i < 4; ++i) {
        ventanas_scan(2);
        ventanas_refrescar_tarjeta();
        dejar_pasar();
    }
    QTest::qWait(20);
    qApp->removeEventFilter(&repintados);

    QCOMPARE(cambios, 0);
    QCOMPARE(repintados.veces, 0);
    QVERIFY(estado_actual() == antes);
}

void TstCacheImagenes::movidoPorOtro_data()
{
    QTest::addColumn<int>("caso");
    QTest::newRow("stacker moved") << 0;
    QTest::newRow("empty pile shown") << 1;
    QTest::newRow("empty pile moved") << 2;
}

// An item that someone else moves or shows between two updates, the store
// left alone, is still put back by the next update: the update skipped at
// rest must not miss it.
void TstCacheImagenes::movidoPorOtro()
{
    QFETCH(int, caso);
    QGraphicsPixmapItem* const items[] = {ventanas_elementos().img_apilador3, ventanas_elementos().img_pila_azulejos2,
                                          ventanas_elementos().img_pila_azulejos5};
    QGraphicsPixmapItem* item = items[caso];
    ventanas_scan(3);
    const QPointF pos = item->pos();
    const bool visible = item->isVisible();
    if (caso == 1)
        item->setVisible(!visible);
    else
        item->setPos(pos + QPointF(0, 30));
    QVERIFY(item->pos() != pos || item->isVisible() != visible);
    ventanas_scan();
    QCOMPARE(item->pos(), pos);
    QCOMPARE(item->isVisible(), visible);
}

// A FIFO in place of the PARO button's faces, their twins and a lamp: the
// scans go on, the line works, and those pictures are missing pictures.
void TstCacheImagenes::fifoEnImg()
{
    for (const char* nombre : {"button_red.png", "button_red2.png", "button_red@2x.png", "led_rojo.png"}) {
        const QString archivo = QDir(img()).filePath(QString::fromLatin1(nombre));
        QFile::remove(archivo);
        QVERIFY(mkfifo(QFile::encodeName(archivo).constData(), 0644) == 0);
    }
    dejar_pasar();
    const long long antes = escaneo_total();
    ventanas_arrancar_linea();
    ventanas_scan(20);
    ventanas_pulsar(principal, "btParo");
    ventanas_scan(20);
    ventanas_refrescar_tarjeta();
    QCOMPARE(escaneo_total(), antes + 40);
    QCOMPARE(datos_consultar_paro(), PARO_ON);
    QVERIFY(hijo<QPushButton>(principal, "btParo")->icon().isNull());
    QVERIFY(hijo<QAction>(principal, "actionIconLED")->icon().isNull());
    QVERIFY(cache_imagenes_cargar_pixmap(QStringLiteral("./img/button_red.png")).isNull());
}

// Changes beside the pictures, in the working directory or in img/, as a busy
// folder (/tmp) sees them all the time: the cache keeps every picture (its
// generation stays), and still follows a picture changed afterwards.
void TstCacheImagenes::otrosCambios_data()
{
    QTest::addColumn<QString>("donde");
    QTest::addColumn<int>("como");
    const char* const como[] = {"file written", "file renamed", "file removed", "folder made", "folder removed"};
    for (const char* donde : {".", "img"})
        for (int c = 0; c < int(std::size(como)); ++c)
            QTest::addRow("%s, %s", donde, como[c]) << QString::fromLatin1(donde) << c;
}

void TstCacheImagenes::otrosCambios()
{
    QFETCH(QString, donde);
    QFETCH(int, como);
    const QString archivo = QDir(img()).filePath(QStringLiteral("ext_OFF.png"));
    const QSize tamano = QImage(archivo).size();
    const QDir carpeta_cambiada(donde);
    // Present beforehand where the change removes or renames it.
    const QString otro = carpeta_cambiada.filePath(QStringLiteral("otro.png"));
    const QString subcarpeta = carpeta_cambiada.filePath(QStringLiteral("otra"));
    escribir(otro, QSize(4, 4), kColorSegundo);
    QVERIFY(QDir().mkpath(subcarpeta));
    escribir(archivo, tamano, kColorPrimero);
    dejar_pasar();
    QCOMPARE(kUsos[0].usar(), kColorPrimero);
    ventanas_refrescar_tarjeta();
    const unsigned antes = CacheImagenesLote().generacion();

    switch (como) {
    case 0: escribir(carpeta_cambiada.filePath(QStringLiteral("nuevo.png")), QSize(4, 4), kColorSegundo); break;
    case 1: QVERIFY(QFile::rename(otro, carpeta_cambiada.filePath(QStringLiteral("img_notas")))); break;
    case 2: QVERIFY(QFile::remove(otro)); break;
    case 3: QVERIFY(QDir().mkpath(carpeta_cambiada.filePath(QStringLiteral("mas")))); break;
    case 4: QVERIFY(QDir().rmdir(subcarpeta)); break;
    }
    dejar_pasar();
    QCOMPARE(kUsos[0].usar(), kColorPrimero);
    ventanas_refrescar_tarjeta();
    QCOMPARE(CacheImagenesLote().generacion(), antes);

    escribir(archivo, tamano, kColorSegundo);
    dejar_pasar();
    QCOMPARE(kUsos[0].usar(), kColorSegundo);
    QVERIFY(CacheImagenesLote().generacion() != antes);
}

// img/ a symbolic link, pointed at another folder the way `ln -sfn` does it
// (a new link renamed over the old one): the folder it led to knows nothing
// of it, the working directory does.
void TstCacheImagenes::carpetaEnlazada()
{
    const QString archivo = QStringLiteral("./img/ext_OFF.png");
    const QSize tamano = QImage(archivo).size();
    for (const char* nombre : {"img_a", "img_b"})
        copiar_img(carpeta->filePath(QStringLiteral("original")), QString::fromLatin1(nombre));
    escribir(QStringLiteral("img_a/ext_OFF.png"), tamano, kColorPrimero);
    escribir(QStringLiteral("img_b/ext_OFF.png"), tamano, kColorSegundo);
    QVERIFY(QDir(img()).removeRecursively());
    QVERIFY(QFile::link(QStringLiteral("img_a"), QStringLiteral("img")));
    dejar_pasar();
    QCOMPARE(kUsos[0].usar(), kColorPrimero);
    QCOMPARE(centro(cache_imagenes_cargar_pixmap(archivo).toImage()), kColorPrimero);

    QVERIFY(QFile::link(QStringLiteral("img_b"), QStringLiteral("img_nuevo")));
    QVERIFY(std::rename("img_nuevo", "img") == 0);
    dejar_pasar();
    QCOMPARE(kUsos[0].usar(), kColorSegundo);
    QCOMPARE(centro(cache_imagenes_cargar_pixmap(archivo).toImage()), kColorSegundo);
}

// On a screen of twice the pixel density the icons take the "@2x" file, and
// follow it too: run in a child process at that scale.
void TstCacheImagenes::dobleDensidad()
{
    QProcess hija;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    entorno.insert(QStringLiteral("ZIRAL_DOBLE_DENSIDAD"), QStringLiteral("1"));
    hija.setProcessEnvironment(entorno);
    hija.setProcessChannelMode(QProcess::MergedChannels);
    hija.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(hija.waitForFinished(120000));
    const QByteArray salida = hija.readAll();
    QVERIFY2(hija.exitStatus() == QProcess::NormalExit && hija.exitCode() == 0, salida.constData());
}

// The child of dobleDensidad: the cache alone, without windows.
class TstDobleDensidad : public QObject
{
    Q_OBJECT

private slots:
    void sigueAlArchivoDoble();
};

void TstDobleDensidad::sigueAlArchivoDoble()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QTemporaryDir carpeta;
    const QString anterior = QDir::currentPath();
    QVERIFY(QDir(carpeta.path()).mkdir(QStringLiteral("img")));
    QVERIFY(QDir::setCurrent(carpeta.path()));
    cache_imagenes_olvidar();
    const QString ruta = QStringLiteral("./img/led_rojo.png");
    const QString doble = QStringLiteral("img/led_rojo@2x.png");
    escribir(QStringLiteral("img/led_rojo.png"), QSize(50, 50), Qt::red);
    escribir(doble, QSize(100, 100), Qt::blue);

    const auto muestra = [&ruta] {
        const QPixmap p = cache_imagenes_cargar_icono(ruta).pixmap(QSize(50, 50));
        return centro(p.toImage());
    };
    QCOMPARE(muestra(), QColor(Qt::blue));
    QCOMPARE(cache_imagenes_cargar_icono(ruta).pixmap(QSize(50, 50)).size(), QSize(100, 100));

    escribir(doble, QSize(100, 100), Qt::green);
    dejar_pasar();
    QCOMPARE(muestra(), QColor(Qt::green));

    QVERIFY(QFile::remove(doble));
    dejar_pasar();
    QCOMPARE(muestra(), QColor(Qt::red));

    escribir(doble, QSize(100, 100), Qt::yellow);
    dejar_pasar();
    QCOMPARE(muestra(), QColor(Qt::yellow));
    QVERIFY(QDir::setCurrent(anterior));
    cache_imagenes_olvidar();
}

int main(int argc, char** argv)
{
    QApplication aplicacion(argc, argv);
    if (qEnvironmentVariableIsSet("ZIRAL_DOBLE_DENSIDAD")) {
        TstDobleDensidad prueba;
        return QTest::qExec(&prueba, argc, argv);
    }
    TstCacheImagenes prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_cache_imagenes.moc"
