#ifndef TRAZA_H
#define TRAZA_H

// Traces of a run, scan by scan: a sample holds every store cell and every
// stage's marking after a scan; a writer turns the samples it is fed, in scan
// order, into a Value Change Dump (GTKWave) or a CSV table (spreadsheets).
// Writers stream in one pass and keep only the previous sample, so a run of
// any length costs the same memory; they never read the live store, so a
// window can keep samples and write them later.

#include <iosfwd>
#include <string>

#include "alarmas.h"
#include "datos.h"
#include "grafcet.h"

#define TRAZA_UNA(n) +1
enum { TRAZA_NUM_ETAPAS = 0 GRAFCET_ETAPAS(TRAZA_UNA) };
#undef TRAZA_UNA
static_assert(TRAZA_NUM_ETAPAS == 48, "48 stages");

struct traza_muestra {
    int celdas[DATOS_NUM_CELDAS];  // in datos_celda order
    // 1 while marked, by chart in scan order and within a chart in ascending
    // stage number: E0, E1, E2, E10 ... E15, ..., E70, E71, E100 ... E106.
    unsigned char etapas[TRAZA_NUM_ETAPAS];
    // Each alarm's alarma_estado, in the alarms' table order.
    unsigned char alarmas[ALARMAS_NUM];
};

bool operator==(const traza_muestra& a, const traza_muestra& b);
inline bool operator!=(const traza_muestra& a, const traza_muestra& b) { return !(a == b); }

// The store, the markings and the alarms as they are now.
void traza_tomar(traza_muestra& muestra);

// The change counts of the store, the charts' markings and the alarms a
// sample was last taken at.
struct traza_vistos {
    bool tomada = false;
    unsigned escrituras = 0, marcas = 0, alarmas = 0;
};
// traza_tomar, unless none of the counts has moved since the sample was last
// taken with these vistos: then nothing in it can have changed, and it is
// left as it is. Whether it was taken.
bool traza_tomar_si_cambia(traza_muestra& muestra, traza_vistos& vistos);

// The chart (diagrama_id) and its stage index of sample position i, and the
// position of a chart's first stage (of DIAGRAMA_NUM: TRAZA_NUM_ETAPAS, the
// end of the last chart's).
int traza_diagrama_de_etapa(int i);
int traza_primera_etapa(int diagrama);

// Scan k is at k / 10 seconds: "0.0", "12.3".
std::string traza_texto_tiempo(long long scan);

class traza_escritor {
public:
    virtual ~traza_escritor() = default;
    // Scans in ascending order, each once.
    virtual void escribir(long long scan, const traza_muestra& muestra) = 0;
    // After the last sample, the number of the last scan; flushes.
    virtual void terminar(long long ultimo) = 0;
};

// A writer whose text is gathered in memory and written to the stream in
// pieces of about 64 KiB, one write for many values.
class traza_escritor_bufer : public traza_escritor {
protected:
    explicit traza_escritor_bufer(std::ostream& salida);
    // Writes what is gathered once it makes a piece.
    void volcar();
    // Writes all that is gathered and flushes the stream.
    void vaciar();

    std::string bufer;

private:
    std::ostream& salida;
};

// Timescale 1 ms, scan k at 100 k ms. Scope ziral.datos holds the 55 cells
// (a two-valued signal as one bit, 1 for its ON enumerator; calidad, the
// counters and the registers as 32-bit integers), and one scope per chart its
// stages' markings. Only changes are written after the first sample. With
// alarmas, a last scope ziral.alarmas holds each alarm's state as a 3-bit
// integer (an alarma_estado: 0 normal, 1 active unacked, 2 active acked,
// 3 returned unacked, 4 shelved), named with '_' for the '.' (APL3_E33).
class traza_vcd final : public traza_escritor_bufer {
public:
    explicit traza_vcd(std::ostream& salida, bool alarmas = false);
    void escribir(long long scan, const traza_muestra& muestra) override;
    void terminar(long long ultimo) override;

private:
    void cabecera();
    void valor_celda(int celda, int valor);
    void valor_etapa(int etapa, int marca);
    void valor_alarma(int alarma, int estado);

    bool con_alarmas;
    traza_muestra previa{};
    bool empezada = false;
    long long ultimo_instante = -1;
};

// A header "time,scan,<every cell>,<every stage>", then one row per scan in
// which anything changed, plus the first and the last scan. Two-valued
// signals and calidad by their enumerator names, counters and registers as
// numbers, markings as 0 / 1; time in seconds with one decimal. With
// alarmas, one column more per alarm after the stages, named as the alarm,
// holding its state: normal, active-unacked, active-acked, returned-unacked
// or shelved.
class traza_csv final : public traza_escritor_bufer {
public:
    explicit traza_csv(std::ostream& salida, bool alarmas = false);
    void escribir(long long scan, const traza_muestra& muestra) override;
    void terminar(long long ultimo) override;

private:
    void titulos();
    void fila(long long scan, const traza_muestra& muestra);

    bool con_alarmas;
    traza_muestra previa{};
    long long scan_previa = -1;
    bool previa_escrita = false;
    bool empezada = false;
};

#endif
