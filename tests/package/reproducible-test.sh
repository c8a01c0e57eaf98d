#!/usr/bin/env bash
# The Debian package is reproducible: built twice, from two copies of this
# checkout in folders of different names and depths, the two .deb files are
# the same bytes. Each copy carries the repository's history (shared, not
# copied), so both date their files by the last commit themselves.
#   reproducible-test.sh [JOBS]
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
jobs="${1:-2}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

git -C "$src" rev-parse HEAD >/dev/null 2>&1 || fail "$src is not a git checkout with a commit"
sha="$(git -C "$src" rev-parse HEAD)"
epoch="$(git -C "$src" log -1 --format=%ct)"
common="$(git -C "$src" rev-parse --path-format=absolute --git-common-dir)"

# A copy of the working tree (what is committed and what is not yet) with
# the history of HEAD behind it.
copy() {
    local dest="$1"
    git clone -q --shared --no-checkout "$common" "$dest"
    git -C "$dest" update-ref --no-deref HEAD "$sha"
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$dest" -xf -
}

# Only what the package holds: no tests, no benchmarks.
build() {
    local dest="$1"
    cmake -S "$dest" -B "$dest/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DWIMBREL_BENCH=OFF >"$dest.log" 2>&1 &&
        cmake --build "$dest/build" -j"$jobs" --target wimbrel app_icon package_docs >>"$dest.log" 2>&1 &&
        (cd "$dest/build" && cpack -G DEB -B "$dest/out") >>"$dest.log" 2>&1 || {
        tail -30 "$dest.log" >&2
        fail "building in $dest"
    }
    grep -qx "set(ENV{SOURCE_DATE_EPOCH} $epoch)" "$dest/build/CPackEpoch.cmake" ||
        fail "$dest does not date its files by the last commit ($epoch)"
}

one="$work/one/src"
two="$work/a-second-folder/further/down/src"
unset SOURCE_DATE_EPOCH
for dest in "$one" "$two"; do
    mkdir -p "$(dirname "$dest")"
    copy "$dest"
    build "$dest"
done

debs=("$one"/out/wimbrel_*.deb "$two"/out/wimbrel_*.deb)
[ ${#debs[@]} -eq 2 ] && [ -f "${debs[0]}" ] && [ -f "${debs[1]}" ] || fail "expected two packages: ${debs[*]}"
if ! cmp "${debs[0]}" "${debs[1]}"; then
    # Name what differs.
    for i in 0 1; do
        mkdir -p "$work/x$i"
        dpkg-deb -R "${debs[$i]}" "$work/x$i"
    done
    diff -r "$work/x0" "$work/x1" >&2 || true
    fail "the two packages differ"
fi
echo "ok: $(basename "${debs[0]}") is the same $(stat -c %s "${debs[0]}") bytes from $one and $two"
