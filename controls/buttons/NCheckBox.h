#pragma once
// NCheckBox: a content control with a check mark in front of its content and a two- or three-valued state
// (off, on, grayed), bound to its own storage, to an outside byte or to a reader and writer of an outside
// value; NCheckBoxWithInfo, whose face is a
// bold title over an info paragraph; and NCheckBoxGroup, which makes its members mutually exclusive.
//
// The style draws the mark (through NCheckBoxView); a box may give its own picture per state. The box
// toggles on the press, not the release. Every operation runs on the GUI thread under the window lock.

#include <cstdint>

#include "core/containers/NList.h"
#include "gui/content/NControlContent.h"
#include "styles/textured/NStyledControls.h"
#include "values/NValueAccess.h"
#include "values/NValueLink.h"

class NCheckBoxGroup;

class NCheckBox : public NControlContent, public NCheckBoxView {
public:
    // Bit of checkFlags: a click cycles off, on, grayed instead of toggling off and on.
    static constexpr uint8_t ThreeState = 0x01;

    // A box showing face (empty: a new empty content) with the state of link: a link to an outside byte
    // binds the box to it; an own-storage link gives its value when assigned, else off. The state is
    // clamped into 0..2 and becomes the default state.
    NCheckBox(NControl* parent, const NString& id, const NSharedContent& face = NSharedContent(),
              const NValueLink<int8_t>& link = NValueLink<int8_t>());
    // Leaves its group.
    ~NCheckBox() override;

    // Applies the link (an outside byte binds the box, an assigned own value is written into the byte in
    // use, an empty link binds the box back to its own storage). When the binding or the value changed, the
    // box is redrawn and, in a group, becomes the checked member whatever the value was.
    // While the box is bound to a reader and writer (SetCheckAccess), an assigned own value goes through the
    // writer, and a link to a variable or an empty link ends that binding.
    void SetCheck(const NValueLink<int8_t>& link);
    // Binds the box to a value reached through access (an empty access binds it back to its own storage):
    // the box shows what the reader gives whenever it is asked, and the user's changes go through the
    // writer. The value becomes the default state; the box is redrawn.
    void SetCheckAccess(const NValueAccess<int8_t>& access);
    // The user's action: off -> on -> grayed -> off for a three-state box, else off <-> on (grayed becomes
    // off); posts the change event.
    void Toggle();
    // The state in use, 0..2 (an outside byte holding another number reads as the nearest of them).
    int8_t GetState();
    void SetThreeState(bool on);

    // ---- NCheckBoxView --------------------------------------------------------------------------------------
    int32_t GetCheckState() override;
    bool IsRadioButton() override;
    // State 1 the "on" picture, 0 "off", 2 "grayed"; another throws "Invalid checkbox state to get image to.".
    NBitmap* GetStateImage(int32_t state, uint8_t& alpha) override;

    // ---- Overrides -----------------------------------------------------------------------------------------
    // The content's size, the check mark's width (style metric "checkboxiconsize") wider.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // The content starts right of the check mark.
    void AdjustClientRects(NRect& frame, NRect& client) override;
    int32_t OnEvent(NSystemEvent* event) override;
    // Buttons, check boxes and selectors are clicked anywhere on them: the link cursor over the whole control,
    // and their help is built in. The immediate change notice (NotifyChanged) stays the base's: a family
    // whose notice did nothing would have its change handlers miss every change announced at once.
    bool HasBuiltInHelp() override { return true; }
    int32_t GetCursorAt(int32_t, int32_t, NCursor** = nullptr) override { return int32_t(NStdCursor::Link); }
    // The control keys, the face's content keys, then "threestate", "default" and "check" (on or off).
    void LoadFromXML(NXMLItem* element) override;
    // The control state, then "check" ("0", "1" or "2").
    bool SaveState(NXMLItem* element) override;
    // "check", the default state when absent, stored without redraw or notification.
    void LoadState(NXMLItem* element) override;

    // ---- Fields ----------------------------------------------------------------------------------------------
    int32_t defaultState = 0;
    NValueLink<int8_t> state;     // own storage, or the outside byte in use
    NValueAccess<int8_t> access;  // when bound: the value in use instead of state's variable
    NCheckBoxGroup* group = nullptr;
    NBitmap* images[3] = {nullptr, nullptr, nullptr};  // own pictures of on, off, grayed; null: the style's
    uint8_t imageAlphas[3] = {255, 255, 255};
    uint8_t checkFlags = 0;

private:
    friend class NCheckBoxGroup;
    // The value in use, through the access when bound, else state's variable.
    int8_t ReadState() const noexcept;
    void WriteState(int8_t value) noexcept;
};

// A box whose face is a bold title over an info paragraph, left aligned and centred vertically.
class NCheckBoxWithInfo : public NCheckBox {
public:
    NCheckBoxWithInfo(NControl* parent, const NString& id, const NString& title, const NString& info,
                      const NValueLink<int8_t>& link = NValueLink<int8_t>());
};

// Check boxes of which at most one is on. Kept by whoever builds the group, which must outlive its members
// or Clear it first; it does not own them.
class NCheckBoxGroup {
public:
    NCheckBoxGroup() = default;
    NCheckBoxGroup(const NCheckBoxGroup&) = delete;
    NCheckBoxGroup& operator=(const NCheckBoxGroup&) = delete;
    ~NCheckBoxGroup();

    // Appends box. With a checked member already, box is set off (without redraw); otherwise a box that
    // is not off becomes the checked member.
    void Add(NCheckBox* box);
    // Forgets every member (each leaves the group).
    void Clear();
    // Leaves the member out (a member being deleted).
    void Remove(NCheckBox* box);

    NList<NCheckBox*> members;
    NCheckBox* checked = nullptr;
};
