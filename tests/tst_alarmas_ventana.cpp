#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include "alarmas.h"
#include "alarmas_ventana.h"
#include "contadores.h"
#include "datos.h"
#include "diagramas.h"
#include "diario.h"
#include "diario_ventanas.h"
#include "escaneo.h"
#include "filas_sqlite.h"
#include "hijo.h"
#include "idioma.h"
#include "mainwindow.h"
#include "turnos.h"
#include "turnos_ajustes.h"
#include "ventanas.h"

#include <sys/stat.h>

// The alarms in the main window as the operator meets them: the banner in
// the status bar and the list it opens, in both languages, the acts by key,
// the banner's colour by priority, and the limits read from the settings.
// Stages are marked by hand after the windows' fresh start: with M1's
// register at 0 no chart evolves, so a stacker marked in its travel down
// with its lower limit switch OFF stays there scan after scan.

namespace {

int alarma(const char* nombre)
{
    const int a = alarmas_buscar(nombre);
    if (a < 0)
        qFatal("no alarm %s", nombre);
    return a;
}

// The stage of that alarm marked, and its limit run through by the window's
// own scans; DIARIO is reported by the journal instead.
void provocar(int a)
{
    const alarma_definicion& d = alarmas_definicion(a);
    if (d.tipo == ALARMA_ETAPA)
        *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_MARCADA;
    else
        alarmas_senalar(a, true);
}

void escanear_hasta_alarma(int a)
{
    const alarma_definicion& d = alarmas_definicion(a);
    const int escaneos = (d.tipo == ALARMA_ETAPA ? d.limite : d.retardo_on) + 1;
    ventanas_scan(escaneos);
    QVERIFY2(alarmas_activa(a), d.nombre.c_str());
}

QPushButton* banner() { return principal->findChild<QPushButton*>(QStringLiteral("bannerAlarmas")); }

DialogoAlarmas* abrir_lista()
{
    QTest::keyClick(principal, Qt::Key_F12);
    auto* lista = principal->findChild<DialogoAlarmas*>(QStringLiteral("dialogoAlarmas"));
    // The offscreen platform leaves the window that opened it active.
    if (lista)
        QApplication::setActiveWindow(lista);
    if (lista && !QTest::qWaitForWindowActive(lista))
        return nullptr;
    return lista;
}

QStringList columna(QTreeWidget* arbol, int c)
{
    QStringList textos;
    for (int i = 0; i < arbol->topLevelItemCount(); ++i)
        textos << arbol->topLevelItem(i)->text(c);
    return textos;
}

// The windows made afresh in that language ("es", "en"), active, with no
// alarm and the stackers' lower limit switches OFF.
bool en_idioma(const QString& idioma)
{
    ventanas_destruir();
    if (!idioma_instalar(idioma == "es" ? QString() : idioma))
        return false;
    ventanas_crear();
    ventanas_parar_timers();
    alarmas_reiniciar();
    datos_almacenar_fc13(FC13_OFF);
    QApplication::setActiveWindow(principal);
    return QTest::qWaitForWindowActive(principal);
}

// Rows written into a journal's file as an earlier run of the program left
// them: kind alarm, this long ago, with that text.
bool anotar_antes(const QString& fichero, const QList<QPair<long long, QString>>& filas)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(fichero.toLocal8Bit().constData(), &db) == SQLITE_OK;
    const long long ahora = QDateTime::currentMSecsSinceEpoch();
    for (const auto& f : filas) {
        const QByteArray sql = QStringLiteral("INSERT INTO events(utc_ms, offset_min, kind, source, text) "
                                              "VALUES(%1, 0, 'alarm', 'program', '%2')")
                                   .arg(ahora - f.first)
                                   .arg(f.second)
                                   .toUtf8();
        ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

QString registro()
{
    return principal->findChild<QTextEdit*>(QStringLiteral("txtEditMensajes"))->toPlainText();
}

} // namespace

class TstAlarmasVentana : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void banner_y_lista_data();
    void banner_y_lista();
    void textos_en_los_dos_idiomas_data();
    void textos_en_los_dos_idiomas();
    void reconocer_por_tecla_data();
    void reconocer_por_tecla();
    void archivar();
    void color_por_prioridad_data();
    void color_por_prioridad();
    void sin_cambios_el_banner_no_se_toca();
    void limites_de_los_ajustes_data();
    void limites_de_los_ajustes();
    void cambios_en_el_diario();
    void dos_cambios_entre_dos_vistazos();
    void diario_que_no_se_escribe();
    void diario_en_carpeta_de_solo_lectura();
    void historia_del_diario();
    void banner_en_el_orden_del_tabulador();
    void archivar_hasta_el_fin_del_turno();
    void banner_en_su_sitio_data();
    void banner_en_su_sitio();
};

void TstAlarmasVentana::init()
{
    QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).clear();
    ventanas_crear();
    ventanas_parar_timers();
    alarmas_reiniciar();
    datos_almacenar_fc13(FC13_OFF);
    datos_almacenar_fc14(FC14_OFF);
    QApplication::setActiveWindow(principal);
    QVERIFY(QTest::qWaitForWindowActive(principal));
}

void TstAlarmasVentana::cleanup()
{
    diario_cerrar();
    ventanas_destruir();
    alarmas_reiniciar();
    alarmas_limites_por_omision();
    QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).clear();
    QVERIFY(idioma_instalar(QString()));
    turnos_ajustes_iniciar(QString());
    escaneo_usar_calendario();
}

void TstAlarmasVentana::banner_y_lista_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QStringList>("alarmas");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QStringList>("nombres");  // the list's rows, in order
    QTest::addColumn<QString>("estado");       // the first row's state
    QTest::addColumn<QString>("prioridad");    // and its priority

    const QString e33 = "APL3.E33: APL3 has been in E33 for 15.0 s, waiting for fc13 = FC13_ON (now FC13_OFF)";
    const QString e33_es = "APL3.E33: APL3 lleva 15,0 s en E33, esperando fc13 = FC13_ON (ahora FC13_OFF)";
    QTest::newRow("one, Spanish") << "es" << QStringList{"APL3.E33"} << e33_es << QStringList{"APL3.E33"}
                                  << "activa sin reconocer" << "alta";
    QTest::newRow("one, English") << "en" << QStringList{"APL3.E33"} << e33 << QStringList{"APL3.E33"}
                                  << "active, unacknowledged" << "high";
    // The journal's alarm first, then the higher stacker's: the banner and
    // the list put the high one first all the same.
    QTest::newRow("two, Spanish") << "es" << QStringList{"DIARIO", "APL3.E33"} << e33_es + " (y 1 más)"
                                  << QStringList{"APL3.E33", "DIARIO"} << "activa sin reconocer" << "alta";
    QTest::newRow("two, English") << "en" << QStringList{"DIARIO", "APL3.E33"} << e33 + " (and 1 more)"
                                  << QStringList{"APL3.E33", "DIARIO"} << "active, unacknowledged" << "high";
}

void TstAlarmasVentana::banner_y_lista()
{
    QFETCH(QString, idioma);
    QFETCH(QStringList, alarmas);
    QFETCH(QString, banner);
    QFETCH(QStringList, nombres);
    QFETCH(QString, estado);
    QFETCH(QString, prioridad);

    QVERIFY(en_idioma(idioma));

    const QString nada = ::banner()->text();
    QCOMPARE(nada, idioma == "es" ? "Sin alarmas por reconocer" : "No alarms to acknowledge");
    for (const QString& a : alarmas) {
        provocar(alarma(a.toLatin1().constData()));
        escanear_hasta_alarma(alarma(a.toLatin1().constData()));
    }
    // The limit's own scan raised it; the stacker's time in the text is the
    // one at that scan.
    QCOMPARE(::banner()->text(), banner);
    QVERIFY(::banner()->accessibleName().endsWith(banner));

    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    QCOMPARE(lista->windowTitle(), idioma == "es" ? "Alarmas" : "Alarms");
    QCOMPARE(columna(lista->activas(), 0), nombres);
    QCOMPARE(lista->activas()->topLevelItem(0)->text(1), prioridad);
    QCOMPARE(lista->activas()->topLevelItem(0)->text(2), estado);
    QVERIFY(!lista->activas()->topLevelItem(0)->text(3).isEmpty());
    // The history: each alarm from normal to active, newest first.
    std::reverse(alarmas.begin(), alarmas.end());
    QCOMPARE(columna(lista->historia(), 1), alarmas);
    QCOMPARE(columna(lista->historia(), 3), QStringList(alarmas.size(), estado));
}

void TstAlarmasVentana::textos_en_los_dos_idiomas_data()
{
    // The language, the alarm, whether its stage is left again before the
    // list is opened, and the text in the list (in English, alarmas_texto's).
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("dejada");
    QTest::addColumn<QString>("texto");
    const struct {
        const char* nombre;
        bool dejada;
        const char* es;
        const char* en;
    } filas[] = {
        {"APL3.E33", false, "APL3 lleva 15,0 s en E33, esperando fc13 = FC13_ON (ahora FC13_OFF)",
         "APL3 has been in E33 for 15.0 s, waiting for fc13 = FC13_ON (now FC13_OFF)"},
        {"APL3.E33", true, "APL3 en E33 más de 15,0 s", "APL3 in E33 for longer than 15.0 s"},
        {"DESCARTES", false, "7 de las últimas 20 baldosas descartadas (35 %), el límite es 30 % de 20",
         "7 of the last 20 tiles discarded (35 %), the limit is 30 % of 20"},
        {"TARJETA", false, "no se puede leer el puerto 0 de la tarjeta DAQ", "the DAQ card's port 0 cannot be read"},
        {"DIARIO", false, "no se puede escribir el diario", "the journal cannot be written"},
    };
    for (const auto& f : filas) {
        const QString fila = QString(f.nombre) + (f.dejada ? ", stage left" : "");
        QTest::newRow(qPrintable(fila + ", Spanish")) << "es" << f.nombre << f.dejada << f.es;
        QTest::newRow(qPrintable(fila + ", English")) << "en" << f.nombre << f.dejada << f.en;
    }
}

void TstAlarmasVentana::textos_en_los_dos_idiomas()
{
    QFETCH(QString, idioma);
    QFETCH(QString, nombre);
    QFETCH(bool, dejada);
    QFETCH(QString, texto);

    QVERIFY(en_idioma(idioma));
    const int a = alarma(nombre.toLatin1().constData());
    const alarma_definicion& d = alarmas_definicion(a);
    if (d.tipo == ALARMA_DESCARTES) {
        // 7 of 20 tiles discarded, all at once.
        contadores_tomas t;
        t.num_DESCARTE = 7;
        t.num_APL1 = 13;
        contadores_restaurar(t);
        ventanas_scan(1);
        QVERIFY(alarmas_activa(a));
    } else {
        provocar(a);
        escanear_hasta_alarma(a);
    }
    if (dejada) {
        *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_NO_MARCADA;
        ventanas_scan(1);
        QCOMPARE(alarmas_estado(a), ALARMA_VUELTA_SIN_RECONOCER);
    }
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    QCOMPARE(columna(lista->activas(), 0), QStringList{nombre});
    QCOMPARE(lista->activas()->topLevelItem(0)->text(4), texto);
    QCOMPARE(::banner()->text(), nombre + ": " + texto);
    if (idioma == "en")
        QCOMPARE(texto, QString::fromStdString(alarmas_texto(a)));
}

void TstAlarmasVentana::reconocer_por_tecla_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QStringList>("reconocidas");
    QTest::addColumn<QString>("banner");  // after

    QTest::newRow("the chosen one, Ctrl+K")
        << int(Qt::Key_K) << int(Qt::ControlModifier) << QStringList{"APL3.E33"}
        << "APL4.E43: APL4 lleva 15,0 s en E43, esperando fc14 = FC14_ON (ahora FC14_OFF)";
    QTest::newRow("all, Ctrl+Shift+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                       << QStringList{"APL3.E33", "APL4.E43"} << "Sin alarmas por reconocer";
}

void TstAlarmasVentana::reconocer_por_tecla()
{
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QStringList, reconocidas);
    QFETCH(QString, banner);

    for (const char* a : {"APL3.E33", "APL4.E43"})
        provocar(alarma(a));
    escanear_hasta_alarma(alarma("APL4.E43"));
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    lista->elegir(alarma("APL3.E33"));
    QTest::keyClick(lista, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));

    for (const char* a : {"APL3.E33", "APL4.E43"})
        QCOMPARE(alarmas_estado(alarma(a)), reconocidas.contains(a) ? ALARMA_ACTIVA_RECONOCIDA
                                                                     : ALARMA_ACTIVA_SIN_RECONOCER);
    QCOMPARE(::banner()->text(), banner);
    // Who acknowledged is the operator's login name, in the history and the
    // list at once.
    const QStringList quien = columna(lista->historia(), 4);
    QCOMPARE(quien.mid(0, reconocidas.size()), QStringList(reconocidas.size(), alarmas_operador()));
    QCOMPARE(quien.mid(reconocidas.size()), QStringList(2, QString()));
    QCOMPARE(columna(lista->historia(), 3).first(), "activa reconocida");
    QVERIFY(!alarmas_operador().isEmpty());
}

void TstAlarmasVentana::archivar()
{
    const int a = alarma("APL3.E33");
    provocar(a);
    escanear_hasta_alarma(a);
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    auto* minutos = lista->findChild<QSpinBox*>(QStringLiteral("minutosArchivo"));
    QVERIFY(minutos);
    minutos->setValue(2);
    QTest::keyClick(lista, Qt::Key_J, Qt::ControlModifier);

    QCOMPARE(alarmas_estado(a), ALARMA_ARCHIVADA);
    QCOMPARE(banner()->text(), "Sin alarmas por reconocer");
    QCOMPARE(lista->activas()->topLevelItem(0)->text(2), "archivada");
    QCOMPARE(columna(lista->historia(), 4).first(), alarmas_operador());

    // Two minutes of scans, less one: still shelved; then back, still raised.
    ventanas_scan(2 * 600 - 1);
    QCOMPARE(alarmas_estado(a), ALARMA_ARCHIVADA);
    ventanas_scan(1);
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_SIN_RECONOCER);
    QVERIFY(banner()->text().startsWith("APL3.E33: "));
}

void TstAlarmasVentana::color_por_prioridad_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QColor>("color");
    QTest::newRow("high: red") << "APL3.E33" << QColor(0xd0, 0x10, 0x10);
    QTest::newRow("medium: orange") << "M2.E101" << QColor(0xff, 0x8c, 0x00);
    QTest::newRow("low: yellow") << "DIARIO" << QColor(0xff, 0xe0, 0x20);
}

void TstAlarmasVentana::color_por_prioridad()
{
    QFETCH(QString, nombre);
    QFETCH(QColor, color);
    const int a = alarma(nombre.toLatin1().constData());
    const QImage antes = banner()->grab().toImage();
    QVERIFY(antes.pixelColor(2, antes.height() / 2) != color);

    provocar(a);
    escanear_hasta_alarma(a);
    const QImage imagen = banner()->grab().toImage();
    QCOMPARE(imagen.pixelColor(2, imagen.height() / 2), color);

    // Acknowledged, the banner goes back to the bar's own colours.
    alarmas_reconocer(a, "test");
    ventanas_scan(1);
    const QImage despues = banner()->grab().toImage();
    QCOMPARE(despues.pixelColor(2, despues.height() / 2), antes.pixelColor(2, antes.height() / 2));
}

// Scans with no change of state leave the banner's text as it was set, so
// that an idle machine rebuilds nothing: its stacker's time, which grows at
// every scan, stays the time at which the alarm was raised.
void TstAlarmasVentana::sin_cambios_el_banner_no_se_toca()
{
    const int a = alarma("APL3.E33");
    provocar(a);
    escanear_hasta_alarma(a);
    const QString texto = banner()->text();
    const unsigned cambios = alarmas_cambios();
    ventanas_scan(50);
    QCOMPARE(alarmas_cambios(), cambios);
    QCOMPARE(banner()->text(), texto);
    QVERIFY(alarmas_texto_ventana(a) != texto.mid(10));
}

void TstAlarmasVentana::limites_de_los_ajustes_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("limite");   // the alarm's limit after start-up
    QTest::addColumn<int>("on");       // and its on-delay
    QTest::addColumn<QString>("error");  // the log's line; "" none

    QTest::newRow("a stage's limit") << "alarmas/APL3.E33/limite_s" << "7.5" << "APL3.E33" << 75 << 0 << "";
    QTest::newRow("the discard rate") << "alarmas/DESCARTES/limite_pct" << "45" << "DESCARTES" << 45 << 0 << "";
    QTest::newRow("the card's on-delay") << "alarmas/TARJETA/retardo_on_s" << "1.2" << "TARJETA" << 0 << 12 << "";
    QTest::newRow("not a number") << "alarmas/APL3.E33/limite_s" << "mucho" << "APL3.E33" << 150 << 0
                                  << "alarmas/APL3.E33/limite_s: «mucho» no es un número válido";
    QTest::newRow("refused by the core") << "alarmas/DESCARTES/limite_pct" << "100" << "DESCARTES" << 30 << 0
                                         << "alarmas/DESCARTES/limite_pct: el valor 100 no se admite";
    QTest::newRow("no such alarm") << "alarmas/APL9.E93/limite_s" << "3" << "APL3.E33" << 150 << 0
                                   << "alarmas/APL9.E93/: no hay ninguna alarma con ese nombre";
    QTest::newRow("a limit it has not") << "alarmas/TARJETA/limite_s" << "3" << "TARJETA" << 0 << 5
                                        << "alarmas/TARJETA/limite_s: esta alarma no tiene ese límite";
    QTest::newRow("no such key") << "alarmas/APL3.E33/limit" << "3" << "APL3.E33" << 150 << 0
                                 << "alarmas/APL3.E33/limit: clave desconocida";
}

void TstAlarmasVentana::limites_de_los_ajustes()
{
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(QString, nombre);
    QFETCH(int, limite);
    QFETCH(int, on);
    QFETCH(QString, error);

    ventanas_destruir();
    {
        QSettings ajustes(QStringLiteral("ziral"), QStringLiteral("ziral"));
        ajustes.setValue(clave, valor);
    }
    ventanas_crear();
    const alarma_definicion& d = alarmas_definicion(alarma(nombre.toLatin1().constData()));
    QCOMPARE(d.limite, limite);
    QCOMPARE(d.retardo_on, on);
    // Each refused key is one line of the log, naming the settings file.
    const QString fichero = QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).fileName();
    if (error.isEmpty())
        QVERIFY2(!registro().contains("alarmas/"), qPrintable(registro()));
    else
        QVERIFY2(registro().split('\n').contains(fichero + ": " + error), qPrintable(registro()));
}

// Every change of state of a scripted sequence is one row of the journal,
// in order: raised, returned and a shelving run out from the program; the
// operator's acknowledgement and shelving from the operator panel, with the
// operator's login name.
void TstAlarmasVentana::cambios_en_el_diario()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    QCOMPARE(QString::fromStdString(diario_abrir(fichero.toStdString())), std::string().c_str());
    const int a = alarma("APL3.E33");
    const alarma_definicion& d = alarmas_definicion(a);
    provocar(a);
    escanear_hasta_alarma(a);
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    lista->elegir(a);
    QTest::keyClick(lista, Qt::Key_K, Qt::ControlModifier);
    *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_NO_MARCADA;
    ventanas_scan(1);
    QCOMPARE(alarmas_estado(a), ALARMA_NORMAL);
    provocar(a);
    escanear_hasta_alarma(a);
    lista->findChild<QSpinBox*>(QStringLiteral("minutosArchivo"))->setValue(1);
    lista->elegir(a);
    QTest::keyClick(lista, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(alarmas_estado(a), ALARMA_ARCHIVADA);
    ventanas_scan(600);
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_SIN_RECONOCER);
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());

    const QString quien = alarmas_operador();
    const QString espera = "APL3 has been in E33 for %1 s, waiting for fc13 = FC13_ON (now FC13_OFF)";
    QCOMPARE(filas(fichero, "SELECT source, source_line, outcome, text FROM events WHERE kind = 'alarm' ORDER BY id"),
             (QStringList{
                 "program|-|-|APL3.E33 normal -> active, unacked: " + espera.arg("15.0"),
                 "operator_panel|-|-|APL3.E33 active, unacked -> active, acked by " + quien + ": " + espera.arg("15.0"),
                 "program|-|-|APL3.E33 active, acked -> normal: APL3 in E33 for longer than 15.0 s",
                 "program|-|-|APL3.E33 normal -> active, unacked: " + espera.arg("15.0"),
                 "operator_panel|-|-|APL3.E33 active, unacked -> shelved by " + quien + ": " + espera.arg("15.0"),
                 "program|-|-|APL3.E33 shelved -> active, unacked: " + espera.arg("75.0"),
             }));
}

// Scans the window does not look between (a replay's fast run, a busy
// window) still give the history every change, not just where it ended.
void TstAlarmasVentana::dos_cambios_entre_dos_vistazos()
{
    const int a = alarma("TARJETA");
    QVERIFY(alarmas_fijar_retardos(a, 0, 0));
    alarmas_senalar(a, true);
    escaneo_regulacion();
    alarmas_senalar(a, false);
    escaneo_regulacion();
    ventanas_scan(1);
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    QCOMPARE(columna(lista->historia(), 1), (QStringList{"TARJETA", "TARJETA"}));
    QCOMPARE(columna(lista->historia(), 2), (QStringList{"activa sin reconocer", "normal"}));
    QCOMPARE(columna(lista->historia(), 3), (QStringList{"vuelta a normal sin reconocer", "activa sin reconocer"}));
}

// A journal that cannot be written raises DIARIO once the window's look at
// the journal has seen it and the on-delay is over; written again, it
// returns; and both changes reach the journal once it can take them.
void TstAlarmasVentana::diario_que_no_se_escribe()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("luego/diario.sqlite"));
    diario_ventanas_abrir(*principal, fichero, DIARIO_DIAS_POR_DEFECTO);
    QVERIFY(diario_en_fallo());
    const int a = alarma("DIARIO");
    QTRY_VERIFY_WITH_TIMEOUT((ventanas_scan(1), alarmas_activa(a)), 5000);
    QCOMPARE(banner()->text(), "DIARIO: no se puede escribir el diario");

    QVERIFY(QDir(carpeta.path()).mkdir(QStringLiteral("luego")));
    QTRY_VERIFY_WITH_TIMEOUT((ventanas_scan(1), alarmas_estado(a) == ALARMA_VUELTA_SIN_RECONOCER),
                             5 * DIARIO_REINTENTO_MS);
    QVERIFY(!diario_en_fallo());
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QCOMPARE(filas(fichero, "SELECT source, text FROM events WHERE kind = 'alarm' ORDER BY id"),
             (QStringList{"program|DIARIO normal -> active, unacked: the journal cannot be written",
                          "program|DIARIO active, unacked -> returned, unacked: the journal cannot be written"}));
}

// A folder the program may not write: the journal keeps its events in
// memory, and DIARIO is raised. Root writes anywhere: the child gives its
// rights up first.
void TstAlarmasVentana::diario_en_carpeta_de_solo_lectura()
{
    QTemporaryDir carpeta;
    const QString sololectura = carpeta.filePath(QStringLiteral("sololectura"));
    QVERIFY(QDir().mkpath(sololectura));
    chmod(carpeta.path().toLocal8Bit().constData(), 0755);
    chmod(sololectura.toLocal8Bit().constData(), 0555);
    const std::string nombre = (sololectura + QStringLiteral("/diario.sqlite")).toStdString();
    const int a = alarma("DIARIO");
    const SalidaHijo h = en_hijo([&nombre, a] {
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(3);
        diario_abrir(nombre);
        std::printf("%d", diario_en_fallo() ? 1 : 0);
        for (int i = 0; i <= alarmas_definicion(a).retardo_on; ++i) {
            diario_ventanas_vigilar();
            std::printf("%d", alarmas_activa(a) ? 1 : 0);
            escaneo_regulacion();
        }
        std::printf(" %d\n", alarmas_activa(a) ? 1 : 0);
        diario_cerrar();
    });
    QCOMPARE(h.estado, int(RETORNO_HIJO));
    // In fault from the opening; raised on the scan after its on-delay.
    QCOMPARE(h.salida, "1" + QByteArray(alarmas_definicion(a).retardo_on + 1, '0') + " 1\n");
}

// With a journal, the list's history is its alarm rows of the last days,
// newest first, an earlier run's too, then this session's changes as they
// come; none twice, whether the journal had written them when the list was
// opened or not.
void TstAlarmasVentana::historia_del_diario()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    diario_abrir(fichero.toStdString());
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    const long long hora = 3600 * 1000;
    QVERIFY(anotar_antes(fichero, {{8 * 24 * hora, "APL1.E14 normal -> active, unacked: APL1 in E14"},
                                   {2 * hora, "M2.E101 normal -> active, unacked: M2 has been in E101 for 30.0 s"},
                                   {2 * hora - 1000, "at 2 s ack all"},
                                   {hora, "M2.E101 active, unacked -> active, acked by ana: M2 in E101"}}));
    diario_abrir(fichero.toStdString());

    const int a = alarma("APL3.E33");
    provocar(a);
    escanear_hasta_alarma(a);
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    QCOMPARE(lista->historia()->accessibleName(), "Cambios de los últimos 7 días (diario)");
    const QStringList nombres{"APL3.E33", "M2.E101", "M2.E101"};
    QCOMPARE(columna(lista->historia(), 1), nombres);
    QCOMPARE(columna(lista->historia(), 2), (QStringList{"normal", "activa sin reconocer", "normal"}));
    QCOMPARE(columna(lista->historia(), 4), (QStringList{"", "ana", ""}));
    QCOMPARE(lista->historia()->topLevelItem(2)->toolTip(0), "M2 has been in E101 for 30.0 s");
    QVERIFY(QDateTime::fromString(lista->historia()->topLevelItem(2)->text(0), "yyyy-MM-dd HH:mm:ss").isValid());

    // The operator's acknowledgement goes on top at once.
    lista->elegir(a);
    QTest::keyClick(lista, Qt::Key_K, Qt::ControlModifier);
    const QStringList despues = QStringList{"APL3.E33"} + nombres;
    QCOMPARE(columna(lista->historia(), 1), despues);
    QCOMPARE(columna(lista->historia(), 4).first(), alarmas_operador());

    // Opened again once the journal holds this session's rows: the same.
    QTRY_COMPARE(filas(fichero, "SELECT count(*) FROM events WHERE kind = 'alarm'"), QStringList{"6"});
    lista->close();
    QApplication::setActiveWindow(principal);
    QVERIFY(QTest::qWaitForWindowActive(principal));
    lista = abrir_lista();
    QVERIFY(lista);
    QCOMPARE(columna(lista->historia(), 1), despues);
    QCOMPARE(columna(lista->historia(), 4), (QStringList{alarmas_operador(), "", "ana", ""}));
}

// Tab reaches the banner, after the form's own chain, while it shows an
// alarm to acknowledge, and Space on it opens the list; with none, the
// chain is the form's alone.
void TstAlarmasVentana::banner_en_el_orden_del_tabulador()
{
    QTest::keyClick(principal, Qt::Key_F5);
    const QStringList forma{"btMarcha", "btParo", "btModo", "gvVista", "txtEditMensajes"};
    const auto recorrer = [](int veces) {
        principal->findChild<QWidget*>(QStringLiteral("btMarcha"))->setFocus(Qt::TabFocusReason);
        QStringList vistos{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < veces; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            vistos << QApplication::focusWidget()->objectName();
        }
        return vistos;
    };
    QCOMPARE(recorrer(5), forma + QStringList{"btMarcha"});

    const int a = alarma("APL3.E33");
    provocar(a);
    escanear_hasta_alarma(a);
    QCOMPARE(recorrer(6), forma + QStringList({"bannerAlarmas", "btMarcha"}));
    recorrer(5);
    QCOMPARE(QApplication::focusWidget(), banner());
    QTest::keyClick(banner(), Qt::Key_Space);
    auto* lista = principal->findChild<DialogoAlarmas*>(QStringLiteral("dialogoAlarmas"));
    QVERIFY(lista);
    QTRY_VERIFY(lista->isVisible());
    lista->close();

    alarmas_reconocer_todas("test");
    ventanas_scan(1);
    QApplication::setActiveWindow(principal);
    QVERIFY(QTest::qWaitForWindowActive(principal));
    QCOMPARE(recorrer(5), forma + QStringList{"btMarcha"});
}

// Shelved until the end of the shift: the shifts set so that the one now
// running ends a minute or two from now; on the virtual clock, the scans of
// that many seconds bring the alarm back, and not a second sooner.
void TstAlarmasVentana::archivar_hasta_el_fin_del_turno()
{
    const QTime ahora = QTime::currentTime();
    const int fin = (ahora.hour() * 60 + ahora.minute() + 2) % (24 * 60);
    QList<int> inicios{fin, (fin + 12 * 60) % (24 * 60)};
    std::sort(inicios.begin(), inicios.end());
    QStringList texto;
    for (int m : inicios)
        texto << QTime(m / 60, m % 60).toString(QStringLiteral("HH:mm"));
    QString aviso;
    turnos_ajustes_iniciar(texto.join(QLatin1Char(',')), &aviso);
    QCOMPARE(aviso, QString());
    escaneo_usar_virtual();

    const int a = alarma("APL3.E33");
    provocar(a);
    escanear_hasta_alarma(a);
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    auto* casilla = lista->findChild<QCheckBox*>(QStringLiteral("archivoFinTurno"));
    QVERIFY(casilla);
    const long long fin_ms = turnos_de(turnos_ajustes(), QDateTime::currentMSecsSinceEpoch()).fin_ms;
    QCOMPARE(casilla->toolTip(), "El turno en curso acaba a las " +
                                     QDateTime::fromMSecsSinceEpoch(fin_ms).toString(QStringLiteral("HH:mm")));
    casilla->setChecked(true);
    QVERIFY(!lista->findChild<QSpinBox*>(QStringLiteral("minutosArchivo"))->isEnabled());
    const time_t desde = escaneo_ahora();
    QTest::keyClick(lista, Qt::Key_J, Qt::ControlModifier);
    const long long quedan = (fin_ms - QDateTime::currentMSecsSinceEpoch()) / 1000;
    QVERIFY(quedan >= 60);
    QCOMPARE(alarmas_estado(a), ALARMA_ARCHIVADA);
    QCOMPARE(columna(lista->historia(), 4).first(), alarmas_operador());

    for (int i = 0; i < 200 * 10 && alarmas_estado(a) == ALARMA_ARCHIVADA; ++i)
        ventanas_scan(1);
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_SIN_RECONOCER);
    const long long pasados = escaneo_ahora() - desde;
    QVERIFY2(pasados >= quedan && pasados <= quedan + 2,
             qPrintable(QStringLiteral("%1 s shelved, %2 s to the shift's end").arg(pasados).arg(quedan)));
}

// With the bar's colours and with each priority's, the banner fills the
// status bar's free width and is as tall as its style asks, however its
// text changes.
void TstAlarmasVentana::banner_en_su_sitio_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::newRow("high") << "APL3.E33";
    QTest::newRow("medium") << "M2.E101";
}

void TstAlarmasVentana::banner_en_su_sitio()
{
    QFETCH(QString, nombre);
    QStatusBar* barra = principal->statusBar();
    const auto en_su_sitio = [barra] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QRect r = banner()->geometry();
        QCOMPARE(r, banner()->parentWidget()->rect());
        QVERIFY2(r.height() >= banner()->sizeHint().height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(r.height()).arg(banner()->sizeHint().height())));
        QVERIFY2(r.width() > barra->width() / 4, qPrintable(QString::number(r.width())));
    };
    en_su_sitio();
    const int a = alarma(nombre.toLatin1().constData());
    provocar(a);
    escanear_hasta_alarma(a);
    en_su_sitio();
    ventanas_scan(3);
    en_su_sitio();
    alarmas_reconocer(a, "test");
    ventanas_scan(1);
    en_su_sitio();
}

QTEST_MAIN(TstAlarmasVentana)
#include "tst_alarmas_ventana.moc"
