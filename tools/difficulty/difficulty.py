#!/usr/bin/env python3
"""Plays every stage headless through the real battle with the game's bots and writes the
difficulty table: docs/difficulty.md and its bar chart docs/difficulty.svg.

    tools/difficulty/difficulty.py --game build/game/app/lumbrook -j 4 --seeds 50

Each run is one process: `lumbrook --headless --stage N --seed S --bot B --run-for T`. A run ends
when the battle logs its tally line (moves made, moves or seconds left) or when its game time
runs out (counted as not won, and listed). Run by hand; CI never runs it.
"""
import argparse
import concurrent.futures
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "res")

WON = re.compile(r"battle: stage (\d+) won")
LOST = re.compile(r"battle: stage (\d+) lost")
TALLY = re.compile(r"battle: stage (\d+) tally: (\d+) moves made, (-?\d+) (moves|s) left")


def stage_rows():
    """Stage id -> (kind, limit, table): kind "moves", "timed" or "boss"; limit the moves or seconds."""
    with open(os.path.join(RES, "config", "Checkpoint.json"), encoding="utf-8") as f:
        line = [entry["CheckpointId"] for entry in json.load(f)["ListCheckpointModel"]]
    found = {}
    for name in ("CheckpointNormal", "CheckpointBoss", "CheckpointMole", "CheckpointTower", "CheckpointRiver",
                 "CheckpointCookie"):
        with open(os.path.join(RES, "config", name + ".json"), encoding="utf-8") as f:
            for row in next(iter(json.load(f).values())):
                found.setdefault(row.get("Id"), (name, row))
    rows = {}
    for stage in line:
        name, row = found.get(stage, ("CheckpointNormal", {}))
        limit_kind, _, amount = str(row.get("Step", "")).partition(":")
        label = "timed" if limit_kind == "2" else ("boss" if name == "CheckpointBoss" else "moves")
        rows[stage] = (label, int(amount) if amount.isdigit() else 0, name.replace("Checkpoint", "").lower())
    return rows


def play(game, stage, seed, bot, run_for, data_root):
    """One run: (stage, bot, seed, outcome, moves made, left) with outcome won, lost or open."""
    home = os.path.join(data_root, f"{stage}-{bot}-{seed}")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home, LUMBROOK_RES_DIR=RES)
    cmd = [game, "--headless", "--stage", str(stage), "--seed", str(seed), "--bot", bot, "--run-for", str(run_for)]
    outcome, made, left = "open", None, None
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    try:
        for line in proc.stdout:
            if WON.search(line):
                outcome = "won"
            elif LOST.search(line):
                outcome = "lost"
            m = TALLY.search(line)
            if m:
                made, left = int(m.group(2)), int(m.group(3))
                break
    finally:
        if proc.poll() is None:
            proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return stage, bot, seed, outcome, made, left


def median(values):
    return statistics.median(values) if values else None


def fmt(v):
    if v is None:
        return "-"
    return f"{v:g}" if isinstance(v, (int, float)) else str(v)


def chart(stages, bots, table, path):
    """Grouped bars: win rate per stage, one colour per bot."""
    colours = {"best": "#2e7d32", "random": "#ef6c00", "hint": "#1565c0", "avoid": "#6a1b9a"}
    bar, gap, left, top, height = 9, 8, 50, 30, 200
    width = left + len(stages) * (len(bots) * bar + gap) + 20
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{top + height + 70}" '
             f'font-family="sans-serif" font-size="11">',
             f'<rect width="100%" height="100%" fill="#ffffff"/>',
             f'<text x="{left}" y="18" font-size="13">Win rate per stage</text>']
    for pct in (0, 25, 50, 75, 100):
        y = top + height - height * pct / 100
        parts.append(f'<line x1="{left - 4}" y1="{y:.1f}" x2="{width - 10}" y2="{y:.1f}" stroke="#dddddd"/>')
        parts.append(f'<text x="{left - 8}" y="{y + 4:.1f}" text-anchor="end">{pct}%</text>')
    for i, stage in enumerate(stages):
        x0 = left + i * (len(bots) * bar + gap)
        for j, bot in enumerate(bots):
            rate = table[(stage, bot)]["rate"]
            h = height * rate / 100
            parts.append(f'<rect x="{x0 + j * bar}" y="{top + height - h:.1f}" width="{bar - 1}" height="{h:.1f}" '
                         f'fill="{colours.get(bot, "#555555")}"><title>stage {stage}, {bot}: {rate:.0f}%</title></rect>')
        parts.append(f'<text x="{x0 + len(bots) * bar / 2:.1f}" y="{top + height + 14}" text-anchor="middle">{stage}</text>')
    for j, bot in enumerate(bots):
        x = left + j * 110
        parts.append(f'<rect x="{x}" y="{top + height + 32}" width="12" height="12" fill="{colours.get(bot, "#555555")}"/>')
        parts.append(f'<text x="{x + 18}" y="{top + height + 42}">{bot} bot</text>')
    parts.append('</svg>')
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(parts) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "game", "app", "lumbrook"), help="the lumbrook binary")
    ap.add_argument("--seeds", type=int, default=50, help="seeds per stage and bot (1..N)")
    ap.add_argument("--bots", default="best,random")
    ap.add_argument("--stages", default="", help="e.g. 1-12,20 (default: every stage of the line)")
    ap.add_argument("--run-for", type=int, default=600, help="game seconds a run may last")
    ap.add_argument("-j", "--jobs", type=int, default=4)
    ap.add_argument("--out", default=os.path.join(ROOT, "docs"))
    args = ap.parse_args()

    rows = stage_rows()
    stages = sorted(rows)
    if args.stages:
        chosen = set()
        for part in args.stages.split(","):
            a, _, b = part.partition("-")
            chosen.update(range(int(a), int(b or a) + 1))
        stages = [s for s in stages if s in chosen]
    bots = [b for b in args.bots.split(",") if b]
    if not os.access(args.game, os.X_OK):
        sys.exit(f"difficulty: no game binary at {args.game} (build it, or pass --game)")

    jobs = [(s, seed, b) for s in stages for b in bots for seed in range(1, args.seeds + 1)]
    results = []
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="lumbrook-difficulty-") as data_root, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(play, args.game, s, seed, b, args.run_for, data_root) for s, seed, b in jobs]
        for n, fut in enumerate(concurrent.futures.as_completed(futures), 1):
            results.append(fut.result())
            if n % 20 == 0 or n == len(futures):
                print(f"difficulty: {n}/{len(futures)} runs, {time.time() - started:.0f} s", file=sys.stderr)

    table = {}
    for s in stages:
        for b in bots:
            runs = [r for r in results if r[0] == s and r[1] == b]
            won = [r for r in runs if r[3] == "won"]
            table[(s, b)] = {
                "runs": len(runs),
                "rate": 100.0 * len(won) / len(runs) if runs else 0.0,
                "left": median([r[5] for r in won if r[5] is not None]),
                "made": median([r[4] for r in runs if r[4] is not None]),
                "open": sum(1 for r in runs if r[3] == "open"),
            }

    never = [s for s in stages if all(table[(s, b)]["rate"] == 0 for b in bots)]
    easy = []
    for s in stages:
        kind, limit, _ = rows[s]
        if kind == "timed" or limit <= 0:
            continue
        if all(table[(s, b)]["rate"] == 100 and (table[(s, b)]["left"] or 0) > limit / 2 for b in bots):
            easy.append(s)

    os.makedirs(args.out, exist_ok=True)
    chart(stages, bots, table, os.path.join(args.out, "difficulty.svg"))
    lines = ["# Difficulty table", "",
             f"Every stage played headless through the real battle by the {', '.join(bots)} bot"
             f"{'s' if len(bots) > 1 else ''}, {args.seeds} seeds each (1 to {args.seeds}), as "
             f"`lumbrook --headless --stage N --seed S --bot B --run-for {args.run_for}`; written by "
             "`tools/difficulty/difficulty.py`, run by hand. Win rate over all runs; moves (or seconds) left "
             "as the median over the won runs; moves made as the median over the decided runs. A timed stage "
             "is won when its clock ends, so it always ends with 0 s left. \"Open\" counts runs that the "
             "game time ended undecided.", "",
             "![Win rate per stage](difficulty.svg)", "",
             "| stage | kind | limit | " + " | ".join(f"{b}: win % | {b}: left | {b}: made" for b in bots) + " | open |",
             "|---|---|---|" + "---|---|---|" * len(bots) + "---|"]
    for s in stages:
        kind, limit, table_name = rows[s]
        unit = "s" if kind == "timed" else "moves"
        cells = []
        for b in bots:
            t = table[(s, b)]
            cells += [f"{t['rate']:.0f}", fmt(t["left"]), fmt(t["made"])]
        opened = sum(table[(s, b)]["open"] for b in bots)
        lines.append(f"| {s} | {kind} ({table_name}) | {limit} {unit} | " + " | ".join(cells) + f" | {opened} |")
    lines += ["", "## Findings", "",
              "- Stages no bot wins: " + (", ".join(map(str, never)) if never else "none") + ".",
              "- Stages every bot wins every time with more than half of their moves left: "
              + (", ".join(map(str, easy)) if easy else "none") + ".", ""]
    with open(os.path.join(args.out, "difficulty.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print(f"difficulty: wrote {os.path.join(args.out, 'difficulty.md')} and difficulty.svg "
          f"({len(results)} runs in {time.time() - started:.0f} s)", file=sys.stderr)


if __name__ == "__main__":
    main()
