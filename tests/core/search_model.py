#!/usr/bin/env python3
"""A model of the document search built on python's `re`, for the search engine's tests.

Reads a JSON list of cases from standard input. Each case holds the texts as UTF-8 strings (the main
text first, then the texts its codes hold), every control code one character U+E000 + code and
every paragraph ending in U+E00D; "holders", the offset in the main text of the code holding each
further text; the find string, the mode (0 quick find, 2 find, 3 replace), the options and the
cursor's offset in the main text. Prints one line per case: "reached any text offset", where
reached and any are 0 or 1 and text/offset give the last match met (-1 -1 when none).

The walk: every position of the main text in order; with H, right after a holder code every
position of the texts it holds. Forward from the cursor (from the start with G), backward from
the cursor's position and the texts its code holds. The n-th match (n from the digits, else 1)
ends the walk.
"""

import json
import re
import sys

CODES = "\ue000-\ue01f"
HYPHEN = "\ue018"
# The letters and digits of words: blanks, ASCII punctuation, the Latin-1 signs and the codes end
# them (the symbol rows do too; the texts of these tests hold none).
WORD = "[^\x00-\x2F\x3A-\x40\x5B-\x60\x7B-\x7F\xA0-\xBF\xD7\xF7" + CODES + "]"


def compile_pattern(find, mode, options):
    wildcards = "?" in options and mode == 2
    skip_hyphens = mode in (0, 2)
    pieces = []
    for i, ch in enumerate(find):
        any_char = wildcards and ch == "?"
        piece = "[^" + CODES + "]" if any_char else re.escape(ch)
        if skip_hyphens and (i > 0 or any_char):
            piece = HYPHEN + "*" + piece
        pieces.append(piece)
    pattern = "".join(pieces)
    if "W" in options:
        pattern = "(?<!" + WORD + ")" + pattern + "(?!" + WORD + ")"
    flags = re.ASCII | re.IGNORECASE if "U" in options else 0
    return re.compile("(?=" + pattern + ")", flags)


def run(case):
    texts, holders, options = case["texts"], case["holders"], case["options"]
    regex = compile_pattern(case["find"], case["mode"], options)
    matches = [{m.start() for m in regex.finditer(text)} for text in texts]
    order = []
    for i in range(len(texts[0])):
        order.append((0, i))
        if "H" in options:
            for k, holder in enumerate(holders):
                if holder == i:
                    order.extend((k + 1, j) for j in range(len(texts[k + 1])))
    digits = "".join(c for c in options if c.isdigit())
    left = int(digits) if digits and int(digits) > 0 else 1
    start = case["start"]
    if "G" in options:
        steps = range(len(order))
    elif "B" in options:
        later = [n for n, (text, at) in enumerate(order) if text == 0 and at == start + 1]
        steps = range((later[0] if later else len(order)) - 1, -1, -1)
    else:
        steps = range(order.index((0, start)), len(order))
    last = (-1, -1)
    for n in steps:
        text, at = order[n]
        if at in matches[text]:
            last = (text, at)
            if left <= 1:
                return f"1 1 {text} {at}"
            left -= 1
    return f"0 {int(last[0] >= 0)} {last[0]} {last[1]}"


for case in json.load(sys.stdin):
    print(run(case))
