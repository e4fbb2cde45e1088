#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NUnicode.h"
#include "streams/xml/NEntityTable.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

using NXMLTestSupport::Utf8;

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string Bytes(NMemoryStream& stream) {
    const NDataBlock* block = stream.Block();
    if (block == nullptr || stream.GetSize() == 0) return std::string();
    return std::string(reinterpret_cast<const char*>(block->data), static_cast<size_t>(stream.GetSize()));
}

std::string SaveText(const NXMLItem& item, bool compact, const char* encoding = "utf-8") {
    NMemoryStream stream;
    item.Save(stream, compact, NString(encoding));
    return Bytes(stream);
}

// The tree of the writer's own example: a (v = 1) holding the empty b.
void BuildExample(NXMLItem& a) {
    a.name = "a";
    a.SetAttribute("v", "1");
    a.GetOrAddSubItem("b");
}

// A stream that accepts a number of bytes and then fails.
class FailingStream : public NStream {
public:
    explicit FailingStream(int32_t limit) : limit_(limit) {}
    void Write(const void*, int32_t length) override {
        if (written_ + length > limit_) throw NException(NString(), NString("Disk full."), NException::StreamFailure);
        written_ += length;
    }
    int32_t written_ = 0;

private:
    int32_t limit_;
};

// The UTF-8 output of top, in the given layout, against its UTF-16 output's
// units encoded (the declarations, which name different encodings, left out).
void ExpectUtf8IsUtf16Encoded(const NXMLItem& top, bool compact) {
    std::string u8 = SaveText(top, compact, "utf-8");
    std::string u16 = SaveText(top, compact, "utf-16");
    ASSERT_GT(u16.size(), 2u);
    std::u16string units;
    for (size_t i = 2; i + 1 < u16.size(); i += 2)
        units += static_cast<char16_t>(static_cast<uint8_t>(u16[i]) | static_cast<uint8_t>(u16[i + 1]) << 8);
    units.erase(0, units.find(u'\n') + 1);
    u8.erase(0, u8.find('\n') + 1);
    std::string expected(3 * units.size(), '\0');
    expected.resize(static_cast<size_t>(NUnicode::EncodeUTF8(units.data(), static_cast<int32_t>(units.size()),
                                                             reinterpret_cast<uint8_t*>(expected.data()))));
    EXPECT_EQ(u8, expected) << (compact ? "compact" : "indented");
}

}  // namespace

TEST(NXMLWriter, ExampleInBothLayouts) {
    NXMLItem a;
    BuildExample(a);
    EXPECT_EQ(SaveText(a, false), Declaration + "<a v=\"1\">\n\t<b/>\n</a>\n");
    EXPECT_EQ(SaveText(a, true), Declaration + "<a v=\"1\"><b/>\n</a>\n");
}

TEST(NXMLWriter, Layouts) {
    struct Case {
        const char* source;  // read with our reader, then written
        const char* indented;
        const char* compact;
    };
    const Case cases[] = {
        {"<a/>", "<a/>\n", "<a/>\n"},
        {"<a>Hello</a>", "<a>\n\tHello\n</a>\n", "<a>Hello</a>\n"},
        {"<a x=\"1\" B=\"2\">t<b/></a>", "<a B=\"2\" x=\"1\">\n\tt\n\t<b/>\n</a>\n",
         "<a B=\"2\" x=\"1\">t<b/>\n</a>\n"},
        // Only the top element and its direct sub-elements end a line in the
        // compact layout.
        {"<a><b><c>t</c><d/></b><e/></a>", "<a>\n\t<b>\n\t\t<c>\n\t\t\tt\n\t\t</c>\n\t\t<d/>\n\t</b>\n\t<e/>\n</a>\n",
         "<a><b><c>t</c><d/></b>\n<e/>\n</a>\n"},
    };
    for (const Case& c : cases) {
        NXMLItem item;
        NMemoryStream in;
        in.Write(c.source, static_cast<int32_t>(std::strlen(c.source)));
        in.Seek(0, NStream::FromStart);
        ASSERT_TRUE(item.Load(in));
        EXPECT_EQ(SaveText(item, false), Declaration + c.indented) << c.source;
        EXPECT_EQ(SaveText(item, true), Declaration + c.compact) << c.source;
    }
}

TEST(NXMLWriter, TableEntitiesAndNothingElse) {
    NXMLItem a("a");
    a.SetAttribute("v", NString(u"&<>'\"\n\t\r\u00E9x"));
    a.text = NString(u"&<>'\"\n\t\r\u00E9x");
    // A carriage return goes out as its reference (reading drops every
    // carriage return of the input).
    const std::string escaped = "&amp;&lt;&gt;&apos;&quot;&#10;\t&#13;\xC3\xA9x";
    const std::string escapedText = escaped;
    EXPECT_EQ(SaveText(a, false), Declaration + "<a v=\"" + escaped + "\">\n\t" + escapedText + "\n</a>\n");
    EXPECT_EQ(SaveText(a, true), Declaration + "<a v=\"" + escaped + "\">" + escapedText + "</a>\n");

    // Names are written as they are.
    NXMLItem odd("x&y");
    odd.SetAttribute("p<q", "1");
    EXPECT_EQ(SaveText(odd, true), Declaration + "<x&y p<q=\"1\"/>\n");

    // Encoding with and without the lookup agree.
    NEntityTable table;
    NString sample(u"a&b<c>d'e\"f\ng&amp;\u0100<\r");
    NString plain = table.Encode(sample);
    table.PrepareLookup();
    EXPECT_EQ(Utf8(table.Encode(sample)), Utf8(plain));
    EXPECT_EQ(Utf8(plain), "a&amp;b&lt;c&gt;d&apos;e&quot;f&#10;g&amp;amp;\xC4\x80&lt;&#13;");
    EXPECT_EQ(Utf8(NEntityTable::Decode(plain)), Utf8(sample));
}

TEST(NXMLWriter, TextWrapping) {
    auto indentedText = [](const NString& text) {
        NXMLItem a("a");
        a.text = text;
        std::string out = SaveText(a, false);
        // Between "<a>\n" and "</a>\n".
        size_t start = Declaration.size() + 4;
        return out.substr(start, out.size() - start - 5);
    };
    std::string s60(60, 'x');
    EXPECT_EQ(indentedText(NString::CopyText(s60.c_str())), "\t" + s60 + "\n");
    // 61 characters, the last a space: one line of 60, the space dropped.
    EXPECT_EQ(indentedText(NString::CopyText((s60 + " ").c_str())), "\t" + s60 + "\n");
    std::string s130(130, 'y');
    EXPECT_EQ(indentedText(NString::CopyText(s130.c_str())), "\t" + s130 + "\n");
    // Breaks at the first space at or after 60 characters of the line.
    std::string words;
    for (int i = 0; i < 12; ++i) words += std::string(9, static_cast<char>('a' + i)) + " ";
    words += "end";
    std::string expected;
    {
        size_t s = 0;
        while (true) {
            expected += "\t";
            if (s + 60 >= words.size()) {
                expected += words.substr(s) + "\n";
                break;
            }
            size_t k = words.find(' ', s + 60);
            if (k == std::string::npos) {
                expected += words.substr(s) + "\n";
                break;
            }
            expected += words.substr(s, k - s) + "\n";
            s = k + 1;
        }
    }
    EXPECT_EQ(indentedText(NString::CopyText(words.c_str())),
              "\taaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg\n"
              "\thhhhhhhhh iiiiiiiii jjjjjjjjj kkkkkkkkk lllllllll end\n");
    EXPECT_EQ(indentedText(NString::CopyText(words.c_str())), expected);
    // Escapes count with their full length: 12 ampersands are 60 characters.
    std::string amps(12, '&');
    std::string ampsEscaped;
    for (int i = 0; i < 12; ++i) ampsEscaped += "&amp;";
    EXPECT_EQ(indentedText(NString::CopyText((amps + " tail").c_str())), "\t" + ampsEscaped + "\n\ttail\n");
    // Compact never wraps.
    NXMLItem a("a");
    a.text = NString::CopyText(words.c_str());
    EXPECT_EQ(SaveText(a, true), Declaration + "<a>" + words + "</a>\n");
}

TEST(NXMLWriter, IndentationStopsAt32Tabs) {
    NXMLItem top("e");
    NXMLItem* item = &top;
    for (int i = 0; i < 35; ++i) item = item->GetOrAddSubItem("e");
    item->text = "t";
    std::string out = SaveText(top, false);
    std::string expected = Declaration;
    for (int d = 0; d <= 35; ++d) {
        int tabs = d < 32 ? d : 32;
        expected += std::string(static_cast<size_t>(tabs), '\t') + "<e>\n";
    }
    expected += std::string(33, '\t') + "t\n";
    for (int d = 35; d >= 0; --d) {
        int tabs = d < 32 ? d : 32;
        expected += std::string(static_cast<size_t>(tabs), '\t') + "</e>\n";
    }
    EXPECT_EQ(out, expected);
}

TEST(NXMLWriter, LargeTreesAreWrittenWhole) {
    // Tens of thousands of items (the writer fetches a large tree's memory
    // ahead of its walk): wide lists, empty and non-empty items, chains
    // deeper than the indentation, and a tree that ends deep down.
    NXMLItem top("t");
    std::string indented = Declaration + "<t>\n";
    std::string compact = Declaration + "<t>";
    constexpr int items = 12000;
    constexpr int chain = 40;
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        NXMLItem* b = top.AddSubItem("b");
        b->SetAttribute("n", NString::CopyText(n.c_str()));
        if (i % 3 == 0) b->SetAttribute("a", "&");
        const std::string pairs = " " + std::string(i % 3 == 0 ? "a=\"&amp;\" " : "") + "n=\"" + n + "\"";
        b->AddSubItem("c")->text = NString::CopyText(("x" + n).c_str());
        indented += "\t<b" + pairs + ">\n\t\t<c>\n\t\t\tx" + n + "\n\t\t</c>\n";
        compact += "<b" + pairs + "><c>x" + n + "</c>";
        if (i % 1000 == 999 || i == items - 1) {
            NXMLItem* d = b;
            for (int k = 0; k < chain; ++k) d = d->AddSubItem("d");
            for (int k = 0; k < chain; ++k) {
                const size_t tabs = static_cast<size_t>(std::min(k + 2, 32));
                indented += std::string(tabs, '\t') + (k == chain - 1 ? "<d/>\n" : "<d>\n");
                compact += k == chain - 1 ? "<d/>" : "<d>";
            }
            for (int k = chain - 2; k >= 0; --k) {
                indented += std::string(static_cast<size_t>(std::min(k + 2, 32)), '\t') + "</d>\n";
                compact += "</d>";
            }
        }
        indented += "\t</b>\n";
        compact += "</b>\n";
    }
    indented += "</t>\n";
    compact += "</t>\n";
    EXPECT_TRUE(SaveText(top, false) == indented);
    EXPECT_TRUE(SaveText(top, true) == compact);
    ExpectUtf8IsUtf16Encoded(top, false);
}

TEST(NXMLWriter, EmptyNameFailsAfterWritingWhatCameBefore) {
    NXMLItem top("a");
    top.GetOrAddSubItem("b");
    NXMLItem* unnamed = top.GetOrAddSubItem("x");
    unnamed->name.Clear();
    top.GetOrAddSubItem("c");
    for (bool compact : {false, true}) {
        NMemoryStream stream;
        try {
            top.Save(stream, compact, NString("utf-8"));
            ADD_FAILURE();
        } catch (const NException& e) {
            EXPECT_EQ(Utf8(e.Message()), "XML entity cannot have empty name.");
            EXPECT_EQ(e.Code(), 0);
        }
        EXPECT_EQ(Bytes(stream), Declaration + (compact ? "<a><b/>\n" : "<a>\n\t<b/>\n"));
    }
}

TEST(NXMLWriter, Encodings) {
    NXMLItem a("a");
    a.SetAttribute("v", NString(u"\u00E9\u20AC"));
    EXPECT_EQ(SaveText(a, true, "windows-1252"),
              "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a v=\"\xE9\x80\"/>\n");
    std::string u16 = SaveText(a, true, "UTF-16");
    std::string ascii = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a v=\"";
    std::string expected = "\xFF\xFE";
    for (char c : ascii) expected += std::string(1, c) + '\0';
    expected += std::string("\xE9\x00\xAC\x20", 4);
    for (char c : std::string("\"/>\n")) expected += std::string(1, c) + '\0';
    EXPECT_EQ(u16, expected);

    // An unknown encoding fails before anything is written.
    NMemoryStream stream;
    EXPECT_THROW(a.Save(stream, false, NString("nonesuch")), NException);
    EXPECT_EQ(stream.GetSize(), 0);
}

// UTF-8 is written straight as bytes, the other encodings through their
// codecs from UTF-16 units: the UTF-8 output must be the UTF-16 output's
// units encoded, for every kind of text (escapes, carriage returns, pairs
// and lone surrogates at every edge of a piece, 8-bit literals, wrapping).
TEST(NXMLWriter, Utf8OutputIsTheUtf16OutputEncoded) {
    const char16_t pair[] = {u'a', 0xD83C, 0xDFB5, 0};
    const char16_t loneHigh[] = {u'x', 0xD83C, 0};
    const char16_t mixed[] = {0xDFB5, u'&', 0xD83C, u'<', 0xD800, 0xDC00, 0xE9, u'\r', 0x20AC, u'"', u'\n', 0};
    NXMLItem top(pair);
    top.SetAttribute("literal", "a&b<c>d\"e'f\r\ng\xE9\x80 plain run of twenty");
    top.SetAttribute(NString(loneHigh), NString(mixed));
    top.text = mixed;
    NXMLItem* sub = top.AddSubItem(loneHigh);
    sub->text = "an 8-bit literal text\r with & and < and \xC3\xA9, long enough to be wrapped at a space";
    NString words;
    for (int k = 0; k < 40; ++k) {
        words.Append(NString(k % 3 == 0 ? pair : mixed));
        words.AppendText(k % 4 == 0 ? "\r" : " w&rd ");
        words.Append(NString(loneHigh));
    }
    top.AddSubItem("words")->text = words;
    for (bool compact : {false, true}) ExpectUtf8IsUtf16Encoded(top, compact);
}

// The UTF-8 writer finds the wrapped lines on the unescaped text and takes
// eight units at a time: a character that escapes to more than itself, a
// carriage return, a non-ASCII unit and a pair at every offset around the
// 60th unit of a line and around eight-unit runs, in texts, values, names
// and 8-bit literals, come out as the UTF-16 writer's units encoded.
TEST(NXMLWriter, Utf8WritingAtLineAndRunEdges) {
    const char16_t specials[][3] = {{u'&', 0}, {u'"', 0}, {u'\r', 0}, {u'\n', 0}, {0xE9, 0}, {0xD83C, 0xDFB5, 0}};
    const char* literals[] = {
        "abcdefg\xE9hijklmnop",
        "abcdefgh\xE9ijk&lmnopqrs",
        "12345678<12345678\r12345678 1234567",
        "0123456701234567012345670123456701234567012345670123456\xE9 tail of the line",
    };
    NXMLItem top("top");
    int32_t n = 0;
    for (const char16_t* special : specials) {
        for (int32_t at = 50; at <= 70; ++at) {
            NString text;
            for (int32_t i = 0; i < at; ++i) text.AppendText(i % 9 == 8 ? " " : "x");
            text.Append(NString(special));
            text.AppendText(" after the special character, and a second line long enough to break again");
            NXMLItem* item = top.AddSubItem(NString::Printf("t%d", n++));
            item->text = text;
            // Eight-unit runs cut at every length around the special unit.
            NString value;
            for (int32_t run = 0; run <= 17; ++run) {
                value.Append(NString(special));
                for (int32_t i = 0; i < run; ++i) value.AppendText("v");
            }
            item->SetAttribute("value", value);
        }
    }
    for (const char* literal : literals) {
        NXMLItem* item = top.AddSubItem(literal);
        item->text = literal;
        item->SetAttribute(literal, literal);
    }
    for (bool compact : {false, true}) ExpectUtf8IsUtf16Encoded(top, compact);
}

TEST(NXMLWriter, StreamFailuresPassThrough) {
    NXMLItem top("top");
    for (int i = 0; i < 200; ++i) top.GetOrAddSubItem(NString::Printf("item%d", i))->text = "some text";
    for (int32_t limit : {0, 10, 1024, 3000}) {
        FailingStream stream(limit);
        try {
            top.Save(stream, false, NString("utf-8"));
            ADD_FAILURE() << limit;
        } catch (const NException& e) {
            EXPECT_EQ(Utf8(e.Message()), "Disk full.");
        }
    }
    // A small document is written out only at the end: that failure counts.
    NXMLItem small("s");
    FailingStream stream(5);
    EXPECT_THROW(small.Save(stream, true, NString("utf-8")), NException);
}

// The UTF-8 writer takes sixteen units at a time and skips the scan of a
// line's first 61 units when none is escaped: every character that is not
// its own byte at every offset of a sixteen-unit run, in texts and values,
// UTF-16 and 8-bit; and a space at every offset around the break, after
// first units that are all plain or hold a reference, come out as the
// UTF-16 writer's units encoded.
TEST(NXMLWriter, Utf8WritingAtSixteenUnitRunEdges) {
    const char16_t specials[][3] = {{u'&', 0},   {u'<', 0},  {u'>', 0},  {u'\'', 0},         {u'"', 0},
                                    {u'\r', 0},  {u'\n', 0}, {0xE9, 0},  {0x3B1, 0},         {0xFF21, 0},
                                    {0x8026, 0}, {0x100, 0}, {0x7FF, 0}, {0xD83C, 0xDFB5, 0}};
    const char byteSpecials[] = {'&', '<', '>', '\'', '"', '\r', '\n', '\xE9'};
    // 8-bit literals must outlive the writing.
    std::vector<std::string> literals;
    literals.reserve(sizeof byteSpecials * 41 + 64);
    NXMLItem top("top");
    int32_t n = 0;
    for (int32_t at = 0; at <= 40; ++at) {
        for (const char16_t* special : specials) {
            NString text;
            for (int32_t i = 0; i < at; ++i) text.AppendText("x");
            text.Append(NString(special));
            for (int32_t i = at; i < 80; ++i) text.AppendText("y");
            text.AppendText(" tail");
            NXMLItem* item = top.AddSubItem(NString::Printf("u%d", n++));
            item->text = text;
            item->SetAttribute("value", text);
        }
        for (char special : byteSpecials) {
            literals.push_back(std::string(static_cast<size_t>(at), 'x') + special + std::string(80, 'y') + " tail");
            NXMLItem* item = top.AddSubItem(NString::Printf("b%d", n++));
            item->text = literals.back().c_str();
            item->SetAttribute("value", literals.back().c_str());
        }
    }
    for (int32_t space = 50; space <= 90; ++space) {
        for (const char* first : {"x", "&"}) {
            std::string line = first + std::string(static_cast<size_t>(space) - 1, 'z') + " " + std::string(70, 'w');
            literals.push_back(line);
            top.AddSubItem(NString::Printf("s%d", n++))->text = literals.back().c_str();
            top.AddSubItem(NString::Printf("s%d", n++))->text = NString::CopyText(line.c_str());
        }
    }
    for (bool compact : {false, true}) ExpectUtf8IsUtf16Encoded(top, compact);
}

// Texts, values and names shorter than sixteen units are written in
// overlapping blocks: every length, with a character that is not its own
// byte at every position (or none), UTF-16 and 8-bit, come out as the
// UTF-16 writer's units encoded.
TEST(NXMLWriter, Utf8WritingOfShortTexts) {
    const char16_t specials[] = {u'&', u'"', u'\n', 0xE9, 0x3B1, 0xFF21, 0x8026};
    const char byteSpecials[] = {'&', '<', '\r', '\xE9'};
    std::vector<std::string> literals;
    literals.reserve(18 * 18 * sizeof byteSpecials);
    NXMLItem top("top");
    for (int32_t length = 1; length <= 17; ++length) {
        for (int32_t at = -1; at < length; ++at) {
            for (char16_t special : specials) {
                std::u16string units(static_cast<size_t>(length), u'k');
                if (at >= 0) units[static_cast<size_t>(at)] = special;
                NString text(units.c_str(), length);
                NXMLItem* item = top.AddSubItem(text);
                item->text = text;
                item->SetAttribute(text, text);
            }
            for (char special : byteSpecials) {
                literals.push_back(std::string(static_cast<size_t>(length), 'k'));
                if (at >= 0) literals.back()[static_cast<size_t>(at)] = special;
                const char* literal = literals.back().c_str();
                NXMLItem* item = top.AddSubItem(literal);
                item->text = literal;
                item->SetAttribute(literal, literal);
            }
        }
    }
    for (bool compact : {false, true}) ExpectUtf8IsUtf16Encoded(top, compact);
}
