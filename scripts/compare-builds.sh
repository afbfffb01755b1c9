#!/usr/bin/env bash
# Times two revisions' pixel paths against each other in one process, row by
# row in turn, and checks that they render the same bits (see
# bench/compare/CompareBuilds.cpp). A revision is anything git names, or "."
# for the working tree.
#
#   scripts/compare-builds.sh REV_A REV_B [CASE DEPTH ROUNDS]...
#   scripts/compare-builds.sh HEAD~3 . heavy 8 3 default 8 3
set -euo pipefail

if [ $# -lt 2 ] || [ $(( ($# - 2) % 3 )) -ne 0 ]; then
    echo "usage: $0 REV_A REV_B [CASE DEPTH ROUNDS]..." >&2
    exit 2
fi
root=$(git rev-parse --show-toplevel)
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The project's flags for a release build; the library exports only the
# compare entry points, so the two cores cannot bind to each other's symbols.
build_core() {
    local rev=$1 name=$2 source
    if [ "$rev" = "." ]; then
        source=$root
    else
        source=$work/$name
        mkdir -p "$source"
        git archive "$rev" core | tar -x -C "$source"
    fi
    "${CXX:-g++}" -std=c++20 -O3 -DNDEBUG -Wall -Wextra -ffp-contract=off -fPIC -shared -fvisibility=hidden \
        -I "$source" "$source"/core/*.cpp bench/compare/CoreEntry.cpp -o "$work/$name.so"
}

cmake --preset bench >/dev/null
cmake --build --preset bench --target compare_builds >/dev/null
describe() { if [ "$1" = "." ]; then echo "the working tree"; else git log -1 --format='%h %s' "$1"; fi; }
echo "A: $(describe "$1")"
echo "B: $(describe "$2")"
build_core "$1" a
build_core "$2" b
shift 2
[ $# -gt 0 ] || set -- default 8 3 heavy 8 3
status=0
while [ $# -gt 0 ]; do
    build/bench/bench/compare_builds "$1" "$2" "$3" "$work/a.so" "$work/b.so" || status=1
    shift 3
done
exit $status
