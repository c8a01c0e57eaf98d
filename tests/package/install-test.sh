#!/usr/bin/env bash
# `cmake --install` on the build into a fresh prefix (with a space in its
# path): every file in its GNUInstallDirs place, and the installed game runs
# from there on its own, reading the installed resources and not the build's.
#   install-test.sh BUILD_DIR GAMEDIR DATADIR MANDIR
set -euo pipefail
build="$1"
gamedir="$2"
datadir="$3"
mandir="$4"
. "$(dirname "$0")/common.sh"

prefix="$work/a prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    fail "cmake --install"
}
exe="$prefix/$gamedir/wimbrel"
res="$prefix/$datadir/wimbrel/resources"
for path in "$exe" "$res/bg.png" "$prefix/$datadir/applications/wimbrel.desktop" \
    "$prefix/$datadir/metainfo/org.wimbrel.Wimbrel.metainfo.xml" "$prefix/$mandir/man6/wimbrel.6.gz" \
    "$prefix/$datadir/doc/wimbrel/copyright" "$prefix/$datadir/doc/wimbrel/changelog.gz" \
    "$prefix/$datadir/icons/hicolor/16x16/apps/wimbrel.png" "$prefix/$datadir/icons/hicolor/512x512/apps/wimbrel.png"; do
    [ -f "$path" ] || fail "not installed: ${path#"$prefix"/}"
done
[ -x "$exe" ] || fail "the installed game is not executable"
cmp -s "$build/resources/bg.png" "$res/bg.png" || fail "the installed bg.png differs from the build's"
# The build folder's path is nowhere in the installed binary.
if grep -qaF "$(cd "$build" && pwd)" "$exe"; then fail "the build folder's path is in the installed binary"; fi

first_run "installed game"
skip_without_gl_or_errors
# One file taken out of the installed tree is missed there.
rm "$res/title_1.png"
run second || fail "the second run failed"
grep '"level": *"error"' "$work/second.jsonl" >"$work/errors" || true
[ "$(wc -l <"$work/errors")" -eq 1 ] && grep -qF "$res/title_1.png" "$work/errors" || {
    cat "$work/errors" >&2
    fail "expected title_1.png missing under the prefix"
}
echo "ok: installed under $prefix and ran"
