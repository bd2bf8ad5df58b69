// The time control of the main window (pause, one scan, the speeds and the
// clock they run on), recording a session, replaying it in the window, the
// same trace from ziral-escenario's engine, and the exported VCD.

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/timerfd.h>
#endif

#include "barra_estado.h"
#include "datos.h"
#include "escaneo.h"
#include "escenario.h"
#include "controltiempo.h"
#include "diario_grabacion.h"
#include "ventanagrafcet.h"
#include "vistagrafcet.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "simTDdialog.h"
#include "traza.h"
#include "vcd.h"
#include "ventanas.h"

namespace {

ControlTiempo* tiempo() { return &principal->tiempo(); }

QTextEdit* registro() { return principal->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes")); }

QStringList lineas_desde(int desde)
{
    QStringList l;
    for (QTextBlock b = registro()->document()->findBlockByNumber(desde); b.isValid(); b = b.next())
        l << b.text();
    return l;
}

int lineas() { return registro()->document()->blockCount(); }

QAction* accion(const char* nombre) { return principal->findChild<QAction*>(QString::fromLatin1(nombre)); }

// A click on a button of the Tiempo toolbar.
void pulsar_tiempo(const char* nombre)
{
    QAction* a = accion(nombre);
    QVERIFY2(a, nombre);
    QWidget* boton = tiempo()->barra()->widgetForAction(a);
    QVERIFY2(boton, nombre);
    QTest::mouseClick(boton, Qt::LeftButton);
}

// Every scan's sample, from a trace kept as changes.
using Traza = QList<QPair<long long, traza_muestra>>;

Traza expandir(const std::vector<std::pair<long long, traza_muestra>>& cambios, long long ultimo)
{
    Traza t;
    for (std::size_t i = 0; i < cambios.size(); ++i) {
        const long long hasta = i + 1 < cambios.size() ? cambios[i + 1].first : ultimo + 1;
        for (long long k = cambios[i].first; k < hasta; ++k)
            t.append({k, cambios[i].second});
    }
    return t;
}

struct Recolector final : traza_escritor {
    Traza muestras;
    void escribir(long long scan, const traza_muestra& m) override { muestras.append({scan, m}); }
    void terminar(long long) override {}
};

// The first scan where two traces differ, or "" when they are the same.
QString diferencia(const Traza& a, const Traza& b)
{
    if (a.size() != b.size())
        return QString("%1 scans against %2").arg(a.size()).arg(b.size());
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first)
            return QString("scan %1 against %2").arg(a[i].first).arg(b[i].first);
        for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
            if (a[i].second.celdas[c] != b[i].second.celdas[c])
                return QString("scan %1: %2 is %3 against %4")
                    .arg(a[i].first)
                    .arg(datos_celdas[c].nombre)
                    .arg(a[i].second.celdas[c])
                    .arg(b[i].second.celdas[c]);
        if (a[i].second != b[i].second)
            return QString("scan %1: the markings differ").arg(a[i].first);
    }
    return QString();
}

QByteArray leer(const QString& fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString& fichero, const QByteArray& texto)
{
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

// Runs the window's scans until the replay ends, at most n.
void reproducir_hasta_el_fin(int n = 100000)
{
    for (int i = 0; i < n && tiempo()->controltiempo_reproduciendo(); ++i)
        ventanas_scan();
}

// The scenario a recording's file in the data folder holds, and its last
// scan; -1 when it holds none yet.
long long recuperar(const QString& fichero, std::string* escenario = nullptr)
{
    std::string texto;
    long long ultimo = -1;
    if (!diario_recuperar(leer(fichero).toStdString(), texto, ultimo))
        return -1;
    if (escenario)
        *escenario = texto;
    return ultimo;
}

// For the next file dialog: the file chosen (accepted as the dialog would
// take it), or Escape with an empty name.
void elegir_fichero(const QString& fichero, std::function<void()> despues = {})
{
    ventanas_al_abrirse_modal([fichero, despues](QWidget* modal) {
        auto* dialogo = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialogo, qPrintable(modal->metaObject()->className()));
        if (despues)
            despues();
        if (fichero.isEmpty()) {
            QTest::keyClick(dialogo, Qt::Key_Escape);
            return;
        }
        // Typed into the name's field, as the operator does: while it has
        // the focus the dialog's own late selections leave it alone.
        auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nombre);
        nombre->setFocus();
        nombre->setText(fichero);
        QCOMPARE(dialogo->selectedFiles().value(0), fichero);
        static_cast<QDialog*>(dialogo)->done(QDialog::Accepted);
    });
}

// For the next message box: its text in `texto`, then a click on its button.
void pulsar_en_caja(QMessageBox::StandardButton boton, QString* texto = nullptr,
                    std::function<void()> despues = {})
{
    ventanas_al_abrirse_modal([boton, texto, despues](QWidget* modal) {
        auto* caja = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(caja, qPrintable(modal->metaObject()->className()));
        if (texto)
            *texto = caja->text();
        if (despues)
            despues();
        QVERIFY(caja->button(boton));
        caja->button(boton)->click();
    });
}

// A file name the writer cannot put a temporary file beside, whoever runs
// the test: its own name is as long as a name may be.
QString nombre_que_no_se_puede_escribir(const QTemporaryDir& dir)
{
    return dir.filePath(QString(250, QLatin1Char('g')) + QStringLiteral(".esc"));
}

// The child of grabacionTrasSigkill: the program's windows recording, the
// line running, the scans by the window's own timer, each scan's number on
// standard output, until it is killed.
int hijo_grabando()
{
    ventanas_crear();
    principal->findChild<QAction*>(QStringLiteral("actionGrabar"))->trigger();
    principal->findChild<QAction*>(QStringLiteral("actionIconStart"))->trigger();
    principal->findChild<QPushButton*>(QStringLiteral("btParo"))->click();
    principal->findChild<QPushButton*>(QStringLiteral("btMarcha"))->click();
    QObject::connect(principal, &VentanaPrincipal::escaneo_termina, [] {
        std::printf("%lld\n", escaneo_actual());
        std::fflush(stdout);
    });
    return qApp->exec();
}

} // namespace

class TstTiempo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void barraTiempo();
    void unEscaneo();
    void pausaCongela();
    void velocidades_data();
    void velocidades();
    void cuatroPorCien();
    void plazosDelTemporizador();
    void temporizadorReiniciadoDesdeFuera();
    void relojArrastraElSegundo();
    void grabarReproducirYEscenario();
    void reproduccionRechazaAlOperador();
    void expectativasFallidas();
    void escenarioMalo_data();
    void escenarioMalo();
    void exportarVcd();
    void grafcetAbiertaTarde();

    void trazaLimitada();
    void reproduccionDemasiadoGrande_data();
    void reproduccionDemasiadoGrande();
    void reproduccionDeUnaFifo();
    void reproduccionGrandeNoDetieneElEscaneo();
    void grabacionEnDisco();
    void grabacionSinCarpeta();
    void escapeConservaLaGrabacion();
    void guardadoFallidoSeOfreceOtraVez();
    void salirPreguntaAlGrabar();
    void preguntasConLaLineaEnMarcha_data();
    void preguntasConLaLineaEnMarcha();
    void grabacionTrasSigkill();
    void grabacionOfrecidaAlArrancar_data();
    void grabacionOfrecidaAlArrancar();

private:
    std::unique_ptr<QTemporaryDir> datos;  // the user's data folder
};

void TstTiempo::init()
{
    datos = std::make_unique<QTemporaryDir>();
    QVERIFY(datos->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(datos->path()));
    qunsetenv("ZIRAL_LIMITE_REPRODUCCION");
    ventanas_crear();
}

void TstTiempo::cleanup()
{
    ventanas_destruir();
    // Every test starts from the program's own clock.
    escaneo_usar_calendario();
}

// The main toolbar keeps its actions; the new ones have a toolbar of their own.
void TstTiempo::barraTiempo()
{
    QToolBar* barra = tiempo()->barra();
    QCOMPARE(barra->objectName(), QString("toolBarTiempo"));
    QCOMPARE(principal->toolBarArea(barra), Qt::TopToolBarArea);
    QStringList orden;
    for (QAction* a : barra->actions())
        orden << (a->isSeparator() ? QString("|") : a->text());
    QCOMPARE(orden, (QStringList{"Grafcet", "|", "Pausa", "Un escaneo", "0.5×", "1×", "2×", "4×", "8×", "|",
                                 "Grabar", "Reproducir", "Exportar traza"}));
    QVERIFY(accion("actionVelocidad1")->isChecked());
    QVERIFY(!accion("actionPausa")->isChecked());
    QCOMPARE(principal->cadencia().periodo_ms(), 100.0);
    QVERIFY(ventanas_temporizador()->isActive());
    QVERIFY(!escaneo_reloj_virtual());
}

// One scan runs exactly one scan of the logic and the view, and pauses.
void TstTiempo::unEscaneo()
{
    ventanas_arrancar_linea();
    ventanas_scan();
    const long long antes = escaneo_total();
    datos_almacenar_sensor_calidad(SENSOR_ON);
    const int desde = lineas();
    pulsar_tiempo("actionUnEscaneo");
    QCOMPARE(escaneo_total(), antes + 1);
    QVERIFY(!ventanas_temporizador()->isActive());
    QVERIFY(accion("actionPausa")->isChecked());
    QCOMPARE(datos_consultar_etapa_M1(), 2);
    QVERIFY(ventanas_elementos().img_azulejo->isVisible());
    QCOMPARE(lineas_desde(desde), (QStringList{QString("Escaneo en pausa tras el escaneo %1").arg(antes - 1),
                                              "Reloj de las etapas temporizadas: virtual (un segundo cada diez escaneos)",
                                              QString("Un escaneo: escaneo %1").arg(antes)}));
    QVERIFY(escaneo_reloj_virtual());
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    pulsar_tiempo("actionUnEscaneo");
    QCOMPARE(escaneo_total(), antes + 2);
    QCOMPARE(datos_consultar_etapa_M1(), 1);
    QCOMPARE(ventanas_animacion().Xazulejo, 2);  // set to 0 at the inspection, then a step each scan
    QTest::qWait(300);
    QCOMPARE(escaneo_total(), antes + 2);
}

// While paused nothing moves: no scan, no repaint of the charts, the view
// where it was; Pausa again runs on.
void TstTiempo::pausaCongela()
{
    tiempo()->grafcet()->show();
    QVERIFY(QTest::qWaitForWindowExposed(tiempo()->grafcet()));
    ventanas_arrancar_linea();
    datos_almacenar_sensor_calidad(SENSOR_ON);
    QTRY_COMPARE(datos_consultar_etapa_M1(), 2);
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    QTRY_VERIFY(ventanas_animacion().Xazulejo > 3);
    pulsar_tiempo("actionPausa");
    QVERIFY(!ventanas_temporizador()->isActive());
    QCoreApplication::processEvents();
    const long long k = escaneo_total();
    const int x = ventanas_animacion().Xazulejo;
    const QPointF azulejo = ventanas_elementos().img_azulejo->pos();
    const int pintados = tiempo()->grafcet()->vista()->vistagrafcet_pintados();
    const int crono = tiempo()->grafcet()->cronograma()->cronograma_pintados();
    QTest::qWait(500);
    QCOMPARE(escaneo_total(), k);
    QCOMPARE(ventanas_animacion().Xazulejo, x);
    QCOMPARE(ventanas_elementos().img_azulejo->pos(), azulejo);
    QCOMPARE(tiempo()->grafcet()->vista()->vistagrafcet_pintados(), pintados);
    QCOMPARE(tiempo()->grafcet()->cronograma()->cronograma_pintados(), crono);
    const int desde = lineas();
    pulsar_tiempo("actionPausa");
    QVERIFY(ventanas_temporizador()->isActive());
    QCOMPARE(lineas_desde(desde), (QStringList{"Escaneo en marcha a 1×", "Reloj de las etapas temporizadas: tiempo real"}));
    QTRY_VERIFY(escaneo_total() > k);
    QTRY_VERIFY(ventanas_animacion().Xazulejo > x);
}

void TstTiempo::velocidades_data()
{
    QTest::addColumn<int>("indice");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("periodo");
    QTest::addColumn<bool>("virtual_");
    QTest::newRow("0.5x") << 0 << "0.5×" << 200.0 << true;
    QTest::newRow("2x") << 2 << "2×" << 50.0 << true;
    QTest::newRow("4x") << 3 << "4×" << 25.0 << true;
    QTest::newRow("8x") << 4 << "8×" << 12.5 << true;
}

// At speed s a scan every 100 / s ms, on the virtual clock; back at 1x on the
// real-time clock, every change in the log.
void TstTiempo::velocidades()
{
    QFETCH(int, indice);
    QFETCH(QString, texto);
    QFETCH(double, periodo);
    QFETCH(bool, virtual_);
    const int desde = lineas();
    pulsar_tiempo(qPrintable(QString("actionVelocidad%1").arg(indice)));
    QVERIFY(accion(qPrintable(QString("actionVelocidad%1").arg(indice)))->isChecked());
    QCOMPARE(tiempo()->controltiempo_velocidad(), ControlTiempo::kVelocidades[indice]);
    QCOMPARE(principal->cadencia().periodo_ms(), periodo);
    ventanas_verificar_despertar(periodo);
    QCOMPARE(escaneo_reloj_virtual(), virtual_);
    QCOMPARE(lineas_desde(desde),
             (QStringList{QString("Velocidad de escaneo: %1 (un escaneo cada %2 ms)").arg(texto).arg(100.0 / ControlTiempo::kVelocidades[indice]),
                          "Reloj de las etapas temporizadas: virtual (un segundo cada diez escaneos)"}));
    if (indice == 4) {
        // 12.5 ms: each scan's deadline exactly 12.5 ms after the last one
        // (unless a stall skipped some); eight deadlines are 100 ms. On Linux
        // the timerfd wakes each scan, its next expiry always the cadence's
        // next deadline, and nothing is set at a scan: the timer, started
        // once, stands by, its time left only going down. Elsewhere the
        // timer wakes it, set to the wait's whole milliseconds.
        struct Tic {
            cadencia_ns plazo;
            long long saltados;
            int intervalo;
            int restante;
            cadencia_ns espera;
            cadencia_ns espera_timerfd;
        };
        QList<Tic> vistos;
        long long k = escaneo_total();
        auto* despertador = principal->findChild<QSocketNotifier*>(QStringLiteral("despertadorEscaneo"));
        auto mirar = [&] {
            if (escaneo_total() == k)
                return;  // fired early: set again, no scan
            k = escaneo_total();
            const Cadencia& c = principal->cadencia();
            cadencia_ns espera_timerfd = -1;
#ifdef __linux__
            itimerspec armado{};
            if (timerfd_gettime(int(despertador->socket()), &armado) == 0)
                espera_timerfd = armado.it_value.tv_sec * 1000000000LL + armado.it_value.tv_nsec;
#endif
            vistos << Tic{c.plazo(), c.total().saltados, ventanas_temporizador()->interval(),
                          ventanas_temporizador()->remainingTime(), c.espera(), espera_timerfd};
        };
#ifdef __linux__
        QVERIFY(despertador);
#endif
        const auto conexion = despertador ? connect(despertador, &QSocketNotifier::activated, this, mirar)
                                          : connect(ventanas_temporizador(), &QTimer::timeout, this, mirar);
        QTRY_VERIFY(vistos.size() >= 9);
        disconnect(conexion);
        int seguidos = 0;
        for (int i = 1; i < vistos.size(); ++i) {
            if (despertador) {
                QVERIFY(vistos[i].intervalo >= CADENCIA_PERIODO_MAX_MS);
                QVERIFY(vistos[i].restante < vistos[i - 1].restante);
                QVERIFY2(qAbs(vistos[i].espera_timerfd - vistos[i].espera) <= 1000000,
                         qPrintable(QString("timerfd in %1 ns, deadline in %2 ns")
                                        .arg(vistos[i].espera_timerfd).arg(vistos[i].espera)));
            } else {
                // Less than a millisecond before the deadline.
                QVERIFY(vistos[i].intervalo <= 12);
                QVERIFY(qAbs(vistos[i].intervalo * 1000000LL - vistos[i].espera) <= 2000000);
            }
            if (vistos[i].saltados != vistos[i - 1].saltados)
                continue;
            QCOMPARE(vistos[i].plazo - vistos[i - 1].plazo, cadencia_ns(12500000));
            ++seguidos;
        }
        QVERIFY(seguidos > 0);
        // The timer stopped, the timerfd scans nothing; started again, the
        // scans go on.
        ventanas_temporizador()->stop();
        const long long parado = escaneo_total();
        QTest::qWait(60);
        QCOMPARE(escaneo_total(), parado);
        ventanas_temporizador()->start();
        QTRY_VERIFY(escaneo_total() > parado + 2);
    }
    const int vuelta = lineas();
    pulsar_tiempo("actionVelocidad1");
    QCOMPARE(principal->cadencia().periodo_ms(), 100.0);
    QVERIFY(!escaneo_reloj_virtual());
    QCOMPARE(lineas_desde(vuelta), (QStringList{"Velocidad de escaneo: 1× (un escaneo cada 100 ms)",
                                               "Reloj de las etapas temporizadas: tiempo real"}));
}

// 4x: every deadline of the scan timer is one scan, and the virtual clock gains
// one second every ten scans whatever the wall clock does, so 100 ms of the
// machine's time are four ticks of 25 ms. Counted, not timed.
void TstTiempo::cuatroPorCien()
{
    pulsar_tiempo("actionVelocidad3");
    QCOMPARE(principal->cadencia().periodo_ms(), 25.0);
    int tics = 0;
    connect(principal, &VentanaPrincipal::escaneo_termina, this, [&tics] { ++tics; });
    const long long k0 = escaneo_total();
    const time_t s0 = escaneo_ahora();
    QTRY_VERIFY_WITH_TIMEOUT(tics >= 40, 20000);
    ventanas_temporizador()->stop();
    QCOMPARE(escaneo_total() - k0, (long long)tics);
    // The second shown at the switch lasts ten scans from there on.
    QCOMPARE(escaneo_ahora() - s0, time_t((escaneo_total() - k0 - 1) / 10));
}

// The window's timer against its cadence, on a clock the test moves: a tick
// a millisecond or more early sets the timer again and scans nothing, one
// less early scans on time, one late past several deadlines scans once, counts
// the overrun and the deadlines skipped, shows them in the scan field's
// tooltip and re-anchors; a pause scans nothing.
// The timer, restarted from outside with an interval of its own while the
// timerfd wakes the scans, fires once, is set back to stand by, and the
// scans go on.
void TstTiempo::temporizadorReiniciadoDesdeFuera()
{
#ifdef __linux__
    QTimer* timer = ventanas_temporizador();
    ventanas_verificar_despertar(100);
    timer->start(5);
    const long long k = escaneo_total();
    QTRY_VERIFY_WITH_TIMEOUT(escaneo_total() >= k + 2, 2000);
    ventanas_verificar_despertar(100);
    QVERIFY(timer->interval() >= CADENCIA_PERIODO_MAX_MS);
#else
    QSKIP("the timerfd is Linux's");
#endif
}

void TstTiempo::plazosDelTemporizador()
{
    auto ahora = std::make_shared<cadencia_ns>(0);
    auto a_ms = [](double ms) { return cadencia_ns(std::llround(ms * 1e6)); };
    principal->usar_reloj_de_escaneo([ahora] { return *ahora; });
    // Off the monotonic clock the timerfd cannot follow the deadlines: the
    // timer alone does.
    QVERIFY(!principal->findChild<QSocketNotifier*>(QStringLiteral("despertadorEscaneo")));
    pulsar_tiempo("actionVelocidad4");
    QCOMPARE(principal->cadencia().plazo(), a_ms(12.5));
    QLabel* campo = principal->findChild<QLabel*>(QStringLiteral("estadoEscaneo"));
    QVERIFY(campo);
    const QLocale local;
    const QString regla = QString("\nUn desborde es un escaneo que empieza 1 ms o más tarde de su plazo.");
    QCOMPARE(campo->toolTip(), "Un escaneo cada " + local.toString(12.5) + " ms, sin desbordes." + regla);
    QTimer* timer = ventanas_temporizador();
    timer->stop();

    const long long k = escaneo_total();
    *ahora = a_ms(11.4);
    principal->mainwindow_plazo();
    QCOMPARE(escaneo_total(), k);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1);

    *ahora = a_ms(11.6);
    principal->mainwindow_plazo();
    QCOMPARE(escaneo_total(), k + 1);
    QCOMPARE(principal->cadencia().plazo(), a_ms(25));
    QCOMPARE(timer->interval(), 13);  // 13.4 ms to the next deadline, rounded down
    QCOMPARE(principal->cadencia().total().desbordes, 0LL);

    *ahora = a_ms(65);  // 40 ms after the deadline of 25
    principal->mainwindow_plazo();
    QCOMPARE(escaneo_total(), k + 2);
    QCOMPARE(principal->cadencia().total(), (cadencia_desbordes{1, 3, a_ms(40)}));
    QCOMPARE(principal->cadencia().plazo(), a_ms(77.5));
    QCOMPARE(timer->interval(), 12);
    QCOMPARE(campo->toolTip(), "Un escaneo cada " + local.toString(12.5) + " ms; desbordes: 1, el peor "
                                   + local.toString(40.0, 'f', 1) + " ms tarde; plazos saltados: 3." + regla);
    QCOMPARE(campo->toolTip(), BarraEstado::texto_desbordes(principal->cadencia().total(), 12.5));
    *ahora = a_ms(77.5);
    principal->mainwindow_plazo();
    QCOMPARE(escaneo_total(), k + 3);
    QCOMPARE(principal->cadencia().total().desbordes, 1LL);

    pulsar_tiempo("actionPausa");
    QVERIFY(!timer->isActive());
    *ahora = a_ms(500);
    principal->mainwindow_plazo();
    QCOMPARE(escaneo_total(), k + 3);
    QVERIFY(!timer->isActive());
    pulsar_tiempo("actionPausa");
    QCOMPARE(principal->cadencia().plazo(), a_ms(512.5));
    QCOMPARE(principal->cadencia().total().desbordes, 1LL);
}

// A change of clock carries the second over either way.
void TstTiempo::relojArrastraElSegundo()
{
    ventanas_parar_timers();
    const time_t antes = escaneo_ahora();
    pulsar_tiempo("actionVelocidad2");
    QVERIFY(escaneo_reloj_virtual());
    QVERIFY(escaneo_ahora() >= antes && escaneo_ahora() <= antes + 1);
    const time_t virtual_ = escaneo_ahora();
    ventanas_scan(35);
    QCOMPARE(escaneo_ahora(), virtual_ + 3);
    pulsar_tiempo("actionVelocidad1");
    QVERIFY(!escaneo_reloj_virtual());
    QVERIFY(escaneo_ahora() >= virtual_ + 3 && escaneo_ahora() <= virtual_ + 4);
}

// A session recorded from a cold start, its replay in the window, and
// ziral-escenario's engine on the same file give the same trace scan by
// scan; the replay's exported VCD is the engine's VCD byte for byte.
void TstTiempo::grabarReproducirYEscenario()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ventanas_parar_timers();
    // The session before the recording does not matter.
    ventanas_arrancar_linea();
    ventanas_scan(7);

    const int desde = lineas();
    // The line runs: Record asks before its cold start.
    pulsar_en_caja(QMessageBox::Ok);
    pulsar_tiempo("actionGrabar");
    QVERIFY(tiempo()->controltiempo_grabando());
    QCOMPARE(escaneo_total(), 0LL);
    QVERIFY(escaneo_reloj_virtual());
    QVERIFY(lineas_desde(desde).contains(
        "Grabación: arranque en frío (almacén, etapas, contadores y reloj virtual a cero); la sesión se graba desde el escaneo 0"));
    QVERIFY(accion("actionIconStart")->isEnabled());

    // The operator: Start, PARO, MARCHA, MANU and the DAQ card's lines; the
    // grades are the program's own draw.
    ventanas_scan(3);
    ventanas_accion("actionIconStart");
    ventanas_scan(2);
    ventanas_pulsar(principal, "btMarcha");  // refused: PARO is on
    ventanas_pulsar(principal, "btParo");
    ventanas_scan();
    ventanas_pulsar(principal, "btMarcha");
    ventanas_pulsar(principal, "btModo");
    ventanas_accion("actionIconTarjetaAdquisionDatos");
    ventanas_scan(4);
    const char* const sensores[] = {"pbP01", "pbP02", "pbP03", "pbP04", "pbP05", "pbP06", "pbP07"};
    for (int azulejo = 0; azulejo < 14; ++azulejo) {
        ventanas_pulsar(td, "pbP00");
        ventanas_scan(2 + azulejo % 3);
        ventanas_pulsar(td, "pbP00");
        ventanas_scan(5);
        const char* linea = sensores[azulejo % 7];
        ventanas_pulsar(td, linea);
        ventanas_scan(3);
        ventanas_pulsar(td, linea);
        ventanas_scan(9 + azulejo % 4);
    }
    ventanas_pulsar(principal, "btParo");
    ventanas_scan(3);
    ventanas_accion("actionIconStop");
    ventanas_scan(2);
    const Traza grabada = expandir(tiempo()->controltiempo_traza(), tiempo()->controltiempo_ultimo_escaneo());
    QCOMPARE(grabada.size(), int(escaneo_total()));
    const QString fichero = dir.filePath("sesion.esc");
    QVERIFY(tiempo()->controltiempo_guardar_grabacion(fichero));
    QVERIFY(!tiempo()->controltiempo_grabando());
    QVERIFY(!escaneo_reloj_virtual());
    const QString guardado = QString::fromUtf8(leer(fichero));
    QVERIFY2(guardado.contains("at 0.3 start\n"), qPrintable(guardado));
    QVERIFY(guardado.contains("at 0.5 press marcha\nat 0.5 press paro\n"));
    QVERIFY(guardado.contains("at 0.6 press modo\n") && guardado.contains("at 0.6 press marcha\n"));
    QVERIFY(guardado.contains(" set sensor_calidad ON\n") && guardado.contains(" set fc7 OFF\n"));
    QVERIFY(guardado.contains(" grade "));
    QVERIFY(guardado.contains(" stop\n"));
    QVERIFY(guardado.endsWith(QString("end %1\n").arg(QString::fromStdString(traza_texto_tiempo(grabada.size() - 1)))));
    // Something happened: tiles pushed into the stackers or discarded.
    int empujes = 0;
    for (const auto& [k, m] : grabada)
        for (int c = CELDA_ext1; c <= CELDA_ext7; ++c)
            empujes += m.celdas[c] == DATOS_ON;
    QVERIFY(empujes > 0);

    // The replay in the window, with a cold start of its own.
    ventanas_scan(5);
    QVERIFY(tiempo()->controltiempo_reproducir(fichero));
    QVERIFY(tiempo()->controltiempo_reproduciendo());
    QCOMPARE(escaneo_total(), 0LL);
    QVERIFY(escaneo_reloj_virtual());
    const int fin = lineas();
    reproducir_hasta_el_fin();
    QVERIFY(!tiempo()->controltiempo_reproduciendo());
    QVERIFY(lineas_desde(fin).contains("Reproducción terminada: superadas 0, fallidas 0"));
    const Traza reproducida = expandir(tiempo()->controltiempo_traza(), tiempo()->controltiempo_ultimo_escaneo());
    QCOMPARE(diferencia(reproducida, grabada), QString());
    const QString vcd_ventana = dir.filePath("ventana.vcd");
    QVERIFY(tiempo()->controltiempo_exportar_traza(vcd_ventana));

    // ziral-escenario's engine on the same file.
    std::ifstream f(fichero.toStdString());
    escenario_programa programa;
    std::vector<std::string> errores;
    QVERIFY(escenario_analizar(fichero.toStdString(), f, programa, errores));
    Recolector recolector;
    std::ostringstream salida, vcd;
    traza_vcd escritor(vcd);
    QCOMPARE(escenario_ejecutar(programa, salida, false, {&recolector, &escritor}), 0);
    QCOMPARE(diferencia(recolector.muestras, grabada), QString());
    QCOMPARE(leer(vcd_ventana), QByteArray::fromStdString(vcd.str()));

    // And the program itself: every expectation holds, the same VCD.
    QProcess programa_;
    programa_.start(ZIRAL_ESCENARIO, {"--vcd", dir.filePath("programa.vcd"), fichero});
    QVERIFY(programa_.waitForFinished(60000));
    QVERIFY2(programa_.exitCode() == 0, programa_.readAllStandardError().constData());
    QCOMPARE(leer(dir.filePath("programa.vcd")), leer(vcd_ventana));
}

// During a replay the operator's clicks do nothing and the log says why;
// once it is stopped they work again.
void TstTiempo::reproduccionRechazaAlOperador()
{
    QTemporaryDir dir;
    ventanas_parar_timers();
    const QString fichero = dir.filePath("corto.esc");
    escribir(fichero, "at 0 start\nat 0.2 press paro\nend 50\n");
    QVERIFY(tiempo()->controltiempo_reproducir(fichero));
    ventanas_scan(4);
    QCOMPARE(datos_consultar_paro(), PARO_OFF);
    int desde = lineas();
    ventanas_pulsar(principal, "btParo");
    QCOMPARE(datos_consultar_paro(), PARO_OFF);
    ventanas_pulsar(principal, "btModo");
    QCOMPARE(datos_consultar_modo(), AUTO);
    ventanas_accion("actionIconStop");
    QVERIFY(accion("actionIconStop")->isEnabled());
    const QString aviso = "Reproducción en curso: los mandos del operador no responden hasta que termine o se pare";
    QCOMPARE(lineas_desde(desde), (QStringList{aviso, aviso, aviso}));
    // The DAQ card's lines likewise.
    td->show();
    desde = lineas();
    ventanas_pulsar(td, "pbP01");
    QCOMPARE(datos_consultar_fc1(), FC1_OFF);
    QCOMPARE(lineas_desde(desde), QStringList{aviso});
    // The Grafcet window and the time control still answer.
    pulsar_tiempo("actionUnEscaneo");
    QCOMPARE(escaneo_total(), 5LL);

    desde = lineas();
    pulsar_tiempo("actionReproducir");
    QVERIFY(!tiempo()->controltiempo_reproduciendo());
    QCOMPARE(lineas_desde(desde), QStringList{"Reproducción parada tras el escaneo 4: superadas 0, fallidas 0"});
    ventanas_pulsar(principal, "btParo");
    QCOMPARE(datos_consultar_paro(), PARO_ON);
}

// Each failed expectation goes to the log with its file and line.
void TstTiempo::expectativasFallidas()
{
    QTemporaryDir dir;
    ventanas_parar_timers();
    const QString fichero = dir.filePath("falla.esc");
    escribir(fichero, "at 0 start\n"
                      "at 0.1 press paro\n"
                      "at 0.2 press marcha\n"
                      "at 0.3 expect motor1 = ON\n"
                      "at 0.4 expect motor1 = OFF\n"
                      "during 0.5 1 expect etapa_M1 = 2\n");
    const int desde = lineas();
    QVERIFY(tiempo()->controltiempo_reproducir(fichero));
    reproducir_hasta_el_fin(100);
    const QStringList log = lineas_desde(desde);
    QVERIFY(!tiempo()->controltiempo_reproduciendo());
    QStringList fallos;
    for (const QString& l : log)
        if (l.startsWith(fichero + ":"))
            fallos << l;
    QCOMPARE(fallos.size(), 2);
    QVERIFY2(fallos[0].startsWith(fichero + ":5: "), qPrintable(fallos[0]));
    QVERIFY2(fallos[1].startsWith(fichero + ":6: "), qPrintable(fallos[1]));
    QVERIFY(log.contains("Reproducción terminada: superadas 1, fallidas 2"));
    QCOMPARE(log.last(), QString("Reloj de las etapas temporizadas: tiempo real"));
}

void TstTiempo::escenarioMalo_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QStringList>("errores");
    QTest::newRow("unknown statement") << QByteArray("at 0 start\nat 1 jump\n") << QStringList{":2: "};
    QTest::newRow("unknown cell") << QByteArray("at 0 start\n\nat 1 set fc99 ON\nat 2 set fc1 MAYBE\n")
                                  << QStringList{":3: ", ":4: "};
    QTest::newRow("bad time") << QByteArray("at -1 start\n") << QStringList{":1: "};
}

// A bad file is refused whole, each bad line in the log, and nothing changes.
void TstTiempo::escenarioMalo()
{
    QFETCH(QByteArray, texto);
    QFETCH(QStringList, errores);
    QTemporaryDir dir;
    ventanas_parar_timers();
    ventanas_arrancar_linea();
    ventanas_scan(3);
    const QString fichero = dir.filePath("malo.esc");
    escribir(fichero, texto);
    traza_muestra antes, despues;
    traza_tomar(antes);
    const long long k = escaneo_total();
    const int desde = lineas();
    QVERIFY(!tiempo()->controltiempo_reproducir(fichero));
    QVERIFY(!tiempo()->controltiempo_reproduciendo());
    QVERIFY(!accion("actionReproducir")->isChecked());
    traza_tomar(despues);
    QVERIFY(antes == despues);
    QCOMPARE(escaneo_total(), k);
    QVERIFY(!escaneo_reloj_virtual());
    QVERIFY(accion("actionIconStop")->isEnabled());
    const QStringList log = lineas_desde(desde);
    QCOMPARE(log.size(), errores.size() + 1);
    for (int i = 0; i < errores.size(); ++i)
        QVERIFY2(log[i].startsWith(fichero + errores[i]) && log[i].size() > fichero.size() + errores[i].size(),
                 qPrintable(log[i]));
    QCOMPARE(log.last(), QString("Escenario rechazado (errores: %1): no se ha cambiado nada").arg(errores.size()));

    // A file that is not there.
    QVERIFY(!tiempo()->controltiempo_reproducir(dir.filePath("no_existe.esc")));
    QCOMPARE(lineas_desde(lineas() - 1), QStringList{dir.filePath("no_existe.esc") + ": no se puede abrir el escenario"});
    QCOMPARE(escaneo_total(), k);
}

// The session's trace as VCD, read by GTKWave's converter, with the values
// the store had.
void TstTiempo::exportarVcd()
{
    const QString vcd2fst = QStandardPaths::findExecutable("vcd2fst");
    const QString fst2vcd = QStandardPaths::findExecutable("fst2vcd");
    if (vcd2fst.isEmpty() || fst2vcd.isEmpty())
        QFAIL("vcd2fst and fst2vcd (Debian package gtkwave, installed by tools/deps.sh) are missing");
    QTemporaryDir dir;
    ventanas_parar_timers();
    const long long primero = escaneo_total();
    ventanas_arrancar_linea();
    ventanas_scan(4);
    datos_almacenar_sensor_calidad(SENSOR_ON);
    ventanas_scan(2);
    const long long ultimo = escaneo_actual();
    const QString fichero = dir.filePath("sesion.vcd");
    const int desde = lineas();
    QVERIFY(tiempo()->controltiempo_exportar_traza(fichero));
    QCOMPARE(lineas_desde(desde), QStringList{QString("Traza exportada a %1 (VCD): escaneos %2 a %3").arg(fichero).arg(primero).arg(ultimo)});
    QProcess p;
    p.start(vcd2fst, {fichero, dir.filePath("sesion.fst")});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    p.start(fst2vcd, {dir.filePath("sesion.fst"), "-o", dir.filePath("vuelta.vcd")});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const Vcd nuestro = vcd_leer(leer(fichero));
    const Vcd vuelta = vcd_leer(leer(dir.filePath("vuelta.vcd")));
    QVERIFY2(nuestro.valido, qPrintable(nuestro.error));
    QVERIFY2(vuelta.valido, qPrintable(vuelta.error));
    QCOMPARE(vuelta.variables, nuestro.variables);
    QCOMPARE(vuelta.final, nuestro.final);
    QCOMPARE(nuestro.final.value("ziral.datos.motor1"), 1LL);
    QCOMPARE(nuestro.final.value("ziral.datos.etapa_M1"), 2LL);
    QCOMPARE(nuestro.instantes.last(), 100 * ultimo);

    // A file that cannot be written changes nothing and says so.
    QVERIFY(!tiempo()->controltiempo_exportar_traza(dir.filePath("no/hay/carpeta.vcd")));
    QCOMPARE(lineas_desde(lineas() - 1), QStringList{dir.filePath("no/hay/carpeta.vcd") + ": no se puede escribir la traza"});
}

// The Grafcet window is built the first time it is asked for; built late,
// it holds the scans run before it and shows the firing of the last one.
void TstTiempo::grafcetAbiertaTarde()
{
    ventanas_parar_timers();
    const HistoriaEscaneos& guardada = tiempo()->controltiempo_historia();
    const int antes = guardada.historia_cuenta();
    ventanas_scan(2);
    ventanas_arrancar_linea();
    ventanas_scan();  // M1: E0 -> E1
    QCOMPARE(guardada.historia_cuenta(), antes + 3);
    QCOMPARE(guardada.historia_muestra(guardada.historia_cuenta() - 1).scan, escaneo_actual());

    VentanaGrafcet* ventana = tiempo()->grafcet();
    QCOMPARE(&ventana->historia(), &guardada);
    QCOMPARE(tiempo()->grafcet(), ventana);
    VistaGrafcet* vista = ventana->vista();
    vista->vistagrafcet_refrescar();
    QVERIFY(vista->vistagrafcet_marcada(DIAGRAMA_M1, 1));
    QVERIFY(vista->vistagrafcet_disparada(DIAGRAMA_M1, 0));
    QVERIFY(!ventana->cronograma()->cronograma_filas_mostradas().empty());

    ventanas_scan();
    vista->vistagrafcet_refrescar();
    QVERIFY(!vista->vistagrafcet_disparada(DIAGRAMA_M1, 0));
    QCOMPARE(ventana->historia().historia_cuenta(), antes + 4);

    pulsar_tiempo("actionIconGrafcet");
    QCOMPARE(tiempo()->grafcet(), ventana);
    QVERIFY(ventana->isVisible());
    ventana->close();
}

// Past the cap the oldest samples go, with one line in the log; what is
// kept is the session's last changes as they were, and the export holds
// that and says so.
void TstTiempo::trazaLimitada()
{
    ventanas_parar_timers();
    tiempo()->controltiempo_fijar_limite_traza(32);
    ventanas_arrancar_linea();
    const int desde = lineas();
    Traza todas;
    for (int i = 0; i < 100; ++i) {
        datos_almacenar_sensor_calidad(i % 2 ? SENSOR_ON : SENSOR_OFF);
        ventanas_scan();
        traza_muestra m;
        traza_tomar(m);
        todas.append({escaneo_actual(), m});
    }
    const auto& traza = tiempo()->controltiempo_traza();
    QVERIFY(traza.size() <= 32 && traza.size() >= 30);
    QCOMPARE(lineas_desde(desde).count("Traza de la sesión: alcanzado el límite de 32 muestras; se descartan las más antiguas"), 1);
    const long long primero = traza.front().first;
    const Traza guardada = expandir(traza, tiempo()->controltiempo_ultimo_escaneo());
    QCOMPARE(diferencia(guardada, todas.mid(todas.size() - guardada.size())), QString());

    QTemporaryDir dir;
    const QString fichero = dir.filePath("limitada.vcd");
    const int antes = lineas();
    QVERIFY(tiempo()->controltiempo_exportar_traza(fichero));
    QCOMPARE(lineas_desde(antes), QStringList{QString("Traza exportada a %1 (VCD): escaneos %2 a %3, los últimos que guarda la sesión (a lo sumo 32 cambios)")
                                                   .arg(fichero).arg(primero).arg(escaneo_actual())});
    const Vcd vcd = vcd_leer(leer(fichero));
    QVERIFY2(vcd.valido, qPrintable(vcd.error));
    QCOMPARE(vcd.instantes.first(), 100 * primero);
    QCOMPARE(vcd.instantes.last(), 100 * escaneo_actual());
}

void TstTiempo::reproduccionDemasiadoGrande_data()
{
    QTest::addColumn<QByteArray>("limite_entorno");
    QTest::addColumn<long long>("limite");
    QTest::addColumn<int>("tamano");
    QTest::addColumn<bool>("aceptado");
    QTest::newRow("one byte over, set by the window") << QByteArray() << 1000LL << 1001 << false;
    QTest::newRow("at the limit, set by the window") << QByteArray() << 1000LL << 1000 << true;
    QTest::newRow("one byte over, set by the environment") << QByteArray("600") << -1LL << 601 << false;
    QTest::newRow("the default limit") << QByteArray() << -1LL << 1000 << true;
}

// A file over the limit is refused in one sentence, before it is parsed, and
// nothing changes.
void TstTiempo::reproduccionDemasiadoGrande()
{
    QFETCH(QByteArray, limite_entorno);
    QFETCH(long long, limite);
    QFETCH(int, tamano);
    QFETCH(bool, aceptado);
    if (!limite_entorno.isEmpty()) {
        ventanas_destruir();
        qputenv("ZIRAL_LIMITE_REPRODUCCION", limite_entorno);
        ventanas_crear();
        QCOMPARE(tiempo()->controltiempo_limite_reproduccion(), limite_entorno.toLongLong());
    } else if (limite >= 0) {
        tiempo()->controltiempo_fijar_limite_reproduccion(limite);
    } else {
        QCOMPARE(tiempo()->controltiempo_limite_reproduccion(), 16LL * 1024 * 1024);
    }
    ventanas_parar_timers();
    ventanas_arrancar_linea();
    ventanas_scan(3);
    QTemporaryDir dir;
    const QString fichero = dir.filePath("grande.esc");
    QByteArray texto = "at 0 start\nend 1\n";
    texto += "#" + QByteArray(tamano - texto.size() - 2, 'x') + "\n";
    QCOMPARE(texto.size(), tamano);
    escribir(fichero, texto);
    const long long k = escaneo_total();
    const int desde = lineas();
    QCOMPARE(tiempo()->controltiempo_reproducir(fichero), aceptado);
    QCOMPARE(tiempo()->controltiempo_reproduciendo(), aceptado);
    if (aceptado)
        return;
    QCOMPARE(escaneo_total(), k);
    QVERIFY(accion("actionIconStop")->isEnabled());
    QCOMPARE(lineas_desde(desde), QStringList{QString("%1: el escenario ocupa %2 bytes, más de los %3 que se reproducen como máximo; no se ha cambiado nada")
                                                   .arg(fichero).arg(tamano).arg(tiempo()->controltiempo_limite_reproduccion())});
}

// A FIFO is no scenario file: refused at once, not waited on.
void TstTiempo::reproduccionDeUnaFifo()
{
    QTemporaryDir dir;
    ventanas_parar_timers();
    const QString fichero = dir.filePath("tubo.esc");
    QVERIFY(mkfifo(QFile::encodeName(fichero).constData(), 0644) == 0);
    const int desde = lineas();
    QVERIFY(!tiempo()->controltiempo_reproducir(fichero));
    QCOMPARE(lineas_desde(desde), QStringList{fichero + ": no se puede abrir el escenario"});
}

// A large file is read and checked while the window's timer goes on
// scanning; the replay starts, from its cold start, once it is read.
void TstTiempo::reproduccionGrandeNoDetieneElEscaneo()
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("grande.esc");
    {
        QByteArray texto = "at 0 start\n";
        const QByteArray linea = "at 0.1 expect marcha = OFF\n";
        while (texto.size() < 12 * 1024 * 1024)
            texto += linea;
        texto += "end 2\n";
        escribir(fichero, texto);
    }
    pulsar_tiempo("actionVelocidad4");
    int escaneos = 0;
    bool reproduciendo_ya = false;
    connect(principal, &VentanaPrincipal::escaneo_termina, this, [&] {
        reproduciendo_ya = reproduciendo_ya || tiempo()->controltiempo_reproduciendo();
        if (!reproduciendo_ya)
            ++escaneos;
    });
    QVERIFY(tiempo()->controltiempo_reproducir(fichero));
    QVERIFY(tiempo()->controltiempo_reproduciendo());
    QVERIFY2(escaneos > 0, "no scan ran while the file was read");
    QCOMPARE(escaneo_total(), 0LL);
    tiempo()->controltiempo_parar_reproduccion();
}

// The recording is on disk as it goes: within a period of the writer the
// file in the data folder holds, read back, the scenario a save would write.
void TstTiempo::grabacionEnDisco()
{
    ventanas_parar_timers();
    const QString en_curso = ControlTiempo::controltiempo_fichero_en_curso();
    QCOMPARE(en_curso, datos->filePath("tst_tiempo/grabacion-en-curso.esc"));
    QVERIFY(tiempo()->controltiempo_grabar());
    ventanas_scan(2);
    ventanas_arrancar_linea();
    ventanas_scan(3);
    ventanas_pulsar(principal, "btModo");
    ventanas_scan(4);
    const long long ultimo = escaneo_actual();
    std::string escenario;
    QTRY_COMPARE(recuperar(en_curso, &escenario), ultimo);
    QCOMPARE(QString::fromStdString(escenario), QString::fromStdString(tiempo()->controltiempo_texto_grabacion()));
    QVERIFY(escenario.find("press modo") != std::string::npos);

    // Saved: the file in the data folder goes.
    QTemporaryDir dir;
    QVERIFY(tiempo()->controltiempo_guardar_grabacion(dir.filePath("s.esc")));
    QVERIFY(!QFileInfo::exists(en_curso));
    QCOMPARE(leer(dir.filePath("s.esc")).toStdString(), escenario);
}

// A data folder that cannot be made: the log says so once, and the recording
// goes on in memory and is saved as ever.
void TstTiempo::grabacionSinCarpeta()
{
    ventanas_parar_timers();
    const QString no_carpeta = datos->filePath("fichero");
    escribir(no_carpeta, "x");
    qputenv("XDG_DATA_HOME", QFile::encodeName(no_carpeta));
    const int desde = lineas();
    QVERIFY(tiempo()->controltiempo_grabar());
    QStringList avisos;
    QTRY_VERIFY_WITH_TIMEOUT((ventanas_scan(), avisos = lineas_desde(desde).filter("no se puede escribir la grabación en curso"),
                              !avisos.isEmpty()), 20000);
    ventanas_scan(20);
    QCOMPARE(lineas_desde(desde).filter("no se puede escribir la grabación en curso").size(), 1);
    QVERIFY2(avisos.first().startsWith(ControlTiempo::controltiempo_fichero_en_curso() + ": "), qPrintable(avisos.first()));
    QTemporaryDir dir;
    QVERIFY(tiempo()->controltiempo_guardar_grabacion(dir.filePath("s.esc")));
}

// Escape in the save dialog: the recording goes on, on disk too, and the
// next stop saves all of it.
void TstTiempo::escapeConservaLaGrabacion()
{
    ventanas_parar_timers();
    pulsar_tiempo("actionGrabar");
    ventanas_arrancar_linea();
    ventanas_scan(5);
    const int desde = lineas();
    elegir_fichero(QString());
    pulsar_tiempo("actionGrabar");
    QVERIFY(tiempo()->controltiempo_grabando());
    QVERIFY(accion("actionGrabar")->isChecked());
    QVERIFY(escaneo_reloj_virtual());
    QCOMPARE(lineas_desde(desde), QStringList{"Grabación sin guardar: sigue en curso; Grabar otra vez la guarda"});
    ventanas_scan(3);
    QTRY_COMPARE(recuperar(ControlTiempo::controltiempo_fichero_en_curso()), escaneo_actual());

    QTemporaryDir dir;
    const QString fichero = dir.filePath("despues.esc");
    elegir_fichero(fichero);
    pulsar_tiempo("actionGrabar");
    QVERIFY(!tiempo()->controltiempo_grabando());
    QVERIFY(!accion("actionGrabar")->isChecked());
    QVERIFY(leer(fichero).endsWith(QByteArray::fromStdString(escenario_texto_fin(escaneo_actual())) + "\n"));
    QVERIFY(!QFileInfo::exists(ControlTiempo::controltiempo_fichero_en_curso()));
}

// A save that fails leaves the file there was whole, keeps the recording and
// offers to try again; the second try saves it.
void TstTiempo::guardadoFallidoSeOfreceOtraVez()
{
    ventanas_parar_timers();
    QTemporaryDir dir;
    const QString viejo = nombre_que_no_se_puede_escribir(dir);
    escribir(viejo, "at 0 start\nend 1\n");
    QVERIFY(tiempo()->controltiempo_grabar());
    ventanas_arrancar_linea();
    ventanas_scan(5);
    const QString bueno = dir.filePath("bueno.esc");
    QString aviso;
    const int desde = lineas();
    // The dialog, the failure's box (Retry), the dialog again.
    elegir_fichero(viejo, [&] {
        pulsar_en_caja(QMessageBox::Retry, &aviso, [&] { elegir_fichero(bueno); });
    });
    pulsar_tiempo("actionGrabar");
    QCOMPARE(aviso, QString("No se puede escribir la grabación en %1; el fichero queda como estaba. ¿Probar otra vez con otro nombre o en otra carpeta?").arg(viejo));
    QCOMPARE(leer(viejo), QByteArray("at 0 start\nend 1\n"));
    QVERIFY(!tiempo()->controltiempo_grabando());
    QCOMPARE(leer(bueno).toStdString(), tiempo()->controltiempo_texto_grabacion());
    const QStringList log = lineas_desde(desde);
    QVERIFY(log.contains(viejo + ": no se puede escribir la grabación"));
    QVERIFY(log.contains("El fichero queda como estaba y la grabación sigue en curso; Grabar otra vez la guarda"));

    // Cancel in the box: the recording goes on.
    QVERIFY(tiempo()->controltiempo_grabar());
    ventanas_scan(2);
    elegir_fichero(viejo, [] { pulsar_en_caja(QMessageBox::Cancel); });
    pulsar_tiempo("actionGrabar");
    QVERIFY(tiempo()->controltiempo_grabando());
    QCOMPARE(leer(viejo), QByteArray("at 0 start\nend 1\n"));
}

// Salir (Ctrl+Q, or its button) while recording asks first: Cancel (or
// Escape) goes on recording, Discard ends the program and the recording
// with it.
void TstTiempo::salirPreguntaAlGrabar()
{
    ventanas_parar_timers();
    QVERIFY(tiempo()->controltiempo_grabar());
    ventanas_scan(12);
    QString pregunta;
    pulsar_en_caja(QMessageBox::Cancel, &pregunta);
    principal->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(principal));
    ventanas_atajo("actionIconSalir");  // Ctrl+Q
    QCOMPARE(pregunta, QString("Hay una grabación en curso. ¿Guardarla antes de salir?"));
    QVERIFY(principal->isVisible());
    QVERIFY(tiempo()->controltiempo_grabando());

    ventanas_al_abrirse_modal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    ventanas_accion("actionIconSalir");
    QVERIFY(principal->isVisible());
    QVERIFY(tiempo()->controltiempo_grabando());

    QTRY_VERIFY(recuperar(ControlTiempo::controltiempo_fichero_en_curso()) >= 0);
    pulsar_en_caja(QMessageBox::Discard);
    ventanas_accion("actionIconSalir");
    QVERIFY(!principal->isVisible());
    QVERIFY(!tiempo()->controltiempo_grabando());
    QVERIFY(!QFileInfo::exists(ControlTiempo::controltiempo_fichero_en_curso()));
}

// Record, Replay and Salir stop the line: on a running line they ask first,
// the consequence in one sentence; Enter goes ahead, Escape changes nothing.
// On a stopped line they do as they always did, unasked.
void TstTiempo::preguntasConLaLineaEnMarcha_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<bool>("en_marcha");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("pregunta");
    const auto frio = [](const char* verbo) {
        return QString("La línea está en marcha: %1 la para y hace un arranque en frío (almacén, etapas, "
                       "contadores y vista a cero, selector en AUTO).").arg(verbo);
    };
    const QString salir = "La línea está en marcha: salir la para y cierra el programa.";
    const struct {
        const char* accion;
        QString pregunta;
    } acciones[] = {{"actionGrabar", frio("grabar")}, {"actionReproducir", frio("reproducir")},
                    {"actionIconSalir", salir}};
    for (const auto& a : acciones) {
        QTest::addRow("%s, running, Enter", a.accion) << a.accion << true << int(Qt::Key_Return) << a.pregunta;
        QTest::addRow("%s, running, Escape", a.accion) << a.accion << true << int(Qt::Key_Escape) << a.pregunta;
        QTest::addRow("%s, stopped", a.accion) << a.accion << false << int(Qt::Key_Return) << QString();
    }
}

void TstTiempo::preguntasConLaLineaEnMarcha()
{
    QFETCH(QString, accion);
    QFETCH(bool, en_marcha);
    QFETCH(int, tecla);
    QFETCH(QString, pregunta);
    ventanas_parar_timers();
    QTemporaryDir dir;
    const QString esc = dir.filePath("e.esc");
    escribir(esc, "at 0 start\nend 50\n");
    if (en_marcha)
        ventanas_arrancar_linea();
    else
        ventanas_accion("actionIconStart");
    ventanas_scan(3);
    QCOMPARE(ControlTiempo::controltiempo_linea_en_marcha(), en_marcha);

    // Each modal window as it opens: the question gets the key, the file
    // dialog the scenario.
    QStringList modales;
    QString texto;
    QPointer<QWidget> visto;
    QTimer sondeo;
    connect(&sondeo, &QTimer::timeout, this, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == visto)
            return;
        visto = m;
        modales << m->metaObject()->className();
        if (auto* caja = qobject_cast<QMessageBox*>(m)) {
            texto = caja->text();
            QTest::keyClick(caja, Qt::Key(tecla));
        } else if (auto* dialogo = qobject_cast<QFileDialog*>(m)) {
            // Typed into the name's field, as elegir_fichero does.
            auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(nombre);
            nombre->setFocus();
            nombre->setText(esc);
            static_cast<QDialog*>(dialogo)->done(QDialog::Accepted);
        } else {
            m->close();
        }
    });
    sondeo.start(10);
    if (accion == "actionIconSalir")
        ventanas_accion(qPrintable(accion));
    else
        pulsar_tiempo(qPrintable(accion));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    sondeo.stop();

    QCOMPARE(texto, pregunta);
    QCOMPARE(modales.contains("QMessageBox"), !pregunta.isEmpty());
    const bool adelante = pregunta.isEmpty() || tecla == Qt::Key_Return;
    QCOMPARE(modales.contains("QFileDialog"), accion == "actionReproducir" && adelante);
    QCOMPARE(tiempo()->controltiempo_grabando(), accion == "actionGrabar" && adelante);
    QCOMPARE(tiempo()->controltiempo_reproduciendo(), accion == "actionReproducir" && adelante);
    QCOMPARE(principal->isVisible(), accion != "actionIconSalir" || !adelante);
    // Escape leaves the line running; a cold start stops it.
    if (accion != "actionIconSalir")
        QCOMPARE(ControlTiempo::controltiempo_linea_en_marcha(), en_marcha && !adelante);
}

// The windows recording in a child process, killed with SIGKILL: the file in
// the data folder holds all but the last moments, and the next start offers
// it back; saved, it is a scenario that ziral-escenario runs.
void TstTiempo::grabacionTrasSigkill()
{
    QProcess hija;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("ZIRAL_HIJO_GRABANDO", "1");
    entorno.insert("XDG_DATA_HOME", datos->path());
    hija.setProcessEnvironment(entorno);
    hija.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(hija.waitForStarted());
    const QString en_curso = ControlTiempo::controltiempo_fichero_en_curso();
    QTRY_VERIFY_WITH_TIMEOUT(recuperar(en_curso) >= 15, 60000);
    hija.kill();
    QVERIFY(hija.waitForFinished());
    QCOMPARE(hija.exitStatus(), QProcess::CrashExit);
    const QList<QByteArray> escaneos = hija.readAllStandardOutput().trimmed().split('\n');
    const long long corrido = escaneos.last().toLongLong();
    std::string escenario;
    const long long ultimo = recuperar(en_curso, &escenario);
    QVERIFY2(ultimo <= corrido && ultimo >= corrido - 10, qPrintable(QString("%1 of %2").arg(ultimo).arg(corrido)));

    QTemporaryDir dir;
    const QString fichero = dir.filePath("recuperada.esc");
    QString texto;
    ventanas_al_abrirse_modal([&](QWidget* modal) {
        auto* caja = qobject_cast<QMessageBox*>(modal);
        QVERIFY(caja);
        texto = caja->text();
        elegir_fichero(fichero);
        caja->findChild<QPushButton*>("guardar")->click();
    });
    const int desde = lineas();
    tiempo()->controltiempo_ofrecer_grabaciones();
    QVERIFY2(texto.startsWith(QString("Hay una grabación que no se guardó: escaneos 0 a %1, escrita por última vez el ").arg(ultimo)), qPrintable(texto));
    QCOMPARE(lineas_desde(desde), QStringList{QString("Grabación recuperada guardada en %1: escaneos 0 a %2").arg(fichero).arg(ultimo)});
    QCOMPARE(leer(fichero).toStdString(), escenario);
    QVERIFY(!QFileInfo::exists(en_curso));
    QVERIFY(escenario.find(" start\n") != std::string::npos && escenario.find(" press marcha\n") != std::string::npos);
    QProcess programa;
    programa.start(ZIRAL_ESCENARIO, {fichero});
    QVERIFY(programa.waitForFinished(60000));
    QVERIFY2(programa.exitCode() == 0, programa.readAllStandardError().constData());
}

void TstTiempo::grabacionOfrecidaAlArrancar_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("guardada");
    QTest::addColumn<bool>("conservada");
    QTest::newRow("saved") << "guardar" << true << false;
    QTest::newRow("kept for later") << "conservar" << false << true;
    QTest::newRow("Escape keeps it") << "" << false << true;
    QTest::newRow("saved, then Escape in the file dialog keeps it") << "guardar-escape" << false << true;
    QTest::newRow("discarded") << "descartar" << false << false;
}

// A session that ended while recording: at the next start its recording is
// offered back, and goes only where the answer sends it. Kept, it is offered
// again at the start after, and a new recording does not take its place.
void TstTiempo::grabacionOfrecidaAlArrancar()
{
    QFETCH(QString, boton);
    QFETCH(bool, guardada);
    QFETCH(bool, conservada);
    ventanas_parar_timers();
    QVERIFY(tiempo()->controltiempo_grabar());
    ventanas_arrancar_linea();
    ventanas_scan(8);
    const QString en_curso = ControlTiempo::controltiempo_fichero_en_curso();
    QTRY_COMPARE(recuperar(en_curso), escaneo_actual());
    const std::string texto = tiempo()->controltiempo_texto_grabacion();
    ventanas_destruir();
    QVERIFY(QFileInfo::exists(en_curso));

    ventanas_crear();
    ventanas_parar_timers();
    QTemporaryDir dir;
    const QString fichero = dir.filePath("guardada.esc");
    ventanas_al_abrirse_modal([&](QWidget* modal) {
        QCOMPARE(modal->objectName(), QString("cajaGrabacionSinGuardar"));
        if (boton.isEmpty()) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        const bool escape = boton == "guardar-escape";
        if (boton.startsWith("guardar"))
            elegir_fichero(escape ? QString() : fichero);
        modal->findChild<QPushButton*>(escape ? "guardar" : boton)->click();
    });
    tiempo()->controltiempo_ofrecer_grabaciones();
    QCOMPARE(QFileInfo::exists(fichero), guardada);
    if (guardada)
        QCOMPARE(leer(fichero).toStdString(), texto);
    QVERIFY(!QFileInfo::exists(en_curso));
    const QStringList quedan = QDir(datos->filePath("tst_tiempo")).entryList({"grabacion-sin-guardar-*.esc"}, QDir::Files);
    QCOMPARE(quedan.size(), conservada ? 1 : 0);
    if (!conservada)
        return;
    QCOMPARE(lineas_desde(lineas() - 1), QStringList{QString("Grabación sin guardar conservada en %1; se ofrecerá otra vez al arrancar").arg(datos->filePath("tst_tiempo/" + quedan.first()))});
    // A new recording, then the next start: the kept one is offered still.
    QVERIFY(tiempo()->controltiempo_grabar());
    ventanas_scan(3);
    QTRY_VERIFY(recuperar(en_curso) >= 0);
    ventanas_destruir();
    ventanas_crear();
    ventanas_parar_timers();
    int ofrecidas = 0;
    std::function<void(QWidget*)> contar = [&](QWidget* modal) {
        ++ofrecidas;
        if (ofrecidas < 2)
            ventanas_al_abrirse_modal(contar);
        modal->findChild<QPushButton*>("descartar")->click();
    };
    ventanas_al_abrirse_modal(contar);
    tiempo()->controltiempo_ofrecer_grabaciones();
    QCOMPARE(ofrecidas, 2);
    QVERIFY(QDir(datos->filePath("tst_tiempo")).entryList(QDir::Files).isEmpty());
}

int main(int argc, char** argv)
{
    QApplication aplicacion(argc, argv);
    if (qEnvironmentVariableIsSet("ZIRAL_HIJO_GRABANDO"))
        return hijo_grabando();
    TstTiempo prueba;
    return QTest::qExec(&prueba, argc, argv);
}
#include "tst_tiempo.moc"
