#!/usr/bin/env bash
# Makes the files of a release from this clone's last commit, into dist/ (or $VANTREL_DIST_DIR):
#   vantrel-<version>.tar.gz          the source, from git archive; everything below is built from it
#   <package>_<version>_amd64.deb     every Debian package cpack makes
#   Vantrel-<version>-x64.msi         the Windows installers, each when a Qt for its architecture
#   Vantrel-<version>-x86.msi         is cached (scripts/windows.sh qt ARCH); one line says when not
#   SHA256SUMS                        sha256sum -c SHA256SUMS checks them
# It refuses a tree with changes not committed and a version that differs between the files that
# name it. Two runs on the same commit, in any directory and at any time, make the same bytes,
# but for each installer's package code (README: Reproducible builds). The build it made stays
# in build-release/ (the source as unpacked, its Linux build, its Windows builds).
#   scripts/release.sh
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
cd "$root"

fail() {
    echo "release: $*" >&2
    exit 1
}

# Nothing but the last commit goes into a release.
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
    git status --short >&2
    fail "the tree has changes that are not committed (above); commit or stash them first"
fi

# The one version (cmake/VantrelVersion.cmake), and every other file that names it.
version=$(sed -n 's/^set(VANTREL_VERSION \([0-9][0-9.]*\))$/\1/p' cmake/VantrelVersion.cmake)
[ -n "$version" ] || fail "cmake/VantrelVersion.cmake names no version"
differ=0
expect() { # FILE WHAT-IT-SAYS
    if [ "$2" != "$version" ]; then
        echo "release: $1 says version ${2:-(none)}, cmake/VantrelVersion.cmake $version" >&2
        differ=1
    fi
}
expect CHANGELOG.md "$(sed -n 's/^## \[\([^]]*\)\].*/\1/p' CHANGELOG.md | head -n 1)"
expect resources/debian/changelog "$(sed -n '1s/^vantrel (\([^)]*\)).*/\1/p' resources/debian/changelog)"
while IFS= read -r file; do
    expect "$file" "$(sed -n 's/^ *"Version": *"\([^"]*\)".*/\1/p' "$file" | head -n 1)"
done < <(git ls-files '*metadata.json')
while IFS= read -r named; do
    expect README.md "$named"
done < <(grep -o 'vantrel_[0-9][0-9.]*[0-9]_amd64\|Vantrel-[0-9][0-9.]*[0-9]-x[0-9]*' README.md |
         sed 's/^vantrel_\(.*\)_amd64$/\1/; s/^Vantrel-\(.*\)-x[0-9]*$/\1/' | sort -u)
[ $differ -eq 0 ] || fail "the version differs between files; make them all say one"

install_packages run test
# Every time stamp a tool writes is the last commit's; file names, orders and modes are fixed.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
dist=${VANTREL_DIST_DIR:-$root/dist}
work=$root/build-release
name=vantrel-$version
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"
start=$SECONDS

# The source: git archive stamps every member with the commit's time, in the commit's order.
git -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$dist/$name.tar.gz"
tar -xzf "$dist/$name.tar.gz" -C "$work"
src=$work/$name

# The Debian packages, built from the unpacked source alone (no tests: they are the CI's).
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
(cd "$work/build" && cpack -B "$work/packages" >/dev/null)
debs=("$work"/packages/*.deb)
[ -e "${debs[0]}" ] || fail "cpack made no Debian package"
cp "${debs[@]}" "$dist/"

# The Windows programs and their installers, against the cached Qts only (never built here).
windows_log=$work/windows.log
"$src/scripts/windows.sh" cached >"$work/windows.builds" 2>"$windows_log" ||
    { tail -n 30 "$windows_log" >&2; fail "the Windows build failed (log: $windows_log)"; }
for arch in x86_64 i686; do
    case $arch in x86_64) msi_arch=x64 variable=VANTREL_WINDOWS_BUILD ;; *) msi_arch=x86 variable=VANTREL_WINDOWS32_BUILD ;; esac
    build_dir=$(sed -n "s/^$variable=//p" "$work/windows.builds")
    if [ -z "$build_dir" ]; then
        echo "release: no Qt for $arch is cached, so Vantrel-$version-$msi_arch.msi is not made" \
             "(scripts/windows.sh qt $arch builds that Qt)"
        continue
    fi
    cp "$build_dir/app/Vantrel-$version-$msi_arch.msi" "$dist/"
done

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | sort | xargs sha256sum >SHA256SUMS)
echo "release: $name in $((SECONDS - start)) s, from commit $(git rev-parse --short HEAD), into $dist:"
for file in "$dist"/*; do echo "  $(basename "$file")  $(stat -c %s "$file") bytes"; done
