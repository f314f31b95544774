#!/usr/bin/env python3
"""Lists the candidate particles and endings of hunspell-ko's ko.aff, the seed of
data/spell/particles.txt and endings.txt (which are then classified by hand).

A suffix rule of ko.aff appends a text to a stem; the texts that stand alone as whole syllables
are particle or ending candidates. Those that begin with a tense or honorific pre-final part
(었, 았, 였, 겠, 시, 셨) are left out, since the analyser splits such parts off itself. The output
is one candidate a line with the number of rules that append it, the most frequent first.

Usage: seed_affixes.py [/usr/share/hunspell/ko.aff] [max-syllables]
"""
import collections
import sys
import unicodedata

PRE_FINALS = ("었", "았", "였", "겠", "시", "셨", "셔")


def is_syllables(text):
    return text != "" and all(0xAC00 <= ord(c) <= 0xD7A3 for c in text)


def candidates(aff_path, max_syllables):
    counts = collections.Counter()
    with open(aff_path, encoding="utf-8") as aff:
        for line in aff:
            fields = line.split()
            if len(fields) < 4 or fields[0] != "SFX" or fields[2] in ("Y", "N"):
                continue
            text = unicodedata.normalize("NFC", fields[3].split("/")[0])
            if not is_syllables(text) or len(text) > max_syllables or text.startswith(PRE_FINALS):
                continue
            counts[text] += 1
    return counts


def main():
    aff_path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/hunspell/ko.aff"
    max_syllables = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    for text, count in candidates(aff_path, max_syllables).most_common():
        print(f"{text}\t{count}")


if __name__ == "__main__":
    main()
