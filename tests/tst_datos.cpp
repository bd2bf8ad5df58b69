#include <QtTest>

#include "datos.h"

class TstDatos : public QObject
{
    Q_OBJECT

private slots:
    void valoresIniciales();
};

void TstDatos::valoresIniciales()
{
    datos_inicializar();
    QCOMPARE(datos_consultar_paro(), PARO_ON);
    QCOMPARE(datos_consultar_marcha(), MARCHA_OFF);
}

QTEST_MAIN(TstDatos)
#include "tst_datos.moc"
