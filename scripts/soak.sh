#!/usr/bin/env bash
# Runs the saver for a given time under a private Xvfb and samples its resident memory and
# thread count from /proc, to show whether anything grows over a long run.
#
#   scripts/soak.sh [-m s|p] [-g WxH] [-i SECONDS] [-o FILE.csv] DURATION_SECONDS
#
#   -m s   full screen (/s) on a screen of the given size (the default)
#   -m p   the preview (/p) inside a host window of the given size
#   -g     the screen or host size, 320x240 by default
#   -i     seconds between samples, 10 by default
#   -o     where the samples go (CSV: seconds,rss_kib,rss_anon_kib,threads); stdout by default
#
# The program is $VANTREL_EXE if set, else the build's (built first). A summary goes to stderr;
# the exit code is 1 if the program ended before the time was up.
set -euo pipefail
# Read whole before it runs: the script runs for long, and may be edited meanwhile.
{
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

mode=s
geometry=320x240
interval=10
out=/dev/stdout
while getopts "m:g:i:o:" opt; do
    case $opt in
        m) mode=$OPTARG ;;
        g) geometry=$OPTARG ;;
        i) interval=$OPTARG ;;
        o) out=$OPTARG ;;
        *) sed -n '5,12p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { sed -n '5,12p' "$0" >&2; exit 2; }
duration=$1
case $mode in s|p) ;; *) echo "soak: mode is s or p" >&2; exit 2 ;; esac

exe=${VANTREL_EXE:-}
if [ -z "$exe" ]; then
    install_packages run
    "$root/scripts/build.sh" 5 vantrel >/dev/null
    exe="$build/app/vantrel"
fi

# A display of our own; the preview's host needs room around it. What is started below ends
# on exit, the program first, then its host, then the display.
screen=$geometry
[ "$mode" = p ] && screen=1024x768
start_display "$screen"
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1

args=(/s)
if [ "$mode" = p ]; then
    start_host "${geometry}+20+20"
    args=(/p "$host_id")
fi

"$exe" "${args[@]}" &
app=$!
stop_at_exit "$app"

echo "seconds,rss_kib,rss_anon_kib,threads" >"$out"
start=$(date +%s)
status=0
while :; do
    now=$(date +%s)
    elapsed=$((now - start))
    if ! sample=$(awk '/^VmRSS:/ {r=$2} /^RssAnon:/ {a=$2} /^Threads:/ {t=$2}
                       END {print r "," a "," t}' "/proc/$app/status" 2>/dev/null); then
        echo "soak: the program ended after ${elapsed} s" >&2
        status=1
        break
    fi
    echo "$elapsed,$sample" >>"$out"
    [ "$elapsed" -ge "$duration" ] && break
    sleep "$interval"
done

if [ "$out" != /dev/stdout ]; then
    # First sample after the first minute, the last one, and the largest, in MiB.
    awk -F, 'NR > 1 {
                 if (base == "" && $1 >= 60) base = $2
                 if ($2 > max) max = $2
                 last = $2
             }
             END { if (base == "") base = last
                   printf "soak: RSS %.1f MiB after warm-up, %.1f MiB at the end, %.1f MiB at most\n",
                          base / 1024, last / 1024, max / 1024 }' "$out" >&2
fi
exit $status
}
