// Reading and writing a preset-like document of about 1 MB (many items,
// attributes and hexadecimal data blocks) with our XML reader and writer,
// and the same work with pugixml and expat where their packages are
// installed (BM_<Case>_Ours against BM_<Case>_Pugixml and BM_<Case>_Expat).
//
// Our reader builds a full tree with case-insensitive sorted attributes;
// pugixml builds its DOM; expat only tokenises (its handlers count elements).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

#if defined(QD_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif
#if defined(QD_HAVE_EXPAT)
#include <expat.h>
#endif

namespace {

// A bank of presets: each preset has a few descriptive attributes, a data
// block of 512 hexadecimal digits and 24 parameters with four attributes.
void BuildBank(NXMLItem& bank) {
    static const char hex[] = "0123456789ABCDEF";
    uint32_t x = 12345;
    bank.name = "PresetBank";
    bank.SetAttribute("version", "7.06");
    bank.SetAttribute("product", "Quindrel");
    for (int p = 0; p < 480; ++p) {
        NXMLItem* preset = bank.GetOrAddSubItem(NString::Printf("Preset%04d", p));
        preset->SetAttribute("name", NString::Printf("Ring & Bell <%d>", p));
        preset->SetAttribute("author", "Factory");
        preset->SetAttribute("category", p % 2 != 0 ? "Pads" : "Leads");
        preset->SetIntegerAttribute("index", p);
        preset->SetAttribute("compressed", "1");
        NXMLItem* data = preset->GetOrAddSubItem("Data");
        std::string digits;
        for (int i = 0; i < 512; ++i) {
            x = x * 214013u + 2531011u;
            digits += hex[(x >> 16) & 15];
        }
        data->text = NString::CopyText(digits.c_str());
        NXMLItem* parameters = preset->GetOrAddSubItem("Parameters");
        for (int i = 0; i < 24; ++i) {
            NXMLItem* parameter = parameters->GetOrAddSubItem(NString::Printf("P%02d", i));
            x = x * 214013u + 2531011u;
            parameter->SetAttribute("id", NString::Printf("band%d.gain", i));
            parameter->SetAttribute("value", NString::Printf("%.6f", ((x >> 16) & 0x7FFF) / 32767.0));
            parameter->SetAttribute("min", "0");
            parameter->SetAttribute("max", "1");
        }
    }
}

std::string SaveToString(const NXMLItem& item, bool compact) {
    NMemoryStream stream;
    item.Save(stream, compact, NString("utf-8"));
    return std::string(reinterpret_cast<const char*>(stream.Block()->data), static_cast<size_t>(stream.GetSize()));
}

const NXMLItem& Bank() {
    static NXMLItem* bank = [] {
        auto* b = new NXMLItem();
        BuildBank(*b);
        return b;
    }();
    return *bank;
}

const std::string& Document() {
    static const std::string doc = SaveToString(Bank(), false);
    return doc;
}

void BM_Parse_Ours(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        NMemoryStream stream;
        stream.AttachData(doc.data(), static_cast<int32_t>(doc.size()));
        NXMLItem item;
        bool ok = item.Load(stream);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.size()));
    state.counters["document_bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_Parse_Ours)->Unit(benchmark::kMillisecond);

void BM_WriteIndented_Ours(benchmark::State& state) {
    const NXMLItem& bank = Bank();
    int64_t bytes = 0;
    for (auto _ : state) {
        NMemoryStream stream;
        bank.Save(stream, false, NString("utf-8"));
        bytes += stream.GetSize();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteIndented_Ours)->Unit(benchmark::kMillisecond);

void BM_WriteCompact_Ours(benchmark::State& state) {
    const NXMLItem& bank = Bank();
    int64_t bytes = 0;
    for (auto _ : state) {
        NMemoryStream stream;
        bank.Save(stream, true, NString("utf-8"));
        bytes += stream.GetSize();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteCompact_Ours)->Unit(benchmark::kMillisecond);

#if defined(QD_HAVE_PUGIXML)

void BM_Parse_Pugixml(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        pugi::xml_document d;
        pugi::xml_parse_result r = d.load_buffer(doc.data(), doc.size());
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Parse_Pugixml)->Unit(benchmark::kMillisecond);

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void WritePugixml(benchmark::State& state, unsigned int flags) {
    pugi::xml_document d;
    d.load_buffer(Document().data(), Document().size());
    int64_t bytes = 0;
    for (auto _ : state) {
        StringWriter w;
        d.save(w, "\t", flags, pugi::encoding_utf8);
        bytes += static_cast<int64_t>(w.out.size());
    }
    state.SetBytesProcessed(bytes);
}

void BM_WriteIndented_Pugixml(benchmark::State& state) { WritePugixml(state, pugi::format_default); }
BENCHMARK(BM_WriteIndented_Pugixml)->Unit(benchmark::kMillisecond);

void BM_WriteCompact_Pugixml(benchmark::State& state) { WritePugixml(state, pugi::format_raw); }
BENCHMARK(BM_WriteCompact_Pugixml)->Unit(benchmark::kMillisecond);

#endif

#if defined(QD_HAVE_EXPAT)

void BM_Parse_Expat(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        int64_t elements = 0;
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(
            parser, [](void* user, const XML_Char*, const XML_Char**) { ++*static_cast<int64_t*>(user); },
            [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
        XML_Status status = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(elements);
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.size()));
    state.SetLabel("tokenises only, builds no tree");
}
BENCHMARK(BM_Parse_Expat)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
