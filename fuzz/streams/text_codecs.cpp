// Every text codec on any bytes: decoding a block, and reading lines through a text stream with
// buffers of changing sizes. The first byte picks the codec and the buffer size; text a codec
// decoded encodes and decodes again to the same text.

#include "core/containers/NDataBlock.h"
#include "fuzz/FuzzSupport.h"
#include "streams/codecs/NEncoding.h"
#include "streams/codecs/NTextStream.h"

namespace {

const NEncoding::Codec& CodecOf(uint8_t selector) {
    const int32_t index = selector % (3 + NEncoding::TableCodecCount);
    if (index == 0) return NEncoding::ASCII();
    if (index == 1) return NEncoding::UTF8();
    if (index == 2) return NEncoding::UTF16();
    return NEncoding::Table(index - 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > FuzzSupport::MaxInput) return -1;
    const NEncoding::Codec& codec = CodecOf(data[0]);
    const int32_t capacity = 1 + data[0] / 4;
    const uint8_t* bytes = data + 1;
    const int32_t count = static_cast<int32_t>(size - 1);

    NDataBlockHolder block(NDataBlock::Create());
    block->Borrow(bytes, count);
    const NString text = codec.Decode(block.Get());
    NDataBlockHolder encoded = codec.Encode(text, false);
    FuzzSupport::Check(codec.Decode(encoded.Get()) == text, "decoded text does not encode and decode back");

    NMemoryStream stream;
    FuzzSupport::AttachInput(stream, bytes, static_cast<size_t>(count));
    FuzzSupport::Refusable([&] {
        NTextStream reader(stream, codec, NTextStream::Reading, capacity);
        NString line;
        int32_t lines = 0;
        while (codec.ReadLine(reader, line)) {
            FuzzSupport::Check(++lines <= count, "more lines than bytes");
        }
        reader.Discard();
    });
    return 0;
}
