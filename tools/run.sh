#!/usr/bin/env bash
# Builds ziral and starts it from the repository root, where its pictures
# (./img) are.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target ziral
exec ./build/ziral "$@"
