// Audio of any sample values through the whole plug-in: the input's first three bytes choose the crossover
// (the six slopes, or linear phase), the band count and the upsampling, the rest is read as stereo frames of
// 32-bit floats, NaN, infinities, huge and denormal values among them, processed in blocks. Every output
// sample is finite and not denormal, and a tone after the input comes out finite too: nothing the host hands
// in stays in the filters' state.

#include <algorithm>
#include <cstring>
#include <memory>

#include "fuzz/FuzzPluginSupport.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/NAudioPlugin.h"
#include "streams/NStorage.h"

namespace {

const char* const PluginAudioSlopes[] = {"12dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct"};

constexpr int32_t PluginAudioBlock = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 3 + 8 * 16 * PluginAudioBlock) return -1;
    static std::unique_ptr<NAudioPlugin> plugin = FuzzPluginSupport::MakePlugin();
    const int32_t slope = data[0] % 7;
    NXMLItem settings(NString("settings"));
    settings.SetAttribute(NString("CrossoverMode"), NString(PluginAudioSlopes[slope % 6]));
    settings.SetAttribute(NString("LinearPhaseCrossover"), NString(slope == 6 ? "1" : "0"));
    settings.SetAttribute(NString("BandCount"), NString::FormatInteger(1 + data[1] % 6, 10));
    settings.SetAttribute(NString("upsampling"), NString::FormatInteger(1 << (data[2] % 3), 10));
    plugin->Store(NStorage{false, &settings});
    plugin->InitProcessing();

    const size_t frames = (size - 3) / 8;
    float left[PluginAudioBlock], right[PluginAudioBlock];
    for (size_t done = 0; done < frames;) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(frames - done, PluginAudioBlock));
        for (int32_t i = 0; i < n; ++i) {
            std::memcpy(&left[i], data + 3 + 8 * (done + static_cast<size_t>(i)), 4);
            std::memcpy(&right[i], data + 3 + 8 * (done + static_cast<size_t>(i)) + 4, 4);
        }
        FuzzPluginSupport::ProcessChecked(*plugin, left, right, n);
        done += static_cast<size_t>(n);
    }
    FuzzPluginSupport::PlayTone(*plugin, 4);
    return 0;
}
