// Loading a window definition of 300 elements (about 30 KB: a window of panels, each with a top row, a
// left column and a client column of controls with a few attributes each).
//
// BM_DefinitionLoad_Ours parses the text into an NXMLItem tree and builds the window from it (controls,
// layouts, attributes read, the trees freed inside the loop); BM_DefinitionLoad_Pugixml only parses the
// same text into pugixml's DOM: it is labelled "parsing only, against parsing and building", a peer that
// does less work, to show what building the tree costs beyond reading the text. BM_DefinitionParse_Ours
// against BM_DefinitionParse_Pugixml is the like-for-like part: parsing alone on both sides (ours builds
// UTF-16 items with sorted attributes, pugixml its DOM in place over a copy of the bytes).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/control/NXmlLoader.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

#if defined(QD_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif

namespace {

constexpr int32_t Elements = 300;

// The definition's text; every element is counted as it is written.
const std::string& Definition() {
    static const std::string text = [] {
        std::string t =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<window id=\"bench\" autodetectminimalsize=\"0\">\n";
        int32_t count = 1;
        t += " <vertical layoutspace=\"2\">\n";
        ++count;
        auto control = [&](const std::string& indent, int32_t i, bool fixedWidth) {
            t += indent + "<control id=\"c" + std::to_string(count) + "\" sizex=\"" + std::to_string(20 + i % 7) +
                 "\" sizey=\"" + std::to_string(12 + i % 5) + "\" layoutratiox=\"" + (fixedWidth ? "0" : "100") +
                 "\" layoutratioy=\"" + std::to_string(i % 2) + "\" layoutborderx=\"1\" help=\"Control " +
                 std::to_string(i) + "\"/>\n";
            ++count;
        };
        for (int32_t p = 0; count < Elements; ++p) {
            t += "  <panel id=\"p" + std::to_string(p) + "\" caption=\"Panel " + std::to_string(p) + "\">\n";
            ++count;
            const char* layouts[] = {"top", "left", "vertical"};
            for (const char* layout : layouts) {
                if (count >= Elements) break;
                t += std::string("   <") + layout + " deflayoutbordery=\"1\">\n";
                ++count;
                for (int32_t i = 0; i < 5 && count < Elements; ++i) control("    ", i, layout[0] == 'l');
                t += std::string("   </") + layout + ">\n";
            }
            t += "  </panel>\n";
        }
        t += " </vertical>\n</window>\n";
        return t;
    }();
    return text;
}

void Parse(NXMLItem& item, const std::string& text) {
    NMemoryStream stream;
    stream.Write(text.data(), static_cast<int32_t>(text.size()));
    stream.Seek(0, NStream::FromStart);
    item.Load(stream);
}

void CountBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Definition().size()));
    state.counters["elements"] = Elements;
}

void BM_DefinitionLoad_Ours(benchmark::State& state) {
    NControlTestSupport::Root root;
    const std::string& text = Definition();
    for (auto _ : state) {
        NXMLItem item;
        Parse(item, text);
        auto window = std::make_unique<NWindow>(nullptr, "bench");
        window->LoadFromXML(&item);
        benchmark::DoNotOptimize(window->children.Count());
    }
    CountBytes(state);
}
BENCHMARK(BM_DefinitionLoad_Ours);

void BM_DefinitionParse_Ours(benchmark::State& state) {
    const std::string& text = Definition();
    for (auto _ : state) {
        NXMLItem item;
        Parse(item, text);
        benchmark::DoNotOptimize(item.SubItemCount());
    }
    CountBytes(state);
}
BENCHMARK(BM_DefinitionParse_Ours);

#if defined(QD_HAVE_PUGIXML)

void ParsePugixml(benchmark::State& state) {
    const std::string& text = Definition();
    for (auto _ : state) {
        pugi::xml_document d;
        pugi::xml_parse_result r = d.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(r.status);
    }
    CountBytes(state);
}

void BM_DefinitionLoad_Pugixml(benchmark::State& state) {
    state.SetLabel("parsing only, against parsing and building");
    ParsePugixml(state);
}
BENCHMARK(BM_DefinitionLoad_Pugixml);

void BM_DefinitionParse_Pugixml(benchmark::State& state) { ParsePugixml(state); }
BENCHMARK(BM_DefinitionParse_Pugixml);

#endif

}  // namespace
