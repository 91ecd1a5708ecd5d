#!/usr/bin/env bash
# Time from Go to sound at the sink: the program's stream player against
# gst-launch-1.0's playbin, on the same stream from a private Icecast radio on
# loopback, both playing into a private audio server.
#   bench/stream_start.sh [RUNS] [BUILD_DIR]   (defaults 7 and build/ beside bench/)
# "Sound at the sink" is the moment parec, reading the sink's monitor with a
# 5 ms latency, first hears the tone (any sample past 1% of full scale).
# Both players are timed from the moment they are told to play:
#   program, Go:      Play in a running program whose GStreamer is set up
#   program, at once: Play straight after exec, GStreamer set up meanwhile
#   gst-launch:       exec of gst-launch-1.0 playbin uri=...
# "at once" and gst-launch both pay for process start and GStreamer's set-up,
# so they compare like for like; "Go" is what a user waits for after pressing
# Go. The program is also timed on the radio's .m3u playlist for the same
# stream, which it resolves itself (gst-launch cannot play it). Runs rotate
# their order. Prints medians and ratios; never fails on the figures.
set -euo pipefail
runs=${1:-7}
build=$(realpath "${2:-$(dirname "$0")/../build}")
cd "$(dirname "$0")/.."
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [RUNS] [BUILD_DIR]" >&2
    exit 2
fi
player="$build/bench/bench_stream_start"
if [ ! -x "$player" ]; then
    echo "no player at $player: build the target bench_stream_start first" >&2
    exit 1
fi
if ! command -v gst-launch-1.0 >/dev/null; then
    echo "gst-launch-1.0 is missing: install gstreamer1.0-tools" >&2
    exit 1
fi

work=$(mktemp -d /tmp/tdx-stream-XXXXXX)
server="$work/pa"
radio="$work/radio"
trap 'tests/fixtures/radio-server.sh stop "$radio" || true; tests/fixtures/pulse-server.sh stop "$server"; rm -rf "$work"' EXIT

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
tests/fixtures/pulse-server.sh start "$server"
tests/fixtures/radio-server.sh start "$radio" "$port"
export PULSE_SERVER="unix:$server/run/pulse/native"
# One plugin registry for both players, filled by the warm-up runs.
export XDG_CACHE_HOME="$work/cache"

/usr/bin/python3 - "$player" "$port" "$runs" <<'PY'
import array, os, signal, statistics, subprocess, sys, threading, time

player, port, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
stream = f"http://127.0.0.1:{port}/live.mp3"
playlist = stream + ".m3u"

LOUD = 300                # about 1% of full scale: the tone peaks near 2750, silence is 0
CHUNK_BYTES = 441 * 4     # 10 ms of 44.1 kHz stereo S16
GIVE_UP_SECONDS = 20      # no sound by then counts as a failed run
QUIET_SECONDS = 0.5       # silence at the sink between runs
WARM_UP_RUNS = 2

# One reader of the sink's monitor for the whole benchmark; it notes when
# sound was last and first heard.
monitor = subprocess.Popen(["parec", "--device=rec_sink.monitor", "--raw", "--format=s16le",
                            "--rate=44100", "--channels=2", "--latency-msec=5"],
                           stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
lock = threading.Lock()
heard = {"first_after": None, "since": None, "last_loud": 0.0}

def listen():
    while True:
        data = monitor.stdout.read(CHUNK_BYTES)
        if not data:
            return
        now = time.monotonic()
        samples = array.array("h", data[: len(data) // 2 * 2])
        if samples and max(max(samples), -min(samples)) >= LOUD:
            with lock:
                heard["last_loud"] = now
                if heard["since"] is not None and heard["first_after"] is None:
                    heard["first_after"] = now

threading.Thread(target=listen, daemon=True).start()

def wait_for_quiet():
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        with lock:
            if time.monotonic() - heard["last_loud"] >= QUIET_SECONDS:
                return
        time.sleep(0.05)

def timed(command, reads_start):
    """Seconds from the start mark to the first sound heard, or None."""
    wait_for_quiet()
    with lock:
        heard["first_after"] = None
        heard["since"] = time.monotonic()
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    if reads_start:
        line = process.stdout.readline().split()
        if len(line) != 2 or line[0] != "play":
            process.kill()
            print(f"  {command[0]}: {process.stderr.read()[-500:]}")
            return None
        started = float(line[1])
    latency = None
    while time.monotonic() - started < GIVE_UP_SECONDS and process.poll() is None:
        with lock:
            if heard["first_after"] is not None:
                latency = heard["first_after"] - started
                break
        time.sleep(0.001)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    if latency is None:
        print(f"  {os.path.basename(command[0])}: no sound within {GIVE_UP_SECONDS} s "
              f"{process.stderr.read()[-500:]}", flush=True)
    return latency

kinds = {
    "gst-launch": lambda: timed(["gst-launch-1.0", "-q", "playbin", f"uri={stream}"], False),
    "program, at once": lambda: timed([player, stream, "--at-once"], True),
    "program, Go": lambda: timed([player, stream], True),
    "program, Go, .m3u": lambda: timed([player, playlist], True),
}
for _ in range(WARM_UP_RUNS):
    for run in kinds.values():
        run()
order = list(kinds)
results = {kind: [] for kind in kinds}
for run in range(runs):
    shift = run % len(order)
    for kind in order[shift:] + order[:shift]:
        latency = kinds[kind]()
        if latency is not None:
            results[kind].append(latency)
monitor.terminate()

print(f"Go -> sound at the sink, loopback Icecast MP3 128 kbit/s, {runs} runs each")
medians = {}
for kind, values in results.items():
    medians[kind] = statistics.median(values) if values else None
    shown = " ".join(f"{1000 * v:.0f}" for v in values) or "none"
    median = f"{1000 * medians[kind]:.0f} ms" if values else "no data"
    print(f"  {kind + ':':20} median {median:>8}   (runs, ms: {shown})")
peer = medians["gst-launch"]
if peer:
    for kind in ("program, at once", "program, Go"):
        if medians[kind] is not None:
            print(f"  {kind} / gst-launch: {medians[kind] / peer:.2f}")
print("goal: program <= 1.0x gst-launch")
PY
