// A full definition load of the test style "VectorTest" (styles/tests/data, made by
// styles/tools/make_style_libraries.py): the index read into fresh tables, 53 icons and 5 message bitmaps
// from their entries (most of them missing, a 1 x 1 placeholder each), eight fonts from the DejaVu entry
// and from the system font list, 14 cursors (12 inflated from zlib entries), the colours and the content
// rendering, then the tables put in place. Figures are milliseconds per load.
//
// There is no peer: no other program reads this definition format, and a stand-in (an XML parser, a TGA
// reader and FreeType called one by one) would measure a different amount of work. The figure is our own
// reference for later changes.

#include <benchmark/benchmark.h>

#include "graphics/text/NFont.h"
#include "streams/NStdFileStream.h"
#include "styles/NBaseStyle.h"
#include "styles/NBaseStyleTestStyle.h"

namespace {

void BM_StyleDefinitionLoad_Ours(benchmark::State& state) {
    NFont::SetSystemFontsFolder(NString("/usr/share/fonts/truetype/dejavu"));
    NBaseStyleTestStyle style;
    NStdFileStream file(NString(QD_TEST_STYLES_DIR "/VectorTest.nrf"), NStdFileStream::OpenRead);
    style.LoadResources(file);
    style.LoadDefinition(nullptr);  // the system font list is built once, outside the timing
    for (auto _ : state) {
        style.LoadDefinition(nullptr);
        benchmark::DoNotOptimize(style.GetFont(NStdFont::Normal, nullptr, 0));
    }
    state.SetLabel("no peer: our own reference");
}
BENCHMARK(BM_StyleDefinitionLoad_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
