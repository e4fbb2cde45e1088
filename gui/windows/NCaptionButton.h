#pragma once
// NCaptionButton: one button of a control's caption bar (a window's preset buttons, for example). The
// control owns its caption buttons; the style turns each one into a real button of the caption bar and
// keeps its own record for it in the button's data table. The record has no lock of its own: the control
// that holds it locks its window.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NSystemDataTable.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "gui/content/NContentData.h"
#include "values/NValueLink.h"

class NXMLItem;

class NCaptionButton : public NEventTarget {
public:
    // Flag bits (the low byte of flags).
    static constexpr uint16_t Shown = 1;   // the button is visible (and its help counts for the help button)
    static constexpr uint16_t Toggle = 2;  // a click switches its state, which the window's state file keeps
    // Also known as the caption-bar button's "unswitchable" setting.
    static constexpr uint16_t Deselect = 4;         // a second press of a switched toggle switches it off
    static constexpr uint16_t HasSwitchedFace = 8;  // the second content is the face of the switched state
    static constexpr uint16_t GapBefore = 16;       // 8 pixels apart from the button placed before it
    static constexpr uint16_t Enabled = 32;

    // Takes the face (the caller's reference), an empty second content and a copy of the link (an outside
    // bool stays shared; a link holding its own value keeps that value). Flags: shown, deselect, enabled and
    // toggle as asked. Help empty, size 0 x 0 (the style's default), data table free.
    explicit NCaptionButton(const NString& id = NString(), NSharedContent face = NSharedContent(), bool toggle = false,
                            const NValueLink<bool>& link = NValueLink<bool>());
    NCaptionButton(const NCaptionButton&) = delete;
    NCaptionButton& operator=(const NCaptionButton&) = delete;
    // Disconnects the click event's handlers and deletes the owned records of the data table.
    ~NCaptionButton() override = default;

    // A copy of the help text.
    NString GetHelpText() const { return help; }
    bool IsToggle() const noexcept { return (flags & Toggle) != 0; }
    // The switched state in use (the outside bool or the button's own value).
    bool IsSwitched() const noexcept { return *switched.pointer; }
    // Writes the switched state into the bool in use and marks it assigned.
    void SetSwitched(bool on) noexcept {
        *switched.pointer = on;
        switched.assigned = true;
    }
    // The button's user value: the integer under key 0 of its data table (the index of what it stands for),
    // replacing the one it had; or fallback when none was set.
    void SetUserValue(int32_t value) { systemData.SetUserValue(value); }
    int32_t GetUserValue(int32_t fallback = -1) const noexcept { return systemData.GetUserValue(fallback); }
    // A toggle button takes the switched state stored under its id (absent: unchanged) and marks it
    // assigned when it changed.
    void LoadState(NXMLItem* element);

    // Also known as the flag word of NFlagManager<16> (the low byte is used).
    uint16_t flags;
    // Two shared faces: a control's list of its caption buttons is a list of shared pairs, whose release
    // (also known as DestroySharedPairList) is NList::DeleteAll.
    NSharedContent face;
    NSharedContent switchedFace;
    NValueLink<bool> switched;
    NString id;
    NString help;
    int32_t fixedWidth = 0;
    int32_t fixedHeight = 0;
    NSystemDataTable<8> systemData;
    // Called at once (not queued) after a click stored the switched state; the sender is the control that
    // holds the button.
    NEvent<NOnItemParams<NCaptionButton*>> OnCaptionButtonClick;
};
