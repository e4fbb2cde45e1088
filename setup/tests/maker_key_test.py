#!/usr/bin/env python3
"""The maker's key tool (scripts/maker-key.py) end to end: a new seed file for its owner alone, a signed
digest list that libsodium's own check accepts and, with one byte changed, refuses, and a clear failure
when libsodium cannot be loaded."""

import ctypes
import os
import stat
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "scripts", "maker-key.py")
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print(f"FAIL: {text}", file=sys.stderr)


def run(*args, env=None):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, env=env)


def verify(public, signed):
    """True when libsodium accepts the signed list's last line as the signature of the lines before it."""
    body, _, last = signed.rstrip(b"\n").rpartition(b"\n")
    body += b"\n"
    if not last.startswith(b"ed25519 ") or len(last) != 8 + 128:
        return False
    try:
        signature = bytes.fromhex(last[8:].decode())
    except ValueError:
        return False
    lib = ctypes.CDLL("libsodium.so.23")
    assert lib.sodium_init() >= 0
    verify_detached = lib.crypto_sign_verify_detached
    verify_detached.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulonglong, ctypes.c_char_p]
    verify_detached.restype = ctypes.c_int
    return verify_detached(signature, body, len(body), public) == 0


def main():
    with tempfile.TemporaryDirectory(prefix="maker-key-") as work:
        seed = os.path.join(work, "maker.seed")
        made = run("new", seed)
        check(made.returncode == 0, f"new failed: {made.stderr.decode()}")
        public_hex = made.stdout.decode().strip()
        check(len(public_hex) == 64 and all(c in "0123456789abcdef" for c in public_hex),
              f"new printed no public key: {public_hex!r}")
        check(stat.S_IMODE(os.stat(seed).st_mode) == 0o600, "the seed file is not mode 0600")
        with open(seed, "rb") as f:
            seed_text = f.read()
        check(len(seed_text) == 65 and seed_text.endswith(b"\n"), "the seed file is not 64 digits and a line feed")
        check(public_hex.encode() not in seed_text, "the seed file holds the public key")

        again = run("new", seed)
        check(again.returncode != 0 and b"exists already" in again.stderr, "new overwrote an existing seed")
        with open(seed, "rb") as f:
            check(f.read() == seed_text, "the seed file changed")

        printed = run("public", seed)
        check(printed.returncode == 0 and printed.stdout.decode().strip() == public_hex,
              "public printed another key than new")

        listing = os.path.join(work, "list.txt")
        signed_path = os.path.join(work, "INDEX.DIGESTS")
        lines = (b"sha256 " + b"0123456789abcdef" * 4 + b" INDEX.ZIP\n"
                 b"sha256 " + b"fedcba9876543210" * 4 + b" packages/update one.bin\n")
        with open(listing, "wb") as f:
            f.write(lines)
        signing = run("sign", seed, listing, signed_path)
        check(signing.returncode == 0, f"sign failed: {signing.stderr.decode()}")
        with open(signed_path, "rb") as f:
            signed = f.read()
        check(signed.startswith(lines) and signed.count(b"\n") == 3, "the signed list does not keep the lines")
        public = bytes.fromhex(public_hex)
        check(verify(public, signed), "libsodium refuses the signed list")
        for position in (10, len(lines) - 3, len(signed) - 5):
            changed = bytearray(signed)
            changed[position] ^= 0x01
            check(not verify(public, bytes(changed)), f"a list changed at byte {position} is accepted")
        check(not verify(bytes(32), signed), "the list is accepted under another key")

        no_sodium = dict(os.environ, QD_LIBSODIUM=os.path.join(work, "no-such-libsodium.so"))
        for args in (("public", seed), ("sign", seed, listing, os.path.join(work, "other")),
                     ("new", os.path.join(work, "other.seed"))):
            refused = run(*args, env=no_sodium)
            check(refused.returncode == 1 and b"libsodium" in refused.stderr and b"libsodium23" in refused.stderr,
                  f"{args[0]} without libsodium did not fail clearly: {refused.stderr.decode()!r}")
            check(refused.stdout == b"", f"{args[0]} without libsodium printed {refused.stdout!r}")
        check(not os.path.exists(os.path.join(work, "other.seed")), "new without libsodium made a seed file")
        check(not os.path.exists(os.path.join(work, "other")), "sign without libsodium wrote a list")

    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("maker-key: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
