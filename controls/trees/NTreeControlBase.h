#pragma once
// NTreeControlBase: what the tree control (NTreeControlT, the template over the item type) keeps that does
// not depend on the item type: the row counts, the geometry constants, the option bits, the vertical
// scroll bar docked on the right and the definition keys.

#include <cstdint>

#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "graphics/NRect.h"
#include "gui/control/NControl.h"

class NScrollBar;
class NXMLItem;

class NTreeControlBase : public NControl {
public:
    // Option bits (options).
    static constexpr uint8_t ItemChecks = 0x01;  // "itemchecks": items with a check box show and toggle it
    static constexpr uint8_t ShowRoot = 0x02;    // "showroot": the root is a row, else its children are
    static constexpr uint8_t OwnsRoot = 0x04;    // the tree deletes its root

    // Control type "treecontrol" without a pressed look, the style's item height and check box size, the
    // child "VScrollBar" docked on the right, the style's default size.
    NTreeControlBase(NControl* parent, const NString& id);
    ~NTreeControlBase() override;

    // The control keys, then "showroot", "itemchecks", "itemheight" and "minvisiblerows".
    void LoadFromXML(NXMLItem* element) override;
    // Width 0, the minimum visible rows high.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    int32_t GetGrowDirections() override;
    // The control's own help, "controlname" "Tree-control" and the five usage lines of every tree (appended
    // after what the description holds already).
    void GetHelpInfo(NXMLItem& info) override;

    // The item height scaled by the style; at least 1, as rows are counted by dividing by it.
    int32_t GetRowHeight() const;
    bool Has(uint8_t option) const noexcept { return (options & option) != 0; }

    int32_t visibleRows = 1;          // whole rows in the client area
    int32_t totalRows = 1;            // items in display order
    int32_t topIndex = 0;             // display index of the top item
    int32_t shownRows = 0;            // rows from the top item on, at most the visible rows
    NScrollBar* scrollBar = nullptr;  // a child
    int32_t itemHeight = 0;           // unscaled
    int32_t margin = 2;               // client left to the first level column
    int32_t indent = 14;              // one level column
    int32_t connectorOffset = 5;      // x of the vertical connector inside the expand-box column
    int32_t connectorGap = 4;         // the horizontal connector stops this far before the item
    int32_t expandBoxSize = 9;
    int32_t checkBoxSize = 0;
    int32_t checkBoxGap = 4;
    int32_t minimumVisibleRows = 2;
    // Also known as the control's byte of control-specific flags.
    uint8_t options = ShowRoot | OwnsRoot;

protected:
    void Post(NEvent<NOnNotifyParams>& event);
    // The scroll bar moved to a display index.
    virtual void ScrollToIndex(int32_t index) = 0;

private:
    // Also known as NTreeControlT::OnScroll.
    void OnScrollBarChange(NOnNotifyParams* params);
};
