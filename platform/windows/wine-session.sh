#!/bin/sh
# Starts or stops the headless wine session the tests share (the CTest fixtures call it).
#   wine-session.sh start|stop LOG
# Takes WINE, WINESERVER and WINEPREFIX from the environment. What wine prints goes to LOG
# (shown when starting fails): the server and the helpers wine starts outlive this script,
# and an output they inherit would keep ctest waiting for them.
set -eu
log=$2

case "$1" in
start)
    sh "$0" session "$log" >"$log" 2>&1 </dev/null || { cat "$log" >&2; exit 1; }
    ;;
session)
    # A server left by an interrupted run would serve an old session.
    "$WINESERVER" -k || true
    "$WINESERVER" -w
    if [ ! -f "$WINEPREFIX/.vantrel-ready" ]; then
        rm -rf "$WINEPREFIX"
        # No display and the null graphics driver; no prompts for Mono or Gecko, no menus.
        (
            unset DISPLAY
            export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
            "$WINE" wineboot --init
            "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
        )
        "$WINESERVER" -w
        touch "$WINEPREFIX/.vantrel-ready"
    fi
    # Stays up between the tests; gives up by itself ten minutes after the last one.
    "$WINESERVER" -p600
    # The first program of a session starts wine's services, which stay: here, not in a test.
    "$WINE" wineboot
    ;;
stop)
    "$WINESERVER" -k >>"$log" 2>&1 </dev/null || true
    "$WINESERVER" -w
    ;;
*)
    sed -n '3p' "$0" >&2
    exit 2
    ;;
esac
