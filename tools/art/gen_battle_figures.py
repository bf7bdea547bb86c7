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
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figures import armature, frame, movement, png, rays, ring, star, stars_around  # noqa: E402


def flyer():
    # A comet pointing right (the armature is anchored at its right end, turned to its target).
    frames = []
    for i in range(3):
        tail = 70 + 10 * i
        body = (f'<defs><linearGradient id="g" x1="0" x2="1"><stop offset="0" stop-color="#fff3a0" stop-opacity="0"/>'
                f'<stop offset="1" stop-color="#ffd23c"/></linearGradient></defs>'
                f'<path d="M{100 - tail},{20} Q90,6 100,20 Q90,34 {100 - tail},20 Z" fill="url(#g)"/>'
                + star(100, 20, 16, 7, "#ffe066"))
        frames.append(frame(f"anim/jianglishike/shexian_{i}.png", 120, 40, body))
    armature("anim/jianglishike/jianglishike.arm.json", "jianglishike", [movement("shexian", 0.3, frames, loop=True)])


def landing():
    frames = []
    for i in range(5):
        r = 14 + 12 * i
        fade = 1.0 - i * 0.18
        body = ring(60, 60, r, "#ffd23c", 6, fade) + rays(60, 60, r - 6, r + 8, range(0, 360, 45), "#fff6c8", 4, fade)
        frames.append(frame(f"anim/jiesuan_Export/jiesuan_{i}.png", 120, 120, body))
    armature("anim/jiesuan_Export/jiesuan.arm.json", "jiesuan", [movement("animation", 0.4, frames)])


def add_step():
    frames = []
    for i in range(4):
        s = 1.0 + 0.15 * i
        o = 1.0 - 0.22 * i
        body = (f'<g transform="translate(40,40) scale({s:.2f})" fill-opacity="{o:.2f}">'
                f'<circle r="26" fill="#7ee05a" stroke="#2f7d1f" stroke-width="4" stroke-opacity="{o:.2f}"/>'
                f'<rect x="-4" y="-16" width="8" height="32" rx="3" fill="#ffffff"/>'
                f'<rect x="-16" y="-4" width="32" height="8" rx="3" fill="#ffffff"/></g>')
        frames.append(frame(f"anim/animation/add_step/jiabushu_{i}.png", 80, 80, body, y=6 * i))
    armature("anim/animation/add_step/jiabushu.arm.json", "jiabushu", [movement("start", 0.6, frames)])


def star_action():
    for i in range(1, 8):
        r = 10 + 6 * i
        o = 1.0 if i < 5 else 1.0 - (i - 4) * 0.25
        sparks = stars_around(50, 50, r + 6, range(0, 360, 60), 6, 3, "#fff2a8", o)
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
            body = ring(40, 40, r, colour, 5, o) + star(40, 40, 12 - 2 * i, 5, "#ffffff", o)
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
