#include "controls/trees/NTreeControlItem.h"

#include <memory>

#include "controls/lists/NItemText.h"
#include "core/files/NPath.h"
#include "gui/layout/NLayout.h"
#include "streams/xml/NXMLItem.h"

NTreeControlItem::NTreeControlItem() : content(NSharedContent::Create()) {
    NContentData& data = content.Edit();
    data.textFlags = NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag;
    data.alignment = 1;  // left, centred vertically
}

NTreeControlItem::~NTreeControlItem() {
    tag.Reset();
    content.Reset();
    children.DeleteTreeNodes(false);
}

NString NTreeControlItem::GetText() const { return content ? content->GetText() : NString(); }

NString NTreeControlItem::GetPath() const {
    NString path;
    NString text;
    for (const NTreeControlItem* a = this; a->parent != nullptr; a = a->parent)
        path = CombinePaths(GetItemText(*a, text), path);
    return path;
}

NTreeControlItem* NTreeControlItem::LoadFromXML(NTreeControlItem& item, NXMLItem& element) {
    if (!item.content) item.content = NSharedContent::Create();
    item.content.Edit().LoadFromXML(element);
    int32_t value = 0;
    if (NLayoutReadInteger(&element, "check", value))
        item.flags =
            static_cast<uint8_t>((item.flags & ~NTreeItemFlags::CheckMask) | (value & NTreeItemFlags::CheckMask));
    const struct {
        const char* name;
        uint8_t bit;
    } switches[] = {{"hascheckbox", NTreeItemFlags::HasCheckBox},
                    {"enabled", NTreeItemFlags::Enabled},
                    {"open", NTreeItemFlags::Open}};
    for (const auto& key : switches)
        if (NLayoutReadInteger(&element, key.name, value))
            item.flags = static_cast<uint8_t>(value != 0 ? item.flags | key.bit : item.flags & ~key.bit);
    value = 0;
    NLayoutReadInteger(&element, "selected", value);
    NTreeControlItem* answer = value != 0 ? &item : nullptr;
    for (int32_t k = 0; k < element.SubItemCount(); ++k) {
        NXMLItem* sub = element.SubItem(k);
        if (sub->GetName().CompareNoCase(NString("item")) != 0) continue;
        auto child = std::make_unique<NTreeControlItem>();
        NTreeControlItem* added = child.get();
        NTreeAppendChild(item, child.release());
        if (NTreeControlItem* selected = LoadFromXML(*added, *sub)) answer = selected;
    }
    return answer;
}
