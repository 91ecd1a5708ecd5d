#!/usr/bin/env bash
# CPU cost of the level meters, on a private audio server that plays a tone
# of changing loudness, each measured side by side with its peer in one run:
#  - while recording CD stereo: the program with its meters showing the
#    recording's levels, against the same recording with its sound not
#    measured (goal: at most 10 % more);
#  - while not recording: the program with the input's meters on, against
#    parec reading the same input in the same format and buffer size
#    (goal: at most 1.2 times).
#   bench/meter_cpu.sh [SECONDS]     (default 60; build first with scripts/build.sh)
# Prints CPU times and ratios; never fails on the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# Before measuring: start-up, fonts and the first levels are left out.
settle=3
work=$(mktemp -d /tmp/tdx-bench-XXXXXX)
server="$work/pa"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; tests/fixtures/pulse-server.sh stop "$server"; rm -rf "$work"' EXIT

tests/fixtures/pulse-server.sh start "$server"
export PULSE_SERVER="unix:$server/run/pulse/native"
export PULSE_CLIENTCONFIG="$PWD/tests/fixtures/pulse-client.conf"

# A tone that swells and fades, louder in the left channel: the bars move
# all the time, as with speech or music.
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$((2 * seconds + 4 * settle + 20))" \
    -af "volume='0.02+0.7*abs(sin(2*PI*t*0.35))':eval=frame,pan=stereo|c0=c0|c1=0.5*c0" \
    -c:a pcm_s16le "$work/tone.wav"
paplay --device=rec_sink "$work/tone.wav" &
pids+=($!)

# CPU time in nanoseconds of every thread of a process.
cpu_ns() {
    local total=0 run _
    for stat in /proc/"$1"/task/*/schedstat; do
        read -r run _ <"$stat" || continue
        total=$((total + run))
    done
    echo "$total"
}

# Starts the benchmark program in MODE and waits for its "ready".
start_program() {
    local mode=$1 log="$work/$1.log"
    build/bench/bench_meter_cpu "$mode" "$work/$mode" >"$log" 2>"$work/$mode.err" &
    pids+=($!)
    for _ in $(seq 200); do
        grep -q ready "$log" 2>/dev/null && return
        sleep 0.1
    done
    echo "bench_meter_cpu $mode did not start:" >&2
    cat "$work/$mode.err" >&2
    exit 1
}

# Measures two running processes over the same SECONDS; prints NAME CPU% pairs.
measure() {
    local a=$1 b=$2 a0 b0
    sleep "$settle"
    a0=$(cpu_ns "$a")
    b0=$(cpu_ns "$b")
    sleep "$seconds"
    echo "$(($(cpu_ns "$a") - a0)) $(($(cpu_ns "$b") - b0))"
}

report() {
    awk -v a="$2" -v b="$3" -v s="$seconds" -v name_a="$4" -v name_b="$5" -v goal="$6" -v title="$1" 'BEGIN {
        printf "%s, %d s:\n", title, s
        printf "  %-34s %.3f s CPU (%.3f%% of one core)\n", name_a, a / 1e9, 100 * a / 1e9 / s
        printf "  %-34s %.3f s CPU (%.3f%% of one core)\n", name_b, b / 1e9, 100 * b / 1e9 / s
        if (b > 0) printf "  ratio %.3f (goal: at most %s)\n", a / b, goal
    }'
}

start_program record
record_pid=${pids[-1]}
start_program record-plain
plain_pid=${pids[-1]}
read -r with without < <(measure "$record_pid" "$plain_pid")
kill "$record_pid" "$plain_pid"
report "Recording CD stereo" "$with" "$without" "with meters" "without meters" 1.10

start_program input
input_pid=${pids[-1]}
# The input's format and fragment: 16-bit stereo at 11025 Hz, 1024 bytes.
parec --raw --format=s16le --rate=11025 --channels=2 --latency=1024 >/dev/null &
parec_pid=$!
pids+=("$parec_pid")
read -r meters parec < <(measure "$input_pid" "$parec_pid")
report "Input meters, not recording" "$meters" "$parec" "program with the input's meters" \
    "parec, same input and buffer size" 1.20
