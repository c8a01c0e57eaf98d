#!/usr/bin/python3
"""The doc's new screen, shown to work.

The build made walkthrough_wimbrel, walkthrough_assetgen and
walkthrough_screentable from the recipe in docs/architecture.md (extract.py).
This checks the recipe's files are formatted as scripts/format-check wants,
opens the new screen from its menu button headless (with the pictures and
sounds the recipe adds) and goes home, and lets the monkey's tour visit it.

    run.py --source DIR --build DIR --walk DIR FILE...   (FILE: the recipe's files)

With --prepare, the build's step before the walkthrough's tests instead:
WALK/resources, the build's resources (hard links) and the files the recipe
adds to the manifest, made by walkthrough_assetgen; WALK/tree/Classes, the
game's code with the recipe's files in it, for the tests that read the code;
WALK/prepared.stamp last, naming the added files.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(ok, what, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok or not detail else "\n" + detail))
    if not ok:
        failures.append(what)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def prepare(a):
    res = os.path.join(a.walk, "resources")
    shutil.rmtree(res, ignore_errors=True)
    shutil.copytree(os.path.join(a.build, "resources"), res, copy_function=os.link)
    gen = os.path.join(a.walk, "walkthrough_assetgen")
    listed = subprocess.run([gen, "--list"], check=True, capture_output=True, text=True).stdout.split()
    ours = set(subprocess.run([os.path.join(a.build, "tools", "assetgen", "assetgen"), "--list"], check=True,
                              capture_output=True, text=True).stdout.split())
    added = [f for f in listed if f not in ours and "/" not in f]
    for name in added:
        # --only matches by part of the name: the 2x and 3x pictures come too.
        subprocess.run([gen, "--out", res, "--only", name, "--threads", "2"], check=True)
        if not os.path.isfile(os.path.join(res, name)):
            sys.exit("run.py: %s was not made" % name)

    tree = os.path.join(a.walk, "tree", "Classes")
    shutil.rmtree(tree, ignore_errors=True)
    shutil.copytree(os.path.join(a.source, "Classes"), tree)
    for f in a.files:
        if f.startswith("Classes/"):
            shutil.copy(os.path.join(a.walk, "src", f), os.path.join(tree, f[len("Classes/"):]))

    with open(os.path.join(a.walk, "prepared.stamp"), "w") as f:
        f.write("\n".join(added) + "\n")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--walk", required=True)
    ap.add_argument("--prepare", action="store_true")
    ap.add_argument("files", nargs="+")
    a = ap.parse_args()
    if a.prepare:
        return prepare(a)
    src = os.path.join(a.walk, "src")

    # Formatted in the places the doc puts them.
    cpp = [os.path.join(src, f) for f in a.files if f.endswith((".cpp", ".h"))]
    fmt = run(["clang-format", "--style=file:" + os.path.join(a.source, ".clang-format"), "--dry-run",
               "--Werror"] + cpp)
    check(fmt.returncode == 0, "the recipe's code passes clang-format", fmt.stderr[:2000])

    # The new screen: its class and its menu button (the key the table has
    # and the game's own table has not).
    header = [f for f in a.files if f.startswith("Classes/") and f.endswith(".h")]
    names = [m for f in header
             for m in re.findall(r'typeName\(\) const override \{ return "(\w+)"; \}',
                                 open(os.path.join(src, f), encoding="utf-8").read())]
    check(len(names) == 1, "the recipe makes one screen class: %s" % names)
    table = run([os.path.join(a.walk, "walkthrough_screentable")])
    check(table.returncode == 0, "the walkthrough's screen table prints")
    menu = json.loads(table.stdout)["menu"]
    known = json.load(open(os.path.join(a.build, "screens.json"), encoding="utf-8"))["menu"]
    new = [k for k in menu if k not in known]
    check(len(new) == 1, "one new menu button: %s" % new)
    if failures:
        return 1
    screen, (bx, by) = names[0], menu[new[0]]

    with tempfile.TemporaryDirectory(prefix="walkthrough-") as tmp:
        # The game's resources and the files the recipe adds (prepare.py).
        res = os.path.join(a.walk, "resources")
        added = open(os.path.join(a.walk, "prepared.stamp")).read().split()
        check(added != [], "the recipe adds files to the manifest: %s" % added)

        game = os.path.join(a.walk, "walkthrough_wimbrel")
        common = ["--headless", "--resources", res, "--settings", os.path.join(tmp, "settings.txt")]
        # Tap its button, rest through the loading screen, dump, go home.
        script = os.path.join(tmp, "walk.script")
        dump = os.path.join(tmp, "screen.json")
        with open(script, "w") as f:
            f.write("wait 1\ntap %.3f %.3f\nwait 7\ndump %s\n" % (bx, by, dump))
        journal = os.path.join(tmp, "journal.jsonl")
        r = run([game] + common + ["--script", script, "--journal", journal])
        check(r.returncode == 0, "the walk runs", r.stderr[-2000:])
        events = [json.loads(l) for l in open(journal)] if os.path.exists(journal) else []
        scenes = [e["name"] for e in events if e["ev"] == "scene"]
        check(scenes[-1:] == [screen], "the menu button opens %s: scenes %s" % (screen, scenes))
        errors = [e["text"] for e in events if e["ev"] == "log" and e.get("level") == "error"]
        check(errors == [], "no error lines: %s" % errors)

        def sprites(n):
            if n.get("file"):
                yield n
            for c in n.get("children", []):
                yield from sprites(c)
        back = [n for n in sprites(json.load(open(dump))) if n["file"] == "btn_back.png"] \
            if os.path.exists(dump) else []
        check(len(back) == 1, "the screen shows its back button")
        if back:
            x, y, w, h = back[0]["bbox"]
            with open(script, "w") as f:
                f.write("wait 1\ntap %.3f %.3f\nwait 7\ntap %.3f %.3f\nwait 8\n" %
                        (bx, by, x + w / 2, y + h / 2))
            r = run([game] + common + ["--script", script, "--journal", journal])
            scenes = [json.loads(l)["name"] for l in open(journal) if '"ev":"scene"' in l]
            check(scenes[-1:] == ["MainScreen"] and screen in scenes,
                  "its back button leads home: scenes %s" % scenes)

        # The monkey's tour reaches every screen of the table, the new one too.
        m = run([game] + common + ["--monkey", "0.2", "--seed", "1"])
        check(m.returncode == 0 and re.search(r"screens (\d+) of \1:.*\b%s\b" % screen, m.stdout),
              "the monkey's tour visits it", (m.stdout + m.stderr)[-1500:])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
