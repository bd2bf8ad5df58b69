#!/usr/bin/python3
"""A client that writes coils with function 15 over one connection to
127.0.0.1:PORT, one request at a time, each waiting for its answer:

    modbus_inundacion.py PORT REQUESTS PAUSE_MS

Request k writes 1 + k % 3 coils from address k % 19, coil i ON when bit i of
k is set. Stops after REQUESTS requests or when the server closes the
connection, and prints one line per request it acknowledged (a write echo):
"ADDRESS COUNT VALUES" with VALUES as 0s and 1s. Until the first write is
acknowledged, exception 01 (the program's snapshot does not allow writes
yet) means try again, for 10 s at most; any other exception ends it with
status 1 and the exception on standard error.
"""

import socket
import sys
import time


def peticion(k):
    direccion, cuantas = k % 19, 1 + k % 3
    valores = [(k >> i) & 1 for i in range(cuantas)]
    octeto = sum(v << i for i, v in enumerate(valores))
    pdu = bytes([0x0F, direccion >> 8, direccion & 0xFF, 0, cuantas, 1, octeto])
    mbap = (k & 0xFFFF).to_bytes(2, "big") + b"\0\0" + (len(pdu) + 1).to_bytes(2, "big") + b"\x01"
    return mbap + pdu, direccion, cuantas, valores


def recibir(s, n):
    datos = b""
    while len(datos) < n:
        trozo = s.recv(n - len(datos))
        if not trozo:
            return None
        datos += trozo
    return datos


def main():
    puerto, total, pausa = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]) / 1000
    s = socket.create_connection(("127.0.0.1", puerto), timeout=30)
    hasta = time.monotonic() + 10
    k = 0
    while k < total:
        trama, direccion, cuantas, valores = peticion(k)
        try:
            s.sendall(trama)
            cabecera = recibir(s, 7)
            cuerpo = cabecera and recibir(s, int.from_bytes(cabecera[4:6], "big") - 1)
        except (ConnectionError, socket.timeout):
            break
        if not cuerpo:
            break
        if cuerpo[0] != 0x0F:
            if k == 0 and cuerpo[1] == 1 and time.monotonic() < hasta:
                time.sleep(0.05)
                continue
            sys.exit("request %d: exception %d" % (k, cuerpo[1]))
        print(direccion, cuantas, "".join(map(str, valores)), flush=True)
        k += 1
        if pausa:
            time.sleep(pausa)


main()
