#!/usr/bin/env bash
# CPU cost of the level meters, on a private audio server that plays a tone
# of changing loudness, each measured side by side with its peer:
#  - while recording CD stereo: the program with its meters showing the
#    recording's levels, against the same recording with its sound not
#    measured (goal: at most 1.10 times);
#  - while not recording: the program with the input's meters on, against
#    parec reading the same input in the same format and buffer size
#    (goal: at most 1.20 times).
#   bench/meter_cpu.sh [SECONDS] [ROUNDS]   (default 30 s, 6 rounds; build first)
# CPU time on a shared virtual machine varies by 10-20 % between two copies
# of the same program, so each pair runs several rounds, pinned to one core
# so that both share its conditions. Which of the two starts first sways a
# round by as much again, so they take turns, and the figure is the mean
# ratio over an even number of rounds.
# Prints CPU times and ratios; never fails on the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
rounds=${2:-6}
# Before measuring: start-up, fonts and the first levels are left out.
settle=3
work=$(mktemp -d /tmp/tdx-bench-XXXXXX)
server="$work/pa"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; tests/fixtures/pulse-server.sh stop "$server"; rm -rf "$work"' EXIT

tests/fixtures/pulse-server.sh start "$server"
export PULSE_SERVER="unix:$server/run/pulse/native"
export PULSE_CLIENTCONFIG="$PWD/tests/fixtures/pulse-client.conf"
# The programs measured share a core; the audio server has the others.
pin=()
if [ "$(nproc)" -gt 1 ]; then pin=(taskset -c 1); fi

# A tone that swells and fades, louder in the left channel: the bars move
# all the time, as with speech or music. Played for as long as the rounds take.
total=$((2 * rounds * (seconds + settle + 5) + 30))
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$total" \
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

# Starts what is measured: "parec", or the benchmark program in a mode, and
# waits until it runs; its pid goes to $started.
start() {
    local what=$1 log="$work/$1.out"
    if [ "$what" = parec ]; then
        # The input's format and fragment: 16-bit stereo at 11025 Hz, 1024 bytes.
        "${pin[@]}" parec --raw --format=s16le --rate=11025 --channels=2 --latency=1024 \
            >/dev/null &
        started=$!
        pids+=("$started")
        return
    fi
    rm -rf "$work/$what"
    "${pin[@]}" build/bench/bench_meter_cpu "$what" "$work/$what" >"$log" 2>"$work/$what.err" &
    started=$!
    pids+=("$started")
    for _ in $(seq 200); do
        grep -q ready "$log" 2>/dev/null && return
        sleep 0.1
    done
    echo "bench_meter_cpu $what did not start:" >&2
    cat "$work/$what.err" >&2
    exit 1
}

# Rounds of A against B, started in turn one before the other; prints each
# round, the mean and the median.
compare() {
    local title=$1 a=$2 b=$3 goal=$4 pa pb a0 b0 a1 b1
    printf '%s, %d rounds of %d s (goal: at most %s):\n' "$title" "$rounds" "$seconds" "$goal"
    : >"$work/ratios"
    for round in $(seq "$rounds"); do
        if [ $((round % 2)) -eq 1 ]; then
            start "$a"; pa=$started; start "$b"; pb=$started
        else
            start "$b"; pb=$started; start "$a"; pa=$started
        fi
        sleep "$settle"
        a0=$(cpu_ns "$pa"); b0=$(cpu_ns "$pb")
        sleep "$seconds"
        a1=$(cpu_ns "$pa"); b1=$(cpu_ns "$pb")
        kill "$pa" "$pb"
        wait "$pa" "$pb" 2>/dev/null || true
        awk -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v s="$seconds" -v r="$round" -v na="$a" -v nb="$b" 'BEGIN {
            printf "  round %d: %-12s %.3f%% of one core, %-12s %.3f%%, ratio %.3f\n", r, na, 100 * a / 1e9 / s, nb, 100 * b / 1e9 / s, a / b
            printf "%.4f\n", a / b >> "/dev/stderr"
        }' 2>>"$work/ratios"
    done
    sort -n "$work/ratios" | awk '{ v[NR] = $1; sum += $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "  mean ratio %.3f, median %.3f (lowest %.3f, highest %.3f)\n", sum / NR, m, v[1], v[NR]
    }'
}

compare "Recording CD stereo: with meters / without" record record-plain 1.10
compare "Not recording: the input's meters / parec, same input and buffer size" input parec 1.20
