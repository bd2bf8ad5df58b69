/*
 * Runs the charts through 200000 scans of random input drawn from one fixed seed and stops at the
 * first broken rule. Each turn of the loop changes the signals, the grade and the clock, notes the
 * marks and registers, evaluates one scan and compares. Until the first start nothing may move;
 * from then on each chart must end the scan with exactly one marked stage, which its register
 * publishes once the chart has moved. An alarm ends the run if the evaluation hangs, and a last
 * pass checks that the walk reached the stages where a scan can end.
 */
#include <QtTest>

#include <csignal>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <unistd.h>

#include "almacen.h"
#include "datos.h"
#include "etapas.h"
#include "puestos.h"
#include "regulacion.h"
#include "reloj_falso.h"

// A long random walk over the operator's commands, the sensors and limit
// switches, the tile quality and the clock, checking after every scan what
// must always hold of the charts.

namespace
{

// Chance per scan that a signal goes active, and that it goes inactive.
struct Interruptor {
    Senal senal;
    // The two chances set how long a signal stays in each state: marcha, at 0.05 and 0.01, is
    // active about 0.05 / 0.06 = 83% of the time, and paro, at 0.003 and 0.05, about 6%.
    double a_activo;
    double a_inactivo;
};

const Interruptor interruptores[] = {
    {SENAL(marcha), 0.05, 0.01}, {SENAL(paro), 0.003, 0.05},
    {SENAL(modo), 0.01, 0.01},   {SENAL(sensor_calidad), 0.03, 0.3},
    {SENAL(fc1), 0.08, 0.3},     {SENAL(fc2), 0.08, 0.3},
    {SENAL(fc3), 0.08, 0.3},     {SENAL(fc4), 0.08, 0.3},
    {SENAL(fc5), 0.08, 0.3},     {SENAL(fc6), 0.08, 0.3},
    {SENAL(fc7), 0.08, 0.3},     {SENAL(fc11), 0.03, 0.1},
    {SENAL(fc12), 0.03, 0.1},    {SENAL(fc13), 0.03, 0.1},
    {SENAL(fc14), 0.03, 0.1},    {SENAL(fc15), 0.03, 0.1},
    {SENAL(fc16), 0.03, 0.1},    {SENAL(fc17), 0.05, 0.1},
    {SENAL(fc21), 0.05, 0.05},   {SENAL(fc22), 0.05, 0.05},
    {SENAL(fc23), 0.05, 0.05},   {SENAL(fc24), 0.05, 0.05},
    {SENAL(fc25), 0.05, 0.05},   {SENAL(fc26), 0.05, 0.05},
};

// The walk depends on the order of the draws as well as on the seed: one more draw anywhere in the
// loop changes all that follows it.
const unsigned SEMILLA = 20261231;
const int ESCANEOS = 200000;
const int ANTES_DEL_PRIMER_INICIO = 500;

// Shared with the signal handler, hence volatile sig_atomic_t, which a handler may read whatever
// point the loop has reached.
volatile sig_atomic_t escaneo_actual = 0;

// An evaluation that never returns: say where, and end the run.
void sin_respuesta(int)
{
    char texto[128];
    // The longest text is 58 characters, well inside the buffer, so n is also the number of bytes
    // to write.
    const int n = snprintf(texto, sizeof texto, "semilla %u, escaneo %d: la evaluacion no vuelve\n",
                           SEMILLA, int(escaneo_actual));
    if (n > 0)
        (void)!write(STDERR_FILENO, texto, size_t(n));
    // _exit skips destructors and exit handlers, which could touch the state of the evaluation
    // that was interrupted.
    _exit(1);
}

} // namespace

class TstSoak : public QObject
{
    Q_OBJECT

  private slots:
    void paseoAleatorio();
};

// A failed check names the seed and the scan, so that the walk can be replayed.
#define COMPROBAR(condicion, texto)                                                                \
    do {                                                                                           \
        if (!(condicion))                                                                          \
            QFAIL(                                                                                 \
                qPrintable(QString("semilla %1, escaneo %2: %3").arg(SEMILLA).arg(n).arg(texto))); \
    } while (0)

void TstSoak::paseoAleatorio()
{
    std::signal(SIGALRM, sin_respuesta);
    regulacion_fijar_reloj(reloj_falso);
    // The cells are cleared first, so that the values datos_inicializar sets are the ones that
    // stay.
    for (const Celda& c : celdas_almacen)
        c.escribir(0);
    datos_inicializar();
    for (const Etapa& e : todas_las_etapas)
        *e.marca = ETP_NO_MARCADA;

    // The chart of each stage, in the order of todas_las_etapas.
    constexpr int NUM_ETAPAS = int(std::size(todas_las_etapas));
    // An entry is set only when a chart claims the stage, so each stage must belong to one of the
    // graficos.
    int grafico_de[NUM_ETAPAS];
    for (int e = 0; e < NUM_ETAPAS; ++e)
        for (int g = 0; g < NUM_GRAFICOS; ++g)
            if (pertenece(graficos[g], todas_las_etapas[e]))
                grafico_de[e] = g;

    std::mt19937 azar(SEMILLA);
    std::uniform_real_distribution<double> u(0.0, 1.0);

    bool iniciado = false;
    // Tells for each chart whether it has moved since the last start; its register is compared
    // with the mark only from then on.
    bool ha_evolucionado[NUM_GRAFICOS] = {};
    std::set<int> vistas;

    for (int n = 0; n < ESCANEOS; ++n) {
        escaneo_actual = n;
        // Each call replaces the alarm before it, so a block of 1000 scans has 20 seconds to
        // finish.
        if (n % 1000 == 0)
            alarm(20);

        // The plant and the operator.
        for (const Interruptor& i : interruptores) {
            if (i.senal.activa() ? u(azar) < i.a_inactivo : u(azar) < i.a_activo)
                i.senal.poner(!i.senal.activa());
        }
        if (datos_consultar_sensor_calidad() == SENSOR_ON || u(azar) < 0.05)
            datos_almacenar_calidad(calidad(azar() % 4));
        // About 30% of scans move the clock one forward, 0.5% put it back by 1 to 3, and 1% let it
        // advance by 1 or 2 during the evaluation itself.
        const double reloj = u(azar);
        if (reloj < 0.3)
            ++reloj_ahora;
        else if (reloj < 0.305)
            reloj_ahora -= 1 + azar() % 3;
        else if (reloj < 0.315)
            reloj_avances = 1 + azar() % 2;
        // The first start comes at scan 500; after it a restart has one chance in 3000 per scan,
        // about 66 in the whole walk.
        if (n == ANTES_DEL_PRIMER_INICIO || (iniciado && u(azar) < 1.0 / 3000)) {
            regulacion_iniciar();
            iniciado = true;
            for (bool& h : ha_evolucionado)
                h = false;
        }

        // Noted after the inputs and a possible start, so that the marks a start sets do not count
        // as changes made by the scan.
        grafcet_etapa marcas_antes[NUM_ETAPAS];
        for (int e = 0; e < NUM_ETAPAS; ++e)
            marcas_antes[e] = *todas_las_etapas[e].marca;
        int registros_antes[NUM_GRAFICOS];
        for (int g = 0; g < NUM_GRAFICOS; ++g)
            registros_antes[g] = graficos[g].registro();
        std::vector<int> almacen_antes;
        if (!iniciado)
            almacen_antes = foto_almacen();

        regulacion_evaluar_scan();
        // An advance holds for one evaluation; left set, it would act on the next scans too.
        reloj_avances = 0;

        int marcadas[NUM_GRAFICOS] = {};
        int pendientes[NUM_GRAFICOS] = {};
        int etapa_marcada[NUM_GRAFICOS] = {};
        bool cambio[NUM_GRAFICOS] = {};
        for (int e = 0; e < NUM_ETAPAS; ++e) {
            const int g = grafico_de[e];
            const grafcet_etapa m = *todas_las_etapas[e].marca;
            marcadas[g] += m == ETP_MARCADA;
            pendientes[g] += m == ETP_ACCION_PENDIENTE;
            if (m == ETP_MARCADA)
                etapa_marcada[g] = todas_las_etapas[e].numero;
            cambio[g] |= m != marcas_antes[e];
        }

        if (!iniciado) {
            // Nothing is marked yet, so nothing moves.
            for (int g = 0; g < NUM_GRAFICOS; ++g)
                COMPROBAR(marcadas[g] == 0 && pendientes[g] == 0 && !cambio[g],
                          QString("%1 se ha movido antes de iniciar").arg(graficos[g].nombre));
            COMPROBAR(foto_almacen() == almacen_antes, "el almacen ha cambiado antes de iniciar");
            continue;
        }

        for (int g = 0; g < NUM_GRAFICOS; ++g) {
            const Grafico& gr = graficos[g];
            COMPROBAR(marcadas[g] == 1 && pendientes[g] == 0,
                      QString("%1 con %2 etapas marcadas y %3 pendientes")
                          .arg(gr.nombre)
                          .arg(marcadas[g])
                          .arg(pendientes[g]));
            vistas.insert(etapa_marcada[g]);

            cambio[g] |= gr.registro() != registros_antes[g];
            ha_evolucionado[g] |= cambio[g];
            // A start marks the initial stages, but the register need not agree until the chart's
            // first move.
            if (ha_evolucionado[g])
                COMPROBAR(gr.registro() == etapa_marcada[g],
                          QString("%1 publica %2 con E%3 marcada")
                              .arg(gr.nombre)
                              .arg(gr.registro())
                              .arg(etapa_marcada[g]));

            // Only M1 moves while the line is not in E1.
            if (g != G_M1 && datos_consultar_etapa_M1() != 1)
                COMPROBAR(!cambio[g],
                          QString("%1 se ha movido con la linea parada").arg(gr.nombre));
        }

        for (int i = 0; i < NUM_APILADORES; ++i) {
            const int cnt = puestos[i].cnt.leer();
            COMPROBAR(cnt >= 0 && cnt <= 10,
                      QString("%1 cuenta %2").arg(puestos[i].nombre).arg(cnt));
        }

        // Motor 2 must be ON exactly while M2 is in one of the stages 101 to 106, one for each
        // stacker.
        if (ha_evolucionado[G_M2]) {
            const int m2 = etapa_marcada[G_M2];
            COMPROBAR(
                (datos_consultar_motor2() == M2_ON) == (m2 >= 101 && m2 <= 106),
                QString("motor2 %1 con E%2 marcada").arg(int(datos_consultar_motor2())).arg(m2));
        }
    }
    alarm(0);
    regulacion_fijar_reloj(nullptr);
    // The walk has been everywhere a scan can end: every stage but a
    // stacker's counter test and reset, which are always passed through.
    for (const Etapa& e : todas_las_etapas) {
        // Below 70 the tens digit is the stacker and the last digit the step: 42 and 45 are passed
        // through within a scan, while 43 must have been seen.
        const bool de_paso =
            e.numero >= 10 && e.numero < 70 && (e.numero % 10 == 2 || e.numero % 10 == 5);
        QVERIFY2(de_paso || vistas.count(e.numero),
                 qPrintable(QString("E%1 nunca marcada al final de un escaneo").arg(e.numero)));
    }
}

QTEST_APPLESS_MAIN(TstSoak)
#include "tst_soak.moc"
