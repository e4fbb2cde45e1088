#include "presets/NPresetDocumentCache.h"

#include "core/NException.h"
#include "presets/NPresetManagerBase.h"

namespace {

thread_local NPresetDocumentCache* presetDocumentCacheNewest = nullptr;

// The preload's name for its document: no element can be named so (a name holds no space), so the name
// still standing after the read shows that the file named no root.
NString PresetDocumentCacheNoRoot() { return NString(" "); }

}  // namespace

NPresetDocumentCache::NPresetDocumentCache() : outer_(presetDocumentCacheNewest) { presetDocumentCacheNewest = this; }

NPresetDocumentCache::~NPresetDocumentCache() { presetDocumentCacheNewest = outer_; }

void NPresetDocumentCache::Preload(const NString& path) {
    // A path this cache or an outer one holds is answered already, and must not be read again: an
    // operation nested in another may preload under the outer one's locks.
    for (const NPresetDocumentCache* cache = this; cache != nullptr; cache = cache->outer_)
        for (int32_t i = 0; i < cache->entries_.Count(); ++i)
            if (cache->entries_[i]->path == path) return;
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    // Read as a caller's named document is: a reader's document without a name makes a file whose markup
    // names no root (a declaration or a comment alone) a failure, where a named one reads as empty.
    entry->document.name = PresetDocumentCacheNoRoot();
    try {
        entry->exists = NPresetManagerBase::ReadPresetFile(path, entry->document, entry->opened);
    } catch (const NException&) {
        entry->exists = true;
        entry->failure = std::current_exception();
    }
    entry->rootless = entry->document.name == PresetDocumentCacheNoRoot();
    if (entry->rootless) entry->document.name = NString();
    entries_.Add(std::move(entry));
}

bool NPresetDocumentCache::Answer(const NString& path, NXMLItem& document, bool& result) {
    for (const NPresetDocumentCache* cache = presetDocumentCacheNewest; cache != nullptr; cache = cache->outer_) {
        for (int32_t i = 0; i < cache->entries_.Count(); ++i) {
            const Entry& entry = *cache->entries_[i];
            if (entry.path != path) continue;
            // A nameless document fails on a file that names no root: left to the disk, as no reader
            // under a lock asks so.
            if (entry.opened && entry.rootless && document.name.IsEmpty()) return false;
            result = entry.exists;
            if (entry.opened) {
                // A file whose reading stopped before its root element leaves the caller's name, as
                // the read itself does.
                const NString name = document.name;
                document.CopyFrom(entry.document);
                if (entry.rootless) document.name = name;
            }
            if (entry.failure) std::rethrow_exception(entry.failure);
            return true;
        }
    }
    return false;
}
