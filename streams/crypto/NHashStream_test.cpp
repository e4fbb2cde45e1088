#include "streams/crypto/NHashStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/NException.h"
#include "streams/NMemoryStream.h"
#include "streams/crypto/NMD5Stream.h"
#include "streams/crypto/NRIPEMDStream.h"

#include "tests/data/crypto/NDigestFixtures.inc"

namespace {

std::string ToStd(const NString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
}

std::string DigestOf(NHashStream& stream, const void* data, int32_t length, int32_t piece) {
    stream.Reset();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int32_t done = 0; done < length; done += piece) stream.Write(bytes + done, std::min(piece, length - done));
    stream.Finish();
    return ToStd(NHashStream::GetDigestText(stream));
}

struct Vector {
    const char* message;
    const char* digest;
};

TEST(NMD5Stream, ReproducesThePublishedVectorsAsUpperCaseText) {
    static const Vector vectors[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    NMD5Stream md5;
    for (const Vector& v : vectors) {
        int32_t n = static_cast<int32_t>(std::char_traits<char>::length(v.message));
        EXPECT_EQ(DigestOf(md5, v.message, n, std::max(n, 1)), v.digest) << v.message;
        EXPECT_EQ(ToStd(NMD5Stream::HashData(v.message, n)), v.digest) << v.message;
    }
    // The digest stays after Finish and is the 16 state bytes.
    NMemoryStream bytes;
    md5.WriteDigest(bytes);
    EXPECT_EQ(bytes.GetSize(), md5.GetDigestSize());
    EXPECT_EQ(ToStd(NHashStream::GetDigestText(md5)), vectors[6].digest);
}

// Pieces of every size around the 64-byte block give Python's digest of the
// same random bytes; prefixes of 55 and 56 bytes cross the padding boundary.
TEST(NMD5Stream, PiecesAndPrefixesMatchPythonHashlib) {
    NMD5Stream md5;
    for (int32_t piece : {1, 55, 56, 63, 64, 200, 1000})
        EXPECT_EQ(DigestOf(md5, DigestFixtureData, sizeof DigestFixtureData, piece), DigestFixtureMD5) << piece;
    for (const DigestFixturePrefix& p : DigestFixturePrefixes)
        EXPECT_EQ(DigestOf(md5, DigestFixtureData, p.length, 7), p.md5) << p.length;
}

TEST(NRIPEMDStream, ReproducesThePublishedVectorsAsUpperCaseText) {
    static const Vector vectors[] = {
        {"", "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
        {"a", "0BDC9D2D256B3EE9DAAE347BE6F4DC835A467FFE"},
        {"abc", "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
        {"message digest", "5D0689EF49D2FAE572B881B123A85FFA21595F36"},
        {"abcdefghijklmnopqrstuvwxyz", "F71C27109C692C1B56BBDCEB5B9D2865B3708DBC"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "12A053384A9C0C88E405A06C27DCF49ADA62EB2B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "B0E20B6E3116640286ED3A87A5713079B21F5189"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "9B752E45573D4B39F4DBD3323CAB82BF63326BFB"},
    };
    NRIPEMDStream ripemd;
    for (const Vector& v : vectors) {
        int32_t n = static_cast<int32_t>(std::char_traits<char>::length(v.message));
        EXPECT_EQ(DigestOf(ripemd, v.message, n, std::max(n, 1)), v.digest) << v.message;
    }
    std::string million(1000000, 'a');
    EXPECT_EQ(DigestOf(ripemd, million.data(), 1000000, 4096), "52783243C1697BDBE16D37F97F68F08325DC1528");
    NMemoryStream bytes;
    ripemd.WriteDigest(bytes);
    EXPECT_EQ(bytes.GetSize(), ripemd.GetDigestSize());
}

TEST(NRIPEMDStream, PiecesAndPrefixesMatchPythonHashlib) {
    NRIPEMDStream ripemd;
    for (int32_t piece : {1, 55, 56, 63, 64, 200, 1000})
        EXPECT_EQ(DigestOf(ripemd, DigestFixtureData, sizeof DigestFixtureData, piece), DigestFixtureRIPEMD160)
            << piece;
    for (const DigestFixturePrefix& p : DigestFixturePrefixes)
        EXPECT_EQ(DigestOf(ripemd, DigestFixtureData, p.length, 7), p.ripemd160) << p.length;
}

TEST(NHashStream, UnsetBlockSizeAndReadingFail) {
    struct Bare : NHashStream {
        void WriteDigest(NStream&) override {}
        int32_t GetDigestSize() override { return 0; }
    } bare;
    try {
        bare.Write("x", 1);
        FAIL();
    } catch (const NException& e) {
        EXPECT_EQ(ToStd(e.Message()), "Cryptographic hash stream has not been initialized.");
        EXPECT_EQ(e.Code(), 0);
    }
    NMD5Stream md5;
    char buffer[4];
    try {
        md5.Read(buffer, 4);
        FAIL();
    } catch (const NException& e) {
        EXPECT_EQ(ToStd(e.Message()), "Service \"read from stream\" is not implemented.");
    }
}

}  // namespace
