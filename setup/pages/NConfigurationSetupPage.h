#pragma once
// NConfigurationSetupPage: the wizard step on which the user picks one setup type (<configuration>) of
// those the definition offers for Windows. Leaving it forward decides the window's configuration id (what
// the component page pre-selects), whether the component page is shown, and whether the installation is
// 64-bit (path macros, remembered folders). Window thread only.

#include <cstdint>

#include "controls/buttons/NCheckBox.h"
#include "setup/wizard/NSetupPage.h"

class NXMLItem;

class NConfigurationSetupPage : public NSetupPage {
public:
    // The page "configuration": a header and one ticked choice box per Windows <configuration> of the
    // root, in document order; the first becomes the selected one. Throws the required-attribute failure
    // for a <configuration> without "name" or "id".
    explicit NConfigurationSetupPage(NSetupWindow* window);
    ~NConfigurationSetupPage() override;

    // Fewer than two choices: nothing to choose (the single one is applied all the same by OnNext).
    bool IsSkipped(int32_t direction) override;
    // A choice is selected.
    bool CanGoNext() override;
    // Copies the selected configuration's "id", "setup" and "x64" to the window and rebuilds its path
    // macros. A 64-bit configuration on a 32-bit system is refused: an error box, then an NException with
    // empty texts. Without any choice nothing is applied.
    bool OnNext() override;

    // The element of a choice box (null for another control).
    static NXMLItem* GetConfigurationElement(NCheckBox& box);
    // A 64-bit Windows: the system's "programfiles" folder, as a 32-bit program sees it, names "x86". A
    // 64-bit build of the program runs only on a 64-bit system (and sees the folder without "x86").
    static bool IsWindows64();

    NCheckBoxGroup choices;
    int32_t count = 0;

private:
    // A box was ticked or unticked: Next follows whether a choice is selected.
    void OnChoiceChanged(NOnNotifyParams* params);
};

// Makes the configuration page for the wizard window (NSetupWindowParts::configuration).
NSetupPage* MakeConfigurationSetupPage(NSetupWindow* window, NXMLItem* element);
