#!/bin/sh
# ziral --export-plcopen from the command line, with no display: a
# well-formed project (xmllint), the same bytes for the same
# SOURCE_DATE_EPOCH, standard output for -, and on every failure one sentence
# on standard error, a non-zero status and no file left behind.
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
[ -e "$dir/d.xml" ] && falla "file written with a bad SOURCE_DATE_EPOCH"
[ -z "$(ls -A "$dir/carpeta")" ] || falla "something left in the folder"
restos=$(ls -A "$dir" | grep -v -x -e a.xml -e b.xml -e c.xml -e ahora.xml -e fichero -e carpeta -e err -e out)
[ -z "$restos" ] || falla "left behind: $restos"
if [ -w /dev/full ]; then
    SOURCE_DATE_EPOCH=0 sin_pantalla "$ziral" --export-plcopen - >/dev/full 2>"$dir/err" && falla "/dev/full accepted"
    grep -q '^ziral: cannot write to standard output' "$dir/err" || falla "full output not reported: $(cat "$dir/err")"
fi
echo "export: ok"
