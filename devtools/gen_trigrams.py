#!/usr/bin/env python3
"""Writes the English trigram table of automatic Hangul/English switching.

The table holds the most common lower-case letter trigrams of an English word list (one word a
line, such as Debian's wamerican). File layout: the magic b"QELTRI01", 105 little-endian 16-bit
bucket starts, then the sorted low bytes of the trigram codes bucket by bucket. A trigram of the
letters c1 c2 c3 (0-25) has the code c1 * 1024 + c2 * 32 + c3 and lies in bucket code // 256.
"""
import collections
import struct
import sys

MAGIC = b"QELTRI01"
BUCKETS = 104
DEFAULT_COUNT = 5186


def count_trigrams(words):
    counts = collections.Counter()
    for word in words:
        word = word.strip()
        if not word.isascii() or not word.isalpha():
            continue
        word = word.lower()
        for i in range(len(word) - 2):
            counts[word[i:i + 3]] += 1
    return counts


def code_of(trigram):
    a, b, c = (ord(ch) - ord("a") for ch in trigram)
    return a * 1024 + b * 32 + c


def build_table(counts, limit):
    ranked = sorted(counts.items(), key=lambda item: (-item[1], item[0]))[:limit]
    codes = sorted(code_of(trigram) for trigram, _ in ranked)
    starts = [0] * (BUCKETS + 1)
    for code in codes:
        starts[code // 256 + 1] += 1
    for k in range(1, BUCKETS + 1):
        starts[k] += starts[k - 1]
    return starts, bytes(code % 256 for code in codes)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: gen_trigrams.py WORDLIST OUTPUT [COUNT]")
    limit = int(sys.argv[3]) if len(sys.argv) == 4 else DEFAULT_COUNT
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        counts = count_trigrams(f)
    if len(counts) < limit:
        sys.exit(f"gen_trigrams.py: the word list has only {len(counts)} trigrams")
    starts, low_bytes = build_table(counts, limit)
    with open(sys.argv[2], "wb") as out:
        out.write(MAGIC)
        out.write(struct.pack("<%dH" % (BUCKETS + 1), *starts))
        out.write(low_bytes)


if __name__ == "__main__":
    main()
