#!/usr/bin/env bash
# The benchmarks of the Qt 5 build beside those of the Qt 6 build, in one run on one private
# Xvfb: bench_sea, then bench_frames (view and empty GL widget at 64x64 to 1920x1080).
#   bench/toolkits.sh [FRAMES]      default: 200 frames per size
# Needs scripts/build.sh and scripts/build.sh 6 first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-200}
base=${VANTREL_BUILD_DIR:-$root/build}
builds=("$base" "$base-qt6")
for b in "${builds[@]}"; do
    for f in bench_sea bench_frames; do
        [ -x "$b/bench/$f" ] || { echo "missing $b/bench/$f" >&2; exit 1; }
    done
done

Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$base/bench-display" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$base/bench-display"' EXIT
for _ in $(seq 100); do [ -s "$base/bench-display" ] && break; sleep 0.1; done
export DISPLAY=:$(tr -d '\n' <"$base/bench-display") QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1

echo "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
for b in "${builds[@]}"; do
    echo "== bench_sea, $(basename "$b")"
    "$b/bench/bench_sea"
done
for b in "${builds[@]}"; do
    echo "== bench_frames $frames, $(basename "$b")"
    "$b/bench/bench_frames" "$frames"
done
