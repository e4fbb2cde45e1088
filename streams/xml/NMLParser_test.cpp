#include "streams/xml/NMLParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/AllocationTestSupport.h"
#include "core/NException.h"
#include "streams/codecs/NEncoding.h"
#include "streams/NMemoryStream.h"
#include "streams/NStreamTestSupport.h"
#include "streams/codecs/NTextStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

using NXMLTestSupport::Dump;
using NXMLTestSupport::Utf8;

namespace {

struct Outcome {
    bool threw = false;
    bool result = false;
    std::string message;
    int32_t code = -1;
    std::string dump;
};

// Runs read over a memory stream holding the bytes; its result or failure,
// and the tree it left in item.
template <class Read>
Outcome RunOver(NXMLItem& item, const std::string& bytes, Read&& read) {
    NMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.Seek(0, NStream::FromStart);
    Outcome out;
    try {
        out.result = read(stream);
    } catch (const NException& e) {
        out.threw = true;
        out.message = Utf8(e.Message());
        out.code = e.Code();
    }
    out.dump = Dump(item);
    return out;
}

Outcome LoadText(NXMLItem& item, const std::string& bytes) {
    return RunOver(item, bytes, [&](NStream& stream) { return item.Load(stream); });
}

Outcome LoadText(const std::string& bytes) {
    NXMLItem item;
    return LoadText(item, bytes);
}

// What Load does, but through a reader of its own: reading the input line by
// line through the codec (pieceBytes 0), as the reader does for input that
// is not read whole, or reading the UTF-8 input whole, decoded in pieces of
// about pieceBytes bytes.
Outcome LoadThroughReader(const std::string& bytes, int32_t pieceBytes) {
    NXMLItem item;
    return RunOver(item, bytes, [&](NStream& stream) {
        NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
        NTextStreamReadScope discard(textStream);
        bool read = false;
        {
            // The parser hands what it built to the item when it goes.
            NLibraryInternals::NXMLParser parser(&item);
            NMLReader reader(&textStream);
            if (pieceBytes > 0) reader.ReadWholeInput(pieceBytes);
            read = parser.Parse(reader);
        }
        if (read && item.name.IsEmpty()) NThrowGeneral(NString("The XML does not contain any elements."));
        return read;
    });
}

Outcome LoadLineByLine(const std::string& bytes) { return LoadThroughReader(bytes, 0); }

void ExpectSameOutcome(const Outcome& a, const Outcome& b, const std::string& bytes) {
    EXPECT_EQ(a.threw, b.threw) << bytes;
    EXPECT_EQ(a.result, b.result) << bytes;
    EXPECT_EQ(a.message, b.message) << bytes;
    EXPECT_EQ(a.code, b.code) << bytes;
    EXPECT_EQ(a.dump, b.dump) << bytes;
}

// The whole input read at once must give what reading it line by line gives:
// the same tree, result and failure; and so must the whole input decoded in
// the smallest pieces, which end after nearly every line.
void ExpectSameAsLineByLine(const std::string& bytes) {
    const Outcome whole = LoadText(bytes);
    const Outcome lines = LoadLineByLine(bytes);
    ExpectSameOutcome(whole, lines, bytes);
    // Load reads input with the UTF-16 byte-order mark through its codec.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return;
    for (const int32_t pieceBytes : {1, 5}) ExpectSameOutcome(LoadThroughReader(bytes, pieceBytes), lines, bytes);
}

const std::string Prefix = "Invalid file contents. ";

}  // namespace

// Documents that load, with the tree they give.
TEST(NXMLReader, Documents) {
    struct Case {
        const char* input;
        const char* dump;
    };
    const Case cases[] = {
        // Unquoted values, spaces around "=".
        {"<a b=1 c = \"x y\"/>", "<a> [b=1] [c=x y]\n"},
        // Text: whitespace and line ends collapse, pieces join with one space.
        {"<a>  one\n  two  <b/> three </a>", "<a> {one two three}\n  <b>\n"},
        {"<a>one<b/>two<!-- c -->three<![CDATA[four]]>five</a>", "<a> {one two three four five}\n  <b>\n"},
        // A quoted value continued on the next line: joined without separator.
        {"<a v=\"ab\n  cd\"/>", "<a> [v=ab  cd]\n"},
        {"<a v=\"ab\r\ncd\r\n\"/>", "<a> [v=abcd]\n"},
        // Tabs and repeated spaces inside a quoted value stay.
        {"<a v=\" x\t\t y  \"/>", "<a> [v= x\t\t y  ]\n"},
        // Entities, case ignored; the one character after the name goes.
        {"<a v=\"&lt;&AMP;&#10;&quot;\"/>", "<a> [v=<&\n\"]\n"},
        {"<a>&ampxy</a>", "<a> {&y}\n"},
        {"<a>&#65; &unknown; &am</a>", "<a> {&#65; &unknown; &am}\n"},
        {"<a>&amp;lt;</a>", "<a> {&lt;}\n"},
        {"<a>&apos;&gt;&#100;</a>", "<a> {'>\n;}\n"},
        // A declaration calls no handler; comments and DOCTYPE are skipped;
        // CDATA is trimmed and not decoded.
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>", "<a>\n"},
        {"<!-- note --><!DOCTYPE a [x]><a><![CDATA[  x < y &amp; ]]></a>", "<a> {x < y &amp;}\n"},
        {"<!-one hyphen is enough --><a/>", "<a>\n"},
        {"<![other[ dropped ]]><a/>", "<a>\n"},
        // End tags match without regard to case.
        {"<a><B></b></A>", "<a>\n  <B>\n"},
        // Apostrophes are no quotes: they stay in the value.
        {"<a v='x'/>", "<a> [v='x']\n"},
        // Elements left open at the end stand.
        {"<a>text", "<a> {text}\n"},
        {"<a><b><c x=\"1\">t", "<a>\n  <b>\n    <c> [x=1] {t}\n"},
        // Nothing after the top element is read.
        {"<a/><b/>", "<a>\n"},
        {"<a></a>garbage < = \"", "<a>\n"},
        // A repeated attribute keeps the pair read last, name and value.
        {"<a x=\"1\" x=\"2\" X=\"3\"/>", "<a> [X=3]\n"},
        {"<a b=\"0\" x=\"1\" c=\"2\" x=\"3\" a=\"4\" x=\"5\"/>", "<a> [a=4] [b=0] [c=2] [x=5]\n"},
        // Stray special characters after a less-than sign are dropped (a
        // greater-than sign that follows is text).
        {"<a><><=><\"></a>", "<a> {> >}\n"},
        // "?" before ">" makes a tag close the open element, as an end tag.
        {"<a><b><b ?></a>", "<a>\n  <b>\n"},
        // Names and values beyond ASCII, and characters outside the BMP.
        {"<\xC3\xA9t\xC3\xA9 n=\"\xF0\x9F\x98\x80\">\xE4\xB8\xAD</\xC3\x89T\xC3\x89>",
         "<\xC3\xA9t\xC3\xA9> [n=\xF0\x9F\x98\x80] {\xE4\xB8\xAD}\n"},
        // A byte-order mark is dropped.
        {"\xEF\xBB\xBF<a/>", "<a>\n"},
    };
    for (const Case& c : cases) {
        Outcome out = LoadText(c.input);
        EXPECT_FALSE(out.threw) << c.input << ": " << out.message;
        EXPECT_TRUE(out.result) << c.input;
        EXPECT_EQ(out.dump, c.dump) << c.input;
    }
}

// Every failure with its message and code.
TEST(NXMLReader, Failures) {
    struct Case {
        const char* input;
        const char* message;
        int32_t code;
    };
    const std::string p = Prefix;
    const Case cases[] = {
        {"<", "No element name found.", 256},
        {"<a>< \n ", "No element name found.", 256},
        {"<a =1>", "Special character found where attribute expected.", 256},
        {"<a b=1 \">", "Special character found where attribute expected.", 256},
        {"<a /x>", "Invalid element finishing sequence.", 256},
        {"<a b>", "Invalid character found where attribute expected.", 256},
        {"<a b", "Invalid character found where attribute expected.", 256},
        {"<a", "Invalid character found where attribute expected.", 256},
        {"<a b c=1>", "Invalid character found where attribute expected.", 256},
        {"<a ? x>", "Invalid special element sequence.", 256},
        {"<a></a x>", "Invalid closing element syntax.", 256},
        {"<a b=\"x", "No ending delimiter found.", 256},
        {"<a b=\"x\ny", "No ending delimiter found.", 256},
        {"<!DOCTYPE a", "No ending delimiter found.", 256},
        {"<!-- x -- >", "No ending delimiter found.", 256},
        {"<a><![CDATA[ x ]] >", "No ending delimiter found.", 256},
        {"<a></b>", "Invalid closing element name.", 256},
        // An end tag before any start tag closes nothing.
        {"</a>", "Invalid closing element name.", 256},
        {"</a><a/>", "Invalid closing element name.", 256},
        {"<a ?>", "Invalid closing element name.", 256},
        {"text<a/>", "Text outside of any element.", 0},
        {"<!-- only -->", "The XML does not contain any elements.", 0},
        {"<?xml version=\"1.0\"?>", "The XML does not contain any elements.", 0},
        {"<?xml encoding=\"nonesuch\"?>\n<a/>", "No codec found for encoding nonesuch.", 0},
    };
    for (const Case& c : cases) {
        Outcome out = LoadText(c.input);
        ASSERT_TRUE(out.threw) << c.input;
        std::string expected = c.code == 256 ? p + c.message : c.message;
        EXPECT_EQ(out.message, expected) << c.input;
        EXPECT_EQ(out.code, c.code) << c.input;
    }
}

namespace {

// Records what the tokenizer reports, texts untrimmed (as a handler other
// than the tree builder sees them).
class Recorder : public NMLParser {
public:
    std::string log;

protected:
    bool OnElement(const NString& name, NAttributeList& attributes, bool end) override {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on literal + temporary string.
        log += end ? "</" : "<";
        log += Utf8(name);
        for (const auto& a : attributes) {
            log += ' ';
            log += Utf8(a.name);
            log += "=[";
            log += Utf8(a.value);
            log += ']';
        }
        log += ">";
        return false;
    }
    bool OnText(const NString& text) override {
        log += '{';
        log += Utf8(text);
        log += '}';
        return false;
    }
};

// What the parser reports of the bytes, read line by line or whole.
std::string Tokens(const std::string& bytes, bool whole = false, int32_t pieceBytes = 0) {
    NMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.Seek(0, NStream::FromStart);
    NTextStream textStream(stream, NString("utf-8"), NTextStream::Reading);
    NMLReader reader(&textStream);
    if (whole) reader.ReadWholeInput(pieceBytes);
    Recorder parser;
    std::string out;
    try {
        parser.Parse(reader);
        out = parser.log;
    } catch (const NException& e) {
        out = parser.log + " failure: " + Utf8(e.Message());
    }
    textStream.Discard();
    textStream.count = 0;
    return out;
}

}  // namespace

// A line end separates like a space wherever the scanner skips whitespace:
// before and after a tag, and between words; only a quoted value joins its
// lines without a separator.
TEST(NXMLReader, LineEndsSeparateLikeSpaces) {
    struct Case {
        const char* input;
        const char* tokens;
    };
    const Case cases[] = {
        {"<a>one\ntwo</a>", "<a>{one two}</a>"},
        {"<a>one \n two</a>", "<a>{one two}</a>"},
        {"<p>word\n<b>bold</b>\nword</p>", "<p>{word }<b>{bold}</b>{ word}</p>"},
        {"<p>word <b>bold</b> word</p>", "<p>{word }<b>{bold}</b>{ word}</p>"},
        {"<p>\n\nword\n\n</p>", "<p>{ word }</p>"},
        {"<p><!-- a\nb -->\nword</p>", "<p>{ word}</p>"},
        {"<a\nb\n=\n1\nc=\"x\ny\"/>", "<a b=[1] c=[xy]></a b=[1] c=[xy]>"},
        // No line was read before the first one: nothing to separate.
        {"word<a/>", "{word}<a></a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.input), c.tokens) << c.input;
}

// The whole input decoded a piece at a time reads as it does decoded at
// once, wherever the pieces end: texts, values, comments, CDATA sections and
// declarations over lines, for a handler that sees every text as it is.
TEST(NXMLReader, PiecesReadAsTheWholeInput) {
    const char* const cases[] = {
        "<a>one\ntwo</a>",
        "<p>word\n<b>bold</b>\nword</p>",
        "<p>\n\nword\n\n</p>\n\n\n",
        "<p><!-- a\nb\n--\n-->\nword\n</p>",
        "<a\nb\n=\n1\nc=\"x\ny\n\nz\"/>\n<d/>",
        "<r>\n<![CDATA[ one\ntwo ]]\n]]>\n<!DOCTYPE x\n[ y ]\n>\n<?pi a=\"1\"\n?>\n</r>",
        "<r>\r\n\r\n<s>x\r\ny</s>\r\n\n\r</r>\r\n",
        "<r>\n\xC3\n\xA9\n\xE2\x82\xAC\n&amp;\n&\nlt;\n</r>",
        "<r v=\"\n\n\n",
        "<r>\n<!-- open\n\n",
    };
    for (const char* c : cases) {
        const std::string whole = Tokens(c, true);
        for (int32_t pieceBytes = 1; pieceBytes <= 6; ++pieceBytes)
            EXPECT_EQ(Tokens(c, true, pieceBytes), whole) << c << " in pieces of " << pieceBytes;
    }
}

// A document of many pieces of the usual size, with tags, values and texts
// across the pieces' ends, reads as line by line.
TEST(NXMLReader, LargeDocumentInPieces) {
    std::mt19937 rng(20261216);
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Bank>\n";
    const std::string fragments[] = {
        "\t<P id=\"band.gain\" value=\"0.25\" min=\"0\" max=\"1\"/>\n",
        "\t<Q\n\t\tid=\"x\"\n\t\tvalue=\"1\n2\"\n\t/>\n",
        "\t<Data>\n\t\t0123456789ABCDEF\n\t\tFEDCBA9876543210\n\t</Data>\n",
        "\t<T>caf\xC3\xA9 &amp; \xE2\x82\xAC\r\n words</T>\n",
        "\t<!-- a comment\n\t     over lines -->\n",
        "\t<C><![CDATA[\n raw < text\n]]></C>\n",
        "\n\n\r\n",
    };
    while (doc.size() < 400000) {
        doc += fragments[rng() % std::size(fragments)];
        // Now and then a value long enough to reach over a piece.
        if (rng() % 200 == 0) doc += "\t<L v=\"" + std::string(9000 + rng() % 9000, 'v') + "\n\"/>\n";
    }
    doc += "</Bank>\n";
    ExpectSameAsLineByLine(doc);
    const Outcome whole = LoadText(doc);
    EXPECT_FALSE(whole.threw) << whole.message;
}

TEST(NXMLReader, InputWithoutMarkup) {
    for (const char* input : {"", "  \n\t \r\n", "\n\n\n"}) {
        NXMLItem item("Old");
        item.SetAttribute("x", "1");
        item.text = "t";
        item.GetOrAddSubItem("s");
        Outcome out = LoadText(item, input);
        EXPECT_FALSE(out.threw);
        EXPECT_FALSE(out.result);
        // Emptied, with its old name.
        EXPECT_EQ(out.dump, "<Old>\n");
    }
    // A comment alone into a named item: no failure, the name stays.
    NXMLItem named("Config");
    Outcome out = LoadText(named, "<!-- nothing -->");
    EXPECT_FALSE(out.threw);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.dump, "<Config>\n");
}

// The parse ends at the top element's end tag, and the input is read line by
// line: what follows the document stays in the stream, beyond the text
// stream's one buffer.
TEST(NXMLReader, LoadStopsReadingAtTheTopElementsEnd) {
    struct Case {
        std::string head;  // the document and the lines read with it
        const char* dump;
    };
    const Case cases[] = {
        {"<a/>\n", "<a>\n"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a x=\"1\">\n\t<b/>\n</a>\n", "<a> [x=1]\n  <b>\n"},
    };
    for (const Case& c : cases) {
        std::string bytes = c.head;
        while (bytes.size() < 200000) bytes += "<c/>\n";
        NMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        stream.Seek(0, NStream::FromStart);
        NXMLItem item;
        EXPECT_TRUE(item.Load(stream));
        EXPECT_EQ(Dump(item), c.dump);
        EXPECT_LE(stream.GetPosition(), static_cast<int64_t>(c.head.size()) + NTextStream::DefaultCapacity);
    }
}

TEST(NXMLReader, FailureKeepsWhatWasBuilt) {
    // Elements still open when the reading stops, by a failure or by the end
    // of the input, keep every sub-item read, in order and linked.
    struct Case {
        const char* input;
        bool threw;
        const char* dump;
    };
    const Case cases[] = {
        {"<a x=\"1\"><b/><c>text</d>", true, "<a> [x=1]\n  <b>\n  <c> {text}\n"},
        {"<a><b><c/><d><e/><f/></d><g/></a>", true, "<a>\n  <b>\n    <c>\n    <d>\n      <e>\n      <f>\n    <g>\n"},
        {"<a><b/><c><d/><e><f/><g y=\"2\"/>", false,
         "<a>\n  <b>\n  <c>\n    <d>\n    <e>\n      <f>\n      <g> [y=2]\n"},
        {"<a><b><c/><d =\"1\"/></b></a>", true, "<a>\n  <b>\n    <c>\n"},
    };
    for (const Case& c : cases) {
        NXMLItem item;
        Outcome out = LoadText(item, c.input);
        EXPECT_EQ(out.threw, c.threw) << c.input;
        EXPECT_EQ(out.dump, c.dump) << c.input;
        EXPECT_EQ(NXMLTestSupport::CheckLinks(item), "") << c.input;
    }
}

TEST(NXMLReader, EncodingDeclarationSwitchesFromTheNextLine) {
    Outcome out = LoadText("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a v=\"caf\xE9 \x80\"/>");
    EXPECT_FALSE(out.threw) << out.message;
    EXPECT_EQ(out.dump, "<a> [v=caf\xC3\xA9 \xE2\x82\xAC]\n");
    out = LoadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a v=\"caf\xC3\xA9\"/>");
    EXPECT_EQ(out.dump, "<a> [v=caf\xC3\xA9]\n");
}

TEST(NXMLReader, LoadReplacesContentAndClearsCaches) {
    NXMLItem item("x");
    NXMLItem* old = item.GetOrAddSubItem("s");
    old->GetOrAddSubItem("deeper");
    item.SetAttribute("k", "v");
    ASSERT_TRUE(item.HasSubItem("s"));
    ASSERT_TRUE(item.HasAttribute("k"));
    Outcome out = LoadText(item, "<r k=\"new\"><s/></r>");
    EXPECT_EQ(out.dump, "<r> [k=new]\n  <s>\n");
    EXPECT_THROW(item.GetSubItem(), NException);
    EXPECT_THROW(item.GetAttribute(), NException);
}

TEST(NXMLReader, LoadIntoItemWithParentTouchesNothingOutside) {
    NXMLItem top("top");
    NXMLItem* target = top.GetOrAddSubItem("target");
    top.GetOrAddSubItem("sibling");
    Outcome out = LoadText(*target, "<t a=\"1\"><x/></t><extra/></top><more/>");
    EXPECT_FALSE(out.threw) << out.message;
    EXPECT_EQ(Dump(top), "<top>\n  <t> [a=1]\n    <x>\n  <sibling>\n");
    EXPECT_EQ(target->SubItem(0)->Level(), 2);
    EXPECT_EQ(NXMLTestSupport::CheckLinks(top), "");
}

TEST(NXMLReader, NameIterator) {
    NXMLItem item;
    LoadText(item, "<t><a i=\"1\"/><b/><A i=\"2\"/></t>");
    NXMLItem::Iterator it;
    EXPECT_THROW(it.GetItem(), NException);
    EXPECT_EQ(it.Next(), nullptr);  // not started
    it.Start(&item, "A");
    std::string seen;
    while (NXMLItem* sub = it.Next()) {
        EXPECT_EQ(it.GetItem(), sub);
        seen += Utf8(sub->GetAttributeOrDefault("i", ""));
    }
    EXPECT_EQ(seen, "12");
    try {
        it.GetItem();
        ADD_FAILURE();
    } catch (const NException& e) {
        EXPECT_EQ(Utf8(e.Message()), "XML item iterator has not been initialized.");
    }
    it.Start(&item, "b");
    ASSERT_NE(it.Next(), nullptr);
    EXPECT_EQ(Utf8(it.GetItem()->name), "b");
}

TEST(NXMLReader, ManyAttributesStaySortedAsInsertedOneByOne) {
    // 30000 attributes in descending order, each name twice: inserting each
    // in turn at the front of a long list, or dropping the repeated pairs one
    // by one from it, would take quadratic time. The pair read last stays.
    const int32_t n = 30000;
    std::string doc = "<a";
    for (int32_t i = n - 1; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%05d", i);
        doc += std::string(" ") + name + "=\"first\" " + name + "=\"second\"";
    }
    doc += "/>";
    NXMLItem item;
    Outcome out = LoadText(item, doc);
    ASSERT_FALSE(out.threw) << out.message;
    ASSERT_EQ(item.AttributeCount(), n);
    for (int32_t i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%05d", i);
        ASSERT_EQ(Utf8(item.AttributeAt(i).name), name);
        ASSERT_EQ(Utf8(item.AttributeAt(i).value), "second");
    }
    ASSERT_TRUE(item.HasAttribute("N12345"));
}

// A tag's pairs reach the handler as if each had been inserted in turn
// before the first pair whose name is not smaller (without regard to case):
// in name order, equal names newest first. Tags of a few pairs and of many,
// names repeated in every spelling, read line by line and whole.
TEST(NXMLReader, PairsReachTheHandlerInInsertionOrder) {
    const char* const names[] = {"a", "A", "ab", "aB", "b", "B", "c", "ca"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + static_cast<int>(random() % 24);
        std::string tag = "<t";
        std::vector<std::pair<std::string, std::string>> expected;
        for (int i = 0; i < count; ++i) {
            const std::string name = names[random() % 8];
            const std::string value = std::to_string(i);
            tag += " " + name + "=\"" + value + "\"";
            const auto notSmaller = [&](const std::pair<std::string, std::string>& pair) {
                return NString(pair.first.c_str()).CompareNoCase(NString(name.c_str())) >= 0;
            };
            expected.insert(std::find_if(expected.begin(), expected.end(), notSmaller), {name, value});
        }
        tag += ">";
        std::string pairs;
        for (const auto& pair : expected) pairs += " " + pair.first + "=[" + pair.second + "]";
        const std::string wanted = "<t" + pairs + ">";
        // Twice whole: the second time the tag is read through its layout.
        EXPECT_EQ(Tokens(tag), wanted);
        EXPECT_EQ(Tokens(tag + tag, true), wanted + wanted);
        if (HasFailure()) break;
    }
}

TEST(NXMLReader, RepeatedNamesStayIndependent) {
    // The reader hands out one text for a name it meets again (ASCII, accented
    // or too long to share); changing the name of one item changes no other
    // item, nor what the next load reads.
    const std::string names[] = {"b", "caf\xC3\xA9", "a_name_much_longer_than_any_shared_text"};
    for (int round = 0; round < 2; ++round) {
        for (const std::string& name : names) {
            NXMLItem item;
            ASSERT_FALSE(LoadText(item, "<a><" + name + " v=\"1\"/><" + name + " v=\"1\"/></a>").threw);
            item.SubItem(0)->name.Append(u'x');
            EXPECT_EQ(Dump(item), "<a>\n  <" + name + "x> [v=1]\n  <" + name + "> [v=1]\n") << name;
        }
    }
}

// An empty-element tag gives the item that a start tag and its end tag give:
// the same tree, pairs (a repeated name included), texts and links, wherever
// it stands, the top item included; other handlers still see a start and an
// end.
TEST(NXMLReader, EmptyElementsReadAsStartAndEnd) {
    struct Case {
        const char* empty;
        const char* pair;
    };
    const Case cases[] = {
        {"<a/>", "<a></a>"},
        {"<a x=\"1\" w=\"2\"/>", "<a x=\"1\" w=\"2\"></a>"},
        {"<a><b/></a>", "<a><b></b></a>"},
        {"<a><b/><c>t</c><d k=\"1\" k=\"2\"/>u<e/></a>", "<a><b></b><c>t</c><d k=\"1\" k=\"2\"></d>u<e></e></a>"},
        {"<a>\n <b>\n  <c/>\n  <d><e/></d>\n </b>\n <f/>\n</a>", "<a><b><c></c><d><e></e></d></b><f></f></a>"},
        {"<a><b/><c/>", "<a><b></b><c></c>"},
        {"<a><b/></x>", "<a><b></b></x>"},
    };
    for (const Case& c : cases) {
        NXMLItem empty;
        NXMLItem pair;
        const Outcome a = LoadText(empty, c.empty);
        const Outcome b = LoadText(pair, c.pair);
        EXPECT_EQ(a.threw, b.threw) << c.empty;
        EXPECT_EQ(a.message, b.message) << c.empty;
        EXPECT_EQ(a.result, b.result) << c.empty;
        EXPECT_EQ(a.dump, b.dump) << c.empty;
        EXPECT_EQ(NXMLTestSupport::CheckLinks(empty), "") << c.empty;
    }
    EXPECT_EQ(Tokens("<a><b x=\"1\"/></a>"), "<a><b x=[1]></b x=[1]></a>");
}

TEST(NXMLReader, DeepNesting) {
    const int32_t depth = 100000;
    std::string doc;
    for (int32_t i = 0; i < depth; ++i) doc += "<e>";
    doc += "x";
    for (int32_t i = 0; i < depth; ++i) doc += "</e>";
    NXMLItem item;
    {
        NMemoryStream stream;
        stream.Write(doc.data(), static_cast<int32_t>(doc.size()));
        stream.Seek(0, NStream::FromStart);
        ASSERT_TRUE(item.Load(stream));
    }
    const NXMLItem* bottom = &item;
    while (bottom->SubItemCount() > 0) bottom = bottom->SubItem(0);
    EXPECT_EQ(bottom->Level(), depth - 1);
    EXPECT_EQ(Utf8(bottom->text), "x");
    // Unclosed: the same depth, left open.
    doc.resize(static_cast<size_t>(depth) * 3);
    NXMLItem open;
    {
        NMemoryStream stream;
        stream.Write(doc.data(), static_cast<int32_t>(doc.size()));
        stream.Seek(0, NStream::FromStart);
        ASSERT_TRUE(open.Load(stream));
    }
}

// Truncations and random damage of a real document: the reader either loads
// or fails with an NException; it never crashes, hangs or leaks (the
// sanitizer build checks the last two).
TEST(NXMLReader, DamagedInputNeverCrashes) {
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!-- preset bank --><!DOCTYPE Presets>\n"
        "<Presets version=\"7.06\" author=\"A &amp; B\">\n"
        "\t<Preset name=\"Warm &lt;1&gt;\" compressed=\"1\">\n"
        "\t\t<Data>0123456789ABCDEF 0123456789ABCDEF</Data>\n"
        "\t\t<Parameter id=\"freq\" value=\"440\"/>\n"
        "\t\t<Text><![CDATA[ raw < text ]]> and more&#10;text</Text>\n"
        "\t</Preset>\n"
        "\t<Preset name='x' v=1/>\n"
        "</Presets>\n";
    for (size_t len = 0; len <= doc.size(); ++len) LoadText(doc.substr(0, len));

    std::mt19937 rng(20261213);
    const char alphabet[] = "<>/!=\"'?-[]&;#aZ \t\r\n\x00\xC3\xA9\xF0\x9F";
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = doc;
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % (damaged.size() + 1);
            char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
            case 0: damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c); break;
            case 1:
                if (at < damaged.size()) damaged.erase(at, 1 + rng() % 6);
                break;
            default:
                if (at < damaged.size()) damaged[at] = c;
                break;
            }
        }
        LoadText(damaged);
    }
    for (int round = 0; round < 500; ++round) {
        std::string noise(rng() % 200, '\0');
        for (char& c : noise) c = alphabet[rng() % (sizeof alphabet - 1)];
        LoadText(noise);
    }
}

// Reading the whole input at once takes shortcuts for plain tags and decodes
// in one pass; every form of input must read as it does line by line: plain
// tags, tags spread over lines, values over lines, carriage returns, zero
// bytes, broken and multi-byte sequences, byte-order marks, a lone "?",
// entities, comments, CDATA, declarations switching the codec mid-document,
// and random damage of all of these.
TEST(NXMLReader, WholeInputReadsAsLineByLine) {
    const char* const cases[] = {
        "<a/>",
        "<a x=\"1\" y=\"2\"/>",
        "<a y=\"2\" x=\"1\" x=\"3\"><b>t</b><b/></a>",
        "<a\nx=\"1\"\n/>",
        "<a x\n=\"1\"/>",
        "<a x=\n\"1\"/>",
        "<a x=\"1\n2\r\n3\"/>",
        "<a x=\"1\x00"
        "2\"/>",
        "<a x=1 y='2'/>",
        "<a ?>",
        "<a ?=\"1\">",
        "<a ?x=\"1\"/>",
        "< a></ a>",
        "<a></a\n>",
        "<a/ >",
        "<a>\r\n  text\tmore\r\n  words </a>",
        "<a>x<!-- c\n--> y<![CDATA[ raw\n< ]]>z</a>",
        "<a>&amp;&lt;&#65;&bogus;</a><b/>",
        "<a v=\"&amp;&quot;\" w=\"&\"/>",
        "\xEF\xBB\xBF<a v=\"x\xEF\xBB\xBFy\"/>",
        "<a v=\"\xC3\"/>",
        "<a v=\"\xC3\n\xA9\"/>",
        "<a\xC3\xA9 \xF0\x9F\x8E\xB5=\"\xE2\x82\xAC\"/>",
        "<a>\xF0\x9F</a>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a v=\"caf\xE9\"/>",
        "<?xml encoding=\"windows-1252\"?><a v=\"\xE9\"/>\n<b/>",
        "<r><?xml encoding=\"windows-1252\"?> <a v=\"\xE9\"/>\n<b v=\"\xE9\"/></r>",
        "<r><?xml encoding=\"utf-16\"?>\n<\x00/\x00r\x00>\x00",
        "<r><?xml encoding=\"ascii\"?>\n\n<b v=\"\xC3\xA9\"/></r>",
        "<r><?xml encoding=\"nothing\"?></r>",
        "<a>",
        "<a><b>",
        "</a>",
        "text only",
        "",
        "\n\n",
        "\n\n abc <a>x</a>",
        "\r\n<a/>\n\n\n",
        "<a/>\n<!-- open",
        "<a/>\n<![CDATA[\n\n",
        "<a x=\"unterminated/>",
        "<a>\x00<b/>\x00</a>",
        "<a>word</a>",
        "<a>\n\t\tword\n\t</a>",
        "<a> w&amp;x </a>",
        "<a> two words </a>",
        "<a><b/> after <c/> </a>",
        "<a>x</a> tail",
        "<a>x</a> tail\n",
        "<a>x<",
        "<r><ab/><abc=\"1\"/></r>",
        "<r><abc/><ab=\"1\"/></r>",
        "<r><abc></abc><ab></ab ></r>",
        "<r a=\"1\" b=\"\t\" c=\"\x7F\" d=\"\xC3\xA9\" e=\"\x01\" f=\"&amp;\" g=\"\"><s>7</s><s>\xC3\xA9</s> ~ </r>",
    };
    for (const char* c : cases) ExpectSameAsLineByLine(c);
    // Texts and decoded values longer than a shared block takes.
    const std::string digits(3000, '7');
    ExpectSameAsLineByLine("<a>\n\t" + digits + "\n</a>");
    ExpectSameAsLineByLine("<a v=\"" + digits + "&lt;" + digits + "\" w=\"&amp;\"/>");

    // Cases with zero bytes inside need their lengths.
    ExpectSameAsLineByLine(
        std::string("<a x=\"1\0"
                    "2\"><b>\0</b>\0</a>",
                    24));
    ExpectSameAsLineByLine(std::string("<a x=\"\0\"><b>\0</b></a>", 21));

    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<!-- preset bank --><!DOCTYPE Presets>\n"
        "<Presets version=\"7.06\" author=\"A &amp; B\">\n"
        "\t<Preset name=\"Warm &lt;1&gt;\" compressed=\"1\" b=\"2\" a=\"3\">\n"
        "\t\t<Data>0123456789ABCDEF 0123456789ABCDEF</Data>\n"
        "\t\t<Parameter id=\"freq\" value=\"440\"/>\n"
        "\t\t<P\xC3\xA9 id=\"\xE2\x82\xAC\" value=\"4\n40\"></P\xC3\xA9>\n"
        "\t\t<Text><![CDATA[ raw < text ]]> and more&#10;text</Text>\n"
        "\t</Preset>\n"
        "\t<Preset name='x' v=1/>\n"
        "</Presets>\n";
    for (size_t len = 0; len <= doc.size(); ++len) ExpectSameAsLineByLine(doc.substr(0, len));

    std::mt19937 rng(20261215);
    const char alphabet[] = "<>/!=\"'?-[]&;#aZ \t\r\n\x00\xC3\xA9\xF0\x9F\xEF\xBB\xBF";
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = doc;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % (damaged.size() + 1);
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 4) {
            case 0: damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c); break;
            case 1:
                if (at < damaged.size()) damaged.erase(at, 1 + rng() % 6);
                break;
            case 2:
                damaged.insert(at,
                               rng() % 2 != 0 ? "<?xml encoding=\"windows-1252\"?>" : "<?xml encoding=\"utf-16\"?>");
                break;
            default:
                if (at < damaged.size()) damaged[at] = c;
                break;
            }
        }
        ExpectSameAsLineByLine(damaged);
        if (HasFailure()) break;
    }
}

// Values and texts of one character are shared by every document read:
// changing one read changes nothing else, and the next document reads them
// as they stand.
TEST(NXMLReader, OneCharacterTextsStayOrdinaryTexts) {
    const std::string doc = "<r a=\"1\" b=\"1\"><s>7</s><s>7</s></r>";
    NXMLItem first;
    ASSERT_FALSE(LoadText(first, doc).threw);
    NString value = first.AttributeAt(0).value;
    value.Append(u'2');
    first.SubItem(0)->text.Append(u'x');
    first.SubItem(1)->text = NString(u'8');
    first.SetAttribute("b", "0");
    EXPECT_EQ(Utf8(value), "12");
    NXMLItem second;
    ASSERT_FALSE(LoadText(second, doc).threw);
    EXPECT_EQ(Utf8(first.AttributeAt(0).value), "1");
    EXPECT_EQ(Utf8(first.AttributeAt(1).value), "0");
    EXPECT_EQ(Utf8(first.SubItem(0)->text), "7x");
    EXPECT_EQ(Utf8(first.SubItem(1)->text), "8");
    EXPECT_EQ(Utf8(second.AttributeAt(1).value), "1");
    EXPECT_EQ(Utf8(second.SubItem(0)->text), "7");
    EXPECT_EQ(Utf8(second.SubItem(1)->text), "7");
}

// The whole input is scanned several units a step: separator runs, names and
// values of every length around a step's end, with units from multi-byte
// sequences at their starts, middles and ends, read as line by line.
TEST(NXMLReader, WholeInputRunsAcrossStepEnds) {
    const std::string wide[] = {"", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5"};
    const char separators[] = " \t\n\r";
    for (size_t n = 0; n <= 18; ++n) {
        std::string run;
        for (size_t k = 0; k < n; ++k) run += separators[k % 4];
        for (const std::string& w : wide) {
            for (size_t at : {size_t{0}, n / 2, n}) {
                std::string word(n, 'v');
                word.insert(at, w);
                const std::string name = "n" + word;
                ExpectSameAsLineByLine("<r" + run + " " + name + "=\"" + word + "\"" + run + "/>");
                ExpectSameAsLineByLine("<r>" + run + "<" + name + run + "a=\"" + word + "&amp;" + word + "\"/>" + run +
                                       "</r" + run + ">");
                ExpectSameAsLineByLine("<r>" + run + word + run + "<" + name + "/>" + word + "</r>");
            }
        }
        if (HasFailure()) break;
    }
}

// Each attribute name is first guessed from the tag before (the name at the
// same place): names that only begin or end like the guess, differ in case,
// come in another order, repeat, or run past eight units, read as line by
// line, the document cut at every length.
TEST(NXMLReader, AttributeNamesLikeTheTagBefore) {
    struct Case {
        const char* first;
        const char* next;
    };
    const Case cases[] = {
        {"id=\"1\" value=\"2\"", "id=\"3\" value=\"4\""},
        {"id=\"1\" value=\"2\"", "idx=\"3\" valu=\"4\""},
        {"id=\"1\" value=\"2\"", "i=\"3\" value =\"4\""},
        {"id=\"1\" value=\"2\"", "ID=\"3\" Value=\"4\""},
        {"id=\"1\" value=\"2\"", "id\n=\"3\" value=4"},
        {"b=\"1\" a=\"2\"", "b=\"3\" a=\"4\" a=\"5\""},
        {"a=\"1\" b=\"2\"", "b=\"3\" a=\"4\""},
        {"b=\"1\" a=\"2\"", "c=\"3\" a=\"4\""},
        {"a=\"1\" b=\"2\"", "c=\"3\" b=\"4\""},
        {"x=\"1\" y=\"2\"", "y=\"1\" x=\"2\" y=\"3\""},
        {"abcdefgh=\"1\" abcdefghi=\"2\"", "abcdefghi=\"3\" abcdefgh=\"4\""},
        {"abcdefgh=\"1\" z=\"2\"", "abcdefg=\"3\" z=\"4\""},
        {"\xC3\xA9=\"1\" v=\"2\"", "\xC3\xA9=\"3\" v=\"4\""},
        {"a\xC3\xA9=\"1\" b=\"2\"", "c\xC3\xA9=\"3\" b=\"4\""},
        {"a0123456789012345678901234=\"1\" b=\"2\"", "c0123456789012345678901234=\"3\" b=\"4\""},
        {"a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\"",
         "a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" i=\"8\" h=\"9\""},
        {"?=\"1\"", "?=\"2\""},
        {"id=\"1\" value=\"2\"", "id=\"3\"\tvalue=\"4\""},
        {"id=\"1\"  value=\"2\"", "id=\"3\" value=\"4\""},
        {"id=\"1\"value=\"2\"", "id=\"3\"value=\"4\" max=\"5\""},
        {"n=\"a&amp;b\" v=\"1\"", "n=\"&lt;&gt;\" v=\"&\""},
        {"n=\"a\" v=\"1\"", "n=\"a\nb\" v=\"1\""},
        {"n=\"a\" v=\"1\"", "n=\"a\" v=\"1"},
        {"n=\"a\" v=\"1\"", "n=\"a\" v=1"},
        {"abcdefghijklm=\"1\" z=\"2\"", "abcdefghijklm=\"3\" z=\"4\""},
        {"abcdefghijklmn=\"1\" z=\"2\"", "abcdefghijklmn=\"3\" z=\"4\""},
        {"b=\"1\" a=\"2\" b=\"3\"", "b=\"4\" a=\"5\" b=\"6\""},
    };
    for (const Case& c : cases) {
        const std::string doc = std::string("<r><e ") + c.first + "/><e " + c.next + "/><e " + c.next + "/><f " +
                                c.first + "></f><e " + c.first + "/></r>";
        for (size_t len = 0; len <= doc.size(); ++len) ExpectSameAsLineByLine(doc.substr(0, len));
        if (HasFailure()) break;
    }
    // More kinds of tags taking turns than the reader keeps layouts of, some
    // sharing their first names.
    const char* const kinds[] = {"a=\"1\" b=\"2\"",         "a=\"1\" c=\"2\"", "b=\"1\"",
                                 "a=\"1\" b=\"2\" c=\"3\"", "c=\"1\" a=\"2\"", "d=\"1\""};
    std::string doc = "<r>";
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < 6; ++k) doc += std::string("\n\t<e ") + kinds[(k * (round + 1)) % 6] + "/>";
    ExpectSameAsLineByLine(doc + "</r>");
}

namespace {

// A stream that reports a size of its own choosing (an estimate that may be
// wrong) and reads at most `piece` bytes a call.
class NMLParserTestSizedStream : public NStream {
public:
    NMLParserTestSizedStream(std::string bytes, int64_t reported, int32_t piece)
        : bytes_(std::move(bytes)), reported_(reported), piece_(piece) {}
    int32_t Read(void* buffer, int32_t length) override {
        const int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
        const int32_t n = static_cast<int32_t>(std::min<int64_t>({length, piece_, left}));
        if (n <= 0) return 0;
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t GetPosition() override { return position_; }
    int64_t GetSize() override { return reported_; }

private:
    std::string bytes_;
    int64_t reported_;
    int32_t piece_;
    int64_t position_ = 0;
};

}  // namespace

// What a stream says is left only sizes the first block: the input is read
// to its end whatever the size said, and streams that cannot tell their size
// read the same.
TEST(NXMLReader, StreamSizeIsOnlyAnEstimate) {
    std::string doc = "<bank>";
    for (int i = 0; i < 3000; ++i) doc += "\n\t<p id=\"" + std::to_string(i) + "\" v=\"x\xC3\xA9\"/>";
    doc += "\n</bank>\n";
    const std::string expected = LoadText(doc).dump;
    ASSERT_NE(expected.find("[id=2999]"), std::string::npos) << expected.substr(expected.size() - 200);
    const int64_t size = static_cast<int64_t>(doc.size());
    const struct {
        int64_t reported;
        int32_t piece;
    } cases[] = {{size, 0x7FFFFFFF}, {0, 0x7FFFFFFF},  {1, 1000},         {size / 2, 4096},
                 {size * 4, 777},    {-5, 0x7FFFFFFF}, {INT64_MAX, 5000}, {INT64_MIN, 5000}};
    for (const auto& c : cases) {
        NMLParserTestSizedStream stream(doc, c.reported, c.piece);
        NXMLItem item;
        ASSERT_TRUE(item.Load(stream)) << c.reported;
        EXPECT_EQ(Dump(item), expected) << c.reported << " " << c.piece;
    }
    // No size at all: the base stream's GetSize fails.
    NStreamTestSupport::ReadOnlyStream unsized(doc, 3000, true);
    NXMLItem item;
    ASSERT_TRUE(item.Load(unsized));
    EXPECT_EQ(Dump(item), expected);
}

namespace {

// Names of one length that share their first units and differ only further
// on, in a bank: the reader's name slots must tell every one of them apart.
std::string NMLParserTestNameBank(char kind, int count) {
    std::string doc = "<bank>";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(1000 + i).substr(1);
        doc += "\n<slotn" + n + kind + " at" + n + kind + "=\"" + std::to_string(i) + "\"/>";
    }
    return doc + "\n</bank>\n";
}

// Checks every item's and pair's name of a bank; an empty text when all match.
std::string NMLParserTestCheckBank(const NXMLItem& bank, char kind, int count) {
    if (bank.SubItemCount() != count) return "count " + std::to_string(bank.SubItemCount());
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(1000 + i).substr(1);
        const NXMLItem& item = *bank.SubItem(i);
        if (Utf8(item.name) != "slotn" + n + kind || item.AttributeCount() != 1 ||
            Utf8(item.AttributeAt(0).name) != "at" + n + kind)
            return "item " + std::to_string(i) + ": " + Utf8(item.name);
    }
    return std::string();
}

// Loads a bank on the calling thread and checks it; an empty text when all
// match, else the first mismatch or the failure.
std::string NMLParserTestLoadBank(char kind, int count) {
    NXMLItem bank;
    NMemoryStream stream;
    const std::string doc = NMLParserTestNameBank(kind, count);
    stream.AttachData(doc.data(), static_cast<int32_t>(doc.size()));
    try {
        bank.Load(stream);
        return NMLParserTestCheckBank(bank, kind, count);
    } catch (const NException& e) {
        return Utf8(e.Message());
    }
}

// Loads another bank (its names met first) when the outer bank's first
// element is reported, in the middle of the outer parse on the same thread.
class NMLParserTestNestingBuilder : public NLibraryInternals::NXMLParser {
public:
    explicit NMLParserTestNestingBuilder(NXMLItem* target) : NXMLParser(target) {}
    NXMLItem inner;
    bool innerLoaded = false;

protected:
    bool OnElement(const NString& name, NAttributeList& attributes, bool end) override {
        if (!innerLoaded) {
            innerLoaded = true;
            NMemoryStream stream;
            const std::string doc = NMLParserTestNameBank('q', 120);
            stream.AttachData(doc.data(), static_cast<int32_t>(doc.size()));
            inner.Load(stream);
        }
        return NXMLParser::OnElement(name, attributes, end);
    }
};

}  // namespace

// Names are looked up through slots that outlive a load: a load nested in
// another's handler, later loads and loads on other threads at the same time
// all read every name as it stands.
TEST(NXMLReader, NameSlotsServeNestedLaterAndParallelLoads) {
    constexpr int Count = 120;
    {
        NXMLItem outer;
        const std::string doc = NMLParserTestNameBank('p', Count);
        NMemoryStream stream;
        stream.AttachData(doc.data(), static_cast<int32_t>(doc.size()));
        NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
        NTextStreamReadScope discard(textStream);
        {
            NMLParserTestNestingBuilder parser(&outer);
            NMLReader reader(&textStream);
            reader.ReadWholeInput();
            ASSERT_TRUE(parser.Parse(reader));
            EXPECT_EQ(NMLParserTestCheckBank(parser.inner, 'q', Count), "");
        }
        EXPECT_EQ(NMLParserTestCheckBank(outer, 'p', Count), "");
    }
    for (char kind : {'q', 'p', 'r'}) {
        NXMLItem bank;
        ASSERT_FALSE(LoadText(bank, NMLParserTestNameBank(kind, Count)).threw);
        EXPECT_EQ(NMLParserTestCheckBank(bank, kind, Count), "") << kind;
    }
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 3 && failures[t].empty(); ++round)
                failures[t] = NMLParserTestLoadBank("pqrs"[(t + round) % 4], Count);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], "") << t;
}

// A host's threads come and go: many threads that each end right after one
// load all read their documents as they stand, and the end of a thread frees
// nothing that later loads use (what loads keep for the next ones: name
// slots, tag layouts). A fault here shows as wrong names or a corrupted heap
// (a crash of a later load or of the process), so the threads are many.
TEST(NXMLReader, LoadsOnThreadsThatEndAtOnce) {
    constexpr int Count = 40;
    constexpr int Threads = 256;
    constexpr int AtOnce = 4;
    std::vector<std::string> failures(Threads);
    for (int first = 0; first < Threads; first += AtOnce) {
        std::vector<std::thread> threads;
        for (int t = first; t < first + AtOnce; ++t) {
            threads.emplace_back([t, &failures] { failures[t] = NMLParserTestLoadBank("pqrs"[t % 4], Count); });
        }
        for (std::thread& thread : threads) thread.join();
    }
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(failures[t], "") << t;
    EXPECT_EQ(NMLParserTestLoadBank('p', Count), "");
}

namespace {

// Loads a document of tags laid out nearly as the outer document's (their
// first pairs equal, the later ones not) on every start tag of the outer
// document, in the middle of its parse on the same thread.
class NMLParserTestEveryTagNesting : public NLibraryInternals::NXMLParser {
public:
    explicit NMLParserTestEveryTagNesting(NXMLItem* target) : NXMLParser(target) {}
    std::string innerDoc;
    std::vector<std::string> innerDumps;

protected:
    bool OnElement(const NString& name, NAttributeList& attributes, bool end) override {
        if (!end) innerDumps.push_back(LoadText(innerDoc).dump);
        return NXMLParser::OnElement(name, attributes, end);
    }
    bool OnEmptyElement(const NString& name, NAttributeList& attributes) override {
        innerDumps.push_back(LoadText(innerDoc).dump);
        return NXMLParser::OnEmptyElement(name, attributes);
    }
};

}  // namespace

// What the reader learns of the tags of one document serves the next ones
// and loads nested in its handlers, whose tags share the first pairs with
// the outer document's but differ after them: every document reads as it
// stands.
TEST(NXMLReader, TagLayoutsServeNestedAndLaterLoads) {
    std::string outerDoc = "<r>";
    std::string innerDoc = "<r>";
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        outerDoc += "\n\t<e id=\"" + n + "\" value=\"0.5\" min=\"0\" max=\"1\"/>";
        innerDoc += "\n\t<e id=\"" + n + "\" value=\"&lt;" + n + "\" mix=\"0\" max=1/>";
    }
    outerDoc += "\n</r>";
    innerDoc += "\n</r>";
    const Outcome innerAlone = LoadLineByLine(innerDoc);
    const Outcome outerAlone = LoadLineByLine(outerDoc);
    ASSERT_FALSE(outerAlone.threw);
    NXMLItem outer;
    const Outcome nested = RunOver(outer, outerDoc, [&](NStream& stream) {
        NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
        NTextStreamReadScope discard(textStream);
        NMLParserTestEveryTagNesting parser(&outer);
        parser.innerDoc = innerDoc;
        NMLReader reader(&textStream);
        reader.ReadWholeInput();
        const bool read = parser.Parse(reader);
        EXPECT_EQ(parser.innerDumps.size(), 21u);
        for (const std::string& dump : parser.innerDumps) EXPECT_EQ(dump, innerAlone.dump);
        return read;
    });
    EXPECT_FALSE(nested.threw);
    EXPECT_EQ(nested.dump, outerAlone.dump);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(LoadText(innerDoc).dump, innerAlone.dump);
        EXPECT_EQ(LoadText(outerDoc).dump, outerAlone.dump);
    }
}

// A memory stream is read where its bytes are, from its position on and to
// its end, as any other stream is read: the same trees, whatever the text
// stream buffered first (a byte-order mark, a first piece of 1 KB) and
// wherever the stream stood; an encoding declaration reads on from its bytes.
TEST(NXMLReader, MemoryStreamReadsInPlaceLikeAnyStream) {
    std::string bank = "<bank>";
    for (int i = 0; i < 200; ++i) bank += "\n\t<p id=\"" + std::to_string(i) + "\" v=\"x\xC3\xA9\"/>";
    bank += "\n</bank>\n";
    const std::string documents[] = {
        "<a b=\"1\">t</a>",
        "\xEF\xBB\xBF<a b=\"1\">t</a>",
        bank,
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<a v=\"\xE9\"/>\n",
        "",
    };
    for (const std::string& doc : documents) {
        for (const std::string& before : {std::string(), std::string("<skipped/>"), std::string(3000, 'z')}) {
            NStreamTestSupport::ReadOnlyStream other(doc, 700);
            NXMLItem expected;
            bool expectedResult = false;
            ASSERT_NO_THROW(expectedResult = expected.Load(other));
            const std::string all = before + doc;
            NMemoryStream memory;
            memory.AttachData(all.data(), static_cast<int32_t>(all.size()));
            memory.Seek(static_cast<int64_t>(before.size()), NStream::FromStart);
            NXMLItem item;
            bool result = !expectedResult;
            ASSERT_NO_THROW(result = item.Load(memory));
            EXPECT_EQ(result, expectedResult) << doc.substr(0, 40) << " after " << before.size();
            EXPECT_EQ(Dump(item), Dump(expected)) << doc.substr(0, 40) << " after " << before.size();
            EXPECT_EQ(memory.GetPosition(), static_cast<int64_t>(all.size()));
        }
    }
}

// Names that agree in their first four units, their length and their last
// unit share a name slot; they must still differ wherever they differ,
// after the fourth unit and past the twelfth too, and by a unit whose low
// byte is a pooled name's byte ("X" against U+0158).
TEST(NXMLReader, NameSlotsTellNamesApartAtEveryPosition) {
    std::string doc = "<top>";
    std::vector<std::u16string> expected;
    for (size_t length = 5; length <= 20; ++length) {
        for (size_t d = 4; d + 1 < length; ++d) {
            for (const char16_t c : {u'X', u'\u0158', u'Y', u'X'}) {
                std::u16string name = u"abcd" + std::u16string(length - 5, u'm') + u"z";
                name[d] = c;
                expected.push_back(name);
                const std::string utf8 = Utf8(NString(name.data(), static_cast<int32_t>(name.size())));
                doc += "<" + utf8 + " " + utf8 + "=\"1\"/>";
            }
        }
    }
    doc += "</top>";
    NXMLItem top;
    ASSERT_FALSE(LoadText(top, doc).threw);
    ASSERT_EQ(top.SubItemCount(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < top.SubItemCount(); ++i) {
        const NXMLItem& item = *top.SubItem(i);
        const NString name(expected[static_cast<size_t>(i)].data(),
                           static_cast<int32_t>(expected[static_cast<size_t>(i)].size()));
        EXPECT_EQ(item.name.Compare(name), 0) << i;
        ASSERT_EQ(item.AttributeCount(), 1) << i;
        EXPECT_EQ(item.AttributeAt(0).name.Compare(name), 0) << i;
    }
}

namespace {

// Loads its document again in the handler of the document's first start tag, so that `depth` loads are
// under way at once, each with what the reader keeps for a load (more than it keeps between loads), and
// collects the trees the nested loads built.
class NMLParserTestNestedLoad : public NLibraryInternals::NXMLParser {
public:
    NMLParserTestNestedLoad(NXMLItem* target, const std::string& doc, int depth, std::vector<std::string>& dumps)
        : NXMLParser(target), doc_(doc), depth_(depth), dumps_(dumps) {}

    static bool Load(NXMLItem& item, NStream& stream, const std::string& doc, int depth,
                     std::vector<std::string>& dumps) {
        NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
        NTextStreamReadScope discard(textStream);
        NMLParserTestNestedLoad parser(&item, doc, depth, dumps);
        NMLReader reader(&textStream);
        reader.ReadWholeInput();
        return parser.Parse(reader);
    }

protected:
    bool OnElement(const NString& name, NAttributeList& attributes, bool end) override {
        if (!end && !nested_ && depth_ > 1) {
            nested_ = true;
            NXMLItem inner;
            const Outcome loaded =
                RunOver(inner, doc_, [&](NStream& stream) { return Load(inner, stream, doc_, depth_ - 1, dumps_); });
            dumps_.push_back(loaded.threw ? loaded.message : loaded.dump);
        }
        return NXMLParser::OnElement(name, attributes, end);
    }

private:
    const std::string& doc_;
    const int depth_;
    std::vector<std::string>& dumps_;
    bool nested_ = false;
};

}  // namespace

// A 32-bit Windows program's heap gives blocks of eight-byte alignment: what the reader keeps for its
// loads works in blocks at 8 mod 16, for loads of tags that repeat their names and layouts, at once and
// one after another.
TEST(NXMLReader, ReadsWithHeapBlocksOfEightByteAlignment) {
    const std::string doc = "<r><a b=\"1\"/><a b=\"1\"/><e id=\"7\" value=\"0.5\"/><e id=\"8\" value=\"0.25\"/></r>";
    const Outcome alone = LoadLineByLine(doc);
    ASSERT_FALSE(alone.threw);
    const std::size_t handedOut = AllocationTestSupport::misalignedArenaUsed.load();
    // More loads at once than the reader keeps sets for between loads: the innermost ones make new ones.
    constexpr int Depth = 12;
    std::vector<std::string> dumps;
    {
        AllocationTestSupport::MisalignedBlocks misaligned;
        NXMLItem outer;
        const Outcome nested = RunOver(outer, doc, [&](NStream& stream) {
            return NMLParserTestNestedLoad::Load(outer, stream, doc, Depth, dumps);
        });
        EXPECT_FALSE(nested.threw) << nested.message;
        EXPECT_EQ(nested.dump, alone.dump);
        for (int round = 0; round < 2; ++round) EXPECT_EQ(LoadText(doc).dump, alone.dump);
    }
    EXPECT_GT(AllocationTestSupport::misalignedArenaUsed.load(), handedOut);
    ASSERT_EQ(dumps.size(), static_cast<size_t>(Depth - 1));
    for (const std::string& dump : dumps) EXPECT_EQ(dump, alone.dump);
    // The sets made then serve later loads.
    for (int round = 0; round < 2; ++round) EXPECT_EQ(LoadText(doc).dump, alone.dump);
}
