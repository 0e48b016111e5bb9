#!/usr/bin/env python3
"""Fails when a folder of src/ includes a folder of a higher layer, or folders include each
other in a cycle.

A folder is a top-level folder of src/; below src/terminal and src/dialogs each second-level
folder is a folder of its own (terminal/window, dialogs/connoptions, ...), and the files
directly in those two count as "terminal" and "dialogs". Every folder has a layer; a folder
includes its own layer and those below it, and no set of folders includes itself round a
circle, within a layer either. Layers, lowest first, are LAYERS below.
"""
import os
import re
import sys

LAYERS = [
    ["platform"],
    ["system", "formats", "files"],
    ["prefs"],
    ["controls", "chart", "connection"],
    ["ui", "dialogs/engine", "terminal/commands", "terminal/control"],
    ["menus", "terminal/settings"],
    ["terminal/receive", "terminal/connection"],
    ["terminal/transmit", "filetransfer", "terminal/views", "terminal/chartview"],
    ["dialogs/connoptions", "terminal/frame"],
    ["dialogs"],
    ["windows"],
    ["dialogs/chartprops", "dialogs/prefs", "terminal/output"],
    ["terminal/window"],
    ["automation"],
    ["remote"],
    ["app", "."],  # "." is main.cpp
]
LAYER = {folder: n for n, folders in enumerate(LAYERS) for folder in folders}
SPLIT = ("terminal", "dialogs")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(rel):
    parts = rel.split("/")
    if len(parts) == 1:
        return "."
    if parts[0] in SPLIT and len(parts) >= 3:
        return parts[0] + "/" + parts[1]
    return parts[0]


def source_files(src):
    files = {}
    for root, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                full = os.path.join(root, name)
                rel = os.path.relpath(full, src).replace(os.sep, "/")
                if not rel.startswith("pch/"):
                    files[rel] = full
    return files


def include_edges(src):
    """(from_folder, to_folder, file, line, target) for each include between two folders."""
    files = source_files(src)
    known = set(files) | {
        os.path.relpath(os.path.join(r, n), src).replace(os.sep, "/")
        for r, _, ns in os.walk(src) for n in ns}
    edges = []
    for rel, full in files.items():
        own = folder_of(rel)
        with open(full, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if target not in known:
                    beside = os.path.normpath(os.path.join(os.path.dirname(rel), target)).replace(os.sep, "/")
                    if beside not in known:
                        continue  # a generated or outside header
                    target = beside
                theirs = folder_of(target)
                if theirs != own:
                    edges.append((own, theirs, rel, number, m.group(1)))
    return files, edges


def cycles(graph):
    """The strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def check(src):
    files, edges = include_edges(src)
    problems = []
    for folder in sorted({folder_of(rel) for rel in files}):
        if folder not in LAYER:
            problems.append(f"{folder}/: folder has no layer (add it to {os.path.basename(__file__)})")
    graph = {}
    for own, theirs, rel, number, target in edges:
        graph.setdefault(own, set()).add(theirs)
        if own in LAYER and theirs in LAYER and LAYER[theirs] > LAYER[own]:
            problems.append(f"{rel}:{number}: includes {target} ({theirs}, layer {LAYER[theirs]}, above {own}, layer {LAYER[own]})")
    for component in cycles(graph):
        members = set(component)
        problems.append("include cycle between folders: " + " ".join(component))
        for own, theirs, rel, number, target in edges:
            if own in members and theirs in members:
                problems.append(f"  {rel}:{number}: includes {target} ({own} -> {theirs})")
    return problems


def main():
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    src = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else src)
    problems = check(src)
    for p in problems:
        print(p)
    print("layers ok" if not problems else f"{len(problems)} layer problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
