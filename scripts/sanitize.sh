#!/usr/bin/env bash
# The sanitizer builds, each in a build dir of its own next to the main one:
#   AddressSanitizer + UndefinedBehaviorSanitizer: the model, the scene view and the platform
#   layer tests, then the program itself, once full screen and once as a preview;
#   ThreadSanitizer: the sea's and the waves' tests.
# Every finding stops the program that made it and fails this script. Runs on $DISPLAY
# (scripts/test.sh calls it under its own Xvfb).
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
asan=$build-asan
tsan=$build-tsan
started=$(date +%s)

build() {
    local dir=$1 sanitizers=$2
    shift 2
    # -O1 and line tables only: a quarter less build time than RelWithDebInfo, stacks as good.
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
        -DVANTREL_SANITIZE="$sanitizers" -DVANTREL_WERROR=ON >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target "$@" >/dev/null
}

# Leaks are not looked for: the toolkit and the GL driver keep much until exit on purpose.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
# The toolkit is not built for the sanitizer, so its own memory traffic is left out; the
# sea marks the pool's hand-offs itself.
export TSAN_OPTIONS="ignore_noninstrumented_modules=1"

build "$asan" address,undefined vantrel tst_ctable tst_cwave tst_csea tst_qtvantrel tst_platform
build "$tsan" thread tst_csea tst_cwave
echo "sanitize: built in $(($(date +%s) - started)) s"

(cd "$asan" && ctest --output-on-failure --no-tests=error -R '^tst_(ctable|cwave|csea|qtvantrel|platform)$')
(cd "$tsan" && ctest --output-on-failure --no-tests=error -R '^tst_(csea|cwave)$')

exe=$asan/app/vantrel

# Waits (with a generous ceiling) for the program to end; its exit code is ours.
finish() {
    local pid=$1 what=$2 status=0
    timeout 120 tail --pid="$pid" -f /dev/null || { echo "sanitize: $what did not end" >&2; return 1; }
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { echo "sanitize: $what ended with $status" >&2; return 1; }
    echo "sanitize: $what ran clean"
}

# Full screen until its window is shown and has drawn a while, then a key ends it.
"$exe" /s &
pid=$!
stop_at_exit "$pid"
timeout 120 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
sleep 3
xdotool key space
finish "$pid" "/s"

# The preview inside a host window, until the host is hidden.
start_host 320x240+20+20
"$exe" /p "$host_id" &
pid=$!
stop_at_exit "$pid"
timeout 120 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
sleep 3
xdotool windowunmap "$host_id"
finish "$pid" "/p"

echo "sanitize: all clean in $(($(date +%s) - started)) s"
