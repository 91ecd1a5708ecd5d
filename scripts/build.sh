#!/usr/bin/env bash
# Configures (once) and builds into build/; the program lands in build/bin/,
# the tests in build/tests/. Arguments name targets to build instead of all.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDIX_WERROR=ON
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
