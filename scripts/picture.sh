#!/usr/bin/env bash
# Makes the README's pictures from the program built in build/:
#   docs/vantrel.png           frame 240 of the scene at 1280x720, drawn off screen under Xvfb
#                              (the waves come from the clock, which faketime holds still, so the
#                              picture is the same every time on the same Mesa)
#   docs/xscreensaver.png      xscreensaver-settings with Vantrel chosen and its settings dialog
#                              open: the "Frame rate" slider and the "Show frame rate" box
# The second shows the built module as if installed: in a mount namespace of its own, the
# program and its vantrel.xml are laid over XScreenSaver's directories, for this script alone.
# The daemon and the settings run as nobody, as XScreenSaver wants. Run as root.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
frame=240
clock="2026-12-16 18:30:00"

if [ "${1:-}" != --inside ]; then
    install_packages run test docs
    "$root/scripts/build.sh" 5 vantrel vantrel-still vantrel-grabscreen >/dev/null
    start_display 1920x1080
    TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
        faketime -f "$clock" "$build/tools/vantrel-still" "$root/docs/vantrel.png" "$frame" 1280x720
    echo "docs/vantrel.png: frame $frame, $(stat -c %s "$root/docs/vantrel.png") bytes"
    exec unshare --mount --propagation private "$0" --inside
fi

# From here in a mount namespace of our own.
work=$(mktemp -d)
at_exit "rm -rf '$work'"
mkdir -p "$work/config" "$work/modules" "$work/home"
cp "$root/app/vantrel.xml" "$work/config/"
cp "$build/app/vantrel" "$work/modules/"
cp -r "$build/app/doc" "$work/modules/"
printf 'mode: one\nselected: 0\nprograms: GL: vantrel --root \\n\n' >"$work/home/.xscreensaver"
chmod -R a+rX "$work"
chown -R nobody "$work/home"
mount -t overlay overlay -o "lowerdir=$work/config:/usr/share/xscreensaver/config" /usr/share/xscreensaver/config
mount -t overlay overlay -o "lowerdir=$work/modules:/usr/libexec/xscreensaver" /usr/libexec/xscreensaver

start_display 1024x768
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
as_nobody() { runuser -u nobody -- env HOME="$work/home" DISPLAY="$DISPLAY" "$@"; }
openbox >/dev/null 2>&1 &
stop_at_exit $!
as_nobody xscreensaver -no-splash >"$work/daemon.log" 2>&1 &
stop_at_exit $!
as_nobody xscreensaver-settings >"$work/settings.log" 2>&1 &
stop_at_exit $!

# wait_for SECONDS COMMAND...: until the command succeeds, or fail after that long.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || { echo "picture: gave up waiting for: $*" >&2; "$build/tools/vantrel-grabscreen" "${TMPDIR:-/tmp}/picture-failed.png"; cat "$work/settings.log" >&2; exit 1; }
        sleep 0.5
    done
}
# The main window, then its "Settings..." button, which opens the module's own dialog.
wait_for 60 xdotool search --onlyvisible --name '^XScreenSaver Settings Preview$'
windows_before=$(xdotool search --onlyvisible --name . | wc -l)
# openbox fills the small screen with the window: the button is always there.
xdotool mousemove --sync 812 560 click 1
wait_for 60 test "$(xdotool search --onlyvisible --name . | wc -l)" -gt "$windows_before"
# Give the preview a few frames of the sea.
sleep 5
"$build/tools/vantrel-grabscreen" "$root/docs/xscreensaver.png"
echo "docs/xscreensaver.png: $(stat -c %s "$root/docs/xscreensaver.png") bytes"
