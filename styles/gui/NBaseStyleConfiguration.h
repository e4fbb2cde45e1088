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

#include "gui/NControl.h"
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

    NStyleConfigurationSession session;
    NColorSelectButton* colorButtons[NBaseStyle::MainColorCount] = {};  // "maincoloreditor0".."3"
    NButton* loadButton = nullptr;                                    // "loaddef"; vector window only
    NButton* saveButton = nullptr;                                    // "savedef"; vector window only
    NButton* okButton = nullptr;                                      // "ok"
    NButton* cancelButton = nullptr;                                  // "cancel"

protected:
    // The four colour rows into container, whose last layout is a grid of 4 columns: two colours a row.
    void AddColorRows(NControl* container);
    // "ok" and "cancel" into layout's owner's layout.
    void AddOkCancel(NLayout* layout);

private:
    // Runs the definition file dialog; loads or saves the chosen file.
    void RunDefinitionDialog(bool save);
};

// Hands the styles the maker of the configuration windows (NStyle::ShowConfiguration of the vector and the
// textured style): the window is built for the style, run modally for owner and destroyed; the answer is
// whether anything was applied.
void InstallStyleConfigurationWindows();
