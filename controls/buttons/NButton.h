#pragma once
// NButton: the push button, which with its flags is also a toggle button and a member of a radio group;
// NButtonWithInfo, a button whose face is a rich-text row (icon, bold title, description); and
// NRepeaterButton, which repeats its click while it is held, at a shrinking interval.
//
// A button's face is its content. A toggle (switchable) button flips its switched state on each click;
// the state lives in the button or, through SetSwitchedLink, in an outside bool. Radio-group members share
// one integer: a member is switched while the integer holds its switched value, and they form a ring
// through nextInGroup (LinkGroup builds it). A click posts the click event and, with a modal value other
// than none, closes the button's window with that value as the modal result.
//
// Every operation runs on the GUI thread and guards the tree with the window lock: exclusive for changes,
// shared for reads and for SetSwitched (which may run inside a reader of the same thread).

#include <cstdint>

#include "core/threads/NEvent.h"
#include "gui/content/NControlContent.h"
#include "gui/style/NStyleTypes.h"
#include "values/NValueLink.h"

// The kinds of standard buttons dialogs make with NButton::CreateStandard.
enum class NStandardButton : int32_t { Ok = 0, Cancel = 1, Close = 2, Yes = 3, No = 4, Process = 5 };

class NButton : public NControlContent {
public:
    using ClickEvent = NEvent<NOnClickParams, NHandlerNoAdditionals>;

    // Bits of buttonFlags.
    static constexpr uint8_t Switchable = 0x01;           // a click toggles the switched state
    static constexpr uint8_t Unswitchable = 0x02;         // a second press on the selected member deselects
    static constexpr uint8_t ShowSwitchedContent = 0x04;  // the switched content shows while switched
    // 0x08, the default button, is the control's DefaultControl flag (NControl::MakeDefault).
    static constexpr uint8_t PressedByMouse = 0x10;
    static constexpr uint8_t PressedByKey = 0x20;  // Enter held
    static constexpr uint8_t FaintOverlay = 0x40;  // "nobackground": a faint overlay even when idle
    static constexpr uint8_t NoOverlay = 0x80;     // "nobackground": no overlay at all

    // A button of parent showing face (empty: a new empty content), centred; the handler, when its target
    // is set, is connected to the click event.
    NButton(NControl* parent, const NString& id, const NSharedContent& face = NSharedContent(),
            const ClickEvent::HandlerType& handler = ClickEvent::HandlerType());
    ~NButton() override;

    // A button of a standard kind: the kind's translated caption and icon, and its modal value ("Ok" 1,
    // "Cancel" and "Close" 2, "Yes" 3, "No" 4, "Process" none). Another kind gives an empty face. Owned by
    // parent.
    static NButton* CreateStandard(NControl* parent, const NString& id, NStandardButton kind);

    // Makes the members a radio group sharing groupValue (which must outlive them): each member points to
    // the integer and the members form a ring in the given order.
    static void LinkGroup(NButton* const* members, int32_t count, int32_t* groupValue);

    // ---- Virtual operations the family adds, in their fixed order --------------------------------------

    // A completed click at x, y (window coordinates): a switchable button toggles and posts its change
    // event; the click event is posted; a modal value other than none closes the window with it.
    virtual void Click(int32_t x, int32_t y);
    // Base: nothing.
    virtual void OnMousePress(int32_t x, int32_t y);
    // Base: clicks when the release point (window coordinates, as HitTest takes them) hits the button.
    virtual void OnMouseRelease(int32_t x, int32_t y);
    // Base: nothing.
    virtual void OnKeyPress(int32_t x, int32_t y);
    // Base: clicks.
    virtual void OnKeyRelease(int32_t x, int32_t y);

    // ---- State -------------------------------------------------------------------------------------------

    // In a group: whether the group value is this member's switched value; else the bound bool.
    bool IsSwitched();
    // Switched, or held by the mouse or the Enter key.
    bool IsPressed();
    // Outside a group stores v (marking the state assigned) and invalidates when it changes. In a group
    // v is not used: an unselected member becomes the selected one (the previous one and it are
    // invalidated); the selected member of an unswitchable group writes the deselect value.
    void SetSwitched(bool v);
    // An outside bool binds the button to it; an assigned own value is written into the bool in use; an
    // empty link binds the button back to its own storage. Invalidates on a change.
    void SetSwitchedLink(const NValueLink<bool>& link);
    // The group value written when the selected member is deselected.
    void SetDeselectValue(int32_t value);
    // The value this member writes into the group value when it becomes the selected member.
    void SetSwitchedValue(int32_t value);
    // The content shown while switched: installed (made private to this button) and shown from now on.
    void SetSwitchedContent(const NSharedContent& content);
    // The family's content-changed hook: makes content private (copied when shared) and centres it.
    static void DetachContent(NSharedContent& content);
    uint8_t GetButtonFlags() const noexcept { return buttonFlags; }
    // Sets or clears bits of buttonFlags under the exclusive lock and invalidates when they change.
    void SetButtonFlags(uint8_t bits, bool on);

    // ---- Overrides -----------------------------------------------------------------------------------------

    // Reads the control keys, the face's content keys, then "switchable", "unswitchable", "switched",
    // "switchedvalue", "unswitchedvalue", "modalvalue" and "showbackground".
    void LoadFromXML(NXMLItem* element) override;
    // The control state, then "switched" for switchable buttons and group members.
    bool SaveState(NXMLItem* element) override;
    void LoadState(NXMLItem* element) override;
    // The pressed bit is IsPressed.
    uint8_t GetVisualState() override;
    // "nobackground" buttons draw their translucent overlay; others the style's background.
    void PaintBackground(NDrawer& drawer) override;
    int32_t OnEvent(NSystemEvent* event) override;
    // Buttons, check boxes and selectors are clicked anywhere on them: the link cursor over the whole control,
    // and their help is built in. The immediate change notice (NotifyChanged) stays the base's: a family
    // whose notice did nothing would have its change handlers miss every change announced at once.
    bool HasBuiltInHelp() override { return true; }
    int32_t GetCursorAt(int32_t, int32_t, NCursor** = nullptr) override { return int32_t(NStdCursor::Link); }
    // A default button (NControl::MakeDefault) takes the Enter key nobody else used.
    int32_t OnUnhandledEvent(NSystemEvent* event) override;
    // The switched content while it is in use and the own switched bool is set, else the face.
    NSharedContent GetContent() override;
    // Every face given to a button becomes its own and centred.
    void OnContentChanged(NSharedContent& content) override;

    // ---- Fields ------------------------------------------------------------------------------------------

    NSharedContent switchedContent;
    NModalValue modalValue = NModalValue::None;
    NValueLink<bool> switched;  // own storage, or the outside bool in use
    int32_t* groupValue = nullptr;
    int32_t switchedValue = 0;
    int32_t deselectValue = -1;
    NButton* nextInGroup = nullptr;
    int32_t overlayColorIndex = 1;  // NStdColor of a "nobackground" button's overlay
    uint8_t buttonFlags = 0;
    ClickEvent clickEvent;

protected:
    // Every constructor's defaults: flags clear, own switched state false and assigned, no group,
    // switched value 0, deselect value -1, overlay colour "shape", no modal value, hover look, type
    // "button".
    void InitButton();
};

// A button whose face is a row of a standard icon (none for -1), a bold title and an info text, left
// aligned and centred vertically.
class NButtonWithInfo : public NButton {
public:
    NButtonWithInfo(NControl* parent, const NString& id, const NString& title, const NString& info, int32_t icon = -1);

    // The rich-text row of the face: an icon cell (empty for -1), then the bold title over the info text.
    static NString FaceText(const NString& title, const NString& info, int32_t icon);
};

// A button that clicks once when pressed (mouse or Enter), then after the first delay, then at intervals
// shrinking by a tenth down to the minimal interval, until released. A release never clicks.
class NRepeaterButton : public NButton {
public:
    static constexpr int32_t FirstDelay = 200;
    static constexpr int32_t MinimalInterval = 40;

    NRepeaterButton(NControl* parent, const NString& id, const NSharedContent& face = NSharedContent());
    ~NRepeaterButton() override;

    void OnMousePress(int32_t x, int32_t y) override;
    void OnMouseRelease(int32_t x, int32_t y) override;
    void OnKeyPress(int32_t x, int32_t y) override;
    void OnKeyRelease(int32_t x, int32_t y) override;
    // While repeating, the control timer's tick (OnRepeatTimer); otherwise the repaint of every control.
    void Redraw() override;
    // A timer tick (Redraw) while repeating.
    void OnRepeatTimer();

    int32_t currentInterval = FirstDelay;
    int32_t minimalInterval = MinimalInterval;
    int32_t firstDelay = FirstDelay;
    bool repeating = false;

private:
    void StartRepeating(int32_t x, int32_t y);
    void StopRepeating();
};
