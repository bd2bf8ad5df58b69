#!/usr/bin/env bash
# A module of the program (the production window's, the edge node's) loads
# into it: every symbol it leaves undefined is defined by the program itself
# (which exports the few listed in src/ziral.simbolos) or by a library the
# module links. A symbol of ours missing there would only show as a failure
# to open the window or to start the node.
# Usage: modulo_produccion.sh PROGRAM MODULE [LIBRARIES]: LIBRARIES, an
# extended regular expression, names what only the module may load (the
# production window's Qt modules by default).
set -euo pipefail
programa=$1
modulo=$2
solo_modulo=${3:-'libQt6(Charts|PrintSupport|OpenGLWidgets)'}
definidos=$(mktemp)
trap 'rm -f "$definidos"' EXIT
{
    nm -D --defined-only "$programa"
    ldd "$modulo" | awk '/=> \// {print $3} /^[[:space:]]*\// {print $1}' |
        while read -r b; do nm -D --defined-only "$b"; done
} | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$definidos"
faltan=$(nm -D --undefined-only "$modulo" | awk '$1 == "U" {print $2}' | sed 's/@.*//' | sort -u |
         comm -23 - "$definidos")
if [ -n "$faltan" ]; then
    echo "symbols the module needs and neither the program nor its libraries define:"
    echo "$faltan" | c++filt
    exit 1
fi
# And neither the program nor its start-up loads what only the module uses.
if ldd "$programa" | grep -E "$solo_modulo"; then
    echo "the program links what only $(basename "$modulo") uses"
    exit 1
fi
echo "ok: $(nm -D --undefined-only "$modulo" | wc -l) symbols resolved"
