#pragma once
// Small streams for tests: a reader over fixed bytes that provides nothing
// but Read, and a writer that records every Write.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "streams/NStream.h"

namespace NStreamTestSupport {

// Provides only Read (optionally at most `piece` bytes per call) and, when
// asked, GetPosition; everything else keeps the base behaviour.
class ReadOnlyStream : public NStream {
public:
    explicit ReadOnlyStream(std::string bytes, int32_t piece = 0x7FFFFFFF, bool withPosition = false)
        : bytes_(std::move(bytes)), piece_(piece), withPosition_(withPosition) {}

    int32_t Read(void* buffer, int32_t length) override {
        ++reads;
        int32_t n = std::min<int64_t>({length, piece_, static_cast<int64_t>(bytes_.size()) - position_});
        if (n <= 0) return 0;
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t GetPosition() override {
        if (!withPosition_) return NStream::GetPosition();
        return position_;
    }

    int32_t reads = 0;

private:
    std::string bytes_;
    int32_t piece_;
    bool withPosition_;
    int64_t position_ = 0;
};

// Provides only Write; keeps the bytes and the length of every call.
class RecordingStream : public NStream {
public:
    void Write(const void* data, int32_t length) override {
        if (failWrites) NStream::Write(data, length);
        calls.push_back(length);
        bytes.append(static_cast<const char*>(data), static_cast<size_t>(length));
    }

    bool failWrites = false;
    std::vector<int32_t> calls;
    std::string bytes;
};

}  // namespace NStreamTestSupport

#include <functional>

#include "core/NException.h"

namespace NStreamTestSupport {

inline std::u16string U16(const NString& s) {
    std::u16string out;
    for (int32_t i = 0; i < s.Length(); ++i) out.push_back(s[i]);
    return out;
}

inline NString Str(const std::u16string& s) { return NString(s.data(), static_cast<int32_t>(s.size())); }

// Runs f; returns the message and code of the NException it throws
// (message "<no exception>" when it returns).
struct Failure {
    std::u16string message;
    int32_t code = -1;
};
inline Failure Catch(const std::function<void()>& f) {
    try {
        f();
    } catch (const NException& e) {
        return {U16(e.Message()), e.Code()};
    }
    return {u"<no exception>", -1};
}

}  // namespace NStreamTestSupport
