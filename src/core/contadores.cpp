#include "contadores.h"

#include <cstring>

#include "datos.h"
#include "estaciones.h"

namespace {

contadores_tomas cuenta;
unsigned cambios;
unsigned tomas_escaneo;
// Each station's register as the last scan left it: 6 stackers, then the discard.
int anterior[ESTACIONES_APILADORES + 1];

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

int contadores_tomas::* const kPorEstacion[ESTACIONES_APILADORES + 1] = {
    &contadores_tomas::num_APL1, &contadores_tomas::num_APL2, &contadores_tomas::num_APL3,
    &contadores_tomas::num_APL4, &contadores_tomas::num_APL5, &contadores_tomas::num_APL6,
    &contadores_tomas::num_DESCARTE};

int (*const kRegistros[ESTACIONES_APILADORES + 1])() = {
    datos_consultar_etapa_APL1, datos_consultar_etapa_APL2, datos_consultar_etapa_APL3,
    datos_consultar_etapa_APL4, datos_consultar_etapa_APL5, datos_consultar_etapa_APL6,
    datos_consultar_etapa_DESCARTE};

void totalizar()
{
    cuenta.num_PRIMERA = cuenta.num_APL1 + cuenta.num_APL2;
    cuenta.num_SEGUNDA = cuenta.num_APL3 + cuenta.num_APL4;
    cuenta.num_TERCERA = cuenta.num_APL5 + cuenta.num_APL6;
    cuenta.num_TOTAL = cuenta.num_PRIMERA + cuenta.num_SEGUNDA + cuenta.num_TERCERA;
    ++cambios;
}

int empuje(int estacion)
{
    return estacion < ESTACIONES_APILADORES ? estacion_apilador(estacion).empuje
                                            : estacion_descarte().empuje;
}

}  // namespace

const contadores_tomas& contadores() { return cuenta; }

unsigned contadores_cambios() { return cambios; }

unsigned contadores_tomas_del_escaneo() { return tomas_escaneo; }

ZIRAL_CALIENTE void contadores_escanear()
{
    bool tomado = false;
    tomas_escaneo = 0;
    for (int e = 0; e <= ESTACIONES_APILADORES; ++e) {
        const int registro = kRegistros[e]();
        if (registro == anterior[e])
            continue;
        anterior[e] = registro;
        if (registro == empuje(e)) {
            ++(cuenta.*kPorEstacion[e]);
            tomas_escaneo |= 1u << e;
            tomado = true;
        }
    }
    if (tomado)
        totalizar();
}

void contadores_reiniciar()
{
    cuenta = contadores_tomas{};
    tomas_escaneo = 0;
    for (int& r : anterior)
        r = 0;
    ++cambios;
}

void contadores_restaurar(const contadores_tomas& tomas)
{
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

int contadores_valor(int indice) { return cuenta.*kCampos[indice]; }

const char* contadores_nombre(int indice) { return kNombres[indice]; }
