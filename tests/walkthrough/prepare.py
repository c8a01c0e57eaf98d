#!/usr/bin/python3
"""What the walkthrough's game and tests read besides their code.

    prepare.py --build DIR --walk DIR --source DIR FILE...

WALK/resources: the build's resources (hard links) and the files the
recipe adds to the manifest, made by walkthrough_assetgen. WALK/tree/Classes:
the game's code with the recipe's files in it, for the tests that read the
code. WALK/prepared.stamp last.
"""
import argparse
import os
import shutil
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--walk", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("files", nargs="+")
    a = ap.parse_args()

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
            sys.exit("prepare.py: %s was not made" % name)

    tree = os.path.join(a.walk, "tree", "Classes")
    shutil.rmtree(tree, ignore_errors=True)
    shutil.copytree(os.path.join(a.source, "Classes"), tree)
    for f in a.files:
        if f.startswith("Classes/"):
            shutil.copy(os.path.join(a.walk, "src", f), os.path.join(tree, f[len("Classes/"):]))

    with open(os.path.join(a.walk, "prepared.stamp"), "w") as f:
        f.write("\n".join(added) + "\n")


if __name__ == "__main__":
    main()
