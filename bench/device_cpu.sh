#!/usr/bin/env bash
# CPU time of the capture device recording CD stereo, against parec recording
# the same format into a WAV file at the same time, on a private audio server.
#   bench/device_cpu.sh [SECONDS]     (default 60; build first with scripts/build.sh)
# Prints both CPU times and their ratio; never fails on the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
work=$(mktemp -d /tmp/tdx-bench-XXXXXX)
server="$work/pa"
trap 'kill $device_pid $parec_pid 2>/dev/null || true; tests/fixtures/pulse-server.sh stop "$server"; rm -rf "$work"' EXIT

tests/fixtures/pulse-server.sh start "$server"
export PULSE_SERVER="unix:$server/run/pulse/native"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

build/bench/bench_device_record "$work/unsaved" "$work/device.wav" >"$work/device.log" &
device_pid=$!
parec --format=s16le --rate=44100 --channels=2 --file-format=wav "$work/parec.wav" &
parec_pid=$!
sleep "$seconds"
device=$(cpu_ticks $device_pid)
parec=$(cpu_ticks $parec_pid)
kill -INT $device_pid $parec_pid
wait $device_pid $parec_pid || true

hz=$(getconf CLK_TCK)
awk -v d="$device" -v p="$parec" -v hz="$hz" -v s="$seconds" 'BEGIN {
    printf "recorded %d s of CD stereo\n", s
    printf "device: %.2f s CPU (%.3f%% of one core)\n", d / hz, 100 * d / hz / s
    printf "parec:  %.2f s CPU (%.3f%% of one core)\n", p / hz, 100 * p / hz / s
    if (p > 0) printf "ratio device/parec: %.2f\n", d / p; else print "ratio: parec used no measurable CPU"
}'
ls -l "$work"/*.wav
