// A modulator's settings from any XML, as the plug-in's state, block presets and the clipboard hand
// them in: what loads saves to a document that loads back to the same document (shape points apart,
// see FuzzSupport::SameTreeApartFrom), and, prepared and run in the source it names, it writes only
// normalised values (finite, 0..1) into its targets.
//
// A modulator takes long to build, so the harness builds its three once and starts every input by
// loading what a new modulator saves (every key written), as the plug-in does with its own.

#include <cmath>

#include "core/threads/NLock.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/modulators/NLFO.h"

namespace {

using ModulationTestSupport::FakeHost;

FakeHost& Host() {
    static FakeHost host({"Gain", "Frequency", "Depth", "Mix", "Pan"});
    return host;
}

// A modulator of the harness, and what a new one saves.
struct Modulator {
    NLFO lfo;
    NXMLItem fresh{NString("LFO0")};
    Modulator() {
        lfo.owner = &Host();
        lfo.Store(NStorage{true, &fresh}, true);
    }
    NLFO& Reset() {
        lfo.Store(NStorage{false, &fresh}, true);
        return lfo;
    }
};

// Saving what was accepted never fails.
void Save(NLFO& lfo, NXMLItem& item) {
    if (!FuzzSupport::Refusable([&] { lfo.Store(NStorage{true, &item}, true); }))
        FuzzSupport::Fail("an accepted modulator does not save");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return -1;
    NXMLItem item;
    if (!FuzzSupport::LoadDocument(item, data, size)) return 0;
    static Modulator modulators[3];
    FakeHost& host = Host();
    host.writes.clear();
    host.writes.reserve(4096);

    // A preset of one modulator reads everything but the switch and the targets.
    NLFO& single = modulators[2].Reset();
    FuzzSupport::Refusable([&] { single.Store(NStorage{false, &item}, false); });

    NLFO& lfo = modulators[0].Reset();
    if (!FuzzSupport::Refusable([&] { lfo.Store(NStorage{false, &item}, true); })) return 0;

    NXMLItem first(NString("LFO0"));
    Save(lfo, first);
    NLFO& back = modulators[1].Reset();
    if (!FuzzSupport::Refusable([&] { back.Store(NStorage{false, &first}, true); }))
        FuzzSupport::Fail("a saved modulator is refused");
    NXMLItem second(NString("LFO0"));
    Save(back, second);
    FuzzSupport::Check(FuzzSupport::SameSettings(first, second), "a saved modulator loads to other settings");

    // Blocks of a tone through the modulator as the adapter runs it, under the processing lock.
    constexpr int32_t n = 256;
    float left[n], right[n];
    FuzzSupport::FillTone(left, right, n);
    const float* inputs[2] = {left, right};
    host.writes.clear();
    lfo.Prepare(host.sampleRate, &host);
    const NHostTimeInfo time{120.0, 4.0, 4.0, 4, 4};
    {
        NSynchronizerHolder hold(host.ProcessingLock());
        for (int32_t block = 0; block < 8; ++block) {
            if (!FuzzSupport::Refusable([&] { lfo.ProcessBlock(host, time, inputs, n, 2); })) break;
        }
    }
    for (const ModulationTestSupport::Write& w : host.writes)
        FuzzSupport::Check(std::isfinite(w.value) && w.value >= 0.0 && w.value <= 1.0,
                           "a modulator writes a value outside 0..1");
    FuzzSupport::Check(std::isfinite(lfo.UpdateNoteLength()), "the note length is not finite");
    return 0;
}
