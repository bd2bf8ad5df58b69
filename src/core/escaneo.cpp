#include "escaneo.h"

#include <cstdlib>

#include "alarmas.h"
#include "cadencia.h"
#include "contadores.h"
#include "controlador.h"
#include "datos.h"
#include "diario.h"
#include "estados.h"
#include "planta.h"
#include "regulacion.h"
#include "turno_vivo.h"

namespace {

long long siguiente;  // the number of the next scan

int impuesta = -1;

bool virtual_activo;
// Virtual clock: base at scan primero, one second more every ten scans.
time_t base;
long long primero;
// Real-time clock: the monotonic seconds plus what the virtual clock had
// gained on them.
time_t desfase;
std::int64_t (*monotono)() = cadencia_reloj_estable;

time_t segundos_monotonos() { return static_cast<time_t>(monotono() / 1000000000); }

time_t reloj_virtual(time_t* t)
{
    const long long k = siguiente > 0 ? siguiente - 1 : 0;
    const long long pasados = k >= primero ? k - primero : 0;
    const time_t r = base + static_cast<time_t>(pasados / 10);
    if (t)
        *t = r;
    return r;
}

time_t reloj_real(time_t* t)
{
    const time_t r = segundos_monotonos() + desfase;
    if (t)
        *t = r;
    return r;
}

// Draws numbered as the view numbers them.
const calidad kSorteos[4] = {DESCARTE, CALIDAD_1, CALIDAD_2, CALIDAD_3};

} // namespace

ZIRAL_CALIENTE void escaneo_regulacion()
{
    ++siguiente;
    // The plant writes the inputs first, as a PLC reads its input image.
    planta_escanear();
    controlador_imagen* const imagen = controlador_imagen_actual();
    if (imagen)
        imagen->tomar_entradas();
    // An external controller's writes were applied before the scan began.
    if (controlador_externo())
        controlador_vigilar(monotono());
    else
        regulacion_evaluar_scan();
    contadores_escanear();
    alarmas_evaluar(siguiente - 1, static_cast<long long>(escaneo_ahora()));
    if (imagen)
        imagen->dar_salidas();
    estados_escanear(siguiente - 1);
    if (turno_vivo_en_uso())
        turno_vivo_escanear(siguiente - 1);
    diario_escanear(siguiente - 1);
}

ZIRAL_CALIENTE int escaneo_inspeccion()
{
    if (datos_consultar_sensor_calidad() != SENSOR_ON)
        return -1;
    // The remote I/O brought the grade with the sensor.
    const controlador_imagen* const imagen = controlador_imagen_actual();
    if (imagen && imagen->da_calidad())
        return escaneo_sorteo_de_calidad(datos_consultar_calidad());
    const int sorteo = impuesta < 0 ? rand() % 4 : escaneo_sorteo_de_calidad(impuesta);
    datos_almacenar_calidad(kSorteos[sorteo]);
    return sorteo;
}

void escaneo_ejecutar()
{
    escaneo_regulacion();
    escaneo_inspeccion();
}

ZIRAL_CALIENTE long long escaneo_actual() { return siguiente - 1; }
ZIRAL_CALIENTE long long escaneo_total() { return siguiente; }

void escaneo_imponer_calidad(int calidad) { impuesta = calidad >= 0 && calidad <= 3 ? calidad : -1; }
int escaneo_calidad_impuesta() { return impuesta; }
int escaneo_calidad_de_sorteo(int sorteo) { return kSorteos[sorteo]; }

int escaneo_sorteo_de_calidad(int calidad)
{
    for (int s = 0; s < 4; ++s)
        if (kSorteos[s] == calidad)
            return s;
    return -1;
}

time_t escaneo_ahora() { return virtual_activo ? reloj_virtual(nullptr) : reloj_real(nullptr); }

void escaneo_fijar_monotono(std::int64_t (*reloj_ns)()) { monotono = reloj_ns ? reloj_ns : cadencia_reloj_estable; }

std::int64_t escaneo_monotono_ns() { return monotono(); }

bool escaneo_reloj_virtual() { return virtual_activo; }

void escaneo_usar_calendario()
{
    if (virtual_activo)
        desfase = reloj_virtual(nullptr) - segundos_monotonos();
    virtual_activo = false;
    regulacion_fijar_reloj(reloj_real);
}

void escaneo_usar_virtual()
{
    // The second shown now lasts ten scans from the next one on.
    base = escaneo_ahora();
    primero = siguiente;
    virtual_activo = true;
    regulacion_fijar_reloj(reloj_virtual);
}

void escaneo_reiniciar_virtual()
{
    siguiente = 0;
    impuesta = -1;
    base = ESCANEO_EPOCA_VIRTUAL;
    primero = 0;
    desfase = 0;
    virtual_activo = true;
    regulacion_fijar_reloj(reloj_virtual);
    diario_reiniciar_escaneo();
}
