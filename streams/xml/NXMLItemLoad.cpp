// NXMLItem::Load: the reader's tree builder (NLibraryInternals::NXMLParser)
// run over one stream read as UTF-8 (a declaration may switch the codec).

#include "core/NException.h"
#include "core/text/NString.h"
#include "streams/codecs/NEncoding.h"
#include "streams/xml/NMLParser.h"
#include "streams/NStream.h"
#include "streams/codecs/NTextStream.h"
#include "streams/xml/NXMLItem.h"

bool NXMLItem::Load(NStream& stream) {
    DeleteAttributes();
    text.Clear();
    DestroySubItems();

    NLibraryInternals::NXMLParser parser(this);
    NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
    // A stream that was only read from is discarded, never detached: its
    // buffer holds input, not output.
    struct DiscardOnExit {
        NTextStream& ts;
        ~DiscardOnExit() {
            ts.Discard();
            ts.count = 0;
        }
    } discard{textStream};

    NMLReader reader(&textStream);
    if (!parser.Parse(reader)) return false;
    if (name.IsEmpty()) NThrowGeneral(TranslateText("The XML does not contain any elements."));
    return true;
}
