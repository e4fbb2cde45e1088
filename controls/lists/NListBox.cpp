#include "controls/lists/NListBox.h"

#include <memory>

#include "gui/layout/NLayout.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

void NListBox::LoadFromXML(NXMLItem* element) {
    NListBoxT<NListBoxItem>::LoadFromXML(element);
    if (element == nullptr) return;
    {
        auto hold = LockShared();
        EnsureItemList();
        options |= OwnsItems;
    }
    for (int32_t k = 0; k < element->SubItemCount(); ++k) {
        NXMLItem* sub = element->SubItem(k);
        if (sub->GetName().CompareNoCase(NString("item")) != 0) continue;
        NSharedContent content = NSharedContent::Create();
        NContentData& data = content.Edit();
        data.textFlags = NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag;
        data.alignment = 1;  // left, centred vertically
        auto item = std::make_unique<NListBoxItem>(std::move(content));
        NListBoxItem::LoadFromXML(*item, *sub);
        AddItem(std::move(item));
    }
    int32_t selected = 0;
    if (NLayoutReadInteger(element, "selected", selected)) SetSelectedIndex(selected, false);
}

void RegisterListCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NListBox>>(NString("listbox")));
}
