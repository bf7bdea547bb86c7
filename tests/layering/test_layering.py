#!/usr/bin/env python3
"""The layering checker on small synthetic trees: each broken direction is named with its line."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import layering  # noqa: E402


class Tree:
    def __init__(self, files):
        self.dir = tempfile.TemporaryDirectory()
        for path, text in files.items():
            f = Path(self.dir.name) / path
            f.parent.mkdir(parents=True, exist_ok=True)
            f.write_text(text)

    def check(self):
        return layering.check(self.dir.name)[1]


CLEAN = {
    "platform/core/Log.h": "#pragma once\n#include <string>\n",
    "platform/render/sdl/SdlRenderer.cpp": '#include <SDL.h>\n#include "platform/core/Log.h"\n',
    "codec/Frame.h": "#include <vector>\n",
    "server/Server.cpp": '#include "codec/Frame.h"\n#include "platform/core/Log.h"\n',
    "game/shell/Log.h": '#include "platform/core/Log.h"\n',
    "game/link/Net.cpp": '#include "codec/Frame.h"\n#include "game/shell/Log.h"\n',
    "game/start/Start.cpp": '#include "game/link/Net.h"\n#include "game/scenes/Hub.h"\n',
    "tests/game/link/NetTest.cpp": '#include "server/Server.h"\n#include "game/start/Start.h"\n',
}

BROKEN = [
    # (file, text, the reason's words)
    ("platform/scene/Node.cpp", '#include "game/shell/Log.h"\n', "platform may not include game/"),
    ("platform/ui/Text.cpp", "#include <SDL_ttf.h>\n", "SDL headers only under sdl/"),
    ("game/shell/Log.cpp", '#include <SDL.h>\n', "SDL headers only under sdl/"),
    ("server/Server.h", '#include "game/link/Proto.h"\n', "server may not include game/"),
    ("codec/Frame.cpp", '#include "platform/core/Log.h"\n', "codec may not include platform/"),
    ("game/shell/Registry.cpp", '#include "game/events/guideMgr.h"\n', "game/shell may not include game/events"),
    ("game/link/Net.cpp", '#include "game/board/grid.h"\n', "peer game/board"),
    ("game/board/grid.cpp", '#include "game/newthing/x.h"\n', "missing from the order"),
    ("tests/platform/ui/TextTest.cpp", '#include "game/shell/Log.h"\n', "tests/platform may not include game/"),
]


class LayeringTest(unittest.TestCase):
    def test_a_tree_in_order_passes(self):
        self.assertEqual(Tree(CLEAN).check(), [])

    def test_each_broken_direction_is_named_with_its_line(self):
        for path, text, words in BROKEN:
            with self.subTest(path=path):
                files = dict(CLEAN)
                files[path] = "#pragma once\n" + text
                problems = Tree(files).check()
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(f"{path}:2: {text.strip()}"), problems[0])
                self.assertIn(words, problems[0])

    def test_an_empty_tree_is_an_error_not_a_pass(self):
        self.assertEqual(layering.main(["layering.py", tempfile.mkdtemp()]), 2)


if __name__ == "__main__":
    unittest.main()
