// The file forms of the NXMLItem document operations. Each operation opens its file, works and
// closes it again, also on failure (the stream's destructor).

#include <atomic>
#include <cstdint>
#include <random>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

void NXMLItem::SaveToFile(const NXMLItem& item, const NString& path, bool compact, const NString& encoding) {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    item.Save(file, compact, encoding);
    // A failure to store the last buffered bytes shows here, not silently at close.
    file.Flush();
}

namespace {

// Opens a file of a name nobody else uses beside path ("<path>.<n>.tmp") and
// returns its name. Names are taken by exclusive creation, so two savers in
// two processes never share one; a name left by a crash is passed over.
NString OpenNewFileBeside(const NString& path, NStdFileStream& file) {
    static std::atomic<uint32_t> next{std::random_device{}()};
    for (int attempt = 0;; ++attempt) {
        const NString candidate = path + NString::Printf(".%08x.tmp", next.fetch_add(1));
        try {
            file.Open(candidate, NStdFileStream::OpenWrite | NStdFileStream::OpenNew);
            return candidate;
        } catch (const NException&) {
            // Taken by another saver (which may have moved it away already):
            // try the next name, as long as the folder is there at all.
            if (attempt >= 63 || !NFile::IsDirectory(NFile::GetDirectory(path))) throw;
        }
    }
}

}  // namespace

void NXMLItem::SaveToFileAtomically(const NXMLItem& item, const NString& path, bool compact, const NString& encoding) {
    NStdFileStream file;
    const NString temporary = OpenNewFileBeside(path, file);
    try {
        item.Save(file, compact, encoding);
        file.Commit();
        file.Close();
        NFile::Replace(temporary, path);
    } catch (...) {
        file.Close();
        try {
            NFile::Delete(temporary);
        } catch (const NException&) {
            // Left behind; the next save picks another name.
        }
        throw;
    }
}

void NXMLItem::LoadFromFile(NXMLItem& item, const NString& path) {
    NStdFileStream file(path, NStdFileStream::OpenRead);
    item.Load(file);
}

void NXMLItem::SaveCompressedToFile(const NXMLItem& item, const NString& path, const NString& encoding) {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    SaveCompressed(item, file, encoding);
    file.Flush();
}
