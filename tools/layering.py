#!/usr/bin/env python3
"""Checks every #include of the tree against the one table of allowed directions.

Usage: layering.py ROOT. Prints each offending line as PATH:LINE: reason, and exits 1 when
there is one (2 when ROOT holds no sources).
"""
import re
import sys
from pathlib import Path

# The game's folders, lowest first. A folder uses only its own files and folders of a lower
# rank; folders of one rank are peers, and none uses another.
GAME_ORDER = [
    ["shell"],
    ["layers", "link", "board"],
    ["progression"],
    ["battle"],
    ["events"],
    ["scenes"],
    ["start"],
    ["app"],
]
GAME_RANK = {name: rank for rank, names in enumerate(GAME_ORDER) for name in names}

# What each top-level area may include besides itself (game/ is ranked above).
AREA_USES = {
    "platform": {"platform"},
    "codec": {"codec"},
    "server": {"server", "codec", "platform"},
    "game": {"platform", "codec"},
}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
SKIPPED_DIRS = {".git", "__pycache__"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def sources(root):
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root)
        if path.suffix in SOURCE_SUFFIXES and path.is_file():
            if not any(part in SKIPPED_DIRS or part.startswith("build") for part in rel.parts[:-1]):
                yield rel


def allowed(rel, target):
    """None when rel may include target (a path from the root), else the reason."""
    parts = rel.parts
    area = parts[0]
    head = target.split("/")
    top = head[0]
    if area in ("tests", "bench"):
        # Tests and benchmarks of the platform stand without the game, the codec and the server.
        if len(parts) > 1 and parts[1] == "platform" and top in ("game", "server", "codec"):
            return f"{area}/platform may not include {top}/"
        return None
    if area not in AREA_USES:
        return None
    if top not in AREA_USES and top not in ("game", "server"):
        return None  # not a folder of ours (a system or library header in quotes)
    if area == "game":
        if top in AREA_USES["game"]:
            return None
        if top != "game" or len(head) < 3:
            return f"game may not include {top}/"
        own, other = parts[1], head[1]
        if own == other:
            return None
        if own not in GAME_RANK or other not in GAME_RANK:
            return f"game/{own} and game/{other}: a folder missing from the order"
        if GAME_RANK[other] < GAME_RANK[own]:
            return None
        if GAME_RANK[other] == GAME_RANK[own]:
            return f"game/{own} may not include its peer game/{other}"
        return f"game/{own} may not include game/{other}, which sits above it"
    if top in AREA_USES[area]:
        return None
    return f"{area} may not include {top}/"


def check(root):
    root = Path(root)
    problems = []
    count = 0
    for rel in sources(root):
        count += 1
        in_sdl = "sdl" in rel.parts[:-1]
        text = (root / rel).read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, target = m.groups()
            name = target.split("/")[0]
            if re.match(r"SDL2?(_|\.h|$)", name, re.I) or name.lower() == "sdl2":
                if not in_sdl:
                    problems.append(f"{rel}:{number}: {line.strip()}: SDL headers only under sdl/ folders")
                continue
            if quote == '"':
                reason = allowed(rel, target)
                if reason:
                    problems.append(f"{rel}:{number}: {line.strip()}: {reason}")
    return count, problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    count, problems = check(argv[1])
    if count == 0:
        print(f"layering: no sources under {argv[1]}", file=sys.stderr)
        return 2
    for p in problems:
        print(p)
    print(f"layering: {count} files, {len(problems)} includes against the order")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
