#pragma once
// NSwitcher: edits a value with a small set of discrete values. It shows the value between two arrow
// buttons (repeating while held) that step it forward and back; a click on the value, or Enter, opens the
// menu of all values; the wheel and the Up/Down keys step it too. Left and Right are left to the focus
// moves. The arrows can be hidden to leave a plain drop-down.

#include "controls/values/NControlValue.h"

class NRepeaterButton;

class NSwitcher : public NControlValue {
public:
    // Control type "switcher", its arrow buttons "Up" (icon "right") and "Down" (icon "left") in two right
    // side layouts, layout ratio 0 vertically, the style's default size. No maximum value.
    NSwitcher(NControl* parent, const NString& id, NValue* value = nullptr, bool ownsValue = false);
    // The same with the value in a holder (see NControlValue).
    NSwitcher(NControl* parent, const NString& id, NOwnerPointer<NValue> value);

    // Horizontal only (1).
    int32_t GetGrowDirections() override;
    void GetHelpInfo(NXMLItem& info) override;
    bool HasBuiltInHelp() override;
    int32_t OnEvent(NSystemEvent* event) override;
    // "link" while a menu is available, else the base's choice.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;

    // The arrows' clicks: one increment forward or back (at most the maximal increment).
    void StepUp(NOnClickParams* params);
    void StepDown(NOnClickParams* params);
    // Shows or hides both arrows.
    void SetArrowsVisible(bool visible);

    NRepeaterButton* upButton = nullptr;  // child controls, owned by the tree
    NRepeaterButton* downButton = nullptr;

private:
    // One Increment by count (acceleration 0); Actualise and the change event when it changed.
    void StepBy(int32_t count);
    int32_t HandleEvent(NSystemEvent* event);
    // A value with discrete steps and the menu enabled: Enter is the switcher's. Without the menu it is passed
    // on: used for nothing, it would never reach a dialog's default button.
    bool OffersMenu();
};
