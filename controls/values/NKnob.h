#pragma once
// NRotator, a dial without label, and NKnob, a dial with a label above its value text. Every left drag is
// relative: four increments a pixel upward, one with Ctrl or with the middle button also held. The wheel
// steps one increment a notch, Home/End/arrows as every value control, a right click resets the value, Esc
// or Backspace undo a drag and Shift+click opens the text entry; on a knob a click on the value text (right
// of the dial) opens it too.

#include "controls/values/NControlValue.h"

class NRotator : public NControlValue {
public:
    // Control type "rotator", layout ratios 0 and 0, the style's default size.
    NRotator(NControl* parent, const NString& id, NValue* value = nullptr, bool ownsValue = false);
    // The same with the value in a holder (see NControlValue).
    NRotator(NControl* parent, const NString& id, NOwnerPointer<NValue> value);

    void GetHelpInfo(NXMLItem& info) override;
    bool HasBuiltInHelp() override;
    int32_t OnEvent(NSystemEvent* event) override;
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;

    double savedPosition = 0.0;  // the value's position at the last left press
};

class NKnob : public NControlValue {
public:
    // Control type "knob", layout ratios 100 and 0, an empty label, the style's default size.
    NKnob(NControl* parent, const NString& id, NValue* value = nullptr, bool ownsValue = false);
    // The same with the value in a holder (see NControlValue).
    NKnob(NControl* parent, const NString& id, NOwnerPointer<NValue> value);

    // Horizontal only (1).
    int32_t GetGrowDirections() override;
    // The larger width and the larger height of the face and of the label (measured bold for the normal
    // font). The dial takes no room here: the style's knob frame sets the client rectangle beside it.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // The label in the upper half of the client rectangle, the face in the lower half.
    void Paint(NDrawer& drawer) override;
    // Reports the knob ("Knob"), as for the rotator.
    void GetHelpInfo(NXMLItem& info) override;
    bool HasBuiltInHelp() override;
    int32_t OnEvent(NSystemEvent* event) override;
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;

    // The label shown above the value: a private copy, centred (FaceTextFlags); the knob is invalidated.
    // Also known as SetUpperFace: the label is the knob's upper face (also known as its caption content).
    void SetLabel(const NSharedContent& label);
    NSharedContent GetLabel();
    // Whether a point (control coordinates) lies on the value text: right of the dial, inside the client
    // rectangle.
    bool IsOnValueText(int32_t x, int32_t y);

    NSharedContent label;  // guarded by the content lock
    double savedPosition = 0.0;

private:
    // The label as it is drawn (under the content lock): bold in place of the normal font.
    NSharedContent ShownLabel() const;
};
