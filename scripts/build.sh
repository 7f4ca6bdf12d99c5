#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VANTREL_BUILD_DIR) against Qt 5; with the
# argument 6 against Qt 6, into build-qt6/ (or $VANTREL_BUILD_DIR-qt6).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
qt=${1:-5}
build=${VANTREL_BUILD_DIR:-$root/build}
[ "$qt" = 5 ] || build=$build-qt$qt
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_QT="$qt" >/dev/null
cmake --build "$build" -j"$(nproc)"
