#!/usr/bin/env python3
"""Writes the Hanja code table as a C++ source: the Unicode character and the Hangul reading of every
Hanja code (0x4000 + index), the reading table (first index of each reading in both levels), and the
level-2 characters sorted by Unicode for the way back.

Level 1 (indexes 0-4887) is the Hanja of KS X 1001 in that standard's order (python3's cp949 codec,
as devtools/gen_ks_tables.py reads it). Each takes the reading, among those hanja.txt of Debian's
libhangul-data gives it, that keeps the readings in order; where several do, the one that changes the
reading least often.

Level 2 (indexes 4888-15767) holds 10,880 ideographs of the basic plane outside KS X 1001 that
hanja.txt reads and both level-2 fonts draw (DroidSansFallbackFull and AR PL UMing), each under one
reading: the first of its Unihan kHangul readings that hanja.txt gives it, else hanja.txt's first.
The readings 가, 각, 희 and 힐 keep 48, 20, 41 and 9 characters; the rest are chosen by priority:
  1. the reading is one of Unihan's kHangul readings of the character,
  2. the character has a Korean source (kIRG_KSource, kKPS0/kKPS1, kKoreanName,
     kKoreanEducationHanja),
  3. fewer total strokes (kTotalStrokes),
  4. the lower code point.
Level 2 is ordered by reading, and within a reading by the same priority.

Usage: gen_hanja_table.py HANJA_TXT UNIHAN_DIR GOTHIC_FONT MYEONGJO_FONT OUTPUT.cpp
"""

import bz2
import collections
import os
import struct
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_ks_tables import HANJA_ROWS, CELLS, decode_ks, johab_of_syllable  # noqa: E402

LEVEL1_COUNT = 4888
LEVEL2_COUNT = 10880
FIXED_ROWS = {"가": 48, "각": 20, "희": 41, "힐": 9}
KOREAN_SOURCES = ("kIRG_KSource", "kKPS0", "kKPS1", "kKoreanName", "kKoreanEducationHanja")


def is_syllable(text):
    return len(text) == 1 and 0xAC00 <= ord(text) <= 0xD7A3


def is_unified_bmp(ch):
    o = ord(ch)
    return 0x3400 <= o <= 0x4DBF or 0x4E00 <= o <= 0x9FFF


def read_hanja_txt(path):
    """Readings of each single character, in the file's order."""
    readings = collections.defaultdict(list)
    with open(path, encoding="utf-8") as source:
        for line in source:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split(":")
            if len(fields) < 2 or not is_syllable(fields[0]) or len(fields[1]) != 1:
                continue
            if fields[0] not in readings[fields[1]]:
                readings[fields[1]].append(fields[0])
    return readings


def read_unihan(directory, wanted):
    values = collections.defaultdict(dict)
    for name in ("Unihan_Readings.txt.bz2", "Unihan_IRGSources.txt.bz2", "Unihan_OtherMappings.txt.bz2"):
        with bz2.open(os.path.join(directory, name), "rt", encoding="utf-8") as source:
            for line in source:
                if line.startswith("#") or not line.strip():
                    continue
                code, key, value = line.rstrip("\n").split("\t", 2)
                if key in wanted:
                    values[chr(int(code[2:], 16))][key] = value
    return values


def cmap_chars(path):
    """Code points a TrueType font (face 0 of a collection) maps to a glyph other than 0."""
    with open(path, "rb") as font:
        data = font.read()
    offset = struct.unpack_from(">I", data, 12)[0] if data[:4] == b"ttcf" else 0
    tables = {}
    for i in range(struct.unpack_from(">H", data, offset + 4)[0]):
        tag, _, table_offset, _ = struct.unpack_from(">4sIII", data, offset + 12 + 16 * i)
        tables[tag] = table_offset
    cmap = tables[b"cmap"]
    chosen = None
    for i in range(struct.unpack_from(">H", data, cmap + 2)[0]):
        _, _, sub = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
        kind = struct.unpack_from(">H", data, cmap + sub)[0]
        if kind == 12 or (kind == 4 and chosen is None):
            chosen = (kind, cmap + sub)
    if chosen is None:
        sys.exit(f"{path}: no Unicode cmap of format 4 or 12")
    kind, at = chosen
    drawn = set()
    if kind == 12:
        for i in range(struct.unpack_from(">I", data, at + 12)[0]):
            first, last, glyph = struct.unpack_from(">III", data, at + 16 + 12 * i)
            drawn.update(cp for cp in range(first, last + 1) if glyph + cp - first)
        return drawn
    segments = struct.unpack_from(">H", data, at + 6)[0] // 2
    ends = struct.unpack_from(f">{segments}H", data, at + 14)
    starts = struct.unpack_from(f">{segments}H", data, at + 16 + 2 * segments)
    deltas = struct.unpack_from(f">{segments}h", data, at + 16 + 4 * segments)
    range_offsets = at + 16 + 6 * segments
    for i in range(segments):
        range_offset = struct.unpack_from(">H", data, range_offsets + 2 * i)[0]
        for cp in range(starts[i], min(ends[i], 0xFFFE) + 1):
            if range_offset == 0:
                glyph = (cp + deltas[i]) & 0xFFFF
            else:
                place = range_offsets + 2 * i + range_offset + 2 * (cp - starts[i])
                glyph = struct.unpack_from(">H", data, place)[0]
                glyph = (glyph + deltas[i]) & 0xFFFF if glyph else 0
            if glyph:
                drawn.add(cp)
    return drawn


def kangul_readings(unihan, ch):
    return [part.split(":")[0] for part in unihan.get(ch, {}).get("kHangul", "").split()]


def level1(readings, unihan):
    """KS X 1001 Hanja with the readings that keep the order, changing the reading least often."""
    chars = []
    for row in HANJA_ROWS:
        for cell in CELLS:
            chars.append(decode_ks(row, cell))
    options = []
    for ch in chars:
        unified = unicodedata.normalize("NFC", ch)
        choice = readings.get(unified) or readings.get(ch) or kangul_readings(unihan, unified)
        if not choice:
            sys.exit(f"no reading for the KS Hanja U+{ord(ch):04X}")
        options.append(sorted(set(choice)))
    # cost[r] = fewest reading changes of an ordered choice up to here that ends with r.
    cost = {r: 0 for r in options[0]}
    back = [{r: None for r in options[0]}]
    for opts in options[1:]:
        new_cost, new_back = {}, {}
        for r in opts:
            best = None
            for prev, c in cost.items():
                if prev <= r:
                    total = c + (prev != r)
                    if best is None or total < best[0]:
                        best = (total, prev)
            if best is not None:
                new_cost[r], new_back[r] = best
        if not new_cost:
            sys.exit("no ordered choice of level-1 readings exists")
        cost = new_cost
        back.append(new_back)
    chosen = [None] * len(options)
    r = min(cost, key=lambda k: (cost[k], k))
    for i in range(len(options) - 1, -1, -1):
        chosen[i] = r
        r = back[i][r]
    return [(ord(ch), reading) for ch, reading in zip(chars, chosen)]


def level2(readings, unihan, ks_chars, drawn):
    candidates = []
    for ch, own in readings.items():
        if ch in ks_chars or not is_unified_bmp(ch) or ord(ch) not in drawn:
            continue
        kangul = kangul_readings(unihan, ch)
        reading = next((r for r in kangul if r in own), own[0])
        info = unihan.get(ch, {})
        strokes = int(info.get("kTotalStrokes", "99").split()[0])
        korean = any(key in info for key in KOREAN_SOURCES)
        priority = (reading not in kangul, not korean, strokes, ord(ch))
        candidates.append((priority, reading, ch))
    candidates.sort()
    chosen = []
    for reading, count in FIXED_ROWS.items():
        of_reading = [c for c in candidates if c[1] == reading]
        if len(of_reading) < count:
            sys.exit(f"only {len(of_reading)} level-2 candidates read {reading}")
        chosen += of_reading[:count]
    chosen += [c for c in candidates if c[1] not in FIXED_ROWS][: LEVEL2_COUNT - len(chosen)]
    if len(chosen) != LEVEL2_COUNT:
        sys.exit(f"only {len(chosen)} level-2 candidates")
    chosen.sort(key=lambda c: (c[1], c[0]))
    return [(ord(ch), reading) for _, reading, ch in chosen]


def reading_rows(first, second):
    readings = sorted({r for _, r in first} | {r for _, r in second})
    rows = []
    for reading in readings:
        one = next((i for i, (_, r) in enumerate(first) if r >= reading), len(first))
        two = next((i for i, (_, r) in enumerate(second) if r >= reading), len(second))
        rows.append((johab_of_syllable(reading), one, LEVEL1_COUNT + two))
    rows.append((0xFFFF, LEVEL1_COUNT, LEVEL1_COUNT + LEVEL2_COUNT))
    return rows


def format_pairs(values, per_line=6):
    lines = []
    for start in range(0, len(values), per_line):
        chunk = values[start : start + per_line]
        lines.append("    " + " ".join(f"{{0x{a:04X}, 0x{b:04X}}}," for a, b in chunk))
    return "\n".join(lines)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    hanja_txt, unihan_dir, gothic, myeongjo, output = sys.argv[1:]
    readings = read_hanja_txt(hanja_txt)
    unihan = read_unihan(unihan_dir, {"kHangul", "kTotalStrokes"} | set(KOREAN_SOURCES))
    first = level1(readings, unihan)
    ks_chars = {unicodedata.normalize("NFC", chr(u)) for u, _ in first} | {chr(u) for u, _ in first}
    second = level2(readings, unihan, ks_chars, cmap_chars(gothic) & cmap_chars(myeongjo))
    rows = reading_rows(first, second)
    entries = [(u, johab_of_syllable(r)) for u, r in first + second]
    by_unicode = sorted((u, 0x4000 + LEVEL1_COUNT + i) for i, (u, _) in enumerate(second))
    # KS X 1001 holds some Hanja only as compatibility ideographs (U+F900...); text in their unified
    # form (奴隸 for 노예) takes the first such code.
    unified_of = {}
    direct = {u for u, _ in first}
    for i, (u, _) in enumerate(first):
        unified = ord(unicodedata.normalize("NFC", chr(u)))
        if unified != u and unified not in direct and unified not in unified_of:
            unified_of[unified] = 0x4000 + i
    unified_pairs = sorted(unified_of.items())
    rows_text = "\n".join(f"    {{0x{r:04X}, {a}, {b}}}," for r, a, b in rows)
    text = f"""// Generated by devtools/gen_hanja_table.py from libhangul-data's hanja.txt, Unihan and the
// character maps of the level-2 fonts. Do not edit.
#include "base/hanja_table.h"

namespace qel::hanja_table {{

const std::array<HanjaEntry, kHanjaCount> kHanjaEntries = {{{{
{format_pairs(entries)}
}}}};

namespace {{
const ReadingRow kReadingRows[] = {{
{rows_text}
}};
}} // namespace

std::span<const ReadingRow> readingRows() {{
    return kReadingRows;
}}

const std::array<HanjaEntry, kLevel2Count> kLevel2ByUnicode = {{{{
{format_pairs(by_unicode)}
}}}};

namespace {{
const HanjaEntry kUnifiedLevel1[] = {{
{format_pairs(unified_pairs)}
}};
}} // namespace

std::span<const HanjaEntry> unifiedLevel1() {{
    return kUnifiedLevel1;
}}

}} // namespace qel::hanja_table
"""
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
