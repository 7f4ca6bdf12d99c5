#!/usr/bin/env bash
# Installs what is missing, builds against Qt 5 and Qt 6, and runs every test of both under
# private Xvfb displays.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
"$root/scripts/build.sh" 6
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
# The Qt 6 build's suite runs meanwhile on an Xvfb of its own (it picks a free display); its
# log follows the Qt 5 suite's.
qt6_log=$build-qt6/Testing/suite.log
mkdir -p "$build-qt6/Testing"
(
    started=$(date +%s)
    Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$build-qt6/Testing/display" 2>/dev/null &
    qt6_xvfb=$!
    trap 'kill $qt6_xvfb 2>/dev/null || true' EXIT
    for _ in $(seq 100); do [ -s "$build-qt6/Testing/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(tr -d '\n' <"$build-qt6/Testing/display")
    # The Windows program and its installer are the same for both: the Qt 5 suite tests them.
    unset VANTREL_WINDOWS_BUILD VANTREL_WINDOWS32_BUILD
    qt6_status=0
    (cd "$build-qt6" && ctest --output-on-failure --no-tests=error "$@") || qt6_status=$?
    echo "Qt 6 suite: $(($(date +%s) - started)) s"
    exit $qt6_status
) >"$qt6_log" 2>&1 &
qt6_suite=$!
started=$(date +%s)
ctest --output-on-failure --no-tests=error "$@" || status=$?
echo "Qt 5 suite: $(($(date +%s) - started)) s"
wait $qt6_suite || status=$?
echo "---- the Qt 6 build ($build-qt6) ----"
cat "$qt6_log"
# A whole run (no selection) goes on with the Windows side without Qt (mingw-w64 builds, tests
# under wine) and ends with the sanitizer builds.
if [ $# -eq 0 ]; then
    "$root/scripts/test-windows.sh" || status=$?
    "$root/scripts/sanitize.sh" || status=$?
fi
exit $status
