#pragma once
// NControlValue: the base of the controls through which a user edits one NValue (tracker, rotator, knob,
// value button, switcher), optionally with a second value as the top of an interval. The face is the value's
// display content. The editing operations the input handlers call (step, reset, set a position, type the
// value, choose it from a menu) each take the window lock exclusively, apply one value operation, and only
// when that changed the value rebuild the face and post the change event, so that listeners run later on
// the GUI queue, outside the lock.
//
// The control does not watch its value: code that changes a bound value itself calls Actualise (or
// UpdateLayout, or Refresh) to show it.

#include <cstdint>

#include "controls/values/NValuePopups.h"
#include "core/containers/NOwnerPointer.h"
#include "gui/content/NControlContent.h"
#include "styles/textured/NStyledControls.h"
#include "values/NValue.h"

class NXMLItem;

class NControlValue : public NControlContent, public NValueControlView {
public:
    // Bits of valueFlags (the owns flags of the values are kept by their holders).
    static constexpr uint8_t ValueMenuEnabled = 0x04;  // a click may open the menu of discrete values
    static constexpr uint8_t TextEntryEnabled = 0x08;  // Shift+click (and per control more) types the value
    static constexpr uint8_t Dragging = 0x10;          // a relative vertical drag is in progress
    static constexpr uint8_t ClassFlag5 = 0x20;        // the concrete class's own bits
    static constexpr uint8_t ClassFlag6 = 0x40;

    // Face alignments: the value on a face is centred, prompts and labels are left aligned (both single
    // line, centred vertically).
    static constexpr uint8_t FaceTextFlags = 25;
    static constexpr uint8_t LabelTextFlags = 24;

    // A control bound to value (may be null: an empty face and no editing) and, for an interval, to
    // maxValue; each is deleted with the control when owned. Menu and text entry are enabled. The face
    // shows the value at once (without one: an empty left-aligned label).
    NControlValue(NControl* parent, const NString& id, NValue* value = nullptr, bool ownsValue = false,
                  NValue* maxValue = nullptr, bool ownsMaxValue = false);
    // The same with the values in holders: an owned value belongs to a holder before the control is made,
    // so a constructor that throws deletes it.
    NControlValue(NControl* parent, const NString& id, NOwnerPointer<NValue> value,
                  NOwnerPointer<NValue> maxValue = {});
    // Deletes the owned values, then the entry dialog and the value menu.
    ~NControlValue() override;

    // ---- Overrides and the operation the value controls add ------------------------------------------
    // The control keys and the face's content keys, then: owned values are deleted (a value bound by code
    // stays, still not owned); a "value" and a "maxvalue" sub-element (any case) each build an owned value
    // through the value-type registry; then Actualise.
    void LoadFromXML(NXMLItem* element) override;
    // The control's layout update, then Actualise: a relayout always refreshes the face.
    void UpdateLayout() override;
    // Under the exclusive lock: with both values, a bottom above the top swaps their positions; the face
    // becomes "<bottom> .. <top>", or the value's display content, centred (FaceTextFlags), or without a
    // value an empty text left aligned; the control is invalidated. No change event.
    virtual void Actualise();
    // The control state, then the value as the attribute named by its id and, with a maximum value, the
    // maximum value in the sub-item "MaxValue"; true when any of them wrote.
    bool SaveState(NXMLItem* element) override;
    // Reads what SaveState wrote (absent attributes leave the values alone), then Actualise, then the
    // change callbacks are called once.
    void LoadState(NXMLItem* element) override;

    // ---- Editing operations ------------------------------------------------------------------------------
    NValue* GetValue() const noexcept { return value.Get(); }
    NValue* GetMaxValue() const noexcept { return maxValue.Get(); }
    // Replaces the maximum value (an owned previous one is deleted), then Actualise.
    void SetMaxValueObject(NValue* newMaxValue, bool owns);
    // Adds count increments to the value (onMax: the maximum value); nothing for count 0 or without value.
    void Step(int32_t count, bool onMax);
    // Both values back to their defaults.
    void ResetToDefault();
    // Sets the value (onMax: the maximum value) to a normalized position, limited to 0..1 first.
    void SetPosition(double position, bool onMax);
    // A single value with discrete steps (shared lock).
    bool HasDiscreteValues();
    // Opens the entry dialog for the value ("Enter new value") or the maximum value ("Enter new maximum
    // value"); the previous dialog is deleted. Nothing without that value or without a popup maker.
    void PromptValue(bool onMax);
    // The entry dialog's confirmation: the value (maximum value) reads the text; Actualise and the change
    // event follow whether or not the text was readable.
    void OnValueTextEntered(NOnNotifyParams* params);
    void OnMaxValueTextEntered(NOnNotifyParams* params);
    // With discrete values and the menu enabled: a new menu of every step's content (user value = step
    // index) replaces the previous one and shows at the pointer.
    void OpenValueMenu();
    // The menu's choice: the value becomes the chosen step, the change event is posted and the control
    // refreshed. Nothing when no item was chosen.
    void OnValueMenuChosen(NOnNotifyParams* params);

    // Sets or clears bits of valueFlags under the exclusive lock.
    void SetValueFlags(uint8_t bits, bool on);
    uint8_t GetValueFlags();

    // The help hints of a single value that tracker, knob, rotator and value button share: click/drag, right
    // button, fine changes, Home/End, Esc/Backspace, and Shift+click for text entry.
    static const char* const SingleValueHelpItems[6];
    // Fills a help description: the own help text, "controlname", "control" and one "controlitem" per
    // item, all translated.
    void FillValueHelp(NXMLItem& info, const char* name, const char* description, const char* const* items,
                       int32_t count);

    // ---- NValueControlView ---------------------------------------------------------------------------
    int32_t GetBoundValueCount() override;
    double GetNormalizedValue(int32_t index) override;

    // ---- Fields ----------------------------------------------------------------------------------------
    NOwnerPointer<NValue> value;     // the bottom of an interval when maxValue is set
    NOwnerPointer<NValue> maxValue;  // the top of an interval, or null
    NOwnerPointer<NValueMenu> valueMenu;
    NOwnerPointer<NValueEntryDialog> entryDialog;
    uint8_t valueFlags = ValueMenuEnabled | TextEntryEnabled;

protected:
    // Keeps the button-held flags that the handlers read: a press on the control sets its button's flag.
    // The event routing does the same around the handler (and focuses, captures and repaints); the flags
    // are kept here too so that the handler sees them whoever hands it the event. False for a release
    // whose press was not on this control: it must be passed on.
    bool TrackMouseButtons(NSystemEvent* event);
    // After a release was handled: its button's flag is cleared.
    void EndMouseButton(NSystemEvent* event);
    // The input handler of the value controls: handle (returning -1 for events it does not use) runs between
    // TrackMouseButtons and EndMouseButton; what it does not use, and releases whose press was not on this
    // control, go to the base handler.
    template <class Handle>
    int32_t RouteValueEvent(NSystemEvent* event, Handle&& handle) {
        if (!TrackMouseButtons(event)) return NControlContent::OnEvent(event);
        const int32_t used = handle(event);
        EndMouseButton(event);
        return used >= 0 ? used : NControlContent::OnEvent(event);
    }

    // The relative vertical drag of tracker, rotator, knob and value button.
    void StartDrag(int32_t x, int32_t y);
    // One pointer move (control coordinates): count = factor x (anchor.y - y) increments, then the pointer
    // goes back to the anchor; when the system does not move it, the anchor follows the pointer instead.
    void DragTo(int32_t x, int32_t y, int32_t factor, bool onMax);
    // Home, End and the arrows (a key press steps, its release is used); Esc and Backspace, when canRestore, set the
    // edited value back to restorePosition. Returns -1 for keys the caller passes on.
    int32_t OnValueKey(NSystemEvent* event, bool onMax, bool canRestore, double restorePosition);
    // The value's normalized position, 0 without value.
    double NormalizedOf(const NValue* which);
    // Whether the live input state holds Shift.
    static bool ShiftHeldNow();

    // The input of rotator and knob (valueText: the pointer is on the knob's value text); -1 for events
    // the caller passes on.
    int32_t OnDialEvent(NSystemEvent* event, double& savedPosition, bool onValueText);

    int32_t dragAnchorX = 0;
    int32_t dragAnchorY = 0;

private:
    void OnTextEntered(NOnNotifyParams* params, bool onMax);
    // After a value operation: Actualise and the change event when changed.
    void ShowChange(bool changed);
};
