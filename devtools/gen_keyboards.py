#!/usr/bin/env python3
"""Compiles the readable keyboard sources of data/keyboards/ into the program's keyboard files.

  gen_keyboards.py kbd SOURCE OUTPUT   a 3-set layout ("*.kbdsrc") into a keyboard file ("*.kbd")
  gen_keyboards.py key SOURCE OUTPUT   a user page ("*.keysrc") into a user keyboard file ("*.key")

Sources are UTF-8, one key a line with tab-separated fields; lines starting with "%%" are comments.
A keyboard file is its 30-byte signature, the old-Hangul flag byte and, for each key '!' to '~',
the jamo number or character and its kind (0 character, 3 initial, 4 vowel, 5 final). A user
keyboard file is its signature and 94 little-endian 16-bit text codes.
"""
import struct
import sys

SIG_TAIL = bytes([0x1A, 1, 2, 3, 4, 5])
KBD_SIGNATURE = b"QEL KBD defintion V1.20 " + SIG_TAIL
USER_SIGNATURE = b"QEL UserKBD Table V2.00 " + SIG_TAIL
CONSONANTS = "ㄱㄲㄳㄴㄵㄶㄷㄸㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅃㅄㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"
VOWELS = "ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ"
KINDS = {"char": 0, "initial": 3, "vowel": 4, "final": 5}
KEYS = [chr(c) for c in range(33, 127)]


def source_lines(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("%%"):
                continue
            yield number, line.split("\t")


def fail(path, number, message):
    sys.exit(f"{path}:{number}: {message}")


def compile_kbd(path):
    old_hangul = 0
    pairs = {k: (ord(k), 0) for k in KEYS}
    for number, fields in source_lines(path):
        if fields[0] == "oldhangul" and len(fields) == 2:
            old_hangul = int(fields[1])
            continue
        if len(fields) != 3 or fields[0] not in pairs or fields[1] not in KINDS:
            fail(path, number, "expected: key, kind, jamo or character")
        key, kind, value = fields
        if kind == "char":
            if len(value) != 1 or not 32 <= ord(value) < 127:
                fail(path, number, "a character must be ASCII")
            pairs[key] = (ord(value), 0)
            continue
        table = VOWELS if kind == "vowel" else CONSONANTS
        if len(value) != 1 or value not in table:
            fail(path, number, f"not a {kind} jamo: {value}")
        pairs[key] = (table.index(value) + 1, KINDS[kind])
    body = bytes([1 if old_hangul else 0])
    for k in KEYS:
        body += bytes(pairs[k])
    return KBD_SIGNATURE + body


def text_code(ch):
    """The program's text code of a character: ASCII, a Hangul syllable, or a KS X 1001 symbol."""
    cp = ord(ch)
    if 32 <= cp < 127:
        return cp
    if 0xAC00 <= cp <= 0xD7A3:
        s = cp - 0xAC00
        medial = [3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29][s % 588 // 28]
        final = s % 28
        final = 1 if final == 0 else (final + 1 if final <= 16 else final + 2)
        return 0x8000 | (s // 588 + 2) << 10 | medial << 5 | final
    ks = ch.encode("euc-kr")
    row, cell = ks[0], ks[1]
    if row in (0xAA, 0xAB):
        return 0x1F00 + (row - 0xAA) * 96 + cell - 0xA0
    if 0xA1 <= row <= 0xA9:
        return 0x3400 + (row - 0xA1) * 96 + cell - 0xA0
    if row == 0xAC:
        return 0x3400 + (row - 0xA1 - 2) * 96 + cell - 0xA0
    raise ValueError("no symbol code")


def compile_key(path):
    codes = {k: 32 for k in KEYS}
    for number, fields in source_lines(path):
        if len(fields) != 2 or fields[0] not in codes or len(fields[1]) != 1:
            fail(path, number, "expected: key, character")
        try:
            codes[fields[0]] = text_code(fields[1])
        except (UnicodeEncodeError, ValueError):
            fail(path, number, f"no text code for {fields[1]}")
    return USER_SIGNATURE + struct.pack("<94H", *(codes[k] for k in KEYS))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("kbd", "key"):
        sys.exit(__doc__)
    data = compile_kbd(sys.argv[2]) if sys.argv[1] == "kbd" else compile_key(sys.argv[2])
    with open(sys.argv[3], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
