#!/usr/bin/env python3
"""Draws Lumbrook's pictures as SVG and rasterises them with rsvg-convert.

Every picture is a small SVG built from the palette and shape helpers below, so changing a
colour here and running the script again redraws the whole set consistently:

    tools/art/gen_art.py            # writes res/tex/... and res/tileMap_m2/...
    tools/art/gen_art.py --keep-svg # also leaves the SVG sources beside the build, for editing

Sizes follow what the screens expect (board cells are 64 x 64; backgrounds are the design
resolution 1136 x 640). Pictures whose look is not drawn specially get a panel, badge or
button chosen from their name.
"""
import argparse
import concurrent.futures
import hashlib
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "res")
FONT = "WenQuanYi Micro Hei"

# --- palette: change a colour here and regenerate ------------------------------------------
ELEMENTS = [  # the six base colours, each with its own shape
    ("red", "#e8453c", "circle"),
    ("orange", "#f59a23", "square"),
    ("yellow", "#f7d038", "star"),
    ("green", "#4cbb5c", "triangle"),
    ("blue", "#3a8ee6", "diamond"),
    ("purple", "#9b59d0", "hexagon"),
]
UI = {
    "panel": "#fdf3dc",
    "panel_edge": "#a8703a",
    "panel_dark": "#6b4423",
    "ink": "#5b3a1e",
    "gold": "#f5c242",
    "gold_dark": "#c98d12",
    "green": "#4cbb5c",
    "blue": "#3a8ee6",
    "orange": "#f59a23",
    "red": "#e8453c",
    "purple": "#9b59d0",
    "grey": "#9aa3ad",
    "sky_top": "#74c2ef",
    "sky_bottom": "#dff4ff",
    "grass": "#7cc96a",
    "grass_dark": "#4f9a45",
    "wood": "#b07a45",
    "wood_dark": "#7d5128",
    "ice": "#bfe8ff",
    "tile_light": "#f4e9d0",
    "tile_dark": "#e5d3ad",
}


def shade(hex_colour, k):
    """Lighter for k > 0, darker for k < 0 (k in -1..1)."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    if k >= 0:
        r, g, b = (int(c + (255 - c) * k) for c in (r, g, b))
    else:
        r, g, b = (int(c * (1 + k)) for c in (r, g, b))
    return "#%02x%02x%02x" % (r, g, b)


def hue(index, s=0.55, l=0.55):
    h = (index * 47) % 360 / 360.0
    q = l * (1 + s) if l < 0.5 else l + s - l * s
    p = 2 * l - q

    def f(t):
        t %= 1
        if t < 1 / 6:
            return p + (q - p) * 6 * t
        if t < 1 / 2:
            return q
        if t < 2 / 3:
            return p + (q - p) * (2 / 3 - t) * 6
        return p

    return "#%02x%02x%02x" % tuple(int(255 * f(h + o)) for o in (1 / 3, 0, -1 / 3))


# --- SVG helpers ------------------------------------------------------------------------------
def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"<defs>{defs}</defs>{body}</svg>")


def grad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def rgrad(gid, inner, outer):
    return (f'<radialGradient id="{gid}" cx="0.38" cy="0.32" r="0.75">'
            f'<stop offset="0" stop-color="{inner}"/><stop offset="1" stop-color="{outer}"/></radialGradient>')


def text(x, y, s, size, fill="#ffffff", stroke=None, anchor="middle", weight="bold"):
    st = f' stroke="{stroke}" stroke-width="{max(2, size // 8)}" paint-order="stroke"' if stroke else ""
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="{anchor}" dominant-baseline="central" fill="{fill}"{st}>{s}</text>')


def polygon(points, fill, stroke, width=3):
    pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
    return f'<polygon points="{pts}" fill="{fill}" stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round"/>'


def star_points(cx, cy, r_out, r_in, n=5, turn=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(turn + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, r, n, turn=-90):
    return [(cx + r * math.cos(math.radians(turn + i * 360 / n)), cy + r * math.sin(math.radians(turn + i * 360 / n)))
            for i in range(n)]


def shape(kind, cx, cy, r, fill, stroke):
    if kind == "circle":
        return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{stroke}" stroke-width="3"/>'
    if kind == "square":
        return (f'<rect x="{cx - r * 0.9}" y="{cy - r * 0.9}" width="{r * 1.8}" height="{r * 1.8}" rx="{r * 0.35}" '
                f'fill="{fill}" stroke="{stroke}" stroke-width="3"/>')
    if kind == "star":
        return polygon(star_points(cx, cy + r * 0.06, r * 1.08, r * 0.5), fill, stroke)
    if kind == "triangle":
        return polygon(regular(cx, cy + r * 0.18, r * 1.1, 3), fill, stroke)
    if kind == "diamond":
        return polygon([(cx, cy - r * 1.05), (cx + r * 0.8, cy), (cx, cy + r * 1.05), (cx - r * 0.8, cy)], fill, stroke)
    if kind == "hexagon":
        return polygon(regular(cx, cy, r, 6, 0), fill, stroke)
    raise ValueError(kind)


def gloss(cx, cy, r):
    return (f'<ellipse cx="{cx - r * 0.25}" cy="{cy - r * 0.42}" rx="{r * 0.42}" ry="{r * 0.2}" '
            f'fill="#ffffff" opacity="0.55"/>')


def panel_body(w, h, fill, edge, radius=None, border=None, inner=True):
    radius = radius if radius is not None else min(w, h) * 0.18
    border = border if border is not None else max(3, min(w, h) // 16)
    b = border
    body = (f'<rect x="{b / 2}" y="{b / 2}" width="{w - b}" height="{h - b}" rx="{radius}" fill="{fill}" '
            f'stroke="{edge}" stroke-width="{b}"/>')
    if inner and min(w, h) > 40:
        body += (f'<rect x="{b * 1.8}" y="{b * 1.8}" width="{w - b * 3.6}" height="{h - b * 3.6}" rx="{radius * 0.7}" '
                 f'fill="none" stroke="{shade(edge, 0.45)}" stroke-width="{max(1, b // 3)}" opacity="0.8"/>')
    return body


# --- board pictures (64 x 64 cells) -----------------------------------------------------------
CELL = 64


def element(i):
    name, colour, kind = ELEMENTS[i]
    defs = rgrad("g", shade(colour, 0.45), colour)
    body = shape(kind, 32, 32, 24, "url(#g)", shade(colour, -0.45)) + gloss(32, 32, 24)
    return svg(CELL, CELL, body, defs)


def orb(icon, base="#fff6e0"):
    defs = rgrad("o", "#ffffff", base)
    body = (f'<circle cx="32" cy="32" r="27" fill="url(#o)" stroke="{UI["ink"]}" stroke-width="3"/>' + icon +
            gloss(32, 32, 27))
    return svg(CELL, CELL, body, defs)


def special(tile):
    ink = UI["ink"]
    if tile == 6:  # paper plane
        return orb(polygon([(12, 34), (52, 16), (36, 50), (30, 38)], "#ffffff", ink, 2.5) +
                   polygon([(30, 38), (52, 16), (26, 44)], "#d9e6f2", ink, 2))
    if tile in (7, 8, 9):  # area bombs: one ring per size step
        rings = {7: 1, 8: 2, 9: 3}[tile]
        body = f'<circle cx="32" cy="35" r="13" fill="#3b3b46" stroke="{ink}" stroke-width="2"/>'
        body += f'<path d="M38 24 Q44 14 50 16" stroke="{UI["orange"]}" stroke-width="3" fill="none"/>'
        for k in range(rings):
            body += f'<circle cx="32" cy="35" r="{16 + 4 * k}" fill="none" stroke="{UI["red"]}" stroke-width="2" opacity="0.8"/>'
        return orb(body)
    if tile == 10:  # colour bomb: a ball of all six colours
        body = ""
        for k, (_, colour, _) in enumerate(ELEMENTS):
            a0, a1 = math.radians(k * 60 - 90), math.radians(k * 60 - 30)
            body += (f'<path d="M32 32 L{32 + 22 * math.cos(a0):.1f} {32 + 22 * math.sin(a0):.1f} '
                     f'A22 22 0 0 1 {32 + 22 * math.cos(a1):.1f} {32 + 22 * math.sin(a1):.1f} Z" fill="{colour}"/>')
        body += f'<circle cx="32" cy="32" r="8" fill="#ffffff" stroke="{ink}" stroke-width="2"/>'
        return orb(body, "#ffe9f6")
    if tile == 11:  # line blaster: arrows both ways
        return orb(polygon([(8, 32), (20, 22), (20, 28), (44, 28), (44, 22), (56, 32), (44, 42), (44, 36), (20, 36), (20, 42)],
                           UI["blue"], ink, 2))
    if tile == 14:  # big cross
        return orb(polygon([(26, 10), (38, 10), (38, 26), (54, 26), (54, 38), (38, 38), (38, 54), (26, 54), (26, 38), (10, 38),
                            (10, 26), (26, 26)], UI["orange"], ink, 2))
    return None


def crate(tile):
    wood, dark = UI["wood"], UI["wood_dark"]
    body = f'<rect x="5" y="5" width="54" height="54" rx="6" fill="{wood}" stroke="{dark}" stroke-width="4"/>'
    body += f'<path d="M8 8 L56 56 M56 8 L8 56" stroke="{dark}" stroke-width="5"/>'
    for y in (20, 32, 44):
        body += f'<line x1="8" y1="{y}" x2="56" y2="{y}" stroke="{shade(wood, -0.2)}" stroke-width="2"/>'
    if tile == 13:  # the reinforced crate: metal corners
        for x, y in ((5, 5), (47, 5), (5, 47), (47, 47)):
            body += f'<rect x="{x}" y="{y}" width="12" height="12" rx="2" fill="{UI["grey"]}" stroke="#555" stroke-width="2"/>'
    return svg(CELL, CELL, body)


def cat(tile):
    colour = ELEMENTS[(tile - 19) % 6][1]
    ink = UI["ink"]
    body = polygon([(12, 26), (16, 6), (28, 18)], colour, ink, 2.5) + polygon([(52, 26), (48, 6), (36, 18)], colour, ink, 2.5)
    body += f'<circle cx="32" cy="36" r="22" fill="{colour}" stroke="{ink}" stroke-width="3"/>'
    body += f'<circle cx="24" cy="33" r="4" fill="{ink}"/><circle cx="40" cy="33" r="4" fill="{ink}"/>'
    body += f'<path d="M28 44 Q32 48 36 44" stroke="{ink}" stroke-width="2.5" fill="none"/>'
    return svg(CELL, CELL, body)


def arrow_points(direction, cx=32, cy=32, r=18):
    """A fat arrow pointing up, right, down or left."""
    up = [(0, -1), (0.8, -0.1), (0.35, -0.1), (0.35, 1), (-0.35, 1), (-0.35, -0.1), (-0.8, -0.1)]
    turn = {"up": 0, "right": 90, "down": 180, "left": 270}[direction]
    a = math.radians(turn)
    return [(cx + r * (x * math.cos(a) - y * math.sin(a)), cy + r * (x * math.sin(a) + y * math.cos(a))) for x, y in up]


def block(colour, inner=""):
    dark = shade(colour, -0.45)
    return svg(CELL, CELL, f'<rect x="5" y="5" width="54" height="54" rx="12" fill="{colour}" stroke="{dark}" stroke-width="4"/>' +
               inner + gloss(32, 32, 26))


def dog(pose):
    """The board's dog seen from the side, facing right: "stand", "run0"/"run1" (its stride) or
    "hit" (knocked back, eyes shut)."""
    ink, coat, dark = UI["ink"], "#c8925a", UI["wood_dark"]
    bob = {"run0": -2, "run1": 1}.get(pose, 0)
    tilt = -8 if pose == "hit" else 0
    legs = {"stand": ((17, 0), (23, 0), (37, 0), (43, 0)), "run0": ((12, -5), (20, 4), (34, -5), (44, 5)),
            "run1": ((16, 4), (24, -4), (38, 4), (42, -4)), "hit": ((15, 0), (22, 0), (38, 0), (44, 0))}[pose]
    body = '<ellipse cx="32" cy="58" rx="22" ry="4" fill="#000000" opacity="0.18"/>'
    body += f'<g transform="translate(0 {bob}) rotate({tilt} 32 40)">'
    for x, swing in legs:
        body += (f'<rect x="{x}" y="42" width="6" height="14" rx="3" fill="{coat}" stroke="{ink}" stroke-width="2" '
                 f'transform="rotate({swing} {x + 3} 42)"/>')
    tail = "M14 36 Q4 30 8 18" if pose != "hit" else "M14 38 Q4 42 2 34"
    body += f'<path d="{tail}" stroke="{ink}" stroke-width="7" fill="none" stroke-linecap="round"/>'
    body += f'<path d="{tail}" stroke="{coat}" stroke-width="4" fill="none" stroke-linecap="round"/>'
    body += f'<ellipse cx="30" cy="38" rx="18" ry="11" fill="{coat}" stroke="{ink}" stroke-width="3"/>'
    body += f'<ellipse cx="26" cy="34" rx="6" ry="4" fill="{dark}" opacity="0.55"/>'
    body += f'<circle cx="45" cy="24" r="11" fill="{coat}" stroke="{ink}" stroke-width="3"/>'
    body += f'<ellipse cx="54" cy="28" rx="7" ry="5" fill="#f3e0c4" stroke="{ink}" stroke-width="2"/>'
    body += f'<circle cx="60" cy="26" r="2.8" fill="{ink}"/>'
    body += f'<ellipse cx="40" cy="24" rx="4.5" ry="9" transform="rotate(20 40 24)" fill="{dark}" stroke="{ink}" stroke-width="2"/>'
    if pose == "hit":
        body += f'<path d="M45 18 L51 22 M51 18 L45 22" stroke="{ink}" stroke-width="2.5" stroke-linecap="round"/>'
    else:
        body += f'<circle cx="49" cy="20" r="2.6" fill="{ink}"/><circle cx="49.8" cy="19.2" r="0.9" fill="#ffffff"/>'
    body += f'<path d="M36 31 Q40 36 46 34" stroke="{UI["red"]}" stroke-width="4" fill="none" stroke-linecap="round"/>'
    body += f'<circle cx="43" cy="35" r="2.5" fill="{UI["gold"]}" stroke="{ink}" stroke-width="1"/>'
    body += '</g>'
    if pose == "hit":
        star = lambda x, y: [(x + (5 if k % 2 == 0 else 2.2) * math.cos(math.radians(k * 36 - 90)),
                              y + (5 if k % 2 == 0 else 2.2) * math.sin(math.radians(k * 36 - 90))) for k in range(10)]
        body += "".join(polygon(star(x, y), UI["gold"], ink, 1) for x, y in ((50, 7), (59, 13)))
    return svg(CELL, CELL, body)


def named_piece(tile):
    """Board pieces with a meaning of their own; None for the rest."""
    ink = UI["ink"]
    if tile == 18:  # mystery box
        return block(UI["blue"], text(32, 33, "?", 36, "#ffffff", ink))
    if tile == 25:  # mole
        return svg(CELL, CELL, f'<ellipse cx="32" cy="54" rx="26" ry="7" fill="#3e2723"/>'
                               f'<ellipse cx="32" cy="36" rx="20" ry="22" fill="#8d6e63" stroke="{ink}" stroke-width="3"/>'
                               f'<circle cx="25" cy="30" r="3.5" fill="{ink}"/><circle cx="39" cy="30" r="3.5" fill="{ink}"/>'
                               f'<ellipse cx="32" cy="40" rx="6" ry="4" fill="#f48fb1"/>')
    if tile in (29, 71, 72):  # pieces that push their neighbours one way
        direction = {29: "up", 71: "right", 72: "left"}[tile]
        return orb(polygon(arrow_points(direction), UI["gold"], ink, 2.5))
    if tile in (31, 32):  # cookies, small and big
        r = 18 if tile == 31 else 25
        chips = "".join(f'<circle cx="{32 + r * 0.5 * math.cos(a):.1f}" cy="{32 + r * 0.5 * math.sin(a):.1f}" r="3" fill="#5d4037"/>'
                        for a in (0.3, 1.9, 3.4, 4.9))
        return svg(CELL, CELL, f'<circle cx="32" cy="32" r="{r}" fill="#d7a86e" stroke="#8d6e63" stroke-width="3"/>' + chips)
    if tile == 33:  # honey pot
        return svg(CELL, CELL, f'<path d="M14 26 Q14 56 32 56 Q50 56 50 26 Z" fill="{UI["gold"]}" stroke="{ink}" stroke-width="3"/>'
                               f'<rect x="12" y="18" width="40" height="10" rx="4" fill="{UI["wood"]}" stroke="{ink}" stroke-width="2"/>'
                               + text(32, 42, "H", 18, ink))
    if tile in (41, 45):  # coins on the board, big and small
        r = 22 if tile == 41 else 15
        return svg(CELL, CELL, f'<circle cx="32" cy="32" r="{r}" fill="{UI["gold"]}" stroke="{UI["gold_dark"]}" stroke-width="4"/>'
                               + text(32, 33, "$", int(r * 1.2), UI["gold_dark"]) + gloss(32, 32, r))
    if tile == 44:  # a hole
        return svg(CELL, CELL, '<ellipse cx="32" cy="34" rx="24" ry="18" fill="#263238" stroke="#101010" stroke-width="3"/>')
    if tile == 47:  # the walker
        return svg(CELL, CELL, f'<circle cx="32" cy="22" r="12" fill="#ffe0b2" stroke="{ink}" stroke-width="3"/>'
                               f'<rect x="20" y="33" width="24" height="22" rx="8" fill="{UI["blue"]}" stroke="{ink}" stroke-width="3"/>'
                               f'<circle cx="28" cy="21" r="2.5" fill="{ink}"/><circle cx="36" cy="21" r="2.5" fill="{ink}"/>')
    if tile == 48:  # the walker's goal
        return svg(CELL, CELL, f'<line x1="20" y1="8" x2="20" y2="58" stroke="{UI["wood_dark"]}" stroke-width="5"/>' +
                   polygon([(22, 10), (52, 20), (22, 32)], UI["red"], ink, 2.5))
    if tile == 49:  # the dog, standing
        return dog("stand")
    if tile in (50, 53):  # the boss's anchor cell
        colour = UI["red"] if tile == 50 else UI["purple"]
        return block(colour, f'<circle cx="24" cy="28" r="6" fill="#ffffff"/><circle cx="40" cy="28" r="6" fill="#ffffff"/>'
                             f'<circle cx="24" cy="29" r="3" fill="{ink}"/><circle cx="40" cy="29" r="3" fill="{ink}"/>'
                             f'<path d="M20 44 L26 40 L32 44 L38 40 L44 44" stroke="#ffffff" stroke-width="3" fill="none"/>')
    if tile == 51:  # the boss's body
        return svg(CELL, CELL, f'<rect width="64" height="64" fill="{shade(UI["red"], -0.2)}"/>'
                               f'<circle cx="20" cy="20" r="6" fill="{shade(UI["red"], 0.2)}"/><circle cx="44" cy="44" r="8" fill="{shade(UI["red"], 0.2)}"/>')
    if tile == 56:  # stone
        return block(UI["grey"], f'<path d="M16 22 L30 30 L24 44" stroke="#5f6770" stroke-width="3" fill="none"/>')
    return None


def obstacle(tile):
    """Every other board piece: a block whose hue and pattern follow its number."""
    colour = hue(tile)
    dark = shade(colour, -0.45)
    body = f'<rect x="5" y="5" width="54" height="54" rx="12" fill="{colour}" stroke="{dark}" stroke-width="4"/>'
    pattern = tile % 4
    if pattern == 0:
        for x, y in ((20, 20), (44, 20), (32, 32), (20, 44), (44, 44)):
            body += f'<circle cx="{x}" cy="{y}" r="5" fill="{shade(colour, 0.4)}"/>'
    elif pattern == 1:
        for y in (18, 32, 46):
            body += f'<line x1="12" y1="{y}" x2="52" y2="{y}" stroke="{shade(colour, 0.35)}" stroke-width="5" stroke-linecap="round"/>'
    elif pattern == 2:
        body += f'<path d="M14 20 L30 30 L22 40 L40 50 M34 14 L44 28 L52 26" stroke="{dark}" stroke-width="3" fill="none"/>'
    else:
        for r in (8, 16):
            body += f'<circle cx="32" cy="32" r="{r}" fill="none" stroke="{shade(colour, 0.4)}" stroke-width="4"/>'
    body += gloss(32, 32, 26)
    return svg(CELL, CELL, body)


def board_tile(i):
    if i == 2:  # the cell frame drawn over the floor: clear inside, a soft rim
        return svg(CELL, CELL, f'<rect x="1.5" y="1.5" width="61" height="61" rx="5" fill="none" '
                               f'stroke="{shade(UI["panel_edge"], 0.35)}" stroke-width="3" opacity="0.6"/>')
    if i == 3:  # a gap in the board: nothing to see
        return svg(CELL, CELL, "")
    colours = [UI["tile_light"], UI["tile_dark"]]
    c = colours[i % 4]
    # Square to the edge, so neighbouring cells join into one floor.
    return svg(CELL, CELL, f'<rect width="64" height="64" fill="{c}"/>'
                           f'<rect x="0.5" y="0.5" width="63" height="63" fill="none" stroke="{shade(c, -0.08)}" stroke-width="1"/>')


BELT_DIRECTIONS = {4: "left", 5: "up", 6: "right", 7: "down", 8: "down", 9: "up", 10: "right", 11: "left",
                   12: "down", 13: "left", 14: "up", 15: "right"}


def surface(i):
    """Floors: 0 sand, 1 tower path, 2 burrow, 3 river, 4..15 conveyor belts by direction."""
    if i == 0:
        return svg(CELL, CELL, '<rect width="64" height="64" fill="#f3d9a4"/>' + "".join(
            f'<circle cx="{x}" cy="{y}" r="1.6" fill="#c9a86a"/>' for x, y in ((12, 14), (40, 20), (24, 44), (52, 50), (50, 8))))
    if i == 1:
        return svg(CELL, CELL, f'<rect width="64" height="64" fill="{shade(UI["grass"], 0.2)}"/>'
                               f'<rect x="8" y="8" width="48" height="48" rx="6" fill="#e8d9b5" stroke="#bfa77a" stroke-width="3"/>')
    if i == 2:
        return svg(CELL, CELL, '<rect width="64" height="64" fill="#8d6e63"/><ellipse cx="32" cy="38" rx="20" ry="11" fill="#3e2723"/>')
    if i == 3:
        return svg(CELL, CELL, f'<rect width="64" height="64" fill="#4fb3e8"/>'
                               '<path d="M6 22 Q16 16 26 22 T46 22 T66 22 M-2 44 Q8 38 18 44 T38 44 T58 44" stroke="#bfe9ff" stroke-width="3" fill="none"/>')
    return svg(CELL, CELL, '<rect width="64" height="64" fill="#5d6670"/>'
                           '<rect x="0" y="0" width="64" height="64" fill="none" stroke="#3b4249" stroke-width="4"/>' +
               polygon(arrow_points(BELT_DIRECTIONS[i], r=16), UI["gold"], "#3b4249", 2))


def top_cover(i):
    """Covers over a piece: 0 net, 1..3 ice of growing thickness, 4 honey, 5 chains, 7..9 mud."""
    if i == 0:
        body = ""
        for x in range(6, 62, 13):
            body += f'<line x1="{x}" y1="2" x2="{x}" y2="62" stroke="#3b2f2a" stroke-width="3"/>'
            body += f'<line x1="2" y1="{x}" x2="62" y2="{x}" stroke="#3b2f2a" stroke-width="3"/>'
        return svg(CELL, CELL, body)
    if i in (1, 2, 3):
        alpha = {1: 0.45, 2: 0.62, 3: 0.8}[i]
        body = f'<rect x="3" y="3" width="58" height="58" rx="8" fill="{UI["ice"]}" opacity="{alpha}" stroke="#7fb8d8" stroke-width="{i + 1}"/>'
        body += '<path d="M12 16 L24 10 M40 52 L54 44 M14 44 L20 50" stroke="#ffffff" stroke-width="3"/>'
        return svg(CELL, CELL, body)
    if i == 4:
        return svg(CELL, CELL, f'<path d="M2 10 Q32 0 62 10 V54 Q48 62 40 52 Q32 64 22 54 Q10 62 2 52 Z" fill="{UI["gold"]}" opacity="0.6"/>')
    if i in (5, 6):
        body = ""
        for k in range(5):
            x = 6 + k * 12
            body += f'<ellipse cx="{x}" cy="{x}" rx="8" ry="5" transform="rotate(45 {x} {x})" fill="none" stroke="#6d7680" stroke-width="4"/>'
            body += f'<ellipse cx="{64 - x}" cy="{x}" rx="8" ry="5" transform="rotate(-45 {64 - x} {x})" fill="none" stroke="#6d7680" stroke-width="4"/>'
        return svg(CELL, CELL, body)
    alpha = {7: 0.35, 8: 0.5, 9: 0.65}.get(i, 0.4)
    return svg(CELL, CELL, f'<rect x="2" y="2" width="60" height="60" rx="12" fill="#7d5128" opacity="{alpha}"/>'
                           '<circle cx="20" cy="22" r="5" fill="#5d3a1a" opacity="0.6"/><circle cx="44" cy="42" r="6" fill="#5d3a1a" opacity="0.6"/>')


def frame_piece(sides, cap=False):
    """Board frame: a wooden rim along the given sides (t, r, b, l) of a piece 8 px larger than a
    cell on every side. The board lays it centred under the cell, so only the rim shows."""
    wood, dark = UI["wood"], UI["wood_dark"]
    size = CELL + 16
    body = ""
    spans = {"t": (0, 0, size, 8), "b": (0, size - 8, size, 8), "l": (0, 0, 8, size), "r": (size - 8, 0, 8, size)}
    for s in sides:
        x, y, w, h = spans[s]
        body += f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="3" fill="{wood}" stroke="{dark}" stroke-width="2"/>'
    if cap:
        body += f'<rect x="1" y="1" width="{size - 2}" height="{size - 2}" rx="8" fill="none" stroke="{dark}" stroke-width="2"/>'
    return svg(size, size, body)


def board_pictures():
    out = {}
    for i in range(6):
        out[f"tileMap_m2/elem/elem_{i}.png"] = element(i)
    for i in range(6, 80):
        out[f"tileMap_m2/elem/elem_{i}.png"] = (special(i) or named_piece(i) or (crate(i) if i in (12, 13) else
                                                                               cat(i) if 19 <= i <= 24 else obstacle(i)))
    for i in range(4):
        out[f"tileMap_m2/bg/bg_{i}.png"] = board_tile(i)
    for i in range(16):
        out[f"tileMap_m2/surface/surface_{i}.png"] = surface(i)
    for i in range(10):
        out[f"tileMap_m2/top/top_{i}.png"] = top_cover(i)
    for i in range(2):
        ring = f'<circle cx="32" cy="32" r="24" fill="none" stroke="{[UI["gold"], UI["red"]][i]}" stroke-width="5" stroke-dasharray="8 5"/>'
        out[f"tileMap_m2/mark/mark_{i}.png"] = svg(CELL, CELL, ring)
        # Biscuits laid on the floor, collected when a piece above them clears.
        biscuit = (f'<rect x="8" y="8" width="48" height="48" rx="12" fill="{["#d7a86e", "#e8b4c8"][i]}" stroke="#8d6e63" stroke-width="3"/>' +
                   "".join(f'<circle cx="{x}" cy="{y}" r="2.5" fill="#8d6e63"/>' for x, y in ((22, 22), (42, 22), (32, 32), (22, 42), (42, 42))))
        out[f"tileMap_m2/surfacecollect/surfacecollect_{i}.png"] = svg(CELL, CELL, biscuit)
    # Every piece's icon is also looked up under elem/ by its tile name.
    for name in [k for k in out if k.split("/")[1] in ("top", "surface", "surfacecollect")]:
        out["tileMap_m2/elem/" + name.split("/")[-1]] = out[name]
    out["tileMap_m2/frame_2.png"] = frame_piece("lr")
    out["tileMap_m2/frame_2x.png"] = frame_piece("rb")
    out["tileMap_m2/frame_3.png"] = frame_piece("ltr")
    out["tileMap_m2/frame_4.png"] = frame_piece("tlbr", cap=True)
    # The straight edge: a rim one cell long, laid against the cell's open side.
    out["tileMap_m2/t.png"] = svg(8, CELL, f'<rect x="0" y="0" width="8" height="{CELL}" fill="{UI["wood"]}" stroke="{UI["wood_dark"]}" stroke-width="2"/>')
    belt = f'<rect x="0" y="10" width="64" height="44" fill="#5d6670"/>' + "".join(
        f'<path d="M{x} 20 L{x + 12} 32 L{x} 44" stroke="{UI["gold"]}" stroke-width="5" fill="none"/>' for x in (10, 34))
    out["tileMap_m2/conveyorBelt.png"] = svg(CELL, CELL, belt)
    # The dog's other poses, frames of its armature (tools/maps/gen_armatures.py).
    for pose in ("run0", "run1", "hit"):
        out[f"tileMap_m2/elem/dog_{pose}.png"] = dog(pose)
    out["tileMap_m2/elem/dog_trigger.png"] = svg(CELL, CELL, f'<circle cx="32" cy="34" r="22" fill="{UI["wood"]}" stroke="{UI["ink"]}" stroke-width="3"/>'
                                                 f'<ellipse cx="14" cy="30" rx="7" ry="14" fill="{UI["wood_dark"]}"/><ellipse cx="50" cy="30" rx="7" ry="14" fill="{UI["wood_dark"]}"/>'
                                                 f'<circle cx="25" cy="31" r="3.5" fill="{UI["ink"]}"/><circle cx="39" cy="31" r="3.5" fill="{UI["ink"]}"/>'
                                                 f'<ellipse cx="32" cy="42" rx="6" ry="4" fill="{UI["ink"]}"/>')
    # Treasures hidden under the floor, one picture per footprint in cells.
    hidden = {"s": (UI["orange"], "star"), "i": (UI["blue"], "diamond"), "b": (UI["green"], "square")}
    for key, (colour, kind) in hidden.items():
        for cols in (1, 2, 3):
            for rows in (1, 2, 3):
                w, h = CELL * cols, CELL * rows
                r = min(w, h) * 0.3
                body = (f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="10" fill="{shade(colour, 0.6)}" opacity="0.85" '
                        f'stroke="{shade(colour, -0.3)}" stroke-width="3"/>' + shape(kind, w / 2, h / 2, r, colour, UI["ink"]) + gloss(w / 2, h / 2, r))
                out[f"tileMap_m2/hide/{key}_{cols}x{rows}.png"] = svg(w, h, body)
    # Portal marks: where pieces drop in from above, or come in from a side; one colour per pair.
    for c in range(1, 8):
        colour = hue(c * 2 + 3, 0.6, 0.55)
        out[f"tex/common/elemImg/in_{c}.png"] = svg(CELL, 24, f'<rect x="2" y="2" width="60" height="20" rx="10" fill="{colour}" stroke="{UI["ink"]}" stroke-width="2"/>' +
                                                    polygon([(24, 7), (40, 7), (32, 18)], "#ffffff", "none", 0))
        out[f"tex/common/elemImg/side_{c}.png"] = svg(24, CELL, f'<rect x="2" y="2" width="20" height="60" rx="10" fill="{colour}" stroke="{UI["ink"]}" stroke-width="2"/>' +
                                                      polygon([(7, 24), (7, 40), (18, 32)], "#ffffff", "none", 0))
    return out


# --- user interface ---------------------------------------------------------------------------
def button(w, h, colour, label=None):
    defs = grad("b", shade(colour, 0.35), shade(colour, -0.15))
    body = (f'<rect x="2" y="{h * 0.1}" width="{w - 4}" height="{h * 0.88}" rx="{h * 0.4}" fill="{shade(colour, -0.45)}"/>'
            f'<rect x="2" y="2" width="{w - 4}" height="{h * 0.84}" rx="{h * 0.4}" fill="url(#b)" stroke="{shade(colour, -0.45)}" stroke-width="3"/>'
            f'<rect x="{h * 0.3}" y="{h * 0.12}" width="{w - h * 0.6}" height="{h * 0.22}" rx="{h * 0.11}" fill="#ffffff" opacity="0.35"/>')
    if label:
        body += text(w / 2, h * 0.44, label, int(h * 0.42), stroke=shade(colour, -0.5))
    return svg(w, h, body, defs)


def round_icon(size, colour, glyph):
    c = size / 2
    defs = rgrad("r", shade(colour, 0.4), colour)
    body = f'<circle cx="{c}" cy="{c}" r="{c - 3}" fill="url(#r)" stroke="{shade(colour, -0.45)}" stroke-width="3"/>'
    return svg(size, size, body + glyph, defs)


def cross_glyph(size, colour="#ffffff"):
    a, b = size * 0.32, size * 0.68
    return f'<path d="M{a} {a} L{b} {b} M{b} {a} L{a} {b}" stroke="{colour}" stroke-width="{size * 0.12}" stroke-linecap="round"/>'


def gear_glyph(size):
    c = size / 2
    return (polygon(star_points(c, c, size * 0.3, size * 0.22, 8, 0), "#ffffff", UI["ink"], 2) +
            f'<circle cx="{c}" cy="{c}" r="{size * 0.1}" fill="{UI["ink"]}"/>')


def star_picture(size, colour=UI["gold"], empty=False):
    c = size / 2
    fill = "#d9d2c0" if empty else colour
    return svg(size, size, polygon(star_points(c, c * 1.04, c * 0.92, c * 0.42), fill, shade(fill, -0.45), max(2, size // 24)) +
               ("" if empty else gloss(c, c, c * 0.7)))


def padlock(size, colour=UI["gold"]):
    s = size / 64
    return svg(size, size, f'<path d="M{20 * s} {30 * s} V{20 * s} A{12 * s} {12 * s} 0 0 1 {44 * s} {20 * s} V{30 * s}" '
                           f'stroke="{UI["grey"]}" stroke-width="{6 * s}" fill="none"/>'
                           f'<rect x="{12 * s}" y="{28 * s}" width="{40 * s}" height="{30 * s}" rx="{6 * s}" fill="{colour}" stroke="{UI["ink"]}" stroke-width="{3 * s}"/>'
                           f'<circle cx="{32 * s}" cy="{42 * s}" r="{4 * s}" fill="{UI["ink"]}"/>')


def banner(w, h, label, colour=UI["red"]):
    body = (polygon([(0, h * 0.3), (w * 0.12, h * 0.3), (w * 0.12, h * 0.85), (0, h * 0.85), (w * 0.05, h * 0.58)], shade(colour, -0.3), shade(colour, -0.5), 2) +
            polygon([(w, h * 0.3), (w * 0.88, h * 0.3), (w * 0.88, h * 0.85), (w, h * 0.85), (w * 0.95, h * 0.58)], shade(colour, -0.3), shade(colour, -0.5), 2) +
            f'<rect x="{w * 0.08}" y="{h * 0.12}" width="{w * 0.84}" height="{h * 0.62}" rx="{h * 0.12}" fill="{colour}" stroke="{shade(colour, -0.5)}" stroke-width="3"/>' +
            text(w / 2, h * 0.43, label, int(h * 0.36), "#fff6d8", shade(colour, -0.55)))
    return svg(w, h, body)


def scenery(w, h, night=False):
    top, bottom = (("#2d3a6b", "#6a5a9c") if night else (UI["sky_top"], UI["sky_bottom"]))
    defs = grad("sky", top, bottom) + grad("hill", UI["grass"], UI["grass_dark"])
    body = f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'
    for cx, cy, r in ((w * 0.18, h * 0.2, 36), (w * 0.62, h * 0.14, 28), (w * 0.86, h * 0.28, 40)):
        body += f'<ellipse cx="{cx}" cy="{cy}" rx="{r * 2}" ry="{r * 0.8}" fill="#ffffff" opacity="0.75"/>'
    body += f'<path d="M0 {h * 0.72} Q{w * 0.25} {h * 0.55} {w * 0.5} {h * 0.7} T{w} {h * 0.66} V{h} H0 Z" fill="url(#hill)"/>'
    body += f'<path d="M0 {h * 0.86} Q{w * 0.3} {h * 0.76} {w * 0.62} {h * 0.88} T{w} {h * 0.84} V{h} H0 Z" fill="{UI["grass_dark"]}" opacity="0.8"/>'
    return svg(w, h, body, defs)


def logo():
    w, h = 560, 260
    defs = grad("l", "#ffe27a", UI["orange"])
    body = ""
    for k, (_, colour, kind) in enumerate(ELEMENTS):
        body += shape(kind, 80 + k * 80, 212, 20, colour, shade(colour, -0.45))
    body += (f'<text x="{w / 2}" y="110" font-family="{FONT}" font-size="112" font-weight="bold" text-anchor="middle" '
             f'dominant-baseline="central" fill="url(#l)" stroke="{UI["ink"]}" stroke-width="10" paint-order="stroke">Lumbrook</text>')
    body += f'<path d="M120 170 Q280 200 440 170" stroke="{UI["grass_dark"]}" stroke-width="8" fill="none" stroke-linecap="round"/>'
    return svg(w, h, body, defs)


ITEM_ICONS = {  # icon name -> (colour, drawing)
    "diamond": (UI["blue"], "gem"), "coin": (UI["gold"], "coin"), "dollar": (UI["green"], "coin"),
    "power": (UI["red"], "heart"), "hammer": (UI["wood"], "hammer"), "shield": (UI["blue"], "shield"),
}


def item_icon(name):
    size = 96
    c = size / 2
    base = name.rstrip("_0123456789") or name
    if base.startswith("diamond"):
        colour, kind = UI["blue"], "gem"
    elif base in ("coin", "dollar"):
        colour, kind = (UI["gold"] if base == "coin" else UI["green"]), "coin"
    elif base.startswith("power") or base.startswith("infinite_power"):
        colour, kind = UI["red"], "heart"
    elif base.startswith("head"):
        colour, kind = hue(int(hashlib.md5(name.encode()).hexdigest(), 16) % 97), "face"
    else:
        colour, kind = hue(int(hashlib.md5(name.encode()).hexdigest(), 16) % 97, 0.6, 0.5), "badge"
    ink = UI["ink"]
    if kind == "gem":
        body = polygon([(c, 12), (78, 36), (c, 86), (18, 36)], shade(colour, 0.2), shade(colour, -0.5)) + \
            polygon([(c, 12), (62, 36), (c, 86), (34, 36)], shade(colour, 0.5), shade(colour, -0.5), 1.5)
    elif kind == "coin":
        body = (f'<circle cx="{c}" cy="{c}" r="38" fill="{colour}" stroke="{shade(colour, -0.5)}" stroke-width="4"/>'
                f'<circle cx="{c}" cy="{c}" r="28" fill="none" stroke="{shade(colour, 0.4)}" stroke-width="3"/>' +
                text(c, c, "$" if base == "dollar" else "C", 40, shade(colour, -0.5)))
    elif kind == "heart":
        body = (f'<path d="M{c} 82 C 8 52 18 14 {c} 32 C 78 14 88 52 {c} 82 Z" fill="{colour}" stroke="{shade(colour, -0.5)}" stroke-width="4"/>' +
                polygon([(52, 30), (38, 54), (48, 54), (42, 72), (60, 46), (50, 46)], UI["gold"], ink, 2))
        if base.startswith("infinite"):
            body += text(c, 62, "∞", 30, "#ffffff", ink)
    elif kind == "face":
        body = (f'<circle cx="{c}" cy="{c}" r="38" fill="{colour}" stroke="{ink}" stroke-width="4"/>'
                f'<circle cx="36" cy="42" r="5" fill="{ink}"/><circle cx="60" cy="42" r="5" fill="{ink}"/>'
                f'<path d="M34 60 Q48 72 62 60" stroke="{ink}" stroke-width="4" fill="none"/>')
    else:
        label = "".join(p[0] for p in name.split("_") if p)[:3].upper()
        body = (polygon(regular(c, c, 40, 8, 22.5), colour, shade(colour, -0.5)) +
                text(c, c, label, 30, "#ffffff", shade(colour, -0.5)))
    return svg(size, size, body + gloss(c, c, 30))


# Pictures the screens load, with the size they are drawn at; the look comes from the name.
UI_PICTURES = """
tex/common/1.png tex/common/2.png tex/common/3.png tex/common/Tick.png tex/common/activity_icon/carnival.png
tex/common/activity_icon/time_bg.png tex/common/activity_icon/worldBoss.png tex/common/bag/bg.png tex/common/bag/bg1.png
tex/common/bag/lan_.png tex/common/bag/time.png tex/common/bag/yuan_900.png tex/common/battle/Closecall.png
tex/common/battle/Closecall_ch.png tex/common/battle/Victory.png tex/common/battle/Victory_en.png
tex/common/battle/Welldone.png tex/common/battle/Welldone_en.png tex/common/battle/add_bt.png tex/common/battle/award_1.png
tex/common/battle/award_2.png tex/common/battle/boss_end_1.png tex/common/battle/boss_end_1_en.png
tex/common/battle/boss_end_2.png tex/common/battle/boss_end_2_en.png tex/common/battle/bushu.png
tex/common/battle/button_li_bt.png tex/common/battle/end_bg_1.png tex/common/battle/end_bg_2.png
tex/common/battle/gaoguang.png tex/common/battle/guang1.png tex/common/battle/huangyuan.png tex/common/battle/li_bt_bg.png
tex/common/battle/li_bt_close.png tex/common/battle/li_bt_eff.png tex/common/battle/li_bt_exit.png
tex/common/battle/li_bt_music.png tex/common/battle/lock.png tex/common/battle/notrec_cat.png
tex/common/battle/notrec_tips.png tex/common/battle/pick_on.png tex/common/battle/shenzi.png tex/common/battle/star.png
tex/common/battle/star_1.png tex/common/battle/star_2.png tex/common/battle/title_.png tex/common/battle/video_icon.png
tex/common/battle/xiaobg.png tex/common/battle/xiaoyuandi.png tex/common/battle/youdi.png tex/common/battle/yuan.png
tex/common/battle/zuodi.png tex/common/bg/battle_bg.png tex/common/bg/loading_main_ui.png tex/common/button/Start.png
tex/common/button/button_22.png tex/common/button/button_33.png tex/common/button/button_4.png
tex/common/button/button_7.png tex/common/button/button_gr_1.png tex/common/button/button_green1.png
tex/common/button/double_bt.png tex/common/button/one_bt.png tex/common/button/set.png tex/common/button/trun_time_bt.png
tex/common/button/x.png tex/common/button/x_2.png tex/common/button/zant.png tex/common/card/card_bg_6.png
tex/common/card/card_bg_8.png tex/common/card/card_head_bg_1.png tex/common/card/card_head_bg_2.png
tex/common/card/card_y_1.png tex/common/card/card_y_2.png tex/common/card/lock_can.png tex/common/card/lock_not.png
tex/common/card/wcen.png tex/common/carnival/car_left_bg.png tex/common/signin/2@2x.png tex/common/signin/3@2x.png
tex/common/signin/bg2.png tex/common/signin/feng.png tex/common/signin/huangg.png tex/common/signin/juebiao_blen.png
tex/common/signin/juejiao_red.png tex/common/signin/lang.png tex/common/elemImg/boss_hp.png
tex/common/elemImg/boss_hp_bg.png tex/common/grid1.png tex/common/guide/bg.png tex/common/guide/black_bg.png
tex/common/guide/guide_name_bg.png tex/common/guide/jiantou.png tex/common/guide/miaos_bg.png tex/common/guide/panel_1.png
tex/common/guide/speak_bg_1.png tex/common/guide/tips.png tex/common/guide/tips1.png tex/common/guide/tips2.png
tex/common/loading/loading2.png tex/common/loading/loading3.png tex/common/lock.png
tex/common/mainUI/video.png tex/common/mask.png tex/common/panel_1.png tex/common/rank_bg.png tex/common/share/item_bg.png
tex/common/share/share_en_1.png tex/common/share/share_en_2.png tex/common/share/share_en_3.png
tex/common/share/share_img_1.png tex/common/share/share_img_2.png tex/common/share/share_img_3.png
tex/common/share/share_video.png tex/common/shop/FortuneCatStore.png tex/common/shop/Store.png tex/common/shop/red_tips.png
tex/common/shop/xiaoyuand9.png tex/common/signin/2@2x.png tex/common/signin/3@2x.png tex/common/signin/bg2.png
tex/common/signin/feng.png tex/common/signin/huangg.png tex/common/signin/juebiao_blen.png
tex/common/signin/juejiao_red.png tex/common/signin/lang.png tex/common/stage/award_.png tex/common/stage/bg_1.png
tex/common/stage/bg_2.png tex/common/stage/curstage.png tex/common/stage/new.png tex/common/stage/not_stage_bg.png
tex/common/stage/not_stage_bg2.png tex/common/stage/panzi.png tex/common/stage/stage_bg_1.png
tex/common/stage/stage_bg_3.png tex/common/stage/stage_bg_4.png tex/common/stage/xiaoyuandian.png
tex/common/stage/yuanj1.png tex/common/stage/yuanj2.png tex/common/stage/yuanj3.png
tex/common/stage/yuanj4.png tex/common/stage/s_bg2.png tex/common/stage/sm_bg_4.png tex/common/stage/small_bg.png
tex/common/stage/tiemLimit.png tex/common/tips.png tex/common/turntable/mid_b2.png tex/common/turntable/win.png
tex/common/turntable/win_coin.png tex/common/turntable/lock.png tex/common/award_1.png tex/common/award_2.png
tex/common/award_3.png tex/common/award_4.png tex/common/world_boss/wordbossen.png tex/common/world_boss/y_bg.png tex/common/zwnr.png
tex/common/get_item/light_bar.png tex/common/get_item/shine.png tex/common/get_item/title.png
tex/common/button/close.png tex/turntable/head_frame.png tex/common/loading/logo.png
tex/common/loading/logo_bg_en.png tex/common/mainUI/infinite.png
tex/common/elemImg/ls_tip_1.png tex/common/elemImg/ls_tip_2.png tex/common/elemImg/ls_tip_3.png
tex/common/elemImg/ls_tip_4.png tex/common/elemImg/ls_tip_5.png tex/common/elemImg/ls_tip_6.png
tex/common/elemImg/ls_tip_7.png
""".split()

TITLES = {"Victory": "Victory!", "Welldone": "Well done!", "Closecall": "Close call!", "boss_end_1": "Boss beaten",
          "boss_end_2": "Time is up", "title_": "Stage", "wordbossen": "World Boss", "title": "Reward",
          "Store": "Store", "FortuneCatStore": "Lucky Store", "win": "WIN", "share_en": "Share", "share_img": "Share"}
COMBO_WORDS = ["Amazing!", "Super!", "Great!", "Nice!", "Good!", "Cool!", "Unbelievable!"]


EVENT_FOLDERS = ("signin", "mail", "task", "carnival", "video", "goodgift")


def event_picture(folder, name, size):
    """The daily events' own pictures, drawn at the size their layout gives them."""
    ink = UI["ink"]
    w, h = size if size and size[0] > 0 and size[1] > 0 else (0, 0)
    if name == "title_bg":
        return banner(w or 420, h or 80, "", UI["red"])
    if name == "bar_bg":
        return svg(w or 220, h or 22, f'<rect x="1" y="1" width="{(w or 220) - 2}" height="{(h or 22) - 2}" rx="{(h or 22) / 2 - 1}" fill="#5b4a3a" stroke="{ink}" stroke-width="2"/>')
    if name == "bar":
        return svg(w or 216, h or 18, f'<rect x="0" y="0" width="{w or 216}" height="{h or 18}" rx="{(h or 18) / 2}" fill="{UI["green"]}"/>')
    if name in ("info_bg", "tips_bg"):
        return svg(w or 400, h or 40, f'<rect x="1" y="1" width="{(w or 400) - 2}" height="{(h or 40) - 2}" rx="{(h or 40) / 2 - 1}" fill="#3b2a1a" opacity="0.78"/>')
    if name == "award_box":  # a carnival milestone: a gift box
        return svg(64, 64, f'<rect x="8" y="22" width="48" height="36" rx="6" fill="{UI["red"]}" stroke="{ink}" stroke-width="3"/>'
                           f'<rect x="4" y="14" width="56" height="12" rx="4" fill="{shade(UI["red"], 0.25)}" stroke="{ink}" stroke-width="3"/>'
                           f'<rect x="28" y="14" width="8" height="44" fill="{UI["gold"]}"/>')
    if name == "help":
        return round_icon(56, UI["blue"], text(28, 28, "?", 34))
    if name == "car_left_bg":
        return svg(100, 80, polygon([(0, 0), (100, 0), (100, 80), (50, 64), (0, 80)], UI["purple"], ink, 3))
    if name in ("mail_icon", "zwnr_img"):
        w, h = (w or 76, h or 76)
        return svg(w, h, f'<rect x="{w * 0.08}" y="{h * 0.22}" width="{w * 0.84}" height="{h * 0.56}" rx="{w * 0.06}" fill="#fffdf5" stroke="{ink}" stroke-width="3"/>'
                         f'<path d="M{w * 0.08} {h * 0.24} L{w / 2} {h * 0.55} L{w * 0.92} {h * 0.24}" stroke="{ink}" stroke-width="3" fill="none"/>')
    if w and h and not name.endswith("_bt") and "button" not in name and not name.startswith("star"):
        # Boxes and plates: a rounded panel at the layout's size.
        fill = "#fffdf5" if name in ("item_bg", "award_bg", "icon_bg", "award_icon", "item") else UI["panel"]
        return svg(w, h, panel_body(w, h, fill, UI["panel_edge"], min(min(w, h) * 0.18, 28), 3, False))
    return None


def contest_picture(folder, name, size):
    """The turntable's, the world boss's and the ranking's own pictures; None for a plain panel."""
    ink = UI["ink"]
    w, h = size if size and size[0] > 0 and size[1] > 0 else (0, 0)
    if folder == "turntable":
        if name == "wheel":  # eight wedges; slot 1 at the top, the others clockwise
            s = w or 420
            c, r = s / 2, s / 2 - 6
            wedges = ""
            for k in range(8):
                a0, a1 = math.radians(k * 45 - 112.5), math.radians(k * 45 - 67.5)
                fill = "#fff6e0" if k % 2 == 0 else UI["gold"]
                wedges += (f'<path d="M{c} {c} L{c + r * math.cos(a0):.1f} {c + r * math.sin(a0):.1f} '
                           f'A{r} {r} 0 0 1 {c + r * math.cos(a1):.1f} {c + r * math.sin(a1):.1f} Z" fill="{fill}" stroke="{UI["gold_dark"]}" stroke-width="2"/>')
            return svg(s, s, wedges + f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{UI["red"]}" stroke-width="10"/>')
        if name == "pointer":  # an arrow from the hub up to the top slot
            w, h = w or 120, h or 170
            return svg(w, h, polygon([(w / 2, 4), (w * 0.78, h * 0.42), (w * 0.22, h * 0.42)], UI["red"], ink, 3)
                       + f'<circle cx="{w / 2}" cy="{h / 2}" r="{w * 0.42}" fill="{UI["red"]}" stroke="{ink}" stroke-width="3"/>')
        if name == "frame":
            return round_icon(w or 96, "#fff6e0", "")
        if name == "lock":
            return padlock(48, UI["grey"])
        if name == "slot_bg":
            return svg(78, 78, '<circle cx="39" cy="39" r="36" fill="#ffffff" opacity="0.55"/>')
        if name.startswith("pk_action_"):
            return round_icon(120, UI["orange"], text(60, 62, str(4 - int(name[-1])), 70))
        if name in ("pk_win_icon", "pk_lose_icon"):
            return round_icon(72, UI["green"] if "win" in name else UI["grey"], text(36, 38, "✓" if "win" in name else "✗", 40))
        if name in ("pk_win_bg", "pk_lose_bg"):
            return banner(240, 80, "WIN" if "win" in name else "LOSE", UI["green"] if "win" in name else UI["grey"])
        if name in ("pk_player", "pk_rival"):
            return round_icon(150, UI["blue"] if name == "pk_player" else UI["red"], text(75, 78, "☺" if name == "pk_player" else "☹", 90))
        if name == "lose":
            return banner(300, 100, "LOST", UI["grey"])
        if name in ("lose_coin", "win_coin"):
            return round_icon(120, UI["gold"] if name == "win_coin" else UI["grey"], text(60, 62, "$", 64))
        if name == "explain_bt":
            return round_icon(56, UI["blue"], text(28, 28, "?", 34))
        if name == "subtract_bt":
            return round_icon(56, UI["orange"], text(28, 27, "−", 40))
        if name == "field_bg":
            return svg(w or 160, h or 56, f'<rect x="2" y="2" width="{(w or 160) - 4}" height="{(h or 56) - 4}" rx="10" fill="#ffffff" stroke="{ink}" stroke-width="3"/>')
    if folder == "world_boss_mode":  # the boss: a horned round beast, small and large
        w, h = (360, 300) if name.endswith("_b") else (96, 96)
        r = min(w, h) * 0.4
        cx, cy = w / 2, h * 0.55
        body = (polygon([(cx - r * 0.7, cy - r * 0.6), (cx - r * 0.45, cy - r * 1.25), (cx - r * 0.2, cy - r * 0.8)], UI["gold"], ink, 2)
                + polygon([(cx + r * 0.7, cy - r * 0.6), (cx + r * 0.45, cy - r * 1.25), (cx + r * 0.2, cy - r * 0.8)], UI["gold"], ink, 2)
                + f'<ellipse cx="{cx}" cy="{cy}" rx="{r * 1.1}" ry="{r}" fill="{UI["purple"]}" stroke="{ink}" stroke-width="3"/>'
                + f'<circle cx="{cx - r * 0.4}" cy="{cy - r * 0.2}" r="{r * 0.18}" fill="#fff"/><circle cx="{cx + r * 0.4}" cy="{cy - r * 0.2}" r="{r * 0.18}" fill="#fff"/>'
                + f'<circle cx="{cx - r * 0.4}" cy="{cy - r * 0.2}" r="{r * 0.08}" fill="{ink}"/><circle cx="{cx + r * 0.4}" cy="{cy - r * 0.2}" r="{r * 0.08}" fill="{ink}"/>'
                + f'<path d="M{cx - r * 0.5} {cy + r * 0.35} Q{cx} {cy + r * 0.7} {cx + r * 0.5} {cy + r * 0.35}" stroke="{ink}" stroke-width="3" fill="#fff"/>')
        return svg(w, h, body)
    if folder == "common" and name.startswith("award_") and name[6:].isdigit():  # the world boss's reward tiers
        k = int(name[6:])
        colour = [UI["gold"], "#c0c8d0", "#d08a4a", UI["blue"]][min(k, 4) - 1]
        return svg(96, 110, polygon([(30, 0), (48, 40), (66, 0)], UI["red"], ink, 2)
                   + f'<circle cx="48" cy="66" r="40" fill="{colour}" stroke="{ink}" stroke-width="3"/>' + text(48, 68, str(k), 36))
    if name == "exp_bt":
        return round_icon(56, UI["blue"], text(28, 28, "?", 34))
    if name == "title_bg":
        return banner(w or 340, h or 76, "", UI["red"])
    if name in ("tab_on", "tab_off"):
        return svg(w or 200, h or 60, panel_body(w or 200, h or 60, UI["gold"] if name == "tab_on" else "#e8d6b0", UI["panel_edge"], 18, 3, False))
    if w and h and not name.endswith("_bt"):  # plates drawn at their layout's size
        fill = "#fffdf5" if name in ("exp_item", "item_num_bg", "y_bg") else UI["panel"]
        return svg(w, h, panel_body(w, h, fill, UI["panel_edge"], min(min(w, h) * 0.25, 28), 3, False))
    return None


def ui_picture(path, size=None):
    name = os.path.splitext(os.path.basename(path))[0]
    stem = name.rstrip("_0123456789@x").rstrip("_") or name
    folder = path.split("/")[-2]
    ink = UI["ink"]
    if folder == "stage":
        picture = stage_picture(name)
        if picture:
            return picture
    if folder == "signin":
        if name.startswith("balloon"):
            colour = UI["red"] if name.endswith("left") else UI["blue"]
            return svg(90, 140, f'<ellipse cx="45" cy="52" rx="38" ry="48" fill="{colour}" stroke="{ink}" stroke-width="3"/>'
                                f'<path d="M45 100 Q38 120 48 138" stroke="{ink}" stroke-width="2" fill="none"/>' + gloss(45, 45, 30))
        if name == "bg2":  # the signed days' veil
            return svg(120, 120, '<rect x="2" y="2" width="116" height="116" rx="16" fill="#3b2a1a" opacity="0.45"/>')
        if name[0] in "123" and "@" in name:  # the calendar cells: plain, resources, time-limited
            fill = {"1": "#fff3d6", "2": "#dff0ff", "3": "#ffe3e0"}[name[0]]
            return svg(120, 120, panel_body(120, 120, fill, UI["panel_edge"], 16, 4, False))
        if name.startswith("jue"):
            colour = {"juebiao_blen": UI["blue"], "juejiao_red": UI["red"]}.get(name, UI["gold"])
            return svg(32, 32, polygon([(0, 0), (32, 0), (32, 32)], colour, ink, 2))
        if name in ("huangg", "feng"):
            name = "lang"
    if folder in ("turntable", "world_boss_mode", "world_boss", "rank") or (folder == "common" and name.startswith("award_")):
        picture = contest_picture(folder, name, size)
        if picture:
            return picture
    if folder == "guide":
        picture = guide_picture(name)
        if picture:
            return picture
    if folder in EVENT_FOLDERS:
        picture = event_picture(folder, name, size)
        if picture:
            return picture
    if name == "logo" and folder in ("common", "loading"):
        return logo()
    if name in ("login_bg", "logo_bg", "logo_bg_en", "loading_bg"):
        return scenery(1136, 640, night=name.startswith("logo_bg"))
    if name == "infinite":
        return round_icon(48, UI["red"], text(24, 25, "∞", 30))
    if folder == "mainUI":
        if name == "town_bg":
            return town(*(size or (2000, 640)))
        if name != "video":
            return hub_picture(name, size if size and size[0] > 0 else (96, 96))
    if name.startswith("float_"):
        k = int(name[-1])
        # A leaf with its vein, turned about the middle of a square it fits in at any angle.
        colour = hue(k * 5 + 2, 0.5, 0.6)
        leaf = (f'<g transform="rotate({k * 25 - 30} 40 40)" opacity="0.9">'
                f'<path d="M8 40 Q40 12 72 40 Q40 68 8 40 Z" fill="{colour}" stroke="{shade(colour, -0.35)}" stroke-width="2"/>'
                f'<path d="M12 40 L70 40" stroke="{shade(colour, -0.35)}" stroke-width="2"/></g>')
        return svg(80, 80, leaf)
    if name == "bar_track":
        return svg(400, 30, f'<rect x="1" y="1" width="398" height="28" rx="14" fill="#4a3a2a" opacity="0.8" stroke="{ink}" stroke-width="2"/>')
    if name == "bar":
        return svg(400, 30, f'<rect x="1" y="1" width="398" height="28" rx="14" fill="{UI["gold"]}" stroke="{ink}" stroke-width="2"/>')
    if name == "loading1":
        return banner(520, 120, "Loading", UI["blue"])
    if name in ("loading_main_ui", "battle_bg"):
        return scenery(1136, 640, night=name == "battle_bg")
    if name in ("mask", "black_bg"):
        return svg(64, 64, '<rect width="64" height="64" fill="#000000" opacity="0.7"/>')
    if folder == "elemImg" and name.startswith("ls_tip_"):
        return banner(300, 90, COMBO_WORDS[int(name[-1]) - 1], [UI["orange"], UI["purple"], UI["blue"]][int(name[-1]) % 3])
    if name.startswith("boss_hp"):
        colour = UI["red"] if name == "boss_hp" else "#4a3a3a"
        # As wide as the boss's 3 x 3 block, less a margin; the fill sits inside its frame.
        if name == "boss_hp":
            return svg(170, 12, f'<rect width="170" height="12" rx="6" fill="{colour}"/>')
        return svg(176, 18, f'<rect x="1" y="1" width="174" height="16" rx="8" fill="{colour}" stroke="{ink}" stroke-width="2"/>')
    for key, label in TITLES.items():
        if name.startswith(key):
            return banner(420, 130, label, UI["green"] if key in ("Victory", "Welldone") else UI["red"])
    if folder == "button" or name.endswith("_bt") or "button" in name:
        if name in ("x", "x_2", "close"):
            return round_icon(64, UI["red"], cross_glyph(64))
        if name == "set":
            return round_icon(72, UI["blue"], gear_glyph(72))
        if name == "zant":
            return round_icon(72, UI["orange"], '<rect x="24" y="20" width="8" height="32" fill="#fff"/><rect x="40" y="20" width="8" height="32" fill="#fff"/>')
        colour = (UI["green"] if any(k in name for k in ("green", "gr_", "Start", "one", "double", "22")) else
                  UI["orange"] if "33" in name or "7" in name else UI["blue"])
        label = {"Start": "Start", "one_bt": "x1", "double_bt": "x2", "trun_time_bt": "Spin", "add_bt": "+"}.get(name)
        if name.startswith("li_bt_"):
            return round_icon(72, UI["blue"], text(36, 36, {"close": "X", "eff": "♪", "exit": "⏏", "music": "♫", "bg": ""}.get(name[6:], ""), 30))
        return button(200, 72, colour, label)
    if name.startswith("star"):
        return star_picture(64, empty=name == "star_2")
    if "lock" in name:
        return padlock(64, UI["grey"] if name == "lock_not" else UI["gold"])
    if name == "Tick":
        return svg(64, 64, f'<path d="M12 34 L26 48 L54 16" stroke="{UI["green"]}" stroke-width="10" fill="none" stroke-linecap="round" stroke-linejoin="round"/>')
    if name == "jiantou":
        return svg(80, 80, polygon([(40, 76), (8, 40), (28, 40), (28, 4), (52, 4), (52, 40), (72, 40)], UI["gold"], ink))
    if name == "time_bg":  # the strip a countdown is written on, a small clock at its left end
        w, h = size or (96, 26)
        r = h / 2 - 3
        return svg(w, h, f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="{h / 2 - 1}" fill="#3b2a1a" opacity="0.72"/>'
                         f'<circle cx="{h / 2}" cy="{h / 2}" r="{r}" fill="#ffffff" stroke="{ink}" stroke-width="1.5"/>'
                         f'<path d="M{h / 2} {h / 2 - r * 0.7} V{h / 2} L{h / 2 + r * 0.55} {h / 2 + r * 0.3}" stroke="{ink}" '
                         f'stroke-width="1.5" fill="none" stroke-linecap="round"/>')
    if name == "time":
        return round_icon(64, "#ffffff", f'<path d="M32 14 V32 L44 40" stroke="{ink}" stroke-width="5" fill="none" stroke-linecap="round"/>')
    if name in ("new", "red_tips"):
        return round_icon(40, UI["red"], text(20, 20, "!" if name == "red_tips" else "N", 22))
    if name in ("video", "video_icon", "share_video"):
        return round_icon(72, UI["orange"], polygon([(28, 22), (52, 36), (28, 50)], "#ffffff", "#ffffff", 2))
    if name in ("carnival", "worldBoss"):
        return round_icon(96, UI["purple"] if name == "carnival" else UI["red"], text(48, 48, "★" if name == "carnival" else "☠", 46))
    if name in ("shine", "gaoguang", "guang1", "huangyuan", "lang"):
        rays = "".join(polygon([(150, 150), (150 + 150 * math.cos(math.radians(a - 6)), 150 + 150 * math.sin(math.radians(a - 6))),
                                (150 + 150 * math.cos(math.radians(a + 6)), 150 + 150 * math.sin(math.radians(a + 6)))], "#fff2a8", "none", 0)
                       for a in range(0, 360, 30))
        return svg(300, 300, f'<g opacity="0.7">{rays}</g><circle cx="150" cy="150" r="60" fill="#fff7cf" opacity="0.8"/>')
    if name == "light_bar":
        defs = '<linearGradient id="lb" x1="0" x2="1"><stop offset="0" stop-color="#fff2a8" stop-opacity="0"/><stop offset="0.5" stop-color="#fff2a8" stop-opacity="0.9"/><stop offset="1" stop-color="#fff2a8" stop-opacity="0"/></linearGradient>'
        return svg(300, 60, '<rect width="300" height="60" rx="20" fill="url(#lb)"/>', defs)
    if name == "head_frame":
        return svg(110, 110, f'<circle cx="55" cy="55" r="49" fill="none" stroke="{UI["gold"]}" stroke-width="10"/><circle cx="55" cy="55" r="49" fill="none" stroke="{UI["gold_dark"]}" stroke-width="2"/>')
    if name in ("1", "2", "3") and folder == "common":
        return round_icon(56, [UI["gold"], "#c0c8d0", "#d08a4a"][int(name) - 1], text(28, 28, name, 28))
    if name.startswith("loading"):
        return svg(400, 30, f'<rect x="1" y="1" width="398" height="28" rx="14" fill="{UI["green"] if name == "loading3" else "#5b4a3a"}" stroke="{ink}" stroke-width="2"/>')
    if name in ("yuan", "xiaoyuandi", "yuan_900", "xiaoyuand9", "panzi", "pick_on", "zuodi", "youdi"):
        return round_icon(90, shade(UI["panel_edge"], 0.4) if name != "pick_on" else UI["gold"], "")
    # Everything else is a panel: a rounded box with a rim, fit for nine-slice stretching.
    size = (160, 160)
    fill, edge = UI["panel"], UI["panel_edge"]
    if "tips" in name or "speak" in name or "miaos" in name:
        fill, edge = "#fffdf5", UI["panel_dark"]
    if "card" in name:
        size = (140, 180)
        fill = hue(int(hashlib.md5(name.encode()).hexdigest(), 16) % 97, 0.45, 0.75)
    return svg(*size, panel_body(*size, fill, edge))


def stage_picture(name):
    """The stage panel's own pictures: the stage list's nodes, marks and path, the item slots'
    backgrounds, the corner of a free slot and the pills under a slot (1 time left, 2 free or
    picked, 3 price, 4 locked); None for another picture."""
    if name in ("s_bg2", "sm_bg_4", "small_bg"):
        fill = {"s_bg2": "#fff6e0", "sm_bg_4": "#c9c3ba", "small_bg": "#ffe3e0"}[name]
        edge = {"s_bg2": UI["panel_edge"], "sm_bg_4": "#7d7770", "small_bg": UI["red"]}[name]
        return svg(100, 100, panel_body(100, 100, fill, edge, 18, 5))
    if name == "tiemLimit":
        return svg(44, 44, polygon([(0, 0), (44, 0), (0, 44)], UI["red"], shade(UI["red"], -0.4), 2)
                   + text(13, 19, "∞", 18, "#ffffff"))
    stage_nodes = {"bg_1": "#fff6e0", "stage_bg_1": shade(UI["green"], 0.3), "stage_bg_3": shade(UI["blue"], 0.35),
                   "stage_bg_4": shade(UI["red"], 0.25), "not_stage_bg": UI["grey"]}
    if name in stage_nodes:  # the stage list's nodes: to play, passed, new element, boss, still to come
        return svg(120, 120, f'<circle cx="60" cy="60" r="54" fill="{stage_nodes[name]}" stroke="{UI["panel_dark"]}" stroke-width="6"/>'
                   + gloss(60, 60, 50))
    if name == "curstage":  # the current stage's ring, over its node
        return svg(120, 120, f'<circle cx="60" cy="60" r="55" fill="none" stroke="{UI["gold"]}" stroke-width="10"/>'
                             f'<circle cx="60" cy="60" r="55" fill="none" stroke="{UI["gold_dark"]}" stroke-width="2"/>')
    if name == "not_stage_bg2":  # more stages to come
        return svg(80, 80, "".join(f'<circle cx="{16 + 24 * k}" cy="40" r="8" fill="#ffffff"/>' for k in range(3)))
    if name == "new":  # the badge a stage's kind is written on
        return svg(76, 28, f'<rect x="2" y="2" width="72" height="24" rx="12" fill="{UI["red"]}" stroke="{shade(UI["red"], -0.45)}" stroke-width="3"/>')
    if name == "award_":  # a stage with a gift: a small gift box
        return svg(56, 56, f'<rect x="8" y="22" width="40" height="28" rx="5" fill="{UI["red"]}" stroke="{UI["ink"]}" stroke-width="3"/>'
                           f'<rect x="4" y="14" width="48" height="11" rx="4" fill="{shade(UI["red"], 0.25)}" stroke="{UI["ink"]}" stroke-width="3"/>'
                           f'<rect x="24" y="14" width="8" height="36" fill="{UI["gold"]}"/>')
    if name == "xiaoyuandian":  # the dotted path from a stage node up to the next one on its left
        dots = "".join(f'<circle cx="{58 - 12 * k}" cy="{34 - 7 * k}" r="4" fill="#fff6e0" stroke="{UI["panel_edge"]}" stroke-width="1.5"/>'
                       for k in range(5))
        return svg(64, 40, dots)
    if name.startswith("yuanj") and name[5:].isdigit():
        colour = {"1": UI["red"], "2": UI["green"], "3": UI["blue"], "4": UI["grey"]}.get(name[5:], UI["grey"])
        return svg(100, 32, f'<rect x="2" y="2" width="96" height="28" rx="14" fill="{colour}" stroke="{shade(colour, -0.45)}" stroke-width="3"/>')
    return None


def layout_pictures():
    """Pictures the layouts under res/lyt name, with the largest size a widget gives each."""
    found = {}

    def walk(node):
        if isinstance(node, dict):
            size = node.get("size")
            for value in node.values():
                if isinstance(value, str) and value.endswith(".png") and value.startswith("tex/"):
                    w, h = found.get(value) or (0, 0)
                    if isinstance(size, list) and len(size) == 2:
                        w, h = max(w, int(size[0])), max(h, int(size[1]))
                    found[value] = (w, h)
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    for folder, _, files in os.walk(os.path.join(RES, "lyt")):
        for name in sorted(files):
            if name.endswith(".lyt"):
                try:
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        walk(json.load(f))
                except (OSError, ValueError) as e:
                    print(f"gen_art: {name}: {e}", file=sys.stderr)
    return found


HUB_GLYPHS = {  # hub buttons: colour and the sign drawn on them
    "bag": (UI["wood"], "▣"), "shop": (UI["orange"], "$"), "task": (UI["blue"], "✓"), "sign": (UI["green"], "✎"),
    "help": (UI["blue"], "?"), "photo": (UI["purple"], "◉"), "achievement": (UI["gold"], "♛"), "award": (UI["red"], "✦"),
    "carnival": (UI["purple"], "★"), "more": (UI["grey"], "≡"), "add": (UI["green"], "+"), "mail": (UI["gold"], "✉"),
    "mail_house": (UI["wood"], "✉"), "mode2": (UI["blue"], "♜"), "mode4": (UI["red"], "⚔"), "mode6": (UI["orange"], "◎"),
    "mode10": (UI["green"], "♣"), "mode11": (UI["purple"], "♦"), "start": (UI["green"], ""),
}


def wheel_drawing(w, h, colour):
    """The turntable: a prize wheel of eight wedges on a stand, its pointer at the top."""
    cx, cy, r = w / 2, h * 0.47, min(w, h) * 0.3
    ink = shade(colour, -0.55)
    wedges = ""
    for k in range(8):
        a0, a1 = math.radians(k * 45 - 90), math.radians(k * 45 - 45)
        fill = "#ffffff" if k % 2 == 0 else UI["gold"]
        wedges += (f'<path d="M{cx} {cy} L{cx + r * math.cos(a0):.1f} {cy + r * math.sin(a0):.1f} '
                   f'A{r} {r} 0 0 1 {cx + r * math.cos(a1):.1f} {cy + r * math.sin(a1):.1f} Z" fill="{fill}"/>')
    stand = polygon([(cx - r * 0.45, cy + r * 1.45), (cx, cy + r * 0.6), (cx + r * 0.45, cy + r * 1.45)], shade(colour, -0.3), ink, 3)
    rim = f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{ink}" stroke-width="5"/>'
    hub = f'<circle cx="{cx}" cy="{cy}" r="{r * 0.16}" fill="{UI["red"]}" stroke="{ink}" stroke-width="3"/>'
    pointer = polygon([(cx - r * 0.18, cy - r * 1.2), (cx + r * 0.18, cy - r * 1.2), (cx, cy - r * 0.82)], UI["red"], ink, 3)
    return stand + wedges + rim + hub + pointer


def hero_drawing(w, h, colour):
    """The heroes: a caped hero with a star on the chest."""
    cx, s = w / 2, min(w, h) / 200
    ink = shade(colour, -0.55)
    top = h / 2 - 62 * s
    cape = polygon([(cx - 30 * s, top + 52 * s), (cx + 30 * s, top + 52 * s), (cx + 52 * s, top + 128 * s),
                    (cx - 52 * s, top + 128 * s)], UI["red"], ink, 3)
    body = (f'<path d="M{cx - 34 * s} {top + 128 * s} L{cx - 30 * s} {top + 66 * s} Q{cx} {top + 48 * s} '
            f'{cx + 30 * s} {top + 66 * s} L{cx + 34 * s} {top + 128 * s} Z" fill="#ffffff" stroke="{ink}" stroke-width="3"/>')
    head = f'<circle cx="{cx}" cy="{top + 30 * s}" r="{24 * s}" fill="#f4d3b0" stroke="{ink}" stroke-width="3"/>'
    hair = f'<path d="M{cx - 24 * s} {top + 26 * s} Q{cx} {top - 4 * s} {cx + 24 * s} {top + 26 * s} Z" fill="{UI["wood"]}"/>'
    star = star_path(cx, top + 92 * s, 15 * s, 6.5 * s, UI["gold"], ink)
    return cape + body + head + hair + star


def star_path(cx, cy, outer, inner, fill, stroke):
    pts = []
    for k in range(10):
        a = math.radians(k * 36 - 90)
        r = outer if k % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts, fill, stroke, 2)


def trophy_drawing(w, h, colour):
    """The rankings: a trophy cup on a plinth."""
    cx, s = w / 2, min(w, h) / 200
    ink = shade(colour, -0.55)
    top = h / 2 - 58 * s
    handles = (f'<path d="M{cx - 38 * s} {top + 12 * s} Q{cx - 74 * s} {top + 16 * s} {cx - 40 * s} {top + 60 * s}" '
               f'fill="none" stroke="{UI["gold"]}" stroke-width="{10 * s:.1f}"/>'
               f'<path d="M{cx + 38 * s} {top + 12 * s} Q{cx + 74 * s} {top + 16 * s} {cx + 40 * s} {top + 60 * s}" '
               f'fill="none" stroke="{UI["gold"]}" stroke-width="{10 * s:.1f}"/>')
    cup = (f'<path d="M{cx - 44 * s} {top} L{cx + 44 * s} {top} Q{cx + 42 * s} {top + 66 * s} {cx} {top + 76 * s} '
           f'Q{cx - 42 * s} {top + 66 * s} {cx - 44 * s} {top} Z" fill="{UI["gold"]}" stroke="{ink}" stroke-width="3"/>')
    stem = f'<rect x="{cx - 8 * s}" y="{top + 74 * s}" width="{16 * s}" height="{20 * s}" fill="{UI["gold"]}" stroke="{ink}" stroke-width="3"/>'
    plinth = f'<rect x="{cx - 36 * s}" y="{top + 94 * s}" width="{72 * s}" height="{22 * s}" rx="{4 * s}" fill="{UI["wood"]}" stroke="{ink}" stroke-width="3"/>'
    star = star_path(cx, top + 32 * s, 16 * s, 7 * s, "#ffffff", ink)
    return handles + cup + stem + plinth + star


HUB_DRAWINGS = {"mode2": trophy_drawing, "mode4": wheel_drawing, "mode10": hero_drawing, "mode11": hero_drawing}


def hub_picture(name, size):
    ink = UI["ink"]
    w, h = size
    if name in HUB_DRAWINGS:
        colour = HUB_GLYPHS[name][0]
        defs = grad("hb", shade(colour, 0.35), shade(colour, -0.1))
        r = min(w, h) * 0.22
        body = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="{r}" fill="url(#hb)" stroke="{shade(colour, -0.5)}" stroke-width="4"/>' +
                gloss(w / 2, h / 2, min(w, h) * 0.4) + HUB_DRAWINGS[name](w, h, colour))
        return svg(w, h, body, defs)
    if name in HUB_GLYPHS:
        colour, glyph = HUB_GLYPHS[name]
        defs = grad("hb", shade(colour, 0.35), shade(colour, -0.1))
        r = min(w, h) * 0.22
        body = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="{r}" fill="url(#hb)" stroke="{shade(colour, -0.5)}" stroke-width="4"/>' +
                gloss(w / 2, h / 2, min(w, h) * 0.4) + text(w / 2, h / 2, glyph, int(min(w, h) * (0.3 if len(glyph) > 1 else 0.5)), "#ffffff", shade(colour, -0.55)))
        return svg(w, h, body, defs)
    if name == "tips":
        return round_icon(max(w, 28), UI["red"], text(max(w, 28) / 2, max(w, 28) / 2, "!", int(max(w, 28) * 0.6)))
    if name in ("left", "right"):
        pts = [(50, 10), (14, 40), (50, 70)] if name == "left" else [(14, 10), (50, 40), (14, 70)]
        return svg(64, 80, polygon(pts, UI["gold"], ink, 4))
    if name in ("coin", "diamond", "power"):
        return item_icon(name)
    if name == "head_frame":
        c = min(w, h) / 2
        return svg(w, h, f'<circle cx="{w / 2}" cy="{h / 2}" r="{c - 6}" fill="#f4e1c1" stroke="{UI["gold"]}" stroke-width="8"/>'
                         f'<circle cx="{w / 2}" cy="{h / 2 - c * 0.15}" r="{c * 0.3}" fill="{UI["wood"]}"/>'
                         f'<path d="M{w / 2 - c * 0.5} {h / 2 + c * 0.55} Q{w / 2} {h / 2 + c * 0.05} {w / 2 + c * 0.5} {h / 2 + c * 0.55}" fill="{UI["wood"]}"/>')
    if name == "mode6_tips":
        return svg(120, 44, panel_body(120, 44, "#fffdf5", UI["panel_dark"], 12, 3, False) + text(60, 22, "New!", 20, UI["red"]))
    # hub panels: dark translucent plates the counters and names sit on
    return svg(w, h, f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="{min(w, h) * 0.3}" fill="#3b2a1a" opacity="0.72" stroke="#f5e2b8" stroke-width="2"/>')


def town(w, h):
    base = scenery(w, h)
    houses = ""
    for k in range(int(w // 180)):
        x = 60 + k * 180
        colour = hue(k * 3 + 1, 0.5, 0.62)
        houses += (f'<rect x="{x}" y="{h * 0.55}" width="110" height="90" fill="{colour}" stroke="{UI["ink"]}" stroke-width="3"/>' +
                   polygon([(x - 12, h * 0.55), (x + 55, h * 0.42), (x + 122, h * 0.55)], UI["red"], UI["ink"]) +
                   f'<rect x="{x + 42}" y="{h * 0.55 + 44}" width="26" height="46" fill="{UI["wood_dark"]}"/>')
    return base.replace("</svg>", houses + "</svg>")


def item_pictures():
    out = {}
    cfg = os.path.join(RES, "config", "ResourceConfig.json")
    names = {"201001", "101005"}
    try:
        with open(cfg, encoding="utf-8") as f:
            data = json.load(f)
        rows = next(iter(data.values())) if isinstance(data, dict) else data
        names |= {str(r["Icon"]) for r in rows if r.get("Icon")}
    except (OSError, ValueError, KeyError, StopIteration) as e:
        print(f"gen_art: {cfg} unreadable ({e}); drawing the fallback icons only", file=sys.stderr)
    for n in sorted(names):
        out[f"tex/common/icon/item/{n}.png"] = item_icon(n)
    return out


HERO_DISPLAYS = {6001: ("#f2b8c6", "bunny"), 6002: ("#9aa3ad", "raccoon"), 6003: ("#f5c242", "kitty"),
                 6004: ("#c98d5a", "puppy"), 6005: ("#f4f4f4", "panda"), 6006: ("#f59a23", "fox")}


def hero_face(colour, kind, w, h, shadow=False):
    """A hero's head and shoulders: round face, ears by kind; a silhouette when shadow."""
    ink = UI["ink"]
    fill = "#3b3b48" if shadow else colour
    cx, cy, r = w / 2, h * 0.52, min(w, h) * 0.3
    ears = {"bunny": [(-0.45, -1.6, 0.22, 0.7), (0.45, -1.6, 0.22, 0.7)],
            "raccoon": [(-0.75, -0.8, 0.3, 0.3), (0.75, -0.8, 0.3, 0.3)],
            "kitty": [(-0.7, -0.85, 0.28, 0.4), (0.7, -0.85, 0.28, 0.4)],
            "puppy": [(-0.95, -0.1, 0.25, 0.55), (0.95, -0.1, 0.25, 0.55)],
            "panda": [(-0.75, -0.8, 0.3, 0.3), (0.75, -0.8, 0.3, 0.3)],
            "fox": [(-0.65, -0.95, 0.25, 0.5), (0.65, -0.95, 0.25, 0.5)]}[kind]
    ear_fill = "#3b3b48" if shadow else ("#222222" if kind == "panda" else shade(colour, -0.2))
    body = f'<ellipse cx="{cx}" cy="{h * 0.98}" rx="{r * 1.5}" ry="{r * 0.9}" fill="{fill}" stroke="{ink}" stroke-width="3"/>'
    for dx, dy, rx, ry in ears:
        body += f'<ellipse cx="{cx + dx * r}" cy="{cy + dy * r}" rx="{rx * r}" ry="{ry * r}" fill="{ear_fill}" stroke="{ink}" stroke-width="3"/>'
    body += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{ink}" stroke-width="4"/>'
    if not shadow:
        patch = "#222222" if kind in ("panda", "raccoon") else "#ffffff"
        body += (f'<ellipse cx="{cx - r * 0.38}" cy="{cy - r * 0.05}" rx="{r * 0.22}" ry="{r * 0.18}" fill="{patch}" opacity="0.85"/>'
                 f'<ellipse cx="{cx + r * 0.38}" cy="{cy - r * 0.05}" rx="{r * 0.22}" ry="{r * 0.18}" fill="{patch}" opacity="0.85"/>'
                 f'<circle cx="{cx - r * 0.38}" cy="{cy - r * 0.05}" r="{r * 0.09}" fill="{ink if patch == "#ffffff" else "#ffffff"}"/>'
                 f'<circle cx="{cx + r * 0.38}" cy="{cy - r * 0.05}" r="{r * 0.09}" fill="{ink if patch == "#ffffff" else "#ffffff"}"/>'
                 f'<ellipse cx="{cx}" cy="{cy + r * 0.25}" rx="{r * 0.12}" ry="{r * 0.08}" fill="{ink}"/>'
                 f'<path d="M{cx - r * 0.25} {cy + r * 0.45} Q{cx} {cy + r * 0.65} {cx + r * 0.25} {cy + r * 0.45}" stroke="{ink}" stroke-width="3" fill="none"/>')
    else:
        body += text(cx, cy, "?", int(r * 1.1), "#9aa3ad")
    return body


def hero_pictures():
    """Every picture of a hero by its display id: big picture, whole figure, heads, silhouette."""
    out = {}
    for display, (colour, kind) in HERO_DISPLAYS.items():
        backdrop = f'<rect x="4" y="4" width="412" height="412" rx="30" fill="{shade(colour, 0.55)}" stroke="{UI["panel_edge"]}" stroke-width="6"/>'
        out[f"tex/common/card_img/{display}.png"] = svg(420, 420, backdrop + hero_face(colour, kind, 420, 420))
        out[f"tex/common/card_img_all/{display}.png"] = svg(300, 360, hero_face(colour, kind, 300, 330))
        out[f"tex/common/card_head/{display}.png"] = svg(120, 120, hero_face(colour, kind, 120, 120))
        out[f"tex/common/card_head_stage/{display}.png"] = svg(100, 100, hero_face(colour, kind, 100, 100))
        out[f"tex/common/card_jianying/{display}.png"] = svg(120, 120, hero_face(colour, kind, 120, 120, True))
    for lv in range(1, 6):
        out[f"tex/common/card/lv{lv}.png"] = round_icon(64, UI["purple"], text(32, 34, "Lv%d" % lv, 20))
    for n in range(1, 5):  # diamond packs of the diamond shop, growing heaps
        gems = "".join(polygon([(x, y - 22), (x + 18, y), (x, y + 22), (x - 18, y)], shade(UI["blue"], 0.2 + 0.1 * (k % 2)), shade(UI["blue"], -0.5), 2)
                       for k, (x, y) in enumerate([(65, 60), (40, 75), (90, 75), (52, 40), (78, 40), (28, 50), (102, 50), (65, 85)][:2 * n]))
        out[f"tex/common/shop/diamond_{n}.png"] = svg(130, 110, gems)
    out["tex/common/set/switch_on.png"] = svg(120, 48, f'<rect x="2" y="2" width="116" height="44" rx="22" fill="{UI["green"]}" stroke="{UI["ink"]}" stroke-width="3"/><circle cx="94" cy="24" r="18" fill="#ffffff"/>')
    out["tex/common/set/switch_off.png"] = svg(120, 48, f'<rect x="2" y="2" width="116" height="44" rx="22" fill="{UI["grey"]}" stroke="{UI["ink"]}" stroke-width="3"/><circle cx="26" cy="24" r="18" fill="#ffffff"/>')
    out["tex/common/set/edit.png"] = round_icon(50, UI["orange"], text(25, 26, "✎", 28))
    out["tex/common/set/head_pick.png"] = svg(120, 120, f'<rect x="3" y="3" width="114" height="114" rx="20" fill="{UI["gold"]}" stroke="{UI["gold_dark"]}" stroke-width="6"/>')
    return out


def guide_picture(name):
    """The tutorial's own pieces: the dimmed backdrop, the dialogue panel and its name plate and
    continue mark, the hint figure and its bubble, the pointing finger."""
    ink, edge = UI["ink"], UI["panel_dark"]
    if name == "bg":  # a veil over the hub, darker towards the edges
        defs = ('<radialGradient id="v" cx="0.5" cy="0.45" r="0.75"><stop offset="0" stop-color="#1e1408" stop-opacity="0.35"/>'
                '<stop offset="1" stop-color="#1e1408" stop-opacity="0.75"/></radialGradient>')
        return svg(1136, 640, '<rect width="1136" height="640" fill="url(#v)"/>', defs)
    if name == "panel_1":
        return svg(620, 150, panel_body(620, 150, "#fffdf5", UI["panel_edge"], 26, 6))
    if name == "guide_name_bg":
        return svg(190, 44, f'<rect x="2" y="2" width="186" height="40" rx="20" fill="{UI["orange"]}" stroke="{shade(UI["orange"], -0.5)}" stroke-width="3"/>'
                            + gloss(95, 22, 60).replace('opacity="0.55"', 'opacity="0.3"'))
    if name == "tips":  # the continue mark: a small arrow pointing down
        return svg(32, 28, polygon([(3, 4), (29, 4), (16, 25)], UI["gold"], ink, 3))
    if name == "tips1":  # the hint figure: the guide's head, peeking up
        colour, kind = HERO_DISPLAYS[6001]
        return svg(110, 130, hero_face(colour, kind, 110, 130))
    if name == "miaos_bg":
        return svg(300, 110, f'<path d="M18 6 H284 Q296 6 296 18 V82 Q296 94 284 94 H60 L22 108 L34 94 H18 Q6 94 6 82 V18 Q6 6 18 6 Z" '
                             f'fill="#ffffff" stroke="{edge}" stroke-width="4"/>')
    if name == "tips2":  # the finger that shows a swap: a hand pointing up-left
        hand = (f'<path d="M14 10 Q14 2 22 2 Q30 2 30 10 V38 L34 36 Q42 34 44 42 L48 40 Q56 38 58 46 L60 46 Q68 46 68 56 '
                f'V72 Q68 92 48 94 H34 Q22 94 16 82 L6 60 Q2 52 10 50 Q16 48 20 56 L14 58 Z" '
                f'fill="#ffffff" stroke="{ink}" stroke-width="4" stroke-linejoin="round"/>'
                f'<path d="M30 40 V54 M44 42 V56 M58 48 V58" stroke="{ink}" stroke-width="3" stroke-linecap="round"/>')
        return svg(72, 98, hand)
    return None


def story_pictures():
    """The tutorial's two picture stories: crows taking the orchard's fruit, then a special
    clearing whole rows of the board."""
    ink = UI["ink"]
    out = {}
    # First story: the orchard under the sky, a crow with a stolen apple, the empty basket.
    orchard = ""
    for k, (x, y) in enumerate([(90, 200), (250, 180), (420, 205)]):
        orchard += (f'<rect x="{x - 9}" y="{y}" width="18" height="70" fill="{UI["wood"]}" stroke="{UI["wood_dark"]}" stroke-width="3"/>'
                    f'<circle cx="{x}" cy="{y - 20}" r="52" fill="{shade(UI["grass"], -0.1 * k)}" stroke="{UI["grass_dark"]}" stroke-width="4"/>')
        orchard += "".join(f'<circle cx="{x + dx}" cy="{y - 20 + dy}" r="9" fill="{UI["red"]}" stroke="{ink}" stroke-width="2"/>'
                           for dx, dy in ((-22, -10), (18, -24), (26, 12)) if (dx + k) % 3)
    frame = f'<rect x="3" y="3" width="554" height="314" rx="24" fill="none" stroke="{UI["panel_edge"]}" stroke-width="6"/>'
    out["tex/common/guide/story_sky.png"] = scenery(560, 320).replace("</svg>", orchard + frame + "</svg>")
    crow = (f'<path d="M30 70 Q60 20 110 50 L150 30 L135 62 Q150 80 120 96 Q80 118 40 96 Z" fill="#2b2b36" stroke="#15151c" stroke-width="4"/>'
            f'<path d="M70 64 Q96 40 118 70 Q92 84 70 64 Z" fill="#3d3d4c"/>'
            f'<circle cx="128" cy="52" r="6" fill="#ffffff"/><circle cx="130" cy="52" r="3" fill="#15151c"/>'
            f'{polygon([(146, 50), (166, 58), (146, 66)], UI["gold"], ink, 2)}'
            f'<circle cx="158" cy="82" r="13" fill="{UI["red"]}" stroke="{ink}" stroke-width="3"/>'
            f'<path d="M158 69 Q162 62 168 62" stroke="{UI["grass_dark"]}" stroke-width="3" fill="none"/>'
            f'<path d="M70 100 L64 124 M92 102 L92 126" stroke="{UI["gold_dark"]}" stroke-width="4"/>')
    out["tex/common/guide/story_crow.png"] = svg(180, 140, crow)
    weave = "".join(f'<path d="M{x} 70 V150" stroke="{UI["wood_dark"]}" stroke-width="3" opacity="0.6"/>' for x in range(40, 170, 20))
    basket = (f'<path d="M40 60 Q100 -20 160 60" stroke="{UI["wood_dark"]}" stroke-width="8" fill="none"/>'
              f'<path d="M14 64 H186 L166 152 H34 Z" fill="{UI["wood"]}" stroke="{UI["wood_dark"]}" stroke-width="5"/>{weave}'
              f'<path d="M24 100 H176 M30 126 H170" stroke="{UI["wood_dark"]}" stroke-width="3" opacity="0.6"/>'
              f'<circle cx="100" cy="62" r="14" fill="{UI["red"]}" stroke="{ink}" stroke-width="3"/>')
    out["tex/common/guide/story_basket.png"] = svg(200, 160, basket)
    colour, kind = HERO_DISPLAYS[6001]
    out["tex/common/guide/story_hero.png"] = svg(220, 300, hero_face(colour, kind, 220, 300))
    bubble = (f'<path d="M20 10 H210 Q224 10 224 24 V92 Q224 106 210 106 H70 L40 126 L46 106 H20 Q6 106 6 92 V24 Q6 10 20 10 Z" '
              f'fill="#fffdf5" stroke="{UI["panel_dark"]}" stroke-width="4"/>')
    out["tex/common/guide/story_bubble.png"] = svg(230, 130, bubble)
    # Second story: a board with a line blaster whose blast clears its row.
    cells = ""
    for row in range(6):
        for col in range(6):
            x, y = 30 + col * 60, 30 + row * 60
            cells += f'<rect x="{x}" y="{y}" width="60" height="60" fill="{UI["tile_light"] if (row + col) % 2 else UI["tile_dark"]}"/>'
            if row != 2:
                _, c, k = ELEMENTS[(row * 5 + col * 3 + col // 2) % 6]
                cells += shape(k, x + 30, y + 30, 20, c, shade(c, -0.45))
    board = (f'<rect x="6" y="6" width="408" height="408" rx="26" fill="{UI["wood"]}" stroke="{UI["wood_dark"]}" stroke-width="6"/>'
             f'{cells}<rect x="30" y="150" width="360" height="60" fill="#fff2a8" opacity="0.7"/>')
    out["tex/common/guide/story_board.png"] = svg(420, 420, board)
    defs = '<linearGradient id="st" x1="0" x2="1"><stop offset="0" stop-color="#fff2a8" stop-opacity="0"/><stop offset="0.5" stop-color="#ffffff"/><stop offset="1" stop-color="#fff2a8" stop-opacity="0"/></linearGradient>'
    stripe = ('<rect x="0" y="15" width="360" height="40" rx="20" fill="url(#st)"/>'
              + polygon([(6, 35), (40, 12), (40, 58)], UI["blue"], ink, 2) + polygon([(354, 35), (320, 12), (320, 58)], UI["blue"], ink, 2))
    out["tex/common/guide/story_stripe.png"] = svg(360, 70, stripe, defs)
    burst = (polygon(star_points(100, 100, 96, 52, 10), UI["gold"], UI["gold_dark"], 4)
             + polygon(star_points(100, 100, 62, 34, 8), "#fff2a8", UI["orange"], 3)
             + special(11).replace("<svg ", '<svg x="68" y="68" ', 1))  # the line blaster at the heart
    out["tex/common/guide/story_burst.png"] = svg(200, 200, burst)
    out["tex/common/guide/story_label.png"] = banner(300, 60, "", UI["orange"])
    return out


def render(job):
    path, source, keep = job
    target = os.path.join(RES, path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(source)
        svg_file = f.name
    try:
        subprocess.run(["rsvg-convert", "-o", target, svg_file], check=True)
        if keep:
            kept = os.path.join(ROOT, "build", "art-svg", path[:-4] + ".svg")
            os.makedirs(os.path.dirname(kept), exist_ok=True)
            os.replace(svg_file, kept)
    finally:
        if os.path.exists(svg_file):
            os.unlink(svg_file)
    return path


# Sheets the game loads: each packs the pictures of one folder (those up to kSheetMax wide) into
# one texture, frames named by their full game path, so a sprite made from the path finds the
# frame and the file alike.
SHEETS = {
    "tileMap_m2/elem/Plist.plist": "tileMap_m2/elem",
    "tileMap_m2/elem.plist": "tileMap_m2/elem",
    "tex/common/card/card.plist": "tex/common/card",
    "tex/common/bag/Plist.plist": "tex/common/bag",
    "tex/common/mainUI/Plist.plist": "tex/common/mainUI",
    "tex/common/turntable/turntable.plist": "tex/common/turntable",
    "tex/common/shop/shop.plist": "tex/common/shop",
    "tex/common/world_boss/world_boss.plist": "tex/common/world_boss",
}
SHEET_TEXTURES = {os.path.splitext(p)[0] + ".png" for p in SHEETS}
SHEET_MAX = 512
SHEET_WIDTH = 1024


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def pack_sheet(plist, folder):
    import base64
    texture = os.path.splitext(plist)[0] + ".png"
    pictures = []
    for name in sorted(os.listdir(os.path.join(RES, folder))):
        game_path = f"{folder}/{name}"
        if not name.endswith(".png") or game_path in SHEET_TEXTURES:
            continue
        w, h = png_size(os.path.join(RES, game_path))
        if w <= SHEET_MAX and h <= SHEET_MAX:
            pictures.append((game_path, w, h))
    # Shelves, tallest first, two pixels apart so linear filtering never bleeds a neighbour in.
    pictures.sort(key=lambda p: (-p[2], p[0]))
    x = y = shelf = 0
    placed = []
    for game_path, w, h in pictures:
        if x + w + 2 > SHEET_WIDTH:
            x, y, shelf = 0, y + shelf + 2, 0
        placed.append((game_path, x + 1, y + 1, w, h))
        x += w + 2
        shelf = max(shelf, h)
    height = y + shelf + 2
    body = ""
    frames = ""
    for game_path, px, py, w, h in placed:
        with open(os.path.join(RES, game_path), "rb") as f:
            data = base64.b64encode(f.read()).decode()
        body += (f'<image x="{px}" y="{py}" width="{w}" height="{h}" image-rendering="optimizeSpeed" '
                 f'href="data:image/png;base64,{data}"/>')
        frames += (f"        <key>{game_path}</key>\n        <dict>\n"
                   f"            <key>frame</key><string>{{{{{px},{py}}},{{{w},{h}}}}}</string>\n"
                   f"            <key>offset</key><string>{{0,0}}</string>\n"
                   f"            <key>rotated</key><false/>\n"
                   f"            <key>sourceColorRect</key><string>{{{{0,0}},{{{w},{h}}}}}</string>\n"
                   f"            <key>sourceSize</key><string>{{{w},{h}}}</string>\n        </dict>\n")
    render((texture, svg(SHEET_WIDTH, height, body), False))
    with open(os.path.join(RES, plist), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n    <key>frames</key>\n    <dict>\n'
                f"{frames}    </dict>\n    <key>metadata</key>\n    <dict>\n        <key>format</key><integer>2</integer>\n"
                f"        <key>textureFileName</key><string>{os.path.basename(texture)}</string>\n"
                f"        <key>size</key><string>{{{SHEET_WIDTH},{height}}}</string>\n    </dict>\n</dict>\n</plist>\n")
    return len(placed)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--keep-svg", action="store_true", help="leave the SVG sources under build/art-svg/")
    ap.add_argument("--only", action="append", metavar="PART", help="draw only the pictures whose path holds PART (repeatable)")
    args = ap.parse_args()
    pictures = board_pictures()
    pictures.update({p: ui_picture(p) for p in UI_PICTURES})
    for p, size in sorted(layout_pictures().items()):
        if p not in pictures:
            pictures[p] = ui_picture(p, size if size[0] > 0 else None)
    pictures.update(item_pictures())
    pictures.update(hero_pictures())
    pictures.update(story_pictures())
    if args.only:
        pictures = {p: s for p, s in pictures.items() if any(part in p for part in args.only)}
    jobs = [(p, s, args.keep_svg) for p, s in sorted(pictures.items())]
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for _ in pool.map(render, jobs):
            pass
    packed = sum(pack_sheet(plist, folder) for plist, folder in SHEETS.items())
    print(f"gen_art: wrote {len(jobs)} pictures and {len(SHEETS)} sheets ({packed} frames) under {RES}")


if __name__ == "__main__":
    main()
