
#include "core/containers/NDataBlock.h"
#include "core/NException.h"
#include "core/text/format/NNumberText.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/codecs/NHexaStream.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/NZLibStream.h"

namespace {

// Every compressed form uses level 9.
constexpr int32_t CompressionQuality = 100;
constexpr int32_t Block = NZLibStream::BlockSize;
constexpr char HexDigits[] = "0123456789ABCDEF";

// The bytes of a memory stream as a text, one character per byte.
NString BytesAsText(NMemoryStream& m) {
    int32_t n = static_cast<int32_t>(m.GetSize());
    if (n <= 0) return NString();
    const uint8_t* bytes = m.Block()->data;
    NString text;
    text.Reserve(n + 1);
    char16_t* units = text.Buffer();
    for (int32_t i = 0; i < n; ++i) units[i] = bytes[i];
    text.SetLength(n);
    return text;
}

// Room in out for the hexadecimal form of length more bytes.
void ReserveHex(NString& out, int32_t length) {
    if (length <= 0) return;
    const int32_t start = out.Length();
    // A text holds at most 2^31 - 2 characters.
    if (length > (0x7FFFFFFF - 1 - start) / 2) NThrowOutOfMemory();
    out.Reserve(start + 2 * length + 1);
}

// Appends the hexadecimal form of length bytes to out.
void AppendHex(NString& out, const uint8_t* bytes, int32_t length) {
    if (length <= 0) return;
    const int32_t start = out.Length();
    ReserveHex(out, length);
    char16_t* units = out.Buffer() + start;
    for (int32_t i = 0; i < length; ++i) {
        units[2 * i] = static_cast<char16_t>(HexDigits[bytes[i] >> 4]);
        units[2 * i + 1] = static_cast<char16_t>(HexDigits[bytes[i] & 15]);
    }
    out.SetLength(start + 2 * length);
}

uint8_t DecodePair(const NString& text, int32_t pair) {
    return static_cast<uint8_t>(16 * HexDigitValue(text[2 * pair]) + HexDigitValue(text[2 * pair + 1]));
}

// The chain that reads a compressed value: the text's bytes in memory with
// a terminating zero (a stray last digit pairs with it and is refused), a
// hexadecimal stream decoding them and an inflater over that.
class CompressedValueReader {
public:
    explicit CompressedValueReader(const NString& text) : ascii_(TextToAsciiDataBlock(text, true)), hex_(&memory_) {
        // The bytes are read in place; the holder keeps them alive.
        memory_.AttachData(ascii_->data, ascii_->size);
        inflater_.Init(&hex_, false, CompressionQuality);
    }
    NZLibStream& Inflater() { return inflater_; }

private:
    NDataBlockHolder ascii_;
    NMemoryStream memory_;
    NHexaStream hex_;
    NZLibStream inflater_;
};

// The chain that writes a compressed value: a deflater into a hexadecimal
// stream into memory.
class CompressedValueWriter {
public:
    CompressedValueWriter() : hex_(&memory_) { deflater_.Init(&hex_, true, CompressionQuality); }
    NZLibStream& Deflater() { return deflater_; }
    // Completes the compressed data; the text of the hexadecimal digits.
    NString Finish() {
        deflater_.Finish();
        deflater_.End();
        return BytesAsText(memory_);
    }

private:
    NMemoryStream memory_;
    NHexaStream hex_;
    NZLibStream deflater_;
};

}  // namespace

void NXMLItem::SaveCompressed(const NXMLItem& item, NStream& stream, const NString& encoding) {
    NZLibStream deflater;
    deflater.Init(&stream, true, CompressionQuality);
    item.Save(deflater, true, encoding);
    deflater.Finish();
    deflater.End();
}

void NXMLItem::LoadCompressedOrPlain(NXMLItem& item, NStream& stream) {
    int64_t start = stream.GetPosition();
    try {
        NZLibStream inflater;
        inflater.Init(&stream, false, CompressionQuality);
        // The inflater's own failures end the text inside the reader; no
        // markup at all means the bytes were not compressed.
        if (item.Load(inflater)) {
            inflater.End();
            return;
        }
    } catch (const NException&) {
        // A syntax failure of the inflated text: try the bytes as they are.
    }
    stream.Seek(start, NStream::FromStart);
    item.Load(stream);
}

void NXMLItem::SaveToClipboard(uint32_t format, const NXMLItem& item) {
    NMemoryStream memory;
    item.Save(memory, false, "utf-8");
    memory.Compact();
    NClipboard::SetData(format, memory.GetBuffer());
}

void NXMLItem::LoadFromClipboard(uint32_t format, NXMLItem& item) {
    NDataBlockHolder block(NDataBlock::Create());
    NClipboard::GetData(format, block);
    NMemoryStream memory;
    memory.SetBuffer(block.Get());
    item.Load(memory);
}

void NXMLItem::WriteBinary(NXMLItem& item, NStream& stream, bool compressed) {
    if (!compressed) {
        StreamToHexText(stream, item.text, true);
        return;
    }
    CompressedValueWriter writer;
    stream.Seek(0, NStream::FromStart);
    uint8_t block[Block];
    for (;;) {
        int32_t n = stream.Read(block, Block);
        if (n > 0) writer.Deflater().Write(block, n);
        if (n < Block) break;
    }
    item.text = writer.Finish();
}

void NXMLItem::ReadBinary(const NXMLItem& item, NStream& stream, bool compressed) {
    int64_t start = stream.GetPosition();
    const NString& text = item.text;
    uint8_t block[Block];
    if (!compressed) {
        // One byte per write: the bytes before a bad digit are in the stream.
        const int32_t pairs = text.Length() / 2;
        for (int32_t i = 0; i < pairs; ++i) {
            const uint8_t byte = DecodePair(text, i);
            stream.Write(&byte, 1);
        }
    } else {
        CompressedValueReader reader(text);
        for (;;) {
            // A read after the inflated data's end gives 0, so a value of a
            // whole number of blocks ends with an empty read, not a failure.
            int32_t n = reader.Inflater().Read(block, Block);
            if (n > 0) stream.Write(block, n);
            if (n < Block) break;
        }
        reader.Inflater().End();
    }
    stream.Seek(start, NStream::FromStart);
}

void NXMLItem::WriteBinaryBlock(NXMLItem& item, const void* bytes, int32_t length, bool compressed) {
    if (length < 0) length = 0;
    if (!compressed) {
        // 128 bytes (256 characters) at a time.
        constexpr int32_t Step = 128;
        const auto* from = static_cast<const uint8_t*>(bytes);
        NString text;
        ReserveHex(text, length);
        for (int32_t i = 0; i < length; i += Step) AppendHex(text, from + i, length - i < Step ? length - i : Step);
        item.text = text;
        return;
    }
    CompressedValueWriter writer;
    if (length > 0) writer.Deflater().Write(bytes, length);
    item.text = writer.Finish();
}

void NXMLItem::ReadBinaryBlock(const NXMLItem& item, void* buffer, int32_t length, bool compressed) {
    if (length < 0) length = 0;
    const NString& text = item.text;
    auto* out = static_cast<uint8_t*>(buffer);
    if (!compressed) {
        // Never past the caller's buffer: pairs beyond it are only checked.
        int32_t pairs = text.Length() / 2;
        for (int32_t i = 0; i < pairs; ++i) {
            uint8_t byte = DecodePair(text, i);
            if (i < length) out[i] = byte;
        }
        return;
    }
    CompressedValueReader reader(text);
    if (reader.Inflater().Read(buffer, length) != length) NThrowGeneral("Value doesn't have correct format.");
    reader.Inflater().End();
}

void NXMLItem::WriteXMLAsBinary(NXMLItem& target, const NXMLItem& source, bool compressed) {
    NMemoryStream memory;
    source.Save(memory, false, "utf-8");
    WriteBinary(target, memory, compressed);
}
