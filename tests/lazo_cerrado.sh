#!/bin/sh
# Two ziral close the loop over Modbus TCP on loopback:
#   lazo_cerrado.sh ZIRAL ZIRAL_ESCENARIO
# A = ziral --plant --controller external --modbus 127.0.0.1:P (offscreen):
#     the plant, no charts;
# B = ziral-escenario --realtime --io modbus:127.0.0.1:P tests/lazo_cerrado.esc:
#     the charts, no plant, the default map (A's external block).
# B's expectations hold (each grade on its stacker, no alarm), A raised no
# alarm either, and B's tile rows (grade, station, pile) are those of the same
# plant with ziral's own charts in one process (ziral-escenario --plant),
# times ignored.
set -u
ziral=$1 escenario=$2
fuentes=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export XDG_DATA_HOME="$dir/datos" XDG_CONFIG_HOME="$dir/config" QT_QPA_PLATFORM=offscreen
falla() { echo "FAIL: $*"; for f in "$dir"/err*; do echo "--- $f"; cat "$f"; done; exit 1; }
. "$(dirname "$0")/esperar.sh"
# The plant's settings, the same on both sides.
mkdir -p "$XDG_CONFIG_HOME/ziral"
printf '[planta]\nvelocidad_cinta=20\ncadencia=12\n' >"$XDG_CONFIG_HOME/ziral/ziral.conf"
puerto=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

(cd "$fuentes" && exec "$ziral" --plant --controller external --modbus "127.0.0.1:$puerto" \
    --journal "$dir/a.sqlite") >/dev/null 2>"$dir/err_a" </dev/null &
pid=$!
# Serving once coil 100 reads back.
esperar "mbpoll -m tcp -0 -1 -a 1 -p $puerto -t 0 -r 100 127.0.0.1 >/dev/null 2>&1 || \
    /usr/bin/python3 -c 'import socket; socket.create_connection((\"127.0.0.1\", $puerto), 1)' 2>/dev/null"
"$escenario" --realtime --io "modbus:127.0.0.1:$puerto" --journal "$dir/b.sqlite" \
    "$fuentes/tests/lazo_cerrado.esc" >"$dir/out_b" 2>"$dir/err_b" \
    || falla "B's expectations: $(cat "$dir/out_b")"
kill -TERM "$pid"; wait "$pid"; pid=""

# The same plant and charts in one process.
{ printf 'plant belt 20\nplant rate 12\n'; cat "$fuentes/tests/lazo_cerrado.esc"; } >"$dir/uno.esc"
"$escenario" --plant --journal "$dir/uno.sqlite" "$dir/uno.esc" >"$dir/out_uno" 2>"$dir/err_uno" \
    || falla "one process: $(cat "$dir/out_uno")"

/usr/bin/python3 - "$dir" <<'PY' || falla "journals"
import sqlite3, sys
d = sys.argv[1]
def filas(f, sql):
    return sqlite3.connect("%s/%s" % (d, f)).execute(sql).fetchall()
b = filas("b.sqlite", "SELECT grade, station, pile FROM tiles ORDER BY id")
uno = filas("uno.sqlite", "SELECT grade, station, pile FROM tiles ORDER BY id")
assert len(b) >= 5, b
assert b == uno, "two processes %r, one process %r" % (b, uno)
assert len(set(g for g, _, _ in b)) == 4, b
a = filas("a.sqlite", "SELECT text FROM events WHERE kind = 'alarm'")
assert not a, a
enlace = filas("b.sqlite", "SELECT text FROM events WHERE kind = 'io_link'")
assert len(enlace) == 1 and " linked, round trip " in enlace[0][0], enlace
# A journaled the actuators B's charts drove, with B's address.
act = filas("a.sqlite", "SELECT source_address, text FROM events WHERE kind = 'actuator'")
assert ("127.0.0.1", "motor1 ON") in act, act[:5]
PY
echo "1 passed, 0 failed"
