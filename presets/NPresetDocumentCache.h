#pragma once
// NPresetDocumentCache: preset documents read ahead of work that must not wait on the disk (work done
// under a lock the audio thread takes). While a cache lives, NPresetManagerBase::ReadPresetDocument on
// the thread that made it answers every path the cache preloaded from memory: the same result, a copy
// of the same document, and for a file that could not be opened or parsed the same exception. Any other
// path is read from the disk as before. Caches on one thread nest; the newest is asked first.
//
// The answers are the files as they were when preloaded: a cache is for a short operation that reads
// preset files and writes none.

#include <exception>
#include <memory>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "streams/xml/NXMLItem.h"

class NPresetDocumentCache {
public:
    NPresetDocumentCache();
    ~NPresetDocumentCache();
    NPresetDocumentCache(const NPresetDocumentCache&) = delete;
    NPresetDocumentCache& operator=(const NPresetDocumentCache&) = delete;

    // Reads the document at path now, for the reads of path while the cache lives (a path this cache or
    // an outer one on the thread preloaded is not read again). A failure to open or parse the file is kept
    // as the answer; other exceptions (memory) reach the caller and leave the path to the disk.
    void Preload(const NString& path);

    // ReadPresetDocument's answer from the caches of the calling thread: false when none holds path (or
    // when a nameless document asks for a file that names no root element); else true with result (and
    // document, or the exception thrown) as the read of the file gave them.
    static bool Answer(const NString& path, NXMLItem& document, bool& result);

private:
    struct Entry {
        NString path;
        bool exists = false;
        bool opened = false;  // the document was replaced by what the file held
        NXMLItem document;    // nameless when the file named no root
        bool rootless = false;
        std::exception_ptr failure;
    };
    NList<std::unique_ptr<Entry>> entries_;
    NPresetDocumentCache* outer_;
};
