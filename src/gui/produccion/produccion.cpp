/*
 * Shows and exports what the journal's file says of one period. construir makes the widgets
 * without texts, traducir fills the texts in, and releer_periodos lists the periods and picks one.
 * From then on refrescar reads the chosen period into informe_ and repaints figures, OEE and
 * charts from it, while leer_eventos fills the event table through its filter. aviso_ is the
 * shared verdict: empty means the last read worked, otherwise the table is emptied and the exports
 * return it in place of writing. A timer calls refrescar while a live period is on screen, and the
 * CSV, PDF and print paths reuse informe_ without reading the journal's figures again.
 */
#include "produccion.h"
#include "produccion_carga.h"

#include <QDir>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "diario.h"
#include "escritura.h"
#include "informe_pdf.h"
#include "produccion_eventos.h"
#include "produccion_estados.h"
#include "produccion_grafico.h"
#include "rutas.h"
#include "turnos_ajustes.h"

namespace {

// The values index kGrupos and the arrays of boxes and layouts in construir, and they number the
// object names "grupo0", "grupo1" and so on, so they must run from 0 without gaps.
enum Grupo { GRUPO_CALIDAD, GRUPO_APILADOR, GRUPO_PILAS, NUM_GRUPOS };

// Same order as Grupo. The texts are only marked for translation here; traducir looks them up with
// tr each time it runs, so a change of language reaches them.
const char* const kGrupos[] = {
    QT_TRANSLATE_NOOP("VentanaProduccion", "Por calidad"),
    QT_TRANSLATE_NOOP("VentanaProduccion", "Por apilador"),
    QT_TRANSLATE_NOOP("VentanaProduccion", "Pilas"),
};
static_assert(std::size(kGrupos) == NUM_GRUPOS, "one title per group");

// Gives each stacker a plain function whose address fits Cifra::valor. The index counts from 0 and
// the captions from 1, so apilador<0> is the figure "num_APL1".
template <int i>
long long apilador(const informe_cifras& c)
{
    return c.num_APL[i];
}

// The figures shown, each from the report's figures. A label's object name is
// "cifra_" and the figure's name. The grades' captions are the reports'
// (informe_pdf_calidad), in kCifras' first four rows.
struct Cifra {
    Grupo grupo;
    const char* nombre;
    const char* rotulo;
    // False prints rotulo as it stands. For the grades traducir takes neither path, as their
    // caption comes from informe_pdf_calidad.
    bool traducir;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    long long (*valor)(const informe_cifras&);
};

// A row's position here is also its index in rotulos_ and cifras_, which construir fills in this
// order. The four grades must stay first and in the order informe_pdf_calidad numbers them, since
// traducir passes it the row's index.
const Cifra kCifras[] = {
    {GRUPO_CALIDAD, "num_PRIMERA", "PRIMERA", false, [](const informe_cifras& c) { return c.num_PRIMERA; }},
    {GRUPO_CALIDAD, "num_SEGUNDA", "SEGUNDA", false, [](const informe_cifras& c) { return c.num_SEGUNDA; }},
    {GRUPO_CALIDAD, "num_TERCERA", "TERCERA", false, [](const informe_cifras& c) { return c.num_TERCERA; }},
    {GRUPO_CALIDAD, "num_DESCARTE", "DESCARTE", false, [](const informe_cifras& c) { return c.num_DESCARTE; }},
    {GRUPO_CALIDAD, "num_TOTAL", "TOTAL", false, [](const informe_cifras& c) { return c.num_TOTAL; }},
    {GRUPO_APILADOR, "num_APL1", QT_TRANSLATE_NOOP("VentanaProduccion", "Apilador 1"), true, apilador<0>},
    {GRUPO_APILADOR, "num_APL2", QT_TRANSLATE_NOOP("VentanaProduccion", "Apilador 2"), true, apilador<1>},
    {GRUPO_APILADOR, "num_APL3", QT_TRANSLATE_NOOP("VentanaProduccion", "Apilador 3"), true, apilador<2>},
    {GRUPO_APILADOR, "num_APL4", QT_TRANSLATE_NOOP("VentanaProduccion", "Apilador 4"), true, apilador<3>},
    {GRUPO_APILADOR, "num_APL5", QT_TRANSLATE_NOOP("VentanaProduccion", "Apilador 5"), true, apilador<4>},
    {GRUPO_APILADOR, "num_APL6", QT_TRANSLATE_NOOP("VentanaProduccion", "Apilador 6"), true, apilador<5>},
    {GRUPO_PILAS, "pilas_completas", QT_TRANSLATE_NOOP("VentanaProduccion", "Completas"), true,
     [](const informe_cifras& c) { return c.pilas_completas; }},
    {GRUPO_PILAS, "pilas_descargadas", QT_TRANSLATE_NOOP("VentanaProduccion", "Descargadas"), true,
     [](const informe_cifras& c) { return c.pilas_descargadas; }},
};

// The stackers' figures in two columns of three.
constexpr int kFilasApiladores = 3;

// The window's size where the screen has room; else this share of it.
constexpr QSize kTamano(1400, 900);
// The figures and the chart take this share of the height at first, the
// events table the rest.
constexpr double kParteArriba = 0.45;
// Taken of the available screen, and each side is limited on its own: 1280 by 800 available gives
// 1178 by 736, while a screen with more room than kTamano needs leaves 1400 by 900.
constexpr double kParteDePantalla = 0.92;

// The moment is counted in UTC, but the text is in the computer's local time.
QString hora(long long ms, const char* formato)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QString::fromLatin1(formato));
}

// Only the start carries its date. A shift across midnight reads "22:00 – 06:00" with the date of
// the evening it began.
QString franja(const turno& t)
{
    return QStringLiteral("%1 – %2").arg(hora(t.inicio_ms, "yyyy-MM-dd HH:mm"), hora(t.fin_ms, "HH:mm"));
}

// The clock used when the constructor is given none. All the code asks ahora_ for the time, so a
// caller's own clock governs the period list, the live test and the timer's start alike.
long long reloj_del_calendario()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Compares the bounds alone, not the shift's index or day. Two periods of different class can
// therefore match, which is why releer_periodos compares the class as well.
bool mismo_turno(const turno& a, const turno& b)
{
    return a.inicio_ms == b.inicio_ms && a.fin_ms == b.fin_ms;
}

} // namespace

// The order of the three calls matters: traducir writes into widgets that construir makes, and
// releer_periodos ends in mostrar_cifras, which reads the captions traducir has set. The timer
// stays stopped until the window is shown.
VentanaProduccion::VentanaProduccion(QString fichero, turnos t, QWidget* padre,
                                     std::function<long long()> ahora)
    : QDialog(padre), fichero_(std::move(fichero)), turnos_(std::move(t)),
      ahora_(ahora ? std::move(ahora) : reloj_del_calendario)
{
    setObjectName(QStringLiteral("ventanaProduccion"));
    setModal(false);
    setSizeGripEnabled(true);
    construir();
    traducir();
    releer_periodos();
}

VentanaProduccion::~VentanaProduccion() = default;

// Builds the widgets once and leaves captions to traducir. Object names are not decoration:
// traducir finds the group boxes by theirs, and the export and print buttons reach their slots
// through theirs.
void VentanaProduccion::construir()
{
    auto* cabecera = new QHBoxLayout;
    periodo_ = new QComboBox;
    periodo_->setObjectName(QStringLiteral("cbPeriodo"));
    periodo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    periodo_->setMaxVisibleItems(20);
    estado_ = new QLabel;
    estado_->setObjectName(QStringLiteral("lbEstado"));
    estado_->setWordWrap(true);
    fuentes_ = new QComboBox;
    fuentes_->setObjectName(QStringLiteral("cbFuentes"));
    // The data of each entry is what refrescar hands to informe_leer as the sources to count.
    // traducir names the entries by position, so 0 must stay the machine and 1 all the sources.
    fuentes_->addItem(QString(), INFORME_MAQUINA);
    fuentes_->addItem(QString(), INFORME_TODAS);
    // Connected after the entries are in. The first addItem on an empty combo box changes the
    // current index, which would call refrescar before the labels, charts and timer exist.
    connect(fuentes_, &QComboBox::currentIndexChanged, this, [this] { refrescar(); });
    cabecera->addWidget(periodo_);
    cabecera->addWidget(fuentes_);
    cabecera->addWidget(estado_, 1);

    // The figures, by group.
    auto* cifras = new QWidget;
    auto* columna = new QVBoxLayout(cifras);
    columna->setContentsMargins(0, 0, 0, 0);
    QGroupBox* grupos[NUM_GRUPOS];
    QGridLayout* rejillas[NUM_GRUPOS];
    // How many figures each group has received so far, which gives the next one its place.
    int en_grupo[NUM_GRUPOS] = {};
    for (int g = 0; g < NUM_GRUPOS; ++g) {
        grupos[g] = new QGroupBox;
        rejillas[g] = new QGridLayout(grupos[g]);
        rejillas[g]->setHorizontalSpacing(12);
        rejillas[g]->setVerticalSpacing(2);
        columna->addWidget(grupos[g]);
    }
    grupo_oee_ = new QGroupBox;
    grupo_oee_->setObjectName(QStringLiteral("grupoOee"));
    oee_ = new QLabel;
    oee_->setObjectName(QStringLiteral("lbOee"));
    // mostrar_oee writes an HTML table into this label, so the format is fixed and not left to
    // detection.
    oee_->setTextFormat(Qt::RichText);
    oee_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (new QVBoxLayout(grupo_oee_))->addWidget(oee_);
    columna->addWidget(grupo_oee_);
    columna->addStretch(1);
    QFont negrita = font();
    negrita.setBold(true);
    for (const Cifra& c : kCifras) {
        const int n = en_grupo[c.grupo]++;
        // Stackers fill downwards, then start a new pair of columns, one for the caption and one
        // for the value. The fifth has n = 4, so row 4 % 3 = 1 and column 2 * (4 / 3) = 2, with
        // its value in column 3. The other groups use one row per figure.
        const int fila = c.grupo == GRUPO_APILADOR ? n % kFilasApiladores : n;
        const int col = c.grupo == GRUPO_APILADOR ? 2 * (n / kFilasApiladores) : 0;
        auto* rotulo = new QLabel;
        auto* valor = new QLabel(QStringLiteral("0"));
        valor->setObjectName(QStringLiteral("cifra_") + QLatin1String(c.nombre));
        valor->setFont(negrita);
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Measured after the bold font is set, as bold digits may be wider. Room for seven digits
        // keeps the columns from shifting as the counts grow.
        valor->setMinimumWidth(valor->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
        valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rotulo->setBuddy(valor);
        rejillas[c.grupo]->addWidget(rotulo, fila, col);
        rejillas[c.grupo]->addWidget(valor, fila, col + 1);
        // Both vectors grow together, one entry per row of kCifras; traducir and mostrar_cifras
        // index them by that row.
        rotulos_.push_back(rotulo);
        cifras_.push_back(valor);
    }
    for (int g = 0; g < NUM_GRUPOS; ++g)
        grupos[g]->setObjectName(QStringLiteral("grupo%1").arg(g));

    // The two charts share the room, one tab each: the tiles per hour, and
    // the shifts' states and OEE.
    grafico_ = new ProduccionGrafico;
    grafico_->setMinimumSize(420, 260);
    estados_ = new ProduccionEstados;
    estados_->setMinimumSize(420, 260);
    graficos_ = new QTabWidget;
    graficos_->setObjectName(QStringLiteral("pestanasGraficos"));
    graficos_->addTab(grafico_, QString());
    graficos_->addTab(estados_, QString());
    auto* arriba = new QSplitter(Qt::Horizontal);
    arriba->setObjectName(QStringLiteral("divisorCifras"));
    arriba->addWidget(cifras);
    arriba->addWidget(graficos_);
    arriba->setStretchFactor(1, 1);
    arriba->setChildrenCollapsible(false);

    // The events of the period.
    auto* tabla = new QWidget;
    auto* debajo = new QVBoxLayout(tabla);
    debajo->setContentsMargins(0, 0, 0, 0);
    auto* filtros = new QHBoxLayout;
    rotulo_tipo_ = new QLabel;
    tipo_ = new QComboBox;
    tipo_->setObjectName(QStringLiteral("cbTipo"));
    tipo_->addItem(QString(), QString());
    // Each kind shows the journal's own name, untranslated, and carries the same name as the data
    // given to the filter. Entry 0 stands before them and gets its text in traducir.
    for (int i = 0; i < DIARIO_NUM_TIPOS; ++i) {
        const QString nombre = QString::fromLatin1(diario_nombre_tipo(diario_tipo(i)));
        tipo_->addItem(nombre, nombre);
    }
    rotulo_tipo_->setBuddy(tipo_);
    busqueda_ = new QLineEdit;
    busqueda_->setObjectName(QStringLiteral("leBuscar"));
    busqueda_->setClearButtonEnabled(true);
    filtros->addWidget(rotulo_tipo_);
    filtros->addWidget(tipo_);
    filtros->addWidget(busqueda_, 1);
    debajo->addLayout(filtros);

    // The table sees the events only through filtro_. Row numbers of the table are therefore the
    // filter's, and must go through mapToSource before they index eventos_.
    eventos_ = new ProduccionEventos(this);
    filtro_ = new ProduccionFiltro(this);
    filtro_->setSourceModel(eventos_);
    tabla_ = new QTableView;
    tabla_->setObjectName(QStringLiteral("tablaEventos"));
    tabla_->setModel(filtro_);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setAlternatingRowColors(true);
    tabla_->setWordWrap(false);
    tabla_->verticalHeader()->hide();
    tabla_->verticalHeader()->setDefaultSectionSize(tabla_->fontMetrics().height() + 6);
    tabla_->horizontalHeader()->setStretchLastSection(true);
    // Column widths come from sample texts in the table's font, not from the rows, so they need no
    // events loaded and do not jump when new ones arrive. The last column takes what is left.
    const QFontMetrics medida = tabla_->fontMetrics();
    tabla_->setColumnWidth(ProduccionEventos::HORA,
                           medida.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00.000")) + 16);
    tabla_->setColumnWidth(ProduccionEventos::TIPO,
                           medida.horizontalAdvance(QStringLiteral("modbus_write_dropped")) + 16);
    tabla_->setColumnWidth(ProduccionEventos::RESULTADO, medida.horizontalAdvance(QStringLiteral("accepted")) + 24);
    tabla_->setColumnWidth(ProduccionEventos::ORIGEN,
                           medida.horizontalAdvance(QStringLiteral("operator_panel, línea 0000")) + 16);
    debajo->addWidget(tabla_, 1);
    connect(tipo_, &QComboBox::currentIndexChanged, this,
            [this] { filtro_->fijar_tipo(tipo_->currentData().toString()); });
    connect(busqueda_, &QLineEdit::textChanged, filtro_, &ProduccionFiltro::fijar_busqueda);

    auto* divisor = new QSplitter(Qt::Vertical);
    divisor->setObjectName(QStringLiteral("divisorTabla"));
    divisor->addWidget(arriba);
    divisor->addWidget(tabla);
    divisor->setStretchFactor(1, 1);
    divisor->setChildrenCollapsible(false);

    auto* botones = new QHBoxLayout;
    csv_ = new QPushButton;
    csv_->setObjectName(QStringLiteral("btExportarCsv"));
    pdf_ = new QPushButton;
    pdf_->setObjectName(QStringLiteral("btGuardarPdf"));
    imprimir_ = new QPushButton;
    imprimir_->setObjectName(QStringLiteral("btImprimir"));
    cerrar_ = new QPushButton;
    cerrar_->setObjectName(QStringLiteral("btCerrar"));
    // Push buttons in a QDialog are auto-default, so Enter in the search field would press one of
    // them. The loop below turns it off for the other three.
    cerrar_->setAutoDefault(false);
    for (QPushButton* b : {csv_, pdf_, imprimir_})
        b->setAutoDefault(false);
    botones->addWidget(csv_);
    botones->addWidget(pdf_);
    botones->addWidget(imprimir_);
    botones->addStretch(1);
    botones->addWidget(cerrar_);
    connect(cerrar_, &QPushButton::clicked, this, &QDialog::close);

    auto* todo = new QVBoxLayout(this);
    todo->addLayout(cabecera);
    todo->addWidget(divisor, 1);
    todo->addLayout(botones);

    // activated fires only on the user's choice, so the setCurrentIndex calls in elegir_periodo
    // and releer_periodos do not come back here.
    connect(periodo_, &QComboBox::activated, this, &VentanaProduccion::elegir_periodo);

    reloj_ = new QTimer(this);
    reloj_->setObjectName(QStringLiteral("temporizadorProduccion"));
    reloj_->setInterval(kProduccionRefrescoMs);
    // Only connected here; seguir_en_directo and hideEvent decide when it runs.
    connect(reloj_, &QTimer::timeout, this, &VentanaProduccion::refrescar);

    QSize tamano = kTamano;
    if (const QScreen* pantalla = screen()) {
        const QSize sitio = pantalla->availableSize() * kParteDePantalla;
        tamano = tamano.boundedTo(sitio);
    }
    resize(tamano);
    // With the full 900 pixels the upper part gets 405 and the table 495. The stretch factor set
    // above then gives later growth to the table.
    const int alto = tamano.height();
    divisor->setSizes({int(alto * kParteArriba), int(alto * (1 - kParteArriba))});
    // Connects the on_..._clicked slots to the buttons by object name. It has to come last,
    // because it searches this window's children, and the buttons become such only when the
    // layouts above are attached to it.
    QMetaObject::connectSlotsByName(this);
}

// Runs at construction and again on each change of language, so it sets texts in place and must
// not add entries or alter a selection. Combo box entries are renamed by position, which keeps
// their data.
void VentanaProduccion::traducir()
{
    const QString maquina = turnos_ajustes_texto_maquina();
    setWindowTitle(maquina.isEmpty() ? tr("Producción") : tr("Producción — %1").arg(maquina));
    fuentes_->setItemText(0, tr("La máquina"));
    fuentes_->setItemText(1, tr("Todas las fuentes"));
    fuentes_->setToolTip(tr("Cuenta la producción de la máquina, o también la de las repeticiones, "
                            "los escenarios, la planta y los controladores remotos"));
    fuentes_->setAccessibleName(tr("Fuentes de la producción"));
    grupo_oee_->setTitle(tr("Rendimiento (OEE)"));
    for (int g = 0; g < NUM_GRUPOS; ++g)
        findChild<QGroupBox*>(QStringLiteral("grupo%1").arg(g))->setTitle(tr(kGrupos[g]));
    for (std::size_t i = 0; i < std::size(kCifras); ++i) {
        const Cifra& c = kCifras[i];
        // The grades as the reports print them, TOTAL as it is.
        const int grado = c.grupo == GRUPO_CALIDAD && i < 4 ? int(i) : -1;
        // Row 0 takes informe_pdf_calidad(0), row 4 gives "TOTAL:" and row 5 the translation of
        // "Apilador 1" with its colon.
        rotulos_[i]->setText((grado >= 0 ? informe_pdf_calidad(grado)
                              : c.traducir ? tr(c.rotulo)
                                           : QString::fromLatin1(c.rotulo)) +
                             QLatin1Char(':'));
    }
    // releer_periodos leaves on the combo box whether the list was cut short, so the tooltip can
    // be rebuilt without reading the journal. Before its first run the property is unset and reads
    // as false.
    periodo_->setToolTip(ayuda_periodo(periodo_->property("recortada").toBool()));
    periodo_->setAccessibleName(tr("Periodo"));
    rotulo_tipo_->setText(tr("&Tipo:"));
    tipo_->setItemText(0, tr("Todos"));
    tipo_->setAccessibleName(tr("Tipo de evento"));
    busqueda_->setPlaceholderText(tr("Buscar en los eventos"));
    busqueda_->setAccessibleName(tr("Buscar en los eventos"));
    tabla_->setAccessibleName(tr("Eventos del periodo"));
    grafico_->traducir();
    grafico_->setAccessibleName(tr("Azulejos por hora y calidad"));
    estados_->traducir();
    estados_->setAccessibleName(tr("Horas en cada estado y OEE de cada turno"));
    graficos_->setTabText(0, tr("Azulejos por &hora"));
    graficos_->setTabText(1, tr("&Estados y OEE por turno"));
    csv_->setText(tr("Exportar &CSV…"));
    csv_->setToolTip(tr("Escribe las cifras del periodo, un turno por línea, en un fichero CSV"));
    pdf_->setText(tr("Guardar &PDF…"));
    pdf_->setToolTip(tr("Guarda el informe del periodo en una página PDF"));
    imprimir_->setText(tr("&Imprimir…"));
    imprimir_->setToolTip(tr("Imprime el informe del periodo en una página"));
    cerrar_->setText(tr("Cerrar"));
    // Renames the entries in place, so the chosen period stays chosen. At construction periodos_
    // is still empty and nothing happens.
    for (int i = 0; i < int(periodos_.size()); ++i)
        periodo_->setItemText(i, nombre_periodo(periodos_[std::size_t(i)]));
    // The accessible names contain the captions, and the OEE table its translated row titles, so
    // both are written again from the informe_ already held.
    mostrar_cifras();
}

// Installing a translator sends LanguageChange. periodo_ is null until construir has begun, and
// traducir would have nothing to write to.
void VentanaProduccion::changeEvent(QEvent* evento)
{
    if (evento->type() == QEvent::LanguageChange && periodo_)
        traducir();
    QDialog::changeEvent(evento);
}

// dia counts days from the first of January 1970, so 0 is that day itself. indice counts from 0,
// so the day's first shift is "Turno 1".
QString VentanaProduccion::nombre_periodo(const ProduccionPeriodo& p)
{
    switch (p.clase) {
    case ProduccionPeriodo::TURNO_ACTUAL: return tr("Turno actual, en directo: %1").arg(franja(p.periodo));
    // The plant's day by its date, which its first start is of: a day whose
    // starts a skipped day swallowed still has its own.
    case ProduccionPeriodo::DIA:
        return tr("Día %1").arg(QDate(1970, 1, 1).addDays(p.periodo.dia).toString(QStringLiteral("yyyy-MM-dd")));
    case ProduccionPeriodo::TURNO: return tr("Turno %1: %2").arg(p.periodo.indice + 1).arg(franja(p.periodo));
    }
    return {};
}

// The same path again does nothing, which spares a full read; a different one rebuilds the list
// and reads everything from the new file.
void VentanaProduccion::fijar_fichero(const QString& fichero)
{
    if (fichero == fichero_)
        return;
    fichero_ = fichero;
    releer_periodos();
}

QString VentanaProduccion::ayuda_periodo(bool recortada)
{
    const QString ayuda = tr("El turno actual en directo, o un turno o un día anterior");
    if (!recortada)
        return ayuda;
    return ayuda + QLatin1Char('\n') +
           tr("El diario empieza antes: la lista ofrece los días más recientes, hasta %1 turnos.")
               .arg(TURNOS_MAXIMO);
}

// Rebuilds the list, restores the choice and reads the period in full. Entry 0 must exist and be
// the current shift by turnos_de: refrescar calls back here whenever it is not, so a list without
// that entry in front would have the two calling each other without end.
void VentanaProduccion::releer_periodos()
{
    // With no journal both stay 0, and produccion_periodos still gets a first moment to work from.
    // Only the first one is used to build the list.
    long long primero = 0, ultimo = 0;
    if (!fichero_.isEmpty())
        informe_extremos(rutas_a_sistema(fichero_), primero, ultimo);
    // Taken before clear() below, which resets the index. It is -1 on the first run, when there is
    // no choice to keep.
    const int antes = periodo_->currentIndex();
    bool recortada = false;
    periodos_ = produccion_periodos(turnos_, primero, ahora_(), &recortada);
    periodo_->setProperty("recortada", recortada);
    periodo_->setToolTip(ayuda_periodo(recortada));
    // The same period again where it is still offered; the current shift
    // stays the current one as the shifts go by.
    int elegido = 0;
    // Position 0 is kept by position and not by its bounds, so a window left on the current shift
    // moves on to the next one. An earlier shift or day is looked for by class and bounds; if it
    // is gone, the choice falls back to 0.
    if (antes > 0)
        for (std::size_t i = 1; i < periodos_.size(); ++i)
            if (periodos_[i].clase == elegido_.clase && mismo_turno(periodos_[i].periodo, elegido_.periodo))
                elegido = int(i);
    // Emptying and refilling the list would otherwise send out index changes for choices nobody
    // made.
    const QSignalBlocker quieto(periodo_);
    periodo_->clear();
    for (const ProduccionPeriodo& p : periodos_)
        periodo_->addItem(nombre_periodo(p));
    periodo_->setCurrentIndex(elegido);
    elegido_ = periodos_[std::size_t(elegido)];
    refrescar();
    // After refrescar, because leer_eventos looks at the aviso_ that it sets.
    leer_eventos(true);
}

// Serves both the user's choice and calls from code; an index outside the list is ignored.
void VentanaProduccion::elegir_periodo(int indice)
{
    if (indice < 0 || indice >= int(periodos_.size()))
        return;
    // The list's index and elegido_ must both be set before refrescar. If the shift has just
    // changed, refrescar calls releer_periodos, which uses the two to find the choice in the new
    // list.
    if (periodo_->currentIndex() != indice)
        periodo_->setCurrentIndex(indice);
    elegido_ = periodos_[std::size_t(indice)];
    refrescar();
    leer_eventos(true);
    seguir_en_directo();
}

int VentanaProduccion::periodo_elegido() const
{
    return periodo_->currentIndex();
}

void VentanaProduccion::refrescar()
{
    // Read once, so the shift test, the report and the status line all speak of the same moment.
    const long long ahora = ahora_();
    // The current shift is over: the list moves on, the shift just ended
    // joins it and the next one is the current.
    if (!periodos_.empty() && !mismo_turno(periodos_.front().periodo, turnos_de(turnos_, ahora))) {
        // releer_periodos calls refrescar itself once the list is right, so this pass has nothing
        // more to do.
        releer_periodos();
        return;
    }
    // Cleared before reading, so that a failure or a missing journal shows zeros and not the
    // figures of the period before.
    informe_ = informe{};
    aviso_.clear();
    if (fichero_.isEmpty()) {
        aviso_ = tr("Este programa no tiene diario abierto, así que no hay producción que mostrar.");
    } else {
        const std::string error =
            informe_leer(rutas_a_sistema(fichero_), turnos_, elegido_.periodo.inicio_ms, elegido_.periodo.fin_ms,
                         informe_, fuentes_->currentData().toUInt(), turnos_ajustes_oee(), ahora);
        if (!error.empty()) {
            // A read that failed midway may have filled part of the report; none of it is shown.
            informe_ = informe{};
            aviso_ = tr("Sin datos de producción: %1.").arg(QString::fromStdString(error));
        }
    }
    mostrar_cifras();
    grafico_->mostrar(informe_.horas);
    estados_->mostrar(informe_.turnos);
    // Only a live period gains events between reads. Elsewhere the callers that change the period
    // ask for the whole table themselves, and a change of sources leaves the events as they are,
    // since informe_eventos takes no sources.
    if (reloj_->isActive())
        leer_eventos(false);
    for (QPushButton* b : {csv_, pdf_, imprimir_})
        b->setEnabled(aviso_.isEmpty());
    // A period includes its start and excludes its end: one that ends at 14:00 is no longer live
    // at 14:00 sharp. Past periods clear the line, which also removes an earlier error.
    if (!aviso_.isEmpty())
        decir(aviso_, true);
    else if (elegido_.periodo.inicio_ms <= ahora && ahora < elegido_.periodo.fin_ms)
        decir(tr("En directo; leído a las %1").arg(hora(ahora, "HH:mm:ss")), false);
    else
        decir(QString(), false);
}

// The label groups digits by the locale, while the accessible name joins caption and plain digits,
// as in "TOTAL: 12345". The captions must already be set.
void VentanaProduccion::mostrar_cifras()
{
    for (std::size_t i = 0; i < std::size(kCifras); ++i) {
        const long long n = kCifras[i].valor(informe_.total);
        cifras_[i]->setText(QLocale().toString(n));
        cifras_[i]->setAccessibleName(rotulos_[i]->text() + QLatin1Char(' ') + QString::number(n));
    }
    mostrar_oee();
}

// Rebuilds the whole label as HTML from informe_.tiempos. Texts are escaped before they go in, so
// a "<" in one of them shows as a character and does not break the table.
void VentanaProduccion::mostrar_oee()
{
    const informe_tiempos& t = informe_.tiempos;
    QString html = QStringLiteral("<table>");
    const auto fila = [&html](const QString& rotulo, const QString& valor) {
        // The two-argument form of arg replaces both places in one pass, so a "%2" inside the
        // caption is left alone.
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\"><b>%2</b></td></tr>")
                    .arg(rotulo.toHtmlEscaped(), valor.toHtmlEscaped());
    };
    fila(tr("Disponibilidad"), informe_pdf_porcentaje(t.disponibilidad));
    fila(tr("Rendimiento"), informe_pdf_porcentaje(t.rendimiento));
    fila(tr("Calidad"), informe_pdf_porcentaje(t.calidad));
    fila(tr("OEE"), informe_pdf_porcentaje(t.oee));
    fila(tr("En producción / planificado"), informe_pdf_duracion(t.produccion_ms) + QStringLiteral(" / ") + informe_pdf_duracion(t.planificado_ms));
    fila(tr("Paradas"), QLocale().toString(t.paradas));
    html += QStringLiteral("</table>");
    if (!t.causas.empty()) {
        html += QStringLiteral("<p>%1<br>").arg(tr("Tiempo perdido por causa:").toHtmlEscaped());
        for (const informe_causa& c : t.causas)
            html += QStringLiteral("%1 — %2 (%3)<br>")
                        .arg(informe_pdf_causa(c.causa).toHtmlEscaped(), informe_pdf_duracion(c.ms), QLocale().toString(c.veces));
        html += QStringLiteral("</p>");
    }
    // Tiles kept apart from the total above are mentioned only when there are some.
    const long long aparte = informe_.total.total_aparte();
    if (aparte > 0)
        html += QStringLiteral("<p>%1</p>").arg(tr("Aparte, de otras fuentes: %1 azulejos").arg(aparte).toHtmlEscaped());
    oee_->setText(html);
}

// Reads the period's events afresh when asked to or when none are held; otherwise adds only the
// new ones, so the table is not rebuilt on each tick.
void VentanaProduccion::leer_eventos(bool desde_el_principio)
{
    if (!aviso_.isEmpty()) {
        eventos_->reemplazar({});
        return;
    }
    const std::string fichero = rutas_a_sistema(fichero_);
    const turno& p = elegido_.periodo;
    const std::vector<informe_evento>& tenidos = eventos_->eventos();
    std::vector<informe_evento> leidos;
    if (desde_el_principio || tenidos.empty()) {
        // An empty answer means success. On an error the rows already shown stay until a later
        // read works.
        if (informe_eventos(fichero, p.inicio_ms, p.fin_ms, leidos).empty())
            eventos_->reemplazar(std::move(leidos));
        return;
    }
    // From the last moment held, less the rows of that moment already held.
    const long long ultimo = tenidos.back().utc_ms;
    // Several events can share a millisecond, so the time alone cannot tell which are new. Holding
    // 10, 20, 20 counts 2 repeats; reading again from 20 gives 20, 20, 20, 35, the first two are
    // dropped and 20 and 35 are added. This needs each read to return events of one moment in the
    // same order.
    std::ptrdiff_t repetidos = 0;
    for (auto e = tenidos.rbegin(); e != tenidos.rend() && e->utc_ms == ultimo; ++e)
        ++repetidos;
    if (!informe_eventos(fichero, ultimo, p.fin_ms, leidos).empty())
        return;
    // Should fewer rows come back than are held for that moment, min keeps the erase within the
    // vector and nothing is added.
    leidos.erase(leidos.begin(), leidos.begin() + std::min(repetidos, std::ptrdiff_t(leidos.size())));
    eventos_->anadir(std::move(leidos));
}

// A live period is read again every kProduccionRefrescoMs while the window
// shows, and only then.
void VentanaProduccion::seguir_en_directo()
{
    // Start and stop are decided together from visibility and the period's bounds. A running timer
    // is not started again, as that would restart its interval.
    const long long ahora = ahora_();
    const bool directo = isVisible() && elegido_.periodo.inicio_ms <= ahora && ahora < elegido_.periodo.fin_ms;
    if (directo && !reloj_->isActive())
        reloj_->start();
    else if (!directo)
        reloj_->stop();
}

// Nothing is read on a timer while hidden, so the list and the period may be out of date and are
// read again first. isVisible already holds here, which seguir_en_directo relies on.
void VentanaProduccion::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    releer_periodos();
    seguir_en_directo();
}

// A hidden window stops reading the journal; showEvent takes it up again.
void VentanaProduccion::hideEvent(QHideEvent* evento)
{
    QDialog::hideEvent(evento);
    reloj_->stop();
}

// An empty style sheet takes the red of an earlier failure away again.
void VentanaProduccion::decir(const QString& texto, bool fallo)
{
    estado_->setText(texto);
    estado_->setStyleSheet(fallo ? QStringLiteral("color: #b00000;") : QString());
}

// Writes informe_ as last read, so the file agrees with the figures on screen. The table's filter
// and search have no effect on the CSV, unlike the PDF and the printed report.
QString VentanaProduccion::exportar_csv(const QString& ruta)
{
    if (!aviso_.isEmpty())
        return aviso_;
    std::string error;
    const IdentidadMaquina& m = turnos_ajustes_maquina();
    const informe_identidad maquina{m.nombre.toStdString(), m.serie.toStdString(), m.linea.toStdString()};
    if (!escritura_fichero(rutas_a_sistema(ruta), informe_csv(informe_, maquina), &error))
        return QString::fromStdString(error);
    return {};
}

QString VentanaProduccion::guardar_pdf(const QString& ruta)
{
    if (!aviso_.isEmpty())
        return aviso_;
    // Absolute, so that a file named "-" is a file, not standard output.
    return informe_pdf_fichero(informe_, eventos_mostrados(), QFileInfo(ruta).absoluteFilePath(),
                               QString::fromStdString(turnos_texto(turnos_)));
}

QString VentanaProduccion::imprimir_en(QPrinter& impresora)
{
    if (!aviso_.isEmpty())
        return aviso_;
    // Set before the report is drawn, since the name goes with the print job when it starts.
    impresora.setDocName(titulo_informe());
    return informe_pdf_escribir(informe_, eventos_mostrados(), impresora,
                                QString::fromStdString(turnos_texto(turnos_)));
}

// The report's events are the table's, as filtered and searched.
std::vector<informe_evento> VentanaProduccion::eventos_mostrados() const
{
    std::vector<informe_evento> mostrados;
    mostrados.reserve(std::size_t(filtro_->rowCount()));
    // Each visible row is mapped back to its place in eventos_, whose model rows and vector run
    // one to one. The events are copied, so ordering them below leaves the table alone.
    for (int r = 0; r < filtro_->rowCount(); ++r)
        mostrados.push_back(eventos_->eventos()[std::size_t(filtro_->mapToSource(filtro_->index(r, 0)).row())]);
    informe_pdf_ordenar(mostrados);
    return mostrados;
}

QString VentanaProduccion::titulo_informe() const
{
    return tr("Informe de producción: %1").arg(nombre_periodo(elegido_));
}

// Asks where, writes there with `escribir`, and says how it went: `hecho`
// (with the file as %1), or the failure in the status line and in a box.
void VentanaProduccion::guardar_como(const QString& titulo, const char* extension, const QString& filtro,
                                     QString (VentanaProduccion::*escribir)(const QString&),
                                     const QString& hecho)
{
    // The proposed name carries the period's start in local time, so a shift from 06:00 ends in
    // "-0600" before the extension.
    const QString propuesto = QStringLiteral("produccion-%1.%2")
                                  .arg(hora(elegido_.periodo.inicio_ms, "yyyyMMdd-HHmm"), QLatin1String(extension));
    // The dialog keeps events running, so a live period may be read again while it is open; what
    // gets written is the report as it stands after the answer. An empty path means the user
    // cancelled, and nothing is said.
    const QString ruta = QFileDialog::getSaveFileName(this, titulo, propuesto, filtro);
    if (ruta.isEmpty())
        return;
    // CSV and PDF share this path through a pointer to the method that writes. Either returns an
    // empty text when it worked, or the sentence to show.
    const QString error = (this->*escribir)(ruta);
    if (!error.isEmpty()) {
        decir(error, true);
        QMessageBox::warning(this, titulo, error);
        return;
    }
    decir(hecho.arg(QDir::toNativeSeparators(ruta)), false);
}

void VentanaProduccion::on_btExportarCsv_clicked()
{
    guardar_como(tr("Exportar CSV"), "csv", tr("Ficheros CSV (*.csv);;Todos los ficheros (*)"),
                 &VentanaProduccion::exportar_csv, tr("Exportado a %1"));
}

void VentanaProduccion::on_btGuardarPdf_clicked()
{
    guardar_como(tr("Guardar PDF"), "pdf", tr("Ficheros PDF (*.pdf);;Todos los ficheros (*)"),
                 &VentanaProduccion::guardar_pdf, tr("Guardado en %1"));
}

void VentanaProduccion::on_btImprimir_clicked()
{
    // The dialog stores the user's printer and options in this object, and imprimir_en then draws
    // on it. Cancelling leaves without a message.
    QPrinter impresora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impresora, this);
    dialogo.setWindowTitle(tr("Imprimir el informe"));
    if (dialogo.exec() != QDialog::Accepted)
        return;
    const QString error = imprimir_en(impresora);
    if (!error.isEmpty()) {
        decir(error, true);
        QMessageBox::warning(this, tr("Imprimir"), error);
    }
}


namespace {

// The function handed to produccion_carga_registrar, so the window can be made by code that knows
// it only as a QDialog. With a parent given, Qt deletes the window with it; without one the caller
// owns it.
QDialog* crear_ventana(const QString& fichero, const turnos& t, QWidget* padre)
{
    return new VentanaProduccion(fichero, t, padre);
}

// Loading the module, or linking this file, makes the window known.
const bool registrada = produccion_carga_registrar(&crear_ventana);

}  // namespace
