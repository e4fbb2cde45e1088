#include "streams/crypto/NCryptoStream.h"

#include <gtest/gtest.h>

#include <string>

#include "core/NException.h"
#include "streams/NMemoryStream.h"
#include "streams/crypto/NBlowfishStream.h"
#include "streams/crypto/NRSAStream.h"
#include "streams/crypto/tools/NRSAFixtures.inc"

namespace {

std::string Bytes(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string CryptoWritten(NMemoryStream& m) {
    if (m.GetSize() == 0) return std::string();
    return std::string(reinterpret_cast<const char*>(m.Block()->data), static_cast<size_t>(m.GetSize()));
}

// Each 4-byte half reversed: the published vectors write the halves most
// significant byte first, the stream reads them little-endian.
std::string SwapHalves(std::string block) {
    std::swap(block[0], block[3]);
    std::swap(block[1], block[2]);
    std::swap(block[4], block[7]);
    std::swap(block[5], block[6]);
    return block;
}

std::string Encode(NBufferingStream& s, const std::string& plain, int32_t codedSize) {
    std::string coded(static_cast<size_t>(codedSize), '\0');
    s.EncodeBlock(reinterpret_cast<const uint8_t*>(plain.data()), reinterpret_cast<uint8_t*>(coded.data()));
    return coded;
}

std::string Decode(NBufferingStream& s, const std::string& coded, int32_t plainSize) {
    std::string plain(static_cast<size_t>(plainSize), '\0');
    s.DecodeBlock(reinterpret_cast<const uint8_t*>(coded.data()), reinterpret_cast<uint8_t*>(plain.data()));
    return plain;
}

std::string ReadBack(NCryptoStream& reader, int32_t piece) {
    std::string out;
    char buffer[256];
    for (;;) {
        int32_t n = reader.Read(buffer, piece);
        out.append(buffer, static_cast<size_t>(n));
        if (n < piece) return out;
    }
}

template <typename F>
void ExpectFailure(F&& f, const char* message, int32_t code) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_TRUE(e.Message() == NString(message)) << message;
        EXPECT_EQ(e.Code(), code);
    }
}

// The published vectors with 8-byte keys; repeating the key seven times
// fills the 56-byte key so that the schedule sees the same cycle of bytes.
TEST(NBlowfishStream, PublishedVectorsAfterTheLittleEndianReading) {
    struct Vector {
        const char *key, *plain, *cipher;
    };
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    NMemoryStream target;
    NBlowfishStream blowfish(&target);
    for (const Vector& v : vectors) {
        std::string key;
        for (int i = 0; i < 7; ++i) key += Bytes(v.key);
        blowfish.SetKeyBytes(key.data(), 56, false);
        std::string coded = Encode(blowfish, SwapHalves(Bytes(v.plain)), 8);
        EXPECT_EQ(SwapHalves(coded), Bytes(v.cipher)) << v.key;
        EXPECT_EQ(Decode(blowfish, coded, 8), SwapHalves(Bytes(v.plain))) << v.key;
    }
    // The key text "abc" is the 56-byte key a, b, c and 53 zero bytes.
    std::string block = "8 bytes!";
    std::string padded = std::string("abc") + std::string(53, '\0');
    blowfish.SetKeyBytes(padded.data(), 56, false);
    std::string expected = Encode(blowfish, block, 8);
    blowfish.SetKeyText(NString("abc"));
    EXPECT_EQ(Encode(blowfish, block, 8), expected);
    NMemoryStream key;
    blowfish.WriteKey(key, false);
    EXPECT_EQ(CryptoWritten(key), padded);
}

TEST(NBlowfishStream, StreamFramingAndRoundTrip) {
    const std::string message = "twenty bytes of data";  // 20
    NMemoryStream target;
    NBlowfishStream writer(&target);
    writer.SetKeyText(NString("abc"));
    writer.Write(message.data(), 20);
    EXPECT_EQ(target.GetSize(), 16);  // two blocks at once
    writer.Finish();
    std::string coded = CryptoWritten(target);
    ASSERT_EQ(coded.size(), 20u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(uint8_t(coded[16 + i]), uint8_t(message[16 + i] ^ message[8 + i]));

    for (int32_t piece : {3, 64}) {
        NMemoryStream source;
        source.Write(coded.data(), 20);
        source.Seek(0, NStream::FromStart);
        NBlowfishStream reader(&source);
        reader.SetKeyText(NString("abc"));
        EXPECT_EQ(ReadBack(reader, piece), message) << piece;
    }

    // A generated key differs each time and round-trips through a key stream.
    NBlowfishStream a(&target), b(&target);
    a.GenerateKey(false);
    b.GenerateKey(false);
    NMemoryStream keyA, keyB;
    a.WriteKey(keyA, false);
    b.WriteKey(keyB, false);
    EXPECT_NE(CryptoWritten(keyA), CryptoWritten(keyB));
    std::string block = "12345678";
    std::string coded8 = Encode(a, block, 8);
    keyA.Seek(0, NStream::FromStart);
    b.ReadKey(keyA, false);
    EXPECT_EQ(Decode(b, coded8, 8), block);
}

TEST(NCryptoStream, RefusedKeyOperations) {
    NMemoryStream target;
    NBlowfishStream blowfish(&target);
    blowfish.SetKeyText(NString("abc"));
    std::string before = Encode(blowfish, "abcdefgh", 8);
    std::string shortKey(55, 'k');
    ExpectFailure([&] { blowfish.SetKeyBytes(shortKey.data(), 55, false); },
                  "Could not read required data from stream.", 256);
    EXPECT_EQ(Encode(blowfish, "abcdefgh", 8), before);  // the earlier key stays
    ExpectFailure([&] { blowfish.SetKeyLength(128); }, "Service \"set crypto key length\" is not implemented.", 1);

    NRSAStream rsa(&target, 0, 64);
    ExpectFailure([&] { rsa.SetKeyText(NString("abc")); },
                  "Service \"set crypto-stream key in text form\" is not implemented.", 1);
    std::string shortRsa(15, 'k');
    ExpectFailure([&] { rsa.SetKeyBytes(shortRsa.data(), 15, false); }, "Could not read required data from stream.",
                  256);
    NRSAStream none(&target);
    ExpectFailure([&] { none.Write("x", 1); }, "Buffering stream has not been initialized.", 258);
}

TEST(NRSAStream, KeyLengthsAndTheirLimit) {
    NMemoryStream target;
    NRSAStream rsa(&target);
    struct Case {
        int32_t bits, bytes;
    };
    for (Case c : {Case{1024, 128}, Case{1000, 128}, Case{1, 8}, Case{6528, 816}, Case{0, 0}, Case{-126, 0},
                   Case{-127, -8}, Case{-1 << 20, -131064}}) {
        rsa.SetKeyLength(c.bits);
        EXPECT_EQ(rsa.KeyBytes(), c.bytes) << c.bits;
        EXPECT_EQ(rsa.Modulus().Count(), c.bytes > 0 ? c.bytes / 4 : 0);
        // Without blocks the stream refuses to work.
        if (c.bytes <= 0) ExpectFailure([&] { rsa.Write("x", 1); }, "Buffering stream has not been initialized.", 258);
    }
    for (int32_t bits : {6529, 1 << 20, INT32_MAX})
        ExpectFailure([&] { rsa.SetKeyLength(bits); }, "The RSA key length must not exceed 6528 bits.", 2);
}

// Keys made by Python: the encrypted block equals pow(m, e, n), decrypting
// restores it, and the public key reads back from the stream form.
TEST(NRSAStream, BlocksMatchPythonPow) {
    for (const RSAFixture& f : RSAFixtures) {
        const int32_t L = f.keyBytes;
        NMemoryStream target;
        NRSAStream rsa(&target, 0, 8 * L);
        std::string privateKey = std::string(f.n, static_cast<size_t>(L)) + std::string(f.d, static_cast<size_t>(L));
        std::string publicKey = std::string(f.n, static_cast<size_t>(L)) + std::string(f.e, static_cast<size_t>(L));
        rsa.SetKeyBytes(publicKey.data(), 2 * L, false);
        rsa.SetKeyBytes(privateKey.data(), 2 * L, true);
        std::string plain(f.plain, static_cast<size_t>(L / 2));
        std::string coded = Encode(rsa, plain, L);
        EXPECT_EQ(coded, std::string(f.coded, static_cast<size_t>(L))) << L;
        EXPECT_EQ(Decode(rsa, coded, L / 2), plain) << L;
        NMemoryStream key;
        rsa.WriteKey(key, false);
        EXPECT_EQ(CryptoWritten(key), publicKey);
    }
}

// n = p q from e and d: with k = e d - 1, some g^(k / 2^i) is a square root
// of 1 other than +-1, and gcd(root - 1, n) is a factor. Lets the test check
// e d = 1 mod (p - 1)(q - 1) without the primes.
bool FindPhi(const NBigInteger& n, const NBigInteger& e, const NBigInteger& d, NBigInteger& phi) {
    const int32_t w = n.Count();
    NBigInteger k(0, 2 * w);
    NBigInteger::Multiply(k.Words(), e.Words(), d.Words(), w);
    for (int32_t i = 0; k.Words()[i]-- == 0; ++i) {
    }
    for (uint32_t g = 2; g < 200; ++g) {
        NBigInteger t = k;
        while ((t.Words()[0] & 1) == 0) {
            // t /= 2
            for (int32_t i = 0; i < t.Count(); ++i)
                t.Words()[i] = (t.Words()[i] >> 1) | (i + 1 < t.Count() ? t.Words()[i + 1] << 31 : 0);
            NBigInteger x, base(g, w);
            NBigInteger::ModPow(x, base, t, n);
            if (NBigInteger::Compare(x, NBigInteger(1, 1)) == 0) continue;
            // gcd(x - 1, n) by Euclid.
            NBigInteger a = x, b = n, q, r;
            for (int32_t i = 0; a.Words()[i]-- == 0; ++i) {
            }
            while (!a.IsZero()) {
                NBigInteger::Divide(b, a, q, r);
                b = a;
                a = r;
            }
            NBigInteger one(1, 1);
            if (NBigInteger::Compare(b, one) == 0 || NBigInteger::Compare(b, n) == 0) continue;
            NBigInteger p = b, other, rest;
            NBigInteger::Divide(n, p, other, rest);
            // phi = n - p - q + 1 = (p - 1)(q - 1)
            p.Resize(w);
            other.Resize(w);
            for (int32_t i = 0; p.Words()[i]-- == 0; ++i) {
            }
            for (int32_t i = 0; other.Words()[i]-- == 0; ++i) {
            }
            NBigInteger wide(0, 2 * w);
            NBigInteger::Multiply(wide.Words(), p.Words(), other.Words(), w);
            phi = wide;
            return true;
        }
    }
    return false;
}

TEST(NRSAStream, GeneratedKeysRoundTripAndInvertModuloPhi) {
    struct Case {
        int32_t bits;
        bool randomExponent;
    };
    for (Case c : {Case{128, false}, Case{128, true}, Case{1024, false}}) {
        NMemoryStream target;
        NRSAStream writer(&target, 0, c.bits);
        writer.GenerateKeys(c.randomExponent);
        const int32_t L = writer.KeyBytes();
        if (!c.randomExponent) {
            EXPECT_EQ(writer.PublicExponent().Count(), L / 4);
            EXPECT_TRUE(NBigInteger::Compare(writer.PublicExponent(), NBigInteger(65537, 1)) == 0);
        }
        NBigInteger phi, product(0, 2 * (L / 4)), q, r;
        ASSERT_TRUE(FindPhi(writer.Modulus(), writer.PublicExponent(), writer.PrivateExponent(), phi));
        NBigInteger::Multiply(product.Words(), writer.PublicExponent().Words(), writer.PrivateExponent().Words(),
                              L / 4);
        NBigInteger::Divide(product, phi, q, r);
        EXPECT_TRUE(NBigInteger::Compare(r, NBigInteger(1, 1)) == 0) << c.bits;

        // 10 bytes with 16-byte keys: two blocks of 16 coded bytes; the
        // reader gets the 10 bytes and the 6 zero bytes of the padding.
        std::string message = c.bits == 128 ? std::string("ten bytes!") : std::string(150, 'r');
        writer.Write(message.data(), static_cast<int32_t>(message.size()));
        writer.Finish();
        const int32_t blocks = static_cast<int32_t>((message.size() + L / 2 - 1) / (L / 2));
        EXPECT_EQ(target.GetSize(), blocks * L);
        NMemoryStream key;
        writer.WriteKey(key, true);
        target.Seek(0, NStream::FromStart);
        NRSAStream reader(&target, 0, c.bits);
        NDataBlockHolder keyBytes(key.GetBuffer());
        reader.SetKeyBytes(keyBytes->data, static_cast<int32_t>(key.GetSize()), true);
        std::string expected = message + std::string(static_cast<size_t>(blocks * (L / 2)) - message.size(), '\0');
        EXPECT_EQ(ReadBack(reader, 3), expected) << c.bits;
    }
}

}  // namespace
