#!/usr/bin/env bash
# Installs the built program into a scratch folder and checks what lands
# there: the exact files and folders with their modes, the copied files
# against their sources, the desktop entry and the AppStream file with their
# validators. Where dpkg-deb is present, it also builds the Debian package and
# checks its contents, its control fields and (with lintian) its hardening.
#
# Usage: check-install.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail

build=$(cd "${1:?usage: check-install.sh BUILD_FOLDER SOURCE_FOLDER}" && pwd)
source=$(cd "${2:?usage: check-install.sh BUILD_FOLDER SOURCE_FOLDER}" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tandix-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What the installation holds under the prefix /usr: mode, path, and what the
# file is: the source file it is a copy of, "gz:SOURCE" for a gzip -9n copy,
# or "elf" for the program.
expected=(
    "755 usr/bin/tandix-audio-recorder elf"
    "755 usr/libexec/tandix-audio-recorder/bladeenc tools/bladeenc"
    "644 usr/share/tandix-audio-recorder/faq.htm resources/faq.htm"
    "644 usr/share/tandix-audio-recorder/bladeenc.html resources/bladeenc.html"
    "644 usr/share/applications/org.tandix.AudioRecorder.desktop packaging/org.tandix.AudioRecorder.desktop"
    "644 usr/share/icons/hicolor/scalable/apps/org.tandix.AudioRecorder.svg packaging/org.tandix.AudioRecorder.svg"
    "644 usr/share/metainfo/org.tandix.AudioRecorder.metainfo.xml packaging/org.tandix.AudioRecorder.metainfo.xml"
    "644 usr/share/man/man1/tandix-audio-recorder.1.gz gz:packaging/tandix-audio-recorder.1"
    "644 usr/share/doc/tandix-audio-recorder/copyright packaging/copyright"
    "644 usr/share/doc/tandix-audio-recorder/changelog.gz gz:packaging/changelog"
    "644 usr/share/lintian/overrides/tandix-audio-recorder packaging/lintian-overrides"
)
desktop=usr/share/applications/org.tandix.AudioRecorder.desktop
metainfo=usr/share/metainfo/org.tandix.AudioRecorder.metainfo.xml

# "MODE PATH" lines, sorted: the expected files, and every folder that holds
# one, each 755.
expected_entries() {
    local entry mode path rest
    for entry in "${expected[@]}"; do
        read -r mode path rest <<<"$entry"
        echo "$mode $path"
        while [[ $path == */* ]]; do
            path=${path%/*}
            echo "755 $path"
        done
    done | sort -u -k2
}

# Compares the "MODE PATH" lines of file $2 with the expected ones; $1 names
# them. (Not in a pipeline: a failure counted in a subshell would be lost.)
compare_entries() {
    local what=$1 differences
    differences=$(diff <(expected_entries) <(sort -k2 "$2") || true)
    if [ -n "$differences" ]; then
        fail "$what is not as expected (< expected, > found):"
        echo "$differences" >&2
    fi
}

# Checks each installed file in folder $1 against what the table says it is.
check_contents() {
    local root=$1 entry mode path what
    for entry in "${expected[@]}"; do
        read -r mode path what <<<"$entry"
        [ -f "$root/$path" ] || continue
        case $what in
        elf)
            [ "$(head -c 4 "$root/$path" | od -An -c | tr -d ' ')" = '177ELF' ] ||
                fail "$path is not an ELF executable"
            ;;
        gz:*)
            # The gzip header of "gzip -9n": no name, no time stamp, best
            # compression (XFL 2), made on Unix.
            [ "$(head -c 10 "$root/$path" | od -An -tx1 | tr -d ' \n')" = 1f8b0800000000000203 ] ||
                fail "$path is not compressed with gzip -9n"
            gzip -dc "$root/$path" | cmp -s - "$source/${what#gz:}" ||
                fail "$path does not hold ${what#gz:}"
            ;;
        *)
            cmp -s "$root/$path" "$source/$what" || fail "$path is not a copy of $what"
            ;;
        esac
    done
}

# The build folder's install_manifest.txt lists what the last `cmake --install`
# put under a prefix, and a person uninstalls by it: neither the scratch
# installation nor the package below may write it.
manifest=$build/install_manifest.txt
manifest_state() { if [ -f "$manifest" ]; then cksum <"$manifest"; else echo absent; fi; }
manifest_before=$(manifest_state)

# The release that the AppStream file and the Debian changelog name must be
# the project's version.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no CMAKE_PROJECT_VERSION in $build/CMakeCache.txt"

# --- cmake --install into a scratch DESTDIR ---------------------------------
# The folders an installation makes are no more open than the umask allows:
# the usual one here, so that the modes seen are those of the install rules.
root=$scratch/root
if ! (umask 022 && DESTDIR=$root cmake --install "$build" --prefix /usr --component Unspecified) >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    fail "cmake --install failed"
    exit 1
fi
find "$root" -mindepth 1 -printf '%m %P\n' >"$scratch/installed.txt"
compare_entries "the installed tree" "$scratch/installed.txt"
check_contents "$root"

output=$(desktop-file-validate "$root/$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$output" ] || fail "desktop-file-validate reports: $output"
if ! output=$(appstreamcli validate --no-net "$root/$metainfo" 2>&1); then
    fail "appstreamcli validate reports:"
    echo "$output" >&2
fi

# The desktop entry starts the installed program and shows the installed icon.
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/$desktop")
[ -x "$root/usr/bin/$exec_program" ] || fail "Exec=$exec_program names no program in usr/bin"
icon=$(sed -n 's/^Icon=//p' "$root/$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "Icon=$icon names no installed icon"
grep -q "<release version=\"$version\"" "$root/$metainfo" ||
    fail "the AppStream file has no release $version"
gzip -dc "$root/usr/share/doc/tandix-audio-recorder/changelog.gz" | head -n 1 |
    grep -q "^tandix-audio-recorder ($version) " ||
    fail "the Debian changelog does not start with version $version"

# --- the Debian package ------------------------------------------------------
if ! command -v dpkg-deb >/dev/null || ! command -v cpack >/dev/null; then
    echo "dpkg-deb or cpack missing: the Debian package is not checked"
else
    # Under a closed umask: the package's modes must not depend on it.
    packages=$scratch/packages
    if ! (umask 077 && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$packages") >"$scratch/cpack.log" 2>&1; then
        cat "$scratch/cpack.log" >&2
        fail "cpack -G DEB failed"
        exit 1
    fi
    deb=$packages/tandix-audio-recorder_${version}_$(dpkg --print-architecture).deb
    if [ ! -f "$deb" ]; then
        fail "cpack made no $(basename "$deb"); it made: $(ls "$packages")"
        exit 1
    fi

    # Every entry belongs to root, and the tree is the installed one.
    listing=$(dpkg-deb -c "$deb")
    owners=$(awk '$2 != "root/root" {print $6 " " $2}' <<<"$listing")
    [ -z "$owners" ] || fail "entries not owned by root/root: $owners"
    awk '{
        mode = 0
        for (i = 2; i <= 10; i++) mode = mode * 2 + (substr($1, i, 1) != "-")
        path = $6; sub(/^\.\//, "", path); sub(/\/$/, "", path)
        printf "%o %s\n", mode, path
    }' <<<"$listing" >"$scratch/packaged.txt"
    compare_entries "the package's contents" "$scratch/packaged.txt"

    unpacked=$scratch/unpacked
    dpkg-deb -x "$deb" "$unpacked"
    check_contents "$unpacked"
    if command -v readelf >/dev/null && readelf -S "$unpacked/usr/bin/tandix-audio-recorder" | grep -q '\.symtab'; then
        fail "the packaged program is not stripped"
    fi

    # Built as Debian builds its packages: lintian finds no hardening missing
    # (relro, bind now, PIE, stack protector, fortified functions).
    if command -v lintian >/dev/null; then
        hardening=$(lintian -EIL +pedantic "$deb" 2>&1 | grep 'hardening-' || true)
        [ -z "$hardening" ] || fail "lintian finds hardening missing: $hardening"
    else
        echo "lintian missing: the program's hardening is not checked"
    fi

    # Control fields that the table states exactly; the relation lists are
    # compared by package name, version bounds left out.
    fields=(
        "Package|tandix-audio-recorder"
        "Version|$version"
        "Section|sound"
        "Priority|optional"
        "Depends|gstreamer1.0-libav gstreamer1.0-plugins-bad gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio libc6 libgcc-s1 libglib2.0-0 libgstreamer-plugins-base1.0-0 libgstreamer1.0-0 libpulse0 libqt6core6 libqt6dbus6 libqt6gui6 libqt6network6 libqt6svg6 libqt6widgets6 libsndfile1 libstdc++6 qt6-qpa-plugins qt6-wayland"
        "Recommends|lame xdg-utils"
        "Suggests|pavucontrol"
    )
    for field in "${fields[@]}"; do
        name=${field%%|*}
        want=${field#*|}
        got=$(dpkg-deb -f "$deb" "$name" | tr ',' '\n' | sed 's/(.*)//; s/ //g' | grep . | sort | xargs)
        [ "$got" = "$want" ] || fail "$name is \"$got\", expected \"$want\""
    done
    [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no Maintainer"
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fail "the package has no long description"

    # Each library the program links comes from a package that Depends names.
    if command -v dpkg-query >/dev/null && command -v ldd >/dev/null && command -v readelf >/dev/null; then
        depends=" $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | xargs) "
        program=$root/usr/bin/tandix-audio-recorder
        for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
            path=$(ldd "$program" | awk -v lib="$library" '$1 == lib {print $3}')
            owner=""
            # Debian 12 merges /lib into /usr/lib, but dpkg knows one of the two.
            for candidate in "$path" "/usr${path#/usr}" "${path#/usr}"; do
                owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
                [ -z "$owner" ] || break
            done
            if [ -z "$owner" ]; then
                fail "$library ($path) belongs to no installed package"
            elif [[ $depends != *" $owner "* ]]; then
                fail "the program links $library from $owner, which Depends does not name"
            fi
        done
    fi
fi

[ "$(manifest_state)" = "$manifest_before" ] ||
    fail "installing into a scratch folder or making the package changed $manifest"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install_layout: every check passed"
