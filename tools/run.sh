#!/usr/bin/env bash
# Builds every program of ziral (the windows and ziral-escenario) and starts
# the windows from the repository root, where their pictures (./img) are.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/src/ziral "$@"
