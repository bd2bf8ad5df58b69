/*
 * Counts tiles by comparing, at each scan, every station's push activations with those seen at the
 * scan before. contadores_escanear adds the differences to cuenta, notes them per station in
 * tomas_de and as bits in tomas_escaneo, and has totalizar rebuild the grade totals when something
 * was taken. contadores_reiniciar sets a new baseline, while contadores_restaurar changes the
 * counts and leaves the baseline alone.
 */
#include "contadores.h"

#include <cstring>

#include "datos.h"
#include "diagramas.h"
#include "estaciones.h"
#include "regulacion.h"

namespace {

contadores_tomas cuenta;
unsigned cambios;
unsigned tomas_escaneo;
int tomas_de[ESTACIONES_APILADORES + 1];
// Each station's push activations as the last scan left them: 6 stackers, then the discard.
unsigned anterior[ESTACIONES_APILADORES + 1];
// And their stage registers.
int registro_anterior[ESTACIONES_APILADORES + 1];

// Filled from the same list as kNombres, so one index means the same count in both; CONTADORES_NUM
// must equal the list's length.
int contadores_tomas::* const kCampos[CONTADORES_NUM] = {
#define CONTADORES_PUNTERO(nombre) &contadores_tomas::nombre,
    CONTADORES_TOMAS(CONTADORES_PUNTERO)
#undef CONTADORES_PUNTERO
};

const char* const kNombres[CONTADORES_NUM] = {
#define CONTADORES_TEXTO(nombre) #nombre,
    CONTADORES_TOMAS(CONTADORES_TEXTO)
#undef CONTADORES_TEXTO
};

// Indexed by station, the discard last. kRegistros and kDiagramas follow the same order, and a
// station moved in one must move in all three.
int contadores_tomas::* const kPorEstacion[ESTACIONES_APILADORES + 1] = {
    &contadores_tomas::num_APL1, &contadores_tomas::num_APL2, &contadores_tomas::num_APL3,
    &contadores_tomas::num_APL4, &contadores_tomas::num_APL5, &contadores_tomas::num_APL6,
    &contadores_tomas::num_DESCARTE};

int (*const kRegistros[ESTACIONES_APILADORES + 1])() = {
    datos_consultar_etapa_APL1, datos_consultar_etapa_APL2, datos_consultar_etapa_APL3,
    datos_consultar_etapa_APL4, datos_consultar_etapa_APL5, datos_consultar_etapa_APL6,
    datos_consultar_etapa_DESCARTE};

const int kDiagramas[ESTACIONES_APILADORES + 1] = {
    DIAGRAMA_APL1, DIAGRAMA_APL2, DIAGRAMA_APL3, DIAGRAMA_APL4,
    DIAGRAMA_APL5, DIAGRAMA_APL6, DIAGRAMA_DESCARTE};

void totalizar()
{
    cuenta.num_PRIMERA = cuenta.num_APL1 + cuenta.num_APL2;
    cuenta.num_SEGUNDA = cuenta.num_APL3 + cuenta.num_APL4;
    cuenta.num_TERCERA = cuenta.num_APL5 + cuenta.num_APL6;
    // The discard stays out of the total: 2 of first grade, 1 of second, none of third and 4
    // discarded give 3.
    cuenta.num_TOTAL = cuenta.num_PRIMERA + cuenta.num_SEGUNDA + cuenta.num_TERCERA;
    ++cambios;
}

int empuje(int estacion)
{
    return estacion < ESTACIONES_APILADORES ? estacion_apilador(estacion).empuje
                                            : estacion_descarte().empuje;
}

// The index of each station's push stage in its chart's table.
struct Empujes {
    int etapa[ESTACIONES_APILADORES + 1];
};

const Empujes& empujes()
{
    // Looked up once, at the first call, and kept; the chart tables and the stations' push stages
    // must be in their final form by then.
    static const Empujes e = [] {
        Empujes r{};
        for (int i = 0; i <= ESTACIONES_APILADORES; ++i)
            r.etapa[i] = diagrama_indice_etapa(diagramas[kDiagramas[i]], empuje(i));
        return r;
    }();
    return e;
}

unsigned activaciones(int estacion)
{
    return regulacion_activaciones(kDiagramas[estacion], empujes().etapa[estacion]);
}

}  // namespace

const contadores_tomas& contadores() { return cuenta; }

unsigned contadores_cambios() { return cambios; }

unsigned contadores_tomas_del_escaneo() { return tomas_escaneo; }

int contadores_tomas_de(int estacion) { return tomas_de[estacion]; }

TotalesVista contadores_totales()
{
    return {cuenta.num_PRIMERA, cuenta.num_SEGUNDA, cuenta.num_TERCERA, cuenta.num_DESCARTE,
            cuenta.num_TOTAL};
}

ZIRAL_CALIENTE void contadores_escanear()
{
    tomas_escaneo = 0;
    for (int e = 0; e <= ESTACIONES_APILADORES; ++e) {
        const unsigned ahora = activaciones(e);
        const int registro = kRegistros[e]();
        // The unsigned difference stays right when the activation counter wraps: from 4294967295
        // to 1 it gives 2. A push that was entered twice since the last scan gives 2 as well,
        // though the register may look unchanged.
        int n = static_cast<int>(ahora - anterior[e]);
        // A register moved into the push from outside the controller (an
        // external controller's, a test's) is one take-over.
        if (n == 0 && registro != registro_anterior[e] && registro == empuje(e))
            n = 1;
        // Stored after both comparisons and on every scan, so a register resting in its push is
        // counted only on the scan where it arrives.
        anterior[e] = ahora;
        registro_anterior[e] = registro;
        tomas_de[e] = n;
        if (n > 0) {
            cuenta.*kPorEstacion[e] += n;
            tomas_escaneo |= 1u << e;
        }
    }
    if (tomas_escaneo)
        totalizar();
}

void contadores_reiniciar()
{
    cuenta = contadores_tomas{};
    tomas_escaneo = 0;
    for (int e = 0; e <= ESTACIONES_APILADORES; ++e) {
        // The present activations become the baseline; starting from zero would count again every
        // push made before the reset.
        anterior[e] = activaciones(e);
        registro_anterior[e] = 0;
        tomas_de[e] = 0;
    }
    ++cambios;
}

void contadores_restaurar(const contadores_tomas& tomas)
{
    // Only the stations' counts are taken, whatever totals tomas carries. The baseline stays, so
    // the next scan still adds the pushes made since the last one.
    for (int e = 0; e <= ESTACIONES_APILADORES; ++e)
        cuenta.*kPorEstacion[e] = tomas.*kPorEstacion[e];
    totalizar();
}

int contadores_buscar(const char* nombre)
{
    for (int i = 0; i < CONTADORES_NUM; ++i)
        if (std::strcmp(kNombres[i], nombre) == 0)
            return i;
    return -1;
}

// The index is not checked here: a caller must handle the -1 of contadores_buscar first.
int contadores_valor(int indice) { return cuenta.*kCampos[indice]; }

const char* contadores_nombre(int indice) { return kNombres[indice]; }
