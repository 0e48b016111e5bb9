#!/usr/bin/env python3
"""Lists the placeholder bodies (QM_PENDING) still in src/, by file, so that each
subsystem's work can see what it has left to replace. Fails when a placeholder sits
outside a *_stub.cpp file or a *_stub.cpp file holds none (an empty one is left behind).
"""
import os
import re
import sys

MARK = re.compile(r"^QM_PENDING\s+(.*?)\s*(\{|$)")


def main():
    src = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src"))
    problems, total = [], 0
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(".cpp"):
                continue
            rel = os.path.relpath(os.path.join(folder, name), src)
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                found = [m.group(1) for m in map(MARK.match, f) if m]
            is_stub = name.endswith("_stub.cpp")
            if found and not is_stub:
                problems.append(f"{rel}: placeholders outside a *_stub.cpp file")
            if is_stub and not found:
                problems.append(f"{rel}: holds no placeholder any more; delete the file")
            if found:
                print(f"{rel}: {len(found)}")
                for signature in found:
                    print(f"    {signature}")
                total += len(found)
    print(f"{total} placeholder bodies left")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
