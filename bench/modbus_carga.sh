#!/usr/bin/env bash
# Load on the Modbus TCP server: starts the program on the offscreen
# platform with --modbus on a free loopback port, then runs modbus_carga
# against it (a one-client baseline, then 16 clients for 10 s; arguments:
# [CLIENTS [SECONDS]]). Not a test: run it apart.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -DZIRAL_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)" --target ziral modbus_carga >/dev/null

export QT_QPA_PLATFORM=offscreen
# The program measured keeps its journal and settings out of the home.
carpeta=$(mktemp -d)
export XDG_DATA_HOME="$carpeta/datos" XDG_CONFIG_HOME="$carpeta/config"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$carpeta"' EXIT
for intento in 1 2 3 4 5; do
    puerto=$((20000 + RANDOM % 40000))
    ./build/src/ziral --modbus "127.0.0.1:$puerto" >/dev/null 2>&1 &
    pid=$!
    # The program ends at once, status 1, when the port is taken.
    sleep 1
    if kill -0 "$pid" 2>/dev/null; then
        ./build/bench/modbus_carga "$puerto" "$@"
        exit 0
    fi
    wait "$pid" || true
    pid=""
done
echo "modbus_carga.sh: no free loopback port found" >&2
exit 1
