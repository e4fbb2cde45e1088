#!/usr/bin/env python3
"""Makes a setup program: a setup definition filled with the files it installs, packed as a large
resource library and appended to the setup program's own file.

    pack_setup.py --definition DEF.xml --input NAME=PATH ... [--stub PROGRAM] --output OUT
                  [--set ATTRIBUTE=VALUE ...]

The definition is the setup program's own format (root "install") with one addition the program never
sees: an element <pack input="NAME" [as="FILE NAME"]/> inside a "files" group (or a "dir" of one) stands
for the input NAME given on the command line. A file becomes <file name=... op="create">, a folder
<dir name=... op="create"> holding its whole tree (names in sorted order); "as" renames the file or
folder. --set gives the root an attribute (the release's "time", say).

The library (flags 7): every stored file as a bzip2 stream, in document order from offset 0, then the
bzip2-packed index (UTF-8 XML with its declaration), the MD5 digest of the unpacked index, the packed
index's length (64-bit) and the flags (32-bit), little-endian. With --stub the output is that program
followed by the library and the trailer "NSFXNSFX" + the library's length (64-bit); without it the
library alone (an update package).

Names must be plain file names: a name with a path separator, a drive, or "." / ".." is refused, so
that nothing packed here can name a place outside its group's folder. Python's standard library only.
"""

import argparse
import bz2
import hashlib
import io
import os
import struct
import sys
import xml.etree.ElementTree as ET

MAX_PACKED_INDEX = 0x200000
FLAGS = 7  # entries packed, index packed, bzip2
TRAILER_MAGIC = b"NSFXNSFX"


class PackError(Exception):
    pass


def is_plain_name(name):
    if name in ("", ".", ".."):
        return False
    return not any(c in name for c in "/\\:") and all(ord(c) >= 32 for c in name)


class Library:
    """The entries written so far; each stored file gets its offset and unpacked size."""

    def __init__(self):
        self.entries = io.BytesIO()

    def store(self, data):
        start = self.entries.tell()
        self.entries.write(bz2.compress(data, 9))
        return start, len(data)


def file_element(library, name, path):
    with open(path, "rb") as f:
        data = f.read()
    start, size = library.store(data)
    return ET.Element("file", {"name": name, "op": "create", "filestart": str(start), "filesize": str(size)})


def tree_element(library, name, path):
    element = ET.Element("dir", {"name": name, "op": "create"})
    for entry in sorted(os.listdir(path)):
        full = os.path.join(path, entry)
        if os.path.isdir(full):
            element.append(tree_element(library, entry, full))
        else:
            element.append(file_element(library, entry, full))
    return element


def expand_packs(library, parent, inputs, allow_unsafe_names):
    """Replaces every <pack> below parent, in document order, by the elements it stands for."""
    for index, child in enumerate(list(parent)):
        if child.tag != "pack":
            expand_packs(library, child, inputs, allow_unsafe_names)
            continue
        name = child.get("input")
        if name not in inputs:
            raise PackError(f"no input named {name!r} (give it with --input {name}=PATH)")
        path = inputs[name]
        target = child.get("as", os.path.basename(os.path.normpath(path)))
        if not allow_unsafe_names and not is_plain_name(target):
            raise PackError(f"{target!r} is not a plain file name")
        if os.path.isdir(path):
            made = tree_element(library, target, path)
        elif os.path.isfile(path):
            made = file_element(library, target, path)
        else:
            raise PackError(f"input {name!r}: {path} does not exist")
        made.tail = child.tail
        parent.remove(child)
        parent.insert(index, made)


def check_names(root):
    for element in root.iter():
        if element.tag in ("file", "dir") and element.get("name") and not is_plain_name(element.get("name")):
            raise PackError(f"{element.get('name')!r} is not a plain file name")


def make_library(root, inputs, allow_unsafe_names=False):
    """The library bytes of the definition root (changed in place: packs expanded, offsets set)."""
    library = Library()
    expand_packs(library, root, inputs, allow_unsafe_names)
    if not allow_unsafe_names:
        check_names(root)
    index = b'<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root, encoding="unicode").encode("utf-8")
    packed = bz2.compress(index, 9)
    if len(packed) > MAX_PACKED_INDEX:
        raise PackError(f"the packed index has {len(packed)} bytes, more than {MAX_PACKED_INDEX}")
    tail = hashlib.md5(index).digest() + struct.pack("<QI", len(packed), FLAGS)
    return library.entries.getvalue() + packed + tail


def with_payload(stub, library):
    return stub + library + TRAILER_MAGIC + struct.pack("<Q", len(library))


def pack(definition, inputs, stub=None, attributes=None, allow_unsafe_names=False):
    """The output bytes: the program with its payload, or the library alone without a stub."""
    root = ET.parse(definition).getroot() if isinstance(definition, str) else definition
    if root.tag != "install":
        raise PackError(f"the definition's root is <{root.tag}>, not <install>")
    for key, value in (attributes or {}).items():
        root.set(key, value)
    library = make_library(root, inputs, allow_unsafe_names)
    if stub is None:
        return library
    with open(stub, "rb") as f:
        return with_payload(f.read(), library)


def pairs(texts, what):
    result = {}
    for text in texts or []:
        key, sep, value = text.partition("=")
        if not sep or not key:
            raise PackError(f"{what} {text!r}: expected NAME=VALUE")
        result[key] = value
    return result


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--definition", required=True)
    parser.add_argument("--input", action="append", metavar="NAME=PATH")
    parser.add_argument("--set", action="append", metavar="ATTRIBUTE=VALUE")
    parser.add_argument("--stub", help="the setup program; without it the output is the library alone")
    parser.add_argument("--output", required=True)
    args = parser.parse_args(argv)
    try:
        data = pack(args.definition, pairs(args.input, "--input"), args.stub, pairs(args.set, "--set"))
    except (PackError, OSError, ET.ParseError) as e:
        print(f"pack_setup.py: {e}", file=sys.stderr)
        return 1
    temporary = args.output + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    if args.stub:
        os.chmod(temporary, os.stat(args.stub).st_mode & 0o777)
    os.replace(temporary, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
