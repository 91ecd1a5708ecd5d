#!/usr/bin/env bash
# Time from exec to the first captured sample of a scheduled start (the
# settings tick "Start recording when Audio Recorder opens", CD stereo), against
# parec recording the same format into a WAV file, on a private audio server.
#   bench/startup_latency.sh [RUNS] [BUILD_DIR]   (defaults 5 and build/ beside bench/)
# The first sample is the first moment the program's unsaved WAV grows past its
# 80-byte header (parec's file past its 44-byte header), polled about every
# half millisecond. The program is measured with a warm cache (XDG_CACHE_HOME
# that earlier runs filled) and a cold one (an empty XDG_CACHE_HOME each run);
# HOME is emptied before every run of either program. Prints medians; never
# fails on the figures.
set -euo pipefail
runs=${1:-5}
build=$(realpath "${2:-$(dirname "$0")/../build}")
cd "$(dirname "$0")/.."
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [RUNS] [BUILD_DIR]" >&2
    exit 2
fi
if [ ! -x "$build/bin/tandix-audio-recorder" ]; then
    echo "no program at $build/bin/tandix-audio-recorder: build first with scripts/build.sh" >&2
    exit 1
fi

work=$(mktemp -d /tmp/tdx-start-XXXXXX)
server="$work/pa"
tone_pid=
trap '[ -n "$tone_pid" ] && kill $tone_pid 2>/dev/null; tests/fixtures/pulse-server.sh stop "$server"; rm -rf "$work"' EXIT

# The program is rebuilt now and then: measure a copy of it, alone in a
# program folder of its own, as an installation for scheduled runs has it.
mkdir -p "$work/program"
cp "$build/bin/tandix-audio-recorder" "$work/program/"

tests/fixtures/pulse-server.sh start "$server"
export PULSE_SERVER="unix:$server/run/pulse/native"

# A steady 1 kHz tone into rec_sink keeps audio flowing into the default source.
python3 -c '
import math, struct, sys
second = b"".join(struct.pack("<hh", v, v) for v in
                  (int(16384 * math.sin(2 * math.pi * 1000 * i / 44100)) for i in range(44100)))
try:
    while True:
        sys.stdout.buffer.write(second)
except (BrokenPipeError, KeyboardInterrupt):
    pass
' 2>/dev/null | pacat --playback --device=rec_sink --rate=44100 --channels=2 --format=s16le &
tone_pid=$!

python3 - "$work" "$runs" <<'PY'
import os, shutil, signal, statistics, subprocess, sys, time

work, runs = sys.argv[1], int(sys.argv[2])
program = os.path.join(work, "program", "tandix-audio-recorder")
recordings = os.path.join(work, "My Recordings")
warm_cache = os.path.join(work, "warm-cache")
os.makedirs(recordings)
os.makedirs(warm_cache)

POLL_SECONDS = 0.0005      # about 1 ms resolution with the loop's own cost
GIVE_UP_SECONDS = 30       # no data by then counts as a failed run
WARM_UP_RUNS = 5           # at most, to fill the warm cache
PROGRAM_HEADER = 80        # the unsaved WAV's header
PAREC_HEADER = 44          # a plain WAV header from parec
SETTINGS = b'#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,"1",0,1,0,""\r\n'

counter = 0
def fresh(name):
    global counter
    counter += 1
    path = os.path.join(work, f"{name}-{counter}")
    os.makedirs(path)
    return path

def fresh_home():
    # Emptied for every run but always at one path, as a user's home is:
    # GStreamer's registry records plugin folders under HOME, and a home at a
    # new path would make every start rescan the plugins.
    home = os.path.join(work, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    return home

def first_sample(command, env, find_file, header, linger=0.0):
    """Seconds from exec to the file growing past its header, or None."""
    log = os.path.join(work, "last-run.log")
    with open(log, "wb") as out:
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=out)
        latency = None
        try:
            path = None
            while True:
                if path is None:
                    path = find_file()
                if path is not None:
                    try:
                        size = os.stat(path).st_size
                    except FileNotFoundError:
                        size = 0
                    if size > header:
                        latency = time.monotonic() - started
                        break
                if process.poll() is not None or time.monotonic() - started > GIVE_UP_SECONDS:
                    break
                time.sleep(POLL_SECONDS)
            time.sleep(linger)
        finally:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    if latency is None:
        with open(log, errors="replace") as out:
            tail = out.read()[-2000:]
        print(f"  {command[0]}: no data within {GIVE_UP_SECONDS} s\n{tail}", flush=True)
    return latency

def parec_run():
    home = fresh_home()
    target = os.path.join(home, "parec.wav")
    env = dict(os.environ, HOME=home)
    return first_sample(["parec", "--file-format=wav", "--rate=44100", "--channels=2",
                         "--format=s16le", target], env,
                        lambda: target, PAREC_HEADER)

def program_run(cache, linger=0.0):
    home = fresh_home()
    data = os.path.join(home, "data")
    unsaved = os.path.join(data, "tandix-audio-recorder", "unsaved")
    for name in os.listdir(recordings):
        os.remove(os.path.join(recordings, name))
    # Written again each run in case the program saved its settings.
    with open(os.path.join(work, "program", "tndixrec.tdx"), "wb") as f:
        f.write(SETTINGS)
    with open(os.path.join(work, "program", "tndixrec2.tdx"), "wb") as f:
        f.write(b'"' + os.fsencode(recordings) + b'"\r\n')
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_DATA_HOME=data,
               XDG_CACHE_HOME=cache)
    def unsaved_wav():
        try:
            names = [n for n in os.listdir(unsaved) if n.endswith(".wav")]
        except FileNotFoundError:
            return None
        return os.path.join(unsaved, names[0]) if names else None
    return first_sample([program], env, unsaved_wav, PROGRAM_HEADER, linger)

def snapshot(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            info = os.stat(os.path.join(root, name))
            found.append((os.path.join(root, name), info.st_size, info.st_mtime_ns))
    return sorted(found)

# An idle null sink delivers its first audio late: wait until capture flows
# once. Then discarded runs of the program fill the warm cache until a run
# leaves it as it was (GStreamer writes its plugin registry there).
if parec_run() is None:
    sys.exit("capture never started on the private server")
for _ in range(WARM_UP_RUNS):
    before = snapshot(warm_cache)
    program_run(warm_cache, linger=1.0)
    if before and snapshot(warm_cache) == before:
        break
else:
    print("note: the warm cache still changed after the warm-up runs", flush=True)

kinds = {
    "parec": parec_run,
    "warm": lambda: program_run(warm_cache),
    "cold": lambda: program_run(fresh("cold-cache")),
}
order = list(kinds)
results = {kind: [] for kind in kinds}
for run in range(runs):
    # Each round measures all three, in a rotating order.
    for kind in order[run % 3:] + order[:run % 3]:
        time.sleep(0.3)
        latency = kinds[kind]()
        if latency is not None:
            results[kind].append(latency)

def ms(values):
    return " ".join(f"{1000 * v:.1f}" for v in values) or "none"

print(f"exec -> first captured sample, scheduled start, CD stereo 44100 Hz 16-bit, "
      f"{runs} runs each")
labels = {"warm": "program, warm cache", "cold": "program, cold cache", "parec": "parec"}
medians = {}
for kind in ("warm", "cold", "parec"):
    values = results[kind]
    medians[kind] = statistics.median(values) if values else None
    median = f"{medians[kind]:.4f} s" if values else "no data"
    print(f"  {labels[kind] + ':':22}median {median:>10}   (runs, ms: {ms(values)})")
warm, cold, parec = medians["warm"], medians["cold"], medians["parec"]
if warm is not None and parec:
    print(f"  program-warm / parec:  {warm / parec:.2f}")
if warm is not None and cold is not None:
    print(f"  program-cold - program-warm: {cold - warm:+.4f} s")
print("goal: warm <= 3x parec; cold <= warm + 0.2 s")
PY
