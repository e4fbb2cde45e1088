// NXMLItem::Load: the reader's tree builder (NLibraryInternals::NXMLParser)
// run over one stream read line by line as UTF-8, or as UTF-16 after its
// byte-order mark (a declaration may switch the codec).

#include "core/NException.h"
#include "core/text/NString.h"
#include "streams/codecs/NEncoding.h"
#include "streams/xml/NMLParser.h"
#include "streams/NStream.h"
#include "streams/codecs/NTextStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

// A document written in UTF-16 begins with the byte-order mark FF FE (the writer puts it there).
// Read as UTF-8, each of its zero bytes would end a line, leaving one character to a line: every
// name would break after its first character and our own UTF-16 output would not load. So such a
// document is read in UTF-16 from the start. The first bytes go into the text stream's buffer,
// where the UTF-8 codec reads them again when they hold no mark. A failing stream reads as empty
// here, as in the codecs.
void TakeByteOrderMark(NTextStream& ts) {
    int32_t got = 0;
    try {
        got = ts.bufferStream->Read(ts.bytes.data, ts.bytes.capacity);
    } catch (const NException&) {
        got = 0;
    }
    ts.count = got > 0 ? (got < ts.bytes.capacity ? got : ts.bytes.capacity) : 0;
    ts.position = 0;
    if (ts.count >= 2 && ts.bytes.data[0] == 0xFF && ts.bytes.data[1] == 0xFE) {
        ts.position = 2;
        ts.codec = &NEncoding::UTF16();
    }
}

}  // namespace

bool NXMLItem::Load(NStream& stream) {
    DeleteAttributes();
    text.Clear();
    DestroySubItems();

    NLibraryInternals::NXMLParser parser(this);
    NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
    NTextStreamReadScope discard(textStream);
    TakeByteOrderMark(textStream);

    // Read line by line through the text stream's buffer: the parse stops at the top element's end tag,
    // so nothing far beyond the document is taken from the stream.
    NMLReader reader(&textStream);
    if (!parser.Parse(reader)) return false;
    if (name.IsEmpty()) NThrowGeneral(TranslateText("The XML does not contain any elements."));
    return true;
}
