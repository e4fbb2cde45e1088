#include "setup/payload/NLargeResourceLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "streams/NMemoryStream.h"

namespace NLargeResourceLibraryFx = NLargeResourceLibraryTestSupport;

namespace {

struct NLargeResourceLibraryTestFailure {
    std::string message;
    int32_t code = -1;
};

template <typename F>
NLargeResourceLibraryTestFailure NLargeResourceLibraryTestCatch(F f) {
    try {
        f();
    } catch (const NException& e) {
        return {NStringTestSupport::Utf8(e.Message()), e.Code()};
    }
    return {};
}

constexpr const char* NLargeResourceLibraryTestCorrupt = "Resource library file is corrupt.";
constexpr const char* NLargeResourceLibraryTestFormat = "Invalid large resource library format.";
constexpr const char* NLargeResourceLibraryTestShort = "Could not read required data from stream.";
constexpr const char* NLargeResourceLibraryTestInvalid = "Source compressed stream has invalid content.";

std::vector<NLargeResourceLibraryFx::Entry> NLargeResourceLibraryTestEntries() {
    return {{"readme.txt", NLargeResourceLibraryFx::ToBytes("Read me first.\r\n")},
            {"empty.dat", NLargeResourceLibraryFx::Bytes()},
            {"plugin.dll", NLargeResourceLibraryFx::Pattern(200000, 11)},
            {"licence.txt", NLargeResourceLibraryFx::Pattern(3000, 12)}};
}

// A memory stream holding bytes, at position 0.
struct NLargeResourceLibraryTestSource {
    NMemoryStream stream;
    explicit NLargeResourceLibraryTestSource(const NLargeResourceLibraryFx::Bytes& bytes) {
        if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        stream.Seek(0, NStream::FromStart);
    }
};

NLargeResourceLibraryTestFailure NLargeResourceLibraryTestOpen(const NLargeResourceLibraryFx::Bytes& bytes) {
    NLargeResourceLibraryTestSource source(bytes);
    NLargeResourceLibrary library;
    return NLargeResourceLibraryTestCatch([&] { library.Open(source.stream); });
}

// Every entry of the library reads back as written, one after another.
void NLargeResourceLibraryTestExpectEntries(NLargeResourceLibrary& library,
                                            const std::vector<NLargeResourceLibraryFx::Entry>& entries) {
    ASSERT_EQ(library.SubItemCount(), static_cast<int32_t>(entries.size()));
    for (int32_t i = 0; i < library.SubItemCount(); ++i) {
        const NXMLItem& element = *library.SubItem(i);
        SCOPED_TRACE(entries[static_cast<size_t>(i)].name);
        EXPECT_EQ(NStringTestSupport::Utf8(element.GetRequiredAttribute("name")), entries[static_cast<size_t>(i)].name);
        std::unique_ptr<NLargeResourceLibraryStream> entry = library.OpenEntry(element);
        EXPECT_EQ(entry->GetSize(), static_cast<int64_t>(entries[static_cast<size_t>(i)].content.size()));
        EXPECT_EQ(NLargeResourceLibraryFx::ReadAll(*entry, 4096), entries[static_cast<size_t>(i)].content);
        uint8_t byte;
        EXPECT_EQ(entry->Read(&byte, 1), 0);
        EXPECT_TRUE(entry->IsEnd());
    }
}

class NLargeResourceLibraryFileTest : public NHelpTestSupport::FolderTest {};

}  // namespace

TEST(NLargeResourceLibrary, OpensEveryFlagCombination) {
    const std::vector<NLargeResourceLibraryFx::Entry> entries = NLargeResourceLibraryTestEntries();
    for (uint32_t flags : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 0xFFFFFFF8u | 7u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        const NLargeResourceLibraryFx::Library written = NLargeResourceLibraryFx::WriteLibrary(entries, flags);
        NLargeResourceLibraryTestSource source(written.bytes);
        NLargeResourceLibrary library;
        library.Open(source.stream);
        EXPECT_EQ(NStringTestSupport::Utf8(library.name), "install");
        EXPECT_EQ(NStringTestSupport::Utf8(library.GetRequiredAttribute("title")), "Test");
        EXPECT_EQ(library.EntriesPacked(), (flags & 1) != 0);
        EXPECT_EQ(library.IsBZip2(), (flags & 4) != 0);
        EXPECT_EQ(library.GetSource(), &source.stream);
        NLargeResourceLibraryTestExpectEntries(library, entries);
    }
}

TEST(NLargeResourceLibrary, EntryStreamsCutReadsAndClampSeeks) {
    const NLargeResourceLibraryFx::Bytes content = NLargeResourceLibraryFx::Pattern(1000, 13);
    for (uint32_t flags : {0u, 7u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        const NLargeResourceLibraryFx::Library written = NLargeResourceLibraryFx::WriteLibrary(
            {{"a", NLargeResourceLibraryFx::Pattern(500, 14)}, {"b", content}}, flags);
        NLargeResourceLibraryTestSource source(written.bytes);
        NLargeResourceLibrary library;
        library.Open(source.stream);
        std::unique_ptr<NLargeResourceLibraryStream> entry = library.OpenEntry(*library.SubItem(1));
        entry->Seek(-5, NStream::FromStart);
        EXPECT_EQ(entry->GetPosition(), 0);
        entry->Seek(990, NStream::FromStart);
        NLargeResourceLibraryFx::Bytes buffer(100);
        EXPECT_EQ(entry->Read(buffer.data(), 100), 10);
        EXPECT_EQ(NLargeResourceLibraryFx::Bytes(buffer.begin(), buffer.begin() + 10),
                  NLargeResourceLibraryFx::Bytes(content.end() - 10, content.end()));
        entry->Seek(5000, NStream::FromCurrent);
        EXPECT_EQ(entry->GetPosition(), 1000);
        EXPECT_TRUE(entry->IsEnd());
        if (flags == 0) {
            // Stored entries seek anywhere; packed ones only forward.
            entry->Seek(-3, NStream::FromEnd);
            EXPECT_EQ(NLargeResourceLibraryFx::ReadAll(*entry, 2),
                      NLargeResourceLibraryFx::Bytes(content.end() - 3, content.end()));
        } else {
            EXPECT_EQ(NLargeResourceLibraryTestCatch([&] { entry->Seek(0, NStream::FromStart); }).code,
                      NException::NotImplemented);
            EXPECT_EQ(entry->GetPosition(), 1000);  // a refused seek leaves the position alone
        }
    }
}

TEST(NLargeResourceLibrary, PackedIndexLengthLimit) {
    // A plain index of exactly the limit is accepted whole.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install>";
    const std::string tail = "</install>";
    const std::string index =
        head +
        std::string(static_cast<size_t>(NLargeResourceLibrary::MaxPackedIndexSize) - head.size() - tail.size(), ' ') +
        tail;
    EXPECT_EQ(
        NLargeResourceLibraryTestOpen(NLargeResourceLibraryFx::WithIndex(NLargeResourceLibraryFx::Bytes(), index, 0))
            .message,
        "");

    // Only the tail's length field is read for the check: one more is refused.
    for (uint64_t packedSize : {uint64_t{0x200001}, uint64_t{1} << 32, ~uint64_t{0}}) {
        NLargeResourceLibraryFx::Bytes bytes(64, 0);
        NLargeResourceLibraryFx::AppendTail(bytes, NLargeResourceLibraryFx::Bytes(16, 0), packedSize, 7);
        const NLargeResourceLibraryTestFailure failure = NLargeResourceLibraryTestOpen(bytes);
        EXPECT_EQ(failure.message, NLargeResourceLibraryTestFormat) << packedSize;
        EXPECT_EQ(failure.code, NException::General);
    }
    // At the limit the check passes, and the missing bytes are what fails.
    NLargeResourceLibraryFx::Bytes bytes(64, 0);
    NLargeResourceLibraryFx::AppendTail(bytes, NLargeResourceLibraryFx::Bytes(16, 0), 0x200000, 7);
    EXPECT_EQ(NLargeResourceLibraryTestOpen(bytes).message, NLargeResourceLibraryTestShort);
}

TEST(NLargeResourceLibrary, DamagedLibrariesAreRefused) {
    const std::vector<NLargeResourceLibraryFx::Entry> entries = NLargeResourceLibraryTestEntries();
    const NLargeResourceLibraryFx::Library plain = NLargeResourceLibraryFx::WriteLibrary(entries, 0);
    const NLargeResourceLibraryFx::Library packed = NLargeResourceLibraryFx::WriteLibrary(entries, 7);
    const size_t plainIndexSize = plain.index.size();
    const size_t packedIndexSize = packed.bytes.size() - 28 - static_cast<size_t>(packed.indexStart);

    // One byte of the stored index changed.
    for (size_t at : {size_t{0}, size_t{40}, plainIndexSize / 2, plainIndexSize - 1}) {
        NLargeResourceLibraryFx::Bytes bytes = plain.bytes;
        bytes[static_cast<size_t>(plain.indexStart) + at] ^= 0x01;
        EXPECT_EQ(NLargeResourceLibraryTestOpen(bytes).message, NLargeResourceLibraryTestCorrupt) << at;
    }
    for (size_t at : {size_t{0}, size_t{5}, packedIndexSize / 2, packedIndexSize - 2}) {
        NLargeResourceLibraryFx::Bytes bytes = packed.bytes;
        bytes[static_cast<size_t>(packed.indexStart) + at] ^= 0x10;
        const std::string message = NLargeResourceLibraryTestOpen(bytes).message;
        EXPECT_TRUE(message == NLargeResourceLibraryTestCorrupt || message == NLargeResourceLibraryTestInvalid)
            << at << ": " << message;
    }
    // The digest changed.
    NLargeResourceLibraryFx::Bytes digest = packed.bytes;
    digest[digest.size() - 28] ^= 0xFF;
    EXPECT_EQ(NLargeResourceLibraryTestOpen(digest).message, NLargeResourceLibraryTestCorrupt);

    // Too short for a tail, or for the index the tail announces.
    EXPECT_EQ(NLargeResourceLibraryTestOpen(NLargeResourceLibraryFx::Bytes()).message, NLargeResourceLibraryTestShort);
    EXPECT_EQ(NLargeResourceLibraryTestOpen(NLargeResourceLibraryFx::Bytes(27, 0)).message,
              NLargeResourceLibraryTestShort);
    const NLargeResourceLibraryFx::Bytes cut(packed.bytes.begin() + packed.indexStart + 1, packed.bytes.end());
    EXPECT_EQ(NLargeResourceLibraryTestOpen(cut).message, NLargeResourceLibraryTestShort);
}

TEST(NLargeResourceLibrary, HandMadeTailsAreRefused) {
    // Tails written out byte by byte: digest, P, flags.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const std::string zeroDigest(16, '\0');
    const Case cases[] = {
        {"bzip2 index of a header only", "BZh9" + zeroDigest + std::string("\x04\0\0\0\0\0\0\0\x07\0\0\0", 12),
         NLargeResourceLibraryTestInvalid},
        {"zlib index of garbage", "\x78\x9c\xff\xff" + zeroDigest + std::string("\x04\0\0\0\0\0\0\0\x02\0\0\0", 12),
         "Source compressed stream has invalid content."},
        {"empty plain index, wrong digest", zeroDigest + std::string(12, '\0'), NLargeResourceLibraryTestCorrupt},
        // d41d8cd98f00b204e9800998ecf8427e: the MD5 of nothing, so the digest holds and the index is empty.
        {"empty plain index",
         std::string("\xd4\x1d\x8c\xd9\x8f\x00\xb2\x04\xe9\x80\x09\x98\xec\xf8\x42\x7e", 16) + std::string(12, '\0'),
         NLargeResourceLibraryTestFormat},
        {"index longer than the library", zeroDigest + std::string("\x10\0\0\0\0\0\0\0\0\0\0\0", 12),
         NLargeResourceLibraryTestShort},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NLargeResourceLibraryTestOpen(NLargeResourceLibraryFx::ToBytes(c.bytes)).message, c.message)
            << c.what;
}

TEST(NLargeResourceLibrary, AnIndexThatIsNoXmlIsRefused) {
    for (uint32_t flags : {0u, 6u}) {
        const NLargeResourceLibraryTestFailure failure = NLargeResourceLibraryTestOpen(
            NLargeResourceLibraryFx::WithIndex(NLargeResourceLibraryFx::Bytes(), "<install><file></install>", flags));
        EXPECT_EQ(failure.message.rfind("Invalid file contents.", 0), 0u) << failure.message;
    }
}

TEST(NLargeResourceLibrary, AnIndexUnpackingBeyondItsLimitIsRefused) {
    // A few kilobytes that unpack to more than any setup definition (zlib: quicker to make than bzip2).
    const NLargeResourceLibraryFx::Bytes huge(static_cast<size_t>(NLargeResourceLibrary::MaxIndexSize) + 1, ' ');
    const NLargeResourceLibraryFx::Bytes packed = NLargeResourceLibraryFx::ZLib(huge);
    NLargeResourceLibraryFx::Bytes bytes = packed;
    NLargeResourceLibraryFx::AppendTail(
        bytes, NLargeResourceLibraryFx::Bytes(16, 0), packed.size(),
        2);  // refused before the digest is looked at  // refused before the digest is looked at
    EXPECT_EQ(NLargeResourceLibraryTestOpen(bytes).message, NLargeResourceLibraryTestFormat);
}

TEST(NLargeResourceLibrary, EntryAttributesAreChecked) {
    struct Case {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {"<file filesize=\"3\"/>", "Could not find required attribute (filestart)."},
        {"<file filestart=\"0\"/>", "Could not find required attribute (filesize)."},
        {"<file filestart=\"-1\" filesize=\"3\"/>", NLargeResourceLibraryTestFormat},
        {"<file filestart=\"x\" filesize=\"3\"/>", NLargeResourceLibraryTestFormat},
        {"<file filestart=\"0\" filesize=\"-3\"/>", NLargeResourceLibraryTestFormat},
        {"<file filestart=\"7\" filesize=\"0\"/>", NLargeResourceLibraryTestFormat},  // beyond the entries
        {"<file filestart=\"4\" filesize=\"3\"/>", NLargeResourceLibraryTestFormat},  // past the index's start
        {"<file filestart=\"99999999999999999999\" filesize=\"1\"/>", NLargeResourceLibraryTestFormat},
        {"<file filestart=\"6\" filesize=\"0\"/>", ""},
        {"<file filestart=\"1\" filesize=\"5\"/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const NLargeResourceLibraryFx::Bytes bytes = NLargeResourceLibraryFx::WithIndex(
            NLargeResourceLibraryFx::ToBytes("ABCDEF"), std::string("<install>") + c.element + "</install>", 0);
        NLargeResourceLibraryTestSource source(bytes);
        NLargeResourceLibrary library;
        library.Open(source.stream);
        EXPECT_EQ(NLargeResourceLibraryTestCatch([&] { library.OpenEntry(*library.SubItem(0)); }).message, c.message);
    }
    NLargeResourceLibrary closed;
    NXMLItem element("file");
    EXPECT_EQ(NLargeResourceLibraryTestCatch([&] { closed.OpenEntry(element); }).code, NException::NotInitialized);
}

TEST(NLargeResourceLibrary, PackedEntriesThatBreakOffFail) {
    // The entry's stored bytes cut short: what follows them is the index, not the end mark.
    const NLargeResourceLibraryFx::Bytes content = NLargeResourceLibraryFx::Pattern(20000, 15);
    NLargeResourceLibraryFx::Bytes stored = NLargeResourceLibraryFx::BZip2(content);
    stored.resize(stored.size() / 2);
    const std::string index = "<install><file filestart=\"0\" filesize=\"20000\"/></install>";
    const NLargeResourceLibraryFx::Bytes bytes = NLargeResourceLibraryFx::WithIndex(stored, index, 7);
    NLargeResourceLibraryTestSource source(bytes);
    NLargeResourceLibrary library;
    library.Open(source.stream);
    std::unique_ptr<NLargeResourceLibraryStream> entry = library.OpenEntry(*library.SubItem(0));
    EXPECT_EQ(NLargeResourceLibraryTestCatch([&] { NLargeResourceLibraryFx::ReadAll(*entry, 4096); }).message,
              NLargeResourceLibraryTestInvalid);
}

// The whole entry is read before anything is installed from it: damage anywhere in its stored data, and a
// size that disagrees with the data in either direction, are found.
TEST(NLargeResourceLibrary, CheckEntryReadsTheWholeEntry) {
    const NLargeResourceLibraryFx::Bytes content = NLargeResourceLibraryFx::Pattern(300000, 16);
    const NLargeResourceLibraryFx::Bytes packed = NLargeResourceLibraryFx::BZip2(content);
    struct Case {
        const char* name;
        NLargeResourceLibraryFx::Bytes stored;
        uint32_t flags;
        size_t size;
        bool refused;
    };
    std::vector<Case> cases = {
        {"packed, whole", packed, 7, content.size(), false},
        {"packed, size above the content", packed, 7, content.size() + 1, true},
        {"packed, size below the content", packed, 7, content.size() - 1, true},
        {"packed, empty", NLargeResourceLibraryFx::BZip2({}), 7, 0, false},
        {"plain, whole", content, 0, content.size(), false},
    };
    // A byte damaged early, in the middle and late (after most of the content was given out, or in the
    // stream's end mark and checksum).
    for (const size_t from_end : {packed.size() - 20, packed.size() / 2, size_t(40), size_t(8)}) {
        NLargeResourceLibraryFx::Bytes damaged = packed;
        damaged[damaged.size() - from_end] ^= 0x55;
        cases.push_back({"packed, a byte damaged", damaged, 7, content.size(), true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string index =
            "<install><file filestart=\"0\" filesize=\"" + std::to_string(c.size) + "\"/></install>";
        NLargeResourceLibraryTestSource source(NLargeResourceLibraryFx::WithIndex(c.stored, index, c.flags));
        NLargeResourceLibrary library;
        library.Open(source.stream);
        const std::string message =
            NLargeResourceLibraryTestCatch([&] { library.CheckEntry(*library.SubItem(0)); }).message;
        if (c.refused)
            EXPECT_TRUE(message == NLargeResourceLibraryTestCorrupt || message == NLargeResourceLibraryTestInvalid)
                << message;
        else
            EXPECT_EQ(message, "");
    }
}

TEST_F(NLargeResourceLibraryFileTest, ReadsThePayloadOfAProgram) {
    const std::vector<NLargeResourceLibraryFx::Entry> entries = NLargeResourceLibraryTestEntries();
    const NLargeResourceLibraryFx::Library written = NLargeResourceLibraryFx::WriteLibrary(entries, 7);
    const NLargeResourceLibraryFx::Bytes program = NLargeResourceLibraryFx::Pattern(40000, 16);
    const NString path = CombinePaths(root, "setup.exe");
    NLargeResourceLibraryFx::WriteBytesToFile(path, NLargeResourceLibraryFx::WithPayload(program, written.bytes));

    NSfx sfx(path);
    ASSERT_TRUE(sfx.IsOpen());
    NLargeResourceLibrary library;
    library.Open(sfx);
    NLargeResourceLibraryTestExpectEntries(library, entries);
    std::unique_ptr<NStream> stub = sfx.OpenProgramStub();
    EXPECT_EQ(NLargeResourceLibraryFx::ReadAll(*stub, 4096), program);

    // The same library stand-alone.
    const NString data = CombinePaths(root, "setup.dat");
    NLargeResourceLibraryFx::WriteBytesToFile(data, written.bytes);
    NStdFileStream file(data, NStdFileStream::OpenRead);
    NLargeResourceLibrary alone;
    alone.Open(file);
    NLargeResourceLibraryTestExpectEntries(alone, entries);
}
