#!/bin/sh
# The window build with no display: SDL would fall back to a driver that
# shows nothing and the game would run unseen for ever. It must refuse and
# say what to do, unless that driver is asked for by name.
#   no-display-window.sh WIMBREL_BINARY SCRATCH_DIR
set -u
exe="$1"
dir="$2"
mkdir -p "$dir"
out="$dir/no-display-window.log"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 60 "$exe" --settings "$dir/settings.txt" >"$out" 2>&1
rc=$?
cat "$out"
[ "$rc" = 1 ] || { echo "FAIL: exit $rc, not 1 (124: it ran on unseen)"; exit 1; }
grep -q 'no display to show it on' "$out" || { echo "FAIL: no word of the missing display"; exit 1; }
grep -q 'try --headless' "$out" || { echo "FAIL: no hint at --headless"; exit 1; }

# Asked for by name, the invisible driver runs (until stopped).
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  timeout 5 "$exe" --settings "$dir/settings.txt" >"$out" 2>&1
rc=$?
# No GL context at all (a machine without EGL): skipped (77), except on CI.
if [ "$rc" = 1 ] && grep -q 'EGL' "$out" && [ "${CI:-}" != true ]; then
  cat "$out"; echo "SKIP: no GL context on this machine"; exit 77
fi
[ "$rc" = 124 ] || { cat "$out"; echo "FAIL: SDL_VIDEODRIVER=offscreen did not run (exit $rc)"; exit 1; }
grep -q 'no display to show it on' "$out" && { echo "FAIL: refused although asked for"; exit 1; }
echo "ok"
