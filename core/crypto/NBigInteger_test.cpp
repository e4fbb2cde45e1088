#include "core/crypto/NBigInteger.h"

#include <gtest/gtest.h>

#include <string>

#include "core/NException.h"
#include "core/crypto/NSecureRandom.h"
#include "core/crypto/tools/NBigIntegerFixtures.inc"

namespace {

// A number from hexadecimal text (most significant digit first), words words wide.
NBigInteger FromHex(const std::string& hex, int32_t words = 0) {
    int32_t needed = static_cast<int32_t>((hex.size() + 7) / 8);
    NBigInteger n(0, std::max(words, needed));
    for (size_t i = 0; i < hex.size(); ++i) {
        size_t digit = hex.size() - 1 - i;
        char c = hex[i];
        uint32_t v = c <= '9' ? uint32_t(c - '0') : uint32_t(c - 'A' + 10);
        n.Words()[digit / 8] |= v << (4 * (digit % 8));
    }
    return n;
}

std::string ToHex(const NBigInteger& n) {
    NString text = NBigInteger::ToHexText(n);
    std::string s;
    for (int32_t i = 0; i < text.Length(); ++i) s += static_cast<char>(text[i]);
    size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

TEST(NBigInteger, WordRoutines) {
    uint32_t a = 0xFFFFFFFF, product[2];
    EXPECT_EQ(NBigInteger::Multiply(product, &a, &a, 1), 0);
    EXPECT_EQ(product[0], 1u);
    EXPECT_EQ(product[1], 0xFFFFFFFEu);

    uint32_t low = 7, remainder = 7;
    const uint32_t one[2] = {0, 0x80000000};
    EXPECT_EQ(NBigInteger::DivideDoubleWord(low, remainder, one, 0x7FFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(low | remainder, 0u);
    EXPECT_EQ(NBigInteger::DivideDoubleWord(low, remainder, one, 0x80000000), 1u);
    EXPECT_EQ(low | remainder, 0u);
    const uint32_t pair[2] = {0x12345678, 0x9ABCDEF0};
    EXPECT_EQ(NBigInteger::DivideDoubleWord(low, remainder, pair, 0x87654321), 1u);
    uint64_t rest = (uint64_t(0x9ABCDEF0 - 0x87654321) << 32) | 0x12345678;
    EXPECT_EQ(low, uint32_t(rest / 0x87654321));
    EXPECT_EQ(remainder, uint32_t(rest % 0x87654321));

    const uint32_t dividend[3] = {0x89ABCDEF, 0x01234567, 0x00000005};  // 5 × 2^64 + ...
    uint32_t quotient[3] = {9, 9, 9};
    EXPECT_EQ(NBigInteger::DivideByWord(quotient, dividend, 0, 3), 0u);
    EXPECT_EQ(quotient[0], 9u);  // nothing written
    // (5 × 2^64 + 0x0123456789ABCDEF) / 1000, by Python.
    EXPECT_EQ(NBigInteger::DivideByWord(quotient, dividend, 1000, 3), 0x3CFu);
    EXPECT_EQ(quotient[0], 0x3939C594u);
    EXPECT_EQ(quotient[1], 0x147F8A5u);
    EXPECT_EQ(quotient[2], 0u);

    uint32_t words[3] = {5, 6, 7};
    NBigInteger::SetSmall(words, 42, 3);
    EXPECT_EQ(words[0], 42u);
    EXPECT_EQ(words[1] | words[2], 0u);
}

// Against Python's integers: long division (one-word divisors, equal
// numbers, smaller dividends, estimates that need correcting), modular
// powers (exponents 0 and 1, an unreduced base, modulus 1) and inverses.
TEST(NBigInteger, DivisionPowerAndInverseMatchPython) {
    for (const DivideCase& c : DivideCases) {
        NBigInteger q, r;
        ASSERT_EQ(NBigInteger::Divide(FromHex(c.a), FromHex(c.b), q, r), 0);
        EXPECT_EQ(ToHex(q), c.q) << c.a << " / " << c.b;
        EXPECT_EQ(ToHex(r), c.r) << c.a << " % " << c.b;
    }
    NBigInteger q(3, 1), r(4, 1);
    EXPECT_EQ(NBigInteger::Divide(FromHex("5"), NBigInteger(0, 2), q, r), -1);
    EXPECT_EQ(ToHex(q), "3");

    for (const ModPowCase& c : ModPowCases) {
        NBigInteger result;
        ASSERT_EQ(NBigInteger::ModPow(result, FromHex(c.base), FromHex(c.exponent), FromHex(c.modulus)), 0);
        EXPECT_EQ(ToHex(result), c.result) << c.base << " ^ " << c.exponent << " mod " << c.modulus;
    }
    NBigInteger result;
    EXPECT_EQ(NBigInteger::ModPow(result, NBigInteger(), FromHex("3"), FromHex("7")), -1);
    EXPECT_THROW(NBigInteger::ModPow(result, FromHex("3"), FromHex("3"), NBigInteger(7, 205)), NException);

    for (const InverseCase& c : InverseCases) {
        NBigInteger inverse;
        ASSERT_TRUE(NBigInteger::ModInverse(inverse, FromHex(c.a), FromHex(c.modulus)));
        EXPECT_EQ(ToHex(inverse), c.inverse) << c.a << " mod " << c.modulus;
    }
    NBigInteger none;
    EXPECT_FALSE(NBigInteger::ModInverse(none, FromHex("6"), FromHex("9")));

    // At the longest modulus (2^6528 - 1, every word set) the double-length
    // products come out whole: (n - 1)^2 = n (n - 2) + 1.
    const std::string n(NBigInteger::MaxWords * 8, 'F');
    std::string minusOne = n, minusTwo = n;
    minusOne.back() = 'E';
    minusTwo.back() = 'D';
    ASSERT_EQ(NBigInteger::ModPow(result, FromHex(minusOne), FromHex("3"), FromHex(n)), 0);
    EXPECT_EQ(ToHex(result), minusOne);
    NBigInteger square(0, 2 * NBigInteger::MaxWords);
    NBigInteger::Multiply(square.Words(), FromHex(minusOne).Words(), FromHex(minusOne).Words(), NBigInteger::MaxWords);
    ASSERT_EQ(NBigInteger::Divide(square, FromHex(n), q, r), 0);
    EXPECT_EQ(ToHex(q), minusTwo);
    EXPECT_EQ(ToHex(r), "1");
}

TEST(NBigInteger, ProbablePrimes) {
    struct Case {
        const char* hex;
        bool prime;
    };
    const Case cases[] = {
        {"2", true},
        {"3", true},
        {"5", true},
        {"6B", true},  // 107
        {"6D", true},
        {"1FFFFFFFFFFFFFFF", true},  // 109, 2^61 - 1
        {"231", false},
        {"451", false},
        {"A051", false},  // 561, 1105, 41041 (Carmichael)
        {"0", false},
        {"1", false},
        {"4", false},
        {"9", false},
        {"2FB7", false},   // 12215 = 5·7·349
        {"15925", false},  // 88357 = 149·593, a strong pseudoprime to base 2
        {"1FFFFFFFFFFFFFFD", false},
        {"FFFFFFFFFFFFFFC5", true},                  // 2^64 - 59
        {"7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", true},  // 2^127 - 1
        {"FFFFFFFDFFFFFFF80000001", false},          // (2^31 - 1)(2^61 - 1)
    };
    for (const Case& c : cases) EXPECT_EQ(NBigInteger::IsProbablePrime(FromHex(c.hex, 3), 20), c.prime) << c.hex;
}

TEST(NBigInteger, GeneratePrimeSetsTheTopBitsAndRefusesAnEmptyNumber) {
    NBigInteger p(0, 2);
    NBigInteger::GeneratePrime(p, 20);
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Words()[1] & 0xC0000000u, 0xC0000000u);
    EXPECT_TRUE(NBigInteger::IsProbablePrime(p, 20));
    NBigInteger empty;
    try {
        NBigInteger::GeneratePrime(empty, 5);
        FAIL();
    } catch (const NException& e) {
        EXPECT_TRUE(e.Message() == NString("Big integer object has not been initialized."));
    }
}

TEST(NSecureRandom, FillsWithChangingBytes) {
    uint8_t a[64] = {}, b[64] = {};
    NSecureRandomFill(a, 64);
    NSecureRandomFill(b, 64);
    EXPECT_NE(std::string(a, a + 64), std::string(b, b + 64));
    EXPECT_NE(std::string(a, a + 64), std::string(64, '\0'));
    NSecureRandomFill(nullptr, 0);  // nothing to fill
}

}  // namespace
