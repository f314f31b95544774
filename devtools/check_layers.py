#!/usr/bin/env python3
"""Checks that program code includes only its own floor and the floors below it.

The folders are floors: base/ (1), gfx/ (2), the headless engines core/ storage/ render/ objects/
lang/ tools/ (3), ui/ (4), edit/ (5) and app/ (6); main.cpp stands above them all. A file may
include headers of its own floor and of lower floors. The few includes that reach upward are
listed in ALLOWED with their reason; an allowed include that no longer exists is reported too, so
the list stays honest.

Usage: check_layers.py [source root]     exit status 0 when the tree keeps to its floors
"""

import os
import re
import sys

FLOORS = {
    "base": 1,
    "gfx": 2,
    "core": 3,
    "storage": 3,
    "render": 3,
    "objects": 3,
    "lang": 3,
    "tools": 3,
    "ui": 4,
    "edit": 5,
    "app": 6,
}
TOP = 7  # main.cpp

# (including file, included header): why the include reaches upward.
ALLOWED = {}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def floor_of(path):
    if path == "main.cpp":
        return TOP
    return FLOORS.get(path.split("/", 1)[0])


def program_files(root):
    for folder in FLOORS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(directory, name), root)
    if os.path.exists(os.path.join(root, "main.cpp")):
        yield "main.cpp"


def violations(root):
    found = []
    seen_allowed = set()
    for path in program_files(root):
        own = floor_of(path)
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        for header in INCLUDE.findall(text):
            target = floor_of(header)
            if target is None or target <= own:
                continue
            if (path, header) in ALLOWED:
                seen_allowed.add((path, header))
                continue
            found.append(f"{path}: includes {header} (floor {target} above floor {own})")
    for path, header in sorted(set(ALLOWED) - seen_allowed):
        found.append(f"{path}: the allowed include of {header} is gone; remove it from ALLOWED")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = violations(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) reach a higher floor", file=sys.stderr)
        return 1
    print("Every include keeps to its floor.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
