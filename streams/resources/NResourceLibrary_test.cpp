#include "streams/resources/NResourceLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/NException.h"
#include "streams/resources/NBuiltinResources.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLTestSupport.h"
#include "streams/xml/NXMLTreeTestSupport.h"
#include "streams/NStreamTestSupport.h"

using NStreamTestSupport::Catch;
using NStreamTestSupport::Failure;
using NStreamTestSupport::ReadOnlyStream;

namespace {

std::string U32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

std::string ZlibDeflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

// A library file from an index text (the elements inside "resources") and data.
std::string LibraryBytes(const std::string& entries, const std::string& data, bool compressIndex = false) {
    std::string index =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lib><resources>" + entries + "</resources></lib>\n";
    if (compressIndex) index = ZlibDeflate(index);
    return U32(0x12345678) + U32(static_cast<uint32_t>(index.size())) + U32(static_cast<uint32_t>(data.size())) +
           index + data;
}

std::string ReadAll(NStream& s) {
    std::string out;
    char buf[1000];
    for (;;) {
        int32_t n = s.Read(buf, sizeof buf);
        out.append(buf, static_cast<size_t>(n));
        if (n < static_cast<int32_t>(sizeof buf)) return out;
    }
}

void LoadFrom(NResourceLibrary& library, const std::string& bytes) {
    NMemoryStream m;
    m.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.Seek(0, NStream::FromStart);
    library.Load(m);
}

TEST(NResourceLibrary, BuiltInLibraryReadsInPlace) {
    NMemoryStream block;
    block.AttachData(NBuiltInResourceBlock, NBuiltInResourceBlockSize);
    NResourceLibrary library;
    library.LoadInPlace(block);
    EXPECT_EQ(library.DataLength(), 24488);
    EXPECT_EQ(library.Data(), NBuiltInResourceBlock + 12 + 1120);  // not copied
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(NBuiltInResourceBlock), 12), U32(0) + U32(1120) + U32(24488));

    const char* const ids[] = {"logo",           "MultiBandMute0",   "MultiBandMute1",   "MultiBandSolo0",
                               "MultiBandSolo1", "MultiBandBypass0", "MultiBandBypass1", "eqeqpoint",
                               "eqpeak",         "eqlowshelf",       "eqhighshelf",      "eqlowpass",
                               "eqhighpass",     "eqlowpass6",       "eqhighpass6",      "eqbandpass",
                               "eqnotch"};
    ASSERT_EQ(library.EntryCount(), 17);
    int64_t total = 0;
    for (int32_t i = 0; i < 17; ++i) {
        NResourceEntry& e = library.Entry(i);
        EXPECT_EQ(NXMLTestSupport::Utf8(e.identifier), ids[i]);
        EXPECT_EQ(NXMLTestSupport::Utf8(e.element->name), i == 0  ? "resource"
                                                          : i < 7 ? "resourceMultiBand"
                                                                  : "resourceEq");
        EXPECT_EQ(e.compressed, 0);
        // Each is a 32-bit true-colour picture, first row on top.
        const std::string tga = ReadAll(e.GetMemoryStream());
        ASSERT_GE(tga.size(), 18u);
        auto u16 = [&](size_t at) { return static_cast<uint8_t>(tga[at]) | static_cast<uint8_t>(tga[at + 1]) << 8; };
        EXPECT_EQ(tga[2], 2);
        EXPECT_EQ(tga[16], 32);
        EXPECT_EQ(tga[17] & 0x20, 0x20);
        EXPECT_EQ(tga.size(), 18u + static_cast<uint8_t>(tga[0]) + 4u * u16(12) * u16(14)) << ids[i];
        total += static_cast<int64_t>(tga.size());
    }
    EXPECT_EQ(total, 24488);
    // The external style library is named in the index but is no entry.
    NXMLItem* resources = library.Index().FindSubItem("resources");
    ASSERT_NE(resources, nullptr);
    EXPECT_NE(resources->FindSubItemByAttribute("external", "id", "nstyle"), nullptr);
    EXPECT_EQ(Catch([&] { library.GetResource("nstyle"); }).message, u"Cannot find requested resource (nstyle).");
}

TEST(NResourceLibrary, LookupIgnoresCaseAndRewinds) {
    NResourceLibrary library;
    LoadFrom(library, LibraryBytes("<resource id=\"One\" offset=\"0\" size=\"3\"/>"
                                   "<resource id=\"one\" offset=\"3\" size=\"2\"/>",
                                   "abcde"));
    NResourceEntry& e = library.GetResource("ONE");
    EXPECT_EQ(ReadAll(e.stream), "abc");
    EXPECT_EQ(&library.GetResource("one"), &e);  // the first in list order
    EXPECT_EQ(ReadAll(e.stream), "abc");         // rewound after the earlier read
    Failure f = Catch([&] { library.GetResource("two"); });
    EXPECT_EQ(f.message, u"Cannot find requested resource (two).");
    EXPECT_EQ(f.code, 0);
}

TEST(NResourceLibrary, EntryElementsAndForms) {
    const std::string packed = ZlibDeflate("inflated bytes");
    const std::string data = "plain" + packed;
    const std::string size = std::to_string(packed.size());
    NResourceLibrary library;
    LoadFrom(library, LibraryBytes("<Resource id=\"x\" offset=\"0\" size=\"5\"/>"
                                   "<xresource id=\"no\" offset=\"0\" size=\"1\"/>"
                                   "<res id=\"no\" offset=\"0\" size=\"1\"/>"
                                   "<resourceEq id=\"z\" offset=\"5\" size=\"" +
                                       size +
                                       "\" compressed=\"1\"/>"
                                       "<resourceX id=\"low\" offset=\"5\" size=\"" +
                                       size +
                                       "\" compressed=\"257\"/>"
                                       "<resourceX id=\"wrapped\" offset=\"0\" size=\"5\" compressed=\"256\"/>"
                                       "<RESOURCE id=\"sign\" offset=\"0\" size=\"2x\" compressed=\"-0\"/>",
                                   data, true));
    ASSERT_EQ(library.EntryCount(), 5);
    EXPECT_EQ(ReadAll(library.GetResource("x").GetMemoryStream()), "plain");
    EXPECT_EQ(ReadAll(library.GetResource("x").OpenForReading()), "plain");
    EXPECT_EQ(ReadAll(library.GetResource("wrapped").GetMemoryStream()), "plain");  // 256: low eight bits 0
    EXPECT_EQ(ReadAll(library.GetResource("sign").GetMemoryStream()), "pl");
    for (const char* id : {"z", "low"}) {
        NResourceEntry& e = library.GetResource(id);
        EXPECT_NE(e.compressed, 0);
        Failure f = Catch([&] { e.GetMemoryStream(); });
        EXPECT_EQ(f.message, u"Attempt to attach compressed resource using memory-stream.");
        EXPECT_EQ(f.code, 0);
        EXPECT_EQ(ReadAll(e.OpenForReading()), "inflated bytes");
        EXPECT_EQ(ReadAll(e.OpenForReading()), "inflated bytes");  // again from the start
    }

    NResourceLibrary empty;
    const std::string index = "<?xml version=\"1.0\"?><lib><other/></lib>";
    LoadFrom(empty, U32(0) + U32(static_cast<uint32_t>(index.size())) + U32(0) + index);
    EXPECT_EQ(empty.EntryCount(), 0);
}

TEST(NResourceLibrary, SavedLibraryLoadsBackWithTheSameEntries) {
    NMemoryStream block;
    block.AttachData(NBuiltInResourceBlock, NBuiltInResourceBlockSize);
    NResourceLibrary original;
    original.LoadInPlace(block);

    NMemoryStream saved;
    original.Save(saved);
    const std::string bytes(reinterpret_cast<const char*>(saved.Block()->data), static_cast<size_t>(saved.GetSize()));
    EXPECT_EQ(bytes.substr(0, 4), U32(0));
    EXPECT_EQ(bytes.substr(8, 4), U32(24488));
    EXPECT_EQ(bytes.substr(12, 2), "\x78\xDA");  // the index is compressed

    saved.Seek(0, NStream::FromStart);
    NResourceLibrary back;
    back.Load(saved);
    ASSERT_EQ(back.EntryCount(), original.EntryCount());
    for (int32_t i = 0; i < back.EntryCount(); ++i) {
        EXPECT_TRUE(back.Entry(i).identifier == original.Entry(i).identifier);
        EXPECT_EQ(ReadAll(back.Entry(i).GetMemoryStream()), ReadAll(original.Entry(i).GetMemoryStream()));
    }
    EXPECT_EQ(NXMLTreeTestSupport::TreeText(back.Index()), NXMLTreeTestSupport::TreeText(original.Index()));

    // A source that can only be read (no size, no position) reads the same.
    ReadOnlyStream readOnly(bytes);
    NResourceLibrary third;
    third.Load(readOnly);
    EXPECT_EQ(third.EntryCount(), 17);
}

TEST(NResourceLibrary, DamagedLibrariesAreRefused) {
    const std::string data = "0123456789";
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string message;
    };
    const std::u16string readError = u"Could not read required data from stream.";
    const std::string good = LibraryBytes("<resource id=\"a\" offset=\"2\" size=\"8\"/>", data);
    const Case cases[] = {
        {"8-byte header", U32(0) + U32(0), readError},
        {"index cut short", good.substr(0, 30), readError},
        {"data cut short", good.substr(0, good.size() - 1), readError},
        {"negative index length", U32(0) + U32(0xFFFFFFF0u) + U32(0), readError},
        {"negative data length", U32(0) + U32(0) + U32(0x80000000u), readError},
        {"index neither zlib nor XML", U32(0) + U32(5) + U32(0) + "hello", u"Text outside of any element."},
        {"past the end", LibraryBytes("<resource id=\"a\" offset=\"2\" size=\"9\"/>", data),
         u"Resource \"a\" lies outside of the library data."},
        {"offset past the end", LibraryBytes("<resource id=\"b\" offset=\"11\" size=\"0\"/>", data),
         u"Resource \"b\" lies outside of the library data."},
        {"negative offset", LibraryBytes("<resource id=\"c\" offset=\"-1\" size=\"1\"/>", data),
         u"Resource \"c\" lies outside of the library data."},
        {"negative size", LibraryBytes("<resource id=\"d\" offset=\"0\" size=\"-5\"/>", data),
         u"Resource \"d\" lies outside of the library data."},
        {"offset beyond 32 bits", LibraryBytes("<resource id=\"e\" offset=\"4294967297\" size=\"1\"/>", data),
         u"Resource \"e\" lies outside of the library data."},
        {"size wrapping the sum", LibraryBytes("<resource id=\"f\" offset=\"5\" size=\"9223372036854775807\"/>", data),
         u"Resource \"f\" lies outside of the library data."},
        {"no id", LibraryBytes("<resource offset=\"0\" size=\"1\"/>", data),
         u"Could not find required attribute (id)."},
        {"no size", LibraryBytes("<resource id=\"g\" offset=\"0\"/>", data),
         u"Could not find required attribute (size)."},
        {"no offset", LibraryBytes("<resource id=\"h\" size=\"0\"/>", data),
         u"Could not find required attribute (offset)."},
    };
    for (const Case& c : cases) {
        NResourceLibrary loaded;
        Failure f = Catch([&] { LoadFrom(loaded, c.bytes); });
        EXPECT_EQ(f.message, c.message) << c.what;

        NMemoryStream m;
        m.Write(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        m.Seek(0, NStream::FromStart);
        NResourceLibrary inPlace;
        EXPECT_EQ(Catch([&] { inPlace.LoadInPlace(m); }).message, c.message) << c.what << " (in place)";
    }
    // Entries before a refused one stay; the refused one is not added.
    NResourceLibrary partial;
    EXPECT_EQ(Catch([&] {
                  LoadFrom(partial, LibraryBytes("<resource id=\"ok\" offset=\"0\" size=\"10\"/>"
                                                 "<resource id=\"bad\" offset=\"1\" size=\"10\"/>",
                                                 data));
              }).code,
              256);
    ASSERT_EQ(partial.EntryCount(), 1);
    EXPECT_EQ(ReadAll(partial.GetResource("ok").GetMemoryStream()), data);
}

}  // namespace

namespace {

// A second load drops the old entries before anything else, so that no
// entry outlives the index element or the data it refers to, also when the
// new library is refused.
TEST(NResourceLibrary, LoadingAgainDropsTheOldEntriesFirst) {
    const std::string first = LibraryBytes("<resource id=\"a\" offset=\"0\" size=\"2\"/>", "xy");
    const std::string second = LibraryBytes("<resource id=\"b\" offset=\"1\" size=\"1\"/>", "pq");
    struct Case {
        const char* what;
        std::string bytes;
        int32_t entries;
    };
    const Case cases[] = {
        {"good", second, 1},
        {"8-byte header", U32(0) + U32(0), 0},
        {"index neither zlib nor XML", U32(0) + U32(5) + U32(0) + "hello", 0},
        {"data cut short", second.substr(0, second.size() - 1), 0},
    };
    for (const Case& c : cases) {
        for (bool inPlace : {false, true}) {
            NResourceLibrary library;
            LoadFrom(library, first);
            ASSERT_EQ(library.EntryCount(), 1);
            NMemoryStream m;
            m.Write(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
            m.Seek(0, NStream::FromStart);
            try {
                if (inPlace)
                    library.LoadInPlace(m);
                else
                    library.Load(m);
            } catch (const NException&) {
            }
            ASSERT_EQ(library.EntryCount(), c.entries) << c.what << (inPlace ? " (in place)" : "");
            for (int32_t i = 0; i < library.EntryCount(); ++i) {
                NResourceEntry& e = library.Entry(i);
                EXPECT_EQ(NXMLTestSupport::Utf8(e.element->name), "resource");
                EXPECT_EQ(NXMLTestSupport::Utf8(e.element->GetRequiredAttribute("id")), "b");
                EXPECT_EQ(ReadAll(e.GetMemoryStream()), "q");
            }
        }
    }
}

}  // namespace
