#!/usr/bin/env python3
"""Makes the image fixtures of the graphics tests with ImageMagick (Debian's imagemagick).

One small source picture (9 x 7, every alpha kind: 0, 255 and partial) is converted into PNG files of
every colour type and bit depth the reader takes, and into TGA files (raw and run-length, 8-bit grey,
colour-mapped, 16, 24 and 32 bits; bottom-up and top-down). Beside each fixture <name> lies <name>.rgba: the pixels ImageMagick
itself decodes from that file (16-bit samples reduced to the nearest 8-bit value), 8 bits per channel, red, green, blue, alpha, rows from the top. Each file's
header is checked to be the kind its name promises, so a change of ImageMagick's choices shows here.

    python3 graphics/tests/data/make_fixtures.py
"""
import os
import shutil
import struct
import subprocess
import tempfile

WIDTH, HEIGHT = 9, 7
HERE = os.path.dirname(os.path.abspath(__file__))
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")


def source_pixels(kind):
    """RGBA rows of the source picture; kind 'alpha' (every alpha), 'binary' (0 or 255, the transparent
    pixels all one colour), 'opaque'."""
    rows = []
    alphas = [0, 255, 128, 1, 254, 77, 200, 255, 16]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            r, g, b = (x * 37 + y * 11) % 256, (x * 5 + y * 53 + 3) % 256, (x * 101 + y * 7 + 9) % 256
            a = alphas[(x + 2 * y) % len(alphas)]
            if kind == "opaque":
                a = 255
            elif kind == "binary":
                a = 0 if a < 100 else 255
                if a == 0:
                    r, g, b = 10, 10, 10
            rows.append(bytes((r, g, b, a)))
    return b"".join(rows)


def write_pam(path, kind):
    with open(path, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (WIDTH, HEIGHT))
        f.write(source_pixels(kind))


def run(*args):
    subprocess.run([CONVERT, *args], check=True)


def png_header(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    depth, color_type, interlace = data[24], data[25], data[28]
    return depth, color_type, interlace, b"tRNS" in data


# name: (source kind, ImageMagick options, expected (bit depth, colour type, interlace, tRNS))
PNGS = {
    "grey1.png": ("opaque", ["-colorspace", "Gray", "-threshold", "50%", "-define", "png:color-type=0",
                             "-define", "png:bit-depth=1"], (1, 0, 0, False)),
    "grey2.png": ("opaque", ["-colorspace", "Gray", "-depth", "2", "-define", "png:color-type=0",
                             "-define", "png:bit-depth=2"], (2, 0, 0, False)),
    "grey4.png": ("opaque", ["-colorspace", "Gray", "-depth", "4", "-define", "png:color-type=0",
                             "-define", "png:bit-depth=4"], (4, 0, 0, False)),
    "grey8.png": ("opaque", ["-colorspace", "Gray", "-define", "png:color-type=0", "-define", "png:bit-depth=8"],
                  (8, 0, 0, False)),
    "grey16.png": ("opaque", ["-colorspace", "Gray", "-depth", "16", "-define", "png:color-type=0",
                              "-define", "png:bit-depth=16"], (16, 0, 0, False)),
    "greytrns8.png": ("binary", ["-colorspace", "Gray", "-define", "png:color-type=0",
                                 "-define", "png:bit-depth=8"], (8, 0, 0, True)),
    "greyalpha8.png": ("alpha", ["-colorspace", "Gray", "-define", "png:color-type=4",
                                 "-define", "png:bit-depth=8"], (8, 4, 0, False)),
    "greyalpha16.png": ("alpha", ["-colorspace", "Gray", "-depth", "16", "-define", "png:color-type=4",
                                  "-define", "png:bit-depth=16"], (16, 4, 0, False)),
    "rgb8.png": ("opaque", ["-define", "png:color-type=2", "-define", "png:bit-depth=8"], (8, 2, 0, False)),
    "rgb16.png": ("opaque", ["-depth", "16", "-define", "png:color-type=2", "-define", "png:bit-depth=16"],
                  (16, 2, 0, False)),
    "rgbtrns8.png": ("binary", ["-define", "png:color-type=2", "-define", "png:bit-depth=8"], (8, 2, 0, True)),
    "rgba8.png": ("alpha", ["-define", "png:color-type=6", "-define", "png:bit-depth=8"], (8, 6, 0, False)),
    "rgba16.png": ("alpha", ["-depth", "16", "-define", "png:color-type=6", "-define", "png:bit-depth=16"],
                   (16, 6, 0, False)),
    "rgba8interlaced.png": ("alpha", ["-interlace", "PNG", "-define", "png:color-type=6",
                                      "-define", "png:bit-depth=8"], (8, 6, 1, False)),
    "palette1.png": ("opaque", ["-monochrome", "-define", "png:color-type=3", "-define", "png:bit-depth=1"],
                     (1, 3, 0, False)),
    "palette2.png": ("opaque", ["-colors", "3", "+dither", "-define", "png:color-type=3", "-define", "png:bit-depth=2"],
                     (2, 3, 0, False)),
    "palette4.png": ("opaque", ["-colors", "15", "+dither", "-define", "png:color-type=3", "-define", "png:bit-depth=4"],
                     (4, 3, 0, False)),
    "palette8.png": ("opaque", ["-define", "png:color-type=3", "-define", "png:bit-depth=8"], (8, 3, 0, False)),
    "palettetrns8.png": ("alpha", ["png8"], (8, 3, 0, True)),
}


def tga_header(path):
    with open(path, "rb") as f:
        h = f.read(18)
    return h[1], h[2], h[16], h[17]


# name: (source kind, ImageMagick options, expected (colour-map type, image type, depth))
TGAS = {
    "true24.tga": ("opaque", ["-type", "TrueColor"], (0, 2, 24)),
    "true24rle.tga": ("opaque", ["-type", "TrueColor", "-compress", "RLE"], (0, 10, 24)),
    "true32.tga": ("alpha", ["-type", "TrueColorAlpha"], (0, 2, 32)),
    "true32rle.tga": ("alpha", ["-type", "TrueColorAlpha", "-compress", "RLE", "-orient", "TopLeft"], (0, 10, 32)),
    "true16.tga": ("binary", ["-depth", "5"], (0, 2, 16)),
    "true16rle.tga": ("binary", ["-depth", "5", "-compress", "RLE"], (0, 10, 16)),
    "grey8.tga": ("opaque", ["-type", "Grayscale", "-orient", "TopLeft"], (0, 3, 8)),
    "grey8rle.tga": ("opaque", ["-type", "Grayscale", "-compress", "RLE"], (0, 11, 8)),
    "mapped.tga": ("opaque", ["-type", "Palette"], (1, 1, 8)),
    "mappedrle.tga": ("opaque", ["-type", "Palette", "-compress", "RLE", "-orient", "TopLeft"], (1, 9, 8)),
}


def main():
    with tempfile.TemporaryDirectory() as tmp:
        sources = {}
        for kind in ("alpha", "binary", "opaque"):
            sources[kind] = os.path.join(tmp, kind + ".pam")
            write_pam(sources[kind], kind)
        for name, (kind, options, expected) in PNGS.items():
            out = os.path.join(HERE, name)
            # "png8" names ImageMagick's 8-bit palette output with its transparency (the defines drop it).
            # No time stamps, so that the files only change when ImageMagick's choices do.
            fixed = ["-define", "png:exclude-chunk=date,time,tIME"]
            if options == ["png8"]:
                run(sources[kind], *fixed, "png8:" + out)
            else:
                run(sources[kind], *options, *fixed, "png:" + out)
            got = png_header(out)
            assert got == expected, (name, got, expected)
            if expected[0] == 16:
                # ImageMagick's own reduction of 16-bit grey to 8 bits truncates where its colour path
                # rounds: take its 16-bit report and the nearest 8-bit value of each sample.
                run(out, "-depth", "16", "rgba:" + out + ".rgba16")
                with open(out + ".rgba16", "rb") as f:
                    wide = f.read()
                os.remove(out + ".rgba16")
                samples = struct.unpack("<%dH" % (len(wide) // 2), wide)
                with open(out + ".rgba", "wb") as f:
                    f.write(bytes((v * 255 + 32767) // 65535 for v in samples))
            else:
                run(out, "-depth", "8", "rgba:" + out + ".rgba")
        for name, (kind, options, expected) in TGAS.items():
            out = os.path.join(HERE, name)
            run(sources[kind], *options, "tga:" + out)
            got = tga_header(out)[:3]
            assert got == expected, (name, got, expected)
            # Upright: ImageMagick keeps a bottom-up file's rows in file order and only notes the
            # orientation, which -auto-orient applies.
            run(out, "-auto-orient", "-depth", "8", "rgba:" + out + ".rgba")
            assert os.path.getsize(out + ".rgba") == WIDTH * HEIGHT * 4, name


if __name__ == "__main__":
    main()
