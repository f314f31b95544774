#!/usr/bin/env python3
"""Tests of devtools/check_layers.py on small planted trees and on the real source tree."""

import importlib.util
import os
import shutil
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

    def assert_each_passes(self, cases):
        """Each (file, header) planted alone passes the check."""
        for path, header in cases:
            with self.subTest(path=path, header=header):
                self.plant(path, header)
                self.assertEqual(check_layers.violations(self.root), [])
                os.remove(os.path.join(self.root, path))

    def assert_each_refused(self, cases):
        """Each (file, header) planted beside a fine include is the one include the check and the
        script refuse."""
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
        self.assert_each_passes(cases)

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
        self.assert_each_refused(cases)

    def test_a_room_includes_its_own_rung_and_the_rungs_below(self):
        cases = [
            ("tools/a.cpp", "core/b.h"),
            ("core/a.cpp", "core/bridge/b.h"),
            ("core/a.cpp", "render/b.h"),  # one rung: the engines that call each other
            ("storage/a.cpp", "core/b.h"),
            ("render/print/a.cpp", "objects/b.h"),
            ("lang/a.cpp", "storage/b.h"),
            ("tools/a.cpp", "lang/b.h"),
            ("ui/menus/a.cpp", "ui/toolkit/b.h"),
            ("ui/input/a.cpp", "ui/help/b.h"),  # one rung
            ("ui/files/a.cpp", "ui/menus/b.h"),
            ("ui/x11/a.cpp", "ui/print/b.h"),
            ("ui/toolkit/a.cpp", "ui/screen/ui_screen.h"),  # footings of the toolkit
            ("ui/toolkit/a.cpp", "ui/input/key_input.h"),
            ("ui/screen/ui_screen.h", "ui/toolkit/b.h"),
        ]
        self.assert_each_passes(cases)

    def test_an_include_of_a_higher_room_fails_the_check(self):
        cases = [
            ("ui/toolkit/a.cpp", "ui/menus/menu_engine.h"),
            ("ui/toolkit/a.cpp", "ui/help/help_topics.h"),
            ("ui/toolkit/a.cpp", "ui/input/input_method.h"),
            ("ui/toolkit/a.cpp", "ui/files/path_input.h"),
            ("ui/toolkit/a.cpp", "ui/screen/status_line.h"),  # only the footing of ui/screen/
            ("ui/toolkit/a.cpp", "<ui/menus/b.h>"),
            ("ui/toolkit/a.cpp", "../menus/b.h"),
            ("ui/menus/a.cpp", "ui/files/b.h"),
            ("ui/help/a.h", "ui/print/b.h"),
            ("ui/input/key_input.h", "ui/menus/b.h"),  # a footing stands on the toolkit's rung
            ("core/a.cpp", "tools/office_services.h"),
            ("core/bridge/a.h", "tools/b.h"),
            ("core/layout/a.cpp", "../../tools/b.h"),
            ("storage/a.cpp", "tools/b.h"),
            ("render/print/a.cpp", "tools/generated_docs_passes.h"),
            ("objects/a.cpp", "../tools/b.h"),
            ("lang/a.cpp", "tools/b.h"),
        ]
        self.assert_each_refused(cases)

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
        for header, (room, reason) in check_layers.FOOTINGS.items():
            with self.subTest(header=header):
                self.assertTrue(os.path.exists(os.path.join(SOURCE_DIR, header)), header)
                self.assertGreater(len(reason.split()), 3)

    def test_a_planted_include_of_a_higher_room_fails_on_the_source_tree(self):
        cases = [
            ("ui/toolkit/message_box.cpp", "ui/menus/menu_engine.h"),
            ("core/pagination.cpp", "tools/mail_merge.h"),
            ("storage/doc_writer.cpp", "tools/word_index_queue.h"),
        ]
        for path, header in cases:
            with self.subTest(path=path, header=header), tempfile.TemporaryDirectory(prefix="qel-layers-") as root:
                for folder in check_layers.FLOORS:
                    shutil.copytree(os.path.join(SOURCE_DIR, folder), os.path.join(root, folder),
                                    ignore=shutil.ignore_patterns("*.txt"))
                with open(os.path.join(root, path), "a", encoding="utf-8") as source:
                    source.write(f'#include "{header}"\n')
                result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout.splitlines()[0].split(" (")[0], f"{path}: includes {header}")


if __name__ == "__main__":
    unittest.main()
