#include "alarmas_ventana.h"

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

namespace {

const char* const kContexto = "AlarmasVentana";

QString traducir(const char* texto) { return QCoreApplication::translate(kContexto, texto); }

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
    banner_ = new BotonBanner(&barra);
    banner_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    banner_->setObjectName(QStringLiteral("bannerAlarmas"));
    banner_->setAutoFillBackground(true);
    // Out of the form's tab order: from the keyboard, F12 opens the list.
    banner_->setFocusPolicy(Qt::NoFocus);
    banner_->setAccessibleDescription(
        QCoreApplication::translate("AlarmasVentana", "Abre la lista de alarmas (%1)").arg(QKeySequence(kTeclaLista).toString(QKeySequence::NativeText)));
    barra.addPermanentWidget(banner_, 1);
    connect(banner_, &QPushButton::clicked, this, &AlarmasVentana::abrir_lista);
    // A shortcut of its own rather than the button's, which clicks only
    // after its animation.
    auto* tecla = new QShortcut(QKeySequence(kTeclaLista), &ventana);
    connect(tecla, &QShortcut::activated, this, &AlarmasVentana::abrir_lista);
    estados_.fill(ALARMA_NORMAL);
    seguir();
}

AlarmasVentana::~AlarmasVentana() = default;

void AlarmasVentana::seguir()
{
    if (!primera_ && alarmas_cambios() == visto_)
        return;
    registrar(QString());
}

void AlarmasVentana::registrar(const QString& quien)
{
    primera_ = false;
    visto_ = alarmas_cambios();
    const QDateTime ahora = QDateTime::currentDateTime();
    for (int i = 0; i < ALARMAS_NUM; ++i) {
        const alarma_estado e = alarmas_estado(i);
        if (e == estados_[i])
            continue;
        historial_.push_back({ahora, i, estados_[i], e, quien});
        estados_[i] = e;
        desde_[i] = ahora;
    }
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
    const QString texto = nombre(primera) + QStringLiteral(": ") + QString::fromStdString(alarmas_texto(primera));
    return mas ? QCoreApplication::translate("AlarmasVentana", "%1 (y %2 más)").arg(texto).arg(mas) : texto;
}

void AlarmasVentana::mostrar_banner()
{
    int mas = 0;
    const int primera = primera_sin_reconocer(mas);
    const QString texto = texto_banner();
    banner_->setText(texto);
    banner_->setAccessibleName(QCoreApplication::translate("AlarmasVentana", "Alarmas: %1").arg(texto));
    banner_->setToolTip(texto);
    if (primera < 0) {
        banner_->setStyleSheet(QString());
        return;
    }
    const alarma_prioridad p = alarmas_definicion(primera).prioridad;
    const QColor fondo = alarmas_color(p);
    const QColor letra = p == PRIORIDAD_ALTA ? Qt::white : Qt::black;
    banner_->setStyleSheet(QStringLiteral("QPushButton#bannerAlarmas { background-color: %1; color: %2; "
                                          "font-weight: bold; border: none; padding: 1px 6px; }")
                               .arg(fondo.name(), letra.name()));
}

void AlarmasVentana::abrir_lista()
{
    if (!lista_)
        lista_ = new DialogoAlarmas(*this, &ventana_);
    lista_->rellenar();
    lista_->show();
    lista_->raise();
    lista_->activateWindow();
}

bool AlarmasVentana::reconocer(int alarma)
{
    const bool hecho = alarma >= 0 && alarmas_reconocer(alarma, alarmas_operador().toStdString());
    registrar(alarmas_operador());
    return hecho;
}

int AlarmasVentana::reconocer_todas()
{
    const int n = alarmas_reconocer_todas(alarmas_operador().toStdString());
    registrar(alarmas_operador());
    return n;
}

bool AlarmasVentana::archivar(int alarma, int minutos)
{
    const bool hecho = alarma >= 0 && minutos > 0
                       && alarmas_archivar_durante(alarma, (long long)minutos * kEscaneosPorMinuto,
                                                   alarmas_operador().toStdString());
    registrar(alarmas_operador());
    return hecho;
}

// --- The list

DialogoAlarmas::DialogoAlarmas(AlarmasVentana& alarmas, QWidget* padre) : QDialog(padre), alarmas_(alarmas)
{
    setObjectName(QStringLiteral("dialogoAlarmas"));
    setWindowTitle(tr("Alarmas"));
    auto* capas = new QVBoxLayout(this);

    const auto arbol = [this, capas](const char* nombre_objeto, const QString& titulo, const QStringList& columnas) {
        auto* etiqueta = new QLabel(titulo, this);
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
                      {tr("Hora"), tr("Alarma"), tr("Antes"), tr("Ahora"), tr("Operador")});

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
    connect(archivar_, &QPushButton::clicked, this, [this] { alarmas_.archivar(elegida(), minutos_->value()); });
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
                                                    traducir(kEstados[alarmas_estado(i)]),
                                                    alarmas_.desde(i).toString(QStringLiteral("HH:mm:ss")),
                                                    QString::fromStdString(alarmas_texto(i))});
        fila->setData(0, Qt::UserRole, i);
        fila->setBackground(0, alarmas_color(d.prioridad));
        fila->setForeground(0, d.prioridad == PRIORIDAD_ALTA ? Qt::white : Qt::black);
    }
    if (!filas.empty())
        elegir(antes >= 0 ? antes : filas.front());
    if (elegida() < 0 && !filas.empty())
        elegir(filas.front());

    historia_->clear();
    const auto& h = alarmas_.historial();
    for (auto c = h.rbegin(); c != h.rend(); ++c)
        new QTreeWidgetItem(historia_, {c->cuando.toString(QStringLiteral("HH:mm:ss")), nombre(c->alarma),
                                        traducir(kEstados[c->antes]), traducir(kEstados[c->ahora]), c->quien});
    for (QTreeWidget* t : {activas_, historia_})
        for (int c = 0; c + 1 < t->columnCount(); ++c)
            t->resizeColumnToContents(c);
}
