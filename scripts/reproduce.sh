#!/usr/bin/env bash
# Checks that a release can be made again to the same bytes: clones the last commit twice, into
# directories of different names and depths, runs scripts/release.sh in one and then (later) in
# the other, and compares every file of dist/ and each Vantrel.scr. A file that differs fails
# the check, with diffoscope's report beside it, except for the one thing wixl makes anew for
# every installer (README: Reproducible builds): there every table, every stream and the
# summary information but its package code, product code and two times must be the same.
#   scripts/reproduce.sh [WORK_DIR]     (a new temporary directory without)
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
install_packages run test release
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/vantrel-reproduce.XXXXXX")}
mkdir -p "$work"
work=$(cd "$work" && pwd)
first=$work/a/vantrel
second=$work/elsewhere/deeper/copy-of-vantrel
rm -rf "$work/a" "$work/elsewhere"
for clone in "$first" "$second"; do
    git clone -q --no-hardlinks "$root" "$clone"
    git -C "$clone" checkout -q "$(git -C "$root" rev-parse HEAD)"
    start=$SECONDS
    "$clone/scripts/release.sh" >"$clone.log" 2>&1 || { tail -n 30 "$clone.log" >&2; exit 1; }
    echo "reproduce: release.sh in $clone took $((SECONDS - start)) s"
done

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
for file in "$first"/dist/*; do
    compare "$(basename "$file")" "$file" "$second/dist/$(basename "$file")"
done
for program in "$first"/build-release/vantrel-*/build-win-*/app/Vantrel.scr; do
    [ -e "$program" ] || continue
    arch=$(basename "$(dirname "$(dirname "$program")")")
    compare "$arch-Vantrel.scr" "$program" "$second/build-release/${program#"$first"/build-release/}"
done
exit $status
