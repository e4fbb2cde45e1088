// Writes the seed corpora of the harnesses of saved settings and host state: what the system itself
// saves, from new objects and from objects with settings changed the way a user would. Run by hand
// after a change of the saved formats, from the fuzzing build folder:
//   fuzz/make_state_seeds <repository>/fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/NAdapterTestSupport.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "hosts/NPluginObjectFactory.h"
#include "hosts/state/NHostStateChunk.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/controllers/NMultiParameter.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

std::filesystem::path corpus;

void Put(const char* harness, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path folder = corpus / harness;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The document as the UTF-8 text the system writes (indented).
std::vector<uint8_t> Text(const NXMLItem& item) {
    NMemoryStream stream;
    item.Save(stream, false, NString("utf-8"));
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
    stream.Seek(0, NStream::FromStart);
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

using ModulationTestSupport::FakeHost;

// The parameters the harnesses' hosts have.
FakeHost& Host() {
    static FakeHost host({"Gain", "Frequency", "Depth", "Mix", "Pan"});
    return host;
}

void Modulators() {
    for (int32_t mode = 0; mode <= 4; ++mode) {
        auto lfo = std::make_unique<NLFO>();
        lfo->owner = &Host();
        if (mode > 0) {
            SetSwitch(lfo->enabled, true);
            lfo->mode = mode;
            lfo->frequency.v.f.value = 0.05 * mode;
            lfo->phaseSyncGroup = mode % 3;
            lfo->envelope.envelopeMode = mode % 2;
            lfo->follower.followerMode = mode - 1;
            lfo->syncLength.v.e.index = 3 + mode;
            lfo->syncType.v.e.index = mode % 3;
            NParameterToEdit& target = lfo->TargetAt(0);
            target.enabled = true;
            target.parameterIndex = mode;
            target.parameterID = Host().GetParameterID(mode);
            target.rangeMode = mode - 1;
            target.restoreValue = 0.25;
        }
        NXMLItem item(NString("LFO0"));
        lfo->Store(NStorage{true, &item}, true);
        Put("modulator_settings", "mode" + std::to_string(mode) + ".xml", Text(item));
    }
}

void MultiParameters() {
    for (int32_t mode = 0; mode <= 2; ++mode) {
        auto m = std::make_unique<NMultiParameter>();
        m->owner = &Host();
        m->name = NString("Sweep");
        m->mode = mode;
        m->valueMode = mode == 1 ? 1 : 0;
        m->value.v.f.value = 0.2 + 0.3 * mode;
        m->switchTime.v.f.value = 0.5 * (mode + 1);
        NParameterToEdit& target = m->TargetAt(0);
        target.enabled = true;
        target.parameterIndex = 1 + mode;
        target.parameterID = Host().GetParameterID(1 + mode);
        target.rangeMode = 4;
        target.value.v.f.value = 0.1;
        target.maxValue.v.f.value = 0.9;
        NXMLItem item(NString("MultiParameter0"));
        m->Store(NStorage{true, &item});
        Put("multiparameter_settings", "mode" + std::to_string(mode) + ".xml", Text(item));
    }
}

void MultiBand() {
    using Adapter = NAudioEffectPluginToAudioPluginMultiBandAdapter;
    for (int32_t bands : {1, 3, 6}) {
        auto a = std::make_unique<Adapter>();
        if (!a->CreateBandEffects(&VelmoraAudioEffectPluginInterface)) return;
        a->CreateDefaultBands(bands, true);
        if (bands == 6) {
            a->LinearPhaseCrossover = true;
            a->Mute[2] = a->Bypass[4] = true;
            a->BandGain(1).v.f.value = -6.0;
            a->BandPanorama(3).v.f.value = 0.5;
            a->DryWet().v.f.value = 0.7;
            a->OnGlobalChange(true);
        }
        NXMLItem item(NString("settings"));
        a->StoreSettings(NStorage{true, &item});
        Put("multiband_settings", std::to_string(bands) + "-bands.xml", Text(item));
        if (bands == 3) {
            NXMLItem layout(NString("BandLayout"));
            a->CopyBandLayout(layout);
            Put("multiband_settings", "clipboard-layout.xml", Text(layout));
        }
    }
}

void EffectAdapter() {
    NAdapterTestSupport::TestAdapter a(&VelmoraAudioEffectPluginInterface);
    NXMLItem fresh(NString("settings"));
    a.Store(NStorage{true, &fresh});
    Put("effect_adapter_settings", "new.xml", Text(fresh));

    NLFO& lfo = a.modulators[1];
    SetSwitch(lfo.enabled, true);
    lfo.mode = 0;
    lfo.frequency.v.f.value = 0.3;
    NParameterToEdit& target = lfo.TargetAt(0);
    target.enabled = true;
    target.parameterIndex = 0;
    target.parameterID = a.GetParameterID(0);
    NMultiParameter& m = a.multiParameters[0];
    m.name = NString("Morph");
    SetSwitch(m.enabled, true);
    m.mode = 1;
    m.TargetAt(0).enabled = true;
    m.TargetAt(0).parameterIndex = 1;
    m.TargetAt(0).parameterID = a.GetParameterID(1);
    a.SetParameter(2, 0.8, true);
    NXMLItem changed(NString("settings"));
    a.Store(NStorage{true, &changed});
    Put("effect_adapter_settings", "modulated.xml", Text(changed));
}

void HostState() {
    std::unique_ptr<NAudioPlugin> plugin(CreatePluginObject());
    const std::vector<uint8_t> fresh = SaveHostState(*plugin);
    for (int32_t i = 0; i < plugin->GetParameterCount() && i < 12; ++i) plugin->SetParameter(i, 0.1 + 0.07 * i, true);
    const std::vector<uint8_t> changed = SaveHostState(*plugin);
    NXMLItem text(NString("settings"));
    plugin->Store(NStorage{true, &text});
    const std::vector<uint8_t> plain = Text(text);
    // Both interfaces take the same bytes; the VST3 harness reads a piece size from the first byte.
    Put("vst2_state_chunk", "new.bin", fresh);
    Put("vst2_state_chunk", "changed.bin", changed);
    Put("vst2_state_chunk", "changed-plain.xml", plain);
    auto withPiece = [](uint8_t piece, std::vector<uint8_t> bytes) {
        bytes.insert(bytes.begin(), piece);
        return bytes;
    };
    Put("vst3_state", "new.bin", withPiece(127, fresh));
    Put("vst3_state", "changed-small-pieces.bin", withPiece(0, changed));
    Put("vst3_state", "changed-plain.xml", withPiece(200, plain));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_state_seeds <corpus folder>\n");
        return 2;
    }
    corpus = argv[1];
    Modulators();
    MultiParameters();
    MultiBand();
    EffectAdapter();
    HostState();
    return 0;
}
