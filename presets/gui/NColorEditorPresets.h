#pragma once
// The colour editor's presets, kind "ncolor": a preset holds the colour as "value" (RRGGBBAA) and no name;
// rows show a swatch of it. The colour editor belongs to the controls, below the preset library, so it
// gets its manager through NColorEditor::SetPresetsMaker: InstallColorEditorPresets installs this one.

#include <cstdint>

#include "controls/colors/NColorEditor.h"
#include "presets/NPresetManagerT.h"
#include "presets/gui/NPresetWindow.h"
#include "streams/xml/NXMLItem.h"

template <>
struct NPresetHooks<NColorEditor> {
    static bool Save(NColorEditor& editor, NXMLItem& preset, int32_t, void*, bool) {
        return editor.SavePresetValue(preset);
    }
    static bool Load(NColorEditor& editor, NXMLItem& preset, void*) { return editor.LoadPresetValue(preset); }
};

template <>
struct NPresetRowContent<NColorEditor> {
    static bool Make(NPresetManagerT<NColorEditor>&, const NXMLItem& preset, NSharedContent& content, NControl* owner) {
        NColorEditor::MakePresetPicture(preset, content, owner);
        return true;
    }
};

// The manager of one colour editor: "Random", "Presets" and the two arrows in its caption; an applied preset is announced
// as the editor's change.
class NColorEditorPresetManager final : public NColorEditorPresets {
public:
    explicit NColorEditorPresetManager(NColorEditor& editor);

    NPresetManagerT<NColorEditor> manager;
};

// Every colour editor made from now on keeps presets.
void InstallColorEditorPresets();
