#!/usr/bin/env bash
# The Debian package end to end: build it with CPack, check what it holds,
# unpack it into an empty folder (no root, no dpkg database) and run the
# unpacked binary headless to the main menu. A second run with two files
# taken out of the unpacked resources must report exactly those files
# missing, under the unpacked path: the binary reads its own tree, not the
# build folder that made it.
#   deb-package-test.sh BUILD_DIR ASSETGEN VERSION
set -euo pipefail
build="$1"
assetgen="$2"
version="$3"
. "$(dirname "$0")/common.sh"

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
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
depends="$(field Depends)"
for lib in libsdl2 libsdl2-mixer libpng libjpeg libfreetype libegl1 libgles2 libgl1-mesa-dri; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
icons=()
for size in 16 22 24 32 48 64 128 256 512; do icons+=("/usr/share/icons/hicolor/${size}x${size}/apps/wimbrel.png"); done
places=(/usr/games/wimbrel /usr/share/applications/wimbrel.desktop /usr/share/metainfo/org.wimbrel.Wimbrel.metainfo.xml
    /usr/share/man/man6/wimbrel.6.gz /usr/share/doc/wimbrel/copyright /usr/share/doc/wimbrel/changelog.gz
    /usr/share/lintian/overrides/wimbrel "${icons[@]}")
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$work/contents"
for path in "${places[@]}" /usr/share/wimbrel/resources/bg.png; do
    grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
# Nothing of the build tree or the tests rides along.
printf '%s\n' "${places[@]}" >"$work/places"
if grep -v -x -F -f "$work/places" "$work/contents" | grep -v -e '^/usr/share/wimbrel/resources/' -e '/$' >"$work/extra"; then
    cat "$work/extra" >&2
    fail "files outside the package's places"
fi
# Every time stamp is the one the build chose (the last commit's, or
# SOURCE_DATE_EPOCH's), not the time it ran.
epoch="$(sed -n 's/^set(ENV{SOURCE_DATE_EPOCH} \([0-9]*\))$/\1/p' "$build/CPackEpoch.cmake")"
[ -n "$epoch" ] || fail "no SOURCE_DATE_EPOCH in $build/CPackEpoch.cmake"
dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc >"$work/listing"
stamp="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
if grep -v -F " $stamp " "$work/listing" >"$work/stamps"; then
    head -3 "$work/stamps" >&2
    fail "files not dated $stamp"
fi

# --- Debian's and the software centres' checks ----------------------------------------
command -v lintian >/dev/null || fail "no lintian (scripts/install-deps installs it)"
# Errors and warnings fail; info tags must each be overridden, with a reason
# (lintian prints the override's comment as an N: line).
lintian --allow-root --info --show-overrides "$deb" >"$work/lintian" 2>&1 || true
if grep -E '^[EWI]: ' "$work/lintian" >&2; then fail "lintian"; fi
overrides="$(dirname "$0")/../../platform/linux/lintian-overrides"
awk '/^#/ { why = 1; next } /^$/ { why = 0; next } !why { print; bad = 1 } END { exit bad }' "$overrides" >&2 ||
    fail "a lintian override without a comment above it"
grep -q 'mismatched-override\|unused-override' "$work/lintian" && fail "stale lintian overrides"
command -v appstreamcli >/dev/null || fail "no appstreamcli (scripts/install-deps installs it)"

# --- unpacked -------------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
exe="$root/usr/games/wimbrel"
res="$root/usr/share/wimbrel/resources"
[ -x "$exe" ] || fail "wimbrel is not executable"
# The notices: our licence, then the tools and the font the resources were
# made with, in DEP-5 form (every Files paragraph with a Copyright and a
# License, every licence it names given in full).
copyright="$root/usr/share/doc/wimbrel/copyright"
for notice in "Permission is hereby granted, free of charge" "Carnegie Mellon University" "Frank Wen" "Bitstream"; do
    grep -q "$notice" "$copyright" || fail "the copyright file lacks \"$notice\""
done
/usr/bin/python3 - "$copyright" <<'PY' || fail "the copyright file is not DEP-5"
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
paras = [p for p in re.split(r"\n\s*\n", text) if p.strip()]
def fields(p):
    out, key = {}, None
    for line in p.strip("\n").split("\n"):
        if line[:1] in (" ", "\t"):
            assert key, "a continuation line before any field: " + line
            out[key] += "\n" + line
        else:
            key, _, value = line.partition(":")
            assert _ and re.fullmatch(r"[A-Za-z-]+", key), "not a field: " + line
            out[key] = value.strip()
    return out
paras = [fields(p) for p in paras]
assert paras[0].get("Format", "").startswith("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"), "no Format"
named, given = set(), set()
for p in paras[1:]:
    if "Files" in p:
        assert "Copyright" in p and "License" in p, "a Files paragraph without Copyright or License"
        first = p["License"].split("\n")[0]
        named |= {n.strip() for n in first.split(" and ")}
        if "\n" in p["License"]:
            given.add(first)
    else:
        assert set(p) <= {"License", "Comment"}, "a stray paragraph: %s" % sorted(p)
        given.add(p["License"].split("\n")[0])
assert paras[1]["Files"] == "*" and paras[1]["License"].startswith("Expat"), "the first Files paragraph is not ours"
assert named <= given, "licences named but not given: %s" % sorted(named - given)
PY
appstreamcli validate --no-net "$root/usr/share/metainfo/org.wimbrel.Wimbrel.metainfo.xml" >"$work/appstream" 2>&1 || {
    cat "$work/appstream" >&2
    fail "appstreamcli validate"
}
grep -q '<content_rating type="oars-1.1"' "$root/usr/share/metainfo/org.wimbrel.Wimbrel.metainfo.xml" ||
    fail "the metainfo has no OARS rating"
# Built with Debian's hardening: full RELRO (BIND_NOW), the stack protector
# and _FORTIFY_SOURCE's checked functions.
readelf -d "$root/usr/games/wimbrel" | grep -q 'BIND_NOW' || fail "the binary is not linked with -z now"
nm -D "$root/usr/games/wimbrel" >"$work/symbols"
grep -q ' __stack_chk_fail' "$work/symbols" || fail "the binary has no stack protector"
grep -q ' __[a-z]*_chk' <(grep -v __stack_chk_fail "$work/symbols") || fail "the binary has no fortified calls"
# The command, its version and its manual page agree on the options.
[ "$("$root/usr/games/wimbrel" --version)" = "wimbrel $version" ] || fail "wimbrel --version"
zcat "$root/usr/share/man/man6/wimbrel.6.gz" | sed 's/\\-/-/g' >"$work/man"
for option in $("$root/usr/games/wimbrel" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -qF -- "$option" "$work/man" || fail "the manual page lacks $option"
done
zcat "$root/usr/share/doc/wimbrel/changelog.gz" | head -1 | grep -q "^wimbrel ($version) " ||
    fail "the changelog does not start at $version"
# Every file the game names, and nothing else.
"$assetgen" --list | sort >"$work/manifest"
(cd "$res" && find . -type f | sed 's|^\./||' | sort) >"$work/resources"
diff -u "$work/manifest" "$work/resources" >&2 || fail "resources differ from the manifest"
cmp -s "$build/resources/bg.png" "$res/bg.png" || fail "bg.png differs from the build's"

# The icons: PNGs of their folder's size (width and height are the IHDR's first words).
for size in 16 22 24 32 48 64 128 256 512; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/wimbrel.png"
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the $size icon is not a PNG"
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "$size $size" ] ||
        fail "the $size icon is not $size x $size"
done

# The menu entry starts the installed binary and names the icon.
desktop="$root/usr/share/applications/wimbrel.desktop"
for line in '[Desktop Entry]' Type=Application Name=Wimbrel Exec=wimbrel Icon=wimbrel Terminal=false; do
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
first_run "unpacked binary"
grep -q '"file": *"btn_piano.png"' "$work/first.json" || fail "the menu has no piano button"
skip_without_gl_or_errors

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
