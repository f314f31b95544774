#!/usr/bin/env python3
"""Writes the UTF-8 source of the Hanja character dictionary jajun.dic: one line for every Hanja
code of both levels, its key, a tab and its entry.

usage: gen_jajun_source.py HANJA_TABLE_CPP HANJA_TXT UNIHAN_DIR OUTPUT_TXT

The key is the code in hexadecimal capitals with 0-9 written as A-J and A-F as K-P (0x4E00 gives
EOAA). The entry is the radical's character and the total stroke count, "~", the first Mandarin
reading with each tone mark written as a digit 1-4 after its vowel (u6 stands for u with diaeresis,
e7 for e with circumflex), "~", the Korean readings and meanings of hanja.txt, ":" and the English
definition; radicals and strokes come from Unihan's kRSUnicode and kTotalStrokes with
CJKRadicals.txt, readings and definitions from kMandarin and kDefinition.
"""
import collections
import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_hanja_files import FIRST_HANJA, read_codes, read_radical_strokes, read_radicals  # noqa: E402
from gen_hanja_table import read_unihan  # noqa: E402

TONES = {"\u0304": "1", "\u0301": "2", "\u030C": "3", "\u0300": "4"}
VOWEL_MARKS = {"\u0308": "6", "\u0302": "7"}
HEX_LETTERS = str.maketrans("0123456789ABCDEF", "ABCDEFGHIJKLMNOP")


def key_of(code):
    return f"{code:X}".translate(HEX_LETTERS)


def tone_digits(pinyin):
    """yī -> yi1, lǜ -> lu64, zhōng -> zho1ng."""
    out = []
    for ch in unicodedata.normalize("NFD", pinyin):
        if ch in TONES:
            out.append(TONES[ch])
        elif ch in VOWEL_MARKS:
            out.append(VOWEL_MARKS[ch])
        elif ch.isascii():
            out.append(ch)
    # A diaeresis or circumflex comes before the tone mark in the decomposition; keep it first.
    return "".join(out)


def read_meanings(hanja_txt):
    meanings = collections.defaultdict(list)
    with open(hanja_txt, encoding="utf-8") as source:
        for line in source:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split(":")
            if len(fields) < 3 or len(fields[1]) != 1:
                continue
            for meaning in (m.strip() for m in fields[2].split(",")):
                if meaning and meaning not in meanings[fields[1]]:
                    meanings[fields[1]].append(meaning)
    return meanings


def clean(text):
    # "~" separates the fields and the first ":" of field 2 ends the readings.
    return text.replace("~", "-").replace("\t", " ")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    table_cpp, hanja_txt, unihan_dir, output = sys.argv[1:]
    pairs, _ = read_codes(table_cpp)
    strokes = read_radical_strokes(unihan_dir)
    radicals = read_radicals(unihan_dir)
    unihan = read_unihan(unihan_dir, {"kMandarin", "kDefinition", "kTotalStrokes"})
    meanings = read_meanings(hanja_txt)
    with open(output, "w", encoding="utf-8") as out:
        for index, u in enumerate(pairs):
            ch = unicodedata.normalize("NFC", chr(u))
            radical = radicals.get(strokes[ch][0], "") if ch in strokes else ""
            fields = unihan.get(ch, {})
            total = fields.get("kTotalStrokes", "").split(" ")[0]
            pinyin = tone_digits(fields.get("kMandarin", "").split(" ")[0])
            meaning = ", ".join(clean(m).replace(":", " ") for m in meanings.get(ch, []))
            definition = clean(fields.get("kDefinition", ""))
            out.write(f"{key_of(FIRST_HANJA + index)}\t{radical}{total}~{pinyin}~{meaning}:{definition}\n")


if __name__ == "__main__":
    main()
