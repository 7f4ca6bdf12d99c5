#!/usr/bin/env bash
# The benchmarks of the Qt 5 build beside those of the Qt 6 build, in one run on one private
# Xvfb: bench_sea, then bench_frames (view and empty GL widget at 64x64 to 1920x1080).
#   bench/toolkits.sh [FRAMES]      default: 200 frames per size
# Needs scripts/build.sh and scripts/build.sh 6 first; without the Qt 6 build it ends with
# status 77.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
frames=${1:-200}
builds=("$build" "$build-qt6")
for f in bench_sea bench_frames; do
    [ -x "$build/bench/$f" ] || { echo "missing $build/bench/$f" >&2; exit 1; }
    [ -x "$build-qt6/bench/$f" ] || cannot_run "no Qt 6 build of $f in $build-qt6 (scripts/build.sh 6)"
done

start_display 1920x1080
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1

echo "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
for b in "${builds[@]}"; do
    echo "== bench_sea, $(basename "$b")"
    "$b/bench/bench_sea"
done
for b in "${builds[@]}"; do
    echo "== bench_frames $frames, $(basename "$b")"
    "$b/bench/bench_frames" "$frames"
done
