#!/usr/bin/env bash
# Builds the Debian packages vantrel and vantrel-plasma, checks them with lintian, installs them
# with apt, runs the installed module under the real XScreenSaver daemon and the installed
# wallpaper in Plasma's real lock screen, purges them and checks that nothing of them is left.
# Installs into the system: meant for a CI machine (run as root, or with sudo), or the Debian 13
# root (scripts/debian13.sh packages).
#   scripts/debian.sh [5|6]     the packages of the Qt 5 build (the default) or of the Qt 6 build
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
qt=${1:-5}
install_packages run test
"$root/scripts/build.sh" "$qt"
[ "$qt" = 5 ] || build=$build-qt$qt

rm -f "$build"/vantrel_*.deb "$build"/vantrel-plasma_*.deb
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/vantrel_*_amd64.deb)
plasma_deb=$(ls "$build"/vantrel-plasma_*_amd64.deb)
for d in "$deb" "$plasma_deb"; do
    echo "package: $(basename "$d"), $(stat -c %s "$d") bytes"
    dpkg-deb -f "$d" Depends
    lintian --fail-on error "$d"
done

apt_get install -y "$deb" "$plasma_deb" >/dev/null
# The daemon tests, with the installed program and vantrel-enable in place of the ones just
# built; MATE's screen saver runs only installed modules, so its test runs here alone.
start_display 1920x1080
VANTREL_INSTALLED_MODULE=/usr/libexec/xscreensaver/vantrel VANTREL_INSTALLED_ENABLE=/usr/bin/vantrel-enable \
    LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    ctest --test-dir "$build" --output-on-failure --no-tests=error -R '^tst_xscreensaver$'
# The lock screen with the wallpaper and the QML module where the package put them, where this
# build has its test.
if ctest --test-dir "$build" -N -R '^tst_lockscreen$' | grep -q 'tst_lockscreen'; then
    VANTREL_INSTALLED_PLASMA=1 LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
        ctest --test-dir "$build" --output-on-failure --no-tests=error -R '^tst_lockscreen$'
else
    echo "debian: no lock-screen test in the Qt $qt build; the installed wallpaper is not run"
fi
# Nothing of them is left.
purge_debs "$deb" "$plasma_deb"
