#!/usr/bin/env bash
# Frames a second of the full-screen saver: the Linux program beside the 64-bit Windows one
# under wine, one after the other on the same private Xvfb at the same size. Mesa counts the
# frames each one presents (GALLIUM_HUD, written to a file and not drawn), so neither program
# is changed; wine hands its OpenGL calls to the same Mesa.
#   bench/wine_frames.sh [WIDTHxHEIGHT] [SECONDS]      defaults: 1280x720, 20 s
# Needs scripts/build.sh and scripts/windows.sh build x86_64 first; without wine or the Windows
# program it ends with status 77.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
size=${1:-1280x720}
seconds=${2:-20}
linux=$build/app/vantrel
windows=$root/build-win-x86_64/app/Vantrel.scr
[ -f "$linux" ] || { echo "missing $linux (scripts/build.sh)" >&2; exit 1; }
[ -x /usr/lib/wine/wine64 ] || cannot_run "no /usr/lib/wine/wine64 (package wine64)"
[ -f "$windows" ] || cannot_run "no $windows (scripts/windows.sh build x86_64)"
work=$(mktemp -d)
at_exit "rm -rf '$work'"

start_display "$size"
export WINEPREFIX=$root/build-win-x86_64/wine-bench WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
at_exit 'wineserver -k 2>/dev/null'
mkdir -p "$WINEPREFIX"
wineserver -p
# A new prefix takes a minute or so; one that never finishes ends the run instead of stalling it.
timeout 600 /usr/lib/wine/wine64 wineboot -i || { echo "wineboot did not finish within 600 s" >&2; exit 1; }

# Runs a program for the given time with Mesa's frame counter on; prints the mean of its
# one-second samples, leaving out the first two (start-up).
measure() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=1 GALLIUM_HUD_DUMP_DIR=$work/$name \
        "$@" /s >/dev/null 2>&1 &
    local pid=$!
    sleep "$seconds"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v name="$name" 'NR > 2 { s += $1; n++ } END { if (n) printf "%-8s %6.1f frames/s (%d samples)\n", name, s / n, n; else printf "%-8s no samples\n", name }' \
        "$work/$name/fps" 2>/dev/null || printf '%-8s no samples\n' "$name"
}

echo "full screen at $size, $seconds s each, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure linux "$linux"
measure wine /usr/lib/wine/wine64 "$windows"
