#include "presets/gui/NColorEditorPresets.h"

#include <memory>

NColorEditorPresetManager::NColorEditorPresetManager(NColorEditor& editor) {
    manager.Kind = NString("ncolor");
    manager.Target = &editor;
    manager.CreateRandomButton(&editor);
    manager.CreatePresetButtons(&editor, true, false);
    NEventBase::ConnectNamedMember(&manager.OnPresetChange, &editor.changed, &NEventBase::Forward<NOnNotifyParams>);
}

void InstallColorEditorPresets() {
    NColorEditor::SetPresetsMaker([](NColorEditor& editor) -> std::unique_ptr<NColorEditorPresets> {
        return std::make_unique<NColorEditorPresetManager>(editor);
    });
}
