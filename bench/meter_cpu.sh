#!/usr/bin/env bash
# CPU cost of the running level meters on a private audio server.
#   bench/meter_cpu.sh [SECONDS]     (default 60; build first with scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
server=$(mktemp -d /tmp/tdx-bench-XXXXXX)
trap 'tests/fixtures/pulse-server.sh stop "$server"' EXIT
tests/fixtures/pulse-server.sh start "$server"
PULSE_SERVER="unix:$server/run/pulse/native" build/bench/bench_meter_cpu "$seconds"
