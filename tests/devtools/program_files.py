"""The program's source files, floor by floor, for the checks that read them all."""

import os

FLOORS = ["base", "gfx", "core", "storage", "render", "objects", "lang", "tools", "ui", "edit", "app"]


def program_files(source_dir, suffix):
    """(path relative to source_dir, text) of every program file whose name ends in suffix."""
    for floor in FLOORS:
        for directory, _, names in os.walk(os.path.join(source_dir, floor)):
            for name in sorted(names):
                if name.endswith(suffix):
                    path = os.path.join(directory, name)
                    with open(path, encoding="utf-8") as source:
                        yield os.path.relpath(path, source_dir), source.read()
