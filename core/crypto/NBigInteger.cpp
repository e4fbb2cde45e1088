#include "core/crypto/NBigInteger.h"

#include <algorithm>

#include "core/NException.h"
#include "core/crypto/NSecureRandom.h"

namespace {

// The work numbers are vectors sized by their operands, not fixed areas of
// MaxWords words on the stack: the double-length products that ModPow and
// the prime test reduce, and the product e × d that key generation divides
// to check its exponents, hold up to 2 × MaxWords (408) words, so an area of
// MaxWords words would be overrun (a corrupted stack) by every key above
// 3264 bits.
using WordVector = std::vector<uint32_t>;

// Significant words (leading zero words dropped).
int32_t Length(const uint32_t* w, int32_t n) {
    while (n > 0 && w[n - 1] == 0) --n;
    return n;
}

int32_t CompareWords(const uint32_t* a, int32_t na, const uint32_t* b, int32_t nb) {
    na = Length(a, na);
    nb = Length(b, nb);
    if (na != nb) return na < nb ? -1 : 1;
    for (int32_t i = na - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

void CheckSize(int32_t count) {
    if (count > NBigInteger::MaxWords) NThrowInvalidArgument(TranslateText("Big integer is longer than 6528 bits."));
}

// a × b for any word counts, na + nb words.
WordVector MultiplyAny(const WordVector& a, const WordVector& b) {
    WordVector product(a.size() + b.size(), 0);
    for (size_t i = 0; i < b.size(); ++i) {
        uint64_t carry = 0;
        if (b[i] == 0) continue;
        for (size_t j = 0; j < a.size(); ++j) {
            uint64_t t = uint64_t(a[j]) * b[i] + carry + product[i + j];
            product[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        product[i + a.size()] = uint32_t(carry);
    }
    return product;
}

// a -= b where a >= b in value.
void SubtractInPlace(WordVector& a, const WordVector& b) {
    int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int64_t t = int64_t(a[i]) - (i < b.size() ? int64_t(b[i]) : 0) - borrow;
        a[i] = uint32_t(t);
        borrow = t < 0 ? 1 : 0;
    }
}

// a += b, widening a by one word on a carry out of the top.
void AddInPlace(WordVector& a, const WordVector& b) {
    if (a.size() < b.size()) a.resize(b.size(), 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t t = uint64_t(a[i]) + (i < b.size() ? b[i] : 0) + carry;
        a[i] = uint32_t(t);
        carry = t >> 32;
    }
    if (carry != 0) a.push_back(uint32_t(carry));
}

// Remainder of u modulo v (v non-zero), as many words as v.
WordVector Modulo(const WordVector& u, const WordVector& v) {
    NBigInteger dividend, divisor, quotient, remainder;
    dividend.Resize(static_cast<int32_t>(u.size()));
    std::copy(u.begin(), u.end(), dividend.Words());
    divisor.Resize(static_cast<int32_t>(v.size()));
    std::copy(v.begin(), v.end(), divisor.Words());
    NBigInteger::Divide(dividend, divisor, quotient, remainder);
    return WordVector(remainder.Words(), remainder.Words() + remainder.Count());
}

WordVector ToWords(const NBigInteger& n) { return WordVector(n.Words(), n.Words() + n.Count()); }

void FromWords(NBigInteger& n, const WordVector& w, int32_t count) {
    n.Resize(count);
    for (int32_t i = 0; i < count; ++i) n.Words()[i] = i < static_cast<int32_t>(w.size()) ? w[i] : 0;
}

constexpr uint32_t SmallPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43, 47,
                                    53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};

}  // namespace

NBigInteger::NBigInteger(uint32_t value, int32_t count) {
    Resize(count);
    if (count > 0) SetSmall(words_.data(), value, count);
}

bool NBigInteger::IsZero() const { return Length(words_.data(), Count()) == 0; }

int32_t NBigInteger::Compare(const NBigInteger& a, const NBigInteger& b) {
    return CompareWords(a.Words(), a.Count(), b.Words(), b.Count());
}

void NBigInteger::SetSmall(uint32_t* words, uint32_t value, int32_t n) {
    if (n < 1) return;
    words[0] = value;
    for (int32_t i = 1; i < n; ++i) words[i] = 0;
}

int32_t NBigInteger::Multiply(uint32_t* product, const uint32_t* a, const uint32_t* b, int32_t n) {
    for (int32_t i = 0; i < 2 * n; ++i) product[i] = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint64_t carry = 0;
        if (b[i] != 0) {
            for (int32_t j = 0; j < n; ++j) {
                uint64_t t = uint64_t(a[j]) * b[i] + carry + product[i + j];
                product[i + j] = uint32_t(t);
                carry = t >> 32;
            }
        }
        product[i + n] = uint32_t(carry);
    }
    return 0;
}

uint32_t NBigInteger::DivideDoubleWord(uint32_t& lowQuotient, uint32_t& remainder, const uint32_t dividend[2],
                                       uint32_t divisor) {
    if ((divisor & 0x80000000u) == 0) {
        lowQuotient = 0;
        remainder = 0;
        return 0xFFFFFFFFu;
    }
    uint32_t high = dividend[1] >= divisor ? 1 : 0;
    uint64_t r = dividend[1] - (high != 0 ? divisor : 0);
    uint64_t value = (r << 32) | dividend[0];
    lowQuotient = uint32_t(value / divisor);
    remainder = uint32_t(value % divisor);
    return high;
}

uint32_t NBigInteger::DivideByWord(uint32_t* quotient, const uint32_t* dividend, uint32_t divisor, int32_t n) {
    if (n <= 0 || divisor == 0) return 0;
    int shift = __builtin_clz(divisor);
    uint32_t d = divisor << shift;
    uint32_t r = 0;
    // The dividend is shifted with the divisor, one word at a time from the top.
    uint32_t top = shift != 0 ? dividend[n - 1] >> (32 - shift) : 0;
    r = top;
    for (int32_t i = n - 1; i >= 0; --i) {
        uint32_t word = dividend[i] << shift;
        if (shift != 0 && i > 0) word |= dividend[i - 1] >> (32 - shift);
        uint32_t pair[2] = {word, r};
        uint32_t low;
        DivideDoubleWord(low, r, pair, d);  // r < d, so the high quotient word is 0
        quotient[i] = low;
    }
    return r >> shift;
}

int32_t NBigInteger::Divide(const NBigInteger& dividend, const NBigInteger& divisor, NBigInteger& quotient,
                            NBigInteger& remainder) {
    const int32_t n = Length(divisor.Words(), divisor.Count());
    if (n == 0) return -1;
    const int32_t m = Length(dividend.Words(), dividend.Count());
    WordVector q(static_cast<size_t>(std::max(dividend.Count(), 1)), 0);
    WordVector r(static_cast<size_t>(divisor.Count()), 0);
    if (CompareWords(dividend.Words(), m, divisor.Words(), n) < 0) {
        std::copy(dividend.Words(), dividend.Words() + m, r.begin());
    } else if (n == 1) {
        r[0] = DivideByWord(q.data(), dividend.Words(), divisor.Words()[0], m);
    } else {
        // Schoolbook long division with the divisor normalised (top bit set).
        const int s = __builtin_clz(divisor.Words()[n - 1]);
        const uint32_t* v = divisor.Words();
        const uint32_t* u = dividend.Words();
        WordVector vn(static_cast<size_t>(n)), un(static_cast<size_t>(m + 1));
        for (int32_t i = n - 1; i > 0; --i) vn[i] = (v[i] << s) | (s != 0 ? v[i - 1] >> (32 - s) : 0);
        vn[0] = v[0] << s;
        un[m] = s != 0 ? u[m - 1] >> (32 - s) : 0;
        for (int32_t i = m - 1; i > 0; --i) un[i] = (u[i] << s) | (s != 0 ? u[i - 1] >> (32 - s) : 0);
        un[0] = u[0] << s;
        for (int32_t j = m - n; j >= 0; --j) {
            uint32_t pair[2] = {un[j + n - 1], un[j + n]};
            uint32_t low, rem;
            uint32_t high = DivideDoubleWord(low, rem, pair, vn[n - 1]);
            uint64_t qhat = (uint64_t(high) << 32) | low;
            uint64_t rhat = (uint64_t(pair[1]) << 32 | pair[0]) - qhat * vn[n - 1];
            while (qhat > 0xFFFFFFFFu || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
                --qhat;
                rhat += vn[n - 1];
                if (rhat > 0xFFFFFFFFu) break;
            }
            int64_t borrow = 0;
            for (int32_t i = 0; i < n; ++i) {
                uint64_t p = qhat * vn[i];
                int64_t t = int64_t(un[i + j]) - borrow - int64_t(p & 0xFFFFFFFFu);
                un[i + j] = uint32_t(t);
                borrow = int64_t(p >> 32) - (t >> 32);
            }
            int64_t t = int64_t(un[j + n]) - borrow;
            un[j + n] = uint32_t(t);
            if (t < 0) {
                // The estimate was one too large: add the divisor back.
                --qhat;
                uint64_t carry = 0;
                for (int32_t i = 0; i < n; ++i) {
                    uint64_t sum = uint64_t(un[i + j]) + vn[i] + carry;
                    un[i + j] = uint32_t(sum);
                    carry = sum >> 32;
                }
                un[j + n] += uint32_t(carry);
            }
            q[j] = uint32_t(qhat);
        }
        for (int32_t i = 0; i < n; ++i) r[i] = (un[i] >> s) | (s != 0 ? un[i + 1] << (32 - s) : 0);
    }
    FromWords(quotient, q, std::max(dividend.Count(), 1));
    FromWords(remainder, r, divisor.Count());
    return 0;
}

int32_t NBigInteger::ModPow(NBigInteger& result, const NBigInteger& base, const NBigInteger& exponent,
                            const NBigInteger& modulus) {
    const int32_t count = std::max({base.Count(), exponent.Count(), modulus.Count()});
    // A zero modulus has no remainders: -1 as for a number of no words.
    if (base.Count() == 0 || exponent.Count() == 0 || modulus.Count() == 0 || modulus.IsZero()) return -1;
    CheckSize(count);
    const WordVector m = ToWords(modulus);
    // The base reduced and the result started at 1, every exponent bit
    // squaring it: a result started at the base would come back unreduced
    // for the exponent 1 and as the base for the exponent 0, both plainly
    // wrong.
    WordVector b = Modulo(ToWords(base), m);
    WordVector x = Modulo(WordVector{1}, m);
    const int32_t bits = 32 * Length(exponent.Words(), exponent.Count());
    for (int32_t bit = bits - 1; bit >= 0; --bit) {
        x = Modulo(MultiplyAny(x, x), m);
        if ((exponent.Words()[bit >> 5] >> (bit & 31)) & 1) x = Modulo(MultiplyAny(x, b), m);
    }
    FromWords(result, x, count);
    return 0;
}

bool NBigInteger::ModInverse(NBigInteger& result, const NBigInteger& a, const NBigInteger& modulus) {
    CheckSize(std::max(a.Count(), modulus.Count()));
    const int32_t count = modulus.Count();
    FromWords(result, WordVector{}, count);
    if (modulus.IsZero()) return false;
    // Extended Euclid; the coefficient of a is kept as a magnitude and a sign.
    WordVector r0 = ToWords(modulus), r1 = Modulo(ToWords(a), r0);
    WordVector s0{0}, s1{1};
    bool negative0 = false, negative1 = false;
    while (Length(r1.data(), static_cast<int32_t>(r1.size())) != 0) {
        NBigInteger dividend, divisor, quotient, remainder;
        FromWords(dividend, r0, static_cast<int32_t>(r0.size()));
        FromWords(divisor, r1, static_cast<int32_t>(r1.size()));
        Divide(dividend, divisor, quotient, remainder);
        WordVector q = ToWords(quotient);
        // s2 = s0 - q × s1, signs apart.
        WordVector qs = MultiplyAny(q, s1);
        bool qsNegative = negative1;
        WordVector s2;
        bool negative2;
        if (negative0 != qsNegative) {
            s2 = s0;
            AddInPlace(s2, qs);
            negative2 = negative0;
        } else if (CompareWords(s0.data(), int32_t(s0.size()), qs.data(), int32_t(qs.size())) >= 0) {
            s2 = s0;
            SubtractInPlace(s2, qs);
            negative2 = negative0;
        } else {
            s2 = qs;
            SubtractInPlace(s2, s0);
            negative2 = !negative0;
        }
        s2.resize(static_cast<size_t>(std::max(Length(s2.data(), int32_t(s2.size())), 1)));
        r0 = std::move(r1);
        r1 = ToWords(remainder);
        s0 = std::move(s1);
        negative0 = negative1;
        s1 = std::move(s2);
        negative1 = negative2;
    }
    if (CompareWords(r0.data(), int32_t(r0.size()), WordVector{1}.data(), 1) != 0) return false;
    WordVector inverse = Modulo(s0, ToWords(modulus));
    if (negative0 && Length(inverse.data(), int32_t(inverse.size())) != 0) {
        WordVector mw = ToWords(modulus);
        SubtractInPlace(mw, inverse);
        inverse = mw;
    }
    FromWords(result, inverse, count);
    return true;
}

// From the system source: words drawn from a generator seeded with the
// clock would let anyone who knows roughly when a key was made compute its
// primes, and so its private exponent.
void NBigInteger::Randomize(NBigInteger& number) { NSecureRandomFill(number.Words(), number.Count() * 4); }

bool NBigInteger::IsProbablePrime(const NBigInteger& number, int32_t rounds) {
    const int32_t n = Length(number.Words(), number.Count());
    CheckSize(n);
    if (n == 0) return false;
    const uint32_t* w = number.Words();
    // 2 and the odd primes up to 107 are prime, 1 is not: calling them
    // composite because they are even or divide themselves would be a
    // plainly wrong answer, and 1 would leave number - 1 = 0 without a
    // lowest set bit for the loop below.
    if (n == 1 && w[0] == 2) return true;
    if ((w[0] & 1) == 0 || (n == 1 && w[0] == 1)) return false;
    WordVector quotient(static_cast<size_t>(n));
    for (uint32_t p : SmallPrimes) {
        if (n == 1 && w[0] == p) return true;
        if (DivideByWord(quotient.data(), w, p, n) == 0) return false;
    }
    // number - 1 = 2^s × r with r odd.
    const WordVector numberWords(w, w + n);
    WordVector minusOne = numberWords;
    SubtractInPlace(minusOne, WordVector{1});
    int32_t s = 0;
    while (((minusOne[size_t(s >> 5)] >> (s & 31)) & 1) == 0) ++s;
    NBigInteger r(0, n);
    for (int32_t bit = s; bit < 32 * n; ++bit)
        if ((minusOne[size_t(bit >> 5)] >> (bit & 31)) & 1) r.Words()[(bit - s) >> 5] |= 1u << ((bit - s) & 31);
    NBigInteger modulus(0, n), one(1, n), last(0, n);
    std::copy(numberWords.begin(), numberWords.end(), modulus.Words());
    std::copy(minusOne.begin(), minusOne.end(), last.Words());
    // Bases uniform enough in 2 .. number - 2: random words from the system
    // source reduced modulo number - 3, plus 2. One-word bases 2 + r / 32767
    // × (2^32 - 1) from the run-time library's generator could only be 1 or
    // 2 below 131078, and the base-2 strong pseudoprimes there whose factors
    // all exceed 107 (42799, 88357 = 149 × 593 and four more) would pass as
    // primes, a plainly wrong answer.
    WordVector range = numberWords;
    SubtractInPlace(range, WordVector{3});
    for (int32_t round = 0; round < rounds; ++round) {
        WordVector random(static_cast<size_t>(n + 1));
        NSecureRandomFill(random.data(), (n + 1) * 4);
        WordVector a = Modulo(random, range);
        AddInPlace(a, WordVector{2});
        NBigInteger base, x;
        FromWords(base, a, n);
        ModPow(x, base, r, modulus);
        if (Compare(x, one) == 0 || Compare(x, last) == 0) continue;
        bool passed = false;
        for (int32_t i = 1; i < s && !passed; ++i) {
            WordVector squared = Modulo(MultiplyAny(ToWords(x), ToWords(x)), numberWords);
            FromWords(x, squared, n);
            if (Compare(x, last) == 0)
                passed = true;
            else if (Compare(x, one) == 0)
                return false;
        }
        if (!passed) return false;
    }
    return true;
}

void NBigInteger::GeneratePrime(NBigInteger& number, int32_t rounds) {
    if (number.Count() == 0) NThrowGeneral(NString("Big integer object has not been initialized."));
    Randomize(number);
    number.Words()[0] |= 1;
    for (;;) {
        WordVector w = ToWords(number);
        AddInPlace(w, WordVector{2});
        FromWords(number, w, static_cast<int32_t>(w.size()));
        number.Words()[number.Count() - 1] |= 0xC0000000u;
        if (IsProbablePrime(number, rounds)) return;
    }
}

NString NBigInteger::ToHexText(const NBigInteger& number) {
    NString text;
    for (int32_t i = number.Count() - 1; i >= 0; --i) text += NString::FormatInteger(number.Words()[i], 16, 8, u'0');
    return text;
}
