/*
 * Applies an operator's click to the store, and takes store, controller, counters, alarms, stages,
 * plant and virtual scan back to a cold start, so that successive runs in one process begin alike.
 */
#include "contadores.h"
#include "reglas.h"

#include <cstdlib>

#include "alarmas.h"
#include "datos.h"
#include "escaneo.h"
#include "estados.h"
#include "planta.h"
#include "regulacion.h"

escenario_rechazo escenario_pulsar(escenario_boton boton)
{
    switch (boton) {
    case BOTON_MARCHA:
        // Switching off is tested first, so MARCHA can be released even while PARO is engaged;
        // PARO only bars switching on.
        if (datos_consultar_marcha() == MARCHA_ON)
            datos_almacenar_marcha(MARCHA_OFF);
        else if (datos_consultar_paro() == PARO_OFF)
            datos_almacenar_marcha(MARCHA_ON);
        else
            return RECHAZO_PARO_PULSADO;
        break;
    case BOTON_PARO:
        datos_almacenar_paro(datos_consultar_paro() == PARO_ON ? PARO_OFF : PARO_ON);
        break;
    case BOTON_MODO:
        datos_almacenar_modo(datos_consultar_modo() == AUTO ? MANU : AUTO);
        break;
    }
    return RECHAZO_NINGUNO;
}

void escenario_arranque_en_frio()
{
    datos_inicializar();
    datos_almacenar(CELDA_calidad, 0);
#define REGLAS_CERO(celda) datos_almacenar(CELDA_##celda, 0);
    DATOS_REGISTROS(REGLAS_CERO)
#undef REGLAS_CERO
    regulacion_reiniciar();
    contadores_reiniciar();
    alarmas_reiniciar();
    estados_reiniciar();
    planta_reiniciar();
    escaneo_reiniciar_virtual();
    // Comes after the virtual scan's reset, so the alarms receive the new run's scan count and
    // time, not the previous run's.
    alarmas_fijar_instante(escaneo_actual(), static_cast<long long>(escaneo_ahora()));
    // The program's own draw is rand() never seeded, which is the sequence of
    // seed 1: every run draws the same grades.
    std::srand(1);
}
