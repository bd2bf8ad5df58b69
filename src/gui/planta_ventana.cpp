/*
 * Gives the plant model its operator side: a menu that injects and clears faults, the reading of
 * the plant's settings, and a bit mask of the forced input lines. A chosen menu action carries its
 * own copy of a fault to the planta functions, along with the panel as source for the journal, and
 * the outcome goes back to the window's log. The faults themselves stay in the plant model, so the
 * list of active ones is read from it again at each opening. The order of kCeldas is shared by the
 * line menus, the line numbers and the mask bits.
 */
#include "planta_ventana.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <iterator>

#include "ajustes_fichero.h"
#include "datos.h"
#include "diario.h"
#include "planta.h"
#include "ventanaprincipal.h"

// Used both to read the mode at start-up and to write it, so the two agree on the key. It lives
// inside the kGrupo group.
const char* const kPlantaClaveModo = "encendida";

namespace {

// The window's texts, in their own context.
QString traducir(const char* texto) { return QCoreApplication::translate("PlantaVentana", texto); }

const QString kGrupo = QStringLiteral("planta");

// Turns each entry of the signal lists into its CELDA_ index; only the first macro argument is
// used.
#define PLANTA_VENTANA_CELDA(senal, on, off, inicial) CELDA_##senal,
// A line's position here is its number for planta_ventana_celda and its bit in the forced mask, so
// reordering the lists changes the meaning of both.
const int kCeldas[] = {DATOS_SENSOR(PLANTA_VENTANA_CELDA) DATOS_FINALES_CARRERA(PLANTA_VENTANA_CELDA)};
#undef PLANTA_VENTANA_CELDA
static_assert(std::size(kCeldas) == PLANTA_VENTANA_LINEAS, "the sensor and 20 limit switches");

// Indexes the table without a check: the caller must rule out a negative cell first, as describir
// does.
QString nombre_celda(int celda) { return QString::fromLatin1(datos_celdas[celda].nombre); }

// The menu's delay for a late line: longer than a stacker's supervision, so
// that the fault shows in its alarm.
constexpr long long kRetrasoEscaneos = 200;

// The fault kinds offered line by line, in the menu's order.
struct FalloPorLinea {
    planta_tipo_fallo tipo;
    // Tells ON from OFF for FALLO_FIJO; describir ignores it for the other kinds.
    bool on;
    // Only marked for translation here; texto_fallo translates it when the menu is built.
    const char* titulo;
    const char* objeto;  // the actions' object names: objeto + signal
};

const FalloPorLinea kFallosPorLinea[] = {
    {FALLO_FIJO, true, QT_TRANSLATE_NOOP("PlantaVentana", "Línea fija en ON"), "actionFalloOn_"},
    {FALLO_FIJO, false, QT_TRANSLATE_NOOP("PlantaVentana", "Línea fija en OFF"), "actionFalloOff_"},
    {FALLO_TARDE, false, QT_TRANSLATE_NOOP("PlantaVentana", "Línea que llega %1 s tarde"), "actionFalloTarde_"},
    {FALLO_NUNCA, false, QT_TRANSLATE_NOOP("PlantaVentana", "Línea que no llega nunca"), "actionFalloNunca_"},
};

// The fault in the window's words.
QString describir(const planta_fallo& f)
{
    // Jam, exit and avalanche faults name no line, so a negative cell must not reach the name
    // table.
    const QString linea = f.celda >= 0 ? nombre_celda(f.celda) : QString();
    switch (f.tipo) {
    case FALLO_FIJO: return (f.on ? QCoreApplication::translate("PlantaVentana", "%1 fija en ON") : QCoreApplication::translate("PlantaVentana", "%1 fija en OFF")).arg(linea);
    // Ten scans make a second: 200 scans read as 20 s.
    case FALLO_TARDE: return QCoreApplication::translate("PlantaVentana", "%1 llega %2 s tarde").arg(linea).arg(double(f.escaneos) / 10);
    case FALLO_NUNCA: return QCoreApplication::translate("PlantaVentana", "%1 no llega nunca").arg(linea);
    case FALLO_ATASCO: return QCoreApplication::translate("PlantaVentana", "azulejo atascado antes de fc%1").arg(f.tramo);
    case FALLO_SALIDA: return QCoreApplication::translate("PlantaVentana", "salida bloqueada");
    case FALLO_AVALANCHA: return QCoreApplication::translate("PlantaVentana", "avalancha de azulejos");
    default: return {};
    }
}

// Only the late-line title has a %1 to fill: 200 scans give "Línea que llega 20 s tarde". The
// other titles must not go through arg.
QString texto_fallo(const FalloPorLinea& k)
{
    return k.tipo == FALLO_TARDE ? traducir(k.titulo).arg(double(kRetrasoEscaneos) / 10) : traducir(k.titulo);
}

// The menu owns the new action, so clearing or destroying the menu deletes it. The object name is
// how the action can be looked up.
QAction* accion(QMenu* menu, const QString& texto, const QString& objeto, const QString& descripcion)
{
    QAction* a = menu->addAction(texto);
    a->setObjectName(objeto);
    a->setToolTip(descripcion);
    a->setStatusTip(descripcion);
    a->setWhatsThis(descripcion);
    return a;
}

void inyectar(VentanaPrincipal& ventana, const planta_fallo& f)
{
    // An empty string means the fault was accepted; otherwise it holds the reason, which goes to
    // the log in red.
    const std::string error = planta_inyectar(f, diario_panel());
    if (!error.empty()) {
        ventana.mensaje(Qt::red, QCoreApplication::translate("PlantaVentana", "Fallo no inyectado (%1): %2").arg(describir(f), QString::fromStdString(error)));
        return;
    }
    // A fault is accepted outside plant mode too, and the message then adds that it acts only in
    // that mode.
    ventana.mensaje(Qt::darkMagenta, planta_activa() ? QCoreApplication::translate("PlantaVentana", "Fallo inyectado: %1").arg(describir(f))
                                                     : QCoreApplication::translate("PlantaVentana", "Fallo inyectado: %1 (actúa en modo planta)").arg(describir(f)));
}

// The active faults, each cleared by its action; rebuilt as the menu opens.
void listar_activos(QMenu* activos, VentanaPrincipal& ventana)
{
    // Deletes the actions of the last listing, and their connections with them.
    activos->clear();
    const std::vector<planta_fallo> fallos = planta_fallos();
    if (fallos.empty()) {
        // A disabled entry keeps the submenu from being empty.
        QAction* ninguno = accion(activos, QCoreApplication::translate("PlantaVentana", "Ningún fallo activo"), QStringLiteral("actionFalloNinguno"),
                                  QCoreApplication::translate("PlantaVentana", "No hay ningún fallo inyectado"));
        ninguno->setEnabled(false);
        return;
    }
    int n = 0;
    for (const planta_fallo& f : fallos) {
        QAction* a = accion(activos, QCoreApplication::translate("PlantaVentana", "Quitar: %1").arg(describir(f)), QStringLiteral("actionQuitarFallo%1").arg(n++),
                            QCoreApplication::translate("PlantaVentana", "Quita el fallo %1: la planta vuelve a su física").arg(describir(f)));
        // The fault is captured by value because the local list is gone by the time the action
        // fires. The window is captured by reference and must outlive the menu.
        QObject::connect(a, &QAction::triggered, activos, [&ventana, f] {
            // Nothing is logged when the plant reports that it removed nothing.
            if (planta_quitar(f, diario_panel()))
                ventana.mensaje(Qt::darkMagenta, QCoreApplication::translate("PlantaVentana", "Fallo quitado: %1").arg(describir(f)));
        });
    }
}

} // namespace

// No range check: linea must lie between 0 and PLANTA_VENTANA_LINEAS - 1.
int planta_ventana_celda(int linea) { return kCeldas[linea]; }

// Returns one message per rejected key, naming file, key, value and reason. A bad key doesn't stop
// the rest from being applied.
QStringList planta_aplicar_ajustes(QSettings& ajustes, bool& encendida)
{
    // Starting from the defaults means that a missing or rejected key leaves its default, not a
    // value from an earlier call.
    planta_ajustes_por_omision();
    encendida = false;
    QStringList errores;
    const QString fichero = ajustes.fileName();
    ajustes.beginGroup(kGrupo);
    for (const QString& clave : ajustes.childKeys()) {
        const QString valor = ajustes.value(clave).toString();
        const QString donde = kGrupo + QLatin1Char('/') + clave;
        const auto error = [&](const QString& que) {
            errores << QCoreApplication::translate("PlantaVentana", "%1: %2: «%3»: %4").arg(fichero, donde, valor, que);
        };
        // The mode isn't in the plant's settings table, so it is handled before the search. Only
        // the exact words true and false pass; "True" or "1" is an error and leaves the mode off.
        if (clave == QLatin1String(kPlantaClaveModo)) {
            if (valor == QLatin1String("true") || valor == QLatin1String("false"))
                encendida = valor == QLatin1String("true");
            else
                error(QCoreApplication::translate("PlantaVentana", "se espera true o false"));
            continue;
        }
        // The search also accepts the scenarios' words, hence the comparison with the table's own
        // key. The negative test must come first, since it guards the index.
        const int ajuste = planta_buscar_ajuste(clave.toStdString());
        // The scenarios' words are not keys.
        if (ajuste < 0 || clave != QLatin1String(planta_ajustes[ajuste].clave)) {
            error(QCoreApplication::translate("PlantaVentana", "clave desconocida"));
            continue;
        }
        long long numero = 0;
        // An empty result means the text was read, and only then is numero applied.
        const std::string que = planta_leer_ajuste(ajuste, valor.toStdString(), numero);
        if (!que.empty())
            error(QString::fromStdString(que));
        else
            planta_fijar_ajuste(ajuste, numero);
    }
    ajustes.endGroup();
    return errores;
}

void planta_recordar_modo(bool encendida)
{
    QSettings ajustes = ajustes_abrir();
    // A bool reads back as "true" or "false", the two words planta_aplicar_ajustes accepts.
    ajustes.setValue(kGrupo + QLatin1Char('/') + QLatin1String(kPlantaClaveModo), encendida);
}

// Bit l stands for kCeldas[l]: with the first and third lines forced, the mask is 1 + 4 = 5. It is
// 0 outside plant mode, whatever faults are injected.
unsigned planta_mascara_forzadas()
{
    if (!planta_activa())
        return 0;
    unsigned m = 0;
    for (int l = 0; l < PLANTA_VENTANA_LINEAS; ++l)
        if (planta_forzada(kCeldas[l]))
            m |= 1u << l;
    return m;
}

// The inverse of the mask: 5 gives the names of the first and third lines, joined by a comma. A
// mask of 0 gives an empty string.
QString planta_texto_forzadas(unsigned mascara)
{
    QStringList nombres;
    for (int l = 0; l < PLANTA_VENTANA_LINEAS; ++l)
        if (mascara & (1u << l))
            nombres << nombre_celda(kCeldas[l]);
    return nombres.join(QStringLiteral(", "));
}

// The menu belongs to the bar, while the actions keep a reference to ventana, which must outlive
// them.
QMenu* planta_menu_fallos(QMenuBar& barra, VentanaPrincipal& ventana)
{
    QMenu* menu = barra.addMenu(QCoreApplication::translate("PlantaVentana", "Fallos"));
    menu->setObjectName(QStringLiteral("menuFallos"));
    menu->menuAction()->setObjectName(QStringLiteral("actionMenuFallos"));
    menu->setToolTipsVisible(true);

    for (const FalloPorLinea& k : kFallosPorLinea) {
        QMenu* sub = menu->addMenu(texto_fallo(k));
        // "actionFalloOn_" -> "menuFalloOn".
        sub->setObjectName(QStringLiteral("menu") + QLatin1String(k.objeto).mid(6).chopped(1));
        sub->setToolTipsVisible(true);
        for (const int celda : kCeldas) {
            planta_fallo f;
            f.tipo = k.tipo;
            f.on = k.on;
            f.celda = celda;
            // Only a late line carries a delay; the other kinds leave it at 0.
            f.escaneos = k.tipo == FALLO_TARDE ? kRetrasoEscaneos : 0;
            QAction* a = accion(sub, nombre_celda(celda), QLatin1String(k.objeto) + nombre_celda(celda),
                                QCoreApplication::translate("PlantaVentana", "Inyecta el fallo: %1").arg(describir(f)));
            // Each action holds its own copy of the fault, since f is rebuilt on every turn of the
            // loop.
            QObject::connect(a, &QAction::triggered, menu, [&ventana, f] { inyectar(ventana, f); });
        }
    }

    QMenu* atasco = menu->addMenu(QCoreApplication::translate("PlantaVentana", "Azulejo atascado"));
    atasco->setObjectName(QStringLiteral("menuFalloAtasco"));
    atasco->setToolTipsVisible(true);
    for (int tramo = 1; tramo <= 7; ++tramo) {
        planta_fallo f;
        f.tipo = FALLO_ATASCO;
        f.tramo = tramo;
        QAction* a = accion(atasco, QCoreApplication::translate("PlantaVentana", "Antes de fc%1").arg(tramo), QStringLiteral("actionFalloAtasco%1").arg(tramo),
                            QCoreApplication::translate("PlantaVentana", "Inyecta el fallo: %1").arg(describir(f)));
        QObject::connect(a, &QAction::triggered, menu, [&ventana, f] { inyectar(ventana, f); });
    }
    // These two faults need neither a line nor a section, so they sit directly in the menu.
    for (const planta_tipo_fallo tipo : {FALLO_SALIDA, FALLO_AVALANCHA}) {
        planta_fallo f;
        f.tipo = tipo;
        const QString texto = describir(f);
        // describir starts in lower case to fit inside a sentence; as an entry, "salida bloqueada"
        // becomes "Salida bloqueada".
        QAction* a = accion(menu, texto.left(1).toUpper() + texto.mid(1),
                            tipo == FALLO_SALIDA ? QStringLiteral("actionFalloSalida") : QStringLiteral("actionFalloAvalancha"),
                            QCoreApplication::translate("PlantaVentana", "Inyecta el fallo: %1").arg(texto));
        QObject::connect(a, &QAction::triggered, menu, [&ventana, f] { inyectar(ventana, f); });
    }

    menu->addSeparator();
    QMenu* activos = menu->addMenu(QCoreApplication::translate("PlantaVentana", "Fallos activos"));
    activos->setObjectName(QStringLiteral("menuFallosActivos"));
    activos->setToolTipsVisible(true);
    // Filled once now, so that the submenu has its entries before it is first opened.
    listar_activos(activos, ventana);
    QObject::connect(activos, &QMenu::aboutToShow, activos, [activos, &ventana] { listar_activos(activos, ventana); });
    QAction* todos = accion(menu, QCoreApplication::translate("PlantaVentana", "Quitar todos los fallos"), QStringLiteral("actionQuitarFallos"),
                            QCoreApplication::translate("PlantaVentana", "Quita todos los fallos inyectados"));
    QObject::connect(todos, &QAction::triggered, menu, [&ventana] {
        // The count removed is logged even when it is 0.
        const int n = planta_quitar_todos(diario_panel());
        ventana.mensaje(Qt::darkMagenta, QCoreApplication::translate("PlantaVentana", "Fallos quitados: %1").arg(n));
    });
    // The list is up to date whenever the menu opens, by key or by mouse.
    QObject::connect(menu, &QMenu::aboutToShow, activos, [activos, &ventana] { listar_activos(activos, ventana); });
    return menu;
}
