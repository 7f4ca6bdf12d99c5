#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VANTREL_BUILD_DIR) against Qt 5; with the
# argument 6 against Qt 6, into build-qt6/ (or $VANTREL_BUILD_DIR-qt6). Further arguments name
# the targets to build (everything without). Warnings are errors. On a Debian after 12 (the
# Debian 13 root of scripts/debian13.sh) the packages it makes are named for that release.
#   scripts/build.sh [5|6] [TARGET...]
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
qt=${1:-5}
[ $# -eq 0 ] || shift
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
[ "$qt" = 5 ] || build=$build-qt$qt
# On a Debian after 12 the packages carry that release in their version.
release=$(. /etc/os-release 2>/dev/null && [ "${ID:-}" = debian ] && echo "${VERSION_ID:-}") || true
[ "${release:-12}" -gt 12 ] 2>/dev/null || release=""
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_QT="$qt" -DVANTREL_WERROR=ON \
    -DVANTREL_DEBIAN_RELEASE="$release" >/dev/null
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
