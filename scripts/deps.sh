#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those that are missing): those of the
# given sections of scripts/packages.txt, every section without arguments.
#   scripts/deps.sh [run] [test]
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
if [ $# -eq 0 ]; then set -- run test; fi
install_packages "$@"
