#!/usr/bin/env python3
"""Walks every mutable variable the program keeps at namespace scope and checks that
resetProgramState (app/program_state.cpp) puts it back: a reset function it calls names the
variable, or the variable's own file defines a reset (or a hook setter) that it calls. Tests rely on it
between cases, so a record it misses leaks from one test into the next."""

import os
import re
import sys
import unittest

from program_files import program_files

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM_STATE = "app/program_state.cpp"

# Variables set afresh by the code that uses them before any use; each with its reason.
SET_BEFORE_USE = {
    "s_bjc": "a printer driver's job state, set afresh when each job opens",
    "s_laserJet": "a printer driver's job state, set afresh when each job opens",
    "s_levelOneDriver": "a printer driver's job state, set afresh when each job opens",
    "s_levelTwoDriver": "a printer driver's job state, set afresh when each job opens",
    "s_qnix": "a printer driver's job state, set afresh when each job opens",
    "s_pcl5Driver": "a printer driver's job state, set afresh when each job opens",
    "s_pcl5eDriver": "a printer driver's job state, set afresh when each job opens",
    "s_drivers": "the printer drivers' job states, each set afresh when its job opens",
    "s_pcl4": "a printer driver's job state, set afresh when each job opens",
    "s_rawDriver": "a printer driver's job state, set afresh when each job opens",
    "s_deltaDriver": "a printer driver's job state, set afresh when each job opens",
    "s_pending": "the soft-font glyph a driver is sending, cleared when each job opens",
    "g_epsScreen": "the X display's picture window, reset whenever a display opens",
    "g_errListRecords": "the collected words' list, set when its dialog opens and cleared when it closes",
}

# A definition at namespace scope (the code does not indent namespaces) that is not constant.
DEFINITION = re.compile(
    r"^(?!const\b|constexpr\b|extern\b|using\b|typedef\b|return\b|template\b|struct\b|class\b|enum\b"
    r"|namespace\b|static_assert\b|inline constexpr\b|static const|static constexpr|#|//|\}|\{)"
    r"(?:static |thread_local |inline )*([A-Za-z_][\w:<>, *&]*?)[ *&]+([A-Za-z_]\w*)(?:\[[^\]]*\])*"
    r"(?: = [^;]*| ?\{[^;]*\})?;\s*(?://.*)?$",
    re.M,
)
FUNCTION = re.compile(r"^(?:void|bool|int) (\w+)\(([^)]*)\)\s*\{(.*?)^\}", re.M | re.S)


def program_sources():
    return program_files(SOURCE_DIR, ".cpp")


def mutable_variables(text):
    return [m.group(2) for m in DEFINITION.finditer(text) if "(" not in m.group(1)]


def uncovered():
    sources = dict(program_sources())
    state = sources[PROGRAM_STATE]
    called = set(re.findall(r"\b(\w+)\((?:nullptr)?\)", state))
    # What the called resets touch, wherever they are defined.
    touched = set()
    for text in sources.values():
        for name, _, body in FUNCTION.findall(text):
            if name in called:
                touched.update(re.findall(r"\b\w+\b", body))
    touched.update(re.findall(r"\b\w+\b", state))
    missing = []
    for path, text in sources.items():
        # A reset of the variable's own file that resetProgramState calls covers the file's records.
        own = {name for name, _, _ in FUNCTION.findall(text) if name in called}
        own |= set(re.findall(r"^void (set\w+)\(", text, re.M)) & called
        for variable in mutable_variables(text):
            if not own and variable not in touched and variable not in SET_BEFORE_USE:
                missing.append(f"{path}: {variable}")
    return missing


class ProgramStateReset(unittest.TestCase):
    def test_every_mutable_record_is_reset(self):
        self.assertEqual(uncovered(), [])

    def test_the_walk_finds_the_records(self):
        found = mutable_variables("ErrorState g_errorState;\nint printDlgOpen = 0;\nconst int kLimit = 3;\n"
                                  "constexpr int kOther = 4;\nvoid run();\nstatic Table s_table{};\n")
        self.assertEqual(found, ["g_errorState", "printDlgOpen", "s_table"])

    def test_every_exemption_stands_and_says_why(self):
        defined = set()
        for _, text in program_sources():
            defined.update(mutable_variables(text))
        for variable, reason in SET_BEFORE_USE.items():
            with self.subTest(variable=variable):
                self.assertIn(variable, defined)
                self.assertGreater(len(reason.split()), 3)


if __name__ == "__main__":
    unittest.main()
