#!/usr/bin/env python3
"""Writes the board's design tables and the stage tile maps.

Outputs (relative to the repository root):
  res/config/ElementConfig.json, Checkpoint.json, ActivityCheckpoint.json and the six per-type
  stage tables; res/app/config/actionCfg.json;
  res/tileMap_m2/*.tsx (the shared tilesets) and res/tileMap_m2/<Map>.tmx (one per layout).

Maps are drawn below as text, one character per cell, and written as the Tiled editor writes
TMX (CSV layers, external tilesets, rectangle and point objects). Cells drawn '.' are filled
with colours from the stage's drop table, seeded per stage, so that no line or square stands
at the start. Run it again after editing; the output is deterministic.
"""
import json
import os
import random

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "res")
CELL = 64

# Tilesets: name, tile count; first gids follow in this order.
TILESETS = [("elem", 80), ("bg", 4), ("top", 10), ("surface", 16), ("surfacecollect", 2), ("mark", 2)]
FIRST = {}
_g = 1
for _name, _count in TILESETS:
    FIRST[_name] = _g
    _g += _count

# --- element table -------------------------------------------------------------------------
def row(id_, name, trigger, drop=0, move=0, score=0, next_shape=1, destroy=0, collect=0, child=0, cls="",
        shovel=1, text=None):
    return {"Id": id_, "TilemapName": name, "NextShape": next_shape, "Destroy": destroy, "TriggerType": trigger,
            "Drop": drop, "Move": move, "ResourcePath": name, "ChildElement": child, "Collect": collect,
            "Fraction": score, "Class": cls, "Shovel": shovel, "Name": text if text is not None else 40000 + id_ % 1000}

ELEMENTS = []
for i, food in enumerate(["dumplings", "cherrypie", "cheese", "baozi", "shrimp", "HammerBaozi"]):
    ELEMENTS.append(row(301001 + i, "elem_%d" % i, "1|2", drop=1, move=1, score=100, text=40001 + i))
for off, id_ in [(6, 302001), (7, 302002), (8, 302003), (9, 302004), (10, 302005), (11, 302006), (14, 302007)]:
    ELEMENTS.append(row(id_, "elem_%d" % off, "1|2", drop=1, move=1, score=50))
ELEMENTS += [
    row(301012, "elem_12", "2|3", score=40, next_shape=0, cls="crate"),
    row(301013, "elem_13", "2|3", score=40, cls="crate"),
    row(301118, "elem_18", "2|3", drop=1, score=60),
]
for i in range(6):
    ELEMENTS.append(row(301015 + i, "elem_%d" % (19 + i), "2", score=200, cls="cat"))
ELEMENTS += [
    row(303001, "elem_25", "2|3", score=300),
    row(301029, "elem_29", "", score=0),
    row(301071, "elem_71", "", score=0),
    row(301072, "elem_72", "", score=0),
    row(301026, "elem_31", "", score=20),
    row(301032, "elem_32", "2|3", score=100),
    row(301406, "elem_33", "2|3", score=80, child=1),
    row(301041, "elem_41", "2|3", score=100),
    row(301044, "elem_44", "", score=0, shovel=0),
    row(301036, "elem_45", "", score=20),
    row(301047, "elem_47", "", score=500, shovel=0),
    row(301048, "elem_48", "", score=0, shovel=0),
    row(301021, "elem_49", "2|3", score=150),
    row(303007, "elem_50", "2|3", score=0, shovel=0),
    row(303009, "elem_51", "2|3", score=0, shovel=0),
    row(303008, "elem_53", "2|3", score=0, shovel=0),
    row(301056, "elem_56", "3", score=60),
    row(301400, "top_0", "2|3", score=20),
    row(301401, "top_1", "2|3", score=30),
    row(301402, "top_2", "2|3", score=30, next_shape=0, cls="ice"),
    row(301403, "top_3", "2|3", score=30, cls="ice"),
    row(301404, "top_5", "2|3", score=30),
    row(301405, "top_4", "2|3", score=30),
    row(301407, "top_7", "2|3", score=0),
    row(301408, "top_8", "2|3", score=0),
    row(301409, "top_9", "2|3", score=0),
    row(304000, "surface_0", "1|2", score=30),
    row(304001, "surface_1", "", shovel=0),
    row(304002, "surface_2", "", shovel=0),
    row(304003, "surface_3", "", shovel=0),
]
for i in range(4, 16):
    ELEMENTS.append(row(304000 + i, "surface_%d" % i, "", shovel=0))
ELEMENTS += [
    row(301301, "surfacecollect_0", "1|2", score=50, collect=2),
    row(305000, "bg_0", "", shovel=0), row(305001, "bg_1", "", shovel=0),
    row(305002, "bg_2", "", shovel=0), row(305003, "bg_3", "", shovel=0),
    row(301501, "hide_0", "", score=200), row(301506, "hide_5", "", score=200), row(301510, "hide_9", "", score=200),
]
# Each row's display name is a text id of its own, in row order.
for _i, _r in enumerate(ELEMENTS):
    _r["Name"] = 40001 + _i
BY_NAME = {r["TilemapName"]: r for r in ELEMENTS}

ELEM = {"R": 0, "Y": 1, "B": 2, "G": 3, "O": 4, "P": 5, "p": 6, "t": 7, "f": 8, "s": 9, "c": 10, "k": 12,
        "q": 18, "1": 19, "2": 20, "3": 21, "4": 22, "5": 23, "6": 24, "U": 29, ">": 71, "<": 72, "C": 32,
        "H": 33, "$": 41, "T": 44, "W": 47, "E": 48, "X": 50, "b": 51, "Z": 53, "x": 56}
COVER = {"o": 0, "i": 1, "I": 2, "J": 3, "l": 5, "h": 4, "d": 7, "e": 8, "n": 9}
# Belts: each way has three tiles (right > R }, down v d j, left < L {, up ^ u k).
FLOOR = {"s": 0, "w": 1, "m": 2, "r": 3, "<": 4, "^": 5, ">": 6, "v": 7, "d": 8, "u": 9, "R": 10, "L": 11,
         "j": 12, "{": 13, "k": 14, "}": 15}

# --- stages ---------------------------------------------------------------------------------
BASE = [301001, 301002, 301003, 301004, 301005]
def drops(ids, rates=None):
    rates = rates or ["%.2f" % (1.0 / len(ids))] * len(ids)
    if rates and abs(sum(float(r) for r in rates) - 1) > 1e-9:
        rates[-1] = "%.2f" % (1 - sum(float(r) for r in rates[:-1]))
    return "|".join(str(i) for i in ids), "|".join(str(r) for r in rates)

FULL = ["........."] * 9
STAGES = []
def stage(n, type_, map_rows, step="1:25", target="301001_20", fall=None, covers=None, floors=None, coll=None,
          dogs=None, hide=(), portals=(), river=None, spawn=None, special=None, extra=None):
    STAGES.append(dict(n=n, type=type_, rows=map_rows, step=step, target=target, fall=fall or BASE[:4],
                       covers=covers, floors=floors, coll=coll, dogs=dogs, hide=hide, portals=portals,
                       river=river, spawn=spawn, special=special, extra=extra or {}))

NOR, MOLE, BOSS, TOWER, COOKIE, RIVER = 1, 2, 3, 4, 5, 6
stage(1, NOR, FULL, step="1:30", target="301001_12")
stage(2, NOR, FULL, step="1:28", target="301002_15|301003_15")
stage(3, NOR, ["#.......#", "........."] + ["........."] * 6 + ["#.......#"], target="301004_20", fall=BASE)
stage(4, NOR, FULL, target="301401_12", covers=["........."] * 3 + ["..iiiii..", "..iiiii..", "..iiiii.."] + ["........."] * 3)
stage(5, COOKIE, FULL, target="301301_18", coll=["........."] * 3 + [".ccccccc."] * 3 + ["........."] * 3)
stage(6, NOR, ["....#....", "....#....", "....#....", ".........", "....x....", "....x....", ".........", ".........", "........."],
      target="301002_20|301004_20", portals=[("in", 1, 4, 3, 4, 7)])
stage(7, MOLE, ["........."] * 3 + ["..0...0..", ".........", "....0....", ".........", "..0...0..", "........."],
      target="303001_3", floors=["........."] * 3 + ["..m...m..", ".........", "....m....", ".........", "..m...m..", "........."],
      extra={"Monster": 303001, "HoleNum": 5, "MonsterNum": 3, "AppearCd": 2, "CdStart": 1})
stage(8, NOR, FULL, target="301501_2|301506_1", floors=["........."] * 5 + ["sssssssss"] * 4,
      hide=[("n", 2, 7, 1, 1), ("n", 5, 8, 1, 1), ("b", 7, 9, 2, 2)])
stage(9, BOSS, ["...Xbb...", "...bbb...", "...bbb..."] + ["........."] * 6, target="303007_1", step="1:30",
      extra={"Hp": 30, "Atk": "301401_2,301401_3|301056_1", "AtkCd": 3, "CdStart": 2})
stage(10, TOWER, ["........."] * 6 + ["W.......E"] + ["........."] * 2, target="301048_1",
      floors=["........."] * 6 + ["wwwwwwwww"] + ["........."] * 2, extra={"Control": "301001_4|301002_4"})
stage(11, NOR, ["........."] * 4 + ["....H...."] + ["........."] * 4, target="301405_10",
      covers=["........."] * 3 + ["...hhh...", "...h.h...", "...hhh..."] + ["........."] * 3)
stage(12, RIVER, FULL, target="301003_20", floors=["........."] * 4 + ["rrrrrrrrr"] + ["........."] * 4,
      river=([(1, 5)], [(9, 5)]), extra={"TargetType": "301001|301002|301003|301026", "TargetRate": "0.3|0.3|0.3|0.1"})
stage(13, NOR, FULL, step="2:60", target="-1", fall=BASE)
stage(14, COOKIE, ["........."] * 3 + ["..k...k..", "...C.C...", "..k...k.."] + ["........."] * 3, target="301301_12|301026_6",
      coll=["........."] * 6 + [".ccccccc."] * 2 + ["........."], special="cockie:3")
stage(15, NOR, FULL, target="301006_10", fall=BASE[:4],
      spawn={"cols": (4, 6), "props": {"spElem": "301006|301001", "spRate": "0.5|0.5", "spNum": "5", "notDown": "1"}})
stage(16, MOLE, ["........."] * 2 + [".0.....0.", ".........", "....0....", ".........", ".0.....0.", ".........", "........."],
      target="303001_5", floors=["........."] * 2 + [".m.....m.", ".........", "....m....", ".........", ".m.....m.", ".........", "........."],
      extra={"Monster": 303001, "HoleNum": 5, "MonsterNum": 5, "AppearCd": 1, "CdStart": 0})
stage(17, BOSS, ["........."] * 2 + ["...Xbb...", "...bbb...", "...bbb..."] + ["........."] * 4, target="303007_1",
      covers=["ii.....ii"] + ["........."] * 8, extra={"Hp": 45, "Atk": "301012_2|301401_2", "AtkCd": 2, "CdStart": 3})
stage(18, TOWER, ["W........", "........."] + ["........."] * 5 + ["........E", "........."], target="301048_1",
      floors=["www......", "..w......", "..wwwww..", "......w..", "......w..", "......www", "........w", "........w", "........."],
      extra={"Control": "301003_3"})
stage(19, NOR, FULL, target="301002_25", floors=["........."] * 3 + ["..>>>>v..", "..^...v..", "..^<<<<.."] + ["........."] * 3)
stage(20, RIVER, FULL, target="301004_20", floors=["rrrr....."] + ["...r....."] * 3 + ["...rrrrrr"] + ["........."] * 4,
      river=([(1, 1)], [(9, 5)]), extra={"TargetType": "301001|301002|301004", "TargetRate": "0.33|0.33|0.34"})
stage(21, NOR, FULL, target="301021_2", covers=["........."] * 2 + [".ddddddd."] + ["........."] * 6,
      dogs=["........."] * 2 + [".D.....D."] + ["........."] * 6)
stage(22, NOR, ["........."] * 2 + ["..1...3.."] + ["........."] * 6, target="301015_1|301017_1")
stage(23, NOR, ["........."] * 4 + ["....T...."] + ["........."] * 4, target="301400_8", special="oil:2_3_1_2")
stage(24, NOR, ["#.......#"] + ["........."] * 7 + ["#.......#"], step="2:90", target="-1", fall=BASE)
stage(25, BOSS, ["......Xbb", "......bbb", "......bbb"] + ["........."] * 6, target="303007_1", step="1:35",
      extra={"Hp": 45, "Atk": "301401_3,301012_2,301401_2|301056_2", "AtkCd": 3, "CdStart": 1})
stage(26, COOKIE, FULL, target="301301_27|301036_5", coll=["ccccccccc"] * 3 + ["........."] * 6, special="box:5",
      extra={"rows_set": {(5, 6): "$"}})
stage(27, MOLE, ["........."] * 4 + ["0.0...0.0"] + ["........."] * 4, target="303001_6",
      floors=["........."] * 4 + ["m.m...m.m"] + ["........."] * 4,
      extra={"Monster": 303001, "HoleNum": 4, "MonsterNum": 6, "AppearCd": 2, "CdStart": 2})
stage(28, TOWER, ["........."] * 2 + ["E.......W"] + ["........."] * 6, target="301048_1",
      floors=["........."] * 2 + ["wwwwwwwww"] + ["........."] * 6, covers=["........."] * 2 + ["...i....."] + ["........."] * 6,
      extra={"Control": "301001_3|301005_3"})
stage(29, NOR, ["....U....", "........>", "........."] + ["........."] * 5 + ["t...c...f"], target="301003_25")
stage(30, NOR, ["#...#...#", "........."] + ["........."] * 6 + ["..._._..."], target="301001_20|301401_4",
      covers=["........."] * 6 + ["iiI...Iii"] + ["........."] * 2, portals=[("in", 2, 2, 9, 4, 1)], fall=BASE)

# Stages after 30 bring in what the first thirty leave out.
stage(31, NOR, ["........."] + ["..q...<.."] + ["........."] * 5 + ["....q...."] + ["........."], target="301002_20",
      floors=["........."] * 3 + [">R}>R}>R}", ".........", "<L{<L{<L{"] + ["........."] * 3,
      portals=[("right", 1, 9, 4, 1, 4), ("left", 2, 1, 6, 9, 6)])
stage(32, NOR, ["........."] * 2 + ["........."] * 4 + [".2.....4.", ".........", "........."], target="301510_1|301016_1",
      floors=["........."] * 2 + ["..R}R}d..", "..u...j..", "..k{L{L.."] + ["........."] + ["sssssssss"] * 3,
      covers=["oo.....JJ", "ll.....ll"] + ["........."] * 7, hide=[("i", 3, 8, 2, 1), ("i", 6, 9, 2, 2)])
stage(33, NOR, ["........."] * 5 + ["..5...6.."] + ["........."] * 3, target="301019_1|301020_1",
      covers=["........."] * 2 + [".dendend."] + ["........."] * 6, dogs=["........."] * 2 + [".D.....D."] + ["........."] * 6)
stage(34, BOSS, ["...Zbb...", "...bbb...", "...bbb..."] + ["........."] * 6, target="303008_1", step="1:30",
      extra={"Hp": 40, "Atk": "301401_2,301401_3|301056_1", "AtkCd": 3, "CdStart": 2})
stage(35, NOR, ["........."] * 8 + ["..._._..."], target="301003_20", fall=BASE,
      portals=[("in", 1, 3, 9, 7, 1), ("in", 2, 7, 9, 3, 1)])

WORLD_BOSS = [(9001, "2:60"), (9002, "2:60"), (9003, "2:60")]

# --- map writing ----------------------------------------------------------------------------
def fill(rows, fall_ids, seed):
    rnd = random.Random(seed)
    colours = [BY_NAME_BY_ID[i]["TilemapName"] for i in fall_ids]
    offsets = [int(c.split("_")[1]) for c in colours]
    grid = [list(r) for r in rows]
    H, W = len(grid), len(grid[0])
    val = [[None] * W for _ in range(H)]
    for y in range(H):
        for x in range(W):
            ch = grid[y][x]
            if ch == ".":
                for _ in range(50):
                    o = rnd.choice(offsets)
                    bad = (x >= 2 and val[y][x - 1] == o and val[y][x - 2] == o) or \
                          (y >= 2 and val[y - 1][x] == o and val[y - 2][x] == o) or \
                          (x >= 1 and y >= 1 and val[y][x - 1] == o and val[y - 1][x] == o and val[y - 1][x - 1] == o)
                    if not bad:
                        break
                val[y][x] = o
            elif ch in ELEM:
                val[y][x] = ELEM[ch]
    return val

BY_NAME_BY_ID = {r["Id"]: r for r in ELEMENTS}

def csv(values):
    lines = [",".join(str(v) for v in r) for r in values]
    return ",\n".join(lines)

def layer_xml(lid, name, values, W, H):
    return (' <layer id="%d" name="%s" width="%d" height="%d">\n  <data encoding="csv">\n%s\n</data>\n </layer>\n'
            % (lid, name, W, H, csv(values)))

def write_map(st, path):
    rows = list(st["rows"])
    for (x, y), ch in st["extra"].get("rows_set", {}).items():
        r = list(rows[y - 1]); r[x - 1] = ch; rows[y - 1] = "".join(r)
    H, W = len(rows), len(rows[0])
    vals = fill(rows, st["fall"], 1000 + st["n"])
    bg = [[0 if rows[y][x] == "#" else FIRST["bg"] + (3 if rows[y][x] == "_" else (x + y) % 2) for x in range(W)] for y in range(H)]
    obj = [[0 if vals[y][x] is None else FIRST["elem"] + vals[y][x] for x in range(W)] for y in range(H)]
    frame = [[FIRST["bg"] + 2 if rows[y][x] != "#" else 0 for x in range(W)] for y in range(H)]
    def layer_of(drawing, table, ts):
        if not drawing:
            return [[0] * W for _ in range(H)]
        return [[FIRST[ts] + table[drawing[y][x]] if drawing[y][x] in table else 0 for x in range(W)] for y in range(H)]
    top = layer_of(st["covers"], COVER, "top")
    surface = layer_of(st["floors"], FLOOR, "surface")
    coll = layer_of(st["coll"], {"c": 0}, "surfacecollect")
    dogs = layer_of(st["dogs"], {"D": 49}, "elem")
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
           'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="11" nextobjectid="%d">\n'
           % (W, H, CELL, CELL, 100)]
    for name, _count in TILESETS:
        out.append(' <tileset firstgid="%d" source="%s.tsx"/>\n' % (FIRST[name], name))
    lid = 1
    for name, values in [("bg", bg), ("bg_frame", frame), ("surface", surface), ("surfacecollect", coll),
                         ("object", obj), ("top", top), ("top_obj", dogs)]:
        out.append(layer_xml(lid, name, values, W, H))
        lid += 1
    oid = 1
    def rect(name, x0, y0, w, h, props=None):
        nonlocal oid
        # Inset by a pixel so the board reads the rectangle's cells exactly (a corner on a cell
        # boundary belongs to the cell left of and below it).
        s = '  <object id="%d"%s x="%d" y="%d" width="%d" height="%d"' % (
            oid, (' name="%s"' % name) if name else "", (x0 - 1) * CELL + 1, (y0 - h) * CELL + 1, w * CELL - 2, h * CELL - 2)
        oid += 1
        if not props:
            return s + "/>\n"
        body = "".join('    <property name="%s" value="%s"/>\n' % (k, v) for k, v in props.items())
        return s + ">\n   <properties>\n" + body + "   </properties>\n  </object>\n"
    def point(name, x, y):
        nonlocal oid
        s = '  <object id="%d" name="%s" x="%d" y="%d">\n   <point/>\n  </object>\n' % (oid, name, (x - 1) * CELL + CELL // 2, (y - 1) * CELL + CELL // 2)
        oid += 1
        return s
    out.append(' <objectgroup id="%d" name="hide">\n' % lid); lid += 1
    for (name, x0, y0, w, h) in st["hide"]:
        out.append(rect(name, x0, y0, w, h))
    out.append(" </objectgroup>\n")
    out.append(' <objectgroup id="%d" name="mark">\n' % lid); lid += 1
    for (kind, k, ix, iy, ox, oy) in st["portals"]:
        out.append(point("%s_%d" % (kind, k), ix, iy))
        out.append(point(("out" if kind == "in" else kind + "out") + "_%d" % k, ox, oy))
    if st["river"]:
        for (x, y) in st["river"][0]:
            out.append(point("river_in", x, y))
        for (x, y) in st["river"][1]:
            out.append(point("river_out", x, y))
    out.append(" </objectgroup>\n")
    out.append(' <objectgroup id="%d" name="updatePos">\n' % lid); lid += 1
    # One spawn rectangle per run of columns whose first board cell is on the same row.
    tops = []
    for x in range(W):
        ys = [y for y in range(H) if rows[y][x] not in "#"]
        tops.append(min(ys) + 1 if ys else None)
    sp = st["spawn"]
    x = 0
    while x < W:
        if tops[x] is None:
            x += 1
            continue
        x1 = x
        special = sp and sp["cols"][0] <= x + 1 <= sp["cols"][1]
        while x1 + 1 < W and tops[x1 + 1] == tops[x] and bool(sp and sp["cols"][0] <= x1 + 2 <= sp["cols"][1]) == bool(special):
            x1 += 1
        out.append(rect("", x + 1, tops[x], x1 - x + 1, 1, sp["props"] if special else None))
        x = x1 + 1
    out.append(" </objectgroup>\n")
    out.append("</map>\n")
    with open(path, "w") as f:
        f.write("".join(out))

def write_tileset(name, count):
    tiles = "".join(' <tile id="%d">\n  <image width="%d" height="%d" source="%s/%s_%d.png"/>\n </tile>\n'
                    % (i, CELL, CELL, name, name, i) for i in range(count))
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<tileset version="1.10" tiledversion="1.10.2" name="%s" tilewidth="%d" tileheight="%d" tilecount="%d" columns="0">\n'
            ' <grid orientation="orthogonal" width="1" height="1"/>\n%s</tileset>\n' % (name, CELL, CELL, count, tiles))
    with open(os.path.join(RES, "tileMap_m2", name + ".tsx"), "w") as f:
        f.write(text)

def dump(path, key, rows):
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump({key: rows}, f, ensure_ascii=False, indent=1)
        f.write("\n")

def main():
    os.makedirs(os.path.join(RES, "tileMap_m2"), exist_ok=True)
    for name, count in TILESETS:
        write_tileset(name, count)
    checkpoint, per_type = [], {t: [] for t in range(1, 7)}
    unlocks = {3: "1:202001", 5: "1:202002", 6: "3:203001", 8: "3:203002", 9: "1:202003", 10: "3:203003",
               12: "3:203004", 13: "1:202004", 15: "3:203005"}
    gifts = {4: "1:202001_1|201001_1", 9: "2:0", 14: "1:202002_1,2:0", 20: "1:206001_1"}
    seen = set()  # goal elements of earlier stages: a stage with a new one is marked on the panel
    for st in STAGES:
        n = st["n"]
        map_name = "level_%02d" % n
        write_map(st, os.path.join(RES, "tileMap_m2", map_name + ".tmx"))
        goals = "" if st["target"] == "-1" else st["target"]
        # The six plain colours are no new element.
        ids = {g.split("_")[0] for g in goals.split("|") if g} - {"30100%d" % c for c in range(1, 7)}
        fresh = 1 if n > 1 and ids - seen else 0
        seen |= ids
        checkpoint.append({"Id": n, "CheckpointId": n, "Type": st["type"], "Name": 30001,
                           "Award": "101002_%d|202001_1" % (100 + 20 * n) if n % 5 else "101002_%d|101001_10" % (100 + 20 * n),
                           "Unlock": unlocks.get(n, 0), "Gift": gifts.get(n, ""), "Collection": goals,
                           "ElementsDisplay": fresh})
        cube, prob = drops(st["fall"])
        r = {"Id": n, "FallCube": cube, "FallProb": prob, "Step": st["step"], "Target": st["target"], "Map": map_name}
        if st["special"]:
            r["SpecialElement"] = st["special"]
        for k, v in st["extra"].items():
            if k != "rows_set":
                r[k] = v
        per_type[st["type"]].append(r)
    activity = []
    for i, (cid, step) in enumerate(WORLD_BOSS):
        map_name = "worldboss_%d" % (i + 1)
        write_map(dict(n=cid, rows=FULL, fall=BASE, covers=None, floors=None, coll=None, dogs=None, hide=(),
                       portals=(), river=None, spawn=None, extra={}), os.path.join(RES, "tileMap_m2", map_name + ".tmx"))
        activity.append({"Id": i + 1, "CheckpointId": cid, "Type": NOR, "Name": 30001, "Award": "101002_300", "Unlock": 0,
                         "Gift": ""})
        cube, prob = drops(BASE)
        per_type[NOR].append({"Id": cid, "FallCube": cube, "FallProb": prob, "Step": step, "Target": "-1", "Map": map_name})
    dump("config/Checkpoint.json", "ListCheckpointModel", checkpoint)
    dump("config/ActivityCheckpoint.json", "ListActivityCheckpointModel", activity)
    names = {1: ("CheckpointNormal", "ListCheckpointNormalModel"), 2: ("CheckpointMole", "ListCheckpointMoleModel"),
             3: ("CheckpointBoss", "ListCheckpointBossModel"), 4: ("CheckpointTower", "ListCheckpointTowerModel"),
             5: ("CheckpointCookie", "ListCheckpointCookieModel"), 6: ("CheckpointRiver", "ListCheckpointRiverModel")}
    for t, (file_, key) in names.items():
        dump("config/%s.json" % file_, key, per_type[t])
    dump("config/ElementConfig.json", "ListElementConfigModel", ELEMENTS)
    dump("app/config/actionCfg.json", "List", [
        {"id": 1001, "scale1": 1.2, "time1": 0.1, "scale2": 0.8, "time2": 0.1, "speed": 1300},
        {"id": 1002, "speed": 0.3},
        {"id": 1004, "speed": 1300},
    ])

if __name__ == "__main__":
    main()
