#!/usr/bin/env python3
"""The maker's signing key for what the update server and the download mirrors publish (docs/signing.md).

    scripts/maker-key.py new SEED_FILE
        Makes a key pair: its private seed goes to SEED_FILE (readable by its owner alone; never a file in
        the source tree, and never an existing file), and its public half is printed as the build setting
        QD_MAKER_PUBLIC_KEY that the setup program is built with.
    scripts/maker-key.py public SEED_FILE
        Prints the public half of the key in SEED_FILE again.
    scripts/maker-key.py sign SEED_FILE LIST SIGNED_LIST
        Signs a digest list: LIST holds its lines, "sha256 <64 hexadecimal digits> <name>" each; SIGNED_LIST
        gets them followed by the signature line, ready to publish.
"""

import os
import re
import secrets
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "setup", "tools"))
import ed25519_sign  # noqa: E402

LINE = re.compile(rb"sha256 [0-9a-f]{64} [^\r\n]+")


def fail(text):
    print(f"maker-key: {text}", file=sys.stderr)
    sys.exit(1)


def read_seed(path):
    with open(path, "rb") as f:
        text = f.read().strip()
    if not re.fullmatch(rb"[0-9a-f]{64}", text):
        fail(f"{path} holds no private seed (64 hexadecimal digits)")
    return bytes.fromhex(text.decode())


def new(path):
    absolute = os.path.realpath(path)
    if absolute == ROOT or absolute.startswith(ROOT + os.sep):
        fail(f"the private seed must not lie in the source tree ({absolute})")
    seed = secrets.token_bytes(32)
    # Created for its owner alone, and never over an existing file: a lost seed cannot be made again.
    try:
        descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    except FileExistsError:
        fail(f"{path} exists already")
    with os.fdopen(descriptor, "w") as f:
        f.write(seed.hex() + "\n")
    os.chmod(path, 0o600)
    print(ed25519_sign.public_key(seed).hex())


def sign(seed_path, list_path, out_path):
    seed = read_seed(seed_path)
    with open(list_path, "rb") as f:
        lines = [line.rstrip(b"\r") for line in f.read().split(b"\n") if line.strip()]
    for line in lines:
        if not LINE.fullmatch(line):
            fail(f"{list_path}: not a digest line: {line.decode(errors='replace')}")
    if not lines:
        fail(f"{list_path} lists nothing")
    with open(out_path, "wb") as f:
        f.write(ed25519_sign.signed_list(seed, b"".join(line + b"\n" for line in lines)))


def main(argv):
    if len(argv) == 2 and argv[0] == "new":
        new(argv[1])
    elif len(argv) == 2 and argv[0] == "public":
        print(ed25519_sign.public_key(read_seed(argv[1])).hex())
    elif len(argv) == 4 and argv[0] == "sign":
        sign(*argv[1:])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
