#include "controls/trees/NTreeControlBase.h"

#include <algorithm>

#include "controls/scrolling/NScrollBar.h"
#include "core/NException.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"

NTreeControlBase::NTreeControlBase(NControl* parent, const NString& id) : NControl(parent, id) {
    controlType = NControlType::TreeControl;
    // The tree has no pressed look: bit 3 of its visual state stays clear.
    SetFlag(NControlFlag::ShowsPressedLook, false);
    if (NStyle* s = GetStyle()) {
        itemHeight = s->GetMetric(NStyleMetric::DefaultTreeItemHeight);
        checkBoxSize = s->GetMetric(NStyleMetric::TreeItemCheckBoxSize);
    }
    scrollBar = new NScrollBar(this, NString("VScrollBar"), NScrollBar::Vertical, 0, 100, 0, 10, 1);
    NEventBase::ConnectMember(&scrollBar->changed, this, &NTreeControlBase::OnScrollBarChange);
    NLayout* dock = new NLayoutRight(this);  // owned by the tree from here on
    dock->AddControl(scrollBar);
    ApplyStyleDefaultSize();
}

NTreeControlBase::~NTreeControlBase() = default;

void NTreeControlBase::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    if (element == nullptr) return;
    int32_t value = 0;
    const struct {
        const char* name;
        uint8_t bit;
    } optionKeys[] = {{"showroot", ShowRoot}, {"itemchecks", ItemChecks}};
    for (const auto& key : optionKeys)
        if (NLayoutReadInteger(element, key.name, value))
            options = static_cast<uint8_t>(value != 0 ? options | key.bit : options & ~key.bit);
    NLayoutReadInteger(element, "itemheight", itemHeight);
    NLayoutReadInteger(element, "minvisiblerows", minimumVisibleRows);
}

void NTreeControlBase::GetMinimalContentSize(int32_t& width, int32_t& height) {
    width = 0;
    height = minimumVisibleRows * GetRowHeight();
}

int32_t NTreeControlBase::GetGrowDirections() { return 3; }

int32_t NTreeControlBase::GetRowHeight() const {
    int32_t h = itemHeight;
    if (NStyle* s = GetStyle()) h = s->ScaleY(h);
    return std::max(h, 1);
}

void NTreeControlBase::Post(NEvent<NOnNotifyParams>& event) {
    NOnNotifyParams params;
    params.sender = this;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (event.Post(queue, params)) queue->OnEventsPosted();
}

void NTreeControlBase::OnScrollBarChange(NOnNotifyParams*) {
    auto hold = LockExclusive();
    ScrollToIndex(scrollBar->GetPosition());
}

void NTreeControlBase::GetHelpInfo(NXMLItem& info) {
    auto hold = LockShared();
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Tree-control"), NString()));
    static const char* const lines[] = {
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
        "checked/unchecked.",
        "<control>Mouse-wheel</control>, <control>up</control> and <control>down</control> arrow keys, "
        "<control>page-up</control> and <control>page-down</control> move the selection.",
        "<control>Enter</control> opens/closes selected item.",
        "<control>Space</control> checks or unchecks selected item.",
        "<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.",
    };
    for (const char* line : lines)
        info.AddSubItem(NString("controlitem"))->text = TranslateText(NString(line), NString());
}
