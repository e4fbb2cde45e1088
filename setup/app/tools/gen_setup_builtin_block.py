#!/usr/bin/env python3
"""Writes the setup program's built-in resource block as a C++ byte array:

    python3 setup/app/tools/gen_setup_builtin_block.py NSTYLE.nrf OUT.inc

The block is a resource library (little-endian 32-bit numbers: 0, index length, data length; the plain
UTF-8 XML index with root "solution"; the data). It holds the style library "nstyle" at offset 0, stored
zlib-compressed, and names the external picture "updatetopimage" ("updatetop.tga"), which the update
window finds beside the program.
"""
import struct
import sys
import zlib


def block(style):
    data = zlib.compress(style, 9)
    index = ('<?xml version="1.0" encoding="utf-8"?>\n<solution><resources>'
             '<resource id="nstyle" offset="0" size="%d" compressed="1"/>'
             '<external file="updatetop.tga" id="updatetopimage"/>'
             '</resources></solution>\n' % len(data)).encode("utf-8")
    return struct.pack("<III", 0, len(index), len(data)) + index + data


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "rb") as f:
        raw = block(f.read())
    lines = ["// Made by setup/app/tools/gen_setup_builtin_block.py from the built-in style library; not edited.",
             "alignas(8) constexpr uint8_t setupBuiltInBlockBytes[%d] = {" % len(raw)]
    for start in range(0, len(raw), 24):
        lines.append("    " + ",".join(str(b) for b in raw[start:start + 24]) + ",")
    lines.append("};")
    text = "\n".join(lines) + "\n"
    # Rewritten only when it changes, so that a rebuilt style of the same bytes compiles nothing again.
    try:
        with open(sys.argv[2], "r") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(sys.argv[2], "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
