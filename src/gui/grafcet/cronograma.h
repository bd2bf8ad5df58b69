#ifndef CRONOGRAMA_H
#define CRONOGRAMA_H

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <QStringList>

#include <optional>
#include <vector>

#include "datos.h"
#include "diagramas.h"
#include "traza.h"

// The last 30 s of scans of every store cell and every stage's marking, kept
// after each scan whether or not a window shows them.
class HistoriaEscaneos
{
public:
    static constexpr int kEscaneos = 300;  // 30 s at one scan every 100 ms of the machine's clock
    static constexpr int kPorSegundo = 10;

    struct Muestra {
        long long scan;
        int celdas[DATOS_NUM_CELDAS];
        unsigned char etapas[DIAGRAMA_NUM][DIAGRAMA_MAX_ETAPAS];
    };

    // The store and the markings after scan k, as the scan's trace sample
    // holds them.
    void historia_anadir(long long k, const traza_muestra& muestra);
    // Scan k left the store and the markings as the scan added last. Kept as
    // a count and spelled out only when the history is read: at rest, with
    // the window closed, a scan costs the history nothing. With nothing
    // added yet it keeps nothing.
    void historia_repetir(long long k);
    void historia_vaciar() { cuenta = 0; repetidos = 0; }
    bool historia_vacia() const { return cuenta == 0; }
    int historia_cuenta() const
    {
        desplegar();
        return cuenta;
    }
    // i = 0 the oldest kept, cuenta() - 1 the last scan.
    const Muestra& historia_muestra(int i) const
    {
        desplegar();
        return muestras[(primera + i) % kEscaneos];
    }

private:
    void desplegar() const
    {
        if (repetidos)
            desplegar_repetidos();
    }
    void desplegar_repetidos() const;
    Muestra& siguiente() const;

    mutable Muestra muestras[kEscaneos];
    mutable int primera = 0, cuenta = 0;
    mutable long long repetidos = 0;  // scans after the last one spelled out, all like it
};

// A row of the chronogram: a store cell, or a stage's marking.
struct cronograma_fila {
    int celda;              // a datos_celda, or -1 for a marking
    int diagrama, etapa;    // the marking's chart and stage index
    QString nombre;
    bool binaria;           // drawn as a step line, else as a value where it changes
};

// The rows for a chart: its inputs, its outputs, its stage register and its
// stages' markings; for every chart (-1), what any chart reads or writes,
// the registers last.
std::vector<cronograma_fila> cronograma_filas(int diagrama);

// Under the chart: one row per signal over the kept scans, the newest at
// the right; its time axis (EjeCronograma) stays in view below it. A cursor,
// put with a click or the arrow keys, reads every row's value at one scan.
// Nothing moves while no scan runs; once every row has been flat for the
// whole window the picture no longer changes, and it is not repainted.
class Cronograma : public QWidget
{
    Q_OBJECT

public:
    Cronograma(const HistoriaEscaneos& historia, QWidget* parent = nullptr);

    void cronograma_mostrar(int diagrama);
    const std::vector<cronograma_fila>& cronograma_filas_mostradas() const { return filas; }
    // After each scan: repaints when the picture has changed.
    bool cronograma_refrescar();
    int cronograma_pintados() const { return pintados; }

    // The value of a row in a sample.
    static int cronograma_valor(const cronograma_fila& f, const HistoriaEscaneos::Muestra& m);

    QSize sizeHint() const override;

    // Where the cell of a row at a scan kept is drawn, empty for a scan
    // that is not.
    QRect cronograma_celda(int fila, long long scan) const;

    // The history was emptied: the traces start again.
    void cronograma_reiniciar();

    // Where the traces are drawn, in this widget.
    QRect cronograma_zona() const { return zona_trazas(); }
    // The last scan kept, -1 with none.
    long long cronograma_ultimo() const;

    // The cursor at a scan kept (it follows that scan as others come, and
    // goes when it is no longer kept), or none (-1).
    void cronograma_fijar_cursor(long long scan);
    long long cronograma_cursor() const { return cursor; }
    // Each row's value at the cursor: "fc1 = FC1_ON", a marking "E11 = 1";
    // empty without a cursor.
    QStringList cronograma_lectura() const;
    // The cursor's scan and its time before the last scan: "escaneo 1234, -3.2 s".
    QString cronograma_texto_cursor() const;
    // The scan drawn at x, -1 where none is.
    long long cronograma_escaneo_en(int x) const;

signals:
    void cronograma_cursorMovido();
    // The traces' place changed with the widget's size.
    void cronograma_zonaMovida();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    // The run of one value a row is in.
    struct Carrera {
        int valor = 0;
        long long inicio = 0;
        int ancho = 0;             // of the value's text
        long long rotulado_en = -1; // the scan where the value was written
    };

    QRect zona_trazas() const;
    void pintar_fondo();
    void pintar_columna(std::optional<QPainter>& p, int i, int paso);
    void poner_al_dia();
    void pintar_cursor(QPainter& p);
    // The sample of a scan kept, nullptr for one that is not.
    const HistoriaEscaneos::Muestra* muestra_de(long long scan) const;
    static QString texto_valor(const cronograma_fila& f, const HistoriaEscaneos::Muestra& m);

    const HistoriaEscaneos& historia;
    std::vector<cronograma_fila> filas;
    int pintados = 0;
    // Scans since a shown row last changed, and the last scan seen.
    int quietos = 0;
    long long ultimo_visto = -1;
    // The traces drawn so far, up to lienzo_ultimo, and the still parts.
    QImage lienzo;
    long long lienzo_ultimo = -1;
    std::vector<Carrera> carreras;
    QPixmap fondo;
    QFontMetrics medidas{QFont()};
    long long cursor = -1;
};

// The chronogram's time axis, under its scroll area so that it shows however
// many rows there are: a mark every 5 s, in seconds and in scans before the
// last scan, and where the cursor is, its scan and time.
class EjeCronograma : public QWidget
{
    Q_OBJECT

public:
    explicit EjeCronograma(const Cronograma& cronograma, QWidget* parent = nullptr);

    struct Marca {
        int x;  // in this widget
        QString segundos, escaneos;
    };
    std::vector<Marca> eje_marcas() const;
    // The x in this widget of a scan's column's right edge, as drawn above.
    int eje_x_de(long long scan) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    const Cronograma& cronograma;
};

#endif
