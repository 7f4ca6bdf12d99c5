#!/usr/bin/env bash
# CI's check of a release: runs scripts/release.sh, then checks what it wrote to dist/: every
# file against SHA256SUMS (and every file listed there), the version inside every Debian package
# and installer, both Debian packages there (vantrel and vantrel-plasma) for Debian 12 and for
# Debian 13, the 64-bit installer when the 64-bit Qt for Windows is cached; installs both Debian
# packages, checks what they put in place (the program's version, the wallpaper's, the QML
# module's item Sea as Qt loads it), purges them and checks that nothing of them is left, and
# the same for the Debian 13 packages in the Debian 13 root; and a smoke run of the program that
# release.sh built from the tarball alone (its version, then full screen under Xvfb until a key
# ends it). Installs into the system: meant for a CI machine (run as root, or with sudo).
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
start=$SECONDS
"$root/scripts/release.sh"
install_packages run check-release
version=$(project_version "$root")
dist=$release_dist
status=0
bad() {
    echo "check-release: $*" >&2
    status=1
}

# Every file against its checksum, and no file without one.
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || bad "the checksums do not match"
while IFS= read -r file; do
    cut -d ' ' -f 3- "$dist/SHA256SUMS" | grep -qxF "$file" || bad "SHA256SUMS does not list $file"
done < <(find "$dist" -maxdepth 1 -type f ! -name SHA256SUMS ! -name "$release_mark" -printf '%P\n')
[ -s "$dist/vantrel-$version.tar.gz" ] || bad "no source tarball vantrel-$version.tar.gz"
debs=("$dist/vantrel_${version}_amd64.deb" "$dist/vantrel-plasma_${version}_amd64.deb")
debs13=("$dist/vantrel_${version}+deb13u1_amd64.deb" "$dist/vantrel-plasma_${version}+deb13u1_amd64.deb")
for deb in "${debs[@]}" "${debs13[@]}"; do [ -s "$deb" ] || bad "no Debian package $(basename "$deb")"; done
for deb in "$dist"/*.deb; do
    said=$(dpkg-deb -f "$deb" Version)
    case $(basename "$deb") in
        *+deb13u1_amd64.deb) [ "$said" = "$version+deb13u1" ] || bad "$(basename "$deb") says version $said" ;;
        *) [ "$said" = "$version" ] || bad "$(basename "$deb") says version $said" ;;
    esac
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

# Both Debian packages installed with what they depend on, checked where they put their files,
# then purged without a trace.
if [ -s "${debs[0]}" ] && [ -s "${debs[1]}" ]; then
    apt_get install -y "${debs[@]}" >/dev/null
    said=$(/usr/bin/vantrel --version) || true
    [ "$said" = "vantrel $version" ] || bad "the installed program says \"$said\""
    [ -x /usr/libexec/xscreensaver/vantrel ] || bad "no XScreenSaver module /usr/libexec/xscreensaver/vantrel"
    said=$(sed -n 's/^ *"Version": *"\([^"]*\)".*/\1/p' /usr/share/plasma/wallpapers/vantrel/metadata.json) || true
    [ "$said" = "$version" ] || bad "the installed wallpaper says version ${said:-(none)}"
    # Qt loads the installed QML module from its own import path and names the item Sea.
    types=$(env -u QML2_IMPORT_PATH -u QML_IMPORT_PATH QT_QPA_PLATFORM=offscreen \
        qmlplugindump -noinstantiate Vantrel 1.0 2>&1) || true
    grep -q 'exports: \["Sea 1.0"\]' <<<"$types" ||
        bad "Qt does not load the installed QML module Vantrel with its item Sea: $(tail -n 5 <<<"$types")"
    purge_debs "${debs[@]}" || bad "purging the Debian packages left some of them behind (above)"
fi

# The Debian 13 packages, the same way in the Debian 13 root, from copies in the work folder,
# which the root sees (the dist folder may lie elsewhere).
if [ -s "${debs13[0]}" ] && [ -s "${debs13[1]}" ]; then
    mkdir -p "$release_work/check-debian13"
    cp "${debs13[@]}" "$release_work/check-debian13/"
    inside=()
    for deb in "${debs13[@]}"; do inside+=("./${release_work#"$root"/}/check-debian13/$(basename "$deb")"); done
    # shellcheck disable=SC2016 # expanded in the root
    "$root/scripts/debian13.sh" run bash -c '. scripts/lib.sh && set -e
        apt_get install -y "$@" >/dev/null
        [ "$(/usr/bin/vantrel --version)" = "vantrel $0" ]
        [ -x /usr/libexec/xscreensaver/vantrel ]
        grep -q "\"Version\": *\"$0\"" /usr/share/plasma/wallpapers/vantrel/metadata.json
        [ -f /usr/lib/x86_64-linux-gnu/qt6/qml/Vantrel/qmldir ]
        purge_debs "$@"' "$version" "${inside[@]}" ||
        bad "the Debian 13 packages did not install, show the version $version and purge without a trace in the Debian 13 root (above)"
fi

# The program built from the tarball alone.
program=$release_work/build/app/vantrel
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
echo "check-release: $(find "$dist" -type f ! -name "$release_mark" | wc -l) files checked in $((SECONDS - start)) s"
exit $status
