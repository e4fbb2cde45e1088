#!/usr/bin/env python3
"""Fails when a library's file includes a header of a library above it.

    python3 scripts/check-floors.py [ROOT]

The libraries and their order, lowest first, are the folders of the root CMakeLists.txt's list of
subsystems (the foreach over `dir`); a file belongs to the library of the longest folder that holds it.
Every #include "a/b.h" of every source, header and test file of a library is checked; an include of a
library higher in the order is reported with its file and line. Files outside the libraries (bench/,
fuzz/, testhost/, scripts/) are not checked. Exit status 0 when every include goes down or sideways,
1 when one goes up, 2 when the order cannot be read.
"""
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SUBSYSTEMS = re.compile(r"foreach\(dir\s+([^)]*)\)")


def library_order(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    found = SUBSYSTEMS.search(text)
    if not found:
        sys.exit("check-floors: no 'foreach(dir ...)' list of subsystems in CMakeLists.txt")
    return found.group(1).split()


def library_of(path, folders):
    """The library folder that holds path (paths with forward slashes, from the root), or None."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def violations(root):
    order = library_order(root)
    floor = {folder: index for index, folder in enumerate(order)}
    found = []
    for folder in order:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                full = os.path.join(directory, name)
                path = os.path.relpath(full, root).replace(os.sep, "/")
                own = library_of(path, order)
                if own != folder:
                    continue  # a library of its own below this folder (hosts/module, plugin/gui): its turn
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = library_of(match.group(1), order)
                    if target is not None and floor[target] > floor[own]:
                        line = text.count("\n", 0, match.start()) + 1
                        found.append(f"{path}:{line}: library {own} includes {match.group(1)} of {target}, "
                                     f"which stands above it")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"check-floors: {len(found)} include(s) reach up a floor "
              "(the order is the subsystem list of CMakeLists.txt, lowest first)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
