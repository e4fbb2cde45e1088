#include "editor/morph/NABCDMorph.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/NException.h"
#include "core/threads/NLock.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "streams/NStorage.h"

namespace {

void ABCDMorphStore(NAudioEffectPluginToAudioPluginAdapter& plugin, NXMLItem& item, bool saving) {
    plugin.StoreSettings(NStorage{saving, &item});
}

}  // namespace

NABCDMorph::NABCDMorph(NAudioEffectPluginToAudioPluginAdapter& plugin, const NXMLItem* const (&corners)[Corners])
    : plugin_(plugin), snapshot_(NString("Settings")) {
    ABCDMorphStore(plugin_, snapshot_, true);
    const int32_t count = plugin_.GetParameterCount();
    table_.Reserve(count);
    for (int32_t i = 0; i < count; ++i) table_.Add(Record{});

    // Reading a slot changes the live settings: they come back from the snapshot whatever happens.
    bool damaged = false;
    try {
        for (int32_t c = 0; c < Corners && !damaged; ++c) {
            // The store reads a copy: a slot keeps exactly what it held.
            NXMLItem slot;
            if (corners[c] == nullptr) {
                damaged = true;
                break;
            }
            slot.CopyFrom(*corners[c]);
            ABCDMorphStore(plugin_, slot, false);
            for (int32_t i = 0; i < count; ++i) {
                const double v = plugin_.GetParameter(i);
                // A value the parameters never hold would blend into every position; rounding just
                // past an end is no damage.
                if (!std::isfinite(v) || v < -Tolerance || v > 1.0 + Tolerance) {
                    damaged = true;
                    break;
                }
                table_[i].value[c] = std::clamp(v, 0.0, 1.0);
            }
        }
    } catch (...) {
        NCatchAll("NABCDMorph::NABCDMorph", [&] { Restore(); });
        throw;
    }
    Restore();
    if (damaged) throw NException(NString(), TranslateText(NString("The preset settings are damaged.")));
}

double NABCDMorph::Mix(const double (&corner)[Corners], double x, double y) noexcept {
    const double left = (1.0 - y) * corner[0] + y * corner[2];
    const double right = (1.0 - y) * corner[1] + y * corner[3];
    return (1.0 - x) * left + x * right;
}

void NABCDMorph::Apply(double x, double y) {
    // The table was sized when the window opened: a plug-in with fewer parameters now would be read and
    // written past its last one. Parameters added since stay as they are.
    const int32_t count = std::min(table_.Count(), plugin_.GetParameterCount());
    // A recording modulator or multiparameter learns the parameters the blend moves: their entries are made
    // before the processing lock, which the blocks wait on, and those left over go after it.
    std::vector<int32_t> moving;
    for (int32_t i = 0; i < count; ++i)
        if (std::fabs(Mix(table_[i].value, x, y) - plugin_.GetParameter(i)) > Tolerance) moving.push_back(i);
    for (NLFO& m : plugin_.modulators) m.PrepareRecordingEntries(moving);
    for (NMultiParameter& m : plugin_.multiParameters) m.PrepareRecordingEntries(moving);
    {
        NSynchronizerHolder processing(plugin_.NAudioPlugin::ProcessingLock());
        for (int32_t i = 0; i < count; ++i) {
            const double v = Mix(table_[i].value, x, y);
            if (std::fabs(v - plugin_.GetParameter(i)) <= Tolerance) continue;
            plugin_.SetParameter(i, v, false);
            plugin_.ReportParameterChange(i, plugin_.GetParameter(i));
        }
        plugin_.RequestNoSmoothing();
        plugin_.ApplyParameters();
    }
    for (NLFO& m : plugin_.modulators) m.ReleaseRecordingEntries();
    for (NMultiParameter& m : plugin_.multiParameters) m.ReleaseRecordingEntries();
    // Refreshed once the processing lock is free: the refresh takes the GUI lock, and the audio blocks
    // waiting on the processing lock must never wait behind a GUI operation.
    if (NAdapterEditorView* editor = plugin_.EditorView()) editor->Refresh();
}

void NABCDMorph::Restore() { ABCDMorphStore(plugin_, snapshot_, false); }
