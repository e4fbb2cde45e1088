#include "streams/NStream.h"

#include <cstring>
#include <limits>

#include "core/containers/NDataBlock.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"

namespace {

constexpr int32_t ScratchSize = 1024;

// Appends n 8-bit bytes to out, each widened as a signed 8-bit value.
void AppendWidened(NString& out, const char* bytes, int32_t n) {
    if (n <= 0) return;
    int32_t length = out.Length();
    out.Reserve(length + n + 1);
    char16_t* units = out.Buffer();
    for (int32_t i = 0; i < n; ++i) units[length + i] = NString::Widen(bytes[i]);
    out.SetLength(length + n);
}

// a + b and -a held at the 64-bit limits: seek offsets may come from outside
// data, and an overflow must still give a move of the right sign.
int64_t SaturatedAdd(int64_t a, int64_t b) noexcept {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

int64_t SaturatedNegate(int64_t a) noexcept { return a == INT64_MIN ? INT64_MAX : -a; }

}  // namespace

NString NStream::FillMessage(const NString& format, const NString& argument) {
    return NFormatter(format).AddString(argument).GetResult();
}

void NStream::ThrowServiceNotImplemented(const char* service) {
    NString format = TranslateText("Service \"{0}\" is not implemented.", NString());
    NThrowNotImplemented(FillMessage(format, service));
}

void NStream::ThrowReadError() { NThrowStreamFailure(TranslateText("Could not read required data from stream.")); }

NStream* NStream::GetSubstream() { ThrowServiceNotImplemented("return substream"); }

void NStream::Write(const void*, int32_t) { ThrowServiceNotImplemented("write to stream"); }

void NStream::WriteFill(int32_t count) {
    static const uint8_t zeros[ScratchSize] = {};
    while (count > 0) {
        int32_t n = count < ScratchSize ? count : ScratchSize;
        Write(zeros, n);
        count -= n;
    }
}

int32_t NStream::Read(void*, int32_t) { ThrowServiceNotImplemented("read from stream"); }

int32_t NStream::ReadLineRaw(char* buffer, int32_t size) {
    if (size <= 1) {
        // No room for any byte: only the terminator fits. A size of 0 leaves
        // no room even for that, and storing it would write past the buffer.
        if (size == 1) buffer[0] = 0;
        return LineTooLong;
    }
    int32_t status = LineAtEnd;
    int32_t stored = 0;
    while (stored < size - 1) {
        uint8_t byte;
        if (Read(&byte, 1) < 1) {
            buffer[stored] = 0;
            return status;
        }
        if (byte == 0 || byte == 10) {
            buffer[stored] = 0;
            return LineRead;
        }
        if (byte == 13) continue;
        buffer[stored++] = static_cast<char>(byte);
        status = LineRead;
    }
    buffer[stored] = 0;
    return LineTooLong;
}

void NStream::WriteText(const NString& text) {
    NDataBlockHolder utf8(text.ToUTF8(false));
    if (utf8->size > 0) Write(utf8->data, utf8->size);
}

void NStream::WriteLine(const NString& text) {
    WriteText(text);
    const uint8_t lineFeed = 10;
    Write(&lineFeed, 1);
}

void NStream::Seek(int64_t offset, int32_t origin) {
    int64_t move;
    switch (origin) {
    case FromStart: move = SaturatedAdd(offset, SaturatedNegate(GetPosition())); break;
    case FromCurrent: move = offset; break;
    case FromEnd: {
        int64_t size = GetSize();
        move = SaturatedAdd(SaturatedAdd(offset, size), SaturatedNegate(GetPosition()));
        break;
    }
    default: NThrowInvalidArgument("Invalid seek origin.");
    }
    if (move < 0) ThrowServiceNotImplemented("backward seek in a stream");
    uint8_t scratch[ScratchSize];
    while (move > 0) {
        int32_t want = move < ScratchSize ? static_cast<int32_t>(move) : ScratchSize;
        int32_t got = Read(scratch, want);
        if (got < want) break;  // the stream ended
        move -= want;
    }
}

int64_t NStream::GetPosition() { ThrowServiceNotImplemented("get stream position"); }

void NStream::Flush() { ThrowServiceNotImplemented("flush stream"); }

bool NStream::IsEnd() { ThrowServiceNotImplemented("end of stream test"); }

void NStream::Truncate() { ThrowServiceNotImplemented("truncate stream"); }

int64_t NStream::GetSize() { ThrowServiceNotImplemented("stream size detection"); }

bool NStream::IsOpen() { return true; }

bool NStream::TryLoadLine(NStream& stream, NString& out) {
    out.Clear();
    char piece[256];
    int32_t status;
    do {
        status = stream.ReadLineRaw(piece, static_cast<int32_t>(sizeof piece));
        // A 0 byte stored by a stream's own line reader ends the piece.
        const void* end = std::memchr(piece, 0, sizeof piece);
        AppendWidened(out, piece, end != nullptr ? static_cast<int32_t>(static_cast<const char*>(end) - piece) : 0);
    } while (status == LineTooLong);
    return !out.IsEmpty() || status != LineAtEnd;
}

NString& NStream::LoadLine(NStream& stream, NString& out) {
    if (!TryLoadLine(stream, out)) NThrowStreamFailure(TranslateText("Could not load a line from stream."));
    return out;
}

void NStream::CopyTo(NStream& source, NStream& target) {
    constexpr int32_t BlockSize = 4096;
    uint8_t block[BlockSize];
    int32_t n;
    do {
        n = source.Read(block, BlockSize);
        if (n > 0) target.Write(block, n);
    } while (n == BlockSize);
}

NString& StreamToText(NStream& stream, NString& out, bool fromStart) {
    if (fromStart) stream.Seek(0, NStream::FromStart);
    out.Clear();
    char block[256];
    char kept[256];
    for (;;) {
        int32_t n = stream.Read(block, static_cast<int32_t>(sizeof block));
        if (n <= 0) break;
        // A stream answering more than it was asked must not make us read past the block.
        if (n > static_cast<int32_t>(sizeof block)) n = static_cast<int32_t>(sizeof block);
        // Zeros become line feeds; then every control character but tab and
        // line feed goes, so CR LF line ends come out as single line feeds.
        int32_t k = 0;
        for (int32_t i = 0; i < n; ++i) {
            auto c = static_cast<uint8_t>(block[i]);
            if (c == 0) c = 10;
            if (c < 32 && c != 9 && c != 10) continue;
            kept[k++] = static_cast<char>(c);
        }
        AppendWidened(out, kept, k);
    }
    return out;
}

int32_t ReadFully(NStream& stream, void* buffer, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        const int32_t n = stream.Read(static_cast<uint8_t*>(buffer) + done, count - done);
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t RemainingBytes(NStream& stream) {
    int64_t size, position;
    try {
        size = stream.GetSize();
        position = stream.GetPosition();
    } catch (const NException& e) {
        if (e.Code() != NException::NotImplemented) throw;
        return std::numeric_limits<int64_t>::max();
    }
    return size > position ? size - position : 0;
}
