#!/bin/sh
# The game in its window (under Xvfb) with an audio driver that cannot open:
# it must say so once, run silently and quit cleanly when asked to.
#   no-sound-window.sh WIMBREL_BINARY SCRATCH_DIR
set -u
exe="$1"
dir="$2"
mkdir -p "$dir"
out="$dir/no-sound-window.log"
SDL_AUDIODRIVER=nonexistent SDL_VIDEODRIVER=x11 xvfb-run -a sh -c \
  "'$exe' --settings '$dir/settings.txt' & pid=\$!; sleep 4; kill -TERM \$pid; wait \$pid; echo \"exit \$?\"" \
  >"$out" 2>&1
cat "$out"
grep -q '^exit 0$' "$out" || { echo "FAIL: the game did not quit cleanly"; exit 1; }
grep -q "analytics: screen 'Lorimel : MainScreen'" "$out" || { echo "FAIL: no main menu"; exit 1; }
[ "$(grep -c 'audio: no sound device' "$out")" = 1 ] || { echo "FAIL: not reported exactly once"; exit 1; }
[ "$(grep -c ' E: ' "$out")" = 1 ] || { echo "FAIL: other errors"; exit 1; }
echo "ok"
