#include <QtTest>

#include <QDialog>

#include "produccion_carga.h"

// The production window's module when it cannot be loaded: no window, and a
// sentence that says where it was looked for or why it did not load. (This
// program links no window of its own, so the module is all it could use.)

class TstProduccionCarga : public QObject
{
    Q_OBJECT

private slots:
    void sinModulo_data();
    void sinModulo();
};

void TstProduccionCarga::sinModulo_data()
{
    QTest::addColumn<QByteArray>("contenido");  // what is beside the program; empty: nothing
    QTest::addColumn<QString>("dice");
    QTest::newRow("missing") << QByteArray() << "its module is not found (";
    QTest::newRow("not a library") << QByteArray("not a shared object\n") << "ziral-produccion.so";
}

void TstProduccionCarga::sinModulo()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, dice);
    const QString sitio = QCoreApplication::applicationDirPath() + QStringLiteral("/ziral-produccion.so");
    QFile::remove(sitio);
    if (!contenido.isEmpty()) {
        QFile f(sitio);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
    QTranslator ingles;
    QVERIFY(ingles.load(QStringLiteral(":/i18n/ziral_en.qm")));
    QCoreApplication::installTranslator(&ingles);
    QString error;
    QDialog* ventana = produccion_carga_crear(QString(), turnos{}, nullptr, &error);
    QFile::remove(sitio);
    QCOMPARE(ventana, nullptr);
    QVERIFY2(error.contains(dice), qPrintable(error));
    if (contenido.isEmpty())
        QVERIFY2(error.contains(sitio), qPrintable(error));
}

QTEST_MAIN(TstProduccionCarga)
#include "tst_produccion_carga.moc"
