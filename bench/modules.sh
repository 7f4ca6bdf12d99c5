#!/usr/bin/env bash
# Vantrel as an XScreenSaver module beside stock GL modules, in one run on one private Xvfb:
# each draws on the whole root window for the same time; prints its CPU share (all threads,
# from /proc), its frames a second (Mesa's own count, GALLIUM_HUD) and CPU ms per frame.
#   bench/modules.sh [WIDTHxHEIGHT] [SECONDS]     default: 1280x720, 15 s each
# Needs scripts/build.sh first, and the stock modules (package xscreensaver-gl); without them
# it ends with status 77.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
size=${1:-1280x720}
seconds=${2:-15}
hacks=/usr/libexec/xscreensaver
hacks_measured=(pipes glschool hydrostat gears)
[ -x "$build/app/vantrel" ] || { echo "missing $build/app/vantrel (scripts/build.sh)" >&2; exit 1; }
for hack in "${hacks_measured[@]}"; do
    [ -x "$hacks/$hack" ] || cannot_run "no stock module $hacks/$hack (package xscreensaver-gl)"
done

start_display "$size"
export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure NAME COMMAND...: the module on the root, warmed up for 3 s, then measured.
measure() {
    local name=$1 hud pid t0 t1 fps
    shift
    hud=$(mktemp -d)
    GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=1 GALLIUM_HUD_DUMP_DIR=$hud "$@" &
    pid=$!
    sleep 3
    : >"$hud/fps"
    t0=$(cpu_ticks "$pid")
    sleep "$seconds"
    t1=$(cpu_ticks "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    fps=$(awk '{ s += $1; n++ } END { printf "%.1f", n ? s / n : 0 }' "$hud/fps")
    rm -rf "$hud"
    awk -v name="$name" -v used=$((t1 - t0)) -v hz="$ticks" -v s="$seconds" -v fps="$fps" 'BEGIN {
        cpu = 100 * used / hz / s
        printf "| %-30s | %5.0f %% | %6.1f | %7.1f |\n", name, cpu, fps, (fps > 0 ? 10 * cpu / fps : 0) }'
}

echo "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg), $size, $seconds s each"
echo "| module | CPU | frames/s | CPU ms/frame |"
echo "|---|---|---|---|"
for delay in 25000 50000 100000; do
    measure "Vantrel, --delay $delay" "$build/app/vantrel" --root --delay "$delay"
done
for hack in "${hacks_measured[@]}"; do
    measure "$hack" "$hacks/$hack" -root
done
