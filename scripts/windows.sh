#!/usr/bin/env bash
# Cross-builds the saver for Windows with mingw-w64.
#   scripts/windows.sh qt [x86_64|i686]     fetch Qt's source through apt and build a static Qt into the cache
#   scripts/windows.sh build [x86_64|i686]  that Qt if missing, then Vantrel.scr into build-win-<arch>/app/
#                                           (without an architecture: both)
#   scripts/windows.sh msi [x86_64|i686]    the same, and print the installers Vantrel-<version>-<x64|x86>.msi
#   scripts/windows.sh test                 both Qts if missing, then scripts/test.sh for the Windows programs
#   scripts/windows.sh cached               with cached Qts only: build what they allow, print the test variables
#   scripts/windows.sh cached-qt ARCH       the cached Qt's prefix for that architecture, or nothing
#   scripts/windows.sh sources              add deb-src entries for the configured archives (no apt-get update)
# Qt lands in ${VANTREL_QT_CACHE:-${XDG_CACHE_HOME:-~/.cache}/vantrel}/qt-<triple>, stamped with its
# recipe (the Debian source version, the configure line, what is made) and rebuilt whenever that
# changes.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
cache=${VANTREL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrel}

triple_of() {
    case "$1" in
        x86_64) echo x86_64-w64-mingw32 ;;
        i686) echo i686-w64-mingw32 ;;
        *) echo "unknown architecture: $1 (x86_64 or i686)" >&2; exit 2 ;;
    esac
}

# apt-get source needs deb-src entries. When there are none, add one for every configured deb
# entry, with the same archives, suites, components and keyring, so the machine's own mirror or
# proxy serves the sources as well. True when it added them (the package lists then need an
# update).
add_deb_src() {
    local lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list) stanzas=(/etc/apt/sources.list.d/*.sources)
    if grep -qs '^\(Types:.*deb-src\|deb-src \)' "${lists[@]}" "${stanzas[@]}"; then return 1; fi
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         $0 ~ /(^|\n)Types:([^\n]* )?deb( |\n|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
        /dev/null "${stanzas[@]}" 2>/dev/null | $sudo tee /etc/apt/sources.list.d/vantrel-deb-src.sources >/dev/null
    sed -n 's/^deb\([[:space:]]\)/deb-src\1/p' /dev/null "${lists[@]}" 2>/dev/null \
        | $sudo tee /etc/apt/sources.list.d/vantrel-deb-src.list >/dev/null
}

ensure_deb_src() {
    if add_deb_src; then apt_get update >&2; fi
}

qt_source_version() {
    apt-cache showsrc qtbase-opensource-src 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

# The static Qt's configure line: only what Vantrel.scr links (Core, Gui, Widgets with desktop
# OpenGL, the Windows platform plugin, the default style) and the PNG reader its textures need.
# Debian's source lacks the tablet header, hence no tablet events (and no Direct2D plugin).
qt_configure_options() {
    echo -opensource -confirm-license -xplatform win32-g++ -device-option "CROSS_COMPILE=$1-" \
        -static -static-runtime -release -opengl desktop -nomake examples -nomake tests \
        -no-dbus -no-icu -no-direct2d -no-fontconfig -no-gif -no-ico -no-libjpeg \
        -qt-zlib -qt-libpng -qt-pcre -qt-freetype -qt-harfbuzz \
        -no-feature-sql -no-feature-network -no-feature-testlib -no-feature-concurrent \
        -no-feature-xml -no-feature-printer -no-feature-pdf -no-feature-textodfwriter \
        -no-feature-vulkan -no-feature-sessionmanager -no-feature-imageformatplugin \
        -no-feature-tuiotouch -no-feature-tabletevent
}

# What of qtbase is made and installed: the libraries the program links, the host tools that
# build it (moc, rcc, uic, qmake, whose presence Qt's CMake files check) and the plugins (the
# Windows platform and the default style). QtOpenGL and OpenGLExtensions are never made.
qt_modules="sub-corelib sub-gui sub-widgets sub-platformsupport sub-platformheaders sub-winmain sub-moc sub-rcc sub-uic"

# What the cache must match exactly to be used: the Debian source version, the configure line
# and what is made.
qt_recipe() {
    printf 'qtbase-opensource-src %s\nconfigure %s\nmake %s\n' "$(qt_source_version)" \
        "$(qt_configure_options "$1")" "$qt_modules"
}

qt_prefix() { echo "$cache/qt-$1"; }

make_qt() {
    make sub-src-qmake_all &&
        make -C src -j"$(nproc)" $qt_modules && make -C src/plugins -j"$(nproc)" &&
        make -C src ${qt_modules// /-install_subtargets }-install_subtargets && make -C src/plugins install &&
        make install_syncqt install_mkspecs sub-qmake-qmake-aux-pro-install_subtargets
}

# Prints the Qt prefix for an architecture, building Qt first when the cache lacks it or was
# built from another recipe. Fails with its own message when the build fails.
build_qt() {
    local triple version prefix src build recipe log
    triple=$(triple_of "$1")
    ensure_deb_src
    version=$(qt_source_version)
    [ -n "$version" ] || { echo "no source package qtbase-opensource-src" >&2; return 1; }
    prefix=$(qt_prefix "$triple")
    recipe=$(qt_recipe "$triple")
    if [ -f "$prefix/.recipe" ] && [ "$(cat "$prefix/.recipe")" = "$recipe" ]; then echo "$prefix"; return; fi
    src=$cache/src/qtbase-$version
    if [ ! -f "$src/.complete" ]; then
        rm -rf "$cache/src" && mkdir -p "$cache/src"
        (cd "$cache/src" && apt-get source -qq "qtbase-opensource-src=$version" >&2) &&
            mv "$cache/src"/qtbase-opensource-src-*/ "$src" && touch "$src/.complete" ||
            { echo "cannot fetch the source of qtbase-opensource-src $version" >&2; return 1; }
    fi
    build=$cache/build-$triple
    log=$cache/build-$triple.log
    rm -rf "$build" "$prefix" && mkdir -p "$build"
    echo "building Qt $version for $triple (log: $log)" >&2
    local start=$SECONDS
    # shellcheck disable=SC2046 # the options are words
    if ! (cd "$build" && "$src/configure" -prefix "$prefix" $(qt_configure_options "$triple") &&
          make_qt) >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "the Qt build for $triple failed; the whole log is in $log" >&2
        return 1
    fi
    echo "Qt $version for $triple built in $((SECONDS - start)) s" >&2
    echo "$recipe" >"$prefix/.recipe"
    rm -rf "$build"
    echo "$prefix"
}

# The cached Qt for an architecture if its recipe is today's; nothing otherwise.
cached_qt() {
    local prefix
    prefix=$(qt_prefix "$(triple_of "$1")")
    [ -f "$prefix/.recipe" ] || return 0
    ensure_deb_src
    if [ "$(cat "$prefix/.recipe")" = "$(qt_recipe "$(triple_of "$1")")" ]; then
        echo "$prefix"
    fi
}

# Builds Vantrel.scr and its installer for an architecture against the Qt prefix given; prints
# the build directory.
build_program() {
    local arch=$1 qt=$2 build=$root/build-win-$1 start=$SECONDS
    # Called in a command substitution, where a failing command does not end the script: each
    # step's failure ends the function, so a broken build is never reported as built.
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-$arch.cmake" -DCMAKE_PREFIX_PATH="$qt" >&2 || return 1
    cmake --build "$build" -j"$(nproc)" >&2 || return 1
    cmake --build "$build" --target msi >&2 || return 1
    echo "Vantrel.scr for $arch built in $((SECONDS - start)) s, $(stat -c %s "$build/app/Vantrel.scr") bytes;" \
         "$(basename "$build"/app/Vantrel-*.msi) $(stat -c %s "$build"/app/Vantrel-*.msi) bytes" >&2
    echo "$build"
}

# The variables that name the Windows builds to the tests: the 64-bit one runs under wine.
test_variable() {
    case "$1" in
        x86_64) echo VANTREL_WINDOWS_BUILD ;;
        i686) echo VANTREL_WINDOWS32_BUILD ;;
    esac
}

case "${1:-}" in
    sources)
        # For a machine being set up (.ci/run): the deb-src entries, before its one apt-get update.
        add_deb_src || true
        ;;
    qt)
        install_packages run test
        build_qt "${2:-x86_64}"
        ;;
    build|msi)
        install_packages run test
        for arch in ${2:-x86_64 i686}; do
            qt=$(build_qt "$arch") || exit 1
            build=$(build_program "$arch" "$qt") || exit 1
            if [ "$1" = msi ]; then ls "$build"/app/Vantrel-*.msi; else echo "$build/app/Vantrel.scr"; fi
        done
        ;;
    cached)
        # For the test script: never builds Qt, says plainly what is left out.
        for arch in x86_64 i686; do
            qt=$(cached_qt "$arch")
            if [ -z "$qt" ]; then
                echo "Windows: no Qt for $(triple_of "$arch") in $cache built from today's recipe; Vantrel.scr" \
                     "($arch) and its installer are not built and not tested (scripts/windows.sh qt $arch builds that Qt)" >&2
                continue
            fi
            build=$(build_program "$arch" "$qt") || exit 1
            echo "$(test_variable "$arch")=$build"
        done
        ;;
    cached-qt)
        cached_qt "${2:?an architecture: x86_64 or i686}"
        ;;
    test)
        install_packages run test
        build_qt x86_64 >/dev/null || exit 1
        build_qt i686 >/dev/null || exit 1
        # The test script builds the programs against the cached Qts and names them to the tests.
        exec "$root/scripts/test.sh" -R 'tst_mainwine|tst_programfile|tst_msi'
        ;;
    *) sed -n '2,12s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac
