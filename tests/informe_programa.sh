#!/bin/sh
# ziral --report as a production manager runs it, on the journal of a
# scripted shift, with no display at all:
#   informe_programa.sh ZIRAL_ESCENARIO ZIRAL PLAN EXPECTED_SHIFT.csv EXPECTED_DAY.csv
# The same journal gives the same bytes every run, and those committed; the
# PDF is one page in both languages; nothing goes to standard error.
set -u
escenario=$1 ziral=$2 plan=$3 turno=$4 dia=$5
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
falla() { echo "FAIL: $*"; cat "$dir/err" 2>/dev/null; exit 1; }
export TZ=Europe/Madrid
"$escenario" --journal "$dir/j.sqlite" "$plan" >/dev/null 2>"$dir/err" || falla "ziral-escenario"
informe() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ziral" --report --journal "$dir/j.sqlite" "$@" \
        2>"$dir/err" </dev/null
}
for vez in 1 2; do
    informe --csv - >"$dir/turno$vez.csv" || falla "--csv - exited $?"
    [ -s "$dir/err" ] && falla "wrote on standard error"
done
cmp "$dir/turno1.csv" "$dir/turno2.csv" || falla "two runs, two reports"
diff "$turno" "$dir/turno1.csv" || falla "not the committed shift report"
informe --from 2026-01-01 --to 2026-01-01 --csv "$dir/dia.csv" >"$dir/out" || falla "--csv FILE exited $?"
[ -s "$dir/out" ] && falla "wrote on standard output"
diff "$dia" "$dir/dia.csv" || falla "not the committed day report"
# A file that cannot be written: status 1, one sentence, nothing left behind.
informe --csv "$dir/no/such/folder/r.csv" >"$dir/out"
rc=$?
[ "$rc" -eq 1 ] || falla "--csv into a missing folder exited $rc, not 1"
[ "$(wc -l <"$dir/err")" -eq 1 ] && grep -q '^ziral: cannot write .*r\.csv: No such file or directory\.$' "$dir/err" ||
    falla "not the sentence of a file that cannot be written"
[ -e "$dir/no" ] && falla "made a folder"
# One page: one page object besides the page tree.
for lengua in es en; do
    informe --lang "$lengua" --pdf "$dir/$lengua.pdf" >"$dir/out" || falla "--pdf ($lengua) exited $?"
    [ -s "$dir/out" ] || [ -s "$dir/err" ] && falla "--pdf ($lengua) wrote on a standard stream"
    head -c 5 "$dir/$lengua.pdf" | grep -q '^%PDF-' || falla "$lengua.pdf is not a PDF"
    [ "$(wc -c <"$dir/$lengua.pdf")" -gt 10000 ] || falla "$lengua.pdf is nearly empty"
    paginas=$(grep -a -o -E '/Type /Page([^s]|$)' "$dir/$lengua.pdf" | wc -l)
    [ "$paginas" -eq 1 ] || falla "$lengua.pdf has $paginas pages"
done
informe --pdf - >"$dir/salida.pdf" || falla "--pdf - exited $?"
cmp -s "$dir/salida.pdf" /dev/null && falla "--pdf - wrote nothing"
head -c 5 "$dir/salida.pdf" | grep -q '^%PDF-' || falla "--pdf - is not a PDF"
exit 0
