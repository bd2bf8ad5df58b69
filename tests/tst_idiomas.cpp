/*
 * Checks which interface language is chosen from an option and a list of preferred languages, and
 * that the windows, log, status bar and glossary then read correctly in it. The window tests share
 * one order: idioma_instalar first, then ventanas_crear, because the expected texts are those of
 * windows made after the language is set. Presses, menu actions and hand-made scans then move the
 * machine, and small helpers read captions, log lines and tooltips back out of the global windows
 * principal, td and config. cleanup() takes the windows and the language down between tests, so
 * one row's language does not reach the next. The last tests tie the glossary in the code to the
 * table in the README and to the texts on screen.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include "configdialog.h"
#include "barra_estado.h"
#include "controltiempo.h"
#include "datos.h"
#include "diario.h"
#include "informe.h"
#include "glosario.h"
#include "idioma.h"
#include "alarmas.h"
#include "alarmas_ventana.h"
#include "diagramas.h"
#include "mainwindow.h"
#include "vistasupervision.h"
#include "simTDdialog.h"
#include "ventanas.h"

// The interface language: which one the option and the user's preferred
// languages choose, and the three windows and the log in each. Run under the
// C locale (CTest sets LC_ALL=C), where the program speaks its own Spanish.

namespace {

// Looks the widget up by object name and tries label, group box and button in turn. A name that is
// not found, or a widget of another class, gives "<no lb_Marcha>" and the like, so the comparison
// fails showing which name was missing.
QString texto(QWidget* ventana, const char* nombre)
{
    QWidget* w = ventana->findChild<QWidget*>(QString::fromLatin1(nombre));
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    return QStringLiteral("<no %1>").arg(QString::fromLatin1(nombre));
}

// The log as a list of lines, oldest first. An empty log gives a list holding one empty string,
// not an empty list, because split() keeps empty parts. The main window must exist already.
QStringList registro()
{
    return principal->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes"))
        ->toPlainText()
        .split(QLatin1Char('\n'));
}

QString ayuda(const char* accion)
{
    return principal->findChild<QAction*>(QString::fromLatin1(accion))->toolTip();
}

// The About box's title and its button, read while it is up.
QPair<QString, QString> acercaDe()
{
    QPair<QString, QString> visto;
    // The handler is handed over before the action is triggered, since the box has to be read
    // while it is up. It writes to visto by reference, so it may run only while acercaDe() is
    // still on the stack. If the window that opens is no QMessageBox, both strings stay empty and
    // the caller's comparison fails.
    ventanas_al_abrirse_modal([&](QWidget* modal) {
        auto* caja = qobject_cast<QMessageBox*>(modal);
        if (!caja)
            return;
        visto.first = caja->windowTitle();
        // value(0) gives a null pointer for a box with no buttons, which leaves the second string
        // empty.
        if (QAbstractButton* b = caja->buttons().value(0))
            visto.second = b->text();
    });
    ventanas_accion("actionIconInfo");
    return visto;
}

// No caption may be cut: each fits its fixed width in the language shown.
void rotulosCaben(QWidget* ventana)
{
    for (QLabel* l : ventana->findChildren<QLabel*>()) {
        // Labels that show a picture have no text to measure, and empty ones fit by definition.
        if (l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        // A failed check returns from this helper only: the test is marked as failed, but its
        // function carries on with the statement after the call.
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                 qPrintable(l->objectName() + QStringLiteral(": ") + l->text()));
    }
    // A check box is measured by its size hint, not by its text alone, because the box and its
    // spacing take up width too.
    for (QCheckBox* c : ventana->findChildren<QCheckBox*>())
        QVERIFY2(c->sizeHint().width() <= c->width(), qPrintable(c->text()));
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row, with cleanup() after each run.
class TstIdiomas : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void valido_data();
    void valido();
    void elegir_data();
    void elegir();
    void localeC();
    void deArranque_data();
    void deArranque();
    void dialogosDeQtBajoLocaleC();
    void lineasDelPanel_data();
    void lineasDelPanel();
    void ingles();
    void espanol();
    void sinTraduccion();
    void leyendaPendiente_data();
    void leyendaPendiente();
    void glosarioDelReadme();
    void cadaCodigoDelDiario();
    void textosSegunElGlosario_data();
    void textosSegunElGlosario();
};

void TstIdiomas::cleanup()
{
    // Runs after a failed test too, so a check that returns early still leaves no windows and no
    // translation behind. The windows go first, so the language changes with none of them
    // standing.
    ventanas_destruir();
    QVERIFY(idioma_instalar(QString()));
}

// Only the two exact lower-case codes count as a valid option. Forms such as "EN" and "en-US" are
// refused here, although elegir() accepts the like from the list of preferred languages.
void TstIdiomas::valido_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("bueno");
    QTest::newRow("es") << "es" << true;
    QTest::newRow("en") << "en" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("fr") << "fr" << false;
    QTest::newRow("EN") << "EN" << false;
    QTest::newRow("en-US") << "en-US" << false;
    QTest::newRow("english") << "english" << false;
}

void TstIdiomas::valido()
{
    QFETCH(QString, valor);
    QFETCH(bool, bueno);
    QCOMPARE(idioma_valido(valor), bueno);
}

// The list is taken in order and entries the program does not speak are passed over: "fr",
// "fr-FR", "en", "en-US" gives "en". Case, region and the separator do not matter, so "EN-us" and
// "en_US" both give "en". An empty result means that nothing matched, and installing it leaves the
// program's own Spanish.
void TstIdiomas::elegir_data()
{
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QStringList>("preferidos");
    QTest::addColumn<QString>("elegido");
    QTest::newRow("C locale") << "" << QStringList{"C"} << "";
    QTest::newRow("none") << "" << QStringList{} << "";
    QTest::newRow("es_ES") << "" << QStringList{"es-ES", "es-Latn-ES", "es"} << "es";
    QTest::newRow("en_GB") << "" << QStringList{"en-GB", "en-Latn-GB", "en"} << "en";
    QTest::newRow("underscore") << "" << QStringList{"en_US"} << "en";
    QTest::newRow("case") << "" << QStringList{"EN-us"} << "en";
    QTest::newRow("fr then en") << "" << QStringList{"fr", "fr-FR", "en", "en-US"} << "en";
    QTest::newRow("ca then es") << "" << QStringList{"ca-ES", "es-ES"} << "es";
    QTest::newRow("de only") << "" << QStringList{"de-DE", "de"} << "";
    QTest::newRow("option wins") << "es" << QStringList{"en-US"} << "es";
    QTest::newRow("option en") << "en" << QStringList{"C"} << "en";
}

void TstIdiomas::elegir()
{
    QFETCH(QString, opcion);
    QFETCH(QStringList, preferidos);
    QFETCH(QString, elegido);
    QCOMPARE(idioma_elegir(opcion, preferidos), elegido);
}

// What the program does at start under the C locale with no option.
void TstIdiomas::localeC()
{
    // A precondition more than a result: under another system locale the choice below could come
    // out as "es" or "en", so the test stops here.
    QCOMPARE(QLocale::system().name(), QString("C"));
    const QString idioma = idioma_elegir(QString(), QLocale::system().uiLanguages());
    QCOMPARE(idioma, QString());
    QVERIFY(idioma_instalar(idioma));
    ventanas_crear();
    QCOMPARE(registro(), QStringList{"Inicio aplicación ziral 2.0"});
    QCOMPARE(texto(principal, "lb_Marcha"), QString("MARCHA"));
    QCOMPARE(td->windowTitle(), QString("Tarjeta de Adquisición de Datos"));
    // The title is the program's own Spanish, while the button's text belongs to Qt, which with no
    // translation installed says "OK".
    QCOMPARE(acercaDe(), qMakePair(QString("Acerca de ziral 2.0"), QString("OK")));
}

// The language the program starts in: under a locale it does not speak, the
// English its command line speaks.
void TstIdiomas::deArranque_data()
{
    // The rows differ from those of elegir_data() where nothing matches: "de-DE", "de" gives an
    // empty string there and "en" here. A match or an explicit option gives the same answer in
    // both.
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QStringList>("preferidos");
    QTest::addColumn<QString>("idioma");
    QTest::newRow("C locale") << "" << QStringList{"C"} << "en";
    QTest::newRow("none") << "" << QStringList{} << "en";
    QTest::newRow("de only") << "" << QStringList{"de-DE", "de"} << "en";
    QTest::newRow("en_GB") << "" << QStringList{"en-GB", "en"} << "en";
    QTest::newRow("es_ES") << "" << QStringList{"es-ES"} << "es";
    QTest::newRow("option en") << "en" << QStringList{"C"} << "en";
    QTest::newRow("option es") << "es" << QStringList{"en-US"} << "es";
}

void TstIdiomas::deArranque()
{
    QFETCH(QString, opcion);
    QFETCH(QStringList, preferidos);
    // QTEST compares with the data column of that name directly, which is why "idioma" is not
    // fetched above.
    QTEST(idioma_de_arranque(opcion, preferidos), "idioma");
}

// As main() starts under the C locale: the windows, Qt's own buttons and the
// command line all English.
void TstIdiomas::dialogosDeQtBajoLocaleC()
{
    QVERIFY(idioma_instalar(idioma_de_arranque(QString(), QLocale::system().uiLanguages())));
    ventanas_crear();
    QCOMPARE(registro(), QStringList{"ziral 2.0 application started"});
    QCOMPARE(texto(principal, "lb_Marcha"), QString("RUN"));
    QCOMPARE(acercaDe(), qMakePair(QString("About ziral 2.0"), QString("OK")));
}

// The panel's own lines in each language: a refused MARCHA, the status bar
// as the line runs, the end of a replay, a missing img/ folder.
void TstIdiomas::lineasDelPanel_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("rechazo");
    // One text per label, in the order of BarraEstado::kNombres. An empty string stands for a
    // label that has to be hidden.
    QTest::addColumn<QStringList>("barra");
    QTest::addColumn<QString>("resumen");
    QTest::addColumn<QString>("sin_img");
    QTest::newRow("es") << "es" << "MARCHA ignorado: PARO está pulsado"
                        << QStringList{"Simulación iniciada", "Modo MANU", "PARO suelto", "Línea en marcha",
                                       "Velocidad 1×, en pausa", "", "Modbus 127.0.0.1:1502, clientes: 1"}
                        << "Reproducción terminada: superadas 1, fallidas 1"
                        << "No hay carpeta img/ en %1: la máquina se dibuja sin sus imágenes";
    QTest::newRow("en") << "en" << "RUN ignored: HALT is engaged"
                        << QStringList{"Simulation started", "MANU mode", "HALT released", "Line running",
                                       "Speed 1×, paused", "", "Modbus 127.0.0.1:1502, clients: 1"}
                        << "Replay finished: 1 passed, 1 failed"
                        << "No img/ folder in %1: the machine is drawn without its pictures";
}

void TstIdiomas::lineasDelPanel()
{
    QFETCH(QString, idioma);
    QFETCH(QString, rechazo);
    QFETCH(QStringList, barra);
    QFETCH(QString, resumen);
    QFETCH(QString, sin_img);
    QVERIFY(idioma_instalar(idioma));
    ventanas_crear();
    ventanas_parar_timers();

    // Starting the simulation leaves PARO engaged, so this first press of MARCHA is the refused
    // one.
    ventanas_accion("actionIconStart");
    ventanas_pulsar(principal, "btMarcha");
    QCOMPARE(registro().last(), rechazo);

    // This press releases PARO, which the next press of MARCHA needs in order to be accepted.
    // Together with the mode change they give the second, third and fourth texts of the status
    // bar.
    ventanas_pulsar(principal, "btParo");
    ventanas_pulsar(principal, "btMarcha");
    ventanas_pulsar(principal, "btModo");
    // The function stands in for a running server and reports one client, hence "clientes: 1" in
    // the expected text.
    principal->vigilar_modbus(QStringLiteral("127.0.0.1:1502"), [] { return 1; });
    principal->tiempo().controltiempo_pausar(true);
    QCoreApplication::processEvents();
    QStringList vista;
    for (const char* nombre : BarraEstado::kNombres) {
        auto* l = principal->findChild<QLabel*>(QString::fromLatin1(nombre));
        // isVisible() is also false when a parent is hidden, so the main window itself has to be
        // on screen for these texts to be read.
        vista << (l->isVisible() ? l->text() : QString());
    }
    QCOMPARE(vista, barra);
    principal->tiempo().controltiempo_pausar(false);
    // The timers are stopped again once the pause is lifted, so that the replay below advances by
    // the scans asked for here and not by the clock.
    ventanas_parar_timers();

    QTemporaryDir carpeta;
    QFile f(carpeta.filePath(QStringLiteral("dos.esc")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Two expectations at the same moment, chosen so that one holds and one does not. Nothing in
    // the scenario presses MARCHA, so "marcha = ON" fails, which gives the summary "1 passed, 1
    // failed".
    f.write("at 0 start\nat 1 expect paro = ON\nat 1 expect marcha = ON\nend 2\n");
    // Closing writes the buffered text out to the file. Without it the replay could open an empty
    // scenario.
    f.close();
    QVERIFY(principal->tiempo().controltiempo_reproducir(f.fileName()));
    // A few scans more than the scenario needs, so that its end is reached and the summary is in
    // the log.
    ventanas_scan(25);  // scans 0 to 20
    QVERIFY2(registro().contains(resumen), qPrintable(registro().join(QLatin1Char('\n'))));

    CarpetaImgPrueba sin(false);
    QVERIFY(!principal->comprobar_imagenes());
    // The folder is read after the test object above is made, so the expected line names the
    // directory in force when the check ran.
    QCOMPARE(registro().last(), sin_img.arg(QDir::toNativeSeparators(QDir::currentPath())));
}

// As main() does with --lang en.
void TstIdiomas::ingles()
{
    QVERIFY(idioma_instalar(idioma_elegir(QStringLiteral("en"), QLocale::system().uiLanguages())));
    ventanas_crear();
    ventanas_parar_timers();

    QCOMPARE(principal->windowTitle(), QString("ziral 2.0"));
    QCOMPARE(texto(principal, "gb_Mensajes"), QString("Messages"));
    QCOMPARE(texto(principal, "gb_Supervisor"), QString("Supervision"));
    QCOMPARE(texto(principal, "gbControl"), QString("Control"));
    QCOMPARE(texto(principal, "lb_Marcha"), QString("RUN"));
    QCOMPARE(texto(principal, "lb_Paro"), QString("HALT"));
    QCOMPARE(texto(principal, "lb_Paro_2"), QString("AUTO    MANU"));
    QCOMPARE(texto(principal, "label"), QString("TILE SORTING AND STACKING MACHINE (RIDAV VA05)"));
    QCOMPARE(texto(principal, "label_2"), QString("stacker 1"));
    QCOMPARE(texto(principal, "label_9"), QString("tiles"));
    QCOMPARE(texto(principal, "label_1"), QString("FIRST"));
    QCOMPARE(texto(principal, "label_8"), QString("DISCARD"));
    QCOMPARE(ayuda("actionIconStart"), QString("Start"));
    QCOMPARE(ayuda("actionIconSalir"), QString("Quit"));
    QCOMPARE(ayuda("actionIconConfig"), QString("Settings"));
    QCOMPARE(ayuda("actionIconTarjetaAdquisionDatos"), QString("Data acquisition card"));
    QCOMPARE(principal->findChild<QAction*>("actionPausa")->text(), QString("Pause"));
    QCOMPARE(principal->findChild<QAction*>("actionGrabar")->text(), QString("Record"));
    QCOMPARE(ventanas_elementos().txt_calidad->toPlainText(), QString("Tile quality: ..."));
    // The store's names and the motor captions are the program's vocabulary.
    QCOMPARE(ventanas_elementos().txt_motor11->toPlainText(), QString("M11_ON!"));
    rotulosCaben(principal);

    QCOMPARE(td->windowTitle(), QString("Data Acquisition Card"));
    QCOMPARE(texto(td, "lbP03"), QString("P.0.3 \"fc3\""));
    QWidget* fc3 = td->findChild<QWidget*>(QStringLiteral("pbP03"));
    // A wired line is announced as signal, kind and state. P2.0 further down has no signal, so its
    // name is the line number and "not wired".
    QCOMPARE(fc3->accessibleName(), QString("fc3, limit switch, OFF"));
    QCOMPARE(fc3->accessibleDescription(),
             QString("Card line P0.3: tile in front of stacker 3. The Space key toggles it"));
    QCOMPARE(td->findChild<QWidget*>(QStringLiteral("pbP20"))->accessibleName(),
             QString("P2.0, not wired"));

    QCOMPARE(config->windowTitle(), QString("Settings"));
    QCOMPARE(texto(config, "pBAceptar"), QString("OK"));
    QCOMPARE(texto(config, "gBHab"), QString("Options"));
    QCOMPARE(texto(config, "groupBox"), QString("Data Acquisition Card"));
    QCOMPARE(texto(config, "cBSimulador"), QString("Data acquisition card simulator"));
    QCOMPARE(texto(config, "cBEtiquetas"), QString("Show machine labels"));
    rotulosCaben(config);

    // The log, line by line as the operator runs the line.
    ventanas_arrancar_linea();
    // The line starts in AUTO, so two presses go to MANUAL and back, and leave one log line each.
    ventanas_pulsar(principal, "btModo");
    ventanas_pulsar(principal, "btModo");
    ventanas_pulsar(principal, "btParo");
    ventanas_accion("actionIconStop");
    // The whole log is compared, so an extra, missing or reordered line fails as well. The second
    // and third lines come from ventanas_arrancar_linea(), the others after them from one press or
    // action each.
    QCOMPARE(registro(), (QStringList{"ziral 2.0 application started", "START! process simulation...",
                                      "Process RUNNING!", "Process operating mode: MANUAL",
                                      "Process operating mode: AUTO", "Process HALTED!",
                                      "process simulation... STOP!"}));
    QWidget* marcha = principal->findChild<QWidget*>(QStringLiteral("btMarcha"));
    ventanas_scan();
    QCOMPARE(marcha->accessibleName(), QString("RUN, ON"));
    QCOMPARE(marcha->toolTip(), QString("RUN (F7)"));

    QCOMPARE(acercaDe(), qMakePair(QString("About ziral 2.0"), QString("OK")));
}

// Spanish chosen: the program's texts as written, Qt's own in Spanish.
void TstIdiomas::espanol()
{
    const QString qt = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The "Aceptar" of the About box is Qt's text and comes from this file. Without it the button
    // would still say "OK", so the test is skipped, not failed.
    if (!QFile::exists(qt + QStringLiteral("/qtbase_es.qm")))
        QSKIP("Qt's Spanish translation (qt6-translations-l10n) is not installed");
    QVERIFY(idioma_instalar(QStringLiteral("es")));
    ventanas_crear();
    QCOMPARE(registro(), QStringList{"Inicio aplicación ziral 2.0"});
    QCOMPARE(texto(principal, "label_2"), QString("apilador 1"));
    QCOMPARE(texto(config, "pBAceptar"), QString("Aceptar"));
    QCOMPARE(acercaDe(), qMakePair(QString("Acerca de ziral 2.0"), QString("Aceptar")));
}

// English and then none: the texts of windows made after are Spanish again.
void TstIdiomas::sinTraduccion()
{
    // Installing a language and then none shows that the second call takes the first translation
    // away, and does not merely add nothing to it.
    QVERIFY(idioma_instalar(QStringLiteral("en")));
    QVERIFY(idioma_instalar(QString()));
    ventanas_crear();
    QCOMPARE(registro(), QStringList{"Inicio aplicación ziral 2.0"});
    QCOMPARE(td->windowTitle(), QString("Tarjeta de Adquisición de Datos"));
    QCOMPARE(ayuda("actionIconSalir"), QString("Salir"));
    QCOMPARE(acercaDe(), qMakePair(QString("Acerca de ziral 2.0"), QString("OK")));
}

// The quality caption goes back to pending in the program's language, by
// whichever way the view comes back to rest: Stop, and the cold start of a
// recording or a replay.
void TstIdiomas::leyendaPendiente_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("paso");
    QTest::addColumn<QString>("pendiente");
    // Three ways back to rest in two languages make six rows, named "es stop", "en replay" and so
    // on.
    for (const char* paso : {"stop", "record", "replay"}) {
        QTest::addRow("es %s", paso) << "es" << paso << "Calidad azulejo: ...";
        QTest::addRow("en %s", paso) << "en" << paso << "Tile quality: ...";
    }
}

void TstIdiomas::leyendaPendiente()
{
    QFETCH(QString, idioma);
    QFETCH(QString, paso);
    QFETCH(QString, pendiente);
    QVERIFY(idioma_instalar(idioma));
    ventanas_crear();
    ventanas_parar_timers();
    ventanas_arrancar_linea();
    // A tile at the inspection point: the caption shows its grade.
    datos_almacenar_sensor_calidad(SENSOR_ON);
    ventanas_scan();
    datos_almacenar_sensor_calidad(SENSOR_OFF);
    // The same item is read again at the end, so it has to outlive the stop, the recording or the
    // replay: those may change its text but not replace it.
    const QGraphicsTextItem* leyenda = ventanas_elementos().txt_calidad;
    // Without this check the last comparison would also pass if the caption had never left its
    // pending text.
    QVERIFY(leyenda->toPlainText() != pendiente);
    // Dropping the three dots leaves the fixed part: "Tile quality: ..." has 17 characters, and
    // the first 14, "Tile quality: ", must open the graded caption too.
    QVERIFY(leyenda->toPlainText().startsWith(pendiente.left(pendiente.size() - 3)));

    QTemporaryDir carpeta;
    const QString escenario = carpeta.filePath(QStringLiteral("uno.esc"));
    if (paso == QLatin1String("stop")) {
        ventanas_accion("actionIconStop");
    } else if (paso == QLatin1String("record")) {
        QVERIFY(principal->tiempo().controltiempo_grabar());
    } else {
        QFile f(escenario);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("at 0 start\nat 1 expect marcha = OFF\n");
        f.close();
        // No scan follows, so the caption has to be pending as soon as the replay has started.
        QVERIFY(principal->tiempo().controltiempo_reproducir(escenario));
    }
    QCOMPARE(leyenda->toPlainText(), pendiente);
}

namespace {

// The README's glossary: its rows' first two cells, in order.
QList<QPair<QString, QString>> glosario_del_readme()
{
    // ZIRAL_FUENTES has to be a string literal, since it is joined to the file name by the
    // preprocessor's adjacent literals. If the file cannot be opened the list comes back empty,
    // and the caller's count of rows fails.
    QFile f(QStringLiteral(ZIRAL_FUENTES "/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QList<QPair<QString, QString>> filas;
    bool dentro = false;
    for (const QString& l : lineas) {
        if (l.startsWith(QLatin1String("### Glossary"))) {
            dentro = true;
            // The heading itself begins with #, so it must be left here, before the test below
            // takes such a line for the end of the section.
            continue;
        }
        if (dentro && l.startsWith(QLatin1Char('#')))
            break;
        // The header row is recognised by its first word. The separator row is passed over only
        // because it has no space after its first bar: written as "| ---" it would be counted as a
        // term.
        if (!dentro || !l.startsWith(QLatin1String("| ")) || l.startsWith(QLatin1String("| Spanish")))
            continue;
        // The bar that opens the row makes cell 0 empty: "| a | b |" splits into "", " a ", " b ",
        // "". The Spanish term is therefore cell 1 and the English one cell 2, and value() gives
        // an empty string if a cell is missing.
        const QStringList celdas = l.split(QLatin1Char('|'));
        filas << qMakePair(celdas.value(1).trimmed(), celdas.value(2).trimmed());
    }
    return filas;
}

// Every text a person can read in those windows: titles, labels,
// buttons, group boxes, actions, tooltips and accessible names, headers,
// the log's and the status bar's lines.
QStringList textos_visibles(const QList<QWidget*>& ventanas)
{
    QStringList t;
    const auto widget = [&t](QWidget* w) {
        t << w->windowTitle() << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto* l = qobject_cast<QLabel*>(w))
            t << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            t << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            t << g->title();
        if (auto* e = qobject_cast<QTextEdit*>(w))
            t << e->toPlainText().split(QLatin1Char('\n'));
        // Headers and top-level rows are read, with each cell's tooltip. Rows nested under another
        // row are not, so a tree that gains children needs more here.
        if (auto* a = qobject_cast<QTreeWidget*>(w)) {
            for (int c = 0; c < a->columnCount(); ++c)
                t << a->headerItem()->text(c);
            for (int r = 0; r < a->topLevelItemCount(); ++r)
                for (int c = 0; c < a->columnCount(); ++c)
                    t << a->topLevelItem(r)->text(c) << a->topLevelItem(r)->toolTip(c);
        }
        for (QAction* a : w->actions())
            t << a->text() << a->toolTip();
    };
    for (QWidget* ventana : ventanas) {
        widget(ventana);
        for (QWidget* w : ventana->findChildren<QWidget*>())
            widget(w);
    }
    t.removeAll(QString());
    // The alarm list is a descendant of the main window and is also passed in by itself, so its
    // texts are collected twice. With empties and repeats gone, the size of the list counts
    // distinct texts.
    t.removeDuplicates();
    return t;
}

} // namespace

// Every kind and source the journal writes has its word: none reaches a
// Spanish reader as the journal's code.
void TstIdiomas::cadaCodigoDelDiario()
{
    QVERIFY(idioma_instalar(QString()));
    for (int i = 0; i < DIARIO_NUM_TIPOS; ++i) {
        // Just the field under test is filled in. Column 1 of glosario_evento() is the event's
        // kind and column 3, used below, its source; a code that comes back unchanged has no word
        // of its own.
        informe_evento e;
        e.tipo = diario_nombre_tipo(diario_tipo(i));
        if (e.tipo != "selector")  // the same word in Spanish
            QVERIFY2(glosario_evento(e, 1) != QString::fromStdString(e.tipo), e.tipo.c_str());
    }
    for (int i = 0; i < DIARIO_NUM_ORIGENES; ++i) {
        informe_evento e;
        e.origen = diario_nombre_origen(diario_origen_tipo(i));
        QVERIFY2(glosario_evento(e, 3) != QString::fromStdString(e.origen), e.origen.c_str());
    }
}

// The README's glossary is the program's, row by row, and each term reads as
// its column says in each language.
void TstIdiomas::glosarioDelReadme()
{
    const QList<QPair<QString, QString>> filas = glosario_del_readme();
    // Checked before the loops because they index filas by term number: with fewer rows than
    // terms, the test ends here and does not read past the end.
    QCOMPARE(filas.size(), int(GLOSARIO_NUM_TERMINOS));
    for (int i = 0; i < GLOSARIO_NUM_TERMINOS; ++i) {
        const glosario_entrada& e = glosario_entrada_de(glosario_termino(i));
        QCOMPARE(filas[i], qMakePair(QString::fromUtf8(e.es), QString::fromUtf8(e.en)));
    }
    for (const QString idioma : {"es", "en"}) {
        QVERIFY(idioma_instalar(idioma));
        for (int i = 0; i < GLOSARIO_NUM_TERMINOS; ++i)
            QCOMPARE(glosario(glosario_termino(i)), idioma == "es" ? filas[i].first : filas[i].second);
    }
}

// Every text the windows show, with the line run, refused, stopped and
// switched, an alarm standing and its list open: in each language none
// holds the other's glossary word where the two differ (whole words), nor
// in Spanish a word the glossary replaced (archivar, baldosas).
void TstIdiomas::textosSegunElGlosario_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::newRow("Spanish") << "es";
    QTest::newRow("English") << "en";
}

void TstIdiomas::textosSegunElGlosario()
{
    QFETCH(QString, idioma);
    QVERIFY(idioma_instalar(idioma));
    ventanas_crear();
    ventanas_parar_timers();
    // A failed check returns before the reset at the end of this function, so each row also begins
    // with one.
    alarmas_reiniciar();
    ventanas_accion("actionIconStart");
    ventanas_pulsar(principal, "btMarcha");  // refused: PARO is engaged
    ventanas_pulsar(principal, "btParo");
    ventanas_pulsar(principal, "btMarcha");
    // PARO is pressed again with the line running, so the windows are read with it engaged. The
    // check for "PARO pulsado" or "HALT engaged" further down depends on that.
    ventanas_pulsar(principal, "btParo");
    ventanas_pulsar(principal, "btModo");
    ventanas_accion("actionIconTarjetaAdquisionDatos");
    // A stacker stalled, acknowledged, and the list open.
    const int a = alarmas_buscar("APL3.E33");
    // The alarm is brought about by hand: the step its definition names is marked directly, the
    // sensor is held OFF, and the scans run to one more than the definition's limit. Taking step
    // and limit from the definition keeps the test right if the limit is changed.
    const alarma_definicion& d = alarmas_definicion(a);
    *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_MARCADA;
    datos_almacenar_fc13(FC13_OFF);
    ventanas_scan(d.limite + 1);
    QVERIFY(alarmas_activa(a));
    principal->findChild<AlarmasVentana*>()->abrir_lista();
    QVERIFY(principal->findChild<DialogoAlarmas*>());
    // The pointer was checked on the line before. This macro keeps handling events until the
    // dialog shows or its time runs out, since a window may appear only after the event loop has
    // run.
    QTRY_VERIFY(principal->findChild<DialogoAlarmas*>()->isVisible());
    // With the timers stopped, the status bar is brought up to date by hand before its texts are
    // collected.
    principal->actualizar_barra();

    QStringList ajenas;
    for (int i = 0; i < GLOSARIO_NUM_TERMINOS; ++i) {
        const glosario_entrada& e = glosario_entrada_de(glosario_termino(i));
        // Terms spelt alike in both languages are left out, otherwise a correct text would be
        // reported as foreign.
        if (QString::fromUtf8(e.es) != QString::fromUtf8(e.en))
            ajenas << QString::fromUtf8(idioma == "es" ? e.en : e.es);
    }
    if (idioma == "es")
        ajenas << "archivar" << "Archivar" << "archivada" << "baldosas" << "Baldosas";
    const QStringList textos = textos_visibles({principal, td, principal->findChild<DialogoAlarmas*>()});
    // Guards against an empty success: if the collector found next to nothing, no foreign word
    // could turn up either. The next check makes sure that a known text is among those read.
    QVERIFY(textos.size() > 100);
    QVERIFY2(textos.contains(idioma == "es" ? "PARO pulsado" : "HALT engaged"), qPrintable(textos.join(" / ")));
    QStringList malos;
    for (const QString& t : textos)
        for (const QString& palabra : ajenas)
            if (t.contains(QRegularExpression("(^|\\W)" + QRegularExpression::escape(palabra) + "($|\\W)",
                                              QRegularExpression::UseUnicodePropertiesOption)))
                malos << palabra + " in «" + t + "»";
    // The offending texts are gathered first and reported together, so one run shows the whole
    // list.
    QVERIFY2(malos.isEmpty(), qPrintable(malos.join('\n')));
    alarmas_reiniciar();
}

// Builds a main() with a QApplication, which the windows need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstIdiomas)
#include "tst_idiomas.moc"
