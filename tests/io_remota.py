#!/usr/bin/python3
"""The remote-I/O client of ziral-escenario against a small I/O bank served
by pymodbus, an implementation of its own:

    io_remota.py CASE ZIRAL_ESCENARIO

CASE is one of
  mapa        a map file with inversion, coils (function 15), holding
              registers both ways (function 23) and discrete inputs: the
              frames of each exchange, the inputs the charts see, the outputs
              the bank sees;
  por_omision the default map against a bank laid out as ziral's external
              block: three transactions an exchange;
  callado     the bank stops answering for a while once motor1 is written ON:
              the loss within two scan periods, the outputs' back-off, the
              return, all journaled;
  cierra      the bank closes the connection at that moment, and takes the
              next one;
  excepcion   the map names an address the bank does not have: an exception
              answer is a lost link that says so;
  ausente     nobody listens: the run keeps its time and ends, the alarm on;
  ventana     ziral itself (offscreen) with --io and the default map: linked,
              the bank's sensors on the window's inputs, journaled.
Each case prints '1 passed, 0 failed' or fails with what it saw.
"""

import asyncio
import logging
import os
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.server.async_io import ModbusTcpServer

CASO, ESCENARIO = sys.argv[1], sys.argv[2]
# The case 'ventana' runs ziral, the program after it.
ZIRAL = sys.argv[3] if len(sys.argv) > 3 else None
# pymodbus says each dropped connection as an error; the cases make them.
logging.getLogger("pymodbus").setLevel(logging.CRITICAL)


def falla(texto):
    print("FAIL (%s): %s" % (CASO, texto))
    sys.exit(1)


class Banco(ModbusSlaveContext):
    """Coils, discrete inputs, holding and input registers 0-199; each
    request's function and range logged; a trigger when coil `disparo` is
    written `valor_disparo`."""

    def __init__(self, disparo=None, valor_disparo=None, accion=None):
        bloque = lambda: ModbusSequentialDataBlock(0, [0] * 200)
        super().__init__(di=bloque(), co=bloque(), hr=bloque(), ir=bloque(), zero_mode=True)
        self.peticiones = []
        self.disparo, self.valor_disparo, self.accion = disparo, valor_disparo, accion
        self.disparado = None
        self.mutex = threading.Lock()

    def getValues(self, fc, address, count=1):
        with self.mutex:
            self.peticiones.append((fc, "r", address, count))
        return super().getValues(fc, address, count)

    def setValues(self, fc, address, values):
        with self.mutex:
            self.peticiones.append((fc, "w", address, len(values)))
        super().setValues(fc, address, values)
        if (self.disparado is None and fc == 15 and self.disparo is not None
                and address <= self.disparo < address + len(values)
                and values[self.disparo - address] == self.valor_disparo):
            self.disparado = time.monotonic()
            self.accion()

    def coil(self, a):
        return super().getValues(1, a, 1)[0]


class Servidor:
    """The bank on a free loopback port, in a thread with its own loop."""

    def __init__(self, banco):
        self.banco = banco
        self.loop = asyncio.new_event_loop()
        listo = threading.Event()

        def correr():
            asyncio.set_event_loop(self.loop)
            self.server = ModbusTcpServer(ModbusServerContext(slaves=banco, single=True),
                                          address=("127.0.0.1", 0), loop=self.loop)
            self.loop.create_task(self.server.serve_forever())

            async def puerto():
                while self.server.server is None:
                    await asyncio.sleep(0.01)
                self.puerto = self.server.server.sockets[0].getsockname()[1]
                listo.set()
            self.loop.create_task(puerto())
            self.loop.run_forever()

        self.hilo = threading.Thread(target=correr, daemon=True)
        self.hilo.start()
        if not listo.wait(10):
            falla("the pymodbus bank did not start")

    def cerrar_conexiones(self):
        # Called on the loop's own thread, inside a request.
        for h in list(self.server.active_connections.values()):
            h.transport.close()


def puerto_libre():
    import socket
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def correr_escenario(texto, puerto, mapa=None, tiempo_max=30):
    d = tempfile.mkdtemp()
    esc = os.path.join(d, "e.esc")
    with open(esc, "w") as f:
        f.write(texto)
    diario = os.path.join(d, "j.sqlite")
    orden = [ESCENARIO, "--realtime", "--io", "modbus:127.0.0.1:%d" % puerto, "--journal", diario]
    if mapa is not None:
        with open(os.path.join(d, "b.map"), "w") as f:
            f.write(mapa)
        orden += ["--io-map", os.path.join(d, "b.map")]
    orden.append(esc)
    t0 = time.monotonic()
    r = subprocess.run(orden, capture_output=True, text=True, timeout=tiempo_max)
    filas = sqlite3.connect(diario).execute(
        "SELECT text FROM events WHERE kind = 'io_link' ORDER BY id").fetchall()
    return r, [f[0] for f in filas], time.monotonic() - t0


def comprobar(r, esperado):
    if r.returncode != 0 or not r.stdout.endswith(esperado):
        falla("ziral-escenario ended %d:\n%s%s" % (r.returncode, r.stdout, r.stderr))


# The bank of the map file below: sensors on discrete inputs 20-40 (fc21 wired
# active-low), sensor_calidad and calidad in holding registers, motor1 on
# coil 0 (active-low), the pushers in holding registers 10-16.
MAPA = """# bank A
sensor_calidad holding 1
calidad        holding 0
motor1 coil 0 inverted
motor2 coil 1
""" + "".join("fc%d discrete %d%s\n" % (n, 20 + i, " inverted" if n == 21 else "")
              for i, n in enumerate(list(range(1, 8)) + list(range(11, 18)) + list(range(21, 27)))) \
    + "".join("ext%d holding %d\n" % (n, 9 + n) for n in range(1, 8))

MARCHA = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n"


def caso_mapa():
    banco = Banco()
    # Stackers up: fc22-fc26 ON on the wire, fc21 ON as a 0 (active-low).
    for i, n in enumerate(list(range(1, 8)) + list(range(11, 18)) + list(range(21, 27))):
        banco.store["d"].setValues(20 + i, [1 if 22 <= n <= 26 else 0])
    banco.store["h"].setValues(0, [2, 0])  # calidad TERCERA, sensor_calidad OFF
    s = Servidor(banco)
    r, filas, _ = correr_escenario(
        MARCHA + "at 0.5 expect fc21 = FC21_ON\nat 0.5 expect fc22 = FC22_ON\n"
        "at 0.5 expect fc1 = FC1_OFF\nat 0.5 expect calidad = CALIDAD_3\n"
        "at 0.5 expect motor1 = M1_OFF\nat 1.5 expect motor1 = M1_ON\n"
        "at 1.5 expect etapa_M1 = 1\nat 2 expect alarm ENLACE_IO inactive\nend 2\n",
        s.puerto, MAPA)
    comprobar(r, "8 passed, 0 failed\n")
    # Inverted motor1: OFF is a 1 on the wire, ON a 0.
    if banco.coil(0) != 0:
        falla("motor1 ON reached coil 0 as %d, not 0 (inverted)" % banco.coil(0))
    escritos = [p for p in banco.peticiones if p[0] == 15]
    if not escritos or escritos[0] != (15, "w", 0, 2):
        falla("the coils were not written by one function 15 of coils 0-1: %r" % escritos[:3])
    # Every exchange: function 15, 23 (holding 10-16 written, 0-1 read), 2.
    # 23 logs its write and its read; each exchange is these four records.
    patron = [(15, "w", 0, 2), (23, "w", 10, 7), (23, "r", 0, 2), (2, "r", 20, 20)]
    p = banco.peticiones
    n = len(p) // 4
    if n < 15 or p[:4 * n] != patron * n:
        falla("the exchanges are not 15, 23, 2 each: %r" % p[:12])
    if len(filas) != 1 or not filas[0].startswith("remote I/O at 127.0.0.1:%d linked, round trip"
                                                    % s.puerto):
        falla("journal: %r" % filas)


def caso_por_omision():
    banco = Banco()
    banco.store["d"].setValues(100 + 16, [1])  # fc22, up
    s = Servidor(banco)
    r, filas, _ = correr_escenario("at 0.5 expect fc22 = FC22_ON\nat 0.5 expect fc21 = FC21_OFF\n"
                                   "end 1\n", s.puerto)
    comprobar(r, "2 passed, 0 failed\n")
    patron = [(15, "w", 100, 15), (2, "r", 100, 21), (4, "r", 0, 1)]
    p = banco.peticiones
    n = len(p) // 3
    if n < 5 or p[:3 * n] != patron * n:
        falla("the default map's exchange is not 15, 2, 4: %r" % p[:9])


def caso_perdida(accion_de):
    banco = Banco(disparo=0, valor_disparo=0)
    s = Servidor(banco)
    banco.accion = accion_de(s)
    r, filas, _ = correr_escenario(
        MARCHA + "at 0.9 expect alarm ENLACE_IO inactive\n"
        "within 1.1 1.2 expect alarm ENLACE_IO active\n"
        "within 1.2 6 expect alarm ENLACE_IO inactive\nat 6 expect motor1 = M1_ON\nend 6\n",
        s.puerto, MAPA)
    comprobar(r, "4 passed, 0 failed\n")
    if len(filas) != 3 or not filas[0].startswith("remote I/O at 127.0.0.1:%d linked" % s.puerto) \
            or not filas[1].startswith("remote I/O at 127.0.0.1:%d lost: " % s.puerto) \
            or "outputs held off, connecting again with back-off" not in filas[1] \
            or not filas[2].startswith("remote I/O at 127.0.0.1:%d back, round trip" % s.puerto):
        falla("journal: %r" % filas)
    # Back: the first write after connecting again sends every output off
    # (motor1 inverted: coil 0 = 1), the charts' own after it.
    if banco.coil(0) != 0:
        falla("motor1 is not ON on the bank after the return")
    return filas


def caso_callado():
    def accion(s):
        return lambda: time.sleep(1.5)  # the loop blocked: no answer
    filas = caso_perdida(accion)
    if "no answer in time" not in filas[1] and "two scan periods" not in filas[1]:
        falla("the loss does not say it timed out: %r" % filas[1])


def caso_cierra():
    def accion(s):
        return s.cerrar_conexiones
    filas = caso_perdida(accion)
    if "closed the connection" not in filas[1] and "cannot connect" not in filas[1]:
        falla("the loss does not say the connection was closed: %r" % filas[1])


def caso_excepcion():
    banco = Banco()
    s = Servidor(banco)
    r, filas, _ = correr_escenario("at 1 expect alarm ENLACE_IO active\nat 2 expect alarm "
                                   "ENLACE_IO active\nend 2\n", s.puerto,
                                   "fc1 discrete 500\nmotor1 coil 0\n")
    comprobar(r, "2 passed, 0 failed\n")
    if not filas or "function 2 (discrete inputs 500): Illegal data address" not in filas[0]:
        falla("journal: %r" % filas)


def caso_ausente():
    r, filas, dura = correr_escenario("at 1 expect alarm ENLACE_IO active\nend 2\n", puerto_libre())
    comprobar(r, "1 passed, 0 failed\n")
    if not (1.9 < dura < 6):
        falla("a run of 2 s took %.1f s" % dura)
    if not filas or "cannot connect: Connection refused" not in filas[0]:
        falla("journal: %r" % filas)


def caso_ventana():
    import signal
    banco = Banco()
    s = Servidor(banco)
    d = tempfile.mkdtemp()
    entorno = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=d + "/datos",
                   XDG_CONFIG_HOME=d + "/config")
    fuentes = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = subprocess.Popen([ZIRAL, "--io", "modbus:127.0.0.1:%d" % s.puerto, "--journal",
                          d + "/j.sqlite"], cwd=fuentes, env=entorno, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # Ten exchanges at the window's 100 ms: the program is up and linked.
    for _ in range(300):
        if len(banco.peticiones) >= 30:
            break
        time.sleep(0.1)
    p.send_signal(signal.SIGTERM)
    _, err = p.communicate(timeout=30)
    if p.returncode != 0:
        falla("ziral ended %d: %s" % (p.returncode, err))
    patron = [(15, "w", 100, 15), (2, "r", 100, 21), (4, "r", 0, 1)]
    if len(banco.peticiones) < 30 or banco.peticiones[:30] != patron * 10:
        falla("the window's exchanges: %r" % banco.peticiones[:9])
    filas = sqlite3.connect(d + "/j.sqlite").execute(
        "SELECT text FROM events WHERE kind = 'io_link'").fetchall()
    if len(filas) != 1 or not filas[0][0].startswith("remote I/O at 127.0.0.1:%d linked" % s.puerto):
        falla("journal: %r" % filas)


{"ventana": caso_ventana, "mapa": caso_mapa, "por_omision": caso_por_omision, "callado": caso_callado,
 "cierra": caso_cierra, "excepcion": caso_excepcion, "ausente": caso_ausente}[CASO]()
print("1 passed, 0 failed")
