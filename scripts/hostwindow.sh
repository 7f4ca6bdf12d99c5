# Sourced by the scripts that run the preview: a plain X window that plays the host program.
# start_host GEOMETRY (e.g. 320x240+20+20) opens it with xev on $DISPLAY and sets host_id (the
# window's id in decimal, as the preview takes it) and host_pid (kill it to destroy the window).
start_host() {
    local events line
    events=$(mktemp)
    # xev names its window first thing; line-buffered so the name arrives at once.
    stdbuf -oL xev -geometry "$1" -event structure >"$events" &
    host_pid=$!
    for _ in $(seq 100); do grep -q '^Outer window' "$events" && break; sleep 0.1; done
    line=$(grep -m1 '^Outer window' "$events" || true)
    rm -f "$events"
    line=$(sed -n 's/^Outer window is \(0x[0-9a-fA-F]*\).*/\1/p' <<<"$line")
    [ -n "$line" ] || { echo "no host window from xev" >&2; return 1; }
    host_id=$((line))
}
