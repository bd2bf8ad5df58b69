#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

// The English translation file: every text of the program in it and
// translated. One test reads ziral_en.ts as it is in the repository; the
// other runs lupdate over the program's sources into a copy of it, so that a
// text added to the code and not yet in the file shows as well.

namespace {

struct Mensaje
{
    QString contexto, origen, traduccion, tipo, lugar;
};

// The messages of a .ts file, with its language and source language.
struct FicheroTs
{
    QString idioma, idiomaOrigen, error;
    QList<Mensaje> mensajes;
};

FicheroTs leerTs(const QString& ruta)
{
    FicheroTs ts;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        ts.error = ruta + QStringLiteral(": cannot be read");
        return ts;
    }
    QXmlStreamReader xml(&f);
    QString contexto, lugar;  // a location without a file name is in the last one named
    Mensaje m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto nombre = xml.name();
        if (nombre == QLatin1String("TS")) {
            ts.idioma = xml.attributes().value(QLatin1String("language")).toString();
            ts.idiomaOrigen = xml.attributes().value(QLatin1String("sourcelanguage")).toString();
        } else if (nombre == QLatin1String("name")) {
            contexto = xml.readElementText();
        } else if (nombre == QLatin1String("message")) {
            m = Mensaje{contexto, {}, {}, {}, {}};
        } else if (nombre == QLatin1String("location")) {
            const QString fichero = xml.attributes().value(QLatin1String("filename")).toString();
            if (!fichero.isEmpty())
                lugar = fichero;
            if (m.lugar.isEmpty())
                m.lugar = lugar;
        } else if (nombre == QLatin1String("source")) {
            m.origen = xml.readElementText();
        } else if (nombre == QLatin1String("translation")) {
            m.tipo = xml.attributes().value(QLatin1String("type")).toString();
            m.traduccion = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            ts.mensajes.append(m);
        }
    }
    if (xml.hasError())
        ts.error = QStringLiteral("%1:%2: %3").arg(ruta).arg(xml.lineNumber()).arg(xml.errorString());
    return ts;
}

// Texts that are no longer in the code: lupdate keeps them aside.
bool retirado(const Mensaje& m)
{
    return m.tipo == QLatin1String("vanished") || m.tipo == QLatin1String("obsolete");
}

QStringList marcadores(const QString& texto)
{
    static const QRegularExpression marca(QStringLiteral("%\\d"));
    QStringList r;
    for (auto it = marca.globalMatch(texto); it.hasNext();)
        r << it.next().captured();
    r.sort();
    return r;
}

QString clave(const Mensaje& m)
{
    return m.contexto + QStringLiteral(" | ") + m.origen;
}

} // namespace

class TstTraducciones : public QObject
{
    Q_OBJECT

private slots:
    void cabecera();
    void traducido_data();
    void traducido();
    void alDiaConElCodigo();
};

void TstTraducciones::cabecera()
{
    const FicheroTs ts = leerTs(QStringLiteral(ZIRAL_TS));
    QVERIFY2(ts.error.isEmpty(), qPrintable(ts.error));
    QCOMPARE(ts.idioma, QString("en"));
    QCOMPARE(ts.idiomaOrigen, QString("es"));
    QVERIFY(ts.mensajes.size() > 50);
}

void TstTraducciones::traducido_data()
{
    QTest::addColumn<QString>("origen");
    QTest::addColumn<QString>("traduccion");
    QTest::addColumn<QString>("tipo");
    const FicheroTs ts = leerTs(QStringLiteral(ZIRAL_TS));
    for (const Mensaje& m : ts.mensajes)
        if (!retirado(m))
            QTest::newRow(qPrintable(m.lugar + QStringLiteral(": ") + clave(m)))
                << m.origen << m.traduccion << m.tipo;
}

// Finished, not empty, and with the same %1, %2 ... as the Spanish.
void TstTraducciones::traducido()
{
    QFETCH(QString, origen);
    QFETCH(QString, traduccion);
    QFETCH(QString, tipo);
    QVERIFY2(tipo != QLatin1String("unfinished"), "unfinished: no English yet");
    QVERIFY2(!traduccion.trimmed().isEmpty(), "empty translation");
    QCOMPARE(marcadores(traduccion), marcadores(origen));
}

// lupdate over the sources of the build, into a copy of the file: nothing the
// code shows may be missing from ziral_en.ts, nor be there only in the copy.
void TstTraducciones::alDiaConElCodigo()
{
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QString copia = carpeta.filePath(QStringLiteral("ziral_en.ts"));
    QVERIFY(QFile::copy(QStringLiteral(ZIRAL_TS), copia));
    QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(ZIRAL_LUPDATE),
                  {QStringLiteral("-source-language"), QStringLiteral("es"),
                   QStringLiteral("-no-obsolete"), QStringLiteral("-I"),
                   QStringLiteral(ZIRAL_RAIZ), QStringLiteral("@" ZIRAL_TEXTOS),
                   QStringLiteral("-ts"), copia});
    QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
    const QString salida = QString::fromLocal8Bit(lupdate.readAll());
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             qPrintable(salida));

    const FicheroTs antes = leerTs(QStringLiteral(ZIRAL_TS));
    const FicheroTs despues = leerTs(copia);
    QVERIFY2(despues.error.isEmpty(), qPrintable(despues.error));
    QSet<QString> enElFichero, enElCodigo;
    for (const Mensaje& m : antes.mensajes)
        if (!retirado(m))
            enElFichero << clave(m);
    QStringList faltan;
    for (const Mensaje& m : despues.mensajes) {
        if (retirado(m))
            continue;
        enElCodigo << clave(m);
        if (!enElFichero.contains(clave(m)))
            faltan << m.lugar + QStringLiteral(": ") + clave(m);
    }
    QStringList sobran;
    for (const QString& k : enElFichero)
        if (!enElCodigo.contains(k))
            sobran << k;
    sobran.sort();
    QVERIFY2(faltan.isEmpty(),
             qPrintable(QStringLiteral("texts of the code missing from ziral_en.ts (run the "
                                       "update_translations target and translate them):\n") +
                        faltan.join(QLatin1Char('\n'))));
    QVERIFY2(sobran.isEmpty(),
             qPrintable(QStringLiteral("texts in ziral_en.ts that the code no longer has:\n") +
                        sobran.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstTraducciones)
#include "tst_traducciones.moc"
