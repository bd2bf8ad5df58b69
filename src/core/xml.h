#ifndef XML_H
#define XML_H

// A streaming XML writer: the declaration, elements indented two spaces a
// level, attributes and text escaped, formatted text as XHTML paragraphs.
// It writes as it is called and keeps only the names of the open elements.

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

typedef std::pair<const char*, std::string> xml_atributo;

class xml_escritor {
public:
    // Writes the XML declaration (UTF-8).
    explicit xml_escritor(std::ostream& salida);

    void abrir(const char* elemento, const std::vector<xml_atributo>& atributos = {});
    void vacio(const char* elemento, const std::vector<xml_atributo>& atributos = {});
    // Closes the element opened last.
    void cerrar();
    // A formatted text (documentation, an ST body): one XHTML paragraph.
    void parrafo(const std::string& texto);
    // Code as a CDATA section in one XHTML paragraph, so that <= and := read
    // as written.
    void codigo(const std::string& texto);

private:
    void sangrar();
    void etiqueta(const char* elemento, const std::vector<xml_atributo>& atributos);
    void escapar(const std::string& texto, bool atributo);

    std::ostream& salida;
    std::vector<const char*> abiertos;
};

#endif
