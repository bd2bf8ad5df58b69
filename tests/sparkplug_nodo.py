#!/usr/bin/python3
"""ziral's Sparkplug B edge node against a real mosquitto, seen by a client
that is not ziral's: paho-mqtt, with the payload decoded by Google's protobuf
from a schema built here from the published field numbers.

    sparkplug_nodo.py CASE ZIRAL_ESCENARIO

Each case starts its own broker on a free loopback port with its own
configuration in a temporary folder, and ends with 'N passed, N failed'.
"""

import os
import re
import json
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import paho.mqtt.client as mqtt
from google.protobuf import descriptor_pb2, descriptor_pool, message_factory

# --- The payload, built from the field numbers hosts know.

def _payload_class():
    f = descriptor_pb2.FileDescriptorProto()
    f.name = "sparkplug_prueba.proto"
    f.package = "prueba"
    f.syntax = "proto2"
    T = descriptor_pb2.FieldDescriptorProto
    p = f.message_type.add()
    p.name = "Payload"
    m = p.nested_type.add()
    m.name = "Metric"
    m.oneof_decl.add().name = "value"
    campos = [("name", 1, T.TYPE_STRING), ("alias", 2, T.TYPE_UINT64),
              ("timestamp", 3, T.TYPE_UINT64), ("datatype", 4, T.TYPE_UINT32),
              ("is_historical", 5, T.TYPE_BOOL), ("is_transient", 6, T.TYPE_BOOL),
              ("is_null", 7, T.TYPE_BOOL)]
    valores = [("int_value", 10, T.TYPE_UINT32), ("long_value", 11, T.TYPE_UINT64),
               ("float_value", 12, T.TYPE_FLOAT), ("double_value", 13, T.TYPE_DOUBLE),
               ("boolean_value", 14, T.TYPE_BOOL), ("string_value", 15, T.TYPE_STRING),
               ("bytes_value", 16, T.TYPE_BYTES)]
    for nombre, numero, tipo in campos + valores:
        c = m.field.add(name=nombre, number=numero, type=tipo, label=T.LABEL_OPTIONAL)
        if (nombre, numero, tipo) in valores:
            c.oneof_index = 0
    for nombre, numero, tipo in [("timestamp", 1, T.TYPE_UINT64), ("seq", 3, T.TYPE_UINT64),
                                 ("uuid", 4, T.TYPE_STRING), ("body", 5, T.TYPE_BYTES)]:
        p.field.add(name=nombre, number=numero, type=tipo, label=T.LABEL_OPTIONAL)
    p.field.add(name="metrics", number=2, type=T.TYPE_MESSAGE, label=T.LABEL_REPEATED,
                type_name=".prueba.Payload.Metric")
    pool = descriptor_pool.DescriptorPool()
    pool.Add(f)
    return message_factory.MessageFactory(pool).GetPrototype(pool.FindMessageTypeByName("prueba.Payload"))

Payload = _payload_class()

BOOLEAN, INT32, INT64, UINT64, DOUBLE, STRING = 11, 3, 4, 8, 10, 12


def valor(m):
    caso = m.WhichOneof("value")
    return getattr(m, caso) if caso else None

# --- A broker of the test's own.

def puerto_libre():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


# Every broker and program a case starts, ended whatever becomes of the case.
procesos = []


class Broker:
    def __init__(self, carpeta, lineas=(), puerto=None):
        self.carpeta = carpeta
        self.puerto = puerto or puerto_libre()
        self.lineas = list(lineas)
        self.proceso = None

    def arrancar(self):
        conf = os.path.join(self.carpeta, "mosquitto.conf")
        with open(conf, "w") as f:
            f.write("persistence false\n")
            if os.geteuid() == 0:
                # Run as root, mosquitto would become the user mosquitto, who
                # cannot read the test's folder.
                f.write("user root\n")
            f.write("log_dest file %s\n" % os.path.join(self.carpeta, "mosquitto.log"))
            f.write("listener %d 127.0.0.1\n" % self.puerto)
            for l in self.lineas or ["allow_anonymous true"]:
                f.write(l + "\n")
        self.proceso = subprocess.Popen(["mosquitto", "-c", conf], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        procesos.append(self.proceso)
        limite = time.time() + 5
        while time.time() < limite:
            try:
                socket.create_connection(("127.0.0.1", self.puerto), 0.2).close()
                return
            except OSError:
                time.sleep(0.02)
        raise RuntimeError("mosquitto did not start on port %d" % self.puerto)

    def parar(self):
        if self.proceso:
            self.proceso.kill()
            self.proceso.wait()
            self.proceso = None

# --- The host's side: every message of the group, decoded, in arrival order.

class Host:
    def __init__(self, puerto, grupo="ziral", temas=None, usuario=None, **tls):
        self.mensajes = []
        self.cerrojo = threading.Condition()
        self.c = mqtt.Client(client_id="host-%d" % os.getpid(), clean_session=True)
        if usuario:
            self.c.username_pw_set(*usuario)
        if tls:
            self.c.tls_set(**tls)
        self.c.on_message = self._llega
        listo = threading.Event()
        self.c.on_subscribe = lambda *a: listo.set()
        self.c.connect("127.0.0.1", puerto)
        self.c.subscribe([(t, 1) for t in temas or ["spBv1.0/%s/#" % grupo]])
        self.c.loop_start()
        if not listo.wait(5):
            raise RuntimeError("the host's subscription was not acknowledged")

    def _llega(self, _c, _u, msg):
        partes = msg.topic.split("/")
        if partes[2] in ("NCMD", "DCMD"):
            return  # the host's own commands
        p = Payload()
        p.ParseFromString(msg.payload)
        with self.cerrojo:
            self.mensajes.append((partes[2], partes, p, msg.qos, msg.retain))
            self.cerrojo.notify_all()

    def esperar(self, condicion, plazo=10):
        limite = time.time() + plazo
        with self.cerrojo:
            while not condicion(self.mensajes):
                restante = limite - time.time()
                if restante <= 0:
                    return False
                self.cerrojo.wait(restante)
            return True

    def tipos(self):
        with self.cerrojo:
            return [m[0] for m in self.mensajes]

    def enviar(self, topico, carga):
        self.c.publish(topico, carga, qos=1).wait_for_publish()

    def cerrar(self):
        self.c.loop_stop()
        self.c.disconnect()

# --- Checks

fallos = []
aprobados = [0]


def comprobar(condicion, texto):
    if condicion:
        aprobados[0] += 1
    else:
        fallos.append(texto)
        print("FAIL: " + texto, flush=True)


def escenario_pulsos(carpeta, pulsos, paso_s, nombre="pulsos.esc"):
    """fc1 ON and OFF every paso_s virtual seconds: one DDATA each, known in advance."""
    ruta = os.path.join(carpeta, nombre)
    with open(ruta, "w") as f:
        f.write("at 0 start\n")
        for i in range(1, pulsos + 1):
            t = i * paso_s
            f.write("at %d set fc1 ON\nat %d.5 set fc1 OFF\n" % (t, t))
        f.write("end %d\n" % ((pulsos + 1) * paso_s))
    return ruta


def arrancar_ziral(programa, puerto, escenario, carpeta, *extra, nodo="n1", err="ziral.err"):
    err = open(os.path.join(carpeta, err), "w+")
    # Each node's spool in the case's folder, never in the user's data.
    spool = [] if "--mqtt-spool" in extra else ["--mqtt-spool", os.path.join(carpeta, nodo + ".spool")]
    p = subprocess.Popen([programa, "--mqtt", "127.0.0.1:%d" % puerto, "--mqtt-node", nodo,
                          "--mqtt-group", "ziral", *spool, *extra, escenario],
                         stdout=subprocess.DEVNULL, stderr=err)
    procesos.append(p)
    p.fichero_err = err
    return p


def error_de(p):
    p.fichero_err.seek(0)
    return p.fichero_err.read()


def traza_ms(t):
    """A scenario's time t (s) on the node's clock: 2026-01-01 00:00:00 UTC + t."""
    return 1767225600000 + int(round(t * 1000))


def nombres_y_alias(dbirth):
    return {m.name: m for m in dbirth.metrics}


def alias_del_turno(mensajes):
    """The aliases of the shift's figures (and scans, which goes with every DDATA), from a DBIRTH."""
    for tipo, _, p, _, _ in mensajes:
        if tipo == "DBIRTH":
            return {m.alias for m in p.metrics if m.name.startswith("shift/") or m.name == "scans"}
    return set()


def solo_turno(payload, alias):
    """A DDATA with nothing but the shift's figures: their minute's refresh."""
    return all(x.alias in alias for x in payload.metrics)


def revisar_secuencia(mensajes, desde=0):
    """seq of every message but NDEATH, birth at 0, one more each (mod 256)."""
    esperado = None
    for tipo, _, p, _, _ in mensajes[desde:]:
        if tipo == "NDEATH":
            continue
        if tipo == "NBIRTH":
            esperado = 0
        if esperado is None:
            continue
        if p.seq != esperado:
            return "%s carries seq %d, %d expected" % (tipo, p.seq, esperado)
        esperado = (esperado + 1) % 256
    return None

# --- Cases

def caso_nacimiento(programa, carpeta):
    broker = Broker(carpeta)
    broker.arrancar()
    host = Host(broker.puerto)
    pulsos = 400  # enough DDATA for seq to wrap
    esc = escenario_pulsos(carpeta, pulsos, 10)
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, nodo="línea-3")
    codigo = p.wait(30)
    comprobar(codigo == 0, "the run ends with 0 (%s): %s" % (codigo, error_de(p)))
    comprobar(host.esperar(lambda ms: any(m[0] == "NDEATH" for m in ms)), "an NDEATH at the clean exit")
    ms = host.mensajes
    tipos = [m[0] for m in ms]
    comprobar(tipos[:2] == ["NBIRTH", "DBIRTH"], "NBIRTH then DBIRTH first: %s" % tipos[:3])
    comprobar(tipos[-1] == "NDEATH" and tipos.count("NDEATH") == 1, "the NDEATH last and once")
    comprobar(ms[0][1][3] == "línea-3" and ms[1][1][4] == "machine", "topics name the node and the device: %s" % ms[1][1])
    nbirth, dbirth, ndeath = ms[0][2], ms[1][2], ms[-1][2]
    nodo = {m.name: m for m in nbirth.metrics}
    comprobar(set(nodo) == {"bdSeq", "Node Control/Rebirth"}, "NBIRTH's metrics: %s" % sorted(nodo))
    comprobar(nodo["Node Control/Rebirth"].datatype == BOOLEAN and valor(nodo["Node Control/Rebirth"]) is False,
              "Node Control/Rebirth a Boolean false")
    comprobar(nodo["bdSeq"].datatype == INT64, "bdSeq an Int64")
    muerte = {m.name: m for m in ndeath.metrics}
    comprobar(list(muerte) == ["bdSeq"] and valor(muerte["bdSeq"]) == valor(nodo["bdSeq"]),
              "the NDEATH's bdSeq is the NBIRTH's")
    comprobar(not ndeath.HasField("seq"), "the NDEATH carries no seq")
    comprobar(ms[-1][3] == 1, "the NDEATH at QoS 1")
    comprobar(nbirth.HasField("timestamp") and nbirth.seq == 0 and dbirth.seq == 1, "births timed, seq 0 and 1")

    metricas = nombres_y_alias(dbirth)
    esperadas = {"sensor_calidad": BOOLEAN, "fc1": BOOLEAN, "fc26": BOOLEAN, "motor11": BOOLEAN, "marcha": BOOLEAN,
                 "modo": BOOLEAN, "calidad": INT32, "cnt1": INT32, "cnt6": INT32,
                 "num_PRIMERA": INT32, "num_TOTAL": INT32, "alarm/APL3.E33/active": BOOLEAN,
                 "alarm/DESCARTES/unacked": BOOLEAN, "alarm/DIARIO/shelved": BOOLEAN,
                 "alarm/TARJETA/text": STRING, "alarms unacked": INT32, "scans": UINT64,
                 "state": INT32, "state/name": STRING, "state/cause": STRING, "unit mode": INT32}
    for nombre, tipo in esperadas.items():
        comprobar(nombre in metricas and metricas[nombre].datatype == tipo,
                  "DBIRTH has %s as datatype %d" % (nombre, tipo))
    alias = [m.alias for m in dbirth.metrics]
    comprobar(all(m.HasField("alias") and m.HasField("datatype") and (m.WhichOneof("value") or m.is_null)
                  for m in dbirth.metrics), "every DBIRTH metric has an alias, a datatype and a value (or is null)")
    # The shift's figures: the shift named, times in ms, factors 0-1 or null where undefined.
    turno = {"shift/name": STRING, "shift/tiles": INT32, "shift/good": INT32, "shift/run time": INT64,
             "shift/planned time": INT64, "shift/availability": DOUBLE, "shift/performance": DOUBLE,
             "shift/quality": DOUBLE, "shift/oee": DOUBLE}
    for nombre, tipo in turno.items():
        comprobar(nombre in metricas and metricas[nombre].datatype == tipo,
                  "DBIRTH has %s as datatype %d" % (nombre, tipo))
    comprobar(re.fullmatch(r"Shift [123]: \d{4}-\d\d-\d\d \d\d:\d\d", valor(metricas["shift/name"]) or ""),
              "the shift named as the window names it: %r" % valor(metricas["shift/name"]))
    comprobar(valor(metricas["shift/tiles"]) == 0 and valor(metricas["shift/run time"]) == 0,
              "no tile and no run time at the birth")
    for nombre in ("shift/performance", "shift/quality", "shift/oee"):
        comprobar(metricas[nombre].is_null and metricas[nombre].WhichOneof("value") is None,
                  "%s undefined with no run time and no tile: null, no value" % nombre)
    comprobar(len(set(alias)) == len(alias) and not set(alias) & {m.alias for m in nbirth.metrics},
              "aliases unique over the node")
    comprobar(len(dbirth.metrics) >= 39 + 16 + 11 + 4 * 22 + 2, "every metric in the DBIRTH (%d)" % len(dbirth.metrics))

    # DDATA: aliases only, only what changed, in order, and every pulse of fc1.
    por_alias = {m.alias: m.name for m in dbirth.metrics}
    valores = {m.alias: valor(m) for m in dbirth.metrics}
    ddata = [m for m in ms if m[0] == "DDATA"]
    comprobar(all(not x.HasField("name") and x.HasField("alias") for d in ddata for x in d[2].metrics),
              "DDATA metrics by alias alone")
    repetidos = []
    flancos = []
    marcas = []
    for d in ddata:
        marcas.append(d[2].timestamp)
        for x in d[2].metrics:
            nombre = por_alias.get(x.alias)
            if nombre != "scans" and valores.get(x.alias) == valor(x):
                repetidos.append(nombre)
            valores[x.alias] = valor(x)
            if nombre == "fc1":
                flancos.append(valor(x))
    comprobar(not repetidos, "DDATA carries only what changed (repeated: %s)" % repetidos[:5])
    # fc1's value is ON = true: pulses ON, OFF, ... each once.
    comprobar(flancos == [True, False] * pulsos, "every pulse of fc1 once, in order (%d changes)" % len(flancos))
    comprobar(marcas == sorted(marcas), "DDATA timestamps in order")
    comprobar(all(not x.is_historical for d in ddata for x in d[2].metrics), "nothing historical on a live run")
    comprobar(valores[metricas["scans"].alias] >= pulsos * 100, "the scan counter travels with the data")
    # Started, the line not running: PackML Idle (4), in Production mode (1).
    estado = [valores[metricas[n].alias] for n in ("state", "state/name", "state/cause", "unit mode")]
    comprobar(estado == [4, "idle", "", 1], "the machine's state as PackML has it: %s" % estado)
    # The shift's figures: refreshed once a minute of the machine's time on an
    # idle line (riding on the pulses' DDATA when one goes then), never every
    # scan; a DDATA of theirs alone is the only one beside the pulses'.
    alias = alias_del_turno(ms)
    solos = [d[2].timestamp for d in ddata if solo_turno(d[2], alias)]
    comprobar(len(ddata) == 2 * pulsos + len(solos), "DDATA: the pulses' and the shift's alone (%d, %d alone)"
              % (len(ddata), len(solos)))
    plan = metricas["shift/planned time"].alias
    refrescos = [(d[2].timestamp, valor(x)) for d in ddata for x in d[2].metrics if x.alias == plan]
    comprobar(4010 // 60 - 1 <= len(refrescos) <= 4010 // 60 + 1
              and all(b[0] - a[0] >= 60000 and b[1] > a[1] for a, b in zip(refrescos, refrescos[1:])),
              "the planned time refreshed once a minute, moving on: %s" % refrescos[:4])
    comprobar(len(ddata) > 256, "seq wraps (%d DDATA)" % len(ddata))
    comprobar(revisar_secuencia(ms) is None, "seq without a gap: %s" % revisar_secuencia(ms))
    host.cerrar()
    broker.parar()


def caso_ordenes(programa, carpeta):
    """Rebirth on NCMD, bad NCMD and DCMD refused without harm, the will on SIGKILL."""
    broker = Broker(carpeta)
    broker.arrancar()
    host = Host(broker.puerto)
    esc = escenario_pulsos(carpeta, 999, 1000)  # the longest run: seconds of pulses
    diario = os.path.join(carpeta, "diario.sqlite")
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, "--journal", diario)
    comprobar(host.esperar(lambda ms: "DBIRTH" in [m[0] for m in ms]), "births")
    nbirth = host.mensajes[0][2]
    bdseq = valor(nbirth.metrics[[m.name for m in nbirth.metrics].index("bdSeq")])
    ncmd = "spBv1.0/ziral/NCMD/n1"
    dcmd = "spBv1.0/ziral/DCMD/n1/machine"
    malas = [(ncmd, b"\xff\xff\xff not protobuf"), (dcmd, b"\x12\x05\x0a\x03"),
             (ncmd, b""), (dcmd, b"\x0a" * 9)]
    cmd = Payload()
    m = cmd.metrics.add(name="scans", datatype=UINT64, long_value=7)
    malas.append((ncmd, cmd.SerializeToString()))
    malas.append((dcmd, cmd.SerializeToString()))
    malas.append(("spBv1.0/ziral/DCMD/n1/otra", cmd.SerializeToString()))
    escritura = Payload()
    escritura.metrics.add(name="fc3", datatype=BOOLEAN, boolean_value=True)
    malas.append((dcmd, escritura.SerializeToString()))
    for topico, carga in malas:
        host.enviar(topico, carga)
    antes = len(host.mensajes)
    renacer = Payload()
    renacer.metrics.add(name="Node Control/Rebirth", datatype=BOOLEAN, boolean_value=True)
    host.enviar(ncmd, renacer.SerializeToString())
    comprobar(host.esperar(lambda ms: "NBIRTH" in [x[0] for x in ms[antes:]]), "an NBIRTH again after the NCMD")
    comprobar(p.poll() is None, "the node still runs after bad commands: %s" % error_de(p))
    ms = host.mensajes
    i = next(k for k in range(antes, len(ms)) if ms[k][0] == "NBIRTH")
    comprobar(host.esperar(lambda ms: len(ms) > i + 1), "a DBIRTH follows")
    ms = host.mensajes
    comprobar(ms[i + 1][0] == "DBIRTH", "DBIRTH straight after the NBIRTH")
    otra = ms[i][2]
    comprobar(otra.seq == 0 and valor(otra.metrics[[x.name for x in otra.metrics].index("bdSeq")]) == bdseq,
              "the rebirth has seq 0 and the same bdSeq")
    comprobar(not any(x[0] == "NDEATH" for x in ms), "no death on a rebirth")
    comprobar(revisar_secuencia(ms) is None, "seq without a gap across the rebirth: %s" % revisar_secuencia(ms))

    # The refusals are journaled as the run goes (the journal commits every
    # 100 ms): read while it runs, then the node is killed.
    import sqlite3
    consulta = "select outcome, source, source_address, text from events where source = 'mqtt'"
    filas = []
    limite = time.time() + 5
    while time.time() < limite and len(filas) < len(malas) and p.poll() is None:
        try:
            filas = sqlite3.connect("file:%s?mode=ro" % diario, uri=True).execute(consulta).fetchall()
        except sqlite3.Error:
            pass
        time.sleep(0.05)
    p.send_signal(signal.SIGKILL)
    p.wait()
    comprobar(host.esperar(lambda ms: any(x[0] == "NDEATH" for x in ms)), "the will comes when killed")
    muerte = [x for x in host.mensajes if x[0] == "NDEATH"][0][2]
    comprobar(len(muerte.metrics) == 1 and muerte.metrics[0].name == "bdSeq" and valor(muerte.metrics[0]) == bdseq,
              "the will's bdSeq is the NBIRTH's")
    host.cerrar()
    broker.parar()

    filas = sqlite3.connect(diario).execute(consulta).fetchall()
    comprobar(len(filas) == len(malas) and all(f[0] == "refused" for f in filas),
              "each bad command journaled once as refused (%d of %d)" % (len(filas), len(malas)))
    textos = " | ".join(f[3] for f in filas)
    for trozo in ["NCMD refused: its payload", "DCMD refused: its payload", "'scans' is not a node command",
                  "no device 'otra'", "writes to 'scans' are off", "writes to 'fc3' are off",
                  "NCMD refused: it holds no metric"]:
        comprobar(trozo in textos, "journaled: %s" % trozo)


def caso_historico(programa, carpeta):
    """Store-and-forward across a broker stopped and restarted."""
    broker = Broker(carpeta)
    broker.arrancar()
    host = Host(broker.puerto)
    paso = 100
    pulsos = 9990
    esc = escenario_pulsos(carpeta, pulsos, paso)
    # On the virtual clock the outage spans days of the machine's time: a
    # backlog long enough to hold them.
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, "--mqtt-backlog", "300h")
    comprobar(host.esperar(lambda ms: sum(1 for m in ms if m[0] == "DDATA") > 20), "live data before")
    broker.parar()  # before the host leaves: what the broker confirmed, the host has
    host.cerrar()
    antes = list(host.mensajes)
    time.sleep(0.5)
    broker.arrancar()
    host = Host(broker.puerto)
    # The run may end while the broker is away: its node then waits for the
    # broker a while at the exit, to hand over the backlog before its death.
    comprobar(host.esperar(lambda ms: "NDEATH" in [m[0] for m in ms], 30), "the backlog and the death")
    p.wait(30)
    despues = list(host.mensajes)
    host.cerrar()
    broker.parar()
    tipos = [m[0] for m in despues]
    comprobar(tipos[:2] == ["NBIRTH", "DBIRTH"], "born again first: %s" % tipos[:3])
    b1 = [valor(x) for x in antes[0][2].metrics if x.name == "bdSeq"][0]
    b2 = [valor(x) for x in despues[0][2].metrics if x.name == "bdSeq"][0]
    comprobar(b2 == (b1 + 1) % 256, "a new connection's bdSeq (%d after %d)" % (b2, b1))
    # The pulses' changes: the shift's minute refreshes (see caso_nacimiento) apart.
    alias = alias_del_turno(despues)
    ddata = [m[2] for m in despues if m[0] == "DDATA" and not solo_turno(m[2], alias)]
    historicos = [d for d in ddata if d.metrics[0].is_historical]
    comprobar(len(historicos) > 0, "the missed changes are published")
    n = len(historicos)
    comprobar(all(d.metrics[0].is_historical for d in ddata[:n]), "historical ones first, then live")
    comprobar(all(x.is_historical and x.HasField("timestamp") for d in historicos for x in d.metrics),
              "each historical metric flagged and timed")
    vistos = [m[2].timestamp for m in antes if m[0] == "DDATA" and not solo_turno(m[2], alias)]
    marcas = [d.timestamp for d in ddata]
    comprobar(marcas == sorted(marcas), "in order after the outage")
    # What the broker may not have had when it died is sent again, as
    # history: a repeat is historical and older than what went before the outage.
    repetidos = [d for d in ddata if d.timestamp <= vistos[-1]]
    comprobar(all(d.metrics[0].is_historical for d in repetidos), "repeats only as history")
    comprobar(len(marcas) == len(set(marcas)), "each change once after the outage")
    # Every pulse, before and after, reaches the host: a pulse is two DDATA,
    # 0.5 s apart, one every 100 s of the machine's time.
    todas = sorted(set(vistos) | set(marcas))
    pasos = sorted(set(b - a for a, b in zip(todas, todas[1:])))
    comprobar(pasos == [500, (paso - 0.5) * 1000], "no change lost across the outage (steps %s)" % pasos[:6])
    comprobar(todas[-1] == traza_ms(pulsos * paso + 0.5), "up to the run's last change (%d, %d expected)" % (todas[-1], traza_ms(pulsos * paso + 0.5)))


def caso_perdida(programa, carpeta):
    """A backlog shorter than the outage: the newest changes kept, the loss said once."""
    broker = Broker(carpeta)
    broker.arrancar()
    host = Host(broker.puerto)
    paso = 100
    esc = escenario_pulsos(carpeta, 9990, paso)
    diario = os.path.join(carpeta, "diario.sqlite")
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, "--mqtt-backlog", "1h", "--journal", diario)
    comprobar(host.esperar(lambda ms: sum(1 for m in ms if m[0] == "DDATA") > 20), "live data before")
    broker.parar()
    host.cerrar()
    time.sleep(0.5)
    broker.arrancar()
    host = Host(broker.puerto)
    comprobar(host.esperar(lambda ms: "NDEATH" in [m[0] for m in ms], 30), "the backlog and the death")
    p.wait(30)
    historicos = [m[2] for m in host.mensajes if m[0] == "DDATA" and m[2].metrics[0].is_historical]
    comprobar(len(historicos) > 0, "the backlog is published")
    alcance = historicos[-1].timestamp - historicos[0].timestamp
    comprobar(alcance <= 3600 * 1000, "the backlog holds one hour of the machine's time (%d ms)" % alcance)
    err = error_de(p)
    frase = "the broker has been away longer than the backlog holds (1 h)"
    comprobar(err.count(frase) == 1, "the loss said once on standard error: %s" % err.strip()[:300])
    import sqlite3
    filas = sqlite3.connect(diario).execute(
        "select kind, source, text from events where kind = 'events_lost' and source = 'mqtt'").fetchall()
    comprobar(len(filas) == 1 and frase in filas[0][2], "the loss journaled once: %s" % filas)
    host.cerrar()
    broker.parar()


def caso_primario(programa, carpeta):
    """Births only while the primary host's STATE says online; an older STATE is ignored."""
    broker = Broker(carpeta)
    broker.arrancar()
    # Births and deaths only: a run born goes as fast as the broker takes
    # its data, and its pulses keep it going for seconds.
    host = Host(broker.puerto, temas=["spBv1.0/ziral/NBIRTH/#", "spBv1.0/ziral/NDEATH/#",
                                      "spBv1.0/ziral/DBIRTH/#"])
    esc = escenario_pulsos(carpeta, 99990, 10)
    estado = "spBv1.0/STATE/scada"
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, "--mqtt-primary-host", "scada")
    time.sleep(0.7)
    comprobar(host.tipos() == [], "no birth before the primary host is online: %s" % host.tipos()[:3])
    ahora = int(time.time() * 1000)

    def decir(online, marca):
        host.c.publish(estado, json.dumps({"online": online, "timestamp": marca}), qos=1,
                       retain=True).wait_for_publish()

    decir(True, ahora)
    comprobar(host.esperar(lambda ms: [m[0] for m in ms][:2] == ["NBIRTH", "DBIRTH"]), "births once online")
    decir(False, ahora - 1000)
    time.sleep(0.3)
    comprobar("NDEATH" not in host.tipos(), "an older STATE is ignored")
    decir(False, ahora + 1000)
    comprobar(host.esperar(lambda ms: "NDEATH" in [m[0] for m in ms]), "an NDEATH when the host goes offline")
    n = len(host.mensajes)
    time.sleep(0.5)
    comprobar(len(host.mensajes) == n, "nothing while the host is offline")
    decir(True, ahora + 2000)
    comprobar(host.esperar(lambda ms: "NBIRTH" in [m[0] for m in ms[n:]]), "born again once the host is back")
    b = [[valor(x) for x in m[2].metrics if x.name == "bdSeq"][0] for m in host.mensajes if m[0] in ("NBIRTH", "NDEATH")]
    comprobar(b[0] == b[1] and b[2] == (b[1] + 1) % 256, "the death ends its connection; a new one, a new bdSeq: %s" % b)
    comprobar(p.poll() is None, "the run went on meanwhile")
    p.send_signal(signal.SIGTERM)
    p.wait(30)
    host.c.publish(estado, b"", retain=True).wait_for_publish()
    host.cerrar()
    broker.parar()


def caso_tls(programa, carpeta):
    """TLS with a certificate authority made here; a client certificate; a wrong authority refused."""
    def ssl(*a):
        subprocess.run(["openssl", *a], cwd=carpeta, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    ssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=ca prueba",
        "-keyout", "ca.key", "-out", "ca.crt")
    for quien, cn in [("servidor", "127.0.0.1"), ("cliente", "n1")]:
        ssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + cn, "-keyout", quien + ".key",
            "-out", quien + ".csr")
        extra = ["-extfile", "ext.cnf"] if quien == "servidor" else []
        with open(os.path.join(carpeta, "ext.cnf"), "w") as f:
            f.write("subjectAltName=IP:127.0.0.1\n")
        ssl("x509", "-req", "-in", quien + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-out", quien + ".crt", *extra)
    ssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=otra",
        "-keyout", "otra.key", "-out", "otra.crt")
    k = lambda n: os.path.join(carpeta, n)
    broker = Broker(carpeta, ["allow_anonymous true", "cafile " + k("ca.crt"), "certfile " + k("servidor.crt"),
                              "keyfile " + k("servidor.key"), "require_certificate true"])
    broker.arrancar()
    host = Host(broker.puerto, ca_certs=k("ca.crt"), certfile=k("cliente.crt"), keyfile=k("cliente.key"))
    esc = escenario_pulsos(carpeta, 3, 10)
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, "--mqtt-cafile", k("ca.crt"),
                       "--mqtt-cert", k("cliente.crt"), "--mqtt-key", k("cliente.key"))
    comprobar(p.wait(20) == 0, "the run over TLS ends with 0: %s" % error_de(p))
    comprobar(host.esperar(lambda ms: "NDEATH" in [m[0] for m in ms]), "births, data and death over TLS")
    comprobar(host.tipos().count("DDATA") == 6, "every change over TLS (%d DDATA)" % host.tipos().count("DDATA"))
    n = len(host.mensajes)
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, "--mqtt-cafile", k("otra.crt"),
                       "--mqtt-cert", k("cliente.crt"), "--mqtt-key", k("cliente.key"))
    p.wait(30)
    comprobar(len(host.mensajes) == n, "nothing published to a broker whose certificate is not trusted")
    comprobar("MQTT" in error_de(p), "the failure said: %s" % error_de(p).strip()[:200])
    host.cerrar()
    broker.parar()


def caso_clave(programa, carpeta):
    """A user and password: accepted from a file, refused when wrong, never from the command line."""
    claves = os.path.join(carpeta, "claves")
    with open(claves, "w") as f:
        f.write("ziral:secreta\nhost:otra\n")
    subprocess.run(["mosquitto_passwd", "-U", claves], check=True)
    broker = Broker(carpeta, ["allow_anonymous false", "password_file " + claves])
    broker.arrancar()
    host = Host(broker.puerto, usuario=("host", "otra"))
    esc = escenario_pulsos(carpeta, 3, 10)
    fichero = os.path.join(carpeta, "clave")
    with open(fichero, "w") as f:
        f.write("secreta\n")
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, "--mqtt-user", "ziral", "--mqtt-password-file", fichero)
    comprobar(p.wait(20) == 0, "the run with its password ends with 0: %s" % error_de(p))
    comprobar(host.esperar(lambda ms: "NDEATH" in [m[0] for m in ms]), "published with the right password")
    n = len(host.mensajes)
    os.environ["ZIRAL_MQTT_PASSWORD"] = "mala"
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, "--mqtt-user", "ziral")
    del os.environ["ZIRAL_MQTT_PASSWORD"]
    p.wait(30)
    err = error_de(p)
    comprobar("refused the connection" in err and "not authori" in err, "a wrong password said: %s" % err.strip()[:200])
    comprobar(err.count("refused the connection") == 1, "said once, however often it is tried")
    time.sleep(0.3)
    comprobar(len(host.mensajes) == n, "nothing published with a wrong password")
    r = subprocess.run([programa, "--mqtt", "127.0.0.1:%d" % broker.puerto, "--mqtt-user", "ziral",
                        "--mqtt-password", "secreta", esc], capture_output=True, text=True)
    comprobar(r.returncode == 2 and "never given on the command line" in r.stderr,
              "--mqtt-password refused: %s" % r.stderr.strip())
    host.cerrar()
    broker.parar()


# --- The spool: store-and-forward across a restart

CABECERA = "ziral-mqtt-spool\t1\tziral\tn1\n"


def pulsos_ms(pulsos, paso):
    """The times of the DDATA of escenario_pulsos, in order."""
    return [traza_ms(i * paso + d) for i in range(1, pulsos + 1) for d in (0, 0.5)]


def sin_broker(programa, carpeta, esc, *extra, err="sin_broker.err"):
    """A run with no broker reachable: a port nobody listens on."""
    p = arrancar_ziral(programa, puerto_libre(), esc, carpeta, *extra, err=err)
    p.wait(30)
    return p


def con_broker(programa, carpeta, broker, esc, *extra, err="con_broker.err"):
    """A run on the broker, seen by a host from before its birth to its death."""
    host = Host(broker.puerto)
    p = arrancar_ziral(programa, broker.puerto, esc, carpeta, *extra, err=err)
    host.esperar(lambda ms: "NDEATH" in [m[0] for m in ms], 20)
    p.wait(30)
    host.cerrar()
    return p, list(host.mensajes)


def partes_ddata(mensajes):
    """(historical, live) DDATA timestamps of the pulses (the shift's minute refreshes apart),
    and whether the historical ones all came first."""
    alias = alias_del_turno(mensajes)
    ddata = [m[2] for m in mensajes if m[0] == "DDATA" and not solo_turno(m[2], alias)]
    hist = [d.timestamp for d in ddata if d.metrics[0].is_historical]
    vivos = [d.timestamp for d in ddata if not d.metrics[0].is_historical]
    primero = all(d.metrics[0].is_historical for d in ddata[:len(hist)])
    cada = all(x.is_historical for d in ddata[:len(hist)] for x in d.metrics)
    return hist, vivos, primero and cada


def caso_spool(programa, carpeta):
    """A run with the broker away, then one with it up: the first run's changes first, as history, once."""
    spool = os.path.join(carpeta, "n1.spool")
    primera = escenario_pulsos(carpeta, 5, 10, "primera.esc")
    p = sin_broker(programa, carpeta, primera)
    comprobar(p.returncode == 0, "the run without a broker ends well (%s)" % p.returncode)
    comprobar(os.path.exists(spool) and os.stat(spool).st_mode & 0o777 == 0o600,
              "the spool is left, mode 0600")
    comprobar("wait in the spool '%s'" % spool in error_de(p), "the exit says where they wait: %s" % error_de(p)[-300:])
    broker = Broker(carpeta)
    broker.arrancar()
    segunda = escenario_pulsos(carpeta, 3, 7, "segunda.esc")
    p, mensajes = con_broker(programa, carpeta, broker, segunda)
    tipos = [m[0] for m in mensajes]
    comprobar(tipos[:2] == ["NBIRTH", "DBIRTH"], "born first: %s" % tipos[:3])
    comprobar(revisar_secuencia(mensajes) is None, "seq without a gap: %s" % revisar_secuencia(mensajes))
    hist, vivos, primero = partes_ddata(mensajes)
    comprobar(hist == pulsos_ms(5, 10), "the first run's changes, in order, once: %s" % hist)
    comprobar(primero, "history first, each metric flagged")
    comprobar(vivos == pulsos_ms(3, 7), "then the second run's, live: %s" % vivos)
    with open(spool) as f:
        comprobar(f.read() == CABECERA, "the spool emptied once the broker took them")
    # A third run has nothing of the first's to send again.
    p, mensajes = con_broker(programa, carpeta, broker, segunda, err="tercera.err")
    hist, vivos, _ = partes_ddata(mensajes)
    comprobar(hist == [] and vivos == pulsos_ms(3, 7), "nothing sent twice across runs: %s" % hist)
    broker.parar()


def caso_spool_matado(programa, carpeta):
    """A run SIGKILLed with the broker away: what it spooled is published by the next."""
    spool = os.path.join(carpeta, "n1.spool")
    esc = escenario_pulsos(carpeta, 40, 1, "largo.esc")  # a pulse every second of the wall clock
    p = arrancar_ziral(programa, puerto_libre(), esc, carpeta, "--realtime", err="matado.err")
    limite = time.time() + 15
    while time.time() < limite:
        if os.path.exists(spool):
            with open(spool) as f:
                if f.read().count("\nB ") >= 4:
                    break
        time.sleep(0.1)
    p.kill()
    p.wait()
    broker = Broker(carpeta)
    broker.arrancar()
    corto = escenario_pulsos(carpeta, 1, 3, "corto.esc")
    p, mensajes = con_broker(programa, carpeta, broker, corto)
    hist, vivos, primero = partes_ddata(mensajes)
    todos = pulsos_ms(40, 1)
    comprobar(len(hist) >= 4 and hist == todos[:len(hist)],
              "the killed run's changes, from its first, in order, once: %s" % hist)
    comprobar(primero and vivos == pulsos_ms(1, 3), "history, then live: %s" % vivos)
    broker.parar()


def caso_spool_danado(programa, carpeta):
    """A damaged spool: one sentence naming it and what, its good part published, no crash."""
    sano = os.path.join(carpeta, "sano.spool")
    esc = escenario_pulsos(carpeta, 3, 10, "tres.esc")  # six batches
    sin_broker(programa, carpeta, esc, "--mqtt-spool", sano)
    with open(sano, "rb") as f:
        bueno = f.read()
    lineas = bueno.split(b"\n")
    comprobar(len(lineas) == 8 and lineas[-1] == b"", "six batches spooled: %r" % bueno[:400])
    todos = pulsos_ms(3, 10)
    uno = lineas[2]
    volteado = uno[:-10] + (b"9" if uno[-10:-9] != b"9" else b"8") + uno[-9:]
    dejado = "it is left as it is; this run keeps its backlog in memory only"
    # name, the file's bytes, the sentence, the batches kept, whether the file is left as it was
    casos = [
        ("cut short", bueno[:-5], "is cut short in its line 7 (a write that did not end): "
         "the 5 batches before it are kept", 5, False),
        ("garbage line", b"\n".join(lineas[:3] + [b"\x00\xffgarbage"] + lineas[4:]),
         "is damaged in its line 4 (its check does not match): the 2 batches before it are kept", 2, False),
        ("a digit changed", b"\n".join(lineas[:2] + [volteado] + lineas[3:]),
         "is damaged in its line 3 (its check does not match): the 1 batches before it are kept", 1, False),
        ("another node's", bueno.replace(b"\tn1\n", b"\tn9\n", 1),
         "is the node ziral/n9's, not this one's (ziral/n1): " + dejado, 0, True),
        ("a newer format", bueno.replace(b"\t1\t", b"\t2\t", 1),
         "is of a newer format (2) than this program's (1): " + dejado, 0, True),
        ("not a spool", b"PK\x03\x04" + os.urandom(200), "is not a ziral MQTT spool: " + dejado, 0, True),
        ("header alone, cut", CABECERA.encode()[:9], None, 0, False),
    ]
    broker = Broker(carpeta)
    broker.arrancar()
    for nombre, contenido, frase, guardados, intacto in casos:
        ruta = os.path.join(carpeta, nombre.replace(" ", "_").replace("'", "") + ".spool")
        with open(ruta, "wb") as f:
            f.write(contenido)
        os.chmod(ruta, 0o600)
        p, mensajes = con_broker(programa, carpeta, broker, esc, "--mqtt-spool", ruta, err=nombre + ".err")
        err = error_de(p)
        comprobar(p.returncode == 0, "%s: the run ends well (%s): %s" % (nombre, p.returncode, err[-300:]))
        if frase:
            comprobar(err.count("the MQTT spool '%s' %s" % (ruta, frase)) == 1,
                      "%s: said once, naming the file: %s" % (nombre, err[-400:]))
        else:
            comprobar("spool" not in err, "%s: nothing to say: %s" % (nombre, err[-300:]))
        hist, vivos, primero = partes_ddata(mensajes)
        comprobar(hist == todos[:guardados] and primero, "%s: its good part published first: %s" % (nombre, hist))
        comprobar(vivos == todos, "%s: the live data as always" % nombre)
        with open(ruta, "rb") as f:
            despues = f.read()
        comprobar(despues == (contenido if intacto else CABECERA.encode()),
                  "%s: %s" % (nombre, "left as it was" if intacto else "its damage gone with the rest"))
    # A spool that cannot be written: said once, the run goes on in memory.
    fichero = os.path.join(carpeta, "un_fichero")
    open(fichero, "w").close()
    ruta = os.path.join(fichero, "n1.spool")
    p, mensajes = con_broker(programa, carpeta, broker, esc, "--mqtt-spool", ruta, err="no_se_escribe.err")
    err = error_de(p)
    comprobar(p.returncode == 0 and err.count("cannot make the folder of the MQTT spool '%s': Not a directory; "
                                              "this run keeps its backlog in memory only" % ruta) == 1,
              "an unwritable spool said once: %s" % err[-300:])
    comprobar(partes_ddata(mensajes)[1] == todos, "and the run published as always")
    broker.parar()


def caso_spool_cerrojo(programa, carpeta):
    """Two nodes with one id on one spool: the second is refused, the first goes on."""
    esc = escenario_pulsos(carpeta, 30, 1, "largo.esc")
    spool = os.path.join(carpeta, "n1.spool")
    a = arrancar_ziral(programa, puerto_libre(), esc, carpeta, "--realtime", err="a.err")
    limite = time.time() + 10
    while time.time() < limite and not os.path.exists(spool + ".lock"):
        time.sleep(0.05)
    time.sleep(0.3)
    b = arrancar_ziral(programa, puerto_libre(), esc, carpeta, err="b.err")
    rc = b.wait(10)
    err = error_de(b)
    comprobar(rc == 2, "the second node refused with status 2 (%s)" % rc)
    comprobar(("the MQTT spool '%s' is in use by another process: is another edge node running as ziral/n1? "
               "Give each node its own --mqtt-node (or --mqtt-spool)" % spool) in err, "said: %s" % err[-300:])
    comprobar(a.poll() is None, "the first node goes on")
    a.kill()
    a.wait()
    # Its holder gone, the spool is free again.
    c = arrancar_ziral(programa, puerto_libre(), escenario_pulsos(carpeta, 1, 1, "corto.esc"), carpeta, err="c.err")
    comprobar(c.wait(20) == 0, "free once its holder is gone: %s" % error_de(c)[-300:])



def caso_ventana(programa, carpeta):
    """The window's program loads the node from its module only with --mqtt;
    without the module, or with one that is not a library, it says so and
    ends with 2 before any window."""
    entorno = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=os.path.join(carpeta, "datos"),
                   XDG_CONFIG_HOME=os.path.join(carpeta, "config"))
    broker = Broker(carpeta)
    broker.arrancar()
    host = Host(broker.puerto)
    err = open(os.path.join(carpeta, "ventana.err"), "w+")
    p = subprocess.Popen([programa, "--mqtt", "127.0.0.1:%d" % broker.puerto, "--mqtt-node", "n1",
                          "--mqtt-spool", os.path.join(carpeta, "n1.spool")],
                         stdout=subprocess.DEVNULL, stderr=err, env=entorno)
    procesos.append(p)
    comprobar(host.esperar(lambda ms: [m[0] for m in ms][:2] == ["NBIRTH", "DBIRTH"], 20),
              "the window's node is born: %s" % host.tipos()[:3])
    metricas = nombres_y_alias(host.mensajes[1][2]) if len(host.mensajes) > 1 else {}
    comprobar("fc1" in metricas and "state/name" in metricas, "its DBIRTH names the machine's metrics")
    p.terminate()
    comprobar(p.wait(20) is not None, "the window ends on SIGTERM")
    comprobar(host.esperar(lambda ms: any(m[0] == "NDEATH" for m in ms)), "an NDEATH at its exit")
    host.cerrar()

    # A copy of the program in a folder of its own: the module is looked for
    # beside it, never in the working folder.
    solo = os.path.join(carpeta, "solo")
    os.mkdir(solo)
    copia = os.path.join(solo, "ziral")
    shutil.copy2(programa, copia)
    modulo = os.path.join(solo, "ziral-mqtt.so")
    for caso, preparar, esperado in (
            ("no module", lambda: None, "ziral: cannot load the edge node: its module is not found (%s, " % modulo),
            ("not a library", lambda: open(modulo, "w").write("not a library\n"),
             "ziral: cannot load the edge node: %s: " % modulo)):
        preparar()
        r = subprocess.run([copia, "--mqtt", "127.0.0.1:%d" % broker.puerto, "--mqtt-node", "n1"],
                           cwd=os.path.dirname(programa), env=entorno, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, timeout=30)
        comprobar(r.returncode == 2 and r.stderr.startswith(esperado),
                  "%s: ends with 2 saying why (%s): %r" % (caso, r.returncode, r.stderr))
    broker.parar()


CASOS = {"nacimiento": caso_nacimiento, "ordenes": caso_ordenes, "historico": caso_historico,
         "perdida": caso_perdida, "primario": caso_primario,
         "tls": caso_tls, "clave": caso_clave, "spool": caso_spool, "spool_matado": caso_spool_matado,
         "spool_danado": caso_spool_danado, "spool_cerrojo": caso_spool_cerrojo,
         "ventana": caso_ventana}


def main():
    caso, programa = sys.argv[1], sys.argv[2]
    carpeta = tempfile.mkdtemp(prefix="ziral-mqtt-")
    try:
        CASOS[caso](programa, carpeta)
    except Exception as e:  # a case that breaks is a failure, said
        import traceback
        traceback.print_exc()
        fallos.append("%s: %r" % (caso, e))
    finally:
        for p in procesos:
            if p.poll() is None:
                p.kill()
                p.wait()
        if not fallos:
            shutil.rmtree(carpeta, ignore_errors=True)
        else:
            print("kept for a look: " + carpeta)
    print("%d passed, %d failed" % (aprobados[0], len(fallos)))
    sys.exit(1 if fallos else 0)


if __name__ == "__main__":
    main()
