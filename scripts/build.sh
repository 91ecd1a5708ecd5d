#!/usr/bin/env bash
# Configures and builds into build/; the program lands in build/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDIX_WERROR=ON
cmake --build build --parallel "$(nproc)"
