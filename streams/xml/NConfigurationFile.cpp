#include "streams/xml/NConfigurationFile.h"

#include <chrono>
#include <thread>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NLock.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

using LoadResult = NConfigurationFile::LoadResult;

// Every load and every write of every configuration document, so that two instances in one process never
// lose each other's change.
NLock& ConfigurationLock() {
    static NLock lock;
    return lock;
}

[[noreturn]] void ThrowLeftUnchanged(const NString& path) {
    NString message =
        NFormatter(
            TranslateText(NString("Configuration file \"{0}\" could not be read; it was left unchanged."), NString()))
            .AddString(path)
            .GetResult();
    NThrowGeneral(message);
}

void WriteDocument(const NString& path, NXMLItem& document) {
    document.name = "Configuration";
    NXMLItem::SaveToFileAtomically(document, path, false, "utf-8");
}

}  // namespace

NConfigurationFile::LoadResult NConfigurationFile::Load(const NString& path, NXMLItem& document) {
    NSynchronizerHolder hold(&ConfigurationLock());
    LoadResult result = LoadResult::Loaded;
    for (int attempt = 0;; ++attempt) {
        try {
            if (!NFile::Exists(path)) {
                result = LoadResult::Missing;
            } else {
                NStdFileStream file(path, NStdFileStream::OpenRead);
                if (!document.Load(file)) result = LoadResult::Missing;
            }
            break;
        } catch (const NException& e) {
            // On Windows another process moving its new file over this one keeps it from being opened for a
            // moment: try again a while before calling the file unreadable.
            if (e.Code() == NException::OpenFailure && attempt < 50 && NFile::Exists(path)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            result = LoadResult::Damaged;
            break;
        }
    }
    // Whatever happened, the caller works on a document with this root.
    document.name = "Configuration";
    return result;
}

void NConfigurationFile::Save(const NString& path, NXMLItem& document) {
    NSynchronizerHolder hold(&ConfigurationLock());
    NXMLItem onDisk;
    if (Load(path, onDisk) == LoadResult::Damaged) ThrowLeftUnchanged(path);
    WriteDocument(path, document);
}

void NConfigurationFile::Change(const NString& path, const std::function<void(NXMLItem&)>& change) {
    NSynchronizerHolder hold(&ConfigurationLock());
    NXMLItem document;
    if (Load(path, document) == LoadResult::Damaged) ThrowLeftUnchanged(path);
    change(document);
    WriteDocument(path, document);
}
