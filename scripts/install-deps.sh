#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing. With no argument, what the
# program needs to build and run; with "test", also what the tests need; with
# "bench", what the tests need (the benchmarks run on the same private audio
# servers and radios) and the reference encoders and the player that the
# benchmarks compare with.
# Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail

packages=(
    # build, hardened with Debian's flags (dpkg-buildflags)
    cmake g++ make pkg-config dpkg-dev qt6-base-dev qt6-svg-dev libpulse-dev
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
    # the recording formats: WAV, FLAC, Ogg Opus, Ogg Vorbis and MP3 (its
    # runtime library brings libFLAC, libopus, libvorbis, LAME and mpg123)
    libsndfile1-dev
    # run natively on Wayland (GNOME's and KDE's default session)
    qt6-wayland
    # run: playing streams (Icecast/Shoutcast MP3, Ogg, AAC, HLS) to the sound
    # server, and LAME behind the MP3 encoder front end
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    gstreamer1.0-libav gstreamer1.0-pulseaudio lame
)
if [ "${1:-}" = test ] || [ "${1:-}" = bench ]; then
    packages+=(
        # the private audio server and its tools, the private Icecast radio
        # and its source (ffmpeg, whose ffprobe also reads recordings back), a
        # private system bus with a stand-in logind, an X server, its window
        # lister and the session bus launcher of a plain X11 login, and
        # checking the installed desktop entry, the AppStream file and the
        # Debian package
        pulseaudio pulseaudio-utils icecast2 ffmpeg curl
        dbus-daemon python3-dbusmock xvfb x11-utils dbus-x11
        desktop-file-utils appstream lintian
        # the private PipeWire server, on which mono must sound as on
        # PulseAudio: pipewire brings the PulseAudio protocol module, which
        # the fixture runs with its own configuration; pipewire-pulse is left
        # out, as its service would take a PulseAudio desktop's place at login
        pipewire wireplumber
        # the loopback radio of the station recording tests (tests/fixtures/icy-server.py)
        python3
    )
fi
if [ "${1:-}" = bench ]; then
    # the reference encoders of bench/encode_cpu.sh (lame is there already),
    # and gst-launch-1.0, the player bench/station_record.sh compares with
    packages+=(flac opus-tools vorbis-tools gstreamer1.0-tools)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
