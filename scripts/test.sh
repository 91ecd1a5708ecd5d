#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. CTest starts and
# stops the private audio server that the recording tests use.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh --configure
cd build
ctest --output-on-failure --parallel 2
