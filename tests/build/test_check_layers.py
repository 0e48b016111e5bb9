#!/usr/bin/env python3
"""The layer check on small made-up trees: it must see an include that points up, a cycle
between folders of one layer, a folder without a layer, and includes written relative to the
including file."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def tree(files):
    root = tempfile.TemporaryDirectory()
    for rel, text in files.items():
        path = os.path.join(root.name, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return root


class CheckLayers(unittest.TestCase):
    def problems(self, files):
        with tree(files) as src:
            return check_layers.check(src)

    def test_downward_includes_pass(self):
        self.assertEqual(self.problems({
            "platform/A.h": "",
            "terminal/window/W.cpp": '#include "platform/A.h"\n#include "dialogs/D.h"\n',
            "dialogs/D.h": '#include "terminal/settings/S.h"\n',
            "terminal/settings/S.h": "",
        }), [])

    def test_upward_include_fails(self):
        found = self.problems({
            "dialogs/D.cpp": '#include "terminal/window/Window.h"\n',
            "terminal/window/Window.h": "",
        })
        self.assertTrue(any(p.startswith("dialogs/D.cpp:1: includes terminal/window/Window.h") for p in found), found)

    def test_cycle_within_one_layer_fails(self):
        # terminal/settings and menus share a layer: neither points up, the circle still fails.
        found = self.problems({
            "menus/M.cpp": '#include "terminal/settings/S.h"\n',
            "terminal/settings/S.h": "",
            "terminal/settings/S.cpp": '#include "menus/M.h"\n',
            "menus/M.h": "",
        })
        self.assertIn("include cycle between folders: menus terminal/settings", found)
        self.assertIn("  terminal/settings/S.cpp:1: includes menus/M.h (terminal/settings -> menus)", found)

    def test_relative_include_and_unknown_folder(self):
        found = self.problems({
            "platform/P.cpp": '#include "../ui/U.h"\n#include "<generated>.h"\n',
            "ui/U.h": "",
            "newfolder/N.cpp": "",
        })
        self.assertTrue(any("platform/P.cpp:1: includes ../ui/U.h (ui" in p for p in found), found)
        self.assertIn("newfolder/: folder has no layer (add it to check_layers.py)", found)


if __name__ == "__main__":
    unittest.main()
