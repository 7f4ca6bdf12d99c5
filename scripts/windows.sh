#!/usr/bin/env bash
# Cross-builds the saver for Windows with mingw-w64.
#   scripts/windows.sh qt [x86_64|i686]     fetch Qt's source through apt and build a static Qt into the cache
#   scripts/windows.sh build [x86_64|i686]  the same Qt if missing, then Vantrel.scr into build-win-<arch>/
#   scripts/windows.sh test                 both Qts if missing, then scripts/test.sh for the Windows programs
#   scripts/windows.sh cached               with cached Qts only: build what they allow, print the test variables
# Qt lands in ${VANTREL_QT_CACHE:-${XDG_CACHE_HOME:-~/.cache}/vantrel}/qt-<version>-<triple>, reused
# while the Debian source version stays the same; building it takes 40 to 75 minutes per architecture.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${VANTREL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrel}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

triple_of() {
    case "$1" in
        x86_64) echo x86_64-w64-mingw32 ;;
        i686) echo i686-w64-mingw32 ;;
        *) echo "unknown architecture: $1 (x86_64 or i686)" >&2; exit 2 ;;
    esac
}

# apt-get source needs a deb-src entry; add one for the same archive if none is there.
ensure_deb_src() {
    if ! grep -rqs '^\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        $sudo tee /etc/apt/sources.list.d/vantrel-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
        $sudo apt-get update
    fi
}

qt_source_version() {
    apt-cache showsrc qtbase-opensource-src 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

# Prints the Qt prefix for an architecture, building Qt first when the cache lacks it.
build_qt() {
    local triple version prefix src build
    triple=$(triple_of "$1")
    ensure_deb_src
    version=$(qt_source_version)
    [ -n "$version" ] || { echo "no source package qtbase-opensource-src" >&2; exit 1; }
    prefix=$cache/qt-$version-$triple
    if [ -f "$prefix/.complete" ]; then echo "$prefix"; return; fi
    src=$cache/src/qtbase-$version
    if [ ! -f "$src/.complete" ]; then
        rm -rf "$cache/src" && mkdir -p "$cache/src"
        (cd "$cache/src" && apt-get source -qq "qtbase-opensource-src=$version" >&2)
        mv "$cache/src"/qtbase-opensource-src-*/ "$src"
        touch "$src/.complete"
    fi
    build=$cache/build-$version-$triple
    rm -rf "$build" "$prefix" && mkdir -p "$build"
    local start=$SECONDS
    # The smallest static Qt the saver needs: Core, Gui, Widgets, desktop OpenGL, PNG.
    # Debian's source lacks the tablet header, hence no tablet events (and no Direct2D plugin).
    (cd "$build" && "$src/configure" -prefix "$prefix" -opensource -confirm-license \
        -xplatform win32-g++ -device-option CROSS_COMPILE="$triple-" \
        -static -static-runtime -release -opengl desktop \
        -nomake examples -nomake tests -no-dbus -no-icu \
        -no-feature-sql -no-feature-network -no-feature-testlib \
        -no-feature-tabletevent -no-direct2d \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz -no-fontconfig >&2)
    (cd "$build" && make -j"$(nproc)" >&2 && make install >&2)
    echo "Qt $version for $triple built in $((SECONDS - start)) s" >&2
    touch "$prefix/.complete"
    echo "$prefix"
}

# The newest complete Qt in the cache for an architecture, whatever its source version; nothing if none.
cached_qt() {
    local triple
    triple=$(triple_of "$1")
    for dir in "$cache"/qt-*-"$triple"; do
        if [ -f "$dir/.complete" ]; then echo "$dir"; fi
    done | sort -V | tail -1
}

# Builds Vantrel.scr for an architecture against the Qt prefix given; prints the program's path.
build_program() {
    local arch=$1 qt=$2 build=$root/build-win-$1 start=$SECONDS
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-$arch.cmake" -DCMAKE_PREFIX_PATH="$qt" >&2
    cmake --build "$build" -j"$(nproc)" >&2
    echo "Vantrel.scr for $arch built in $((SECONDS - start)) s, $(stat -c %s "$build/app/Vantrel.scr") bytes" >&2
    echo "$build/app/Vantrel.scr"
}

# The variables that name the Windows builds to the tests: the 64-bit one runs under wine.
test_variable() {
    case "$1" in
        x86_64) echo VANTREL_WINDOWS_BUILD ;;
        i686) echo VANTREL_WINDOWS32_BUILD ;;
    esac
}

case "${1:-}" in
    qt)
        "$root/scripts/deps.sh"
        build_qt "${2:-x86_64}"
        ;;
    build)
        "$root/scripts/deps.sh"
        arch=${2:-x86_64}
        build_program "$arch" "$(build_qt "$arch")"
        ;;
    cached)
        # For the test script: never builds Qt, says plainly what is left out.
        for arch in x86_64 i686; do
            qt=$(cached_qt "$arch")
            if [ -z "$qt" ]; then
                echo "Windows: no Qt for $(triple_of "$arch") in $cache; Vantrel.scr ($arch) is not built and" \
                     "its tests are skipped (scripts/windows.sh qt $arch builds that Qt: 40 to 75 minutes)" >&2
                continue
            fi
            scr=$(build_program "$arch" "$qt")
            echo "$(test_variable "$arch")=$(dirname "$(dirname "$scr")")"
        done
        ;;
    test)
        "$root/scripts/deps.sh"
        build_qt x86_64 >/dev/null
        build_qt i686 >/dev/null
        # The test script builds the programs against the cached Qts and names them to the tests.
        exec "$root/scripts/test.sh" -R 'tst_mainwine|tst_programfile'
        ;;
    *) sed -n '2,8s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac
