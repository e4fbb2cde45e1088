#pragma once
// NListBox: the list control of plain items that reads its items from its definition, and the control
// definition name "listbox".

#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"

class NListBox : public NListBoxT<NListBoxItem> {
public:
    NListBox(NControl* parent, const NString& id) : NListBoxT<NListBoxItem>(parent, id) {}

    // The list keys, then one item per "item" sub-element (enabled with a check box, an empty single-line
    // content aligned left and centred vertically, before NListBoxItem::LoadFromXML), each appended and
    // actualised; the list owns them. Last, "selected" again, now that the items exist (no event).
    void LoadFromXML(NXMLItem* element) override;
};

// Registers "listbox" with the control definition loader; a second call replaces it with the same.
void RegisterListCreators();
