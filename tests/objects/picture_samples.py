#!/usr/bin/python3
"""Writes one asymmetric test pattern as picture files of every kind the picture readers take, made
by independent writers (PIL, netpbm, libtiff's tiffcp), and beside each file NAME the file
NAME.expect.ppm: how PIL (or, where PIL reads nothing, netpbm) decodes that file.
Usage: picture_samples.py OUTDIR; prints the names of the files written, one a line."""
import os
import subprocess
import sys

from PIL import Image

OUT = sys.argv[1]
W, H = 45, 40

# Sixteen colours, red green blue; index bits 1 blue, 2 green, 4 red, 8 intensity.
COLOURS = [(0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128), (128, 128, 0),
           (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0),
           (255, 0, 255), (255, 255, 0), (255, 255, 255)]


def index_at(x, y):
    if 3 <= x <= 6 and 2 <= y <= 37:
        return 0  # the stem of an F
    if 2 <= y <= 5 and 3 <= x <= 30:
        return 4  # its top arm
    if 17 <= y <= 20 and 3 <= x <= 22:
        return 9  # its middle arm
    if x == y + 5:
        return 12  # a diagonal
    if x > 30 and y > 25:
        return (x + 2 * y) % 16  # a colour field in one corner only
    return 15


def pattern_colour():
    im = Image.new("RGB", (W, H))
    im.putdata([COLOURS[index_at(x, y)] for y in range(H) for x in range(W)])
    return im


def pattern_mono():
    im = Image.new("1", (W, H))
    im.putdata([0 if index_at(x, y) in (0, 4, 9, 12) or (x > 30 and y > 25 and (x ^ y) & 1) else 255
                for y in range(H) for x in range(W)])
    return im


written = []


def path(name):
    return os.path.join(OUT, name)


def expect(name, image=None):
    if image is None:
        image = Image.open(path(name))
    image.convert("RGB").save(path(name) + ".expect.ppm", "PPM")
    written.append(name)


def netpbm(args, source, name):
    with open(path(source), "rb") as src, open(path(name), "wb") as dst:
        subprocess.run(args, stdin=src, stdout=dst, stderr=subprocess.DEVNULL, check=True)


def tiffcp(args, source, name):
    subprocess.run(["tiffcp"] + args + [path(source), path(name)], check=True, stderr=subprocess.DEVNULL)


colour = pattern_colour()
mono = pattern_mono()
colour.save(path("pattern.ppm"))
mono.save(path("pattern.pbm"))
grey = colour.convert("L")
palette = colour.quantize(colors=256)

# BMP
mono.save(path("mono_pil.bmp"))
expect("mono_pil.bmp")
palette.save(path("palette_pil.bmp"))
expect("palette_pil.bmp")
colour.save(path("rgb_pil.bmp"))
expect("rgb_pil.bmp")
for bpp in (1, 4, 8, 24):
    source = "pattern.pbm" if bpp == 1 else "pattern.ppm"
    netpbm(["ppmtobmp", "-windows", "-bpp=%d" % bpp], source, "netpbm_%d.bmp" % bpp)
    expect("netpbm_%d.bmp" % bpp)

# PCX
mono.save(path("mono_pil.pcx"))
expect("mono_pil.pcx")
palette.save(path("palette_pil.pcx"))
expect("palette_pil.pcx")
grey.save(path("grey_pil.pcx"))
expect("grey_pil.pcx")
colour.save(path("rgb_pil.pcx"))
expect("rgb_pil.pcx")
netpbm(["ppmtopcx"], "pattern.ppm", "planes4_netpbm.pcx")
expect("planes4_netpbm.pcx", colour)
netpbm(["ppmtopcx", "-8bit"], "pattern.ppm", "palette_netpbm.pcx")
expect("palette_netpbm.pcx")
netpbm(["ppmtopcx", "-24bit"], "pattern.ppm", "rgb_netpbm.pcx")
expect("rgb_netpbm.pcx")

# MacPaint behind a 128-byte MacBinary head (pbmtomacp centres the pattern on the 576 x 720 page);
# netpbm's macptopbm decodes it.
subprocess.run("pbmtomacp < '%s' > '%s'" % (path("pattern.pbm"), path("body.mac")), shell=True, check=True,
               stderr=subprocess.DEVNULL)
subprocess.run("macptopbm < '%s' > '%s'" % (path("body.mac"), path("body.pbm")), shell=True, check=True,
               stderr=subprocess.DEVNULL)
with open(path("body.mac"), "rb") as f:
    body = f.read()
os.remove(path("body.mac"))
with open(path("pattern.mac"), "wb") as f:
    f.write(bytes(128) + body)
expect("pattern.mac", Image.open(path("body.pbm")))

# HGE: a 128-byte head, then rows of width / 8 bytes with 1 bits black.
head = bytearray(128)
head[0:14] = b"HGE image file"
head[60:62] = W.to_bytes(2, "little")
head[62:64] = H.to_bytes(2, "little")
rows = bytearray()
for y in range(H):
    row = bytearray((W + 7) // 8)
    for x in range(W):
        if mono.getpixel((x, y)) == 0:
            row[x >> 3] |= 0x80 >> (x & 7)
    rows += row
with open(path("pattern.hge"), "wb") as f:
    f.write(bytes(head) + bytes(rows))
expect("pattern.hge", mono)

# TIFF: PIL writes each kind, tiffcp recodes with 20 strips of 2 rows, little and big endian.
for kind, image in (("mono", mono), ("grey", grey), ("palette", palette), ("rgb", colour)):
    image.save(path(kind + "_pil.tif"))
    expect(kind + "_pil.tif")
    for code in ("none", "lzw", "packbits"):
        for order, flag in (("ii", "-L"), ("mm", "-B")):
            name = "%s_%s_%s.tif" % (kind, code, order)
            tiffcp([flag, "-r", "2", "-c", code], kind + "_pil.tif", name)
            expect(name)
# White at 0 (photometric 0) from netpbm.
grey.save(path("pattern.pgm"))
for kind, source in (("mono", "pattern.pbm"), ("grey", "pattern.pgm")):
    netpbm(["pnmtotiff", "-miniswhite"], source, kind + "_white0.tif")
    expect(kind + "_white0.tif")
mono.save(path("mono_mh.tif"), compression="tiff_ccitt")
expect("mono_mh.tif")
tiffcp(["-B", "-r", "2"], "mono_mh.tif", "mono_mh_mm.tif")
expect("mono_mh_mm.tif")
# Runs of every length up to past 2560 reach the long make-up codes of both colours.
wide = Image.new("1", (2700, 4), 1)
for y in range(4):
    x = 0
    run = 1 + 37 * y
    black = False
    while x < 2700:
        for k in range(x, min(2700, x + run)):
            wide.putpixel((k, y), 0 if black else 1)
        x += run
        run = run * 3 + 1 if run < 2600 else 1
        black = not black
wide.save(path("wide_mh.tif"), compression="tiff_ccitt")
expect("wide_mh.tif")
wide.save(path("wide_packbits.tif"), compression="packbits")
expect("wide_packbits.tif")

print("\n".join(written))
