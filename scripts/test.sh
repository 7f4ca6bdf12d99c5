#!/usr/bin/env bash
# Installs what is missing, builds against Qt 5 and Qt 6, and runs every test of both under
# private Xvfb displays; and the Qt 6.8 build and its tests in the Debian 13 root.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
install_packages run test
"$root/scripts/build.sh"
"$root/scripts/build.sh" 6

# A display of our own, so tests never touch a user's desktop.
start_display 1920x1080
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
cd "$build"
status=0
# Two lanes at once, each on an Xvfb of its own: the Windows program, the Qt 5 suite, then (a
# whole run) the Windows side without Qt; the Qt 6 suite, then (a whole run) the sanitizer
# builds. Their tests wait for states, not for times, so sharing the cores costs time only.
# The second lane's log follows the first's.
whole=$(( $# == 0 ))
qt6_log=$build-qt6/Testing/suite.log
mkdir -p "$build-qt6/Testing"
(
    started=$(date +%s)
    start_display 1920x1080
    # The Windows program is the Qt 5 lane's, whoever named it.
    unset VANTREL_WINDOWS_BUILD VANTREL_WINDOWS32_BUILD
    lane_status=0
    (cd "$build-qt6" && ctest --output-on-failure --no-tests=error "$@") || lane_status=$?
    echo "Qt 6 suite: $(($(date +%s) - started)) s"
    if [ "$whole" = 1 ]; then
        "$root/scripts/sanitize.sh" || lane_status=$?
    fi
    exit $lane_status
) >"$qt6_log" 2>&1 &
qt6_lane=$!
# A third lane: the Qt 6.8 suite in the Debian 13 root (scripts/debian13.sh), which it makes when
# none of its recipe is cached, on an Xvfb of the root's own.
debian13_log=$root/build-debian13-qt6/Testing/suite.log
mkdir -p "$(dirname "$debian13_log")"
(
    started=$(date +%s)
    lane_status=0
    "$root/scripts/debian13.sh" test "$@" || lane_status=$?
    echo "Debian 13 (Qt 6.8) suite: $(($(date +%s) - started)) s"
    exit $lane_status
) >"$debian13_log" 2>&1 &
debian13_lane=$!
# Vantrel.scr for Windows too, when a Qt for Windows is cached (it says so when none is). The
# program and its installer are the same for both toolkits: the Qt 5 suite tests them.
if windows_builds=$("$root/scripts/windows.sh" cached); then
    while IFS= read -r variable; do if [ -n "$variable" ]; then export "$variable"; fi; done <<<"$windows_builds"
else
    status=1
fi
started=$(date +%s)
ctest --output-on-failure --no-tests=error "$@" || status=$?
echo "Qt 5 suite: $(($(date +%s) - started)) s"
# The Windows side without Qt: mingw-w64 builds, tests under wine.
if [ "$whole" = 1 ]; then
    "$root/scripts/test-windows.sh" || status=$?
fi
wait $qt6_lane || status=$?
echo "---- the Qt 6 build ($build-qt6) and the sanitizers ----"
cat "$qt6_log"
wait $debian13_lane || status=$?
echo "---- the Debian 13 root's Qt 6.8 build ($root/build-debian13-qt6) ----"
cat "$debian13_log"
exit $status
