#!/usr/bin/env bash
# Makes the files of a release from this clone's last commit, into dist/ (or $VANTREL_DIST_DIR):
#   vantrel-<version>.tar.gz          the source, from git archive; everything below is built from it
#   <package>_<version>_amd64.deb     every Debian package cpack makes (Debian 12, Qt 5)
#   <package>_<version>+deb13u1_amd64.deb   the same built in the Debian 13 root (Qt 6.8)
#   Vantrel-<version>-x64.msi         the Windows installers, each when a Qt for its architecture
#   Vantrel-<version>-x86.msi         is cached (scripts/windows.sh qt ARCH); one line says when not
#   SHA256SUMS                        sha256sum -c SHA256SUMS checks them
# It refuses a tree with changes not committed and a version that differs between the files that
# name it. Two runs on the same commit, in any directory and at any time, make the same bytes,
# but for each installer's package code (README: Reproducible builds). The build it made stays
# in build-release/ (the source as unpacked, its Linux build, its Windows builds).
# It empties only folders it made itself, which it marks: it refuses (exit 2, before deleting
# anything) a dist or work folder that exists without its mark, and /, $HOME, the source tree
# or a folder that holds one of them. Each step writes a log beside the build, shown when the
# step fails. It installs only what a release needs ([release] of scripts/packages.txt, and
# [release-windows] when a Qt for Windows is cached).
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
# The commit checked here is the one released, whatever HEAD becomes meanwhile.
commit=$(git rev-parse HEAD)

# The one version (cmake/VantrelVersion.cmake), and every other file that names it.
version=$(project_version "$root")
[ -n "$version" ] || fail "cmake/VantrelVersion.cmake names no version"
differ=0
expect() { # FILE WHAT-IT-SAYS
    if [ "$2" != "$version" ]; then
        echo "release: $1 says version ${2:-(none)}, cmake/VantrelVersion.cmake $version" >&2
        differ=1
    fi
}
# (Its newest version's heading; what is not released yet goes under [Unreleased] above it.)
expect CHANGELOG.md "$(sed -n '/^## \[Unreleased\]/!s/^## \[\([^]]*\)\].*/\1/p' CHANGELOG.md | head -n 1)"
expect resources/debian/changelog "$(sed -n '1s/^vantrel (\([^)]*\)).*/\1/p' resources/debian/changelog)"
while IFS= read -r file; do
    expect "$file" "$(sed -n 's/^ *"Version": *"\([^"]*\)".*/\1/p' "$file" | head -n 1)"
done < <(git ls-files '*metadata.json')
while IFS= read -r named; do
    expect README.md "$named"
done < <(grep -o 'vantrel_[0-9][0-9.]*[0-9]_amd64\|Vantrel-[0-9][0-9.]*[0-9]-x[0-9]*' README.md |
         sed 's/^vantrel_\(.*\)_amd64$/\1/; s/^Vantrel-\(.*\)-x[0-9]*$/\1/' | sort -u)
[ $differ -eq 0 ] || fail "the version differs between files; make them all say one"

# The folders it empties: only its own. Nothing is deleted before both are known to be.
dist=$release_dist
work=$release_work
refuse() { # FOLDER REASON
    echo "release: refusing $1 as a folder to empty: $2" >&2
    exit 2
}
own_folder() { # FOLDER
    local path home
    path=$(realpath -m -- "$1")
    home=$(realpath -m -- "${HOME:-/}")
    [ "$path" != / ] || refuse "$1" "it is /"
    [ "$path" != "$home" ] || refuse "$1" "it is the home folder"
    [ "$path" != "$root" ] || refuse "$1" "it is the source tree"
    case $home/ in "$path"/*) refuse "$1" "it holds the home folder $home" ;; esac
    case $root/ in "$path"/*) refuse "$1" "it holds the source tree $root" ;; esac
    if [ -e "$path" ] || [ -L "$1" ]; then
        [ -d "$path" ] || refuse "$1" "it is not a folder"
        [ -f "$path/$release_mark" ] ||
            refuse "$1" "it exists but holds no $release_mark, so release.sh did not make it (remove it yourself, or name another)"
    fi
}
own_folder "$dist"
own_folder "$work"

install_packages release
# The Windows toolchain only when there is a Qt for Windows to build against.
for arch in x86_64 i686; do
    if [ -n "$("$root/scripts/windows.sh" cached-qt "$arch")" ]; then
        install_packages release-windows
        break
    fi
done
# Every time stamp a tool writes is the last commit's; file names, orders and modes are fixed.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
name=vantrel-$version
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"
touch "$dist/$release_mark" "$work/$release_mark"
start=$SECONDS

# step WHAT LOG COMMAND...: COMMAND with its output into LOG, quiet; when it fails, the end of
# LOG, and the release fails.
step() {
    local what=$1 log=$2
    shift 2
    if ! "$@" >"$log" 2>&1; then
        echo "release: $what failed; the last 60 lines of its log ($log):" >&2
        tail -n 60 "$log" >&2
        fail "$what failed (log: $log)"
    fi
}

# The source: git archive stamps every member with the commit's time, in the commit's order.
git -c tar.umask=0022 archive --format=tar --prefix="$name/" "$commit" | gzip -9n >"$dist/$name.tar.gz"
tar -xzf "$dist/$name.tar.gz" -C "$work"
src=$work/$name

# The Debian packages, built from the unpacked source alone (no tests: they are the CI's).
step "cmake's configuration" "$work/configure.log" \
    cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF
step "the build" "$work/build.log" cmake --build "$work/build" -j"$(nproc)"
step "cpack" "$work/cpack.log" env -C "$work/build" cpack -B "$work/packages"
debs=("$work"/packages/*.deb)
[ -e "${debs[0]}" ] || fail "cpack made no Debian package"
cp "${debs[@]}" "$dist/"

# The Debian 13 packages: the same unpacked source built in the Debian 13 root against its Qt
# 6.8 and named for that release (scripts/debian13.sh makes the root unless it is cached). The
# root sees the project's folder, and with it the work folder, at /vantrel.
step "the Debian 13 root" "$work/debian13-root.log" "$root/scripts/debian13.sh" root
# shellcheck disable=SC2016 # expanded in the root
step "the Debian 13 build" "$work/debian13.log" "$root/scripts/debian13.sh" run \
    env SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" TZ=UTC LC_ALL=C.UTF-8 bash -c 'umask 022 && work=$PWD/$1 &&
        cmake -S "$work/$2" -B "$work/debian13" -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF \
            -DVANTREL_QT=6 -DVANTREL_DEBIAN_RELEASE=13 &&
        cmake --build "$work/debian13" -j"$(nproc)" && cd "$work/debian13" && cpack -B "$work/packages-debian13"' \
    release "${work#"$root"/}" "$name"
debs=("$work"/packages-debian13/*.deb)
[ -e "${debs[0]}" ] || fail "cpack made no Debian 13 package"
cp "${debs[@]}" "$dist/"

# The Windows programs and their installers, against the cached Qts only (never built here).
# What it prints names the builds; the rest goes to the step's log.
windows_builds() { "$src/scripts/windows.sh" cached >"$work/windows.builds"; }
step "the Windows build" "$work/windows.log" windows_builds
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

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS ! -name "$release_mark" -printf '%P\n' | sort | xargs sha256sum >SHA256SUMS)
echo "release: $name in $((SECONDS - start)) s, from commit $(git rev-parse --short "$commit"), into $dist:"
for file in "$dist"/*; do echo "  $(basename "$file")  $(stat -c %s "$file") bytes"; done
