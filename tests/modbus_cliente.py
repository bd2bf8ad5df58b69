#!/usr/bin/python3
"""Modbus TCP client for the server's tests, on Debian's pymodbus (3.0).

    modbus_cliente.py PORT 'JSON list of operations'

Runs the operations in order over one pymodbus connection to 127.0.0.1:PORT
and prints one JSON list with a result per operation. Frames that pymodbus
will not build (a wrong byte count, a header cut short) go over plain
sockets of their own, marked "crudo", "mitad" and "silencio".
"""

import json
import socket
import sys
import time

from pymodbus.client import ModbusTcpClient
from pymodbus.exceptions import ModbusException
from pymodbus.pdu import ExceptionResponse

HOST = "127.0.0.1"


def resultado(respuesta, leer):
    if isinstance(respuesta, ExceptionResponse):
        return {"excepcion": respuesta.exception_code, "funcion": respuesta.function_code}
    if respuesta.isError():
        return {"error": str(respuesta)}
    return leer(respuesta)


def bits(n):
    return lambda r: {"valores": [int(b) for b in r.bits[:n]]}


def conectar(port):
    cliente = ModbusTcpClient(HOST, port=port, timeout=3, retries=0)
    if not cliente.connect():
        raise SystemExit("no connection to %s:%d" % (HOST, port))
    return cliente


def crudo(port, trama, espera=3.0):
    """Sends the bytes and returns what comes back before the server closes
    or `espera` seconds pass."""
    with socket.create_connection((HOST, port), timeout=espera) as s:
        s.sendall(trama)
        recibido = b""
        try:
            while True:
                # One whole answer is enough: the MBAP length says its size.
                if len(recibido) >= 6 and len(recibido) >= 6 + int.from_bytes(recibido[4:6], "big"):
                    return {"respuesta": recibido.hex(), "cerrada": False}
                trozo = s.recv(512)
                if not trozo:
                    return {"respuesta": recibido.hex(), "cerrada": True}
                recibido += trozo
        except socket.timeout:
            return {"respuesta": recibido.hex(), "cerrada": False}


def silencio(port, trama, espera):
    """Sends part of a frame, says nothing more, and tells whether the
    server hung up within `espera` seconds."""
    with socket.create_connection((HOST, port), timeout=espera) as s:
        s.sendall(trama)
        inicio = time.monotonic()
        try:
            cerrada = s.recv(16) == b""
        except socket.timeout:
            cerrada = False
        except ConnectionResetError:
            cerrada = True
        return {"cerrada": cerrada, "segundos": round(time.monotonic() - inicio, 3)}


def limite(port, n):
    """Opens n clients at once, each reading one coil; then the first one
    leaves and the last tries again."""
    clientes = [ModbusTcpClient(HOST, port=port, timeout=2, retries=0) for _ in range(n)]
    atendidos = []
    for c in clientes:
        ok = False
        try:
            if c.connect():
                ok = not c.read_coils(0, 1, slave=1).isError()
        except ModbusException:
            ok = False
        atendidos.append(int(ok))
    clientes[0].close()
    time.sleep(0.2)
    ultimo = clientes[-1]
    ultimo.close()
    try:
        otra_vez = int(ultimo.connect() and not ultimo.read_coils(0, 1, slave=1).isError())
    except ModbusException:
        otra_vez = 0
    for c in clientes:
        c.close()
    return {"atendidos": atendidos, "otra_vez": otra_vez}


def main():
    port = int(sys.argv[1])
    operaciones = json.loads(sys.argv[2])
    cliente = None
    salida = []
    for op in operaciones:
        tipo = op["op"]
        unidad = op.get("unidad", 1)
        if tipo in ("crudo", "mitad", "silencio", "limite"):
            if tipo == "crudo":
                salida.append(crudo(port, bytes.fromhex(op["hex"])))
            elif tipo == "mitad":
                with socket.create_connection((HOST, port), timeout=3) as s:
                    s.sendall(bytes.fromhex(op["hex"])[: op["n"]])
                salida.append({"enviados": op["n"]})
            elif tipo == "silencio":
                salida.append(silencio(port, bytes.fromhex(op["hex"]), op["espera"]))
            else:
                salida.append(limite(port, op["n"]))
            continue
        if cliente is None:
            cliente = conectar(port)
        d, n = op.get("dir", 0), op.get("n", 1)
        try:
            if tipo == "bobinas":
                r = resultado(cliente.read_coils(d, n, slave=unidad), bits(n))
            elif tipo == "entradas":
                r = resultado(cliente.read_discrete_inputs(d, n, slave=unidad), bits(n))
            elif tipo == "registros":
                r = resultado(cliente.read_input_registers(d, n, slave=unidad),
                              lambda x: {"valores": list(x.registers)})
            elif tipo == "retencion":
                r = resultado(cliente.read_holding_registers(d, n, slave=unidad),
                              lambda x: {"valores": list(x.registers)})
            elif tipo == "escribir_bobina":
                r = resultado(cliente.write_coil(d, bool(op["valor"]), slave=unidad),
                              lambda x: {"ok": 1})
            elif tipo == "escribir_bobinas":
                r = resultado(cliente.write_coils(d, [bool(v) for v in op["valores"]], slave=unidad),
                              lambda x: {"ok": 1})
            elif tipo == "escribir_registro":
                r = resultado(cliente.write_register(d, op["valor"], slave=unidad),
                              lambda x: {"ok": 1})
            elif tipo == "escribir_registros":
                r = resultado(cliente.write_registers(d, op["valores"], slave=unidad),
                              lambda x: {"ok": 1})
            else:
                raise SystemExit("unknown operation " + tipo)
        except ModbusException as e:
            r = {"error": str(e)}
        salida.append(r)
    if cliente is not None:
        cliente.close()
    print(json.dumps(salida))


if __name__ == "__main__":
    main()
