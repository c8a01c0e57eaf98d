#!/usr/bin/python3
"""Writes the page around wimbrel.js/wimbrel.wasm into OUT.

  make_page.py SOURCE OUT RESOURCES APPICON [NOTICES]

The resources go into packs the page fetches in turn: the main menu's
files (before the game starts), then those of the parents' area and the
loading screens, then the rest. Each of the three is split in two: its
sounds and data files, and its pictures, one pack per density the
resources folder has (pictures at 1x at its root, at 2x and 3x in 2x/ and
3x/), so a screen downloads only the pictures it draws. files.json says
where each file sits in its pack and each pack's length and SHA-256; the
page holds files.json's own. The service worker gets the list of
everything with the same checks and a version that changes with any file.
The home-screen icons come from the desktop's appicon program; NOTICES
(the desktop build's copyright file) ships as notices.txt.
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

SOURCE, OUT, RESOURCES, APPICON = sys.argv[1:5]
NOTICES = sys.argv[5] if len(sys.argv) > 5 else ''
PAGE = os.path.join(SOURCE, 'platform', 'web', 'page')
NAME = re.compile(r'"([^"]+\.(?:png|mp3|plist|ttf|TTF|fnt|json|atlas))"')
# Names put together in code: "title_key" + std::to_string(k + 1) + ".png".
BUILT = re.compile(r'"([^"]+)" \+ std::to_string\([^)]*\) \+ "(\.[A-Za-z]+)"')

if not os.path.isdir(RESOURCES):
    sys.exit(f'make_page: no resources folder {RESOURCES}: build the desktop assets target first (make web does)')
names = sorted(n for n in os.listdir(RESOURCES) if os.path.isfile(os.path.join(RESOURCES, n)))
# Density folders, when the generator wrote them: the same names as at the root.
densities = [1] + [d for d in (2, 3) if os.path.isdir(os.path.join(RESOURCES, f'{d}x'))]
scaled = {d: set(os.listdir(os.path.join(RESOURCES, f'{d}x'))) for d in densities if d > 1}
pictures = {n for n in names if n.lower().endswith(('.png', '.jpg'))}
for s in scaled.values():
    pictures |= s & set(names)


# The menu's buttons are named in the table of screens, and the menu reads
# them from there: their names count where a source reads the table, in the
# table's order.
TABLE = open(os.path.join(SOURCE, 'Classes', 'Screens.cpp'), encoding='utf-8').read()
TABLE_H = open(os.path.join(SOURCE, 'Classes', 'Screens.h'), encoding='utf-8').read()
FROM_TABLE = {
    'row.button.file': ' '.join('"%s"' % n for n in re.findall(r'\.button = \{"([^"]+)"', TABLE)),
    'kParentsButton.file': '"%s"' % re.search(r'kParentsButton\{"([^"]+)"', TABLE_H).group(1),
}


def named_in(*sources):
    found = []
    for src in sources:
        text = open(os.path.join(SOURCE, 'Classes', src), encoding='utf-8').read()
        for use, table_names in FROM_TABLE.items():
            text = text.replace(use, table_names)
        patterns = [re.escape(n).replace('%d', '[0-9]+') for n in NAME.findall(text)]
        patterns += [re.escape(a) + '[0-9]+' + re.escape(b) for a, b in BUILT.findall(text)]
        for p in patterns:
            rx = re.compile('^' + p + '$')
            found += [n for n in names if rx.match(n) and n not in found]
    # Pictures the particle files name.
    for n in list(found):
        if n.endswith('.plist'):
            for t in re.findall(r'<string>([^<]+\.png)</string>', open(os.path.join(RESOURCES, n)).read()):
                if t in names and t not in found:
                    found.append(t)
    return found


menu = named_in('GameApplication.cpp', 'MainScreen.cpp', 'NodeHelpers.cpp', 'ScreenKit.cpp')
soon = [n for n in named_in('PopUpScene.cpp', 'SoundSetting.cpp', 'LoadingScreen.cpp') if n not in menu]
rest = [n for n in names if n not in menu and n not in soon]


def sha256(data):
    return hashlib.sha256(data).hexdigest()


stamp = hashlib.sha1()
checked = {}  # every file the service worker keeps: its length and SHA-256


def write_pack(pack, files):
    """files: (name in the pack, path on disk[, its density when not the pack's]).
    Returns its files.json entry."""
    entries, offset, whole = [], 0, hashlib.sha256()
    with open(os.path.join(OUT, pack), 'wb') as out:
        for n, src, *own in files:
            data = open(src, 'rb').read()
            out.write(data)
            whole.update(data)
            entries.append({'name': n, 'offset': offset, 'size': len(data)})
            if own:
                entries[-1]['d'] = own[0]
            offset += len(data)
            stamp.update(n.encode() + data)
    checked[pack] = {'bytes': offset, 'sha256': whole.hexdigest()}
    return {'pack': pack, 'bytes': offset, 'sha256': whole.hexdigest(), 'files': entries}


# Each stage: its pack of sounds and data, and its pictures at each density.
stages = []
for stage, members in (('menu', menu), ('soon', soon), ('rest', rest)):
    plain = [n for n in members if n not in pictures]
    entry = write_pack(f'{stage}.pack', [(n, os.path.join(RESOURCES, n)) for n in plain])
    entry['stage'] = stage
    entry['density'] = {}
    for d in densities:
        if d == 1:
            files = [(n, os.path.join(RESOURCES, n)) for n in members if n in pictures]
        else:
            # A picture the generator leaves out at this density (too large for
            # it) comes at the next one down, which is all the engine falls back to.
            files = []
            for n in (n for n in members if n in pictures):
                e = next((e for e in range(d, 1, -1) if n in scaled.get(e, ())), 1)
                src = os.path.join(RESOURCES, f'{e}x', n) if e > 1 else os.path.join(RESOURCES, n)
                files.append((n, src) if e == d else (n, src, e))
        entry['density'][str(d)] = write_pack(f'{stage}.{d}x.pack', files)
    stages.append(entry)
# Density folders' files no stage names (there should be none) are left out, and said so.
for d, s in scaled.items():
    extra = sorted(s - pictures)
    if extra:
        print(f'make_page: {d}x/ holds files not at the root, left out: {" ".join(extra[:5])}', file=sys.stderr)

for size in (192, 512):
    subprocess.run([APPICON, RESOURCES, os.path.join(OUT, f'icon-{size}.png'), str(size)], check=True,
                   stdout=subprocess.DEVNULL)
subprocess.run([APPICON, '--maskable', RESOURCES, os.path.join(OUT, 'icon-maskable-512.png'), '512'], check=True,
               stdout=subprocess.DEVNULL)
notices = os.path.join(OUT, 'notices.txt')
if NOTICES and os.path.isfile(NOTICES):
    shutil.copyfile(NOTICES, notices)
else:
    sys.exit(f'make_page: no notices file {NOTICES!r}: the desktop build writes it (build/copyright)')

shutil.copyfile(os.path.join(PAGE, 'manifest.webmanifest'), os.path.join(OUT, 'manifest.webmanifest'))
# The microphone's AudioWorklet is loaded by its own address: a file of its own, kept offline.
WORKLET = os.path.join(SOURCE, 'engine', 'backend', 'web', 'capture-worklet.js')
shutil.copyfile(WORKLET, os.path.join(OUT, 'capture-worklet.js'))
for f in ('index.html', 'page.js', 'manifest.webmanifest', 'sw.js.in'):
    stamp.update(open(os.path.join(PAGE, f), 'rb').read())
stamp.update(open(WORKLET, 'rb').read())
for f in ('wimbrel.js', 'wimbrel.wasm', 'notices.txt', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'):
    stamp.update(open(os.path.join(OUT, f), 'rb').read())
version = stamp.hexdigest()[:12]

wasm = open(os.path.join(OUT, 'wimbrel.wasm'), 'rb').read()
listing = json.dumps({'version': version, 'wasm': {'bytes': len(wasm), 'sha256': sha256(wasm)},
                      'densities': densities, 'stages': stages},
                     separators=(',', ':')).encode()
open(os.path.join(OUT, 'files.json'), 'wb').write(listing)
checked['files.json'] = {'bytes': len(listing), 'sha256': sha256(listing)}

# The page knows what files.json must be, so an old page never takes a new
# list; the page's address names its build, so no HTTP cache gives an old one.
page = open(os.path.join(PAGE, 'page.js')).read()
page = page.replace('/*@WIMBREL_FILES_JSON@*/null', json.dumps(dict(checked['files.json'], version=version)))
open(os.path.join(OUT, 'page.js'), 'w').write(page)
html = open(os.path.join(PAGE, 'index.html')).read()
if '<script src="page.js"></script>' not in html:
    sys.exit('make_page: index.html does not load page.js as expected')
html = html.replace('<script src="page.js"></script>', f'<script src="page.js?build={version}"></script>')
open(os.path.join(OUT, 'index.html'), 'w').write(html)

# What every visitor keeps; the pictures' packs of the density in use are
# added by the service worker itself (it is registered with the density).
common = ['index.html', 'page.js', 'wimbrel.js', 'wimbrel.wasm', 'manifest.webmanifest', 'notices.txt',
          'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'capture-worklet.js']
for f in common:
    data = open(os.path.join(OUT, f), 'rb').read()
    checked[f] = {'bytes': len(data), 'sha256': sha256(data)}
by_density = {str(d): [s['density'][str(d)]['pack'] for s in stages] for d in densities}
files = {'common': ['files.json'] + common + [s['pack'] for s in stages], 'density': by_density, 'checked': checked}
sw = open(os.path.join(PAGE, 'sw.js.in')).read()
sw = sw.replace('@WIMBREL_CACHE_VERSION@', version).replace('@WIMBREL_FILES@', json.dumps(files))
open(os.path.join(OUT, 'sw.js'), 'w').write(sw)
# The resources folder of earlier builds is not served any more, nor packs
# of a layout before this one.
shutil.rmtree(os.path.join(OUT, 'resources'), ignore_errors=True)
for n in os.listdir(OUT):
    if n.endswith('.pack') and n not in checked:
        os.remove(os.path.join(OUT, n))
print(f'make_page: {len(menu)} + {len(soon)} + {len(rest)} files at densities {densities}, version {version}')
