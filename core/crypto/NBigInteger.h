#pragma once
// NBigInteger: an unsigned integer of 32-bit words, least significant word
// first, for the library's RSA keys. Leading zero words are allowed; a
// number is widened by appending zero words. The modular operations accept
// numbers of at most MaxWords words (6528 bits) and refuse longer ones.
//
// Random numbers (Randomize and the Miller-Rabin bases) come from the
// operating system's cryptographic source.

#include <cstdint>
#include <vector>

#include "core/text/NString.h"

class NBigInteger {
public:
    // The longest number the modular operations accept.
    static constexpr int32_t MaxWords = 204;

    NBigInteger() = default;
    // A number of count words holding value (the rest zero).
    NBigInteger(uint32_t value, int32_t count);

    int32_t Count() const { return static_cast<int32_t>(words_.size()); }
    uint32_t* Words() { return words_.data(); }
    const uint32_t* Words() const { return words_.data(); }
    // Widens with zero words or cuts to count words.
    void Resize(int32_t count) { words_.resize(static_cast<size_t>(count < 0 ? 0 : count), 0); }
    // True when every word is 0 (or there are none).
    bool IsZero() const;
    // Compares the values (word counts may differ): -1, 0 or 1.
    static int32_t Compare(const NBigInteger& a, const NBigInteger& b);

    // ---- Word routines ------------------------------------------------------

    // words[0] = value, words 1 to n - 1 = 0.
    static void SetSmall(uint32_t* words, uint32_t value, int32_t n);
    // product (2n words) = a × b (n words each), schoolbook; returns 0. Also
    // known as MultiplyWords.
    static int32_t Multiply(uint32_t* product, const uint32_t* a, const uint32_t* b, int32_t n);
    // One step of long division: divides {low, high} by a divisor whose top
    // bit is set. Returns the high quotient word (0 or 1) and gives the low
    // quotient word and the remainder. A divisor with its top bit clear gives
    // -1 (all bits) with both outputs 0.
    static uint32_t DivideDoubleWord(uint32_t& lowQuotient, uint32_t& remainder, const uint32_t dividend[2],
                                     uint32_t divisor);
    // quotient (n words) = dividend (n words) / divisor; returns the
    // remainder. n or divisor 0: returns 0 and writes nothing.
    static uint32_t DivideByWord(uint32_t* quotient, const uint32_t* dividend, uint32_t divisor, int32_t n);

    // ---- Numbers --------------------------------------------------------------

    // quotient and remainder of dividend / divisor (quotient as many words as
    // the dividend, remainder as many as the divisor). Returns 0, or -1 for a
    // zero divisor (outputs unchanged).
    static int32_t Divide(const NBigInteger& dividend, const NBigInteger& divisor, NBigInteger& quotient,
                          NBigInteger& remainder);
    // result = base^exponent mod modulus, with as many words as the longest
    // argument. The base is reduced first; exponent 0 gives 1 mod modulus.
    // Returns 0, or -1 for a number of no words or a zero modulus. Throws
    // (see MaxWords) for a longer number.
    static int32_t ModPow(NBigInteger& result, const NBigInteger& base, const NBigInteger& exponent,
                          const NBigInteger& modulus);
    // result = the inverse of a modulo modulus (as many words as the
    // modulus); false, with result 0, when there is none.
    static bool ModInverse(NBigInteger& result, const NBigInteger& a, const NBigInteger& modulus);
    // Fills every word from the system's random source.
    static void Randomize(NBigInteger& number);
    // The Miller-Rabin test with the given rounds after trial division by
    // the odd primes up to 107 (which themselves, and 2, count as prime).
    static bool IsProbablePrime(const NBigInteger& number, int32_t rounds);
    // Replaces number by a probable prime of its word count with the two top
    // bits set. Throws "Big integer object has not been initialized." (code
    // 0) for a number of no words.
    static void GeneratePrime(NBigInteger& number, int32_t rounds);
    // Upper-case hexadecimal, 8 digits per word, most significant word first.
    static NString ToHexText(const NBigInteger& number);

private:
    // Freed with the number (also known as NBigInteger::FreeWords).
    std::vector<uint32_t> words_;
};
