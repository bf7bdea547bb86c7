#!/usr/bin/env python3
"""Draws the board's tile pictures as simple shapes (SVG, rendered to PNG with rsvg-convert).

Writes res/tileMap_m2/<tileset>/<tileset>_<i>.png for every tile of the tilesets the stage
maps use, the hide-cover pictures tileMap_m2/hide/{s,b,i}_<c>x<r>.png, the conveyor plate and
the portal marks. Plain placeholder art: a colour and a sign per tile, so a board reads at a
glance; replace the files with real art at the same paths.
"""
import os
import subprocess
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "res", "tileMap_m2")
CELL = 64
COLOURS = ["#e53935", "#fdd835", "#1e88e5", "#43a047", "#fb8c00", "#8e24aa"]

def render(svg, path, w=CELL, h=CELL):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">%s</svg>' % (w, h, svg))
        name = f.name
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", path, name], check=True)
    os.unlink(name)

def label(text, colour="#ffffff", size=22):
    return ('<text x="32" y="40" font-family="sans-serif" font-size="%d" font-weight="bold" text-anchor="middle" '
            'fill="%s">%s</text>' % (size, colour, text))

def elem(i):
    if i <= 5:
        return '<circle cx="32" cy="32" r="24" fill="%s" stroke="#222" stroke-width="2"/>' % COLOURS[i]
    specials = {6: "✈", 7: "3", 8: "5", 9: "7", 10: "★", 11: "4", 14: "+"}
    if i in specials:
        return '<rect x="8" y="8" width="48" height="48" rx="10" fill="#455a64"/>' + label(specials[i])
    if 19 <= i <= 24:
        return ('<circle cx="32" cy="34" r="22" fill="%s"/><circle cx="24" cy="30" r="4" fill="#000"/>'
                '<circle cx="40" cy="30" r="4" fill="#000"/>' % COLOURS[i - 19])
    named = {12: ("#8d6e63", "▦"), 13: ("#a1887f", "▤"), 18: ("#00acc1", "?"), 25: ("#795548", "M"), 29: ("#ffb300", "↑"),
             71: ("#ffb300", "→"), 72: ("#ffb300", "←"), 31: ("#d7a86e", "c"), 32: ("#6d4c41", "C"), 33: ("#ffca28", "H"),
             41: ("#ffd54f", "$"), 44: ("#37474f", "O"), 45: ("#ffd54f", "¢"), 47: ("#5c6bc0", "W"), 48: ("#c0ca33", "⚑"),
             49: ("#a1887f", "D"), 50: ("#b71c1c", "B"), 51: ("#c62828", ""), 53: ("#880e4f", "B"), 56: ("#9e9e9e", "■")}
    colour, sign = named.get(i, ("#cfd8dc", str(i)))
    return '<rect x="6" y="6" width="52" height="52" rx="8" fill="%s"/>' % colour + label(sign)

def bg(i):
    fills = ["#c5cae9", "#9fa8da", "#3949ab", "#eceff1"]
    return '<rect width="64" height="64" fill="%s"/>' % fills[i]

def top(i):
    looks = {0: ("#212121", 0.6), 1: ("#b3e5fc", 0.6), 2: ("#81d4fa", 0.75), 3: ("#b3e5fc", 0.5), 4: ("#ffb300", 0.55),
             5: ("#616161", 0.6), 7: ("#8d6e63", 0.35), 8: ("#8d6e63", 0.35), 9: ("#8d6e63", 0.35)}
    colour, alpha = looks.get(i, ("#90a4ae", 0.5))
    return '<rect x="2" y="2" width="60" height="60" rx="6" fill="%s" fill-opacity="%.2f"/>' % (colour, alpha)

def surface(i):
    if i == 0:
        return '<rect width="64" height="64" fill="#ffe0b2"/>'
    if i == 1:
        return '<rect width="64" height="64" fill="#a5d6a7"/>'
    if i == 2:
        return '<rect width="64" height="64" fill="#6d4c41"/><ellipse cx="32" cy="40" rx="20" ry="10" fill="#3e2723"/>'
    if i == 3:
        return '<rect width="64" height="64" fill="#4fc3f7"/>'
    arrows = {6: "→", 10: "→", 15: "→", 7: "↓", 8: "↓", 12: "↓", 4: "←", 11: "←", 13: "←", 5: "↑", 9: "↑", 14: "↑"}
    return '<rect width="64" height="64" fill="#78909c"/>' + label(arrows.get(i, "·"), "#eceff1", 28)

def main():
    sets = {"elem": (80, elem), "bg": (4, bg), "top": (10, top), "surface": (16, surface),
            "surfacecollect": (2, lambda i: '<rect x="4" y="4" width="56" height="56" rx="12" fill="#d7a86e"/>'),
            "mark": (2, lambda i: '<circle cx="32" cy="32" r="8" fill="#ff4081"/>')}
    for name, (count, draw) in sets.items():
        for i in range(count):
            render(draw(i), os.path.join(OUT, name, "%s_%d.png" % (name, i)))
            if name in ("top", "surface", "surfacecollect"):
                # Icons of every piece are looked up under elem/ by the piece's tile name.
                render(draw(i), os.path.join(OUT, "elem", "%s_%d.png" % (name, i)))
    for prefix, colour in (("s", "#ef9a9a"), ("b", "#fff176"), ("i", "#b3e5fc")):
        for c in range(1, 4):
            for r in range(1, 4):
                render('<rect x="4" y="4" width="%d" height="%d" rx="10" fill="%s"/>' % (c * CELL - 8, r * CELL - 8, colour),
                       os.path.join(OUT, "hide", "%s_%dx%d.png" % (prefix, c, r)), c * CELL, r * CELL)
    render('<rect x="4" y="4" width="56" height="56" rx="6" fill="#546e7a" stroke="#263238" stroke-width="3"/>',
           os.path.join(OUT, "conveyorBelt.png"))
    render('<circle cx="32" cy="34" r="22" fill="#ffffff"/>' + label("✓", "#2e7d32", 30), os.path.join(OUT, "elem", "dog_trigger.png"))

if __name__ == "__main__":
    main()
