// The file forms of NXMLDocument. Each operation opens its file, works and
// closes it again, also on failure (the stream's destructor).

#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLDocument.h"
#include "streams/xml/NXMLItem.h"

void NXMLDocument::SaveToFile(const NXMLItem& item, const NString& path, bool compact, const NString& encoding) {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    item.Save(file, compact, encoding);
    // A failure to store the last buffered bytes shows here, not silently at close.
    file.Flush();
}

void NXMLDocument::LoadFromFile(NXMLItem& item, const NString& path) {
    NStdFileStream file(path, NStdFileStream::OpenRead);
    item.Load(file);
}

void NXMLDocument::SaveCompressedToFile(const NXMLItem& item, const NString& path, const NString& encoding) {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    SaveCompressed(item, file, encoding);
    file.Flush();
}
