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

The key is handled by libsodium (Debian's libsodium23), loaded from the system; QD_LIBSODIUM names another
copy of the shared library.
"""

import ctypes
import os
import re
import secrets
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

LINE = re.compile(rb"sha256 [0-9a-f]{64} [^\r\n]+")


def fail(text):
    print(f"maker-key: {text}", file=sys.stderr)
    sys.exit(1)


class Sodium:
    """The few libsodium calls the tool makes. The private key never passes through Python's own arithmetic,
    whose big integers neither run in constant time nor can be wiped."""

    SEED_SIZE = 32
    PUBLIC_SIZE = 32
    SECRET_SIZE = 64
    SIGNATURE_SIZE = 64

    def __init__(self):
        name = os.environ.get("QD_LIBSODIUM") or "libsodium.so.23"
        try:
            lib = ctypes.CDLL(name)
        except OSError as error:
            fail(f"cannot load libsodium ({name}: {error}); install the libsodium23 package")
        u8p, size = ctypes.POINTER(ctypes.c_ubyte), ctypes.c_size_t
        try:
            lib.sodium_init.argtypes, lib.sodium_init.restype = [], ctypes.c_int
            lib.sodium_memzero.argtypes, lib.sodium_memzero.restype = [ctypes.c_void_p, size], None
            lib.crypto_sign_seed_keypair.argtypes = [u8p, u8p, u8p]
            lib.crypto_sign_seed_keypair.restype = ctypes.c_int
            lib.crypto_sign_detached.argtypes = [u8p, ctypes.POINTER(ctypes.c_ulonglong), u8p, ctypes.c_ulonglong, u8p]
            lib.crypto_sign_detached.restype = ctypes.c_int
            sizes = (lib.crypto_sign_seedbytes(), lib.crypto_sign_publickeybytes(), lib.crypto_sign_secretkeybytes(),
                     lib.crypto_sign_bytes())
        except AttributeError as error:
            fail(f"{name} is not a usable libsodium ({error}); install the libsodium23 package")
        if sizes != (self.SEED_SIZE, self.PUBLIC_SIZE, self.SECRET_SIZE, self.SIGNATURE_SIZE):
            fail(f"{name} is not a usable libsodium (its Ed25519 sizes are {sizes})")
        # 0 on the first call, 1 once started already; -1 only if it cannot start.
        if lib.sodium_init() < 0:
            fail("libsodium failed to start")
        self.lib = lib

    def _key_pair(self, seed, public, secret):
        seed_buffer = (ctypes.c_ubyte * self.SEED_SIZE).from_buffer(seed)
        try:
            if self.lib.crypto_sign_seed_keypair(public, secret, seed_buffer) != 0:
                fail("libsodium could not make the key pair")
        finally:
            del seed_buffer

    def public_key(self, seed):
        """The public key (bytes) of seed, a bytearray of 32 bytes."""
        public = (ctypes.c_ubyte * self.PUBLIC_SIZE)()
        secret = (ctypes.c_ubyte * self.SECRET_SIZE)()
        try:
            self._key_pair(seed, public, secret)
        finally:
            self.lib.sodium_memzero(secret, self.SECRET_SIZE)
        return bytes(public)

    def sign(self, seed, message):
        """The 64-byte Ed25519 signature of message under seed, a bytearray of 32 bytes."""
        public = (ctypes.c_ubyte * self.PUBLIC_SIZE)()
        secret = (ctypes.c_ubyte * self.SECRET_SIZE)()
        signature = (ctypes.c_ubyte * self.SIGNATURE_SIZE)()
        text = (ctypes.c_ubyte * max(len(message), 1)).from_buffer_copy(message or b"\0")
        try:
            self._key_pair(seed, public, secret)
            if self.lib.crypto_sign_detached(signature, None, text, len(message), secret) != 0:
                fail("libsodium could not sign")
        finally:
            self.lib.sodium_memzero(secret, self.SECRET_SIZE)
        return bytes(signature)


def wipe(buffer):
    """Overwrites a bytearray that held key material."""
    for i in range(len(buffer)):
        buffer[i] = 0


def read_seed(path):
    with open(path, "rb") as f:
        text = f.read().strip()
    if not re.fullmatch(rb"[0-9a-f]{64}", text):
        fail(f"{path} holds no private seed (64 hexadecimal digits)")
    return bytearray.fromhex(text.decode())


def new(path):
    absolute = os.path.realpath(path)
    if absolute == ROOT or absolute.startswith(ROOT + os.sep):
        fail(f"the private seed must not lie in the source tree ({absolute})")
    sodium = Sodium()
    seed = bytearray(secrets.token_bytes(32))
    # Created for its owner alone, and never over an existing file: a lost seed cannot be made again.
    try:
        descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    except FileExistsError:
        fail(f"{path} exists already")
    with os.fdopen(descriptor, "w") as f:
        f.write(seed.hex() + "\n")
    os.chmod(path, 0o600)
    public = sodium.public_key(seed)
    wipe(seed)
    print(public.hex())


def public(seed_path):
    sodium = Sodium()
    seed = read_seed(seed_path)
    try:
        print(sodium.public_key(seed).hex())
    finally:
        wipe(seed)


def sign(seed_path, list_path, out_path):
    sodium = Sodium()
    seed = read_seed(seed_path)
    with open(list_path, "rb") as f:
        lines = [line.rstrip(b"\r") for line in f.read().split(b"\n") if line.strip()]
    for line in lines:
        if not LINE.fullmatch(line):
            fail(f"{list_path}: not a digest line: {line.decode(errors='replace')}")
    if not lines:
        fail(f"{list_path} lists nothing")
    body = b"".join(line + b"\n" for line in lines)
    try:
        signature = sodium.sign(seed, body)
    finally:
        wipe(seed)
    with open(out_path, "wb") as f:
        f.write(body + b"ed25519 " + signature.hex().encode() + b"\n")


def main(argv):
    if len(argv) == 2 and argv[0] == "new":
        new(argv[1])
    elif len(argv) == 2 and argv[0] == "public":
        public(argv[1])
    elif len(argv) == 4 and argv[0] == "sign":
        sign(*argv[1:])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
