#!/usr/bin/env python3
"""Writes the board's armatures (res/anim/animation/board/*.arm.json) and gives the board's
animated objects their armature in ResourceConfig (Animation1 / Animation1Num).

The movement lengths are the ones the board's model times its steps with (a cat ball's jump,
a dog's or the walker's step, an oil tank's spill, a beam's sweep); keep both in step.
ResourceConfig belongs to the data tables: the script reloads it, replaces only the rows of
the ids below and writes it back. Run: python3 tools/maps/gen_armatures.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, "res")
OUT = os.path.join(RES, "anim", "animation", "board")


def move(name, duration, pictures, loop=False):
    return {"name": name, "duration": duration, "loop": loop,
            "frames": [{"picture": "tileMap_m2/elem/%s.png" % p} for p in pictures]}


def armature(name, movements):
    return {"version": 1, "armatures": [{"name": name, "movements": movements}]}


# armature name -> (element tile it shows, movements); a movement may name its own frames.
FIGURES = {
    "catball": ("elem_19", [("wait", 1.0, True), ("jump1", 0.4, False), ("jump2", 0.25, False)]),
    "oiltank": ("elem_44", [("wait", 1.0, True), ("start", 0.5, False)]),
    "beam": ("elem_29", [("start", 0.5, False)]),
    "walker": ("elem_47", [("wait", 1.0, True), ("run", 0.3, True), ("happy", 1.0, False)]),
    "goal": ("elem_48", [("wait", 1.0, True)]),
    "dog": ("elem_49", [("wait", 1.0, True), ("run", 0.3, True, ["dog_run0", "dog_run1"]),
                        ("byatk", 0.4, False, ["dog_hit", "dog_hit", "elem_49"])]),
    "mole": ("elem_25", [("wait", 1.0, True), ("byatk", 0.4, False)]),
}
# The two bosses ("boss", "boss2") are drawn the size of their block by tools/art/gen_boss_figures.py.

# Effects the board plays by their own names are drawn by the art tools: the moves label's
# "add_step/jiabushu" by tools/art/gen_battle_figures.py; the boss's hit and death and a small
# creature's hit by tools/art/gen_boss_figures.py.

# ElementConfig id -> (armature, colour tile for cat balls)
ROWS = {301044: "oiltank", 301029: "beam", 301071: "beam", 301072: "beam", 301047: "walker",
        301048: "goal", 301021: "dog", 303001: "mole", 303007: "boss", 303008: "boss2"}
for i, eid in enumerate(range(301015, 301021)):
    ROWS[eid] = "catball_%d" % i


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    for name, (tile, moves) in FIGURES.items():
        if name == "catball":
            for i in range(6):
                t = "elem_%d" % (19 + i)
                write(os.path.join(OUT, "catball_%d.arm.json" % i),
                      armature("catball_%d" % i, [move(m, d, [t], loop) for m, d, loop in moves]))
            continue
        write(os.path.join(OUT, name + ".arm.json"),
              armature(name, [move(m[0], m[1], m[3] if len(m) > 3 else [tile], m[2]) for m in moves]))

    path = os.path.join(RES, "config", "ResourceConfig.json")
    with open(path, encoding="utf-8") as f:
        table = json.load(f)
    key = next(iter(table))
    rows = [r for r in table[key] if r.get("IdNumber") not in ROWS]
    for eid, name in sorted(ROWS.items()):
        rows.append({"IdNumber": eid, "Icon": "", "Animation": "", "AnimationNum": "",
                     "Animation1": "board/" + name, "Animation1Num": name})
    table[key] = rows
    write(path, table)


if __name__ == "__main__":
    main()
