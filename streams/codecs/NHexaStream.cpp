#include "streams/codecs/NHexaStream.h"

#include "core/text/format/NNumberText.h"

namespace {

constexpr int32_t PieceBytes = 128;
constexpr char Digits[] = "0123456789ABCDEF";

// A stream made without a target has nothing to pass its work to: each operation fails as a service the
// stream cannot give, rather than following the null target. An empty read or write asks nothing of the
// target, so it answers as on any stream: 0 bytes, or nothing.
NStream& HexaTarget(NStream* target, const char* service) {
    if (target == nullptr) NStream::ThrowServiceNotImplemented(service);
    return *target;
}

}  // namespace

void NHexaStream::Write(const void* data, int32_t length) {
    if (length < 1) return;
    NStream& target = HexaTarget(target_, "write to stream");
    auto bytes = static_cast<const uint8_t*>(data);
    char text[2 * PieceBytes];
    while (length > 0) {
        int32_t n = length < PieceBytes ? length : PieceBytes;
        for (int32_t i = 0; i < n; ++i) {
            text[2 * i] = Digits[bytes[i] >> 4];
            text[2 * i + 1] = Digits[bytes[i] & 15];
        }
        target.Write(text, 2 * n);
        bytes += n;
        length -= n;
    }
}

int32_t NHexaStream::Read(void* buffer, int32_t length) {
    if (length < 1) return 0;
    NStream& target = HexaTarget(target_, "read from stream");
    auto out = static_cast<uint8_t*>(buffer);
    char text[2 * PieceBytes];
    int32_t total = 0;
    while (length > 0) {
        int32_t want = length < PieceBytes ? length : PieceBytes;
        int32_t got = target.Read(text, 2 * want);
        // A target answering more than it was asked must not make us decode past the scratch text.
        if (got > 2 * want) got = 2 * want;
        int32_t n = got > 0 ? got / 2 : 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t high = HexDigitValue(static_cast<uint8_t>(text[2 * i]));
            int32_t low = HexDigitValue(static_cast<uint8_t>(text[2 * i + 1]));
            out[total + i] = static_cast<uint8_t>(high << 4 | low);
        }
        total += n;
        length -= n;
        if (n < want) break;
    }
    return total;
}

void NHexaStream::Seek(int64_t offset, int32_t origin) {
    NStream& target = HexaTarget(target_, "seek in a stream");
    // Twice the offset, held at the 64-bit limits rather than overflowing.
    int64_t characters = offset > INT64_MAX / 2 ? INT64_MAX : offset < INT64_MIN / 2 ? INT64_MIN : 2 * offset;
    target.Seek(characters, origin);
}

int64_t NHexaStream::GetPosition() { return HexaTarget(target_, "get stream position").GetPosition() / 2; }

void NHexaStream::Flush() { HexaTarget(target_, "flush stream").Flush(); }

bool NHexaStream::IsEnd() { return HexaTarget(target_, "end of stream test").IsEnd(); }

int64_t NHexaStream::GetSize() { return HexaTarget(target_, "stream size detection").GetSize() / 2; }

NString& StreamToHexText(NStream& stream, NString& out, bool fromStart) {
    if (fromStart) stream.Seek(0, NStream::FromStart);
    out.Clear();
    uint8_t block[PieceBytes];
    for (;;) {
        int32_t n = stream.Read(block, PieceBytes);
        if (n <= 0) break;
        // A stream answering more than it was asked must not make us read past the block.
        if (n > PieceBytes) n = PieceBytes;
        int32_t length = out.Length();
        out.Reserve(length + 2 * n + 1);
        char16_t* units = out.Buffer();
        for (int32_t i = 0; i < n; ++i) {
            units[length + 2 * i] = static_cast<char16_t>(Digits[block[i] >> 4]);
            units[length + 2 * i + 1] = static_cast<char16_t>(Digits[block[i] & 15]);
        }
        out.SetLength(length + 2 * n);
    }
    return out;
}
