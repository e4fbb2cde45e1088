#include "streams/crypto/NRIPEMDStream.h"

#include <bit>

#include "streams/crypto/NLittleEndian.h"

namespace {

// The five boolean functions, chosen by round (left line 0..4, right line 4..0).
inline uint32_t Mix(int f, uint32_t x, uint32_t y, uint32_t z) {
    switch (f) {
    case 0: return x ^ y ^ z;
    case 1: return (x & y) | (~x & z);
    case 2: return (x | ~y) ^ z;
    case 3: return (x & z) | (y & ~z);
    default: return x ^ (y | ~z);
    }
}

constexpr uint8_t WordLeft[80] = {0,  1, 2,  3, 4,  5,  6, 7,  8, 9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
                                  10, 6, 15, 3, 12, 0,  9, 5,  2, 14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,
                                  2,  7, 0,  6, 13, 11, 5, 12, 1, 9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15,
                                  14, 5, 6,  2, 4,  0,  5, 9,  7, 12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13};
constexpr uint8_t WordRight[80] = {5,  14, 7,  0,  9,  2,  11, 4,  13, 6, 15, 8, 1,  10, 3,  12, 6, 11, 3, 7,
                                   0,  13, 5,  10, 14, 15, 8,  12, 4,  9, 1,  2, 15, 5,  1,  3,  7, 14, 6, 9,
                                   11, 8,  12, 2,  10, 0,  4,  13, 8,  6, 4,  1, 3,  11, 15, 0,  5, 12, 2, 13,
                                   9,  7,  10, 14, 12, 15, 10, 4,  1,  5, 8,  7, 6,  2,  13, 14, 0, 3,  9, 11};
constexpr uint8_t ShiftLeft[80] = {11, 14, 15, 12, 5, 8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
                                   11, 9,  7,  15, 7, 12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
                                   14, 8,  13, 6,  5, 12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
                                   8,  6,  5,  12, 9, 15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr uint8_t ShiftRight[80] = {8,  9,  9,  11, 13, 15, 15, 5, 7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
                                    12, 8,  9,  11, 7,  7,  12, 7, 6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
                                    12, 13, 5,  14, 13, 13, 7,  5, 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
                                    12, 5,  15, 8,  8,  5,  12, 9, 12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t ConstLeft[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr uint32_t ConstRight[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};
constexpr uint32_t RIPEMDInitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

}  // namespace

NRIPEMDStream::NRIPEMDStream() : NHashStream(64) { Reset(); }

void NRIPEMDStream::Reset() {
    NHashStream::Reset();
    for (int i = 0; i < 5; ++i) state_[i] = RIPEMDInitialState[i];
    count_[0] = count_[1] = 0;
}

void NRIPEMDStream::Compress(const uint32_t* x) {
    uint32_t al = state_[0], bl = state_[1], cl = state_[2], dl = state_[3], el = state_[4];
    uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
    for (int j = 0; j < 80; ++j) {
        int round = j >> 4;
        uint32_t t = std::rotl(al + Mix(round, bl, cl, dl) + x[WordLeft[j]] + ConstLeft[round], ShiftLeft[j]) + el;
        al = el;
        el = dl;
        dl = std::rotl(cl, 10);
        cl = bl;
        bl = t;
        t = std::rotl(ar + Mix(4 - round, br, cr, dr) + x[WordRight[j]] + ConstRight[round], ShiftRight[j]) + er;
        ar = er;
        er = dr;
        dr = std::rotl(cr, 10);
        cr = br;
        br = t;
    }
    uint32_t t = state_[1] + cl + dr;
    state_[1] = state_[2] + dl + er;
    state_[2] = state_[3] + el + ar;
    state_[3] = state_[4] + al + br;
    state_[4] = state_[0] + bl + cr;
    state_[0] = t;
}

void NRIPEMDStream::ProcessBlock(const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = NLittleEndian::Load32(block + 4 * i);
    Compress(x);
    count_[0] += 64;
    if (count_[0] < 64) ++count_[1];
}

void NRIPEMDStream::Finish() {
    uint32_t low = count_[0] + static_cast<uint32_t>(pending_);
    uint32_t high = count_[1] + (low < count_[0] ? 1 : 0);
    uint32_t x[16] = {};
    for (int32_t i = 0; i < pending_; ++i) x[i >> 2] ^= uint32_t(block_[i]) << (8 * (i & 3));
    x[pending_ >> 2] ^= uint32_t(0x80) << (8 * (pending_ & 3));
    if (pending_ > 55) {
        Compress(x);
        for (uint32_t& w : x) w = 0;
    }
    x[14] = low << 3;
    x[15] = (low >> 29) | (high << 3);
    Compress(x);
    pending_ = 0;
}

void NRIPEMDStream::WriteDigest(NStream& target) {
    uint8_t digest[20];
    for (int i = 0; i < 5; ++i) NLittleEndian::Store32(digest + 4 * i, state_[i]);
    target.Write(digest, 20);
}
