// File names as bytes through a QString and back, what a message shows of
// them, and the XDG base folders' rule.

#include <QtTest>

#include <string>

#include "rutas.h"

class TstRutas : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void carpetas_data();
    void carpetas();
};

// In legible a byte that belongs to no valid UTF-8 sequence stands as \x and two upper-case hex
// digits, while the valid text around it stays as it is.
void TstRutas::bytes_data()
{
    QTest::addColumn<QByteArray>("nombre");
    QTest::addColumn<QString>("legible");
    QTest::addColumn<bool>("utf8");  // read as UTF-8, the same text

    QTest::newRow("ASCII") << QByteArray("j.sqlite") << "j.sqlite" << true;
    QTest::newRow("UTF-8") << QByteArray("a\xc3\xb1o/\xe2\x82\xac.csv") << QString::fromUtf8("año/€.csv") << true;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x99\x82") << QString::fromUtf8("\xf0\x9f\x99\x82") << true;
    QTest::newRow("Latin-1") << QByteArray("g\xff.sqlite") << "g\\xFF.sqlite" << false;
    // E9 would open a three-byte sequence, but t cannot continue it, so E9 alone is escaped and
    // the C3 A9 after it still decodes to é.
    QTest::newRow("Latin-1 letter before UTF-8") << QByteArray("\xe9t\xc3\xa9") << QString::fromUtf8("\\xE9té") << false;
    QTest::newRow("cut short") << QByteArray("a\xc3") << "a\\xC3" << false;
    QTest::newRow("cut short, then more") << QByteArray("\xe2\x82z") << "\\xE2\\x82z" << false;
    // C0 AF carries the bits of 0x2F, the slash, in two bytes where one is enough; read as a
    // slash, it would add a folder separator to the name.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << "\\xC0\\xAF" << false;
    // The bits give U+DCFF, a low surrogate, which UTF-8 may not carry.
    QTest::newRow("a surrogate in UTF-8") << QByteArray("\xed\xb3\xbf") << "\\xED\\xB3\\xBF" << false;
    // The bits give 0x110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << "\\xF4\\x90\\x80\\x80" << false;
    QTest::newRow("a lone continuation") << QByteArray("\x80") << "\\x80" << false;
    QTest::newRow("empty") << QByteArray() << "" << true;
}

// The same bytes back, whatever they are; a readable message; and UTF-8
// text the same QString as Qt's own decoding gives.
void TstRutas::bytes()
{
    QFETCH(QByteArray, nombre);
    QFETCH(QString, legible);
    QFETCH(bool, utf8);
    const QString texto = rutas_desde_bytes(nombre);
    QCOMPARE(rutas_a_bytes(texto), nombre);
    QCOMPARE(rutas_a_sistema(texto), nombre.toStdString());
    QCOMPARE(rutas_legible(texto), legible);
    QCOMPARE(QString::fromStdString(rutas_legible_bytes(nombre.toStdString())), legible);
    // Qt's decoding puts U+FFFD in place of bad bytes, so a texto equal to it could not give the
    // same bytes back.
    if (utf8)
        QCOMPARE(texto, QString::fromUtf8(nombre));
    else
        QVERIFY(texto != QString::fromUtf8(nombre));
}

void TstRutas::carpetas_data()
{
    QTest::addColumn<QByteArray>("valor");  // "-": unset
    QTest::addColumn<QString>("datos");
    QTest::addColumn<QString>("ajustes");

    QTest::newRow("absolute") << QByteArray("/srv/x") << "/srv/x" << "/srv/x";
    QTest::newRow("unset") << QByteArray("-") << "/casa/.local/share" << "/casa/.config";
    QTest::newRow("empty") << QByteArray("") << "/casa/.local/share" << "/casa/.config";
    // A value that does not begin with a slash counts as unset, and the folder falls back to the
    // one under HOME.
    QTest::newRow("relative") << QByteArray("datos") << "/casa/.local/share" << "/casa/.config";
    QTest::newRow("dot") << QByteArray("./x") << "/casa/.local/share" << "/casa/.config";
    QTest::newRow("Latin-1, absolute") << QByteArray("/s\xff") << "/s\\xFF" << "/s\\xFF";
}

void TstRutas::carpetas()
{
    QFETCH(QByteArray, valor);
    QFETCH(QString, datos);
    QFETCH(QString, ajustes);
    const QByteArray casa = qgetenv("HOME");
    qputenv("HOME", "/casa");
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        if (valor == "-")
            qunsetenv(variable);
        else
            qputenv(variable, valor);
    }
    // Both results are taken and HOME is put back before the first QCOMPARE, since a failed
    // QCOMPARE leaves the function at once.
    const QString d = rutas_legible(rutas_datos_usuario());
    const QString a = rutas_legible(rutas_configuracion_usuario());
    qputenv("HOME", casa);
    QCOMPARE(d, datos);
    QCOMPARE(a, ajustes);
}

QTEST_GUILESS_MAIN(TstRutas)
#include "tst_rutas.moc"
