#!/usr/bin/env python3
"""Draws the boss's figures, the shovel's marks and the hero cards, and writes their armature
files (our own format, durations as data):

- anim/animation/board/boss.arm.json, boss2.arm.json: the two bosses ("wait", "byatk", "atk"),
  drawn the size of their 3 x 3 block
- anim/animation/boss_show/bosschuxiantx.arm.json: the boss's entrance ("start", "start02")
- anim/animation/boss_be_atk/bossshoujitx.arm.json: the boss's hit ("start")
- anim/animation/boss_death/bossxiaoshitx.arm.json: the boss's death ("start" while the beast
  bursts, "start02" as the smoke clears)
- anim/animation/sm_most_be_atk/xiaoguaishoujitx.arm.json: a small creature's hit ("start")
- anim/animation/shovel_1/miaozhun.arm.json: the shovel's aim mark ("start", looping)
- anim/animation/shovel_trigger_hide/chanzidangexiaochu.arm.json: the shovel's impact ("start")
- anim/animation/6001_card/tuzi.arm.json, 6002_crad/huanxiong.arm.json: the hero cards
  ("daiji" idle, "kaixin" when the skill fired, "beishang" when it did not)

Run from anywhere; writes into res/.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figures import around, armature, circles_around, frame, movement, rays, ring, stars_around  # noqa: E402

INK = "#3b2a20"


def boss_body(colour, dark, mouth, eye_dy=0, tilt=0.0, flash=None):
    # A round horned beast filling a 192 x 192 block.
    body = (f'<g transform="rotate({tilt:.1f} 96 110)">'
            f'<path d="M52 58 L40 14 L74 44 Z" fill="#f3e3c3" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M140 58 L152 14 L118 44 Z" fill="#f3e3c3" stroke="{INK}" stroke-width="4"/>'
            f'<ellipse cx="96" cy="112" rx="80" ry="70" fill="{colour}" stroke="{dark}" stroke-width="6"/>'
            f'<ellipse cx="96" cy="136" rx="46" ry="30" fill="#ffffff" fill-opacity="0.25"/>'
            f'<circle cx="66" cy="{96 + eye_dy}" r="16" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="126" cy="{96 + eye_dy}" r="16" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="70" cy="{98 + eye_dy}" r="7" fill="{INK}"/><circle cx="122" cy="{98 + eye_dy}" r="7" fill="{INK}"/>'
            f'{mouth}</g>')
    if flash:
        body += f'<ellipse cx="96" cy="112" rx="84" ry="74" fill="{flash}" fill-opacity="0.45"/>'
    return body


def boss(stem, colour, dark):
    folder = "anim/animation/board"
    teeth = '<path d="M60 146 L72 136 L84 146 L96 136 L108 146 L120 136 L132 146" stroke="#ffffff" stroke-width="5" fill="none"/>'
    roar = f'<ellipse cx="96" cy="146" rx="34" ry="20" fill="{INK}"/><path d="M70 136 L78 148 L86 136 M106 136 L114 148 L122 136" fill="#ffffff"/>'
    wait = [frame(f"{folder}/{stem}_wait_{i}.png", 192, 192, boss_body(colour, dark, teeth, eye_dy=2 * i), y=3 * i)
            for i in range(2)]
    hit = [frame(f"{folder}/{stem}_byatk_{i}.png", 192, 192,
                 boss_body(colour, dark, teeth, tilt=tilt, flash="#ffffff" if i < 2 else None))
           for i, tilt in enumerate((-8, 8, 0))]
    atk = [frame(f"{folder}/{stem}_atk_{i}.png", 192, 192,
                 boss_body(colour, dark, roar if i in (1, 2) else teeth, eye_dy=-3 if i else 0), y=lift)
           for i, lift in enumerate((0, 10, 18, 4))]
    armature(f"{folder}/{stem}.arm.json", stem,
             [movement("wait", 1.2, wait, loop=True), movement("byatk", 0.5, hit), movement("atk", 0.8, atk)])


def entrance():
    # A purple swirl that grows over the block ("start"), then bursts and fades ("start02").
    folder = "anim/animation/boss_show"
    start, end = [], []
    for i in range(6):
        r = 20 + 16 * i
        arcs = "".join(
            f'<path d="M{x1:.1f} {y1:.1f} A{r} {r} 0 0 1 {x2:.1f} {y2:.1f}" '
            f'stroke="#b388ff" stroke-width="8" fill="none" stroke-linecap="round"/>'
            for (x1, y1), (x2, y2) in ((around(120, 120, r, a), around(120, 120, r, a + 100))
                                       for a in range(i * 25, 360 + i * 25, 120)))
        start.append(frame(f"{folder}/start_{i}.png", 240, 240,
                           f'<circle cx="120" cy="120" r="{r}" fill="#4a148c" fill-opacity="0.35"/>' + arcs))
    for i in range(4):
        o = 1.0 - 0.25 * i
        sparks = stars_around(120, 120, 60 + 14 * i, range(0, 360, 45), 14, 6, "#fff2a8", o)
        end.append(frame(f"{folder}/start02_{i}.png", 240, 240,
                         f'<circle cx="120" cy="120" r="{100 + 6 * i}" fill="#ffffff" fill-opacity="{0.4 * o:.2f}"/>' + sparks))
    armature(f"{folder}/bosschuxiantx.arm.json", "bosschuxiantx",
             [movement("start", 1.0, start), movement("start02", 0.5, end)])


def boss_hit():
    # A white flash with sparks over the boss's block, fading out.
    folder = "anim/animation/boss_be_atk"
    frames = []
    for i in range(4):
        o = 1.0 - 0.22 * i
        r = 40 + 14 * i
        sparks = stars_around(100, 100, r, [a + 20 * i for a in range(0, 360, 60)], 12, 5, "#fff59d", o)
        frames.append(frame(f"{folder}/bossshoujitx_{i}.png", 200, 200,
                            f'<circle cx="100" cy="100" r="{70 - 8 * i}" fill="#ffffff" fill-opacity="{0.55 * o:.2f}"/>' + sparks))
    armature(f"{folder}/bossshoujitx.arm.json", "bossshoujitx", [movement("start", 0.4, frames)])


def boss_death():
    # A burst of smoke and stars over the whole block ("start"), then the smoke thins out ("start02").
    folder = "anim/animation/boss_death"
    start, end = [], []
    for i in range(5):
        r = 30 + 18 * i
        puffs = circles_around(120, 120, r, range(i * 15, 360 + i * 15, 45), 18 + 4 * i,
                               'fill="#d7ccc8" fill-opacity="0.8" stroke="#8d6e63" stroke-width="3"')
        stars = stars_around(120, 120, r + 20, range(22, 382, 90), 12, 5, "#fff59d")
        start.append(frame(f"{folder}/start_{i}.png", 240, 240,
                           f'<circle cx="120" cy="120" r="{24 + 16 * i}" fill="#ffffff" fill-opacity="0.6"/>' + puffs + stars))
    for i in range(3):
        o = 0.7 - 0.22 * i
        puffs = circles_around(120, 120, 110 + 8 * i, range(0, 360, 45), 26 - 6 * i, f'fill="#d7ccc8" fill-opacity="{o:.2f}"')
        end.append(frame(f"{folder}/start02_{i}.png", 260, 260, puffs))
    armature(f"{folder}/bossxiaoshitx.arm.json", "bossxiaoshitx",
             [movement("start", 0.5, start), movement("start02", 0.3, end)])


def small_hit():
    # A small orange flash and three sparks the size of one cell.
    folder = "anim/animation/sm_most_be_atk"
    frames = []
    for i in range(3):
        o = 1.0 - 0.3 * i
        sparks = stars_around(40, 40, 16 + 6 * i, range(-90, 270, 120), 8, 3, "#fff59d", o)
        frames.append(frame(f"{folder}/xiaoguaishoujitx_{i}.png", 80, 80,
                            f'<circle cx="40" cy="40" r="{22 - 4 * i}" fill="#ffb74d" fill-opacity="{0.7 * o:.2f}"/>' + sparks))
    armature(f"{folder}/xiaoguaishoujitx.arm.json", "xiaoguaishoujitx", [movement("start", 0.3, frames)])


def aim_mark():
    folder = "anim/animation/shovel_1"
    frames = []
    for i in range(3):
        r = 22 + 3 * i
        body = (ring(40, 40, r, "#ff5252", 5) + '<circle cx="40" cy="40" r="5" fill="#ff5252"/>'
                + rays(40, 40, r - 8, r + 10, (0, 180, 90, 270), "#ff5252", 5))
        frames.append(frame(f"{folder}/miaozhun_{i}.png", 80, 80, body))
    armature(f"{folder}/miaozhun.arm.json", "miaozhun", [movement("start", 0.45, frames, loop=True)])


def impact():
    folder = "anim/animation/shovel_trigger_hide"
    frames = []
    for i in range(4):
        r = 12 + 10 * i
        o = 1.0 - 0.2 * i
        clods = circles_around(50, 50, r, range(15, 375, 60), 7 - i, f'fill="#8d6e63" fill-opacity="{o:.2f}"')
        frames.append(frame(f"{folder}/chanzidangexiaochu_{i}.png", 100, 100, ring(50, 50, r, "#ffd180", 6, o) + clods))
    armature(f"{folder}/chanzidangexiaochu.arm.json", "chanzidangexiaochu", [movement("start", 0.35, frames)])


def card_face(kind, mood, step):
    # A 200 x 240 portrait: a rabbit (long ears) or a raccoon (mask and striped ears).
    if kind == "tuzi":
        fur, inner = "#f5f5f5", "#f8bbd0"
        ears = (f'<ellipse cx="74" cy="{52 - step}" rx="16" ry="46" fill="{fur}" stroke="{INK}" stroke-width="4"/>'
                f'<ellipse cx="126" cy="{52 - step}" rx="16" ry="46" fill="{fur}" stroke="{INK}" stroke-width="4"/>'
                f'<ellipse cx="74" cy="{56 - step}" rx="7" ry="32" fill="{inner}"/><ellipse cx="126" cy="{56 - step}" rx="7" ry="32" fill="{inner}"/>')
        mask = ""
    else:
        fur, inner = "#90a4ae", "#37474f"
        ears = (f'<circle cx="62" cy="{80 - step}" r="22" fill="{fur}" stroke="{INK}" stroke-width="4"/>'
                f'<circle cx="138" cy="{80 - step}" r="22" fill="{fur}" stroke="{INK}" stroke-width="4"/>'
                f'<circle cx="62" cy="{80 - step}" r="10" fill="{inner}"/><circle cx="138" cy="{80 - step}" r="10" fill="{inner}"/>')
        mask = '<path d="M46 132 Q100 100 154 132 Q140 156 100 146 Q60 156 46 132 Z" fill="#37474f"/>'
    if mood == "kaixin":
        mouth = '<path d="M80 170 Q100 192 120 170" stroke="#3b2a20" stroke-width="5" fill="#e57373"/>'
        eyes = '<path d="M70 136 Q78 126 86 136 M114 136 Q122 126 130 136" stroke="#ffffff" stroke-width="5" fill="none"/>'
    elif mood == "beishang":
        mouth = '<path d="M82 180 Q100 166 118 180" stroke="#3b2a20" stroke-width="5" fill="none"/>'
        eyes = ('<circle cx="78" cy="136" r="7" fill="#ffffff"/><circle cx="122" cy="136" r="7" fill="#ffffff"/>'
                f'<path d="M78 146 Q74 {160 + step} 78 {166 + step} Q82 {160 + step} 78 146 Z" fill="#64b5f6"/>')
    else:
        mouth = '<path d="M86 172 Q100 182 114 172" stroke="#3b2a20" stroke-width="5" fill="none"/>'
        eyes = '<circle cx="78" cy="136" r="8" fill="#ffffff"/><circle cx="122" cy="136" r="8" fill="#ffffff"/>'
    return (f'<rect x="4" y="4" width="192" height="232" rx="22" fill="#fff3d6" stroke="#b86b00" stroke-width="6"/>'
            + ears + f'<circle cx="100" cy="{140 - step // 2}" r="62" fill="{fur}" stroke="{INK}" stroke-width="4"/>'
            + mask + eyes + '<ellipse cx="100" cy="160" rx="9" ry="6" fill="#3b2a20"/>' + mouth)


def card(folder, kind):
    moves = []
    for mood, duration, loop in (("daiji", 1.2, True), ("kaixin", 1.0, False), ("beishang", 1.0, False)):
        frames = [frame(f"anim/animation/{folder}/{kind}_{mood}_{i}.png", 200, 240, card_face(kind, mood, 4 * i),
                        y=2 * i if mood != "beishang" else -2 * i) for i in range(3)]
        moves.append(movement(mood, duration, frames, loop=loop))
    armature(f"anim/animation/{folder}/{kind}.arm.json", kind, moves)


def main():
    boss("boss", "#e53935", "#8e1b18")
    boss("boss2", "#8e24aa", "#4a148c")
    entrance()
    boss_hit()
    boss_death()
    small_hit()
    aim_mark()
    impact()
    card("6001_card", "tuzi")
    card("6002_crad", "huanxiong")
    print("gen_boss_figures: wrote the bosses, the entrance, the shovel's marks and the two hero cards under res/")


if __name__ == "__main__":
    main()
