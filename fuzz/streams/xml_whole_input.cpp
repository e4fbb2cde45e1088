// The reader's ways through UTF-8 input read alike: the whole input at once (with its plain
// tags, layouts, guessed lengths and one-word texts) and line by line through the codec (what
// Load does), and the whole input decoded in small pieces. All read the same tree, or refuse with the
// same message.

#include "fuzz/FuzzSupport.h"
#include "streams/codecs/NTextStream.h"
#include "streams/xml/NMLParser.h"

namespace {

struct Outcome {
    bool read = false;
    bool refused = false;
    NString message;
};

template <class Read>
Outcome Run(Read&& read) {
    Outcome out;
    try {
        out.read = read();
    } catch (const NException& e) {
        out.refused = true;
        out.message = e.Message();
    }
    return out;
}

// What Load does, but through a reader of its own: line by line through the
// codec (pieceBytes 0), or the whole input decoded in pieces of about
// pieceBytes bytes.
Outcome ReadThroughReader(NXMLItem& item, const uint8_t* data, size_t size, int32_t pieceBytes) {
    return Run([&] {
        NMemoryStream stream;
        FuzzSupport::AttachInput(stream, data, size);
        NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
        NTextStreamReadScope discard(textStream);
        bool read = false;
        {
            // The parser hands what it built to the item when it goes.
            NLibraryInternals::NXMLParser parser(&item);
            NMLReader reader(&textStream);
            if (pieceBytes > 0) reader.ReadWholeInput(pieceBytes);
            read = parser.Parse(reader);
        }
        if (read && item.name.IsEmpty()) NThrowGeneral(NString("The XML does not contain any elements."));
        return read;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    NXMLItem whole;
    const Outcome a = Run([&] {
        NMemoryStream stream;
        FuzzSupport::AttachInput(stream, data, size);
        return whole.Load(stream);
    });
    NXMLItem lines;
    const Outcome b = ReadThroughReader(lines, data, size, 0);
    // Input that begins with FF FE is read as UTF-16 by Load alone.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) return 0;
    FuzzSupport::Check(a.refused == b.refused && a.read == b.read, "whole input and lines end differently");
    FuzzSupport::Check(a.message.Compare(b.message) == 0, "whole input and lines fail differently");
    FuzzSupport::Check(FuzzSupport::SameTree(whole, lines), "whole input and lines read different trees");
    // The whole input decoded in small pieces (of a size the input picks),
    // whose ends fall after nearly any line.
    NXMLItem pieces;
    const Outcome c = ReadThroughReader(pieces, data, size, static_cast<int32_t>(1 + size % 23));
    FuzzSupport::Check(c.refused == b.refused && c.read == b.read, "pieces and lines end differently");
    FuzzSupport::Check(c.message.Compare(b.message) == 0, "pieces and lines fail differently");
    FuzzSupport::Check(FuzzSupport::SameTree(pieces, lines), "pieces and lines read different trees");
    return 0;
}
