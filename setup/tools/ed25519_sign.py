"""Ed25519 signatures (RFC 8032) of the setup program's digest lists, by the plain arithmetic of the curve in
Python's integers: slow, but a digest list is a few short lines. The setup program checks them with
libsodium. Used by the end-to-end test's update server, for the test key only (setup/update/NUpdateTestSupport.h).

Not constant-time: its scalar multiplication branches on the private key's bits. The maker's real key is
never signed with it; scripts/maker-key.py hands that key to libsodium.

    public_key(seed)          the 32-byte public key of a 32-byte private seed
    sign(seed, message)       the 64-byte signature of message
    signed_list(seed, body)   a digest list's text body followed by its "ed25519 <hex>" line
"""

import hashlib

_P = 2 ** 255 - 19
_L = 2 ** 252 + 27742317777372353535851937790883648493
_D = -121665 * pow(121666, _P - 2, _P) % _P


def _add(a, b):
    x1, y1, z1, t1 = a
    x2, y2, z2, t2 = b
    k = (y1 - x1) * (y2 - x2) % _P
    m = (y1 + x1) * (y2 + x2) % _P
    c = 2 * t1 * t2 * _D % _P
    d = 2 * z1 * z2 % _P
    e, f, g, h = m - k, d - c, d + c, m + k
    return e * f % _P, g * h % _P, f * g % _P, e * h % _P


def _multiply(scalar, point):
    result = (0, 1, 1, 0)
    while scalar:
        if scalar & 1:
            result = _add(result, point)
        point = _add(point, point)
        scalar >>= 1
    return result


def _encode(point):
    zi = pow(point[2], _P - 2, _P)
    x, y = point[0] * zi % _P, point[1] * zi % _P
    return (y | (x & 1) << 255).to_bytes(32, "little")


def _base():
    y = 4 * pow(5, _P - 2, _P) % _P
    x2 = (y * y - 1) * pow(_D * y * y + 1, _P - 2, _P) % _P
    x = pow(x2, (_P + 3) // 8, _P)
    if (x * x - x2) % _P:
        x = x * pow(2, (_P - 1) // 4, _P) % _P
    if x & 1:
        x = _P - x
    return x, y, 1, x * y % _P


def _secret(seed):
    if len(seed) != 32:
        raise ValueError("an Ed25519 seed has 32 bytes")
    digest = hashlib.sha512(seed).digest()
    return int.from_bytes(digest[:32], "little") & ((1 << 254) - 8) | (1 << 254), digest[32:]


def public_key(seed):
    return _encode(_multiply(_secret(seed)[0], _base()))


def sign(seed, message):
    a, prefix = _secret(seed)
    public = _encode(_multiply(a, _base()))
    r = int.from_bytes(hashlib.sha512(prefix + message).digest(), "little") % _L
    big_r = _encode(_multiply(r, _base()))
    h = int.from_bytes(hashlib.sha512(big_r + public + message).digest(), "little") % _L
    return big_r + ((r + h * a) % _L).to_bytes(32, "little")


def signed_list(seed, body):
    """The list's body (bytes, its lines ending in a line feed) and its signature line."""
    return body + b"ed25519 " + sign(seed, body).hex().encode() + b"\n"
