#!/usr/bin/env python3
"""Reads a quick-finder index file from its layout alone, as a check on the program's writer.

Usage: qqf_reader.py qel.qqf

Prints one line a file record: "file <number> <date> <time> <python-date> <python-time> <path>",
where the python words are the DOS date and time of the file's modification time now (by the
time module; "-" when the file is gone), then one line a word entry in bucket order:
"word <codes as 4-digit hex joined by '.'> <file numbers of its list, 0 for a free slot>".
Exits 1 with a message on anything the layout does not allow.
"""
import os
import struct
import sys
import time

SIGNATURE = b"QEL Quick Finder  V1.20 \x1a\x01\x02\x03\x04\x05"
BLOCK = 1024


def fail(message):
    print(message)
    sys.exit(1)


def dos_words(mtime):
    t = time.localtime(mtime)
    date = (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday
    clock = t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2
    return date, clock


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) < 2048 or data[:31].split(b"\0")[0] != SIGNATURE:
        fail("bad header")
    blocks, = struct.unpack_from("<H", data, 32)
    postings, = struct.unpack_from("<I", data, 36)
    files, = struct.unpack_from("<H", data, 40)
    buckets = struct.unpack_from("<499H", data, 42)
    groups = struct.unpack_from("<504H", data, 1040)
    if len(data) < BLOCK + BLOCK * (blocks + 1):
        fail("file shorter than its blocks")

    def block(k):
        if not 1 <= k <= blocks:
            fail("block %d out of range" % k)
        return data[BLOCK + BLOCK * k: BLOCK + BLOCK * (k + 1)]

    for n in range(1, files + 1):
        g = groups[(n - 1) // 12]
        if g == 0:
            continue
        rec = block(g)[84 * ((n - 1) % 12): 84 * ((n - 1) % 12) + 84]
        path = rec[:80].split(b"\0")[0]
        if not path:
            continue
        date, clock = struct.unpack_from("<HH", rec, 80)
        name = path.decode("latin-1")
        now = dos_words(os.stat(path).st_mtime) if os.path.exists(path) else ("-", "-")
        print("file %d %d %d %s %s %s" % (n, date, clock, now[0], now[1], name))

    entries = 0
    for bucket, head in enumerate(buckets):
        k, seen = head, set()
        while k:
            if k in seen:
                fail("chain loops")
            seen.add(k)
            raw = block(k)
            units = struct.unpack("<512H", raw)
            nxt, used = units[0], units[1]
            if used > 510:
                fail("used count %d" % used)
            at, end = 2, 2 + used
            while at < end:
                n = units[at]
                m = units[at + n] if 1 <= n <= 100 and at + n < end else 0
                if not 1 <= n <= 100 or not 1 <= m <= 33 or at + n + m > end:
                    fail("entry at %d of block %d" % (at, k))
                codes = units[at + n + 1: at + n + m]
                if sum(codes) % 65536 % 499 != bucket:
                    fail("word in the wrong bucket")
                listed = units[at + 1: at + n]
                print("word %s %s" % (".".join("%04X" % c for c in codes), " ".join(str(f) for f in listed)))
                entries += 1
                at += n + m
            k = nxt
    print("postings %d entries %d" % (postings, entries))


main()
