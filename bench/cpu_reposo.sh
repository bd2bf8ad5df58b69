#!/usr/bin/env bash
# Idle cost of ziral against a bare Qt window running the same two timers
# (100 ms and 200 ms, bench/ventana_vacia), side by side in one run, on the
# offscreen platform and under Xvfb:
#
#  1. CPU in steady state, from 5 s after start-up for $segundos seconds, in
#     two situations: started with nothing pressed, and with the simulation
#     started and the line running empty (Start, PARO released, MARCHA: the
#     probe bench/sonda_reposo clicks them). The bare window has nothing to
#     click and is measured again beside each.
#  2. Start-up, from exec to the end of the first paint of the first window,
#     against the bare window decoding once every 1x picture of ./img (what
#     a program would pay that decoded each picture it might show). Each
#     picture file ziral opens twice on its way up is reported (strace).
#     Beside it, the peak resident memory at that moment.
#  3. System calls per second in steady state (strace -c -f), all of them and
#     those that look up the file system (stat, access, open, getcwd...).
#  4. Peak resident memory (VmHWM) 3 s after start-up, when the journal is
#     open and whatever the program defers to after its first paint exists,
#     against the bare window decoding the same pictures as in 2.
#  5. CPU at rest, offscreen, started in a busy folder: a copy of img/ in a
#     temporary folder where another process writes, renames and removes a
#     file of its own a hundred times a second (as /tmp sees it), against
#     the same program started from the source tree.
#
# CPU is each process's own (all its threads, /proc/PID/task/*/schedstat), so
# other load on the machine shows less than in wall time; every figure is the
# median of $vueltas runs, ziral and the bare window running side by side,
# each alone on its own X server under Xvfb.
#
# Usage: bench/cpu_reposo.sh [seconds [runs [parts]]]   (defaults 10, 5 and
# 12345; "2" measures the start-up only)
# From a build in build/ with -DZIRAL_BENCH=ON (tools/bench.sh makes one);
# needs xvfb-run, xauth and strace. ZIRAL=path measures another build of the
# program (an older one, say) against the same yardstick and probe.
# ZIRAL_BASE=path adds that build to parts 1, 4 and 5, measured in the same runs
# (beside the program and the bare window in 1, in turn with them in 4), in
# a column "base" and its ratio to the bare window.
set -euo pipefail
cd "$(dirname "$0")/.."

# One steady-state measurement: runs the command, waits for its start-up,
# prints the CPU nanoseconds it then uses in $2 seconds.
if [ "${1:-}" = "--medir" ]; then
    segundos=$2
    shift 2
    "$@" >/dev/null 2>&1 &
    pid=$!
    cpu_ns() {
        local total=0 f uso resto
        for f in /proc/"$pid"/task/*/schedstat; do
            read -r uso resto < "$f" || continue
            total=$((total + uso))
        done
        echo "$total"
    }
    sleep 5
    antes=$(cpu_ns)
    sleep "$segundos"
    despues=$(cpu_ns)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $((despues - antes))
    exit 0
fi

segundos=${1:-10}
vueltas=${2:-5}
partes=${3:-12345}
programa=${ZIRAL:-build/src/ziral}
base=${ZIRAL_BASE:-}
vacia=build/bench/ventana_vacia
sonda=$PWD/build/bench/sonda_reposo.so
for f in "$programa" "$vacia" "$sonda" ${base:+"$base"}; do
    [ -e "$f" ] || { echo "cpu_reposo.sh: $f is missing; build with tools/bench.sh first" >&2; exit 2; }
done
for c in xvfb-run xauth strace; do
    command -v "$c" >/dev/null || { echo "cpu_reposo.sh: needs $c (apt-get install xvfb xauth strace)" >&2; exit 2; }
done
[ -d img ] || { echo "cpu_reposo.sh: no img/ in $PWD" >&2; exit 2; }
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
# The programs measured keep their journal and settings out of the home.
export XDG_DATA_HOME="$trabajo/datos" XDG_CONFIG_HOME="$trabajo/config"

# en PLATFORM COMMAND...: runs the command on that platform, under its own X
# server for xcb.
en() {
    local plataforma=$1
    shift
    if [ "$plataforma" = xcb ]; then
        xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "$@"
    else
        env QT_QPA_PLATFORM=offscreen "$@"
    fi
}

mediana() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The pictures ziral opens in ./img before its first paint; the bare window
# decodes every 1x picture of ./img.
ZIRAL_SONDA=arranque ZIRAL_SONDA_SALIDA="$trabajo/arranque" ZIRAL_SONDA_T0=0 \
    QT_QPA_PLATFORM=offscreen strace -f -qq -e trace=openat -o "$trabajo/aperturas" \
    -E LD_PRELOAD="$sonda" "$programa" >/dev/null 2>&1 || true
sed -n 's/.*openat([^"]*"\([^"]*img\/[^"]*\)".* = [0-9][0-9]*$/\1/p' "$trabajo/aperturas" > "$trabajo/abiertas"
sort "$trabajo/abiertas" | uniq -d | sed 's/^/read twice on the way up: /'
mapfile -t imagenes < <(find ./img -maxdepth 1 -type f \( -name '*.png' -o -name '*.jpg' \) ! -name '*@2x.*' | sort)
echo "pictures ziral reads from ./img on the way up: $(sort -u "$trabajo/abiertas" | wc -l); the bare window decodes ${#imagenes[@]}"

if [[ $partes == *1* ]]; then
echo
echo "1. CPU in steady state, ms per second ($segundos s per run, median of $vueltas runs)"
if [ -n "$base" ]; then
    printf '%-10s %-28s %8s %8s %7s %8s %7s\n' platform situation ziral bare ratio base ratio
else
    printf '%-10s %-28s %8s %8s %7s\n' platform situation ziral bare ratio
fi
for plataforma in offscreen xcb; do
    for situacion in reposo marcha; do
        for ((v = 0; v < vueltas; ++v)); do
            en "$plataforma" "$0" --medir "$segundos" env ZIRAL_SONDA="$situacion" \
                LD_PRELOAD="$sonda" "$programa" >> "$trabajo/p" &
            en "$plataforma" "$0" --medir "$segundos" env ZIRAL_SONDA="$situacion" \
                LD_PRELOAD="$sonda" "$vacia" >> "$trabajo/v" &
            if [ -n "$base" ]; then
                en "$plataforma" "$0" --medir "$segundos" env ZIRAL_SONDA="$situacion" \
                    LD_PRELOAD="$sonda" "$base" >> "$trabajo/b" &
            fi
            wait
        done
        p=$(awk -v s="$segundos" '{ print $1 / 1e6 / s }' "$trabajo/p" | mediana)
        b=$(awk -v s="$segundos" '{ print $1 / 1e6 / s }' "$trabajo/v" | mediana)
        nombre="started, nothing pressed"
        [ "$situacion" = marcha ] && nombre="line running empty"
        if [ -n "$base" ]; then
            a=$(awk -v s="$segundos" '{ print $1 / 1e6 / s }' "$trabajo/b" | mediana)
            awk -v a="$plataforma" -v n="$nombre" -v p="$p" -v b="$b" -v o="$a" \
                'BEGIN { printf "%-10s %-28s %8.3f %8.3f %7.2f %8.3f %7.2f\n", a, n, p, b, (b > 0 ? p / b : 0),
                         o, (b > 0 ? o / b : 0) }'
        else
            awk -v a="$plataforma" -v n="$nombre" -v p="$p" -v b="$b" \
                'BEGIN { printf "%-10s %-28s %8.3f %8.3f %7.2f\n", a, n, p, b, (b > 0 ? p / b : 0) }'
        fi
        rm -f "$trabajo/p" "$trabajo/v" "$trabajo/b"
    done
done

fi

# pareja MEASURE PLATFORM: $vueltas runs of the measure, ziral and the bare
# window with the pictures in turn (and the base build, with $3 set), their
# lines into $trabajo/p and $trabajo/v (and $trabajo/b).
pareja() {
    local medida=$1 plataforma=$2 con_base=${3:-} v
    for ((v = 0; v < vueltas; ++v)); do
        "$medida" "$plataforma" "$programa" >> "$trabajo/p"
        "$medida" "$plataforma" "$vacia" "${imagenes[@]}" >> "$trabajo/v"
        if [ -n "$con_base" ]; then
            "$medida" "$plataforma" "$base" >> "$trabajo/b"
        fi
    done
}

# arrancar PLATFORM COMMAND...: "wall-ms cpu-ms peak-kB" of one start-up to first paint.
arrancar() {
    local plataforma=$1 salida
    shift
    salida=$(mktemp -p "$trabajo")
    en "$plataforma" bash -c 'export ZIRAL_SONDA_T0=$(date +%s%N); exec "$@"' _ env ZIRAL_SONDA=arranque \
        ZIRAL_SONDA_SALIDA="$salida" LD_PRELOAD="$sonda" "$@" >/dev/null 2>&1 || true
    cat "$salida"
}

if [[ $partes == *2* ]]; then
echo
echo "2. Start-up to the end of the first paint, ms (median of $vueltas runs)"
printf '%-10s %10s %10s %7s %10s %10s %7s %9s %9s %7s\n' platform "ziral wall" "bare wall" ratio \
    "ziral CPU" "bare CPU" ratio "ziral MB" "bare MB" ratio
for plataforma in offscreen xcb; do
    arrancar "$plataforma" "$programa" >/dev/null  # the files into the page cache
    pareja arrancar "$plataforma"
    pp=$(awk '{ print $1 }' "$trabajo/p" | mediana)
    pc=$(awk '{ print $2 }' "$trabajo/p" | mediana)
    vp=$(awk '{ print $1 }' "$trabajo/v" | mediana)
    vc=$(awk '{ print $2 }' "$trabajo/v" | mediana)
    pm=$(awk '{ print $3 / 1024 }' "$trabajo/p" | mediana)
    vm=$(awk '{ print $3 / 1024 }' "$trabajo/v" | mediana)
    rm -f "$trabajo/p" "$trabajo/v"
    awk -v a="$plataforma" -v pp="$pp" -v pc="$pc" -v vp="$vp" -v vc="$vc" -v pm="$pm" -v vm="$vm" 'BEGIN {
        printf "%-10s %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f %9.1f %9.1f %7.2f\n", a, pp, vp, pp / vp, pc, vc, pc / vc,
            pm, vm, (vm > 0 ? pm / vm : 0) }'
done

fi

# llamadas PLATFORM COMMAND...: "all file-system" system calls per second.
llamadas() {
    local plataforma=$1 informe
    shift
    informe=$(mktemp -p "$trabajo")
    en "$plataforma" bash -c '
        "$@" >/dev/null 2>&1 &
        pid=$!
        sleep 5
        timeout -s INT "'"$segundos"'" strace -c -f -q -p "$pid" -o "'"$informe"'" 2>/dev/null || true
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    ' _ "$@"
    awk -v s="$segundos" '
        $NF ~ /^(stat|lstat|fstatat|newfstatat|statx|access|faccessat|faccessat2|getcwd|open|openat|readlink|readlinkat)$/ {
            f += $4 }
        $NF == "total" { t = $4 }
        END { printf "%.0f %.0f\n", t / s, f / s }' "$informe"
}

if [[ $partes == *3* ]]; then
echo
echo "3. System calls per second in steady state, offscreen (strace -c -f, $segundos s)"
printf '%-28s %10s %10s %10s %10s\n' situation "ziral all" "ziral fs" "bare all" "bare fs"
for situacion in reposo marcha; do
    read -r pt pf < <(llamadas offscreen env ZIRAL_SONDA="$situacion" LD_PRELOAD="$sonda" "$programa")
    read -r vt vf < <(llamadas offscreen env ZIRAL_SONDA="$situacion" LD_PRELOAD="$sonda" "$vacia")
    nombre="started, nothing pressed"
    [ "$situacion" = marcha ] && nombre="line running empty"
    printf '%-28s %10s %10s %10s %10s\n' "$nombre" "$pt" "$pf" "$vt" "$vf"
done

fi

# memoria PLATFORM COMMAND...: the peak resident kB 3 s after exec.
memoria() {
    local plataforma=$1
    shift
    en "$plataforma" bash -c '
        "$@" >/dev/null 2>&1 &
        pid=$!
        sleep 3
        awk "/^VmHWM:/ { print \$2 }" /proc/"$pid"/status
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    ' _ "$@"
}

if [[ $partes == *4* ]]; then
echo
echo "4. Peak resident memory 3 s after start-up, journal open, MB (median of $vueltas runs)"
if [ -n "$base" ]; then
    printf '%-10s %9s %9s %7s %9s %7s\n' platform "ziral MB" "bare MB" ratio "base MB" ratio
else
    printf '%-10s %9s %9s %7s\n' platform "ziral MB" "bare MB" ratio
fi
for plataforma in offscreen xcb; do
    pareja memoria "$plataforma" "$base"
    pm=$(awk '{ print $1 / 1024 }' "$trabajo/p" | mediana)
    vm=$(awk '{ print $1 / 1024 }' "$trabajo/v" | mediana)
    if [ -n "$base" ]; then
        bm=$(awk '{ print $1 / 1024 }' "$trabajo/b" | mediana)
        awk -v a="$plataforma" -v pm="$pm" -v vm="$vm" -v bm="$bm" \
            'BEGIN { printf "%-10s %9.1f %9.1f %7.2f %9.1f %7.2f\n", a, pm, vm, (vm > 0 ? pm / vm : 0),
                     bm, (vm > 0 ? bm / vm : 0) }'
    else
        awk -v a="$plataforma" -v pm="$pm" -v vm="$vm" \
            'BEGIN { printf "%-10s %9.1f %9.1f %7.2f\n", a, pm, vm, (vm > 0 ? pm / vm : 0) }'
    fi
    rm -f "$trabajo/p" "$trabajo/v" "$trabajo/b"
done

fi

if [[ $partes == *5* ]]; then
echo
echo "5. CPU at rest in a busy folder, offscreen, ms per second ($segundos s per run, median of $vueltas runs)"
ocupada="$trabajo/ocupada"
guion=$PWD/bench/cpu_reposo.sh
mkdir -p "$ocupada"
cp -r img "$ocupada/img"
# The folder's own traffic, a hundred changes of a file a second.
(
    while :; do
        echo x > "$ocupada/otro.tmp"
        mv "$ocupada/otro.tmp" "$ocupada/otro"
        rm -f "$ocupada/otro"
        sleep 0.01
    done
) &
trafico=$!
programas=("$programa")
[ -n "$base" ] && programas+=("$base")
printf '%-40s %8s %8s\n' program "busy" "tree"
for p in "${programas[@]}"; do
    absoluto=$(readlink -f "$p")
    for ((v = 0; v < vueltas; ++v)); do
        # --medir starts in the source tree: the program moves to the busy
        # folder itself, by exec, under the pid measured.
        en offscreen "$guion" --medir "$segundos" bash -c 'cd "$1" && exec "$2"' _ "$ocupada" "$absoluto" \
            >> "$trabajo/o" &
        ocupado=$!
        en offscreen "$guion" --medir "$segundos" "$absoluto" >> "$trabajo/t" &
        wait "$ocupado" "$!"
    done
    o=$(awk -v s="$segundos" '{ print $1 / 1e6 / s }' "$trabajo/o" | mediana)
    t=$(awk -v s="$segundos" '{ print $1 / 1e6 / s }' "$trabajo/t" | mediana)
    rm -f "$trabajo/o" "$trabajo/t"
    printf '%-40s %8.3f %8.3f\n' "$p" "$o" "$t"
done
kill "$trafico"
wait "$trafico" 2>/dev/null || true

fi
