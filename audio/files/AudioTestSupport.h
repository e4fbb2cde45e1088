#pragma once
// Helpers of the audio-file tests: fixture bytes, streams over bytes, expected failures.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NString.h"
#include "core/files/NSourceFixtureTestSupport.h"
#include "streams/NMemoryStream.h"

namespace audio_test {

// The bytes of audio/tests/data/<name> (made by make_fixtures.sh there).
inline std::string Fixture(const std::string& name) { return NSourceFixture::Read("audio/tests/data/" + name); }

// The raw sources of the fixtures: interleaved little-endian signed integers of a width.
inline std::vector<int32_t> RawInts(const std::string& name, int32_t width) {
    const std::string bytes = Fixture(name);
    std::vector<int32_t> out;
    for (size_t i = 0; i + width <= bytes.size(); i += width) {
        uint32_t u = 0;
        for (int32_t k = 0; k < width; ++k) u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + k])) << (8 * k);
        const int32_t shift = 32 - 8 * width;
        out.push_back(static_cast<int32_t>(u << shift) >> shift);
    }
    return out;
}

// A memory stream holding a copy of the bytes, positioned at the start.
class BytesStream : public NMemoryStream {
public:
    explicit BytesStream(const std::string& bytes) {
        Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        Seek(0, FromStart);
    }
};

inline std::string ToUtf8(const NString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
}

// Runs body; expects an NException with exactly this message and code.
inline void ExpectFailure(const std::function<void()>& body, const std::string& message, int32_t code) {
    try {
        body();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const NException& e) {
        EXPECT_EQ(ToUtf8(e.Message()), message);
        EXPECT_EQ(e.Code(), code) << message;
        EXPECT_EQ(e.Context().Length(), 0);
    }
}

inline void PutLE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutBE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}
inline std::string LE32(uint32_t v) {
    std::string s(4, '\0');
    PutLE32(s, 0, v);
    return s;
}
inline std::string BE32(uint32_t v) {
    std::string s(4, '\0');
    PutBE32(s, 0, v);
    return s;
}

}  // namespace audio_test
