#!/usr/bin/env bash
# Installs what the program needs when it is missing, builds the program
# alone (nothing when it is current) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh tandix-audio-recorder
exec build/bin/tandix-audio-recorder
