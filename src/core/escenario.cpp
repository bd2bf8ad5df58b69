/*
 * Plays a scenario program against the machine one scan at a time and counts the checks that pass
 * and fail. escenario_ejecutar() drives the run: in each scan, escenario_motor::antes() applies
 * the actions that are due, the scan is evaluated, and despues() judges the checks on the result.
 * Actions reach the controller through the escenario_maquina interface, or the plant through
 * escenario_planta(). The engine also observes alarms and, when explaining, chart transitions,
 * stamping its output with the scan last given to antes() or despues(). Scan numbers must not go
 * back between calls, because the cursors over actions and checks only move forward.
 */
#include "escenario.h"

#include <algorithm>
#include <ostream>

#include "alarmas_diario.h"
#include "contadores.h"
#include "datos.h"
#include "diario.h"
#include "escaneo.h"
#include "estados.h"
#include "escenario_palabras.h"
#include "explicacion.h"
#include "proceso.h"
#include "traza.h"

// --- The machine

int escenario_valor(int comparable)
{
    // One number covers three ranges: cells first, then counters from ESCENARIO_PRIMER_CONTADOR,
    // then plant figures from ESCENARIO_PRIMERA_CIFRA. The highest range is tested first, since a
    // figure would also pass for a counter. The figure's conversion to int drops any fraction.
    if (comparable >= ESCENARIO_PRIMERA_CIFRA)
        return static_cast<int>(planta_cifra(comparable - ESCENARIO_PRIMERA_CIFRA));
    return comparable < ESCENARIO_PRIMER_CONTADOR
               ? datos_consultar(comparable)
               : contadores_valor(comparable - ESCENARIO_PRIMER_CONTADOR);
}

bool escenario_usa_alarmas(const escenario_programa& programa)
{
    // An acknowledgement of all alarms carries a negative alarma, so its type has to be tested
    // apart from the alarm number.
    for (const escenario_sentencia& s : programa.sentencias)
        if (s.tipo == SENTENCIA_ACK || s.alarma >= 0)
            return true;
    return false;
}

bool escenario_es_entrada(int celda)
{
    // The range check comes first because celda indexes datos_celdas just below.
    if (celda < 0 || celda >= DATOS_NUM_CELDAS)
        return false;
    const datos_familia f = datos_celdas[celda].familia;
    return f == FAMILIA_SENSOR || f == FAMILIA_FINAL_CARRERA;
}

// Returns false and changes nothing when the machine is already started, so a repeated start
// neither reinitialises the charts nor the process.
bool escenario_maquina_local::arrancar()
{
    if (iniciada)
        return false;
    iniciada = true;
    estados_arrancar(true);
    regulacion_iniciar();
    proceso_inicializar();
    return true;
}

bool escenario_maquina_local::parar()
{
    if (!iniciada)
        return false;
    iniciada = false;
    estados_arrancar(false);
    return true;
}

bool escenario_maquina_local::pulsar(escenario_boton boton)
{
    if (!iniciada)
        return false;
    // True means that the press was delivered, not that it was accepted. The panel's own answer
    // stays in rechazo, and is left as it was when the machine is not started.
    rechazo = escenario_pulsar(boton);
    return true;
}

void escenario_maquina_local::fijar_entrada(int celda, bool on)
{
    // Cells outside the sensor and limit switch families are ignored without a report, so a
    // scenario cannot overwrite outputs or stages through here.
    if (escenario_es_entrada(celda))
        datos_almacenar(celda, on ? DATOS_ON : DATOS_OFF);
}

void escenario_maquina_local::imponer_calidad(int calidad) { escaneo_imponer_calidad(calidad); }

// --- The plant's statements

namespace {

// "fault fc13 never": the statement without its "at T ".
std::string sin_tiempo(const escenario_sentencia& s)
{
    // Measures the prefix by building it again with the same time formatter, so the cut fits times
    // of different lengths. If the time prints as 5, "at 5 " takes five characters off. It relies
    // on escenario_texto() starting with exactly that prefix.
    return escenario_texto(s).substr(("at " + escenario_tiempo(s.desde) + " ").size());
}

} // namespace

// Returns an empty string on success, or else the reason for the refusal, to which aplicar() adds
// the statement and the instant. Switching the plant and changing its settings work while it is
// off; faults, clears and releases need it on.
std::string escenario_planta(const escenario_sentencia& s, const diario_origen& origen)
{
    if (s.tipo == SENTENCIA_PLANT) {
        // A negative que marks the on/off statement; other values name the setting to change.
        if (s.que < 0) {
            planta_activar(s.on, origen);
            return {};
        }
        planta_fijar_ajuste(s.que, s.numero);
        // A seed asks for random arrivals.
        if (s.que == PLANTA_SEMILLA)
            planta_fijar_ajuste(PLANTA_LLEGADAS, 1);
        // Settings are journaled here because planta_fijar_ajuste() is not given the origin,
        // unlike the other plant calls that change something.
        diario_anotar(DIARIO_PLANTA, origen, sin_tiempo(s));
        return {};
    }
    if (!planta_activa())
        return "the plant is off (plant on, or ziral-escenario --plant)";
    switch (s.tipo) {
    case SENTENCIA_FAULT:
        return planta_inyectar(escenario_fallo(s), origen);
    case SENTENCIA_CLEAR:
        if (s.todos)
            planta_quitar_todos(origen);
        else if (!planta_quitar(escenario_fallo(s), origen))
            return "there is no such fault";
        return {};
    case SENTENCIA_RELEASE:
        if (s.todos)
            planta_liberar_todas(origen);
        else
            planta_liberar(s.celda, origen);
        return {};
    default:
        return {};
    }
}

// --- The engine

namespace {

bool alarma_cumple(int alarma, int condicion)
{
    switch (condicion) {
    case ALARMA_SE_ESPERA_ACTIVA: return alarmas_activa(alarma);
    case ALARMA_SE_ESPERA_INACTIVA: return !alarmas_activa(alarma);
    case ALARMA_SE_ESPERA_SIN_RECONOCER: return alarmas_sin_reconocer(alarma);
    // Acknowledged means this exact state, so an alarm in any other state does not meet the
    // condition.
    case ALARMA_SE_ESPERA_RECONOCIDA: return alarmas_estado(alarma) == ALARMA_ACTIVA_RECONOCIDA;
    case ALARMA_SE_ESPERA_ARCHIVADA: return alarmas_estado(alarma) == ALARMA_ARCHIVADA;
    }
    return false;
}

} // namespace

escenario_motor::escenario_motor(const escenario_programa& p, escenario_maquina& m,
                                 std::ostream& s, bool e)
    : programa(p), maquina(m), salida(s), explicar(e)
{
    // Splits the statements by their place in the enumeration: types up to SENTENCIA_GRADE and
    // from SENTENCIA_ACK on are actions, those between are checks. A new type must be placed on
    // the right side of these bounds. The lists hold indices into sentencias.
    for (int i = 0; i < static_cast<int>(p.sentencias.size()); ++i)
        (p.sentencias[i].tipo <= SENTENCIA_GRADE || p.sentencias[i].tipo >= SENTENCIA_ACK
             ? acciones
             : controles)
            .push_back(i);
    // Compares the starting scan alone; the stable sort then keeps statements of the same scan in
    // program order, so their effects follow one another as written.
    const auto por_scan = [&p](int a, int b) {
        return p.sentencias[a].desde < p.sentencias[b].desde;
    };
    // A file is mostly written in time order: then there is nothing to sort.
    for (std::vector<int>* v : {&acciones, &controles})
        if (!std::is_sorted(v->begin(), v->end(), por_scan))
            std::stable_sort(v->begin(), v->end(), por_scan);
}

std::string escenario_motor::resumen() const
{
    return std::to_string(aprobadas()) + " passed, " + std::to_string(fallidas()) + " failed";
}

void escenario_motor::fallar(const escenario_sentencia& s, const std::string& texto)
{
    fallos_.push_back(programa.fichero + ":" + std::to_string(s.linea) + ": " + texto);
    salida << fallos_.back() << '\n';
}

namespace {

// The journal's kind for a scenario's action.
diario_tipo tipo_diario(const escenario_sentencia& s)
{
    // Indexed by the button, so the order must match escenario_boton.
    static const diario_tipo kBotones[] = {DIARIO_MARCHA, DIARIO_PARO, DIARIO_SELECTOR};
    switch (s.tipo) {
    case SENTENCIA_START: return DIARIO_START;
    case SENTENCIA_STOP: return DIARIO_STOP;
    case SENTENCIA_PRESS: return kBotones[s.boton];
    case SENTENCIA_SET: return DIARIO_ENTRADA;
    case SENTENCIA_ACK: return DIARIO_ALARMA;
    // Of the types that reach the journal in aplicar(), this is left for SENTENCIA_GRADE.
    default: return DIARIO_CALIDAD;
    }
}

}  // namespace

void escenario_motor::aplicar(const escenario_sentencia& s)
{
    if (explicar)
        salida << escenario_instante(scan) << ": " << escenario_texto(s) << " (line " << s.linea
               << ")\n";
    const diario_origen origen = repeticion ? diario_repeticion(s.linea) : diario_escenario(s.linea);
    std::string rechazo;  // refused by the scenario's machine: a failure of the scenario
    std::string regla;    // refused by the panel's rules, as a plant's panel refuses it
    switch (s.tipo) {
    case SENTENCIA_START:
        if (!maquina.arrancar())
            rechazo = "the machine is already started";
        break;
    case SENTENCIA_STOP:
        if (!maquina.parar())
            rechazo = "the machine is not started";
        break;
    case SENTENCIA_PRESS:
        // False means that there is no started machine, which fails the scenario. A press refused
        // because PARO is engaged is a legitimate outcome: it is journaled as refused and adds no
        // failure. rechazo_panel() is read only after a delivered press, as otherwise it could
        // still hold an earlier answer.
        if (!maquina.pulsar(static_cast<escenario_boton>(s.boton)))
            rechazo = "the operator buttons work only between start and stop";
        else if (maquina.rechazo_panel() == RECHAZO_PARO_PULSADO)
            regla = "PARO is engaged";
        break;
    case SENTENCIA_SET:
        // In plant mode a line played is forced over the plant (journaled as such).
        if (planta_activa()) {
            planta_forzar(s.celda, s.on, origen);
            return;
        }
        maquina.fijar_entrada(s.celda, s.on);
        break;
    case SENTENCIA_GRADE:
        maquina.imponer_calidad(s.calidad);
        break;
    case SENTENCIA_ACK: {
        // The changes it makes are journaled as this line's.
        const diario_origen acto = alarmas_diario_acto();
        alarmas_diario_fijar_acto(origen);
        if (s.alarma < 0)
            alarmas_reconocer_todas(escenario_operador);
        else
            alarmas_reconocer(s.alarma, escenario_operador);
        // Puts the previous origin back, so that alarm changes made later by the scans are not
        // journaled as this line's.
        alarmas_diario_fijar_acto(acto);
        break;
    }
    case SENTENCIA_PLANT:
    case SENTENCIA_FAULT:
    case SENTENCIA_CLEAR:
    case SENTENCIA_RELEASE:
        rechazo = escenario_planta(s, origen);
        if (!rechazo.empty())
            fallar(s, sin_tiempo(s) + " at " + escenario_instante(scan) + ": " + rechazo);
        // Returns before the common journal entry below, or a plant setting would be journaled
        // twice.
        return;
    default:
        return;
    }
    // The statement's text only for the journal or a failure.
    if (rechazo.empty() && !diario_activo())
        return;
    const std::string texto = escenario_texto(s);
    const std::string porque = rechazo.empty() ? regla : rechazo;
    // The result relies on start, stop and press being the first types. A stop with the machine
    // not started gives RESULTADO_RECHAZADO with the reason after the text, while a grade or an
    // input gives RESULTADO_NINGUNO.
    diario_anotar(tipo_diario(s), origen,
                  porque.empty() ? texto : texto + ": " + porque,
                  s.tipo > SENTENCIA_PRESS ? RESULTADO_NINGUNO
                  : porque.empty()         ? RESULTADO_ACEPTADO
                                           : RESULTADO_RECHAZADO);
    if (!rechazo.empty())
        // "start", "press marcha".
        fallar(s, sin_tiempo(s) + " at " + escenario_instante(scan) + ": " + rechazo);
}

void escenario_motor::antes(long long k)
{
    scan = k;
    // Applies what is due before scan k is evaluated, so an action at scan 5 already acts in scan
    // 5. The cursor moves past each action as it is applied, so none is repeated.
    while (siguiente_accion < acciones.size() &&
           programa.sentencias[acciones[siguiente_accion]].desde <= k)
        aplicar(programa.sentencias[acciones[siguiente_accion++]]);
}

// Judges one check after scan k and returns true once it is settled, which makes despues() drop
// it. False keeps it active for the next scan.
bool escenario_motor::comprobar(const escenario_sentencia& s, long long k)
{
    if (s.tipo == SENTENCIA_WHY) {
        por_que(s, k);
        return true;
    }
    // A negative alarma means that the check compares a cell, counter or figure; otherwise it
    // looks at the alarm's state.
    const int visto = s.alarma < 0 ? escenario_valor(s.celda) : alarmas_estado(s.alarma);
    const bool cumple = s.alarma < 0 ? diagrama_comparar(visto, s.op, s.valor)
                                     : alarma_cumple(s.alarma, s.condicion_alarma);
    // Built only for a failure: a check that holds costs its comparison alone.
    const auto esperado = [&s] { return "expected " + escenario_texto_comparacion(s); };
    const auto visto_texto = [&s, visto] {
        return s.alarma < 0 ? escenario_texto_valor(s.celda, visto)
                            : std::string(alarmas_texto_estado(static_cast<alarma_estado>(visto)));
    };
    switch (s.tipo) {
    case SENTENCIA_EXPECT:
        if (cumple)
            ++num_aprobadas;
        else
            fallar(s, esperado() + " at " + escenario_instante(k) + ", saw " +
                          visto_texto());
        return true;
    case SENTENCIA_DURING:
        // The first scan that breaks the condition settles the check, so it fails once at most.
        // Both ends count: from scan 10 to 12 it must hold in 10, 11 and 12, and passes in 12.
        if (!cumple) {
            fallar(s, esperado() + " during " + escenario_tiempo(s.desde) + " s to " +
                          escenario_tiempo(s.hasta) + " s, broke at " + escenario_instante(k) +
                          ": saw " + visto_texto());
            return true;
        }
        if (k >= s.hasta) {
            ++num_aprobadas;
            return true;
        }
        return false;
    case SENTENCIA_WITHIN:
        if (cumple) {
            ++num_aprobadas;
            return true;
        }
        // Tested after the condition, so one that first holds in the last scan of the window still
        // passes. The run has to reach hasta for a failure to be counted.
        if (k >= s.hasta) {
            fallar(s, esperado() + " within " + escenario_tiempo(s.desde) + " s to " +
                          escenario_tiempo(s.hasta) + " s (scans " + std::to_string(s.desde) +
                          " to " + std::to_string(s.hasta) + "), never held; at the end saw " +
                          visto_texto());
            return true;
        }
        return false;
    default:
        return true;
    }
}

void escenario_motor::despues(long long k)
{
    scan = k;
    while (siguiente_control < controles.size() &&
           programa.sentencias[controles[siguiente_control]].desde <= k) {
        const int i = controles[siguiente_control++];
        // Checks start in time order, but activos is kept in program order so that failures of one
        // scan come out as written. With 2 and 7 active, 4 goes between them.
        activos.insert(std::upper_bound(activos.begin(), activos.end(), i), i);
    }
    // Compacts the list in place: quedan never passes a, so no check is overwritten before it is
    // judged. If 4 is settled among 2, 4 and 7, then 7 moves to the second place and the list
    // shrinks to two.
    std::size_t quedan = 0;
    for (std::size_t a = 0; a < activos.size(); ++a)
        if (!comprobar(programa.sentencias[activos[a]], k))
            activos[quedan++] = activos[a];
    activos.resize(quedan);
}

void escenario_motor::por_que(const escenario_sentencia& s, long long k)
{
    const diagrama& d = diagramas[s.diagrama];
    std::string texto = programa.fichero + ":" + std::to_string(s.linea) + ": why " + d.nombre +
                        " at " + escenario_instante(k) + ": ";
    bool alguna = false;
    // Reads the marks through their pointers after the scan, so the stages listed are those the
    // scan left marked.
    for (int e = 0; e < d.num_etapas; ++e)
        if (*d.etapas[e].marca != ETP_NO_MARCADA) {
            texto += std::string(alguna ? ", E" : "E") + std::to_string(d.etapas[e].numero);
            alguna = true;
        }
    texto += alguna ? " marked\n" : "no stage is marked\n";
    if (s.diagrama != DIAGRAMA_M1 && !diagrama_guarda_abierta())
        texto += "  not evaluated in this scan: etapa_M1 is " +
                 std::to_string(datos_consultar_etapa_M1()) +
                 ", and the other charts run only while it is " +
                 std::to_string(DIAGRAMA_ETAPA_GUARDA) + "\n";
    for (int t = 0; t < d.num_transiciones; ++t) {
        const explicacion_transicion x = explicacion_calcular(s.diagrama, t);
        if (!x.validada)
            continue;
        texto += "  E" + std::to_string(x.origen) + " -> E" + std::to_string(x.destino) +
                 (x.cumple ? ": holds\n" : ": blocked\n");
        for (const explicacion_literal& l : x.literales) {
            texto += "    " + l.texto + (l.cumple ? ": true (" : ": false (");
            // Each kind of condition shows the value behind its verdict: the cell's reading, the
            // seconds since the origin stage was entered, or whether a stop fired.
            switch (l.literal->tipo) {
            case LITERAL_CELDA:
                texto += std::string(datos_celdas[l.literal->celda].nombre) + " is " + l.valor;
                break;
            case LITERAL_TIEMPO:
                texto += std::to_string(l.visto) + " s on the clock since E" +
                         std::to_string(x.origen) + " was entered";
                break;
            case LITERAL_SIN_PARADA:
                texto += l.visto ? "a stop fired in the last evaluation"
                                 : "no stop fired in the last evaluation";
                break;
            }
            texto += ")\n";
        }
    }
    salida << texto;
}

void escenario_motor::franqueo(int diagrama, int transicion)
{
    if (!explicar)
        return;
    // The parameter diagrama hides the type of the same name, hence the word struct.
    const struct diagrama& d = diagramas[diagrama];
    const diagrama_transicion& t = d.transiciones[transicion];
    salida << escenario_instante(scan) << ": " << d.nombre << " E" << d.etapas[t.origen].numero
           << " -> E" << d.etapas[t.destino].numero << ": " << diagrama_texto_condicion(d, t)
           << '\n';
}

void escenario_motor::activacion(int, int) {}

void escenario_motor::cambio(int alarma, alarma_estado antes, alarma_estado ahora,
                             const std::string& quien)
{
    // Journaled before the test of explicar, because alarm changes belong in the journal even when
    // nothing is being explained.
    alarmas_diario_anotar(alarma, antes, ahora, quien);
    if (!explicar)
        return;
    salida << escenario_instante(scan) << ": alarm " << alarmas_definicion(alarma).nombre << " "
           << alarmas_texto_estado(antes) << " -> " << alarmas_texto_estado(ahora)
           << (quien.empty() ? "" : " by ") << quien << ": " << alarmas_texto(alarma) << '\n';
}

int escenario_ejecutar(const escenario_programa& programa, std::ostream& salida, bool explicar,
                       const std::vector<traza_escritor*>& trazas, int* aprobadas,
                       const escenario_ganchos& ganchos)
{
    escenario_arranque_en_frio();
    escenario_maquina_local maquina;
    escenario_motor motor(programa, maquina, salida, explicar);
    // The alarm observer is needed in every run, since cambio() journals the changes; the chart
    // observer serves the explanation alone.
    alarmas_fijar_observador(&motor);
    if (explicar)
        regulacion_fijar_observador(&motor);
    traza_muestra muestra;
    traza_vistos vistos;
    // The last scan is included: with fin at 100, 101 scans run.
    for (long long k = 0; k <= programa.fin; ++k) {
        motor.antes(k);
        if (ganchos.antes)
            ganchos.antes(k);
        escaneo_regulacion();
        escaneo_inspeccion();
        if (!trazas.empty()) {
            // One sample per scan is shared by all the writers, taken before the checks and the
            // later hook run.
            traza_tomar_si_cambia(muestra, vistos);
            for (traza_escritor* t : trazas)
                t->escribir(k, muestra);
        }
        motor.despues(k);
        if (ganchos.despues)
            ganchos.despues(k);
    }
    for (traza_escritor* t : trazas)
        t->terminar(programa.fin);
    // The engine is local to this function, so the observers must be withdrawn before it is
    // destroyed, or later scans would call through a dangling pointer.
    alarmas_fijar_observador(nullptr);
    if (explicar)
        regulacion_fijar_observador(nullptr);
    if (aprobadas)
        *aprobadas = motor.aprobadas();
    // Returns the number of failures, 0 when no check or action failed; the passes go out through
    // aprobadas, which may be null.
    return motor.fallidas();
}
