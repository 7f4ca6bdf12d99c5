#!/usr/bin/env bash
# A Debian 13 (trixie) root for building, packaging and testing against Qt 6.8 and Plasma 6.
#   scripts/debian13.sh root            make the root unless a whole one of the current recipe is
#                                       cached; print its path
#   scripts/debian13.sh run COMMAND...  run COMMAND in the root, as root, in the project's folder
#   scripts/debian13.sh build           build the project in the root against Qt 6.8 into
#                                       build-debian13-qt6/ (scripts/build.sh 6 there)
#   scripts/debian13.sh test [ARGS...]  that build, then its tests (ctest ARGS) on an Xvfb of the root
#   scripts/debian13.sh packages        the Debian 13 packages, checked as scripts/debian.sh checks
#                                       Debian 12's, from install to purge, in the root
# The root lands in ${VANTREL_ROOT_CACHE:-${XDG_CACHE_HOME:-~/.cache}/vantrel}/debian13, stamped
# with its recipe (the suite, the variant, the packages of the [debian13] section of
# scripts/packages.txt) and made again whenever that changes. debootstrap fetches from the
# Debian archive the machine's apt already uses; the host's own apt state is never touched. A
# root is made in a folder of its own and takes its place only once whole, so a half-made one
# (a killed download) is never used: the next run throws it away.
#
# Commands run in a mount namespace of their own (unshare), where /proc, /dev, /sys, the host's
# /tmp and the project are mounted into the root (/tmp whole: X servers started in the root and
# on the host see each other's sockets and lock files, so they never take the same display): whatever happens to them (failure,
# Ctrl-C, a killed test), the mounts end with the namespace, and the host never sees them.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
cache=${VANTREL_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrel}
suite=trixie
variant=minbase
target=$cache/debian13
# Where the project appears inside the root, and the build there.
inside=/vantrel
inside_build=$inside/build-debian13

recipe() {
    printf 'suite %s\nvariant %s\npackages %s\n' "$suite" "$variant" "$(packages debian13 | sort | tr '\n' ' ')"
}

# archive_of SUFFIX: the Debian archive that this machine's apt takes its own release from
# (SUFFIX empty), or its security updates (SUFFIX -security).
archive_of() {
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    # shellcheck disable=SC2016 # apt's own fields
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(ORIGIN) $(IDENTIFIER)' 2>/dev/null |
        awk -v release="$codename$1" '$2 == release && $3 == "Debian" && $4 == "Packages" { print $1; exit }'
}

# in_root DIR COMMAND...: COMMAND chrooted into DIR, in the project's folder, in a private mount
# namespace that holds the mounts it needs. The namespace, and with it every mount, ends with
# the command.
in_root() {
    local dir=$1
    shift
    # shellcheck disable=SC2016 # expanded by the inner shell
    $sudo unshare --mount --propagation private -- env -i \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 DISPLAY="${DISPLAY:-}" \
        DEBIAN_FRONTEND=noninteractive VANTREL_IN_ROOT=1 \
        bash -c '
            set -e
            dir=$1 project=$2 inside=$3
            shift 3
            mount -t proc proc "$dir/proc"
            mount --rbind /dev "$dir/dev"
            mount --rbind /sys "$dir/sys"
            mkdir -p "$dir$inside"
            mount --rbind /tmp "$dir/tmp"
            mount --bind "$project" "$dir$inside"
            exec chroot "$dir" bash -c "cd \"\$0\" && exec \"\$@\"" "$inside" "$@"
        ' in_root "$dir" "$root" "$inside" "$@"
}

# fill_root DIR MIRROR SECURITY: a minimal Debian 13 in DIR, with the recipe's packages.
fill_root() {
    local dir=$1 mirror=$2 security=$3
    $sudo debootstrap --variant="$variant" "$suite" "$dir" "$mirror"
    {
        printf 'deb %s %s main\ndeb %s %s-updates main\n' "$mirror" "$suite" "$mirror" "$suite"
        [ -z "$security" ] || printf 'deb %s %s-security main\n' "$security" "$suite"
    } | $sudo tee "$dir/etc/apt/sources.list" >/dev/null
    # No service of a package starts in the root.
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$dir/usr/sbin/policy-rc.d" >/dev/null
    $sudo chmod 755 "$dir/usr/sbin/policy-rc.d"
    in_root "$dir" apt-get update
    # shellcheck disable=SC2046 # one name a line
    in_root "$dir" apt-get install -y --no-install-recommends $(packages debian13)
    in_root "$dir" apt-get clean
}

# The root, made unless a whole one of this recipe is there.
make_root() {
    if [ -f "$target/.vantrel-recipe" ] && [ "$(cat "$target/.vantrel-recipe")" = "$(recipe)" ]; then
        return 0
    fi
    local mirror security log=$cache/debian13.log start=$SECONDS
    mirror=$(archive_of "")
    security=$(archive_of -security)
    [ -n "$mirror" ] || { echo "debian13: apt names no Debian archive for this machine's release" >&2; exit 1; }
    command -v debootstrap >/dev/null || apt_get install -y --no-install-recommends debootstrap
    mkdir -p "$cache"
    # What an earlier, unfinished or outdated try left. --one-file-system: never into a mount.
    $sudo rm -rf --one-file-system "$target.new" "$target.old"
    echo "debian13: making the root in $target (log: $log)" >&2
    if ! (set -e; fill_root "$target.new" "$mirror" "$security") >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "debian13: making the root failed (the log's end above; all of it in $log)" >&2
        exit 1
    fi
    recipe | $sudo tee "$target.new/.vantrel-recipe" >/dev/null
    [ ! -e "$target" ] || $sudo mv "$target" "$target.old"
    $sudo mv "$target.new" "$target"
    $sudo rm -rf --one-file-system "$target.old"
    echo "debian13: root made in $((SECONDS - start)) s, $($sudo du -sh --one-file-system "$target" | cut -f1)" >&2
}

# in_project_root COMMAND...: COMMAND in the root with the project's build there.
in_project_root() {
    in_root "$target" env VANTREL_BUILD_DIR="$inside_build" "$@"
}

case "${1:-}" in
    root)
        make_root
        echo "$target"
        ;;
    run)
        shift
        make_root
        in_root "$target" "$@"
        ;;
    build)
        make_root
        in_project_root scripts/build.sh 6
        ;;
    test)
        shift
        make_root
        in_project_root scripts/build.sh 6
        # shellcheck disable=SC2016 # expanded in the root
        in_project_root bash -c '. scripts/lib.sh && start_display 1920x1080 &&
            export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 &&
            cd "$VANTREL_BUILD_DIR-qt6" && ctest --output-on-failure --no-tests=error "$@"' ctest "$@"
        ;;
    packages)
        make_root
        in_project_root scripts/debian.sh 6
        ;;
    *)
        sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2
        exit 2
        ;;
esac
