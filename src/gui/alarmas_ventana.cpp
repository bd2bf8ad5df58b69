/*
 * Puts the alarm core's state before the operator: a banner and a count in the status bar, marks
 * on the stackers of the supervision view, and a list from which alarms are acknowledged and
 * shelved. The core reports each change through cambio, which records and journals it but draws
 * nothing; seguir compares the core's change counter and redraws through mostrar, while two timers
 * keep the flash and the elapsed times going in between. Commands go from the dialogs to
 * AlarmasVentana and on to the core. The alarm texts are built here, in the installed language,
 * from the parts the core gives.
 */
#include "alarmas_ventana.h"

#include <QCheckBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPen>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QPainter>
#include <QApplication>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <utility>

#include "alarmas_diario.h"
#include "diagramas.h"
#include "estaciones.h"
#include "vistasupervision.h"
#include "diario.h"
#include "escaneo.h"
#include "glosario.h"
#include "informe.h"
#include "turnos.h"
#include "turnos_ajustes.h"

namespace {

const char* const kContexto = "AlarmasVentana";

// A text that arrives here as a variable is not seen by Qt's extraction tool, so the caller marks
// its literal with QT_TRANSLATE_NOOP under the same context, as alarmas_texto_estado_ventana does.
QString traducir(const char* texto) { return QCoreApplication::translate("AlarmasVentana", texto); }

// The priorities' and states' words are the glossary's, by alarma_prioridad
// and alarma_estado.
const glosario_termino kPrioridades[] = {GLOSARIO_ALTA, GLOSARIO_MEDIA, GLOSARIO_BAJA};
static_assert(std::size(kPrioridades) == PRIORIDAD_BAJA + 1, "one word per alarma_prioridad");

// Indexed by alarma_prioridad, so the order has to be the enumeration's: the static_assert below
// checks the count, not the order.
const QColor kColores[] = {QColor(0xd0, 0x10, 0x10), QColor(0xff, 0x8c, 0x00), QColor(0xff, 0xe0, 0x20)};
static_assert(std::size(kColores) == PRIORIDAD_BAJA + 1, "one colour per alarma_prioridad");

// The first slot is a filler and not a word: alarmas_texto_estado_ventana answers for
// ALARMA_NORMAL by itself before it indexes this table.
const glosario_termino kEstados[] = {GLOSARIO_NUM_TERMINOS, GLOSARIO_ACTIVA_SIN_RECONOCER, GLOSARIO_ACTIVA_RECONOCIDA,
                                     GLOSARIO_VUELTA_SIN_RECONOCER, GLOSARIO_INHIBIDA};
static_assert(std::size(kEstados) == ALARMA_NUM_ESTADOS, "one word per alarma_estado");

// Time goes to the core in scans, ten a second. The two constants have to agree: 600 a minute is
// 60 times 10.
constexpr int kEscaneosPorMinuto = 600;
constexpr int kEscaneosPorSegundo = 10;
constexpr auto kTeclaLista = Qt::Key_F12;
constexpr long long kMsPorDia = 24LL * 3600 * 1000;
// Changes the session's history keeps; beyond, the oldest quarter goes.
constexpr std::size_t kHistorialMaximo = 2000;

constexpr int kParpadeoMs = 500;
constexpr int kSegundoMs = 1000;

// Whether the settings' alarmas/sonido asked for a sound.
bool sonido_pedido = false;

// The seconds of a count of scans, with the language's decimal separator: "15,0".
QString segundos(long long escaneos)
{
    // Whole seconds and tenths are taken apart with integer arithmetic, which works because a scan
    // is a tenth of a second: 153 scans give 15 and 3, "15,3".
    return QString::number(escaneos / kEscaneosPorSegundo)
           + QCoreApplication::translate("AlarmasVentana", ",", "decimal separator")
           + QString::number(escaneos % kEscaneosPorSegundo);
}

// "fc13 = FC13_ON (ahora FC13_OFF)"
QString literal_que_bloquea(const alarma_literal& a, int etapa)
{
    const explicacion_literal& l = a.explicado;
    const QString texto = QString::fromStdString(l.texto);
    // A timed literal also shows the seconds seen and the stage they count from, the one use of
    // etapa here. The switch has no default: a kind without a case falls out of it and shows its
    // bare text.
    switch (l.literal->tipo) {
    case LITERAL_CELDA:
        return QCoreApplication::translate("AlarmasVentana", "%1 (ahora %2)").arg(texto, QString::fromStdString(l.valor));
    case LITERAL_TIEMPO:
        return QCoreApplication::translate("AlarmasVentana", "%1 (ahora %2 s desde que se entró en E%3)")
            .arg(texto)
            .arg(l.visto)
            .arg(etapa);
    case LITERAL_SIN_PARADA:
        return QCoreApplication::translate("AlarmasVentana", "%1 (hubo una parada en la última evaluación)").arg(texto);
    }
    return texto;
}

QString texto_etapa(const alarma_partes& p)
{
    const QString diagrama = QString::fromStdString(p.diagrama);
    const QString etapa = QStringLiteral("E") + QString::number(p.etapa);
    // With the stage not marked there is no wait to tell of, so the text states the condition
    // alone; marked, it says how long the stage has lasted and what holds it.
    if (!p.marcada)
        return QCoreApplication::translate("AlarmasVentana", "%1 en %2 más de %3 s").arg(diagrama, etapa, segundos(p.escaneos));
    QString texto = QCoreApplication::translate("AlarmasVentana", "%1 lleva %2 s en %3").arg(diagrama, segundos(p.escaneos), etapa);
    QString espera;
    // The outer list holds alternatives, joined with "o", and each inner one the conditions that
    // block together, joined with "y": {{a, b}, {c}} reads "a y b o c". With no entries the text
    // ends without a waiting clause.
    for (const std::vector<alarma_literal>& bloquean : p.esperas) {
        QString y;
        for (const alarma_literal& l : bloquean) {
            const QString uno = literal_que_bloquea(l, p.etapa);
            y = y.isEmpty() ? uno : QCoreApplication::translate("AlarmasVentana", "%1 y %2").arg(y, uno);
        }
        espera = espera.isEmpty() ? y : QCoreApplication::translate("AlarmasVentana", "%1 o %2").arg(espera, y);
    }
    if (!espera.isEmpty())
        texto = QCoreApplication::translate("AlarmasVentana", "%1, esperando %2").arg(texto, espera);
    return texto;
}

QString nombre(int alarma) { return QString::fromStdString(alarmas_definicion(alarma).nombre); }

// Active ones first, then by priority, then the oldest change first.
bool antes_en_lista(const AlarmasVentana& v, int a, int b)
{
    // Tuples compare field by field and false sorts before true, hence the negated first field.
    // The index at the end separates alarms that tie in the rest, so their order does not jump
    // from one refill to the next.
    const auto clave = [&v](int i) {
        return std::make_tuple(!alarmas_activa(i), int(alarmas_definicion(i).prioridad), v.desde(i), i);
    };
    return clave(a) < clave(b);
}

// The keys of one alarm's group, how each becomes the core's value, and the
// setter it goes through.
struct ClaveAjuste {
    const char* clave;
    bool segundos;  // seconds, turned into scans; otherwise a whole percentage
};
// alarmas_aplicar_ajustes goes by position: 0 and 1 are limits, 2 and 3 land in retardos[0] and
// retardos[1]. A key added or moved here needs the index tests there changed too.
const ClaveAjuste kClaves[] = {{"limite_s", true}, {"limite_pct", false},
                               {"retardo_on_s", true}, {"retardo_off_s", true}};

// The banner takes the status bar's free width and, when its text is longer,
// shows it cut with an ellipsis; its text, tooltip and accessible name stay
// whole. With an alarm it paints itself in the form asked, so that a flash
// costs a repaint and never a new style or a new layout of the bar.
class BotonBanner : public QPushButton
{
public:
    using QPushButton::QPushButton;

    void fijar(FormaBanner forma, const QColor& color, bool encendido)
    {
        // mostrar_banner and parpadear call this whether or not something changed; the comparison
        // keeps a call that changes nothing from costing a repaint.
        if (forma == forma_ && color == color_ && encendido == encendido_)
            return;
        forma_ = forma;
        color_ = color;
        encendido_ = encendido;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without an alarm the style draws its own button from a copy of the options, so the cut
        // text goes into the drawing and text() keeps the whole one. The 16 pixels leave 8 at each
        // side.
        if (forma_ == FormaBanner::Ninguna) {
            QStylePainter p(this);
            QStyleOptionButton o;
            initStyleOption(&o);
            o.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, width() - 16));
            p.drawControl(QStyle::CE_PushButton, o);
            return;
        }
        QPainter p(this);
        const QColor propio = palette().color(QPalette::Window);
        // Fija is filled throughout, Parpadeo in its lit half, and Vuelta gets a frame instead.
        // The letters follow the fill: the palette's colour on an unfilled banner, white on a dark
        // colour, black on a light one. The high priority's red has lightness (208 + 16) / 2 =
        // 112, under 128, so white; the low one's yellow has (255 + 32) / 2 = 143, so black.
        const bool lleno = forma_ == FormaBanner::Fija || (forma_ == FormaBanner::Parpadeo && encendido_);
        const QColor letra = !lleno ? palette().color(QPalette::WindowText)
                             : color_.lightness() < 128 || color_ == alarmas_color(PRIORIDAD_ALTA) ? QColor(Qt::white)
                                                                                                  : QColor(Qt::black);
        p.fillRect(rect(), lleno ? color_ : propio);
        if (forma_ == FormaBanner::Vuelta) {
            p.setPen(QPen(color_, kMarco));
            p.setBrush(Qt::NoBrush);
            // A pen is drawn centred on its line, so the rectangle is moved in by half the pen's
            // width, 1.5 pixels, to keep the whole frame inside the widget.
            p.drawRect(QRectF(rect()).adjusted(kMarco / 2.0, kMarco / 2.0, -kMarco / 2.0, -kMarco / 2.0));
        }
        QFont negrita = font();
        negrita.setBold(true);
        p.setFont(negrita);
        p.setPen(letra);
        // Measured with the bold font the text is drawn in; the widget's plain metrics could let a
        // text that is too long pass as fitting.
        const QString cabe = QFontMetrics(negrita).elidedText(text(), Qt::ElideRight, std::max(0, width() - 16));
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, cabe);
        if (hasFocus()) {
            p.setPen(QPen(letra, 1, Qt::DotLine));
            // drawRect with a one-pixel pen reaches one pixel further right and down than the
            // rectangle's size, hence 5 there against 4 at the left and top. The dots stay inside
            // the returned form's frame.
            p.drawRect(rect().adjusted(kMarco + 1, kMarco + 1, -kMarco - 2, -kMarco - 2));
        }
    }

private:
    static constexpr int kMarco = 3;  // the returned form's frame, pixels
    FormaBanner forma_ = FormaBanner::Ninguna;
    QColor color_;
    bool encendido_ = true;
};

// Where the banner sits in the status bar: the bar lays this out, the banner
// fills it. A new text makes the button ask for a new layout; the bar, asked
// directly, would lay out and repaint all its fields at every change of the
// alarms. Here only a new height, that of another style, goes on to the bar.
class SitioBanner : public QWidget
{
public:
    explicit SitioBanner(QWidget* barra) : QWidget(barra) { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }

    void poner(QWidget* banner)
    {
        // altos reads the banner, so the pointer is set first; updateGeometry then makes the bar
        // ask for the size hints again, which are now the banner's.
        banner_ = banner;
        altos_ = altos();
        updateGeometry();
    }
    QSize sizeHint() const override { return banner_ ? banner_->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return banner_ ? banner_->minimumSizeHint() : QSize(); }

protected:
    bool event(QEvent* evento) override
    {
        // With no layout around it, the banner's request for a new one arrives here as
        // LayoutRequest. Only heights are compared, so a longer text stops at this widget; altos
        // runs after banner_ has proved not null.
        if (evento->type() == QEvent::LayoutRequest && banner_ && altos() != altos_) {
            altos_ = altos();
            updateGeometry();
        }
        return QWidget::event(evento);
    }
    void resizeEvent(QResizeEvent*) override
    {
        // No layout manages the banner inside this widget, so it is fitted by hand at each resize.
        if (banner_)
            banner_->setGeometry(rect());
    }

private:
    std::pair<int, int> altos() const { return {banner_->sizeHint().height(), banner_->minimumSizeHint().height()}; }

    QWidget* banner_{};
    std::pair<int, int> altos_{};
};

} // namespace

// The name under which commands are handed to the core: USER first, then the account's entry in
// the password database, and "?" when neither gives one, so the result is not empty.
QString alarmas_operador()
{
    QString quien = qEnvironmentVariable("USER");
    if (quien.isEmpty()) {
        if (const passwd* p = getpwuid(getuid()))
            quien = QString::fromLocal8Bit(p->pw_name);
    }
    return quien.isEmpty() ? QStringLiteral("?") : quien;
}

// The priority goes in as an index without a range check, so it has to be one of the enumerators.
QColor alarmas_color(alarma_prioridad prioridad) { return kColores[prioridad]; }

QString alarmas_texto_ventana(int alarma)
{
    if (alarma < 0 || alarma >= ALARMAS_NUM)
        return {};
    // The core hands over the parts and not a sentence, so each sentence is translated whole, with
    // its numbers where the language wants them.
    const alarma_partes p = alarmas_partes(alarma);
    switch (p.tipo) {
    case ALARMA_ETAPA:
        return texto_etapa(p);
    case ALARMA_DESCARTES:
        // Integer division drops the fraction: 7 of 60 gives 700 / 60 = 11. With no tiles counted
        // yet, the test on p.tiles shows 0 instead of dividing by it.
        return QCoreApplication::translate("AlarmasVentana", "%1 de los últimos %2 azulejos descartados (%3 %), "
                                                      "el límite es %4 % de %5")
            .arg(p.descartes)
            .arg(p.tiles)
            .arg(p.tiles ? p.descartes * 100 / p.tiles : 0)
            .arg(p.limite)
            .arg(ALARMAS_VENTANA_DESCARTES);
    case ALARMA_TARJETA:
        return QCoreApplication::translate("AlarmasVentana", "no se puede leer el puerto 0 de la tarjeta DAQ");
    case ALARMA_DIARIO:
        return QCoreApplication::translate("AlarmasVentana", "no se puede escribir el diario");
    case ALARMA_VIGILANCIA:
        return QCoreApplication::translate("AlarmasVentana",
                                           "ningún controlador ha escrito los actuadores en %1 ms: "
                                           "todos los actuadores parados (último cliente %2)")
            .arg(p.ms)
            .arg(QString::fromStdString(p.quien));
    // A negative p.ms stands for no answer at all; otherwise it is the response time in ms and the
    // text says the link is slower than the cycle.
    case ALARMA_ENLACE_IO:
        if (p.ms < 0)
            return QCoreApplication::translate("AlarmasVentana",
                                               "la E/S remota en %1 no responde: salidas paradas")
                .arg(QString::fromStdString(p.quien));
        return QCoreApplication::translate("AlarmasVentana",
                                           "la E/S remota en %1 responde en %2 ms, más lento que "
                                           "el ciclo")
            .arg(QString::fromStdString(p.quien))
            .arg(p.ms);
    }
    return {};
}

QString alarmas_texto_estado_ventana(alarma_estado estado)
{
    return estado == ALARMA_NORMAL ? traducir(QT_TRANSLATE_NOOP("AlarmasVentana", "normal")) : glosario(kEstados[estado]);
}

QString alarmas_texto_prioridad_ventana(alarma_prioridad prioridad) { return glosario(kPrioridades[prioridad]); }

// Two units at most, the larger first: 45 gives "45 s", 65 gives "1 min 05 s" and 3725 gives "1 h
// 02 min", where the seconds are dropped. A negative span, as after the clock was set back, counts
// as 0.
QString alarmas_texto_duracion(qint64 segundos)
{
    segundos = std::max<qint64>(0, segundos);
    const auto dos = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (segundos < 60)
        return QCoreApplication::translate("AlarmasVentana", "%1 s").arg(segundos);
    if (segundos < 3600)
        return QCoreApplication::translate("AlarmasVentana", "%1 min %2 s").arg(segundos / 60).arg(dos(segundos % 60));
    return QCoreApplication::translate("AlarmasVentana", "%1 h %2 min").arg(segundos / 3600).arg(dos(segundos / 60 % 60));
}

// Lower ranks come first on the banner: what still has to be acknowledged goes ahead of what is
// active but acknowledged. The -1 covers the normal and shelved states, which do not belong there;
// callers test for it before they compare keys, since as a key it would sort ahead of 0.
int alarmas_rango_banner(alarma_estado estado)
{
    switch (estado) {
    case ALARMA_ACTIVA_SIN_RECONOCER:
        return 0;
    case ALARMA_VUELTA_SIN_RECONOCER:
        return 1;
    case ALARMA_ACTIVA_RECONOCIDA:
        return 2;
    default:
        return -1;
    }
}

// The banner's order: the state's rank, then the priority (lower first).
static std::pair<int, int> clave(int i)
{
    return std::make_pair(alarmas_rango_banner(alarmas_estado(i)), int(alarmas_definicion(i).prioridad));
}

// Returns the alarm to show, or -1 with none standing, and counts the rest in otras: the first one
// found adds nothing and each later one adds one, whether or not it takes the place, so three
// standing alarms leave otras at 2. With equal keys the strict comparison keeps the lower index.
int alarmas_para_banner(int& otras)
{
    int elegida = -1;
    otras = 0;
    for (int i = 0; i < ALARMAS_NUM; ++i) {
        if (alarmas_rango_banner(alarmas_estado(i)) < 0)
            continue;
        if (elegida >= 0)
            ++otras;
        if (elegida < 0 || clave(i) < clave(elegida))
            elegida = i;
    }
    return elegida;
}

// Empty means the alarm may be shelved; otherwise the text is the reason, ready to be shown. The
// list asks before it opens its question and both archivar methods ask again, because the alarm
// can change state while the dialog is open. The index test goes first, as the other tests use the
// index.
QString alarmas_por_que_no_inhibir(int alarma)
{
    if (alarma < 0 || alarma >= ALARMAS_NUM)
        return QCoreApplication::translate("AlarmasVentana", "No hay ninguna alarma elegida");
    if (alarmas_definicion(alarma).prioridad == PRIORIDAD_ALTA && alarmas_sin_reconocer(alarma))
        return QCoreApplication::translate("AlarmasVentana", "%1 es de prioridad alta: se reconoce antes de inhibirla")
            .arg(nombre(alarma));
    if (alarmas_estado(alarma) == ALARMA_ARCHIVADA)
        return QCoreApplication::translate("AlarmasVentana", "%1 ya está inhibida").arg(nombre(alarma));
    return {};
}

bool alarmas_sonido() { return sonido_pedido; }

// Gives the stacker's number from 1 on, or 0 for an alarm that belongs to none; marcar_apiladores
// subtracts 1 to index its arrays. The stackers' diagrams have to be consecutive from
// DIAGRAMA_APL1 for the subtraction to hold.
int alarmas_apilador(int alarma)
{
    if (alarma < 0 || alarma >= ALARMAS_ETAPAS)
        return 0;
    const int diagrama = alarmas_definicion(alarma).diagrama;
    if (diagrama >= DIAGRAMA_APL1 && diagrama < DIAGRAMA_APL1 + ESTACIONES_APILADORES)
        return diagrama - DIAGRAMA_APL1 + 1;
    // M2's supervisions, one per stacker's pile, follow the stackers' own.
    const int primera_m2 = 1 + 2 * ESTACIONES_APILADORES;
    // With six stackers primera_m2 is 1 + 2 * 6 = 13, so alarm 13 belongs to stacker 1 and alarm
    // 15 to stacker 3. This counts on the order of the core's alarm table: moving or inserting
    // stage alarms there changes the answer here.
    return alarma >= primera_m2 ? alarma - primera_m2 + 1 : 0;
}

// Lays the settings over the defaults and collects a sentence for what is refused; a bad entry
// does not stop the others. The sound flag is put back to false first, so a second call does not
// inherit it from an earlier one. beginGroup and endGroup have to stay paired, or later keys would
// be looked for under the wrong prefix.
QStringList alarmas_aplicar_ajustes(QSettings& ajustes)
{
    alarmas_limites_por_omision();
    QStringList errores;
    const QString fichero = ajustes.fileName();
    const auto error = [&](const QString& clave, const QString& que) {
        errores << QCoreApplication::translate("AlarmasVentana", "%1: %2: %3").arg(fichero, clave, que);
    };
    ajustes.beginGroup(QStringLiteral("alarmas"));
    sonido_pedido = false;
    if (ajustes.contains(QStringLiteral("sonido"))) {
        const QString valor = ajustes.value(QStringLiteral("sonido")).toString().trimmed().toLower();
        if (valor == QLatin1String("true") || valor == QLatin1String("false"))
            sonido_pedido = valor == QLatin1String("true");
        else
            error(QStringLiteral("alarmas/sonido"),
                  QCoreApplication::translate("AlarmasVentana", "«%1» no es true ni false").arg(valor));
    }
    for (const QString& grupo : ajustes.childGroups()) {
        const int alarma = alarmas_buscar(grupo.toStdString());
        const QString prefijo = QStringLiteral("alarmas/") + grupo + QLatin1Char('/');
        // The continue comes before beginGroup(grupo), so no endGroup is owed here.
        if (alarma < 0) {
            error(prefijo, QCoreApplication::translate("AlarmasVentana", "no hay ninguna alarma con ese nombre"));
            continue;
        }
        ajustes.beginGroup(grupo);
        const alarma_definicion& d = alarmas_definicion(alarma);
        // The core takes both delays in one call, so the pair starts from the definition's and a
        // key that is present replaces its half: with retardo_on_s=2.5 alone, the first becomes 25
        // scans and the second stays. The call waits until the group's keys have been read, so the
        // order they come in does not matter.
        int retardos[2] = {d.retardo_on, d.retardo_off};
        bool cambia_retardos = false;
        for (const QString& clave : ajustes.childKeys()) {
            const auto c = std::find_if(std::begin(kClaves), std::end(kClaves),
                                        [&clave](const ClaveAjuste& k) { return clave == QLatin1String(k.clave); });
            const QString valor = ajustes.value(clave).toString();
            if (c == std::end(kClaves)) {
                error(prefijo + clave, QCoreApplication::translate("AlarmasVentana", "clave desconocida"));
                continue;
            }
            bool ok = false;
            const double numero = valor.toDouble(&ok);
            const int escaneos = c->segundos ? int(std::lround(numero * kEscaneosPorSegundo)) : int(numero);
            const int indice = int(c - std::begin(kClaves));
            const bool es_limite = indice < 2;
            // A limit belongs to one type of alarm: limite_s to a stage's, limite_pct to the
            // discards'. The delays apply to all types.
            const bool aplica = indice == 0   ? d.tipo == ALARMA_ETAPA
                                : indice == 1 ? d.tipo == ALARMA_DESCARTES
                                              : true;
            if (!aplica) {
                error(prefijo + clave, QCoreApplication::translate("AlarmasVentana", "esta alarma no tiene ese límite"));
                continue;
            }
            if (!ok || !std::isfinite(numero) || std::abs(numero) > 1e6
                || (!c->segundos && numero != std::floor(numero))) {
                error(prefijo + clave, QCoreApplication::translate("AlarmasVentana", "«%1» no es un número válido").arg(valor));
                continue;
            }
            // A limit goes to the core as soon as it is read, and the core may refuse it; the
            // delays are only gathered here.
            if (es_limite) {
                if (!alarmas_fijar_limite(alarma, escaneos))
                    error(prefijo + clave, QCoreApplication::translate("AlarmasVentana", "el valor %1 no se admite").arg(valor));
            } else {
                retardos[indice - 2] = escaneos;
                cambia_retardos = true;
            }
        }
        if (cambia_retardos && !alarmas_fijar_retardos(alarma, retardos[0], retardos[1]))
            error(prefijo + QStringLiteral("retardo_*"),
                  QCoreApplication::translate("AlarmasVentana", "los retardos %1 y %2 escaneos no se admiten").arg(retardos[0]).arg(retardos[1]));
        ajustes.endGroup();
    }
    ajustes.endGroup();
    return errores;
}

// --- The banner and the history

AlarmasVentana::AlarmasVentana(QWidget& ventana, QStatusBar& barra) : QObject(&ventana), ventana_(ventana)
{
    // Only the holder is added to the bar; the banner sits inside it as a child. Its stretch of 1
    // against the counter's 0 gives the holder the bar's free width.
    auto* sitio = new SitioBanner(&barra);
    banner_ = new BotonBanner(sitio);
    banner_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    banner_->setObjectName(QStringLiteral("bannerAlarmas"));
    banner_->setAutoFillBackground(true);
    // From the keyboard F12 opens the list. Tab reaches the banner, last
    // after the form's own chain, only while it shows a standing alarm;
    // with none, the form's chain is as the form made it.
    banner_->setFocusPolicy(Qt::NoFocus);
    banner_->setAccessibleDescription(
        QCoreApplication::translate("AlarmasVentana", "Abre la lista de alarmas (%1)").arg(QKeySequence(kTeclaLista).toString(QKeySequence::NativeText)));
    sitio->poner(banner_);
    barra.addPermanentWidget(sitio, 1);
    // The others' count has a place of its own, never cut by a long banner.
    contador_ = new QLabel(&barra);
    contador_->setObjectName(QStringLiteral("contadorAlarmas"));
    contador_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    contador_->setContentsMargins(6, 0, 6, 0);
    QFont negrita = contador_->font();
    negrita.setBold(true);
    contador_->setFont(negrita);
    contador_->hide();
    barra.addPermanentWidget(contador_, 0);
    connect(banner_, &QPushButton::clicked, this, &AlarmasVentana::abrir_lista);
    // A shortcut of its own rather than the button's, which clicks only
    // after its animation.
    auto* tecla = new QShortcut(QKeySequence(kTeclaLista), &ventana);
    connect(tecla, &QShortcut::activated, this, &AlarmasVentana::abrir_lista);
    parpadeo_ = new QTimer(this);
    parpadeo_->setObjectName(QStringLiteral("parpadeoAlarmas"));
    parpadeo_->setInterval(kParpadeoMs);
    connect(parpadeo_, &QTimer::timeout, this, &AlarmasVentana::parpadear);
    segundero_ = new QTimer(this);
    segundero_->setObjectName(QStringLiteral("relojAlarmas"));
    segundero_->setInterval(kSegundoMs);
    connect(segundero_, &QTimer::timeout, this, &AlarmasVentana::refrescar);
    // The flag is copied, so alarmas_aplicar_ajustes has to run before the window is built for its
    // sound setting to count here.
    sonido_ = alarmas_sonido();
    // From here on the core calls cambio on this object. seguir follows to show the alarms that
    // already stand, which no change would announce.
    alarmas_fijar_observador(this);
    seguir();
}

// The core was given a bare pointer to this object, so it is withdrawn before the object goes.
AlarmasVentana::~AlarmasVentana() { alarmas_fijar_observador(nullptr); }

// Called by the core at a change of state. It records and does not draw: seguir, or the command
// that caused the change, does that afterwards. The text is taken now because the numbers behind
// it move on, and the history has to keep what was said at that moment.
void AlarmasVentana::cambio(int alarma, alarma_estado antes, alarma_estado ahora, const std::string& quien)
{
    const QDateTime cuando = this->ahora();
    // At 2000 entries the oldest 500 go in one step, leaving 1500: erasing one from the front at
    // each new entry would shift the whole vector every time.
    if (historial_.size() >= kHistorialMaximo)
        historial_.erase(historial_.begin(), historial_.begin() + kHistorialMaximo / 4);
    // The core's report has no place for the reason, so archivar and archivar_hasta_fin_de_turno
    // leave it in motivo_ around their call to the core. This works as long as the change is
    // reported before that call returns.
    const QString motivo = ahora == ALARMA_ARCHIVADA ? motivo_ : QString();
    historial_.push_back(
        {cuando, alarma, antes, ahora, QString::fromStdString(quien), alarmas_texto_ventana(alarma), motivo});
    desde_[alarma] = cuando;
    // Going back from acknowledged to unacknowledged is taken as the same occurrence: its
    // activation time stands and it does not beep. Coming from another state, the shelved one
    // included, counts as a new one.
    if (ahora == ALARMA_ACTIVA_SIN_RECONOCER && antes != ALARMA_ACTIVA_RECONOCIDA) {
        activada_[alarma] = cuando;
        // A new high alarm is heard, when the settings ask for it.
        if (sonido_ && alarmas_definicion(alarma).prioridad == PRIORIDAD_ALTA) {
            QApplication::beep();
            ++pitidos_;
        }
    }
    alarmas_diario_anotar(alarma, antes, ahora, quien, motivo.toStdString());
}

// Cheap to call often: while the core's counter stays the same nothing is drawn. The journal may
// become active after this object is built, so the reconciling waits here until it is, and goes
// before the drawing so that the list finds its rows.
void AlarmasVentana::seguir()
{
    if (!conciliado_ && diario_activo())
        conciliar_con_diario();
    if (!primera_ && alarmas_cambios() == visto_)
        return;
    mostrar();
}

// Joins the journal's last word on each alarm to the present state. If its last row says an alarm
// was active and the alarm is now normal, one row from active to normal is added to the history
// and to the journal, without an operator. An alarm with no row in the period is left out, as
// there is nothing to compare it with.
void AlarmasVentana::conciliar_con_diario()
{
    // Set before the reading, so one that fails is not tried again at each seguir.
    conciliado_ = true;
    const std::string fichero = diario_fichero();
    if (fichero.empty())
        return;
    const long long ahora_ms = QDateTime::currentMSecsSinceEpoch();
    std::vector<informe_evento> filas;
    if (!informe_eventos(fichero, ahora_ms - kDiasHistoria * kMsPorDia, ahora_ms + 1, filas,
                         diario_nombre_tipo(DIARIO_ALARMA), kMaximoHistoria)
             .empty())
        return;
    std::array<int, ALARMAS_NUM> ultimo;
    ultimo.fill(-1);
    // Later rows overwrite earlier ones, so what remains for each alarm is the state after the
    // last change read.
    for (const informe_evento& e : filas) {
        alarmas_fila_diario f;
        if (alarmas_diario_leer(e.texto, f))
            ultimo[f.alarma] = f.ahora;
    }
    for (int i = 0; i < ALARMAS_NUM; ++i) {
        if (ultimo[i] < 0 || alarma_estado(ultimo[i]) == alarmas_estado(i))
            continue;
        const alarma_estado antes = alarma_estado(ultimo[i]);
        historial_.push_back({this->ahora(), i, antes, alarmas_estado(i), QString(), alarmas_texto_ventana(i), {}});
        alarmas_diario_anotar(i, antes, alarmas_estado(i), {});
    }
}

void AlarmasVentana::mostrar()
{
    primera_ = false;
    // The counter is noted before drawing, so a command that calls this directly does not make the
    // next seguir draw the same change again. A hidden list is not filled here: abrir_lista fills
    // it when it is shown.
    visto_ = alarmas_cambios();
    mostrar_banner();
    if (lista_ && lista_->isVisible())
        lista_->rellenar();
}

// Runs each second from segundero_. The list's rows are updated in place and not rebuilt, so its
// selection and scroll position hold.
void AlarmasVentana::refrescar()
{
    mostrar_banner();
    if (lista_ && lista_->isVisible())
        lista_->refrescar_activas();
}

void AlarmasVentana::parpadear()
{
    // Only the phase changes here: the form is the one mostrar_banner settled last, and the alarm
    // is looked up again just for its colour.
    encendido_ = !encendido_;
    int otras = 0;
    const int a = alarmas_para_banner(otras);
    static_cast<BotonBanner*>(banner_)->fijar(forma_, a < 0 ? QColor() : alarmas_color(alarmas_definicion(a).prioridad),
                                              encendido_);
}

// Builds the whole line for the alarm that alarmas_para_banner picks. The time is that of its
// activation, so acknowledging it does not restart the count; without one recorded it is the last
// change, and with neither it shows dashes. The values go in through a single arg call, so a
// percent sign inside the alarm's own text is not taken for a place marker.
QString AlarmasVentana::texto_banner() const
{
    int otras = 0;
    const int a = alarmas_para_banner(otras);
    if (a < 0)
        return QCoreApplication::translate("AlarmasVentana", "Sin alarmas en pie");
    const QDateTime desde = activada_[a].isValid() ? activada_[a] : desde_[a];
    const QString cuando = desde.isValid() ? desde.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("--:--:--");
    const QString cuanto = desde.isValid() ? alarmas_texto_duracion(desde.secsTo(this->ahora())) : QString();
    // "ALTA, activa sin reconocer, desde 12:30:05 (25 s) · APL3.E33: APL3 lleva ..."
    return QCoreApplication::translate("AlarmasVentana", "%1, %2, desde %3 (%4) · %5: %6")
        .arg(alarmas_texto_prioridad_ventana(alarmas_definicion(a).prioridad).toUpper(),
             alarmas_texto_estado_ventana(alarmas_estado(a)), cuando, cuanto, nombre(a), alarmas_texto_ventana(a));
}

void AlarmasVentana::mostrar_banner()
{
    int otras = 0;
    const int a = alarmas_para_banner(otras);
    const QString texto = texto_banner();
    // This runs each second while an alarm stands, so the button and the counter are written only
    // when their text differs; accessible name and tooltip go along with the text.
    if (texto != banner_->text()) {
        banner_->setText(texto);
        banner_->setAccessibleName(QCoreApplication::translate("AlarmasVentana", "Alarmas: %1").arg(texto));
        banner_->setToolTip(texto);
    }
    const QString cuenta = otras ? QCoreApplication::translate("AlarmasVentana", "+%1 más").arg(otras) : QString();
    if (cuenta != contador_->text()) {
        contador_->setText(cuenta);
        contador_->setToolTip(QCoreApplication::translate("AlarmasVentana", "Otras alarmas en pie: %1 (F12 las lista)").arg(otras));
        contador_->setAccessibleName(contador_->toolTip());
    }
    contador_->setVisible(otras > 0);
    // Changing the policy does not take away a focus already held, hence the clearFocus when the
    // last standing alarm goes.
    banner_->setFocusPolicy(a < 0 ? Qt::NoFocus : Qt::TabFocus);
    if (a < 0 && banner_->hasFocus())
        banner_->clearFocus();

    const FormaBanner forma = a < 0 ? FormaBanner::Ninguna
                              : alarmas_estado(a) == ALARMA_ACTIVA_SIN_RECONOCER ? FormaBanner::Parpadeo
                              : alarmas_estado(a) == ALARMA_VUELTA_SIN_RECONOCER ? FormaBanner::Vuelta
                                                                                  : FormaBanner::Fija;
    // A new flash starts lit: an alarm just raised is seen at once.
    if (forma == FormaBanner::Parpadeo && forma_ != FormaBanner::Parpadeo)
        encendido_ = true;
    // Stored only now: the test above needs the previous form to tell a flash that begins from one
    // already going on.
    forma_ = forma;
    if (forma != FormaBanner::Parpadeo)
        encendido_ = true;
    static_cast<BotonBanner*>(banner_)->fijar(forma, a < 0 ? QColor() : alarmas_color(alarmas_definicion(a).prioridad),
                                              encendido_);
    // Starting a running timer would begin its interval anew, and this method runs again and again
    // while an alarm flashes, so each timer is started or stopped only when its state has to
    // change.
    if ((forma == FormaBanner::Parpadeo) != parpadeo_->isActive()) {
        if (forma == FormaBanner::Parpadeo)
            parpadeo_->start();
        else
            parpadeo_->stop();
    }
    marcar_apiladores();
    // The standing time counts on, every second, scans or no scans.
    if ((a >= 0) != segundero_->isActive()) {
        if (a >= 0)
            segundero_->start();
        else
            segundero_->stop();
    }
}

// The view is not owned and is read at each update of the banner, so it has to stay alive while it
// is set here. Null is accepted and ends the marking, leaving existing marks as they are.
void AlarmasVentana::fijar_vista(const VistaSupervision* vista)
{
    vista_ = vista;
    marcar_apiladores();
}

void AlarmasVentana::marcar_apiladores()
{
    if (!vista_)
        return;
    const ElementosEscena& e = vista_->elementos();
    // The positions have to follow the stacker numbers: entry 0 is stacker 1, as alarmas_apilador
    // counts.
    QGraphicsPixmapItem* const apiladores[ESTACIONES_APILADORES] = {e.img_apilador1, e.img_apilador2, e.img_apilador3,
                                                                    e.img_apilador4, e.img_apilador5, e.img_apilador6};
    std::array<int, ESTACIONES_APILADORES> peor;
    peor.fill(-1);
    for (int i = 0; i < ALARMAS_ETAPAS; ++i) {
        const int n = alarmas_apilador(i);
        if (n == 0 || alarmas_rango_banner(alarmas_estado(i)) < 0)
            continue;
        // Each stacker gets one mark, for the alarm that would come first on the banner; with
        // equal keys the lower index stays.
        if (peor[n - 1] < 0 || clave(i) < clave(peor[n - 1]))
            peor[n - 1] = i;
    }
    for (int n = 0; n < ESTACIONES_APILADORES; ++n) {
        QGraphicsPixmapItem* apilador = apiladores[n];
        if (!apilador)
            continue;
        // The mark is found by its tag among the pixmap's children and no pointer to it is kept:
        // as a child it moves with the stacker and is deleted with it. The cast rests on the tag,
        // which is set below on a QGraphicsRectItem; another kind of item must not carry it.
        QGraphicsRectItem* marca = nullptr;
        for (QGraphicsItem* hijo : apilador->childItems())
            if (hijo->data(0).toString() == QLatin1String("marcaAlarma"))
                marca = static_cast<QGraphicsRectItem*>(hijo);
        const int a = peor[n];
        if (a < 0) {
            if (marca)
                marca->hide();
            continue;
        }
        if (!marca) {
            marca = new QGraphicsRectItem(apilador);
            marca->setData(0, QStringLiteral("marcaAlarma"));
        }
        QColor color = alarmas_color(alarmas_definicion(a).prioridad);
        marca->setPen(QPen(color, 4));
        // The pen has already taken the opaque colour; from here the same variable is translucent,
        // so that the fill lets the stacker show through.
        color.setAlpha(70);
        marca->setBrush(color);
        marca->setRect(apilador->boundingRect().adjusted(-4, -4, 4, 4));
        marca->setToolTip(nombre(a) + QStringLiteral(": ") + alarmas_texto_ventana(a));
        marca->show();
    }
}

// The dialog is made at the first opening and kept, with the window as its parent. Its journal
// rows are read at each opening and before rellenar, which uses them; changes made while the list
// is open reach it from the session's history.
void AlarmasVentana::abrir_lista()
{
    if (!lista_)
        lista_ = new DialogoAlarmas(*this, &ventana_);
    lista_->leer_diario();
    lista_->rellenar();
    lista_->show();
    lista_->raise();
    lista_->activateWindow();
}

bool AlarmasVentana::reconocer(int alarma)
{
    // The list passes -1 when no row is chosen, and that must not reach the core. The display is
    // brought up to date whatever the answer.
    const bool hecho = alarma >= 0 && alarmas_reconocer(alarma, alarmas_operador().toStdString());
    mostrar();
    return hecho;
}

int AlarmasVentana::reconocer_todas()
{
    const int n = alarmas_reconocer_todas(alarmas_operador().toStdString());
    mostrar();
    return n;
}

bool AlarmasVentana::archivar_hasta_fin_de_turno(int alarma, const QString& motivo)
{
    // The rules are checked here too and not left to the dialog: the state may have changed since
    // it asked, and a blank reason is refused.
    if (!alarmas_por_que_no_inhibir(alarma).isEmpty() || motivo.trimmed().isEmpty())
        return false;
    const long long ahora_ms = QDateTime::currentMSecsSinceEpoch();
    // With the default shifts, at 13:00 this is 14:00, so 3600 s are added below. The 999 there
    // rounds a part of a second up: 1500 ms left give 2499 / 1000 = 2 s, so the time asked for
    // does not fall short of the shift's end.
    const long long fin_ms = turnos_de(turnos_ajustes(), ahora_ms).fin_ms;
    // The scan's clock counts whole seconds, and may be the virtual one: the
    // shift's end is as far from its now as from the calendar's.
    const long long hasta = static_cast<long long>(escaneo_ahora()) + (fin_ms - ahora_ms + 999) / 1000;
    motivo_ = motivo.trimmed();
    const bool hecho = alarmas_archivar_hasta(alarma, hasta, alarmas_operador().toStdString());
    // Cleared at once, so a later shelving that brings no reason does not take this one.
    motivo_.clear();
    mostrar();
    return hecho;
}

bool AlarmasVentana::archivar(int alarma, int minutos, const QString& motivo)
{
    if (!alarmas_por_que_no_inhibir(alarma).isEmpty() || minutos <= 0 || motivo.trimmed().isEmpty())
        return false;
    motivo_ = motivo.trimmed();
    // Minutes become scans: 10 give 6000. The widening comes before the product, so a large count
    // does not overflow int.
    const bool hecho = alarmas_archivar_durante(alarma, (long long)minutos * kEscaneosPorMinuto,
                                                alarmas_operador().toStdString());
    motivo_.clear();
    mostrar();
    return hecho;
}

bool AlarmasVentana::desarchivar(int alarma)
{
    const bool hecho = alarma >= 0 && alarmas_desarchivar(alarma, alarmas_operador().toStdString());
    mostrar();
    return hecho;
}

QDateTime AlarmasVentana::vuelve(int alarma) const
{
    // A negative remainder stands for an alarm with no time to wait for and gives an invalid date;
    // otherwise the seconds left are added to the present clock.
    const long long segundos = alarmas_archivo_restante(alarma);
    return segundos < 0 ? QDateTime() : this->ahora().addSecs(segundos);
}

// --- The list

DialogoAlarmas::DialogoAlarmas(AlarmasVentana& alarmas, QWidget* padre) : QDialog(padre), alarmas_(alarmas)
{
    setObjectName(QStringLiteral("dialogoAlarmas"));
    setWindowTitle(tr("Alarmas"));
    auto* capas = new QVBoxLayout(this);

    // Adds a label and its tree to the layout together, so the two calls below fill places 0 to 3.
    // That is why the notice can later go in at 2, between the two trees, once both are there.
    const auto arbol = [this, capas](const char* nombre_objeto, const QString& titulo, const QStringList& columnas,
                                     QLabel** titulo_salida = nullptr) {
        auto* etiqueta = new QLabel(titulo, this);
        if (titulo_salida)
            *titulo_salida = etiqueta;
        auto* t = new QTreeWidget(this);
        t->setObjectName(QLatin1String(nombre_objeto));
        t->setRootIsDecorated(false);
        t->setHeaderLabels(columnas);
        t->setAccessibleName(titulo);
        t->header()->setStretchLastSection(true);
        etiqueta->setBuddy(t);
        capas->addWidget(etiqueta);
        capas->addWidget(t);
        return t;
    };
    activas_ = arbol("listaAlarmas", tr("Alarmas presentes"),
                     {tr("Alarma"), tr("Prioridad"), tr("Estado"), tr("Activada"), tr("Último cambio"), tr("Texto")});
    historia_ = arbol("historialAlarmas", tr("Cambios de esta sesión"),
                      {tr("Hora"), tr("Alarma"), tr("Antes"), tr("Ahora"), tr("Operador"), tr("Motivo"), tr("Texto")},
                      &titulo_historia_);
    // The whole text, wrapped in its column.
    for (QTreeWidget* t : {activas_, historia_}) {
        t->setWordWrap(true);
        t->setUniformRowHeights(false);
        t->setTextElideMode(Qt::ElideNone);
    }
    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("avisoAlarmas"));
    aviso_->setWordWrap(true);
    aviso_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    aviso_->hide();
    capas->insertWidget(2, aviso_);

    auto* fila = new QHBoxLayout;
    const auto boton = [this, fila](const char* nombre_objeto, const QString& texto, const QKeySequence& tecla,
                                    const QString& descripcion) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre_objeto));
        // The shortcut goes through click, which does nothing on a disabled button, so the key
        // obeys the same enabling as the mouse.
        connect(new QShortcut(tecla, this), &QShortcut::activated, b, &QPushButton::click);
        // In a dialog Enter presses an auto-default button, and push buttons are that by default
        // there; this keeps a stray Enter from running a command.
        b->setAutoDefault(false);
        const QString atajo = tecla.toString(QKeySequence::NativeText);
        b->setAccessibleName(texto);
        b->setAccessibleDescription(descripcion + QStringLiteral(" (") + atajo + QLatin1Char(')'));
        b->setToolTip(b->accessibleDescription());
        fila->addWidget(b);
        return b;
    };
    reconocer_ = boton("btReconocer", tr("Reconocer"), QKeySequence(Qt::CTRL | Qt::Key_K),
                       tr("Reconoce la alarma elegida"));
    reconocer_todas_ = boton("btReconocerTodas", tr("Reconocer todas"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
                             tr("Reconoce todas las alarmas sin reconocer"));
    archivar_ = boton("btInhibir", tr("Inhibir…"), QKeySequence(Qt::CTRL | Qt::Key_J),
                      tr("Inhibe la alarma elegida: pregunta durante cuánto tiempo y por qué"));
    desarchivar_ = boton("btDesinhibir", tr("Quitar inhibición"), QKeySequence(Qt::CTRL | Qt::Key_U),
                         tr("Devuelve la alarma elegida, inhibida, a su estado"));
    ver_grafcet_ = boton("btVerGrafcet", tr("Ver en el Grafcet"), QKeySequence(Qt::CTRL | Qt::Key_G),
                         tr("Abre la ventana Grafcet en la etapa de la alarma elegida"));
    fila->addStretch();
    auto* cerrar = new QPushButton(tr("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("btCerrarAlarmas"));
    cerrar->setAutoDefault(false);
    fila->addWidget(cerrar);
    capas->addLayout(fila);

    // elegida is asked at the click and not when connecting, so the command goes to the row
    // current at that time, or as -1 with none.
    connect(reconocer_, &QPushButton::clicked, this, [this] { alarmas_.reconocer(elegida()); });
    connect(reconocer_todas_, &QPushButton::clicked, this, [this] { alarmas_.reconocer_todas(); });
    connect(archivar_, &QPushButton::clicked, this, &DialogoAlarmas::inhibir);
    connect(desarchivar_, &QPushButton::clicked, this, [this] {
        aviso_->hide();
        if (!alarmas_.desarchivar(elegida())) {
            aviso_->setText(tr("La alarma elegida no está inhibida"));
            aviso_->show();
        }
    });
    connect(cerrar, &QPushButton::clicked, this, &QDialog::close);
    // Only a stage's alarm has a chart to be seen in.
    const auto ver = [this] {
        const int a = elegida();
        if (a >= 0 && alarmas_definicion(a).tipo == ALARMA_ETAPA)
            emit alarmas_.ver_en_grafcet(a);
    };
    connect(ver_grafcet_, &QPushButton::clicked, this, ver);
    connect(activas_, &QTreeWidget::itemActivated, this, ver);
    // Refilling the tree moves the current row too, at times to none, so the handler has to cope
    // with -1 before it asks the core about the alarm.
    connect(activas_, &QTreeWidget::currentItemChanged, this, [this] {
        const int a = elegida();
        ver_grafcet_->setEnabled(a >= 0 && alarmas_definicion(a).tipo == ALARMA_ETAPA);
        desarchivar_->setEnabled(a >= 0 && alarmas_estado(a) == ALARMA_ARCHIVADA);
    });
    ver_grafcet_->setEnabled(false);
    desarchivar_->setEnabled(false);
    resize(980, 480);
}

// Leaves rellenar what it needs: whether the journal serves (con_diario_), its rows, and the time
// up to which it speaks (diario_hasta_ms_). The rows and the error are cleared first, so a failed
// reading leaves no old ones behind; after an error the list falls back on the session's own
// changes, with the reason in its title.
void DialogoAlarmas::leer_diario()
{
    del_diario_.clear();
    error_diario_.clear();
    const std::string fichero = diario_fichero();
    con_diario_ = diario_activo() && !fichero.empty();
    if (!con_diario_)
        return;
    const long long ahora = QDateTime::currentMSecsSinceEpoch();
    const long long desde = ahora - kDiasHistoria * kMsPorDia;
    std::vector<informe_evento> filas;
    const std::string error = informe_eventos(fichero, desde, ahora + 1, filas, diario_nombre_tipo(DIARIO_ALARMA),
                                              kMaximoHistoria);
    if (!error.empty()) {
        con_diario_ = false;
        error_diario_ = QString::fromStdString(error);
        return;
    }
    // rellenar adds the session's changes later than this. With no rows it is the start of the
    // period, so the session's changes since then are all shown.
    diario_hasta_ms_ = filas.empty() ? desde : filas.back().utc_ms;
    for (const informe_evento& e : filas) {
        alarmas_fila_diario f;
        // Rows that do not read as an alarm's change are passed over. The time is rebuilt with the
        // offset its row carries, in minutes there and in seconds here: 120 becomes 7200. A row so
        // keeps its own local time, even across a change to or from daylight saving.
        if (alarmas_diario_leer(e.texto, f))
            del_diario_.push_back({QDateTime::fromMSecsSinceEpoch(e.utc_ms, Qt::OffsetFromUTC, e.offset_min * 60),
                                   f.alarma, f.antes, f.ahora, QString::fromStdString(f.quien),
                                   QString::fromStdString(f.texto), QString::fromStdString(f.motivo)});
    }
}

// The core's index travels in column 0 under Qt::UserRole, put there by rellenar, so the row's
// place in the sorted list does not matter. The answer is -1 with no row chosen.
int DialogoAlarmas::elegida() const
{
    const QTreeWidgetItem* fila = activas_->currentItem();
    return fila ? fila->data(0, Qt::UserRole).toInt() : -1;
}

void DialogoAlarmas::elegir(int alarma)
{
    // An alarm that is no longer in the list leaves the current row as it is; rellenar checks for
    // that and falls back on the first one.
    for (int i = 0; i < activas_->topLevelItemCount(); ++i)
        if (activas_->topLevelItem(i)->data(0, Qt::UserRole).toInt() == alarma)
            activas_->setCurrentItem(activas_->topLevelItem(i));
}

void DialogoAlarmas::inhibir()
{
    const int a = elegida();
    const QString no = alarmas_por_que_no_inhibir(a);
    // Set in both cases, so that a notice from an earlier attempt goes away when this one is
    // allowed.
    aviso_->setText(no);
    aviso_->setVisible(!no.isEmpty());
    if (!no.isEmpty())
        return;
    // This end is only shown in the question; archivar_hasta_fin_de_turno works it out by itself
    // from the moment it is called.
    const long long fin_ms = turnos_de(turnos_ajustes(), QDateTime::currentMSecsSinceEpoch()).fin_ms;
    DialogoInhibir pregunta(nombre(a), QDateTime::fromMSecsSinceEpoch(fin_ms).toString(QStringLiteral("HH:mm")), this);
    if (pregunta.exec() != QDialog::Accepted)
        return;
    if (pregunta.hasta_fin_de_turno())
        alarmas_.archivar_hasta_fin_de_turno(a, pregunta.motivo());
    else
        alarmas_.archivar(a, pregunta.minutos(), pregunta.motivo());
}

// The state as the list reads it: a shelved alarm says when it comes back.
static QString estado_en_lista(const AlarmasVentana& v, int i)
{
    if (alarmas_estado(i) != ALARMA_ARCHIVADA)
        return alarmas_texto_estado_ventana(alarmas_estado(i));
    // The date is added only when the return falls on another day: at 23:50 with 30 minutes to go,
    // 00:20 alone would read as already past.
    const QDateTime vuelve = v.vuelve(i);
    return QCoreApplication::translate("AlarmasVentana", "inhibida hasta las %1")
        .arg(vuelve.toString(vuelve.date() == v.ahora().date() ? QStringLiteral("HH:mm:ss")
                                                               : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Each row's text whole: in its column, wrapped, and in its tooltip and
// accessible description.
static void texto_entero(QTreeWidgetItem* fila, int columna, const QString& texto)
{
    fila->setText(columna, texto);
    fila->setToolTip(columna, texto);
    fila->setData(columna, Qt::AccessibleDescriptionRole, texto);
}

void DialogoAlarmas::refrescar_activas()
{
    // Brings the changing texts up to date without touching the rows themselves: a new or vanished
    // alarm, or a new order, waits for rellenar. Cells are written only when they differ, which
    // spares the tree needless work on its wrapped rows.
    for (int r = 0; r < activas_->topLevelItemCount(); ++r) {
        QTreeWidgetItem* fila = activas_->topLevelItem(r);
        const int i = fila->data(0, Qt::UserRole).toInt();
        const QString estado = estado_en_lista(alarmas_, i);
        if (fila->text(COL_ESTADO) != estado)
            fila->setText(COL_ESTADO, estado);
        const QString texto = alarmas_texto_ventana(i);
        if (fila->text(COL_TEXTO) != texto)
            texto_entero(fila, COL_TEXTO, texto);
    }
}

void DialogoAlarmas::rellenar()
{
    // Read before clear, which takes the chosen row away; the same alarm is then looked for among
    // the new rows.
    const int antes = elegida();
    std::vector<int> filas;
    for (int i = 0; i < ALARMAS_NUM; ++i)
        if (alarmas_estado(i) != ALARMA_NORMAL)
            filas.push_back(i);
    std::sort(filas.begin(), filas.end(), [this](int a, int b) { return antes_en_lista(alarmas_, a, b); });
    activas_->clear();
    const auto hora = [](const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); };
    for (int i : filas) {
        const alarma_definicion& d = alarmas_definicion(i);
        auto* fila = new QTreeWidgetItem(activas_, {nombre(i), alarmas_texto_prioridad_ventana(d.prioridad),
                                                    estado_en_lista(alarmas_, i), hora(alarmas_.activada(i)),
                                                    hora(alarmas_.desde(i))});
        texto_entero(fila, COL_TEXTO, alarmas_texto_ventana(i));
        fila->setData(0, Qt::UserRole, i);
        fila->setBackground(0, alarmas_color(d.prioridad));
        fila->setForeground(0, d.prioridad == PRIORIDAD_ALTA ? Qt::white : Qt::black);
    }
    if (!filas.empty())
        elegir(antes >= 0 ? antes : filas.front());
    if (elegida() < 0 && !filas.empty())
        elegir(filas.front());
    {
        const int a = elegida();
        desarchivar_->setEnabled(a >= 0 && alarmas_estado(a) == ALARMA_ARCHIVADA);
    }

    titulo_historia_->setText(con_diario_ ? tr("Cambios de los últimos %1 días (diario)").arg(kDiasHistoria)
                              : error_diario_.isEmpty()
                                  ? tr("Cambios de esta sesión")
                                  : tr("Cambios de esta sesión (el diario no se puede leer: %1)").arg(error_diario_));
    historia_->setAccessibleName(titulo_historia_->text());
    historia_->clear();
    // The journal's rows can come from different days and need the date; the session's own show
    // just the time.
    const QString formato = con_diario_ ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss");
    const auto fila = [this, &formato](const CambioAlarma& c) {
        auto* f = new QTreeWidgetItem(historia_, {c.cuando.toString(formato), nombre(c.alarma),
                                                  alarmas_texto_estado_ventana(c.antes),
                                                  alarmas_texto_estado_ventana(c.ahora), c.quien});
        texto_entero(f, 5, c.motivo);
        texto_entero(f, 6, c.texto);
        for (int columna = 0; columna < 5; ++columna)
            f->setToolTip(columna, c.texto);
    };
    // The session's changes the journal had not yet written when it was read, then the journal's.
    const auto& h = alarmas_.historial();
    for (auto c = h.rbegin(); c != h.rend() && (!con_diario_ || c->cuando.toMSecsSinceEpoch() > diario_hasta_ms_); ++c)
        fila(*c);
    // A journal row of this session's reads as the session saw it, in the
    // installed language: the journal keeps the text in its own words.
    const auto de_la_sesion = [&h](const CambioAlarma& c) -> const CambioAlarma* {
        // The session's time and the journal's are not expected to be equal: the same alarm with
        // the same change of state less than 2000 ms apart is taken as the same event, as with
        // 12:30:05.100 and 12:30:05.400. The search goes from the newest back and the first match
        // wins; null leaves the journal's own text.
        for (auto s = h.rbegin(); s != h.rend(); ++s)
            if (s->alarma == c.alarma && s->antes == c.antes && s->ahora == c.ahora
                && std::llabs(s->cuando.toMSecsSinceEpoch() - c.cuando.toMSecsSinceEpoch()) < 2000)
                return &*s;
        return nullptr;
    };
    for (auto c = del_diario_.rbegin(); c != del_diario_.rend(); ++c) {
        // A copy, so that del_diario_ keeps the journal's text for the next refill, when the
        // session's match may have been dropped from the history.
        CambioAlarma visto = *c;
        if (const CambioAlarma* s = de_la_sesion(*c))
            visto.texto = s->texto;
        fila(visto);
    }
    // The last column is left out: it takes the rest of the width, through setStretchLastSection.
    for (QTreeWidget* t : {activas_, historia_})
        for (int c = 0; c + 1 < t->columnCount(); ++c)
            t->resizeColumnToContents(c);
}

// --- The shelving's question

DialogoInhibir::DialogoInhibir(const QString& alarma, const QString& fin_de_turno, QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("dialogoInhibir"));
    setWindowTitle(tr("Inhibir %1").arg(alarma));
    auto* capas = new QVBoxLayout(this);
    auto* explica = new QLabel(tr("Mientras está inhibida, %1 no se muestra ni se cuenta; vuelve sola al acabar el plazo.")
                                   .arg(alarma),
                               this);
    explica->setWordWrap(true);
    capas->addWidget(explica);
    auto* forma = new QFormLayout;
    minutos_ = new QSpinBox(this);
    minutos_->setObjectName(QStringLiteral("minutosInhibir"));
    minutos_->setRange(1, 12 * 60);
    minutos_->setValue(10);
    minutos_->setSuffix(tr(" min"));
    minutos_->setAccessibleName(tr("Minutos de inhibición"));
    forma->addRow(tr("&Durante:"), minutos_);
    fin_de_turno_ = new QCheckBox(tr("hasta el &fin del turno (a las %1)").arg(fin_de_turno), this);
    fin_de_turno_->setObjectName(QStringLiteral("inhibirFinTurno"));
    fin_de_turno_->setAccessibleName(tr("Inhibir hasta el fin del turno"));
    fin_de_turno_->setAccessibleDescription(tr("Inhibe la alarma hasta que acabe el turno en curso, "
                                               "en lugar de durante los minutos indicados"));
    fin_de_turno_->setToolTip(tr("El turno en curso acaba a las %1").arg(fin_de_turno));
    // The minutes have no effect once the end of the shift is chosen, as inhibir then does not
    // read them; disabling the field shows it.
    connect(fin_de_turno_, &QCheckBox::toggled, minutos_, &QWidget::setDisabled);
    forma->addRow(QString(), fin_de_turno_);
    motivo_ = new QLineEdit(this);
    motivo_->setObjectName(QStringLiteral("motivoInhibir"));
    motivo_->setMaxLength(200);
    motivo_->setPlaceholderText(tr("p. ej. fc13 en reparación"));
    motivo_->setAccessibleName(tr("Motivo de la inhibición"));
    forma->addRow(tr("&Motivo:"), motivo_);
    capas->addLayout(forma);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* si = botones->button(QDialogButtonBox::Ok);
    si->setText(tr("Inhibir"));
    si->setObjectName(QStringLiteral("btConfirmarInhibir"));
    // The reason starts empty, so the button starts disabled. The connection below enables it only
    // while the trimmed text has something in it, the same rule the archivar methods apply.
    si->setEnabled(false);
    si->setDefault(true);
    connect(motivo_, &QLineEdit::textChanged, si, [si](const QString& t) { si->setEnabled(!t.trimmed().isEmpty()); });
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    capas->addWidget(botones);
    motivo_->setFocus();
}

// These answers are read after exec has returned, while the dialog still stands on inhibir's
// stack. motivo trims, so it gives the text the button was judged by.
int DialogoInhibir::minutos() const { return minutos_->value(); }
bool DialogoInhibir::hasta_fin_de_turno() const { return fin_de_turno_->isChecked(); }
QString DialogoInhibir::motivo() const { return motivo_->text().trimmed(); }
