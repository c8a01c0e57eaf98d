# Sourced by the package tests: a scratch folder, failing, and headless runs
# of an installed or unpacked game (in $exe) to its main menu.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs $exe headless for half a second with its own data and settings; leaves
# NAME.jsonl (journal), NAME.json (scene dump) and NAME.out in $work.
run() {
    local name="$1"
    printf 'frame 256 192\nwait 0.5\ndump %s.json\n' "$name" >"$work/$name.script"
    (cd "$work" && XDG_DATA_HOME="$work/data-$name" "$exe" --headless --script "$name.script" \
        --journal "$name.jsonl" --settings "$work/$name-settings.txt" >"$work/$name.out" 2>&1)
}

# The first run reaches the main menu; WHAT names the game in the failure.
first_run() {
    run first || {
        cat "$work/first.out" >&2
        fail "the $1 failed"
    }
    grep -q '"ev": *"scene", *"name": *"MainScreen"' "$work/first.jsonl" || fail "no main menu"
}

# No GL context at all (a machine without EGL): nothing can be drawn, so the
# run is skipped (exit 77), except on CI, where such a machine must not pass.
# A complete install then logs no error.
skip_without_gl_or_errors() {
    if grep -q 'cannot start OpenGL ES 2' "$work/first.jsonl" && [ "${CI:-}" != true ]; then
        echo "SKIP: no GL context on this machine" >&2
        exit 77
    fi
    if grep '"level": *"error"' "$work/first.jsonl" >&2; then fail "error lines on a complete install"; fi
}
