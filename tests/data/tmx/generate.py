#!/usr/bin/env python3
"""Writes the tests' own two-tileset map in the four tile encodings, and what a reader must find."""
import base64
import gzip
import json
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
WIDTH, HEIGHT, TILE = 5, 4, 64
FLIP_H = 0x80000000
FLIP_V = 0x40000000
FLIP_D = 0x20000000
OBJECT = [
    [3, 1, 4, 1, 5],
    [9, 2, 6, 5, 3],
    [5, 8, 9, 7, 9],
    [0, 0, 12, 0, 11],
]
TOP = [
    [13, 0, 0, 14, 0],
    [0, 0, 0, 0, 0],
    [0, 15, 0, 0, 16],
    [0, 0, 0, 0, 15],
]
# Flip bits the file carries and a reader strips: (layer, row, column) -> bits.
FLIPS = {("object", 1, 2): FLIP_H, ("top", 2, 4): FLIP_D | FLIP_V}


def gids(name, rows):
    return [[cell | FLIPS.get((name, y, x), 0) for x, cell in enumerate(row)] for y, row in enumerate(rows)]


def data(rows, encoding):
    flat = [cell for row in rows for cell in row]
    if encoding == "csv":
        body = ",\n".join(",".join(str(c) for c in row) for row in rows)
        return '<data encoding="csv">\n' + body + "\n</data>"
    raw = struct.pack("<%dI" % len(flat), *flat)
    compression = ""
    if encoding == "zlib":
        raw, compression = zlib.compress(raw), ' compression="zlib"'
    elif encoding == "gzip":
        raw, compression = gzip.compress(raw, mtime=0), ' compression="gzip"'
    return '<data encoding="base64"%s>\n   %s\n  </data>' % (compression, base64.b64encode(raw).decode())


def tmx(encoding):
    layers = ""
    for lid, (name, rows) in enumerate((("object", OBJECT), ("top", TOP)), 1):
        layers += ' <layer id="%d" name="%s" width="%d" height="%d">\n  %s\n </layer>\n' % (
            lid, name, WIDTH, HEIGHT, data(gids(name, rows), encoding))
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="{WIDTH}" height="{HEIGHT}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" nextlayerid="4" nextobjectid="4">
 <tileset firstgid="1" name="gem" tilewidth="{TILE}" tileheight="{TILE}" tilecount="12" columns="4">
  <image source="gem.png" width="256" height="192"/>
 </tileset>
 <tileset firstgid="13" source="ice.tsx"/>
{layers} <objectgroup id="3" name="hide">
  <object id="1" name="hide_2" x="64" y="128" width="128" height="64">
   <properties>
    <property name="num" type="int" value="3"/>
   </properties>
  </object>
  <object id="2" name="exit" x="288" y="32"/>
 </objectgroup>
</map>
'''


TSX = f'''<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="ice" tilewidth="{TILE}" tileheight="{TILE}" tilecount="4" columns="2">
 <image source="ice.png" width="128" height="128"/>
</tileset>
'''

EXPECTED = {
    "map": {"width": WIDTH, "height": HEIGHT, "tilewidth": TILE, "tileheight": TILE},
    "tilesets": [{"name": "gem", "firstgid": 1}, {"name": "ice", "firstgid": 13, "source": "ice.tsx"}],
    "layers": {"object": OBJECT, "top": TOP},
    "note": "layers are rows from the top, columns from the left; 0 is no tile; flip bits are stripped",
    "objects": {"hide": [
        {"name": "hide_2", "x": 64, "y": 128, "width": 128, "height": 64, "properties": {"num": 3}},
        {"name": "exit", "x": 288, "y": 32},
    ]},
}

NAMES = {"csv": "two-tilesets-csv.tmx", "base64": "two-tilesets-base64.tmx",
         "zlib": "two-tilesets-base64-zlib.tmx", "gzip": "two-tilesets-base64-gzip.tmx"}

if __name__ == "__main__":
    for encoding, name in NAMES.items():
        (HERE / name).write_text(tmx(encoding))
    (HERE / "ice.tsx").write_text(TSX)
    (HERE / "expected.json").write_text(json.dumps(EXPECTED, indent=1) + "\n")
