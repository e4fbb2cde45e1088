#include "streams/crypto/NRSAStream.h"

#include "core/NException.h"
#include "streams/crypto/NLittleEndian.h"

namespace {

void LoadWords(NBigInteger& number, const uint8_t* bytes, int32_t words) {
    number.Resize(words);
    for (int32_t i = 0; i < words; ++i) number.Words()[i] = NLittleEndian::Load32(bytes + 4 * i);
}

void StoreWords(const NBigInteger& number, uint8_t* bytes, int32_t words) {
    for (int32_t i = 0; i < words; ++i)
        NLittleEndian::Store32(bytes + 4 * i, i < number.Count() ? number.Words()[i] : 0);
}

void WriteNumber(NStream& stream, const NBigInteger& number) {
    for (int32_t i = 0; i < number.Count(); ++i) {
        uint8_t bytes[4];
        NLittleEndian::Store32(bytes, number.Words()[i]);
        stream.Write(bytes, 4);
    }
}

void ReadNumber(NStream& stream, NBigInteger& number) {
    for (int32_t i = 0; i < number.Count(); ++i) {
        uint8_t bytes[4];
        int32_t got = 0;
        while (got < 4) {
            int32_t n = stream.Read(bytes + got, 4 - got);
            if (n <= 0) NStream::ThrowReadError();
            got += n;
        }
        number.Words()[i] = NLittleEndian::Load32(bytes);
    }
}

// Before a key is generated or read the modulus is zero: a block "encrypted"
// with it would be written as whatever the work number held, a failure
// reported as success.
void Power(NBigInteger& result, const NBigInteger& base, const NBigInteger& exponent, const NBigInteger& modulus) {
    if (NBigInteger::ModPow(result, base, exponent, modulus) != 0)
        NThrowNotInitialized(TranslateText("The RSA key has not been set."));
}

}  // namespace

NRSAStream::NRSAStream(NStream* target, int32_t value, int32_t keyBits) : NCryptoStream(target, value) {
    if (keyBits != 0) SetKeyLength(keyBits);
}

void NRSAStream::SetKeyLength(int32_t bits) {
    // A length of 0 or below gives L <= 0: no blocks, and the stream then
    // refuses to read or write. Refused: a length beyond the big-integer
    // operations' work areas.
    if (bits > MaxKeyBits) NThrowInvalidArgument(TranslateText("The RSA key length must not exceed 6528 bits."));
    keyBytes_ = ((bits + 63) / 64) * 8;
    SetBlockSizes(keyBytes_ / 2, keyBytes_);
    e_.Resize(keyBytes_ / 4);
    d_.Resize(keyBytes_ / 4);
    n_.Resize(keyBytes_ / 4);
}

void NRSAStream::EncodeBlock(const uint8_t* plain, uint8_t* coded) {
    LoadWords(m_, plain, keyBytes_ / 8);
    Power(c_, m_, e_, n_);
    StoreWords(c_, coded, keyBytes_ / 4);
}

void NRSAStream::DecodeBlock(const uint8_t* coded, uint8_t* plain) {
    LoadWords(c_, coded, keyBytes_ / 4);
    Power(m_, c_, d_, n_);
    StoreWords(m_, plain, keyBytes_ / 8);
}

void NRSAStream::GenerateKeys(bool randomExponent) {
    const int32_t half = keyBytes_ / 8, full = keyBytes_ / 4;
    // Without a key length the halves have no words, and the first prime's generation refuses them.
    for (;;) {
        NBigInteger p(0, half), q(0, half);
        NBigInteger::GeneratePrime(p, 50);
        do NBigInteger::GeneratePrime(q, 50);
        while (NBigInteger::Compare(p, q) == 0);
        // GeneratePrime may widen a number by a word on a carry: such primes
        // are drawn again, since their n would not fit the key's L / 4 words
        // and encrypted blocks written in L bytes would lose their top words.
        if (p.Count() != half || q.Count() != half) continue;
        n_.Resize(full);
        NBigInteger::Multiply(n_.Words(), p.Words(), q.Words(), half);
        p.Words()[0] -= 1;  // odd primes: no borrow
        q.Words()[0] -= 1;
        NBigInteger phi(0, full);
        NBigInteger::Multiply(phi.Words(), p.Words(), q.Words(), half);
        if (randomExponent) {
            e_ = NBigInteger(0, full);
            NBigInteger::GeneratePrime(e_, full + 50);
            if (e_.Count() != full) continue;
        } else {
            e_ = NBigInteger(65537, full);
        }
        if (!NBigInteger::ModInverse(d_, e_, phi)) continue;
        d_.Resize(full);
        // Check e d - 1 = 0 mod phi.
        NBigInteger product(0, 2 * full), quotient, remainder;
        NBigInteger::Multiply(product.Words(), e_.Words(), d_.Words(), full);
        uint32_t* w = product.Words();
        for (int32_t i = 0; i < product.Count() && w[i]-- == 0; ++i) {
            // borrow into the next word
        }
        NBigInteger::Divide(product, phi, quotient, remainder);
        if (remainder.IsZero()) return;
    }
}

void NRSAStream::WriteKey(NStream& stream, bool privateKey) {
    WriteNumber(stream, n_);
    WriteNumber(stream, privateKey ? d_ : e_);
}

void NRSAStream::ReadKey(NStream& stream, bool privateKey) {
    ReadNumber(stream, n_);
    ReadNumber(stream, privateKey ? d_ : e_);
}
