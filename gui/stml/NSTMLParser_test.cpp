#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NException.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLTestSupport.h"

using NSTMLTestSupport::Dump;
using NSTMLTestSupport::DumpItems;
using NSTMLTestSupport::DumpState;

namespace {

struct ParserCase {
    const char* markup;
    const char* tree;
};

std::string Parsed(const char* markup, bool withState = false) {
    NSTML document;
    document.Parse(NString(markup));
    return DumpItems(document.items) + (withState ? DumpState(document) : std::string());
}

}  // namespace

// Markup to tree: runs and the style stacks, alignment, tag sets, rows and
// cells, list items, objects, attributes.
TEST(NSTMLParser, Trees) {
    const ParserCase cases[] = {
        // One justified paragraph; the bold word is a run of its own.
        {"Plain <b>bold</b> text", "P3(\"Plain \"|\"bold\"/f1|\" text\")"},
        // Blanks after an opening paragraph fall into its empty first run.
        {"<p>  ab", "P3(\"ab\")"},
        // A closing tag pops whatever is on top: here italic.
        {"<b><i>x</b>y", "P3(\"x\"/f2|\"y\"/f1)"},
        // Closing an alignment ends the paragraph, not the alignment.
        {"<center>a</center>b", "P1(\"a\") P1(\"b\")"},
        {"<right>a<left>b<justify>c", "P2(\"a\") P0(\"b\") P3(\"c\")"},
        // Each closing pops its own stack only.
        {"<alpha value=128><cred>a</alpha>b", "P3(\"a\"/c5/a128|\"b\"/c5)"},
        {"<cd>a<clight>b<cdark>c<cgreen>d<cblue>e", "P3(\"a\"/c0|\"b\"/c3|\"c\"/c4|\"d\"/c6|\"e\"/c7)"},
        {"<normal>a<s>b<l1>c<l2>d<l3>e<l4>f", "P3(\"a\"/f0|\"b\"/f3|\"c\"/f4|\"d\"/f5|\"e\"/f6|\"f\"/f7)"},
        {"<alpha>a<alpha value=7 value=9>b", "P3(\"a\"|\"b\"/a9)"},
        {"a<ci>b</ci>c", "P3(\"a\"|\"b\"/inv|\"c\")"},
        // A tag set replays its openings, and its closings in reverse.
        {"<tagset name=warn><b><cred></tagset><WARN>Attention</warn> rest", "P3(\"Attention\"/f1/c5|\" rest\")"},
        // Text inside a tag set definition is added like any other.
        {"<tagset name=t>x<b></tagset><t>y", "P3(\"x\"|\"y\"/f1)"},
        // Text between cells is dropped.
        {"<tr><td>a</td>lost<td>b</td></tr>", "TR[TD{P3(\"a\")} TD{P3(\"b\")}]"},
        {"<tr>lost<td>a</td></tr>after", "TR[TD{P3(\"a\")}] P3(\"after\")"},
        // List items: a bullet cell and a content cell.
        {"<li>word</li>", "TR[TD valign1 auto{IMG1:45} TD{P3(\"word\")}]"},
        {"<li size=1>a</li><li size=3>b</li>",
         "TR[TD valign1 auto{IMG1:44} TD{P3(\"a\")}] TR[TD valign1 auto{IMG1:46} TD{P3(\"b\")}]"},
        {"<tr><td><li>x</li>y</td></tr>", "TR[TD{TR[TD valign1 auto{IMG1:45} TD{P3(\"x\")}] P3(\"y\")}]"},
        // A line ends the paragraph; a rectangle and an indicator do not.
        {"a<hline>b<rectangle>c<indicator>d", "P3(\"a\") HLINE P3(\"bcd\") RECT IND"},
        // Inline images get runs of their own.
        {"x<img icon=bullet1>y", "P3(\"x\"|IMG1:44|\"y\")"},
        // Icon and bitmap names are the style's own, the icons past the 53 of a style's table included.
        {"<img icon=Shortcut><img bitmap=question><img icon=nosuch>", "P3(IMG1:64|IMG2:3|IMG1:0|\"\")"},
        {"<img id=ab><img number=12><img bitmap=question><img>", "P3(IMG0:25185|IMG0:12|IMG2:3|IMG-1:0|\"\")"},
        // Attributes come sorted by name: of "icon" and "number", "number" wins.
        {"<img number=5 icon=up>", "P3(IMG0:5|\"\")"},
        // Attributes of paragraphs, rows and cells.
        {"<p singleline=1 invert=1 fillalpha=80 fill=112233>x", "P3s invert fillalpha128 fillFF112233(\"x\")"},
        {"<p fill=11223344>x", "P3 fill44112233(\"x\")"},
        {"<tr height=50% padding=3 cellspaces=4 border=1><td width=30% valign=bottom padding=5 border=2 autosize=1>",
         "TR h1:50 pad3 border1 spaces4[TD w1:30 pad5 border2 valign2 auto{}]"},
        {"<tr height=20><td width=MaxStdIconSizeX><td width=40><td width=nonsense>",
         "TR h0:20[TD w2:19{} TD w0:40{} TD w2:0{}]"},
        // Negative spaces read as 0; a negative size is no number (a metric).
        {"<tr padding=-5 cellspaces=-2><td padding=-3 border=-1 width=-5>", "TR[TD w2:0 pad0{}]"},
    };
    for (const ParserCase& c : cases) EXPECT_EQ(Parsed(c.markup), c.tree) << c.markup;
}

// The parse state after the markup: the stacks never lose their bottom
// entry, the current container follows rows and cells.
TEST(NSTMLParser, State) {
    const ParserCase cases[] = {
        {"", " font[-1] color[-1] alpha[255] inv0 in:doc rows0 sets0"},
        {"<b><cred><alpha value=7><ci>x",
         "P3(\"x\"/f1/c5/a7/inv) font[-1,1] color[-1,5] alpha[255,7] inv1 in:doc rows0 sets0"},
        {"</b></cred></alpha></ci></ci>x", "P3(\"x\") font[-1] color[-1] alpha[255] inv-2 in:doc rows0 sets0"},
        {"<tr><td>x", "TR[TD{P3(\"x\")}] font[-1] color[-1] alpha[255] inv0 in:cell rows1 sets0"},
        {"<tr><td>x</td>", "TR[TD{P3(\"x\")}] font[-1] color[-1] alpha[255] inv0 in:none rows1 sets0"},
        {"<tagset name=a></tagset><tagset name=b>", " font[-1] color[-1] alpha[255] inv0 in:doc rows0 sets2"},
    };
    for (const ParserCase& c : cases) EXPECT_EQ(Parsed(c.markup, true), c.tree) << c.markup;
}

// Input the tree has no place for, or that would never end: handled, and
// nothing crashes.
TEST(NSTMLParser, MalformedMarkup) {
    std::string images;
    for (int i = 0; i < 70; ++i) images += "<img number=" + std::to_string(i) + ">";
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<tr><td>";
    const ParserCase cases[] = {
        // Rows and list items without a current container are dropped with
        // their content; their closing tags stay balanced.
        {"<tr><tr><td>a</td></tr></tr>b", "TR[] P3(\"b\")"},
        {"<tr><li>a</li>b<td>c</td></tr>", "TR[TD{P3(\"c\")}]"},
        {"<tr></li>x", "TR[] P3(\"x\")"},
        {"</tr></td><td>x</p></center>", "P3(\"x\")"},
        // Tag sets that replay themselves, directly or in turn, end.
        {"<tagset name=x><x><b></tagset><x>a", "P3(\"a\"/f1)"},
        {"<tagset name=x><y></tagset><tagset name=y><x><x><x></tagset><x>a", "P3(\"a\")"},
        // Huge numbers saturate or keep their low bits.
        {"<tr padding=99999999999999999999999><td width=99999999999999999999 border=70000>",
         "TR pad32767[TD w0:2147483647 border32767{}]"},
        {"<alpha value=99999999999999999999999>a<indicator value=1e999 min=-1e999>", "P3(\"a\") IND"},
        {"<p fill=zz fillalpha=-1>x", "P3 fillalpha255 fillFF000000(\"x\")"},
    };
    for (const ParserCase& c : cases) EXPECT_EQ(Parsed(c.markup), c.tree) << c.markup;

    // Seventy inline images are seventy runs of their own.
    NSTML many;
    many.Parse(NString(images.c_str()));
    ASSERT_EQ(many.items.Count(), 1);
    EXPECT_EQ(static_cast<NSTMLParagraph&>(*many.items[0]).runs.Count(), 71);

    // Rows nest only so deep; the deeper ones are dropped.
    NSTML nested;
    nested.Parse(NString(deep.c_str()));
    int32_t depth = 0;
    for (NSTMLContainer* at = &nested; !at->items.IsEmpty(); ++depth) {
        auto* row = dynamic_cast<NSTMLTableRow*>(at->items[0].get());
        ASSERT_NE(row, nullptr);
        at = row->cells[0].get();
    }
    EXPECT_EQ(depth, NSTML::MaxRowNesting);
}

// Failures of the markup itself are exceptions, with what was read kept; a
// closing list item with no open row fails as a list removal does.
TEST(NSTMLParser, Failures) {
    const ParserCase cases[] = {
        {"a<b c>d", "Invalid file contents. Invalid character found where attribute expected."},
        {"a<p x=\"unterminated", "Invalid file contents. No ending delimiter found."},
        {"a</li>", "Index out of range."},
    };
    for (const ParserCase& c : cases) {
        NSTML document;
        try {
            document.Parse(NString(c.markup));
            ADD_FAILURE() << c.markup << " parsed";
        } catch (const NException& e) {
            EXPECT_EQ(NSTMLTestSupport::Utf8(e.Message()), c.tree) << c.markup;
        }
        EXPECT_EQ(DumpItems(document.items), "P3(\"a\")") << c.markup;
    }
}

// A second parse appends to the first; the parse state starts over except
// for rows still open.
TEST(NSTMLParser, SecondParseAppends) {
    NSTML document;
    document.Parse(NString("<b>a"));
    document.Parse(NString("b<tr><td>c"));
    document.Parse(NString("d</tr>e"));
    EXPECT_EQ(DumpItems(document.items), "P3(\"a\"/f1) P3(\"b\") TR[TD{P3(\"c\")}] P3(\"d\") P3(\"e\")");
}

// Copies: a copied document has the items and the image table but no parse
// state; a document's Clone is a plain container.
TEST(NSTMLModel, CopyAndClone) {
    NBitmap picture;
    NSTML document;
    document.singleLine = true;
    ASSERT_TRUE(document.AddImage(7, NSTML::ImageBitmap, &picture));
    document.Parse(NString("<tagset name=t><b></tagset><p fill=102030>x<img icon=up><li>y</li><hline><tr><td>z"));
    const std::string tree = DumpItems(document.items);

    NSTML copy(document);
    EXPECT_EQ(DumpItems(copy.items), tree);
    EXPECT_TRUE(copy.singleLine);
    EXPECT_EQ(copy.images[copy.FindImageSlot(7)].bitmap, &picture);
    EXPECT_TRUE(copy.tagSets.IsEmpty());
    EXPECT_TRUE(copy.rowStack.IsEmpty());
    EXPECT_EQ(copy.currentContainer, nullptr);
    EXPECT_TRUE(copy.fontStack.IsEmpty());
    // Nothing is shared: the copy's items are new objects.
    EXPECT_NE(copy.items[0].get(), document.items[0].get());

    std::unique_ptr<NSTMLItem> clone = document.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(dynamic_cast<NSTML*>(clone.get()), nullptr);
    EXPECT_EQ(Dump(*clone), "C{" + tree + "}");

    // A cloned cell has new children; deleting it leaves the source intact.
    auto& row = static_cast<NSTMLTableRow&>(*document.items[document.items.Count() - 1]);
    NSTMLTableCell& cell = *row.cells[0];
    cell.width = 17;
    cell.widthKind = 2;
    cell.widthValue = 3;
    cell.widthMetric = 19;
    cell.padding = 4;
    cell.borderAlpha = 9;
    cell.border = 2;
    cell.valign = 1;
    cell.autosize = true;
    const std::string before = DumpItems(document.items);
    std::unique_ptr<NSTMLItem> cellClone = cell.Clone();
    auto* copied = dynamic_cast<NSTMLTableCell*>(cellClone.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(Dump(*copied), Dump(cell));
    EXPECT_EQ(copied->width, 17);
    EXPECT_EQ(copied->widthValue, 3);
    EXPECT_EQ(copied->borderAlpha, 9);
    EXPECT_NE(copied->items[0].get(), cell.items[0].get());
    cellClone.reset();
    EXPECT_EQ(DumpItems(document.items), before);
}

// Has content: a paragraph unless marked as having none; a container, a row and a cell when any of their items
// has.
TEST(NSTMLModel, HasContent) {
    struct Case {
        const char* markup;
        bool content;
    } cases[] = {{"", false}, {"x", true}, {"<tr><td>z", true}, {"<tr>", false}};
    for (const Case& c : cases) {
        NSTML document;
        document.Parse(NString(c.markup));
        EXPECT_EQ(document.HasContent(), c.content) << c.markup;
    }
    NSTML marked;
    marked.Parse(NString("x<tr><td>z"));
    ASSERT_TRUE(marked.HasContent());
    std::vector<NSTMLParagraph*> paragraphs;
    for (auto& item : marked.items)
        if (auto* paragraph = dynamic_cast<NSTMLParagraph*>(item.get())) paragraphs.push_back(paragraph);
    auto& row = static_cast<NSTMLTableRow&>(*marked.items[marked.items.Count() - 1]);
    for (auto& item : row.cells[0]->items)
        if (auto* paragraph = dynamic_cast<NSTMLParagraph*>(item.get())) paragraphs.push_back(paragraph);
    ASSERT_GE(paragraphs.size(), 2u);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        EXPECT_TRUE(marked.HasContent()) << i;
        paragraphs[i]->flags |= NSTMLParagraph::NoContentFlag;
    }
    EXPECT_FALSE(row.HasContent());
    EXPECT_FALSE(marked.HasContent());
}

// The image table: 64 keys by their home slots, probing upward; a 65th is
// refused, and keys that were never entered are not found.
TEST(NSTMLModel, ImageTable) {
    NSTML document;
    EXPECT_EQ(NSTML::HomeSlot(0x01020304), (1 ^ 2 ^ 3 ^ 4) & 63);
    EXPECT_EQ(NSTML::HomeSlot(-2), (0xFE ^ 0xFF ^ 0xFF ^ 0xFF) & 63);
    // Keys 0, 64, 128 share home slot 0.
    ASSERT_TRUE(document.AddImage(0, NSTML::ImageStdIcon, nullptr, 44));
    ASSERT_TRUE(document.AddImage(64, NSTML::ImageStdIcon, nullptr, 45));
    EXPECT_EQ(document.FindImageSlot(0), 0);
    EXPECT_EQ(document.FindImageSlot(64), 1);
    for (int32_t key = 1000; key < 1062; ++key) ASSERT_TRUE(document.AddImage(key, NSTML::ImageBitmap, nullptr));
    EXPECT_FALSE(document.AddImage(128, NSTML::ImageBitmap, nullptr));
    EXPECT_EQ(document.FindImageSlot(128), -1);
    EXPECT_EQ(document.FindImageSlot(-1), -1);
}
