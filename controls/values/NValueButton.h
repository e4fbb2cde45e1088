#pragma once
// NValueButton: a small field showing the value. For a value of 1 to 9 steps a click steps through them
// (a right click backwards, both wrapping round); for 10 to 99 steps a click opens the menu of values;
// otherwise a left drag changes the value as a rotator does. The wheel steps one increment a notch,
// Home/End/arrows as every value control, Ctrl+right click (a right click outside step mode) resets it,
// and Shift+click or a double click opens the text entry.

#include "controls/values/NControlValue.h"

class NValueButton : public NControlValue {
public:
    // Bits of valueFlags, fixed at construction from the value's step count.
    static constexpr uint8_t MenuButton = ClassFlag5;  // 10 to 99 steps
    static constexpr uint8_t StepButton = ClassFlag6;  // 1 to 9 steps

    // Control type "edit", hover look, layout ratios 100 and 0, the style's default size.
    NValueButton(NControl* parent, const NString& id, NValue* value = nullptr, bool ownsValue = false);
    // The same with the value in a holder (see NControlValue).
    NValueButton(NControl* parent, const NString& id, NOwnerPointer<NValue> value);

    // Horizontal only (1).
    int32_t GetGrowDirections() override;
    void GetHelpInfo(NXMLItem& info) override;
    bool HasBuiltInHelp() override;
    int32_t OnEvent(NSystemEvent* event) override;
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;

    // One step forward (+1) or back (-1), wrapping round at both ends; always posts the change event. Only
    // for a single value with discrete steps.
    void StepCyclic(int32_t direction);

private:
    int32_t HandleEvent(NSystemEvent* event);
};
