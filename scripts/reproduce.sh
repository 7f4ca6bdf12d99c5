#!/usr/bin/env bash
# Checks that a release can be made again to the same bytes: clones the last commit twice, into
# directories of different names and depths, runs scripts/release.sh in one and then (later) in
# the other, and compares every file of dist/ and each Vantrel.scr, both ways: a file that only
# one of them made fails the check, and so does a file that differs, with diffoscope's report
# beside it, except for the one thing wixl makes anew for every installer (README: Reproducible
# builds): there every table, every stream and the summary information but its package code,
# product code and two times must be the same. With --compare it compares two clones in which
# release.sh already ran, and builds nothing (diffoscope explains a difference when installed).
#   scripts/reproduce.sh [WORK_DIR]                  (a new temporary directory without)
#   scripts/reproduce.sh --compare CLONE OTHER-CLONE
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
if [ "${1:-}" = --compare ]; then
    [ $# -eq 3 ] || { sed -n '2,12s/^# \{0,1\}//p' "$0" >&2; exit 2; }
    first=$(cd "$2" && pwd)
    second=$(cd "$3" && pwd)
    work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-reproduce.XXXXXX")
else
    install_packages reproduce
    work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/vantrel-reproduce.XXXXXX")}
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
    # It empties only a folder that is empty or that an earlier check marked as its own.
    if [ -n "$(ls -A "$work")" ] && [ ! -f "$work/$release_mark" ]; then
        echo "reproduce: refusing $work: it holds files and no $release_mark, so reproduce.sh did not make it" >&2
        exit 2
    fi
    touch "$work/$release_mark"
    first=$work/a/vantrel
    second=$work/elsewhere/deeper/copy-of-vantrel
    rm -rf "$work/a" "$work/elsewhere"
    for clone in "$first" "$second"; do
        git clone -q --no-hardlinks "$root" "$clone"
        git -C "$clone" checkout -q "$(git -C "$root" rev-parse HEAD)"
        start=$SECONDS
        # Each clone's release in its own dist/, whatever the caller's VANTREL_DIST_DIR says.
        env -u VANTREL_DIST_DIR "$clone/scripts/release.sh" >"$clone.log" 2>&1 || { tail -n 30 "$clone.log" >&2; exit 1; }
        echo "reproduce: release.sh in $clone took $((SECONDS - start)) s"
    done
fi

# The database of an installer as text, without what wixl draws at random or from the clock, and
# checksums of what it holds: msiinfo export writes a table's binary cells (the icon) into a
# folder named after the table, msiextract the cabinet's files. Both write into DIR.
msi_text() { # INSTALLER DIR
    (
        cd "$2"
        msiinfo suminfo "$1" | grep -av '^\(Revision number (UUID)\|Created\|Last saved\):'
        # _SummaryInformation is the summary above as a table, with those three fields in binary.
        for table in $(msiinfo tables "$1" | grep -vx '_SummaryInformation' | sort); do
            echo "== $table"
            msiinfo export "$1" "$table" | grep -av '^ProductCode	'
        done
        echo "== streams"
        msiinfo streams "$1" | sort
        msiextract -C files "$1" >/dev/null
        find . -type f -exec sha256sum {} + | sort -k2
    )
}

status=0
compare() { # NAME FIRST SECOND
    if cmp -s "$2" "$3"; then
        echo "reproduce: same: $1 ($(stat -c %s "$2") bytes)"
        return
    fi
    case $1 in
        SHA256SUMS)
            # An installer's checksum follows its package code; the installers are compared apart.
            if [ "$(grep -v '\.msi$' "$2")" = "$(grep -v '\.msi$' "$3")" ]; then
                echo "reproduce: same but for the installers' lines: $1"
                return
            fi
            ;;
        *.msi)
            local a b
            a=$(mktemp -d "$work/msi.XXXXXX") b=$(mktemp -d "$work/msi.XXXXXX")
            if [ "$(msi_text "$2" "$a")" = "$(msi_text "$3" "$b")" ]; then
                echo "reproduce: same but for wixl's package code, product code and times: $1" \
                     "($(cmp -l "$2" "$3" | wc -l) of $(stat -c %s "$2") bytes differ)"
                return
            fi
            ;;
    esac
    status=1
    echo "reproduce: DIFFERENT: $1 (report: $work/$1.diffoscope.txt)"
    diffoscope --text "$work/$1.diffoscope.txt" "$2" "$3" >/dev/null 2>&1 || true
}
# Both ways: NAME is a path below both clones; a file only one of them holds fails the check.
compare_both() { # NAME
    if [ ! -e "$first/$1" ]; then
        status=1
        echo "reproduce: ONLY IN $second: $1"
    elif [ ! -e "$second/$1" ]; then
        status=1
        echo "reproduce: ONLY IN $first: $1"
    else
        case $1 in
            dist/*) compare "${1#dist/}" "$first/$1" "$second/$1" ;;
            *) compare "$(basename "$(dirname "$(dirname "$1")")")-Vantrel.scr" "$first/$1" "$second/$1" ;;
        esac
    fi
}
# What a clone's release made, as paths below it: the files of dist/ and each Vantrel.scr.
made() { # CLONE
    (
        cd "$1"
        find dist -maxdepth 1 -type f ! -name "$release_mark" 2>/dev/null || true
        find build-release -path 'build-release/vantrel-*/build-win-*/app/Vantrel.scr' 2>/dev/null || true
    )
}
while IFS= read -r name; do
    compare_both "$name"
done < <({ made "$first"; made "$second"; } | sort -u)
exit $status
