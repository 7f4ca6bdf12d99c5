#!/usr/bin/env bash
# CI's check of a release: runs scripts/release.sh, then checks what it wrote to dist/: the
# checksums, the version inside every Debian package and installer, the 64-bit installer when
# the 64-bit Qt for Windows is cached, and a smoke run of the program that release.sh built
# from the tarball alone (its version, then full screen under Xvfb until a key ends it).
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
start=$SECONDS
"$root/scripts/release.sh"
version=$(sed -n 's/^set(VANTREL_VERSION \([0-9][0-9.]*\))$/\1/p' "$root/cmake/VantrelVersion.cmake")
dist=${VANTREL_DIST_DIR:-$root/dist}
status=0
bad() {
    echo "check-release: $*" >&2
    status=1
}

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || bad "the checksums do not match"
[ "$(wc -l <"$dist/SHA256SUMS")" -eq "$(find "$dist" -type f ! -name SHA256SUMS | wc -l)" ] ||
    bad "SHA256SUMS does not list every file"
[ -s "$dist/vantrel-$version.tar.gz" ] || bad "no source tarball vantrel-$version.tar.gz"
[ -s "$dist/vantrel_${version}_amd64.deb" ] || bad "no Debian package vantrel_${version}_amd64.deb"
for deb in "$dist"/*.deb; do
    said=$(dpkg-deb -f "$deb" Version)
    [ "$said" = "$version" ] || bad "$(basename "$deb") says version $said"
done
wanted=()
[ -z "$("$root/scripts/windows.sh" cached-qt x86_64)" ] || wanted+=("$dist/Vantrel-$version-x64.msi")
[ -z "$("$root/scripts/windows.sh" cached-qt i686)" ] || wanted+=("$dist/Vantrel-$version-x86.msi")
for msi in "${wanted[@]}"; do [ -s "$msi" ] || bad "no installer $(basename "$msi") though its Qt is cached"; done
for msi in "$dist"/*.msi; do
    [ -e "$msi" ] || continue
    said=$(msiinfo export "$msi" Property | sed -n 's/^ProductVersion\t//p' | tr -d '\r')
    [ "$said" = "$version" ] || bad "$(basename "$msi") says version $said"
done

# The program built from the tarball alone.
program=$root/build-release/build/app/vantrel
said=$("$program" --version)
[ "$said" = "vantrel $version" ] || bad "the program built from the tarball says \"$said\""
start_display 1280x720
LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb "$program" /s &
saver=$!
ended=""
if timeout 120 xdotool search --sync --onlyvisible --pid "$saver" >/dev/null; then
    xdotool key space
    for _ in $(seq 120); do kill -0 "$saver" 2>/dev/null || { ended=yes; break; }; sleep 0.5; done
fi
if [ -n "$ended" ] && wait "$saver"; then
    echo "check-release: the program from the tarball ran full screen and ended on a key"
else
    kill "$saver" 2>/dev/null || true
    bad "the program from the tarball did not show full screen and end on a key with 0"
fi
echo "check-release: $(find "$dist" -type f | wc -l) files checked in $((SECONDS - start)) s"
exit $status
