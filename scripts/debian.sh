#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it with apt, runs the installed
# module under the real XScreenSaver daemon, purges it and checks that nothing of it is left.
# Installs into the system: meant for a CI machine (run as root, or with sudo).
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
install_packages run test
"$root/scripts/build.sh"

rm -f "$build"/vantrel_*.deb
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/vantrel_*_amd64.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends
lintian --fail-on error "$deb"

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y "$deb" >/dev/null
# The daemon tests, with the installed program and vantrel-enable in place of the ones just
# built; MATE's screen saver runs only installed modules, so its test runs here alone.
start_display 1920x1080
VANTREL_INSTALLED_MODULE=/usr/libexec/xscreensaver/vantrel VANTREL_INSTALLED_ENABLE=/usr/bin/vantrel-enable \
    LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    ctest --test-dir "$build" --output-on-failure --no-tests=error -R '^tst_xscreensaver$'
$sudo apt-get purge -y vantrel >/dev/null

# Nothing of it is left: no file or link it held, none of its own directories, no record.
left=0
while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=1; fi
done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}')
for dir in /usr/share/doc/vantrel /usr/share/xscreensaver/config/vantrel.xml; do
    if [ -e "$dir" ]; then echo "left behind: $dir"; left=1; fi
done
if dpkg-query -W -f='${Status}\n' vantrel 2>/dev/null | grep -qv 'not-installed'; then
    echo "dpkg still knows vantrel: $(dpkg-query -W -f='${Status}' vantrel)"; left=1
fi
[ $left -eq 0 ] && echo "purged: nothing left"
exit $left
