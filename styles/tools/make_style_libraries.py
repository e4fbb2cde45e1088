#!/usr/bin/env python3
"""Builds style libraries from their definitions: the product's built-in style (styles/product) and the
libraries the style tests load (styles/tests/data):

    python3 styles/tools/make_style_libraries.py OUTDIR [DEFINITION.xml ...]

Each definition (default: every styles/tests/data/*.xml) becomes OUTDIR/<name>.nrf. A definition is the
index root of a style library as the style reads it, plus one element the script consumes:

    <entries>
      <picture id="iconleft" size="16x16" color="#0A141E80" [magick="-fill red -draw 'point 1 1'"]
               [compressed="1"] [any other attribute, copied onto the entry]/>
      <font id="DejaVuSans" file="DejaVuSans.ttf" [compressed="1"]/>
      <repeat prefix="cursor" names="arrow wait ..." size="32x32" color="#000000FF" .../>
    </entries>

Pictures are 32-bit TGA images made by ImageMagick's convert: a canvas of the size and colour (RRGGBBAA),
then the optional further convert arguments, in which "{fonts}" names the DejaVu folder (glyphs drawn
with -annotate). "repeat" makes one picture per name, each entry named prefix
+ name. Fonts are read from Debian's fonts-dejavu-core folder. The entries replace <entries> by the
library's "resources" element; entries are stored plain unless compressed="1" (zlib).

Library layout (little-endian 32-bit numbers): 0, index length, data length, the UTF-8 XML index, the data.
"""
import os
import shlex
import subprocess
import struct
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

FONT_FOLDER = "/usr/share/fonts/truetype/dejavu"
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests")


def picture(size, colour, magick, cache):
    key = (size, colour, magick)
    if key not in cache:
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "p.tga")
            rgba = colour.lstrip("#")
            if len(rgba) == 6:
                rgba += "FF"
            command = ["convert", "-size", size, "xc:#" + rgba] + shlex.split((magick or "").replace("{fonts}", FONT_FOLDER))
            command += ["-orient", "TopLeft", "-alpha", "on", "-depth", "8", "-type", "TrueColorAlpha", "-compress", "None", "TGA:" + out]
            subprocess.run(command, check=True)
            with open(out, "rb") as f:
                cache[key] = f.read()
    return cache[key]


def build(definition_path, cache):
    tree = ET.parse(definition_path)
    root = tree.getroot()
    entries = []  # (attributes, bytes, compressed)
    for holder in root.findall("entries"):
        for item in holder:
            attributes = {k: v for k, v in item.attrib.items()
                          if k not in ("size", "color", "magick", "file", "compressed", "prefix", "names")}
            compressed = item.get("compressed", "0") not in ("0", "")
            if item.tag == "picture":
                data = picture(item.get("size", "16x16"), item.get("color", "#000000FF"), item.get("magick"), cache)
                entries.append((attributes, data, compressed))
            elif item.tag == "repeat":
                data = picture(item.get("size", "16x16"), item.get("color", "#000000FF"), item.get("magick"), cache)
                for name in item.get("names", "").split():
                    named = dict(attributes)
                    named["id"] = item.get("prefix", "") + name
                    entries.append((named, data, compressed))
            elif item.tag == "font":
                with open(os.path.join(FONT_FOLDER, item.get("file")), "rb") as f:
                    entries.append((attributes, f.read(), compressed))
            else:
                raise SystemExit("%s: unknown entry <%s>" % (definition_path, item.tag))
        root.remove(holder)

    resources = ET.SubElement(root, "resources")
    data = b""
    for attributes, raw, compressed in entries:
        body = zlib.compress(raw, 9) if compressed else raw
        element = ET.SubElement(resources, "resource")
        element.set("id", attributes.pop("id"))
        element.set("offset", str(len(data)))
        element.set("size", str(len(body)))
        if compressed:
            element.set("compressed", "1")
        for k, v in attributes.items():
            element.set(k, v)
        data += body
    index = b'<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root, encoding="utf-8")
    return struct.pack("<III", 0, len(index), len(data)) + index + data


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    out = sys.argv[1]
    definitions = sys.argv[2:]
    if not definitions:
        folder = os.path.join(HERE, "data")
        definitions = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".xml"))
    os.makedirs(out, exist_ok=True)
    cache = {}
    for path in definitions:
        name = os.path.splitext(os.path.basename(path))[0]
        library = build(path, cache)
        with open(os.path.join(out, name + ".nrf"), "wb") as f:
            f.write(library)


if __name__ == "__main__":
    main()
