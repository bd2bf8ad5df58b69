// Scenario files: the parser's every message, the statements' texts, and the
// engine's rules (timing within a scan, at / during / within, grades, why,
// the buttons' rules), as tables of small scenarios.

#include <QtTest>

#include <sstream>

#include "datos.h"
#include "diagramas.h"
#include "escaneo.h"
#include "escenario.h"
#include "grafcet.h"
#include "regulacion.h"
#include "traza.h"

namespace
{

// What correr() brings back from one scenario. When the text does not read, errores holds the
// messages and the other members keep these defaults, so an empty salida and two zero counts mean
// that nothing ran, not that a run was silent.
struct Corrida {
    bool leido = false;
    QStringList errores;
    QString salida;
    int aprobadas = 0;
    int fallidas = 0;
};

// Reads the text under the name f.esc, which is why the expected messages begin with it, and runs
// the program unless reading failed. The engine returns the failures and hands back the passes
// through a pointer. With `explicar` the output also carries the statements, firings and alarm
// changes as they happen.
Corrida correr(const QString& texto, bool explicar = false)
{
    Corrida c;
    std::istringstream entrada(texto.toStdString());
    escenario_programa p;
    std::vector<std::string> errores;
    c.leido = escenario_analizar("f.esc", entrada, p, errores);
    for (const std::string& e : errores)
        c.errores << QString::fromStdString(e);
    // A program that did not read must not reach the engine: the callers take the empty output as
    // proof that no scan ran.
    if (!c.leido)
        return c;
    std::ostringstream salida;
    // The empty braces are the list of trace writers: no samples are recorded here.
    // sorteo_propio_repetible() passes one.
    c.fallidas = escenario_ejecutar(p, salida, explicar, {}, &c.aprobadas);
    c.salida = QString::fromStdString(salida.str());
    return c;
}

// For tests that look at the program itself or drive an engine by hand. A bad text is logged
// rather than failed, since QVERIFY returns from a void function and this one has a value to
// return; the callers' comparisons then decide.
escenario_programa analizar(const QString& texto)
{
    std::istringstream entrada(texto.toStdString());
    escenario_programa p;
    std::vector<std::string> errores;
    if (!escenario_analizar("f.esc", entrada, p, errores))
        qWarning() << "bad scenario:" << QString::fromStdString(errores.front());
    return p;
}

// A file's bytes read as they are, with no text conversion: whether it read,
// its statements, and each error with its line end.
struct Lectura {
    bool leido = false;
    std::size_t sentencias = 0;
    QByteArrayList errores;
};

// The bytes go from QByteArray to std::string by length, so a NUL in the middle of a line reaches
// the parser instead of cutting the file short. Going through QString, as correr() does, would
// replace bytes that are not UTF-8.
Lectura leer_bytes(const QByteArray& fichero)
{
    std::istringstream entrada(fichero.toStdString());
    escenario_programa p;
    std::vector<std::string> lista;
    Lectura l;
    l.leido = escenario_analizar("f.esc", entrada, p, lista);
    l.sentencias = p.sentencias.size();
    // The line end added here lets bytes_del_fichero() compare one joined block of bytes;
    // lineas_largas() chops it off again.
    for (const std::string& e : lista)
        l.errores << QByteArray::fromStdString(e) + '\n';
    return l;
}

// The line in motion from scan 10 on: Start, PARO released, MARCHA.
const char* const kEnMarcha = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n";

QString en_marcha(const QString& resto) { return QString(kEnMarcha) + resto; }

// Every call the engine makes on its machine, in order.
struct MaquinaApuntada final : escenario_maquina {
    QStringList llamadas;
    // The answer given to start, stop and button presses. With false the engine sees a machine
    // that refuses them, as maquina_que_rehusa() needs. Input lines and grades return nothing, so
    // they cannot be refused.
    bool acepta = true;
    bool arrancar() override { llamadas << "arrancar"; return acepta; }
    bool parar() override { llamadas << "parar"; return acepta; }
    // The button is written as its enum number, so the expected lists say "pulsar 0" for marcha, 1
    // for paro and 2 for modo.
    bool pulsar(escenario_boton b) override { llamadas << QString("pulsar %1").arg(b); return acepta; }
    void fijar_entrada(int celda, bool on) override
    {
        llamadas << QString("entrada %1 %2").arg(datos_celdas[celda].nombre).arg(on ? "ON" : "OFF");
    }
    // The grade comes as the number stored in calidad, such as 2 for TERCERA, and -1 gives the
    // draw back to the program.
    void imponer_calidad(int c) override { llamadas << QString("calidad %1").arg(c); }
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot named like another plus _data fills
// that one's table, and the other then runs once a row, fetching its columns by name with QFETCH.
// A column and its QFETCH must therefore agree in both name and type. The signal and state cells
// are global, shared by all the slots, so a test that reads them directly first sets what it
// relies on.
class TestEscenario : public QObject
{
    Q_OBJECT

private slots:
    void errores_data();
    void errores();
    void varios_errores_en_orden();
    void bytes_del_fichero_data();
    void bytes_del_fichero();
    void lineas_largas_data();
    void lineas_largas();
    void nada_corre_con_un_error();
    void textos_de_sentencias_data();
    void textos_de_sentencias();
    void fin_por_defecto_data();
    void fin_por_defecto();
    void reglas_data();
    void reglas();
    void salida_de_fallos_data();
    void salida_de_fallos();
    void por_que_data();
    void por_que();
    void explicacion_en_orden();
    void alarmas_en_una_corrida_data();
    void alarmas_en_una_corrida();
    void grado_impuesto_data();
    void grado_impuesto();
    void sorteo_propio_repetible();
    void motor_usa_la_maquina();
    void maquina_que_rehusa();
    void botones_como_el_panel_data();
    void botones_como_el_panel();
};

// One bad scenario a row, with the whole message expected. The texts are compared exactly, so
// rewording a message or adding a word to one of its lists of choices means changing the rows here
// too.
void TestEscenario::errores_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown statement") << "go 1 start"
        << "f.esc:1: unknown statement 'go' (at, during, within or end)";
    QTest::newRow("missing time") << "at" << "f.esc:1: at: missing time";
    QTest::newRow("missing action") << "at 1"
        << "f.esc:1: at 1.0: missing action (start, stop, press, set, grade, ack, expect or why)";
    QTest::newRow("unknown action") << "at 1 jump"
        << "f.esc:1: unknown action 'jump' (start, stop, press, set, grade, ack, expect or why)";
    // This row and the next three fix the form of a time: digits, and if there is a point, digits
    // on both sides of it, with no unit. "1." and ".5" are refused even though C's own number
    // parsing would take them.
    QTest::newRow("not a time") << "at abc start" << "f.esc:1: 'abc' is not a time in seconds (such as 3 or 2.5)";
    QTest::newRow("trailing point") << "at 1. start" << "f.esc:1: '1.' is not a time in seconds (such as 3 or 2.5)";
    QTest::newRow("leading point") << "at .5 start" << "f.esc:1: '.5' is not a time in seconds (such as 3 or 2.5)";
    QTest::newRow("unit") << "at 1s start" << "f.esc:1: '1s' is not a time in seconds (such as 3 or 2.5)";
    // A minus sign gets a message of its own instead of "not a time", also when the whole part is
    // zero, as in -0.5 below.
    QTest::newRow("negative") << "at -1 start" << "f.esc:1: negative time '-1'";
    QTest::newRow("negative tenth") << "at -0.5 start" << "f.esc:1: negative time '-0.5'";
    // Scans are 0.1 s apart, so 1.05 falls between scan 10 and scan 11. The next row's 1.50 does
    // name scan 15, but is refused for its second decimal, with a different message.
    QTest::newRow("not a tenth") << "at 1.05 start" << "f.esc:1: time '1.05' is not a multiple of 0.1 s";
    QTest::newRow("two decimals") << "at 1.50 start" << "f.esc:1: time '1.50' has more than one decimal";
    // One second past the limit, the smallest whole number that must fail. At ten scans a second
    // the limit itself is scan 10000000.
    QTest::newRow("too long") << "at 1000001 start"
        << "f.esc:1: time '1000001' is beyond the longest run, 1000000 s";
    // More digits than a 64-bit integer can hold: the parser has to report it as too long a run,
    // not let the value wrap round into the valid range.
    QTest::newRow("huge") << "at 99999999999999999999999 start"
        << "f.esc:1: time '99999999999999999999999' is beyond the longest run, 1000000 s";
    QTest::newRow("missing button") << "at 1 press" << "f.esc:1: press: missing button (marcha, paro or modo)";
    QTest::newRow("unknown button") << "at 1 press MARCHA"
        << "f.esc:1: unknown button 'MARCHA' (marcha, paro or modo)";
    QTest::newRow("missing signal") << "at 1 set" << "f.esc:1: set: missing signal";
    QTest::newRow("unknown signal") << "at 1 set fc8 ON" << "f.esc:1: unknown signal 'fc8'";
    // motor1, marcha and cnt1 are known cells, so the message differs from the one for fc8: the
    // name exists, but set plays just the input lines. The counts, such as num_PRIMERA below, are
    // unknown to set although expect reads them.
    QTest::newRow("set an output") << "at 1 set motor1 ON"
        << "f.esc:1: motor1 is not an input line: set plays sensor_calidad, fc1 ... fc7, fc11 ... fc17 and fc21 ... fc26";
    QTest::newRow("set a command") << "at 1 set marcha ON"
        << "f.esc:1: marcha is not an input line: set plays sensor_calidad, fc1 ... fc7, fc11 ... fc17 and fc21 ... fc26";
    QTest::newRow("set a counter") << "at 1 set cnt1 3"
        << "f.esc:1: cnt1 is not an input line: set plays sensor_calidad, fc1 ... fc7, fc11 ... fc17 and fc21 ... fc26";
    QTest::newRow("missing set value") << "at 1 set fc3" << "f.esc:1: set fc3: missing value (ON or OFF)";
    // A signal's value is given by name, never by number, so 1 is refused. The names with a prefix
    // belong to one signal: FC1_ON is no value for fc3, though ON is.
    QTest::newRow("unknown set value") << "at 1 set fc3 1"
        << "f.esc:1: unknown value '1' for fc3 (FC3_ON, FC3_OFF, ON or OFF)";
    QTest::newRow("another signal's value") << "at 1 set fc3 FC1_ON"
        << "f.esc:1: unknown value 'FC1_ON' for fc3 (FC3_ON, FC3_OFF, ON or OFF)";
    QTest::newRow("missing grade") << "at 1 grade"
        << "f.esc:1: grade: missing grade (PRIMERA, SEGUNDA, TERCERA, DESCARTE or random)";
    QTest::newRow("unknown grade") << "at 1 grade CUARTA"
        << "f.esc:1: unknown grade 'CUARTA' (PRIMERA, SEGUNDA, TERCERA, DESCARTE or random)";
    QTest::newRow("missing cell") << "at 1 expect" << "f.esc:1: expect: missing cell";
    QTest::newRow("unknown cell") << "at 1 expect motor3 = ON" << "f.esc:1: unknown cell 'motor3'";
    // Names are matched with their case: the cell is num_PRIMERA, as other rows use it.
    QTest::newRow("count's name as written") << "at 1 expect num_primera = 1"
        << "f.esc:1: unknown cell 'num_primera'";
    QTest::newRow("count not a number") << "at 1 expect num_TOTAL = ON"
        << "f.esc:1: value 'ON' for num_TOTAL is not an integer";
    QTest::newRow("count not played") << "at 1 set num_PRIMERA ON"
        << "f.esc:1: unknown signal 'num_PRIMERA'";
    QTest::newRow("missing comparison") << "at 1 expect cnt1"
        << "f.esc:1: expect cnt1: missing comparison (=, !=, <, <=, > or >=)";
    // Equality is a single =, and inequality is !=. The C and structured text spellings are
    // refused with the full list rather than taken as synonyms.
    QTest::newRow("unknown comparison") << "at 1 expect cnt1 == 3"
        << "f.esc:1: unknown comparison '==' (=, !=, <, <=, > or >=)";
    QTest::newRow("structured text comparison") << "at 1 expect cnt1 <> 3"
        << "f.esc:1: unknown comparison '<>' (=, !=, <, <=, > or >=)";
    QTest::newRow("missing value") << "at 1 expect cnt1 >=" << "f.esc:1: expect cnt1 >=: missing value";
    QTest::newRow("signal value") << "at 1 expect motor1 = M2_ON"
        << "f.esc:1: unknown value 'M2_ON' for motor1 (M1_ON, M1_OFF, ON or OFF)";
    QTest::newRow("signal as a number") << "at 1 expect motor1 = 0"
        << "f.esc:1: unknown value '0' for motor1 (M1_ON, M1_OFF, ON or OFF)";
    // The grade statement and the calidad cell use different words: `grade PRIMERA` is right, but
    // the cell's value is CALIDAD_1. DESCARTE is the one word common to both. Unlike a signal,
    // calidad also takes an integer.
    QTest::newRow("calidad value") << "at 1 expect calidad = PRIMERA"
        << "f.esc:1: unknown value 'PRIMERA' for calidad (CALIDAD_1, CALIDAD_2, CALIDAD_3, DESCARTE or an integer)";
    QTest::newRow("counter value") << "at 1 expect cnt1 = FULL"
        << "f.esc:1: value 'FULL' for cnt1 is not an integer";
    // All digits, but beyond a 32-bit int (the largest is 2147483647), so it must be refused
    // instead of being cut to some other number and compared.
    QTest::newRow("integer too large") << "at 1 expect cnt1 = 99999999999"
        << "f.esc:1: value '99999999999' for cnt1 is not an integer";
    QTest::newRow("missing chart") << "at 1 why"
        << "f.esc:1: why: missing chart (M1, APL1 ... APL6, DESCARTE or M2)";
    QTest::newRow("unknown chart") << "at 1 why APL7"
        << "f.esc:1: unknown chart 'APL7' (M1, APL1 ... APL6, DESCARTE or M2)";
    QTest::newRow("trailing word") << "at 1 start now" << "f.esc:1: unexpected 'now' after the statement";
    QTest::newRow("trailing word after expect") << "at 1 expect cnt1 = 3 4"
        << "f.esc:1: unexpected '4' after the statement";
    QTest::newRow("during missing times") << "during" << "f.esc:1: during: missing time";
    QTest::newRow("during missing end") << "during 1" << "f.esc:1: during 1.0: missing time";
    // An interval may not run backwards, and the message gives both ends normalised to one
    // decimal. The within row below fails by a single tenth. Equal ends are allowed: a text row
    // further down reads `within 0 0`.
    QTest::newRow("during out of order") << "during 3 2 expect cnt1 = 0"
        << "f.esc:1: during: the interval ends at 2.0 s, before it begins at 3.0 s";
    QTest::newRow("within out of order") << "within 2.5 2.4 expect cnt1 = 0"
        << "f.esc:1: within: the interval ends at 2.4 s, before it begins at 2.5 s";
    QTest::newRow("during bad end time") << "during 1 2.25 expect cnt1 = 0"
        << "f.esc:1: time '2.25' is not a multiple of 0.1 s";
    QTest::newRow("during missing expect") << "during 1 2" << "f.esc:1: during 1.0 2.0: missing 'expect'";
    QTest::newRow("during other action") << "during 1 2 press marcha"
        << "f.esc:1: unknown action 'press' after during (expect)";
    QTest::newRow("within missing value") << "within 1 2 expect ext1 ="
        << "f.esc:1: expect ext1 =: missing value";
    QTest::newRow("end missing time") << "end" << "f.esc:1: end: missing time";
    QTest::newRow("end bad time") << "end 2.55" << "f.esc:1: time '2.55' is not a multiple of 0.1 s";
    QTest::newRow("end trailing word") << "end 5 s" << "f.esc:1: unexpected 's' after the statement";
    // The second end is the error, and the message points back to the first, so both lines can be
    // found.
    QTest::newRow("second end") << "end 5\nend 6" << "f.esc:2: a second end (the first is at line 1)";
    QTest::newRow("after the end") << "end 5\nat 6 start"
        << "f.esc:2: time 6.0 s is after the end of the run, 5.0 s (line 1)";
    // Here the end comes after the statement it cuts off, so the times can be checked only when
    // the whole file has been read. What is checked is the interval's end: 1 s lies inside the
    // run, 6 s does not.
    QTest::newRow("during past the end") << "during 1 6 expect cnt1 = 0\nend 5"
        << "f.esc:1: time 6.0 s is after the end of the run, 5.0 s (line 2)";
    // The unprintable byte 0x01 comes back as the four characters \x01, so the message stays one
    // readable line. In the input literal the escape stops at the r, which is not a hexadecimal
    // digit.
    QTest::newRow("control character") << QString("at 1 st\x01rt")
        << "f.esc:1: unknown action 'st\\x01rt' (start, stop, press, set, grade, ack, expect or why)";
    QTest::newRow("case matters") << "AT 1 start" << "f.esc:1: unknown statement 'AT' (at, during, within or end)";
    // An alarm is named by its chart and one of its supervised stages. This row has a real chart
    // with a stage not supervised; the next has no such chart.
    QTest::newRow("unknown alarm") << "at 1 expect alarm APL3.E32 active"
        << "f.esc:1: unknown alarm 'APL3.E32' (CHART.En of a supervised stage such as APL3.E33, DESCARTES, "
           "TARJETA or DIARIO)";
    QTest::newRow("alarm of no chart") << "within 1 2 expect alarm APL7.E73 unacked"
        << "f.esc:1: unknown alarm 'APL7.E73' (CHART.En of a supervised stage such as APL3.E33, DESCARTES, "
           "TARJETA or DIARIO)";
    QTest::newRow("ack unknown alarm") << "at 1 ack apl3.e33"
        << "f.esc:1: unknown alarm 'apl3.e33' (CHART.En of a supervised stage such as APL3.E33, DESCARTES, "
           "TARJETA or DIARIO)";
    QTest::newRow("ack nothing") << "at 1 ack"
        << "f.esc:1: ack: missing alarm or all (CHART.En of a supervised stage such as APL3.E33, DESCARTES, "
           "TARJETA or DIARIO)";
    QTest::newRow("alarm missing") << "at 1 expect alarm"
        << "f.esc:1: expect alarm: missing alarm (CHART.En of a supervised stage such as APL3.E33, DESCARTES, "
           "TARJETA or DIARIO)";
    QTest::newRow("alarm state missing") << "at 1 expect alarm M1.E2"
        << "f.esc:1: expect alarm M1.E2: missing state (active, inactive, unacked, acked or shelved)";
    // The state follows the alarm's name directly, with no comparison sign, so the = is itself
    // read as an unknown state. The interval is good: during takes alarms as `at` does.
    QTest::newRow("alarm state unknown") << "during 1 2 expect alarm M1.E2 = ON"
        << "f.esc:1: unknown alarm state '=' (active, inactive, unacked, acked or shelved)";
    QTest::newRow("ack trailing word") << "at 1 ack all now" << "f.esc:1: unexpected 'now' after the statement";
}

// The list is compared as a whole, so a second message for the same mistake fails the row as
// surely as a wrong one.
void TestEscenario::errores()
{
    QFETCH(QString, linea);
    QFETCH(QString, error);
    const Corrida c = correr(linea);
    QVERIFY(!c.leido);
    const QStringList esperado = {error};
    QCOMPARE(c.errores, esperado);
    QVERIFY(c.salida.isEmpty());
}

void TestEscenario::varios_errores_en_orden()
{
    const Corrida c = correr("at 1 start\n"
                             "at x stop\n"
                             "during 1 6 expect cnt9 = 0\n"
                             "at 2 press marcha   # fine\n"
                             "end 5\n"
                             "at 7 set fc1 ON\r\n"
                             "at 3 grade CUARTA\n");
    QVERIFY(!c.leido);
    QCOMPARE(c.errores, QStringList({
        "f.esc:2: 'x' is not a time in seconds (such as 3 or 2.5)",
        "f.esc:3: unknown cell 'cnt9'",
        "f.esc:6: time 7.0 s is after the end of the run, 5.0 s (line 5)",
        "f.esc:7: unknown grade 'CUARTA' (PRIMERA, SEGUNDA, TERCERA, DESCARTE or random)",
    }));
}

// Each row a file's bytes, read as they are (no text conversion), and its
// errors; none for a file that reads.
void TestEscenario::bytes_del_fichero_data()
{
    QTest::addColumn<QByteArray>("fichero");
    QTest::addColumn<QByteArray>("errores");

    // The length is passed because QByteArray made from a bare pointer stops at the first NUL, and
    // many of these rows have one inside.
    const auto bytes = [](const char* b, std::size_t n) { return QByteArray(b, static_cast<int>(n)); };
// A macro, not a function, so that sizeof sees the literal's array type and counts past any NUL in
// it. The 1 taken off is the terminator the compiler adds: "ab" has size 3 and gives 2 bytes.
#define BYTES(literal) bytes(literal, sizeof literal - 1)
    // If names were compared as C strings, this would be read as the valid fc1 and the rest lost
    // in silence. The rows down to the action check the same for cells, values, charts and
    // actions.
    QTest::newRow("NUL in a signal") << BYTES("at 1 set fc1\0junk ON\n") << BYTES("f.esc:1: unknown signal 'fc1\\x00junk'\n");
    QTest::newRow("NUL ending a signal") << BYTES("at 1 set fc1\0 ON\n") << BYTES("f.esc:1: unknown signal 'fc1\\x00'\n");
    QTest::newRow("NUL in a cell") << BYTES("at 1 expect cnt1\0x = 3\n") << BYTES("f.esc:1: unknown cell 'cnt1\\x00x'\n");
    QTest::newRow("NUL in a value") << BYTES("at 1 set fc3 FC3_ON\0\n")
        << BYTES("f.esc:1: unknown value 'FC3_ON\\x00' for fc3 (FC3_ON, FC3_OFF, ON or OFF)\n");
    QTest::newRow("NUL in a grade value") << BYTES("at 1 expect calidad = DESCARTE\0\n")
        << BYTES("f.esc:1: unknown value 'DESCARTE\\x00' for calidad (CALIDAD_1, CALIDAD_2, CALIDAD_3, DESCARTE or an integer)\n");
    QTest::newRow("NUL in a chart") << BYTES("at 1 why M1\0\n")
        << BYTES("f.esc:1: unknown chart 'M1\\x00' (M1, APL1 ... APL6, DESCARTE or M2)\n");
    QTest::newRow("NUL in an action") << BYTES("at 1 start\0\n")
        << BYTES("f.esc:1: unknown action 'start\\x00' (start, stop, press, set, grade, ack, expect or why)\n");
    // A NUL is not a blank: standing alone after the statement it counts as a word of its own. In
    // a comment, as in the next row, it is ignored with the rest.
    QTest::newRow("NUL after the statement") << BYTES("at 1 start \0\n") << BYTES("f.esc:1: unexpected '\\x00' after the statement\n");
    QTest::newRow("NUL in a comment") << BYTES("at 1 start # \0\n") << QByteArray();
    QTest::newRow("DEL") << BYTES("at 1 st\x7Frt\n")
        << BYTES("f.esc:1: unknown action 'st\\x7Frt' (start, stop, press, set, grade, ack, expect or why)\n");
    // On its own 0x85 is not UTF-8. The next row's C2 9B is well formed but encodes U+009B, a
    // control character, so it is escaped as well: being valid UTF-8 is not enough to be printed
    // as it is.
    QTest::newRow("C1 byte") << BYTES("at 1 set fc\x85 ON\n") << BYTES("f.esc:1: unknown signal 'fc\\x85'\n");
    QTest::newRow("C1 character in UTF-8") << BYTES("at 1 set fc\xC2\x9B ON\n")
        << BYTES("f.esc:1: unknown signal 'fc\\xC2\\x9B'\n");
    // Well-formed printable characters, here the euro sign and an accented e, go into the message
    // byte for byte, so names in a UTF-8 file stay readable.
    QTest::newRow("UTF-8 kept") << BYTES("at 1 set fc\xE2\x82\xAC\xC3\xA9 ON\n")
        << BYTES("f.esc:1: unknown signal 'fc\xE2\x82\xAC\xC3\xA9'\n");
    // U+00A0 is the first character after the control range U+0080 to U+009F, so it marks the edge
    // of what is escaped. It does not separate words either: it stays part of the name.
    QTest::newRow("no-break space kept") << BYTES("at 1 set fc\xC2\xA0 ON\n")
        << BYTES("f.esc:1: unknown signal 'fc\xC2\xA0'\n");
    // From here to the cut sequence, bytes that are not valid UTF-8 are escaped one by one: a lone
    // lead byte, a slash in two bytes instead of one, an encoded surrogate (U+D800) and a
    // three-byte character that lacks its last byte.
    QTest::newRow("Latin-1 byte") << BYTES("at 1 set fc\xE9 ON\n") << BYTES("f.esc:1: unknown signal 'fc\\xE9'\n");
    QTest::newRow("overlong slash") << BYTES("at 1 set fc\xC0\xAF ON\n") << BYTES("f.esc:1: unknown signal 'fc\\xC0\\xAF'\n");
    QTest::newRow("surrogate") << BYTES("at 1 set fc\xED\xA0\x80 ON\n")
        << BYTES("f.esc:1: unknown signal 'fc\\xED\\xA0\\x80'\n");
    QTest::newRow("cut sequence") << BYTES("at 1 set fc\xE2\x82 ON\n") << BYTES("f.esc:1: unknown signal 'fc\\xE2\\x82'\n");
    // A byte order mark at the start of the file is skipped. The literal is in two pieces because
    // the a of "at" is a hexadecimal digit and would otherwise be taken into the \xBF escape.
    QTest::newRow("byte order mark") << BYTES("\xEF\xBB\xBF" "at 1 start\n") << QByteArray();
    QTest::newRow("CR LF") << BYTES("at 1 start\r\nat 2 stop\r\n") << QByteArray();
    QTest::newRow("no end on the last line") << BYTES("at 1 start\nat 2 stop") << QByteArray();
    // A CR is dropped only as part of a line end. Alone it stays inside the word, so the two
    // statements form one line with one error, instead of the second being lost or given a wrong
    // number.
    QTest::newRow("lone CR inside") << BYTES("at 1 start\rat 2 stop\n")
        << BYTES("f.esc:1: unknown action 'start\\x0Dat' (start, stop, press, set, grade, ack, expect or why)\n");
#undef BYTES
}

void TestEscenario::bytes_del_fichero()
{
    QFETCH(QByteArray, fichero);
    QFETCH(QByteArray, errores);
    const Lectura l = leer_bytes(fichero);
    QCOMPARE(l.errores.join(), errores);
    // Reading succeeds exactly when there are no messages: neither a silent refusal nor a message
    // on an accepted file is allowed.
    QCOMPARE(l.leido, errores.isEmpty());
    // A refused file leaves no statements behind, not even the good ones, and an accepted row has
    // at least one. A new row holding just comments would break this check.
    QCOMPARE(l.sentencias == 0, !l.leido);
}

// A line's length is counted without its end; a longer line is one error at
// its own number, and the lines after it are read as usual.
void TestEscenario::lineas_largas_data()
{
    QTest::addColumn<QByteArray>("fichero");
    QTest::addColumn<QStringList>("errores");

    // Taken from the parser's header, so the rows follow the limit if it changes.
    const int limite = static_cast<int>(ESCENARIO_MAX_LINEA);
    // "at 1 start #" and a comment that brings the line to n bytes.
    const auto de = [](int n) { return "at 1 start #" + QByteArray(n - 12, 'x'); };
    const QString larga = QString("line longer than %1 bytes").arg(limite);
    QTest::newRow("at the limit") << de(limite) + "\n" << QStringList();
    // Neither byte of the CR LF counts: the line has two bytes more than the limit before the next
    // one starts, and still reads.
    QTest::newRow("at the limit, CR LF") << de(limite) + "\r\n" << QStringList();
    QTest::newRow("at the limit, last line") << de(limite) << QStringList();
    QTest::newRow("one byte over") << de(limite + 1) + "\n" << QStringList({"f.esc:1: " + larga});
    QTest::newRow("one byte over, CR LF") << de(limite + 1) + "\r\n" << QStringList({"f.esc:1: " + larga});
    QTest::newRow("one byte over, last line") << de(limite + 1) << QStringList({"f.esc:1: " + larga});
    // The CR stands where a line end could begin, but a y follows, so it is content and the line
    // is two bytes over. The reader must not decide on the CR before it sees the next byte.
    QTest::newRow("a CR before the limit's byte") << de(limite) + "\ry\n" << QStringList({"f.esc:1: " + larga});
    QTest::newRow("a megabyte of words") << "at 1 start\n" + QByteArray(1 << 20, 'w').replace("ww", "w ") + "\nat 2 jump\n"
        << QStringList({"f.esc:2: " + larga,
                        "f.esc:3: unknown action 'jump' (start, stop, press, set, grade, ack, expect or why)"});

    // The file is read in blocks of 64 KiB: comment lines up to `antes` bytes
    // before the end of the first block, then the lines under test, so that
    // the first runs from one block into the next; the errors by their line
    // after the comments (1 for the first).
    const auto tras = [](int antes, const QByteArray& lineas) {
        // For 5 bytes before the boundary the comments fill 65536 - 5 = 65531 bytes: 16 lines of
        // 4000 and one of 1531, each counted with its # and its line end. The 4000 must stay
        // within the line limit, or the comments would give errors of their own. The last piece
        // needs at least 2 bytes, for the # and the line end.
        QByteArray r;
        for (int falta = (1 << 16) - antes; falta > 0;) {
            const int n = std::min(falta, 4000);
            r += '#' + QByteArray(n - 2, 'x') + '\n';
            falta -= n;
        }
        return r + lineas;
    };
    const auto en = [&tras](int antes, int linea, const QString& texto) {
        const int comentarios = static_cast<int>(tras(antes, "").count('\n'));
        return QString("f.esc:%1: %2").arg(comentarios + linea).arg(texto);
    };
    const QString salto = "unknown action 'jump' (start, stop, press, set, grade, ack, expect or why)";
    QTest::newRow("a word across two blocks") << tras(5, "at 2 jump\n") << QStringList({en(5, 1, salto)});
    // "at 2 jump" and its CR are 10 bytes, so the CR is the last byte of the first block and the
    // LF the first of the second. They must still make one line end, with no \x0D in the message.
    QTest::newRow("CR LF across two blocks") << tras(10, "at 2 jump\r\nat 3 start\n") << QStringList({en(10, 1, salto)});
    // The same split for a line exactly at the limit: its bytes and the CR fill the first block.
    // The CR must not be counted as a byte too many, so the one error is that of the second line.
    QTest::newRow("at the limit across two blocks, CR LF") << tras(limite + 1, de(limite) + "\r\nat 2 jump\n")
        << QStringList({en(limite + 1, 2, salto)});
    QTest::newRow("one byte over across two blocks") << tras(100, de(limite + 1) + "\nat 2 jump\n")
        << QStringList({en(100, 1, larga), en(100, 2, salto)});
    // 100 bytes of the line lie in the first block, 65536 fill the second and 4364 run into a
    // third. A whole block without a line end must neither end the line nor repeat its error. The
    // last line has no line end at all.
    QTest::newRow("longer than a block") << tras(100, QByteArray(70000, 'w') + "\r\nat 2 jump")
        << QStringList({en(100, 1, larga), en(100, 2, salto)});
}

void TestEscenario::lineas_largas()
{
    QFETCH(QByteArray, fichero);
    QFETCH(QStringList, errores);
    const Lectura l = leer_bytes(fichero);
    QStringList vistos;
    for (const QByteArray& e : l.errores)
        vistos << QString::fromUtf8(e.chopped(1));
    QCOMPARE(vistos, errores);
    QCOMPARE(l.leido, errores.isEmpty());
}

// Line numbers past 2^31 - 1 (a file of billions of lines) stay right.
static_assert(sizeof(escenario_sentencia::linea) >= 8, "line numbers are 64-bit");

// A bad line anywhere and no scan runs: the store keeps what it had.
void TestEscenario::nada_corre_con_un_error()
{
    // Starts from a known state: fc5 is set ON, which the scenario would turn OFF, and one scan is
    // run so that the count of scans has a definite value to compare.
    escenario_arranque_en_frio();
    datos_almacenar_fc5(FC5_ON);
    escaneo_ejecutar();
    const long long scans = escaneo_total();
    // The bad line is the last of six, after a start, presses and a set that are all good. An
    // engine that ran statements as it read them would already have changed the store.
    const Corrida c = correr(en_marcha("at 2 set fc5 OFF\nat 3 expect fc5 = OFF\nat 4 bad"));
    QVERIFY(!c.leido);
    QCOMPARE(escaneo_total(), scans);
    QCOMPARE(datos_consultar_fc5(), FC5_ON);
    // The stage would be marked had the scenario's `at 0 start` been carried out.
    QCOMPARE(E0, int(ETP_NO_MARCADA));
}

// The texts are in normal form, not as typed: times have one decimal, blanks shrink to one and
// comments go. A set value becomes plain ON or OFF, while an expected one takes the cell's own
// name, so `motor1 = ON` turns into `motor1 = M1_ON` and `calidad != 3` into `calidad !=
// DESCARTE`.
void TestEscenario::textos_de_sentencias_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("texto");

    QTest::newRow("start") << "at 0 start" << "at 0.0 start";
    QTest::newRow("stop") << "at 12.5 stop" << "at 12.5 stop";
    QTest::newRow("press") << "at 1 press marcha" << "at 1.0 press marcha";
    QTest::newRow("press modo") << "at 1.0 press modo" << "at 1.0 press modo";
    QTest::newRow("set") << "at 3 set fc3 ON" << "at 3.0 set fc3 ON";
    QTest::newRow("set by name") << "at 3 set fc23 FC23_OFF" << "at 3.0 set fc23 OFF";
    QTest::newRow("grade") << "at 2 grade SEGUNDA" << "at 2.0 grade SEGUNDA";
    QTest::newRow("grade random") << "at 2 grade random" << "at 2.0 grade random";
    QTest::newRow("expect signal") << "at 2 expect motor1 = ON" << "at 2.0 expect motor1 = M1_ON";
    QTest::newRow("expect calidad") << "at 2 expect calidad != 3" << "at 2.0 expect calidad != DESCARTE";
    QTest::newRow("expect counter") << "at 2 expect cnt1 >= 3" << "at 2.0 expect cnt1 >= 3";
    QTest::newRow("expect register") << "at 2 expect etapa_M2 < -1" << "at 2.0 expect etapa_M2 < -1";
    QTest::newRow("expect count") << "at 2 expect num_PRIMERA >= 2" << "at 2.0 expect num_PRIMERA >= 2";
    QTest::newRow("within count") << "within 0 9 expect num_DESCARTE = 1"
        << "within 0.0 9.0 expect num_DESCARTE = 1";
    QTest::newRow("during") << "during 1 2.5 expect modo = MANU" << "during 1.0 2.5 expect modo = MANU";
    QTest::newRow("within") << "within 0 0 expect paro <= OFF" << "within 0.0 0.0 expect paro <= PARO_OFF";
    QTest::newRow("why") << "at 4 why DESCARTE" << "at 4.0 why DESCARTE";
    QTest::newRow("ack one") << "at 4 ack APL3.E33" << "at 4.0 ack APL3.E33";
    QTest::newRow("ack all") << "at 4 ack all" << "at 4.0 ack all";
    QTest::newRow("expect alarm") << "at 4 expect alarm M2.E101 active" << "at 4.0 expect alarm M2.E101 active";
    QTest::newRow("during alarm") << "during 1 2 expect alarm DESCARTES inactive"
        << "during 1.0 2.0 expect alarm DESCARTES inactive";
    QTest::newRow("within alarm") << "within 1 2 expect alarm M1.E2 shelved"
        << "within 1.0 2.0 expect alarm M1.E2 shelved";
    QTest::newRow("tabs and comment") << "\tat\t7\tpress   paro # why not" << "at 7.0 press paro";
}

// Each statement's text reads back as the same statement.
void TestEscenario::textos_de_sentencias()
{
    QFETCH(QString, linea);
    QFETCH(QString, texto);
    const escenario_programa p = analizar(linea);
    QCOMPARE(int(p.sentencias.size()), 1);
    const escenario_sentencia& s = p.sentencias[0];
    QCOMPARE(QString::fromStdString(escenario_texto(s)), texto);
    // The text is read again and written again. It must come out unchanged, and the two times must
    // agree in scans, so nothing is lost by the normal form.
    const escenario_programa otra = analizar(texto);
    QCOMPARE(int(otra.sentencias.size()), 1);
    QCOMPARE(QString::fromStdString(escenario_texto(otra.sentencias[0])), texto);
    QCOMPARE(otra.sentencias[0].desde, s.desde);
    QCOMPARE(otra.sentencias[0].hasta, s.hasta);
}

// The end is counted in scans of 0.1 s. Without an end statement it is the latest time in the file
// plus 1 s: `at 3` gives 30 + 10 = 40, and an interval counts by its end, so 7.5 gives 75 + 10 =
// 85. An empty file counts from 0 and gives 10. An end that is given is taken as it is, wherever
// it stands.
void TestEscenario::fin_por_defecto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<long long>("fin");

    QTest::newRow("empty file") << "" << 10LL;
    QTest::newRow("only comments") << "# nothing\n   \n" << 10LL;
    QTest::newRow("latest at") << "at 3 start\nat 1 stop" << 40LL;
    QTest::newRow("latest during") << "during 0 7.5 expect cnt1 = 0\nat 2 start" << 85LL;
    QTest::newRow("end given") << "at 3 start\nend 3" << 30LL;
    QTest::newRow("end before the statements") << "end 9.9\nat 3 start" << 99LL;
    QTest::newRow("end 0") << "end 0" << 0LL;
}

void TestEscenario::fin_por_defecto()
{
    QFETCH(QString, texto);
    QFETCH(long long, fin);
    QCOMPARE(analizar(texto).fin, fin);
}

void TestEscenario::reglas_data()
{
    // The two counts cover different things. An expect adds one pass or one failure, whatever the
    // length of its interval. Any other statement adds nothing when carried out, but one failure
    // when the machine refuses it, as with a press before start.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("aprobadas");
    QTest::addColumn<int>("fallidas");

    // Before the first Start no stage is marked: the scans change nothing.
    QTest::newRow("before start") << "at 0.5 press paro\nat 1 expect etapa_M1 = 0\n"
                                     "at 1 expect motor1 = OFF\nat 1 expect paro = ON" << 3 << 1;
    // A scan's statements apply before its evaluation, so its expectation
    // already sees their effect.
    QTest::newRow("same scan") << "at 0 start\nat 0 press paro\nat 0 press marcha\n"
                                  "at 0 expect etapa_M1 = 1\nat 0 expect motor1 = ON" << 2 << 0;
    // Both presses at 0.5 s are applied in turn before that scan is evaluated: the first sets
    // marcha, the second clears it, and M1 sees the final OFF and stays in E0.
    QTest::newRow("statements in file order") << "at 0 start\nat 0 press paro\nat 0.5 press marcha\n"
                                                 "at 0.5 press marcha\nat 0.5 expect marcha = OFF\n"
                                                 "at 0.5 expect etapa_M1 = 0" << 2 << 0;
    // MARCHA before PARO is released does nothing.
    QTest::newRow("marcha while paro") << "at 0 start\nat 1 press marcha\nat 1 expect marcha = OFF\n"
                                          "at 1 press paro\nat 1.1 expect etapa_M1 = 0" << 2 << 0;
    // The inspection follows the evaluation: M1 sees the sensor in the same
    // scan, the stations see the grade one scan later.
    QTest::newRow("inspection after evaluation")
        << en_marcha("at 2 grade TERCERA\nat 2 set sensor_calidad ON\nat 2 set fc5 ON\n"
                     "at 2 expect etapa_M1 = 2\nat 2 expect calidad = CALIDAD_3\n"
                     "at 2 expect etapa_APL5 = 0\nat 2 expect ext5 = OFF\nat 2.1 set sensor_calidad OFF\n"
                     "at 2.1 expect etapa_APL5 = 51\nat 2.1 expect ext5 = ON")
        << 6 << 0;
    // In the common prefix MARCHA comes at 1 s, so the motor is off up to scan 9 and on from scan
    // 10. The rows that follow move their intervals by one scan around that edge.
    QTest::newRow("during holds") << en_marcha("during 1 3 expect motor1 = ON\nduring 0 0.9 expect motor1 = OFF")
                                  << 2 << 0;
    // Scan 9 alone breaks it, so this shows that the first scan of the interval counts.
    QTest::newRow("during both ends included") << en_marcha("during 0.9 3 expect motor1 = ON") << 0 << 1;
    QTest::newRow("during to the run's end") << en_marcha("during 1 5 expect etapa_M1 = 1\nend 5") << 1 << 0;
    // An interval of one scan is enough. The next row holds for the first time in its last scan,
    // 10, and the one after ends a scan too soon, at 9, and fails.
    QTest::newRow("within first scan") << en_marcha("within 1 1 expect motor1 = ON") << 1 << 0;
    QTest::newRow("within last scan") << en_marcha("within 0 1 expect motor1 = ON") << 1 << 0;
    QTest::newRow("within never") << en_marcha("within 0 0.9 expect motor1 = ON") << 0 << 1;
    // The timed stage lasts until the clock's second moves on: ten scans
    // from a whole second.
    QTest::newRow("timed stage")
        << en_marcha("at 2 grade PRIMERA\nat 2 set sensor_calidad ON\nat 2.5 set sensor_calidad OFF\n"
                     "at 3 set fc1 ON\nat 3.5 set fc1 OFF\n"
                     "during 3 3.9 expect ext1 = ON\nat 4 expect ext1 = OFF\nat 4 expect etapa_APL1 = 10\n"
                     "at 4 expect cnt1 = 0")
        << 4 << 0;
    // etapa_M1 is 1 and fc21 is OFF, the lowest value a signal has. The two failures are therefore
    // `etapa_M1 > 1` and `fc21 < OFF`: a strict comparison must not hold for equal values.
    QTest::newRow("comparisons")
        << en_marcha("at 2 expect etapa_M1 != 0\nat 2 expect etapa_M1 < 2\nat 2 expect etapa_M1 <= 1\n"
                     "at 2 expect etapa_M1 > 0\nat 2 expect etapa_M1 >= 1\nat 2 expect etapa_M1 > 1\n"
                     "at 2 expect fc21 < OFF\nat 2 expect fc21 >= FC21_OFF")
        << 6 << 2;
    // The refused press is the failure, and the expectation passes because it changed nothing:
    // paro is still ON after the start.
    QTest::newRow("press before start") << "at 0 press paro\nat 1 start\nat 1 expect paro = ON" << 1 << 1;
    // Stop leaves the cells as they were: paro keeps the OFF it had, and the register etapa_M1 its
    // 1. The failure is the press made while stopped.
    QTest::newRow("press after stop") << en_marcha("at 2 stop\nat 3 press paro\nat 3 expect paro = OFF\n"
                                                   "at 3 expect etapa_M1 = 1")
                                      << 2 << 1;
    QTest::newRow("start twice") << "at 0 start\nat 0.5 press paro\nat 1 start\nat 1 expect paro = OFF" << 1 << 1;
    QTest::newRow("stop before start") << "at 0 stop\nat 1 expect etapa_M1 = 0" << 1 << 1;
    // Input lines can be played without any start, and while modo is AUTO; only the buttons depend
    // on the machine being started.
    QTest::newRow("set any mode") << "at 0 set fc7 ON\nat 0 expect fc7 = ON\nat 1 set fc7 OFF\n"
                                     "at 1 expect fc7 = FC7_OFF\nat 1 expect modo = AUTO" << 3 << 0;
    QTest::newRow("no statements") << "" << 0 << 0;
}

void TestEscenario::reglas()
{
    QFETCH(QString, texto);
    QFETCH(int, aprobadas);
    QFETCH(int, fallidas);
    const Corrida c = correr(texto);
    // On a scenario that does not read, the parser's messages are shown instead of a bare wrong
    // count.
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QCOMPARE(c.aprobadas, aprobadas);
    QCOMPARE(c.fallidas, fallidas);
    // Each failure writes exactly one line and a pass writes none. This holds for the rows here
    // since they have no why statement, which writes lines of its own.
    QCOMPARE(int(c.salida.count('\n')), fallidas);
}

void TestEscenario::salida_de_fallos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("salida");

    QTest::newRow("at") << en_marcha("at 1.5 expect motor1 = OFF")
        << "f.esc:4: expected motor1 = M1_OFF at 1.5 s (scan 15), saw M1_ON\n";
    QTest::newRow("at counter") << en_marcha("at 2 expect cnt1 > 3")
        << "f.esc:4: expected cnt1 > 3 at 2.0 s (scan 20), saw 0\n";
    QTest::newRow("at count") << en_marcha("at 2 expect num_TOTAL = 1")
        << "f.esc:4: expected num_TOTAL = 1 at 2.0 s (scan 20), saw 0\n";
    // The stage is 1 from scan 10 up to the end at scan 20, eleven broken scans, but just the
    // first is reported.
    QTest::newRow("during breaks once") << en_marcha("during 0 2 expect etapa_M1 = 0")
        << "f.esc:4: expected etapa_M1 = 0 during 0.0 s to 2.0 s, broke at 1.0 s (scan 10): saw 1\n";
    QTest::newRow("within never held") << en_marcha("within 1 2 expect calidad = DESCARTE")
        << "f.esc:4: expected calidad = DESCARTE within 1.0 s to 2.0 s (scans 10 to 20), never held; "
           "at the end saw CALIDAD_1\n";
    // M1 enters E2 at 2.0 s and the alarm comes after 5 s there, at 7.0 s. At scan 69 it is still
    // normal; the during row below breaks at scan 70.
    QTest::newRow("alarm at") << en_marcha("at 2 set sensor_calidad ON\nat 6.9 expect alarm M1.E2 active")
        << "f.esc:5: expected alarm M1.E2 active at 6.9 s (scan 69), saw normal\n";
    QTest::newRow("alarm during") << en_marcha("at 2 set sensor_calidad ON\nduring 6 8 expect alarm M1.E2 inactive")
        << "f.esc:5: expected alarm M1.E2 inactive during 6.0 s to 8.0 s, broke at 7.0 s (scan 70): "
           "saw active, unacked\n";
    QTest::newRow("alarm within") << en_marcha("at 2 set sensor_calidad ON\nwithin 7 8 expect alarm M1.E2 acked")
        << "f.esc:5: expected alarm M1.E2 acked within 7.0 s to 8.0 s (scans 70 to 80), never held; "
           "at the end saw active, unacked\n";
    QTest::newRow("press outside") << "at 0.3 press modo\nat 1 expect modo = AUTO"
        << "f.esc:1: press modo at 0.3 s (scan 3): the operator buttons work only between start and stop\n";
    QTest::newRow("start twice") << "at 0 start\nat 0.1 start"
        << "f.esc:2: start at 0.1 s (scan 1): the machine is already started\n";
    QTest::newRow("stop stopped") << "at 0 start\nat 1 stop\nat 2 stop"
        << "f.esc:3: stop at 2.0 s (scan 20): the machine is not started\n";
    QTest::newRow("in time order, then file order")
        << en_marcha("at 3 expect etapa_M1 = 7\nat 2 expect etapa_M1 = 5\nwithin 2 3 expect cnt2 = 1\n"
                     "at 3 expect cnt6 = 4")
        << "f.esc:5: expected etapa_M1 = 5 at 2.0 s (scan 20), saw 1\n"
           "f.esc:4: expected etapa_M1 = 7 at 3.0 s (scan 30), saw 1\n"
           "f.esc:6: expected cnt2 = 1 within 2.0 s to 3.0 s (scans 20 to 30), never held; at the end saw 0\n"
           "f.esc:7: expected cnt6 = 4 at 3.0 s (scan 30), saw 0\n";
}

void TestEscenario::salida_de_fallos()
{
    QFETCH(QString, texto);
    QFETCH(QString, salida);
    const Corrida c = correr(texto);
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QCOMPARE(c.salida, salida);
}

void TestEscenario::por_que_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("salida");

    // With no stage marked there are no transitions to explain, so the report is a single line.
    QTest::newRow("before start") << "at 0 why M1"
        << "f.esc:1: why M1 at 0.0 s (scan 0): no stage is marked\n";
    // Every transition leaving the marked stage is listed, with each of its conditions, its truth
    // and the cell's present value. E1 has two ways out, so two blocks are expected, in this
    // order.
    QTest::newRow("M1 waiting") << en_marcha("at 2 why M1")
        << "f.esc:4: why M1 at 2.0 s (scan 20): E1 marked\n"
           "  E1 -> E2: blocked\n"
           "    sensor_calidad = SENSOR_ON: false (sensor_calidad is SENSOR_OFF)\n"
           "    paro = PARO_OFF: true (paro is PARO_OFF)\n"
           "  E1 -> E0: blocked\n"
           "    paro = PARO_ON: false (paro is PARO_OFF)\n";
    QTest::newRow("station idle while M1 stopped") << "at 0 start\nat 1 why APL2"
        << "f.esc:2: why APL2 at 1.0 s (scan 10): E20 marked\n"
           "  not evaluated in this scan: etapa_M1 is 0, and the other charts run only while it is 1\n"
           "  E20 -> E21: blocked\n"
           "    fc2 = FC2_ON: false (fc2 is FC2_OFF)\n"
           "    calidad = CALIDAD_1: true (calidad is CALIDAD_1)\n"
           "    cnt1 = 10: false (cnt1 is 0)\n";
    // Station 2 does not take a first-quality tile while station 1 has room.
    QTest::newRow("why station 2 did not take it")
        << en_marcha("at 2 grade PRIMERA\nat 2 set sensor_calidad ON\nat 2.5 set sensor_calidad OFF\n"
                     "at 3 set fc2 ON\nat 3.1 why APL2")
        << "f.esc:8: why APL2 at 3.1 s (scan 31): E20 marked\n"
           "  E20 -> E21: blocked\n"
           "    fc2 = FC2_ON: true (fc2 is FC2_ON)\n"
           "    calidad = CALIDAD_1: true (calidad is CALIDAD_1)\n"
           "    cnt1 = 10: false (cnt1 is 0)\n";
    QTest::newRow("timed stage")
        << en_marcha("at 2 grade DESCARTE\nat 2 set sensor_calidad ON\nat 2.5 set sensor_calidad OFF\n"
                     "at 3 set fc7 ON\nat 3.5 why DESCARTE\nat 3.6 set fc7 OFF\nat 4.2 why DESCARTE")
        << "f.esc:8: why DESCARTE at 3.5 s (scan 35): E71 marked\n"
           "  E71 -> E70: blocked\n"
           "    E71.T >= T#1S: false (0 s on the clock since E71 was entered)\n"
           "f.esc:10: why DESCARTE at 4.2 s (scan 42): E70 marked\n"
           "  E70 -> E71: blocked\n"
           "    calidad = DESCARTE: true (calidad is DESCARTE)\n"
           "    fc7 = FC7_ON: false (fc7 is FC7_OFF)\n";
    // While the tile is at the inspection point M1 is in E2 and the stations
    // wait, whatever their conditions.
    QTest::newRow("holds while not evaluated")
        << en_marcha("at 2 grade DESCARTE\nat 2 set sensor_calidad ON\nat 2 set fc7 ON\nat 2 why DESCARTE")
        << "f.esc:7: why DESCARTE at 2.0 s (scan 20): E70 marked\n"
           "  not evaluated in this scan: etapa_M1 is 2, and the other charts run only while it is 1\n"
           "  E70 -> E71: holds\n"
           "    calidad = DESCARTE: true (calidad is DESCARTE)\n"
           "    fc7 = FC7_ON: true (fc7 is FC7_ON)\n";
    // A Start after a Stop marks the initial stage again; the register keeps
    // the last stage written until the chart next fires.
    QTest::newRow("restart") << en_marcha("at 2 stop\nat 3 start\nat 3 press paro\nat 3 why M1")
        << "f.esc:7: why M1 at 3.0 s (scan 30): E0 marked\n"
           "  E0 -> E1: blocked\n"
           "    marcha = MARCHA_ON: true (marcha is MARCHA_ON)\n"
           "    paro = PARO_OFF: false (paro is PARO_ON)\n";
    // The outfeed waits for six stations, so E100 has six ways out that differ in the station's
    // stage alone: 14 for APL1, 24 for APL2, up to 64 for APL6. `NOT parada` is no cell, so its
    // note says where the value comes from.
    QTest::newRow("outfeed") << en_marcha("at 2 why M2")
        << "f.esc:4: why M2 at 2.0 s (scan 20): E100 marked\n"
           "  E100 -> E101: blocked\n"
           "    etapa_APL1 = 14: false (etapa_APL1 is 0)\n"
           "    motor2 = M2_OFF: true (motor2 is M2_OFF)\n"
           "    NOT parada: true (no stop fired in the last evaluation)\n"
           "  E100 -> E102: blocked\n"
           "    etapa_APL2 = 24: false (etapa_APL2 is 0)\n"
           "    motor2 = M2_OFF: true (motor2 is M2_OFF)\n"
           "    NOT parada: true (no stop fired in the last evaluation)\n"
           "  E100 -> E103: blocked\n"
           "    etapa_APL3 = 34: false (etapa_APL3 is 0)\n"
           "    motor2 = M2_OFF: true (motor2 is M2_OFF)\n"
           "    NOT parada: true (no stop fired in the last evaluation)\n"
           "  E100 -> E104: blocked\n"
           "    etapa_APL4 = 44: false (etapa_APL4 is 0)\n"
           "    motor2 = M2_OFF: true (motor2 is M2_OFF)\n"
           "    NOT parada: true (no stop fired in the last evaluation)\n"
           "  E100 -> E105: blocked\n"
           "    etapa_APL5 = 54: false (etapa_APL5 is 0)\n"
           "    motor2 = M2_OFF: true (motor2 is M2_OFF)\n"
           "    NOT parada: true (no stop fired in the last evaluation)\n"
           "  E100 -> E106: blocked\n"
           "    etapa_APL6 = 64: false (etapa_APL6 is 0)\n"
           "    motor2 = M2_OFF: true (motor2 is M2_OFF)\n"
           "    NOT parada: true (no stop fired in the last evaluation)\n";
}

void TestEscenario::por_que()
{
    QFETCH(QString, texto);
    QFETCH(QString, salida);
    const Corrida c = correr(texto);
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QCOMPARE(c.salida, salida);
    // A why explains and judges nothing: even a report full of blocked transitions counts as no
    // failure.
    QCOMPARE(c.fallidas, 0);
}

// Every firing as it happens, in evaluation order: M1's pass-through E2 -> E0
// -> E1 within one scan, then the stations in scan order.
void TestEscenario::explicacion_en_orden()
{
    // The run ends in the same scan as the last firing, so no later line can follow it.
    const Corrida c = correr(en_marcha("at 2 grade PRIMERA\nat 2 set sensor_calidad ON\n"
                                       "at 2.5 set sensor_calidad OFF\nat 2.5 set fc1 ON\nend 2.5"),
                             true);
    QVERIFY(c.leido);
    // Within a scan the statements come first, then the firings they lead to. In scan 25 M1 goes
    // from E2 through E0 back to E1, and because it is in E1 again APL1 is evaluated in that same
    // scan and takes the tile, with the grade drawn at scan 20.
    QCOMPARE(c.salida,
             QString("0.0 s (scan 0): at 0.0 start (line 1)\n"
                     "0.5 s (scan 5): at 0.5 press paro (line 2)\n"
                     "1.0 s (scan 10): at 1.0 press marcha (line 3)\n"
                     "1.0 s (scan 10): M1 E0 -> E1: marcha = MARCHA_ON AND paro = PARO_OFF\n"
                     "2.0 s (scan 20): at 2.0 grade PRIMERA (line 4)\n"
                     "2.0 s (scan 20): at 2.0 set sensor_calidad ON (line 5)\n"
                     "2.0 s (scan 20): M1 E1 -> E2: sensor_calidad = SENSOR_ON AND paro = PARO_OFF\n"
                     "2.5 s (scan 25): at 2.5 set sensor_calidad OFF (line 6)\n"
                     "2.5 s (scan 25): at 2.5 set fc1 ON (line 7)\n"
                     "2.5 s (scan 25): M1 E2 -> E0: sensor_calidad = SENSOR_OFF\n"
                     "2.5 s (scan 25): M1 E0 -> E1: marcha = MARCHA_ON AND paro = PARO_OFF\n"
                     "2.5 s (scan 25): APL1 E10 -> E11: fc1 = FC1_ON AND calidad = CALIDAD_1 AND cnt1 <= 9\n"));
}

// A tile that never leaves the inspection sensor: M1.E2 raised 5 s after it
// was entered, acknowledged, returned; each statement on the alarm holds.
void TestEscenario::alarmas_en_una_corrida_data()
{
    QTest::addColumn<QString>("resto");
    QTest::addColumn<int>("aprobadas");
    // An acknowledgement works like any other statement: given at 7.5 s, it is already seen by the
    // expectation of that scan. Once acknowledged, the alarm simply goes inactive when the sensor
    // clears at 8 s.
    QTest::newRow("ack while active")
        << "at 6.9 expect alarm M1.E2 inactive\nat 7 expect alarm M1.E2 active\nat 7 expect alarm M1.E2 unacked\n"
           "at 7.5 ack M1.E2\nat 7.5 expect alarm M1.E2 acked\nat 8 set sensor_calidad OFF\n"
           "at 8 expect alarm M1.E2 inactive\nend 9"
        << 5;
    // Activity and acknowledgement are separate: after the sensor clears, the alarm is inactive
    // and still unacked, and both expectations at 8 s hold.
    QTest::newRow("ack all after return")
        << "at 8 set sensor_calidad OFF\nat 8 expect alarm M1.E2 unacked\nat 8 expect alarm M1.E2 inactive\n"
           "at 8.5 ack all\nduring 8.5 9 expect alarm M1.E2 inactive\nend 9"
        << 3;
    QTest::newRow("within") << "within 2 8 expect alarm M1.E2 active\nduring 2 6.9 expect alarm M1.E2 inactive\nend 8"
                            << 2;
}

void TestEscenario::alarmas_en_una_corrida()
{
    QFETCH(QString, resto);
    QFETCH(int, aprobadas);
    const Corrida c = correr(en_marcha("at 2 set sensor_calidad ON\n" + resto));
    QVERIFY2(c.leido, qPrintable(c.errores.join('\n')));
    QCOMPARE(c.fallidas, 0);
    QCOMPARE(c.aprobadas, aprobadas);
    // The same scenario again with explanations on, which must not change what happens; here the
    // lines written for the alarm's changes are checked.
    const Corrida e = correr(en_marcha("at 2 set sensor_calidad ON\n" + resto), true);
    QVERIFY(e.salida.contains("7.0 s (scan 70): alarm M1.E2 normal -> active, unacked: "
                              "M1 has been in E2 for 5.0 s, waiting for sensor_calidad = SENSOR_OFF (now SENSOR_ON)\n"));
    // Just the row that clears the sensor before acknowledging passes through "returned, unacked";
    // in the others this line would be missing.
    if (resto.contains("ack all"))
        QVERIFY(e.salida.contains("8.0 s (scan 80): alarm M1.E2 active, unacked -> returned, unacked: "));
    // Changes made by an acknowledgement name the scenario as their source, unlike those caused by
    // the process. The two state names are left open because the rows acknowledge from different
    // states.
    if (resto.contains("ack"))
        QVERIFY2(e.salida.contains(QRegularExpression(": alarm M1.E2 [a-z, ]+ -> [a-z, ]+ by scenario: ")),
                 qPrintable(e.salida));
}

void TestEscenario::grado_impuesto_data()
{
    QTest::addColumn<QString>("grado");
    QTest::addColumn<QString>("calidad");

    QTest::newRow("PRIMERA") << "PRIMERA" << "CALIDAD_1";
    QTest::newRow("SEGUNDA") << "SEGUNDA" << "CALIDAD_2";
    QTest::newRow("TERCERA") << "TERCERA" << "CALIDAD_3";
    QTest::newRow("DESCARTE") << "DESCARTE" << "DESCARTE";
}

// From its scan on, every inspection draws the imposed grade; before it, and
// after "random", the program's own draw.
void TestEscenario::grado_impuesto()
{
    QFETCH(QString, grado);
    QFETCH(QString, calidad);
    // The sensor is on from scan 0, so there is a draw in every scan and the interval from 10 to
    // 200 tests 191 of them. At scan 210 the sensor goes off along with `grade random`, so no new
    // draw follows and calidad must still hold the imposed grade at 22 s.
    const Corrida c = correr(QString("at 0 set sensor_calidad ON\nat 1 grade %1\n"
                                     "during 1 20 expect calidad = %2\nat 21 grade random\n"
                                     "at 21 set sensor_calidad OFF\nat 22 expect calidad = %2\n")
                                 .arg(grado, calidad));
    QVERIFY(c.leido);
    QCOMPARE(c.salida, QString());
    QCOMPARE(c.aprobadas, 2);
    // Without a grade the draw varies from scan to scan.
    const Corrida azar = correr("at 0 set sensor_calidad ON\nduring 0 20 expect calidad = " + calidad);
    // One failure is expected, not one for each differing scan: a during reports its first break
    // and counts once.
    QCOMPARE(azar.fallidas, 1);
}

// The program's own draw starts its sequence again at every run.
void TestEscenario::sorteo_propio_repetible()
{
    const QString texto = "at 0 set sensor_calidad ON\n";
    QString muestras[2];
    for (QString& m : muestras) {
        std::istringstream entrada(texto.toStdString());
        escenario_programa p;
        std::vector<std::string> e;
        QVERIFY(escenario_analizar("f.esc", entrada, p, e));
        // The text's own end would be scan 10, that is 0 plus 1 s. Moving it to 200 gives 201
        // samples, since scans 0 and 200 both run.
        p.fin = 200;
        // A trace writer that adds one character a scan: calidad goes from 0 to 3, so the string's
        // length is the number of scans. A local class cannot use the function's variables, hence
        // the pointer to the string, set before the run.
        struct Calidades final : traza_escritor {
            QString* destino;
            void escribir(long long, const traza_muestra& m) override
            {
                *destino += QString::number(m.celdas[CELDA_calidad]);
            }
            void terminar(long long) override {}
        } calidades;
        calidades.destino = &m;
        std::ostringstream salida;
        escenario_ejecutar(p, salida, false, {&calidades});
        rand();  // something else draws between the runs
    }
    QCOMPARE(muestras[0].size(), 201);
    QCOMPARE(muestras[0], muestras[1]);
    // All four grades have to turn up; otherwise two runs stuck on one constant grade would also
    // compare equal.
    QVERIFY(muestras[0].contains('0') && muestras[0].contains('1') && muestras[0].contains('2') &&
            muestras[0].contains('3'));
}

// A window replays a scenario through its own buttons: the engine reaches
// the machine only through the interface, in the scan's file order.
void TestEscenario::motor_usa_la_maquina()
{
    const escenario_programa p = analizar("at 0.2 set fc3 ON\nat 0 start\nat 0.2 press modo\n"
                                          "at 0.1 grade TERCERA\nat 0.1 press marcha\nat 0.2 grade random\n"
                                          "at 0.3 stop\nat 0.2 press paro\nat 0.3 set fc21 OFF\nend 0.4");
    MaquinaApuntada m;
    std::ostringstream salida;
    escenario_motor motor(p, m, salida);
    QStringList por_scan;
    // The caller owns the loop: for k from 0 to fin(), both included, antes(k) goes before scan k
    // and despues(k) after it. No scan is run between them here, as only the calls made on the
    // machine matter.
    for (long long k = 0; k <= motor.fin(); ++k) {
        motor.antes(k);
        por_scan << QString("scan %1").arg(k);
        motor.despues(k);
    }
    QCOMPARE(m.llamadas, QStringList({"arrancar", "calidad 2", "pulsar 0", "entrada fc3 ON", "pulsar 2",
                                      "calidad -1", "pulsar 1", "parar", "entrada fc21 OFF"}));
    QCOMPARE(motor.fallidas(), 0);
    // Statements that are carried out are not counted as passes; with no expect in the program
    // both counts stay at 0.
    QCOMPARE(QString::fromStdString(motor.resumen()), QString("0 passed, 0 failed"));
}

void TestEscenario::maquina_que_rehusa()
{
    // Four statements but three failures: start, press and stop can be refused, while set has no
    // answer to give.
    const escenario_programa p = analizar("at 0 start\nat 0.1 press paro\nat 0.2 stop\nat 0.2 set fc1 ON");
    MaquinaApuntada m;
    m.acepta = false;
    std::ostringstream salida;
    escenario_motor motor(p, m, salida);
    for (long long k = 0; k <= motor.fin(); ++k) {
        motor.antes(k);
        motor.despues(k);
    }
    QCOMPARE(motor.fallidas(), 3);
    // The failures are kept in the order they happened, so index 1 is the press after the refused
    // start. The stored text has no line end; the one written to the output does.
    QCOMPARE(QString::fromStdString(motor.fallos()[1]),
             QString("f.esc:2: press paro at 0.1 s (scan 1): the operator buttons work only between start and stop"));
    QCOMPARE(QString::fromStdString(salida.str()).count('\n'), 3);
    QCOMPARE(QString::fromStdString(motor.resumen()), QString("0 passed, 3 failed"));
}

// The first three columns are the commands before the press and the last three those after it.
// Each button toggles its own command and leaves the other two alone. The one exception is marcha,
// which cannot be switched on while paro is on, though it can be switched off then.
void TestEscenario::botones_como_el_panel_data()
{
    QTest::addColumn<int>("marcha");
    QTest::addColumn<int>("paro");
    QTest::addColumn<int>("modo");
    QTest::addColumn<int>("boton");
    QTest::addColumn<int>("marcha_tras");
    QTest::addColumn<int>("paro_tras");
    QTest::addColumn<int>("modo_tras");

    QTest::newRow("marcha on while paro off") << int(MARCHA_OFF) << int(PARO_OFF) << int(AUTO) << int(BOTON_MARCHA)
                                              << int(MARCHA_ON) << int(PARO_OFF) << int(AUTO);
    QTest::newRow("marcha held by paro") << int(MARCHA_OFF) << int(PARO_ON) << int(AUTO) << int(BOTON_MARCHA)
                                         << int(MARCHA_OFF) << int(PARO_ON) << int(AUTO);
    QTest::newRow("marcha off") << int(MARCHA_ON) << int(PARO_ON) << int(MANU) << int(BOTON_MARCHA)
                                << int(MARCHA_OFF) << int(PARO_ON) << int(MANU);
    QTest::newRow("paro off") << int(MARCHA_ON) << int(PARO_ON) << int(AUTO) << int(BOTON_PARO)
                              << int(MARCHA_ON) << int(PARO_OFF) << int(AUTO);
    QTest::newRow("paro on") << int(MARCHA_ON) << int(PARO_OFF) << int(AUTO) << int(BOTON_PARO)
                             << int(MARCHA_ON) << int(PARO_ON) << int(AUTO);
    QTest::newRow("manual") << int(MARCHA_OFF) << int(PARO_OFF) << int(AUTO) << int(BOTON_MODO)
                            << int(MARCHA_OFF) << int(PARO_OFF) << int(MANU);
    QTest::newRow("auto") << int(MARCHA_OFF) << int(PARO_OFF) << int(MANU) << int(BOTON_MODO)
                          << int(MARCHA_OFF) << int(PARO_OFF) << int(AUTO);
}

void TestEscenario::botones_como_el_panel()
{
    QFETCH(int, marcha);
    QFETCH(int, paro);
    QFETCH(int, modo);
    QFETCH(int, boton);
    QFETCH(int, marcha_tras);
    QFETCH(int, paro_tras);
    QFETCH(int, modo_tras);
    // The commands are stored before the start and expected after it, so the rows depend on
    // arrancar() leaving marcha, paro and modo as they are.
    datos_almacenar(CELDA_marcha, marcha);
    datos_almacenar(CELDA_paro, paro);
    datos_almacenar(CELDA_modo, modo);
    escenario_maquina_local m;
    // Before the start the press is refused and must leave no trace in the three commands; it is
    // not kept for later either, or the press after arrancar() would give the wrong result.
    QVERIFY(!m.pulsar(static_cast<escenario_boton>(boton)));
    QCOMPARE(datos_consultar(CELDA_marcha), marcha);
    QCOMPARE(datos_consultar(CELDA_paro), paro);
    QCOMPARE(datos_consultar(CELDA_modo), modo);
    QVERIFY(m.arrancar());
    QVERIFY(m.pulsar(static_cast<escenario_boton>(boton)));
    QCOMPARE(datos_consultar(CELDA_marcha), marcha_tras);
    QCOMPARE(datos_consultar(CELDA_paro), paro_tras);
    QCOMPARE(datos_consultar(CELDA_modo), modo_tras);
    QVERIFY(m.parar());
    // After the stop the buttons are dead again: the press is refused and marcha keeps the value
    // the earlier press gave it.
    QVERIFY(!m.pulsar(static_cast<escenario_boton>(boton)));
    QCOMPARE(datos_consultar(CELDA_marcha), marcha_tras);
}

// Supplies main() with an application object and runs the slots. The .moc file has to be included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestEscenario)
#include "tst_escenario.moc"
