// Trees written by the writer and read back by the reader, and documents of
// the writer read by a standard parser (Python's xml.etree and xmllint, when
// they can be run).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/NException.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

using NXMLTestSupport::Dump;
using NXMLTestSupport::Utf8;

namespace {

std::string RoundTripSaveText(const NXMLItem& item, bool compact, const char* encoding = "utf-8") {
    NMemoryStream stream;
    item.Save(stream, compact, NString(encoding));
    if (stream.GetSize() == 0) return std::string();
    return std::string(reinterpret_cast<const char*>(stream.Block()->data), static_cast<size_t>(stream.GetSize()));
}

bool IsWhite(char16_t c) { return c <= 32; }

// What the reader gives back for a text: runs of separators (codes up to 32;
// a line feed or a carriage return is written as a reference and survives)
// become one space, and the ends are trimmed of every code up to 32, line
// feeds and carriage returns included.
NString ExpectedText(const NString& text) {
    std::u16string out;
    bool pending = false;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text.CharAt(i);
        if (c != u'\n' && c != u'\r' && IsWhite(c)) {
            pending = true;
            continue;
        }
        if (pending && !out.empty()) out += u' ';
        pending = false;
        out += c;
    }
    size_t b = 0, e = out.size();
    while (b < e && IsWhite(out[b])) ++b;
    while (e > b && IsWhite(out[e - 1])) --e;
    return NXMLTestSupport::N(out.substr(b, e - b));
}

// Values come back as they were, carriage returns included (written as
// references, which the line reading does not drop).
NString ExpectedValue(const NString& value) { return value; }

// Dump of the tree as it should read back.
std::string ExpectedDump(const NXMLItem& top) {
    std::string out;
    NXMLTestSupport::ForEachItem(top, [&](const NXMLItem& item, int32_t depth) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += "<" + Utf8(item.name) + ">";
        for (const auto& a : item.Attributes()) out += " [" + Utf8(a.name) + "=" + Utf8(ExpectedValue(a.value)) + "]";
        NString t = ExpectedText(item.text);
        if (!t.IsEmpty()) out += " {" + Utf8(t) + "}";
        out += "\n";
    });
    return out;
}

std::string ReadBack(const std::string& bytes) {
    NXMLItem item;
    try {
        if (!NXMLTestSupport::LoadBytes(item, bytes)) return "(no markup)";
    } catch (const NException& e) {
        return "(failure: " + Utf8(e.Message()) + ")";
    }
    std::string links = NXMLTestSupport::CheckLinks(item);
    if (!links.empty()) return "(bad links: " + links + ")";
    return Dump(item);
}

}  // namespace

TEST(NXMLRoundTrip, TableOfTrees) {
    struct Case {
        const char* skeleton;
        const char16_t* text;   // for the top item
        const char16_t* value;  // attribute v of the top item
        const char* encoding;
    };
    const Case cases[] = {
        {"<a/>", u"", u"", "utf-8"},
        {"<a><b/><b><c/></b><B/></a>", u"plain", u"1", "utf-8"},
        {"<a><b/></a>", u"  lead and  trail\t\r\n ", u"  keep \t spaces  ", "utf-8"},
        {"<a/>", u"&<>'\"\n&amp;&#10;", u"&<>'\"\n&amp;&#10;", "utf-8"},
        {"<a/>", u"line\none\n", u"cr\r\nlf", "utf-8"},
        // Carriage returns come back, in texts (also one long enough to
        // wrap) and values.
        {"<a/>", u"a\rb\r\r c\r\nd\r", u"a\rb", "utf-8"},
        {"<a><b/></a>", u"one\rtwo\rthree\rfour\rfive\rsix\rseven\reight\rnine\rten\releven\rtwelve", u"", "utf-8"},
        {"<a/>", u"\U0001F600 \u4E2D\u6587 \u00E9", u"\U0001F600\u00A0x", "utf-8"},
        {"<\u00E9t\u00E9><x/></\u00E9t\u00E9>", u"caf\u00E9 \u20AC", u"\u00E9\u20AC", "windows-1252"},
        {"<a/>", u"", u"", "UTF-8"},
        // UTF-16 output starts with its byte-order mark, which the reader follows.
        {"<a><b/></a>", u"caf\u00E9 \U0001F600 \u4E2D", u"\u20AC\uFFFD", "utf-16"},
    };
    for (const Case& c : cases) {
        NXMLItem top;
        ASSERT_TRUE(NXMLTestSupport::LoadBytes(top, c.skeleton));
        top.text = NString(c.text);
        if (*c.value != 0) top.SetAttribute("v", NString(c.value));
        // A long text that wraps, on a sub-item when there is one.
        if (top.SubItemCount() > 0)
            top.SubItem(0)->text = NString(
                u"one two three four five six seven eight nine ten eleven twelve "
                u"thirteen fourteen fifteen sixteen seventeen eighteen");
        for (bool compact : {false, true}) {
            std::string bytes = RoundTripSaveText(top, compact, c.encoding);
            EXPECT_EQ(ReadBack(bytes), ExpectedDump(top)) << c.skeleton << (compact ? " compact" : " indented");
        }
    }
}

// A UTF-16 document on disk keeps every unit of its texts, unpaired surrogates and a name's byte
// surrogates included.
TEST(NXMLRoundTrip, AUtf16FileKeepsUnpairedSurrogates) {
    const std::u16string value =
        u"a\xD800"
        u"b\xDC80"
        u"c";
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qd-xml-utf16-" + std::to_string(std::random_device()()) + ".xml");
    const NString name = NString::CopyText(path.string().c_str());
    {
        NXMLItem top("a");
        top.SetAttribute("v", NString(value.c_str()));
        top.text = NString(value.c_str());
        NStdFileStream file(name, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        top.Save(file, false, "utf-16");
    }
    NXMLItem back;
    {
        NStdFileStream file(name, NStdFileStream::OpenRead);
        ASSERT_TRUE(back.Load(file));
    }
    std::filesystem::remove(path);
    EXPECT_EQ(NXMLTestSupport::U16(back.GetRequiredAttribute("v")), value);
    EXPECT_EQ(NXMLTestSupport::U16(back.text), value);
}

TEST(NXMLRoundTrip, CarriageReturnsComeBack) {
    const char16_t* values[] = {u"\r", u"a\rb", u"\r\n", u"line\r\nline\r\n", u"\r\r x \r", u"&#13;\r&amp;"};
    for (const char* encoding : {"utf-8", "utf-16", "windows-1252"}) {
        for (bool compact : {false, true}) {
            NXMLItem top("a");
            NXMLItem* sub = top.AddSubItem("b");
            for (int32_t i = 0; i < static_cast<int32_t>(std::size(values)); ++i) {
                top.SetAttribute(NString::Printf("v%d", i), NString(values[i]));
                sub->SetAttribute(NString::Printf("v%d", i), NString(values[i]));
            }
            sub->text = NString(u"one\rtwo\r three");
            NXMLItem back;
            ASSERT_TRUE(NXMLTestSupport::LoadBytes(back, RoundTripSaveText(top, compact, encoding))) << encoding;
            ASSERT_EQ(back.SubItemCount(), 1) << encoding;
            for (const NXMLItem* item : {&back, back.SubItem(0)})
                for (int32_t i = 0; i < static_cast<int32_t>(std::size(values)); ++i)
                    EXPECT_EQ(NXMLTestSupport::U16(item->GetRequiredAttribute(NString::Printf("v%d", i))),
                              std::u16string(values[i]))
                        << encoding << (compact ? " compact" : " indented") << " value " << i;
            EXPECT_EQ(Utf8(back.SubItem(0)->text), "one\rtwo\r three") << encoding;
        }
    }
}

TEST(NXMLRoundTrip, RandomTrees) {
    NXMLTestSupport::RandomTrees trees(0x51D5EED, false);
    for (int round = 0; round < 400; ++round) {
        NXMLItem top;
        trees.Make(top);
        std::string expected = ExpectedDump(top);
        for (bool compact : {false, true}) {
            std::string bytes = RoundTripSaveText(top, compact);
            ASSERT_EQ(ReadBack(bytes), expected) << "round " << round << (compact ? " compact" : " indented") << "\n"
                                                 << bytes;
        }
    }
}

TEST(NXMLRoundTrip, DeepTree) {
    const int32_t depth = 100000;
    NXMLItem top("e");
    NXMLItem* item = &top;
    for (int32_t i = 1; i < depth; ++i) {
        item = item->GetOrAddSubItem("e");
        if (i % 1000 == 0) item->SetAttribute("at", NString::Printf("%d", i));
    }
    item->text = "bottom";
    for (bool compact : {false, true}) {
        std::string bytes = RoundTripSaveText(top, compact);
        NXMLItem back;
        ASSERT_TRUE(NXMLTestSupport::LoadBytes(back, bytes));
        const NXMLItem* a = &top;
        const NXMLItem* b = &back;
        int32_t levels = 1;
        while (a->SubItemCount() > 0 && b->SubItemCount() == 1) {
            ASSERT_EQ(a->AttributeCount(), b->AttributeCount());
            a = a->SubItem(0);
            b = b->SubItem(0);
            ++levels;
        }
        EXPECT_EQ(levels, depth);
        EXPECT_EQ(Utf8(b->text), "bottom");
    }
}

// ---- Damaged input: what is read is written so that it reads back the same ---------

namespace {

// Reads bytes, writes the tree in both layouts and reads each again; returns
// the dump of the first read, "(failure: ...)" when the reader refused the
// bytes, and a description of the first difference when a second read does
// not give the same tree.
std::string ReadWriteRead(const std::string& bytes) {
    std::string first = ReadBack(bytes);
    if (first.front() == '(') return first;
    NXMLItem item;
    NXMLTestSupport::LoadBytes(item, bytes);
    for (bool compact : {false, true}) {
        std::string written;
        try {
            written = RoundTripSaveText(item, compact);
        } catch (const NException& e) {
            return "(write failure: " + Utf8(e.Message()) + ")";
        }
        std::string second = ReadBack(written);
        if (second != first)
            return std::string(compact ? "compact" : "indented") + " reads back as\n" + second + "instead of\n" + first;
    }
    return first;
}

TEST(NXMLRoundTrip, DamagedInputReadsBackAsFirstRead) {
    const struct {
        std::string bytes;
        std::string firstRead;
    } cases[] = {
        // Names made only of invalid UTF-8: an encoded surrogate, a value
        // above U+10FFFF, an overlong form. Each ill-formed part reads as U+FFFD.
        {"<\xED\xA0\x80/>", "<\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD>\n"},
        {"<\xF5\x88\x87\x87/>", "<\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD>\n"},
        {"<a><\xC0\xBC/></a>", "<a>\n  <\xEF\xBF\xBD\xEF\xBF\xBD>\n"},
        // Damage in values and texts: cut and broken sequences, stray bytes.
        {"<a v=\"\xF4\x90\x80\x80\" w=\"\xC3\">\xE2\x82</a>",
         "<a> [v=\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD] [w=\xEF\xBF\xBD] {\xEF\xBF\xBD}\n"},
        {"<a\xFF b=\"x\x80y\"/>", "<a\xEF\xBF\xBD> [b=x\xEF\xBF\xBDy]\n"},
        {"<a>\xEF\xBB\xBFx\xED\xBF\xBF</a>", "<a> {x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD}\n"},
        // A zero byte ends the line it breaks a sequence in.
        {std::string("<a v=\"\xC3\0\"/>", 12), "<a> [v=\xEF\xBF\xBD]\n"},
        // Repeated attributes: the pair read last stays, on every save.
        {"<a x=\"1\" x=\"2\"/>", "<a> [x=2]\n"},
        {"<a x=1 X=\"2\" b=3 x=\"4\"><b x=\"5\" x=\"6\"/></a>", "<a> [b=3] [x=4]\n  <b> [x=6]\n"},
        // Refused with a message: invalid bytes before the first element.
        {"\xC3<a/>", "(failure: Text outside of any element.)"},
        // "<?name/>" is a processing instruction, as "<?name?>" is: it opens no element
        // (once it opened one that no end tag could close, and its text was written
        // where the reader refused it).
        {"<?/>n", "(failure: Text outside of any element.)"},
        {"<a><?b/>x<?c x='1'/></a>", "<a> {x}\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadWriteRead(c.bytes), c.firstRead) << ::testing::PrintToString(c.bytes);
}

TEST(NXMLRoundTrip, RandomlyDamagedDocumentsReadBackAsFirstRead) {
    // Documents of the writer with one to three bytes replaced: each one the
    // reader accepts is written and read again to the same tree.
    NXMLTestSupport::RandomTrees trees(0xDA3A6E, false);
    std::mt19937 random(77);
    const uint8_t bytes[] = {0x00, 0x22, 0x2F, 0x3C, 0x3D, 0x3E, 0x3F, 0x80, 0xA0, 0xBF, 0xC0,
                             0xC3, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x20, 0x78};
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        NXMLItem top;
        trees.Make(top, 3);
        std::string text = RoundTripSaveText(top, round % 2 == 0);
        for (uint32_t k = 0, n = 1 + random() % 3; k < n; ++k)
            text[random() % text.size()] = static_cast<char>(bytes[random() % std::size(bytes)]);
        std::string result = ReadWriteRead(text);
        ASSERT_TRUE(result.rfind("(failure", 0) == 0 || result.find(" reads back as\n") == std::string::npos)
            << ::testing::PrintToString(text) << "\n"
            << result;
        if (result.front() != '(') ++accepted;
    }
    EXPECT_GT(accepted, 100);  // the damage leaves most documents readable
}

}  // namespace

// ---- A standard parser reads what the writer writes -------------------------

namespace {

// The standard parser's view of a tree, one line per element, attribute and
// text, each field as the hexadecimal digits of its UTF-8 bytes: a parser
// normalises tabs and carriage returns in attribute values to spaces, and
// text is compared with whitespace runs collapsed.
const char* const CheckScript = R"PY(
import re, sys
import xml.etree.ElementTree as ET

ws = re.compile(r'[ \t\r\n]+')

def h(s):
    return s.encode('utf-8').hex()

def norm(t):
    return ws.sub(' ', t).strip(' ')

def view(path):
    out = []
    def walk(el, depth):
        out.append('E %d %s' % (depth, h(el.tag)))
        for k, v in el.attrib.items():
            out.append('A %s %s' % (h(k), h(v)))
        text = (el.text or '') + ''.join((c.tail or '') for c in el)
        out.append('T ' + h(norm(text)))
        for c in el:
            walk(c, depth + 1)
    walk(ET.parse(path).getroot(), 0)
    return out

failures = 0
for line in open(sys.argv[1], encoding='utf-8'):
    xml_path, expected_path = line.rstrip('\n').split('\t')
    expected = open(expected_path, encoding='utf-8').read().split('\n')[:-1]
    try:
        got = view(xml_path)
    except Exception as e:
        print('%s: %s' % (xml_path, e))
        failures += 1
        continue
    if got != expected:
        for i, (g, x) in enumerate(zip(got + ['(end)'] * len(expected), expected + ['(end)'] * len(got))):
            if g != x:
                print('%s line %d: got %s expected %s' % (xml_path, i, g, x))
                break
        failures += 1
sys.exit(1 if failures else 0)
)PY";

std::string Hex(const NString& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : Utf8(s)) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string StandardView(const NXMLItem& top) {
    std::string out;
    NXMLTestSupport::ForEachItem(top, [&](const NXMLItem& item, int32_t depth) {
        out += "E " + std::to_string(depth) + " " + Hex(item.name) + "\n";
        for (const auto& a : item.Attributes()) {
            std::u16string v = NXMLTestSupport::U16(a.value);
            // A tab in a value is read as a space; a carriage return is
            // written as its reference, which a standard parser keeps.
            for (char16_t& c : v)
                if (c == u'\t') c = u' ';
            out += "A " + Hex(a.name) + " " + Hex(NXMLTestSupport::N(v)) + "\n";
        }
        std::u16string t;
        bool pending = false;
        for (char16_t c : NXMLTestSupport::U16(item.text)) {
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
                pending = true;
                continue;
            }
            if (pending && !t.empty()) t += u' ';
            pending = false;
            t += c;
        }
        out += "T " + Hex(NXMLTestSupport::N(t)) + "\n";
    });
    return out;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class StandardParser : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("quindrel-xml-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Writes a set of random trees in both layouts into the folder, with the
    // standard view each should give.
    std::vector<std::filesystem::path> WriteDocuments(std::string& pairs) {
        std::vector<std::filesystem::path> files;
        NXMLTestSupport::RandomTrees trees(20261213, true);
        for (int round = 0; round < 120; ++round) {
            NXMLItem top;
            trees.Make(top);
            std::string view = StandardView(top);
            for (bool compact : {false, true}) {
                std::string base = "doc" + std::to_string(round) + (compact ? "c" : "i");
                std::filesystem::path xml = dir_ / (base + ".xml");
                std::filesystem::path expected = dir_ / (base + ".txt");
                WriteFile(xml, RoundTripSaveText(top, compact));
                WriteFile(expected, view);
                files.push_back(xml);
                pairs += xml.string() + "\t" + expected.string() + "\n";
            }
        }
        return files;
    }

    std::filesystem::path dir_;
};

}  // namespace

TEST_F(StandardParser, PythonReadsTheSameTree) {
    if (!NXMLTestSupport::CanRun("python3 -c \"import xml.etree.ElementTree\""))
        GTEST_SKIP() << NXMLTestSupport::ToolOutOfReach("python3");
    std::string pairs;
    WriteDocuments(pairs);
    WriteFile(dir_ / "pairs.txt", pairs);
    WriteFile(dir_ / "check.py", CheckScript);
    std::string command = "python3 \"" + (dir_ / "check.py").string() + "\" \"" + (dir_ / "pairs.txt").string() +
                          "\" > \"" + (dir_ / "report.txt").string() + "\" 2>&1";
    int rc = std::system(command.c_str());
    std::ifstream report(dir_ / "report.txt");
    std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << text;
}

TEST_F(StandardParser, XmllintAcceptsEveryDocument) {
    if (!NXMLTestSupport::CanRun("xmllint --version")) GTEST_SKIP() << NXMLTestSupport::ToolOutOfReach("xmllint");
    std::string pairs;
    std::vector<std::filesystem::path> files = WriteDocuments(pairs);
    std::string command = "xmllint --noout";
    for (const auto& f : files) command += " \"" + f.string() + "\"";
    command += " > \"" + (dir_ / "report.txt").string() + "\" 2>&1";
    int rc = std::system(command.c_str());
    std::ifstream report(dir_ / "report.txt");
    std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << text.substr(0, 4000);
}
