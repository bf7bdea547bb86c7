"""Drawing helpers of the figure generators: SVG bodies rendered to PNG under res/, armature files
(our own format), and the shapes the effects share (stars, points round a centre, ray bursts,
rings, the frames of a movement).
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


def movement(name, duration, frames, loop=False):
    return {"name": name, "duration": duration, "loop": loop, "frames": frames}


def frame(path, w, h, body, **offset):
    """Draws one picture of a movement; its frame entry, with the picture's "x"/"y" offset if given."""
    png(path, w, h, body)
    return {"picture": path, **offset}


def around(cx, cy, r, degrees):
    """The point at r from (cx, cy), degrees clockwise from the right (y points down)."""
    a = math.radians(degrees)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def star(cx, cy, r_out, r_in, fill, opacity=1.0):
    pts = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(-90 + i * 36)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" fill-opacity="{opacity}" stroke="#b86b00" stroke-width="2"/>'


def stars_around(cx, cy, r, angles, r_out, r_in, fill, opacity=1.0):
    """A star at r from the centre at each angle."""
    return "".join(star(*around(cx, cy, r, a), r_out, r_in, fill, opacity) for a in angles)


def circles_around(cx, cy, r, angles, radius, paint):
    """A circle of the radius at r from the centre at each angle; paint holds its fill and stroke."""
    return "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{radius}" {paint}/>' for x, y in (around(cx, cy, r, a) for a in angles))


def rays(cx, cy, r_from, r_to, angles, stroke, width, opacity=None):
    """Round-capped strokes from r_from to r_to out of the centre, one at each angle."""
    fade = "" if opacity is None else f' stroke-opacity="{opacity:.2f}"'
    out = []
    for a in angles:
        x1, y1 = around(cx, cy, r_from, a)
        x2, y2 = around(cx, cy, r_to, a)
        out.append(f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" stroke="{stroke}" '
                   f'stroke-width="{width}"{fade} stroke-linecap="round"/>')
    return "".join(out)


def ring(cx, cy, r, stroke, width, opacity=None):
    """An unfilled circle, faded by opacity when given."""
    fade = "" if opacity is None else f' stroke-opacity="{opacity:.2f}"'
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{stroke}" stroke-width="{width}"{fade}/>'
