#!/usr/bin/env python3
"""Checks that every record a program header declares for the whole program (`extern ... g_name;`)
says why it is one: a comment line stands directly above the declaration. A global without its
reason is how engine state slips out of its engine, so a new one must say what it serves."""

import os
import re
import sys
import unittest

from program_files import program_files

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))

DECLARATION = re.compile(r"^extern [\w:<>, *&]*\bg_\w+(?:\[[^\]]*\])*;")


def unexplained(text):
    """The declarations in a header's text without a comment line directly above them."""
    lines = text.splitlines()
    missing = []
    for number, line in enumerate(lines):
        if DECLARATION.match(line):
            above = lines[number - 1].strip() if number > 0 else ""
            if not above.startswith("//"):
                missing.append((number + 1, line.strip()))
    return missing


def program_headers():
    return program_files(SOURCE_DIR, ".h")


class GlobalReasons(unittest.TestCase):
    def test_every_program_global_says_why(self):
        missing = [f"{path}:{number}: {line}" for path, text in program_headers() for number, line in unexplained(text)]
        self.assertEqual(missing, [])

    def test_a_declaration_without_a_comment_is_found(self):
        cases = [
            ("struct A {};\n\nextern A g_a;\n", [(3, "extern A g_a;")]),
            ("extern A g_first;\n", [(1, "extern A g_first;")]),
            ("int x;\nextern std::array<int, 3> g_table;\n", [(2, "extern std::array<int, 3> g_table;")]),
            ("// One per program: the only screen.\nextern A g_a;\n", []),
            ("// One per program: both below share it.\nextern A g_a;\nextern B g_b;\n", [(3, "extern B g_b;")]),
            ("extern int s_local;\nextern void g_function();\n", []),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(unexplained(text), expected)

    def test_the_walk_finds_the_headers(self):
        headers = dict(program_headers())
        self.assertIn("base/error_state.h", headers)
        self.assertTrue(unexplained(headers["base/error_state.h"].replace("\n// ", "\n")))


if __name__ == "__main__":
    unittest.main()
