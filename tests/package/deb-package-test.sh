#!/usr/bin/env bash
# The Debian package end to end: build it with CPack, check what it holds,
# unpack it into an empty folder (no root, no dpkg database) and run the
# unpacked binary headless to the main menu. A second run with two files
# taken out of the unpacked resources must report exactly those files
# missing, under the unpacked path: the binary reads its own tree, not the
# build folder that made it.
#   deb-package-test.sh BUILD_DIR ASSETGEN
set -euo pipefail
build="$1"
assetgen="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# --- build -------------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log" >&2
    fail "cpack"
}
debs=("$work"/out/wimbrel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one wimbrel_*.deb, got: ${debs[*]}"
deb="${debs[0]}"

# --- what it says and holds ----------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = wimbrel ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
depends="$(field Depends)"
for lib in libsdl2 libsdl2-mixer libpng libjpeg libfreetype libegl1 libgles2 libgl1-mesa-dri; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$work/contents"
for path in /usr/games/wimbrel /usr/share/applications/wimbrel.desktop /usr/share/doc/wimbrel/copyright \
    /usr/share/icons/hicolor/256x256/apps/wimbrel.png /usr/share/wimbrel/resources/bg.png; do
    grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
# Nothing of the build tree or the tests rides along.
if grep -v -e '^/usr/games/wimbrel$' -e '^/usr/share/wimbrel/resources/' -e '^/usr/share/applications/wimbrel.desktop$' \
    -e '^/usr/share/icons/hicolor/256x256/apps/wimbrel.png$' -e '^/usr/share/doc/wimbrel/copyright$' \
    -e '/$' "$work/contents" >"$work/extra"; then
    cat "$work/extra" >&2
    fail "files outside the five places"
fi

# --- unpacked -------------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
exe="$root/usr/games/wimbrel"
res="$root/usr/share/wimbrel/resources"
[ -x "$exe" ] || fail "wimbrel is not executable"
# The notices of the tools the resources were made with.
for notice in "Carnegie Mellon University" "Frank Wen" "Bitstream"; do
    grep -q "$notice" "$root/usr/share/doc/wimbrel/copyright" || fail "the copyright file lacks \"$notice\""
done
# Every file the game names, and nothing else.
"$assetgen" --list | sort >"$work/manifest"
(cd "$res" && find . -type f | sed 's|^\./||' | sort) >"$work/resources"
diff -u "$work/manifest" "$work/resources" >&2 || fail "resources differ from the manifest"
cmp -s "$build/resources/bg.png" "$res/bg.png" || fail "bg.png differs from the build's"

# The icon: a PNG of 256 x 256 (width and height are the IHDR's first words).
icon="$root/usr/share/icons/hicolor/256x256/apps/wimbrel.png"
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 1 0 0 0 1 0" ] || fail "the icon is not 256 x 256"

# The menu entry starts the installed binary and names the icon.
desktop="$root/usr/share/applications/wimbrel.desktop"
for line in '[Desktop Entry]' Type=Application Name=Wimbrel Exec=/usr/games/wimbrel Icon=wimbrel Terminal=false; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
grep -q '^Categories=.*Game;' "$desktop" || fail "the desktop entry is not in the games menu"
# Hints count too: a second main category would list the game twice.
command -v desktop-file-validate >/dev/null || fail "no desktop-file-validate (scripts/install-deps installs it)"
[ -z "$(desktop-file-validate "$desktop" 2>&1)" ] || {
    desktop-file-validate "$desktop" >&2
    fail "desktop-file-validate"
}

# --- run -----------------------------------------------------------------------
# No --resources: the binary must find the unpacked folder by itself.
run() {
    local name="$1"
    printf 'frame 256 192\nwait 0.5\ndump %s.json\n' "$name" >"$work/$name.script"
    (cd "$work" && XDG_DATA_HOME="$work/data-$name" "$exe" --headless --script "$name.script" \
        --journal "$name.jsonl" --settings "$work/$name-settings.txt" >"$work/$name.out" 2>&1)
}
run first || {
    cat "$work/first.out" >&2
    fail "the unpacked binary failed"
}
grep -q '"ev": *"scene", *"name": *"MainScreen"' "$work/first.jsonl" || fail "no main menu"
grep -q '"file": *"btn_piano.png"' "$work/first.json" || fail "the menu has no piano button"
# No GL context at all (a machine without EGL): nothing can be drawn, so the
# run is skipped (exit 77), except on CI, where such a machine must not pass.
if grep -q 'cannot start OpenGL ES 2' "$work/first.jsonl" && [ "${CI:-}" != true ]; then
    echo "SKIP: no GL context on this machine" >&2
    exit 77
fi
if grep '"level": *"error"' "$work/first.jsonl" >&2; then fail "error lines on a complete install"; fi

rm "$res/title_1.png" "$res/bg.mp3"
run second || fail "the second run failed"
grep '"level": *"error"' "$work/second.jsonl" | sed 's/.*"text":"//; s/"}$//' >"$work/errors"
[ "$(wc -l <"$work/errors")" -eq 2 ] || {
    cat "$work/errors" >&2
    fail "expected two missing files"
}
grep -qF "$res/title_1.png" "$work/errors" || fail "title_1.png not missing under $res"
grep -qF "$res/bg.mp3" "$work/errors" || fail "bg.mp3 not missing under $res"
echo "ok: $(basename "$deb"), $(($(stat -c %s "$deb") / 1024)) KiB, $(wc -l <"$work/resources") resources"
