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
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write("".join(f'#include "{header}"\n' for header in includes))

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
        ]
        for path, header in cases:
            with self.subTest(path=path, header=header):
                self.plant(path, "base/fine.h", header)
                found = check_layers.violations(self.root)
                self.assertEqual(len(found), 1, found)
                self.assertIn(f"{path}: includes {header}", found[0])
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                self.assertIn(header, result.stdout)
                os.remove(os.path.join(self.root, path))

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
