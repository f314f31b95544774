#!/usr/bin/env python3
"""Writes the dictionary sources of enghan.dic and haneng.dic from data/dict/enghan.txt.

    gen_bilingual_sources.py enghan.txt ENGHAN_SOURCE HANENG_SOURCE

The English-Korean source keeps one entry a word: the headword, then one line per part of speech
(grey) with its glosses. The Korean-English source inverts it: every Korean gloss becomes a
headword whose lines list the English words it glosses, grouped by part of speech. Glosses that
key alike (the same Hangul syllables) share one entry. Markup is written {n} for the n-th markup
code of the dictionary's key mode; a carriage return ends a line of the entry.
"""
import re
import sys

POS = ("n", "v", "a", "ad", "prep", "conj", "pron", "art", "aux", "int")
# Part of speech in grey Gothic, then the glosses in the body face after a half-cell space.
POS_MARK = "{4}"
TEXT_MARK = "{8}"
MAX_KEY_LETTERS = 15


def parse(path):
    """The words of the list in order: (word, [(pos, [gloss, ...]), ...])."""
    words = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            word, sep, text = line.partition("\t")
            if not sep or not re.fullmatch(r"[a-z]+", word):
                sys.exit(f"{path}:{number}: expected a lower-case word, a tab and its senses")
            senses = []
            for sense in text.split(" / "):
                pos, _, glosses = sense.partition(". ")
                if pos not in POS or not glosses:
                    sys.exit(f"{path}:{number}: a sense needs a part of speech and glosses: {sense!r}")
                senses.append((pos, [g.strip() for g in glosses.split(", ")]))
            words.append((word, senses))
    return words


def hangul_key(text):
    """The syllables a Hangul headword keys by, as the dictionary reader normalises it."""
    return "".join(c for c in text if "\uac00" <= c <= "\ud7a3")[:MAX_KEY_LETTERS]


def sense_lines(senses):
    return "".join(f"\r{POS_MARK}{pos}.{TEXT_MARK}{', '.join(items)}" for pos, items in senses)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: gen_bilingual_sources.py enghan.txt ENGHAN_SOURCE HANENG_SOURCE")
    words = parse(sys.argv[1])
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        for word, senses in words:
            out.write(f"{word}\t{word}{sense_lines(senses)}\n")

    inverted = {}  # key -> [headword, {pos: [english, ...]}]
    for word, senses in words:
        for pos, glosses in senses:
            for gloss in glosses:
                key = hangul_key(gloss)
                if not key:
                    sys.exit(f"{sys.argv[1]}: the gloss {gloss!r} of {word!r} has no Hangul")
                entry = inverted.setdefault(key, [gloss, {}])
                english = entry[1].setdefault(pos, [])
                if word not in english:
                    english.append(word)
    with open(sys.argv[3], "w", encoding="utf-8") as out:
        for headword, by_pos in inverted.values():
            senses = [(pos, by_pos[pos]) for pos in POS if pos in by_pos]
            out.write(f"{headword}\t{headword}{sense_lines(senses)}\n")


if __name__ == "__main__":
    main()
