#include "controls/lists/NListBoxItem.h"

#include "gui/layout/NLayout.h"
#include "streams/xml/NXMLItem.h"

void NListBoxItem::LoadFromXML(NListBoxItem& item, NXMLItem& element) {
    if (!item.content) item.content = NSharedContent::Create();
    item.content.Edit().LoadFromXML(element);
    int32_t value = 0;
    if (NLayoutReadInteger(&element, "check", value))
        item.flags = static_cast<uint8_t>((item.flags & ~CheckMask) | (value & CheckMask));
    const struct {
        const char* name;
        uint8_t bit;
    } bits[] = {{"hascheckbox", HasCheckBox}, {"enabled", Enabled}, {"selected", Selected}};
    for (const auto& key : bits)
        if (NLayoutReadInteger(&element, key.name, value))
            item.flags = static_cast<uint8_t>(value != 0 ? item.flags | key.bit : item.flags & ~key.bit);
}

NSharedContent NStringListBoxItem::GetContent() const {
    return NContentData::CreateSharedFromString(text,
                                                NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag);
}

void DeleteStringItems(NList<NStringListBoxItem*>& list) {
    for (NStringListBoxItem* item : list) delete item;
    list.Clear();
}
