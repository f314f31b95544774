#!/usr/bin/env python3
"""Checks that program code includes only its own floor and the floors below it.

The folders are floors: base/ (1), gfx/ (2), the headless engines core/ storage/ render/ objects/
lang/ tools/ (3), ui/ (4), edit/ (5) and app/ (6); main.cpp stands above them all. A file may
include headers of its own floor and of lower floors. Both include forms are read, "..." and
<...>, and a header named relative to the including file ("../x.h", or a file beside it) is
resolved to its place in the tree first. Program code never includes the tests, tools or data,
and a top-level folder that is neither a floor nor one of those fails the check: new code goes on
a floor. Some floors keep rooms in an order of their own (ROOM_LADDERS): a file of a room includes
nothing of a room above it on the same floor, except the few footing headers FOOTINGS lends to the
room below. The few includes that reach upward are listed in ALLOWED with their reason; an allowed
include that no longer exists is reported too, so the list stays honest. Calls that reach upward
through a bare declaration are caught by the build: each floor's library is linked on its own
with the floors below it.

Usage: check_layers.py [source root]     exit status 0 when the tree keeps to its floors
"""

import os
import posixpath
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

# Top-level folders that hold no program code; the program never includes from them.
NOT_PROGRAM = {"bench", "data", "devtools", "tests"}

# The rooms of a floor that keep an order, each ladder from its bottom rung up. A room is a folder,
# and the deepest folder named on a ladder is a file's room there; a room of the floor that no
# ladder names is free of the order.
ROOM_LADDERS = [
    # The office tools work on documents; what the document model asks of them it declares itself
    # (core/office_services.h) and they define.
    [("core",), ("tools",)],
    # The toolkit is handed what it uses of the rooms above through ui/toolkit/toolkit_hooks.h. Key
    # input, the list engine and help serve each other and every dialog, the screen and the front end.
    [("ui/toolkit",), ("ui/input", "ui/menus", "ui/help"), ("ui",)],
]

# Headers of a higher room that stand on a lower rung, for the rooms there to include: each names
# nothing above that rung, and its own includes are checked there. Header: (its rung's room, why).
FOOTINGS = {
    "ui/screen/ui_screen.h": ("ui/toolkit", "the bottom layer of the toolkit: cells, strings and colours"),
    "ui/input/key_input.h": ("ui/toolkit", "the one raw key source of every loop that waits for the user"),
    "ui/screen/mode_answers.h": ("ui/menus", "the editing state's answers, by which the menu bar enables items"),
    "ui/screen/toolbox.h": ("ui/menus", "the toolbox's command table, whose items toolbox editing enables"),
    "ui/files/doc_commands.h": ("ui/help", "the document commands through which the manual opens in the editor"),
}

# (including file, included header): why the include reaches upward.
ALLOWED = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def floor_of(path):
    if path == "main.cpp":
        return TOP
    return FLOORS.get(path.split("/", 1)[0])


def in_folder(path, folder):
    return path == folder or path.startswith(folder + "/")


def rung_of(path):
    """(ladder, rung, room) of the file's room on the ladder naming it, or None."""
    if path in FOOTINGS:
        path = FOOTINGS[path][0]
    found = None
    for ladder_index, ladder in enumerate(ROOM_LADDERS):
        for rung, rooms in enumerate(ladder):
            for room in rooms:
                if in_folder(path, room) and (found is None or len(room) > len(found[2])):
                    found = (ladder_index, rung, room)
    return found


def room_problem(path, header, resolved):
    own = rung_of(path)
    target = rung_of(resolved)
    if own is None or target is None or own[0] != target[0] or target[1] <= own[1]:
        return None
    return f"{path}: includes {header} ({posixpath.dirname(resolved)}/ is a room above {own[2]}/)"


def is_build_tree(directory):
    return os.path.exists(os.path.join(directory, "CMakeCache.txt"))


def unknown_folders(root):
    """Top-level folders that are neither a floor nor one of the folders without program code."""
    found = []
    for name in sorted(os.listdir(root)):
        full = os.path.join(root, name)
        if name.startswith(".") or not os.path.isdir(full) or is_build_tree(full):
            continue
        if name not in FLOORS and name not in NOT_PROGRAM:
            found.append(name)
    return found


def program_files(root):
    for folder in FLOORS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
    if os.path.exists(os.path.join(root, "main.cpp")):
        yield "main.cpp"


def resolve(root, path, form, header):
    """The header's path from the root as the compiler finds it: a quoted name beside the including
    file when it is there (or names a parent folder), else from the root. None when it climbs out."""
    beside = posixpath.normpath(posixpath.join(posixpath.dirname(path), header))
    if form == '"' and (header.startswith(".") or os.path.exists(os.path.join(root, beside))):
        candidate = beside
    else:
        candidate = posixpath.normpath(header)
    return None if candidate == ".." or candidate.startswith("../") else candidate


def include_problem(root, path, form, header):
    own = floor_of(path)
    resolved = resolve(root, path, form, header)
    if resolved is None:
        return f"{path}: includes {header}, which leaves the source tree"
    folder = resolved.split("/", 1)[0]
    if folder in NOT_PROGRAM and "/" in resolved:
        return f"{path}: includes {header} from {folder}/, which is not program code"
    target = floor_of(resolved)
    if target is None or target < own:
        return None
    if target == own:
        problem = room_problem(path, header, resolved)
    else:
        problem = f"{path}: includes {header} (floor {target} above floor {own})"
    if problem is None:
        return None
    if (path, resolved) in ALLOWED:
        return "allowed"
    return problem


def violations(root):
    found = [f"{name}/: a folder no floor owns; put program code on a floor" for name in unknown_folders(root)]
    seen_allowed = set()
    for path in program_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        for form, header in INCLUDE.findall(text):
            problem = include_problem(root, path, form, header)
            if problem == "allowed":
                seen_allowed.add((path, resolve(root, path, form, header)))
            elif problem:
                found.append(problem)
    for path, header in sorted(set(ALLOWED) - seen_allowed):
        found.append(f"{path}: the allowed include of {header} is gone; remove it from ALLOWED")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = violations(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} problem(s) with the floors", file=sys.stderr)
        return 1
    print("Every include keeps to its floor.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
