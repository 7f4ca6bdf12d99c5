#!/usr/bin/env bash
# Builds the saver and starts it with the given arguments (/s, /c, /p HANDLE or nothing).
# With no usable display it runs the program under Xvfb for a few seconds and saves a screenshot.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
install_packages run
"$root/scripts/build.sh" 5 vantrel vantrel-grabscreen >/dev/null
exe="$build/app/vantrel"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$exe" "$@"
fi

start_display 1920x1080
"$exe" "$@" &
app_pid=$!
sleep "${VANTREL_RUN_SECONDS:-5}"
shot="${TMPDIR:-/tmp}/vantrel-$(date +%Y%m%d-%H%M%S).png"
"$build/tools/vantrel-grabscreen" "$shot"
if kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    echo "vantrel ran for ${VANTREL_RUN_SECONDS:-5} s under Xvfb ($DISPLAY); screenshot: $shot"
else
    wait "$app_pid" && status=0 || status=$?
    echo "vantrel ended by itself with exit code $status; screenshot: $shot"
fi
