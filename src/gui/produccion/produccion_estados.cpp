/*
 * Draws one stacked bar of state hours and one OEE marker per shift, on a chart whose parts are
 * all made in the constructor and then only refilled. Each call of mostrar compares the shifts'
 * starts with those of the last call: a different list rebuilds the category axis and resets the
 * bars to zero, an equal one leaves both alone. Either way the heights, the OEE line and the
 * hours' range are then brought up to date. The reading methods answer from the bar sets, the axis
 * and the stored values, so they reflect the last mostrar.
 */
#include "produccion_estados.h"

#include <QDateTime>
#include <QFont>
#include <QPen>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

#include "informe_pdf.h"
#include "produccion_grafico.h"

namespace {

constexpr double kHoraMs = 3600000.0;
// Shift labels the axis shows at most; beyond, every so many is named and
// the rest left blank, so that the names never run into one another.
constexpr int kRotulosMaximos = 14;
// The hours' axis reaches at least this (a shift of 8 h fills it).
constexpr double kHorasMinimas = 8;

} // namespace

ProduccionEstados::ProduccionEstados(QWidget* padre) : QChartView(new QChart, padre)
{
    produccion_preparar_grafico(*this, QStringLiteral("graficoEstados"));
    QChart* grafico = chart();
    auto* barras = new QStackedBarSeries;
    barras->setBarWidth(0.7);
    for (int e = 0; e < ESTADO_NUM; ++e) {
        conjuntos_[e] = new QBarSet(QString());
        const QColor color = informe_pdf_color_estado(e);
        conjuntos_[e]->setColor(color);
        conjuntos_[e]->setBorderColor(color.darker(130));
        barras->append(conjuntos_[e]);
    }
    grafico->addSeries(barras);
    oee_ = new QLineSeries;
    QPen pluma(QColor(20, 20, 20));
    pluma.setWidthF(2);
    oee_->setPen(pluma);
    oee_->setPointsVisible(true);
    oee_->setMarkerSize(7);
    // Each shift's OEE written beside its marker, to a tenth of a percent.
    oee_->setPointLabelsVisible(true);
    oee_->setPointLabelsFormat(QStringLiteral("@yPoint %"));
    oee_->setPointLabelsClipping(false);
    oee_->setPointLabelsColor(Qt::black);
    QFont negrita = oee_->pointLabelsFont();
    negrita.setBold(true);
    oee_->setPointLabelsFont(negrita);
    grafico->addSeries(oee_);
    eje_turnos_ = new QBarCategoryAxis;
    eje_horas_ = new QValueAxis;
    eje_horas_->setLabelFormat(QStringLiteral("%g"));
    eje_oee_ = new QValueAxis;
    eje_oee_->setRange(0, 100);
    eje_oee_->setTickCount(6);
    eje_oee_->setLabelFormat(QStringLiteral("%d"));
    // Series and axes must both belong to the chart before attachAxis can join them, hence the
    // order here. Bars and line share the shift axis, so a point at x = 2 stands over the third
    // shift's bar; only their vertical scales differ.
    grafico->addAxis(eje_turnos_, Qt::AlignBottom);
    grafico->addAxis(eje_horas_, Qt::AlignLeft);
    grafico->addAxis(eje_oee_, Qt::AlignRight);
    barras->attachAxis(eje_turnos_);
    barras->attachAxis(eje_horas_);
    oee_->attachAxis(eje_turnos_);
    oee_->attachAxis(eje_oee_);
    traducir();
}

// The constructor runs this last, since it needs the sets, the axes and the line to exist. It
// touches texts alone, so it can be run again after a language change without another mostrar.
void ProduccionEstados::traducir()
{
    chart()->setTitle(tr("Estados y OEE por turno"));
    eje_horas_->setTitleText(tr("horas"));
    eje_oee_->setTitleText(tr("OEE (%)"));
    eje_turnos_->setTitleText(tr("turno"));
    for (int e = 0; e < ESTADO_NUM; ++e)
        conjuntos_[e]->setLabel(informe_pdf_estado(e));
    oee_->setName(tr("OEE"));
}

void ProduccionEstados::mostrar(const std::vector<informe_turno>& turnos)
{
    std::vector<long long> inicios;
    inicios.reserve(turnos.size());
    for (const informe_turno& t : turnos)
        inicios.push_back(t.periodo.inicio_ms);
    const qsizetype n = qsizetype(turnos.size());
    if (inicios != inicios_) {
        inicios_ = std::move(inicios);
        // A day's shifts by their hours; several days' by date and hour.
        const bool un_dia = turnos.empty() || turnos.front().periodo.dia == turnos.back().periodo.dia;
        // Division rounded up, at least 1: 14 shifts give 27 / 14 = 1 and all are named; 30 give
        // 43 / 14 = 3, so shifts 0, 3, ... 27 are named, ten in all.
        const int cada = std::max<int>(1, int((n + kRotulosMaximos - 1) / kRotulosMaximos));
        QStringList categorias;
        for (qsizetype i = 0; i < n; ++i) {
            const turno& t = turnos[std::size_t(i)].periodo;
            QString c;
            if (i % cada == 0)
                c = un_dia ? QDateTime::fromMSecsSinceEpoch(t.inicio_ms).toString(QStringLiteral("HH:mm")) +
                                 QStringLiteral("–") +
                                 QDateTime::fromMSecsSinceEpoch(t.fin_ms).toString(QStringLiteral("HH:mm"))
                           : QDateTime::fromMSecsSinceEpoch(t.inicio_ms).toString(QStringLiteral("MM-dd HH:mm"));
            // The axis takes no category twice, so left-out labels differ by their count of
            // zero-width marks: the first gets one, the second two.
            produccion_categoria(categorias, c);
        }
        eje_turnos_->clear();
        eje_turnos_->append(categorias);
        // Every set gets exactly n values, because the at(i) and replace(i) calls below need index
        // i to exist already.
        for (QBarSet* conjunto : conjuntos_) {
            conjunto->remove(0, conjunto->count());
            conjunto->append(QList<qreal>(n, 0));
        }
    }
    double mayor = 0;
    QList<QPointF> puntos;
    valores_oee_.assign(std::size_t(n), -1);
    for (qsizetype i = 0; i < n; ++i) {
        const informe_tiempos& t = turnos[std::size_t(i)].tiempos;
        double suma = 0;
        for (int e = 0; e < ESTADO_NUM; ++e) {
            const qreal h = qreal(t.en_estado_ms[e]) / kHoraMs;
            suma += h;
            // An unchanged height is left alone, which spares a live chart needless redrawing.
            if (conjuntos_[e]->at(i) != h)
                conjuntos_[e]->replace(i, h);
        }
        mayor = std::max(mayor, suma);
        if (t.oee >= 0) {
            valores_oee_[std::size_t(i)] = t.oee * 100;
            // The marker is rounded because its label prints the point's own y: an OEE of 0.8537
            // gives 854 / 10 = 85.4, while valores_oee_ keeps 85.37. A shift without OEE adds no
            // point, so the line joins its neighbours directly.
            puntos << QPointF(qreal(i), std::round(t.oee * 1000) / 10);
        }
    }
    oee_->replace(puntos);
    // A tallest bar of 9.2 h gives a top of 10, and one of 6 h still gives 8; applyNiceNumbers may
    // then widen the range to round ticks.
    eje_horas_->setRange(0, std::max(kHorasMinimas, std::ceil(mayor)));
    eje_horas_->applyNiceNumbers();
}

qreal ProduccionEstados::horas(int estado, int turno) const
{
    return conjuntos_[estado]->at(turno);
}

qreal ProduccionEstados::oee(int turno) const
{
    // Unlike a plain index, at() throws std::out_of_range for a shift that is not shown.
    return valores_oee_.at(std::size_t(turno));
}

QString ProduccionEstados::rotulo(int turno) const
{
    QString c = eje_turnos_->at(turno);
    // Takes off the marks produccion_categoria added for uniqueness, so a label left out for room
    // reads as empty again.
    c.remove(QChar(0x200B));
    return c;
}

int ProduccionEstados::turnos() const
{
    return int(inicios_.size());
}
