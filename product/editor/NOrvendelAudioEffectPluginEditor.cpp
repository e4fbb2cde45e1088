// NOrvendelAudioEffectPlugin's editor: its GUI root, its editor root and the frame around the contents'
// builder.

#include "core/NException.h"
#include "gui/windows/NWindowSystem.h"
#include "hosts/module/NModule.h"
#include "product/editor/NCustomEditor.h"
#include "product/NGuiStartup.h"

bool NOrvendelAudioEffectPlugin::InitializeNWindows() { return ::InitializeNWindows(GetModule()); }

NAudioPlugin::NEditor* NOrvendelAudioEffectPlugin::CreateEditorRoot(NControl* parent, const NString& id) {
    return new NCustomEditor(parent, id, this);
}

int32_t NOrvendelAudioEffectPlugin::CreateEditorContents() {
    auto* editor = static_cast<NCustomEditor*>(GetPluginEditor(*this));
    if (editor == nullptr) return 0;
    const int32_t built = NCatchAll("Main CreateEditorContents", 0, [&] {
        BuildEditorContents(editor);
        return 1;
    });
    // The editor exists from here until BeforeEditorDeletion, built whole or not: the model reaches it
    // through its view.
    SetEditorView(&editor->View());
    return built;
}

void NOrvendelAudioEffectPlugin::NCustomEditor::ModelView::Refresh() {
    plugin_.MultiBand().UpdateBandParameterDisplay();
    // A load may have changed the channel mode or the upsampling: the caption is text of its own.
    plugin_.UpdateChannelModeButton();
    editor_.Refresh();
}

void NOrvendelAudioEffectPlugin::NCustomEditor::ModelView::Invalidate() { editor_.Invalidate(); }

bool NOrvendelAudioEffectPlugin::NCustomEditor::ModelView::AltHeld() {
    uint8_t keys = 0;
    NControl::GetMouseAndModifierState(keys);
    return (keys & NSystemEvent::Alt) != 0;
}
