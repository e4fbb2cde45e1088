// NOrvendelAudioEffectPlugin's editor: its GUI root, its editor root and the frame around the contents'
// builder.

#include "core/NException.h"
#include "hosts/module/NModule.h"
#include "product/editor/NCustomEditor.h"
#include "product/NGuiStartup.h"

bool NOrvendelAudioEffectPlugin::InitializeNWindows() { return ::InitializeNWindows(GetModule()); }

NAudioPlugin::NEditor* NOrvendelAudioEffectPlugin::CreateEditorRoot(NControl* parent, const NString& id) {
    return new NCustomEditor(parent, id, this);
}

int32_t NOrvendelAudioEffectPlugin::CreateEditorContents() {
    return NCatchAll("Main CreateEditorContents", 0, [&] {
        auto* editor = static_cast<NCustomEditor*>(GetPluginEditor(*this));
        if (editor == nullptr) return 0;
        BuildEditorContents(editor);
        return 1;
    });
}
