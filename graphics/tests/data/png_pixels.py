#!/usr/bin/env python3
"""Decodes a PNG file of the kinds the library writes (8 bits per sample, no interlace, RGBA or a
palette with optional tRNS) with Python's standard library alone, and writes its pixels as R, G, B, A
bytes, rows from the top: the independent reader the PNG writer's tests compare with.

    python3 png_pixels.py in.png out.rgba [in2.png out2.rgba ...]
"""
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def main(source, target):
    data = open(source, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        assert zlib.crc32(kind + body) == crc, "bad CRC in " + kind.decode()
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        pos += 12 + length
    assert b"IEND" in chunks
    width, height, depth, color_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert depth == 8 and interlace == 0 and color_type in (3, 6)
    bpp = 4 if color_type == 6 else 1
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        ftype, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            cur[i] = (cur[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[ftype]) & 255
        rows.append(cur)
        prev = cur
    out = bytearray()
    if color_type == 6:
        for r in rows:
            out += r
    else:
        plte, trns = chunks[b"PLTE"], chunks.get(b"tRNS", b"")
        for r in rows:
            for i in r:
                out += plte[3 * i:3 * i + 3] + bytes((trns[i] if i < len(trns) else 255,))
    open(target, "wb").write(out)


if __name__ == "__main__":
    for i in range(1, len(sys.argv) - 1, 2):
        main(sys.argv[i], sys.argv[i + 1])
