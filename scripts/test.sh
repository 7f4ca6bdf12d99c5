#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private Xvfb display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${VANTREL_BUILD_DIR:-$root/build}
# Vantrel.scr for Windows too, when a Qt for Windows is cached; it says so when none is.
windows_builds=$("$root/scripts/windows.sh" cached)
while IFS= read -r variable; do if [ -n "$variable" ]; then export "$variable"; fi; done <<<"$windows_builds"

# A display of our own, so tests never touch a user's desktop.
display=""
for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/tmp/vantrel-xvfb.log 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

export DISPLAY=$display QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
cd "$build"
status=0
ctest --output-on-failure --no-tests=error "$@" || status=$?
# A whole run (no selection) goes on with the Windows side without Qt (mingw-w64 builds, tests
# under wine) and ends with the sanitizer builds.
if [ $# -eq 0 ]; then
    "$root/scripts/test-windows.sh" || status=$?
    "$root/scripts/sanitize.sh" || status=$?
fi
exit $status
