#include "editor/multiband/NMultiBandBandMenu.h"

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "streams/clipboard/NClipboard.h"

namespace {

NString NMultiBandBandMenuText(const char* text) { return TranslateText(NString(text)); }

}  // namespace

uint32_t NMultiBandBandMenuClipboardFormat() {
    static const uint32_t format = RegisterClipboardFormatName(NString("NMultiBandBandSettings"));
    return format;
}

std::vector<NMultiBandBandMenuEntry> NMultiBandBandMenuEntries(
    const NAudioEffectPluginToAudioPluginMultiBandAdapter& layer, int32_t band) {
    using Layer = NAudioEffectPluginToAudioPluginMultiBandAdapter;
    const int32_t count = layer.BandCount;
    const bool inRange = band >= 0 && band < Layer::MaxBands;
    const bool soloed = inRange && layer.Solo[band];
    const bool muted = inRange && layer.Mute[band];
    const bool bypassed = inRange && layer.Bypass[band];
    const NMultiBandBandMenuEntry separator;
    auto entry = [](const char* caption, NStdIcon icon, int32_t value, bool enabled = true) {
        return NMultiBandBandMenuEntry{NMultiBandBandMenuText(caption), icon, value, enabled};
    };
    std::vector<NMultiBandBandMenuEntry> entries = {
        entry("Insert band (before)", NStdIcon::Plus, 0, count < Layer::MaxBands),
        entry("Insert band (after)", NStdIcon::Plus, 1, count < Layer::MaxBands),
        entry("Delete band", NStdIcon::Minus, 2, count > 1),
        separator,
        entry("Copy bands", NStdIcon::ClipboardCopy, 5),
        entry("Paste bands", NStdIcon::ClipboardPaste, 6),
        separator,
        entry(soloed ? "Unsolo band" : "Solo band", NStdIcon::Play, 10),
        entry(muted ? "Unmute band" : "Mute band", NStdIcon::Pause, 11),
        entry(bypassed ? "Unbypass band" : "Bypass band", NStdIcon::Process, 12),
        separator,
        entry("Reset input gain", NStdIcon::Process, 20),
        entry("Reset input gain of all bands", NStdIcon::Process, 21),
        separator,
        entry("Edit input panorama", layer.EditBandPanorama ? NStdIcon::CheckBoxOn : NStdIcon::CheckBoxOff, 19),
        entry("Reset input panorama", NStdIcon::Process, 22),
        entry("Reset input panorama of all bands", NStdIcon::Process, 23),
        separator,
        entry("Expand band", layer.ExpandedBand == band ? NStdIcon::CheckBoxOn : NStdIcon::CheckBoxOff, 100),
        separator,
        entry("Default 1 bands", NStdIcon::Process, 30),
    };
    for (int32_t n = 2; n <= Layer::MaxBands; ++n)
        entries.push_back({NFormatter(NMultiBandBandMenuText("Default {0} bands")).AddInteger(n).GetResult(),
                           NStdIcon::Process, 29 + n, true});
    return entries;
}
