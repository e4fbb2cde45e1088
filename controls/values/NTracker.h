#pragma once
// NTracker: the slider. A left click or drag puts the value at the pointer's place on the track; with a
// maximum value it is an interval tracker whose bottom follows the left button and whose top the right
// button, Alt directing keys, wheel and relative drags to the top. Ctrl+drag and middle drag change the
// value relatively (one increment per pixel), the wheel by four increments a notch, Home/End/arrows as
// every value control, a right click resets a single value, Esc or Backspace undo a drag, and Shift+click
// or a click on the style's value text opens the text entry.

#include "controls/values/NControlValue.h"

class NTracker : public NControlValue {
public:
    // Bits of valueFlags.
    static constexpr uint8_t Tracking = ClassFlag5;       // the value follows the pointer while a button is held
    static constexpr uint8_t ValueTextArea = ClassFlag6;  // the style may reserve a value text at the right end

    // Control type "tracker", hover look, layout ratios 100 and 0, the style's default size.
    NTracker(NControl* parent, const NString& id, NValue* value = nullptr, bool ownsValue = false,
             NValue* maxValue = nullptr, bool ownsMaxValue = false);
    // The same with the values in holders (see NControlValue).
    NTracker(NControl* parent, const NString& id, NOwnerPointer<NValue> value, NOwnerPointer<NValue> maxValue = {});

    // Horizontal only (1).
    int32_t GetGrowDirections() override;
    void GetHelpInfo(NXMLItem& info) override;
    bool HasBuiltInHelp() override;
    int32_t OnEvent(NSystemEvent* event) override;
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;

    // Sets or clears the value-text area (also the flag the style reads).
    void SetValueTextArea(bool on);
    // Whether a point (control coordinates) lies in the value text the style shows.
    bool IsInTextArea(int32_t x, int32_t y);

    double savedPosition = 0.0;  // the edited value's position at the last left press

private:
    int32_t HandleEvent(NSystemEvent* event);
    // The track position the style maps x to.
    double TrackPosition(int32_t x);
};
