#include "gui/content/NContentData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/text/NStringTestSupport.h"
#include "core/text/format/NFormatter.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLTestSupport.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"
#include "values/NValueNumber.h"

namespace {

using NStringTestSupport::Utf8;

// The fields the XML reader sets, those that differ from a new content only.
std::string Describe(const NContentData& c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "flags%02X", c.flags);
    std::string out = buffer;
    if (!c.text.IsEmpty()) out += " text=" + Utf8(c.text);
    if ((c.flags & NContentData::HasPicture) != 0)
        out += " kind" + std::to_string(c.pictureKind) + ":" + std::to_string(c.pictureNumber);
    if (c.font != -1) out += " font" + std::to_string(c.font);
    if (c.alignment != 5) out += " align" + std::to_string(c.alignment);
    if (c.borderX != 0 || c.borderY != 0)
        out += " borders" + std::to_string(c.borderX) + "," + std::to_string(c.borderY);
    if (c.spaceBetweenTextAndPicture != 0) out += " space" + std::to_string(c.spaceBetweenTextAndPicture);
    if (c.GetSTML() != nullptr) out += " stml[" + NSTMLTestSupport::DumpItems(c.GetSTML()->items) + "]";
    return out;
}

void LoadElement(NContentData& content, const std::string& attributes) {
    NXMLItem element;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(element, "<content " + attributes + "/>"));
    content.LoadFromXML(element);
}

TEST(NContentData, ReadsContentElements) {
    struct Case {
        const char* attributes;
        const char* expected;
    };
    const Case cases[] = {
        {"", "flags00"},
        {"text=\"Hello\"", "flags01 text=Hello"},
        // Rich text wins over everything that would make a plain content.
        {"stml=\"&lt;b&gt;Bold&lt;/b&gt;\" text=\"plain\" icon=\"ok\"", "flags08 stml[P3(\"Bold\"/f1|\"\")]"},
        // An icon wins over a bitmap.
        {"text=\"Hi\" icon=\"ok\" bitmap=\"question\"", "flags03 text=Hi kind2:29"},
        {"bitmap=\"question\"", "flags02 kind3:3"},
        {"icon=\"nosuch\"", "flags02 kind2:0"},
        {"icon=\"shortcut\"", "flags02 kind2:64"},
        {"TEXT=\"case\" Font=\"italic\" ALIGNMENT=\"Right, Bottom\"", "flags01 text=case font2 align10"},
        {"font=\"nosuch\" alignment=\"center,center\"", "flags00 font0 align0"},
        {"alignment=\"left,center\"", "flags00 align1"},
        // Borders are stored without the explicit-borders flag: the style's borders stay in use.
        {"borderx=\"7\"", "flags00 borders7,0"},
        {"borderx=\"-3px\" bordery=\"99999999999999999999\"", "flags00 borders-3,32767"},
        {"spacebetweentextandbitmap=\"12px\"", "flags00 space12"},
        {"spacebetweentextandbitmap=\"none\"", "flags00"},
    };
    for (const Case& c : cases) {
        NContentData content;
        LoadElement(content, c.attributes);
        EXPECT_EQ(Describe(content), c.expected) << c.attributes;
    }
}

TEST(NContentData, ReadBordersCountOnlyOnceTheFlagIsSet) {
    NContentData content;
    LoadElement(content, "borderx=\"4\" bordery=\"6\"");
    EXPECT_EQ(content.flags & NContentData::ExplicitBorders, 0);

    content.SetBorders(1, 2);
    EXPECT_NE(content.flags & NContentData::ExplicitBorders, 0);
    // A later element changes the values of borders already made explicit.
    LoadElement(content, "borderx=\"9\"");
    EXPECT_EQ(Describe(content), "flags20 borders9,2");
}

TEST(NContentData, AFixedSizeKeepsTheLowSixteenBitsAndCopiesAlong) {
    NContentData content;
    EXPECT_EQ(content.flags & NContentData::FixedSize, 0);
    content.SetFixedSize({70000, 25});
    EXPECT_NE(content.flags & NContentData::FixedSize, 0);
    EXPECT_EQ(content.fixedWidth, 4464);
    EXPECT_EQ(content.fixedHeight, 25);
    const NContentData copy(content);
    EXPECT_EQ(copy.fixedWidth, 4464);
    EXPECT_EQ(copy.fixedHeight, 25);
}

TEST(NContentData, RichTextFromTextTakesTheSingleLineBitAndClearsTheRest) {
    NContentData content;
    content.SetText("old");
    content.SetStdIcon(3);
    content.colorIndex = -1;
    content.explicitColor = NColor::FromRGBA(10, 20, 30, 255);
    content.textFlags = NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag;
    content.SetSTMLFromText("one two");
    // The reset takes the colour index back to 0 and leaves the explicit colour as it was.
    EXPECT_EQ(content.colorIndex, 0);
    EXPECT_EQ(content.explicitColor, NColor::FromRGBA(10, 20, 30, 255));
    ASSERT_NE(content.GetSTML(), nullptr);
    EXPECT_TRUE(content.GetSTML()->singleLine);
    EXPECT_EQ(Describe(content), "flags08 stml[P3s(\"one two\")]");
    EXPECT_EQ(content.textFlags, NContentData::DefaultTextFlags);

    content.SetSTMLFromText("wraps");
    EXPECT_FALSE(content.GetSTML()->singleLine);

    // Markup the tokenizer refuses reaches the caller; the content stays rich text.
    EXPECT_ANY_THROW(content.SetSTMLFromText("<b"));
    EXPECT_NE(content.flags & NContentData::IsSTML, 0);
}

// Counts destructions of the objects a content may own.
int destroyed = 0;
struct CountedBitmap : NBitmap {
    ~CountedBitmap() override { ++destroyed; }
};
struct CountedDocument : NSTML {
    ~CountedDocument() override { ++destroyed; }
};
struct CountedObject : NObject {
    ~CountedObject() override { ++destroyed; }
};
// A custom object as wide as it was told; its clones are counted apart.
struct CountedContentObject : NContentObject {
    explicit CountedContentObject(int32_t w) : width(w) {}
    ~CountedContentObject() override { ++destroyed; }
    void Draw(const NContentData&, NDrawer&, const NRect&) override {}
    int32_t ComputeWidth(const NContentData&, NDrawer&, int32_t) override { return width; }
    int32_t ComputeHeight(const NContentData&, NDrawer&, int32_t, int32_t*) override { return 1; }
    int32_t ComputeMinimalWidth(const NContentData&, NDrawer&) override { return width; }
    void ComputeSize(const NContentData&, NDrawer&, int32_t& w, int32_t& h) override {
        w = width;
        h = 1;
    }
    std::unique_ptr<NContentObject> Clone() const override {
        ++clones;
        return std::make_unique<CountedContentObject>(width);
    }
    int32_t width;
    static inline int clones = 0;
};

TEST(NSharedContent, CopiesBeforeWritingWhatOthersHold) {
    NBitmap shared({2, 2}, false);
    CountedContentObject sharedObject(3);
    NSharedContent a = NContentData::CreateSharedFromString("first", 24);
    a.Edit().SetBitmap(&shared);
    a.Edit().SetCustomObject(&sharedObject);
    EXPECT_EQ(a->SharedCount(), 1);
    NContentData* original = const_cast<NContentData*>(a.Get());
    EXPECT_EQ(&a.Edit(), original) << "a content held once is changed in place";

    NSharedContent b = a;
    EXPECT_EQ(a->SharedCount(), 2);
    b.Edit().SetText("second");
    EXPECT_EQ(a.Get(), original);
    EXPECT_NE(b.Get(), original);
    EXPECT_EQ(Utf8(a->GetText()), "first") << "the other holder is unchanged";
    EXPECT_EQ(Utf8(b->GetText()), "second");
    EXPECT_EQ(a->SharedCount(), 1);
    EXPECT_EQ(b->SharedCount(), 1);
    EXPECT_EQ(b->textFlags, 24);
    EXPECT_EQ(b->picture, &shared) << "a bitmap the content does not own is shared";
    EXPECT_EQ(b->customObject, &sharedObject) << "so is a custom object";
    EXPECT_EQ(b->GetOwnedCustomObject(), nullptr);
}

TEST(NSharedContent, ACopyClonesOwnedBitmapCustomObjectAndRichText) {
    NSharedContent a = NSharedContent::Create();
    auto bitmap = std::make_unique<NBitmap>(NVector2DT<int>{3, 1}, false);
    bitmap->PixelAt(2, 0) = NColor{1, 2, 3, 4};
    a.Edit().SetSTMLFromText("<b>x</b>");
    a.Edit().SetOwnedBitmap(std::move(bitmap));
    a.Edit().SetOwnedCustomObject(std::make_unique<CountedContentObject>(7));
    CountedContentObject::clones = 0;
    NSharedContent b = a;
    const NContentData& copy = b.Edit();

    // The copy's object is its own: changing it leaves the other holder's as it was.
    ASSERT_NE(copy.customObject, nullptr);
    EXPECT_NE(copy.customObject, a->customObject);
    EXPECT_EQ(copy.customObject, copy.GetOwnedCustomObject());
    EXPECT_EQ(CountedContentObject::clones, 1);
    static_cast<CountedContentObject*>(copy.customObject)->width = 9;
    EXPECT_EQ(static_cast<CountedContentObject*>(a->customObject)->width, 7);
    NSharedContent c = b;
    EXPECT_EQ(static_cast<const CountedContentObject*>(c.Edit().customObject)->width, 9);

    ASSERT_NE(copy.GetOwnedBitmap(), nullptr);
    EXPECT_NE(copy.GetOwnedBitmap(), a->GetOwnedBitmap());
    EXPECT_EQ(copy.picture, copy.GetOwnedBitmap()) << "the picture follows the clone";
    EXPECT_EQ(copy.GetOwnedBitmap()->PixelAt(2, 0).alpha, 4);
    EXPECT_NE(copy.flags & NContentData::OwnsBitmap, 0);
    ASSERT_NE(copy.GetSTML(), nullptr);
    EXPECT_NE(copy.GetSTML(), a->GetSTML());
    EXPECT_EQ(NSTMLTestSupport::DumpItems(copy.GetSTML()->items), NSTMLTestSupport::DumpItems(a->GetSTML()->items));
}

TEST(NSharedContent, ACopySharesAnAttachedObjectOnlyWhenNotOwned) {
    struct Counted : NObject {
        int32_t* count;
        explicit Counted(int32_t* c) : count(c) {}
        ~Counted() override { ++*count; }
    };
    int32_t deletions = 0;
    Counted outside(&deletions);
    NSharedContent shared = NSharedContent::Create();
    shared.Edit().attached.SetNotOwned(&outside);
    NSharedContent other = shared;
    EXPECT_EQ(other.Edit().attached.Payload(), &outside);
    EXPECT_EQ(other->attached.Kind(), NTag::NotOwned);

    NSharedContent owner = NSharedContent::Create();
    owner.Edit().attached.SetOwned(new Counted(&deletions));
    NSharedContent copy = owner;
    EXPECT_EQ(copy.Edit().attached.Kind(), NTag::NotOwned) << "one content deletes an owned object";
    EXPECT_EQ(copy->attached.Payload(), nullptr);
    copy.Reset();
    owner.Reset();
    EXPECT_EQ(deletions, 1);

    // No attached object is a null pointer that is not owned, for a new content and a cleared one.
    NContentData content;
    EXPECT_EQ(content.attached.Kind(), NTag::NotOwned);
    content.attached.SetOwned(new Counted(&deletions));
    content.Clear();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(content.attached.Kind(), NTag::NotOwned);
    EXPECT_EQ(content.attached.Payload(), nullptr);
}

TEST(NSharedContent, TheLastReleaseDestroysWhatTheContentOwns) {
    destroyed = 0;
    NBitmap notOwned({1, 1}, false);
    {
        NSharedContent a = NSharedContent::Create();
        a.Edit().SetSTMLObject(std::make_unique<CountedDocument>());
        a.Edit().SetOwnedBitmap(std::make_unique<CountedBitmap>());
        a.Edit().attached.SetOwned(new CountedObject());
        a.Edit().SetOwnedCustomObject(std::make_unique<CountedContentObject>(1));
        NSharedContent b = a;
        NContentData* raw = b.Detach();
        // A reference assigned to itself keeps the content alive; the answer is the reference.
        EXPECT_EQ(&NContentData::AssignShared(raw, raw), &raw);
        a.Reset();
        EXPECT_EQ(destroyed, 0);
        NContentData::ReleaseShared(raw);
        EXPECT_EQ(raw, nullptr);
        EXPECT_EQ(destroyed, 4);
    }
    // Clearing forgets a bitmap the content does not own and deletes one it owns.
    NContentData content;
    content.SetBitmap(&notOwned);
    content.Clear();
    EXPECT_EQ(content.picture, nullptr);
    EXPECT_EQ(notOwned.Width(), 1);
    content.SetOwnedBitmap(std::make_unique<CountedBitmap>());
    content.Clear();
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(content.flags, 0);
    // So does an owned custom object, and one that replaces it.
    content.SetOwnedCustomObject(std::make_unique<CountedContentObject>(1));
    content.SetOwnedCustomObject(std::make_unique<CountedContentObject>(2));
    EXPECT_EQ(destroyed, 6);
    CountedContentObject notOwnedObject(3);
    content.SetCustomObject(&notOwnedObject);
    EXPECT_EQ(destroyed, 7);
    content.Clear();
    EXPECT_EQ(content.customObject, nullptr);
    EXPECT_EQ(destroyed, 7);
}

TEST(NSharedContent, TheCaptionHoldsOneReference) {
    NSharedContent caption = NContentData::CreateSharedFromString("Title", 24);
    {
        NControl window(nullptr, "w");
        window.SetCaptionContent(caption);
        EXPECT_EQ(caption->SharedCount(), 2);
        window.SetCaptionContent(NContentData::CreateSharedFromString("Other", 24));
        EXPECT_EQ(caption->SharedCount(), 1) << "the previous caption content is released";
        window.SetCaptionContent(caption);
    }
    EXPECT_EQ(caption->SharedCount(), 1) << "the destroyed control released its reference";
}

TEST(NSharedContent, CreatorsFillTheContent) {
    NBitmap bitmap({4, 4}, false);
    NAlphaMask mask;
    NFormatter formatter("{0} items");
    formatter.AddText("3");

    NSharedContent fromString = NContentData::CreateSharedFromString("s", 24);
    NSharedContent fromFormatter = NContentData::CreateSharedFromFormatter(formatter, 16);
    NSharedContent fromText = NContentData::CreateSharedFromText("t", 8);
    NSharedContent withBitmap = NContentData::CreateSharedWithBitmap(&bitmap, 5);
    NSharedContent withIcon = NContentData::CreateSharedWithStdIcon(7, 6);
    NSharedContent textAndIcon = NContentData::CreateSharedWithTextAndIcon("ti", 9, 3);
    const NString maskText("masked");
    NSharedContent textAndMask = NContentData::CreateSharedWithTextAndMask(maskText, &mask, 1, 1);
    static const char bitmapText[] = "Copy";
    NSharedContent textAndBitmap = NContentData::CreateSharedWithTextAndBitmap(bitmapText, &bitmap, 2);
    NSharedContent noText = NContentData::CreateSharedWithTextAndBitmap(nullptr, &bitmap, 0);
    NSharedContent textAndStdBitmap = NContentData::CreateSharedWithTextAndStdBitmap("sb", 4, 3);
    auto document = std::make_unique<NSTML>();
    const NSTML* documentAddress = document.get();
    NSharedContent withSTML = NContentData::CreateSharedWithSTML(std::move(document));
    EXPECT_EQ(textAndStdBitmap->SharedCount(), 1);
    EXPECT_EQ(Describe(*textAndStdBitmap) + " at" + std::to_string(textAndStdBitmap->picturePosition),
              "flags03 text=sb kind3:4 at3");
    EXPECT_EQ(withSTML->SharedCount(), 1);
    EXPECT_EQ(withSTML->GetSTML(), documentAddress);
    EXPECT_NE(withSTML->flags & NContentData::IsSTML, 0);

    for (const NSharedContent* c : {&fromString, &fromFormatter, &fromText, &withBitmap, &withIcon, &textAndIcon,
                                    &textAndMask, &textAndBitmap, &noText})
        EXPECT_EQ((*c)->SharedCount(), 1);
    EXPECT_EQ(Describe(*fromString) + " tf" + std::to_string(fromString->textFlags), "flags01 text=s tf24");
    EXPECT_EQ(Describe(*fromFormatter) + " tf" + std::to_string(fromFormatter->textFlags), "flags01 text=3 items tf16");
    EXPECT_EQ(Describe(*fromText), "flags01 text=t");
    EXPECT_EQ(withBitmap->picture, &bitmap);
    EXPECT_EQ(Describe(*withBitmap) + " pf" + std::to_string(withBitmap->pictureFlags), "flags02 kind0:0 pf5");
    EXPECT_EQ(Describe(*withIcon) + " pf" + std::to_string(withIcon->pictureFlags), "flags02 kind2:7 pf6");
    EXPECT_EQ(Describe(*textAndIcon) + " at" + std::to_string(textAndIcon->picturePosition),
              "flags03 text=ti kind2:9 at3");

    EXPECT_EQ(Describe(*textAndMask), "flags03 text=masked kind1:0");
    EXPECT_EQ(textAndMask->picture, &mask);
    EXPECT_EQ(textAndMask->maskColorIndex, 1);
    EXPECT_EQ(textAndMask->picturePosition, 1);
    EXPECT_EQ(textAndMask->text.RawText(), maskText.RawText()) << "the characters are shared";

    EXPECT_EQ(textAndBitmap->text.LiteralText(), bitmapText) << "static text is referred to in place";
    EXPECT_EQ(Describe(*textAndBitmap) + " at" + std::to_string(textAndBitmap->picturePosition),
              "flags03 text=Copy kind0:0 at2");
    EXPECT_EQ(Describe(*noText), "flags03 kind0:0") << "a null text is the empty text, the text flag still set";
}

// Records the fitted drawing it is asked for, with the pixels of the picture as they were then.
class RecordingDrawer : public NDrawer {
public:
    NColor colour{10, 20, 30, 255};
    int32_t colourAsked = -1;
    struct Call {
        const NBitmap* bitmap;
        NRect dest;
        NRect source;
        int32_t fit;
        uint8_t alpha;
        NColorOp op;
        std::vector<NColor> pixels;
    };
    std::vector<Call> calls;

    NColor GetColor(int32_t index) override {
        colourAsked = index;
        return colour;
    }
    void DrawBitmapFitted(NRect dest, const NBitmap& bitmap, NRect source, int32_t fitFlags, uint8_t alpha,
                          NColorOp op) override {
        const NColor* p = bitmap.Pixels();
        calls.push_back(
            {&bitmap, dest, source, fitFlags, alpha, op, std::vector<NColor>(p, p + bitmap.Width() * bitmap.Height())});
    }
};

TEST(NContentData, DrawPictureCarriesTheOpacityInTheMaskColour) {
    NAlphaMask mask;
    mask.SetSize(2, 1);
    mask.Set(0, 0, 255);
    mask.Set(1, 0, 64);
    NSharedContent content = NContentData::CreateSharedWithTextAndMask("k", &mask, 4, 1);
    RecordingDrawer drawer;
    const NRect dest{5, 6, 40, 30};
    NContentData::DrawPicture(*content, drawer, dest, &mask, NDrawer::FitLeft, 128, NColorOp::Alphablend);

    EXPECT_EQ(drawer.colourAsked, 4);
    ASSERT_EQ(drawer.calls.size(), 1u);
    const RecordingDrawer::Call& call = drawer.calls[0];
    EXPECT_EQ(call.alpha, 255) << "the picture is blitted at full alpha";
    EXPECT_EQ(call.source, (NRect{0, 0, 1, 0}));
    EXPECT_EQ(call.dest, dest);
    EXPECT_EQ(call.fit, NDrawer::FitLeft);
    EXPECT_EQ(call.op, NColorOp::Alphablend);
    ASSERT_EQ(call.pixels.size(), 2u);
    // ((255 + 1) * 128) >> 8 = 128 into the colour, then ((128 + 1) * 255) >> 8 = 128 for full coverage.
    EXPECT_EQ(call.pixels[0], (NColor{10, 20, 30, 128}));
    EXPECT_EQ(call.pixels[1].alpha, (129 * 64) >> 8);

    // A bitmap picture takes the opacity as its alpha, and is drawn as it is.
    NBitmap bitmap({3, 2}, false);
    NSharedContent withBitmap = NContentData::CreateSharedWithBitmap(&bitmap, 0);
    NContentData::DrawPicture(*withBitmap, drawer, dest, &bitmap, 0, 0, NColorOp::Copy);
    ASSERT_EQ(drawer.calls.size(), 2u);
    EXPECT_EQ(drawer.calls[1].bitmap, &bitmap);
    EXPECT_EQ(drawer.calls[1].alpha, 0);
    EXPECT_EQ(drawer.calls[1].source, (NRect{0, 0, 2, 1}));

    // No picture, nothing drawn.
    NContentData::DrawPicture(*withBitmap, drawer, dest, nullptr, 0, 255, NColorOp::Copy);
    NBitmap empty;
    NContentData::DrawPicture(*withBitmap, drawer, dest, &empty, 0, 255, NColorOp::Copy);
    EXPECT_EQ(drawer.calls.size(), 2u);
}

// Values show their display texts through contents once a GUI root exists.
TEST(NContentData, TheGuiRootInstallsTheValuesContentFactory) {
    SetValueContentFactory(nullptr);
    NValueNumber<int, int, 1, 0> value(NValueLink<int>(42), 0, 100);
    EXPECT_EQ(value.GetDisplayContent(), nullptr);
    NGuiTestSupport::Session session(nullptr);
    NSharedContent shown = NSharedContent::Adopt(value.GetDisplayContent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(Utf8(shown->GetText()), "42");
    EXPECT_EQ(shown->textFlags, 24);
    EXPECT_NE(shown->flags & NContentData::HasText, 0);
    EXPECT_EQ(shown->SharedCount(), 1);
}

}  // namespace
