#!/usr/bin/env python3
"""Tests of devtools/check_layers.py on small planted trees and on the real source tree."""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE_DIR, "devtools", "check_layers.py")

spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)


class PlantedTree(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="qel-layers-")
        self.root = self.tmp.name
        self.saved_allowed = dict(check_layers.ALLOWED)
        check_layers.ALLOWED.clear()

    def tearDown(self):
        check_layers.ALLOWED.clear()
        check_layers.ALLOWED.update(self.saved_allowed)
        self.tmp.cleanup()

    def plant(self, path, *includes):
        """Writes a file including each header; a header written as <x> keeps its angle brackets."""
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write("".join(f"#include {h}\n" if h.startswith("<") else f'#include "{h}"\n' for h in includes))

    def run_script(self):
        return subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True, text=True)

    def test_includes_of_the_own_floor_and_below_pass(self):
        cases = [
            ("base/a.cpp", "base/b.h"),
            ("gfx/a.cpp", "base/b.h"),
            ("core/a.cpp", "storage/b.h"),  # engines share a floor
            ("render/print/a.cpp", "lang/b.h"),
            ("ui/files/a.cpp", "ui/x11/b.h"),
            ("edit/a.cpp", "ui/b.h"),
            ("app/a.cpp", "edit/b.h"),
            ("main.cpp", "app/b.h"),
            ("core/a.cpp", "generated_table.h"),  # not a floor: generated or outside headers
            ("ui/a.cpp", "<vector>"),
            ("ui/a.cpp", "<base/b.h>"),
            ("ui/files/a.cpp", "../b.h"),  # ui/b.h
            ("edit/keys/a.cpp", "../../ui/b.h"),
        ]
        for path, header in cases:
            with self.subTest(path=path, header=header):
                self.plant(path, header)
                self.assertEqual(check_layers.violations(self.root), [])
                os.remove(os.path.join(self.root, path))

    def test_an_include_of_a_higher_floor_fails_the_check(self):
        cases = [
            ("base/a.cpp", "gfx/b.h"),
            ("gfx/a.h", "ui/x11/b.h"),
            ("core/a.cpp", "ui/b.h"),
            ("storage/a.cpp", "ui/files/b.h"),
            ("ui/a.cpp", "edit/b.h"),
            ("edit/a.cpp", "app/b.h"),
            # The loopholes of a check that read only quoted names from the root:
            ("core/a.cpp", "<ui/b.h>"),
            ("core/layout/a.cpp", "../../ui/b.h"),
            ("storage/a.cpp", "../edit/b.h"),
            ("ui/a.cpp", "../../b.h"),  # climbs out of the tree
            ("core/a.cpp", "tests/support/b.h"),  # program code never includes the tests
        ]
        for path, header in cases:
            with self.subTest(path=path, header=header):
                self.plant(path, "base/fine.h", header)
                found = check_layers.violations(self.root)
                self.assertEqual(len(found), 1, found)
                self.assertIn(f"{path}: includes {header.strip('<>')}", found[0])
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                self.assertIn(header.strip("<>"), result.stdout)
                os.remove(os.path.join(self.root, path))

    def test_a_quoted_name_is_found_beside_the_file_first(self):
        self.plant("app/b.h")
        self.plant("core/a.cpp", "app/b.h")
        self.assertEqual(len(check_layers.violations(self.root)), 1)
        self.plant("core/app/b.h")  # the compiler now takes core/app/b.h
        self.assertEqual(check_layers.violations(self.root), [])

    def test_a_folder_no_floor_owns_fails(self):
        self.plant("core/a.cpp", "base/b.h")
        self.plant("widgets/button.cpp", "base/b.h")
        found = check_layers.violations(self.root)
        self.assertEqual(found, ["widgets/: a folder no floor owns; put program code on a floor"])
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertIn("widgets/", result.stdout)

    def test_hidden_folders_and_build_trees_are_not_program_folders(self):
        self.plant(".ci/run.cpp", "app/b.h")
        self.plant("build-clang/CMakeCache.txt")
        self.plant("build-clang/generated/table.cpp", "app/b.h")
        self.assertEqual(check_layers.violations(self.root), [])

    def test_tests_and_tools_are_not_floors(self):
        self.plant("tests/core/a_test.cpp", "app/b.h")
        self.plant("devtools/gen.cpp", "ui/b.h")
        self.plant("bench/b.cpp", "edit/b.h")
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_an_allowed_include_passes_and_a_stale_one_is_reported(self):
        self.plant("core/a.cpp", "ui/b.h")
        check_layers.ALLOWED[("core/a.cpp", "ui/b.h")] = "planted"
        self.assertEqual(check_layers.violations(self.root), [])
        self.plant("core/a.cpp", "core/b.h")
        found = check_layers.violations(self.root)
        self.assertEqual(len(found), 1, found)
        self.assertIn("is gone", found[0])


class RealTree(unittest.TestCase):
    def test_the_source_tree_keeps_to_its_floors(self):
        result = subprocess.run([sys.executable, SCRIPT, SOURCE_DIR], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_every_allowed_exception_gives_its_reason(self):
        for (path, header), reason in check_layers.ALLOWED.items():
            with self.subTest(path=path, header=header):
                self.assertGreater(len(reason.split()), 3)


if __name__ == "__main__":
    unittest.main()
