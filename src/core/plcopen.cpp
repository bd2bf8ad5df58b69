/*
 * Turns the chart tables into one XML document, either in a file or on standard output.
 * plcopen_escribir drives the work: it writes the headers, then a program for each chart, then the
 * configuration with its task, global variables and documentation. The helpers before it scan the
 * tables to find which cells, counters and constants a chart needs, so declarations follow from
 * the tables instead of being kept by hand. plcopen_ciclo_extra compares pairs of transitions, and
 * its answers feed the explanatory texts. The functions share no changing state, but the XML
 * writer keeps the open elements: every abrir needs its cerrar, and the order of calls is the
 * order of the elements in the document.
 */
#include "plcopen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "datos.h"
#include "escritura.h"
#include "plcopen_interno.h"

using namespace plcopen_interno;

namespace {

// Readers compare namespaces character by character, so these are fixed identifiers; altering one
// would make the elements unknown to an importing tool.
const char* const kNamespace = "http://www.plcopen.org/xml/tc6_0201";
const char* const kXhtml = "http://www.w3.org/1999/xhtml";

// Counters of the controller that a chart's actions use.
std::vector<int> contadores(const diagrama& d)
{
    std::vector<int> usados;
    for (int e = 0; e < d.num_etapas; ++e)
        for (int i = 0; i < d.etapas[e].num_acciones; ++i) {
            // Three kinds of action refer to a counter, by its index in the controller. A new kind
            // that does so must be added to this test, or the program would use a counter it does
            // not declare.
            const diagrama_accion& a = d.etapas[e].acciones[i];
            if ((a.tipo == ACCION_CNT_DE_CONTADOR || a.tipo == ACCION_INCREMENTAR ||
                 a.tipo == ACCION_BORRAR_CONTADOR) &&
                std::find(usados.begin(), usados.end(), a.indice) == usados.end())
                usados.push_back(a.indice);
        }
    // Sorting makes the declarations follow the counter numbers, whatever order the stages use
    // them in.
    std::sort(usados.begin(), usados.end());
    return usados;
}

// Enumerators that a chart names, as (cell, value), in the store's order.
std::vector<std::pair<int, int>> enumeradores(const diagrama& d)
{
    std::vector<std::pair<int, int>> usados;
    // Values without a name are left out, as there is no constant to declare for them; the search
    // keeps a pair named by several literals or actions from being declared twice.
    auto anotar = [&](int celda, int valor) {
        if (datos_nombre_valor(celda, valor) &&
            std::find(usados.begin(), usados.end(), std::make_pair(celda, valor)) == usados.end())
            usados.emplace_back(celda, valor);
    };
    for (int t = 0; t < d.num_transiciones; ++t)
        for (int i = 0; i < d.transiciones[t].num_literales; ++i) {
            const diagrama_literal& l = d.transiciones[t].literales[i];
            if (l.tipo == LITERAL_CELDA)
                anotar(l.celda, l.valor);
        }
    for (int e = 0; e < d.num_etapas; ++e)
        for (int i = 0; i < d.etapas[e].num_acciones; ++i) {
            const diagrama_accion& a = d.etapas[e].acciones[i];
            // This action stores a value written in the table, which may have a name; the other
            // kinds are passed over.
            if (a.tipo == ACCION_ALMACENAR)
                anotar(a.celda, a.valor);
        }
    // Pairs compare by cell first and value second, which gives the store's order.
    std::sort(usados.begin(), usados.end());
    return usados;
}

// Decides whether the program declares the local variable parada, so it must answer true whenever
// a condition of the chart tests it.
bool usa_sin_parada(const diagrama& d)
{
    for (int t = 0; t < d.num_transiciones; ++t)
        for (int i = 0; i < d.transiciones[t].num_literales; ++i)
            if (d.transiciones[t].literales[i].tipo == LITERAL_SIN_PARADA)
                return true;
    return false;
}

// "E2 → E0 → E1, E11 → E12 → E10", or an empty text.
std::string pasos_con_ciclo_extra(const diagrama& d)
{
    // Looks at pairs of transitions, u entering a stage and v leaving it, and names the three
    // stages they join. A stage entered or left in several ways can therefore appear in several
    // entries.
    std::vector<std::string> pasos;
    for (int u = 0; u < d.num_transiciones; ++u)
        for (int v = 0; v < d.num_transiciones; ++v)
            if (d.transiciones[v].origen == d.transiciones[u].destino && plcopen_ciclo_extra(d, u, v))
                pasos.push_back(etapa(d, d.transiciones[u].origen) + " → " +
                                etapa(d, d.transiciones[u].destino) + " → " +
                                etapa(d, d.transiciones[v].destino));
    return unir(pasos, ", ");
}
// --- Variables.

// The start-up values of the two-valued signals (datos_inicializar).
#define PLCOPEN_INICIAL(senal, valor0, valor1, inicial) inicial,
// variables_globales indexes this array by cell number. That requires the two-valued signals to be
// the first cells of the store, in the order in which DATOS_BINARIAS lists them.
const int kInicial[DATOS_NUM_BINARIAS] = {DATOS_BINARIAS(PLCOPEN_INICIAL)};
#undef PLCOPEN_INICIAL

const char* familia(datos_familia f)
{
    // There is no default case, so a compiler can warn when a family is added without a text here;
    // the empty return covers a value outside the enumeration.
    switch (f) {
    case FAMILIA_SENSOR: return "Sensor de calidad del punto de inspección";
    case FAMILIA_ORDEN: return "Orden del operador";
    case FAMILIA_FINAL_CARRERA: return "Final de carrera";
    case FAMILIA_MOTOR: return "Motor";
    case FAMILIA_EMPUJADOR: return "Empujador";
    case FAMILIA_CALIDAD: return "Calidad del último azulejo inspeccionado";
    case FAMILIA_CONTADOR: return "Contador de la pila (azulejos, 0 … 10)";
    case FAMILIA_REGISTRO: return "Registro de etapa";
    }
    return "";
}

// The test is passed in as a function, so one loop serves both the readers and the writers of a
// cell. Names come out in the order of diagramas, and the text is empty when no chart matches.
std::string lista_programas(bool (*usa)(const diagrama&, int), int celda)
{
    std::vector<std::string> nombres;
    for (const diagrama& d : diagramas)
        if (usa(d, celda))
            nombres.emplace_back(d.nombre);
    return unir(nombres, ", ");
}

// Builds the text in a fixed sequence: the family, the meaning of the values, the stages if the
// cell is a chart's register, then who reads and who writes it.
std::string documentacion_celda(int celda)
{
    const datos_info_celda& c = datos_celdas[celda];
    std::string texto = familia(c.familia);
    if (datos_es_binaria(celda)) {
        texto += std::string(": TRUE = ") + c.valores[DATOS_ON] + ", FALSE = " + c.valores[DATOS_OFF] + ".";
    } else if (c.num_valores > 0) {
        texto += ":";
        for (int v = 0; v < c.num_valores; ++v) {
            texto += std::string(v ? "," : "") + " " + num(v) + " = " + c.valores[v];
            // The constant is mentioned where its name differs from the store's name for the
            // value, so that a reader can match the two spellings.
            if (constante(celda, v) != c.valores[v])
                texto += " (constante " + constante(celda, v) + ")";
        }
        texto += ".";
    }
    // A register holds numbers without names of their own, so the stages of the chart that owns it
    // are listed to explain them.
    for (const diagrama& d : diagramas)
        if (d.registro == celda) {
            std::vector<std::string> etapas;
            for (int e = 0; e < d.num_etapas; ++e)
                etapas.push_back(etapa(d, e));
            texto += std::string(": número de la etapa activa de ") + d.nombre + " (" + unir(etapas, ", ") + ").";
        }
    const std::string leen = lista_programas(diagrama_lee_celda, celda);
    const std::string escriben = lista_programas(diagrama_escribe_celda, celda);
    if (!leen.empty())
        texto += " La leen: " + leen + ".";
    // A cell that no chart writes is described as an input, a conclusion drawn from the action
    // tables and not from the cell's family.
    texto += escriben.empty() ? " No la escribe ningún programa: es una entrada." : " La escriben: " + escriben + ".";
    return texto;
}

void tipo(xml_escritor& x, bool binaria)
{
    x.abrir("type");
    x.vacio(binaria ? "BOOL" : "INT");
    x.cerrar();
}

// A null inicial leaves out the initial value and an empty doc leaves out the documentation. The
// schema fixes the sequence as type, initial value, documentation, so these steps cannot be
// swapped.
void variable(xml_escritor& x, const std::string& nombre, bool binaria, const char* inicial,
              const std::string& doc)
{
    x.abrir("variable", {{"name", nombre}});
    tipo(x, binaria);
    if (inicial) {
        x.abrir("initialValue");
        x.vacio("simpleValue", {{"value", inicial}});
        x.cerrar();
    }
    if (!doc.empty())
        documentacion(x, doc);
    x.cerrar();
}

// Any value other than DATOS_ON counts as FALSE.
const char* booleano(int valor) { return valor == DATOS_ON ? "TRUE" : "FALSE"; }

// Searches the charts again through contadores, so the programs named are the same ones that
// declare the counter as external.
std::string documentacion_contador(int indice)
{
    std::vector<std::string> nombres;
    for (const diagrama& d : diagramas) {
        const std::vector<int> usados = contadores(d);
        if (std::find(usados.begin(), usados.end(), indice) != usados.end())
            nombres.emplace_back(d.nombre);
    }
    return "Contador propio del control: azulejos de la pila en curso. Lo usa " + unir(nombres, ", ") + ".";
}

// Merges the counters of all charts without repeats: one used by two charts must still be declared
// once as a global variable.
std::vector<int> contadores_del_proyecto()
{
    std::vector<int> todos;
    for (const diagrama& d : diagramas)
        for (int i : contadores(d))
            if (std::find(todos.begin(), todos.end(), i) == todos.end())
                todos.push_back(i);
    std::sort(todos.begin(), todos.end());
    return todos;
}
// --- The project.

std::string documentacion_parada(const diagrama& d)
{
    // Collects the transitions marked as stops, so that the text names the exact steps after which
    // parada matters in this chart.
    std::vector<std::string> paradas;
    for (int t = 0; t < d.num_transiciones; ++t)
        if (d.transiciones[t].parada)
            paradas.push_back(etapa(d, d.transiciones[t].origen) + " → " + etapa(d, d.transiciones[t].destino));
    return "En ziral, TRUE cuando una parada (" + unir(paradas, ", ") +
           ") se ha franqueado antes en la misma llamada de evaluación: tras una parada no hay "
           "arranque en esa llamada. En un PLC cada transición se franquea como mucho una vez por "
           "ciclo y una etapa recién activada no se deja en el mismo ciclo, así que parada queda "
           "siempre FALSE.";
}

std::string documentacion_programa(const diagrama& d)
{
    std::string texto = std::string(d.proposito) + ".";
    // The guard is explained just for charts that have one; the text for the extra cycles likewise
    // appears when there is a step to list.
    if (guardado(d))
        texto += " Solo evoluciona mientras " + guarda() + ": cada receptividad empieza por esa guarda.";
    const std::string pasos = pasos_con_ciclo_extra(d);
    if (!pasos.empty())
        texto += " Etapas de paso que en el PLC tardan un ciclo más: " + pasos + ".";
    return texto;
}

void programa(xml_escritor& x, const diagrama& d)
{
    x.abrir("pou", {{"name", d.nombre}, {"pouType", "program"}});
    x.abrir("interface");
    // parada belongs to the program alone, so it is a local variable with an initial value, unlike
    // the external ones below, which get theirs from the global declaration.
    if (usa_sin_parada(d)) {
        x.abrir("localVars");
        variable(x, "parada", true, "FALSE", documentacion_parada(d));
        x.cerrar();
    }
    x.abrir("externalVars");
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        if (diagrama_lee_celda(d, c) || diagrama_escribe_celda(d, c) ||
            (guardado(d) && c == diagramas[DIAGRAMA_M1].registro))
            variable(x, datos_celdas[c].nombre, datos_es_binaria(c), nullptr, "");
    for (int i : contadores(d))
        variable(x, diagrama_nombre_contador(i), false, nullptr, "");
    x.cerrar();
    // Constants go in a block of their own because the constant attribute applies to a whole list
    // of variables. Names and types must agree with those that variables_globales writes, which is
    // why both places use constante and datos_es_binaria.
    const std::vector<std::pair<int, int>> usados = enumeradores(d);
    if (!usados.empty()) {
        x.abrir("externalVars", {{"constant", "true"}});
        for (const auto& u : usados)
            variable(x, constante(u.first, u.second), datos_es_binaria(u.first), nullptr, "");
        x.cerrar();
    }
    x.cerrar();
    // The schema wants the interface, then the body, then the documentation.
    cuerpo_sfc(x, d);
    documentacion(x, documentacion_programa(d));
    x.cerrar();
}

std::string documentacion_proyecto()
{
    std::string pasos;
    // Each chart with such steps adds a line that starts with a line break, so the list can be
    // appended straight after the closing colon of the text below.
    for (const diagrama& d : diagramas) {
        const std::string lista = pasos_con_ciclo_extra(d);
        if (!lista.empty())
            pasos += std::string("\n") + d.nombre + ": " + lista + ".";
    }
    std::string orden;
    for (const diagrama& d : diagramas)
        orden += std::string(orden.empty() ? "" : ", ") + d.nombre;
    // The call order and the list of steps come from the tables, but the counts of nine and eight
    // programs and the 100 ms period are plain words: a change to the charts or to the task's
    // interval must be repeated here by hand. ZIRAL_VERSION joins the neighbouring literals, so it
    // has to be a string literal.
    return "Los nueve grafcets de la máquina, exportados por ziral " ZIRAL_VERSION
           " de las mismas tablas que ejecuta, explica y dibuja.\n"
           "Tarea cíclica de T#100ms que llama a " + orden + " en el orden del escaneo de ziral. Los "
           "ocho programas que siguen a M1 solo evolucionan mientras " + guarda() + ": cada una de "
           "sus receptividades empieza por esa guarda, ya que la tarea no puede dejar de llamar a un "
           "programa SFC.\n"
           "Señales de dos valores: BOOL, TRUE es su valor activo (el enumerador _ON, AUTO para "
           "modo); sus enumeradores son constantes globales, así que receptividades y acciones se "
           "leen como en ziral. calidad, los contadores y los registros de etapa: INT, con los "
           "números de los enumeradores en la documentación de cada variable. Las variables no "
           "llevan dirección: asígnelas a las entradas y salidas del PLC.\n"
           "Acciones de entrada: un bloque P1 por etapa, que primero escribe el registro de etapa. "
           "Los sellos de tiempo de ziral (TIMn := reloj) quedan como comentario: en el PLC el "
           "tiempo de la etapa (En.T) los sustituye. " + kNotaTiempo + "\n"
           "Diferencia de semántica: en ziral cada grafcet evoluciona hasta la estabilidad dentro "
           "de un escaneo (una etapa de paso como E2 → E0 → E1 se recorre en un solo escaneo); en "
           "un SFC IEC 61131-3 cada transición se franquea como mucho una vez por ciclo y una etapa "
           "activada en un ciclo no se deja hasta el siguiente. Estas etapas de paso, cuya "
           "transición de salida puede cumplirse nada más ejecutadas sus acciones de entrada, "
           "tardan allí un ciclo más, y durante ese ciclo lo que escriben sus acciones llega a las salidas:" + pasos;
}

std::string fecha_xsd(std::time_t fecha)
{
    // gmtime_r gives UTC, which the final Z of the format declares; local time would make the
    // stamp wrong. A date with a four-digit year takes 20 characters, so the buffer has room to
    // spare. For example, 0 gives 1970-01-01T00:00:00Z.
    std::tm tm{};
    gmtime_r(&fecha, &tm);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return texto;
}

void variables_globales(xml_escritor& x)
{
    x.abrir("globalVars");
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c) {
        const bool binaria = datos_es_binaria(c);
        // INT cells get no initial value, so on a PLC they start from the standard's default of 0.
        // The binary test also guards kInicial, which has no entries for the other cells.
        variable(x, datos_celdas[c].nombre, binaria, binaria ? booleano(kInicial[c]) : nullptr,
                 documentacion_celda(c));
    }
    for (int i : contadores_del_proyecto())
        variable(x, diagrama_nombre_contador(i), false, nullptr, documentacion_contador(i));
    x.cerrar();

    x.abrir("globalVars", {{"constant", "true"}});
    // Declares every listed value of every cell, including those no chart names, so any constant a
    // program declares as external is found here.
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        for (int v = 0; v < datos_celdas[c].num_valores; ++v) {
            const bool binaria = datos_es_binaria(c);
            const std::string doc = std::string(binaria ? (v == DATOS_ON ? "Valor activo" : "Valor inactivo")
                                                        : "Valor " + num(v)) +
                                    " de " + datos_celdas[c].nombre + " (" + datos_celdas[c].valores[v] +
                                    " en ziral).";
            // The temporary text from num lives until the end of this statement, long enough for
            // the call; keeping its c_str() in a variable first would leave a dangling pointer.
            variable(x, constante(c, v), binaria, binaria ? booleano(v) : num(v).c_str(), doc);
        }
    x.cerrar();
}
} // namespace

// Within one evaluation call nothing but the stage's own entry actions (and
// the register its chart writes) changes between the firing of entrada and
// the test of salida. So salida can hold then unless one of its literals
// cannot: a timed one (no time has passed), NOT parada after a stop, or a
// comparison on a cell that no value satisfies together with the value the
// actions stored there or, where they stored none, with what entrada's own
// literals required of it. A pass-through is listed when it may happen: the
// tables cannot tell which input combinations the plant produces.
bool plcopen_ciclo_extra(const diagrama& d, int entrada, int salida)
{
    const diagrama_transicion& u = d.transiciones[entrada];
    const diagrama_transicion& v = d.transiciones[salida];
    // The question makes sense just for consecutive transitions, so any other pair answers false.
    if (v.origen != u.destino)
        return false;
    const diagrama_etapa& x = d.etapas[u.destino];

    for (int i = 0; i < v.num_literales; ++i) {
        const diagrama_literal& l = v.literales[i];
        if (l.tipo == LITERAL_TIEMPO)
            return false;  // the stage has just been entered: no time has elapsed
        if (l.tipo == LITERAL_SIN_PARADA && u.parada)
            return false;
        if (l.tipo != LITERAL_CELDA)
            continue;

        // The cell's value once the stage's actions have run: the one they
        // store, unknown after a counter copy, else what u saw when it fired.
        bool fijo = false, libre = false;
        int valor = 0;
        // The entry block writes the register before the stage's own actions, so its value starts
        // as known: the number of the stage just entered.
        if (l.celda == d.registro) {
            fijo = true;
            valor = x.numero;
        }
        // Actions run in table order and the last one that touches the cell decides, so a store
        // after a counter copy makes the value known again, and a copy after a store makes it
        // unknown.
        for (int a = 0; a < x.num_acciones; ++a) {
            const diagrama_accion& ac = x.acciones[a];
            if (ac.tipo == ACCION_ALMACENAR && ac.celda == l.celda) {
                fijo = true;
                libre = false;
                valor = ac.valor;
            } else if (ac.tipo == ACCION_CNT_DE_CONTADOR && ac.celda == l.celda) {
                fijo = false;
                libre = true;
            }
        }
        std::vector<const diagrama_literal*> condiciones;
        for (int j = 0; j < v.num_literales; ++j)
            if (v.literales[j].tipo == LITERAL_CELDA && v.literales[j].celda == l.celda)
                condiciones.push_back(&v.literales[j]);
        // What entrada required still holds if no action touched the cell. After a store or a copy
        // it describes the old value and must be left out, or possible steps would be ruled out.
        if (!fijo && !libre)
            for (int j = 0; j < u.num_literales; ++j)
                if (u.literales[j].tipo == LITERAL_CELDA && u.literales[j].celda == l.celda)
                    condiciones.push_back(&u.literales[j]);

        // Comparisons with constants: some value satisfies them all if one
        // of the constants, or a neighbour of one, does.
        std::vector<int> candidatos;
        // Example of a refusal: entrada required value 1 of a cell with two named values, no
        // action stores it and salida requires 0. The candidates are 0 and 1, and neither meets
        // both conditions.
        if (fijo) {
            candidatos.push_back(valor);
        } else if (datos_celdas[l.celda].num_valores > 0) {
            for (int k = 0; k < datos_celdas[l.celda].num_valores; ++k)
                candidatos.push_back(k);
        } else {
            // Whole numbers next to each constant are enough: for k > 3 and k < 5 the candidates
            // run from 2 to 6 and 4 fits, while for k > 3 and k < 4 none does.
            for (const diagrama_literal* c : condiciones)
                for (int k = c->valor - 1; k <= c->valor + 1; ++k)
                    candidatos.push_back(k);
        }
        // A single candidate must meet all the conditions at once. The list of conditions is never
        // empty, as it holds at least the literal being examined.
        bool posible = false;
        for (int k : candidatos) {
            bool todas = true;
            for (const diagrama_literal* c : condiciones)
                todas = todas && diagrama_comparar(k, c->op, c->valor);
            posible = posible || todas;
        }
        if (!posible)
            return false;
    }
    // No literal rules the step out. Cells are judged one by one, so combinations between
    // different cells are not considered, and a transition without literals also ends here.
    return true;
}

void plcopen_escribir(std::ostream& salida, std::time_t fecha)
{
    xml_escritor x(salida);
    // Formatted once, so the creation and modification dates are the same text.
    const std::string creacion = fecha_xsd(fecha);
    x.abrir("project", {{"xmlns", kNamespace}, {"xmlns:xhtml", kXhtml}});
    x.vacio("fileHeader", {{"companyName", "ziral"},
                           {"productName", "ziral"},
                           {"productVersion", ZIRAL_VERSION},
                           {"creationDateTime", creacion},
                           {"contentDescription", "Grafcets de la máquina como programas SFC"}});
    x.abrir("contentHeader", {{"name", "MAQUINA CLASIFICADO Y APILADO AZULEJOS (RIDAV VA05)"},
                              {"modificationDateTime", creacion}});
    x.abrir("coordinateInfo");
    // The schema asks for a scaling for each of the three graphical languages, in this order, even
    // though the programs here are SFC.
    for (const char* lenguaje : {"fbd", "ld", "sfc"}) {
        x.abrir(lenguaje);
        x.vacio("scaling", {{"x", "1"}, {"y", "1"}});
        x.cerrar();
    }
    x.cerrar();
    x.cerrar();

    x.abrir("types");
    x.vacio("dataTypes");
    x.abrir("pous");
    for (const diagrama& d : diagramas)
        programa(x, d);
    x.cerrar();
    x.cerrar();

    x.abrir("instances");
    x.abrir("configurations");
    x.abrir("configuration", {{"name", "ziral"}});
    x.abrir("resource", {{"name", "cpu"}});
    // The interval is the period described in the project's documentation. The instances inside
    // the task follow diagramas, the same order that the documentation gives as the scan's.
    x.abrir("task", {{"name", "escaneo"}, {"interval", "T#100ms"}, {"priority", "0"}});
    for (const diagrama& d : diagramas)
        x.vacio("pouInstance", {{"name", std::string("programa_") + d.nombre}, {"typeName", d.nombre}});
    x.cerrar();
    x.cerrar();
    // The global variables belong to the configuration, after its resource, so the task and the
    // resource must be closed first.
    variables_globales(x);
    documentacion(x, documentacion_proyecto());
    x.cerrar();
    x.cerrar();
    x.cerrar();
    x.cerrar();
}

bool plcopen_fecha_creacion(std::time_t* fecha, std::string* error)
{
    const char* valor = std::getenv("SOURCE_DATE_EPOCH");
    // An unset variable means the current time; one that is set but empty goes on to the check
    // below and is refused.
    if (!valor) {
        *fecha = std::time(nullptr);
        return true;
    }
    // Up to the last second of year 9999, the last that xsd:dateTime writes
    // with four digits.
    const unsigned long long maximo = 253402300799ULL;
    unsigned long long segundos = 0;
    // The limit has 12 digits, so longer texts are refused outright, even with leading zeros, and
    // the sum below cannot overflow: it stays under 10 to the 12th.
    bool valido = *valor != '\0' && std::strlen(valor) <= 12;
    // The loop ends at the first character that is not a digit. The sum is then meaningless, but
    // valido is false and it goes unused.
    for (const char* c = valor; valido && *c; ++c) {
        valido = *c >= '0' && *c <= '9';
        segundos = segundos * 10 + static_cast<unsigned>(*c - '0');
    }
    if (!valido || segundos > maximo) {
        // error may be null when the caller does not want the sentence; fecha is left untouched in
        // either case.
        if (error)
            *error = std::string("SOURCE_DATE_EPOCH must be a whole number of seconds since "
                                 "1970-01-01 00:00:00 UTC, up to year 9999, not \"") +
                     valor + "\".";
        return false;
    }
    *fecha = static_cast<std::time_t>(segundos);
    return true;
}

bool plcopen_escribir_fichero(const std::string& ruta, std::time_t fecha, std::string* error)
{
    // The writer is handed over as a function, so the same code produces the file and the standard
    // output, while opening and replacing the file stay with escritura_fichero.
    return escritura_fichero(ruta, [fecha](std::ostream& salida) { plcopen_escribir(salida, fecha); }, error);
}

bool plcopen_escribir_salida(std::time_t fecha, std::string* error)
{
    // The project is built in memory first, so the output takes one write whose length can be
    // checked.
    std::ostringstream texto;
    plcopen_escribir(texto, fecha);
    const std::string contenido = texto.str();
    // A full count from fwrite may just mean the text reached the buffer; the flush brings out
    // errors such as a full disk.
    if (std::fwrite(contenido.data(), 1, contenido.size(), stdout) == contenido.size() &&
        std::fflush(stdout) == 0)
        return true;
    if (error)
        *error = std::string("cannot write to standard output: ") + std::strerror(errno) + ".";
    return false;
}

bool plcopen_exportar(const std::string& ruta, std::string* error)
{
    std::time_t fecha;
    // The date comes first: if it is refused, the second call does not run, the path is not
    // touched and the unset fecha is never read. error then holds the sentence about the date.
    return plcopen_fecha_creacion(&fecha, error) && plcopen_escribir_fichero(ruta, fecha, error);
}
