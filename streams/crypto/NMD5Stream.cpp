#include "streams/crypto/NMD5Stream.h"

#include <bit>
#include <cstring>

#include "streams/crypto/NLittleEndian.h"

namespace {

using NLittleEndian::Load32;
using NLittleEndian::Store32;

// Per-round shift amounts and the sine-derived additive constants.
constexpr int Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr uint32_t Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr uint32_t MD5InitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
constexpr uint32_t VariantMultipliers[4] = {0x01000193, 0x00010001, 0x00000101, 0x01010101};

}  // namespace

NMD5Stream::NMD5Stream(int32_t variant) : variant_(variant) { Reset(); }

void NMD5Stream::Reset() {
    NHashStream::Reset();
    count_[0] = count_[1] = 0;
    for (int i = 0; i < 4; ++i)
        state_[i] = MD5InitialState[i] + static_cast<uint32_t>(variant_) * VariantMultipliers[i];
}

void NMD5Stream::Transform(const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load32(block + 4 * i);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        int round = i >> 4;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
            break;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + std::rotl(a + f + Sines[i] + x[g], Shifts[round][i & 3]);
        a = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void NMD5Stream::Write(const void* data, int32_t length) {
    if (length <= 0) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t index = (count_[0] >> 3) & 63;
    uint32_t bits = static_cast<uint32_t>(length) << 3;
    count_[0] += bits;
    if (count_[0] < bits) ++count_[1];
    count_[1] += static_cast<uint32_t>(length) >> 29;
    uint32_t n = static_cast<uint32_t>(length);
    uint32_t room = 64 - index;
    uint32_t i = 0;
    if (n >= room) {
        std::memcpy(buffer_ + index, bytes, room);
        Transform(buffer_);
        for (i = room; i + 63 < n; i += 64) Transform(bytes + i);
        index = 0;
    }
    std::memcpy(buffer_ + index, bytes + i, n - i);
}

void NMD5Stream::Finish() {
    uint8_t bits[8];
    Store32(bits, count_[0]);
    Store32(bits + 4, count_[1]);
    static const uint8_t padding[64] = {0x80};
    uint32_t index = (count_[0] >> 3) & 63;
    uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    Write(padding, static_cast<int32_t>(padLength));
    Write(bits, 8);
}

void NMD5Stream::WriteDigest(NStream& target) {
    uint8_t digest[16];
    for (int i = 0; i < 4; ++i) Store32(digest + 4 * i, state_[i]);
    target.Write(digest, 16);
}

NString NMD5Stream::HashData(const void* data, int32_t length) {
    NMD5Stream md5;
    md5.Write(data, length);
    md5.Finish();
    return GetDigestText(md5);
}
