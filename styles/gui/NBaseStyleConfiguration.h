#pragma once
// NBaseStyleConfiguration: the modal window in which the user adjusts the vector style: its four main
// colours, and loading or saving a whole style definition file. NTexturedStyleConfiguration (its own
// header) adds the choice of the installed style files and the two size factors. Every change is applied
// to the style at once through the window's NStyleConfigurationSession; OK keeps the result, Cancel applies
// the configuration the window opened with again. GUI thread only; the handlers run from the GUI queue.
//
// This library stands above the dialogs (it uses the file dialog and the message boxes), which stand above
// the styles: InstallStyleConfigurationWindows hands the styles the function that builds and runs these
// windows, at GUI start-up.

#include <cstdint>

#include "gui/control/NControl.h"
#include "presets/NPresetManagerT.h"
#include "presets/gui/NPresetWindow.h"
#include "styles/NStyleConfiguration.h"

class NBaseStyle;
class NButton;
class NColorSelectButton;

class NBaseStyleConfiguration : public NControl {
public:
    // The window for the style, owned by parent's window. derived: only the common part (the textured
    // window builds the rest). Throws without a style library.
    NBaseStyleConfiguration(NControl* parent, NBaseStyle* style, bool derived = false);
    ~NBaseStyleConfiguration() override;

    // Writes the four main colours into the style library, reads the definition again and refreshes the
    // style's windows and this one.
    void ApplyMainColors();
    // "Load definition": a file chosen in "BaseStyleLoadDialog" becomes the style's library; a failure shows
    // "Error loading specified style definition." and keeps the window (and, when the read failed, the old
    // library).
    void OnLoadDefinition(NOnClickParams* params);
    // "Save definition": the style's library is written to a file chosen in "BaseStyleLoadDialog"; a
    // failure shows the same error box.
    void OnSaveDefinition(NOnClickParams* params);
    // "cancel": the opening configuration applied again, then the window closes with result 2.
    void OnCancel(NOnClickParams* params);
    // A colour button's change.
    void OnColorChanged(NOnNotifyParams* params);

    bool IsChanged() const noexcept { return session.IsChanged(); }
    // The picture of a colour preset in the preset menu and window: four stripes side by side, each 24 x 24
    // scaled by this window's style, filled with the preset's "value0" to "value3" (a missing one is opaque
    // black), as the content's own picture. Always true.
    bool MakePresetPicture(const NXMLItem& preset, NSharedContent& content) const;

    NStyleConfigurationSession session;
    // The presets of the four main colours ("nbasestyleconfiguration"); its buttons sit in this window's
    // caption (the textured window: in its colour panel's caption).
    NPresetManagerT<NBaseStyleConfiguration> presetManager;
    NColorSelectButton* colorButtons[NBaseStyle::MainColorCount] = {};  // "maincoloreditor0".."3"
    NButton* loadButton = nullptr;                                      // "loaddef"; vector window only
    NButton* saveButton = nullptr;                                      // "savedef"; vector window only
    NButton* okButton = nullptr;                                        // "ok"
    NButton* cancelButton = nullptr;                                    // "cancel"

protected:
    // The four colour rows into container, whose last layout is a grid of 4 columns: two colours a row.
    void AddColorRows(NControl* container);
    // The preset manager's "Presets", previous and next buttons into the caption of captionOwner; its
    // notifications become this window's change notification.
    void AddPresetButtons(NControl* captionOwner);
    // "ok" and "cancel" into layout's owner's layout.
    void AddOkCancel(NLayout* layout);

private:
    // Runs the definition file dialog; loads or saves the chosen file.
    void RunDefinitionDialog(bool save);
};

// A colour preset holds the four main colours as "value0" to "value3"; applying one applies the colours.
// The configuration window's preset load is this hook's Load (through the session's ApplyColorPreset), with
// its true: a colour the preset lacks keeps the one shown, so a load cannot fail.
template <>
struct NPresetHooks<NBaseStyleConfiguration> {
    // Also known as NBaseStyleConfiguration::SavePreset.
    static bool Save(NBaseStyleConfiguration& window, NXMLItem& preset, int32_t, void*, bool) {
        window.session.SaveColorPreset(preset);
        return true;
    }
    // Also known as NBaseStyleConfiguration::LoadPreset.
    static bool Load(NBaseStyleConfiguration& window, NXMLItem& preset, void*) {
        window.session.ApplyColorPreset(preset, &window);
        return true;
    }
};

// A colour preset's row shows its four colours.
template <>
struct NPresetRowContent<NBaseStyleConfiguration> {
    static bool Make(NPresetManagerT<NBaseStyleConfiguration>& manager, const NXMLItem& preset, NSharedContent& content,
                     NControl*) {
        return manager.Target != nullptr && manager.Target->MakePresetPicture(preset, content);
    }
};

// Hands the styles the maker of the configuration windows (NStyle::ShowConfiguration of the vector and the
// textured style): the window is built for the style, run modally for owner and destroyed; the answer is
// whether anything was applied.
void InstallStyleConfigurationWindows();
