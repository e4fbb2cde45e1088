#pragma once
// NHexaStream: hexadecimal text in front of a target stream. Bytes written
// reach the target as pairs of upper-case digits (high four bits first);
// pairs read from the target (digits 0-9, A-F, a-f) come out as bytes.
// Positions and sizes count bytes: one byte is two characters of the target.
// Made without a target (IsOpen false), every operation throws
// "Service \"<description>\" is not implemented." (code 1).

#include "core/text/NString.h"
#include "streams/NDispatchStream.h"

class NHexaStream : public NDispatchStream {
public:
    explicit NHexaStream(NStream* target) noexcept : NDispatchStream(target) {}

    // Encodes in pieces of at most 128 bytes (256 characters per target write).
    void Write(const void* data, int32_t length) override;
    // Reads pairs in pieces of at most 128 bytes; an odd last character is
    // dropped. A character that is not a digit throws "Invalid character to
    // be converted to a number." (code 0); the bytes of that piece decoded
    // before it are in the buffer but not counted.
    int32_t Read(void* buffer, int32_t length) override;
    // The target moves to 2 * offset with the same origin.
    void Seek(int64_t offset, int32_t origin) override;
    // The target's position / 2.
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    // The target's size / 2.
    int64_t GetSize() override;
    // True while a target is set.
    bool IsOpen() override { return target_ != nullptr; }
};

// The rest of a stream (all of it after Seek(0, FromStart) when fromStart)
// as upper-case hexadecimal text into out. Returns out.
NString& StreamToHexText(NStream& stream, NString& out, bool fromStart);
