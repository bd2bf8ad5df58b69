#include "plcopen_interno.h"

#include <cctype>
#include <cstring>

#include "datos.h"

namespace plcopen_interno {

std::string num(int n) { return std::to_string(n); }

void documentacion(xml_escritor& x, const std::string& texto)
{
    x.abrir("documentation");
    x.parrafo(texto);
    x.cerrar();
}

void st(xml_escritor& x, const std::string& texto)
{
    x.abrir("ST");
    x.codigo(texto);
    x.cerrar();
}
std::string etapa(const diagrama& d, int indice) { return "E" + num(d.etapas[indice].numero); }

bool mismo_nombre(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The constant that stands for an enumerator: its own name, unless that name
// is already a program's or a cell's (IEC identifiers ignore case and share
// one scope with the POU names, so DESCARTE the grade cannot sit beside
// DESCARTE the chart): then the cell's name, an underscore and its own.
std::string constante(int celda, int valor)
{
    const char* nombre = datos_nombre_valor(celda, valor);
    bool ocupado = false;
    for (const diagrama& d : diagramas)
        ocupado = ocupado || mismo_nombre(d.nombre, nombre);
    for (const datos_info_celda& c : datos_celdas)
        ocupado = ocupado || mismo_nombre(c.nombre, nombre);
    return ocupado ? std::string(datos_celdas[celda].nombre) + "_" + nombre : nombre;
}

// A text of the store's words with its closing enumerator renamed where the
// export declares it under another name.
std::string con_constante(std::string texto, int celda, int valor)
{
    const char* nombre = datos_nombre_valor(celda, valor);
    if (!nombre)
        return texto;
    const size_t largo = std::strlen(nombre);
    return texto.substr(0, texto.size() - largo) + constante(celda, valor);
}

bool guardado(const diagrama& d) { return &d != &diagramas[DIAGRAMA_M1]; }

std::string guarda()
{
    return std::string(datos_celdas[diagramas[DIAGRAMA_M1].registro].nombre) + " = " + num(DIAGRAMA_ETAPA_GUARDA);
}

std::string literal_st(const diagrama& d, const diagrama_transicion& t, const diagrama_literal& l)
{
    const std::string texto = diagrama_texto_literal(d, t, l);
    return l.tipo == LITERAL_CELDA ? con_constante(texto, l.celda, l.valor) : texto;
}

std::string condicion_st(const diagrama& d, const diagrama_transicion& t)
{
    std::string texto = guardado(d) ? guarda() : std::string();
    for (int i = 0; i < t.num_literales; ++i) {
        if (!texto.empty())
            texto += " AND ";
        texto += literal_st(d, t, t.literales[i]);
    }
    return texto;
}

bool temporizada(const diagrama_transicion& t)
{
    for (int i = 0; i < t.num_literales; ++i)
        if (t.literales[i].tipo == LITERAL_TIEMPO)
            return true;
    return false;
}

// The stage's P1 action: the stage register first (ziral writes it as the
// transition fires), then the entry actions in order. A timer stamp has no
// statement: on a PLC the step's own elapsed time times the stage.
std::vector<std::string> acciones_st(const diagrama& d, int e)
{
    const diagrama_etapa& de = d.etapas[e];
    std::vector<std::string> lineas{std::string(datos_celdas[d.registro].nombre) + " := " +
                                    num(de.numero) + ";"};
    for (int i = 0; i < de.num_acciones; ++i) {
        const diagrama_accion& a = de.acciones[i];
        const std::string texto = diagrama_texto_accion(a);
        if (a.tipo == ACCION_SELLAR)
            lineas.push_back("(* " + texto + ": en el PLC lo mide " + etapa(d, e) + ".T *)");
        else if (a.tipo == ACCION_ALMACENAR)
            lineas.push_back(con_constante(texto, a.celda, a.valor) + ";");
        else
            lineas.push_back(texto + ";");
    }
    return lineas;
}

std::string unir(const std::vector<std::string>& lineas, const char* separador)
{
    std::string texto;
    for (size_t i = 0; i < lineas.size(); ++i)
        texto += (i ? separador : "") + lineas[i];
    return texto;
}
const char* const kNotaTiempo =
    "En ziral el temporizador de la etapa cuenta segundos enteros del reloj: la transición se "
    "franquea en el primer escaneo tras el siguiente cambio de segundo, entre 0 y 1 s después de "
    "entrar en la etapa. En el PLC el tiempo de la etapa espera un segundo entero.";


} // namespace plcopen_interno
