#!/usr/bin/env bash
# CPU time (user + system) of encoding while recording, per minute of sound:
# EncodedScratchFile fed the capture's 25 ms pieces, against the reference
# encoder of each format encoding the same sound from a WAV file in the same
# run, at the program's standard levels:
#   FLAC 5      flac -5
#   Opus 96     opusenc --bitrate 96
#   Vorbis 5    oggenc -q 5
#   MP3 192     lame -b 192 (constant bitrate)
# The sound is music-like CD stereo (44.1 kHz, 16-bit), the same for all;
# Opus gets the same music made at 48 kHz, the rate the program records Opus
# at, so that neither side resamples. Goal: at most 1.2 times the reference.
#   bench/encode_cpu.sh [SECONDS] [ROUNDS]   (default 180 s, 3 rounds)
# Needs the reference encoders: bash scripts/install-deps.sh bench; and a
# build: scripts/build.sh bench_encode_cpu.
# Each round runs ours and theirs on one core, in turn first; the figures
# are the medians over the rounds. Prints the figures; never fails on them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
rounds=${2:-3}
bench=build/bench/bench_encode_cpu
for tool in flac opusenc oggenc lame; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: bash scripts/install-deps.sh bench" >&2
        exit 1
    fi
done
work=$(mktemp -d /tmp/tdx-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin=()
if [ "$(nproc)" -gt 1 ]; then pin=(taskset -c 1); fi

"$bench" music "$seconds" 44100 "$work/cd.wav"
"$bench" music "$seconds" 48000 "$work/48k.wav"

# FORMAT LEVEL WAV REFERENCE...: prints "ours theirs" CPU seconds per round,
# the two taking turns at going first.
measure() {
    local format=$1 level=$2 wav=$3 ours theirs
    shift 3
    for round in $(seq "$rounds"); do
        rm -rf "$work/out" && mkdir "$work/out"
        if [ $((round % 2)) -eq 0 ]; then theirs=$("${pin[@]}" "$bench" theirs "$@"); fi
        ours=$("${pin[@]}" "$bench" ours "$format" "$level" "$wav" "$work/out")
        if [ $((round % 2)) -eq 1 ]; then theirs=$("${pin[@]}" "$bench" theirs "$@"); fi
        echo "$ours $theirs"
    done
}

# The median of one column of what measure printed.
median() {
    awk -v column="$1" '{ print $column }' | sort -n |
        awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
report() {
    local rounds_seen ours theirs
    rounds_seen=$(cat)
    ours=$(median 1 <<<"$rounds_seen")
    theirs=$(median 2 <<<"$rounds_seen")
    awk -v name="$1" -v o="$ours" -v t="$theirs" -v s="$seconds" \
        'BEGIN { printf "%-10s %10.3f %10.3f %8.2f\n", name, 60 * o / s, 60 * t / s, o / t }'
}
printf '%d s of music, %d rounds; CPU seconds per minute of sound (median)\n' "$seconds" "$rounds"
printf '%-10s %10s %10s %8s\n' format ours reference ratio
measure flac 5 "$work/cd.wav" flac -5 -s -f -o "$work/ref.flac" "$work/cd.wav" | report "FLAC 5"
measure opus 96 "$work/48k.wav" opusenc --quiet --bitrate 96 "$work/48k.wav" "$work/ref.opus" |
    report "Opus 96"
measure vorbis 5 "$work/cd.wav" oggenc -Q -q 5 -o "$work/ref.ogg" "$work/cd.wav" | report "Vorbis 5"
measure mp3 192 "$work/cd.wav" lame --quiet --cbr -b 192 "$work/cd.wav" "$work/ref.mp3" |
    report "MP3 192"
