/*
 * Tests the PLCopen XML export by writing it to memory, reading it back into a tree of Nodo and
 * comparing that tree with the chart and cell tables. The tree is parsed once, on first use, and
 * the tests that need it share it read-only. Helpers above the test class turn it into something
 * comparable: a walk that checks element order, a graph of the SFC links, absolute drawing
 * coordinates, and the ST texts rebuilt from the tables. The later tests leave the tree aside and
 * call the loop check, the creation date reader and the file writer directly.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "datos.h"
#include "diagramas.h"
#include "plcopen.h"

namespace
{

// Compared with the resolved namespace URI of an element, so the prefix the export happens to use
// does not matter.
const QString kTc6 = "http://www.plcopen.org/xml/tc6_0201";
const QString kXhtml = "http://www.w3.org/1999/xhtml";

// The document read back into a small tree.
struct Nodo {
    // The name comes without its prefix; the namespace is kept apart in ns.
    QString nombre, ns;
    // Keyed by the name as written, so a prefixed attribute would keep its prefix in the key.
    QHash<QString, QString> atributos;
    std::vector<Nodo> hijos;
    // Character data directly inside this element, joined in order. Text inside a child belongs to
    // the child.
    QString texto;

    // A missing attribute gives an empty string, which toInt() then turns into 0. Where absence
    // matters, tiene() tells the two cases apart.
    QString attr(const char* n) const { return atributos.value(n); }
    bool tiene(const char* n) const { return atributos.contains(n); }
    // Direct children only, in document order. The pointers lead into hijos, so they hold as long
    // as the tree is neither changed nor destroyed.
    std::vector<const Nodo*> todos(const QString& n) const
    {
        std::vector<const Nodo*> r;
        for (const Nodo& h : hijos)
            if (h.nombre == n)
                r.push_back(&h);
        return r;
    }
    // The first direct child of that name, or nullptr. Chained calls need each link but the last
    // to exist.
    const Nodo* hijo(const QString& n) const
    {
        for (const Nodo& h : hijos)
            if (h.nombre == n)
                return &h;
        return nullptr;
    }
    // The text of a formatted text: its one XHTML paragraph.
    QString parrafo() const
    {
        // Line breaks in the paragraph are kept, and programa() depends on them to split an action
        // into its statements.
        const Nodo* p = hijo("p");
        return p ? p->texto : QString();
    }
};

// Expects the reader on a start element and returns true with it on the matching end element. A
// nested call consumes its own end tag, so the end tag seen in this loop belongs to n. Running out
// of input or meeting a parse error first gives false.
bool leer(QXmlStreamReader& r, Nodo& n)
{
    n.nombre = r.name().toString();
    n.ns = r.namespaceUri().toString();
    for (const QXmlStreamAttribute& a : r.attributes())
        n.atributos.insert(a.qualifiedName().toString(), a.value().toString());
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // The child is built in place and filled through a reference. That reference stays
            // good during the recursion because the nested call grows the child's own list, not
            // this one.
            n.hijos.emplace_back();
            if (!leer(r, n.hijos.back()))
                return false;
        } else if (r.isCharacters()) {
            // Appended, not assigned: the reader may deliver one text in several pieces, and
            // children may stand between them.
            n.texto += r.text();
        } else if (r.isEndElement()) {
            return true;
        }
    }
    return false;
}

// The default is midnight UTC on 31 December 2025, the moment esquema() expects in the file
// header. Change both together.
QByteArray exportar(std::time_t fecha = 1767139200)
{
    std::ostringstream s;
    plcopen_escribir(s, fecha);
    return QByteArray::fromStdString(s.str());
}

const Nodo& documento()
{
    // Kept for the life of the process, so the Nodo pointers the tests take from it remain valid
    // between tests.
    static Nodo raiz;
    static bool leido = false;
    if (!leido) {
        QXmlStreamReader r(exportar());
        // Skips the XML declaration and anything else before the root, since leer() must start on
        // a start element.
        while (!r.atEnd() && !r.isStartElement())
            r.readNext();
        const bool completo = leer(r, raiz);
        // Reads on past the root's end tag, so that malformed content after it also shows up in
        // hasError().
        while (!r.atEnd())
            r.readNext();
        // Ends the whole run, because there is no tree to return and the callers take the
        // reference without a check.
        if (!completo || r.hasError())
            qFatal("export unreadable: %s", qPrintable(r.errorString()));
        leido = true;
    }
    return raiz;
}

const Nodo* pou(const QString& nombre)
{
    // nullptr when no program has the name, and the last one when several do. programa() therefore
    // counts the matches before it dereferences the result.
    const Nodo* encontrado = nullptr;
    for (const Nodo* p : documento().hijo("types")->hijo("pous")->todos("pou"))
        if (p->attr("name") == nombre)
            encontrado = p;
    return encontrado;
}

const Nodo& configuracion()
{
    // Takes the first configuration; tarea() checks that there is exactly one.
    return *documento().hijo("instances")->hijo("configurations")->hijo("configuration");
}

// --- The schema's order: for each element, its children in the order they
// may come, with the ones of one choice group sharing a rank.

struct Regla {
    QStringList orden;  // "a|b" is one rank
    // Attributes that must be present. Others are not reported, so optional ones such as priority
    // or initialStep need no entry.
    QStringList atributos;
};

// Keyed by element name alone, whatever the parent. A name may be allowed as a child and still
// have no entry of its own: tempVars has a rank under interface, but the walk reports it when it
// descends into it. A new element in the export therefore needs both a place in its parent's order
// and its own row.
const std::map<QString, Regla>& reglas()
{
    static const std::map<QString, Regla> r = {
        {"project", {{"fileHeader", "contentHeader", "types", "instances", "addData", "documentation"}, {}}},
        {"fileHeader", {{}, {"companyName", "productName", "productVersion", "creationDateTime"}}},
        {"Comment", {{}, {}}},
        {"contentHeader", {{"Comment", "coordinateInfo", "addDataInfo", "addData"}, {"name"}}},
        {"coordinateInfo", {{"pageSize", "fbd", "ld", "sfc"}, {}}},
        {"fbd", {{"scaling"}, {}}},
        {"ld", {{"scaling"}, {}}},
        {"sfc", {{"scaling"}, {}}},
        {"scaling", {{}, {"x", "y"}}},
        {"types", {{"dataTypes", "pous"}, {}}},
        {"dataTypes", {{"dataType"}, {}}},
        {"pous", {{"pou"}, {}}},
        {"pou", {{"interface", "actions", "transitions", "body", "addData", "documentation"}, {"name", "pouType"}}},
        {"interface",
         {{"returnType", "localVars|tempVars|inputVars|outputVars|inOutVars|externalVars|globalVars|accessVars",
           "addData", "documentation"},
          {}}},
        {"localVars", {{"variable", "addData", "documentation"}, {}}},
        {"externalVars", {{"variable", "addData", "documentation"}, {}}},
        {"globalVars", {{"variable", "addData", "documentation"}, {}}},
        {"variable", {{"type", "initialValue", "addData", "documentation"}, {"name"}}},
        {"type", {{"BOOL|INT"}, {}}},
        {"BOOL", {{}, {}}},
        {"INT", {{}, {}}},
        {"initialValue", {{"simpleValue"}, {}}},
        {"simpleValue", {{}, {"value"}}},
        {"body", {{"ST|SFC", "addData", "documentation"}, {}}},
        {"SFC",
         {{"step|transition|actionBlock|selectionDivergence|selectionConvergence|jumpStep"}, {}}},
        {"step",
         {{"position", "connectionPointIn", "connectionPointOut", "connectionPointOutAction", "addData",
           "documentation"},
          {"localId", "name"}}},
        {"transition",
         {{"position", "connectionPointIn", "connectionPointOut", "condition", "addData", "documentation"},
          {"localId"}}},
        {"condition", {{"reference|connectionPointIn|inline"}, {}}},
        {"inline", {{"ST", "addData", "documentation"}, {}}},
        {"actionBlock", {{"position", "connectionPointIn", "action", "addData", "documentation"}, {"localId"}}},
        {"action", {{"relPosition", "reference|inline", "connectionPointOut", "addData", "documentation"},
                    {"localId"}}},
        {"selectionDivergence",
         {{"position", "connectionPointIn", "connectionPointOut", "addData", "documentation"}, {"localId"}}},
        {"selectionConvergence",
         {{"position", "connectionPointIn", "connectionPointOut", "addData", "documentation"}, {"localId"}}},
        {"jumpStep", {{"position", "connectionPointIn", "addData", "documentation"}, {"localId", "targetName"}}},
        {"connectionPointIn", {{"relPosition", "connection|expression", "addData"}, {}}},
        {"connectionPointOut", {{"relPosition", "expression", "addData"}, {}}},
        {"connectionPointOutAction", {{"relPosition", "addData"}, {"formalParameter"}}},
        {"connection", {{"position", "addData"}, {"refLocalId"}}},
        {"position", {{}, {"x", "y"}}},
        {"relPosition", {{}, {"x", "y"}}},
        {"instances", {{"configurations"}, {}}},
        {"configurations", {{"configuration"}, {}}},
        {"configuration",
         {{"resource", "globalVars", "accessVars", "configVars", "addData", "documentation"}, {"name"}}},
        {"resource", {{"task", "globalVars", "pouInstance", "addData", "documentation"}, {"name"}}},
        {"task", {{"pouInstance", "addData", "documentation"}, {"name", "priority"}}},
        {"pouInstance", {{"addData", "documentation"}, {"name", "typeName"}}},
    };
    return r;
}

// Elements whose content is a formatted text: exactly one XHTML element.
const QStringList kTextoFormateado = {"documentation", "ST"};

// Walks the tree depth first and collects the faults instead of stopping at the first. Each is
// prefixed with the path from the root, such as /project/types/pous.
void comprobar_esquema(const Nodo& n, const QString& ruta, QStringList& faltas)
{
    const QString aqui = ruta + "/" + n.nombre;
    // XHTML content is not checked further; the formatted text around it has already been checked
    // for holding one such element.
    if (n.ns == kXhtml)
        return;
    if (n.ns != kTc6) {
        faltas << aqui + ": outside the TC6 namespace";
        return;
    }
    // Must come before the table lookup, because these two names have no row there and would be
    // reported as unknown.
    if (kTextoFormateado.contains(n.nombre)) {
        if (n.hijos.size() != 1 || n.hijos[0].ns != kXhtml)
            faltas << aqui + ": a formatted text holds one XHTML element";
        return;
    }
    // An unknown element is reported once and its children are not visited, as there is no rule to
    // hold them against.
    const auto regla = reglas().find(n.nombre);
    if (regla == reglas().end()) {
        faltas << aqui + ": not an element this export may write";
        return;
    }
    for (const QString& a : regla->second.atributos)
        if (!n.tiene(a.toUtf8().constData()))
            faltas << aqui + ": attribute " + a + " missing";
    // Highest rank seen so far. Under project, fileHeader is 0, contentHeader 1 and types 2; if
    // types came before contentHeader, the latter would arrive with 1 after 2 and be reported.
    // Equal ranks pass, so repeated children and mixed members of one choice group are accepted,
    // and their number is not checked.
    int rango = 0;
    for (const Nodo& h : n.hijos) {
        int r = -1;
        for (int i = 0; i < regla->second.orden.size(); ++i)
            if (regla->second.orden[i].split('|').contains(h.nombre))
                r = i;
        // -1 means no rank names this child. Neither fault changes rango, so the children that
        // follow are still measured against the last well-placed one.
        if (r < 0)
            faltas << aqui + ": " + h.nombre + " not allowed here";
        else if (r < rango)
            faltas << aqui + ": " + h.nombre + " out of order";
        else
            rango = r;
        // Done for misplaced children as well, so that faults inside them appear in the same
        // report.
        comprobar_esquema(h, aqui, faltas);
    }
    // Indentation between elements trims to nothing and passes. Comment is the one element of the
    // table that holds plain text.
    if (!n.texto.trimmed().isEmpty() && n.nombre != "Comment")
        faltas << aqui + ": text where the schema has none";
}

// --- The expected texts, from the tables.

// The export renames an enumerator that shares its name with a program (the
// grade DESCARTE and the chart DESCARTE): cell, underscore, enumerator.
QString con_constantes(QString texto)
{
    // Matches whole words only. An underscore counts as a word character, so a name already turned
    // into cell_DESCARTE no longer matches DESCARTE and is not prefixed a second time.
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c)
        for (int v = 0; v < datos_celdas[c].num_valores; ++v)
            if (diagrama_buscar(datos_celdas[c].valores[v]) >= 0)
                texto.replace(QRegularExpression(QString("\\b%1\\b").arg(datos_celdas[c].valores[v])),
                              QString("%1_%2").arg(datos_celdas[c].nombre, datos_celdas[c].valores[v]));
    return texto;
}

QString condicion_esperada(const diagrama& d, const diagrama_transicion& t)
{
    const QString texto = con_constantes(QString::fromStdString(diagrama_texto_condicion(d, t)));
    // Compares addresses, so d must be a reference into diagramas; a copy of M1 would get the
    // prefix too. For the other charts the stage register of M1 has to be 1 before the
    // transition's own condition counts.
    return &d == &diagramas[DIAGRAMA_M1] ? texto : "etapa_M1 = 1 AND " + texto;
}

// Takes the index of the stage, not its number. The first line is there even for a stage with no
// actions: with a register named etapa_M1, stage number 2 expects "etapa_M1 := 2;" before the
// rest.
QStringList acciones_esperadas(const diagrama& d, int e)
{
    const diagrama_etapa& de = d.etapas[e];
    QStringList lineas{QString("%1 := %2;").arg(datos_celdas[d.registro].nombre).arg(de.numero)};
    for (int i = 0; i < de.num_acciones; ++i) {
        const QString texto = QString::fromStdString(diagrama_texto_accion(de.acciones[i]));
        // This kind of action is expected as an ST comment, not a statement, because the step's
        // own time E<number>.T takes its place. The text inside the comment is left without the
        // renaming of constants.
        if (de.acciones[i].tipo == ACCION_SELLAR)
            lineas << QString("(* %1: en el PLC lo mide E%2.T *)").arg(texto).arg(de.numero);
        else
            lineas << con_constantes(texto) + ";";
    }
    return lineas;
}

// --- The SFC body as a graph.

struct Grafo {
    // Points into the tree and owns nothing. If two elements share a localId the later one wins
    // here, while elementos keeps both, which lets plano() find the duplicate.
    std::map<int, const Nodo*> por_id;
    std::vector<const Nodo*> elementos;

    explicit Grafo(const Nodo& sfc)
    {
        for (const Nodo& h : sfc.hijos) {
            elementos.push_back(&h);
            por_id[h.attr("localId").toInt()] = &h;
        }
    }
    // The XML stores a link at its receiving end, as the localId of the element above. This reads
    // those ids over all input points, so a convergence with three inputs gives three.
    static std::vector<int> fuentes(const Nodo& n)
    {
        std::vector<int> r;
        for (const Nodo* in : n.todos("connectionPointIn"))
            for (const Nodo* c : in->todos("connection"))
                r.push_back(c->attr("refLocalId").toInt());
        return r;
    }
    // Links are not stored downwards, so this searches the inputs of all elements for the id. An
    // element that names it twice appears twice.
    std::vector<const Nodo*> siguientes(int id) const
    {
        std::vector<const Nodo*> r;
        for (const Nodo* e : elementos)
            for (int f : fuentes(*e))
                if (f == id)
                    r.push_back(e);
        return r;
    }
    // The step a transition leaves: above it, or above its divergence.
    QString origen(const Nodo& t) const
    {
        const std::vector<int> f = fuentes(t);
        // "?" cannot equal a step name, which starts with E, so a broken or ambiguous link fails
        // the caller's comparison instead of crashing here.
        if (f.size() != 1 || !por_id.count(f[0]))
            return "?";
        const Nodo* n = por_id.at(f[0]);
        if (n->nombre == "selectionDivergence") {
            const std::vector<int> g = fuentes(*n);
            // One more level up and no further: a divergence must hang directly from a single
            // known element, which the last line then requires to be a step.
            n = g.size() == 1 && por_id.count(g[0]) ? por_id.at(g[0]) : nullptr;
        }
        return n && n->nombre == "step" ? n->attr("name") : "?";
    }
    // The step a transition leads to: below it, or named by the jump below
    // it or below the convergence it runs into.
    QString destino(const Nodo& t) const
    {
        const Nodo* n = &t;
        // The limit ends the walk if convergences were ever linked in a circle. A transition into
        // a convergence followed by a jump to E0 takes three passes at most: convergence, then the
        // jump, whose targetName is returned.
        for (int pasos = 0; pasos < 8; ++pasos) {
            std::vector<const Nodo*> s;
            // Action blocks are also linked by localId but lie beside the flow, so they do not
            // count as a way on.
            for (const Nodo* e : siguientes(n->attr("localId").toInt()))
                if (e->nombre != "actionBlock")
                    s.push_back(e);
            // The flow below a transition must be unique; none or several makes the target
            // unknown.
            if (s.size() != 1)
                return "?";
            n = s[0];
            if (n->nombre == "step")
                return n->attr("name");
            if (n->nombre == "jumpStep")
                return n->attr("targetName");
            if (n->nombre != "selectionConvergence")
                return "?";
        }
        return "?";
    }
};

// Serves position and relPosition alike. The (-1, -1) for a missing element makes the box of an
// element without a position fail the check in plano() for coordinates of at least 0.
QPoint punto(const Nodo* n) { return n ? QPoint(n->attr("x").toInt(), n->attr("y").toInt()) : QPoint(-1, -1); }

QRect caja(const Nodo& n)
{
    // A missing width or height reads as 0, which plano() rejects.
    return QRect(punto(n.hijo("position")), QSize(n.attr("width").toInt(), n.attr("height").toInt()));
}

// Output points of an element, in absolute coordinates.
QList<QPoint> salidas(const Nodo& n)
{
    // relPosition is measured from the element's own corner: an element at (100, 200) with an
    // output at (20, 30) has it at (120, 230). A step may add a second output, the one for its
    // action block.
    QList<QPoint> r;
    const QPoint origen = punto(n.hijo("position"));
    for (const char* s : {"connectionPointOut", "connectionPointOutAction"})
        for (const Nodo* o : n.todos(s))
            r << origen + punto(o->hijo("relPosition"));
    return r;
}

// ST identifiers: names that must be declared, once comments, time literals
// and members (E11.T) are set aside.
QStringList identificadores(QString st)
{
    // The order matters: comments go first so that their words are not taken for names, then time
    // literals, whose T would otherwise be left as a name. "E11.T >= T#1S AND cnt = 3" becomes
    // "E11 >=  AND cnt = 3" and yields E11 and cnt. The shortest match keeps code between two
    // comments, and a comment has to end on the line it starts on.
    st.remove(QRegularExpression("\\(\\*.*?\\*\\)"));
    st.remove(QRegularExpression("\\bT#\\w+"));
    st.remove(QRegularExpression("\\.\\w+"));
    static const QSet<QString> palabras = {"AND", "OR", "NOT", "XOR", "TRUE", "FALSE"};
    QStringList r;
    QRegularExpressionMatchIterator i = QRegularExpression("\\b[A-Za-z_]\\w*\\b").globalMatch(st);
    while (i.hasNext()) {
        const QString id = i.next().captured();
        if (!palabras.contains(id))
            r << id;
    }
    return r;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data is not a
// test itself but fills the rows for the slot of the same name, which then runs once per row. A
// failed check returns from the slot, so it ends that row and the others still run.
class TstPlcopen : public QObject
{
    Q_OBJECT

private slots:
    void esquema();
    void programa_data();
    void programa();
    void variables();
    void tarea();
    void plano_data();
    void plano();
    void documentacion();
    void cicloExtra_data();
    void cicloExtra();
    void cicloExtraAccion_data();
    void cicloExtraAccion();
    void fechaCreacion_data();
    void fechaCreacion();
    void mismaFechaMismosBytes();
    void fichero();
    void ficheroFallido_data();
    void ficheroFallido();
};

void TstPlcopen::esquema()
{
    const Nodo& raiz = documento();
    QCOMPARE(raiz.nombre, QString("project"));
    QStringList faltas;
    comprobar_esquema(raiz, "", faltas);
    // The walk may report many faults with one cause, so the message is cut to the first ten.
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.mid(0, 10).join("\n")));

    const Nodo* cabecera = raiz.hijo("fileHeader");
    QCOMPARE(cabecera->attr("creationDateTime"), QString("2025-12-31T00:00:00Z"));
    QCOMPARE(cabecera->attr("productVersion"), QString("2.0"));
    for (const char* l : {"fbd", "ld", "sfc"})
        QVERIFY2(raiz.hijo("contentHeader")->hijo("coordinateInfo")->hijo(l), l);
}

void TstPlcopen::programa_data()
{
    QTest::addColumn<int>("indice");
    // One row per chart, carrying its index in diagramas. plano() runs on the same rows.
    for (int d = 0; d < DIAGRAMA_NUM; ++d)
        QTest::newRow(diagramas[d].nombre) << d;
}

void TstPlcopen::programa()
{
    QFETCH(int, indice);
    const diagrama& d = diagramas[indice];
    int veces = 0;
    // Counted before pou() is used, since that would return nullptr for a missing program and hide
    // a duplicate.
    for (const Nodo* p : documento().hijo("types")->hijo("pous")->todos("pou"))
        veces += p->attr("name") == d.nombre;
    QCOMPARE(veces, 1);
    const Nodo& p = *pou(d.nombre);
    QCOMPARE(p.attr("pouType"), QString("program"));
    QCOMPARE(p.todos("body").size(), size_t(1));
    const Nodo* sfc = p.hijo("body")->hijo("SFC");
    QVERIFY(sfc);
    const Grafo g(*sfc);

    // Steps: one per stage, named E + number, the initial one marked.
    QMap<QString, bool> etapas;
    for (const Nodo* s : sfc->todos("step")) {
        // Checked before inserting, because the map would silently merge two steps of the same
        // name.
        QVERIFY2(!etapas.contains(s->attr("name")), qPrintable(s->attr("name")));
        etapas[s->attr("name")] = s->attr("initialStep") == "true";
    }
    QMap<QString, bool> esperadas;
    for (int e = 0; e < d.num_etapas; ++e)
        esperadas[QString("E%1").arg(d.etapas[e].numero)] = d.etapas[e].inicial;
    // One comparison covers a missing step, an extra one and a wrong initial mark.
    QCOMPARE(etapas, esperadas);

    // Transitions in evaluation order: from, to, and the condition in ST.
    std::map<int, const Nodo*> por_prioridad;
    // Two transitions with the same priority would fall together here, and the size check then
    // fails. A missing priority reads as 0 and fails the count from 1 below.
    for (const Nodo* t : sfc->todos("transition"))
        por_prioridad[t->attr("priority").toInt()] = t;
    QCOMPARE(int(por_prioridad.size()), d.num_transiciones);
    int orden = 0;
    for (const auto& [prioridad, t] : por_prioridad) {
        QCOMPARE(prioridad, orden + 1);
        // Priority 1 is the first transition of the table, priority 2 the second, so the table
        // order is the evaluation order. The increment belongs here, after the comparison above
        // has used the old value.
        const diagrama_transicion& dt = d.transiciones[orden++];
        // origen and destino hold indexes into etapas, while the step names use the stage number,
        // hence the lookup.
        QCOMPARE(g.origen(*t), QString("E%1").arg(d.etapas[dt.origen].numero));
        QCOMPARE(g.destino(*t), QString("E%1").arg(d.etapas[dt.destino].numero));
        const Nodo* in = t->hijo("condition")->hijo("inline");
        QVERIFY(in && in->tiene("name"));
        QCOMPARE(in->hijo("ST")->parrafo(), condicion_esperada(d, dt));
    }

    // Entry actions: one P1 block per step, right of it, in order.
    for (const Nodo* s : sfc->todos("step")) {
        std::vector<const Nodo*> bloques;
        for (const Nodo* n : g.siguientes(s->attr("localId").toInt()))
            if (n->nombre == "actionBlock")
                bloques.push_back(n);
        // Exactly one, even for a stage without actions, since storing the stage number always
        // gives the block something to do.
        QCOMPARE(bloques.size(), size_t(1));
        const std::vector<const Nodo*> acciones = bloques[0]->todos("action");
        QCOMPARE(acciones.size(), size_t(1));
        QCOMPARE(acciones[0]->attr("qualifier"), QString("P1"));
        // Drops the E and looks the number up: "E12" gives 12, and from that the index of the
        // stage.
        const int e = diagrama_indice_etapa(d, s->attr("name").mid(1).toInt());
        // Compared as lists, so number, order and text of the statements must all agree.
        QCOMPARE(acciones[0]->hijo("inline")->hijo("ST")->parrafo().split('\n'), acciones_esperadas(d, e));
    }

    // Divergences where a step has several outgoing transitions.
    int divergencias = 0;
    // Counts stages, not branches: stages with 1, 2 and 3 ways out give 2 divergences. That each
    // one sits under the right step already follows from origen() above.
    for (int e = 0; e < d.num_etapas; ++e) {
        int salientes = 0;
        for (int t = 0; t < d.num_transiciones; ++t)
            salientes += d.transiciones[t].origen == e;
        divergencias += salientes > 1;
    }
    QCOMPARE(int(sfc->todos("selectionDivergence").size()), divergencias);

    // Every name the ST texts use is declared in the program; every external
    // is a global of the same type and constness.
    QHash<QString, QString> declaradas;
    // Steps go in first, because conditions read them as E11.T and because a variable with the
    // name of a step must then fail the check below.
    for (const Nodo* s : sfc->todos("step"))
        declaradas[s->attr("name")] = "step";
    QHash<QString, QString> globales;
    for (const Nodo* lista : configuracion().todos("globalVars"))
        for (const Nodo* v : lista->todos("variable"))
            globales[v->attr("name")] = v->hijo("type")->hijos[0].nombre + lista->attr("constant");
    for (const Nodo& lista : p.hijo("interface")->hijos) {
        for (const Nodo* v : lista.todos("variable")) {
            const QString tipo = v->hijo("type")->hijos[0].nombre + lista.attr("constant");
            QVERIFY2(!declaradas.contains(v->attr("name")), qPrintable(v->attr("name")));
            declaradas[v->attr("name")] = tipo;
            // Locals have no global counterpart, so they are only recorded as declared.
            if (lista.nombre == "externalVars")
                QVERIFY2(globales.value(v->attr("name")) == tipo, qPrintable(v->attr("name")));
        }
    }
    QStringList textos;
    for (const Nodo* t : sfc->todos("transition"))
        textos << t->hijo("condition")->hijo("inline")->hijo("ST")->parrafo();
    for (const Nodo* b : sfc->todos("actionBlock"))
        textos << b->hijo("action")->hijo("inline")->hijo("ST")->parrafo();
    // Steps, locals and externals are all in declaradas by now; looking up names any earlier would
    // report valid ones as missing.
    for (const QString& texto : textos)
        for (const QString& id : identificadores(texto))
            QVERIFY2(declaradas.contains(id), qPrintable(QString("%1 in \"%2\"").arg(id, texto)));
}

void TstPlcopen::variables()
{
    // Every store cell once, with its type; TRUE is the ON enumerator.
    QHash<QString, int> veces;
    QHash<QString, const Nodo*> variables;
    QSet<QString> nombres;
    for (const Nodo* lista : configuracion().todos("globalVars"))
        for (const Nodo* v : lista->todos("variable")) {
            ++veces[v->attr("name")];
            variables[v->attr("name")] = v;
            // Compared in upper case, so Paro and paro count as the same name. The set is kept and
            // extended below with programs and instances.
            QVERIFY2(!nombres.contains(v->attr("name").toUpper()), qPrintable(v->attr("name")));
            nombres << v->attr("name").toUpper();
        }
    for (int c = 0; c < DATOS_NUM_CELDAS; ++c) {
        const QString nombre = datos_celdas[c].nombre;
        // Comes before the lookup on the next line: for a missing cell, variables[nombre] would
        // insert and return a null pointer.
        QCOMPARE(veces.value(nombre), 1);
        QCOMPARE(variables[nombre]->hijo("type")->hijos[0].nombre, QString(datos_es_binaria(c) ? "BOOL" : "INT"));
        for (int v = 0; v < datos_celdas[c].num_valores; ++v) {
            // The constant is looked up under its exported name, which may carry the cell's
            // prefix, while the documentation check below expects the plain enumerator.
            const QString enumerador = con_constantes(datos_celdas[c].valores[v]);
            QVERIFY2(variables.contains(enumerador), qPrintable(enumerador));
            const QString valor = variables[enumerador]->hijo("initialValue")->hijo("simpleValue")->attr("value");
            // A constant's value is its position in the cell's list, so the third enumerator must
            // be "2". In a two-state cell the position DATOS_ON becomes TRUE and the other FALSE.
            QCOMPARE(valor, datos_es_binaria(c) ? QString(v == DATOS_ON ? "TRUE" : "FALSE") : QString::number(v));
            if (!datos_es_binaria(c))
                QVERIFY2(variables[nombre]->hijo("documentation")->parrafo().contains(
                             QString("%1 = %2").arg(v).arg(datos_celdas[c].valores[v])),
                         qPrintable(nombre));
        }
    }
    for (int i = 0; i < 6; ++i)
        QCOMPARE(veces.value(diagrama_nombre_contador(i)), 1);
    // Written out here, not taken from the tables, so a change to one of these values in the
    // export needs a change here as well.
    QCOMPARE(variables["paro"]->hijo("initialValue")->hijo("simpleValue")->attr("value"), QString("TRUE"));
    QCOMPARE(variables["fc21"]->hijo("initialValue")->hijo("simpleValue")->attr("value"), QString("TRUE"));
    QCOMPARE(variables["marcha"]->hijo("initialValue")->hijo("simpleValue")->attr("value"), QString("FALSE"));
    QCOMPARE(variables["AUTO"]->hijo("initialValue")->hijo("simpleValue")->attr("value"), QString("TRUE"));

    // No global clashes with a program, an instance or another global, in
    // any case: IEC identifiers ignore it.
    for (const Nodo* p : documento().hijo("types")->hijo("pous")->todos("pou")) {
        // This is where an enumerator DESCARTE beside the program DESCARTE would fail without the
        // renaming that con_constantes() mirrors.
        QVERIFY2(!nombres.contains(p->attr("name").toUpper()), qPrintable(p->attr("name")));
        nombres << p->attr("name").toUpper();
    }
    for (const Nodo* i : configuracion().hijo("resource")->hijo("task")->todos("pouInstance")) {
        QVERIFY2(!nombres.contains(i->attr("name").toUpper()), qPrintable(i->attr("name")));
        nombres << i->attr("name").toUpper();
    }

    // M2's start literal has its local.
    const Nodo* locales = pou("M2")->hijo("interface")->hijo("localVars");
    QVERIFY(locales);
    QCOMPARE(locales->hijo("variable")->attr("name"), QString("parada"));
    QVERIFY(locales->hijo("variable")->hijo("documentation")->parrafo().contains("FALSE"));
    // The counterpart: M1 has no such literal, so an empty or needless list of locals is a
    // failure.
    QVERIFY(!pou("M1")->hijo("interface")->hijo("localVars"));
}

void TstPlcopen::tarea()
{
    const std::vector<const Nodo*> recursos = configuracion().todos("resource");
    QCOMPARE(recursos.size(), size_t(1));
    const std::vector<const Nodo*> tareas = recursos[0]->todos("task");
    QCOMPARE(tareas.size(), size_t(1));
    QCOMPARE(tareas[0]->attr("interval"), QString("T#100ms"));
    QStringList tipos;
    for (const Nodo* i : tareas[0]->todos("pouInstance"))
        tipos << i->attr("typeName");
    // A list comparison, so the order of the instances in the task is fixed as well as their
    // types.
    QCOMPARE(tipos, QStringList({"M1", "APL1", "APL2", "APL3", "APL4", "APL5", "APL6", "DESCARTE", "M2"}));
    QCOMPARE(documento().hijo("instances")->hijo("configurations")->todos("configuration").size(), size_t(1));
}

void TstPlcopen::plano_data()
{
    // Calls the other data slot directly, so both tests share its column and rows.
    programa_data();
}

// Legible for the tools that draw: no element (nor a transition's condition
// text) on another, every link a line from an element up to an output of the
// one it names, every localId once.
void TstPlcopen::plano()
{
    QFETCH(int, indice);
    const Nodo* sfc = pou(diagramas[indice].nombre)->hijo("body")->hijo("SFC");
    const Grafo g(*sfc);

    // Shared by the elements and the actions inside their blocks, since a localId must be unique
    // across the whole body and not just among its direct children.
    QSet<int> ids;
    QList<QPair<QString, QRect>> cajas;
    for (const Nodo* e : g.elementos) {
        QVERIFY2(!ids.contains(e->attr("localId").toInt()), qPrintable(e->attr("localId")));
        ids << e->attr("localId").toInt();
        for (const Nodo* a : e->todos("action")) {
            QVERIFY(!ids.contains(a->attr("localId").toInt()));
            ids << a->attr("localId").toInt();
        }
        const QRect r = caja(*e);
        QVERIFY2(r.width() > 0 && r.height() > 0 && r.left() >= 0 && r.top() >= 0, qPrintable(e->nombre));
        cajas << qMakePair(e->nombre + e->attr("localId"), r);
        if (e->nombre == "transition") {
            const QString texto = e->hijo("condition")->hijo("inline")->hijo("ST")->parrafo();
            // The condition text has no box in the XML, so its space is estimated: 5 to the right
            // of the transition, centred on it, 14 high and 7 per character. A condition of 20
            // characters reserves 140.
            cajas << qMakePair("condition" + e->attr("localId"),
                               QRect(r.right() + 5, r.center().y() - 7, 7 * texto.size(), 14));
        }
    }
    for (int i = 0; i < cajas.size(); ++i)
        for (int j = i + 1; j < cajas.size(); ++j)
            QVERIFY2(!cajas[i].second.intersects(cajas[j].second),
                     qPrintable(cajas[i].first + " over " + cajas[j].first));

    for (const Nodo* e : g.elementos) {
        const QPoint origen = punto(e->hijo("position"));
        for (const Nodo* in : e->todos("connectionPointIn")) {
            const std::vector<const Nodo*> conexiones = in->todos("connection");
            // One link per input point; an element that several others lead to has several input
            // points instead.
            QCOMPARE(conexiones.size(), size_t(1));
            const int ref = conexiones[0]->attr("refLocalId").toInt();
            // Needed before por_id.at() below, which throws for an unknown id.
            QVERIFY(g.por_id.count(ref));
            const std::vector<const Nodo*> puntos = conexiones[0]->todos("position");
            QVERIFY(puntos.size() >= 2);
            // The points of a link run backwards, from this element's input to the output of the
            // element it names. The first must match the input exactly and the last one of the
            // source's outputs.
            QCOMPARE(punto(puntos.front()), origen + punto(in->hijo("relPosition")));
            QVERIFY2(salidas(*g.por_id.at(ref)).contains(punto(puntos.back())), qPrintable(e->nombre));
            // An action block stands beside its step, so its link must end at the height it
            // started. Elsewhere the source must lie higher, and y grows downwards: from an input
            // at 200 to an output at 160 passes.
            if (e->nombre == "actionBlock")
                QCOMPARE(punto(puntos.back()).y(), punto(puntos.front()).y());
            else
                QVERIFY2(punto(puntos.back()).y() < punto(puntos.front()).y(), qPrintable(e->nombre));
        }
    }
}

void TstPlcopen::documentacion()
{
    for (const diagrama& d : diagramas) {
        const Nodo& p = *pou(d.nombre);
        // Only the beginning is fixed; the export may add notes after the purpose, as it does for
        // the timed transitions below.
        QVERIFY(p.hijo("documentation")->parrafo().startsWith(d.proposito));
        for (const Nodo* s : p.hijo("body")->hijo("SFC")->todos("step")) {
            const int e = diagrama_indice_etapa(d, s->attr("name").mid(1).toInt());
            QVERIFY(s->hijo("documentation")->parrafo().startsWith(d.etapas[e].proposito));
        }
        // A condition that waits for a step time of one second must carry a note on whole seconds
        // in its documentation.
        for (const Nodo* t : p.hijo("body")->hijo("SFC")->todos("transition"))
            if (t->hijo("condition")->hijo("inline")->hijo("ST")->parrafo().contains(".T >= T#1S"))
                QVERIFY(t->hijo("documentation")->parrafo().contains("segundos enteros"));
    }
    const QString proyecto = configuracion().hijo("documentation")->parrafo();
    // Chains of stages the configuration's text must mention; several are rows for which
    // cicloExtra() expects true. The arrows are not ASCII, hence the conversion from UTF-8.
    for (const char* texto : {"M1: E0 → E1 → E2, E2 → E0 → E1.", "E14 → E15 → E10", "E64 → E65 → E60",
                              "E71 → E70 → E71", "E100 → E106 → E100", "etapa_M1 = 1", "T#100ms"})
        QVERIFY2(proyecto.contains(QString::fromUtf8(texto)), texto);
}

void TstPlcopen::cicloExtra_data()
{
    // The three numbers are stage numbers, read as a path: from antes into etapa and on to
    // despues. extra says whether plcopen_ciclo_extra() should report that the way out can already
    // hold for a stage just entered that way.
    QTest::addColumn<QString>("diagrama");
    QTest::addColumn<int>("antes");
    QTest::addColumn<int>("etapa");
    QTest::addColumn<int>("despues");
    QTest::addColumn<bool>("extra");
    // Nothing in the entry actions or the way in stops the way out.
    QTest::newRow("E2 E0 E1") << "M1" << 2 << 0 << 1 << true;
    QTest::newRow("E0 E1 E2") << "M1" << 0 << 1 << 2 << true;
    // PARO ON on the way in, PARO OFF on the way out; the sensor likewise.
    QTest::newRow("E1 E0 E1") << "M1" << 1 << 0 << 1 << false;
    QTest::newRow("E1 E2 E0") << "M1" << 1 << 2 << 0 << false;
    // The stage's own action clears the counter that the way out tests.
    QTest::newRow("E14 E15 E10") << "APL1" << 14 << 15 << 10 << true;
    QTest::newRow("E54 E55 E50") << "APL5" << 54 << 55 << 50 << true;
    // A timed stage just entered has not timed out.
    QTest::newRow("E10 E11 E12") << "APL1" << 10 << 11 << 12 << false;
    QTest::newRow("E70 E71 E70") << "DESCARTE" << 70 << 71 << 70 << false;
    QTest::newRow("E71 E70 E71") << "DESCARTE" << 71 << 70 << 71 << true;
    // The counter copy leaves cnt unknown; the decision stage is a pass.
    QTest::newRow("E11 E12 E13") << "APL1" << 11 << 12 << 13 << true;
    // The conveyor started: fc17 may already be ON.
    QTest::newRow("E100 E103 E100") << "M2" << 100 << 103 << 100 << true;
    // After a stop no start: NOT parada, and E100's action switches motor2 off.
    QTest::newRow("E101 E100 E102") << "M2" << 101 << 100 << 102 << false;
}

void TstPlcopen::cicloExtra()
{
    QFETCH(QString, diagrama);
    QFETCH(int, antes);
    QFETCH(int, etapa);
    QFETCH(int, despues);
    QFETCH(bool, extra);
    // The word struct is needed: the QString fetched above is also called diagrama and hides the
    // type.
    const struct diagrama& d = diagramas[diagrama_buscar(diagrama.toUtf8().constData())];
    // -1 stands for not found, and the check after the loop stops a row whose path is not in the
    // chart before the indexes are used.
    int entrada = -1, salida = -1;
    for (int t = 0; t < d.num_transiciones; ++t) {
        const diagrama_transicion& tr = d.transiciones[t];
        if (d.etapas[tr.origen].numero == antes && d.etapas[tr.destino].numero == etapa)
            entrada = t;
        if (d.etapas[tr.origen].numero == etapa && d.etapas[tr.destino].numero == despues)
            salida = t;
    }
    QVERIFY(entrada >= 0 && salida >= 0);
    QCOMPARE(plcopen_ciclo_extra(d, entrada, salida), extra);
}

void TstPlcopen::cicloExtraAccion_data()
{
    // accion is the value stage 1 stores, or -1 for a stage that stores nothing. The enumerators
    // are cast to int to match the column type.
    QTest::addColumn<int>("entrada");
    QTest::addColumn<int>("accion");
    QTest::addColumn<int>("salida");
    QTest::addColumn<bool>("extra");
    // What the stage stores decides, whatever the way in saw.
    QTest::newRow("stored ON, wants ON") << int(M1_OFF) << int(M1_ON) << int(M1_ON) << true;
    QTest::newRow("stored OFF, wants ON") << int(M1_ON) << int(M1_OFF) << int(M1_ON) << false;
    // Nothing stored: the way in's value stays.
    QTest::newRow("kept ON, wants ON") << int(M1_ON) << -1 << int(M1_ON) << true;
    QTest::newRow("kept OFF, wants ON") << int(M1_OFF) << -1 << int(M1_ON) << false;
}

// A two-stage chart of its own: 0 -> 1 on motor1 = entrada, stage 1 stores
// accion into motor1 (or nothing), 1 -> 0 on motor1 = salida.
void TstPlcopen::cicloExtraAccion()
{
    QFETCH(int, entrada);
    QFETCH(int, accion);
    QFETCH(int, salida);
    QFETCH(bool, extra);
    // The braces zero the whole struct, so whatever is not set below, such as the number of
    // actions, starts at 0.
    diagrama d{};
    d.nombre = "PRUEBA";
    d.registro = CELDA_etapa_M1;
    d.num_etapas = 2;
    d.etapas[0].numero = 0;
    d.etapas[0].inicial = true;
    d.etapas[1].numero = 1;
    if (accion >= 0) {
        d.etapas[1].num_acciones = 1;
        // A single store into the same cell both conditions test, so it overrides what the way in
        // saw. Entering on ON and storing OFF leaves a way out that wants ON unmet.
        d.etapas[1].acciones[0] = {ACCION_ALMACENAR, CELDA_motor1, accion, 0};
    }
    d.num_transiciones = 2;
    d.transiciones[0] = {0, 1, 1, {{LITERAL_CELDA, CELDA_motor1, OP_IGUAL, entrada, 0}}, false};
    d.transiciones[1] = {1, 0, 1, {{LITERAL_CELDA, CELDA_motor1, OP_IGUAL, salida, 0}}, false};
    // 0 and 1 are positions in d.transiciones: the way in and the way out.
    QCOMPARE(plcopen_ciclo_extra(d, 0, 1), extra);
}

void TstPlcopen::fechaCreacion_data()
{
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<qint64>("segundos");
    QTest::newRow("epoch") << QByteArray("0") << true << qint64(0);
    QTest::newRow("2023") << QByteArray("1700000000") << true << qint64(1700000000);
    // The last second of the year 9999, still a four-digit year. The next row is one second later
    // and must be refused.
    QTest::newRow("year 9999") << QByteArray("253402300799") << true << qint64(253402300799);
    QTest::newRow("year 10000") << QByteArray("253402300800") << false << qint64(0);
    QTest::newRow("empty") << QByteArray("") << false << qint64(0);
    QTest::newRow("letters") << QByteArray("12a") << false << qint64(0);
    // A general number parser would take a sign or skip leading blanks; this row and the next
    // expect both to be refused.
    QTest::newRow("negative") << QByteArray("-5") << false << qint64(0);
    QTest::newRow("space") << QByteArray(" 5") << false << qint64(0);
    QTest::newRow("fraction") << QByteArray("5.5") << false << qint64(0);
    // Too large for 64 bits, so it must be refused and not wrapped or clamped into a valid date.
    QTest::newRow("huge") << QByteArray("99999999999999999999999") << false << qint64(0);
}

void TstPlcopen::fechaCreacion()
{
    QFETCH(QByteArray, valor);
    QFETCH(bool, valido);
    QFETCH(qint64, segundos);
    qputenv("SOURCE_DATE_EPOCH", valor);
    // A marker value: a refused date must leave the caller's variable as it was.
    std::time_t fecha = 12345;
    std::string error;
    const bool ok = plcopen_fecha_creacion(&fecha, &error);
    // Unset before the comparisons, because a failing one returns at once and would leave the
    // variable set for the tests that follow.
    qunsetenv("SOURCE_DATE_EPOCH");
    QCOMPARE(ok, valido);
    if (valido) {
        QCOMPARE(qint64(fecha), segundos);
    } else {
        QCOMPARE(qint64(fecha), qint64(12345));
        QVERIFY(QString::fromStdString(error).contains("SOURCE_DATE_EPOCH"));
        QVERIFY(QString::fromStdString(error).endsWith('.'));
    }
}

void TstPlcopen::mismaFechaMismosBytes()
{
    // Two separate exports, so any state carried over from one to the next, or a clock read in
    // between, would show as a difference.
    QCOMPARE(exportar(1700000000), exportar(1700000000));
    QVERIFY(exportar(1700000000).contains("creationDateTime=\"2023-11-14T22:13:20Z\""));
    QVERIFY(exportar(0).contains("creationDateTime=\"1970-01-01T00:00:00Z\""));
}

void TstPlcopen::fichero()
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath("maquina.xml");
    QFile previo(ruta);
    QVERIFY(previo.open(QIODevice::WriteOnly));
    // Fills the target beforehand, so the export has to replace an existing file. Any x left
    // behind the new content would make the comparison below fail.
    previo.write(QByteArray(400000, 'x'));
    previo.close();

    std::string error;
    QVERIFY(plcopen_escribir_fichero(ruta.toStdString(), 1700000000, &error));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), exportar(1700000000));
    // Hidden entries are listed too, so a temporary file left beside the target would be noticed.
    QCOMPARE(QDir(carpeta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"maquina.xml"});
}

void TstPlcopen::ficheroFallido_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("motivo");
    // The paths are relative to a fresh folder that holds an empty folder "carpeta" and an empty
    // file "fichero". The first three reasons are the system's own error texts; the last two
    // concern names refused for their form.
    QTest::newRow("no folder") << "no-such-folder/maquina.xml" << "No such file or directory";
    QTest::newRow("under a file") << "fichero/maquina.xml" << "Not a directory";
    QTest::newRow("a folder") << "carpeta" << "Is a directory";
    QTest::newRow("folder name") << "carpeta/" << "it names a folder";
    QTest::newRow("empty") << "" << "no file name given";
}

// The path is left as it was and nothing is left beside it.
void TstPlcopen::ficheroFallido()
{
    QFETCH(QString, ruta);
    QFETCH(QString, motivo);
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir("carpeta"));
    QFile f(base.filePath("fichero"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The state to compare with after the failed write, taken once the folder and the file exist.
    const QStringList antes =
        QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The empty name has to stay empty: joined to the base it would become the path of the folder
    // itself. A name ending in a slash must still end in one after the join, as that is what the
    // row tests.
    const std::string completa = ruta.isEmpty() ? std::string() : base.filePath(ruta).toStdString() +
                                                                       (ruta.endsWith('/') ? "/" : "");
    std::string error;
    QVERIFY(!plcopen_escribir_fichero(completa, 1700000000, &error));
    const QString texto = QString::fromStdString(error);
    // The message has to be one full sentence that contains the reason; the check after it keeps
    // it on one line.
    QVERIFY2(texto.startsWith("cannot write ") && texto.contains(motivo) && texto.endsWith('.'),
             qPrintable(texto));
    QVERIFY(texto.count('\n') == 0);
    QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), antes);
    // The listing above does not look inside "carpeta", where a write to "carpeta/" could have
    // left something.
    QVERIFY(QDir(base.filePath("carpeta")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Supplies main() and runs the slots. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TstPlcopen)
#include "tst_plcopen.moc"
