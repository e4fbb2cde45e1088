// The multiband layer's settings from any XML (the plug-in's state and presets, with each band's
// effect settings) and its band layout from the clipboard: what loads keeps a valid layout, saves to
// a document that loads back to the same document (shape points apart, see
// FuzzSupport::SameTreeApartFrom), and the bands it splits a tone into mix back to
// finite samples.
//
// Band effects take long to build, so the harness builds its two adapters once and starts every input
// by loading what a new adapter saves (every key written).

#include <cmath>

#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Adapter = NAudioEffectPluginToAudioPluginMultiBandAdapter;

void Save(Adapter& a, NXMLItem& item);

// An adapter of the harness with ring modulators in its bands, and what a new one saves.
struct Bands {
    Adapter adapter;
    NXMLItem fresh{NString("settings")};
    Bands() {
        FuzzSupport::Check(adapter.CreateBandEffects(&VelmoraAudioEffectPluginInterface), "no band effects");
        adapter.CreateDefaultBands(3, true);
        Save(adapter, fresh);
    }
    Adapter& Reset() {
        adapter.StoreSettings(NStorage{false, &fresh});
        return adapter;
    }
};

// One band to six, the limits in use finite, in order and within 20 Hz .. 20 kHz.
void CheckLayout(Adapter& a) {
    FuzzSupport::Check(a.BandCount >= 1 && a.BandCount <= Adapter::MaxBands, "a band count outside 1..6");
    const double lowest = std::log10(20.0) - 1e-9, highest = std::log10(20000.0) + 1e-9;
    for (int32_t i = 0; i + 1 < a.BandCount; ++i) {
        const double limit = a.BandLimit(i).v.f.value;
        FuzzSupport::Check(std::isfinite(limit) && limit >= lowest && limit <= highest, "a band limit out of range");
        if (i > 0) FuzzSupport::Check(a.BandLimit(i - 1).v.f.value <= limit, "band limits out of order");
    }
}

void Save(Adapter& a, NXMLItem& item) {
    if (!FuzzSupport::Refusable([&] { a.StoreSettings(NStorage{true, &item}); }))
        FuzzSupport::Fail("accepted settings do not save");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 131072) return -1;
    NXMLItem item;
    if (!FuzzSupport::LoadDocument(item, data, size)) return 0;

    static Bands bands[2];
    Adapter& a = bands[0].Reset();
    // StoreSettings refuses nothing: it keeps what it read up to a fault.
    if (!FuzzSupport::Refusable([&] { a.StoreSettings(NStorage{false, &item}); }))
        FuzzSupport::Fail("reading settings let an exception out");
    CheckLayout(a);

    NXMLItem first(NString("settings"));
    Save(a, first);
    Adapter& back = bands[1].Reset();
    back.StoreSettings(NStorage{false, &first});
    NXMLItem second(NString("settings"));
    Save(back, second);
    FuzzSupport::Check(FuzzSupport::SameSettings(first, second), "saved settings load to other settings");

    // Blocks of a tone through the bands.
    constexpr int32_t n = 256;
    FuzzSupport::Check(a.Prepare(2, 48000.0, n), "no memory for processing");
    float inL[n], inR[n], outL[n], outR[n];
    FuzzSupport::FillTone(inL, inR, n);
    const float* inputs[2] = {inL, inR};
    float* outputs[2] = {outL, outR};
    for (int32_t block = 0; block < 4; ++block) {
        a.Process(inputs, outputs, n);
        for (int32_t i = 0; i < n; ++i)
            FuzzSupport::Check(std::isfinite(outL[i]) && std::isfinite(outR[i]), "the bands mix to no finite sample");
    }

    // The same document as a band layout from the clipboard: refused whole, or a valid layout.
    if (FuzzSupport::Refusable([&] { a.PasteBandLayout(item); })) CheckLayout(a);
    return 0;
}
