#!/usr/bin/env python3
"""Writes the radical file HJBUSU.DAT and the meaning file hjmean.dat of the dictionary directory.

usage: gen_hanja_files.py HANJA_TABLE_CPP HANJA_TXT UNIHAN_DIR OUTPUT_DIR

The Hanja codes come from the generated code table (hanja_table.cpp, index order); radicals and
residual strokes from Unihan's kRSUnicode with CJKRadicals.txt; meanings from hanja.txt's lines of
one character ("가:家:집 가" gives the key 집가).
"""
import bz2
import collections
import os
import re
import struct
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_ks_tables import johab_of_syllable  # noqa: E402

FIRST_HANJA = 0x4000
HEADER_READ = 1280
STROKE_READ = 1024
MEANING_MAGIC = 0x749999
MEANING_HEADER = 128
MEANING_BLOCK = 512
KEY_CODES = 5


def read_codes(table_cpp):
    """Unicode -> first Hanja code, and every code with its character, from the generated table."""
    with open(table_cpp, encoding="utf-8") as source:
        text = source.read()
    body = text.split("kHanjaEntries", 1)[1].split("}};", 1)[0]
    pairs = [int(u, 16) for u, _ in re.findall(r"\{0x([0-9A-F]+), 0x([0-9A-F]+)\}", body)]
    by_char = {}
    for index, u in enumerate(pairs):
        by_char.setdefault(chr(u), FIRST_HANJA + index)
        by_char.setdefault(unicodedata.normalize("NFC", chr(u)), FIRST_HANJA + index)
    return pairs, by_char


def read_radical_strokes(unihan_dir):
    values = {}
    with bz2.open(os.path.join(unihan_dir, "Unihan_IRGSources.txt.bz2"), "rt", encoding="utf-8") as source:
        for line in source:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and fields[1] == "kRSUnicode":
                radical, residual = fields[2].split()[0].split(".")
                values[chr(int(fields[0][2:], 16))] = (int(radical.rstrip("'")), int(residual))
    return values


def read_radicals(unihan_dir):
    """Radical number -> its unified ideograph (the traditional form, without a prime)."""
    radicals = {}
    with open(os.path.join(unihan_dir, "CJKRadicals.txt"), encoding="utf-8") as source:
        for line in source:
            fields = [f.strip() for f in line.split("#")[0].split(";")]
            if len(fields) == 3 and fields[0].isdigit():
                radicals[int(fields[0])] = chr(int(fields[2], 16))
    return radicals


def radical_file(pairs, by_char, unihan_dir):
    strokes = read_radical_strokes(unihan_dir)
    radicals = read_radicals(unihan_dir)
    groups = collections.defaultdict(lambda: collections.defaultdict(list))
    for index, u in enumerate(pairs):
        ch = unicodedata.normalize("NFC", chr(u))
        if ch in strokes:
            radical, residual = strokes[ch]
            groups[radical][residual].append(FIRST_HANJA + index)
    # Radicals whose own character has no code are left out (the list shows codes only).
    numbers = [r for r in sorted(groups) if radicals.get(r) in by_char]
    n = len(numbers)
    header_size = 2 + 2 * n + 3 * n
    assert header_size <= HEADER_READ
    # Stroke tables first, then the character lists, so each stroke table has its 1024 bytes behind it.
    tables = bytearray()
    lists = bytearray()
    table_size = sum(4 * len(groups[r]) for r in numbers)
    list_start = header_size + table_size
    records = []
    for r in numbers:
        residuals = sorted(groups[r])
        assert len(residuals) <= 127
        records.append((len(residuals), header_size + len(tables)))
        table = struct.pack(f"<{len(residuals)}b", *residuals)
        entries = bytearray()
        for s in residuals:
            codes = groups[r][s]
            assert len(codes) <= 127
            entries += struct.pack("<bH", len(codes), list_start + len(lists))
            lists += struct.pack(f"<{len(codes)}H", *codes)
        tables += table + entries
    data = struct.pack("<h", n) + struct.pack(f"<{n}H", *(by_char[radicals[r]] for r in numbers))
    data += b"".join(struct.pack("<bH", g, offset) for g, offset in records)
    data += tables + lists
    assert len(data) < 0x10000
    return data, n


def meaning_file(hanja_txt, by_char):
    entries = set()
    with open(hanja_txt, encoding="utf-8") as source:
        for line in source:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split(":")
            if len(fields) < 3 or len(fields[1]) != 1 or fields[1] not in by_char:
                continue
            key = fields[2].replace(" ", "")
            if 2 <= len(key) <= KEY_CODES and all(0xAC00 <= ord(c) <= 0xD7A3 for c in key):
                entries.add((tuple(johab_of_syllable(c) for c in key), by_char[fields[1]]))
    blocks, keys = [], []
    block = bytearray()
    for key, code in sorted(entries):
        entry = struct.pack(f"<HH{len(key)}H", len(key), code, *key)
        if not block or len(block) + len(entry) > MEANING_BLOCK:
            if block:
                blocks.append(bytes(block) + bytes(MEANING_BLOCK - len(block)))
            block = bytearray()
            keys.append(key + (0,) * (KEY_CODES - len(key)))
        block += entry
    if block:
        blocks.append(bytes(block) + bytes(MEANING_BLOCK - len(block)))
    key_table = b"".join(struct.pack(f"<{KEY_CODES}H", *k) for k in keys)
    header = struct.pack("<IHH", MEANING_MAGIC, len(keys), len(key_table)).ljust(MEANING_HEADER, b"\0")
    return header + key_table + b"".join(blocks), len(entries)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    table_cpp, hanja_txt, unihan_dir, output_dir = sys.argv[1:]
    pairs, by_char = read_codes(table_cpp)
    radicals, n = radical_file(pairs, by_char, unihan_dir)
    meanings, m = meaning_file(hanja_txt, by_char)
    for name, data in (("HJBUSU.DAT", radicals), ("hjmean.dat", meanings)):
        with open(os.path.join(output_dir, name), "wb") as out:
            out.write(data)
    print(f"HJBUSU.DAT: {n} radicals, {len(radicals)} bytes; hjmean.dat: {m} meanings, {len(meanings)} bytes")


if __name__ == "__main__":
    main()
