#!/usr/bin/env bash
# Configures and builds into build/; the program lands in build/bin/, the
# tests in build/tests/. Arguments name targets to build instead of all.
# Configuring a configured tree takes well under a second, and it picks up
# packages installed since (the tests' libsndfile).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDIX_WERROR=ON >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
