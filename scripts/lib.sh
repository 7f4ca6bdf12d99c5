# shellcheck shell=bash disable=SC2034 # its variables are for the scripts that source it
# Sourced by the scripts: where things are, what to install, a private X display, a host
# window for the preview, and clean-up on exit.
#   root      the project's directory
#   build     the build directory of the Qt 5 build ($VANTREL_BUILD_DIR, else build/)
#   sudo      "sudo" unless running as root
#   release_dist   where scripts/release.sh writes a release ($VANTREL_DIST_DIR, else dist/)
#   release_work   where it unpacks the source and builds it (build-release/)
#   release_mark   the file that marks both as made by release.sh, which alone empties them
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VANTREL_BUILD_DIR:-$root/build}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
release_dist=$(realpath -m -- "${VANTREL_DIST_DIR:-$root/dist}")
release_work=$root/build-release
release_mark=.vantrel-release

# project_version [DIR]: the version that cmake/VantrelVersion.cmake of DIR (else of the project)
# sets; nothing when it sets none.
project_version() {
    sed -n 's/^set(VANTREL_VERSION \([0-9][0-9.]*\))$/\1/p' "${1:-$root}/cmake/VantrelVersion.cmake"
}

# at_exit COMMAND: run when this shell ends, the latest first, so that what was started last
# ends first. A subshell keeps its own list (and never runs its parent's).
at_exit() {
    if [ "${exit_owner:-}" != "$BASHPID" ]; then
        exit_owner=$BASHPID
        exit_commands=()
        trap run_exit_commands EXIT
    fi
    exit_commands+=("$1")
}
run_exit_commands() {
    local k
    for ((k = ${#exit_commands[@]} - 1; k >= 0; k--)); do eval "${exit_commands[k]}" || true; done
}
# stop_at_exit PID: ends that process when this shell ends, and waits for it.
stop_at_exit() {
    at_exit "kill $1 2>/dev/null; wait $1 2>/dev/null"
}

# cannot_run REASON: ends a script that needs what this machine lacks and the project does not
# make (wine, another program, a build of the other toolkit), with status 77, which tells
# "not run here" from a failure.
cannot_run() {
    echo "cannot run here: $*" >&2
    exit 77
}

# packages SECTION...: the Debian packages of those sections of scripts/packages.txt, one a line.
packages() {
    awk -v wanted=" $* " '/^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
                          /^[ \t]*(#|$)/ { next }
                          index(wanted, " " section " ") { print $1 }' "$root/scripts/packages.txt"
}

# apt_get ARGS...: apt-get as root, with no questions. It first finishes what an interrupted
# dpkg left half done (apt refuses to install until then), and waits for another apt or dpkg
# that holds the lock, such as a machine's own updates at boot.
apt_get() {
    local waited=0
    until $sudo env DEBIAN_FRONTEND=noninteractive dpkg --force-confdef --force-confold --configure -a; do
        [ "$waited" -ge 600 ] && { echo "dpkg stayed locked or broken for $waited s" >&2; return 1; }
        sleep 10
        waited=$((waited + 10))
    done
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# install_packages SECTION...: installs what those sections name and the machine lacks.
install_packages() {
    local missing=() p
    # The Debian 13 root holds what its recipe names (scripts/debian13.sh); nothing more goes in.
    [ -z "${VANTREL_IN_ROOT:-}" ] || return 0
    while read -r p; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done < <(packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    apt_get update
    apt_get install -y --no-install-recommends "${missing[@]}"
}

# start_display [-e] WIDTHxHEIGHT: an X server of our own (Xvfb, or with -e a Xephyr window on
# $DISPLAY), exported as DISPLAY once it accepts clients and ended on exit. The server picks a
# free display number itself and names it when it is ready; display_pid is its process.
start_display() {
    local server=(Xvfb) size fifo number=""
    if [ "$1" = -e ]; then server=(Xephyr); shift; fi
    size=$1
    if [ "${server[0]}" = Xvfb ]; then server+=(-screen 0 "${size}x24"); else server+=(-screen "$size"); fi
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/vantrel-display.XXXXXX")
    mkfifo "$fifo"
    # -noreset: a server whose last client leaves would reset and drop a client still connecting.
    "${server[@]}" -displayfd 3 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    display_pid=$!
    stop_at_exit "$display_pid"
    # A server that fails closes the pipe without a number; a hung one meets the ceiling.
    read -r -t 60 number <"$fifo" || true
    rm -f "$fifo"
    [ -n "$number" ] || { echo "${server[0]} named no display" >&2; return 1; }
    export DISPLAY=:$number
}

# start_host GEOMETRY (e.g. 320x240+20+20): a plain X window on $DISPLAY that plays the host
# program, opened with xev; sets host_id (the window's id in decimal, as the preview takes it)
# and host_pid (kill it to destroy the window), which ends on exit.
start_host() {
    local events line
    events=$(mktemp)
    # xev names its window first thing; line-buffered so the name arrives at once.
    stdbuf -oL xev -geometry "$1" -event structure >"$events" &
    host_pid=$!
    stop_at_exit "$host_pid"
    for _ in $(seq 100); do grep -q '^Outer window' "$events" && break; sleep 0.1; done
    line=$(grep -m1 '^Outer window' "$events" || true)
    rm -f "$events"
    line=$(sed -n 's/^Outer window is \(0x[0-9a-fA-F]*\).*/\1/p' <<<"$line")
    [ -n "$line" ] || { echo "no host window from xev" >&2; return 1; }
    host_id=$((line))
}

# purge_debs DEB...: purges the packages of those Debian package files and says what of them is
# left: a file or link they held, a directory of their own, a record of dpkg's. False when
# anything is left.
purge_debs() {
    local left=0 path dir package packages=()
    for path in "$@"; do packages+=("$(dpkg-deb -f "$path" Package)"); done
    apt_get purge -y "${packages[@]}" >/dev/null
    while read -r path; do
        if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=1; fi
    done < <(for path in "$@"; do dpkg-deb -c "$path"; done | awk '$1 !~ /^d/ {print substr($6, 2)}')
    for dir in /usr/share/doc/vantrel /usr/share/xscreensaver/config/vantrel.xml /usr/share/doc/vantrel-plasma \
        /usr/share/plasma/wallpapers/vantrel /usr/lib/x86_64-linux-gnu/qt5/qml/Vantrel /usr/lib/x86_64-linux-gnu/qt6/qml/Vantrel; do
        if [ -e "$dir" ]; then echo "left behind: $dir"; left=1; fi
    done
    for package in "${packages[@]}"; do
        if dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qv 'not-installed'; then
            echo "dpkg still knows $package: $(dpkg-query -W -f='${Status}' "$package")"; left=1
        fi
    done
    [ $left -eq 0 ] && echo "purged: nothing left"
    return $left
}
