#!/usr/bin/env python3
"""Draws the start-up picture from its readable source and packs it for the program.

  gen_logo.py SOURCE OUTPUT.cpp [PREVIEW.ppm]

The source (data/logo/logo.txt) is a list of drawing commands on a 320 x 240 picture of the
16 PC colours and a small alphabet; its header explains them. The output defines qel::kLogoImages:
five streams packed with the run-length code of PCX files (a byte below 0xC0 is itself; a byte
0xC0 + n repeats the next byte n times), each unpacking to 240 rows of 40 bytes with the most
significant bit leftmost and no run crossing a row: first the one-plane picture (1 = dark), then
the four colour planes, each stored complemented. PREVIEW gets the picture as a PPM file.
"""
import sys

WIDTH, HEIGHT = 320, 240
ROW_BYTES = WIDTH // 8
DARK = {0, 1, 2, 4, 5, 6, 8}
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


def fail(path, number, message):
    sys.exit(f"{path}:{number}: {message}")


def read_source(path):
    commands, letters = [], {" ": ["....."] * 7}
    letter, rows = None, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if letter is not None:
                if len(line) != 5 or set(line) - {"#", "."}:
                    fail(path, number, f"a row of letter '{letter}' must be 5 characters of '#' and '.'")
                rows.append(line)
                if len(rows) == 7:
                    letters[letter], letter, rows = rows, None, []
                continue
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("letter "):
                if len(line) != 8:
                    fail(path, number, "expected 'letter C' with one character")
                letter = line[7]
                continue
            commands.append((number, line.split(maxsplit=5 if line.startswith("text ") else -1)))
    if letter is not None:
        fail(path, "end", f"letter '{letter}' has fewer than 7 rows")
    return commands, letters


def draw(path, commands, letters):
    pixels = [[0] * WIDTH for _ in range(HEIGHT)]

    def plot(x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            pixels[y][x] = colour

    def colour_of(number, text):
        value = int(text)
        if not 0 <= value <= 15:
            fail(path, number, f"colour {value} is outside 0..15")
        return value

    for number, fields in commands:
        op, args = fields[0], fields[1:]
        try:
            if op == "fill":
                c = colour_of(number, args[0])
                for y in range(HEIGHT):
                    pixels[y] = [c] * WIDTH
            elif op in ("rect", "frame"):
                x, y, w, h = map(int, args[:4])
                c = colour_of(number, args[4])
                for yy in range(y, y + h):
                    for xx in range(x, x + w):
                        if op == "rect" or yy in (y, y + h - 1) or xx in (x, x + w - 1):
                            plot(xx, yy, c)
            elif op == "disc":
                cx, cy, r = map(int, args[:3])
                c = colour_of(number, args[3])
                for yy in range(cy - r, cy + r + 1):
                    for xx in range(cx - r, cx + r + 1):
                        if (xx - cx) ** 2 + (yy - cy) ** 2 <= r * r:
                            plot(xx, yy, c)
            elif op == "text":
                x, y, scale = map(int, args[:3])
                c = colour_of(number, args[3])
                for ch in args[4]:
                    if ch not in letters:
                        fail(path, number, f"letter '{ch}' is not defined")
                    for ry, row in enumerate(letters[ch]):
                        for rx, bit in enumerate(row):
                            if bit == "#":
                                for dy in range(scale):
                                    for dx in range(scale):
                                        plot(x + rx * scale + dx, y + ry * scale + dy, c)
                    x += 6 * scale
            else:
                fail(path, number, f"unknown command '{op}'")
        except (ValueError, IndexError):
            fail(path, number, f"bad arguments for '{op}'")
    return pixels


def plane_rows(pixels, bit_of):
    rows = []
    for y in range(HEIGHT):
        row = bytearray(ROW_BYTES)
        for x in range(WIDTH):
            if bit_of(pixels[y][x]):
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(row)
    return rows


def pack(rows):
    out = bytearray()
    for row in rows:
        i = 0
        while i < len(row):
            value, n = row[i], 1
            while i + n < len(row) and row[i + n] == value and n < 63:
                n += 1
            if n > 1 or value >= 0xC0:
                out += bytes([0xC0 | n, value])
            else:
                out.append(value)
            i += n
    return out


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    commands, letters = read_source(sys.argv[1])
    pixels = draw(sys.argv[1], commands, letters)
    streams = [pack(plane_rows(pixels, lambda c: c in DARK))]
    for p in range(4):
        streams.append(pack([bytearray(~b & 0xFF for b in row)
                             for row in plane_rows(pixels, lambda c, p=p: (c >> p) & 1)]))
    names = ["kLogoOnePlane", "kLogoPlane0", "kLogoPlane1", "kLogoPlane2", "kLogoPlane3"]
    out = ["// Generated by devtools/gen_logo.py from data/logo/logo.txt; do not edit.",
           '#include "ui/help/about_box.h"', "", "namespace qel {", "", "namespace {", ""]
    for name, data in zip(names, streams):
        out.append(f"const uint8_t {name}[] = {{")
        for i in range(0, len(data), 16):
            out.append("    " + ", ".join(f"0x{b:02X}" for b in data[i:i + 16]) + ",")
        out += ["};", ""]
    out += ["} // namespace", "", "const std::array<LogoStream, kLogoImageCount> kLogoImages = {{"]
    out += [f"    {{{name}, sizeof {name}}}," for name in names]
    out += ["}};", "", "} // namespace qel", ""]
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    if len(sys.argv) == 4:
        with open(sys.argv[3], "wb") as f:
            f.write(f"P6 {WIDTH} {HEIGHT} 255\n".encode())
            for row in pixels:
                f.write(b"".join(PALETTE[c].to_bytes(3, "big") for c in row))


if __name__ == "__main__":
    main()
