#include "editor/midi/NControllerListBox.h"

#include "gui/content/NContentData.h"

namespace {

constexpr uint8_t NControllerListBoxTextFlags = 24;

}  // namespace

NSharedContent NAudioEffectPluginToAudioPluginAdapter::NControllerListBoxItem::GetContent() const {
    return NContentData::CreateSharedFromString(GetSlot().parameterID, NControllerListBoxTextFlags);
}

NSharedContent NAudioEffectPluginToAudioPluginAdapter::NNoteControllerListBoxItem::GetContent() const {
    return NContentData::CreateSharedFromString(GetSlot().parameterID, NControllerListBoxTextFlags);
}
