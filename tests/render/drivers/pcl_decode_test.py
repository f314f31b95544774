#!/usr/bin/env python3
"""Tests of tests/support/pcl_decode.py: first on streams other programs write (netpbm's pbmtolj and
Ghostscript's printer devices, each checked against Ghostscript's own rendering of the same page),
then on small hand-made streams for what those programs never send (soft fonts, rules, HP-GL/2,
malformed data).

Usage: pcl_decode_test.py SOURCE_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                     "..", "..", "..")
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import pcl_decode as dec  # noqa: E402

ESC = b"\x1b"


def read_pnm(data):
    """(width, height, planes): planes maps an ink to a list of row integers like Page.planes.
    A PBM's black is INK_K; a PPM's pure colours give cyan where red is 0 and so on."""
    m = re.match(rb"(P[46])(?:\s+|#[^\n]*\n)+(\d+)(?:\s+|#[^\n]*\n)+(\d+)(?:(?:\s+|#[^\n]*\n)+"
                 rb"(\d+))?\s", data)
    kind, w, h = m.group(1), int(m.group(2)), int(m.group(3))
    body = data[m.end():]
    planes = {ink: [0] * h for ink in (dec.INK_C, dec.INK_M, dec.INK_Y, dec.INK_K)}
    if kind == b"P4":
        stride = (w + 7) // 8
        for y in range(h):
            planes[dec.INK_K][y] = int.from_bytes(body[y * stride:(y + 1) * stride],
                                                  "big") >> ((-w) % 8)
        return w, h, planes
    to_bits = bytes.maketrans(b"\x00\xff", b"10")
    for y in range(h):
        row = body[3 * w * y:3 * w * (y + 1)]
        for channel, ink in enumerate((dec.INK_C, dec.INK_M, dec.INK_Y)):
            text = row[channel::3].translate(to_bits)
            if text.strip(b"01"):
                raise ValueError("row %d holds a colour that is not pure" % y)
            planes[ink][y] = int(text, 2)
    return w, h, planes


def page_planes(page, colour):
    """A decoded page as read_pnm would see its PBM (colour False) or PPM (colour True)."""
    data = page.ppm() if colour else page.pbm()
    return read_pnm(data)


def shifted_difference(ref, got, dx, dy):
    """Pixels that differ when the reference image sits at (dx, dy) on the decoded page; the
    decoded page must be blank outside the reference. Returns (count, first differing row)."""
    rw, rh, rp = ref
    gw, gh, gp = got
    bad = 0
    first = None
    for ink in rp:
        for y in range(gh):
            ry = y - dy
            want = 0
            if 0 <= ry < rh:
                want = rp[ink][ry]
                want = want << (gw - rw - dx) if gw - rw - dx >= 0 else want >> (rw + dx - gw)
                want &= (1 << gw) - 1
            diff = want ^ gp[ink][y]
            if diff:
                bad += bin(diff).count("1")
                first = y if first is None else min(first, y)
    return bad, first


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


# A Letter page of text, lines and filled shapes in pure colours: full cyan, magenta, yellow,
# red, green, blue and black, so that no device has anything to dither.
TEST_PAGE = b"""%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 24 scalefont setfont
0 0 0 setrgbcolor 72 700 moveto (Printer streams 0123) show
0 1 1 setrgbcolor 72 560 100 100 rectfill
1 0 1 setrgbcolor 200 560 100 100 rectfill
1 1 0 setrgbcolor 328 560 100 100 rectfill
0 0 0 setrgbcolor 72 420 100 100 rectfill
1 0 0 setrgbcolor 200 420 100 100 rectfill
0 1 0 setrgbcolor 328 420 100 60 rectfill
0 0 1 setrgbcolor 456 420 60 250 rectfill
0 0 0 setrgbcolor 0.5 setlinewidth 72 100 moveto 540 380 lineto stroke
1 0 0 setrgbcolor 3 setlinewidth 300 120 80 0 360 arc stroke
showpage
"""

# A small picture for pbmtolj with a black left border, so that no row of it is blank: pbmtolj
# sends a blank row in delta mode as a zero-length row, and a printer repeats the row before for
# that, so a blank row after an inked one would not come out blank.
SMALL_PICTURE = b"""%!PS
<< /PageSize [150 100] >> setpagedevice
0 setgray 0 0 2 100 rectfill
/Helvetica findfont 18 scalefont setfont
10 60 moveto (Hello, raster) show
5 5 60 20 rectfill
1 setlinewidth 80 10 moveto 140 50 lineto stroke
40 30 moveto 40 90 lineto stroke
showpage
"""


def picture(page, x0, y0, w, h):
    """The page's pixels in [x0, x0 + w) x [y0, y0 + h) as text: "." white, "#" black, else the
    first letter of the colour (c, m, y, r, g, b)."""
    names = {(255, 255, 255): ".", (0, 0, 0): "#", (0, 255, 255): "c", (255, 0, 255): "m",
             (255, 255, 0): "y", (255, 0, 0): "r", (0, 255, 0): "g", (0, 0, 255): "b"}
    return ["".join(names[page.pixel(x, y)] for x in range(x0, x0 + w))
            for y in range(y0, y0 + h)]


def decode_small(stream):
    """Decodes onto a 64 x 32 dot page whose PCL origin is the paper's corner."""
    return dec.decode(stream, 300, (64, 32), logical_offset=(0, 0))


class Raster(unittest.TestCase):
    """Raster graphics: compression methods, placement, planes and transparency."""

    @staticmethod
    def bits(x, data):
        """The picture row of `data` drawn from column x."""
        return "." * x + "".join("#" if (b >> (7 - i)) & 1 else "." for b in data for i in range(8))

    def check(self, stream, top, rows, width=40, errors=()):
        if b"*t" not in stream:
            stream = ESC + b"*t300R" + stream
        result = decode_small(stream)
        self.assertEqual(result.unknown, [])
        self.assertEqual(result.errors, list(errors))
        self.assertEqual(len(result.pages), 1)
        want = [r[:width].ljust(width, ".") for r in rows]
        self.assertEqual(picture(result.pages[0], 0, top, width, len(rows)), want)
        return result.pages[0]

    def test_compression_methods(self):
        start = ESC + b"*t300R" + ESC + b"*p2x1Y" + ESC + b"*r1A"
        b = self.bits
        cases = [
            ("method 0", b"*b0M", [b"\xf0", b"\x0f\x80"], [b(2, b"\xf0"), b(2, b"\x0f\x80")]),
            ("method 1", b"*b1M", [b"\x00\xa0", b"\x01\x0f\x00\xc0"],
             [b(2, b"\xa0"), b(2, b"\x0f\x0f\xc0")]),
            # a literal of one, a repeat of two, the no-op -128, a literal of two
            ("method 2", b"*b2M", [b"\x00\x81\xff\xf0\x80\x01\x0f\x01"],
             [b(2, b"\x81\xf0\xf0\x0f\x01")]),
            # replacing bytes of the row above; an empty row repeats it; "*b1Y" skips a row
            # and clears the seed row, so the next delta starts from white
            ("method 3", b"*b3M", [b"\x20\xff\x81", b"\x01\x18", b"", b"*b1Y", b"\x02\x01"],
             [b(2, b"\xff\x81"), b(2, b"\xff\x18"), b(2, b"\xff\x18"), "", b(2, b"\0\0\x01")]),
            # a literal run 0OOOOCCC (offset 1, two bytes) then a repeat 1OOCCCCC (three bytes)
            ("method 9", b"*b9M", [b"\x09\xf0\x0f\x81\x3c", b"\x80\xff"],
             [b(2, b"\0\xf0\x0f\x3c\x3c\x3c"), b(2, b"\xff\xff\x0f\x3c\x3c\x3c")]),
        ]
        for name, method, rows, want in cases:
            with self.subTest(name):
                stream = start + ESC + method
                for row in rows:
                    if row.startswith(b"*"):
                        stream += ESC + row
                    else:
                        stream += ESC + b"*b%dW" % len(row) + row
                self.check(stream + ESC + b"*rB", 1, want, width=64)

    def test_delta_offsets_continue_in_bytes_below_255(self):
        row = dec.apply_delta_row(b"", bytes([0x1F, 0xFF, 0x02, 0xAA]))
        self.assertEqual((len(row), row[288]), (289, 0xAA))
        self.assertEqual(dec.apply_delta_row(b"\x01\x02\x03", b"\x21\x07\x08"), b"\x01\x07\x08")

    def test_placement(self):
        row = ESC + b"*b1W\x80"
        cases = [
            # moves relative to the cursor; "*r1A" starts at the cursor's column
            ("relative", ESC + b"*p10x5Y" + ESC + b"*p+4x-2Y" + ESC + b"*r1A" + row, 3,
             ["." * 14 + "#"]),
            # "*r0A" starts at the left edge; the cursor stays on the row below the last one
            ("left edge", ESC + b"*p10x5Y" + ESC + b"*r1A" + row + ESC + b"*rB" + ESC +
             b"*r0A" + row, 5, ["." * 10 + "#", "#"]),
            # 150 dots per inch raster on a 300 dots per inch page: each dot is 2 x 2
            ("resolution", ESC + b"*t150R" + ESC + b"*p4x2Y" + ESC + b"*r1A" + ESC +
             b"*b1W\xa0", 2, ["....##..##", "....##..##", ""]),
            ("source width", ESC + b"*r3S" + ESC + b"*p0x0Y" + ESC + b"*r1A" + ESC +
             b"*b1W\xff", 0, ["###"]),
            ("source height", ESC + b"*r1T" + ESC + b"*p0x0Y" + ESC + b"*r1A" + ESC +
             b"*b1W\xff" + ESC + b"*b1W\xff", 0, ["########", ""]),
            # columns of the HMI (6/120 inch is 15 dots), absolute then relative
            ("columns", ESC + b"&k6H" + ESC + b"*p0x0Y" + ESC + b"&a1C" + ESC + b"&a+1C" + ESC +
             b"*r1A" + row, 0, ["." * 30 + "#"]),
            ("PCL unit", ESC + b"&u600D" + ESC + b"*p20x2Y" + ESC + b"*r1A" + row, 1,
             ["." * 10 + "#"]),
        ]
        for name, stream, top, want in cases:
            with self.subTest(name):
                self.check(stream, top, want)
        # "&a12H" is 5 dots across, "&a24V" 10 dots down
        self.check(ESC + b"&a12H" + ESC + b"&a24V" + ESC + b"*r1A" + row, 10, [".....#"])

    def test_source_transparency(self):
        under = ESC + b"*p0x0Y" + ESC + b"*r1A" + ESC + b"*b1W\xff" + ESC + b"*rB"
        over = ESC + b"*p0x0Y" + ESC + b"*r1A" + ESC + b"*b1W\x0f" + ESC + b"*rB"
        self.check(under + over, 0, ["########"])
        self.check(under + ESC + b"*v1N" + over, 0, ["....####"])
        # with a source width, an opaque short row paints white to that width
        wide = ESC + b"*p0x0Y" + ESC + b"*r1A" + ESC + b"*b2W\xff\xff" + ESC + b"*rB"
        self.check(wide + ESC + b"*v1N" + ESC + b"*r12S" + over, 0, ["....####...." + "####"])

    def test_white_pattern_paints_the_set_dots_white(self):
        under = ESC + b"*p0x0Y" + ESC + b"*r1A" + ESC + b"*b1W\xff" + ESC + b"*b1W\xff" + ESC + b"*rB"
        over = ESC + b"*p0x0Y" + ESC + b"*r1A" + ESC + b"*b1W\x0f" + ESC + b"*rB"
        white = ESC + b"*v1T"
        cases = [
            ("set dots white", under + white + over, ["####....", "########"]),
            # an opaque source also paints its clear dots white: the whole row
            ("opaque source", under + white + ESC + b"*v1N" + over, ["........", "########"]),
            # back to black
            ("black again", under + white + ESC + b"*v0T" + over, ["########", "########"]),
            # 150 dpi raster goes through the scaled path: 2 x 2 dots per raster dot
            ("scaled", under + white + ESC + b"*t150R" + ESC + b"*p0x0Y" + ESC + b"*r1A" +
             ESC + b"*b1W\x40" + ESC + b"*rB", ["##..####", "##..####"]),
        ]
        for name, stream, want in cases:
            with self.subTest(name):
                self.check(stream, 0, want, width=8)
        # a shade or a user pattern on raster rows is not drawn: reported, not guessed
        self.check(under + ESC + b"*v2T" + over, 0, ["########"] * 2, width=8,
                   errors=["raster row in pattern 2"])

    def test_colour_planes(self):
        def rows(planes, method=b"0"):
            s = ESC + b"*p0x0Y" + ESC + b"*r%sU" % planes + ESC + b"*b" + method + b"M" + ESC + b"*r1A"
            return s

        cmy = rows(b"-3") + ESC + b"*b1V\xf0" + ESC + b"*b1V\x3c" + ESC + b"*b1W\x0f"
        self.check(cmy, 0, ["ccbbrryy"], width=8)
        kcmy = rows(b"-4") + ESC + b"*b1V\x80" + ESC + b"*b1V\x40" + ESC + b"*b1V\x20" + \
            ESC + b"*b1W\x10"
        self.check(kcmy, 0, ["#cmy...."], width=8)
        # a row that ends early leaves the other planes empty
        self.check(rows(b"-3") + ESC + b"*b1W\xff", 0, ["cccccccc"], width=8)
        # in delta mode an empty plane repeats that plane's row above
        delta = rows(b"-3", b"3") + ESC + b"*b2V\x00\xf0" + ESC + b"*b2V\x00\x0f" + ESC + \
            b"*b0W" + ESC + b"*b0W"
        self.check(delta, 0, ["ccccmmmm", "ccccmmmm"], width=8)

    def test_landscape_turns_the_page(self):
        stream = ESC + b"&l1O" + ESC + b"*t300R" + ESC + b"*p0x0Y" + ESC + b"*r1A" + ESC + b"*b1W\xc0" + ESC + \
            b"*b1W\x80"
        page = decode_small(stream).pages[0]
        # logical (0, 0) and (1, 0) go up the left edge from the bottom; row 2 is the next column
        self.assertEqual(picture(page, 0, 29, 3, 3), ["...", "#..", "##."])
        # "*r3F" keeps raster rows along the paper's width from where the cursor is
        for mode, want in ((b"0", [".#..", ".#..", "...."]), (b"3", ["....", "....", ".##."])):
            turned = dec.decode(ESC + b"&l1O" + ESC + b"*t300R" + ESC + b"*r" + mode + b"F" +
                                ESC + b"*p20x5Y" + ESC + b"*r1A" + ESC + b"*b1W\xc0", 300,
                                (32, 64), logical_offset=(0, 0))
            self.assertEqual(picture(turned.pages[0], 4, 42, 4, 3), want)

    def test_pages_and_job_settings(self):
        blank_page = dec.decode(b"\x0c", 300, (64, 32))
        self.assertEqual(len(blank_page.pages), 1)
        self.assertEqual(len(dec.decode(ESC + b"E" + ESC + b"E", 300, (64, 32)).pages), 0)
        result = dec.decode(ESC + b"E" + ESC + b"&l26a3X" + ESC + b"*r1A" + ESC + b"*b1W\x80\x0c" +
                            ESC + b"&l2A" + ESC + b"*b1W\x80", 300, (64, 32))
        self.assertEqual(result.unknown, [])
        self.assertEqual([(p.width, p.height, p.copies) for p in result.pages],
                         [(2480, 3508, 3), (2550, 3300, 3)])
        # a job wrapped in PJL: the universal exit and the PJL lines are passed over
        pjl = dec.decode(ESC + b"%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCL\n" + ESC + b"E" +
                         ESC + b"*t300R" + ESC + b"*p0x0Y" + ESC + b"*b1W\x80\x0c" + ESC +
                         b"%-12345X", 300, (64, 32), logical_offset=(0, 0))
        self.assertEqual((pjl.unknown, pjl.errors, len(pjl.pages)), ([], [], 1))
        self.assertEqual(pjl.pages[0].ink(0, 0), dec.INK_K)

    def test_faults_are_reported(self):
        cases = [
            ("unknown parameterised", ESC + b"*z5Q" + ESC + b"*b1W\x80", [b"\x1b*z5Q"], []),
            ("unknown two-byte", ESC + b"k" + ESC + b"*b1W\x80", [b"\x1bk"], []),
            ("unknown method", ESC + b"*b7M" + ESC + b"*b1W\x80", [b"\x1b*b7M"], []),
            ("data past the end", ESC + b"*b1W\x80" + ESC + b"*b9W\x01", [],
             ["data of b'\\x1b*b9W' runs past the end"]),
            ("unterminated", ESC + b"*b1W\x80" + ESC + b"*p12", [],
             ["unterminated sequence b'\\x1b*p12'"]),
        ]
        for name, stream, unknown, errors in cases:
            with self.subTest(name):
                result = decode_small(ESC + b"*t300R" + ESC + b"*p0x0Y" + stream)
                self.assertEqual(result.unknown, unknown)
                self.assertEqual(result.errors, errors)
                # the row is drawn all the same
                self.assertEqual(result.pages[0].ink(0, 0), dec.INK_K)


def font_header(pitch=40, font_type=1):
    """A 64-byte bitmap font header: baseline 20, cell 16 x 24, proportional, `pitch` in
    quarter dots."""
    h = bytearray(64)
    h[0:2] = (64).to_bytes(2, "big")
    h[3] = font_type
    h[6:8] = (20).to_bytes(2, "big")
    h[8:10] = (16).to_bytes(2, "big")
    h[10:12] = (24).to_bytes(2, "big")
    h[13] = 1
    h[16:18] = pitch.to_bytes(2, "big")
    return bytes(h)


def char_download(code, cls, left, top, width, height, delta, data):
    desc = bytes([4, 0, 14, cls, 0, 0]) + b"".join(
        v.to_bytes(2, "big", signed=True) for v in (left, top, width, height, delta))
    body = desc + data
    return ESC + b"*c%dE" % code + ESC + b"(s%dW" % len(body) + body


def soft_font(font_id, *chars, pitch=40):
    header = font_header(pitch)
    return (ESC + b"*c%dD" % font_id + ESC + b")s64W" + header + b"".join(chars))


# "A": 3 x 2 dots, one dot right of the cursor and two above it, advancing 4 dots
GLYPH_A = char_download(65, 1, 1, 2, 3, 2, 16, b"\xe0\xa0")


class SoftFonts(unittest.TestCase):
    def decode(self, stream, size=(64, 32)):
        return dec.decode(ESC + b"*t300R" + stream, 300, size, logical_offset=(0, 0))

    def test_characters_draw_at_the_cursor_and_advance(self):
        at = ESC + b"*p10x10Y"
        cases = [
            ("class 1", soft_font(5, GLYPH_A) + ESC + b"(5X" + at + b"AA",
             [".###.###", ".#.#.#.#"]),
            # a character that is not in the font but is a space moves on by the pitch
            ("space", soft_font(5, GLYPH_A, pitch=16) + ESC + b"(5X" + at + b" A",
             [".....###", ".....#.#"]),
            # shift out picks the secondary font
            ("secondary", soft_font(6, GLYPH_A) + ESC + b")6X" + at + b"\x0eAA",
             [".###.###", ".#.#.#.#"]),
            # the white pattern prints a character white over a black rule
            ("white", soft_font(5, GLYPH_A) + ESC + b"(5X" + ESC + b"*p10x8Y" + ESC + b"*c8a2b0P" +
             ESC + b"*v1T" + at + b"A", ["#...####", "#.#.####"]),
            # a character sent in two blocks: the second starts with format 4, continuation 1
            ("continuation", soft_font(5) + char_download(65, 1, 1, 2, 3, 2, 16, b"\xe0") +
             ESC + b"(s3W\x04\x01\xa0" + ESC + b"(5X" + at + b"A", [".###", ".#.#"]),
        ]
        for name, stream, want in cases:
            with self.subTest(name):
                result = self.decode(stream)
                self.assertEqual(result.unknown, [])
                self.assertEqual(result.errors, [])
                self.assertEqual(picture(result.pages[0], 10, 8, 8, 2),
                                 [w.ljust(8, ".") for w in want])

    def test_compressed_characters(self):
        # rows: a repeat count, then alternating white and black runs; a run over 255 goes as
        # 255, 0, rest
        data = bytes([1, 0, 255, 0, 45, 0, 10, 5, 285 - 255, 0, 255])
        glyph = char_download(66, 2, 0, 0, 300, 3, 1200, data)
        result = self.decode(soft_font(1, glyph) + ESC + b"(1X" + ESC + b"*p0x5Y" + b"B",
                             (320, 16))
        self.assertEqual(result.errors, [])
        page = result.pages[0]
        self.assertEqual(picture(page, 0, 5, 310, 2), ["#" * 300 + "." * 10] * 2)
        self.assertEqual(picture(page, 0, 7, 20, 2), ["." * 10 + "#" * 5 + "." * 5, "." * 20])

    def test_faults(self):
        cases = [
            ("no font", b"A", [b"text b'A' without a downloaded font"], []),
            ("deleted", soft_font(5, GLYPH_A) + ESC + b"(5X" + ESC + b"*c2F" + b"A",
             [b"text b'A' without a downloaded font"], []),
            ("missing char", soft_font(5, GLYPH_A) + ESC + b"(5X" + b"Q", [],
             ["font 5 has no character 81"]),
            ("short header", ESC + b"*c5D" + ESC + b")s4W\0\0\0\0", [],
             ["font header of 4 bytes"]),
            ("class 3", soft_font(5, char_download(65, 3, 0, 0, 1, 1, 4, b"\0")), [],
             ["character 65 of class 3"]),
        ]
        for name, stream, unknown, errors in cases:
            with self.subTest(name):
                result = self.decode(stream)
                self.assertEqual(result.unknown, unknown)
                self.assertEqual(result.errors, errors)


class Rules(unittest.TestCase):
    def picture_of(self, stream, rows=4, width=12):
        result = dec.decode(ESC + b"*t300R" + stream, 300, (64, 32), logical_offset=(0, 0))
        self.assertEqual(result.unknown, [])
        self.assertEqual(result.errors, [])
        return picture(result.pages[0], 0, 0, width, rows)

    def test_rules_and_patterns(self):
        black = ESC + b"*p2x1Y" + ESC + b"*c8a2b0P"
        pattern = ESC + b"*c3G" + ESC + b"*c10W" + bytes([0, 0, 1, 0, 0, 2, 0, 4, 0xA0, 0x50])
        cases = [
            ("black in dots", black, ["", "..########", "..########", ""]),
            ("black in decipoints", ESC + b"*p2x1Y" + ESC + b"*c19.2h4.8V" + ESC + b"*c0P",
             ["", "..########", "..########", ""]),
            ("white erases", black + ESC + b"*p4x2Y" + ESC + b"*c3a1b1P",
             ["", "..########", "..##...###", ""]),
            # a user pattern tiles from the page's corner
            ("user pattern", pattern + ESC + b"*p1x0Y" + ESC + b"*c6a3b4P",
             ["..#.#.#", ".#.#.#.", "..#.#.#", ""]),
            ("current pattern", pattern + ESC + b"*v4T" + ESC + b"*p0x0Y" + ESC + b"*c4a2b5P",
             ["#.#.", ".#.#", "", ""]),
            # white pattern through the current pattern, after black
            ("current white", black + ESC + b"*v1T" + ESC + b"*p4x1Y" + ESC + b"*c2a1b5P",
             ["", "..##..####", "..########", ""]),
            # an opaque pattern also paints its white dots
            ("opaque pattern", black + pattern + ESC + b"*v1O" + ESC + b"*p2x1Y" + ESC +
             b"*c4a1b4P", ["", "...#.#####", "..########", ""]),
        ]
        for name, stream, want in cases:
            with self.subTest(name):
                self.assertEqual(self.picture_of(stream), [w.ljust(12, ".") for w in want])

    def test_shades_use_the_tile_a_test_gives(self):
        stream = ESC + b"*t300R" + ESC + b"*p0x0Y" + ESC + b"*c4a2b25g2P"
        tiles = []

        def tile(kind, ident):
            tiles.append((kind, ident))
            return 2, 1, [0b10]

        result = dec.decode(stream, 300, (64, 32), logical_offset=(0, 0), shade_tile=tile)
        self.assertEqual(tiles, [(2, 25)])
        self.assertEqual(picture(result.pages[0], 0, 0, 6, 2), ["#.#...", "#.#..."])
        full = dec.decode(stream.replace(b"25g", b"100g"), 300, (64, 32), logical_offset=(0, 0))
        self.assertEqual(picture(full.pages[0], 0, 0, 6, 2), ["####.."] * 2)


class HpGl2(unittest.TestCase):
    """HP-GL/2 in a 100 x 100 dot picture frame whose corner is at (50, 50)."""

    FRAME = ESC + b"*p50x50Y" + ESC + b"*c240x240Y" + ESC + b"*c0T" + ESC + b"%1B"

    def ink_spans(self, body, rows):
        result = dec.decode(self.FRAME + body + ESC + b"%0A", 300, (300, 300),
                            logical_offset=(0, 0))
        self.assertEqual(result.unknown, [])
        self.assertEqual(result.errors, [])
        if not result.pages:
            return [None] * len(rows)
        page = result.pages[0]
        spans = []
        for y in rows:
            xs = [x for x in range(page.width) if page.ink(x, y)]
            spans.append((xs[0], xs[-1]) if xs else None)
        return spans

    def assertNear(self, got, want):
        for g, w in zip(got, want):
            if w is None or g is None:
                self.assertEqual(g, w)
            else:
                self.assertTrue(abs(g[0] - w[0]) <= 1 and abs(g[1] - w[1]) <= 1, (got, want))

    def test_lines(self):
        scale = b"IN;SP1;SC0,100,0,100;"
        cases = [
            # user y 50 is the frame's middle row; the frame clips beyond its edges
            ("across", scale + b"PU0,50;PD100,50;", [100], [(50, 150)]),
            ("frame clips", scale + b"PU-50,50;PD150,50;", [100], [(50, 150)]),
            ("far ends", scale + b"PU-1000000000,50;PD1000000000,50;", [100], [(50, 150)]),
            ("window", scale + b"IW25,25,75,75;PU0,50;PD100,50;", [100], [(75, 125)]),
            ("window reset", scale + b"IW25,25,75,75;IW;PU0,40;PD100,40;", [110], [(50, 150)]),
            ("relative", scale + b"PU10,10;PR;PD20,0;PA;PU0,0;", [140], [(60, 80)]),
            # P1 and P2 at 0 % and 50 % of the frame: user 100 is the frame's centre
            ("input relative", b"IN;IR0,0,50,50;SC0,100,0,100;PU0,0;PD100,0;", [150, 149],
             [(50, 100), None]),
            ("pen up draws nothing", scale + b"PU0,50,100,50;", [100], [None]),
            ("white pen", scale + b"PU0,50;PD100,50;SP0;PU0,50;PD100,50;", [100], [None]),
        ]
        for name, body, rows, want in cases:
            with self.subTest(name):
                self.assertNear(self.ink_spans(body, rows), want)

    def test_plot_size_scales_plotter_units(self):
        # a one-inch frame; 1016 plotter units are an inch, or half the frame when the plot
        # size says the frame stands for two inches
        for plot_size, want in ((b"", (0, 299)), (ESC + b"*c2K", (0, 150))):
            stream = (ESC + b"*p0x0Y" + ESC + b"*c720x720Y" + ESC + b"*c0T" + plot_size + ESC +
                      b"%1BIN;PU0,508;PD1016,508;" + ESC + b"%0A")
            result = dec.decode(stream, 300, (400, 400), logical_offset=(0, 0))
            self.assertEqual(result.unknown, [])
            page = result.pages[0]
            rows = [y for y in range(400) if any(page.ink(x, y) for x in range(0, 400, 10))]
            xs = [x for x in range(400) if page.ink(x, rows[0])]
            self.assertNear([(xs[0], xs[-1])], [want])

    def test_unknown_mnemonic_is_reported(self):
        result = dec.decode(self.FRAME + b"IN;ZZ1,2;PU;" + ESC + b"%0A", 300, (300, 300))
        self.assertEqual(result.unknown, [b"ZZ"])


class Orientation(unittest.TestCase):
    def test_landscape_turns_every_kind_of_mark(self):
        # raster, a character, a rule and an HP-GL/2 line on a 64 x 32 logical page
        marks = (ESC + b"*t300R" + ESC + b"*p3x2Y" + ESC + b"*r1A" + ESC + b"*b2W\xf0\x81" +
                 ESC + b"*rB" + soft_font(5, GLYPH_A) + ESC + b"(5X" + ESC + b"*p30x10Y" + b"AA" +
                 ESC + b"*p40x20Y" + ESC + b"*c9a3b0P" + ESC + b"*p0x0Y" + ESC + b"*c153.6x76.8Y" +
                 ESC + b"*c0T" + ESC + b"%1BIN;SC0,64,0,32;PU2,3;PD60,28;" + ESC + b"%0A")
        portrait = dec.decode(marks, 300, (64, 32), logical_offset=(0, 0))
        landscape = dec.decode(ESC + b"&l1O" + marks, 300, (32, 64), logical_offset=(0, 0))
        for result in (portrait, landscape):
            self.assertEqual((result.unknown, result.errors, len(result.pages)), ([], [], 1))
        p, q = portrait.pages[0], landscape.pages[0]
        inked = [(x, y) for y in range(32) for x in range(64) if p.ink(x, y)]
        self.assertGreater(len(inked), 60)
        # logical (x, y) is physical (y, 63 - x): up the page from its bottom-left corner
        self.assertEqual(inked, [(x, y) for y in range(32) for x in range(64) if q.ink(y, 63 - x)])


class BjcAndQnix(unittest.TestCase):
    BJC_BEGIN = bytes.fromhex("1b5b4b0200000f 1b2861010001 1b2862010001")

    def test_bjc_rows(self):
        res360 = bytes.fromhex("1b2864020001 68")
        black = b"\x1b(A\x03\x00K\xff\xff\r"          # PackBits: two bytes of 0xff
        cyan = b"\x1b(A\x03\x00C\x00\xf0\r"            # a literal 0xf0
        magenta = b"\x1b(A\x03\x00M\x00\x3c\r"
        advance = b"\x1b(e\x02\x00\x00\x01"
        end = bytes.fromhex("1b28610100001b28620100001b40")
        stream = self.BJC_BEGIN + res360 + black + advance + advance + cyan + magenta + \
            advance + end + b"\x0c"
        result = dec.decode(stream, 360, (32, 8), language="bjc")
        self.assertEqual((result.unknown, result.errors, len(result.pages)), ([], [], 1))
        self.assertEqual(picture(result.pages[0], 0, 0, 16, 3),
                         ["#" * 16, "." * 16, "ccbbmm" + "." * 10])
        wrong = dec.decode(self.BJC_BEGIN + res360, 180, (32, 8), language="bjc")
        self.assertEqual(wrong.errors, ["resolution [360] is not 180"])
        cut = dec.decode(b"\x1b(A\x09\x00K\xff", 360, (32, 8), language="bjc")
        self.assertEqual(cut.errors, ["frame (A cut short at 0"])

    def test_qnix_rows(self):
        begin = b"\x1bS\x1b}600R\x1b[2N\x1b}2M\x1b[0X\x1b[0Y"
        # band row 80 00 (one inked dot) goes inverted: 7f ff, a literal of two bytes
        inked = b"\x1b}3I\x01\x7f\xff"
        blank = b"\x1b}2I\xff\xff"                  # a repeat of two 0xff bytes
        stream = begin + inked + blank + inked + b"\x0c\x1bS"
        result = dec.decode(stream, 600, (400, 400), language="qnix")
        self.assertEqual((result.unknown, result.errors, len(result.pages)), ([], [], 1))
        page = result.pages[0]
        self.assertEqual(page.copies, 2)
        # the 12.5 mm margin at 600 dots per inch is 295 dots
        self.assertEqual(picture(page, 294, 294, 4, 5), ["....", ".#..", "....", ".#..", "...."])
        wrong = dec.decode(begin, 300, (400, 400), language="qnix")
        self.assertEqual(wrong.errors, ["resolution 600 is not 300"])
        self.assertEqual(dec.decode(b"\x1bQ", 300, (40, 40), language="qnix").unknown,
                         [b"\x1bQ"])


class OutsideStreams(unittest.TestCase):
    """Streams from netpbm and Ghostscript decode to the picture they were made from."""

    @classmethod
    def setUpClass(cls):
        for tool in ("gs", "pbmtolj"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest("%s is missing: build.sh installs it" % tool)
        cls.dir = tempfile.mkdtemp(prefix="pcl_decode_")
        cls.page_ps = os.path.join(cls.dir, "page.ps")
        with open(cls.page_ps, "wb") as f:
            f.write(TEST_PAGE)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def gs(self, device, resolution, ps, out, *extra):
        run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dUseFastColor=true",
             "-sDEVICE=" + device, "-r%d" % resolution, "-sOutputFile=" + out, *extra, ps])
        with open(out, "rb") as f:
            return f.read()

    def test_pbmtolj_streams_decode_to_their_picture(self):
        ps = os.path.join(self.dir, "small.ps")
        with open(ps, "wb") as f:
            f.write(SMALL_PICTURE)
        pbm = self.gs("pbmraw", 300, ps, os.path.join(self.dir, "small.pbm"))
        ref = read_pnm(pbm)
        for option in ([], ["-packbits"], ["-delta"], ["-compress"]):
            with self.subTest(option=option):
                stream = run(["pbmtolj", "-resolution", "300", *option],
                             input=pbm).stdout
                result = dec.decode(stream, 300, "letter")
                self.assertEqual(result.unknown, [])
                self.assertEqual(result.errors, [])
                self.assertEqual(len(result.pages), 1)
                # pbmtolj starts the picture at the cursor a reset leaves: the left edge of the
                # logical page (75 dots in from the paper) and 3/4 of a 6 lines-per-inch line
                # below the half-inch top margin (187.5 dots, row 188).
                self.assertEqual(shifted_difference(ref, page_planes(result.pages[0], False),
                                                    75, 188), (0, None))

    # Each Ghostscript printer device states Margins, the dots it moves its page by to meet the
    # printer's paper position; the reference rendering is moved by the same Margins. What
    # remains is the placement the stream itself states:
    #   ljet3, ljet4  "&l-180u36Z": registration 0.25 inch left, which cancels the 75 dots
    #                 (150 at 600 dpi) the PCL origin lies in from the paper, and 0.05 inch down
    #   djet500       no registration: 75 dots in from the paper
    #   cdj500        75 dots in, and the stream's first move is "*p38Y"
    #   bjc600        raster starts at the printer's origin
    GS_DEVICES = (
        ("ljet3", 300, "pcl", "pbmraw", (0, 15), []),
        ("ljet4", 600, "pcl", "pbmraw", (0, 30), []),
        ("djet500", 300, "pcl", "pbmraw", (75, 0), []),
        ("cdj500", 300, "pcl", "ppmraw", (75, 38), ["-dBitsPerPixel=3"]),
        ("bjc600", 360, "bjc", "ppmraw", (0, 0), []),
    )

    def margins(self, device, resolution, extra):
        out = run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=" + device,
                   "-r%d" % resolution, *extra, "-sOutputFile=/dev/null", "-c",
                   "currentpagedevice /Margins get {==} forall quit"]).stdout.split()
        return [float(v) for v in out]

    def test_ghostscript_devices_decode_to_its_rendering(self):
        for device, dpi, language, ref_device, (dx, dy), extra in self.GS_DEVICES:
            with self.subTest(device=device):
                stream = self.gs(device, dpi, self.page_ps,
                                 os.path.join(self.dir, device + ".prn"), *extra)
                mx, my = self.margins(device, dpi, extra)
                ref = read_pnm(self.gs(ref_device, dpi, self.page_ps,
                                       os.path.join(self.dir, device + ".pnm"), "-c",
                                       "<< /Margins [%r %r] >> setpagedevice" % (mx, my), "-f"))
                result = dec.decode(stream, dpi, "letter", language=language)
                self.assertEqual(result.unknown, [])
                self.assertEqual(result.errors, [])
                self.assertEqual(len(result.pages), 1)
                got = page_planes(result.pages[0], ref_device == "ppmraw")
                self.assertEqual(shifted_difference(ref, got, dx, dy), (0, None))


if __name__ == "__main__":
    unittest.main()
