/*
 * Writes XML to a stream as the calls arrive, keeping nothing but the stack of open names. abrir
 * and vacio share etiqueta, which indents by the depth of that stack; abrir pushes its name after
 * writing its tag and cerrar pops before indenting, so the two tags line up. The caller has to
 * match each abrir with a cerrar.
 */
#include "xml.h"

#include <ostream>

xml_escritor::xml_escritor(std::ostream& s) : salida(s)
{
    salida << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void xml_escritor::abrir(const char* elemento, const std::vector<xml_atributo>& atributos)
{
    etiqueta(elemento, atributos);
    salida << ">\n";
    abiertos.push_back(elemento);
}

void xml_escritor::vacio(const char* elemento, const std::vector<xml_atributo>& atributos)
{
    etiqueta(elemento, atributos);
    salida << "/>\n";
}

void xml_escritor::cerrar()
{
    // Needs an open element. The stack holds the caller's pointers, so a name has to live until
    // its element is closed.
    const char* elemento = abiertos.back();
    abiertos.pop_back();
    sangrar();
    salida << "</" << elemento << ">\n";
}

void xml_escritor::parrafo(const std::string& texto)
{
    sangrar();
    salida << "<xhtml:p>";
    escapar(texto, false);
    salida << "</xhtml:p>\n";
}

void xml_escritor::codigo(const std::string& texto)
{
    sangrar();
    salida << "<xhtml:p><![CDATA[";
    for (size_t i = 0; i < texto.size(); ++i) {
        // The end mark cannot stand inside a section, so it is split between two: the brackets end
        // one and the sign opens the next.
        if (texto.compare(i, 3, "]]>") == 0) {
            salida << "]]]]><![CDATA[>";
            i += 2;
        } else {
            salida << texto[i];
        }
    }
    salida << "]]></xhtml:p>\n";
}

void xml_escritor::sangrar()
{
    for (size_t i = 0; i < abiertos.size(); ++i)
        salida << "  ";
}

void xml_escritor::etiqueta(const char* elemento, const std::vector<xml_atributo>& atributos)
{
    sangrar();
    salida << '<' << elemento;
    for (const xml_atributo& a : atributos) {
        salida << ' ' << a.first << "=\"";
        escapar(a.second, true);
        salida << '"';
    }
}

void xml_escritor::escapar(const std::string& texto, bool atributo)
{
    for (char c : texto) {
        switch (c) {
        case '&': salida << "&amp;"; break;
        case '<': salida << "&lt;"; break;
        case '>': salida << "&gt;"; break;
        case '"': salida << (atributo ? "&quot;" : "\""); break;
        case '\n': salida << (atributo ? "&#10;" : "\n"); break;
        default: salida << c;
        }
    }
}
