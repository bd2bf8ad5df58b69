#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPen>
#include <QLineEdit>
#include <QTimer>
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
#include "vistasupervision.h"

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

AlarmasVentana* alarmas_de_la_ventana() { return principal->findChild<AlarmasVentana*>(); }

// The alarms' clock held at a moment the test moves by hand.
QDateTime reloj_prueba;
void fijar_reloj_de_prueba()
{
    reloj_prueba = QDateTime(QDate(2027, 1, 4), QTime(12, 30, 5));
    alarmas_de_la_ventana()->fijar_reloj([] { return reloj_prueba; });
}

// The banner's text for an alarm raised at 12:30:05, seen at that moment.
QString en_banner(const QString& prioridad, const QString& estado, const QString& resto, bool es = true)
{
    return es ? QString("%1, %2, desde 12:30:05 (0 s) · %3").arg(prioridad, estado, resto)
              : QString("%1, %2, since 12:30:05 (0 s) · %3").arg(prioridad, estado, resto);
}

// The next modal window is the shelving's question: the reason typed (none:
// Escape), the minutes or the shift's end, then Enter.
void responder_inhibir(const QString& motivo, int minutos = 0, bool fin_de_turno = false,
                       std::function<void(QDialog*)> ver = {})
{
    ventanas_al_abrirse_modal([=](QWidget* modal) {
        auto* d = qobject_cast<DialogoInhibir*>(modal);
        QVERIFY2(d, modal->metaObject()->className());
        if (ver)
            ver(d);
        if (motivo.isEmpty()) {
            QVERIFY(!d->findChild<QPushButton*>("btConfirmarInhibir")->isEnabled());
            QTest::keyClick(d, Qt::Key_Escape);
            return;
        }
        if (minutos > 0)
            d->findChild<QSpinBox*>("minutosInhibir")->setValue(minutos);
        d->findChild<QCheckBox*>("inhibirFinTurno")->setChecked(fin_de_turno);
        d->findChild<QLineEdit*>("motivoInhibir")->setText(motivo);
        QTest::keyClick(d->findChild<QLineEdit*>("motivoInhibir"), Qt::Key_Return);
    });
}

// A key in the list, made the active window again first: the offscreen
// platform leaves no window active once a dialog of its own has closed.
void en_lista(DialogoAlarmas* lista, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QApplication::setActiveWindow(lista);
    QVERIFY(QTest::qWaitForWindowActive(lista));
    QTest::keyClick(lista, tecla, mods);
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
    void reglas_de_inhibir_data();
    void reglas_de_inhibir();
    void eleccion_del_banner_data();
    void eleccion_del_banner();
    void formas_del_banner_data();
    void formas_del_banner();
    void duracion_que_cuenta_data();
    void duracion_que_cuenta();
    void sonido_de_alarma_alta_data();
    void sonido_de_alarma_alta();
    void estado_tras_reiniciar();
    void apilador_marcado_data();
    void apilador_marcado();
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

    QTest::addColumn<QString>("otras");        // the count beside the banner
    const QString e33 = en_banner("HIGH", "active, unacknowledged",
                                  "APL3.E33: APL3 has been in E33 for 15.0 s, waiting for fc13 = FC13_ON (now FC13_OFF)",
                                  false);
    const QString e33_es = en_banner("ALTA", "activa sin reconocer",
                                     "APL3.E33: APL3 lleva 15,0 s en E33, esperando fc13 = FC13_ON (ahora FC13_OFF)");
    QTest::newRow("one, Spanish") << "es" << QStringList{"APL3.E33"} << e33_es << QStringList{"APL3.E33"}
                                  << "activa sin reconocer" << "alta" << "";
    QTest::newRow("one, English") << "en" << QStringList{"APL3.E33"} << e33 << QStringList{"APL3.E33"}
                                  << "active, unacknowledged" << "high" << "";
    // The journal's alarm first, then the higher stacker's: the banner and
    // the list put the high one first all the same, and the count of the
    // other stands apart.
    QTest::newRow("two, Spanish") << "es" << QStringList{"DIARIO", "APL3.E33"} << e33_es
                                  << QStringList{"APL3.E33", "DIARIO"} << "activa sin reconocer" << "alta" << "+1 más";
    QTest::newRow("two, English") << "en" << QStringList{"DIARIO", "APL3.E33"} << e33
                                  << QStringList{"APL3.E33", "DIARIO"} << "active, unacknowledged" << "high" << "+1 more";
}

void TstAlarmasVentana::banner_y_lista()
{
    QFETCH(QString, idioma);
    QFETCH(QStringList, alarmas);
    QFETCH(QString, banner);
    QFETCH(QStringList, nombres);
    QFETCH(QString, estado);
    QFETCH(QString, prioridad);
    QFETCH(QString, otras);

    QVERIFY(en_idioma(idioma));
    fijar_reloj_de_prueba();

    const QString nada = ::banner()->text();
    QCOMPARE(nada, idioma == "es" ? "Sin alarmas en pie" : "No standing alarms");
    for (const QString& a : alarmas) {
        provocar(alarma(a.toLatin1().constData()));
        escanear_hasta_alarma(alarma(a.toLatin1().constData()));
    }
    // The limit's own scan raised it; the stacker's time in the text is the
    // one at that scan.
    QCOMPARE(::banner()->text(), banner);
    QVERIFY(::banner()->accessibleName().endsWith(banner));
    auto* contador = alarmas_de_la_ventana()->contador();
    QCOMPARE(contador->text(), otras);
    QCOMPARE(contador->isVisibleTo(principal), !otras.isEmpty());
    // Never cut: the count gets the width its text asks.
    if (!otras.isEmpty())
        QVERIFY(contador->width() >= contador->fontMetrics().horizontalAdvance(otras));

    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    QCOMPARE(lista->windowTitle(), idioma == "es" ? "Alarmas" : "Alarms");
    QCOMPARE(columna(lista->activas(), 0), nombres);
    QCOMPARE(lista->activas()->topLevelItem(0)->text(1), prioridad);
    QCOMPARE(lista->activas()->topLevelItem(0)->text(2), estado);
    // Activated and last changed at the same moment here.
    QCOMPARE(lista->activas()->topLevelItem(0)->text(DialogoAlarmas::COL_ACTIVADA), "12:30:05");
    QCOMPARE(lista->activas()->topLevelItem(0)->text(DialogoAlarmas::COL_CAMBIO), "12:30:05");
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
        {"DESCARTES", false, "7 de los últimos 20 azulejos descartados (35 %), el límite es 30 % de 20",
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
    QCOMPARE(lista->activas()->topLevelItem(0)->text(DialogoAlarmas::COL_TEXTO), texto);
    QVERIFY2(::banner()->text().endsWith(" · " + nombre + ": " + texto), qPrintable(::banner()->text()));
    // The whole text in the list: tooltip, accessible description, wrapped.
    QCOMPARE(lista->activas()->topLevelItem(0)->toolTip(DialogoAlarmas::COL_TEXTO), texto);
    QCOMPARE(lista->activas()->topLevelItem(0)->data(DialogoAlarmas::COL_TEXTO, Qt::AccessibleDescriptionRole).toString(),
             texto);
    QVERIFY(lista->activas()->wordWrap());
    // And in the history.
    QCOMPARE(lista->historia()->topLevelItem(0)->text(6).isEmpty(), false);
    if (idioma == "en")
        QCOMPARE(texto, QString::fromStdString(alarmas_texto(a)));
}

void TstAlarmasVentana::reconocer_por_tecla_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QStringList>("reconocidas");
    QTest::addColumn<QString>("banner");  // after

    // The one left unacknowledged takes the banner; with both acknowledged,
    // the first stands in it, acknowledged.
    QTest::newRow("the chosen one, Ctrl+K")
        << int(Qt::Key_K) << int(Qt::ControlModifier) << QStringList{"APL3.E33"}
        << en_banner("ALTA", "activa sin reconocer",
                     "APL4.E43: APL4 lleva 15,0 s en E43, esperando fc14 = FC14_ON (ahora FC14_OFF)");
    QTest::newRow("all, Ctrl+Shift+K")
        << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringList{"APL3.E33", "APL4.E43"}
        << en_banner("ALTA", "activa reconocida",
                     "APL3.E33: APL3 lleva 15,0 s en E33, esperando fc13 = FC13_ON (ahora FC13_OFF)");
}

void TstAlarmasVentana::reconocer_por_tecla()
{
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QStringList, reconocidas);
    QFETCH(QString, banner);

    fijar_reloj_de_prueba();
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

// Shelving: an unacknowledged high alarm is refused, saying why; once
// acknowledged, the question asks minutes and a reason (none: nothing is
// shelved); the shelved row says when it comes back and keeps its text
// current; it comes back when its time is up, or at once by hand.
void TstAlarmasVentana::archivar()
{
    const int a = alarma("APL3.E33");
    provocar(a);
    escanear_hasta_alarma(a);
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    lista->elegir(a);
    en_lista(lista, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_SIN_RECONOCER);
    QVERIFY(lista->aviso()->isVisibleTo(lista));
    QCOMPARE(lista->aviso()->text(), "APL3.E33 es de prioridad alta: se reconoce antes de inhibirla");

    en_lista(lista, Qt::Key_K, Qt::ControlModifier);
    // No reason, no shelving.
    responder_inhibir(QString());
    en_lista(lista, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_RECONOCIDA);
    QVERIFY(!lista->aviso()->isVisibleTo(lista));

    QString titulo;
    responder_inhibir("fc13 en reparación", 2, false, [&](QDialog* d) { titulo = d->windowTitle(); });
    en_lista(lista, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(titulo, "Inhibir APL3.E33");
    QCOMPARE(alarmas_estado(a), ALARMA_ARCHIVADA);
    QCOMPARE(banner()->text(), "Sin alarmas en pie");
    const QString estado = lista->activas()->topLevelItem(0)->text(DialogoAlarmas::COL_ESTADO);
    QVERIFY2(estado.startsWith("inhibida hasta las "), qPrintable(estado));
    const QTime vuelve = QTime::fromString(estado.mid(19), "HH:mm:ss");
    QVERIFY(vuelve.isValid());
    const int segundos = QTime::currentTime().secsTo(vuelve);
    QVERIFY2(segundos >= 118 && segundos <= 121, qPrintable(estado));
    QCOMPARE(columna(lista->historia(), 4).first(), alarmas_operador());
    QCOMPARE(columna(lista->historia(), 5).first(), "fc13 en reparación");
    QCOMPARE(columna(lista->historia(), 3).first(), "inhibida");
    // Shelving again what is shelved is refused.
    en_lista(lista, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(lista->aviso()->text(), "APL3.E33 ya está inhibida");

    // Its text is the one of now, not of when it was shelved.
    datos_almacenar_fc13(FC13_ON);
    ventanas_scan(10);
    alarmas_de_la_ventana()->refrescar();
    const QString ahora = lista->activas()->topLevelItem(0)->text(DialogoAlarmas::COL_TEXTO);
    QCOMPARE(ahora, alarmas_texto_ventana(a));
    QVERIFY2(ahora.startsWith("APL3 lleva 16,") && !ahora.contains("esperando"), qPrintable(ahora));
    datos_almacenar_fc13(FC13_OFF);

    // Two minutes of scans, less one: still shelved; then back, still raised.
    ventanas_scan(2 * 600 - 11);
    QCOMPARE(alarmas_estado(a), ALARMA_ARCHIVADA);
    ventanas_scan(1);
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_SIN_RECONOCER);
    QVERIFY(banner()->text().contains(" · APL3.E33: "));

    // Unshelved by hand (Ctrl+U): back at once; a second time, refused.
    en_lista(lista, Qt::Key_K, Qt::ControlModifier);
    responder_inhibir("prueba", 30);
    en_lista(lista, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(alarmas_estado(a), ALARMA_ARCHIVADA);
    QVERIFY(lista->findChild<QPushButton*>("btDesinhibir")->isEnabled());
    en_lista(lista, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(alarmas_estado(a), ALARMA_ACTIVA_SIN_RECONOCER);
    QCOMPARE(columna(lista->historia(), 2).first(), "inhibida");
    QCOMPARE(columna(lista->historia(), 4).first(), alarmas_operador());
    // Not shelved any more: the button is off, and the key changes nothing.
    QVERIFY(!lista->findChild<QPushButton*>("btDesinhibir")->isEnabled());
    const unsigned cambios = alarmas_cambios();
    en_lista(lista, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(alarmas_cambios(), cambios);
}

// Who may be shelved at once: a high alarm only once acknowledged, a medium
// or low one whatever its acknowledgement.
void TstAlarmasVentana::reglas_de_inhibir_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("reconocida");
    QTest::addColumn<bool>("se_puede");
    QTest::newRow("high, unacknowledged") << "APL3.E33" << false << false;
    QTest::newRow("high, acknowledged") << "APL3.E33" << true << true;
    QTest::newRow("medium, unacknowledged") << "M2.E101" << false << true;
    QTest::newRow("low, unacknowledged") << "DIARIO" << false << true;
}

void TstAlarmasVentana::reglas_de_inhibir()
{
    QFETCH(QString, nombre);
    QFETCH(bool, reconocida);
    QFETCH(bool, se_puede);
    const int a = alarma(nombre.toLatin1().constData());
    provocar(a);
    escanear_hasta_alarma(a);
    if (reconocida)
        QVERIFY(alarmas_reconocer(a, "test"));
    QCOMPARE(alarmas_por_que_no_inhibir(a).isEmpty(), se_puede);
    AlarmasVentana* v = alarmas_de_la_ventana();
    // Refused without a reason, whatever the alarm; with one, as the rule says.
    QVERIFY(!v->archivar(a, 5, "  "));
    QCOMPARE(v->archivar(a, 5, "motivo"), se_puede);
    QCOMPARE(alarmas_estado(a) == ALARMA_ARCHIVADA, se_puede);
}

void TstAlarmasVentana::color_por_prioridad_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QColor>("color");
    QTest::newRow("high: red") << "APL3.E33" << QColor(0xd0, 0x10, 0x10);
    QTest::newRow("medium: orange") << "M2.E101" << QColor(0xff, 0x8c, 0x00);
    QTest::newRow("low: yellow") << "DIARIO" << QColor(0xff, 0xe0, 0x20);
}

// The banner wears its priority's colour while the alarm stands, whether
// acknowledged or not, and the bar's own once it is gone.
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

    // Acknowledged, it stands steady in the colour.
    alarmas_reconocer(a, "test");
    ventanas_scan(1);
    const QImage reconocida = banner()->grab().toImage();
    QCOMPARE(reconocida.pixelColor(2, reconocida.height() / 2), color);

    // Gone, the bar's own colours again.
    if (alarmas_definicion(a).tipo == ALARMA_ETAPA)
        *diagramas[alarmas_definicion(a).diagrama].etapas[alarmas_definicion(a).etapa].marca = ETP_NO_MARCADA;
    else
        alarmas_senalar(a, false);
    ventanas_scan(alarmas_definicion(a).retardo_off + 2);
    QCOMPARE(alarmas_estado(a), ALARMA_NORMAL);
    const QImage despues = banner()->grab().toImage();
    QCOMPARE(despues.pixelColor(2, despues.height() / 2), antes.pixelColor(2, antes.height() / 2));
}

// Scans with no change of state leave the banner's text as it was set, so
// that an idle machine rebuilds nothing at every scan; the banner's second
// brings its times and its text up to date.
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
    QVERIFY(alarmas_de_la_ventana()->findChild<QTimer*>("relojAlarmas")->isActive());
    alarmas_de_la_ventana()->refrescar();
    QVERIFY2(banner()->text().endsWith("APL3.E33: " + alarmas_texto_ventana(a)), qPrintable(banner()->text()));
    QVERIFY(banner()->text() != texto);
}

// Two stacker alarms of the same priority in every pair of states: the
// banner shows the more important standing one (active unacknowledged, then
// returned unacknowledged, then active acknowledged; the first in the table
// among equals), and counts the other when it stands too.
void TstAlarmasVentana::eleccion_del_banner_data()
{
    QTest::addColumn<int>("primera");  // APL3.E33's state
    QTest::addColumn<int>("segunda");  // APL4.E43's
    QTest::addColumn<QString>("banner");  // the alarm shown, "" none
    QTest::addColumn<int>("otras");
    const alarma_estado estados[] = {ALARMA_NORMAL, ALARMA_ACTIVA_SIN_RECONOCER, ALARMA_ACTIVA_RECONOCIDA,
                                     ALARMA_VUELTA_SIN_RECONOCER, ALARMA_ARCHIVADA};
    const auto rango = [](alarma_estado e) {
        return e == ALARMA_ACTIVA_SIN_RECONOCER   ? 0
               : e == ALARMA_VUELTA_SIN_RECONOCER ? 1
               : e == ALARMA_ACTIVA_RECONOCIDA    ? 2
                                                  : -1;
    };
    for (alarma_estado x : estados)
        for (alarma_estado y : estados) {
            const int rx = rango(x), ry = rango(y);
            const QString shown = rx < 0 && ry < 0 ? QString()
                                  : ry < 0 || (rx >= 0 && rx <= ry) ? QString("APL3.E33")
                                                                    : QString("APL4.E43");
            QTest::addRow("%s / %s", alarmas_texto_estado(x), alarmas_texto_estado(y))
                << int(x) << int(y) << shown << int(rx >= 0 && ry >= 0);
        }
}

namespace {

// The alarm brought to that state by the window's scans and the core's acts.
void llevar_a(int a, alarma_estado estado)
{
    if (estado == ALARMA_NORMAL)
        return;
    provocar(a);
    escanear_hasta_alarma(a);
    if (estado == ALARMA_ACTIVA_RECONOCIDA || estado == ALARMA_ARCHIVADA)
        QVERIFY(alarmas_reconocer(a, "test"));
    if (estado == ALARMA_ARCHIVADA)
        QVERIFY(alarmas_archivar_durante(a, 100000, "test"));
    if (estado == ALARMA_VUELTA_SIN_RECONOCER) {
        const alarma_definicion& d = alarmas_definicion(a);
        *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_NO_MARCADA;
        ventanas_scan(1);
    }
    ventanas_scan(1);
    QCOMPARE(alarmas_estado(a), estado);
}

} // namespace

void TstAlarmasVentana::eleccion_del_banner()
{
    QFETCH(int, primera);
    QFETCH(int, segunda);
    QFETCH(QString, banner);
    QFETCH(int, otras);
    // The second one's state first: the banner's choice is not the order of arrival.
    llevar_a(alarma("APL4.E43"), alarma_estado(segunda));
    llevar_a(alarma("APL3.E33"), alarma_estado(primera));
    ventanas_scan(1);
    int cuantas = 0;
    const int elegida = alarmas_para_banner(cuantas);
    QCOMPARE(elegida < 0 ? QString() : QString::fromStdString(alarmas_definicion(elegida).nombre), banner);
    QCOMPARE(cuantas, otras);
    if (banner.isEmpty())
        QCOMPARE(::banner()->text(), "Sin alarmas en pie");
    else
        QVERIFY2(::banner()->text().contains(" · " + banner + ": "), qPrintable(::banner()->text()));
    QCOMPARE(alarmas_de_la_ventana()->contador()->text(), otras ? QString("+%1 más").arg(otras) : QString());
    // The state comes first, the priority second: an acknowledged high
    // alarm gives way to an unacknowledged low one.
    if (primera == ALARMA_ACTIVA_RECONOCIDA && segunda == ALARMA_NORMAL) {
        llevar_a(alarma("DIARIO"), ALARMA_ACTIVA_SIN_RECONOCER);
        QCOMPARE(alarmas_para_banner(cuantas), alarma("DIARIO"));
    }
}

// The banner's form, in pixels: an unacknowledged active alarm flashes
// between its colour and the bar's own, an acknowledged one stands steady
// in it, a returned unacknowledged one is framed in it on the bar's own
// background, and none of these but the first keeps a flash running.
void TstAlarmasVentana::formas_del_banner_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<int>("forma");
    QTest::addColumn<bool>("borde_encendido");    // pixel 1 of the left edge, lit phase, in the colour
    QTest::addColumn<bool>("dentro_encendido");   // a pixel inside, lit phase
    QTest::addColumn<bool>("dentro_apagado");     // the same, other phase
    QTest::newRow("active, unacknowledged: flashes") << int(ALARMA_ACTIVA_SIN_RECONOCER) << int(FormaBanner::Parpadeo)
                                                     << true << true << false;
    QTest::newRow("active, acknowledged: steady") << int(ALARMA_ACTIVA_RECONOCIDA) << int(FormaBanner::Fija) << true
                                                  << true << true;
    QTest::newRow("returned, unacknowledged: framed") << int(ALARMA_VUELTA_SIN_RECONOCER) << int(FormaBanner::Vuelta)
                                                      << true << false << false;
}

void TstAlarmasVentana::formas_del_banner()
{
    QFETCH(int, estado);
    QFETCH(int, forma);
    QFETCH(bool, borde_encendido);
    QFETCH(bool, dentro_encendido);
    QFETCH(bool, dentro_apagado);
    const QColor rojo(0xd0, 0x10, 0x10);
    const QColor propio = banner()->palette().color(QPalette::Window);
    const int a = alarma("APL3.E33");
    llevar_a(a, alarma_estado(estado));
    AlarmasVentana* v = alarmas_de_la_ventana();
    QCOMPARE(int(v->forma_banner()), forma);
    QCOMPARE(v->findChild<QTimer*>("parpadeoAlarmas")->isActive(), forma == int(FormaBanner::Parpadeo));
    QVERIFY(v->encendido());
    const auto pixel = [](int x) {
        const QImage i = banner()->grab().toImage();
        return i.pixelColor(x, i.height() / 2);
    };
    QCOMPARE(pixel(1) == rojo, borde_encendido);
    QCOMPARE(pixel(6), dentro_encendido ? rojo : propio);
    v->parpadear();
    QCOMPARE(pixel(6), dentro_apagado ? rojo : propio);
    v->parpadear();
    QCOMPARE(pixel(6), dentro_encendido ? rojo : propio);
}

// The standing time counts on at each of the banner's seconds, on the
// alarms' clock, from the activation: seconds, then minutes, then hours.
void TstAlarmasVentana::duracion_que_cuenta_data()
{
    QTest::addColumn<int>("segundos");
    QTest::addColumn<QString>("es");
    QTest::addColumn<QString>("en");
    QTest::newRow("0 s") << 0 << "0 s" << "0 s";
    QTest::newRow("59 s") << 59 << "59 s" << "59 s";
    QTest::newRow("60 s") << 60 << "1 min 00 s" << "1 min 00 s";
    QTest::newRow("3599 s") << 3599 << "59 min 59 s" << "59 min 59 s";
    QTest::newRow("3720 s") << 3720 << "1 h 02 min" << "1 h 02 min";
}

void TstAlarmasVentana::duracion_que_cuenta()
{
    QFETCH(int, segundos);
    QFETCH(QString, es);
    QFETCH(QString, en);
    for (const QString idioma : {"es", "en"}) {
        QVERIFY(en_idioma(idioma));
        fijar_reloj_de_prueba();
        const int a = alarma("APL3.E33");
        provocar(a);
        escanear_hasta_alarma(a);
        reloj_prueba = reloj_prueba.addSecs(segundos);
        alarmas_de_la_ventana()->refrescar();
        const QString desde = idioma == "es" ? "desde 12:30:05 (%1)" : "since 12:30:05 (%1)";
        QVERIFY2(banner()->text().contains(desde.arg(idioma == "es" ? es : en)), qPrintable(banner()->text()));
        // Acknowledged, the activation stays and the time counts on.
        alarmas_reconocer(a, "test");
        ventanas_scan(1);
        reloj_prueba = reloj_prueba.addSecs(1);
        alarmas_de_la_ventana()->refrescar();
        QVERIFY2(banner()->text().contains(desde.arg(alarmas_texto_duracion(segundos + 1))), qPrintable(banner()->text()));
        alarmas_reiniciar();
    }
}

// With alarmas/sonido=true a new high alarm is heard once; not a medium
// one, not the same alarm acknowledged, and nothing without the setting.
void TstAlarmasVentana::sonido_de_alarma_alta_data()
{
    QTest::addColumn<QString>("ajuste");  // "" absent
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("pitidos");
    QTest::addColumn<QString>("error");
    QTest::newRow("off by default") << "" << "APL3.E33" << 0 << "";
    QTest::newRow("on, high") << "true" << "APL3.E33" << 1 << "";
    QTest::newRow("on, medium") << "true" << "M2.E101" << 0 << "";
    QTest::newRow("off, high") << "false" << "APL3.E33" << 0 << "";
    QTest::newRow("not a truth value") << "sí" << "APL3.E33" << 0 << "alarmas/sonido: «sí» no es true ni false";
}

void TstAlarmasVentana::sonido_de_alarma_alta()
{
    QFETCH(QString, ajuste);
    QFETCH(QString, nombre);
    QFETCH(int, pitidos);
    QFETCH(QString, error);
    ventanas_destruir();
    if (!ajuste.isEmpty())
        QSettings(QStringLiteral("ziral"), QStringLiteral("ziral")).setValue("alarmas/sonido", ajuste);
    ventanas_crear();
    ventanas_parar_timers();
    const int a = alarma(nombre.toLatin1().constData());
    provocar(a);
    escanear_hasta_alarma(a);
    alarmas_reconocer(a, "test");
    ventanas_scan(3);
    QCOMPARE(alarmas_de_la_ventana()->pitidos(), pitidos);
    if (!error.isEmpty())
        QVERIFY2(registro().contains(error), qPrintable(registro()));
}

// The program ended with an alarm shelved and another acknowledged: once the
// journal opens on the next start, each gets a row to the state it is in
// now, so that the journal and the history tell the truth.
void TstAlarmasVentana::estado_tras_reiniciar()
{
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("diario.sqlite"));
    diario_abrir(fichero.toStdString());
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QVERIFY(anotar_antes(fichero, {{60000, "APL3.E33 active, acked -> shelved by ana because \"x\": APL3 in E33"},
                                   {50000, "M2.E101 normal -> active, unacked: M2 in E101"},
                                   {40000, "DIARIO normal -> active, unacked: the journal cannot be written"},
                                   {30000, "DIARIO active, unacked -> returned, unacked: the journal cannot be written"},
                                   {20000, "DIARIO returned, unacked -> normal by ana: the journal cannot be written"}}));
    diario_abrir(fichero.toStdString());
    ventanas_scan(1);
    DialogoAlarmas* lista = abrir_lista();
    QVERIFY(lista);
    QCOMPARE(columna(lista->historia(), 1).mid(0, 2), (QStringList{"M2.E101", "APL3.E33"}));
    QCOMPARE(columna(lista->historia(), 2).mid(0, 2), (QStringList{"activa sin reconocer", "inhibida"}));
    QCOMPARE(columna(lista->historia(), 3).mid(0, 2), (QStringList{"normal", "normal"}));
    // Once only, and into the journal.
    ventanas_scan(1);
    QCOMPARE(QString::fromStdString(diario_cerrar()), QString());
    QCOMPARE(filas(fichero, "SELECT source, text FROM events WHERE kind = 'alarm' ORDER BY id").mid(5),
             (QStringList{"program|APL3.E33 shelved -> normal: APL3 in E33 for longer than 15.0 s",
                          "program|M2.E101 active, unacked -> normal: M2 in E101 for longer than 30.0 s"}));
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
    en_lista(lista, Qt::Key_K, Qt::ControlModifier);
    *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_NO_MARCADA;
    ventanas_scan(1);
    QCOMPARE(alarmas_estado(a), ALARMA_NORMAL);
    provocar(a);
    escanear_hasta_alarma(a);
    lista->elegir(a);
    en_lista(lista, Qt::Key_K, Qt::ControlModifier);
    responder_inhibir("fc13: \"cable\" roto", 1);
    en_lista(lista, Qt::Key_J, Qt::ControlModifier);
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
                 "operator_panel|-|-|APL3.E33 active, unacked -> active, acked by " + quien + ": " + espera.arg("15.0"),
                 "operator_panel|-|-|APL3.E33 active, acked -> shelved by " + quien + " because \"fc13: 'cable' roto\": "
                     + espera.arg("15.0"),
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
    QVERIFY(banner()->text().endsWith(" · DIARIO: no se puede escribir el diario"));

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
    // M2.E101 was left acknowledged by the run before: this start brings it
    // back to normal in the journal first.
    const QStringList nombres{"APL3.E33", "M2.E101", "M2.E101", "M2.E101"};
    QCOMPARE(columna(lista->historia(), 1), nombres);
    QCOMPARE(columna(lista->historia(), 2), (QStringList{"normal", "activa reconocida", "activa sin reconocer", "normal"}));
    QCOMPARE(columna(lista->historia(), 4), (QStringList{"", "", "ana", ""}));
    QCOMPARE(lista->historia()->topLevelItem(3)->toolTip(0), "M2 has been in E101 for 30.0 s");
    QCOMPARE(lista->historia()->topLevelItem(3)->text(6), "M2 has been in E101 for 30.0 s");
    QVERIFY(QDateTime::fromString(lista->historia()->topLevelItem(3)->text(0), "yyyy-MM-dd HH:mm:ss").isValid());

    // The operator's acknowledgement goes on top at once.
    lista->elegir(a);
    QTest::keyClick(lista, Qt::Key_K, Qt::ControlModifier);
    const QStringList despues = QStringList{"APL3.E33"} + nombres;
    QCOMPARE(columna(lista->historia(), 1), despues);
    QCOMPARE(columna(lista->historia(), 4).first(), alarmas_operador());

    // Opened again once the journal holds this session's rows: the same.
    QTRY_COMPARE(filas(fichero, "SELECT count(*) FROM events WHERE kind = 'alarm'"), QStringList{"7"});
    lista->close();
    QApplication::setActiveWindow(principal);
    QVERIFY(QTest::qWaitForWindowActive(principal));
    lista = abrir_lista();
    QVERIFY(lista);
    QCOMPARE(columna(lista->historia(), 1), despues);
    QCOMPARE(columna(lista->historia(), 4), (QStringList{alarmas_operador(), "", "", "ana", ""}));
    // This session's rows, read back from the journal, read in the window's
    // language as the session saw them; an earlier run's in the journal's.
    QVERIFY2(lista->historia()->topLevelItem(0)->text(6).startsWith("APL3 lleva 15,0 s en E33"),
             qPrintable(lista->historia()->topLevelItem(0)->text(6)));
    QCOMPARE(lista->historia()->topLevelItem(4)->text(6), "M2 has been in E101 for 30.0 s");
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

    // Acknowledged, it still stands, and the banner stays in the chain;
    // gone, the chain is the form's alone.
    alarmas_reconocer_todas("test");
    ventanas_scan(1);
    QApplication::setActiveWindow(principal);
    QVERIFY(QTest::qWaitForWindowActive(principal));
    QCOMPARE(recorrer(6), forma + QStringList({"bannerAlarmas", "btMarcha"}));
    *diagramas[alarmas_definicion(a).diagrama].etapas[alarmas_definicion(a).etapa].marca = ETP_NO_MARCADA;
    ventanas_scan(1);
    QCOMPARE(alarmas_estado(a), ALARMA_NORMAL);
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
    QVERIFY(alarmas_reconocer(a, "test"));
    const long long fin_ms = turnos_de(turnos_ajustes(), QDateTime::currentMSecsSinceEpoch()).fin_ms;
    QString consejo;
    bool minutos_activos = true;
    responder_inhibir("fin de turno", 0, true, [&](QDialog* d) {
        auto* casilla = d->findChild<QCheckBox*>(QStringLiteral("inhibirFinTurno"));
        consejo = casilla->toolTip();
        casilla->setChecked(true);
        minutos_activos = d->findChild<QSpinBox*>(QStringLiteral("minutosInhibir"))->isEnabled();
    });
    const time_t desde = escaneo_ahora();
    en_lista(lista, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(consejo, "El turno en curso acaba a las " +
                          QDateTime::fromMSecsSinceEpoch(fin_ms).toString(QStringLiteral("HH:mm")));
    QVERIFY(!minutos_activos);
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

// The stacker an alarm stalls is framed in the supervision view in the
// alarm's colour while the alarm stands, and only that one.
void TstAlarmasVentana::apilador_marcado_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("apilador");
    QTest::addColumn<QColor>("color");
    QTest::newRow("stacker 3 going down: red") << "APL3.E33" << 3 << QColor(0xd0, 0x10, 0x10);
    QTest::newRow("M2 carrying stacker 1's pile: orange") << "M2.E101" << 1 << QColor(0xff, 0x8c, 0x00);
}

void TstAlarmasVentana::apilador_marcado()
{
    QFETCH(QString, nombre);
    QFETCH(int, apilador);
    QFETCH(QColor, color);
    const ElementosEscena& e = ventanas_elementos();
    QGraphicsPixmapItem* const apiladores[] = {e.img_apilador1, e.img_apilador2, e.img_apilador3,
                                               e.img_apilador4, e.img_apilador5, e.img_apilador6};
    const auto marca = [&](int n) -> QGraphicsRectItem* {
        for (QGraphicsItem* h : apiladores[n - 1]->childItems())
            if (h->data(0).toString() == "marcaAlarma" && h->isVisible())
                return static_cast<QGraphicsRectItem*>(h);
        return nullptr;
    };
    const int a = alarma(nombre.toLatin1().constData());
    QCOMPARE(alarmas_apilador(a), apilador);
    provocar(a);
    escanear_hasta_alarma(a);
    for (int n = 1; n <= 6; ++n) {
        QCOMPARE(marca(n) != nullptr, n == apilador);
        if (n == apilador) {
            QCOMPARE(marca(n)->pen().color(), color);
            // Around the stacker's picture, moving with it.
            QCOMPARE(marca(n)->parentItem(), apiladores[n - 1]);
            QCOMPARE(marca(n)->rect(), apiladores[n - 1]->boundingRect().adjusted(-4, -4, 4, 4));
        }
    }
    // Acknowledged, it still stands and stays marked; gone, the mark goes.
    alarmas_reconocer(a, "test");
    ventanas_scan(1);
    QVERIFY(marca(apilador));
    const alarma_definicion& d = alarmas_definicion(a);
    *diagramas[d.diagrama].etapas[d.etapa].marca = ETP_NO_MARCADA;
    ventanas_scan(1);
    QCOMPARE(alarmas_estado(a), ALARMA_NORMAL);
    QVERIFY(!marca(apilador));
}

QTEST_MAIN(TstAlarmasVentana)
#include "tst_alarmas_ventana.moc"
