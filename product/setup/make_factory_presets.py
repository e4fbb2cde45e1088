#!/usr/bin/env python3
"""Writes the plug-in's factory preset file from saved plug-in settings.

    make_factory_presets.py OUTPUT FOLDER/NAME=SETTINGS.xml ...

The preset file is the whole plug-in's preset document (root "Quindrelpresets", the plug-in's preset kind
followed by "presets"): one "Directory" element (attribute "Name") per folder, holding a "preset" element
(attribute "name") per preset with the settings' attributes and sub-elements, as the plug-in stores a
preset of its whole settings. Folders and presets keep the order of the arguments. Python's standard
library only.
"""

import sys
import xml.etree.ElementTree as ET


def make_presets(entries):
    root = ET.Element("Quindrelpresets")
    folders = {}
    for folder, name, settings_path in entries:
        settings = ET.parse(settings_path).getroot()
        if settings.tag != "settings":
            raise ValueError(f"{settings_path}: the root is <{settings.tag}>, not <settings>")
        if folder not in folders:
            folders[folder] = ET.SubElement(root, "Directory", {"Name": folder})
        preset = ET.SubElement(folders[folder], "preset", {"name": name})
        for key, value in settings.attrib.items():
            preset.set(key, value)
        preset.extend(list(settings))
    ET.indent(root, "\t")
    return b'<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root, encoding="unicode").encode("utf-8") + b"\n"


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    entries = []
    for argument in argv[1:]:
        where, sep, path = argument.partition("=")
        folder, slash, name = where.partition("/")
        if not sep or not slash or not folder or not name:
            print(f"make_factory_presets.py: {argument!r}: expected FOLDER/NAME=SETTINGS.xml", file=sys.stderr)
            return 2
        entries.append((folder, name, path))
    with open(argv[0], "wb") as f:
        f.write(make_presets(entries))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
