#!/usr/bin/python3
"""The "add a screen" recipe of docs/architecture.md, applied to the sources.

Reads the code blocks of the doc's "Adding a screen" and "Adding an asset"
sections. The line before a block says where it goes:

    `PATH`:                                  the whole file
    `PATH`, ... at the end of `FUNCTION`:   inserted before the function's closing brace
    `PATH`, ... before `MARKER`:             #include lines in order among the file's,
                                             the rest before the line with MARKER

and writes each file the recipe makes or changes under OUT (same relative
path), the changed ones starting from SOURCE.

    extract.py DOC SOURCE OUT          write the files
    extract.py DOC SOURCE OUT --list   print their relative paths, one a line
"""
import os
import re
import sys

SECTIONS = ("## Adding a screen", "## Adding an asset")
INTRO = re.compile(r"^`([^`]+)`(.*):$")


def fail(why):
    sys.exit("extract.py: " + why)


def blocks(doc_text):
    """(path, how, code) for each placed block of the two sections, in order."""
    out = []
    section = None
    lines = doc_text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("## "):
            section = line if line in SECTIONS else None
        if section and line.startswith("```cpp"):
            j = i - 1
            while j >= 0 and not lines[j].strip():
                j -= 1
            end = lines.index("```", i + 1)
            m = INTRO.match(lines[j]) if j >= 0 else None
            if m:
                out.append((m.group(1), m.group(2), "\n".join(lines[i + 1:end]) + "\n"))
            i = end
        i += 1
    return out


def insert_at_end_of(text, function, code, path):
    lines = text.split("\n")
    start = next((k for k, l in enumerate(lines)
                  if re.match(r"^\S.*\b%s\(.*\{$" % re.escape(function), l)), None)
    if start is None:
        fail("%s: no function %s" % (path, function))
    close = next((k for k in range(start + 1, len(lines)) if lines[k] == "}"), None)
    if close is None:
        fail("%s: %s does not end" % (path, function))
    return "\n".join(lines[:close] + code.rstrip("\n").split("\n") + lines[close:])


def insert_before(text, marker, code, path):
    lines = text.split("\n")
    new = code.rstrip("\n").split("\n")
    includes = [l for l in new if l.startswith("#include")]
    rest = [l for l in new if not l.startswith("#include")]
    while rest and not rest[0].strip():
        rest.pop(0)
    at = next((k for k, l in enumerate(lines) if marker in l), None)
    if at is None:
        fail("%s: no line with %r" % (path, marker))
    lines = lines[:at] + rest + lines[at:]
    for include in includes:
        # In order among the file's quoted includes (its own header, first, aside).
        quoted = [k for k, l in enumerate(lines) if l.startswith('#include "')][1:]
        if not quoted:
            fail("%s: no #include to put %s beside" % (path, include))
        after = next((k for k in quoted if lines[k] > include), quoted[-1] + 1)
        lines = lines[:after] + [include] + lines[after:]
    return "\n".join(lines)


def apply(doc, source):
    """{relative path: new text}"""
    files = {}
    for path, how, code in blocks(open(doc, encoding="utf-8").read()):
        if os.path.isabs(path) or ".." in path.split("/"):
            fail("%s: not a path inside the tree" % path)
        if not how:
            files[path] = code
            continue
        if path not in files:
            original = os.path.join(source, path)
            if not os.path.isfile(original):
                fail("%s: no such file to change" % path)
            files[path] = open(original, encoding="utf-8").read()
        m = re.search(r"at the end of `([^`]+)`$", how)
        if m:
            files[path] = insert_at_end_of(files[path], m.group(1), code, path)
            continue
        m = re.search(r"before `([^`]+)`$", how)
        if m:
            files[path] = insert_before(files[path], m.group(1), code, path)
            continue
        fail("%s: cannot tell where%s goes" % (path, how))
    if not files:
        fail("no placed code blocks in " + doc)
    return files


def main():
    args = sys.argv[1:]
    listing = "--list" in args
    args = [a for a in args if a != "--list"]
    if len(args) != 3:
        sys.exit(__doc__)
    doc, source, out = args
    files = apply(doc, source)
    if listing:
        print("\n".join(sorted(files)))
        return
    for path, text in files.items():
        target = os.path.join(out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
