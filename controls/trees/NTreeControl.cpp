#include "controls/trees/NTreeControl.h"

#include <memory>

#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

void NTreeControl::RemoveItem(NTreeControlItem* item) {
    if (item == nullptr) return;
    if (item == root) {
        SetRoot(nullptr);
        return;
    }
    // Deleted once the lock is released: deleting a tag's object runs code of its own.
    std::unique_ptr<NTreeControlItem> removed;
    {
        // Exclusive: the tree changes (a read lock would let a paint walk the rows meanwhile).
        auto hold = LockExclusive();
        if (!IsDescendant(item, root) || !UnlinkItem(item, true)) return;
        removed.reset(item);
        Actualise();
    }
}

void NTreeControl::LoadFromXML(NXMLItem* element) {
    NTreeControlT<NTreeControlItem>::LoadFromXML(element);
    if (element == nullptr) return;
    SetRoot(new NTreeControlItem);  // owned by the tree from here on
    options |= OwnsRoot;
    NTreeControlItem* selected = NTreeControlItem::LoadFromXML(*root, *element->GetOrAddSubItem(NString("item")));
    Actualise();
    if (selected == nullptr) return;
    auto hold = LockExclusive();
    SetSelectedItem(selected, false);
}

void RegisterTreeCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NTreeControl>>(NString("treecontrol")));
}
