#!/usr/bin/env bash
# Builds the saver and starts it with the given arguments (/s, /c, /p HANDLE or nothing).
# With no usable display it runs the program under Xvfb for a few seconds and saves a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" >/dev/null
build=${VANTREL_BUILD_DIR:-$root/build}
exe="$build/app/vantrel"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$exe" "$@"
fi

display=""
for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display
"$exe" "$@" &
app_pid=$!
sleep "${VANTREL_RUN_SECONDS:-5}"
shot="${TMPDIR:-/tmp}/vantrel-$(date +%Y%m%d-%H%M%S).png"
"$build/tools/vantrel-grabscreen" "$shot"
if kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    echo "vantrel ran for ${VANTREL_RUN_SECONDS:-5} s under Xvfb ($display); screenshot: $shot"
else
    wait "$app_pid" && status=0 || status=$?
    echo "vantrel ended by itself with exit code $status; screenshot: $shot"
fi
