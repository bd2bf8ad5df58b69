#ifndef PLCOPEN_INTERNO_H
#define PLCOPEN_INTERNO_H

// What the PLCopen export's sources share: the names and texts of the charts
// in IEC 61131-3 Structured Text, and the SFC body of a chart's program. For
// the export's own sources only.

#include <string>
#include <vector>

#include "diagramas.h"
#include "xml.h"

namespace plcopen_interno {

std::string num(int n);
void documentacion(xml_escritor& x, const std::string& texto);
void st(xml_escritor& x, const std::string& texto);

// "E11"
std::string etapa(const diagrama& d, int indice);
std::string constante(int celda, int valor);
// Whether the chart evolves only under the scan's guard, and the guard as a
// condition: "etapa_M1 = 1".
bool guardado(const diagrama& d);
std::string guarda();
std::string condicion_st(const diagrama& d, const diagrama_transicion& t);
bool temporizada(const diagrama_transicion& t);
std::vector<std::string> acciones_st(const diagrama& d, int e);
std::string unir(const std::vector<std::string>& lineas, const char* separador);
// How a timed stage's time differs between ziral and a PLC.
extern const char* const kNotaTiempo;

// The body of a chart's program: the SFC network, laid out.
void cuerpo_sfc(xml_escritor& x, const diagrama& d);

} // namespace plcopen_interno

#endif
