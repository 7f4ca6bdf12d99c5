#!/usr/bin/env bash
# Builds the Windows side without Qt (platform/windows) with mingw-w64 and runs its tests:
# the x86_64 build under wine64, headless; the i686 build, the saver's own target, is only
# compiled and linked (no 32-bit programs run here). Extra arguments go to ctest.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
for arch in x86_64 i686; do
    cmake -S "$root/platform/windows" -B "$build/windows-$arch" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-$arch.cmake" >/dev/null
    cmake --build "$build/windows-$arch" -j"$(nproc)"
done
cd "$build/windows-x86_64"
ctest --output-on-failure --no-tests=error "$@"
