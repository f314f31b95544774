#!/usr/bin/env python3
"""Single-edit typos of common English words with hunspell's answers on them, made once per build
directory for the English suggestion test.

usage: make_eng_typos.py output.tsv common-list all-list...

Each typo is one letter replaced, left out, put in, or two neighbours swapped, in a word of 4 to 12
letters of the common list; a typo that is a word of any list is not kept. hunspell -d en_US -a
checks them all in one run. Output lines: typo, intended word, 1 when hunspell's suggestions hold
the intended word (else 0), tab-separated.
"""
import random
import re
import subprocess
import sys

COUNT = 600
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def read_words(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.strip().lower() for line in f]


def typo_of(word, rng):
    p = rng.randrange(len(word))
    kind = rng.randrange(4)
    if kind == 0:
        return word[:p] + rng.choice(LETTERS.replace(word[p], "")) + word[p + 1:]
    if kind == 1:
        return word[:p] + word[p + 1:]
    if kind == 2:
        return word[:p] + rng.choice(LETTERS) + word[p:]
    if p + 1 >= len(word) or word[p] == word[p + 1]:
        return None
    return word[:p] + word[p + 1] + word[p] + word[p + 2:]


def main():
    output, common, lists = sys.argv[1], sys.argv[2], sys.argv[3:]
    known = set()
    for path in lists:
        known.update(read_words(path))
    candidates = sorted({w for w in read_words(common) if re.fullmatch(r"[a-z]{4,12}", w)})
    rng = random.Random(61)
    pairs, seen = [], set()
    while len(pairs) < COUNT:
        word = rng.choice(candidates)
        typo = typo_of(word, rng)
        if typo and typo not in known and typo not in seen:
            seen.add(typo)
            pairs.append((typo, word))
    text = "".join("^" + typo + "\n" for typo, _ in pairs)
    run = subprocess.run(["hunspell", "-d", "en_US", "-a"], input=text, capture_output=True, text=True, check=True)
    answers = [line for line in run.stdout.split("\n")[1:] if line]
    if len(answers) != len(pairs):
        sys.exit("make_eng_typos.py: hunspell answered %d lines for %d typos" % (len(answers), len(pairs)))
    with open(output, "w", encoding="ascii") as out:
        for (typo, word), answer in zip(pairs, answers):
            suggestions = answer.split(": ", 1)[1].split(", ") if answer.startswith("&") else []
            out.write("%s\t%s\t%d\n" % (typo, word, 1 if word in suggestions else 0))


if __name__ == "__main__":
    main()
