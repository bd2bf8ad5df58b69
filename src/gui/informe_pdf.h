#ifndef INFORME_PDF_H
#define INFORME_PDF_H

// The production report on one page: a title with the period and the
// shifts, the figures of each shift by grade and by stacker, the tiles per
// hour as bars by grade, and the events of the period, as many as fit. Drawn
// with QPainter alone, so that it needs no display: `ziral --report --pdf`,
// and the production window's Save PDF and Print (a QPrinter is a
// QPagedPaintDevice), draw the same page.

#include <QColor>
#include <QString>

#include <vector>

#include "informe.h"

// A cause of down time as the report names it (informe_causa::causa):
// "PARO del operario", "Falta de azulejos", "Alarma APL3.E33", ...
QString informe_pdf_causa(const std::string& causa);
// A factor as a percentage ("68,9 %"), "—" where there is none; a duration as h:mm.
QString informe_pdf_porcentaje(double factor);
// A grade as the reports print it, by informe_hora::por_calidad's order:
// PRIMERA, SEGUNDA, TERCERA, DESCARTE (FIRST, SECOND, THIRD, DISCARD in English).
QString informe_pdf_calidad(int calidad);
// The period's events as the report lists them: the alarms first, then the
// operator's acts, then the rest, the DAQ card panel's clicks last, each in
// time order.
void informe_pdf_ordenar(std::vector<informe_evento>& eventos);
QString informe_pdf_duracion(long long ms);
// A machine state (estado_maquina) as the report and the chart name it:
// Parada, Reposo, Producción, Retenida, Suspendida, Fallo (PackML's
// Stopped, Idle, Execute, Held, Suspended, Aborted in English), and its
// colour, PackML's usual one: grey, blue, green, yellow, orange, red.
QString informe_pdf_estado(int estado);
QColor informe_pdf_color_estado(int estado);

// The down-time table, line by line as the pages print it: for each shift,
// then for the whole period, a row of its name, the time in each state
// (h:mm), A, P, Q, OEE and its stops; then its causes longest first (a
// Pareto), each with its count, its time and its share of the shift's down
// time, or one line that says it had none (or that it has not begun).
struct informe_pdf_linea
{
    enum tipo_linea { TURNO, CABECERA_CAUSAS, CAUSA, SIN_PARADAS } tipo;
    QStringList textos;
};
std::vector<informe_pdf_linea> informe_pdf_paradas(const informe& i);

class QPagedPaintDevice;
class QPainter;
class QRectF;

// What fitted on the page: shifts and events shown (the rest are counted in
// an "… and N more" line), and the events the page says the period holds.
struct informe_pdf_medidas
{
    int turnos = 0;
    int eventos = 0;
    long long eventos_del_periodo = 0;
};

// The page drawn in `pagina`, in points (1/72 in) of the painter's
// coordinates. `inicios` is the list of shift starts the title shows
// ("06:00,14:00,22:00"); empty, the program's own (turnos_ajustes).
// `total_eventos` is how many events the period holds when `eventos` are
// only its first ones (informe_eventos_primeros); -1 when they are all.
informe_pdf_medidas informe_pdf_dibujar(QPainter& pintor, const QRectF& pagina, const informe& i,
                                        const std::vector<informe_evento>& eventos,
                                        const QString& inicios = QString(), long long total_eventos = -1);

// The report on the device, in landscape: the page above, then the down
// time by cause (informe_pdf_paradas), then as many pages as the events
// left need, each headed and numbered, the period and
// the moment of printing at the foot of every page. "" or the sentence of
// why it could not be drawn.
QString informe_pdf_escribir(const informe& i, const std::vector<informe_evento>& eventos,
                             QPagedPaintDevice& dispositivo, const QString& inicios = QString(), long long total_eventos = -1);
// The same as a PDF file, A4 landscape, written in one piece (- for standard
// output).
QString informe_pdf_fichero(const informe& i, const std::vector<informe_evento>& eventos,
                            const QString& ruta, const QString& inicios = QString(), long long total_eventos = -1);

#endif
