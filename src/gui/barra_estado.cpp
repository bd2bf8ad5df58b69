/*
 * Turns an EstadoBarra into words and puts them in labels of the status bar. mostrar compares the
 * state given with mostrado, the last one shown, and on a difference builds the texts and writes
 * those that changed. The addresses of the Modbus server and of the remote I/O are no part of that
 * comparison, so their setters raise primera to force the next mostrar through. The functions that
 * build the texts are static and touch no label, so they can be called without a status bar.
 */
#include "barra_estado.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>

#include <iterator>

#include "alarmas.h"
#include "planta_ventana.h"

namespace {

// The context must be the one the QT_TRANSLATE_NOOP tables below name, or their texts find no
// translation.
QString tr(const char* texto) { return QCoreApplication::translate("BarraEstado", texto); }

// A field of two states: its text when the condition holds, and when not.
struct Par {
    // A pointer to a member, so that textos can read the condition out of whichever state it is
    // given.
    bool EstadoBarra::*condicion;
    const char* si;
    const char* no;
};

// By BarraEstado::Campo, for the fields of two states.
const Par kPares[] = {
    {&EstadoBarra::iniciada, QT_TRANSLATE_NOOP("BarraEstado", "Simulación iniciada"),
     QT_TRANSLATE_NOOP("BarraEstado", "Simulación detenida")},
    {&EstadoBarra::manual, QT_TRANSLATE_NOOP("BarraEstado", "Modo MANU"),
     QT_TRANSLATE_NOOP("BarraEstado", "Modo AUTO")},
    {&EstadoBarra::paro, QT_TRANSLATE_NOOP("BarraEstado", "PARO pulsado"),
     QT_TRANSLATE_NOOP("BarraEstado", "PARO suelto")},
};
// textos walks kPares first and appends the rest in Campo order: a pair added here without its
// Campo would shift every later text to the wrong label.
static_assert(std::size(kPares) == BarraEstado::LINEA, "the two-state fields come first");

}  // namespace

const char* const BarraEstado::kNombres[NUM_CAMPOS] = {
    "estadoSimulacion", "estadoModo", "estadoParo", "estadoLinea",
    "estadoEscaneo",    "estadoSesion", "estadoModbus",
};

// mostrar relies on this to skip its work: a field added to EstadoBarra and left out here would
// change without the bar showing it.
bool EstadoBarra::operator==(const EstadoBarra& o) const
{
    return iniciada == o.iniciada && manual == o.manual && paro == o.paro && marcha == o.marcha
           && velocidad == o.velocidad && pausa == o.pausa && grabando == o.grabando
           && reproduciendo == o.reproduciendo && clientes == o.clientes
           && planta == o.planta && forzadas == o.forzadas && externo == o.externo
           && vigilancia == o.vigilancia && io_alarma == o.io_alarma
           && maquina.estado == o.maquina.estado && maquina.causa == o.maquina.causa
           && maquina.alarma == o.maquina.alarma;
}

BarraEstado::BarraEstado(QStatusBar& barra)
{
    // The bar is each label's parent and so its owner; the pointers kept here only serve to write
    // to them.
    for (int c = 0; c < NUM_CAMPOS; ++c) {
        auto* etiqueta = new QLabel(&barra);
        etiqueta->setObjectName(QString::fromLatin1(kNombres[c]));
        etiqueta->setContentsMargins(4, 0, 4, 0);
        barra.addWidget(etiqueta);
        etiquetas[c] = etiqueta;
    }
    planta_ = new QLabel(&barra);
    planta_->setObjectName(QStringLiteral("estadoPlanta"));
    planta_->setContentsMargins(4, 0, 4, 0);
    barra.addWidget(planta_);
    controlador_ = new QLabel(&barra);
    controlador_->setObjectName(QStringLiteral("estadoControlador"));
    controlador_->setContentsMargins(4, 0, 4, 0);
    barra.addWidget(controlador_);
    maquina_ = new QLabel(&barra);
    maquina_->setObjectName(QStringLiteral("estadoMaquina"));
    maquina_->setContentsMargins(4, 0, 4, 0);
    barra.addWidget(maquina_);
}

// The address is not in EstadoBarra, so an equal state would hide the change; primera makes the
// next mostrar write the labels again.
void BarraEstado::fijar_io(const QString& donde)
{
    donde_io = donde;
    primera = true;
}

QString BarraEstado::texto_controlador(const EstadoBarra& e, const QString& donde_io)
{
    // The external controller wins over the remote I/O: with externo set, neither donde_io nor
    // io_alarma is looked at.
    if (e.externo)
        return e.vigilancia ? tr("Control externo (Modbus): vigilancia disparada, actuadores parados")
                            : tr("Control externo (Modbus)");
    if (donde_io.isEmpty())
        return tr("Control: diagramas");
    return e.io_alarma ? tr("Control: diagramas, E/S remota en %1 sin enlace").arg(donde_io)
                       : tr("Control: diagramas, E/S remota en %1").arg(donde_io);
}

QString BarraEstado::texto_maquina(const estado_actual& e)
{
    // By estado_maquina; the suspended state by its cause.
    static const char* const kTextos[ESTADO_NUM] = {
        QT_TRANSLATE_NOOP("BarraEstado", "Máquina parada"),
        QT_TRANSLATE_NOOP("BarraEstado", "Máquina en reposo"),
        QT_TRANSLATE_NOOP("BarraEstado", "Máquina produciendo"),
        QT_TRANSLATE_NOOP("BarraEstado", "Máquina retenida por PARO"),
        QT_TRANSLATE_NOOP("BarraEstado", "Máquina suspendida: sin azulejos"),
        QT_TRANSLATE_NOOP("BarraEstado", "Máquina parada por fallo: %1"),
    };
    static const char* const kBloqueada = QT_TRANSLATE_NOOP("BarraEstado", "Máquina suspendida: bloqueada");
    // estado indexes kTextos directly, so it must be below ESTADO_NUM. Only the suspended state
    // with CAUSA_BLOQUEO leaves the table, for a text of its own.
    QString t = tr(e.estado == ESTADO_SUSPENDIDA && e.causa == CAUSA_BLOQUEO ? kBloqueada : kTextos[e.estado]);
    // Only the fault text has a %1 to fill; with a negative alarma there is no definition to ask
    // for and the name stays empty.
    if (e.estado == ESTADO_FALLO)
        t = t.arg(e.alarma >= 0 ? QString::fromStdString(alarmas_definicion(e.alarma).nombre) : QString());
    return t + QStringLiteral(" (PackML %1)").arg(texto_packml(e));
}

// Short, for the bar itself, where the alarm banner needs the room: PackML's
// name as its PackTags carry it, in either language, with the alarm of a fault.
QString BarraEstado::texto_packml(const estado_actual& e)
{
    static const char* const kPackml[ESTADO_NUM] = {"Stopped", "Idle", "Execute", "Held", "Suspended",
                                                   "Aborted"};
    QString t = QLatin1String(kPackml[e.estado]);
    if (e.estado == ESTADO_FALLO && e.alarma >= 0)
        t += QLatin1Char(' ') + QString::fromStdString(alarmas_definicion(e.alarma).nombre);
    return t;
}

QString BarraEstado::texto_planta(const EstadoBarra& e)
{
    // The forced lines are named only in plant mode; by hand, forzadas is ignored.
    if (!e.planta)
        return tr("Entradas a mano");
    return e.forzadas ? tr("Entradas de la planta, forzadas: %1").arg(planta_texto_forzadas(e.forzadas))
                      : tr("Entradas de la planta");
}

void BarraEstado::fijar_modbus(const QString& donde)
{
    donde_modbus = donde;
    primera = true;
}

// One text per Campo, in its order, since mostrar pairs t[c] with etiquetas[c]. A field with
// nothing to say still appends an empty string, to keep its place.
QStringList BarraEstado::textos(const EstadoBarra& e, const QString& donde_modbus)
{
    QStringList t;
    for (const Par& p : kPares)
        t << tr(e.*p.condicion ? p.si : p.no);
    // M1 leaves its rest on MARCHA with PARO released, and goes back to it on PARO.
    t << (e.marcha && !e.paro ? tr("Línea en marcha") : tr("Línea parada"));
    // Written with the decimal sign of the default locale: 0.5 reads "0,5" in Spanish.
    const QString velocidad = QLocale().toString(e.velocidad);
    t << (e.pausa ? tr("Velocidad %1×, en pausa") : tr("Velocidad %1×")).arg(velocidad);
    // Replay is tested first, so it is the one named should both flags be set.
    t << (e.reproduciendo ? tr("Reproduciendo") : e.grabando ? tr("Grabando") : QString());
    // Zero clients still shows the server; only a negative count, meaning no server, leaves the
    // field empty.
    t << (e.clientes < 0 ? QString() : tr("Modbus %1, clientes: %2").arg(donde_modbus).arg(e.clientes));
    return t;
}

void BarraEstado::mostrar(const EstadoBarra& estado)
{
    // primera covers the first call, when mostrado holds defaults that no label shows yet, and the
    // calls after a change of address.
    if (!primera && estado == mostrado)
        return;
    const QStringList t = textos(estado, donde_modbus);
    for (int c = 0; c < NUM_CAMPOS; ++c) {
        if (etiquetas[c]->text() != t[c])
            etiquetas[c]->setText(t[c]);
        // An empty field is hidden, so that it takes no room in the bar.
        etiquetas[c]->setVisible(!t[c].isEmpty());
    }
    const QString planta = texto_planta(estado);
    if (planta_->text() != planta)
        planta_->setText(planta);
    const QString controlador = texto_controlador(estado, donde_io);
    if (controlador_->text() != controlador)
        controlador_->setText(controlador);
    const QString maquina = texto_packml(estado.maquina);
    if (maquina_->text() != maquina) {
        maquina_->setText(maquina);
        maquina_->setToolTip(texto_maquina(estado.maquina));
    }
    mostrado = estado;
    primera = false;
}

QString BarraEstado::texto_desbordes(const cadencia_desbordes& d, double periodo_ms)
{
    const QLocale local;
    const QString periodo = local.toString(periodo_ms);
    // The tolerance is kept in nanoseconds and told in milliseconds, hence the division by 1e6.
    const QString regla = tr("Un desborde es un escaneo que empieza %1 ms o más tarde de su plazo.")
                              .arg(local.toString(double(CADENCIA_TOLERANCIA_NS) / 1e6));
    if (d.desbordes == 0)
        return tr("Un escaneo cada %1 ms, sin desbordes.").arg(periodo) + QLatin1Char('\n') + regla;
    // The worst delay goes from nanoseconds to milliseconds with one decimal: 12340000 ns reads
    // 12.3 in an English locale.
    return tr("Un escaneo cada %1 ms; desbordes: %2, el peor %3 ms tarde; plazos saltados: %4.")
               .arg(periodo, local.toString(d.desbordes), local.toString(double(d.peor_ns) / 1e6, 'f', 1),
                    local.toString(d.saltados))
           + QLatin1Char('\n') + regla;
}

void BarraEstado::mostrar_desbordes(const cadencia_desbordes& desbordes, double periodo_ms)
{
    etiquetas[ESCANEO]->setToolTip(texto_desbordes(desbordes, periodo_ms));
}
