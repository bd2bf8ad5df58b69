#!/bin/sh
# ziral-escenario --realtime: the same results as the run on the virtual
# clock, paced by the wall clock (a 6 s scenario takes 6 s, not less and not
# much more); and the options that need it, or exclude each other, refused
# before anything runs:
#   tiempo_real.sh ZIRAL_ESCENARIO
set -u
escenario=$1
fuentes=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
falla() { echo "FAIL: $*"; exit 1; }
ejemplo="$fuentes/examples/primera_apilador1.esc"

"$escenario" "$ejemplo" >"$dir/virtual" 2>&1 || falla "the virtual run: $(cat "$dir/virtual")"
antes=$(date +%s%N)
"$escenario" --realtime "$ejemplo" >"$dir/real" 2>"$dir/err" || falla "the paced run: $(cat "$dir/real")"
despues=$(date +%s%N)
cmp -s "$dir/virtual" "$dir/real" || falla "results differ: $(diff "$dir/virtual" "$dir/real")"
ms=$(( (despues - antes) / 1000000 ))
# 61 scans, the first at once: 6 s of deadlines.
[ "$ms" -ge 5950 ] && [ "$ms" -lt 7500 ] || falla "the 6 s scenario took $ms ms"

# Usage errors: status 2, one sentence, nothing run.
n=0
while IFS='|' read -r argumentos mensaje; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    "$escenario" $argumentos "$ejemplo" >"$dir/out" 2>"$dir/err"
    estado=$?
    [ "$estado" -eq 2 ] || falla "case $n ($argumentos): status $estado, not 2"
    head -1 "$dir/err" | grep -qF "ziral-escenario: $mensaje" || falla "case $n ($argumentos): $(cat "$dir/err")"
    [ -s "$dir/out" ] && falla "case $n ($argumentos) printed results: $(cat "$dir/out")"
done <<'CASOS'
--io modbus:127.0.0.1:1502|--io needs --realtime: the remote I/O keeps the wall clock's time
--realtime --plant --io modbus:127.0.0.1:1502|--io takes the input lines from the remote I/O; it has no meaning with --plant
--realtime --controller external --plant|--controller external needs --plant (the plant plays the sensors), --modbus (the server the controller writes to) and --realtime
--realtime --watchdog 100|--watchdog goes with --controller external
--realtime --io modbus:[::1]1502|bad --io value 'modbus:[::1]1502': give --io modbus:HOST:PORT, e.g. --io modbus:127.0.0.1:1502 (an IPv6 address in brackets)
--realtime --realtime|option '--realtime' given twice
--modbus-write --modbus 1502|unknown option '--modbus-write'
--realtime --io modbus:127.0.0.1:1502 --io-map /nonexistent/b.map|/nonexistent/b.map: cannot be opened: No such file or directory
CASOS
echo "1 passed, 0 failed"
