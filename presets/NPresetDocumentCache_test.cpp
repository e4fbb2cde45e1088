#include "presets/NPresetDocumentCache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/NException.h"
#include "core/NRandom.h"
#include "core/files/NFile.h"
#include "presets/NPresetManagerT.h"
#include "presets/PresetsTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NStringTestSupport::Utf8;
using PresetsTestSupport::PresetText;
using PresetsTestSupport::WriteBytes;
using NPresetDocumentCacheTest = PresetsTestSupport::PresetFolder;

// What one read of path gives a manager's document: the result or the exception's message, then the
// document as written compactly.
std::string NPresetDocumentCacheRead(const NString& path) {
    NXMLItem document(NString("NTestSynthpresets"));
    std::string out;
    try {
        out = NPresetManagerBase::ReadPresetDocument(path, document) ? "true" : "false";
    } catch (const NException& e) {
        out = "throws " + Utf8(e.Message());
    }
    NMemoryStream stream;
    document.Save(stream, true, NString("utf-8"));
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Seek(0, NStream::FromStart);
    stream.Read(text.data(), static_cast<int32_t>(text.size()));
    return out + " " + text;
}

bool presetDocumentCacheDiskRead = false;
void NPresetDocumentCacheObserve(const NString&) { presetDocumentCacheDiskRead = true; }

}  // namespace

// Whatever the file holds, a read answered by the cache gives what the read of the file gave: the result,
// the document (the caller's name kept where the file named no root) or the exception, after the file has
// changed and without going to the disk, also through a cache nested in it. After the cache, and on another
// thread meanwhile, the file is read.
TEST_F(NPresetDocumentCacheTest, AnswersAsTheFileWasWhenPreloaded) {
    const struct {
        const char* name;
        const char* bytes;  // null: no file; "/": a folder at the path
    } cases[] = {
        {"missing", nullptr},
        {"presets", "<r a='1'><Directory Name='Randomizer'><preset name='x' p0='1'/></Directory>text</r>"},
        {"no markup", ""},
        {"declaration alone", "<?xml version='1.0' encoding='utf-8'?>"},
        {"comment alone", "<!-- none -->"},
        {"cut short", "<r><preset name='x'"},
        {"mismatched", "<r><preset></r>"},
        {"folder", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes != nullptr && std::string(c.bytes) == "/") {
            NFile::CreatePath(path);
        } else if (c.bytes != nullptr) {
            std::string bytes = c.bytes;
            for (char& ch : bytes)
                if (ch == '\'') ch = '"';
            WriteBytes(path, bytes);
        }
        const std::string fromDisk = NPresetDocumentCacheRead(path);
        std::string elsewhere;
        {
            NPresetDocumentCache cache;
            cache.Preload(path);
            if (NFile::IsDirectory(path))
                NFile::DeleteDirectory(path);
            else if (NFile::Exists(path))
                NFile::Delete(path);
            WriteBytes(path, "<other/>");
            NPresetManagerBase::readObserver = &NPresetDocumentCacheObserve;
            presetDocumentCacheDiskRead = false;
            EXPECT_EQ(NPresetDocumentCacheRead(path), fromDisk);
            EXPECT_EQ(NPresetDocumentCacheRead(path), fromDisk) << "again";
            EXPECT_FALSE(presetDocumentCacheDiskRead);
            {
                // An operation nested in another preloads what the outer one holds: no file is read.
                NPresetDocumentCache inner;
                inner.Preload(path);
                EXPECT_FALSE(presetDocumentCacheDiskRead) << "nested";
                EXPECT_EQ(NPresetDocumentCacheRead(path), fromDisk) << "nested";
            }
            std::thread([&] { elsewhere = NPresetDocumentCacheRead(path); }).join();
            EXPECT_NE(elsewhere.find("true "), std::string::npos) << "another thread reads the file: " << elsewhere;
            EXPECT_NE(elsewhere.find("<other/>"), std::string::npos) << elsewhere;
            NPresetManagerBase::readObserver = nullptr;
        }
        EXPECT_EQ(NPresetDocumentCacheRead(path), elsewhere) << "after the cache";
        NFile::Delete(path);
    }
}

// The preset randomizer mixes the same presets with the same draws from a preloaded document as from the
// file.
TEST_F(NPresetDocumentCacheTest, TheRandomizerMixesTheSame) {
    std::string file = "<NTestSynthpresets><Directory Name='Randomizer'>";
    for (int32_t i = 0; i < 6; ++i)
        file += PresetText(("P" + std::to_string(i)).c_str(), i * 0.125, 1.0 - i * 0.0625, i * i * 0.01, 0.5);
    file += "</Directory></NTestSynthpresets>";
    for (char& ch : file)
        if (ch == '\'') ch = '"';
    WriteBytes(path, file);
    for (uint32_t seed : {1u, 77u, 4096u}) {
        SCOPED_TRACE(seed);
        SetRandomState(seed);
        const int32_t drawn = manager.GenerateRandomSettings();
        const PresetsTestSupport::Synth fromDisk = synth;
        const uint32_t after = NextRandom();
        synth = PresetsTestSupport::Synth();
        NPresetDocumentCache cache;
        cache.Preload(path);
        SetRandomState(seed);
        EXPECT_EQ(manager.GenerateRandomSettings(), drawn);
        for (int32_t i = 0; i < PresetsTestSupport::Synth::Count; ++i) EXPECT_EQ(synth.values[i], fromDisk.values[i]);
        EXPECT_EQ(NextRandom(), after);
    }
}
