#!/usr/bin/env python3
"""The include-floor check on small planted trees: an include up a floor fails it, the rest pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-floors.py")

# Three floors, lowest first; low/gui is a library of its own standing above high.
ORDER = "low high low/gui"


def plant(root, files):
    with open(os.path.join(root, "CMakeLists.txt"), "w", encoding="utf-8") as f:
        f.write(f"foreach(dir {ORDER})\n  add_subdirectory(${{dir}})\nendforeach()\n")
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run(files):
    with tempfile.TemporaryDirectory() as root:
        plant(root, files)
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckFloorsTest(unittest.TestCase):
    def test_an_include_up_a_floor_fails(self):
        cases = [
            ("a header", {"low/A.h": '#include "high/B.h"\n', "high/B.h": ""}, "low/A.h:1"),
            ("a test, spaced directive", {"low/A_test.cpp": '// x\n#  include "high/B.h"\n'}, "low/A_test.cpp:2"),
            ("the GUI half from its model", {"low/sub/A.cpp": '#include "low/gui/W.h"\n'}, "low/sub/A.cpp:1"),
            ("a library's tests folder", {"high/tests/T_test.cpp": '#include "low/gui/W.h"\n'}, "high/tests/T_test.cpp:1"),
        ]
        for name, files, where in cases:
            with self.subTest(name):
                status, out = run(files)
                self.assertEqual(status, 1, out)
                self.assertIn(where, out)

    def test_includes_down_and_sideways_pass(self):
        status, out = run({
            "low/A.h": '#include "low/other/C.h"\n#include <vector>\n',
            "high/B.cpp": '#include "low/A.h"\n#include "high/B.h"\n#include "third/party.h"\n',
            "low/gui/W.cpp": '#include "high/B.h"\n#include "low/A.h"\n',
            "low/notes.txt": '#include "low/gui/W.h"\n',
        })
        self.assertEqual(status, 0, out)
        self.assertEqual(out, "")


if __name__ == "__main__":
    unittest.main()
