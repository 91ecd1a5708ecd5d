#!/usr/bin/env bash
# Configures and builds into build/; the program lands in build/bin/, the
# tests in build/tests/. Arguments name targets to build instead of all.
# A configured tree is configured again only with --configure (the test
# command does that, to pick up the test packages it installs); otherwise
# the build itself reconfigures when a CMakeLists.txt changes.
set -euo pipefail
cd "$(dirname "$0")/.."
configure=false
targets=()
for argument in "$@"; do
    if [ "$argument" = --configure ]; then
        configure=true
    else
        targets+=(--target "$argument")
    fi
done
# No Makefile: never configured, or the last configure failed.
if $configure || [ ! -f build/Makefile ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDIX_WERROR=ON >/dev/null
fi
cmake --build build --parallel "$(nproc)" "${targets[@]}"
