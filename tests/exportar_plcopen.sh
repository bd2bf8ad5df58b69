#!/bin/sh
# ziral --export-plcopen from the command line, with no display: a
# well-formed project (xmllint), the same bytes for the same
# SOURCE_DATE_EPOCH, standard output for -, and on every failure one sentence
# on standard error, a non-zero status and no file left behind. Then what is
# at the path decides how it is written: a device node, a FIFO and a link to
# standard output written in place, a read-only file refused, a 0600 file
# replaced with its mode.
set -u
ziral=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
falla() { echo "FAIL: $*"; exit 1; }
sin_pantalla() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

SOURCE_DATE_EPOCH=1700000000 sin_pantalla "$ziral" --export-plcopen "$dir/a.xml" 2>"$dir/err" ||
    falla "export exited $?: $(cat "$dir/err")"
[ -s "$dir/err" ] && falla "export wrote on standard error: $(cat "$dir/err")"
xmllint --noout "$dir/a.xml" || falla "export not well-formed"
grep -q 'creationDateTime="2023-11-14T22:13:20Z"' "$dir/a.xml" || falla "creationDateTime not from SOURCE_DATE_EPOCH"

sleep 1
SOURCE_DATE_EPOCH=1700000000 sin_pantalla "$ziral" --export-plcopen="$dir/b.xml" || falla "second export"
cmp "$dir/a.xml" "$dir/b.xml" || falla "same SOURCE_DATE_EPOCH, different bytes"
SOURCE_DATE_EPOCH=1700000000 sin_pantalla "$ziral" --export-plcopen - >"$dir/c.xml" || falla "export to -"
cmp "$dir/a.xml" "$dir/c.xml" || falla "standard output differs from the file"
sin_pantalla "$ziral" --export-plcopen "$dir/ahora.xml" || falla "export without SOURCE_DATE_EPOCH"
xmllint --noout "$dir/ahora.xml" || falla "export without SOURCE_DATE_EPOCH not well-formed"

# status, then the arguments; checks one failure
no_escribe() {
    esperado=$1
    shift
    sin_pantalla "$@" >"$dir/out" 2>"$dir/err"
    rc=$?
    [ "$rc" -eq "$esperado" ] || falla "$* exited $rc, not $esperado"
    [ "$(wc -l <"$dir/err")" -eq 1 ] || falla "$*: not one line on standard error: $(cat "$dir/err")"
    grep -q '^ziral: .*\.$' "$dir/err" || falla "$*: not a sentence: $(cat "$dir/err")"
    [ -s "$dir/out" ] && falla "$*: wrote on standard output"
    return 0
}
touch "$dir/fichero"
mkdir "$dir/carpeta"
no_escribe 1 "$ziral" --export-plcopen "$dir/no-such-folder/x.xml"
no_escribe 1 "$ziral" --export-plcopen "$dir/fichero/x.xml"
no_escribe 1 "$ziral" --export-plcopen "$dir/carpeta"
no_escribe 2 "$ziral" --export-plcopen
no_escribe 2 "$ziral" --export-plcopen=
no_escribe 2 env SOURCE_DATE_EPOCH=ayer "$ziral" --export-plcopen "$dir/d.xml"
grep -q 'SOURCE_DATE_EPOCH' "$dir/err" || falla "bad SOURCE_DATE_EPOCH not named"
no_escribe 2 "$ziral" --export-plcopen "$dir/d.xml" --export-plcopen="$dir/e.xml"
grep -q "given twice ('$dir/d.xml' and '$dir/e.xml')" "$dir/err" || falla "second --export-plcopen not named"
[ -e "$dir/d.xml" ] && falla "file written with a bad SOURCE_DATE_EPOCH or a second --export-plcopen"
[ -z "$(ls -A "$dir/carpeta")" ] || falla "something left in the folder"
restos=$(ls -A "$dir" | grep -v -x -e a.xml -e b.xml -e c.xml -e ahora.xml -e fichero -e carpeta -e err -e out)
[ -z "$restos" ] || falla "left behind: $restos"
if [ -w /dev/full ]; then
    SOURCE_DATE_EPOCH=0 sin_pantalla "$ziral" --export-plcopen - >/dev/full 2>"$dir/err" && falla "/dev/full accepted"
    grep -q '^ziral: cannot write to standard output' "$dir/err" || falla "full output not reported: $(cat "$dir/err")"
fi

# What the file named is decides how it is written. Each row below is its own
# folder: what is there, the export, and what must be there after.
fila() { echo "row: $*"; rm -rf "$dir/f"; mkdir "$dir/f"; chmod 777 "$dir/f"; }
exportar() { SOURCE_DATE_EPOCH=1700000000 sin_pantalla "$ziral" --export-plcopen "$@"; }
como_nadie() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
modo() { stat -c %a "$1"; }

# A device node: written in place, the node stays (a copy of /dev/full
# refuses the bytes, a copy of /dev/null takes them).
fila "device node"
if mknod "$dir/f/lleno" c 1 7 2>/dev/null && mknod "$dir/f/nulo" c 1 3 2>/dev/null; then
    exportar "$dir/f/lleno" 2>"$dir/err" && falla "a copy of /dev/full accepted the export"
    grep -q "^ziral: cannot write $dir/f/lleno: No space left on device\.$" "$dir/err" ||
        falla "full device node not reported: $(cat "$dir/err")"
    exportar "$dir/f/nulo" || falla "export to a copy of /dev/null"
    [ -c "$dir/f/lleno" ] && [ -c "$dir/f/nulo" ] || falla "a device node was replaced"
    [ "$(ls -A "$dir/f" | wc -l)" -eq 2 ] || falla "left beside the nodes: $(ls -A "$dir/f")"
else
    echo "skip: device node rows (mknod is not allowed here; run as root)"
fi

# A FIFO with a reader: the reader gets the whole project, the FIFO stays.
fila "FIFO"
mkfifo "$dir/f/tubo" || falla "mkfifo"
# (a reader that gives up, should the export never open the FIFO)
timeout 20 cat "$dir/f/tubo" >"$dir/leido" &
exportar "$dir/f/tubo" || falla "export into a FIFO"
wait
cmp "$dir/a.xml" "$dir/leido" || falla "the FIFO's reader did not get the project"
[ -p "$dir/f/tubo" ] || falla "the FIFO was replaced"

# A link to the program's own standard output, to a file and to a pipe: the
# link is followed, it stays, and standard output gets the project.
fila "link to /proc/self/fd/1"
ln -s /proc/self/fd/1 "$dir/f/salida" || falla "ln -s"
exportar "$dir/f/salida" >"$dir/leido" || falla "export through a link to /proc/self/fd/1"
cmp "$dir/a.xml" "$dir/leido" || falla "standard output did not get the project"
[ -L "$dir/f/salida" ] || falla "the link was replaced"
exportar "$dir/f/salida" | cat >"$dir/leido" || falla "export through a link to a pipe"
cmp "$dir/a.xml" "$dir/leido" || falla "the pipe did not get the project"
exportar /dev/stdout | cat >"$dir/leido" || falla "export to /dev/stdout on a pipe"
cmp "$dir/a.xml" "$dir/leido" || falla "/dev/stdout on a pipe did not get the project"
ln -s destino.xml "$dir/f/enlace" || falla "ln -s"
exportar "$dir/f/enlace" || falla "export through a dangling link"
[ -L "$dir/f/enlace" ] && cmp "$dir/a.xml" "$dir/f/destino.xml" || falla "the dangling link not followed"

# The permissions are met as an ordinary user would meet them: as root, the
# rows run as nobody; otherwise as the user, unless the system lets them
# write a read-only file anyway. nobody may not reach the build (a clone in
# a folder only root may enter): it runs a copy of the program from the
# test's own folder, or the rows are skipped, saying why.
ziral_usuario=$ziral
if [ "$(id -u)" -eq 0 ]; then
    usuario=como_nadie
    chmod 711 "$dir"
    if ! como_nadie env "$ziral" --version >/dev/null 2>&1; then
        ziral_usuario="$dir/ziral"
        cp "$ziral" "$ziral_usuario" && chmod 755 "$ziral_usuario" || falla "cannot copy $ziral"
    fi
    if ! como_nadie env "$ziral_usuario" --version >/dev/null 2>&1; then
        echo "skip: the rows as nobody (nobody cannot run $ziral_usuario: $(como_nadie env "$ziral_usuario" --version 2>&1 | head -n 1))"
        echo "export: ok"
        exit 0
    fi
else
    usuario=
fi
exportar_como_usuario() {
    $usuario env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SOURCE_DATE_EPOCH=1700000000 "$ziral_usuario" --export-plcopen "$@"
}

fila "read-only file"
echo viejo >"$dir/f/ro.xml"
chmod 444 "$dir/f/ro.xml"
[ -n "$usuario" ] && chown 65534 "$dir/f/ro.xml"
if [ -z "$usuario" ] && [ -w "$dir/f/ro.xml" ]; then
    echo "skip: read-only file row (this user may write a 0444 file; run as root to test as nobody)"
else
    exportar_como_usuario "$dir/f/ro.xml" >"$dir/out" 2>"$dir/err" && falla "a 0444 file was replaced"
    [ "$(wc -l <"$dir/err")" -eq 1 ] &&
        grep -q "^ziral: cannot write $dir/f/ro.xml: Permission denied\.$" "$dir/err" ||
        falla "read-only file not refused in one sentence: $(cat "$dir/err")"
    [ "$(cat "$dir/f/ro.xml")" = viejo ] && [ "$(modo "$dir/f/ro.xml")" = 444 ] || falla "the 0444 file changed"
    [ "$(ls -A "$dir/f")" = ro.xml ] || falla "left beside the 0444 file: $(ls -A "$dir/f")"
fi

fila "0600 file"
echo viejo >"$dir/f/privado.xml"
chmod 600 "$dir/f/privado.xml"
[ -n "$usuario" ] && chown 65534 "$dir/f/privado.xml"
(umask 022 && exportar_como_usuario "$dir/f/privado.xml") || falla "export over a 0600 file"
cmp "$dir/a.xml" "$dir/f/privado.xml" || falla "the 0600 file does not hold the project"
[ "$(modo "$dir/f/privado.xml")" = 600 ] || falla "0600 became $(modo "$dir/f/privado.xml")"
echo "export: ok"
