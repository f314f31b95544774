#!/usr/bin/env python3
"""A small printer-language interpreter for tests: PCL 5 with raster graphics, soft fonts, rules and
HP-GL/2 lines, the BJC frame language and the QNIX raster language, each rendered into page images.

It is written from the printer languages alone and shares no code with the program's drivers, so a
test can print through a driver, decode the stream here and compare the pages with the program's
own rendering.

Python use (standard library only):

    import pcl_decode
    result = pcl_decode.decode(data, dpi=300, page="letter")      # PCL
    result = pcl_decode.decode(data, dpi=360, page="a4", language="bjc")
    result = pcl_decode.decode(data, dpi=300, page="a4", language="qnix")
    for page in result.pages:
        page.width, page.height        # in dots at dpi
        page.pixel(x, y)               # (r, g, b) with 0 or 255 per channel
        page.ink(x, y)                 # ink bits: INK_C | INK_M | INK_Y | INK_K
        page.pbm(), page.ppm()         # raw PBM (P4) or PPM (P6) bytes
        page.planes[INK_K][y]          # row y of one ink as an integer, bit width-1-x is x
        page.copies, page.orientation, page.colour
    result.unknown                     # sequences skipped as not understood (assert it empty)
    result.errors                      # truncated data, bad sizes, ...

`page` is a paper name (see PAPERS) or (width, height) in dots at `dpi`; a PCL page-size command in
the stream overrides it. Landscape pages come out as they leave the printer: portrait images with
the content turned. PCL's logical page starts the standard distance in from the paper edge (a quarter
inch on inch-sized paper in portrait); `logical_offset=(x, y)` in dots replaces that distance and
moves the top edge down by y.

PCL understood: reset, page size, orientation, copies, margins and registration offsets; cursor
moves in PCL units, decipoints, columns and rows, absolute and relative; raster graphics with
resolution, start at the left edge or the cursor, presentation, source width and height, methods
0, 1, 2, 3 and 9 (an empty row repeats the row above in methods 3 and 9), Y offsets, and one, CMY,
KCMY or RGB planes sent with "V" before the last plane's "W", painted black or, in the white pattern,
white; soft fonts (bitmap headers, class 1 and class 2 characters, continuations, primary and
secondary selection by id) printed at the cursor by character bytes in the current pattern; rules in dots or decipoints filled black, white, shaded, hatched or with a
user pattern, and source and pattern transparency; the picture frame and HP-GL/2 IN, IP, IR, SC,
IW, SP, PU, PD, PA, PR drawn as lines one dot wide (PW, TR and other settings are accepted and
ignored); PJL lines after the universal exit.
Shaded and cross-hatched fills differ between printers: they are drawn with an 8 x 8 ordered
dither (shades, by percentage) and lines (hatches) unless `shade_tile(kind, id)` returns the tile
(width, height, row integers) to use, kind 2 for a shade and 3 for a hatch.
BJC and QNIX raster starts at `origin=(x, y)` dots, by default (0, 0) for BJC and the 12.5 mm margin
for QNIX.

Command line:

    pcl_decode.py [--lang pcl|bjc|qnix] [--dpi N] [--page NAME|WxH] [--offset X,Y] IN OUTPREFIX

writes OUTPREFIX-1.pbm, -2.pbm, ... (PPM for pages that carry colour) and prints the unknown
sequences and errors on stderr; exit status 1 when there are any.
"""

import math
import re
import sys

INK_C, INK_M, INK_Y, INK_K = 1, 2, 4, 8
_PLANE_INKS = (INK_C, INK_M, INK_Y, INK_K)

# Paper sizes in 1/300 inch: (width, height, portrait logical offset, landscape logical offset).
PAPERS = {
    "executive": (2175, 3150, 75, 60),
    "letter": (2550, 3300, 75, 60),
    "legal": (2550, 4200, 75, 60),
    "ledger": (3300, 5100, 75, 60),
    "a5": (1748, 2480, 71, 59),
    "a4": (2480, 3508, 71, 59),
    "a3": (3508, 4961, 71, 59),
    "b5": (2079, 2953, 71, 59),      # ISO B5, 176 x 250 mm
    "jisb5": (2150, 3035, 71, 59),   # JIS B5, 182 x 257 mm
    "jisb4": (3035, 4299, 71, 59),
    "com10": (1237, 2850, 75, 60),
    "monarch": (1162, 2250, 75, 60),
    "dl": (1299, 2598, 71, 59),
    "c5": (1913, 2704, 71, 59),
}
# PCL page-size codes.
_PAGE_CODES = {1: "executive", 2: "letter", 3: "legal", 6: "ledger", 25: "a5", 26: "a4", 27: "a3",
               45: "jisb5", 46: "jisb4", 80: "monarch", 81: "com10", 90: "dl", 91: "c5", 100: "b5"}

_UNITS = 7200  # the interpreter's position unit: 1/7200 inch


class Page:
    """One printed page: four ink planes, each a list of row integers (bit width-1-x is pixel x)."""

    def __init__(self, width, height, dpi):
        self.width, self.height, self.dpi = width, height, dpi
        self.planes = {ink: [0] * height for ink in _PLANE_INKS}
        self.colour = False
        self.copies = 1
        self.orientation = 0
        self.paper = None
        self.marked = False

    def _span_mask(self, x0, x1):
        if x0 < 0:
            x0 = 0
        if x1 > self.width:
            x1 = self.width
        if x1 <= x0:
            return 0
        return ((1 << (x1 - x0)) - 1) << (self.width - x1)

    def or_mask(self, y, mask, inks, opaque_mask=0):
        """Paints `inks` where `mask` is set; clears every plane where `opaque_mask` is set first."""
        if y < 0 or y >= self.height:
            return
        self.marked = True
        if opaque_mask:
            keep = ~opaque_mask
            for ink in _PLANE_INKS:
                self.planes[ink][y] &= keep
        if mask:
            for ink in _PLANE_INKS:
                if inks & ink:
                    self.planes[ink][y] |= mask
            if inks & (INK_C | INK_M | INK_Y):
                self.colour = True

    def fill(self, x0, y0, x1, y1, inks):
        """Paints the rectangle [x0, x1) x [y0, y1) with `inks` (0 paints white)."""
        mask = self._span_mask(x0, x1)
        if not mask:
            return
        for y in range(max(y0, 0), min(y1, self.height)):
            if inks:
                self.or_mask(y, mask, inks)
            else:
                self.or_mask(y, 0, 0, mask)

    def ink(self, x, y):
        bit = self.width - 1 - x
        return sum(ink for ink in _PLANE_INKS if (self.planes[ink][y] >> bit) & 1)

    def pixel(self, x, y):
        ink = self.ink(x, y)
        k = ink & INK_K
        return (0 if (ink & INK_C or k) else 255, 0 if (ink & INK_M or k) else 255,
                0 if (ink & INK_Y or k) else 255)

    def _row_bytes(self, value):
        pad = (-self.width) % 8
        return (value << pad).to_bytes((self.width + pad) // 8, "big")

    def pbm(self):
        """P4 image: a pixel is black wherever any ink is."""
        out = [b"P4\n%d %d\n" % (self.width, self.height)]
        p = self.planes
        for y in range(self.height):
            out.append(self._row_bytes(p[INK_C][y] | p[INK_M][y] | p[INK_Y][y] | p[INK_K][y]))
        return b"".join(out)

    def ppm(self):
        """P6 image: cyan takes away red, magenta green, yellow blue, black all three."""
        out = [b"P6\n%d %d\n255\n" % (self.width, self.height)]
        p = self.planes
        table = _expand_table()
        for y in range(self.height):
            k = p[INK_K][y]
            row = bytearray(3 * self.width)
            for channel, ink in enumerate((INK_C, INK_M, INK_Y)):
                bits = self._row_bytes(~(p[ink][y] | k) & ((1 << self.width) - 1))
                row[channel::3] = b"".join(table[b] for b in bits)[: self.width]
            out.append(bytes(row))
        return b"".join(out)


_EXPAND = None


def _expand_table():
    global _EXPAND
    if _EXPAND is None:
        _EXPAND = [bytes(255 if (b >> (7 - i)) & 1 else 0 for i in range(8)) for b in range(256)]
    return _EXPAND


class Result:
    def __init__(self):
        self.pages = []
        self.unknown = []
        self.errors = []


# ---------------------------------------------------------------------------------------------
# Raster decompression


def unpack_bits(data):
    """PackBits: n in 0..127 copies n + 1 bytes, n in -127..-1 repeats the next byte 1 - n times,
    -128 does nothing."""
    out = bytearray()
    i = 0
    n = len(data)
    while i < n:
        c = data[i]
        i += 1
        if c < 128:
            out += data[i:i + c + 1]
            i += c + 1
        elif c > 128:
            if i < n:
                out += bytes([data[i]]) * (257 - c)
            i += 1
    return bytes(out)


def unpack_runs(data):
    """Run-length pairs: a count byte (repeats - 1) then the byte."""
    out = bytearray()
    for i in range(0, len(data) - 1, 2):
        out += bytes([data[i + 1]]) * (data[i] + 1)
    return bytes(out)


class _DeltaReader:
    """Reads delta-row commands and applies their replacements to a copy of the seed row."""

    def __init__(self, seed, data):
        self.row = bytearray(seed)
        self.data = data
        self.pos = 0
        self.i = 0

    def left(self):
        return self.i < len(self.data)

    def byte(self):
        self.i += 1
        return self.data[self.i - 1]

    def take(self, count):
        self.i += count
        return self.data[self.i - count:self.i]

    def more(self, value, full):
        """A field at its maximum is continued by bytes added until one below 255."""
        if value == full:
            while self.left():
                extra = self.byte()
                value += extra
                if extra != 255:
                    break
        return value

    def put(self, offset, repl):
        """Replaces bytes `offset` after the end of the last replacement."""
        self.pos += offset
        end = self.pos + len(repl)
        if end > len(self.row):
            self.row += bytes(end - len(self.row))
        self.row[self.pos:end] = repl
        self.pos = end


def apply_delta_row(seed, data):
    """Delta row: each command byte holds the count - 1 of replacement bytes in its top three
    bits and an offset in the low five (31 is continued by further bytes); the offset counts
    from the byte after the last replaced one."""
    r = _DeltaReader(seed, data)
    while r.left():
        cmd = r.byte()
        r.put(r.more(cmd & 31, 31), r.take((cmd >> 5) + 1))
    return bytes(r.row)


def apply_replacement_delta(seed, data):
    """Replacement delta row (method 9): a command byte 0OOOOCCC replaces count + 1 literal
    bytes after an offset, 1OOCCCCC repeats one byte count + 2 times after an offset; a field at
    its maximum is continued by further bytes."""
    r = _DeltaReader(seed, data)
    while r.left():
        cmd = r.byte()
        if cmd & 0x80:
            offset = r.more((cmd >> 5) & 3, 3)
            count = r.more(cmd & 31, 31) + 2
            r.put(offset, r.take(1) * count)
        else:
            offset = r.more((cmd >> 3) & 15, 15)
            r.put(offset, r.take(r.more(cmd & 7, 7) + 1))
    return bytes(r.row)


# ---------------------------------------------------------------------------------------------
# PCL


class _Font:
    def __init__(self, header):
        self.header = header
        self.glyphs = {}
        h = header
        self.font_type = h[3] if len(h) > 3 else 0
        self.baseline = _u16(h, 6)
        self.orientation = h[12] if len(h) > 12 else 0
        self.spacing = h[13] if len(h) > 13 else 0
        self.pitch = _u16(h, 16)  # quarter dots
        self.resolution = 300
        if len(h) > 2 and h[2] == 20 and len(h) >= 68:
            self.resolution = _u16(h, 64) or 300


class _Glyph:
    def __init__(self, left, top, width, height, delta, rows):
        self.left, self.top, self.width, self.height, self.delta = left, top, width, height, delta
        self.rows = rows  # row integers, bit width-1-x is pixel x


def _u16(b, i):
    return (b[i] << 8) | b[i + 1] if len(b) >= i + 2 else 0


def _s16(b, i):
    v = _u16(b, i)
    return v - 65536 if v >= 32768 else v


class _Pcl:
    def __init__(self, data, dpi, page, logical_offset, shade_tile):
        self.shade_tile = shade_tile or _shade_tile
        self.data = data
        self.dpi = dpi
        self.result = Result()
        self.default_paper = page
        self.forced_offset = logical_offset
        self.fonts = {}
        self.patterns = {}
        self.reset()

    # -- state ----------------------------------------------------------------------------------
    def reset(self):
        self.paper = self.default_paper
        self.orientation = 0
        self.copies = 1
        self.reg_x = self.reg_y = 0  # registration offsets, units
        self.pcl_unit = _UNITS // 300
        self.raster_res = 75
        self.raster_mode = False
        self.raster_left = 0
        self.raster_presentation = 0
        self.raster_width = None
        self.raster_height = None
        self.raster_rows = 0
        self.compression = 0
        self.planes = 1
        self.plane_rows = []
        self.seeds = []
        self.source_transparent = True
        self.pattern_transparent = True
        self.pattern = 0  # 0 black, 1 white, 2 shade, 3 hatch, 4 user
        self.pattern_id = 0
        self.rule_w = self.rule_h = 0
        self.font_id = 0
        self.char_code = 0
        self.primary = None
        self.secondary = None
        self.shift_out = False
        self.hmi = _UNITS // 10
        self.vmi = _UNITS // 6
        self.top_margin = _UNITS // 2
        self.left_margin = 0
        self.x = 0
        self.frame_w = self.frame_h = None
        self.frame_x = self.frame_y = None
        self.plot_w = self.plot_h = None
        self.last_char_glyph = None
        self.hpgl = _HpglState()
        self.page = None
        self.y = self.top_margin + self.vmi * 3 // 4
        for fid in [f for f, font in self.fonts.items() if not getattr(font, "permanent", False)]:
            del self.fonts[fid]
        self.patterns = {}

    def _paper_dims(self):
        if isinstance(self.paper, tuple):
            w, h = self.paper
            return w, h, (75 if self.orientation % 2 == 0 else 60) * self.dpi // 300, 0
        pw, ph, op, ol = PAPERS[self.paper]
        off = op if self.orientation % 2 == 0 else ol
        return pw * self.dpi // 300, ph * self.dpi // 300, off * self.dpi // 300, 0

    def _logical_size(self):
        """Logical page width and length in dots."""
        w, h, off, _ = self._paper_dims()
        if self.forced_offset is not None:
            off = self.forced_offset[0]
        if self.orientation % 2 == 0:
            return w - 2 * off, h
        return h - 2 * off, w

    def _page(self):
        if self.page is None:
            w, h, _, _ = self._paper_dims()
            self.page = Page(w, h, self.dpi)
            self.page.paper = self.paper
        return self.page

    def end_page(self, force):
        page = self.page
        if page is None and force:
            page = self._page()
        if page is not None and (force or page.marked):
            page.copies = self.copies
            page.orientation = self.orientation
            self.result.pages.append(page)
        self.page = None
        self.y = self.top_margin + self.vmi * 3 // 4
        self.x = self.left_margin
        for i in range(len(self.seeds)):
            self.seeds[i] = b""

    def dots(self, units):
        return (units * self.dpi + _UNITS // 2) // _UNITS if isinstance(units, int) else \
            math.floor(units * self.dpi / _UNITS + 0.5)

    # -- coordinate transform: logical dots -> physical dots --------------------------------------
    def _to_phys(self, x, y, orientation):
        """A logical point (dots, logical page origin) to a physical point of the paper."""
        page = self._page()
        _, _, off, _ = self._paper_dims()
        if self.forced_offset is not None:
            off, yoff = self.forced_offset
        else:
            yoff = 0
        x += off + self.dots(self.reg_x)
        y += yoff + self.dots(self.reg_y)
        if orientation == 0:
            return x, y
        if orientation == 1:
            return y, page.height - x
        if orientation == 2:
            return page.width - x, page.height - y
        return page.width - y, x

    # -- the escape grammar ---------------------------------------------------------------------
    def run(self):
        data = self.data
        n = len(data)
        i = 0
        while i < n:
            c = data[i]
            if c == 0x1B:
                i = self.escape(i)
            elif c == 0x0C:
                self.end_raster()
                self.end_page(True)
                i += 1
            elif c == 0x0D:
                self.x = self.left_margin
                i += 1
            elif c == 0x0A:
                self.y += self.vmi
                i += 1
            elif c == 0x08:
                if self.last_char_glyph is not None:
                    self.x -= self.last_char_glyph
                i += 1
            elif c == 0x09:
                tab = self.hmi * 8
                self.x = ((self.x - self.left_margin) // tab + 1) * tab + self.left_margin
                i += 1
            elif c == 0x0E:
                self.shift_out = True
                i += 1
            elif c == 0x0F:
                self.shift_out = False
                i += 1
            else:
                self.print_char(c)
                i += 1
        self.end_raster()
        self.end_page(False)
        return self.result

    def escape(self, i):
        data = self.data
        n = len(data)
        start = i
        i += 1
        if i >= n:
            self.result.errors.append("ESC at the end of the stream")
            return n
        c = data[i]
        i += 1
        if 0x30 <= c <= 0x7E:
            if c == ord("E"):
                self.end_raster()
                self.end_page(False)
                self.reset()
            elif c == ord("9"):
                self.left_margin = 0
            elif c in (ord("="), ord("Y"), ord("Z")):
                pass
            else:
                self.result.unknown.append(bytes(data[start:i]))
            return i
        if not 0x21 <= c <= 0x2F:
            self.result.unknown.append(bytes(data[start:i]))
            return i
        group = ""
        if i < n and 0x60 <= data[i] <= 0x7E:
            group = chr(data[i])
            i += 1
        while True:
            m = re.compile(rb"([+-]?)([0-9]*)(?:\.([0-9]*))?").match(data, i)
            sign, digits, frac = m.group(1), m.group(2), m.group(3)
            i = m.end()
            if i >= n:
                self.result.errors.append("unterminated sequence %r" % bytes(data[start:i]))
                return n
            term = data[i]
            i += 1
            value = float(digits + b"." + frac) if frac else (int(digits) if digits else 0)
            if sign == b"-":
                value = -value
            if 0x60 <= term <= 0x7E:
                final = False
            elif 0x40 <= term <= 0x5E:
                final = True
            else:
                self.result.unknown.append(bytes(data[start:i]))
                return i
            letter = chr(term).upper()
            payload = None
            if self._carries_data(chr(c), group, letter):
                count = int(value)
                if count < 0 or i + count > n:
                    self.result.errors.append("data of %r runs past the end" % bytes(data[start:i]))
                    return n
                payload = bytes(data[i:i + count])
                i += count
            seq = bytes(data[start:i]) if payload is None else bytes(data[start:i - len(payload)])
            if not self.command(chr(c), group, letter, value, bool(sign), payload):
                self.result.unknown.append(seq if final else seq + b"...")
            if final:
                if chr(c) == "%" and letter == "B":
                    return self.hpgl_run(i)
                if chr(c) == "%" and letter == "X" and value == -12345:
                    return self.skip_pjl(i)
                return i

    @staticmethod
    def _carries_data(c, group, letter):
        return (c, group, letter) in {("*", "b", "W"), ("*", "b", "V"), ("(", "s", "W"),
                                      (")", "s", "W"), ("*", "c", "W"), ("&", "p", "X"),
                                      ("*", "v", "W"), ("*", "m", "W"), ("&", "n", "W"),
                                      ("*", "l", "W"), ("*", "o", "W"), ("(", "f", "W")}

    def skip_pjl(self, i):
        data = self.data
        while data.startswith(b"@PJL", i) or data[i:i + 1] in (b"\r", b"\n"):
            j = data.find(b"\n", i)
            i = len(data) if j < 0 else j + 1
        return i

    # -- commands -------------------------------------------------------------------------------
    def command(self, c, g, letter, v, signed, payload):
        key = c + g + letter
        u = self.pcl_unit
        if key == "&lO":
            self.end_raster()
            if self.page is not None and self.page.marked:
                self.end_page(False)
            self.orientation = int(v) & 3
            self.page = None
            self.y = self.top_margin + self.vmi * 3 // 4
        elif key == "&lA":
            if int(v) not in _PAGE_CODES:
                return False
            if self.page is not None and self.page.marked:
                self.end_page(False)
            self.paper = _PAGE_CODES[int(v)]
            self.page = None
        elif key == "&lX":
            self.copies = int(v)
        elif key == "&lU":
            self.reg_x = int(v * 10)
        elif key == "&lZ":
            self.reg_y = int(v * 10)
        elif key == "&lE":
            self.top_margin = int(v) * self.vmi
        elif key == "&lD":
            if v:
                self.vmi = int(_UNITS / v)
        elif key == "&lC":
            self.vmi = int(v * _UNITS / 48)
        elif key in ("&lL", "&lH", "&lS", "&lF", "&lP", "&lG", "&lT", "&lM", "&aG", "&kW",
                     "*oQ", "*oD", "&kG", "&sC", "*oM", "(U", ")U", "(sP", "(sH", "(sV", "(sS",
                     "(sB", "(sT", "&dD", "&d@"):
            pass
        elif key == "*rF":
            self.raster_presentation = int(v)
        elif key == "&uD":
            if v > 0 and _UNITS % int(v) == 0:
                self.pcl_unit = _UNITS // int(v)
            else:
                return False
        elif key == "*tR":
            if v <= 0:
                return False
            self.raster_res = int(v)
        elif key == "*pX":
            self.x = self.x + int(v * u) if signed else int(v * u)
        elif key == "*pY":
            self.y = self.y + int(v * u) if signed else int(v * u)
        elif key == "&aH":
            self.x = self.x + int(v * 10) if signed else int(v * 10)
        elif key == "&aV":
            self.y = self.y + int(v * 10) if signed else int(v * 10)
        elif key == "&aC":
            self.x = self.x + int(v * self.hmi) if signed else int(v * self.hmi)
        elif key == "&aR":
            # row 0 is the first line, 3/4 of a line below the top margin
            self.y = self.y + int(v * self.vmi) if signed else \
                self.top_margin + self.vmi * 3 // 4 + int(v * self.vmi)
        elif key == "&aL":
            self.left_margin = int(v * self.hmi)
        elif key == "&aM":
            pass
        elif key == "&kH":
            self.hmi = int(v * _UNITS / 120)
        elif key == "&fS":
            if int(v) == 0:
                self.saved = (self.x, self.y)
            elif getattr(self, "saved", None):
                self.x, self.y = self.saved
        # raster graphics
        elif key == "*rA":
            self.start_raster(int(v))
        elif key in ("*rB", "*rC"):
            self.end_raster()
            if letter == "C":
                self.compression = 0
        elif key == "*rS":
            self.raster_width = int(v)
        elif key == "*rT":
            self.raster_height = int(v)
        elif key == "*rU":
            self.planes = int(v)
            if abs(self.planes) not in (1, 3, 4):
                return False
        elif key == "*bM":
            if int(v) not in (0, 1, 2, 3, 9):
                return False
            self.compression = int(v)
        elif key == "*bY":
            if not self.raster_mode:
                self.start_raster(0)
            self.y += int(v) * (_UNITS // self.raster_res)
            self.raster_rows += int(v)
            self.seeds = [b""] * len(self.seeds)
        elif key in ("*bV", "*bW"):
            self.raster_row(payload, letter == "W")
        # rules and patterns
        elif key == "*cA":
            self.rule_w = int(v * u)
        elif key == "*cB":
            self.rule_h = int(v * u)
        elif key == "*cH":
            self.rule_w = int(v * 10)
        elif key == "*cV":
            self.rule_h = int(v * 10)
        elif key == "*cP":
            self.rule(int(v))
        elif key == "*cG":
            self.pattern_id = int(v)
        elif key == "*cQ":
            pass
        elif key == "*cW":
            self.define_pattern(payload)
        elif key == "*vN":
            self.source_transparent = int(v) == 0
        elif key == "*vO":
            self.pattern_transparent = int(v) == 0
        elif key == "*vT":
            self.pattern = int(v)
        elif key == "*pR":
            pass
        # soft fonts
        elif key == "*cD":
            self.font_id = int(v)
        elif key == "*cE":
            self.char_code = int(v)
        elif key == "*cF":
            self.font_control(int(v))
        elif key == ")sW":
            if len(payload) < 64:
                self.result.errors.append("font header of %d bytes" % len(payload))
            else:
                self.fonts[self.font_id] = _Font(payload)
        elif key == "(sW":
            self.download_char(payload)
        elif key == "(X":
            self.primary = int(v)
        elif key == ")X":
            self.secondary = int(v)
        elif key == "&pX":
            for b in payload:
                self.print_char(b)
        # picture frame and HP-GL/2
        elif key == "*cX":
            self.frame_w = int(v * 10)
        elif key == "*cY":
            self.frame_h = int(v * 10)
        elif key == "*cT":
            self.frame_x, self.frame_y = self.x, self.y
        elif key == "*cK":
            self.plot_w = v
        elif key == "*cL":
            self.plot_h = v
        elif key in ("%A", "%B"):
            pass
        elif key == "%X" and v == -12345:
            self.end_raster()
            self.end_page(False)
            self.reset()
        else:
            return False
        return True

    # -- raster ---------------------------------------------------------------------------------
    def start_raster(self, mode):
        self.end_raster()
        self.raster_mode = True
        self.raster_left = self.x if mode in (1, 3) else 0
        self.raster_top = self.y
        self.raster_rows = 0
        self.plane_rows = []
        self.seeds = [b""] * abs(self.planes)
        self.raster_orientation = self.orientation if self.raster_presentation == 0 else 0
        self.raster_anchor = self._to_phys(self.dots(self.raster_left), self.dots(self.y),
                                           self.orientation)

    def end_raster(self):
        if self.raster_mode:
            self.raster_mode = False
            self.x = self.raster_left
            self.plane_rows = []

    def raster_row(self, payload, last):
        if not self.raster_mode:
            self.start_raster(0)
        nplanes = abs(self.planes)
        if len(self.seeds) != nplanes:
            self.seeds = [b""] * nplanes
        plane = len(self.plane_rows)
        if plane >= nplanes:
            self.result.errors.append("more planes than %d in a row" % nplanes)
            return
        self.plane_rows.append(self._decompress(plane, payload))
        if not last:
            return
        # planes the row leaves out are zero-length transfers
        while len(self.plane_rows) < nplanes:
            self.plane_rows.append(self._decompress(len(self.plane_rows), b""))
        self.draw_raster_row(self.plane_rows)
        self.plane_rows = []
        self.y += _UNITS // self.raster_res
        self.raster_rows += 1

    def _decompress(self, plane, payload):
        """One plane's row; it becomes the plane's seed row."""
        seed = self.seeds[plane]
        m = self.compression
        if m == 0:
            row = payload
        elif m == 1:
            row = unpack_runs(payload)
        elif m == 2:
            row = unpack_bits(payload)
        elif m == 3:
            row = apply_delta_row(seed, payload)
        else:
            row = apply_replacement_delta(seed, payload)
        if self.raster_width is not None:
            row = row[: (self.raster_width + 7) // 8]
        self.seeds[plane] = row
        return row

    def _plane_inks(self):
        if self.planes == -3:
            return (INK_C, INK_M, INK_Y)
        if self.planes == -4:
            return (INK_K, INK_C, INK_M, INK_Y)
        if self.planes == 3:
            return (-INK_C, -INK_M, -INK_Y)  # RGB: a clear bit puts the ink down
        return (INK_K,)

    def draw_raster_row(self, rows):
        if self.raster_height is not None and self.raster_rows >= self.raster_height:
            return
        # a short row is white to the source width (opaque raster paints that white)
        width = max(len(r) for r in rows) * 8
        if self.raster_width is not None:
            width = self.raster_width
        if width <= 0 and self.source_transparent:
            return
        per_ink = []
        any_bits = 0
        for row, ink in zip(rows, self._plane_inks()):
            bits = int.from_bytes(row.ljust(width // 8 + 1, b"\0")[: (width + 7) // 8], "big")
            bits >>= (-width) % 8
            if ink < 0:
                bits = ~bits & ((1 << width) - 1)
                ink = -ink
            per_ink.append((bits, ink))
            any_bits |= bits
        # The current pattern paints the source's set dots: black, or white with the white
        # pattern. Shaded, hatched and user patterns are drawn on rules and characters only.
        if self.pattern not in (0, 1):
            self.result.errors.append("raster row in pattern %d" % self.pattern)
            return
        if self.pattern == 1:
            if len(per_ink) > 1:
                self.result.errors.append("colour raster row in the white pattern")
                return
            per_ink = [(bits, 0) for bits, _ in per_ink]
        scale = self.dpi / self.raster_res
        j = self.dots(self.y - self.raster_top)
        page = self._page()
        if self.raster_orientation == 0 and scale == 1:
            px, py = self.raster_anchor[0], self.raster_anchor[1] + j
            if py < 0 or py >= page.height or width == 0:
                return
            shift = page.width - px - width
            full = (1 << page.width) - 1

            def place(bits):
                return (bits << shift if shift >= 0 else bits >> -shift) & full

            opaque = 0 if self.source_transparent else place((1 << width) - 1)
            for bits, ink in per_ink:
                if ink:
                    page.or_mask(py, place(bits), ink, opaque)
                else:
                    page.or_mask(py, 0, 0, opaque | place(bits))
                opaque = 0
            page.marked = True
            return
        # general path: runs of each ink as rectangles in the raster's direction
        j1 = self.dots(self.y + _UNITS // self.raster_res - self.raster_top)
        if not self.source_transparent:
            self._raster_runs((1 << width) - 1, width, j, j1, 0)
        for bits, ink in per_ink:
            self._raster_runs(bits, width, j, j1, ink)

    def _raster_runs(self, bits, width, j0, j1, ink):
        """Fills the runs of set bits with `ink` (0 paints white)."""
        if not bits:
            return
        s = format(bits, "0%db" % width)
        col = _UNITS // self.raster_res
        ax, ay = self.raster_anchor
        o = self.raster_orientation
        page = self._page()
        for m in re.finditer("1+", s):
            i0 = self.dots(m.start() * col)
            i1 = self.dots(m.end() * col)
            corners = [_turn(ax, ay, i, j, o) for i, j in ((i0, j0), (i1, j1))]
            x0, x1 = sorted((corners[0][0], corners[1][0]))
            y0, y1 = sorted((corners[0][1], corners[1][1]))
            page.fill(x0, y0, x1, y1, ink)

    def _fill_ink(self, xa, ya, xb, yb, ink, orientation):
        ax, ay = self._to_phys(xa, ya, orientation)
        bx, by = self._to_phys(xb, yb, orientation)
        self._page().fill(min(ax, bx), min(ay, by), max(ax, bx), max(ay, by), ink)

    # -- rules and patterns ---------------------------------------------------------------------
    def rule(self, fill):
        x0, y0 = self.dots(self.x), self.dots(self.y)
        x1, y1 = self.dots(self.x + self.rule_w), self.dots(self.y + self.rule_h)
        if fill == 0:
            self._fill_ink(x0, y0, x1, y1, INK_K, self.orientation)
        elif fill == 1:
            self._fill_ink(x0, y0, x1, y1, 0, self.orientation)
        elif fill in (2, 3):
            self._fill_pattern(x0, y0, x1, y1, self.shade_tile(fill, self.pattern_id))
        elif fill == 5:
            self._fill_current(x0, y0, x1, y1)
        elif fill == 4:
            self._fill_pattern(x0, y0, x1, y1, self.patterns.get(self.pattern_id))
        else:
            self.result.unknown.append(b"rule fill %d" % fill)

    def _fill_current(self, x0, y0, x1, y1):
        if self.pattern == 0:
            self._fill_ink(x0, y0, x1, y1, INK_K, self.orientation)
        elif self.pattern == 1:
            self._fill_ink(x0, y0, x1, y1, 0, self.orientation)
        elif self.pattern in (2, 3):
            self._fill_pattern(x0, y0, x1, y1, self.shade_tile(self.pattern, self.pattern_id))
        else:
            self._fill_pattern(x0, y0, x1, y1, self.patterns.get(self.pattern_id))

    def _fill_pattern(self, x0, y0, x1, y1, tile):
        if tile is None:
            self.result.errors.append("fill with an undefined pattern %d" % self.pattern_id)
            return
        tw, th, trows = tile
        for y in range(y0, y1):
            bits = trows[y % th]
            for x in range(x0, x1):
                on = (bits >> (tw - 1 - x % tw)) & 1
                if on:
                    self._fill_ink(x, y, x + 1, y + 1, INK_K, self.orientation)
                elif not self.pattern_transparent:
                    self._fill_ink(x, y, x + 1, y + 1, 0, self.orientation)

    def define_pattern(self, payload):
        if len(payload) < 8:
            self.result.errors.append("pattern of %d bytes" % len(payload))
            return
        h, w = _u16(payload, 4), _u16(payload, 6)
        stride = (w + 7) // 8
        if w == 0 or h == 0 or len(payload) < 8 + stride * h:
            self.result.errors.append("pattern %d x %d with %d bytes" % (w, h, len(payload)))
            return
        rows = [int.from_bytes(payload[8 + r * stride: 8 + (r + 1) * stride], "big") >>
                (stride * 8 - w) for r in range(h)]
        self.patterns[self.pattern_id] = (w, h, rows)

    # -- soft fonts -----------------------------------------------------------------------------
    def font_control(self, op):
        if op == 0:
            self.fonts.clear()
        elif op == 1:
            self.fonts = {k: f for k, f in self.fonts.items() if getattr(f, "permanent", False)}
        elif op == 2:
            self.fonts.pop(self.font_id, None)
        elif op == 3:
            font = self.fonts.get(self.font_id)
            if font:
                font.glyphs.pop(self.char_code, None)
        elif op in (4, 5):
            font = self.fonts.get(self.font_id)
            if font:
                font.permanent = op == 5
        elif op == 6:
            pass

    def download_char(self, payload):
        font = self.fonts.get(self.font_id)
        if font is None:
            self.result.errors.append("character %d for missing font %d" % (self.char_code,
                                                                          self.font_id))
            return
        if len(payload) >= 2 and payload[0] == 4 and payload[1] == 1:
            pending = getattr(self, "pending_char", None)
            if pending is None:
                self.result.errors.append("continuation without a character")
                return
            pending[1].extend(payload[2:])
            self._finish_char(font, *pending)
            return
        if len(payload) < 16 or payload[0] != 4:
            self.result.errors.append("character %d descriptor of %d bytes" % (self.char_code,
                                                                            len(payload)))
            return
        self.pending_char = (payload[:16], bytearray(payload[16:]), self.char_code)
        self._finish_char(font, *self.pending_char)

    def _finish_char(self, font, head, body, code):
        cls = head[3]
        left, top = _s16(head, 6), _s16(head, 8)
        width, height = _u16(head, 10), _u16(head, 12)
        delta = _s16(head, 14)
        rows = []
        if cls == 1:
            stride = (width + 7) // 8
            if len(body) < stride * height:
                return  # more data follows in a continuation
            for r in range(height):
                rows.append(int.from_bytes(body[r * stride:(r + 1) * stride], "big") >>
                            (stride * 8 - width))
        elif cls == 2:
            i = 0
            while len(rows) < height:
                if i >= len(body):
                    return  # more data follows in a continuation
                repeat = body[i]
                i += 1
                x = 0
                black = False
                bits = 0
                while x < width:
                    if i >= len(body):
                        return
                    run = body[i]
                    i += 1
                    if black:
                        bits |= ((1 << run) - 1) << max(width - x - run, 0)
                    x += run
                    black = not black
                if x > width:
                    self.result.errors.append("character %d row runs to %d of %d" % (code, x,
                                                                                      width))
                bits &= (1 << width) - 1
                rows.extend([bits] * (repeat + 1))
            rows = rows[:height]
        else:
            self.result.errors.append("character %d of class %d" % (code, cls))
            self.pending_char = None
            return
        font.glyphs[code] = _Glyph(left, top, width, height, delta, rows)
        self.pending_char = None

    def print_char(self, code):
        fid = self.secondary if self.shift_out else self.primary
        font = self.fonts.get(fid) if fid is not None else None
        if font is None:
            self.result.unknown.append(b"text %r without a downloaded font" % bytes([code]))
            return
        glyph = font.glyphs.get(code)
        unit = _UNITS // font.resolution
        if glyph is None:
            if code == 32:
                self.x += font.pitch * unit // 4
            else:
                self.result.errors.append("font %d has no character %d" % (fid, code))
            return
        gx = self.dots(self.x) + (glyph.left * self.dpi) // font.resolution
        gy = self.dots(self.y) - (glyph.top * self.dpi) // font.resolution
        px = max(1, self.dpi // font.resolution)
        for r, bits in enumerate(glyph.rows):
            if not bits:
                continue
            s = format(bits, "0%db" % glyph.width)
            for m in re.finditer("1+", s):
                self._fill_current(gx + m.start() * px, gy + r * px, gx + m.end() * px,
                                   gy + (r + 1) * px)
        advance = glyph.delta * unit // 4
        self.x += advance
        self.last_char_glyph = advance

    # -- HP-GL/2 --------------------------------------------------------------------------------
    def hpgl_run(self, i):
        data = self.data
        n = len(data)
        st = self.hpgl
        num = re.compile(rb"[\s,]*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+))")
        while i < n:
            c = data[i]
            if c == 0x1B:
                m = re.compile(rb"\x1b%([+-]?[0-9]*)A").match(data, i)
                if m:
                    if m.group(1) in (b"1", b"+1"):
                        self.x, self.y = self._hpgl_to_units(st.pen_x, st.pen_y)
                    return m.end()
                if data.startswith(b"\x1bE", i):
                    return i
                j = self.escape(i)
                i = j
                continue
            if c in b" \t\r\n;,":
                i += 1
                continue
            if not (chr(c).isalpha() and i + 1 < n and chr(data[i + 1]).isalpha()):
                self.result.unknown.append(b"HP-GL/2 byte %r" % bytes([c]))
                i += 1
                continue
            mnemonic = data[i:i + 2].upper().decode()
            i += 2
            if mnemonic == "LB":
                j = data.find(bytes([st.terminator]), i)
                i = n if j < 0 else j + 1
                self.result.unknown.append(b"LB")
                continue
            if mnemonic in ("CO", "DT", "PE", "SM", "BP"):
                j = data.find(b";", i)
                if mnemonic == "DT" and i < n and data[i] != ord(";"):
                    st.terminator = data[i]
                i = n if j < 0 else j + 1
                if mnemonic in ("PE", "BP"):
                    self.result.unknown.append(mnemonic.encode())
                continue
            params = []
            while True:
                m = num.match(data, i)
                if not m:
                    break
                params.append(float(m.group(1)))
                i = m.end()
            self.hpgl_command(mnemonic, params)
        return i

    def _frame(self):
        """Picture frame in units: (x, y, width, height)."""
        lw, lh = self._logical_size()
        fx = self.frame_x if self.frame_x is not None else 0
        fy = self.frame_y if self.frame_y is not None else self.top_margin
        fw = self.frame_w if self.frame_w is not None else lw * _UNITS // self.dpi
        fh = self.frame_h if self.frame_h is not None else \
            lh * _UNITS // self.dpi - 2 * (_UNITS // 2)
        return fx, fy, fw, fh

    def _plu_scale(self):
        """Units per plotter unit across and down."""
        _, _, fw, fh = self._frame()
        sx = sy = _UNITS / 1016
        if self.plot_w:
            sx = fw / (self.plot_w * 1016)
        if self.plot_h:
            sy = fh / (self.plot_h * 1016)
        return sx, sy

    def _hpgl_to_units(self, px, py):
        fx, fy, fw, fh = self._frame()
        sx, sy = self._plu_scale()
        return fx + px * sx, fy + fh - py * sy

    def _hpgl_to_dots(self, px, py):
        x, y = self._hpgl_to_units(px, py)
        return math.floor(x * self.dpi / _UNITS + 0.5), math.floor(y * self.dpi / _UNITS + 0.5)

    def hpgl_command(self, mn, p):
        st = self.hpgl
        fx, fy, fw, fh = self._frame()
        sx, sy = self._plu_scale()
        frame_plu = (fw / sx, fh / sy)
        if mn == "IN":
            self.hpgl = st = _HpglState()
            st.p1 = (0.0, 0.0)
            st.p2 = frame_plu
        elif mn == "IR":
            if st.p1 is None:
                st.p1, st.p2 = (0.0, 0.0), frame_plu
            v = (p + [0, 0, None, None])[:4]
            st.p1 = (frame_plu[0] * v[0] / 100, frame_plu[1] * v[1] / 100)
            if v[2] is not None:
                st.p2 = (frame_plu[0] * v[2] / 100, frame_plu[1] * v[3] / 100)
            else:
                st.p2 = (st.p1[0] + st.p2[0] - st.p1[0], st.p1[1] + st.p2[1] - st.p1[1])
        elif mn == "IP":
            if len(p) >= 2:
                st.p1 = (p[0], p[1])
            if len(p) >= 4:
                st.p2 = (p[2], p[3])
        elif mn == "SC":
            st.scale = tuple(p[:4]) if len(p) >= 4 else None
        elif mn == "IW":
            st.window = tuple(p[:4]) if len(p) >= 4 else None
        elif mn == "SP":
            st.pen = int(p[0]) if p else 0
        elif mn in ("PU", "PD", "PA", "PR"):
            if mn == "PU":
                st.down = False
            elif mn == "PD":
                st.down = True
            elif mn == "PA":
                st.relative = False
            else:
                st.relative = True
            for k in range(0, len(p) - 1, 2):
                self.hpgl_move(p[k], p[k + 1])
        elif mn in ("PW", "TR", "WU", "LT", "NP", "PC", "RO", "DF", "LA", "MC", "FT", "CR",
                    "SD", "SS", "AD", "SA", "SI", "SL"):
            if mn == "RO" and p and int(p[0]) != 0:
                self.result.unknown.append(b"RO %d" % int(p[0]))
            if mn == "DF":
                st.scale = st.window = None
        else:
            self.result.unknown.append(mn.encode())

    def _user_to_plu(self, u, v):
        st = self.hpgl
        if st.p1 is None:
            fx, fy, fw, fh = self._frame()
            sx, sy = self._plu_scale()
            st.p1, st.p2 = (0.0, 0.0), (fw / sx, fh / sy)
        if st.scale is None:
            return u, v
        x1, x2, y1, y2 = st.scale
        (p1x, p1y), (p2x, p2y) = st.p1, st.p2
        return (p1x + (u - x1) * (p2x - p1x) / (x2 - x1) if x2 != x1 else p1x,
                p1y + (v - y1) * (p2y - p1y) / (y2 - y1) if y2 != y1 else p1y)

    def hpgl_move(self, a, b):
        st = self.hpgl
        if st.relative:
            ux, uy = st.user_x + a, st.user_y + b
        else:
            ux, uy = a, b
        px, py = self._user_to_plu(ux, uy)
        if st.down:
            self.hpgl_line(st.pen_x, st.pen_y, px, py)
        st.user_x, st.user_y = ux, uy
        st.pen_x, st.pen_y = px, py

    def hpgl_line(self, ax, ay, bx, by):
        st = self.hpgl
        x0, y0 = self._hpgl_to_dots(ax, ay)
        x1, y1 = self._hpgl_to_dots(bx, by)
        # clip to the picture frame, its edges included, and the soft window (both in dots)
        fx, fy, fw, fh = self._frame()
        cx0, cy0 = self.dots(fx), self.dots(fy)
        cx1, cy1 = self.dots(fx + fw), self.dots(fy + fh)
        if st.window is not None:
            wa = self._hpgl_to_dots(*self._user_to_plu(st.window[0], st.window[1]))
            wb = self._hpgl_to_dots(*self._user_to_plu(st.window[2], st.window[3]))
            cx0, cx1 = max(cx0, min(wa[0], wb[0])), min(cx1, max(wa[0], wb[0]))
            cy0, cy1 = max(cy0, min(wa[1], wb[1])), min(cy1, max(wa[1], wb[1]))
        ink = 0 if st.pen == 0 else INK_K
        if not (cx0 <= x0 <= cx1 and cy0 <= y0 <= cy1 and cx0 <= x1 <= cx1 and cy0 <= y1 <= cy1):
            clipped = _clip_segment(x0, y0, x1, y1, cx0, cy0, cx1, cy1)
            if clipped is None:
                return
            x0, y0, x1, y1 = (math.floor(v + 0.5) for v in clipped)
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        stx = 1 if x0 < x1 else -1
        sty = 1 if y0 < y1 else -1
        err = dx + dy
        x, y = x0, y0
        while True:
            if cx0 <= x <= cx1 and cy0 <= y <= cy1:
                self._fill_ink(x, y, x + 1, y + 1, ink, self.orientation)
            if x == x1 and y == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x += stx
            if e2 <= dx:
                err += dx
                y += sty


def _clip_segment(x0, y0, x1, y1, left, top, right, bottom):
    """The part of a segment inside a rectangle (Liang-Barsky), or None."""
    t0, t1 = 0.0, 1.0
    dx, dy = x1 - x0, y1 - y0
    for p, q in ((-dx, x0 - left), (dx, right - x0), (-dy, y0 - top), (dy, bottom - y0)):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return None
    return x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy


def _turn(ax, ay, i, j, orientation):
    """The physical point i dots across and j dots down from (ax, ay) in a turned frame."""
    if orientation == 0:
        return ax + i, ay + j
    if orientation == 1:
        return ax + j, ay - i
    if orientation == 2:
        return ax - i, ay - j
    return ax - j, ay + i


class _HpglState:
    def __init__(self):
        self.p1 = self.p2 = None
        self.scale = None
        self.window = None
        self.pen = 1
        self.down = False
        self.relative = False
        self.pen_x = self.pen_y = 0.0
        self.user_x = self.user_y = 0.0
        self.terminator = 3


_SHADE_LEVELS = (2, 10, 20, 35, 55, 80, 99, 100)


def _shade_tile(kind, ident):
    """An 8 x 8 ordered-dither tile standing for a shade (kind 2, a percentage) or a hatch (3)."""
    bayer = (0, 32, 8, 40, 2, 34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4, 36, 14, 46, 6,
             38, 60, 28, 52, 20, 62, 30, 54, 22, 3, 35, 11, 43, 1, 33, 9, 41, 51, 19, 59, 27, 49,
             17, 57, 25, 15, 47, 7, 39, 13, 45, 5, 37, 63, 31, 55, 23, 61, 29, 53, 21)
    rows = []
    for r in range(8):
        bits = 0
        for c in range(8):
            if kind == 2:
                on = bayer[r * 8 + c] < ident * 64 // 100
            else:
                on = (ident in (1, 5) and r == 0) or (ident in (2, 5) and c == 0) or \
                    (ident in (3, 6) and (r + c) % 8 == 0) or (ident in (4, 6) and (r - c) % 8 == 0)
            bits = bits << 1 | int(on)
        rows.append(bits)
    return 8, 8, rows


# ---------------------------------------------------------------------------------------------
# BJC frames and QNIX


def _paper_page(page, dpi):
    if isinstance(page, tuple):
        return Page(page[0], page[1], dpi)
    pw, ph = PAPERS[page][:2]
    return Page(pw * dpi // 300, ph * dpi // 300, dpi)


def _end_page(result, cur, page, dpi, copies):
    """Adds the page a form feed ends (a blank one when nothing was drawn); returns None."""
    p = cur if cur is not None else _paper_page(page, dpi)
    p.copies = copies
    result.pages.append(p)
    return None


def _last_page(result, cur):
    """Adds a page the stream left without a form feed; returns the result."""
    if cur is not None:
        result.pages.append(cur)
    return result


def _put_row(page, x, y, row, ink):
    if not row or y < 0 or y >= page.height:
        return
    width = len(row) * 8
    bits = int.from_bytes(row, "big")
    shift = page.width - x - width
    bits = bits << shift if shift >= 0 else bits >> -shift
    page.or_mask(y, bits & ((1 << page.width) - 1), ink)


def decode_bjc(data, dpi=360, page="a4", origin=(0, 0)):
    """BJC frames: ESC "(" or ESC "[" , a letter, a 16-bit little-endian length and the data.
    "(A" carries one colour's raster row (a letter C, M, Y or K, then PackBits), a carriage
    return ends the colour, "(e" advances that many raster lines (16-bit big-endian) and "(d"
    gives the resolution (16-bit big-endian, vertical then horizontal). The raster resolution
    must equal `dpi`."""
    result = Result()
    cur = None
    y = origin[1]
    i = 0
    n = len(data)
    inks = {ord("C"): INK_C, ord("M"): INK_M, ord("Y"): INK_Y, ord("K"): INK_K}
    while i < n:
        c = data[i]
        if c == 0x1B and i + 1 < n and data[i + 1] in (ord("("), ord("[")):
            if i + 5 > n:
                result.errors.append("frame header cut short at %d" % i)
                break
            letter = chr(data[i + 2])
            length = data[i + 3] | data[i + 4] << 8
            body = data[i + 5:i + 5 + length]
            if len(body) < length:
                result.errors.append("frame %s%s cut short at %d" % (chr(data[i + 1]), letter, i))
                break
            i += 5 + length
            key = chr(data[i - 5 - length + 1]) + letter
            if key == "(A":
                if not body or body[0] not in inks:
                    result.errors.append("raster of colour %r" % body[:1])
                    continue
                if cur is None:
                    cur = _paper_page(page, dpi)
                _put_row(cur, origin[0], y, unpack_bits(body[1:]), inks[body[0]])
            elif key == "(e":
                if len(body) < 2:
                    result.errors.append("line advance of %d bytes" % len(body))
                else:
                    y += body[0] << 8 | body[1]
            elif key == "(d":
                res = [body[k] << 8 | body[k + 1] for k in range(0, len(body) - 1, 2)]
                if any(r != dpi for r in res):
                    result.errors.append("resolution %r is not %d" % (res, dpi))
            elif key in ("[K", "(a", "(b", "(c", "(g", "(l", "(q", "(t", "(i", "[J"):
                pass
            else:
                result.unknown.append(b"\x1b" + key.encode() + bytes([length & 255, length >> 8]))
        elif c == 0x1B and i + 1 < n and data[i + 1] == ord("@"):
            i += 2
        elif c == 0x0C:
            cur = _end_page(result, cur, page, dpi, 1)
            y = origin[1]
            i += 1
        else:
            if c != 0x0D:  # a carriage return ends one colour of a row
                result.unknown.append(bytes(data[i:i + 1]))
            i += 1
    return _last_page(result, cur)


def decode_qnix(data, dpi=300, page="a4", origin=None):
    """QNIX: ESC "S" (reset), ESC "}" n "R" (resolution), ESC "[" n "N" (copies), ESC "}" n "M",
    ESC "[" n "X" and ESC "[" n "Y" (cursor), ESC "}" n "I" followed by n bytes of PackBits (a clear
    bit is ink, a set bit paper) drawing one row at the cursor and moving down a row, and a form
    feed ending the page. The raster starts at `origin` dots, by default the 12.5 mm margin of the resolution."""
    result = Result()
    res = 300
    copies = 1
    cur = None
    x = y = 0
    i = 0
    n = len(data)
    grammar = re.compile(rb"\x1b([\[}]?)([0-9]*)([A-Za-z])")

    def org():
        if origin is not None:
            return origin
        margin = (res * 125 + 127) // 254
        return margin, margin

    while i < n:
        c = data[i]
        if c == 0x1B:
            m = grammar.match(data, i)
            if not m:
                result.unknown.append(bytes(data[i:i + 2]))
                i += 1
                continue
            i = m.end()
            prefix, num, letter = m.group(1), m.group(2), m.group(3)
            value = int(num) if num else 0
            key = prefix + letter
            if key == b"S":
                pass
            elif key == b"}R":
                res = value
                if res != dpi:
                    result.errors.append("resolution %d is not %d" % (res, dpi))
            elif key == b"[N":
                copies = value
            elif key == b"}M":
                pass
            elif key == b"[X":
                x = value
            elif key == b"[Y":
                y = value
            elif key == b"}I":
                body = data[i:i + value]
                if len(body) < value:
                    result.errors.append("row of %d bytes cut short" % value)
                    break
                i += value
                if cur is None:
                    cur = _paper_page(page, dpi)
                    cur.copies = copies
                ox, oy = org()
                row = bytes(255 - b for b in unpack_bits(body))
                _put_row(cur, ox + x, oy + y, row, INK_K)
                y += 1
            else:
                result.unknown.append(m.group(0))
        elif c == 0x0C:
            cur = _end_page(result, cur, page, dpi, copies)
            i += 1
        else:
            result.unknown.append(bytes(data[i:i + 1]))
            i += 1
    return _last_page(result, cur)


def decode(data, dpi=300, page="letter", language="pcl", logical_offset=None, origin=None,
           shade_tile=None):
    """Decodes a print stream into pages; see the module comment."""
    data = bytes(data)
    if language == "bjc":
        return decode_bjc(data, dpi, page, origin or (0, 0))
    if language == "qnix":
        return decode_qnix(data, dpi, page, origin)
    return _Pcl(data, dpi, page, logical_offset, shade_tile).run()


def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description="Decode a printer stream into PBM/PPM pages.")
    ap.add_argument("--lang", default="pcl", choices=("pcl", "bjc", "qnix"))
    ap.add_argument("--dpi", type=int, default=300)
    ap.add_argument("--page", default="letter")
    ap.add_argument("--offset", default=None, help="X,Y logical page offset (PCL) or origin")
    ap.add_argument("input")
    ap.add_argument("outprefix")
    a = ap.parse_args(argv)
    page = a.page
    if "x" in page and page not in PAPERS:
        w, h = page.split("x")
        page = (int(w), int(h))
    off = tuple(int(v) for v in a.offset.split(",")) if a.offset else None
    with open(a.input, "rb") as f:
        data = f.read()
    if a.lang == "pcl":
        result = decode(data, a.dpi, page, "pcl", logical_offset=off)
    else:
        result = decode(data, a.dpi, page, a.lang, origin=off)
    for k, p in enumerate(result.pages, 1):
        ext = "ppm" if p.colour else "pbm"
        with open("%s-%d.%s" % (a.outprefix, k, ext), "wb") as f:
            f.write(p.ppm() if p.colour else p.pbm())
    for u in result.unknown:
        print("unknown: %r" % u, file=sys.stderr)
    for e in result.errors:
        print("error: %s" % e, file=sys.stderr)
    return 1 if result.unknown or result.errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
