#!/usr/bin/python3
"""Writes the page around wimbrel.js/wimbrel.wasm into OUT.

  make_page.py SOURCE OUT RESOURCES APPICON

The resources go into three packs the page fetches in turn: the main menu's
files (before the game starts), then those of the parents' area and the
loading screens, then the rest. files.json says where each file sits in
its pack. The service worker gets the list of everything and a version
that changes with any file. The home-screen icons come from the desktop's
appicon program.
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

SOURCE, OUT, RESOURCES, APPICON = sys.argv[1:5]
PAGE = os.path.join(SOURCE, 'platform', 'web', 'page')
NAME = re.compile(r'"([^"]+\.(?:png|mp3|plist|ttf|TTF|fnt|json|atlas))"')
# Names put together in code: "title_key" + std::to_string(k + 1) + ".png".
BUILT = re.compile(r'"([^"]+)" \+ std::to_string\([^)]*\) \+ "(\.[A-Za-z]+)"')

if not os.path.isdir(RESOURCES):
    sys.exit(f'make_page: no resources folder {RESOURCES}: build the desktop assets target first (make web does)')
# The 1x files at the root; the density folders are not packed here.
names = sorted(n for n in os.listdir(RESOURCES) if os.path.isfile(os.path.join(RESOURCES, n)))


def named_in(*sources):
    found = []
    for src in sources:
        text = open(os.path.join(SOURCE, 'Classes', src), encoding='utf-8').read()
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

stamp = hashlib.sha1()
packs = []
for pack, members in (('menu.pack', menu), ('soon.pack', soon), ('rest.pack', rest)):
    entries, offset = [], 0
    with open(os.path.join(OUT, pack), 'wb') as out:
        for n in members:
            data = open(os.path.join(RESOURCES, n), 'rb').read()
            out.write(data)
            entries.append({'name': n, 'offset': offset, 'size': len(data)})
            offset += len(data)
            stamp.update(n.encode() + data)
    packs.append({'pack': pack, 'bytes': offset, 'files': entries})

for f in ('index.html', 'page.js', 'manifest.webmanifest'):
    shutil.copyfile(os.path.join(PAGE, f), os.path.join(OUT, f))
for f in ('index.html', 'page.js', 'manifest.webmanifest', 'sw.js.in'):
    stamp.update(open(os.path.join(PAGE, f), 'rb').read())
for f in ('wimbrel.js', 'wimbrel.wasm'):
    stamp.update(open(os.path.join(OUT, f), 'rb').read())
version = stamp.hexdigest()[:12]

with open(os.path.join(OUT, 'files.json'), 'w') as out:
    json.dump({'version': version, 'packs': packs}, out, separators=(',', ':'))

for size in (192, 512):
    icon = os.path.join(OUT, f'icon-{size}.png')
    subprocess.run([APPICON, RESOURCES, icon, str(size)], check=True, stdout=subprocess.DEVNULL)

cached = ['./', 'index.html', 'page.js', 'wimbrel.js', 'wimbrel.wasm', 'manifest.webmanifest', 'files.json',
          'icon-192.png', 'icon-512.png'] + [p['pack'] for p in packs]
sw = open(os.path.join(PAGE, 'sw.js.in')).read()
sw = sw.replace('@WIMBREL_CACHE_VERSION@', version).replace('@WIMBREL_CACHED_FILES@', json.dumps(cached)[1:-1])
open(os.path.join(OUT, 'sw.js'), 'w').write(sw)
# The resources folder of earlier builds is not served any more.
shutil.rmtree(os.path.join(OUT, 'resources'), ignore_errors=True)
print(f'make_page: {len(menu)} + {len(soon)} + {len(rest)} files, version {version}')
