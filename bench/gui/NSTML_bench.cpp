// Rich text (STML).
//
// Parsing, in MB/s of markup: BM_StmlParse_Ours tokenizes a help-like text of
// about 110 KB and builds the document tree (paragraphs, runs with their
// style stacks, rows, cells, tag sets); BM_StmlParse_Tokenizer runs the same
// tokenizer over the same text with handlers that do nothing. The peer does
// less work (no tree): the ratio is the cost of the tree builder on top of
// tokenizing.
//
// Layout and painting, in pages per second: BM_HelpPage_Ours lays out and
// paints a two-page help text with headings, paragraphs, list items and a
// table into a 560 x 1600 bitmap with DejaVu Sans; BM_HelpPage_PlainText
// draws the same words, without markup, as plain text through the drawer's
// aligned text output into the same bitmap (one font, no tables, no
// objects): a peer doing less work, labelled so.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/text/NFont.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLDrawerSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/codecs/NEncoding.h"
#include "streams/codecs/NTextStream.h"
#include "streams/xml/NMLParser.h"

namespace {

const char* const Words[] = {"the",    "ring",      "modulator", "band",   "carrier", "frequency", "mix",
                             "output", "crossover", "signal",    "shapes", "gain",    "of",        "and"};

// One page of help: a heading, paragraphs with styled words, a list and a table.
std::string HelpPage(int page) {
    std::string s = "<l2>Page " + std::to_string(page) + "</l2><p>";
    uint32_t x = 17u + static_cast<uint32_t>(page);
    auto word = [&] {
        x = x * 1103515245u + 12345u;
        return std::string(Words[(x >> 16) % (sizeof Words / sizeof Words[0])]);
    };
    for (int p = 0; p < 6; ++p) {
        s += "<p>";
        for (int w = 0; w < 60; ++w) {
            if (w % 17 == 5)
                s += "<b>" + word() + "</b> ";
            else if (w % 23 == 7)
                s += "<cred>" + word() + "</cred> ";
            else
                s += word() + " ";
        }
    }
    for (int i = 0; i < 4; ++i) s += "<li>" + word() + " " + word() + " " + word() + "</li>";
    s += "<hline>";
    for (int r = 0; r < 8; ++r) {
        s += "<tr cellspaces=4 border=1><td width=30% fill=E0E0E0>" + word() + "</td><td>";
        for (int w = 0; w < 12; ++w) s += word() + " ";
        s += "</td><td autosize=1>" + std::to_string(r * 10) + " %</td></tr>";
    }
    return s;
}

std::string ParseText() {
    std::string s = "<tagset name=warn><b><cred></tagset>";
    for (int page = 0; s.size() < 110000; ++page) s += HelpPage(page) + "<warn>note</warn>";
    return s;
}

NString Text16(const std::string& s) {
    std::u16string units(s.begin(), s.end());
    return NString(units.data(), static_cast<int32_t>(units.size()));
}

// Handlers that do nothing: the tokenizer alone.
class Tokenizer : public NMLParser {
protected:
    bool OnElement(const NString&, NAttributeList&, bool) override { return false; }
    bool OnText(const NString&) override { return false; }
};

void BM_StmlParse_Ours(benchmark::State& state) {
    const NString text = Text16(ParseText());
    for (auto _ : state) {
        NSTML document;
        document.Parse(text);
        benchmark::DoNotOptimize(document.items.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
    state.SetLabel("tokenizing and building the tree");
}
BENCHMARK(BM_StmlParse_Ours)->Unit(benchmark::kMillisecond);

void BM_StmlParse_Tokenizer(benchmark::State& state) {
    const NString text = Text16(ParseText());
    for (auto _ : state) {
        // The same set-up as the document's parse: the text as UTF-8 in a memory stream.
        NDataBlockHolder bytes = text.ToUTF8(false);
        NMemoryStream stream;
        stream.AttachData(bytes.Get()->data, bytes.Get()->size);
        NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
        NTextStreamReadScope discard(textStream);
        NMLReader reader(&textStream);
        Tokenizer tokenizer;
        benchmark::DoNotOptimize(tokenizer.Parse(reader));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
    state.SetLabel("tokenizing only (does less: no tree)");
}
BENCHMARK(BM_StmlParse_Tokenizer)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> ReadFont(const char* name) {
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// DejaVu Sans (bold for font 1, larger for the large fonts) for the shared
// style-answering drawer.
class Fonts {
public:
    Fonts() {
        const std::vector<uint8_t> sans = ReadFont("DejaVuSans.ttf");
        const std::vector<uint8_t> bold = ReadFont("DejaVuSans-Bold.ttf");
        for (int32_t i = 0; i < 8; ++i) {
            const std::vector<uint8_t>& bytes = i == 1 ? bold : sans;
            fonts_[i] = std::make_unique<NFont>();
            fonts_[i]->LoadFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
            const int32_t size = i < 4 ? 12 : 12 + 2 * (i - 3);
            fonts_[i]->SetSize(-size, -size);
            pointers[i] = fonts_[i].get();
        }
    }
    bool Loaded() const { return fonts_[0]->IsLoaded() && fonts_[1]->IsLoaded(); }
    std::array<NFont*, 8> pointers{};

private:
    std::unique_ptr<NFont> fonts_[8];
};

constexpr int32_t PageWidth = 560;
constexpr int32_t PageHeight = 1600;

void BM_HelpPage_Ours(benchmark::State& state) {
    NBitmap target(NVector2DT<int>{PageWidth, PageHeight}, false);
    Fonts fonts;
    NSTMLDrawerSupport::StyleDrawer drawer(target, fonts.pointers);
    if (!fonts.Loaded()) {
        state.SkipWithError("not run: DejaVu fonts missing");
        return;
    }
    NSTML document;
    document.Parse(Text16(HelpPage(1) + HelpPage(2)));
    for (auto _ : state) {
        drawer.FillRectangle(NRect{0, 0, PageWidth - 1, PageHeight - 1}, NColor{255, 255, 255, 255}, NColorOp::Copy);
        document.PaintDocument(drawer, NRect{0, 0, PageWidth - 1, PageHeight - 1}, false, -1, NColor{});
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("two help pages laid out and painted");
}
BENCHMARK(BM_HelpPage_Ours)->Unit(benchmark::kMillisecond);

void BM_HelpPage_PlainText(benchmark::State& state) {
    NBitmap target(NVector2DT<int>{PageWidth, PageHeight}, false);
    Fonts fonts;
    NSTMLDrawerSupport::StyleDrawer drawer(target, fonts.pointers);
    if (!fonts.Loaded()) {
        state.SkipWithError("not run: DejaVu fonts missing");
        return;
    }
    // The same words without tags, paragraphs ending in line feeds.
    std::string markup = HelpPage(1) + HelpPage(2);
    std::string plain;
    bool inTag = false;
    for (size_t i = 0; i < markup.size(); ++i) {
        const char c = markup[i];
        if (c == '<') {
            inTag = true;
            if (markup.compare(i, 3, "<p>") == 0 || markup.compare(i, 4, "<tr ") == 0) plain += '\n';
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            plain += c;
        }
    }
    const NString text = Text16(plain);
    for (auto _ : state) {
        drawer.FillRectangle(NRect{0, 0, PageWidth - 1, PageHeight - 1}, NColor{255, 255, 255, 255}, NColorOp::Copy);
        drawer.AlignedTextOut(drawer.GetFont(0), NRect{0, 0, PageWidth - 1, PageHeight - 1}, text, 3,
                              NColor{20, 30, 40, 255}, NColorOp::Alphablend);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("the same words as plain text (does less: one font, no tables)");
}
BENCHMARK(BM_HelpPage_PlainText)->Unit(benchmark::kMillisecond);

}  // namespace
