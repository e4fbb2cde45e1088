#pragma once
// NCaptionButton: a button shown in a control's caption bar. The control owns its caption buttons; the
// style that draws them keeps its own records in the button's per-system data table.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NSystemDataTable.h"
#include "core/text/NString.h"

class NXMLItem;

class NCaptionButton : public NObject {
public:
    // Flag bit 0: the button is shown (and its help counts for the control's help button).
    static constexpr int32_t Shown = 1;
    // Flag bit 1: the button toggles a switched state, which the window's state file keeps.
    static constexpr int32_t Toggle = 2;

    NCaptionButton() = default;
    NCaptionButton(const NCaptionButton&) = delete;
    NCaptionButton& operator=(const NCaptionButton&) = delete;
    ~NCaptionButton() override = default;

    // A copy of the help text.
    NString GetHelpText() const { return help; }
    bool IsToggle() const noexcept { return (flags & Toggle) != 0; }
    // A toggle button takes the switched state stored under its name (absent: unchanged) and marks it set
    // when it changed.
    void LoadState(NXMLItem* element);

    int32_t flags = 0;
    NString name;
    NString help;
    bool switched = false;
    bool switchedStateSet = false;
    NSystemDataTable<8> systemData;
};
