#!/bin/sh
# ziral --report as a production manager runs it, on the journal of a
# scripted shift, with no display at all:
#   informe_programa.sh ZIRAL_ESCENARIO ZIRAL PLAN EXPECTED_SHIFT.csv EXPECTED_DAY.csv
# The same journal gives the same bytes every run, and those committed; the
# PDF is three numbered pages in both languages, its down-time table the
# shift's figures; nothing goes to standard error.
set -u
escenario=$1 ziral=$2 plan=$3 turno=$4 dia=$5
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
falla() { echo "FAIL: $*"; cat "$dir/err" 2>/dev/null; exit 1; }
export TZ=Europe/Madrid
"$escenario" --journal "$dir/j.sqlite" "$plan" >/dev/null 2>"$dir/err" || falla "ziral-escenario"
informe_de() {
    diario=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$ziral" --report --journal "$diario" "$@" \
        2>"$dir/err" </dev/null
}
informe() { informe_de "$dir/j.sqlite" "$@"; }
# Status 1 and the one sentence that matches $1, on standard error alone.
rehusado() {
    [ "$rc" -eq 1 ] || falla "$2 exited $rc, not 1"
    [ -s "$dir/out" ] && falla "$2 wrote on standard output"
    [ "$(wc -l <"$dir/err")" -eq 1 ] && grep -q -E "$1" "$dir/err" || falla "$2: not its sentence"
}
for vez in 1 2; do
    informe --csv - >"$dir/turno$vez.csv" || falla "--csv - exited $?"
    [ -s "$dir/err" ] && falla "wrote on standard error"
done
cmp "$dir/turno1.csv" "$dir/turno2.csv" || falla "two runs, two reports"
diff "$turno" "$dir/turno1.csv" || falla "not the committed shift report"
# A date alone is the plant's day: the shifts that start on it, the night
# shift that ends on the next date among them.
informe --from 2025-12-31 --to 2025-12-31 --csv "$dir/dia.csv" >"$dir/out" || falla "--csv FILE exited $?"
[ -s "$dir/out" ] && falla "wrote on standard output"
diff "$dia" "$dir/dia.csv" || falla "not the committed day report"
[ "$(sed -n '2p' "$dir/dia.csv" | cut -d, -f1)" = 2025-12-31T06:00:00+01:00 ] || falla "the day does not start at its first shift"
[ "$(tail -n 1 "$dir/dia.csv" | cut -d, -f2)" = 2026-01-01T06:00:00+01:00 ] || falla "the day does not end at the next day's first shift"
informe --from 2026-01-01 --to 2026-01-01 --csv - >"$dir/out" || falla "--from/--to 2026-01-01 exited $?"
[ "$(wc -l <"$dir/out")" -eq 4 ] && [ "$(sed -n '2p' "$dir/out" | cut -d, -f1)" = 2026-01-01T06:00:00+01:00 ] ||
    falla "2026-01-01 is not its three shifts from 06:00"
informe --from 2026-01-01T00:00 --to 2026-01-01T23:59 --csv - >"$dir/out" || falla "--from/--to with times exited $?"
[ "$(wc -l <"$dir/out")" -eq 5 ] || falla "a time of day is not the shift that holds it"
# A file that cannot be written: status 1, one sentence, nothing left behind.
informe --csv "$dir/no/such/folder/r.csv" >"$dir/out"
rc=$?
[ "$rc" -eq 1 ] || falla "--csv into a missing folder exited $rc, not 1"
[ "$(wc -l <"$dir/err")" -eq 1 ] && grep -q '^ziral: cannot write .*r\.csv: No such file or directory\.$' "$dir/err" ||
    falla "not the sentence of a file that cannot be written"
[ -e "$dir/no" ] && falla "made a folder"
# Three pages: the first, the down-time table, and the scripted shift's
# events that do not all fit under its figures; three page objects besides
# the page tree. Their text by pdftotext: each page numbered of three, and
# the table's rows as the CSV has them (7:59 of 8 h off, 1 s idle, 16 s in
# execute: nearly all of the down time is the program not running).
command -v pdftotext >/dev/null || falla "pdftotext (poppler-utils, tools/deps.sh) is needed"
for lengua in es en; do
    informe --lang "$lengua" --pdf "$dir/$lengua.pdf" >"$dir/out" || falla "--pdf ($lengua) exited $?"
    [ -s "$dir/out" ] || [ -s "$dir/err" ] && falla "--pdf ($lengua) wrote on a standard stream"
    head -c 5 "$dir/$lengua.pdf" | grep -q '^%PDF-' || falla "$lengua.pdf is not a PDF"
    [ "$(wc -c <"$dir/$lengua.pdf")" -gt 10000 ] || falla "$lengua.pdf is nearly empty"
    paginas=$(grep -a -o -E '/Type /Page([^s]|$)' "$dir/$lengua.pdf" | wc -l)
    [ "$paginas" -eq 3 ] || falla "$lengua.pdf has $paginas pages"
    pdftotext -layout "$dir/$lengua.pdf" - | tr -s ' ' | sed 's/^ //' >"$dir/$lengua.txt" || falla "pdftotext $lengua.pdf"
    if [ "$lengua" = es ]; then
        pagina='página %d de 3' tabla='^Tiempo en cada estado y paradas por causa, por turno \(página 2 de 3\)$'
        estados='^Turno Parada Reposo Producción Retenida Suspendida Fallo Disp. Rend. Cal. OEE Paradas$'
        cerrado='^Programa cerrado 2 7:59 100[.,]0 %$' reposo='^Línea sin MARCHA 1 0:00 0[.,]0 %$'
        total='^Total del periodo 7:59 0:00 0:00 0:00 0:00 0:00 '
    else
        pagina='page %d of 3' tabla='^Time in each state and stops by cause, per shift \(page 2 of 3\)$'
        estados='^Shift Stopped Idle Execute Held Suspended Aborted Avail. Perf. Qual. OEE Stops$'
        cerrado='^Program not running 2 7:59 100[.,]0 %$' reposo='^Line without RUN 1 0:00 0[.,]0 %$'
        total='^Period total 7:59 0:00 0:00 0:00 0:00 0:00 '
    fi
    for n in 1 2 3; do
        # The foot's number, once.
        [ "$(grep -c "· $(printf "$pagina" "$n")\$" "$dir/$lengua.txt")" -eq 1 ] || falla "$lengua.pdf: not one foot 'page $n of 3'"
    done
    for linea in "$tabla" "$estados" "^2025-12-31 22:00–06:00 7:59 0:00 0:00 0:00 0:00 0:00 0[.,]1 % 24[.,]8 % 75[.,]0 % 0[.,]0 % 1$" \
        "$total"; do
        grep -q -E "$linea" "$dir/$lengua.txt" || falla "$lengua.pdf: no line $linea"
    done
    # The shift's causes and the period's, longest first.
    [ "$(grep -c -E "$cerrado" "$dir/$lengua.txt")" -eq 2 ] || falla "$lengua.pdf: not twice $cerrado"
    [ "$(grep -c -E "$reposo" "$dir/$lengua.txt")" -eq 2 ] || falla "$lengua.pdf: not twice $reposo"
    grep -E "$cerrado|$reposo" "$dir/$lengua.txt" | head -n 2 | tail -n 1 | grep -q -E "$reposo" ||
        falla "$lengua.pdf: the causes are not longest first"
done
informe --pdf - >"$dir/salida.pdf" || falla "--pdf - exited $?"
cmp -s "$dir/salida.pdf" /dev/null && falla "--pdf - wrote nothing"
head -c 5 "$dir/salida.pdf" | grep -q '^%PDF-' || falla "--pdf - is not a PDF"
# A start in the hour the spring change skips and one less than an hour
# later: the report ends, the skipped start is the moment after the skip, and
# each row ends where the next begins.
informe --shifts 02:30,03:15 --from 2026-03-28 --to 2026-03-30 --csv "$dir/primavera.csv" >"$dir/out" ||
    falla "--shifts 02:30,03:15 over the spring change exited $?"
grep -q '^2026-03-29T03:00:00+02:00,2026-03-29T03:15:00+02:00,' "$dir/primavera.csv" ||
    falla "02:30 of the spring day is not 03:00"
awk -F, 'NR > 2 && $1 != fin { exit 1 } { fin = $2 }' "$dir/primavera.csv" || falla "rows that do not touch"
[ "$(wc -l <"$dir/primavera.csv")" -eq 7 ] || falla "not the six shifts that start on the three days of the spring change"
# A period of more shifts than a report holds: refused, at once.
informe --from 1970-01-01 --to 9999-12-31 --csv - >"$dir/out"
rc=$?
rehusado '^ziral: the period from 1970-01-01T06:00:00\+01:00 to 10000-01-01T01:00:00\+01:00 holds more than 100000 shifts; ask for a shorter one\.$' \
    "1970 to 9999"
# Rows timed past 9999 or at the end of 64 bits: refused, naming the row.
for ms in 99999999999999999 253402300800000 9223372036854775807; do
    cp "$dir/j.sqlite" "$dir/k.sqlite"
    /usr/bin/python3 -c "import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute(\"INSERT INTO tiles(id, utc_ms, offset_min, station) VALUES(99, ?, 0, 'APL1')\", (int(sys.argv[2]),))
c.commit()" "$dir/k.sqlite" "$ms" || falla "cannot add a row"
    informe_de "$dir/k.sqlite" --csv - >"$dir/out"
    rc=$?
    rehusado "k\\.sqlite: row 99 of table tiles is timed $ms ms since 1970, not within 1970-01-01 to 9999-12-31 UTC; the journal is not reported\\.\$" \
        "a tile timed $ms"
    rm -f "$dir/k.sqlite"
done
exit 0
