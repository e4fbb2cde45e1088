// The multiband layer's settings from any XML (the plug-in's state and presets, with each band's
// effect settings) and its band layout from the clipboard: what loads keeps a valid layout, the layout a
// document gives is the same whatever instance it lands in, saves to a document that loads back to the
// same document (shape points apart, see FuzzSupport::SameTreeApartFrom), and the bands it splits a tone
// into mix back to finite samples.
//
// Band effects take long to build, so the harness builds its two adapters once and starts every input
// by loading what a new adapter saves (every key written), or, for the second, a document of six bands
// whose limits stand in the opposite order.

#include <cmath>
#include <limits>

#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "fuzz/FuzzSupport.h"
#include "values/units/NValueTexts.h"

namespace {

using Adapter = NAudioEffectPluginToAudioPluginMultiBandAdapter;

void Save(Adapter& a, NXMLItem& item);

// An adapter of the harness with ring modulators in its bands, what a new one saves, and the saved
// form of another layout.
struct Bands {
    Adapter adapter;
    NXMLItem fresh{NString("settings")};
    NXMLItem other{NString("settings")};
    Bands() {
        FuzzSupport::Check(adapter.CreateBandEffects(&VelmoraAudioEffectPluginInterface), "no band effects");
        adapter.CreateDefaultBands(Adapter::MaxBands, true);
        for (int32_t i = 0; i + 1 < Adapter::MaxBands; ++i) adapter.BandLimit(i).v.f.value = 4.2 - 0.5 * i;
        Save(adapter, other);
        adapter.CreateDefaultBands(3, true);
        Save(adapter, fresh);
    }
    Adapter& Reset(bool toOther = false) {
        adapter.StoreSettings(NStorage{false, toOther ? &other : &fresh});
        return adapter;
    }
};

// One band to six, the limits in use finite and within 20 Hz .. 20 kHz, ascending when ordered.
void CheckLayout(Adapter& a, bool ordered) {
    FuzzSupport::Check(a.BandCount >= 1 && a.BandCount <= Adapter::MaxBands, "a band count outside 1..6");
    const double lowest = std::log10(20.0) - 1e-9, highest = std::log10(20000.0) + 1e-9;
    for (int32_t i = 0; i + 1 < a.BandCount; ++i) {
        const double limit = a.BandLimit(i).v.f.value;
        FuzzSupport::Check(std::isfinite(limit) && limit >= lowest && limit <= highest, "a band limit out of range");
        if (ordered && i > 0) FuzzSupport::Check(a.BandLimit(i - 1).v.f.value <= limit, "band limits out of order");
    }
}

// Whether the limits in use that the document holds as numbers ascend. A state keeps readable limits in
// the order a host set them; one that cannot be read, or is missing, must never break the order of a
// document that holds the others ascending.
bool ReadableLimitsAscend(NXMLItem& document, int32_t count) {
    double last = -std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i + 1 < count; ++i) {
        const NString key = NString("Limit") + NString::FormatInteger(i, 10);
        NNumberText number;
        if (!document.HasAttribute(key) || !ScanNumberText(document.GetAttribute(), number) ||
            !std::isfinite(number.number))
            continue;
        if (number.number < last) return false;
        last = number.number;
    }
    return true;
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
    CheckLayout(a, false);

    // Read into an instance that held another layout: where the document decides the band count (both
    // end with it), it decides every limit in use too, and they ascend where its readable ones do.
    Adapter& elsewhere = bands[1].Reset(true);
    elsewhere.StoreSettings(NStorage{false, &item});
    if (elsewhere.BandCount == a.BandCount) {
        for (int32_t i = 0; i + 1 < a.BandCount; ++i)
            FuzzSupport::Check(elsewhere.BandLimit(i).v.f.value == a.BandLimit(i).v.f.value,
                               "a band limit depends on the instance the settings were loaded into");
        if (ReadableLimitsAscend(item, a.BandCount)) CheckLayout(a, true);
    }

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

    // The same document as a band layout from the clipboard: refused whole, or a valid layout in order.
    if (FuzzSupport::Refusable([&] { a.PasteBandLayout(item); })) CheckLayout(a, true);
    return 0;
}
