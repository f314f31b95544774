# Writes the GIF samples of the GIF decoder tests into a directory, each beside its first frame as
# PIL decodes it: "<name>.rgb" holds "width height\n" and the red, green, blue bytes of every pixel.
# Files come from netpbm's pamtogif (plain and interlaced) and from PIL (an animation, two colours,
# a 256-colour picture); one is cut short and one has its only colour table in the image descriptor.
import sys, os, subprocess
from PIL import Image, ImageFile
ImageFile.LOAD_TRUNCATED_IMAGES = True
out = sys.argv[1]
def pattern(w, h, colours):
    im = Image.new('RGB', (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            k = (x * 7 + y * y * 3 + (x * y) // 5) % colours
            px[x, y] = ((k * 53) % 256, (k * 101 + y) % 256 if colours > 16 else (k * 101) % 256, (255 - k * 29) % 256)
    return im
p = pattern(37, 23, 40).quantize(40).convert('RGB')
p.save(os.path.join(out, 'pattern.ppm'))
for name, args in (('pam', []), ('pam_interlace', ['-interlace'])):
    with open(os.path.join(out, name + '.gif'), 'wb') as f:
        subprocess.run(['pamtogif'] + args + [os.path.join(out, 'pattern.ppm')], stdout=f, stderr=subprocess.DEVNULL, check=True)
a = pattern(40, 30, 200).quantize(200)
b = pattern(40, 30, 7).quantize(7)
a.save(os.path.join(out, 'pil_anim.gif'), save_all=True, append_images=[b], duration=100, loop=0)
two = Image.new('P', (19, 9)); two.putpalette([10, 20, 30, 240, 230, 220])
tp = two.load()
for y in range(9):
    for x in range(19): tp[x, y] = 1 if (x * x + 3 * y) % 5 < 2 else 0
two.save(os.path.join(out, 'pil_two.gif'))
big = pattern(300, 200, 256).quantize(256)
big.save(os.path.join(out, 'pil_big.gif'))
data = open(os.path.join(out, 'pam.gif'), 'rb').read()
open(os.path.join(out, 'truncated.gif'), 'wb').write(data[:len(data) * 6 // 10])
# The same picture with its global table moved into the image descriptor.
d = bytearray(open(os.path.join(out, 'pil_two.gif'), 'rb').read())
flags = d[10]; n = 3 * (2 << (flags & 7)); table = d[13:13 + n]
d[10] = flags & 0x78
rest = d[13 + n:]
i = rest.index(0x2C)
rest[i + 9] = 0x80 | (flags & 7)
d = d[:13] + rest[:i + 10] + table + rest[i + 10:]
open(os.path.join(out, 'local_only.gif'), 'wb').write(d)
for name in sorted(os.listdir(out)):
    if name.endswith('.gif'):
        im = Image.open(os.path.join(out, name)); im.seek(0)
        rgb = im.convert('RGB')
        open(os.path.join(out, name[:-4] + '.rgb'), 'wb').write(b'%d %d\n' % rgb.size + rgb.tobytes())
