#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VANTREL_BUILD_DIR) against Qt 5; with the
# argument 6 against Qt 6, into build-qt6/ (or $VANTREL_BUILD_DIR-qt6). Further arguments name
# the targets to build (everything without).
#   scripts/build.sh [5|6] [TARGET...]
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
qt=${1:-5}
[ $# -eq 0 ] || shift
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
[ "$qt" = 5 ] || build=$build-qt$qt
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_QT="$qt" >/dev/null
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
