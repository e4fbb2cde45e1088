#pragma once
// NTreeControl: the tree control of plain items that reads its hierarchy from its definition, and the
// control definition name "treecontrol".

#include "controls/trees/NTreeControlItem.h"
#include "controls/trees/NTreeControlT.h"

class NTreeControl : public NTreeControlT<NTreeControlItem> {
public:
    NTreeControl(NControl* parent, const NString& id) : NTreeControlT<NTreeControlItem>(parent, id) {}

    // The tree keys, then a fresh owned root read from the first "item" sub-element (an empty one is added
    // when there is none; later ones are not read) with its nested "item" elements; the item marked
    // "selected" last becomes the selected item, without OnSelectionChange.
    void LoadFromXML(NXMLItem* element) override;
    // Takes an item of this tree out with its children and deletes it (a tag's owned object and the
    // content go with it), then actualises the tree; the root goes as SetRoot(nullptr) does. An item
    // that is not in this tree leaves it unchanged.
    void RemoveItem(NTreeControlItem* item);
};

// Registers "treecontrol" with the control definition loader; a second call replaces it with the same.
void RegisterTreeCreators();
