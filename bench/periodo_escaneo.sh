#!/usr/bin/env bash
# The scan's period in the real program: builds ziral, the probe and
# periodo_escaneo, then measures this tree's program at 1x and 8x, with and
# without a Modbus FC15 flood, beside a baseline program when one is given
# (a ziral built elsewhere, e.g. from an older commit), the two in turn,
# round after round. Not a test: run it apart.
#
#   bench/periodo_escaneo.sh [--base PROGRAM] [ROUNDS [SECONDS]]   (3 rounds, 10 s)
set -euo pipefail
cd "$(dirname "$0")/.."
base=""
if [ "${1:-}" = "--base" ]; then
    base=$2
    shift 2
    [ -x "$base" ] || { echo "periodo_escaneo.sh: '$base' is not a program" >&2; exit 2; }
fi
tools/deps.sh
cmake -S . -B build -DZIRAL_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)" --target ziral sonda_periodo periodo_escaneo >/dev/null
programas=("after=$PWD/build/src/ziral")
[ -n "$base" ] && programas=("before=$(realpath "$base")" "${programas[@]}")
exec ./build/bench/periodo_escaneo "$PWD/build/bench/sonda_periodo.so" "${1:-3}" "${2:-10}" "${programas[@]}"
