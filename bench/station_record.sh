#!/usr/bin/env bash
# Recording a station as it is broadcast, against playing it: the real
# program records a loopback station (tests/fixtures/icy-server.py, 128 kbit/s
# MP3 with a new title every 4 minutes of stream) while, side by side in the
# same run, `gst-launch-1.0 playbin` plays the same stream into a private
# audio server's null sink.
#   bench/station_record.sh [SECONDS] [HOURS]   (defaults 120 and 1; build first)
# First part: both for SECONDS at the stream's own pace; prints the CPU
# seconds of each and their ratio (goal: the recording at most 0.3 of
# playing). Second part: the program records HOURS of stream sent ten times
# faster than its pace; prints its resident memory every 30 s of wall time
# and the parts it saved: flat memory keeps the samples together. Never
# fails on the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
hours=${2:-1}
work=$(mktemp -d /tmp/tdx-station-XXXXXX)
server="$work/pa"
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    tests/fixtures/pulse-server.sh stop "$server" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# 128 kbit/s is 16000 bytes a second; a title every 4 minutes of stream.
rate=16000
ffmpeg -v error -nostdin -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=600" \
    -ac 2 -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0 -f mp3 "$work/song.mp3"
titles=()
for i in $(seq 0 60); do titles+=(--title "$((i * 240 * rate)):Artist $i - Song $i"); done

radio() { # PACE(bytes/s) -> sets port; not in a subshell, so that pids keeps the server
    python3 tests/fixtures/icy-server.py --port 0 --file "$work/song.mp3" --metaint 16000 \
        --rate "$1" "${titles[@]}" >"$work/port.$1" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/port.$1" ] && break; sleep 0.1; done
    port=$(head -n1 "$work/port.$1")
}

cpu() { awk '{print ($14 + $15) / 100}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

program() { # OUT MINUTES URL
    mkdir -p "$work/$1/home"
    env HOME="$work/$1/home" XDG_DATA_HOME="$work/$1/home/data" \
        XDG_CONFIG_HOME="$work/$1/home/config" QT_QPA_PLATFORM=offscreen \
        PULSE_SERVER=unix:/nonexistent \
        build/bin/tandix-audio-recorder --record --no-window --minutes "$2" --stream "$3" \
        --output "$work/$1/out" 2>"$work/$1/stderr" &
}

# Part 1: CPU at the stream's pace, both at once.
tests/fixtures/pulse-server.sh start "$server" >/dev/null
radio "$rate"
url="http://127.0.0.1:$port/stream"
minutes=$(awk -v s="$seconds" 'BEGIN { printf "%.4f", s / 60 }')
program pace "$minutes" "$url"
recorder=$!
pids+=($recorder)
PULSE_SERVER="unix:$server/run/pulse/native" \
    PULSE_CLIENTCONFIG="$PWD/tests/fixtures/pulse-client.conf" \
    gst-launch-1.0 -q playbin uri="$url" >/dev/null 2>&1 &
player=$!
pids+=($player)
recorderCpu=0
playerCpu=0
for _ in $(seq "$seconds"); do
    sleep 1
    kill -0 "$recorder" 2>/dev/null && recorderCpu=$(cpu "$recorder")
    kill -0 "$player" 2>/dev/null && playerCpu=$(cpu "$player")
done
wait "$recorder" || true
kill "$player" 2>/dev/null || true
echo "CPU over ${seconds} s of stream at its pace:"
echo "  recording as broadcast: ${recorderCpu} s"
echo "  gst-launch-1.0 playbin: ${playerCpu} s"
awk -v a="$recorderCpu" -v b="$playerCpu" 'BEGIN { if (b > 0) printf "  ratio: %.3f (goal <= 0.3)\n", a / b }'
echo "  saved: $(ls "$work/pace/out" | wc -l) files, $(du -sb "$work/pace/out" | cut -f1) bytes"

# Part 2: HOURS of stream at ten times its pace.
fast=$((rate * 10))
radio "$fast"
url="http://127.0.0.1:$port/stream"
minutes=$(awk -v h="$hours" 'BEGIN { printf "%.4f", h * 60 / 10 }')
program hour "$minutes" "$url"
recorder=$!
pids+=($recorder)
echo "Memory while recording ${hours} h of stream at ten times its pace (kB, every 30 s):"
samples=()
tick=0
hourCpu=0
while kill -0 "$recorder" 2>/dev/null; do
    [ $((tick % 30)) -eq 10 ] && samples+=("$(rss "$recorder")")
    hourCpu=$(cpu "$recorder")
    sleep 1
    tick=$((tick + 1))
done
echo "  ${samples[*]}"
echo "  CPU: ${hourCpu} s"
echo "  saved: $(ls "$work/hour/out" | wc -l) files, $(du -sb "$work/hour/out" | cut -f1) bytes" \
    "(the stream: $(awk -v h="$hours" -v r="$rate" 'BEGIN { printf "%d", h * 3600 * r }') bytes)"
