// The effect adapter's settings from any XML (the plug-in's keys, its modulators, multiparameters,
// active presets and the effect's own parameters): what loads saves to a document that loads back to
// the same document (shape points apart, see FuzzSupport::SameTreeApartFrom), and the plug-in then turns a tone into finite samples.
//
// An adapter takes long to build, so the harness builds its two once and starts every input by
// loading what a new adapter saves (every key written).

#include <cmath>

#include "effect/NAdapterTestSupport.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "fuzz/FuzzSupport.h"

namespace {

using NAdapterTestSupport::TestAdapter;

void Save(TestAdapter& a, NXMLItem& item) {
    if (!FuzzSupport::Refusable([&] { a.Store(NStorage{true, &item}); }))
        FuzzSupport::Fail("accepted settings do not save");
}

// An adapter of the harness over the ring modulator, and what a new one saves.
struct Adapter {
    TestAdapter adapter{&VelmoraAudioEffectPluginInterface};
    NXMLItem fresh{NString("settings")};
    Adapter() { Save(adapter, fresh); }
    TestAdapter& Reset() {
        adapter.Store(NStorage{false, &fresh});
        return adapter;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 131072) return -1;
    NXMLItem item;
    if (!FuzzSupport::LoadDocument(item, data, size)) return 0;
    static Adapter adapters[2];

    TestAdapter& a = adapters[0].Reset();
    if (!FuzzSupport::Refusable([&] { a.Store(NStorage{false, &item}); })) return 0;

    NXMLItem first(NString("settings"));
    Save(a, first);
    TestAdapter& back = adapters[1].Reset();
    if (!FuzzSupport::Refusable([&] { back.Store(NStorage{false, &first}); }))
        FuzzSupport::Fail("saved settings are refused");
    NXMLItem second(NString("settings"));
    Save(back, second);
    FuzzSupport::Check(FuzzSupport::SameSettings(first, second), "saved settings load to other settings");

    constexpr int32_t n = 256;
    NAdapterTestSupport::Buffers buffers(n);
    FuzzSupport::FillTone(buffers.inL.data(), buffers.inR.data(), n);
    for (int32_t block = 0; block < 4; ++block) {
        a.ProcessAudio(buffers.In(), buffers.Out(), n, true);
        for (int32_t i = 0; i < n; ++i)
            FuzzSupport::Check(std::isfinite(buffers.outL[i]) && std::isfinite(buffers.outR[i]),
                               "the plug-in outputs no finite sample");
    }
    return 0;
}
