// The GUI parts of the preset model: a folder node's row content and the name prompt of new presets.

#include "core/NException.h"
#include "core/text/NCharFilter.h"
#include "dialogs/NEditTextDialog.h"
#include "gui/content/NContentData.h"
#include "gui/style/NStyleTypes.h"
#include "presets/NPresetManagerBase.h"
#include "presets/NPresetTree.h"
#include "presets/gui/NPresetNamePrompt.h"
#include "streams/xml/NXMLItem.h"

NSharedContent NPresetTree::GetContent() const {
    if (parent != nullptr) return NContentData::CreateSharedFromString(name, 24);
    // The top node stands for the document itself.
    NSharedContent content = NContentData::CreateSharedFromString(TranslateText(NString("Default")), 24);
    content.Edit().font = int32_t(NStdFont::Italic);
    return content;
}

bool AskPresetNameInDialog(NXMLItem& preset, int32_t index, NControl* parent) {
    const NSharedContent info =
        NContentData::CreateSharedFromString(TranslateText(NString("Enter name of the new preset")), 24);
    NString number;
    NString::FromInteger(number, int64_t(index) + 1, 10);
    NString name = TranslateText(NString("Preset ")) + number;
    do {
        if (!NEditTextDialog::AskText(info, name, true, parent, NString(), &NCharFilter::AllFilter::Instance))
            return false;
    } while (name.IsEmpty());
    preset.SetAttribute(NString("name"), name);
    return true;
}

void InstallPresetNamePrompt() { NPresetManagerBase::namePrompt = &AskPresetNameInDialog; }
