/*
 * Splits the dump into words and walks them once, first through the definitions and then, after
 * $enddefinitions, through the changes. The definitions build a stack of open scopes and a map
 * from each short identifier to its scoped name; the changes are resolved through that map, so one
 * for an undeclared identifier ends the reading. A failure returns at once with error set, valido
 * still false and whatever was read so far left in the result, so check valido before using the
 * rest.
 */
#ifndef TESTS_VCD_H
#define TESTS_VCD_H

// A small reader of Value Change Dumps: the variables by their scoped names
// and every change, as numbers, for tests that read back a trace or the
// output of GTKWave's converters.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct VcdCambio {
    long long instante;
    QString variable;
    long long valor;
    // Lets a test compare whole lists of changes with ==, where the order counts too.
    bool operator==(const VcdCambio& o) const
    {
        return instante == o.instante && variable == o.variable && valor == o.valor;
    }
};

struct Vcd {
    bool valido = false;
    QString error;
    QString escala;                 // "1 ms"
    QStringList variables;          // "ziral.datos.fc1", in declaration order
    QMap<QString, QString> tipos;   // "wire 1", "integer 32"
    QList<long long> instantes;     // every #time, in order
    QList<VcdCambio> cambios;       // in file order, the $dumpvars ones at the first time
    QMap<QString, long long> final; // each variable's last value
};

inline Vcd vcd_leer(const QByteArray& texto)
{
    Vcd v;
    // simplified() turns line breaks and runs of blanks into single spaces, so the dump's layout
    // does not matter. Only an empty text yields an empty word, which the loop skips.
    const QList<QByteArray> p = texto.simplified().split(' ');
    QStringList ambito;
    QMap<QString, QString> por_id;
    int i = 0;
    const auto siguiente = [&]() -> QString { return i < p.size() ? QString::fromLatin1(p[i++]) : QString(); };
    // Gathers a command's words and consumes its $end; running out of words stops it as well.
    const auto hasta_end = [&]() {
        QStringList r;
        for (QString t = siguiente(); !t.isEmpty() && t != "$end"; t = siguiente())
            r << t;
        return r;
    };
    bool definiciones = true;
    // Changes that come before the first #time carry -1.
    long long ahora = -1;
    while (i < p.size()) {
        const QString t = siguiente();
        if (t.isEmpty())
            continue;
        if (definiciones) {
            if (t == "$scope") {
                const QStringList r = hasta_end();
                if (r.size() != 2) {
                    v.error = "bad $scope";
                    return v;
                }
                ambito << r[1];
            } else if (t == "$upscope") {
                hasta_end();
                if (ambito.isEmpty()) {
                    v.error = "unbalanced $upscope";
                    return v;
                }
                ambito.removeLast();
            } else if (t == "$var") {
                const QStringList r = hasta_end();
                // With scopes ziral and datos open, "$var wire 1 ! fc1 $end" gives wire, 1, ! and
                // fc1: the name becomes ziral.datos.fc1, the type "wire 1", and ! leads to that
                // name. Further words, such as a bit range, are ignored.
                if (r.size() < 4) {
                    v.error = "bad $var";
                    return v;
                }
                const QString nombre = (ambito + QStringList{r[3]}).join('.');
                v.variables << nombre;
                v.tipos[nombre] = r[0] + " " + r[1];
                por_id[r[2]] = nombre;
            } else if (t == "$timescale") {
                v.escala = hasta_end().join(' ');
            } else if (t == "$enddefinitions") {
                hasta_end();
                definiciones = false;
                if (!ambito.isEmpty()) {
                    v.error = "scope left open";
                    return v;
                }
            } else if (t.startsWith('$')) {
                hasta_end();
            } else {
                v.error = "unexpected " + t + " among the definitions";
                return v;
            }
            continue;
        }
        // The $dump words and $end are passed over, so the values between them are taken as
        // ordinary changes at the current time.
        if (t.startsWith('#')) {
            ahora = t.mid(1).toLongLong();
            v.instantes << ahora;
        } else if (t == "$dumpvars" || t == "$end" || t == "$dumpall" || t == "$dumpon" || t == "$dumpoff") {
        } else if (t.startsWith('b') || t.startsWith('B')) {
            // In "b101 !" the identifier is the next word and 101 in base 2 gives 5. An x or z
            // digit, or a number too big for long long, clears ok.
            const QString id = siguiente();
            bool ok = false;
            const long long valor = t.mid(1).toLongLong(&ok, 2);
            if (!ok || !por_id.contains(id)) {
                v.error = "bad vector change " + t + " " + id;
                return v;
            }
            v.cambios.append({ahora, por_id[id], valor});
            v.final[por_id[id]] = valor;
        } else if (t[0] == '0' || t[0] == '1') {
            // A one-bit change has its identifier attached: "1!" sets ! to 1. An x or z in its
            // place ends in the error below.
            const QString id = t.mid(1);
            if (!por_id.contains(id)) {
                v.error = "unknown identifier " + id;
                return v;
            }
            v.cambios.append({ahora, por_id[id], t[0] == '1' ? 1 : 0});
            v.final[por_id[id]] = t[0] == '1' ? 1 : 0;
        } else {
            v.error = "unexpected " + t;
            return v;
        }
    }
    v.valido = !definiciones;
    if (!v.valido)
        v.error = "no $enddefinitions";
    return v;
}

#endif
