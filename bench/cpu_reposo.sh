#!/usr/bin/env bash
# Idle CPU use of ziral against a bare Qt window running the same two timers
# (100 ms and 200 ms): each runs alone on its own X server; its user+system
# time is read from /proc after a 5 s start-up and again $segundos later.
# Usage: bench/cpu_reposo.sh [seconds]   (from a build in build/, needs xvfb-run)
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-20}
ticks=$(getconf CLK_TCK)

# CPU seconds used by the command after it has run for $segundos seconds.
cpu_de() {
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
        "$@" >/dev/null 2>&1 &
        pid=$!
        sleep 5
        read -r -a antes < "/proc/$pid/stat"
        sleep "'"$segundos"'"
        read -r -a despues < "/proc/$pid/stat"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        echo $(( despues[13] + despues[14] - antes[13] - antes[14] ))
    ' _ "$@"
}

programa=$(cpu_de env QT_QPA_PLATFORM=xcb build/ziral)
vacia=$(cpu_de env QT_QPA_PLATFORM=xcb build/bench/ventana_vacia)
awk -v p="$programa" -v v="$vacia" -v t="$ticks" -v s="$segundos" 'BEGIN {
    printf "ziral          %6.2f s CPU in %d s (%.2f %%)\n", p / t, s, 100 * p / t / s
    printf "bare window    %6.2f s CPU in %d s (%.2f %%)\n", v / t, s, 100 * v / t / s
    if (v > 0) printf "ratio          %6.2f\n", p / v
}'
