#!/usr/bin/env python3
"""Numbers the old-Hangul letters and writes the table of old-Hangul syllables as a C++ source.

Letters: the consonants 1-134 and vowels 1-66 of the input method and the collation are the 134
distinct consonants of U+1100-1159 with U+11A8-11F9 and the 66 vowels of U+1161-11A2. Ordered by
their component letters (a doubled letter and a compound vowel count as two), the n-th letter has
the collation value n; the collation tables below give each number its value, so each number its
letter. The script fails unless the 30 modern consonants and 21 modern vowels land on their numbers
and the field-coded archaic letters (consonants 31-42, vowels 22-26) are KS X 1001 compatibility
jamo, and unless the result equals the frozen list data/old_hangul/jamo.txt (which --write-jamo
rewrites).

Syllables: the rule of data/old_hangul/README. Saved documents store their entry numbers, so the
table must never change; tests pin its checksum.

Usage: gen_old_hangul.py JAMO.txt OUTPUT.cpp
       gen_old_hangul.py --write-jamo JAMO.txt
"""

import sys
import unicodedata

# Collation value of each consonant number 0-134 (initials and finals) and vowel number 0-66.
CONSONANT_COLLATION = [
    0, 1, 2, 4, 6, 13, 15, 16, 18, 20, 21, 27, 30, 34, 39, 40, 41, 43, 53, 58,
    59, 72, 80, 94, 111, 113, 118, 123, 124, 125, 128, 54, 56, 65, 73, 75, 78, 83, 133, 70,
    93, 108, 38, 3, 5, 7, 8, 9, 10, 11, 12, 14, 17, 19, 22, 23, 24, 25, 26, 28,
    29, 31, 32, 33, 35, 36, 37, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 55, 57, 60,
    61, 62, 63, 64, 66, 67, 68, 69, 71, 74, 76, 77, 79, 81, 82, 84, 85, 86, 87, 88,
    89, 90, 91, 92, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 109, 110, 112,
    114, 115, 116, 117, 119, 120, 121, 122, 126, 127, 129, 130, 131, 132, 134,
]
VOWEL_COLLATION = [
    0, 1, 4, 5, 8, 9, 13, 14, 17, 18, 19, 20, 26, 27, 33, 36, 38, 41, 42, 50,
    53, 55, 32, 46, 49, 62, 65, 2, 3, 6, 7, 10, 11, 12, 15, 16, 21, 22, 23, 24,
    25, 28, 29, 30, 31, 34, 35, 37, 39, 40, 43, 44, 45, 47, 48, 51, 52, 54, 56, 57,
    58, 59, 60, 61, 63, 64, 66,
]

# Basic letters in collation order. A light letter (kapyeoun) is its letter followed by LIGHT.
BASIC_CONSONANTS = (
    "KIYEOK NIEUN TIKEUT RIEUL MIEUM PIEUP SIOS CHITUEUMSIOS CEONGCHIEUMSIOS PANSIOS IEUNG YESIEUNG "
    "CIEUC CHITUEUMCIEUC CEONGCHIEUMCIEUC CHIEUCH CHITUEUMCHIEUCH CEONGCHIEUMCHIEUCH KHIEUKH THIEUTH "
    "PHIEUPH HIEUH YEORINHIEUH LIGHT"
).split()
BASIC_VOWELS = "A YA EO YEO O YO U YU EU I ARAEA".split()
COMPOUND_VOWELS = {
    "AE": "A-I", "YAE": "YA-I", "E": "EO-I", "YE": "YEO-I", "WA": "O-A", "WAE": "O-A-I", "OE": "O-I",
    "WEO": "U-EO", "WE": "U-EO-I", "WI": "U-I", "YI": "EU-I", "SSANGARAEA": "ARAEA-ARAEA",
}
# The one letter that the component order does not place: rieul-yeorinhieuh sorts right before
# rieul-thieuth (as the collation table has it), although yeorinhieuh alone sorts last.
PLACED_BEFORE = {"RIEUL-YEORINHIEUH": "RIEUL-THIEUTH"}

MODERN_CONSONANTS = (
    "KIYEOK SSANGKIYEOK KIYEOK-SIOS NIEUN NIEUN-CIEUC NIEUN-HIEUH TIKEUT SSANGTIKEUT RIEUL RIEUL-KIYEOK "
    "RIEUL-MIEUM RIEUL-PIEUP RIEUL-SIOS RIEUL-THIEUTH RIEUL-PHIEUPH RIEUL-HIEUH MIEUM PIEUP SSANGPIEUP "
    "PIEUP-SIOS SIOS SSANGSIOS IEUNG CIEUC SSANGCIEUC CHIEUCH KHIEUKH THIEUTH PHIEUPH HIEUH"
).split()
MODERN_VOWELS = "A AE YA YAE EO E YEO YE O WA WAE OE YO U WEO WE WI YU EU YI I".split()

# Consonant numbers with an initial field value (the modern initials, pieup-sios and 31-41).
INITIAL_FIELD_NUMBERS = {1, 2, 4, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30} | set(range(31, 42))
MEDIAL_FIELD_LIMIT = 26  # vowels 1-26 have medial field values
BASIC_SYLLABLE_VOWELS = "ARAEA EU I O A U EO YO YA YU YEO".split()
BASIC_SYLLABLE_FINALS = "KIYEOK YESIEUNG TIKEUT NIEUN PIEUP MIEUM SIOS RIEUL".split()
# Codes with a medial field of 0 or 1 hold the extended index 0-2047; entries start at 308.
MAX_SYLLABLES = 2048 - 308


def letter_name(cp):
    return unicodedata.name(chr(cp)).split()[2]


def consonant_key(name):
    key = []
    for part in name.split("-"):
        light = part.startswith("KAPYEOUN")
        part = part[len("KAPYEOUN"):] if light else part
        prefix = next((p for p in ("CHITUEUM", "CEONGCHIEUM") if part.startswith(p)), "")
        part = part[len(prefix):]
        count = 2 if part.startswith("SSANG") else 1
        part = part[5:] if count == 2 else part
        for _ in range(count):
            key.append(BASIC_CONSONANTS.index(prefix + part))
            if light:
                key.append(BASIC_CONSONANTS.index("LIGHT"))
    return tuple(key)


def vowel_key(name):
    return tuple(BASIC_VOWELS.index(q) for p in name.split("-") for q in COMPOUND_VOWELS.get(p, p).split("-"))


def fail(message):
    sys.exit("gen_old_hangul.py: " + message)


def number_letters():
    """(consonants, vowels): number -> (name, conjoining code points)."""
    forms = {}
    for cp in list(range(0x1100, 0x115A)) + list(range(0x11A8, 0x11FA)):
        forms.setdefault(letter_name(cp), []).append(cp)
    ranked = sorted(forms, key=consonant_key)
    for name, before in PLACED_BEFORE.items():
        ranked.remove(name)
        ranked.insert(ranked.index(before), name)
    vowels = [letter_name(cp) for cp in range(0x1161, 0x11A3)]
    ranked_vowels = sorted(vowels, key=vowel_key)
    if len(ranked) != 134 or len(set(map(vowel_key, vowels))) != 66:
        fail("the conjoining jamo repertoire is not 134 consonants and 66 vowels")
    consonants = {n: (ranked[CONSONANT_COLLATION[n] - 1], forms[ranked[CONSONANT_COLLATION[n] - 1]])
                  for n in range(1, 135)}
    vowel_numbers = {}
    for n in range(1, 67):
        name = ranked_vowels[VOWEL_COLLATION[n] - 1]
        vowel_numbers[n] = (name, [0x1161 + vowels.index(name)])

    def compat(lo, hi):
        return {unicodedata.name(unicodedata.normalize("NFKD", chr(c))[0]).split()[2] for c in range(lo, hi)}

    ks_archaic = compat(0x3165, 0x318F)
    for n, name in enumerate(MODERN_CONSONANTS, 1):
        if consonants[n][0] != name:
            fail(f"consonant {n} is {consonants[n][0]}, not {name}")
    for n, name in enumerate(MODERN_VOWELS, 1):
        if vowel_numbers[n][0] != name:
            fail(f"vowel {n} is {vowel_numbers[n][0]}, not {name}")
    for n in range(31, 43):
        if consonants[n][0] not in ks_archaic:
            fail(f"field-coded consonant {n} ({consonants[n][0]}) is no KS X 1001 letter")
    for n in range(22, 27):
        if vowel_numbers[n][0] not in ks_archaic:
            fail(f"field-coded vowel {n} ({vowel_numbers[n][0]}) is no KS X 1001 letter")
    return consonants, vowel_numbers


def jamo_lines(consonants, vowels):
    lines = ["# kind number initial final name (generated by devtools/gen_old_hangul.py --write-jamo)"]
    for n, (name, cps) in consonants.items():
        initial = next((f"U+{cp:04X}" for cp in cps if cp < 0x1160), "-")
        final = next((f"U+{cp:04X}" for cp in cps if cp >= 0x11A8), "-")
        lines.append(f"C {n} {initial} {final} {name}")
    for n, (name, cps) in vowels.items():
        lines.append(f"V {n} U+{cps[0]:04X} - {name}")
    return "\n".join(lines) + "\n"


def make_syllables(consonants, vowels):
    def compat_names(ranges):
        return {unicodedata.name(unicodedata.normalize("NFKD", chr(c))[0]).split()[2] for r in ranges for c in r}

    ks_consonants = compat_names([range(0x3131, 0x314F), range(0x3165, 0x3187)])
    ks_vowels = compat_names([range(0x314F, 0x3164), range(0x3187, 0x318F)])
    initials = [n for n, (name, cps) in consonants.items() if name in ks_consonants and min(cps) < 0x1160]
    vowel_numbers = [n for n, (name, _) in vowels.items() if name in ks_vowels]
    by_consonant = {name: n for n, (name, _) in consonants.items()}
    by_vowel = {name: n for n, (name, _) in vowels.items()}
    entries = {(i, v, 0) for i in initials for v in vowel_numbers
               if i not in INITIAL_FIELD_NUMBERS or v > MEDIAL_FIELD_LIMIT}
    entries |= {(i, by_vowel[v], by_consonant[f]) for i in initials if i not in INITIAL_FIELD_NUMBERS
                for v in BASIC_SYLLABLE_VOWELS for f in BASIC_SYLLABLE_FINALS}
    if len(entries) > MAX_SYLLABLES:
        fail(f"{len(entries)} syllables do not fit in the {MAX_SYLLABLES} extended codes")
    return sorted(entries)


def write_source(path, consonants, vowels, syllables):
    def table(values, per_line=12):
        rows = [", ".join(values[i:i + per_line]) for i in range(0, len(values), per_line)]
        return "".join(f"    {row},\n" for row in rows)

    initial = ["0"] + [next((f"0x{cp:04X}" for cp in cps if cp < 0x1160), "0") for _, cps in consonants.values()]
    final = ["0"] + [next((f"0x{cp:04X}" for cp in cps if cp >= 0x11A8), "0") for _, cps in consonants.values()]
    medial = ["0"] + [f"0x{cps[0]:04X}" for _, cps in vowels.values()]
    with open(path, "w", encoding="utf-8") as out:
        out.write("// Generated by devtools/gen_old_hangul.py; do not edit.\n")
        out.write('#include "base/old_hangul.h"\n\nnamespace qel::old_hangul {\n\n')
        out.write(f"const std::array<OldSyllable, kSyllableCount> kSyllables = {{{{\n")
        out.write(table([f"{{{i}, {v}, {f}}}" for i, v, f in syllables], 6))
        out.write("}};\n")
        for name, values in (("kConsonantCollation", [str(v) for v in CONSONANT_COLLATION]),
                             ("kVowelCollation", [str(v) for v in VOWEL_COLLATION]),
                             ("kInitialJamo", initial), ("kFinalJamo", final), ("kMedialJamo", medial)):
            size = "kConsonantCount + 1" if len(values) == 135 else "kVowelCount + 1"
            out.write(f"const std::array<uint{8 if 'Collation' in name else 16}_t, {size}> {name} = {{{{\n")
            out.write(table(values))
            out.write("}};\n")
        out.write("\n} // namespace qel::old_hangul\n")


def main(argv):
    consonants, vowels = number_letters()
    listing = jamo_lines(consonants, vowels)
    if len(argv) == 3 and argv[1] == "--write-jamo":
        with open(argv[2], "w", encoding="utf-8") as out:
            out.write(listing)
        return
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as frozen:
        if frozen.read() != listing:
            fail(f"the letters derived differ from {argv[1]}, which documents store by number")
    syllables = make_syllables(consonants, vowels)
    # The header names the count; a different count means the rule changed.
    if len(syllables) != 1614:
        fail(f"{len(syllables)} syllables instead of the frozen 1614")
    write_source(argv[2], consonants, vowels, syllables)


if __name__ == "__main__":
    main(sys.argv)
