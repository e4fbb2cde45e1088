#include "controls/trees/NTreeControl.h"

#include <memory>

#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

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
