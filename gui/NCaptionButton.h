#pragma once
// NCaptionButton: a button shown in a control's caption bar. The control owns its caption buttons; the
// style that draws them keeps its own records in the button's per-system data table.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NSystemDataTable.h"
#include "core/text/NString.h"

class NCaptionButton : public NObject {
public:
    // Flag bit 0: the button is shown (and its help counts for the control's help button).
    static constexpr int32_t Shown = 1;

    NCaptionButton() = default;
    NCaptionButton(const NCaptionButton&) = delete;
    NCaptionButton& operator=(const NCaptionButton&) = delete;
    ~NCaptionButton() override = default;

    // A copy of the help text.
    NString GetHelpText() const { return help; }

    int32_t flags = 0;
    NString name;
    NString help;
    NSystemDataTable<8> systemData;
};
