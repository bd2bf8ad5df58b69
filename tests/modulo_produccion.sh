#!/usr/bin/env bash
# The production window's module loads into the program: every symbol it
# leaves undefined is defined by the program itself (which exports the few
# listed in src/ziral.simbolos) or by a library the module links. A symbol
# of ours missing there would only show as a failure to open the window.
set -euo pipefail
programa=$1
modulo=$2
definidos=$(mktemp)
trap 'rm -f "$definidos"' EXIT
{
    nm -D --defined-only "$programa"
    ldd "$modulo" | awk '/=> \// {print $3}' | while read -r b; do nm -D --defined-only "$b"; done
} | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$definidos"
faltan=$(nm -D --undefined-only "$modulo" | awk '$1 == "U" {print $2}' | sed 's/@.*//' | sort -u |
         comm -23 - "$definidos")
if [ -n "$faltan" ]; then
    echo "symbols the module needs and neither the program nor its libraries define:"
    echo "$faltan" | c++filt
    exit 1
fi
# And neither the program nor its start-up loads what only the window uses.
if ldd "$programa" | grep -E 'libQt6(Charts|PrintSupport|OpenGLWidgets)'; then
    echo "the program links what only the production window uses"
    exit 1
fi
echo "ok: $(nm -D --undefined-only "$modulo" | wc -l) symbols resolved"
