#!/usr/bin/env bash
# The real program recording CD stereo in every file format at once, each for
# MINUTES minutes of sound, from a tone on a private audio server.
#   bench/record_formats.sh [MINUTES]   (default 10; build first with scripts/build.sh)
# For each format prints: the sound in the file (ffprobe), the wall time the
# run took beyond it (frames the capture lost would show here, on top of the
# start-up), its CPU time, and its resident memory sampled every 10 s (first
# sample after a minute, last, highest): flat memory keeps these together.
# Never fails on the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
formats=(wav flac opus vorbis mp3)
work=$(mktemp -d /tmp/tdx-formats-XXXXXX)
server="$work/pa"
pids=()
trap 'kill "${pids[@]}" $player 2>/dev/null || true; tests/fixtures/pulse-server.sh stop "$server"; rm -rf "$work"' EXIT

tests/fixtures/pulse-server.sh start "$server"
export PULSE_SERVER="unix:$server/run/pulse/native"
export PULSE_CLIENTCONFIG="$PWD/tests/fixtures/pulse-client.conf"
seconds=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 + 120 }')
ffmpeg -v error -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=$seconds" \
    -ac 2 "$work/tone.wav"
paplay --device=rec_sink "$work/tone.wav" &
player=$!

declare -A started
for format in "${formats[@]}"; do
    mkdir -p "$work/$format/home"
    started[$format]=$(date +%s.%N)
    env HOME="$work/$format/home" XDG_DATA_HOME="$work/$format/home/data" \
        XDG_CONFIG_HOME="$work/$format/home/config" QT_QPA_PLATFORM=offscreen \
        build/bin/tandix-audio-recorder --record --no-window --minutes "$minutes" \
        --format "$format" --quality cd --channels stereo --input rec_source \
        --output "$work/$format/out" 2>"$work/$format/stderr" &
    pids+=($!)
done

rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }
declare -A cpu ended
tick=0
while :; do
    running=0
    for i in "${!formats[@]}"; do
        format=${formats[$i]}
        pid=${pids[$i]}
        if kill -0 "$pid" 2>/dev/null; then
            running=1
            cpu[$format]=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
            [ $((tick % 10)) -eq 0 ] && echo "$tick $(rss "$pid")" >>"$work/$format/rss"
        elif [ -z "${ended[$format]:-}" ]; then
            ended[$format]=$(date +%s.%N)
        fi
    done
    [ $running -eq 1 ] || break
    sleep 1
    tick=$((tick + 1))
done

hz=$(getconf CLK_TCK)
printf '%-7s %12s %12s %10s %28s\n' format "sound (s)" "extra wall" "CPU (s)" "RSS kB at 1 min/last/max"
for format in "${formats[@]}"; do
    file=$(ls "$work/$format/out"/* 2>/dev/null | head -1)
    sound=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file" 2>/dev/null || echo 0)
    extra=$(awk -v s="${started[$format]}" -v e="${ended[$format]}" -v d="$sound" \
        'BEGIN { printf "%.2f", e - s - d }')
    memory=$(awk '$1 >= 60 { if (!first) first = $2; last = $2; if ($2 > max) max = $2 }
                  END { printf "%s/%s/%s", first, last, max }' "$work/$format/rss")
    printf '%-7s %12.2f %12s %10.2f %28s\n' "$format" "$sound" "$extra" \
        "$(awk -v c="${cpu[$format]}" -v hz="$hz" 'BEGIN { print c / hz }')" "$memory"
done
