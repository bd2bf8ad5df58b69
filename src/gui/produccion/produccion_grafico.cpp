#include "produccion_grafico.h"

#include <QDateTime>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

#include "informe_pdf.h"

namespace {

// The grades' colours, in the order of informe_hora::por_calidad; their
// names are the reports' (informe_pdf_calidad).
const QRgb kCalidades[] = {qRgb(46, 139, 87), qRgb(52, 101, 164), qRgb(230, 145, 30), qRgb(190, 40, 40)};

// Bars up to this many are labelled with their hour and minutes; more, by
// their hour alone ("06"), which the default window's axis shows whole.
constexpr int kBarrasConMinutos = 12;
static_assert(std::size(kCalidades) == std::size(informe_hora{}.por_calidad), "one set per grade");

// The axis of tiles rounds its top up to a whole step, never below this.
constexpr int kAzulejosMinimos = 5;

} // namespace

void produccion_preparar_grafico(QChartView& vista, const QString& nombre)
{
    vista.setObjectName(nombre);
    vista.setRenderHint(QPainter::Antialiasing);
    QChart* grafico = vista.chart();
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->legend()->setAlignment(Qt::AlignBottom);
    grafico->setMargins(QMargins(4, 4, 4, 4));
}

void produccion_categoria(QStringList& categorias, QString categoria)
{
    while (categoria.isEmpty() || categorias.contains(categoria))
        categoria += QChar(0x200B);
    categorias << std::move(categoria);
}

// Made with its chart: a chart view made without one makes its own, which
// setChart would leave undeleted.
ProduccionGrafico::ProduccionGrafico(QWidget* padre) : QChartView(new QChart, padre)
{
    produccion_preparar_grafico(*this, QStringLiteral("graficoHoras"));
    QChart* grafico = chart();
    auto* serie = new QStackedBarSeries;
    for (std::size_t c = 0; c < std::size(kCalidades); ++c) {
        conjuntos_[c] = new QBarSet(QString());
        conjuntos_[c]->setColor(QColor(kCalidades[c]));
        conjuntos_[c]->setBorderColor(QColor(kCalidades[c]).darker(130));
        serie->append(conjuntos_[c]);
    }
    grafico->addSeries(serie);
    eje_horas_ = new QBarCategoryAxis;
    eje_azulejos_ = new QValueAxis;
    eje_azulejos_->setLabelFormat(QStringLiteral("%d"));
    grafico->addAxis(eje_horas_, Qt::AlignBottom);
    grafico->addAxis(eje_azulejos_, Qt::AlignLeft);
    serie->attachAxis(eje_horas_);
    serie->attachAxis(eje_azulejos_);
    traducir();
}

void ProduccionGrafico::traducir()
{
    chart()->setTitle(tr("Azulejos por hora"));
    eje_azulejos_->setTitleText(tr("azulejos"));
    for (std::size_t c = 0; c < std::size(kCalidades); ++c)
        conjuntos_[c]->setLabel(informe_pdf_calidad(int(c)));
}

void ProduccionGrafico::mostrar(const std::vector<informe_hora>& horas)
{
    std::vector<long long> inicios;
    inicios.reserve(horas.size());
    for (const informe_hora& h : horas)
        inicios.push_back(h.inicio_ms);
    if (inicios != inicios_) {
        inicios_ = std::move(inicios);
        // A bar of a day is its date; an hour its hour, with the minutes
        // where there is room. The axis needs each category once: an hour the
        // clock shows twice (the autumn change) gets an invisible mark.
        const bool por_dias = horas.size() > 0 && horas.front().fin_ms - horas.front().inicio_ms > 3600000;
        const QString forma = por_dias ? QStringLiteral("MM-dd")
                              : inicios_.size() <= std::size_t(kBarrasConMinutos) ? QStringLiteral("HH:mm")
                                                                                  : QStringLiteral("HH");
        QStringList categorias;
        for (long long ms : inicios_) {
            produccion_categoria(categorias, QDateTime::fromMSecsSinceEpoch(ms).toString(forma));
        }
        eje_horas_->clear();
        eje_horas_->append(categorias);
        for (QBarSet* conjunto : conjuntos_) {
            conjunto->remove(0, conjunto->count());
            conjunto->append(QList<qreal>(qsizetype(horas.size()), 0));
        }
    }
    long long maximo = 0;
    for (std::size_t i = 0; i < horas.size(); ++i) {
        long long suma = 0;
        for (std::size_t c = 0; c < std::size(conjuntos_); ++c) {
            const long long n = horas[i].por_calidad[c];
            suma += n;
            if (conjuntos_[c]->at(qsizetype(i)) != qreal(n))
                conjuntos_[c]->replace(qsizetype(i), qreal(n));
        }
        maximo = std::max(maximo, suma);
    }
    eje_azulejos_->setRange(0, qreal(std::max<long long>(maximo, kAzulejosMinimos)));
    eje_azulejos_->applyNiceNumbers();
}

qreal ProduccionGrafico::valor(int calidad, int hora) const
{
    return conjuntos_[calidad]->at(hora);
}

int ProduccionGrafico::horas() const
{
    return int(inicios_.size());
}
