#!/usr/bin/env python3
"""Draws the battle props' board effects and writes their armature files (our own format).

- anim/animation/hammer/chuizi.arm.json: the hammer, "start01" (the swing; the cell is struck at
  its end) then "start02" (the rebound)
- anim/animation/change_elem/qiangzhijiaohuan.arm.json: the forced exchange's swirl, "start"
- anim/animation/big_ten/qishuizhadan.arm.json: the big cross's burst along its row and column, "start"

Durations are data here, as the game reads them. Run from anywhere; writes into res/.
"""
from figures import armature, frame, movement, rays

CELL = 96


def hammer_frame(angle, flash):
    # Head and handle drawn upright around the pivot at the bottom right, turned by angle.
    glow = (f'<circle cx="40" cy="70" r="{10 + 18 * flash:.1f}" fill="#fff3b0" fill-opacity="{0.8 * flash:.2f}"/>'
            if flash else "")
    return (glow + f'<g transform="rotate({angle:.1f} 76 84)">'
            '<rect x="70" y="30" width="10" height="56" rx="4" fill="#a0642c" stroke="#5b3a1e" stroke-width="2"/>'
            '<rect x="50" y="12" width="50" height="28" rx="6" fill="#8a98a8" stroke="#3c4652" stroke-width="3"/>'
            '<rect x="54" y="16" width="42" height="8" rx="3" fill="#d8e0ea"/></g>')


def hammer():
    swing = [frame(f"anim/animation/hammer/chuizi_a{i}.png", CELL, CELL, hammer_frame(angle, 0))
             for i, angle in enumerate((40, 20, 0, -25, -50))]
    rebound = [frame(f"anim/animation/hammer/chuizi_b{i}.png", CELL, CELL, hammer_frame(angle, flash))
               for i, (angle, flash) in enumerate(((-50, 1.0), (-35, 0.6), (-15, 0.3)))]
    armature("anim/animation/hammer/chuizi.arm.json", "chuizi",
             [movement("start01", 0.4, swing), movement("start02", 0.3, rebound)])


def swirl():
    frames = []
    for i in range(6):
        turn = i * 60
        fade = 1.0 - i * 0.12
        arcs = "".join(
            f'<path d="M48,48 m0,-{18 + 6 * k} a{18 + 6 * k},{18 + 6 * k} 0 0 1 {18 + 6 * k},{18 + 6 * k}" fill="none" '
            f'stroke="{c}" stroke-width="5" stroke-linecap="round" stroke-opacity="{fade:.2f}" '
            f'transform="rotate({turn + 120 * k} 48 48)"/>'
            for k, c in enumerate(("#7fe0ff", "#ffe066", "#ff9ad5")))
        frames.append(frame(f"anim/animation/change_elem/qiangzhijiaohuan_{i}.png", CELL, CELL, arcs))
    armature("anim/animation/change_elem/qiangzhijiaohuan.arm.json", "qiangzhijiaohuan", [movement("start", 0.5, frames)])


def cross_burst():
    frames = []
    for i in range(5):
        r = 12 + 9 * i
        fade = 1.0 - i * 0.17
        body = (f'<circle cx="48" cy="48" r="{r}" fill="#5fc8ff" fill-opacity="{0.6 * fade:.2f}"/>'
                + rays(48, 48, 0, r + 10, (0, 90, 180, 270), "#ffffff", 6, fade))
        frames.append(frame(f"anim/animation/big_ten/qishuizhadan_{i}.png", CELL, CELL, body))
    armature("anim/animation/big_ten/qishuizhadan.arm.json", "qishuizhadan", [movement("start", 0.5, frames)])


def main():
    hammer()
    swirl()
    cross_burst()


if __name__ == "__main__":
    main()
