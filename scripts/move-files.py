#!/usr/bin/env python3
"""Moves files of the tree and rewrites every path that names them.

    python3 scripts/move-files.py MAP [MAP...]

A map holds one move a line, "old new", paths from the repository root; a folder moves with everything in
it; blank lines and lines starting with # are skipped. Each move is a `git mv`; afterwards every tracked
text file is rewritten: the full paths of the moved files (in #include lines, CMake files, scripts and
documents) and, in a CMake file, the paths relative to its own folder. A move whose source is gone and whose
destination exists is taken as done, so that the same map run again after a merge rewrites only the paths
that the merged files still name the old way.
"""
import os
import re
import subprocess
import sys

PATH_CHARS = r"[\w.\-/]"


def git(*args, capture=False):
    result = subprocess.run(["git", *args], check=True, text=True, capture_output=capture)
    return result.stdout if capture else None


def tracked_files():
    return [f for f in git("ls-files", "-z", capture=True).split("\0") if f]


def read_map(path):
    moves = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 2:
                sys.exit(f"{path}:{number}: expected 'old new', got {line!r}")
            moves.append((parts[0].rstrip("/"), parts[1].rstrip("/")))
    return moves


def expand(moves, files):
    """The moves of single files: a folder's move is the move of each file below it."""
    pairs = []
    for old, new in moves:
        below = [f for f in files if f.startswith(old + "/")]
        if below:
            pairs.extend((f, new + f[len(old):]) for f in below)
        elif old in files:
            pairs.append((old, new))
        elif os.path.exists(new):
            # Already moved (a map run again): the paths are rewritten all the same.
            if os.path.isdir(new):
                pairs.extend((old + f[len(new):], f) for f in files if f.startswith(new + "/"))
            else:
                pairs.append((old, new))
        else:
            sys.exit(f"nothing to move at {old}")
    return pairs


def move(pairs):
    for old, new in pairs:
        if not os.path.exists(old):
            continue
        os.makedirs(os.path.dirname(new) or ".", exist_ok=True)
        git("mv", old, new)


def replacer(pairs):
    """One regular expression for all old paths; a path matches whole, not as the tail of a longer one
    (a leading slash is allowed right after a quote or a closing brace: QD_SOURCE_DIR "/x", ${DIR}/x)."""
    table = dict(pairs)
    names = sorted(table, key=len, reverse=True)
    pattern = re.compile(
        r"(?:(?<!" + PATH_CHARS + r")|(?<=[\"'}]/))(" + "|".join(map(re.escape, names)) + r")(?![\w\-]|\.\w)")
    return lambda text: pattern.sub(lambda m: table[m.group(1)], text)


def is_cmake(path):
    return os.path.basename(path) == "CMakeLists.txt" or path.endswith(".cmake")


def rewrite(pairs):
    whole = replacer(pairs)
    relative = {}
    for path in tracked_files():
        # The maps name the old paths on purpose: rewritten, they could not be run again after a merge.
        if not os.path.isfile(path) or path.startswith("scripts/moves/"):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if b"\0" in data:
            continue
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        changed = whole(text)
        if is_cmake(path):
            folder = os.path.dirname(path)
            if folder not in relative:
                inside = [(o[len(folder) + 1:], n[len(folder) + 1:]) for o, n in pairs
                          if folder and o.startswith(folder + "/") and n.startswith(folder + "/")]
                relative[folder] = replacer(inside) if inside else None
            if relative[folder]:
                changed = relative[folder](changed)
        if changed != text:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(changed)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    moves = []
    for path in sys.argv[1:]:
        moves.extend(read_map(path))
    os.chdir(git("rev-parse", "--show-toplevel", capture=True).strip())
    pairs = expand(moves, tracked_files())
    move(pairs)
    rewrite(pairs)


if __name__ == "__main__":
    main()
