// A multiparameter's settings from any XML: what loads saves to a document that loads back to the
// same document (shape points apart, see FuzzSupport::SameTreeApartFrom), its knob text can be made, and its glide, pressed and run for blocks, stays within
// 0..1 and writes only normalised values (finite, 0..1) into its targets.

#include <cmath>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

namespace {

using ModulationTestSupport::FakeHost;

std::unique_ptr<NMultiParameter> Make(FakeHost& host) {
    auto m = std::make_unique<NMultiParameter>();
    m->owner = &host;
    return m;
}

void Save(NMultiParameter& m, NXMLItem& item) {
    if (!FuzzSupport::Refusable([&] { m.Store(NStorage{true, &item}); }))
        FuzzSupport::Fail("an accepted multiparameter does not save");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return -1;
    NXMLItem item;
    if (!FuzzSupport::LoadDocument(item, data, size)) return 0;
    FakeHost host({"Gain", "Frequency", "Depth", "Mix", "Pan"});
    host.writes.reserve(4096);

    auto m = Make(host);
    if (!FuzzSupport::Refusable([&] { m->Store(NStorage{false, &item}); })) return 0;

    NXMLItem first(NString("MultiParameter0"));
    Save(*m, first);
    auto back = Make(host);
    if (!FuzzSupport::Refusable([&] { back->Store(NStorage{false, &first}); }))
        FuzzSupport::Fail("a saved multiparameter is refused");
    NXMLItem second(NString("MultiParameter0"));
    Save(*back, second);
    FuzzSupport::Check(FuzzSupport::SameSettings(first, second), "a saved multiparameter loads to other settings");

    FuzzSupport::Refusable([&] { m->FormatKnobValue(); });

    // The plug-in's step per block: a press where the knob and the switch disagree, then the glide.
    host.writes.clear();
    m->sampleRate = host.sampleRate;
    const NHostTimeInfo time{120.0, -1.0, -1.0, -1, -1};
    for (int32_t block = 0; block < 64; ++block) {
        if (block == 20) m->value.v.f.value = 1.0 - m->value.v.f.value;  // the host turns the knob
        const bool refused = !FuzzSupport::Refusable([&] {
            if (m->mode != 0 && m->SwitchState() == (m->KnobValue() < 0.5)) m->UpdateSweepDirection();
            m->AdvanceSwitch(time, 4800);
        });
        if (refused) break;
        FuzzSupport::Check(std::isfinite(m->output) && m->output >= 0.0 && m->output <= 1.0, "the glide leaves 0..1");
    }
    for (const ModulationTestSupport::Write& w : host.writes)
        FuzzSupport::Check(std::isfinite(w.value) && w.value >= 0.0 && w.value <= 1.0,
                           "a multiparameter writes a value outside 0..1");
    return 0;
}
