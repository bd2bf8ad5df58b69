#include "alarmas_ventana.h"

#include <QCheckBox>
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
#include <QTreeWidget>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <utility>

#include "alarmas_diario.h"
#include "diario.h"
#include "escaneo.h"
#include "informe.h"
#include "turnos.h"
#include "turnos_ajustes.h"

namespace {

const char* const kContexto = "AlarmasVentana";

QString traducir(const char* texto) { return QCoreApplication::translate("AlarmasVentana", texto); }

// By alarma_prioridad.
const char* const kPrioridades[] = {
    QT_TRANSLATE_NOOP("AlarmasVentana", "alta"),
    QT_TRANSLATE_NOOP("AlarmasVentana", "media"),
    QT_TRANSLATE_NOOP("AlarmasVentana", "baja"),
};
static_assert(std::size(kPrioridades) == PRIORIDAD_BAJA + 1, "one name per alarma_prioridad");

const QColor kColores[] = {QColor(0xd0, 0x10, 0x10), QColor(0xff, 0x8c, 0x00), QColor(0xff, 0xe0, 0x20)};
static_assert(std::size(kColores) == PRIORIDAD_BAJA + 1, "one colour per alarma_prioridad");

// By alarma_estado.
const char* const kEstados[] = {
    QT_TRANSLATE_NOOP("AlarmasVentana", "normal"),
    QT_TRANSLATE_NOOP("AlarmasVentana", "activa sin reconocer"),
    QT_TRANSLATE_NOOP("AlarmasVentana", "activa reconocida"),
    QT_TRANSLATE_NOOP("AlarmasVentana", "vuelta a normal sin reconocer"),
    QT_TRANSLATE_NOOP("AlarmasVentana", "archivada"),
};
static_assert(std::size(kEstados) == ALARMA_NUM_ESTADOS, "one name per alarma_estado");

constexpr int kEscaneosPorMinuto = 600;
constexpr int kEscaneosPorSegundo = 10;
constexpr auto kTeclaLista = Qt::Key_F12;
constexpr long long kMsPorDia = 24LL * 3600 * 1000;
// Changes the session's history keeps; beyond, the oldest quarter goes.
constexpr std::size_t kHistorialMaximo = 2000;

// The unacknowledged alarm of highest priority (the first in the table among
// equals), or -1; `mas`: how many others are unacknowledged.
int primera_sin_reconocer(int& mas)
{
    int primera = -1;
    mas = 0;
    for (int i = 0; i < ALARMAS_NUM; ++i) {
        if (!alarmas_sin_reconocer(i))
            continue;
        if (primera >= 0)
            ++mas;
        if (primera < 0 || alarmas_definicion(i).prioridad < alarmas_definicion(primera).prioridad)
            primera = i;
    }
    return primera;
}

// The seconds of a count of scans, with the language's decimal separator: "15,0".
QString segundos(long long escaneos)
{
    return QString::number(escaneos / kEscaneosPorSegundo)
           + QCoreApplication::translate("AlarmasVentana", ",", "decimal separator")
           + QString::number(escaneos % kEscaneosPorSegundo);
}

// "fc13 = FC13_ON (ahora FC13_OFF)"
QString literal_que_bloquea(const alarma_literal& a, int etapa)
{
    const explicacion_literal& l = a.explicado;
    const QString texto = QString::fromStdString(l.texto);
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
    if (!p.marcada)
        return QCoreApplication::translate("AlarmasVentana", "%1 en %2 más de %3 s").arg(diagrama, etapa, segundos(p.escaneos));
    QString texto = QCoreApplication::translate("AlarmasVentana", "%1 lleva %2 s en %3").arg(diagrama, segundos(p.escaneos), etapa);
    QString espera;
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
const ClaveAjuste kClaves[] = {{"limite_s", true}, {"limite_pct", false},
                               {"retardo_on_s", true}, {"retardo_off_s", true}};

// The banner's colours and lettering while it shows an alarm of that priority.
QString estilo_de_banner(alarma_prioridad p)
{
    const QColor letra = p == PRIORIDAD_ALTA ? Qt::white : Qt::black;
    return QStringLiteral("QPushButton#bannerAlarmas { background-color: %1; color: %2; "
                          "font-weight: bold; border: none; padding: 1px 6px; } "
                          "QPushButton#bannerAlarmas:focus { border: 2px dotted %2; }")
        .arg(kColores[p].name(), letra.name());
}

// The banner takes the status bar's free width and, when its text is longer,
// shows it cut with an ellipsis; its text, tooltip and accessible name stay
// whole.
class BotonBanner : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton o;
        initStyleOption(&o);
        o.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, width() - 16));
        p.drawControl(QStyle::CE_PushButton, o);
    }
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
        banner_ = banner;
        altos_ = altos();
        updateGeometry();
    }
    QSize sizeHint() const override { return banner_ ? banner_->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return banner_ ? banner_->minimumSizeHint() : QSize(); }

protected:
    bool event(QEvent* evento) override
    {
        if (evento->type() == QEvent::LayoutRequest && banner_ && altos() != altos_) {
            altos_ = altos();
            updateGeometry();
        }
        return QWidget::event(evento);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (banner_)
            banner_->setGeometry(rect());
    }

private:
    std::pair<int, int> altos() const { return {banner_->sizeHint().height(), banner_->minimumSizeHint().height()}; }

    QWidget* banner_{};
    std::pair<int, int> altos_{};
};

} // namespace

QString alarmas_operador()
{
    QString quien = qEnvironmentVariable("USER");
    if (quien.isEmpty()) {
        if (const passwd* p = getpwuid(getuid()))
            quien = QString::fromLocal8Bit(p->pw_name);
    }
    return quien.isEmpty() ? QStringLiteral("?") : quien;
}

QColor alarmas_color(alarma_prioridad prioridad) { return kColores[prioridad]; }

QString alarmas_texto_ventana(int alarma)
{
    if (alarma < 0 || alarma >= ALARMAS_NUM)
        return {};
    const alarma_partes p = alarmas_partes(alarma);
    switch (p.tipo) {
    case ALARMA_ETAPA:
        return texto_etapa(p);
    case ALARMA_DESCARTES:
        return QCoreApplication::translate("AlarmasVentana", "%1 de las últimas %2 baldosas descartadas (%3 %), "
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

QString alarmas_texto_estado_ventana(alarma_estado estado) { return traducir(kEstados[estado]); }

QStringList alarmas_aplicar_ajustes(QSettings& ajustes)
{
    alarmas_limites_por_omision();
    QStringList errores;
    const QString fichero = ajustes.fileName();
    const auto error = [&](const QString& clave, const QString& que) {
        errores << QCoreApplication::translate("AlarmasVentana", "%1: %2: %3").arg(fichero, clave, que);
    };
    ajustes.beginGroup(QStringLiteral("alarmas"));
    for (const QString& grupo : ajustes.childGroups()) {
        const int alarma = alarmas_buscar(grupo.toStdString());
        const QString prefijo = QStringLiteral("alarmas/") + grupo + QLatin1Char('/');
        if (alarma < 0) {
            error(prefijo, QCoreApplication::translate("AlarmasVentana", "no hay ninguna alarma con ese nombre"));
            continue;
        }
        ajustes.beginGroup(grupo);
        const alarma_definicion& d = alarmas_definicion(alarma);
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
    auto* sitio = new SitioBanner(&barra);
    banner_ = new BotonBanner(sitio);
    banner_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    banner_->setObjectName(QStringLiteral("bannerAlarmas"));
    banner_->setAutoFillBackground(true);
    // From the keyboard F12 opens the list. Tab reaches the banner, last
    // after the form's own chain, only while it shows an alarm to
    // acknowledge; with none, the form's chain is as the form made it.
    banner_->setFocusPolicy(Qt::NoFocus);
    banner_->setAccessibleDescription(
        QCoreApplication::translate("AlarmasVentana", "Abre la lista de alarmas (%1)").arg(QKeySequence(kTeclaLista).toString(QKeySequence::NativeText)));
    sitio->poner(banner_);
    barra.addPermanentWidget(sitio, 1);
    connect(banner_, &QPushButton::clicked, this, &AlarmasVentana::abrir_lista);
    // A shortcut of its own rather than the button's, which clicks only
    // after its animation.
    auto* tecla = new QShortcut(QKeySequence(kTeclaLista), &ventana);
    connect(tecla, &QShortcut::activated, this, &AlarmasVentana::abrir_lista);
    alarmas_fijar_observador(this);
    seguir();
}

AlarmasVentana::~AlarmasVentana() { alarmas_fijar_observador(nullptr); }

void AlarmasVentana::cambio(int alarma, alarma_estado antes, alarma_estado ahora, const std::string& quien)
{
    // The calendar's local time is worked out once per millisecond: a
    // scan that raises many alarms asks for it once.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms != hora_ms_) {
        hora_ = QDateTime::fromMSecsSinceEpoch(ms);
        hora_ms_ = ms;
    }
    const QDateTime cuando = hora_;
    if (historial_.size() >= kHistorialMaximo)
        historial_.erase(historial_.begin(), historial_.begin() + kHistorialMaximo / 4);
    historial_.push_back({cuando, alarma, antes, ahora, QString::fromStdString(quien), alarmas_texto_ventana(alarma)});
    desde_[alarma] = cuando;
    alarmas_diario_anotar(alarma, antes, ahora, quien);
}

void AlarmasVentana::seguir()
{
    if (!primera_ && alarmas_cambios() == visto_)
        return;
    mostrar();
}

void AlarmasVentana::mostrar()
{
    primera_ = false;
    visto_ = alarmas_cambios();
    mostrar_banner();
    if (lista_ && lista_->isVisible())
        lista_->rellenar();
}

QString AlarmasVentana::texto_banner()
{
    int mas = 0;
    const int primera = primera_sin_reconocer(mas);
    if (primera < 0)
        return QCoreApplication::translate("AlarmasVentana", "Sin alarmas por reconocer");
    const QString texto = nombre(primera) + QStringLiteral(": ") + alarmas_texto_ventana(primera);
    return mas ? QCoreApplication::translate("AlarmasVentana", "%1 (y %2 más)").arg(texto).arg(mas) : texto;
}

void AlarmasVentana::mostrar_banner()
{
    int mas = 0;
    const int primera = primera_sin_reconocer(mas);
    const QString texto = texto_banner();
    if (texto != banner_->text()) {
        banner_->setText(texto);
        banner_->setAccessibleName(QCoreApplication::translate("AlarmasVentana", "Alarmas: %1").arg(texto));
        banner_->setToolTip(texto);
    }
    banner_->setFocusPolicy(primera < 0 ? Qt::NoFocus : Qt::TabFocus);
    if (primera < 0 && banner_->hasFocus())
        banner_->clearFocus();
    // A style sheet set again, even the same one, polishes the button anew
    // and lays the whole status bar out again: it is set only when the
    // colour changes.
    const int estilo = primera < 0 ? -1 : int(alarmas_definicion(primera).prioridad);
    if (estilo == estilo_banner_)
        return;
    estilo_banner_ = estilo;
    banner_->setStyleSheet(estilo < 0 ? QString() : estilo_de_banner(alarma_prioridad(estilo)));
    // Another style, another height: the bar lays its fields out again.
    banner_->ensurePolished();
    banner_->parentWidget()->updateGeometry();
}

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

bool AlarmasVentana::archivar_hasta_fin_de_turno(int alarma)
{
    const long long ahora_ms = QDateTime::currentMSecsSinceEpoch();
    const long long fin_ms = turnos_de(turnos_ajustes(), ahora_ms).fin_ms;
    // The scan's clock counts whole seconds, and may be the virtual one: the
    // shift's end is as far from its now as from the calendar's.
    const long long hasta = static_cast<long long>(escaneo_ahora()) + (fin_ms - ahora_ms + 999) / 1000;
    const bool hecho = alarma >= 0 && alarmas_archivar_hasta(alarma, hasta, alarmas_operador().toStdString());
    mostrar();
    return hecho;
}

bool AlarmasVentana::archivar(int alarma, int minutos)
{
    const bool hecho = alarma >= 0 && minutos > 0
                       && alarmas_archivar_durante(alarma, (long long)minutos * kEscaneosPorMinuto,
                                                   alarmas_operador().toStdString());
    mostrar();
    return hecho;
}

// --- The list

DialogoAlarmas::DialogoAlarmas(AlarmasVentana& alarmas, QWidget* padre) : QDialog(padre), alarmas_(alarmas)
{
    setObjectName(QStringLiteral("dialogoAlarmas"));
    setWindowTitle(tr("Alarmas"));
    auto* capas = new QVBoxLayout(this);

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
                     {tr("Alarma"), tr("Prioridad"), tr("Estado"), tr("Desde"), tr("Texto")});
    historia_ = arbol("historialAlarmas", tr("Cambios de esta sesión"),
                      {tr("Hora"), tr("Alarma"), tr("Antes"), tr("Ahora"), tr("Operador")}, &titulo_historia_);

    auto* fila = new QHBoxLayout;
    const auto boton = [this, fila](const char* nombre_objeto, const QString& texto, const QKeySequence& tecla,
                                    const QString& descripcion) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre_objeto));
        connect(new QShortcut(tecla, this), &QShortcut::activated, b, &QPushButton::click);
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
    archivar_ = boton("btArchivar", tr("Archivar"), QKeySequence(Qt::CTRL | Qt::Key_J),
                      tr("Archiva la alarma elegida durante los minutos indicados"));
    minutos_ = new QSpinBox(this);
    minutos_->setObjectName(QStringLiteral("minutosArchivo"));
    minutos_->setRange(1, 12 * 60);
    minutos_->setValue(10);
    minutos_->setSuffix(tr(" min"));
    minutos_->setAccessibleName(tr("Minutos de archivo"));
    fila->addWidget(minutos_);
    fin_de_turno_ = new QCheckBox(tr("hasta el &fin del turno"), this);
    fin_de_turno_->setObjectName(QStringLiteral("archivoFinTurno"));
    fin_de_turno_->setAccessibleName(tr("Archivar hasta el fin del turno"));
    fin_de_turno_->setAccessibleDescription(tr("Archiva la alarma elegida hasta que acabe el turno en curso, "
                                               "en lugar de durante los minutos indicados"));
    connect(fin_de_turno_, &QCheckBox::toggled, minutos_, &QWidget::setDisabled);
    fila->addWidget(fin_de_turno_);
    ver_grafcet_ = boton("btVerGrafcet", tr("Ver en el Grafcet"), QKeySequence(Qt::CTRL | Qt::Key_G),
                         tr("Abre la ventana Grafcet en la etapa de la alarma elegida"));
    fila->addStretch();
    auto* cerrar = new QPushButton(tr("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("btCerrarAlarmas"));
    cerrar->setAutoDefault(false);
    fila->addWidget(cerrar);
    capas->addLayout(fila);

    connect(reconocer_, &QPushButton::clicked, this, [this] { alarmas_.reconocer(elegida()); });
    connect(reconocer_todas_, &QPushButton::clicked, this, [this] { alarmas_.reconocer_todas(); });
    connect(archivar_, &QPushButton::clicked, this, [this] {
        if (fin_de_turno_->isChecked())
            alarmas_.archivar_hasta_fin_de_turno(elegida());
        else
            alarmas_.archivar(elegida(), minutos_->value());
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
    connect(activas_, &QTreeWidget::currentItemChanged, this, [this] {
        const int a = elegida();
        ver_grafcet_->setEnabled(a >= 0 && alarmas_definicion(a).tipo == ALARMA_ETAPA);
    });
    ver_grafcet_->setEnabled(false);
    resize(820, 420);
}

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
    diario_hasta_ms_ = filas.empty() ? desde : filas.back().utc_ms;
    for (const informe_evento& e : filas) {
        alarmas_fila_diario f;
        if (alarmas_diario_leer(e.texto, f))
            del_diario_.push_back({QDateTime::fromMSecsSinceEpoch(e.utc_ms, Qt::OffsetFromUTC, e.offset_min * 60),
                                   f.alarma, f.antes, f.ahora, QString::fromStdString(f.quien),
                                   QString::fromStdString(f.texto)});
    }
}

int DialogoAlarmas::elegida() const
{
    const QTreeWidgetItem* fila = activas_->currentItem();
    return fila ? fila->data(0, Qt::UserRole).toInt() : -1;
}

void DialogoAlarmas::elegir(int alarma)
{
    for (int i = 0; i < activas_->topLevelItemCount(); ++i)
        if (activas_->topLevelItem(i)->data(0, Qt::UserRole).toInt() == alarma)
            activas_->setCurrentItem(activas_->topLevelItem(i));
}

void DialogoAlarmas::rellenar()
{
    const int antes = elegida();
    std::vector<int> filas;
    for (int i = 0; i < ALARMAS_NUM; ++i)
        if (alarmas_estado(i) != ALARMA_NORMAL)
            filas.push_back(i);
    std::sort(filas.begin(), filas.end(), [this](int a, int b) { return antes_en_lista(alarmas_, a, b); });
    activas_->clear();
    for (int i : filas) {
        const alarma_definicion& d = alarmas_definicion(i);
        auto* fila = new QTreeWidgetItem(activas_, {nombre(i), traducir(kPrioridades[d.prioridad]),
                                                    alarmas_texto_estado_ventana(alarmas_estado(i)),
                                                    alarmas_.desde(i).toString(QStringLiteral("HH:mm:ss")),
                                                    alarmas_texto_ventana(i)});
        fila->setData(0, Qt::UserRole, i);
        fila->setBackground(0, alarmas_color(d.prioridad));
        fila->setForeground(0, d.prioridad == PRIORIDAD_ALTA ? Qt::white : Qt::black);
    }
    if (!filas.empty())
        elegir(antes >= 0 ? antes : filas.front());
    if (elegida() < 0 && !filas.empty())
        elegir(filas.front());

    const long long fin_ms = turnos_de(turnos_ajustes(), QDateTime::currentMSecsSinceEpoch()).fin_ms;
    fin_de_turno_->setToolTip(tr("El turno en curso acaba a las %1")
                                  .arg(QDateTime::fromMSecsSinceEpoch(fin_ms).toString(QStringLiteral("HH:mm"))));
    titulo_historia_->setText(con_diario_ ? tr("Cambios de los últimos %1 días (diario)").arg(kDiasHistoria)
                              : error_diario_.isEmpty()
                                  ? tr("Cambios de esta sesión")
                                  : tr("Cambios de esta sesión (el diario no se puede leer: %1)").arg(error_diario_));
    historia_->setAccessibleName(titulo_historia_->text());
    historia_->clear();
    const QString formato = con_diario_ ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss");
    const auto fila = [this, &formato](const CambioAlarma& c) {
        auto* f = new QTreeWidgetItem(historia_, {c.cuando.toString(formato), nombre(c.alarma),
                                                  alarmas_texto_estado_ventana(c.antes),
                                                  alarmas_texto_estado_ventana(c.ahora), c.quien});
        for (int columna = 0; columna < historia_->columnCount(); ++columna)
            f->setToolTip(columna, c.texto);
    };
    // The session's changes the journal had not yet written when it was read, then the journal's.
    const auto& h = alarmas_.historial();
    for (auto c = h.rbegin(); c != h.rend() && (!con_diario_ || c->cuando.toMSecsSinceEpoch() > diario_hasta_ms_); ++c)
        fila(*c);
    for (auto c = del_diario_.rbegin(); c != del_diario_.rend(); ++c)
        fila(*c);
    for (QTreeWidget* t : {activas_, historia_})
        for (int c = 0; c + 1 < t->columnCount(); ++c)
            t->resizeColumnToContents(c);
}
