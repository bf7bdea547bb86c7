#!/usr/bin/env python3
"""Draws the battle's end-of-stage figures and writes their armature files (our own format).

- anim/jianglishike/jianglishike.arm.json: the booster's flyer, movement "shexian" (a looping streak)
- anim/jiesuan_Export/jiesuan.arm.json: the landing burst, movement "animation"
- anim/animation/add_step/jiabushu.arm.json: the moves label's "+" glow, movement "start"
- tex/common/star_action/1.png .. 7.png: the stage panel's star burst frames
- anim/animation/30100N_db/jichutx_*.plist: the six colour elements' basic effect sheets, which
  the battle's loading screen loads (a sparkle in each element's colour, four frames)

Durations are data here, as the game reads them. Run from anywhere; writes into res/.
"""
import json
import math
import os
import subprocess
import tempfile

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res")


def png(path, w, h, body):
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    svg = f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{body}</svg>'
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
        name = f.name
    try:
        subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", full, name], check=True)
    finally:
        os.unlink(name)


def armature(path, name, movements):
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump({"version": 1, "armatures": [{"name": name, "movements": movements}]}, f, indent=1)
        f.write("\n")


def star(cx, cy, r_out, r_in, fill, opacity=1.0):
    pts = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(-90 + i * 36)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" fill-opacity="{opacity}" stroke="#b86b00" stroke-width="2"/>'


def flyer():
    # A comet pointing right (the armature is anchored at its right end, turned to its target).
    frames = []
    for i in range(3):
        tail = 70 + 10 * i
        body = (f'<defs><linearGradient id="g" x1="0" x2="1"><stop offset="0" stop-color="#fff3a0" stop-opacity="0"/>'
                f'<stop offset="1" stop-color="#ffd23c"/></linearGradient></defs>'
                f'<path d="M{100 - tail},{20} Q90,6 100,20 Q90,34 {100 - tail},20 Z" fill="url(#g)"/>'
                + star(100, 20, 16, 7, "#ffe066"))
        path = f"anim/jianglishike/shexian_{i}.png"
        png(path, 120, 40, body)
        frames.append({"picture": path})
    armature("anim/jianglishike/jianglishike.arm.json", "jianglishike",
             [{"name": "shexian", "duration": 0.3, "loop": True, "frames": frames}])


def landing():
    frames = []
    for i in range(5):
        r = 14 + 12 * i
        fade = 1.0 - i * 0.18
        rays = "".join(
            f'<line x1="{60 + (r - 6) * math.cos(math.radians(a)):.1f}" y1="{60 + (r - 6) * math.sin(math.radians(a)):.1f}" '
            f'x2="{60 + (r + 8) * math.cos(math.radians(a)):.1f}" y2="{60 + (r + 8) * math.sin(math.radians(a)):.1f}" '
            f'stroke="#fff6c8" stroke-width="4" stroke-opacity="{fade:.2f}" stroke-linecap="round"/>'
            for a in range(0, 360, 45))
        body = f'<circle cx="60" cy="60" r="{r}" fill="none" stroke="#ffd23c" stroke-width="6" stroke-opacity="{fade:.2f}"/>' + rays
        path = f"anim/jiesuan_Export/jiesuan_{i}.png"
        png(path, 120, 120, body)
        frames.append({"picture": path})
    armature("anim/jiesuan_Export/jiesuan.arm.json", "jiesuan",
             [{"name": "animation", "duration": 0.4, "loop": False, "frames": frames}])


def add_step():
    frames = []
    for i in range(4):
        s = 1.0 + 0.15 * i
        o = 1.0 - 0.22 * i
        body = (f'<g transform="translate(40,40) scale({s:.2f})" fill-opacity="{o:.2f}">'
                f'<circle r="26" fill="#7ee05a" stroke="#2f7d1f" stroke-width="4" stroke-opacity="{o:.2f}"/>'
                f'<rect x="-4" y="-16" width="8" height="32" rx="3" fill="#ffffff"/>'
                f'<rect x="-16" y="-4" width="32" height="8" rx="3" fill="#ffffff"/></g>')
        path = f"anim/animation/add_step/jiabushu_{i}.png"
        png(path, 80, 80, body)
        frames.append({"picture": path, "y": 6 * i})
    armature("anim/animation/add_step/jiabushu.arm.json", "jiabushu",
             [{"name": "start", "duration": 0.6, "loop": False, "frames": frames}])


def star_action():
    for i in range(1, 8):
        r = 10 + 6 * i
        o = 1.0 if i < 5 else 1.0 - (i - 4) * 0.25
        sparks = "".join(star(50 + (r + 6) * math.cos(math.radians(a)), 50 + (r + 6) * math.sin(math.radians(a)), 6, 3, "#fff2a8", o)
                         for a in range(0, 360, 60))
        png(f"tex/common/star_action/{i}.png", 100, 100, star(50, 50, r * 0.8, r * 0.35, "#ffd23c", o) + sparks)


# Colour element id -> (sheet stem, colour)
COLOUR_SHEETS = {301001: ("hong", "#e53935"), 301002: ("huang", "#fdd835"), 301003: ("lan", "#1e88e5"),
                 301004: ("lv", "#43a047"), 301005: ("cheng", "#fb8c00"), 301006: ("zi", "#8e24aa")}


def colour_sheets():
    from gen_art import pack_sheet
    for eid, (stem, colour) in COLOUR_SHEETS.items():
        folder = f"anim/animation/{eid}_db"
        for i in range(4):
            r = 10 + 9 * i
            o = 1.0 - 0.22 * i
            body = (f'<circle cx="40" cy="40" r="{r}" fill="none" stroke="{colour}" stroke-width="5" stroke-opacity="{o:.2f}"/>'
                    + star(40, 40, 12 - 2 * i, 5, "#ffffff", o))
            png(f"{folder}/jichutx_{stem}_{i}.png", 80, 80, body)
        pack_sheet(f"{folder}/jichutx_{stem}.plist", folder)


def main():
    flyer()
    landing()
    add_step()
    star_action()
    colour_sheets()
    print("gen_battle_figures: wrote three armatures, the star burst and the colour effect sheets under res/")


if __name__ == "__main__":
    main()
