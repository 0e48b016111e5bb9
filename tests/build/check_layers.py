#!/usr/bin/env python3
"""Fails when a file of src/ includes a header of a higher layer.

Layers, lowest first; a folder may include its own layer and those below it:
  0 platform
  1 system, formats, files
  2 prefs
  3 controls, chart
  4 terminal, connection, filetransfer, menus, ui, dialogs, windows
  5 automation, remote
  6 app (and main.cpp)
"""
import os
import re
import sys

LAYERS = {
    "platform": 0,
    "system": 1, "formats": 1, "files": 1,
    "prefs": 2,
    "controls": 3, "chart": 3,
    "terminal": 4, "connection": 4, "filetransfer": 4, "menus": 4, "ui": 4, "dialogs": 4, "windows": 4,
    "automation": 5, "remote": 5,
    "app": 6,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    top = path.split("/", 1)[0]
    if "/" not in path:
        return 6  # main.cpp
    return LAYERS.get(top)


def main():
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    src = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else src)
    problems = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            if rel.startswith("pch/"):
                continue
            own = layer_of(rel)
            if own is None:
                problems.append(f"{rel}: folder has no layer (add it to {os.path.basename(__file__)})")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    theirs = layer_of(target) if "/" in target else own
                    if theirs is not None and theirs > own:
                        problems.append(f"{rel}:{number}: includes {target} (layer {theirs} above {own})")
    for p in problems:
        print(p)
    print(f"{len(problems)} upward include(s)" if problems else "layers ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
