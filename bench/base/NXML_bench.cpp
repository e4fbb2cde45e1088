// Reading and writing preset-like documents of about 10 KB, 100 KB, 1 MB and
// 10 MB (the argument is the size in KB: banks of presets with attributes, a
// hexadecimal data block each and parameter items) with our XML reader and
// writer, and the same work with pugixml and expat where their packages are
// installed (BM_<Case>_Ours against BM_<Case>_Pugixml and BM_<Case>_Expat).
//
// Reading: ours builds a full NXMLItem tree (UTF-16 names, values and texts,
// attributes in name order without regard to case, texts trimmed and
// single-spaced); pugixml builds its DOM in place over a copy of the UTF-8
// bytes (its parse_default: no whitespace normalisation of texts); expat's
// handlers copy every element name, attribute name and value and every piece
// of text into std::strings (UTF-8), but build no tree and sort nothing.
// The trees are freed inside the timed loop for ours and pugixml alike.
//
// Writing: ours writes the tree through the UTF-8 codec, the tree built by
// code (Ours) or read from the document (OursLoaded); pugixml writes its DOM
// (loaded from the same document) with tabs (format_default) or without
// (format_raw). Both hand their bytes to the same sink: a byte string whose
// capacity (twice the document) is reserved and written once before timing and which is
// emptied before each write, so that neither side pays for growing its output
// or for fresh pages (what a growing string costs at 10 MB is the allocator's
// work, not the writer's). Ours reaches the sink through a stream, pugixml
// through its writer interface; both buffer their output in pieces of a few
// KB. Ours also wraps long texts and escapes seven characters in texts and
// values; pugixml escapes fewer. Neither side's output is read back here.
//
// First read (ParseFresh, 1 MB): every other case repeats its work in one
// warm process, where the pages, the heap and our reader's name tables and
// spare objects are ready from the repetition before. Here each repetition
// starts this program anew (not forked from the warm process, so nothing of
// it is inherited); the new process builds the document and reads it once
// on a new thread, and only that read and the freeing of its tree are
// timed. The reader's code is used for the first time in that read, for
// each side alike; what starting a program costs besides (loading it, the
// first touch of the document's own bytes) is not compared.
//
// The C heap keeps what is freed (its trim and mapping thresholds are fixed
// for the whole binary, for all three parsers alike). Left to itself, glibc
// returns a freed tree's memory to the system after a repetition or keeps
// it, depending on which small blocks happen to lie above the tree (for our
// reader: whether the last entity values stayed in the thread's cache), so
// that an unrelated change could move a read ten times as every repetition
// faulted its memory in again. The figures here compare reading; what fresh
// memory costs is ParseFresh's, and faults_per_read shows what is left.

#include <benchmark/benchmark.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "streams/NMemoryStream.h"
#include "streams/NStream.h"
#include "streams/xml/NXMLItem.h"

#if defined(QD_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif
#if defined(QD_HAVE_EXPAT)
#include <expat.h>
#endif

namespace {

#if defined(__GLIBC__)
// Before any benchmark runs (see above): no trimming, and blocks up to the
// largest threshold the heap allows come from the heap, not from mappings.
const bool heapKeepsFreedMemory = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
}();
#endif

// About 2.1 KB of indented XML per preset.
constexpr int BytesPerPreset = 2120;

// A bank of presets: each preset has a few descriptive attributes, a data
// block of 512 hexadecimal digits and 24 parameters with four attributes.
void BuildBank(NXMLItem& bank, int presets) {
    static const char hex[] = "0123456789ABCDEF";
    uint32_t x = 12345;
    bank.name = "PresetBank";
    bank.SetAttribute("version", "7.06");
    bank.SetAttribute("product", "Quindrel");
    for (int p = 0; p < presets; ++p) {
        NXMLItem* preset = bank.AddSubItem(NString::Printf("Preset%04d", p));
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

// The bank and its indented text for a size in KB, made once per size.
struct Sample {
    NXMLItem bank;
    std::string document;
};

const Sample& SampleOf(int64_t kilobytes) {
    static std::map<int64_t, std::unique_ptr<Sample>> samples;
    std::unique_ptr<Sample>& s = samples[kilobytes];
    if (!s) {
        s = std::make_unique<Sample>();
        int presets = static_cast<int>((kilobytes * 1000 + BytesPerPreset / 2) / BytesPerPreset);
        BuildBank(s->bank, presets < 1 ? 1 : presets);
        s->document = SaveToString(s->bank, false);
    }
    return *s;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t kb : {10, 100, 1000, 10000}) b->Arg(kb);
    b->Unit(benchmark::kMillisecond);
}

void CountDocument(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["document_bytes"] = static_cast<double>(bytes);
}

// The page faults of the process so far (the minor ones: memory the C heap
// had handed back to the system and takes again).
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults per read, counted beside the time: a read whose tree's memory
// the C heap returned to the system after the read before pays for it again.
void CountFaults(benchmark::State& state, long before) {
    const long faults = PageFaults() - before;
    state.counters["faults_per_read"] =
        state.iterations() > 0 ? static_cast<double>(faults) / static_cast<double>(state.iterations()) : 0.0;
}

void BM_Parse_Ours(benchmark::State& state) {
    const std::string& doc = SampleOf(state.range(0)).document;
    const long faults = PageFaults();
    for (auto _ : state) {
        NMemoryStream stream;
        stream.AttachData(doc.data(), static_cast<int32_t>(doc.size()));
        NXMLItem item;
        bool ok = item.Load(stream);
        benchmark::DoNotOptimize(ok);
    }
    CountFaults(state, faults);
    CountDocument(state, static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Parse_Ours)->Apply(Sizes);

// The one sink of both sides' writing: bytes appended to a string that never
// grows while timed.
struct ByteSink {
    std::string bytes;
    // The room is written once before timing: a fresh block's pages would
    // otherwise be mapped during the first write, which at 10 MB costs more
    // than the write itself on some machines, and lands on whichever side
    // happens to write first.
    explicit ByteSink(const std::string& document) {
        bytes.assign(2 * document.size(), ' ');
        bytes.clear();
    }
    void Append(const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); }
};

// Our side of the sink.
class SinkStream : public NStream {
public:
    explicit SinkStream(ByteSink& sink) : sink_(sink) {}
    void Write(const void* data, int32_t length) override {
        if (length > 0) sink_.Append(data, static_cast<size_t>(length));
    }
    void Flush() override {}
    int64_t GetPosition() override { return static_cast<int64_t>(sink_.bytes.size()); }
    int64_t GetSize() override { return static_cast<int64_t>(sink_.bytes.size()); }

private:
    ByteSink& sink_;
};

void Write(benchmark::State& state, bool compact) {
    const Sample& sample = SampleOf(state.range(0));
    ByteSink sink(sample.document);
    for (auto _ : state) {
        sink.bytes.clear();
        SinkStream stream(sink);
        sample.bank.Save(stream, compact, NString("utf-8"));
    }
    CountDocument(state, static_cast<int64_t>(sink.bytes.size()));
}

void BM_WriteIndented_Ours(benchmark::State& state) { Write(state, false); }
BENCHMARK(BM_WriteIndented_Ours)->Apply(Sizes);

void BM_WriteCompact_Ours(benchmark::State& state) { Write(state, true); }
BENCHMARK(BM_WriteCompact_Ours)->Apply(Sizes);

// The same writing of the tree our reader made of the document, as pugixml
// writes the DOM its reader made: items, pairs and texts laid out by a reader
// on both sides instead of by code adding them one by one.
void WriteLoaded(benchmark::State& state, bool compact) {
    const Sample& sample = SampleOf(state.range(0));
    NXMLItem loaded;
    NMemoryStream document;
    document.AttachData(sample.document.data(), static_cast<int32_t>(sample.document.size()));
    if (!loaded.Load(document)) {
        state.SkipWithError("the document did not read back");
        return;
    }
    ByteSink sink(sample.document);
    for (auto _ : state) {
        sink.bytes.clear();
        SinkStream stream(sink);
        loaded.Save(stream, compact, NString("utf-8"));
    }
    CountDocument(state, static_cast<int64_t>(sink.bytes.size()));
}

void BM_WriteIndented_OursLoaded(benchmark::State& state) { WriteLoaded(state, false); }
BENCHMARK(BM_WriteIndented_OursLoaded)->Apply(Sizes);

void BM_WriteCompact_OursLoaded(benchmark::State& state) { WriteLoaded(state, true); }
BENCHMARK(BM_WriteCompact_OursLoaded)->Apply(Sizes);

#if defined(QD_HAVE_PUGIXML)

void BM_Parse_Pugixml(benchmark::State& state) {
    const std::string& doc = SampleOf(state.range(0)).document;
    const long faults = PageFaults();
    for (auto _ : state) {
        pugi::xml_document d;
        pugi::xml_parse_result r = d.load_buffer(doc.data(), doc.size());
        benchmark::DoNotOptimize(r.status);
    }
    CountFaults(state, faults);
    CountDocument(state, static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Parse_Pugixml)->Apply(Sizes);

// pugixml's side of the sink.
struct SinkWriter : pugi::xml_writer {
    ByteSink& sink;
    explicit SinkWriter(ByteSink& s) : sink(s) {}
    void write(const void* data, size_t size) override { sink.Append(data, size); }
};

void WritePugixml(benchmark::State& state, unsigned int flags) {
    const std::string& doc = SampleOf(state.range(0)).document;
    pugi::xml_document d;
    d.load_buffer(doc.data(), doc.size());
    ByteSink sink(doc);
    for (auto _ : state) {
        sink.bytes.clear();
        SinkWriter w(sink);
        d.save(w, "\t", flags, pugi::encoding_utf8);
    }
    CountDocument(state, static_cast<int64_t>(sink.bytes.size()));
}

void BM_WriteIndented_Pugixml(benchmark::State& state) { WritePugixml(state, pugi::format_default); }
BENCHMARK(BM_WriteIndented_Pugixml)->Apply(Sizes);

void BM_WriteCompact_Pugixml(benchmark::State& state) { WritePugixml(state, pugi::format_raw); }
BENCHMARK(BM_WriteCompact_Pugixml)->Apply(Sizes);

#endif

#if defined(QD_HAVE_EXPAT)

// What expat's handlers keep: a copy of every name, value and piece of text.
struct ExpatCopies {
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<std::string> texts;
};

// One parse of the document whose handlers copy into copies.
XML_Status ParseExpat(const std::string& doc, ExpatCopies& copies) {
    copies.names.clear();
    copies.values.clear();
    copies.texts.clear();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &copies);
    XML_SetElementHandler(
        parser,
        [](void* user, const XML_Char* name, const XML_Char** attributes) {
            auto* c = static_cast<ExpatCopies*>(user);
            c->names.emplace_back(name);
            for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
                c->names.emplace_back(a[0]);
                c->values.emplace_back(a[1]);
            }
        },
        [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(parser, [](void* user, const XML_Char* s, int length) {
        static_cast<ExpatCopies*>(user)->texts.emplace_back(s, static_cast<size_t>(length));
    });
    XML_Status status = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1);
    XML_ParserFree(parser);
    return status;
}

void BM_Parse_Expat(benchmark::State& state) {
    const std::string& doc = SampleOf(state.range(0)).document;
    // The vectors get their capacity in an untimed parse and keep it, so
    // that their growth is never counted; the strings are made and freed in
    // each parse.
    ExpatCopies copies;
    ParseExpat(doc, copies);
    const long faults = PageFaults();
    for (auto _ : state) {
        XML_Status status = ParseExpat(doc, copies);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(copies.names.data());
    }
    CountFaults(state, faults);
    CountDocument(state, static_cast<int64_t>(doc.size()));
    state.SetLabel("handlers copy names, values and texts; no tree");
}
BENCHMARK(BM_Parse_Expat)->Apply(Sizes);

#endif

// First reads. Each runs in a new process of this program (started afresh,
// not forked, so that no cache or heap of the benchmark process is
// inherited), which builds the sample as every other case does and then
// reads it once on a new thread; the child reports the seconds of that read
// alone on its standard output.

void ReadOnceOurs(const std::string& doc) {
    NMemoryStream stream;
    stream.AttachData(doc.data(), static_cast<int32_t>(doc.size()));
    NXMLItem item;
    bool ok = item.Load(stream);
    benchmark::DoNotOptimize(ok);
}

#if defined(QD_HAVE_PUGIXML)
void ReadOncePugixml(const std::string& doc) {
    pugi::xml_document d;
    pugi::xml_parse_result r = d.load_buffer(doc.data(), doc.size());
    benchmark::DoNotOptimize(r.status);
}
#endif

#if defined(QD_HAVE_EXPAT)
void ReadOnceExpat(const std::string& doc) {
    ExpatCopies copies;
    XML_Status status = ParseExpat(doc, copies);
    benchmark::DoNotOptimize(status);
}
#endif

struct FreshReader {
    const char* name;
    void (*read)(const std::string& doc);
};

constexpr FreshReader FreshReaders[] = {
    {"ours", ReadOnceOurs},
#if defined(QD_HAVE_PUGIXML)
    {"pugixml", ReadOncePugixml},
#endif
#if defined(QD_HAVE_EXPAT)
    {"expat", ReadOnceExpat},
#endif
};

// Set in a child's environment: "<reader> <size in KB>".
constexpr char FreshReadVariable[] = "QD_NXML_FRESH_READ";

// The child's part: 0 when the read ran and its seconds were written.
int RunFreshReadChild(const char* request) {
    char name[16] = {};
    long kilobytes = 0;
    if (std::sscanf(request, "%15s %ld", name, &kilobytes) != 2 || kilobytes <= 0) return 2;
    for (const FreshReader& reader : FreshReaders) {
        if (std::strcmp(reader.name, name) != 0) continue;
        const std::string& doc = SampleOf(kilobytes).document;
        double seconds = -1;
        std::thread thread([&] {
            const auto start = std::chrono::steady_clock::now();
            reader.read(doc);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        thread.join();
        return std::printf("%.9g\n", seconds) > 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    return 2;
}

// Seconds of one first read by the named reader in a child, or a negative
// value when the child could not be started or did not report.
double SecondsOfFreshRead(const char* reader, int64_t kilobytes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, FreshReadVariable, sizeof FreshReadVariable - 1) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back(std::string(FreshReadVariable) + "=" + reader + " " + std::to_string(kilobytes));
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = "NXML_bench";
    char* argv[] = {program, nullptr};

    int pipeEnds[2];
    // Neither end is inherited as it is; the child's standard output is a
    // copy of the write end.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t child = -1;
    const int failed = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string report;
    char buffer[64];
    for (ssize_t got; failed == 0 && (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        report.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (failed != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    double seconds = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(report.c_str(), "%lf", &seconds) != 1) return -1;
    return seconds;
}

void FreshReads(benchmark::State& state, const char* reader) {
    const int64_t kilobytes = state.range(0);
    for (auto _ : state) {
        const double seconds = SecondsOfFreshRead(reader, kilobytes);
        if (seconds < 0) {
            state.SkipWithError("the child process did not report");
            return;
        }
        state.SetIterationTime(seconds);
    }
    CountDocument(state, static_cast<int64_t>(SampleOf(kilobytes).document.size()));
}

void FreshSize(benchmark::internal::Benchmark* b) { b->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime(); }

void BM_ParseFresh_Ours(benchmark::State& state) { FreshReads(state, "ours"); }
BENCHMARK(BM_ParseFresh_Ours)->Apply(FreshSize);

#if defined(QD_HAVE_PUGIXML)
void BM_ParseFresh_Pugixml(benchmark::State& state) { FreshReads(state, "pugixml"); }
BENCHMARK(BM_ParseFresh_Pugixml)->Apply(FreshSize);
#endif

#if defined(QD_HAVE_EXPAT)
void BM_ParseFresh_Expat(benchmark::State& state) {
    FreshReads(state, "expat");
    state.SetLabel("handlers copy names, values and texts; no tree");
}
BENCHMARK(BM_ParseFresh_Expat)->Apply(FreshSize);
#endif

}  // namespace

// A child started for a first read does that read alone.
int main(int argc, char** argv) {
    if (const char* request = std::getenv(FreshReadVariable)) return RunFreshReadChild(request);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
