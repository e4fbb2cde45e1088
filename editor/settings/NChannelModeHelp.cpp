#include "editor/settings/NChannelModeHelp.h"

#include "core/NException.h"

namespace {

struct NChannelModeHelpEntry {
    const char* name;
    const char* description;
};

// The menu calls modes 3 to 5 by what they process (mid, side); the stored names stay those of the
// plug-in's channel-mode table.
const NChannelModeHelpEntry NChannelModeHelpModes[] = {
    {"Left + Right", "Default setting for stereo (or mono) processing."},
    {"Left", "Processes the left channel only."},
    {"Right", "Processes the right channel only."},
    {"Mid", "Processes mono content."},
    {"Side", "Processes stereo content."},
    {"Mid + Side", "Processes mono & stereo contents separately."},
    {"Left + Right (neg)", "Processes both channels, but inverts the right one."},
    {"Surround", "Surround processing of up to 8 channels."},
};

constexpr int32_t NChannelModeHelpCount =
    static_cast<int32_t>(sizeof NChannelModeHelpModes / sizeof NChannelModeHelpModes[0]);

}  // namespace

NString GetChannelModeMenuName(int32_t mode) {
    if (mode < 0 || mode >= NChannelModeHelpCount) return NString();
    return NString(NChannelModeHelpModes[mode].name);
}

NString GetChannelModeHelpText(int32_t mode) {
    if (mode < 0 || mode >= NChannelModeHelpCount) return NString();
    return "<p><b>" + NString(NChannelModeHelpModes[mode].name) + "</b><p>" +
           TranslateText(NString(NChannelModeHelpModes[mode].description));
}

NString GetChannelModeShortName(int32_t mode) {
    static const char* const shortNames[] = {"L+R", "L", "R", "M", "S", "M+S", "L+R-", "7.1"};
    static_assert(sizeof shortNames / sizeof shortNames[0] == NChannelModeHelpCount);
    return mode >= 0 && mode < NChannelModeHelpCount ? NString(shortNames[mode]) : NString();
}
