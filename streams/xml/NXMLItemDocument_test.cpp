
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"
#include "streams/xml/NXMLTreeTestSupport.h"
#include "streams/NZLibStream.h"
#include "streams/NStreamTestSupport.h"
#include "streams/NZLibTestSupport.h"

namespace {

#include "tests/data/NZLibFixtures.inc"

using NStreamTestSupport::Catch;
using NStreamTestSupport::Failure;
using NXMLTreeTestSupport::TreeText;
using NZLibTestSupport::Contents;
using NZLibTestSupport::ZlibInflate;

NMemoryStream& Fill(NMemoryStream& m, const std::string& bytes) {
    m.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.Seek(0, NStream::FromStart);
    return m;
}

std::string HexDecode(const NString& text) {
    std::string out;
    for (int32_t i = 0; i + 1 < text.Length(); i += 2) {
        auto v = [](char16_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        out.push_back(static_cast<char>(16 * v(text[i]) + v(text[i + 1])));
    }
    return out;
}

// A state document with attributes, entities, non-ASCII text and depth.
void BuildState(NXMLItem& top, int32_t points) {
    top.name = "State";
    top.SetAttribute("version", "3");
    top.SetAttribute("name", NXMLTestSupport::N(u"Pr\u00e9set & <co>"));
    for (int32_t b = 0; b < 6; ++b) {
        NXMLItem* band = top.GetOrAddSubItem(NString::Printf("Band%d", b));
        band->SetIntegerAttribute("index", b);
        band->text = NXMLTestSupport::N(u"\u00fcber \"quoted\" 'text'");
        for (int32_t p = 0; p < points; ++p) {
            NXMLItem* point = band->GetOrAddSubItem(NString::Printf("P%d", p));
            point->SetIntegerAttribute("x", p * 7 + b);
            point->SetIntegerAttribute("y", (p * 13) % 101);
        }
    }
}

std::string CompactBytes(const NXMLItem& item) {
    NMemoryStream m;
    item.Save(m, true, "utf-8");
    return Contents(m);
}

std::string CompressedBytes(const NXMLItem& item) {
    NMemoryStream m;
    NXMLItem::SaveCompressed(item, m, "utf-8");
    return Contents(m);
}

TEST(NXMLItemDocument, CompressedDocumentIsLevel9ZlibOfTheCompactBytes) {
    NXMLItem top;
    BuildState(top, 200);
    const std::string compact = CompactBytes(top);
    const std::string compressed = CompressedBytes(top);
    ASSERT_GT(compact.size(), 20000u);
    EXPECT_EQ(static_cast<uint8_t>(compressed[0]), 0x78);
    EXPECT_EQ(static_cast<uint8_t>(compressed[1]), 0xDA);
    bool complete = false;
    EXPECT_EQ(ZlibInflate(compressed, &complete), compact);
    EXPECT_TRUE(complete);
}

// Python's zlib module reads what we write (skipped where no python3 runs).
TEST(NXMLItemDocument, PythonInflatesOurDocumentToTheCompactBytes) {
    if (std::system("python3 -c \"import zlib\"") != 0) GTEST_SKIP() << NXMLTestSupport::ToolOutOfReach("python3");
    NXMLItem top;
    BuildState(top, 300);
    namespace fs = std::filesystem;
    std::random_device random;
    fs::path dir = fs::temp_directory_path() / ("qd-zlib-" + std::to_string(random()));
    fs::create_directories(dir);
    const fs::path compressedPath = dir / "doc.zlib", compactPath = dir / "doc.xml";
    std::ofstream(compressedPath, std::ios::binary) << CompressedBytes(top);
    std::ofstream(compactPath, std::ios::binary) << CompactBytes(top);
    const std::string command =
        "python3 -c \"import sys, zlib\n"
        "d = zlib.decompressobj()\n"
        "out = d.decompress(open(sys.argv[1], 'rb').read())\n"
        "sys.exit(0 if d.eof and not d.unused_data and out == open(sys.argv[2], 'rb').read() else 1)\" " +
        compressedPath.string() + " " + compactPath.string();
    int result = std::system(command.c_str());
    fs::remove_all(dir);
    EXPECT_EQ(result, 0);
}

// Documents compressed by Python's zlib with other levels, strategies and
// flush points load like the plain document.
TEST(NXMLItemDocument, LoadsDocumentsCompressedByPython) {
    NXMLItem plain;
    NMemoryStream plainStream;
    Fill(plainStream, std::string(reinterpret_cast<const char*>(kPyDocument), sizeof kPyDocument));
    ASSERT_TRUE(plain.Load(plainStream));
    const std::string expected = TreeText(plain);
    ASSERT_GT(expected.size(), 5000u);
    for (const PyFixture& f : kPyFixtures) {
        NXMLItem item;
        NMemoryStream m;
        // A few bytes before the document: the reader starts at the position.
        m.Write("xyz", 3);
        m.Write(f.bytes, f.size);
        m.Seek(3, NStream::FromStart);
        NXMLItem::LoadCompressedOrPlain(item, m);
        EXPECT_EQ(TreeText(item), expected) << f.name;
    }
    // The plain text itself goes through the fallback.
    NXMLItem item;
    plainStream.Seek(0, NStream::FromStart);
    NXMLItem::LoadCompressedOrPlain(item, plainStream);
    EXPECT_EQ(TreeText(item), expected);
}

TEST(NXMLItemDocument, CompressedAndPlainFormsLoadTheSameTree) {
    NXMLItem top;
    BuildState(top, 5);
    for (const std::string& bytes : {CompressedBytes(top), CompactBytes(top)}) {
        NMemoryStream m;
        NXMLItem item("old");
        item.SetAttribute("stale", "1");
        NXMLItem::LoadCompressedOrPlain(item, Fill(m, bytes));
        EXPECT_EQ(TreeText(item), TreeText(top));
    }
}

TEST(NXMLItemDocument, DamagedCompressedDocumentsLoadUpToTheDamageOrFail) {
    NXMLItem top("a");
    top.GetOrAddSubItem("b")->SetAttribute("v", "1");
    top.GetOrAddSubItem("c")->text = "text";
    // The compressed text ends between two tags inside the top element: the
    // elements before the break stand.
    {
        NMemoryStream raw;
        NZLibStream z;
        z.Init(&raw, true, 100);
        const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a><b v=\"1\"/>\n";
        z.Write(text.data(), static_cast<int32_t>(text.size()));
        z.Finish();
        z.End();
        std::string cut = Contents(raw);
        NXMLItem item;
        NMemoryStream m;
        NXMLItem::LoadCompressedOrPlain(item, Fill(m, cut));
        EXPECT_EQ(TreeText(item), "<a>\n  <b> [v=1]\n");
    }
    // Whitespace only: emptied, no failure. Plain text without markup: the
    // plain attempt's failure.
    {
        NXMLItem item("old");
        item.GetOrAddSubItem("x");
        NMemoryStream m;
        NXMLItem::LoadCompressedOrPlain(item, Fill(m, "  \n\t \n"));
        EXPECT_EQ(item.SubItemCount(), 0);
        Failure f = Catch([&] {
            NMemoryStream n;
            NXMLItem::LoadCompressedOrPlain(item, Fill(n, "just words"));
        });
        EXPECT_EQ(f.message, u"Text outside of any element.");
    }
    // Every prefix and every single-byte corruption of a compressed document
    // either loads something or fails with a message; never more than that.
    const std::string good = CompressedBytes(top);
    int32_t loaded = 0, failed = 0;
    auto attempt = [&](const std::string& bytes) {
        NXMLItem item;
        NMemoryStream m;
        Fill(m, bytes);
        try {
            NXMLItem::LoadCompressedOrPlain(item, m);
            ++loaded;
        } catch (const NException& e) {
            EXPECT_FALSE(e.Message().IsEmpty());
            ++failed;
        }
    };
    for (size_t n = 0; n <= good.size(); ++n) attempt(good.substr(0, n));
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ flip);
            attempt(bad);
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
    // Cut inside a tag: the plain attempt on the compressed bytes fails.
    Failure f = Catch([&] {
        NXMLItem item;
        NMemoryStream m;
        NXMLItem::LoadCompressedOrPlain(item, Fill(m, good.substr(0, 20)));
    });
    EXPECT_EQ(f.message, u"Text outside of any element.");
}

TEST(NXMLItemDocument, WriterFailureReachesTheCallerOfSaveCompressed) {
    NXMLItem top("a");
    top.GetOrAddSubItem("b");
    top.GetOrAddSubItem("");  // no name: the writer refuses it
    NMemoryStream m;
    Failure f = Catch([&] { NXMLItem::SaveCompressed(top, m, "utf-8"); });
    EXPECT_EQ(f.message, u"XML entity cannot have empty name.");
    bool complete = true;
    ZlibInflate(Contents(m), &complete);
    EXPECT_FALSE(complete);  // no zlib end: no reader mistakes it for a whole document
}

TEST(NXMLItemDocument, ClipboardCarriesTheIndentedDocument) {
    const uint32_t format = RegisterClipboardFormatName("QuindrelTestDocument");
    ASSERT_NE(format, 0u);
    EXPECT_EQ(RegisterClipboardFormatName("quindreltestdocument"), format);
    NXMLItem top("EqBand");
    top.SetAttribute("q", "0.71");
    top.GetOrAddSubItem("Harmonics")->text = "1 2 3";
    NXMLItem::SaveToClipboard(format, top);

    NDataBlockHolder raw(NDataBlock::Create());
    NClipboard::GetData(format, raw);
    NMemoryStream indented;
    top.Save(indented, false, "utf-8");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->data), static_cast<size_t>(raw->size))
                  .substr(0, static_cast<size_t>(indented.GetSize())),
              Contents(indented));

    NXMLItem back;
    NXMLItem::LoadFromClipboard(format, back);
    EXPECT_EQ(TreeText(back), TreeText(top));

    const uint32_t empty = RegisterClipboardFormatName("QuindrelTestNothing");
    Failure f = Catch([&] { NXMLItem::LoadFromClipboard(empty, back); });
    EXPECT_EQ(f.message.substr(0, 30), u"No data present in clipboard. ");
    EXPECT_EQ(TreeText(back), TreeText(top));  // unchanged
}

// ---- Binary values ---------------------------------------------------------

std::string Bytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = static_cast<char>((x >> 24) & ((i / 512) % 2 ? 0xFF : 0x0F));
    }
    return s;
}

TEST(NXMLItemDocument, PlainBinaryValuesAreUpperCasePairs) {
    NXMLItem item("v");
    NXMLItem::WriteBinaryBlock(item, "\x00\xAB\x10", 3, false);
    EXPECT_EQ(NXMLTestSupport::U16(item.text), u"00AB10");

    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {{"00ab10", std::string("\x00\xAB\x10", 3)}, {"ABC", "\xAB"}, {"", ""}, {"f", ""}};
    for (const Case& c : cases) {
        item.text = c.text;
        NMemoryStream m;
        NXMLItem::ReadBinary(item, m, false);
        EXPECT_EQ(Contents(m), c.bytes) << c.text;
    }
    // One byte per write.
    struct CountingStream : NMemoryStream {
        void Write(const void* data, int32_t length) override {
            calls.push_back(length);
            NMemoryStream::Write(data, length);
        }
        std::vector<int32_t> calls;
    } counted;
    item.text = "00ab10";
    NXMLItem::ReadBinary(item, counted, false);
    EXPECT_EQ(counted.calls, (std::vector<int32_t>{1, 1, 1}));

    item.text = "41ZZ42";
    NMemoryStream m;
    Failure f = Catch([&] { NXMLItem::ReadBinary(item, m, false); });
    EXPECT_EQ(f.message, u"Invalid character to be converted to a number.");
    EXPECT_EQ(Contents(m), "A");  // the byte before the bad pair was written
    char buf[4];
    EXPECT_EQ(Catch([&] { NXMLItem::ReadBinaryBlock(item, buf, 4, false); }).message,
              u"Invalid character to be converted to a number.");
}

TEST(NXMLItemDocument, BinaryValuesOfEverySizeRoundTrip) {
    const size_t sizes[] = {0, 1, 2, 127, 128, 129, 4095, 4096, 4097, 8192, 12288, 12289, 65536, 100000};
    for (bool compressed : {false, true}) {
        for (size_t size : sizes) {
            const std::string data = Bytes(size, static_cast<uint32_t>(size));
            SCOPED_TRACE(testing::Message() << "size " << size << (compressed ? " compressed" : " plain"));

            // From a stream, which is taken from its start even when positioned at its end.
            NMemoryStream source;
            source.Write(data.data(), static_cast<int32_t>(data.size()));
            NXMLItem fromStream("v");
            NXMLItem::WriteBinary(fromStream, source, compressed);
            NXMLItem fromBlock("v");
            NXMLItem::WriteBinaryBlock(fromBlock, data.data(), static_cast<int32_t>(data.size()), compressed);
            EXPECT_TRUE(fromStream.text == fromBlock.text);
            if (compressed) {
                bool complete = false;
                EXPECT_EQ(ZlibInflate(HexDecode(fromBlock.text), &complete), data);
                EXPECT_TRUE(complete);
                EXPECT_EQ(HexDecode(fromBlock.text).substr(0, 2), "\x78\xDA");
            } else {
                EXPECT_EQ(fromBlock.text.Length(), static_cast<int32_t>(2 * size));
                EXPECT_EQ(HexDecode(fromBlock.text), data);
            }

            // Into a stream at its position, which is left where the bytes begin.
            NMemoryStream target;
            target.Write("head", 4);
            NXMLItem::ReadBinary(fromStream, target, compressed);
            EXPECT_EQ(target.GetPosition(), 4);
            EXPECT_EQ(Contents(target), "head" + data);

            // Into a buffer of exactly the size, with guards on both sides.
            std::vector<char> buffer(size + 16, '\x5A');
            NXMLItem::ReadBinaryBlock(fromBlock, buffer.data() + 8, static_cast<int32_t>(size), compressed);
            EXPECT_EQ(std::string(buffer.data() + 8, size), data);
            EXPECT_EQ(std::string(buffer.data(), 8), std::string(8, '\x5A'));
            EXPECT_EQ(std::string(buffer.data() + 8 + size, 8), std::string(8, '\x5A'));
        }
    }
}

TEST(NXMLItemDocument, ReadBinaryBlockStaysInsideTheCallersBuffer) {
    const std::string data = Bytes(5000, 3);
    for (bool compressed : {false, true}) {
        NXMLItem item("v");
        NXMLItem::WriteBinaryBlock(item, data.data(), 100, compressed);
        // A value longer than the buffer fills the buffer and no more.
        std::vector<char> buffer(99 + 8, '\x5A');
        NXMLItem::ReadBinaryBlock(item, buffer.data(), 99, compressed);
        EXPECT_EQ(std::string(buffer.data(), 99), data.substr(0, 99));
        EXPECT_EQ(std::string(buffer.data() + 99, 8), std::string(8, '\x5A'));
        // A shorter value: compressed fails, plain fills what it has.
        std::vector<char> larger(101, '\x5A');
        if (compressed) {
            Failure f = Catch([&] { NXMLItem::ReadBinaryBlock(item, larger.data(), 101, true); });
            EXPECT_EQ(f.message, u"Value doesn't have correct format.");
            EXPECT_EQ(f.code, 0);
        } else {
            NXMLItem::ReadBinaryBlock(item, larger.data(), 101, false);
            EXPECT_EQ(std::string(larger.data(), 100), data.substr(0, 100));
            EXPECT_EQ(larger[100], '\x5A');
        }
    }
    // Damaged compressed values fail with the zlib stream's errors.
    NXMLItem item("v");
    NXMLItem::WriteBinaryBlock(item, data.data(), static_cast<int32_t>(data.size()), true);
    NXMLItem cut("v");
    cut.text = item.text.Mid(0, item.text.Length() / 2);
    std::vector<char> buffer(data.size());
    Failure f = Catch([&] { NXMLItem::ReadBinaryBlock(cut, buffer.data(), static_cast<int32_t>(data.size()), true); });
    EXPECT_EQ(f.message, u"Source compressed stream has invalid content.");
    NMemoryStream m;
    EXPECT_EQ(Catch([&] { NXMLItem::ReadBinary(cut, m, true); }).message,
              u"Source compressed stream has invalid content.");
    cut.text = "00112233";
    EXPECT_EQ(Catch([&] { NXMLItem::ReadBinary(cut, m, true); }).code, 256);

    // The digits are read up to a terminating zero: a stray last digit pairs
    // with it and is refused, where the plain form ignores it.
    NXMLItem odd("v");
    NXMLItem::WriteBinaryBlock(odd, data.data(), 100, true);
    odd.text = odd.text + NString("A");
    Failure oddBlock = Catch([&] { NXMLItem::ReadBinaryBlock(odd, buffer.data(), 100, true); });
    EXPECT_EQ(oddBlock.message, u"Invalid character to be converted to a number.");
    EXPECT_EQ(oddBlock.code, 0);
    NMemoryStream oddTarget;
    EXPECT_EQ(Catch([&] { NXMLItem::ReadBinary(odd, oddTarget, true); }).message,
              u"Invalid character to be converted to a number.");
}

TEST(NXMLItemDocument, DocumentKeptAsBinaryInsideAnotherDocument) {
    NXMLItem settings;
    BuildState(settings, 3);
    for (bool compressed : {false, true}) {
        NXMLItem holder("DefaultSettings");
        NXMLItem::WriteXMLAsBinary(holder, settings, compressed);
        NMemoryStream m;
        NXMLItem::ReadBinary(holder, m, compressed);
        NXMLItem back;
        ASSERT_TRUE(back.Load(m));
        EXPECT_EQ(TreeText(back), TreeText(settings));
    }
}

// ---- Files -----------------------------------------------------------------

class NXMLItemFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-xmldoc-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
    }
    void TearDown() override {
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    NString Path(const char* name) const { return CombinePaths(root, NString(name)); }
    std::string Get(const NString& path) {
        NStdFileStream f(path, NStdFileStream::OpenRead);
        std::string bytes(static_cast<size_t>(f.GetSize()), '\0');
        f.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    }
    void Put(const NString& path, const std::string& bytes) {
        NStdFileStream f(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        f.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }

    NString root;
};

TEST_F(NXMLItemFiles, SavedFilesReplaceOldOnesAndLoadBack) {
    NXMLItem top;
    BuildState(top, 4);
    const NString path = Path("state.xml");
    Put(path, std::string(100000, 'x'));  // longer than any of the documents
    for (bool compact : {false, true}) {
        NXMLItem::SaveToFile(top, path, compact, "utf-8");
        NMemoryStream expected;
        top.Save(expected, compact, "utf-8");
        EXPECT_EQ(Get(path), Contents(expected));
        NXMLItem back;
        NXMLItem::LoadFromFile(back, path);
        EXPECT_EQ(TreeText(back), TreeText(top));
    }

    NXMLItem::SaveCompressedToFile(top, path, "utf-8");
    EXPECT_EQ(Get(path), CompressedBytes(top));
    NXMLItem back;
    NStdFileStream file(path, NStdFileStream::OpenRead);
    NXMLItem::LoadCompressedOrPlain(back, file);
    EXPECT_EQ(TreeText(back), TreeText(top));

    // A file without markup leaves the item emptied, unreported.
    Put(path, " \n ");
    NXMLItem::LoadFromFile(back, path);
    EXPECT_EQ(back.SubItemCount(), 0);
}

TEST_F(NXMLItemFiles, FailuresReachTheCallerAndCloseTheFile) {
    NXMLItem top("a");
    const NString missing = Path("missing.xml");
    Failure f = Catch([&] { NXMLItem::LoadFromFile(top, missing); });
    EXPECT_EQ(f.code, 257);
    EXPECT_NE(f.message.find(u"could not be open"), std::u16string::npos);
    f = Catch([&] { NXMLItem::SaveToFile(top, Path("no/such/folder/a.xml"), true, "utf-8"); });
    EXPECT_EQ(f.code, 257);
    EXPECT_FALSE(NFile::Exists(Path("no")));

    // A writer failure in the middle: reported, the file closed (it can be
    // replaced at once) and holding no complete compressed document.
    top.GetOrAddSubItem("");
    const NString path = Path("broken.xml");
    EXPECT_EQ(Catch([&] { NXMLItem::SaveCompressedToFile(top, path, "utf-8"); }).message,
              u"XML entity cannot have empty name.");
    bool complete = true;
    ZlibInflate(Get(path), &complete);
    EXPECT_FALSE(complete);
    NXMLItem good("b");
    NXMLItem::SaveCompressedToFile(good, path, "utf-8");
    NXMLItem back;
    NStdFileStream file(path, NStdFileStream::OpenRead);
    NXMLItem::LoadCompressedOrPlain(back, file);
    EXPECT_EQ(TreeText(back), "<b>\n");
}

// The atomic save: the target is replaced whole, a failure while writing
// leaves the old file as it was, and no new file stays behind either way.
TEST_F(NXMLItemFiles, AtomicSaveReplacesWholeOrNotAtAll) {
    auto listing = [&] {
        NStringList names;
        NFile::GetFileList(false, true, root, root, false, names, nullptr);
        std::string joined;
        for (int32_t i = 0; i < names.Count(); ++i) joined += NStringTestSupport::Utf8(names[i]) + "|";
        return joined;
    };
    NXMLItem top;
    BuildState(top, 3);
    const NString path = Path("state.xml");
    Put(path, std::string(100000, 'x'));
    NXMLItem::SaveToFileAtomically(top, path, false, "utf-8");
    NMemoryStream expected;
    top.Save(expected, false, "utf-8");
    EXPECT_EQ(Get(path), Contents(expected));
    EXPECT_EQ(listing(), "state.xml|");

    NXMLItem broken("b");
    broken.GetOrAddSubItem("");
    EXPECT_EQ(Catch([&] { NXMLItem::SaveToFileAtomically(broken, path, false, "utf-8"); }).message,
              u"XML entity cannot have empty name.");
    EXPECT_EQ(Get(path), Contents(expected));
    EXPECT_EQ(listing(), "state.xml|");

    Failure f = Catch([&] { NXMLItem::SaveToFileAtomically(top, Path("no/such/a.xml"), true, "utf-8"); });
    EXPECT_EQ(f.code, 257);
    EXPECT_FALSE(NFile::Exists(Path("no")));
}

}  // namespace
