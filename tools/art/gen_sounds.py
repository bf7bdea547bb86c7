#!/usr/bin/env python3
"""Synthesises Lumbrook's sound effects and its three music loops with sox, encoded by lame.

    tools/art/gen_sounds.py     # writes res/music/eff/<name>.mp3 and res/music/bgmusic/*.mp3

Effect names come from res/config/musicandeff.json; each kind of effect has its own shape
(a click for buttons, a rising chime for rewards, a burst for clears) and a pitch of its own,
so they can be told apart by ear. The loops are chord progressions over a bass and a beat.
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "res")
RATE = "44100"

# name part -> (wave, notes as semitones above A3, seconds per note, fade)
EFFECT_SHAPES = [
    ("button", ("square", [12], 0.05)),
    ("layer", ("sine", [7, 12], 0.07)),
    ("award", ("triangle", [0, 4, 7, 12], 0.09)),
    ("coin", ("square", [19, 24], 0.06)),
    ("unlock", ("triangle", [5, 9, 12], 0.08)),
    ("combo", ("triangle", [0, 7], 0.07)),
    ("clear", ("pluck", [12, 19], 0.06)),
    ("star", ("sine", [12, 16, 19], 0.1)),
    ("win", ("triangle", [0, 4, 7, 12, 16], 0.12)),
    ("lose", ("sawtooth", [7, 3, 0, -5], 0.16)),
    ("break", ("pluck", [24, 17, 10], 0.05)),
    ("blast", ("sawtooth", [-12, -5], 0.09)),
    ("boss", ("sawtooth", [-12, -9, -5], 0.14)),
    ("warning", ("square", [12, 12, 12], 0.08)),
]
DEFAULT_SHAPE = ("triangle", [0, 5], 0.08)


def sox(*args):
    subprocess.run(["sox", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def mp3(wav, target, bitrate):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    subprocess.run(["lame", "--quiet", "-b", str(bitrate), "--resample", "44.1", wav, target], check=True)


def effect(name, work):
    wave, notes, step = next((s for key, s in EFFECT_SHAPES if key in name), DEFAULT_SHAPE)
    # A shift of its own per name keeps e.g. combo_1 .. combo_8 apart (they rise).
    digits = "".join(c for c in name if c.isdigit())
    shift = int(digits) if digits else int(hashlib.md5(name.encode()).hexdigest(), 16) % 5
    parts = []
    for i, n in enumerate(notes):
        part = os.path.join(work, f"{name}_{i}.wav")
        sox("-n", "-r", RATE, "-c", "1", part, "synth", f"{step}", wave, f"%{n + shift}", "fade", "0.005", f"{step}", f"{step * 0.6}")
        parts.append(part)
    wav = os.path.join(work, f"{name}.wav")
    sox(*parts, wav, "gain", "-n", "-3", "pad", "0", "0.05")
    mp3(wav, os.path.join(RES, "music", "eff", f"{name}.mp3"), 96)


# Loops: chords by root semitone, a bar each; tempo in beats per minute.
LOOPS = {
    "login": {"bpm": 96, "chords": [0, 5, 7, 5], "wave": "triangle"},
    "maincity": {"bpm": 112, "chords": [0, 9, 5, 7], "wave": "triangle"},
    "fight": {"bpm": 132, "chords": [0, 3, 8, 7], "wave": "square"},
}


def loop(name, tune, work):
    beat = 60.0 / tune["bpm"]
    bars = []
    for b, root in enumerate(tune["chords"] * 2):
        third = 3 if tune["wave"] == "square" and root in (0, 7) else 4
        bar = os.path.join(work, f"{name}_bar{b}.wav")
        chord = os.path.join(work, f"{name}_chord{b}.wav")
        bass = os.path.join(work, f"{name}_bass{b}.wav")
        sox("-n", "-r", RATE, "-c", "1", chord, "synth", f"{beat * 4}", tune["wave"], f"%{root}", tune["wave"], f"%{root + third}",
            tune["wave"], f"%{root + 7}", "fade", "0.02", f"{beat * 4}", "0.2", "gain", "-14")
        sox("-n", "-r", RATE, "-c", "1", bass, "synth", f"{beat}", "sine", f"%{root - 24}", "fade", "0.01", f"{beat}", f"{beat * 0.5}",
            "repeat", "3", "gain", "-6")
        sox("-m", chord, bass, bar)
        bars.append(bar)
    wav = os.path.join(work, f"{name}.wav")
    sox(*bars, wav, "gain", "-n", "-4")
    mp3(wav, os.path.join(RES, "music", "bgmusic", f"{name}.mp3"), 64)


def main():
    cfg = os.path.join(RES, "config", "musicandeff.json")
    try:
        with open(cfg, encoding="utf-8") as f:
            rows = json.load(f)["ListResourceConfigModel"]
        names = sorted({r["musicname"] for r in rows if r.get("musicname")})
    except (OSError, ValueError, KeyError) as e:
        sys.exit(f"gen_sounds: cannot read {cfg}: {e}")
    with tempfile.TemporaryDirectory(prefix="lumbrook-sounds-") as work:
        for n in names:
            effect(n, work)
        for n, tune in LOOPS.items():
            loop(n, tune, work)
    print(f"gen_sounds: wrote {len(names)} effects and {len(LOOPS)} loops under {os.path.join(RES, 'music')}")


if __name__ == "__main__":
    main()
