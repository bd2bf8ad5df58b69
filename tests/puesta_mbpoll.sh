#!/bin/sh
# mbpoll, an independent Modbus master, against ziral's external controller
# block (offscreen, plant on):
#   puesta_mbpoll.sh ZIRAL
# - with the charts in charge, a write to the actuators' coils is refused
#   (illegal function) and changes nothing;
# - with --controller external it is accepted and reads back; a write to a
#   sensor's coil is refused; after the watchdog's time without writes every
#   actuator reads OFF and VIGILANCIA is active, and a write clears it;
# - the journal names the client for each actuator changed, once.
# Without mbpoll the test is skipped (status 77).
set -u
ziral=$1
command -v mbpoll >/dev/null || { echo "skip: mbpoll is not installed (tools/deps.sh installs it)"; exit 77; }
fuentes=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export XDG_DATA_HOME="$dir/datos" XDG_CONFIG_HOME="$dir/config" QT_QPA_PLATFORM=offscreen
falla() { echo "FAIL: $*"; cat "$dir/err" 2>/dev/null; exit 1; }
. "$(dirname "$0")/esperar.sh"
puerto=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# mbpoll -0: addresses as the protocol counts them, from 0.
mb() { mbpoll -m tcp -0 -1 -a 1 -p "$puerto" "$@" >"$dir/mb" 2>&1; }
# The values mbpoll read, one a line.
leidos() { sed -n 's/^\[[0-9]*\]:[[:space:]]*//p' "$dir/mb" | tr '\n' ' '; }
lee() { mb "$@" 127.0.0.1 && [ "$(leidos)" = "$esperado" ]; }
arrancar() {
    (cd "$fuentes" && exec "$ziral" --plant --modbus "127.0.0.1:$puerto" --journal "$dir/j.sqlite" "$@") \
        >/dev/null 2>"$dir/err" </dev/null &
    pid=$!
    esperado="0 " && esperar 'lee -t 0 -r 100'
}
parar() { kill -TERM "$pid"; wait "$pid"; pid=""; }

# The charts drive: refused.
arrancar
mb -t 0 -r 100 127.0.0.1 1 && falla "a write to motor1's coil was accepted with the charts in charge"
grep -q "Illegal function" "$dir/mb" || falla "the refusal is not an illegal function: $(cat "$dir/mb")"
esperado="0 0 0 " && lee -t 0 -r 100 -c 3 || falla "the actuators changed: $(leidos)"
parar

# An external controller: accepted, read back, sensors refused.
arrancar --controller external --watchdog 400
mb -t 0 -r 100 127.0.0.1 1 0 1 || falla "the write to the actuators was refused: $(cat "$dir/mb")"
esperado="1 0 1 " && esperar 'lee -t 0 -r 100 -c 3'
mb -t 0 -r 4 127.0.0.1 1 && falla "a write to fc1's coil was accepted with an external controller"
grep -q "Illegal function" "$dir/mb" || falla "the sensor's refusal is not an illegal function: $(cat "$dir/mb")"
# The same value again: no new journal row.
mb -t 0 -r 100 127.0.0.1 1 0 1 || falla "the second write was refused"
# Silence: the watchdog turns everything off and raises VIGILANCIA
# (discrete input 1000 + its place in the alarm table).
vigilancia=$((1000 + 22))
esperado="1 " && esperar "lee -t 1 -r $vigilancia"
esperado="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " && lee -t 0 -r 100 -c 15 || falla "actuators still on after the watchdog: $(leidos)"
# A write resumes: the alarm returns to normal.
mb -t 0 -r 114 127.0.0.1 1 || falla "the write after the watchdog was refused"
esperado="0 " && esperar "lee -t 1 -r $vigilancia"
esperado="1 " && lee -t 0 -r 114 || falla "ext7 is not on after the write: $(leidos)"
parar

/usr/bin/python3 - "$dir/j.sqlite" <<'PY' || falla "journal"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
filas = db.execute("SELECT source, source_address, source_port > 0, text FROM events "
                   "WHERE kind = 'actuator' ORDER BY id").fetchall()
textos = [f[3] for f in filas]
esperados = ["motor1 ON", "motor11 ON"]
assert textos[:2] == esperados, textos
assert all(f[0] == "modbus" and f[1] == "127.0.0.1" and f[2] == 1 for f in filas[:2]), filas
assert textos[2].startswith("watchdog: no client wrote the actuators for 400 ms, every actuator off "
                            "(last client 127.0.0.1:"), textos
assert textos[3:] == ["writes to the actuators resumed: the watchdog is clear", "ext7 ON"], textos
alarma = db.execute("SELECT count(*) FROM events WHERE kind = 'alarm' AND text LIKE '%VIGILANCIA%'").fetchone()[0]
assert alarma >= 2, alarma
PY
echo "1 passed, 0 failed"
