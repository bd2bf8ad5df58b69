#!/bin/sh
# ziral serving Modbus writes as a plant's client meets it, on a real X
# display (Xvfb) so that the operator's keys start the simulation (F5) and
# select MANU (F9); one case per run:
#   modbus_programa.sh CASE ZIRAL
# inundacion: a client writes requests of one to three coils as fast as it
#   can; the program ends by Salir (Ctrl+Q). Every request acknowledged is one
#   journal row, in order, naming its lines and values.
# SIGTERM, SIGINT, SIGHUP: a client writes 200 requests a second and the
#   signal comes meanwhile. Every request acknowledged is a row applied or
#   counted in a modbus_write_dropped row before the exit row: none vanish.
# Without xvfb-run or xdotool the case is skipped (status 77), saying why.
set -u
caso=$1 ziral=$2
if [ "${MODBUS_PROGRAMA_EN_X:-}" != 1 ]; then
    for falta in xvfb-run xdotool; do
        command -v "$falta" >/dev/null || { echo "skip: $falta is not installed (tools/deps.sh installs it)"; exit 77; }
    done
    MODBUS_PROGRAMA_EN_X=1 exec xvfb-run -a sh "$0" "$@"
fi
fuentes=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
pid="" cliente=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$cliente" ] && kill "$cliente" 2>/dev/null; rm -rf "$dir"' EXIT
export XDG_DATA_HOME="$dir/datos" XDG_CONFIG_HOME="$dir/config"
unset QT_QPA_PLATFORM
falla() { echo "FAIL ($caso): $*"; cat "$dir/err" 2>/dev/null; exit 1; }
. "$(dirname "$0")/esperar.sh"
hay_fila() { /usr/bin/python3 -c 'import sqlite3, sys
try:
    n = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True).execute(sys.argv[2]).fetchone()[0]
except sqlite3.Error:
    n = 0
sys.exit(0 if n else 1)' "$dir/j.sqlite" "$1"; }

puerto=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$fuentes" && exec "$ziral" --modbus "127.0.0.1:$puerto" --modbus-write --journal "$dir/j.sqlite") \
    >/dev/null 2>"$dir/err" </dev/null &
pid=$!
esperar 'hay_fila "SELECT count(*) FROM events WHERE kind = '"'program_start'"'"'
ventana=$(xdotool search --name '^ziral [0-9]' | head -n 1)
[ -n "$ventana" ] || falla "no main window on the display"
# No window manager gives it the focus: the keys go to the focused window.
xdotool windowfocus --sync "$ventana" 2>/dev/null
xdotool key F5
esperar 'hay_fila "SELECT count(*) FROM events WHERE kind = '"'start'"'"'
xdotool key F9
esperar 'hay_fila "SELECT count(*) FROM events WHERE text = '"'press modo: MANU'"'"'

case $caso in
inundacion)
    /usr/bin/python3 "$fuentes/tests/modbus_inundacion.py" "$puerto" 3000 0 >"$dir/aceptadas" ||
        falla "the client failed"
    [ "$(wc -l <"$dir/aceptadas")" -eq 3000 ] || falla "$(wc -l <"$dir/aceptadas") of 3000 requests acknowledged"
    # Every request applied at a scan: then Salir.
    esperar 'hay_fila "SELECT count(*) = 3000 FROM events WHERE kind = '"'input'"' AND source = '"'modbus'"'"'
    xdotool key ctrl+q
    ;;
SIGTERM|SIGINT|SIGHUP)
    /usr/bin/python3 "$fuentes/tests/modbus_inundacion.py" "$puerto" 100000 5 >"$dir/aceptadas" &
    cliente=$!
    esperar '[ "$(wc -l <"$dir/aceptadas")" -ge 200 ]'
    kill -s "${caso#SIG}" "$pid"
    ;;
*)
    falla "no such case"
    ;;
esac
esperar '! kill -0 "$pid" 2>/dev/null'
wait "$pid"
rc=$?
pid=""
[ "$rc" -eq 0 ] || falla "ziral exited $rc"
if [ -n "$cliente" ]; then
    wait "$cliente"
    cliente=""
fi

# The journal against what the client was told: the rows applied in the
# order sent, then the rest counted as dropped because the program exits.
/usr/bin/python3 - "$dir/j.sqlite" "$dir/aceptadas" "$dir/err" <<'EOF' || falla "the journal does not hold what was acknowledged"
import sqlite3, sys

nombres = ["sensor_calidad"] + ["fc%d" % i for i in range(1, 8)] + ["fc%d" % i for i in range(11, 18)] + \
          ["fc%d" % i for i in range(21, 27)]
aceptadas = []
for linea in open(sys.argv[2]):
    direccion, cuantas, valores = linea.split()
    direccion, cuantas = int(direccion), int(cuantas)
    texto = "set " + ", ".join("%s %s" % (nombres[direccion + i], "ON" if v == "1" else "OFF")
                               for i, v in enumerate(valores))
    if cuantas > 1:
        texto += " (coils %d-%d)" % (direccion, direccion + cuantas - 1)
    aceptadas.append((texto, cuantas))
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
filas = [t for (t,) in db.execute("SELECT text FROM events WHERE kind = 'input' AND source = 'modbus' ORDER BY id")]
caidas = [t for (t,) in db.execute("SELECT text FROM events WHERE kind = 'modbus_write_dropped' ORDER BY id")]
ultima = db.execute("SELECT kind FROM events ORDER BY id DESC LIMIT 1").fetchone()[0]
fallos = []
if filas != [t for t, _ in aceptadas[:len(filas)]]:
    fallos.append("the rows are not the requests acknowledged, in order")
resto = sum(n for _, n in aceptadas[len(filas):])
esperadas = ["%d coil writes dropped: the program exits" % resto] if resto else []
if caidas != esperadas:
    fallos.append("dropped rows %r, not %r" % (caidas, esperadas))
if ultima != "program_exit":
    fallos.append("the last row is %s" % ultima)
err = open(sys.argv[3]).read()
dicho = "ziral: %d Modbus coil writes acknowledged but not applied: the program exits." % resto
if resto and dicho not in err:
    fallos.append("standard error does not say: " + dicho)
print("%d requests acknowledged: %d rows applied, %d coils dropped" % (len(aceptadas), len(filas), resto))
for f in fallos:
    print(f)
sys.exit(1 if fallos else 0)
EOF
exit 0
