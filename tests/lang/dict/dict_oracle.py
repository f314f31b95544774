#!/usr/bin/python3
"""An independent writer and reader of the compressed dictionary files, built on python3's zlib.

    dict_oracle.py write <latin|hangul> <block-limit> <entries> <file>
    dict_oracle.py read <latin|hangul> <file> <entries>

An entries file has one entry a line: the headword's codes, a tab, the text's codes, all decimal
and blank-separated. The reader writes each headword as the letters its key units hold (lower-case
letters in Latin mode, syllable codes in Hangul mode) and the text up to the next entry's place.
"""
import struct
import sys
import zlib

MASK16 = 0x5A3C
MASK32 = 0x9E3779B9
PAGE_CODES = 4096
BLOCK_SIZE = 4096
BLOCK_ENTRIES = 682
END_CODE = {"latin": 13176, "hangul": 92}
EXPANSIONS = {0xC6: "AE", 0xE6: "ae", 0x152: "OE", 0x153: "oe", 0x26: " and ", 0xC7: "C", 0xE7: "c",
              0xEC: "i", 0xED: "i", 0xEE: "i", 0xEF: "i"}


def latin_key(word):
    letters = []
    blanks = 0
    i = 0
    while i < len(word) and word[i] == 32:
        i += 1
    done = False
    while i < len(word) and not done:
        c = word[i]
        i += 1
        if c <= 31 or c in (ord("?"), ord("*"), ord(","), 0x340D, 0x2065, END_CODE["latin"]):
            break
        if c == 0x321B:
            while i < len(word) and word[i] != 0x321D:
                i += 1
            i += 1
            continue
        if c == 32 or chr(c).isascii() and chr(c).isalpha():
            parts = chr(c)
        else:
            parts = EXPANSIONS.get(c, "")
        for ch in parts:
            if ch == " ":
                if blanks == 2:
                    done = True
                    break
                blanks += 1
            else:
                if len(letters) == 15:
                    done = True
                    break
                letters.append(ord(ch) & 31)
    units = []
    for n in range(0, len(letters), 3):
        group = letters[n:n + 3]
        unit = 1
        for place, value in enumerate(group):
            unit |= value << (11 - 5 * place)
        units.append(unit)
    if not units:
        return [], 0
    units[-1] &= 0xFFFE
    mask = {1: 0xF800, 2: 0xFFC0, 3: 0xFFFE}[len(letters) - 3 * (len(units) - 1)]
    return units, mask


def hangul_key(word):
    units = [((c << 1) | 1) & 0xFFFF for c in word if c > 0x8040][:15]
    if not units:
        units = [1]
    units[-1] &= 0xFFFE
    return units, 0xFFFE


def key_of(mode, word):
    return latin_key(word) if mode == "latin" else hangul_key(word)


def read_entries(path):
    entries = []
    with open(path) as f:
        for line in f:
            head, _, text = line.rstrip("\n").partition("\t")
            entries.append(([int(x) for x in head.split()], [int(x) for x in text.split()]))
    return entries


def mask_page(stored):
    stored = bytearray(stored)
    for i in range(7, min(11, len(stored))):
        stored[i] ^= (MASK32 >> (8 * (i - 7))) & 0xFF
    return bytes(stored)


def build_block(keyed):
    """The pre-order entries of a block of (units, place) pairs."""
    entries = [[1, 0]]
    path = []  # (depth unit list, entry index) of open inner nodes
    for units, place in keyed:
        shared = 0
        while shared < len(path) and shared < len(units) - 1 and path[shared][0] == units[shared]:
            shared += 1
        while len(path) > shared:
            _, at = path.pop()
            entries[at][1] = len(entries) - at
        for depth in range(shared, len(units)):
            if depth < len(units) - 1:
                path.append((units[depth], len(entries)))
                entries.append([units[depth], 0])
            else:
                entries.append([units[depth], place])
    while path:
        _, at = path.pop()
        entries[at][1] = len(entries) - at
    entries[0][1] = len(entries)
    entries.append([0xFFFE, 0])
    return entries


def write(mode, limit, source, target):
    end = END_CODE[mode]
    keyed = []
    for head, text in read_entries(source):
        units, _ = key_of(mode, head)
        if not text or text[-1] != end:
            text = text + [end]
        keyed.append((units, text))
    keyed.sort(key=lambda e: e[0])
    codes = []
    places = []
    for units, text in keyed:
        places.append((units, (len(codes) // PAGE_CODES) << 16 | len(codes) % PAGE_CODES))
        codes.extend(text)
    out = bytearray(b"QEL Electronic Dictionary.\x1a\x00")
    out += bytes(8)
    table = []
    for start in range(0, len(codes), PAGE_CODES):
        data = struct.pack("<%dH" % len(codes[start:start + PAGE_CODES]), *codes[start:start + PAGE_CODES])
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        stored = packer.compress(data) + packer.flush()
        stored += struct.pack("<II", zlib.crc32(data), len(data))
        table.append(len(out))
        out += mask_page(stored)
    table.append(len(out))
    table_at = len(out)
    for offset in table:
        out += struct.pack("<I", offset ^ MASK32)
    struct.pack_into("<HIH", out, 28, 0 ^ MASK16, table_at ^ MASK32, (len(table) - 2) ^ MASK16)
    blocks = []
    group = []
    for units, place in places:
        if group and len(build_block(group + [(units, place)])) - 1 > limit:
            blocks.append(group)
            group = []
        group.append((units, place))
    blocks.append(group)
    directory = bytearray()
    for group in blocks:
        entries = build_block(group)
        block = bytearray(BLOCK_SIZE)
        for n, (unit, value) in enumerate(entries):
            struct.pack_into("<HI", block, 6 * n, unit, value)
        out += block
        units = group[0][0]
        # The directory pair is the first two units of the block's first key; a one-unit key's
        # second is the unit a prefix search masks with.
        second = units[1] if len(units) > 1 else 0xFFFE if mode == "hangul" else latin_mask_of(units)
        directory += struct.pack("<HH", units[0], second)
    out += directory + struct.pack("<h", len(blocks))
    with open(target, "wb") as f:
        f.write(out)


def latin_mask_of(units):
    last = units[-1]
    return 0xF800 if not (last >> 6) & 31 else 0xFFC0 if not (last >> 1) & 31 else 0xFFFE


def decode_unit(mode, unit):
    if mode == "hangul":
        return [(unit >> 1) + 0x8000]
    return [0x60 | (unit >> s) & 31 for s in (11, 6, 1) if (unit >> s) & 31]


def read(mode, source, target):
    data = open(source, "rb").read()
    _, table_at, pages = struct.unpack_from("<HIH", data, 28)
    table_at ^= MASK32
    pages = (pages ^ MASK16) + 1
    table = [struct.unpack_from("<I", data, table_at + 4 * k)[0] ^ MASK32 for k in range(pages + 1)]
    codes = []
    for k in range(pages):
        stored = mask_page(data[table[k]:table[k + 1]])
        inflater = zlib.decompressobj(-15)
        page = inflater.decompress(stored)
        crc, length = struct.unpack_from("<II", inflater.unused_data)
        assert crc == zlib.crc32(page) and length == len(page), "page %d trailer" % k
        codes.extend(struct.unpack("<%dH" % (len(page) // 2), page))
    (count,) = struct.unpack_from("<h", data, len(data) - 2)
    base = len(data) - 2 - 4 * count - BLOCK_SIZE * count
    leaves = []
    for b in range(count):
        block = [struct.unpack_from("<HI", data, base + BLOCK_SIZE * b + 6 * n) for n in range(BLOCK_ENTRIES)]
        assert block[0][0] == 1 and block[block[0][1]][0] == 0xFFFE
        path = []
        for n in range(1, block[0][1]):
            while path and n >= path[-1][1]:
                path.pop()
            unit, value = block[n]
            if unit & 1:
                path.append((unit, n + value))
            else:
                letters = [c for u, _ in path for c in decode_unit(mode, u)] + decode_unit(mode, unit)
                place = (value >> 16) * PAGE_CODES + (value & 0xFFFF)
                leaves.append((letters, place))
    with open(target, "w") as f:
        for n, (letters, place) in enumerate(leaves):
            stop = leaves[n + 1][1] if n + 1 < len(leaves) else len(codes)
            f.write(" ".join(map(str, letters)) + "\t" + " ".join(map(str, codes[place:stop])) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5])
    else:
        read(sys.argv[2], sys.argv[3], sys.argv[4])
