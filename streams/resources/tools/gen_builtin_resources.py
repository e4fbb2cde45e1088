#!/usr/bin/env python3
"""Builds the resource library linked into the plug-in and writes it as a C++
include (NBuiltinResources.inc):

    python3 streams/resources/tools/gen_builtin_resources.py > streams/resources/tools/NBuiltinResources.inc

Layout: header (0, index length 1120, data length 24488), a plain UTF-8 XML
index, then the pictures as 32-bit TGA images (blue, green, red, alpha; first
row on top), 25620 bytes in all. Entries, in order: the logo (element
"resource"), six band-strip buttons (elements "resourceMultiBand": mute,
solo and bypass, off and on) and ten equaliser pictures (elements
"resourceEq": the band point, then one per filter type). A further element
names the external style library; it is not an entry.

The pictures are simple drawings made here; their owners may replace them
with finished artwork (keep the total size or change the expected sizes in
the tests).
"""
import math
import struct
import sys

INDEX_LENGTH = 1120
DATA_LENGTH = 24488


class Image:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]  # (r, g, b, a)

    def blend(self, x, y, rgb, alpha):
        if 0 <= x < self.width and 0 <= y < self.height and alpha > 0:
            r, g, b, a = self.px[y][x]
            alpha = min(255, int(alpha))
            out_a = alpha + a * (255 - alpha) // 255
            if out_a == 0:
                return
            mix = lambda s, d: (s * alpha + d * a * (255 - alpha) // 255) // out_a
            self.px[y][x] = (mix(rgb[0], r), mix(rgb[1], g), mix(rgb[2], b), out_a)

    def disc(self, cx, cy, radius, rgb, alpha=255):
        for y in range(self.height):
            for x in range(self.width):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                cover = max(0.0, min(1.0, radius - d + 0.5))
                self.blend(x, y, rgb, alpha * cover)

    def rounded_box(self, rgb, alpha, inset=0.5, corner=3.0):
        for y in range(self.height):
            for x in range(self.width):
                dx = max(corner + inset - (x + 0.5), (x + 0.5) - (self.width - inset - corner), 0)
                dy = max(corner + inset - (y + 0.5), (y + 0.5) - (self.height - inset - corner), 0)
                cover = max(0.0, min(1.0, corner - math.hypot(dx, dy) + 0.5))
                self.blend(x, y, rgb, alpha * cover)

    def curve(self, f, rgb, alpha=255):
        # f maps 0..1 across to 0..1 up; a soft line one pixel wide.
        for x in range(self.width):
            for sub in range(4):
                t = (x + sub / 4.0) / (self.width - 1)
                yf = (1.0 - f(min(t, 1.0))) * (self.height - 3) + 1
                for y in range(self.height):
                    cover = max(0.0, 1.0 - abs(y + 0.5 - yf))
                    self.blend(x, y, rgb, alpha * cover / 2.5)

    def glyph(self, rows, x0, y0, rgb, alpha=255):
        for dy, row in enumerate(rows):
            for dx, c in enumerate(row):
                if c == '#':
                    self.blend(x0 + dx, y0 + dy, rgb, alpha)

    def tga(self, ident=b''):
        assert len(ident) <= 255
        header = struct.pack('<BBBHHBHHHHBB', len(ident), 0, 2, 0, 0, 0, 0, 0,
                             self.width, self.height, 32, 0x28)
        body = bytearray()
        for row in self.px:
            for r, g, b, a in row:
                body += bytes((b, g, r, a))
        return header + ident + bytes(body)


GLYPHS = {
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'S': ['.###.', '#...#', '#....', '.###.', '....#', '#...#', '.###.'],
    'B': ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    'Q': ['.###.', '#...#', '#...#', '#...#', '#.#.#', '#..#.', '.##.#'],
}


def logo():
    img = Image(56, 32)
    img.rounded_box((28, 30, 38), 255, corner=6.0)
    # Rings of a ring modulator, three bands wide.
    for i, colour in enumerate([(230, 90, 60), (240, 200, 70), (80, 170, 230)]):
        cx = 14 + 14 * i
        for y in range(img.height):
            for x in range(img.width):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - 16)
                cover = max(0.0, 1.0 - abs(d - 8.5) / 1.6)
                img.blend(x, y, colour, 230 * cover)
    return img


def button(letter, on):
    img = Image(16, 16)
    img.rounded_box((70, 200, 110) if on else (60, 64, 72), 255)
    img.glyph(GLYPHS[letter], 6, 4, (255, 255, 255) if on else (170, 172, 180))
    return img


def band_point():
    img = Image(14, 14)
    img.disc(7, 7, 6.2, (40, 40, 40), 200)
    img.disc(7, 7, 5.2, (255, 255, 255), 255)
    return img


def bell(t, centre=0.5, width=0.12):
    return math.exp(-((t - centre) / width) ** 2)


def step(t, edge, slope):
    return 1.0 / (1.0 + math.exp(-(t - edge) * slope))


TYPE_CURVES = [
    ('peak', lambda t: 0.2 + 0.7 * bell(t)),
    ('lowshelf', lambda t: 0.25 + 0.55 * (1 - step(t, 0.45, 14))),
    ('highshelf', lambda t: 0.25 + 0.55 * step(t, 0.55, 14)),
    ('lowpass', lambda t: 0.05 + 0.7 * (1 - step(t, 0.6, 22)) + 0.15 * bell(t, 0.55, 0.06)),
    ('highpass', lambda t: 0.05 + 0.7 * step(t, 0.4, 22) + 0.15 * bell(t, 0.45, 0.06)),
    ('lowpass6', lambda t: 0.1 + 0.65 * (1 - step(t, 0.55, 9))),
    ('highpass6', lambda t: 0.1 + 0.65 * step(t, 0.45, 9)),
    ('bandpass', lambda t: 0.05 + 0.8 * bell(t, 0.5, 0.16)),
    ('notch', lambda t: 0.75 - 0.7 * bell(t, 0.5, 0.06)),
]


def type_icon(f):
    img = Image(20, 14)
    img.rounded_box((36, 38, 46), 255, corner=2.0)
    img.curve(f, (255, 255, 255))
    return img


def main():
    entries = [('resource', 'logo', logo())]
    for kind, letter in (('Mute', 'M'), ('Solo', 'S'), ('Bypass', 'B')):
        for state in (0, 1):
            entries.append(('resourceMultiBand', 'MultiBand%s%d' % (kind, state), button(letter, state == 1)))
    entries.append(('resourceEq', 'eqeqpoint', band_point()))
    for word, f in TYPE_CURVES:
        entries.append(('resourceEq', 'eq' + word, type_icon(f)))
    assert len(entries) == 17

    blobs = [img.tga() for _, _, img in entries]
    slack = DATA_LENGTH - sum(len(b) for b in blobs)
    if not 0 <= slack <= 255:
        sys.exit('pictures need %d bytes of padding; change their sizes' % slack)
    # The logo's identification field takes up the difference.
    blobs[0] = entries[0][2].tga(b' ' * slack)

    # The compact layout of the library's own XML writer (attributes sorted
    # by name), so that the index reads back and writes out the same.
    parts = ['<?xml version="1.0" encoding="utf-8"?>\n', '<index><resources>']
    offset = 0
    for (element, ident, _), blob in zip(entries, blobs):
        parts.append('<%s id="%s" offset="%d" size="%d"/>' % (element, ident, offset, len(blob)))
        offset += len(blob)
    parts.append('<external file="nstyle.nrf" id="nstyle"/>')
    parts.append('</resources>\n</index>\n')
    index = ''.join(parts).encode('utf-8')
    if len(index) > INDEX_LENGTH:
        sys.exit('index is %d bytes, more than %d' % (len(index), INDEX_LENGTH))
    # Spaces after the root element, never read, keep the index length fixed.
    index += b' ' * (INDEX_LENGTH - len(index) - 1) + b'\n'

    data = b''.join(blobs)
    library = struct.pack('<III', 0, len(index), len(data)) + index + data
    assert len(library) == 12 + INDEX_LENGTH + DATA_LENGTH == 25620

    print('// Generated by streams/resources/tools/gen_builtin_resources.py; do not edit.')
    print('// The resource library linked into the plug-in (%d bytes).' % len(library))
    print('alignas(8) const uint8_t NBuiltInResourceBlock[%d] = {' % len(library))
    for i in range(0, len(library), 20):
        print('    ' + ', '.join('0x%02X' % b for b in library[i:i + 20]) + ',')
    print('};')


if __name__ == '__main__':
    main()
