#include "setup/pages/NComponentListBoxItem.h"

#include "core/text/format/NFormatter.h"
#include "streams/xml/NXMLItem.h"

NComponentListBoxItem::NComponentListBoxItem(NXMLItem* element, const NString& itemName)
    : name(itemName), description(element->text) {
    elements.Add(element);
}

NSharedContent NComponentListBoxItem::GetContent() const {
    if (!content_) {
        NSharedContent made = NSharedContent::Create();
        made.Edit().SetSTMLFromText(
            NFormatter(NString("<b>{0}</b><justify>{1}")).AddString(name).AddString(description).GetResult());
        content_ = made;
    }
    return content_;
}
