#!/bin/sh
# The programs' files as a user meets them, one case per run:
#   ficheros_programas.sh CASE ZIRAL ZIRAL_ESCENARIO PLAN
# File names in bytes that are not UTF-8, the XDG folders' rule, what stands
# in for a settings file, and what a signal leaves behind. Each case runs in
# a folder of its own with its own home, data and settings folders.
set -u
caso=$1 ziral=$2 escenario=$3 plan=$4
dir=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export HOME="$dir/casa" XDG_DATA_HOME="$dir/datos" XDG_CONFIG_HOME="$dir/config" TZ=UTC
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME/ziral"
ajustes="$XDG_CONFIG_HOME/ziral/ziral.conf"
falla() { echo "FAIL ($caso): $*"; [ -f "$dir/err" ] && cat "$dir/err"; exit 1; }
# One byte that is not UTF-8 in each name, as a Latin-1 file name has it.
ff=$(printf '\377')
sin_pantalla() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" </dev/null; }
diario() { "$escenario" --journal "$1" "$plan" >/dev/null 2>&1 || falla "ziral-escenario --journal"; }
# Only the sentence given, on one line, on standard error.
una_frase() {
    [ "$(wc -l <"$dir/err")" -eq 1 ] && [ "$(cat "$dir/err")" = "$1" ] || falla "not the sentence '$1'"
}
# The windows, offscreen, in the background: $pid.
ventana() {
    QT_QPA_PLATFORM=offscreen "$ziral" "$@" >/dev/null 2>"$dir/err" </dev/null &
    pid=$!
}
. "$(dirname "$0")/esperar.sh"
# SIGTERM to the windows, which must end by themselves within 30 s, status 0.
terminar_ventana() {
    kill -TERM "$pid"
    esperar '! kill -0 "$pid" 2>/dev/null'
    wait "$pid"
    rc=$?
    pid=""
    [ "$rc" -eq 0 ] || falla "the windows ended with status $rc"
}
sentencia_ajustes() {
    echo "ziral: $ajustes: the settings file is $1, not a regular file: it is neither read nor written, and the settings' defaults are used."
}
# The settings folder holds the special file alone: nothing made beside it.
nada_junto_a_ajustes() {
    [ "$(ls -A "$XDG_CONFIG_HOME/ziral")" = "ziral.conf" ] || falla "made beside it: $(ls -A "$XDG_CONFIG_HOME/ziral")"
}

case $caso in
# --- Files
latin1_informe)
    diario "$dir/j$ff.sqlite"
    sin_pantalla "$ziral" --report --journal "$dir/j$ff.sqlite" --csv "$dir/r$ff.csv" 2>"$dir/err" ||
        falla "--report exited $?"
    [ -s "$dir/err" ] && falla "wrote on standard error"
    [ -s "$dir/r$ff.csv" ] || falla "no report under the name given: $(ls -b "$dir")"
    sin_pantalla "$ziral" --report --journal "$dir/j$ff.sqlite" --pdf "$dir/r$ff.pdf" 2>"$dir/err" ||
        falla "--report --pdf exited $?"
    [ -s "$dir/r$ff.pdf" ] || falla "no PDF under the name given: $(ls -b "$dir")"
    ls "$dir" | grep -q "$(printf '\357\277\275')" && falla "a file under another name: $(ls -b "$dir")"
    ;;
latin1_plcopen)
    sin_pantalla "$ziral" --export-plcopen "$dir/p$ff.xml" 2>"$dir/err" || falla "exited $?"
    [ -s "$dir/p$ff.xml" ] || falla "no export under the name given: $(ls -b "$dir")"
    ;;
latin1_mensaje)
    sin_pantalla "$ziral" --report --journal "$dir/no/j$ff.sqlite" --csv - >/dev/null 2>"$dir/err"
    rc=$?
    [ "$rc" -eq 1 ] || falla "exited $rc, not 1"
    una_frase "ziral: $dir/no/j\\xFF.sqlite: the journal cannot be read: No such file or directory."
    ;;
latin1_ventana)
    ventana --journal "$dir/g$ff.sqlite"
    esperar '[ -s "$dir/g$ff.sqlite" ]'
    terminar_ventana
    [ "$(ls "$dir" | grep -c '^g')" -eq 1 ] || falla "journals under other names: $(ls -b "$dir")"
    ;;
xdg_datos_relativo)
    # Relative, as if unset: the journal under $HOME/.local/share, and no
    # folder made where the program was started.
    cd "$dir" || falla "cd"
    XDG_DATA_HOME=relativa sin_pantalla "$ziral" --report --csv - >/dev/null 2>"$dir/err"
    una_frase "ziral: $HOME/.local/share/ziral/diario.sqlite: the journal cannot be read: No such file or directory."
    XDG_DATA_HOME=relativa ventana
    esperar '[ -s "$HOME/.local/share/ziral/diario.sqlite" ]'
    terminar_ventana
    [ -e "$dir/relativa" ] && falla "made a folder relative to the current one"
    ;;
temporal_abandonado)
    # What a killed writer of r.csv left: a dead process's temporary goes at
    # the next write of r.csv, a live one's stays.
    diario "$dir/j.sqlite"
    muerto=$(sh -c 'echo $$')
    printf 'a medias' >"$dir/.r.csv.tmp-$muerto-aB3dE9"
    printf 'a medias' >"$dir/.r.csv.tmp-$$-aB3dE9"
    sin_pantalla "$ziral" --report --journal "$dir/j.sqlite" --csv "$dir/r.csv" 2>"$dir/err" ||
        falla "--report exited $?"
    [ -e "$dir/.r.csv.tmp-$muerto-aB3dE9" ] && falla "the dead process's temporary is still there"
    [ -e "$dir/.r.csv.tmp-$$-aB3dE9" ] || falla "a live process's temporary was removed"
    ;;
# --- Settings
ajustes_fifo|ajustes_socket|ajustes_dispositivo)
    case $caso in
    ajustes_fifo) mkfifo "$ajustes"; que="a FIFO" ;;
    ajustes_socket)
        /usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$ajustes"
        que="a socket" ;;
    ajustes_dispositivo) ln -s /dev/zero "$ajustes"; que="a character device" ;;
    esac
    diario "$dir/j.sqlite"
    timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$ziral" --report --journal "$dir/j.sqlite" --csv "$dir/r.csv" 2>"$dir/err" </dev/null
    rc=$?
    [ "$rc" -eq 0 ] || falla "--report exited $rc"
    una_frase "$(sentencia_ajustes "$que")"
    # The defaults: the shifts 06:00, 14:00 and 22:00.
    sed -n 2p "$dir/r.csv" | grep -q '^2025-12-31T22:00:00+00:00,2026-01-01T06:00:00+00:00,' ||
        falla "not the default shifts: $(sed -n 2p "$dir/r.csv")"
    nada_junto_a_ajustes
    ;;
ajustes_respaldo_fifo)
    # QSettings' fallback beside the folder a FIFO: left out, the user's own
    # file still read.
    mkfifo "$XDG_CONFIG_HOME/ziral.conf"
    printf '[turnos]\ninicios=00:00\n' >"$ajustes"
    diario "$dir/j.sqlite"
    timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$ziral" --report --journal "$dir/j.sqlite" --csv "$dir/r.csv" 2>"$dir/err" </dev/null
    rc=$?
    [ "$rc" -eq 0 ] || falla "--report exited $rc"
    una_frase "ziral: $XDG_CONFIG_HOME/ziral.conf: the settings file is a FIFO, not a regular file: it is neither read nor written, and it is left out."
    sed -n 2p "$dir/r.csv" | grep -q '^2026-01-01T00:00:00+00:00,2026-01-02T00:00:00+00:00,' ||
        falla "not the user's shifts: $(sed -n 2p "$dir/r.csv")"
    ;;
ajustes_fifo_ventana)
    mkfifo "$ajustes"
    ventana --journal "$dir/j.sqlite"
    esperar '[ -s "$dir/j.sqlite" ]'
    terminar_ventana
    grep -qxF -- "$(sentencia_ajustes "a FIFO")" "$dir/err" || falla "the refusal is not said"
    [ -p "$ajustes" ] || falla "the FIFO is gone"
    nada_junto_a_ajustes
    ;;
xdg_ajustes_relativo)
    # Relative, as if unset: $HOME/.config's settings, not those below the
    # current folder.
    diario "$dir/j.sqlite"
    mkdir -p "$HOME/.config/ziral" "$dir/relativa/ziral"
    printf '[turnos]\ninicios=00:00\n' >"$HOME/.config/ziral/ziral.conf"
    printf '[turnos]\ninicios=12:00\n' >"$dir/relativa/ziral/ziral.conf"
    cd "$dir" || falla "cd"
    XDG_CONFIG_HOME=relativa sin_pantalla "$ziral" --report --journal j.sqlite --csv r.csv 2>"$dir/err" ||
        falla "--report exited $?"
    sed -n 2p r.csv | grep -q '^2026-01-01T00:00:00+00:00,2026-01-02T00:00:00+00:00,' ||
        falla "not the home folder's shifts: $(sed -n 2p r.csv)"
    ;;
# --- Signals
senal_escenario_SIGTERM|senal_escenario_SIGINT|senal_escenario_SIGHUP)
    # The trace waits on a FIFO with no reader, once the CSV's temporary is
    # made: the signal finds a write under way.
    senal=${caso#senal_escenario_SIG}
    case $senal in TERM) numero=15 ;; INT) numero=2 ;; HUP) numero=1 ;; esac
    printf 'viejo\n' >"$dir/t.csv"
    mkfifo "$dir/t.vcd"
    "$escenario" --csv "$dir/t.csv" --vcd "$dir/t.vcd" "$plan" >/dev/null 2>"$dir/err" </dev/null &
    pid=$!
    esperar 'ls -A "$dir" | grep -q "^\.t\.csv\."'
    kill -s "$senal" "$pid"
    esperar '! kill -0 "$pid" 2>/dev/null'
    wait "$pid"
    rc=$?
    pid=""
    [ "$rc" -eq $((128 + numero)) ] || falla "exited $rc, not by $senal"
    ls -A "$dir" | grep -q '^\.' && falla "left: $(ls -A "$dir")"
    [ "$(cat "$dir/t.csv")" = viejo ] || falla "the old t.csv was changed"
    ;;
*)
    falla "no such case"
    ;;
esac
exit 0
