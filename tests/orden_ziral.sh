#!/bin/sh
# ziral's command line run as a user runs it, with no display at all:
#   orden_ziral.sh STATUS out|err PATTERN ZIRAL ARGUMENT...
# passes when ZIRAL ARGUMENT... ends with STATUS, writes on the named stream
# a line that the extended regular expression PATTERN matches and nothing on
# the other one; what goes to standard error is one line, one sentence.
set -u
esperado=$1 flujo=$2 patron=$3
shift 3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$dir/out" 2>"$dir/err" </dev/null
rc=$?
cat "$dir/out" "$dir/err"
falla() { echo "FAIL: $*: $(cat "$dir/err")"; exit 1; }
[ "$rc" -eq "$esperado" ] || falla "exited $rc, not $esperado"
otro=out
[ "$flujo" = out ] && otro=err
grep -E -q -- "$patron" "$dir/$flujo" || falla "nothing on standard $flujo matches '$patron'"
[ -s "$dir/$otro" ] && falla "wrote on standard $otro"
if [ "$flujo" = err ]; then
    [ "$(wc -l <"$dir/err")" -eq 1 ] || falla "not one line on standard error"
    grep -q '^ziral: .*\.$' "$dir/err" || falla "not a sentence"
fi
exit 0
