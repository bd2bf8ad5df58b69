/*
 * Turns a production report into PDF pages. Drawing into a scratch image first tells how many
 * events the first page takes; from that and from the down-time lines the page count follows,
 * which every foot prints, and only then are the pages drawn in order: summary, down-time tables,
 * remaining events. The layout is in points, on a painter scaled to them, and that painter's font
 * and pen are shared state that each drawing step sets before it measures or writes. The file
 * entry point builds the whole document in memory before writing it out.
 */
#include "informe_pdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QImage>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "diario.h"
#include "estados.h"
#include "glosario.h"
#include "escritura.h"
#include "rutas.h"
#include "turnos_ajustes.h"

namespace {

// Measures of the page, in points.
constexpr double kMargenMm = 12;
constexpr double kTitulo = 15; // the title's letters
constexpr double kLetra = 7.5; // the tables' letters
// Row counts and page capacities are worked out by dividing heights by this, so changing it moves
// the page breaks as well as the look of the tables.
constexpr double kFila = 10.5; // a table's row
constexpr double kHueco = 9;   // between the parts of the page
constexpr double kEjeY = 26;   // room for the chart's counts on the left
constexpr double kEjeX = 11;   // room for the chart's hours below
constexpr double kColumnaTurno = 104;
// The down-time table's columns beside the shift's: the cause, and its figures.
constexpr double kColumnaCausa = 250;
constexpr double kColumnaCifra = 64;
constexpr double kColumnaParte = 96;
// The down-time table's shift names are whole: date, start and end.
constexpr double kColumnaFranja = 128;
// Below this width, in points, an hour's bar has no gap beside it.
constexpr double kBarraConHueco = 3;
// Shares of the height below the title: at most this much for the figures,
// this much for the chart; the events have the rest.
constexpr double kParteCifras = 0.35;
constexpr double kParteGrafico = 0.27;

// The four grades of informe_hora::por_calidad, their bars' colours.
const QColor kColores[4] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0),
                            QColor(0xef, 0x8c, 0x00), QColor(0xc6, 0x28, 0x28)};

const QColor kCabecera(0xe4, 0xe8, 0xee);
const QColor kRejilla(0xc8, 0xcc, 0xd2);
const QColor kTurno(0xf1, 0xf3, 0xf6);

// The states' table: the shift's name, a column a state, then A, P, Q,
// OEE, a little narrower, and the stops.
std::vector<double> anchos_estados(double ancho)
{
    // The state columns count one unit each and the five figures 0.75. For a width of 774 and six
    // states, unidad is (774 - 128) / 9.75, about 66.3, and a figure's column is about 49.7.
    const double unidad = (ancho - kColumnaFranja) / (ESTADO_NUM + 5 * 0.75);
    // One name, ESTADO_NUM states and five figures make ESTADO_NUM + 6 columns. All start narrow;
    // the name's and the states' are then overwritten, which leaves the last five.
    std::vector<double> anchos(ESTADO_NUM + 6, unidad * 0.75);
    anchos[0] = kColumnaFranja;
    for (int e = 1; e <= ESTADO_NUM; ++e)
        anchos[std::size_t(e)] = unidad;
    return anchos;
}

// Draws the parts of the report on a painter it does not own. It holds references to the painter,
// the report and the events, so all three must outlive it. Methods that take a zone draw inside it
// from the top, and several return what the caller needs to place or count what comes next.
class InformePdf
{
    Q_DECLARE_TR_FUNCTIONS(InformePdf)

  public:
    // A negative total_eventos means the list is the whole period, and its size becomes the total.
    // A larger total than the list makes the page say how many events are not shown.
    InformePdf(QPainter& p, const informe& i, const std::vector<informe_evento>& e,
               long long total_eventos)
        : p(p), inf(i), eventos(e),
          total_eventos(total_eventos < 0 ? static_cast<long long>(e.size()) : total_eventos)
    {
    }

    informe_pdf_medidas dibujar(const QRectF& pagina, const QString& inicios);
    // A page after the first: a heading, then the events it was given.
    void continuacion(const QRectF& pagina, int numero, int paginas);
    // A page of the down-time table: a heading, the states' header, then
    // lineas [desde, hasta).
    void paradas(const QRectF& pagina, const std::vector<informe_pdf_linea>& lineas, std::size_t desde,
                 std::size_t hasta, int numero, int paginas);

  private:
    static QString calidad(int g) { return informe_pdf_calidad(g); }
    // The heading of a page after the first: the report and the machine.
    double encabezado(const QRectF& pagina);
    void letra(double tamano, bool negrita = false);
    // A row of cells, each of the width its column has, left-aligned when
    // the column says so.
    // A header row is two lines high, its texts wrapped.
    void fila(double x, double y, const std::vector<double>& anchos, const QStringList& textos,
              const std::vector<bool>& izquierda, const QColor& fondo = QColor(),
              bool cabecera = false);
    // Returns the y at which the next part may begin, the gap included.
    double titulo(const QRectF& zona, const QString& inicios);
    // Columns as wide as their widest text (a header's longest word, in
    // bold) needs, what is left shared out; narrower all alike when they do
    // not fit.
    std::vector<double> anchos_medidos(double ancho, const QStringList& cabecera,
                                       const std::vector<QStringList>& filas);
    // Returns how many shifts got a row of their own.
    int cifras(const QRectF& zona);
    void grafico(const QRectF& zona);
    // The events shown; `dicho` gets how many the page says the period holds.
    // `rotulo` replaces the table's heading ("Sucesos del periodo: N").
    int sucesos(const QRectF& zona, long long& dicho, const QString& rotulo = QString());

    QPainter& p;
    const informe& inf;
    const std::vector<informe_evento>& eventos;
    long long total_eventos;
};

// The text is in local time, and forma is a QDateTime pattern, so one instant can be shown as a
// full date, as "HH:mm" or as "MM-dd".
QString hora(long long ms, const char* forma = "yyyy-MM-dd HH:mm")
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QLatin1String(forma));
}

// The size goes in as pixels because the painter's unit is already a point. It is rounded to a
// whole number: 7.5 gives 8 and 8.5 gives 9. The lower bound of 1 keeps the size valid for
// setPixelSize.
void InformePdf::letra(double tamano, bool negrita)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(tamano))));
    f.setBold(negrita);
    p.setFont(f);
}

// Texts, widths and alignments are paired by position. Columns without a text are left blank, but
// izquierda needs an entry for every column that has one. The font must be set beforehand, since
// the row is measured and written with the painter's current one.
void InformePdf::fila(double x, double y, const std::vector<double>& anchos,
                      const QStringList& textos, const std::vector<bool>& izquierda,
                      const QColor& fondo, bool cabecera)
{
    const double ancho = std::accumulate(anchos.begin(), anchos.end(), 0.0);
    const double alto = cabecera ? 2 * kFila : kFila;
    // The default QColor is invalid, which is how a plain row asks for no background.
    if (fondo.isValid())
        p.fillRect(QRectF(x, y, ancho, alto), fondo);
    p.setPen(kRejilla);
    p.drawLine(QPointF(x, y + alto), QPointF(x + ancho, y + alto));
    // The rule was drawn with the grid's pen, and drawText uses the pen too, so it goes back to
    // black before the texts.
    p.setPen(Qt::black);
    const QFontMetricsF m(p.font());
    for (std::size_t c = 0; c < anchos.size() && c < static_cast<std::size_t>(textos.size()); ++c) {
        // Two points are left free on each side of the text, while x later advances by the full
        // column width. Header texts wrap inside the cell; other texts are cut with an ellipsis to
        // fit it.
        const QRectF celda(x + 2, y, anchos[c] - 4, alto);
        const int alineado = (izquierda[c] ? Qt::AlignLeft : Qt::AlignRight) |
                             (cabecera ? Qt::AlignBottom | Qt::TextWordWrap : Qt::AlignVCenter);
        const QString& texto = textos[static_cast<int>(c)];
        p.drawText(celda, alineado,
                   cabecera ? texto : m.elidedText(texto, Qt::ElideRight, celda.width()));
        x += anchos[c];
    }
}

// Writes three lines: the title with the machine's name, the period with the shifts' starting
// hours, and the efficiency figures with the lost time by cause.
double InformePdf::titulo(const QRectF& zona, const QString& inicios)
{
    letra(kTitulo, true);
    p.setPen(Qt::black);
    const QString maquina = turnos_ajustes_texto_maquina();
    // The plain title stands unless the shifts form one plant day: the first begins with the
    // period and has index 0, the last ends with it, both carry the same day, and the first shift
    // start looked up from the period's last millisecond is the period's end. The day itself is a
    // count from 1970-01-01.
    QString cabeza = tr("Informe de producción");
    // A period that is the plant's day (its shifts, whole) is titled by its date.
    if (!inf.turnos.empty() && inf.turnos.front().periodo.inicio_ms == inf.desde_ms &&
        inf.turnos.back().periodo.fin_ms == inf.hasta_ms &&
        inf.turnos.front().periodo.dia == inf.turnos.back().periodo.dia &&
        inf.turnos.front().periodo.indice == 0 &&
        turnos_primer_inicio(turnos_ajustes(), inf.hasta_ms - 1) == inf.hasta_ms)
        cabeza = tr("Informe de producción del día %1")
                     .arg(QDate(1970, 1, 1).addDays(inf.turnos.front().periodo.dia).toString(QStringLiteral("yyyy-MM-dd")));
    if (!maquina.isEmpty())
        cabeza += QStringLiteral(" — ") + maquina;
    p.drawText(QRectF(zona.left(), zona.top(), zona.width(), kTitulo * 1.4),
               Qt::AlignLeft | Qt::AlignVCenter, cabeza);
    letra(kLetra + 1.5);
    // The hours arrive separated by bare commas and are joined again with a space: "06:00,14:00"
    // is printed as "06:00, 14:00".
    QStringList horas;
    for (const QString& h : inicios.split(QLatin1Char(',')))
        horas << h;
    const QString linea = tr("Periodo: del %1 al %2").arg(hora(inf.desde_ms), hora(inf.hasta_ms)) +
                          QStringLiteral("    ") +
                          tr("Turnos desde las %1").arg(horas.join(QStringLiteral(", ")));
    const double y = zona.top() + kTitulo * 1.5;
    p.drawText(QRectF(zona.left(), y, zona.width(), kFila * 1.3), Qt::AlignLeft | Qt::AlignVCenter,
               linea);
    // The period's down time by cause, longest first.
    const informe_tiempos& t = inf.tiempos;
    QStringList causas;
    for (const informe_causa& c : t.causas)
        causas << QStringLiteral("%1 %2 (%3)").arg(informe_pdf_causa(c.causa), informe_pdf_duracion(c.ms)).arg(c.veces);
    // The six texts fill %1 to %6 in one pass, and the stop count then takes the lowest marker
    // left, %7. The causes are appended only when there are some, in the order the report holds
    // them.
    const QString perdido = tr("OEE %1 (A %2 · P %3 · Q %4); en producción %5 de %6 planificadas; paradas %7")
                                .arg(informe_pdf_porcentaje(t.oee), informe_pdf_porcentaje(t.disponibilidad), informe_pdf_porcentaje(t.rendimiento),
                                     informe_pdf_porcentaje(t.calidad), informe_pdf_duracion(t.produccion_ms), informe_pdf_duracion(t.planificado_ms))
                                .arg(t.paradas) +
                            (causas.isEmpty() ? QString()
                                              : QStringLiteral(".  ") + tr("Tiempo perdido por causa: %1")
                                                                           .arg(causas.join(QStringLiteral(" · "))));
    const double y2 = y + kFila * 1.3;
    // One line is all the room there is, so a long list of causes is cut with an ellipsis and the
    // height returned below stays the same.
    p.drawText(QRectF(zona.left(), y2, zona.width(), kFila * 1.3), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(perdido, Qt::ElideRight, int(zona.width())));
    return y2 + kFila * 1.3 + kHueco;
}

// Finds each column's natural width, then stretches or shrinks the lot to add up to ancho. The
// header must not be empty, since the spare width is divided by its column count. It leaves the
// bold table font set on the painter.
std::vector<double> InformePdf::anchos_medidos(double ancho, const QStringList& cabecera,
                                               const std::vector<QStringList>& filas)
{
    // Everything is measured in bold, the wider case, because the total's row is bold while the
    // shifts' rows are not, and both share these widths.
    letra(kLetra, true);
    const QFontMetricsF negrita(p.font());
    std::vector<double> anchos(static_cast<std::size_t>(cabecera.size()), 0.0);
    // Headers are measured word by word because fila wraps them over two lines; a data cell has a
    // single line and is measured whole.
    for (qsizetype c = 0; c < cabecera.size(); ++c)
        for (const QString& palabra : cabecera[c].split(QLatin1Char(' ')))
            anchos[std::size_t(c)] = std::max(anchos[std::size_t(c)], negrita.horizontalAdvance(palabra));
    for (const QStringList& f : filas)
        for (qsizetype c = 0; c < f.size() && c < cabecera.size(); ++c)
            anchos[std::size_t(c)] = std::max(anchos[std::size_t(c)], negrita.horizontalAdvance(f[c]));
    // Six points are added to every column: four are the margins that fila leaves around a text,
    // two are spare.
    double suma = 0;
    for (double& a : anchos)
        suma += (a += 6);
    // With 600 to fill and ten columns adding up to 500, each gains 10. If they add up to 750
    // instead, resto is negative and each is multiplied by 600 / 750 = 0.8, so the total is 600
    // either way.
    const double resto = (ancho - suma) / static_cast<double>(anchos.size());
    for (double& a : anchos)
        a = resto >= 0 ? a + resto : a * ancho / suma;
    return anchos;
}

// The figures, one row per shift and the total; the rows that do not fit
// are one "… and N more" row.
int InformePdf::cifras(const QRectF& zona)
{
    QStringList cabecera{tr("Turno")};
    for (int g = 0; g < 4; ++g)
        cabecera << calidad(g);
    cabecera << tr("Total");
    for (int e = 1; e <= 6; ++e)
        cabecera << tr("Apil. %1").arg(e);
    cabecera << tr("Pilas llenas") << tr("Pilas descargadas");
    cabecera << tr("Disp.") << tr("Rend.") << tr("Cal.") << tr("OEE") << tr("Paradas");
    std::vector<bool> izquierda(static_cast<std::size_t>(cabecera.size()), false);
    izquierda[0] = true;
    // The cells must come in the same order as the header above, as fila matches them by position
    // alone. A column added to one has to be added to the other.
    const auto textos = [](const QString& nombre, const informe_cifras& c, const informe_tiempos& tiempos) {
        QStringList t{nombre};
        for (const long long v :
             {c.num_PRIMERA, c.num_SEGUNDA, c.num_TERCERA, c.num_DESCARTE, c.num_TOTAL})
            t << QString::number(v);
        for (const long long v : c.num_APL)
            t << QString::number(v);
        t << QString::number(c.pilas_completas) << QString::number(c.pilas_descargadas);
        for (const double f : {tiempos.disponibilidad, tiempos.rendimiento, tiempos.calidad, tiempos.oee})
            t << informe_pdf_porcentaje(f);
        t << QString::number(tiempos.paradas);
        return t;
    };
    // All the shifts are measured, including those that may not get a row, together with the
    // period's total, so the total's larger numbers also have room.
    const std::vector<double> anchos = [&] {
        std::vector<QStringList> filas;
        for (const informe_turno& u : inf.turnos)
            filas.push_back(textos(hora(u.periodo.inicio_ms) + QStringLiteral("–") + hora(u.periodo.fin_ms, "HH:mm"),
                                   u.cifras, u.tiempos));
        filas.push_back(textos(tr("Total del periodo"), inf.total, inf.tiempos));
        return anchos_medidos(zona.width(), cabecera, filas);
    }();
    letra(kLetra, true);
    double y = zona.top();
    fila(zona.left(), y, anchos, cabecera, izquierda, kCabecera, true);
    y += 2 * kFila;
    // Three rows are set aside: the header's two lines and the total. When the shifts do not fit,
    // one more is given up for the "more" row. A height of 147 is 14 rows, so 11 remain; with 20
    // shifts, 10 are shown and the next row says 10 more.
    const int caben = std::max(1, static_cast<int>(zona.height() / kFila) - 3);
    const int total = static_cast<int>(inf.turnos.size());
    const int mostrados = total <= caben ? total : caben - 1;
    letra(kLetra);
    for (int t = 0; t < mostrados; ++t) {
        const informe_turno& u = inf.turnos[static_cast<std::size_t>(t)];
        const QString nombre =
            hora(u.periodo.inicio_ms) + QStringLiteral("–") + hora(u.periodo.fin_ms, "HH:mm");
        fila(zona.left(), y, anchos, textos(nombre, u.cifras, u.tiempos), izquierda);
        y += kFila;
    }
    if (mostrados < total) {
        fila(zona.left(), y, {zona.width()}, {tr("… y %1 turnos más").arg(total - mostrados)},
             {true});
        y += kFila;
    }
    letra(kLetra, true);
    // The total comes from the report's own period figures, so it also covers shifts that were
    // left out above.
    fila(zona.left(), y, anchos, textos(tr("Total del periodo"), inf.total, inf.tiempos), izquierda, kCabecera);
    return mostrados;
}

// The largest of 1, 2, 5 times a power of ten that is at least v.
long long redondo(long long v)
{
    // Candidates rise as 1, 2, 5, 10, 20, 50 and so on, and the first that reaches v is taken: 37
    // gives 50. Zero or less gives 1.
    long long escala = 1;
    while (true) {
        for (const long long f : {1, 2, 5})
            if (f * escala >= v)
                return f * escala;
        escala *= 10;
    }
}

// A bar for each hour, stacked by grade, over a grid of three lines. Heights are scaled to a round
// maximum, so the labels on the left are easy to read.
void InformePdf::grafico(const QRectF& zona)
{
    letra(kLetra + 1, true);
    p.setPen(Qt::black);
    p.drawText(QRectF(zona.left(), zona.top(), zona.width() / 2, kFila),
               Qt::AlignLeft | Qt::AlignVCenter, tr("Azulejos por hora"));
    // The legend, on the title's line, to the right.
    letra(kLetra);
    const QFontMetricsF m(p.font());
    double x = zona.right();
    // Placed from the right edge leftwards, last grade first, so that it reads in grade order from
    // left to right. The 12 points hold the coloured square, its gap and the space before the next
    // entry.
    for (int g = 3; g >= 0; --g) {
        const double ancho = m.horizontalAdvance(calidad(g)) + 12;
        x -= ancho;
        p.fillRect(QRectF(x, zona.top() + 2, 7, 7), kColores[g]);
        p.drawText(QRectF(x + 9, zona.top(), ancho - 9, kFila), Qt::AlignLeft | Qt::AlignVCenter,
                   calidad(g));
    }
    // What is left after the counts on the left, the title's line with its 3 points above, and the
    // hour labels below.
    const QRectF area(zona.left() + kEjeY, zona.top() + kFila + 3, zona.width() - kEjeY,
                      zona.height() - kFila - 3 - kEjeX);
    // The four grades are added because they are stacked in one bar: the scale has to hold the
    // whole hour, not its largest grade.
    long long mayor = 0;
    for (const informe_hora& h : inf.horas)
        mayor = std::max(mayor,
                         h.por_calidad[0] + h.por_calidad[1] + h.por_calidad[2] + h.por_calidad[3]);
    // At least 1 even when nothing was produced, since the bars' heights are divided by it.
    const long long tope = redondo(std::max(1LL, mayor));
    // Grid and counts: 0, half, the top.
    for (int k = 0; k <= 2; ++k) {
        const double y = area.bottom() - area.height() * k / 2;
        p.setPen(kRejilla);
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(Qt::black);
        // The division is in floating point so that the middle line is right for an odd maximum:
        // with a top of 5 it reads 2.5.
        p.drawText(QRectF(zona.left(), y - kFila / 2, kEjeY - 3, kFila),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(tope * k / 2.0, 'g', 6));
    }
    const int n = static_cast<int>(inf.horas.size());
    // A period without hours keeps its title, legend and empty grid; the step below would
    // otherwise divide by zero.
    if (n == 0)
        return;
    // One fifth of the step is left as a gap. Over 748 points, 24 hours give steps of about 31 and
    // gaps of about 6; 250 hours give steps just under 3, and the bars touch.
    const double paso = area.width() / n;
    const double hueco = paso < kBarraConHueco ? 0 : paso * 0.2;
    // Labels: the hours, every so many, for up to two days; beyond, the days.
    const bool por_dias = n > 48;
    const double etiqueta = m.horizontalAdvance(QStringLiteral("00-00  "));
    // The smallest interval whose labels do not overlap. With labels 40 wide and steps of 15.6,
    // one and two hours give 15.6 and 31.2, three give 46.8, so every third hour is labelled. The
    // assignment inside the condition leaves 24 when no interval is wide enough.
    int cada = 1;
    for (const int k : {1, 2, 3, 4, 6, 12, 24})
        if ((cada = k) * paso >= etiqueta)
            break;
    // The same reckoning in whole days: with steps of 1 point a day is 24 wide, so a 40-point
    // label needs ceil(40 / 24) = 2 and every second midnight is labelled.
    const int cada_dias = std::max(1, static_cast<int>(std::ceil(etiqueta / (24 * paso))));
    int dias = 0;
    for (int i = 0; i < n; ++i) {
        const informe_hora& h = inf.horas[static_cast<std::size_t>(i)];
        // Each bar ends where the next begins, so that narrow ones join.
        const double x0 = area.left() + i * paso + hueco / 2;
        const double x1 = area.left() + (i + 1) * paso - hueco / 2;
        double y = area.bottom();
        // Grade 0 stands on the axis and each following grade starts where the one before it
        // ended, with y moving up as they are drawn.
        for (int g = 0; g < 4; ++g) {
            const double alto =
                area.height() * static_cast<double>(h.por_calidad[g]) / static_cast<double>(tope);
            p.fillRect(QRectF(QPointF(x0, y - alto), QPointF(x1, y)), kColores[g]);
            y -= alto;
        }
        const bool medianoche = hora(h.inicio_ms, "HH") == QLatin1String("00");
        // In the daily mode dias advances only on midnight bars, because && stops before the
        // increment on the others. It therefore counts days, and the first midnight is labelled.
        // In the hourly mode the count starts at the period's first bar.
        const bool rotular = por_dias ? medianoche && dias++ % cada_dias == 0 : i % cada == 0;
        if (rotular)
            p.drawText(QRectF(area.left() + i * paso - 20, area.bottom() + 1, 40, kEjeX),
                       Qt::AlignHCenter | Qt::AlignTop,
                       hora(h.inicio_ms, por_dias ? "MM-dd" : "HH:mm"));
    }
}

// The journal's codes in the reader's words, as the production window shows them.
QString origen(const informe_evento& e)
{
    // The address with its port, and then the line number, are added only when the event has them,
    // so the shortest result is the glossary's text alone.
    QString s = glosario_evento(e, 3);
    if (!e.direccion.empty())
        s += QLatin1Char(' ') + QString::fromStdString(e.direccion) + QLatin1Char(':') +
             QString::number(e.puerto);
    if (e.linea > 0)
        s += QLatin1Char(':') + QString::number(e.linea);
    return s;
}

// Returns the y below the heading. Its height, 1.3 rows and 2 points, is also subtracted by
// paginas_paradas and allowed for in the events' page capacity, so the three must change together.
double InformePdf::encabezado(const QRectF& pagina)
{
    letra(kLetra + 1.5, true);
    p.setPen(Qt::black);
    const QString maquina = turnos_ajustes_texto_maquina();
    p.drawText(QRectF(pagina.left(), pagina.top(), pagina.width(), kFila * 1.3), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Informe de producción") + (maquina.isEmpty() ? QString() : QStringLiteral(" — ") + maquina));
    return pagina.top() + kFila * 1.3 + 2;
}

// Prints one slice of the events. The total that sucesos reports back is dropped: the heading
// given here shows page numbers in its place.
void InformePdf::continuacion(const QRectF& pagina, int numero, int paginas)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const double y = encabezado(pagina);
    long long dicho = 0;
    sucesos(QRectF(pagina.left(), y, pagina.width(), pagina.bottom() - y),
            dicho, tr("Sucesos del periodo, continuación (página %1 de %2)").arg(numero).arg(paginas));
    p.restore();
}

// The range must be one that paginas_paradas worked out, as nothing here checks that the lines fit
// the page. The states' header is repeated on each of these pages.
void InformePdf::paradas(const QRectF& pagina, const std::vector<informe_pdf_linea>& lineas, std::size_t desde,
                         std::size_t hasta, int numero, int paginas)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    double y = encabezado(pagina);
    letra(kLetra + 1, true);
    p.drawText(QRectF(pagina.left(), y, pagina.width(), kFila), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Tiempo en cada estado y paradas por causa, por turno (página %1 de %2)").arg(numero).arg(paginas));
    y += kFila + 2;
    const double x = pagina.left();
    const std::vector<double> estados = anchos_estados(pagina.width());
    std::vector<bool> izquierda(estados.size(), false);
    izquierda[0] = true;
    QStringList cabecera{tr("Turno")};
    for (int e = 0; e < ESTADO_NUM; ++e)
        cabecera << informe_pdf_estado(e);
    cabecera << tr("Disp.") << tr("Rend.") << tr("Cal.") << tr("OEE") << tr("Paradas");
    letra(kLetra, true);
    fila(x, y, estados, cabecera, izquierda, kCabecera, true);
    // The states' colours above their columns' names.
    for (int e = 0; e < ESTADO_NUM; ++e)
        p.fillRect(QRectF(x + kColumnaFranja + e * estados[1] + 2, y + 2, estados[1] - 4, 3), informe_pdf_color_estado(e));
    y += 2 * kFila;
    // The causes use columns of their own, which add up to 602 points and do not stretch. Sharing
    // the first width with the states' table puts every cause beyond the shift's name.
    const std::vector<double> causas{kColumnaFranja, kColumnaCausa, kColumnaCifra, kColumnaCifra, kColumnaParte};
    const std::vector<bool> causa_izquierda{true, true, false, false, false};
    for (std::size_t l = desde; l < hasta && l < lineas.size(); ++l, y += kFila) {
        const informe_pdf_linea& linea = lineas[l];
        // The kind of line decides the font, the background and which set of columns its texts
        // belong to. The texts were prepared for that layout by informe_pdf_paradas.
        switch (linea.tipo) {
        case informe_pdf_linea::TURNO:
            letra(kLetra, true);
            fila(x, y, estados, linea.textos, izquierda, kTurno);
            break;
        case informe_pdf_linea::CABECERA_CAUSAS:
            letra(kLetra, true);
            fila(x, y, causas, linea.textos, causa_izquierda);
            break;
        case informe_pdf_linea::CAUSA:
            letra(kLetra);
            fila(x, y, causas, linea.textos, causa_izquierda);
            break;
        case informe_pdf_linea::SIN_PARADAS:
            letra(kLetra);
            fila(x, y, {kColumnaFranja, pagina.width() - kColumnaFranja}, linea.textos, {true, true});
            break;
        }
    }
    p.restore();
}

// Returns how many events were drawn, which tells informe_pdf_escribir where the following pages
// must start.
int InformePdf::sucesos(const QRectF& zona, long long& dicho, const QString& rotulo)
{
    letra(kLetra + 1, true);
    p.setPen(Qt::black);
    const long long total = dicho = total_eventos;
    p.drawText(QRectF(zona.left(), zona.top(), zona.width(), kFila), Qt::AlignLeft | Qt::AlignVCenter,
               rotulo.isEmpty() ? tr("Sucesos del periodo: %1").arg(total) : rotulo);
    // The four fixed columns add up to 328, and the event's text takes the rest of the width.
    const std::vector<double> anchos{96, 84, 52, 96, zona.width() - 328};
    const std::vector<bool> izquierda(anchos.size(), true);
    double y = zona.top() + kFila + 2;
    letra(kLetra, true);
    fila(zona.left(), y, anchos,
         {tr("Hora"), tr("Suceso"), tr("Resultado"), tr("Origen"), tr("Texto")}, izquierda,
         kCabecera);
    y += kFila;
    const int caben = std::max(1, static_cast<int>((zona.bottom() - y) / kFila));
    // The list may hold fewer events than the period had, so both counts limit what can be drawn.
    const int hay =
        static_cast<int>(std::min<long long>(total, static_cast<long long>(eventos.size())));
    // All are shown only when the whole period is in the list and fits; otherwise a row is kept
    // for the "more" line. With room for 20, a total of 300 and 100 in the list, 19 are drawn and
    // the last row says 281 more. With a total of 15 and 10 in the list, the 10 are drawn and it
    // says 5 more.
    const int mostrados = total <= caben && hay == total ? hay : std::min(hay, caben - 1);
    letra(kLetra);
    for (int i = 0; i < mostrados; ++i) {
        const informe_evento& e = eventos[static_cast<std::size_t>(i)];
        fila(zona.left(), y, anchos,
             {hora(e.utc_ms, "yyyy-MM-dd HH:mm:ss"), glosario_evento(e, 1), glosario_evento(e, 2),
              origen(e), glosario_evento(e, 4)},
             izquierda);
        y += kFila;
    }
    if (mostrados < total)
        fila(zona.left(), y, {zona.width()}, {tr("… y %1 más").arg(total - mostrados)}, {true});
    return mostrados;
}

// Lays out the first page from top to bottom: title, shift figures, chart, events. Returns the
// number of shifts and events drawn, and the total stated for the period. The painter's state is
// restored at the end.
informe_pdf_medidas InformePdf::dibujar(const QRectF& pagina, const QString& inicios)
{
    informe_pdf_medidas r;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const double arriba = titulo(pagina, inicios);
    const double alto = pagina.bottom() - arriba;
    // The header's two lines, the shifts, the total.
    const double filas_cifras = static_cast<double>(inf.turnos.size()) + 3;
    // A few shifts take just the rows they need, and what they leave goes to the events. With 455
    // points below the title the limit is about 159: three shifts need 6 rows, 63 points, and are
    // under it, while beyond 12 shifts the table has to summarise.
    const double alto_cifras = std::min(alto * kParteCifras, filas_cifras * kFila);
    r.turnos = cifras(QRectF(pagina.left(), arriba, pagina.width(), alto_cifras));
    const double y_grafico = arriba + alto_cifras + kHueco;
    const double alto_grafico = alto * kParteGrafico;
    grafico(QRectF(pagina.left(), y_grafico, pagina.width(), alto_grafico));
    const double y_sucesos = y_grafico + alto_grafico + kHueco;
    r.eventos =
        sucesos(QRectF(pagina.left(), y_sucesos, pagina.width(), pagina.bottom() - y_sucesos),
                r.eventos_del_periodo);
    p.restore();
    return r;
}

// Without given starting hours, those in the current settings are printed.
QString inicios_o_vigentes(const QString& inicios)
{
    return inicios.isEmpty() ? QString::fromStdString(turnos_texto(turnos_ajustes())) : inicios;
}

} // namespace

// Expects a painter whose unit is a point. The returned counts depend on the page's measures and
// the data, not on the device, which is what lets informe_pdf_escribir call it first just to
// count.
informe_pdf_medidas informe_pdf_dibujar(QPainter& pintor, const QRectF& pagina, const informe& i,
                                        const std::vector<informe_evento>& eventos,
                                        const QString& inicios, long long total_eventos)
{
    return InformePdf(pintor, i, eventos, total_eventos)
        .dibujar(pagina, inicios_o_vigentes(inicios));
}

namespace {

// The foot of every page: the period, when it was printed, the page's number.
void pie(QPainter& p, const QRectF& zona, const informe& i, const QString& impreso, int pagina, int paginas)
{
    // In the page's units (points), as the tables' letters: a point size
    // would be scaled twice on a device of more than 72 dpi.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(static_cast<int>(std::lround(kLetra)));
    p.setFont(f);
    p.setPen(Qt::black);
    // This is a free function without a tr of its own, so it names the class's translation context
    // explicitly. The three texts are filled in one pass and the two page numbers afterwards.
    const QString texto =
        QCoreApplication::translate("InformePdf", "Periodo: del %1 al %2 · impreso el %3 · página %4 de %5")
            .arg(hora(i.desde_ms), hora(i.hasta_ms), impreso)
            .arg(pagina)
            .arg(paginas);
    p.drawText(zona, Qt::AlignRight | Qt::AlignVCenter, texto);
}

// Events a continuation page holds below its heading and the table's header.
int eventos_por_pagina(double alto) { return std::max(1, static_cast<int>((alto - 3 * kFila - 2) / kFila) - 1); }

// The down-time table's pages: where each begins in the lines. A page holds
// what fits below its heading and the states' header; a shift's block (its
// row and its causes) is kept on one page when a page can hold it, and a
// longer one's row or causes' header is never left last on a page.
std::vector<std::size_t> paginas_paradas(const std::vector<informe_pdf_linea>& lineas, double alto)
{
    // The heights subtracted mirror what paradas draws before its first line: the heading, the
    // table's title and the two-line header, with their gaps. On a body 514 high this gives 44
    // lines. If that drawing changes, this sum must too.
    const std::size_t caben =
        std::size_t(std::max(3, static_cast<int>((alto - kFila * 1.3 - 2 - kFila - 2 - 2 * kFila) / kFila)));
    std::vector<std::size_t> inicios;
    // Starting as if a page were full makes the first line open the first page.
    std::size_t en_pagina = caben;
    for (std::size_t l = 0; l < lineas.size(); ++l) {
        const informe_pdf_linea::tipo_linea tipo = lineas[l].tipo;
        // For a shift's row this becomes the length of its block, up to the next shift's row; for
        // the other lines it stays at 1.
        std::size_t largo = 1;
        if (tipo == informe_pdf_linea::TURNO)
            while (l + largo < lineas.size() && lineas[l + largo].tipo != informe_pdf_linea::TURNO)
                ++largo;
        const bool cabeza = tipo == informe_pdf_linea::TURNO || tipo == informe_pdf_linea::CABECERA_CAUSAS;
        const bool sigue = l + 1 < lineas.size() && lineas[l + 1].tipo != informe_pdf_linea::TURNO;
        // A page starts when the current one is full, when a block that could fit on one page
        // would not fit in what is left, or when a heading line with more to follow would land on
        // the last row. With room for 44 and 40 used, a block of 6 moves on; one of 50 fails the
        // second test and may start here.
        if (en_pagina >= caben || (largo <= caben && en_pagina + largo > caben) ||
            (cabeza && sigue && en_pagina + 1 >= caben)) {
            inicios.push_back(l);
            en_pagina = 0;
        }
        ++en_pagina;
    }
    return inicios;
}

} // namespace

// Returns an empty string on success and otherwise the reason. The events are printed in the order
// given, and only those in the list: total_eventos changes the count that is stated, not the
// pages.
QString informe_pdf_escribir(const informe& i, const std::vector<informe_evento>& eventos,
                             QPagedPaintDevice& dispositivo, const QString& inicios,
                             long long total_eventos)
{
    // The orientation and margins are set before the painter begins, so that the first page
    // already has them.
    dispositivo.setPageOrientation(QPageLayout::Landscape);
    dispositivo.setPageMargins(QMarginsF(kMargenMm, kMargenMm, kMargenMm, kMargenMm),
                               QPageLayout::Millimeter);
    QPainter pintor;
    if (!pintor.begin(&dispositivo))
        return QStringLiteral("the report cannot be drawn on that device.");
    // One unit a point, whatever the device's resolution.
    const double escala = dispositivo.logicalDpiX() / 72.0;
    pintor.scale(escala, escala);
    // Only the size of this rectangle is used: the painter's origin is already the corner inside
    // the margins. Dividing by the scale turns the pixels into points; at 300 dpi the scale is
    // about 4.17.
    const QRect area = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    const QRectF hoja(0, 0, area.width() / escala, area.height() / escala);
    // The foot's line is taken from the bottom of every page.
    const QRectF cuerpo(hoja.left(), hoja.top(), hoja.width(), hoja.height() - kFila - 2);
    const QRectF abajo(hoja.left(), hoja.bottom() - kFila, hoja.width(), kFila);
    // Taken once, so that every foot carries the same time even if the minute changes while
    // drawing.
    const QString impreso = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The first page as many events as fit; each page after it, the next ones.
    const informe_pdf_medidas primera = [&] {
        // A rehearsal on an image of one pixel: the drawing is clipped away and only the counts
        // matter. They are needed before the first real page, whose foot already states the number
        // of pages.
        QImage prueba(1, 1, QImage::Format_RGB32);
        QPainter medida(&prueba);
        return informe_pdf_dibujar(medida, cuerpo, i, eventos, inicios, total_eventos);
    }();
    const int resto = static_cast<int>(eventos.size()) - primera.eventos;
    // Must not exceed what sucesos can show on a continuation page, or events would be dropped
    // there and the next page would still skip past them. For a body 514 high this gives 44, and
    // sucesos has room for 45.
    const int por_pagina = eventos_por_pagina(cuerpo.height());
    const std::vector<informe_pdf_linea> lineas = informe_pdf_paradas(i);
    const std::vector<std::size_t> de_paradas = paginas_paradas(lineas, cuerpo.height());
    // The down-time table has at least one page, since its lines always include the block of the
    // period's total.
    const int con_paradas = 1 + static_cast<int>(de_paradas.size());
    // Rounded up: 100 events left at 44 a page are (100 + 43) / 44 = 3 pages.
    const int paginas = con_paradas + (resto > 0 ? (resto + por_pagina - 1) / por_pagina : 0);
    informe_pdf_dibujar(pintor, cuerpo, i, eventos, inicios, total_eventos);
    pie(pintor, abajo, i, impreso, 1, paginas);
    for (int n = 2; n <= con_paradas; ++n) {
        if (!dispositivo.newPage()) {
            pintor.end();
            return QStringLiteral("the report's page %1 cannot be started on that device.").arg(n);
        }
        // Page 2 is the table's first, index 0. Each page ends where the next begins, and the last
        // one runs to the end of the lines.
        const std::size_t k = std::size_t(n - 2);
        InformePdf(pintor, i, eventos, -1)
            .paradas(cuerpo, lineas, de_paradas[k], k + 1 < de_paradas.size() ? de_paradas[k + 1] : lineas.size(), n,
                     paginas);
        pie(pintor, abajo, i, impreso, n, paginas);
    }
    // Begins with the first event that the first page left out and advances a full page each time;
    // the slice below is cut at the end of the list for the last page.
    for (int n = con_paradas + 1, desde = primera.eventos; n <= paginas; ++n, desde += por_pagina) {
        if (!dispositivo.newPage()) {
            pintor.end();
            return QStringLiteral("the report's page %1 cannot be started on that device.").arg(n);
        }
        const std::vector<informe_evento> pagina(
            eventos.begin() + desde, eventos.begin() + std::min<int>(desde + por_pagina, int(eventos.size())));
        // This object keeps a reference to the slice, which lives in the same turn of the loop.
        // The -1 makes the slice's size the total, so no "more" row is printed.
        InformePdf continua(pintor, i, pagina, -1);
        continua.continuacion(cuerpo, n, paginas);
        pie(pintor, abajo, i, impreso, n, paginas);
    }
    // Ending the painter completes the document, so it comes before success is reported.
    pintor.end();
    return QString();
}

// The period's events as the report lists them: the alarms, then the
// operator's acts, then the rest, the DAQ card panel's clicks last; each in
// time order.
void informe_pdf_ordenar(std::vector<informe_evento>& eventos)
{
    // The tests' order decides for events that match more than one. An alarm from the card's panel
    // is still 0, but a start or stop from there is 3, because that origin is looked at before the
    // operator's acts.
    const auto clase = [](const informe_evento& e) {
        if (e.tipo == diario_nombre_tipo(DIARIO_ALARMA))
            return 0;
        if (e.origen == diario_nombre_origen(ORIGEN_TARJETA))
            return 3;
        if (e.origen == diario_nombre_origen(ORIGEN_PANEL) || e.tipo == diario_nombre_tipo(DIARIO_START) ||
            e.tipo == diario_nombre_tipo(DIARIO_STOP))
            return 1;
        return 2;
    };
    // A stable sort compares the class alone and keeps equal events in the order they came, so
    // time order within a class relies on a list already in time order.
    std::stable_sort(eventos.begin(), eventos.end(),
                     [&clase](const informe_evento& a, const informe_evento& b) { return clase(a) < clase(b); });
}

// Returns an empty string on success or the message to show. A failure while drawing returns
// before any output is opened, so an existing file at ruta is left as it was.
QString informe_pdf_fichero(const informe& i, const std::vector<informe_evento>& eventos,
                            const QString& ruta, const QString& inicios, long long total_eventos)
{
    QByteArray bytes;
    {
        // The inner block destroys the writer and then the buffer before bytes is read below, so
        // nothing is still writing to it by then.
        QBuffer bufer(&bytes);
        bufer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&bufer);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setTitle(QCoreApplication::translate("InformePdf", "Informe de producción"));
        pdf.setCreator(QStringLiteral("ziral"));
        const QString error = informe_pdf_escribir(i, eventos, pdf, inicios, total_eventos);
        if (!error.isEmpty())
            return error;
    }
    std::string error;
    const std::string contenido(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (ruta == QLatin1String("-")) {
        // Both results are needed: fwrite may only have filled the stream's buffer, and a full
        // disk or a closed pipe can first show up in the flush.
        if (std::fwrite(contenido.data(), 1, contenido.size(), stdout) == contenido.size() &&
            std::fflush(stdout) == 0)
            return QString();
        return QStringLiteral("cannot write to standard output.");
    }
    if (!escritura_fichero(rutas_a_sistema(ruta), contenido, &error))
        return rutas_desde_bytes(QByteArray::fromStdString(error));
    return QString();
}

// The table holds the source texts, marked for extraction, and the translation happens at each
// call, so it follows the language installed at that moment. A grade out of range takes the
// nearest one.
QString informe_pdf_calidad(int g)
{
    static const char* const kCalidades[4] = {
        QT_TRANSLATE_NOOP("InformePdf", "PRIMERA"), QT_TRANSLATE_NOOP("InformePdf", "SEGUNDA"),
        QT_TRANSLATE_NOOP("InformePdf", "TERCERA"), QT_TRANSLATE_NOOP("InformePdf", "DESCARTE")};
    return QCoreApplication::translate("InformePdf", kCalidades[std::clamp(g, 0, 3)]);
}

// A negative share stands for a figure that does not exist and is printed as a dash. Others are
// fractions: 0.853 becomes 85.3 with the locale's decimal sign.
QString informe_pdf_porcentaje(double f)
{
    return f < 0 ? QStringLiteral("—") : QLocale().toString(f * 100, 'f', 1) + QStringLiteral(" %");
}

// Hours and minutes, with the seconds cut off rather than rounded: 5459999 ms are 90 whole
// minutes, "1:30". The hours do not wrap at a day, so 1500 minutes are "25:00".
QString informe_pdf_duracion(long long ms)
{
    const long long min = ms / 60000;
    return QStringLiteral("%1:%2").arg(min / 60).arg(min % 60, 2, 10, QLatin1Char('0'));
}

QString informe_pdf_causa(const std::string& causa)
{
    // By the report's names of the causes (informe.h).
    static const struct {
        const char* causa;
        const char* texto;
    } kCausas[] = {
        {"paro", QT_TRANSLATE_NOOP("InformePdf", "PARO del operario")},
        {"starved", QT_TRANSLATE_NOOP("InformePdf", "Falta de azulejos")},
        {"blocked", QT_TRANSLATE_NOOP("InformePdf", "Bloqueo: apiladores llenos o salida detenida")},
        {"stop", QT_TRANSLATE_NOOP("InformePdf", "Simulación detenida")},
        {"idle", QT_TRANSLATE_NOOP("InformePdf", "Línea sin MARCHA")},
        {"off", QT_TRANSLATE_NOOP("InformePdf", "Programa cerrado")},
        {"replay", QT_TRANSLATE_NOOP("InformePdf", "Repetición en la ventana")},
        {"scenario", QT_TRANSLATE_NOOP("InformePdf", "Escenario")},
        {"plant", QT_TRANSLATE_NOOP("InformePdf", "Modelo de planta")},
        {"remote_controller", QT_TRANSLATE_NOOP("InformePdf", "Controlador remoto")},
    };
    // The comparison is exact, so a renamed cause in the report must be renamed in this table or
    // it will be printed untranslated.
    for (const auto& c : kCausas)
        if (causa == c.causa)
            return QCoreApplication::translate("InformePdf", c.texto);
    // Alarms carry their own identifier after a prefix of six characters: "alarm 12" gives "Alarma
    // 12". Any other unknown cause is printed as it came.
    if (causa.rfind("alarm ", 0) == 0)
        return QCoreApplication::translate("InformePdf", "Alarma %1").arg(QString::fromStdString(causa.substr(6)));
    return QString::fromStdString(causa);
}

QString informe_pdf_estado(int estado)
{
    // By estado_maquina.
    static const char* const kEstados[ESTADO_NUM] = {
        QT_TRANSLATE_NOOP("InformePdf", "Parada"),     QT_TRANSLATE_NOOP("InformePdf", "Reposo"),
        QT_TRANSLATE_NOOP("InformePdf", "Producción"), QT_TRANSLATE_NOOP("InformePdf", "Retenida"),
        QT_TRANSLATE_NOOP("InformePdf", "Suspendida"), QT_TRANSLATE_NOOP("InformePdf", "Fallo")};
    return QCoreApplication::translate("InformePdf", kEstados[std::clamp(estado, 0, ESTADO_NUM - 1)]);
}

// The same colours mark the strips above the states' columns. As with the names, the index is
// clamped to the table.
QColor informe_pdf_color_estado(int estado)
{
    // PackML's usual colours: stopped grey, idle blue, execute green, held
    // yellow, suspended orange, aborted red.
    static const QRgb kColoresEstados[ESTADO_NUM] = {qRgb(0x75, 0x75, 0x75), qRgb(0x42, 0x8b, 0xca),
                                                     qRgb(0x2e, 0x7d, 0x32), qRgb(0xf2, 0xc2, 0x0f),
                                                     qRgb(0xef, 0x6c, 0x00), qRgb(0xc6, 0x28, 0x28)};
    return QColor(kColoresEstados[std::clamp(estado, 0, ESTADO_NUM - 1)]);
}

// Flattens the report into a list of typed lines, so that paginas_paradas can split it by counting
// and paradas can draw any range of it. Each shift gives a block, and the whole period gives the
// last one.
std::vector<informe_pdf_linea> informe_pdf_paradas(const informe& i)
{
    std::vector<informe_pdf_linea> lineas;
    // A block is the shift's row, then either one line saying there was no stop or the causes'
    // header and a line for each cause.
    const auto bloque = [&lineas](const QString& nombre, const informe_tiempos& t) {
        QStringList fila{nombre};
        // The name, the states, the four shares and the stops must follow the column order of
        // anchos_estados and of the header in paradas.
        for (const long long ms : t.en_estado_ms)
            fila << informe_pdf_duracion(ms);
        for (const double f : {t.disponibilidad, t.rendimiento, t.calidad, t.oee})
            fila << informe_pdf_porcentaje(f);
        fila << QLocale().toString(t.paradas);
        lineas.push_back({informe_pdf_linea::TURNO, fila});
        // The causes' sum is the base of their percentages, so these refer to the lost time and
        // not to the shift's length: 30 minutes out of 120 lost are 25 %. When it is zero the
        // block ends early, which also avoids dividing by it.
        long long parada = 0;
        for (const informe_causa& c : t.causas)
            parada += c.ms;
        // A shift still to come (or cut out of the period) has had no time at all.
        if (t.causas.empty() || parada <= 0) {
            lineas.push_back({informe_pdf_linea::SIN_PARADAS,
                              {QString(), t.transcurrido_ms > 0
                                              ? QCoreApplication::translate("InformePdf", "Sin tiempo de parada")
                                              : QCoreApplication::translate("InformePdf", "Aún no ha empezado")}});
            return;
        }
        lineas.push_back({informe_pdf_linea::CABECERA_CAUSAS,
                          {QString(), QCoreApplication::translate("InformePdf", "Causa"),
                           QCoreApplication::translate("InformePdf", "Veces"),
                           QCoreApplication::translate("InformePdf", "Tiempo"),
                           QCoreApplication::translate("InformePdf", "% de la parada")}});
        for (const informe_causa& c : t.causas)
            lineas.push_back({informe_pdf_linea::CAUSA,
                              {QString(), informe_pdf_causa(c.causa), QLocale().toString(c.veces),
                               informe_pdf_duracion(c.ms), informe_pdf_porcentaje(double(c.ms) / double(parada))}});
    };
    for (const informe_turno& u : i.turnos)
        bloque(hora(u.periodo.inicio_ms) + QStringLiteral("–") + hora(u.periodo.fin_ms, "HH:mm"), u.tiempos);
    bloque(QCoreApplication::translate("InformePdf", "Total del periodo"), i.tiempos);
    return lineas;
}
